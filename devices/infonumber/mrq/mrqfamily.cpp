#include "devices/infonumber/mrq/mrqfamily.h"

#include <cmath>

#include "bus/chipcomservices.h"
#include "core/chipcomcodes.h"
#include "devices/infonumber/core/familyfailures.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/paramrules.h"
#include "devices/infonumber/mrq/mrqcodes.h"
#include "devices/infonumber/mrq/mrqservice.h"
#include "devices/infonumber/mrq/mrqvariant.h"
#include "devices/infonumber/mrq/mrqparamrules.h"
#include "devices/infonumber/mrq/mrqprocess.h"
#include "devices/infonumber/mrq/mrqreport.h"
#include "devices/infonumber/mrq/mrqstatistics.h"
#include "devices/infonumber/mrq/mrqwindow.h"

using namespace Qt::StringLiterals;

namespace {

// The buffers of the window, one per kind of job.
const char* const kRoles[] = {inforole::Process,  inforole::Access,    inforole::Parameter,
                              inforole::HW,       "calibration",       inforole::Identity,
                              "statistics",       inforole::MakerStat, inforole::OperatorStat,
                              inforole::History};

}  // namespace

TInfoWindowConfig MrqWindowConfig() {
  TInfoWindowConfig c;
  for (const char* name : kRoles) {
    TInfoRoleSpec role{QString::fromLatin1(name), {}, ReplyKindData};
    if (role.Name == QLatin1String(inforole::Process)) role.Telegram = QByteArray::fromHex("04400100");
    c.Roles.append(role);
  }
  const auto job = [&c](int number, const char* role, TInfoList list, int level, const char* read,
                        const char* write, const char* clear, bool gated) {
    TInfoJobSpec s;
    s.Job = number;
    s.Role = c.RoleIndex(QLatin1String(role));
    s.List = int(list);
    s.RequiredLevel = level;
    s.ReadEntry = QString::fromLatin1(read);
    s.WriteEntry = QString::fromLatin1(write);
    s.ClearEntry = QString::fromLatin1(clear);
    s.WriteDelayMs = 10;
    s.Gated = gated;
    c.Jobs.append(s);
  };
  job(infojob::Parameters, inforole::Parameter, TInfoList::Parameter, 10, "BtnParasRead", "BtnParasWrite", "", true);
  job(infojob::HW, inforole::HW, TInfoList::HW, 40, "BtnHWRead", "BtnHWWrite", "", true);
  AddMrqStatisticsJobs(c);
  // A grant resumes the parameter write, the HW job, the maker statistics, the operator statistics and the
  // history, in that order.
  c.ResumeOrder = {infojob::Parameters, infojob::HW, infojob::MakerStatistics, infojob::OperatorStatistics,
                   infojob::History};
  c.IdsPerRead = 15;
  c.IdsPerWrite = 7;
  c.ListReadDelayMs = 10;

  const int process = c.RoleIndex(QLatin1String(inforole::Process));
  const int identity = c.RoleIndex(QLatin1String(inforole::Identity));
  c.Poll.ProcessRole = process;
  c.Poll.RequeueMs = 50;
  c.Poll.WatchdogMs = 1000;
  c.Poll.FailureRestartMs = 200;
  c.Poll.MinLength = 14;
  c.Poll.WatchdogRestarts = false;
  // The variant check: the seven variant numbers in one telegram, compared as the device sends them.
  c.Gate.Role = identity;
  c.Gate.Steps = {mrq::VariantNumbers};
  c.Gate.WideNumbers = mrq::VariantNumbers;
  c.Gate.StepDelayMs = 100;
  c.Gate.JobDelayMs = 100;

  // A read refused for access waits where the device's answer asks for it (HW, maker and operator
  // statistics, history); a grant repeats that read. Every other failure of a job ends it with the message,
  // a time-out always.
  TFamilyFailureRoles failures;
  failures.Process = QLatin1String(inforole::Process);
  failures.Identity = QLatin1String(inforole::Identity);
  failures.AccessWaits = {QLatin1String(inforole::HW), QLatin1String(inforole::MakerStat),
                          QLatin1String(inforole::OperatorStat), QLatin1String(inforole::History)};
  failures.ProcessTimeOutRequeueMs = failures.ProcessRefusalRequeueMs = c.Poll.FailureRestartMs;
  c.Failures = FamilyFailureRows(c, failures);
  return c;
}

