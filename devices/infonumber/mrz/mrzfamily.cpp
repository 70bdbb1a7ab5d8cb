#include "devices/infonumber/mrz/mrzfamily.h"

#include <QRegularExpression>

#include "core/chipcomcodes.h"
#include "devices/infonumber/core/familyfailures.h"
#include "devices/infonumber/core/furtherfamily.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/mrz/mrzcodes.h"
#include "devices/infonumber/mrz/mrzparams.h"
#include "devices/infonumber/mrz/mrzprocess.h"
#include "devices/infonumber/mrz/mrzreport.h"
#include "devices/infonumber/mrz/mrzservice.h"
#include "devices/infonumber/mrz/mrzwindow.h"

using namespace Qt::StringLiterals;

namespace {

// The statistics and history pages: three list jobs on buffers of their own, reset by the 8-byte K8 form and
// confirmed by an acknowledgement. The coordinator has no device-statistics page.
TInfoStatisticsStyle MrzStatisticsStyle() {
  TInfoStatisticsStyle s;
  const QStringList custom = {u"EGrpCustomErrors"_s, u"EGrpCustomCounter"_s};
  const QStringList maker = {u"EGrpPelmErrors"_s, u"EGrpPelmCounter"_s};
  const auto zero = [](const QStringList& groups) {
    QList<QPair<QString, QString>> out;
    for (const QString& g : groups) out.append({g, u"0"_s});
    return out;
  };
  s.Pages = {
      {infojob::OperatorStatistics, TInfoList::OperatorStat, TStatisticsClear::Operator, u"BtnStatisticCustomRead"_s,
       u"BtnStatisticCustomClear"_s, custom, zero(custom)},
      {infojob::MakerStatistics, TInfoList::TotalStat, TStatisticsClear::Maker, u"BtnStatisticPelmRead"_s,
       u"BtnStatisticPelmClear"_s, maker, zero(maker)},
      // A read empties the hours too; a confirmed reset shows "0" hours and "--" for every fault.
      {infojob::History, TInfoList::History, TStatisticsClear::History, u"BtnHistRead"_s, u"BtnHistClear"_s,
       {u"EGrpHist"_s, u"EGrpHistStr"_s, u"EgrpBetriebsstd"_s, u"EGrpHistHoursAkt"_s},
       {{u"EgrpBetriebsstd"_s, u"0"_s}, {u"EGrpHistStr"_s, u"--"_s}}},
      // No device-statistics page: a row no job has.
      {-1, TInfoList::PowerModCounter, TStatisticsClear::PowerModule, QString(), QString(), {}, {}},
  };
  s.ClearForm = TStatClearForm::K8Ack;
  s.DisablesMakerClear = true;
  return s;
}

}  // namespace

TMrzModel MrzModelOf(const QString& caption, const QString& ident) {
  TMrzModel m;
  m.Is700 = caption.contains(QLatin1String("700"));
  m.Is710 = caption.contains(QLatin1String("710"));
  static const QRegularExpression twoDigits(u"^\\d\\d$"_s);
  if (ident != QLatin1String("Sim") && twoDigits.match(ident.mid(2, 2)).hasMatch()) m.Firmware = ident.mid(2, 2).toInt();
  static const QRegularExpression model(u"MRZ 7(\\d\\d)"_s);
  if (const QRegularExpressionMatch match = model.match(caption); match.hasMatch())
    m.ExpectedVariant = QByteArray(1, '\0') + char(match.captured(1).toInt());
  m.Picture = m.Is700 ? u"MRZ700.jpg"_s : u"MRZ710.jpg"_s;
  return m;
}

