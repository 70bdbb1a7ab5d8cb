#include "devices/infonumber/mrq/mrqfamily.h"

#include <cmath>

#include "bus/chipcomservices.h"
#include "core/chipcomcodes.h"
#include "devices/infonumber/core/familyfailures.h"
#include "devices/infonumber/core/furtherfamily.h"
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

TInfoWindowConfig MrqWindowConfig() {
  // The buffers of the window, one per kind of job.
  TInfoWindowConfig c = FurtherFamilyConfig({{inforole::Process, "04400100"},
                                             {inforole::Access},
                                             {inforole::Parameter},
                                             {inforole::HW},
                                             {"calibration"},
                                             {inforole::Identity},
                                             {"statistics"},
                                             {inforole::MakerStat},
                                             {inforole::OperatorStat},
                                             {inforole::History}});
  AddFurtherJob(c, infojob::Parameters, inforole::Parameter, int(TInfoList::Parameter), 10, u"BtnParasRead"_s,
                u"BtnParasWrite"_s, QString(), true);
  AddFurtherJob(c, infojob::HW, inforole::HW, int(TInfoList::HW), 40, u"BtnHWRead"_s, u"BtnHWWrite"_s, QString(),
                true);
  AddStatisticsJobs(c, MrqStatisticsStyle(), "statistics");
  // A grant resumes the parameter write, the HW job, the maker statistics, the operator statistics and the
  // history, in that order.
  c.ResumeOrder = {infojob::Parameters, infojob::HW, infojob::MakerStatistics, infojob::OperatorStatistics,
                   infojob::History};
  c.Poll.MinLength = 14;
  // The variant check: the seven variant numbers in one telegram, compared as the device sends them.
  c.Gate.Steps = {mrq::VariantNumbers};
  c.Gate.WideNumbers = mrq::VariantNumbers;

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
  TInfoFamily f = FurtherFamilyEntry();
  f.Model = TInfoModel::MRQ700;
  f.Name = u"MRQ 7xx"_s;
  f.FormName = u"frmVTK_MRQ700"_s;
  f.DataKey = u"mrq700"_s;
  // Its service group keeps the frame's caption.
  f.ServiceGroupCaption = u"K8"_s;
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
  // high temperature.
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
  // The heading's caption is compared without its firmware.
  f.ParamFile.WholeCaption = false;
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
  return table.Add(std::move(f), errors);
}
