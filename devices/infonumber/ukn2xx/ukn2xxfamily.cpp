#include "devices/infonumber/ukn2xx/ukn2xxfamily.h"

#include <QRegularExpression>

#include "core/chipcomcodes.h"
#include "devices/infonumber/core/familyfailures.h"
#include "devices/infonumber/core/furtherfamily.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/noparamrules.h"
#include "devices/infonumber/core/servicegroup.h"
#include "devices/infonumber/core/statisticsreport.h"
#include "devices/infonumber/core/statisticsreportaction.h"
#include "devices/infonumber/ukn2xx/ukn2xxprocess.h"
#include "devices/infonumber/ukn2xx/ukn2xxreport.h"
#include "devices/infonumber/ukn2xx/ukn2xxservice.h"
#include "devices/infonumber/ukn2xx/ukn2xxwindow.h"

using namespace Qt::StringLiterals;

namespace {

// The maker-statistics and history pages: list jobs on buffers of their own, reset by the 8-byte K8 form and
// confirmed by an acknowledgement. The unit has no operator or device statistics.
TInfoStatisticsStyle UknStatisticsStyle() {
  TInfoStatisticsStyle s;
  const QStringList maker = {u"EGrpPelmErrors"_s, u"EGrpPelmCounter"_s};
  s.Pages = {
      {-1, TInfoList::OperatorStat, TStatisticsClear::Operator, QString(), QString(), {}, {}},
      {infojob::MakerStatistics, TInfoList::TotalStat, TStatisticsClear::Maker, u"BtnStatisticPelmRead"_s,
       u"BtnStatisticPelmClear"_s, maker, {{maker[0], u"0"_s}, {maker[1], u"0"_s}}},
      // A read empties the hours too; a confirmed reset shows "0" for every fault and blanks its text.
      {infojob::History, TInfoList::History, TStatisticsClear::History, u"BtnHistRead"_s, u"BtnHistClear"_s,
       {u"EGrpHist"_s, u"EGrpHistStr"_s, u"EgrpBetriebsstd"_s, u"EGrpHistHoursAkt"_s},
       {{u"EGrpHist"_s, u"0"_s}, {u"EGrpHistStr"_s, u" "_s}}},
      {-1, TInfoList::PowerModCounter, TStatisticsClear::PowerModule, QString(), QString(), {}, {}},
  };
  s.ClearForm = TStatClearForm::K8Ack;
  s.DisablesMakerClear = true;
  return s;
}

}  // namespace

QByteArray UknExpectedVariant(const QString& caption) {
  static const QRegularExpression model(u"UKP 2(\\d\\d)"_s);
  const QRegularExpressionMatch match = model.match(caption);
  return match.hasMatch() ? QByteArray(1, '\0') + char(match.captured(1).toInt()) : QByteArray();
}

QPair<QString, QString> UknPhasePreset(int item) {
  return item == 1 ? QPair<QString, QString>{u"10"_s, u"90"_s} : QPair<QString, QString>{u"90"_s, u"80"_s};
}