TInfoWindowConfig MrzWindowConfig() {
  TInfoWindowConfig c = FurtherFamilyConfig({
      {inforole::Process, "04410201"},  // K1_1, device code 2, layout 1
      {mrz::ShutOffRole, "04510FBE"},   // 4030
      {inforole::Access},               // programming mode, the Kxx group, the block CRCs
      {inforole::Identity},             // the variant check: 3167
      {inforole::HW},
      {inforole::MakerStat},
      {inforole::OperatorStat},
      {inforole::History},
      {inforole::Manual},
      {inforole::Parameter},                     // the manual-mode parameters
      {mrz::ManualStateRole, "06520ED40ED5"},  // 3796, 3797
  });
  // The gated list jobs: the variant check goes first.
  AddFurtherJob(c, infojob::HW, inforole::HW, int(TInfoList::HW), 40, u"BtnHWRead"_s, u"BtnHWWrite"_s, QString(),
                true);
  // The manual-mode parameters (P43, P34), from firmware 1 on.
  AddFurtherJob(c, infojob::Parameters, inforole::Parameter, int(TInfoList::Parameter), 10, u"BtnReadHBParas"_s,
                u"BtnWriteHBParas"_s, QString(), true);
  AddStatisticsJobs(c, MrzStatisticsStyle());
  // A grant resumes the manual-mode parameters, the operator statistics, the history, the maker statistics and
  // the HW job, in that order, each with its own action.
  c.ResumeOrder = {infojob::Parameters, infojob::OperatorStatistics, infojob::History, infojob::MakerStatistics,
                   infojob::HW};
  // Any protocol at all: a closed one refuses the buffer, and a refused start ends the job.
  c.ProtocolTest = TInfoProtocolTest::None;
  c.Poll.WatchdogMs = 2000;
  c.Poll.MinLength = 21;
  // A short, refused or damaged image is not shown; it is asked for again 50 ms later.
  c.Poll.Accept = MrzImageUsable;
  c.Poll.RejectedRequeueMs = 50;
  c.Gate.Steps = {{mrz::VariantNumber}};
  // Another device's type leaves the job blocked until access is refused or the window opens again after the
  // scan the message asks for.
  c.Gate.BlocksOnMismatch = true;

  // A read refused for access waits where the device asks for it; a grant repeats that read (never a reset
  // the user did not ask for). Every other failure of a job ends it with the message; a refused or damaged
  // image is asked for again soon.
  TFamilyFailureRoles failures;
  failures.Process = QLatin1String(inforole::Process);
  failures.Identity = QLatin1String(inforole::Identity);
  failures.AccessWaits = {QLatin1String(inforole::HW),           QLatin1String(inforole::Parameter),
                          QLatin1String(inforole::MakerStat),    QLatin1String(inforole::OperatorStat),
                          QLatin1String(inforole::History)};
  failures.ProcessTimeOutRequeueMs = c.Poll.FailureRestartMs;
  failures.ProcessRefusalRequeueMs = c.Poll.RejectedRequeueMs;
  c.Failures = FamilyFailureRows(c, failures);
  return c;
}

TWriteSequenceSpec MrzWriteSequenceSpec() {
  return CheckCellWriteSequenceSpec({{infojob::HW, 0, mrz::HWCell, false, 10, K8_SERVICE, 0x3AC3},
                                     {infojob::Parameters, 0, mrz::ParameterCell, false, 10, K8_SERVICE_82, 0x3622}});
}

bool AddMrzFamily(TInfoFamilies& table, QStringList* errors) {
  TInfoFamily f = FurtherFamilyEntry();
  f.Model = TInfoModel::MRZ;
  f.Name = u"MRZ 700/710"_s;
  f.FormName = u"frmMRZ"_s;
  f.DataKey = u"mrz"_s;
  f.Config = [](int) { return MrzWindowConfig(); };
  f.WriteSpec = [](int) { return MrzWriteSequenceSpec(); };
  f.ParamRules = [](IParamForm& form) -> std::unique_ptr<TParamRules> {
    return std::make_unique<TMrzParamRules>(form);
  };
  f.OpenWindow = [](const TInfoFamily&, const TWindowContext& context) -> QWidget* { return new TfrmMRZ(context); };
  // The caption names the model; the HW list names no variant.
  f.CaptionIdentity = [](const QString& caption) { return MrzModelOf(caption, QString()).ExpectedVariant; };
  f.SimulatedHardware = [](const QString& text) -> QList<std::pair<int, int>> {
    return {{mrz::VariantNumber, text.contains(QLatin1String("710")) ? 10 : 0}};
  };
  f.PageControl = u"PgeCtrlVTK"_s;
  f.PageReads = {{},
                 {u"BtnReadHBParas"_s},
                 {u"BtnStatisticPelmRead"_s},
                 {u"BtnStatisticCustomRead"_s},
                 {u"BtnHistRead"_s},
                 {u"BtnHWRead"_s}};
  // The report is free once the manual-parameter, statistics and history pages were read (the HW page is
  // read on opening).
  f.ReportReadTo = 4;
  f.Report.Collect = MrzReportInput;
  f.OpeningHWReadMs = 2;
  f.Statistics = MrzStatisticsStyle();
  f.ParamFile.WindowLanguageOnly = true;
  // P43's combo shows no item for a value it has none for; the value read stays until an item is chosen.
  f.Parameters.KeptShowsReadOther = true;
  f.ServiceRows = MrzServiceRows();
  f.FaultText = MrzFCodeToError;
  f.WarningText = MrzFCodeToError;
  f.ProcessView = MrzProcessDisplay;
  f.ProcessBlank = MrzProcessBlank;
  f.ProcessCodeTexts = MrzProcessCodeTexts;
  return table.Add(std::move(f), errors);
}
