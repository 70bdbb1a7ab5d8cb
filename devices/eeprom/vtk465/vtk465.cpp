#include "devices/eeprom/vtk465/vtk465.h"

#include <QPushButton>

#include "core/paramlines.h"
#include "devices/eeprom/recorder/recorderpage.h"
#include "devices/eeprom/vtk4/calibration.h"
#include "devices/eeprom/vtk4/status.h"
#include "devices/eeprom/vtk465/vtk465recorder.h"

namespace Vtk465 {

namespace {

const QString FailsafeList = QStringLiteral("FailsafeList");
const QString ProgramBox = QStringLiteral("CbBxBetriebsart");
const QString FaultBox = QStringLiteral("CbBxFCode");
const QString OrderType = QStringLiteral("CBxVTKTyp");
const QString Variant = QStringLiteral("T");

// The HT mode's device values of items 1 and 2.
constexpr int HtRestart = 2;
constexpr int HtContinue = 3;

// The status bytes: the alarm step, the cooling steps (A0..A4 from 64) and purge.
constexpr int AlarmStep = 128;
constexpr int FirstCoolingStep = 64;
constexpr int LastCoolingStep = 68;
constexpr int CoolingItemShift = 59;
constexpr int LastPlainStep = 4;
constexpr int PurgeStep = 73;
constexpr int ItemPurge = 10;
constexpr int ItemAlarm = 11;

// The fault item of a code, tested in this order: item = code + Shift.
struct TFaultRange {
  int First, Last, Shift;
};
constexpr TFaultRange FaultRanges[] = {{0, 4, 0},         {65, 68, -60}, {5, 9, 4},   {128, 132, -119},
                                       {192, 201, -183}, {30, 33, -16}, {51, 56, -33}};
// Too many remote resets, whichever bits the device set with it.
constexpr int RemoteResetCodes[] = {10, 74, 138, 202};
constexpr int ItemRemoteResets = 24;

// The rows the T variant hides, and what it writes for them.
constexpr const char* TServiceRows[] = {"EGrpP1x/1", "EGrpP1x/4", "EGrpP1x/5"};
constexpr const char* TFailsafeGroups[] = {"RGrpStartV01", "RGrpOptDWPurge", "RGrpOptDWBetr", "RGrpOptPZNR",
                                           "RGrpOptPZNSA"};
constexpr const char* TFailsafeRows[] = {"EGrpFS/0", "EGrpFS/1"};

using Vtk4::TOrderValue;
constexpr Vtk4::TOrderRow OrderRows[] = {
    {"EGrpFSParas/0", "RGrpOptDWPurge", TOrderValue::Item, true},
    {"EGrpFSParas/1", "RGrpOptDWBetr", TOrderValue::Item, true},
    {"EGrpFSParas/2", "RGrpOptOCS", TOrderValue::Item, true},
    {"EGrpFSParas/3", "RGrpStartV01", TOrderValue::ItemPlusOne, true},
    {"EGrpFSParas/4", "RGrpSZB", TOrderValue::ItemPlusOne, false},
    {"EGrpFSParas/5", "RGrpSZAZB", TOrderValue::ItemText, false},
    {"EGrpFSParas/6", "RGrpHTbetrieb", TOrderValue::Item, true},
    {"EGrpFSParas/7", "EGrpFS/0", TOrderValue::EditText, false},
    {"EGrpFSParas/8", "EGrpFS/1", TOrderValue::EditText, false},
    {"EGrpFSParas/9", "RGrpOptPZNSA", TOrderValue::Item, true},
    {"EGrpFSParas/10", "RGrpOptPZNR", TOrderValue::Item, true},
    {"EGrpNFSParas/0", "EGrpP1x/0", TOrderValue::EditText, false},
    {"EGrpNFSParas/1", "RGrpOptRestart", TOrderValue::Item, true},
    {"EGrpNFSParas/2", "RGrpOptFlStBy", TOrderValue::Item, true},
    {"EGrpNFSParas/3", "EGrpP1x/1", TOrderValue::EditText, false},
    {"EGrpNFSParas/4", "EGrpP1x/2", TOrderValue::EditText, false},
    {"EGrpNFSParas/5", "EGrpP1x/3", TOrderValue::EditText, false},
    {"EGrpNFSParas/6", "RGrpLV01", TOrderValue::Item, true},
    {"EGrpNFSParas/7", "RGrpOptLVAnlau", TOrderValue::Item, true},
    {"EGrpNFSParas/8", "RGrpOptLVStE", TOrderValue::Item, true},
    {"EGrpNFSParas/9", "RGrpePHandNolimit", TOrderValue::Item, true},
    {"EGrpNFSParas/10", "EGrpP1x/4", TOrderValue::EditText, false},
    {"EGrpNFSParas/11", "EGrpP1x/5", TOrderValue::EditText, false},
};

// The calibration of the fixed page: it writes without a further question.
Vtk4::TCalibration Calibration() {
  return {FailsafePage, QStringLiteral("EGrpFS/3"), QStringLiteral("EGrpFS/4"), false};
}

// The image address of the HT mode's byte; nullopt without usable symbols.
std::optional<int> HtIndex(TEepromWindow& w) {
  if (!w.SymbolsUsable()) return std::nullopt;
  return w.Bindings().ListIndex(FailsafeList, HtSymbol, w.Symbols());
}

// The write: every bound control of the page, enabled or not; the fixed page
// then codes the HT mode into its byte. No choice leaves the byte as the
// image holds it (the device's, after the copy read).
std::optional<TEepromBindings::TRefusal> FormToImage(TEepromWindow& w, const QString& page) {
  if (auto r = Vtk4::EveryRowToImage(w, page)) return r;
  if (page != FailsafePage) return std::nullopt;
  const TFormControl* ht = w.Form().Control(HtMode);
  const std::optional<int> at = HtIndex(w);
  if (ht && at && ht->Index >= 0) w.Images().EditImage.Set(*at, quint8(HtByteOfItem(ht->Index)));
  return std::nullopt;
}

// The HT mode has no binding: a read of the fixed page empties it like the bound controls.
bool BeforeRead(TEepromWindow& w, const QString& page) {
  if (page == FailsafePage) {
    w.Form().Clear(HtMode);
    w.Binder().Show(HtMode);
  }
  return true;
}

bool BeforeWrite(TEepromWindow& w, const QString& page) {
  if (page == FailsafePage) Vtk4::ApplySafetyTime(w.Form(), RuleNames());
  ForceHiddenValues(w.Form(), w.Variant(), page);
  w.Binder().ShowAll();
  return true;
}

void ApplySupervision(TEepromForm& form) {
  Vtk4::ApplyPreRun(form, SupervisionNames());
  Vtk4::ApplyOcs(form, SupervisionNames());
}

void AfterRead(TEepromWindow& w, const QString& page) {
  if (page != FailsafePage) return;
  TEepromForm& form = w.Form();
  if (const std::optional<int> at = HtIndex(w))
    form.SetIndex(HtMode, HtItemOfByte(w.Images().DeviceImage.At(*at).value_or(0)), TChangeSource::Read);
  // The rows the rules set end as the rules make them, whatever order the answers came in.
  Vtk4::ApplySafetyTime(form, RuleNames());
  ApplySupervision(form);
  w.Binder().ShowAll();
}

void ProcessAnswered(TEepromWindow& w) {
  const std::optional<Vtk4::TStatusBytes> bytes = Vtk4::StatusBytesOf(w.Form());
  if (!bytes) return;
  const TStatusItems items = ProcessStatus(bytes->Step, bytes->Fault);
  w.Form().SetIndex(ProgramBox, items.Program, TChangeSource::Read);
  w.Form().SetIndex(FaultBox, items.Fault, TChangeSource::Read);
  w.Binder().Show(QStringList{ProgramBox, FaultBox});
}

void PageShown(TEepromWindow& w, const QString& page) {
  if (page == OrderPage) OrderTypePage(w);
}

// The report: the adjustable, fixed and statistics pages in their order, the
// rows of their files, one column for all: the longest caption plus one.
QStringList Report(const TEepromWindow& w, int* widthOut) {
  const TEepromForm& form = w.Form();
  const Vtk4::TOlderFiles& files = Files();
  const TParamFileTexts t = w.FileTexts();
  const int width = 1 + qMax(qMax(Vtk4::OlderCaptionWidth(form, files.Service, t),
                                  Vtk4::OlderCaptionWidth(form, files.Failsafe, t)),
                             Vtk4::OlderCaptionWidth(form, files.Statistics, t));
  if (widthOut) *widthOut = width;
  return Vtk4::OlderReportLines(
      form, {{ServicePage, files.Service}, {FailsafePage, files.Failsafe}, {StatisticsPage, files.Statistics}}, width,
      t);
}

// The calibration while the fixed page is free and was read; the report once
// the three pages were read (offline at once); the HT mode only with a device.
void LevelApplied(TEepromWindow& w) {
  const bool online = w.Level() == TEepromWindow::LevelOnline;
  if (QPushButton* calib = w.Button(QStringLiteral("btnCalib")))
    calib->setEnabled(online && !w.PageBusy(FailsafePage) && w.PageReadOnce(FailsafePage));
  if (QPushButton* report = w.Button(w.Kind().ReportButton))
    report->setEnabled(!online || (w.PageReadOnce(ServicePage) && w.PageReadOnce(FailsafePage) &&
                                   w.PageReadOnce(StatisticsPage)));
  // A language switch applied the layout again: the rules' enabling stands anew.
  ApplySupervision(w.Form());
  if (TFormControl* ht = w.Form().Control(HtMode)) ht->Enabled = online;
  w.Binder().ShowAll();
}

void Built(TEepromWindow& w) {
  Vtk4::AddCalibrationButton(w, QStringLiteral("BtnFSRead"), Calibration());
  LevelApplied(w);
}

void SelectionChanged(TEepromWindow& w, const QString& control, TChangeSource) {
  TEepromForm& form = w.Form();
  const Vtk4::TSupervisionNames& n = SupervisionNames();
  if (control == n.P40 || control == n.P41)
    Vtk4::ApplyPreRun(form, n);
  else if (control == n.P09)
    Vtk4::ApplyOcs(form, n);
  else if (control == n.P06 || control == n.P07)
    Vtk4::ApplyAirFlow(form, n, control);
  else
    Vtk4::SelectionChanged(form, control, RuleNames());
  w.Binder().ShowAll();
}

}  // namespace

int HtItemOfByte(int value) {
  switch (value) {
    case HtRestart:
      return 1;
    case HtContinue:
      return 2;
    default:
      return 0;
  }
}

int HtByteOfItem(int item) {
  switch (item) {
    case 1:
      return HtRestart;
    case 2:
      return HtContinue;
    default:
      return 0;
  }
}

TStatusItems ProcessStatus(int step, int faultCode) {
  TStatusItems items;
  if (step >= AlarmStep)
    items.Program = ItemAlarm;
  else if (step >= FirstCoolingStep && step <= LastCoolingStep)
    items.Program = step - CoolingItemShift;
  else if (step >= 0 && step <= LastPlainStep)
    items.Program = step;
  else if (step == PurgeStep)
    items.Program = ItemPurge;
  for (const TFaultRange& r : FaultRanges)
    if (faultCode >= r.First && faultCode <= r.Last) {
      items.Fault = faultCode + r.Shift;
      return items;
    }
  for (int code : RemoteResetCodes)
    if (faultCode == code) items.Fault = ItemRemoteResets;
  return items;
}

const Vtk4::TRuleNames& RuleNames() {
  static const Vtk4::TRuleNames names =
      Vtk4::SafetyTimeNames(QStringLiteral("RGrpSZAZB"), QStringLiteral("EGrpZuendzeit/0"));
  return names;
}

const Vtk4::TSupervisionNames& SupervisionNames() {
  static const Vtk4::TSupervisionNames names{QStringLiteral("RGrpOptDWPurge"), QStringLiteral("RGrpOptDWBetr"),
                                             QStringLiteral("RGrpOptOCS"),     QStringLiteral("RGrpOptPZNSA"),
                                             QStringLiteral("RGrpOptPZNR"),    QStringLiteral("EGrpFS/1")};
  return names;
}

void ForceHiddenValues(TEepromForm& form, const TVariant& variant, const QString& page) {
  if (!variant.Has(Variant)) return;
  if (page == ServicePage)
    for (const char* row : TServiceRows) form.SetText(QString::fromLatin1(row), QStringLiteral("0"));
  if (page != FailsafePage) return;
  for (const char* group : TFailsafeGroups) form.SetIndex(QString::fromLatin1(group), 0, TChangeSource::Read);
  for (const char* row : TFailsafeRows) form.SetText(QString::fromLatin1(row), QStringLiteral("0"));
}

// The files of the three pages, line by line.
const Vtk4::TOlderFiles& Files() {
  using Vtk4::TOlderRow;
  using enum Vtk4::TOlderShown;
  static const Vtk4::TOlderFiles files = [] {
    Vtk4::TOlderFiles f;
    f.ServicePage = ServicePage;
    f.FailsafePage = FailsafePage;
    f.StatisticsPage = StatisticsPage;
    // Line 1: the file kind's text and the whole caption, no firmware or variant checks.
    f.Policy = THeaderPolicy::Captions;
    f.StatisticsBlankLine = true;
    f.StatisticsNeedSymbols = true;
    for (const char* name : {"RGrpOptFlStBy", "RGrpOptRestart", "RGrpOptLVAnlau", "RGrpOptLVStE", "RGrpLV01",
                             "RGrpePHandNolimit"})
      f.Service << TOlderRow{.Control = name};
    for (const char* name : {"EGrpP1x/0", "EGrpP1x/1", "EGrpP1x/2", "EGrpP1x/3", "EGrpP1x/4", "EGrpP1x/5"})
      f.Service << TOlderRow{.Control = name, .Shown = Visible};
    // The ignition time follows P22 and the measured rows are the device's: read, not applied.
    f.Failsafe = {{.Control = "RGrpStartV01", .Shown = Visible},
                  {.Control = "RGrpOptDWPurge", .Shown = Visible},
                  {.Control = "RGrpOptDWBetr", .Shown = Visible},
                  {.Control = "RGrpOptOCS"},
                  {.Control = "RGrpHTbetrieb"},
                  {.Control = "RGrpOptPZNSA", .Shown = Visible},
                  {.Control = "RGrpOptPZNR", .Shown = Visible},
                  {.Control = "RGrpSZAZB"},
                  {.Control = "RGrpSZB"},
                  {.Control = "EGrpZuendzeit/0", .Shown = Visible, .Applied = false},
                  {.Control = "EGrpFS/0", .Shown = Visible},
                  {.Control = "EGrpFS/1", .Shown = Visible},
                  {.Control = "EGrpFS/2", .Shown = Visible, .Applied = false},
                  {.Control = "EGrpFS/3", .Shown = Visible, .Applied = false},
                  {.Control = "EGrpFS/4", .Shown = Visible, .Applied = false}};
    for (const char* name : {"EGrpStatZB/0", "EGrpStatZB/1", "EGrpStatZB/2", "EGrpStatZB/3"})
      f.Statistics << TOlderRow{.Control = name};
    for (const char* name : {"EGrpStatHB/0", "EGrpStatHB/1", "EGrpStatHB/2", "EGrpStatHB/3", "EGrpStatHB/4"})
      f.Statistics << TOlderRow{.Control = name, .Shown = FrameVisible};
    for (const char* name : {"EGrpStatF5x/0", "EGrpStatF5x/1", "EGrpStatF5x/2", "EGrpStatF5x/3", "EGrpStatistic/0",
                             "EGrpStatistic/1", "EGrpStatistic/2", "EGrpStatistic/3", "EGrpStatistic/4",
                             "EGrpStatistic/5"})
      f.Statistics << TOlderRow{.Control = name};
    return f;
  }();
  return files;
}

std::span<const Vtk4::TOrderRow> OrderTypeRows() { return OrderRows; }

void OrderTypePage(TEepromWindow& w) {
  TEepromForm& form = w.Form();
  QStringList shown{OrderType};
  if (const TFormControl* c = form.Control(OrderType))
    form.SetIndex(OrderType, Vtk4::OrderTypeItem(w.ItemsOf(*c), Vtk4::OrderTypeText(w.Caption())),
                  TChangeSource::Read);
  shown << Vtk4::FillOrderRows(form, OrderRows, [&w](const TFormControl& c) { return w.ItemsOf(c); }, true);
  w.Binder().Show(shown);
}

TEepromWindowKind WindowKind() {
  TEepromWindowKind kind;
  kind.FormName = FormName;
  kind.DescriptionName = DescriptionName;
  kind.Digits = TFirmwareDigits::Chars3To4;
  kind.TransferAllPages = {ServicePage};
  Vtk4::UseOlderWindow(kind, Files(), RuleNames());
  kind.SelectionChanged = SelectionChanged;
  kind.FormToImage = FormToImage;
  kind.BeforeRead = BeforeRead;
  kind.BeforeWrite = BeforeWrite;
  kind.AfterRead = AfterRead;
  kind.ProcessAnswered = ProcessAnswered;
  kind.PageShown = PageShown;
  kind.Report = Report;
  kind.Built = Built;
  kind.LevelApplied = LevelApplied;
  UseRecorderPage(kind);
  return kind;
}

TfrmVTK465::TfrmVTK465(const TWindowContext& context, QWidget* parent)
    : TEepromWindow(context, WindowKind(), parent) {
  auto* recorder = new TRecorderPage(*this, RecorderPolicy());
  recorder->LevelApplied(Level() == LevelOnline);
}

void TfrmVTK465::closeEvent(QCloseEvent* e) {
  if (TRecorderPage* r = RecorderOf(*this)) r->Close();
  TEepromWindow::closeEvent(e);
}

}  // namespace Vtk465