TInfoWindowConfig UknWindowConfig() {
  TInfoWindowConfig c = FurtherFamilyConfig({
      {inforole::Process, "04410101"},  // K1_1, device code 1, layout 1
      {inforole::Access},               // programming mode, the Kxx group, the block CRC
      {inforole::Identity},             // the variant check: 3167
      {inforole::HW},
      {inforole::MakerStat},
      {inforole::History},
      {ukn::CalibrationRole, "06520C690C6A"},  // 3177, 3178
  });
  AddFurtherJob(c, infojob::HW, inforole::HW, int(TInfoList::HW), 40, u"BtnHWRead"_s, u"BtnHWWrite"_s, QString(),
                true);
  AddStatisticsJobs(c, UknStatisticsStyle());
  // A grant resumes the HW job, the maker statistics and the history, in that order, each with its own
  // action.
  c.ResumeOrder = {infojob::HW, infojob::MakerStatistics, infojob::History};
  // Any protocol at all: a closed one refuses the buffer, and a refused start ends the job.
  c.ProtocolTest = TInfoProtocolTest::None;
  c.Poll.StartMs = 100;
  // A short image stops the poll until the page is shown again.
  c.Poll.MinLength = UknImageBytes;
  c.Gate.Steps = {{ukn::VariantNumber}};
  // Another device's type leaves the HW job blocked until access is refused or the window opens again after
  // the scan the message asks for.
  c.Gate.BlocksOnMismatch = true;

  // A read or reset refused for access waits where the device asks for it; a grant repeats that action (a
  // history read never turns into a reset). Every other failure of a job ends it with the message.
  TFamilyFailureRoles failures;
  failures.Process = QLatin1String(inforole::Process);
  failures.Identity = QLatin1String(inforole::Identity);
  failures.AccessWaits = {QLatin1String(inforole::HW), QLatin1String(inforole::MakerStat),
                          QLatin1String(inforole::History)};
  failures.ProcessTimeOutRequeueMs = failures.ProcessRefusalRequeueMs = c.Poll.FailureRestartMs;
  failures.OtherProtocolTwoBoxes = true;
  c.Failures = FamilyFailureRows(c, failures);
  return c;
}

TWriteSequenceSpec UknWriteSequenceSpec() {
  return CheckCellWriteSequenceSpec({{infojob::HW, 0, ukn::HWCell, false, 10, K8_SERVICE, ukn::HWCrcCode}});
}

bool AddUkn2xxFamily(TInfoFamilies& table, QStringList* errors) {
  TInfoFamily f = FurtherFamilyEntry();
  f.Model = TInfoModel::UKN2xx;
  f.Name = u"UKN 2xx"_s;
  f.FormName = u"frmUKN2xx"_s;
  f.DataKey = u"ukn2xx"_s;
  f.Config = [](int) { return UknWindowConfig(); };
  f.WriteSpec = [](int) { return UknWriteSequenceSpec(); };
  f.ParamRules = [](IParamForm& form) -> std::unique_ptr<TParamRules> {
    return std::make_unique<TNoParamRules>(form, TInfoModel::UKN2xx);
  };
  f.OpenWindow = [](const TInfoFamily&, const TWindowContext& context) -> QWidget* {
    return new TfrmUKN2xx(context);
  };
  // The caption names the model; the HW list names no variant.
  f.CaptionIdentity = UknExpectedVariant;
  f.PageControl = u"PgeCtrlVTK"_s;
  // Pages 1 to 3 read once when first shown; the report is free once all three were read.
  f.PageReads = {{}, {u"BtnHWRead"_s}, {u"BtnHistRead"_s}, {u"BtnStatisticPelmRead"_s}};
  // Nothing is read at opening.
  f.OwnOpeningReads = true;
  f.Statistics = UknStatisticsStyle();
  // The report is a text file the window saves itself.
  f.Report.Collect = UknReportInput;
  f.Report.SaveItself = [](IReportSource& source, QWidget*) {
    SaveReportTextFile(ReportBody(UknReportInput(source, {})));
  };
  f.ParamFile.WindowLanguageOnly = true;
  // The HW file: the boxes, the phase control, the rows, in one column as wide as the longest row label.
  f.ParamFile.HWRadioGroup = u"RGrpPhasensteuerung"_s;
  f.ParamFile.HWWidthRowsOnly = true;
  f.ServiceRows = UknServiceRows();
  f.ServiceOutputs = ValveIgnitionOutputs();
  f.ServiceOutputBits = ValveIgnitionOutputBits();
  f.FaultText = UknFCodeToError;
  f.WarningText = UknFCodeToError;
  // The MRZ's code table, with the unit's own texts where its column has them.
  f.CodeFile = u"codes_mrz.txt"_s;
  f.ProcessView = UknProcessDisplay;
  f.ProcessBlank = UknProcessBlank;
  f.ProcessCodeTexts = UknProcessCodeTexts;
  return table.Add(std::move(f), errors);
}