TWriteSequenceSpec MrqWriteSequenceSpec() {
  // The block CRC is asked by the family's own codes; the check value goes into the block's cell by value.
  return CheckCellWriteSequenceSpec({{infojob::Parameters, 0, mrq::ParameterCell, false, 10, K8_SERVICE_82, 0x3622},
                                     {infojob::HW, 0, mrq::HWCell, false, 10, K8_SERVICE, 0x3AC3}});
}

TInfoVariant MrqVariant(const std::function<double(int)>& value, const QString& windowIdent) {
  TInfoVariant out;
  out.Caption = MrqVariantCaption(value, windowIdent);
  QList<quint16> values;
  for (quint16 n : mrq::VariantNumbers) values.append(quint16(std::lround(value(n))));
  out.Identity = InfoIdentityBytes(mrq::VariantNumbers, values, mrq::VariantNumbers);
  return out;
}

bool AddMrq700Family(TInfoFamilies& table, QStringList* errors) {
  TInfoFamily f;
  f.Model = TInfoModel::MRQ700;
  f.Name = u"MRQ 7xx"_s;
  f.FormName = u"frmVTK_MRQ700"_s;
  f.DataKey = u"mrq700"_s;
  f.Config = [](int) { return MrqWindowConfig(); };
  f.WriteSpec = [](int) { return MrqWriteSequenceSpec(); };
  f.ParamRules = [](IParamForm& form) -> std::unique_ptr<TParamRules> {
    return std::make_unique<TMrqParamRules>(form);
  };
  f.OpenWindow = [](const TInfoFamily&, const TWindowContext& context) -> QWidget* {
    auto* window = new TfrmVTK_MRQ700(context);
    MrqIndicatorsAtCreation(*window);
    return window;
  };
  f.Variant = MrqVariant;
  // Offline the HW list holds an MRQ 780 (an MRQ 760 when the offline entry's name says so) with air valve and
  // high temperature; nothing is asked.
  f.OfflineAsksHardware = false;
  f.SimulatedHardware = [](const QString& text) -> QList<std::pair<int, int>> {
    return {{3162, 1}, {3163, 0}, {3164, 0}, {3165, 1}, {3166, 0},
            {3167, text.contains(QLatin1String("760")) ? 60 : 80}, {3176, 0}};
  };
  f.SimulatedIdent = [](int) { return u"KS01"_s; };
  f.PageControl = u"PgeCtrlZIR"_s;
  f.PageReads = {{},
                 {u"BtnParasRead"_s},
                 {u"BtnStatisticRead"_s},
                 {u"BtnStatisticCustomRead"_s},
                 {u"BtnHistRead"_s},
                 {u"BtnStatisticPelmRead"_s},
                 {u"BtnHWRead"_s}};
  f.ReadAgainFrom = 2;
  f.ReadAgainTo = 5;
  f.OpeningHWReadMs = 2;
  f.ModuleLists = false;
  f.Statistics = MrqStatisticsStyle();
  f.Report.Collect = MrqReportInput;
  // HW files are read in the window's language; files name the window's variant; an older, shorter HW file sets
  // what it has.
  f.ParamFile.WindowLanguageOnly = true;
  // The parameter file of either language: the heading's page caption guesses it, the burner-1 caption
  // (line 3) corrects the guess.
  f.ParamFile.EpkAnyLanguage = true;
  f.ParamFile.LanguageKey = u"TbShtParaZB.Caption"_s;
  f.ParamFile.LanguageFromHeading = true;
  f.ParamFile.CaptionIsModel = true;
  f.ParamFile.ShortHWFileLoads = true;
  f.ListWrites.FocusOutOfLimits = true;
  f.ListWrites.AskWhenUnchanged = true;
  f.ListWrites.SkipUnselectedCombos = true;
  // P36's combo shows "0" for a run-on time it has no item for; the time read stays until an item is chosen.
  f.Parameters.KeptShowsReadOther = true;
  // A radio group or combo without a selection (a device value it has no item for) is left out of a write.
  f.Parameters.SkipUnselected = true;
  f.Parameters.ReadNamesKept = true;
  f.ServiceRows = MrqServiceRows();
  // One code byte for faults and warnings alike.
  f.FaultText = MrqFCodeToError;
  f.WarningText = MrqFCodeToError;
  f.ProcessView = MrqProcessDisplay;
  f.ProcessBlank = MrqProcessBlank;
  f.ProcessCodeTexts = MrqProcessCodeTexts;
  // No warning block, no bus-module page.
  f.WarningBlockFrom = 100;
  return table.Add(std::move(f), errors);
}
