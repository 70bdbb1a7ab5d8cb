#include "devices/eeprom/vtk2460/vtk2460.h"

#include <QPushButton>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "core/widgets/binding.h"
#include "devices/eeprom/vtk4/calibration.h"
#include "devices/eeprom/vtk4/status.h"

namespace Vtk2460 {

namespace {

const QString ProgramBox = QStringLiteral("CbBxBetriebsart");
const QString FaultBox = QStringLiteral("CbBxFCode");
const QString StepValue = QStringLiteral("S5Step");
const QString FaultValue = QStringLiteral("F_Code");
const QString OptionBlockStart = QStringLiteral("EEA_CONST_ANF");
const QString Model460 = QStringLiteral("460");

// The calibration of the fixed page: the measured offset and test value, then
// the write, without a further question.
Vtk4::TCalibration Calibration() {
  return {FailsafePage, QStringLiteral("EGrpZuendzeit/1"), QStringLiteral("EGrpZuendzeit/2"), false};
}

// The fail-safe write: the option byte cleared, then every bound control,
// enabled or not. A radio group nobody chose (a page that was never read)
// refuses the write: its bit would go out as 0 in place of the device's.
std::optional<TEepromBindings::TRefusal> FormToImage(TEepromWindow& w, const QString& page) {
  const TPageBinding* pb = w.Bindings().Page(page);
  if (!pb) return std::nullopt;
  for (const TBoundRow& b : w.Bindings().Bound()) {
    if (!pb->Lists.contains(b.Row.List)) continue;
    const TFormControl* c = w.Form().Control(b.Row.Control);
    if (c && c->Kind == TFormKind::Radio && c->Index < 0) return TEepromBindings::TRefusal{c->Name, QString()};
  }
  if (page == FailsafePage)
    if (const std::optional<int> first = w.Symbols().EepromAddress(OptionBlockStart))
      w.Images().EditImage.Set(*first, 0);
  for (const QString& list : pb->Lists)
    if (auto r = w.Bindings().FormToImage(list, w.Form(), w.Images().EditImage, false)) return r;
  return std::nullopt;
}

void AfterRead(TEepromWindow& w, const QString& page) {
  if (page != FailsafePage) return;
  // The ignition time ends as P22 makes it, whatever order the answers came in.
  Vtk4::ApplySafetyTime(w.Form(), RuleNames());
  w.Binder().ShowAll();
}

void ProcessAnswered(TEepromWindow& w) {
  TEepromForm& form = w.Form();
  const TFormControl* fault = form.Control(FaultValue);
  const std::optional<double> f = fault ? NumberOfText(fault->Text) : std::nullopt;
  if (!f) return;
  // Only the 460 reports its program step.
  const TFormControl* step = form.Control(StepValue);
  const std::optional<double> s =
      step && w.Variant().Has(Model460) ? NumberOfText(step->Text) : std::nullopt;
  const TStatusItems items = StatusItems(s ? qRound(*s) : -1, qRound(*f));
  if (s && items.Program != Vtk4::OlderUnchanged) form.SetIndex(ProgramBox, items.Program, TChangeSource::Read);
  form.SetIndex(FaultBox, items.Fault, TChangeSource::Read);
  w.Binder().Show(QStringList{ProgramBox, FaultBox});
}

// The report: the fixed parameters and the statistics, one column for both:
// the wider of the fail-safe file's width and the longest statistics label.
QStringList Report(const TEepromWindow& w, int* widthOut) {
  const TEepromForm& form = w.Form();
  const Vtk4::TOlderFiles& files = Files();
  const TParamFileTexts t = w.FileTexts();
  const int width =
      qMax(Vtk4::FSLabelWidth(form, files, t), Vtk4::OlderCaptionWidth(form, files.Statistics, t));
  if (widthOut) *widthOut = width;
  return Vtk4::OlderReportLines(form, {{FailsafePage, files.Failsafe}, {StatisticsPage, files.Statistics}}, width, t);
}

// The calibration while the fixed page is free and was read; the report once
// the fixed and statistics pages were read (offline at once).
void LevelApplied(TEepromWindow& w) {
  const bool online = w.Level() == TEepromWindow::LevelOnline;
  if (QPushButton* calib = w.Button(QStringLiteral("btnCalib")))
    calib->setEnabled(online && !w.PageBusy(FailsafePage) && w.PageReadOnce(FailsafePage));
  if (QPushButton* report = w.Button(w.Kind().ReportButton))
    report->setEnabled(!online || (w.PageReadOnce(FailsafePage) && w.PageReadOnce(StatisticsPage)));
}

void Built(TEepromWindow& w) {
  Vtk4::AddCalibrationButton(w, QStringLiteral("BtnFSRead"), Calibration());
  LevelApplied(w);
}

}  // namespace

TVariant VariantOfCaption(const QString& caption, const QString&) {
  TVariant v;
  for (const char* model : {"440", "460"})
    if (caption.contains(QLatin1String(model))) v.Flags.insert(QString::fromLatin1(model));
  return v;
}

const Vtk4::TRuleNames& RuleNames() {
  static const Vtk4::TRuleNames names = [] {
    Vtk4::TRuleNames n = Vtk4::SafetyTimeNames(QStringLiteral("RGrpSZAZB"), QStringLiteral("EGrpZuendzeit/0"));
    n.P12 = QStringLiteral("RGrpP12");
    return n;
  }();
  return names;
}

// The files of the two pages, line by line; every caption counts for the width, shown or not.
const Vtk4::TOlderFiles& Files() {
  using Vtk4::TOlderRow;
  constexpr Vtk4::TOlderShown Visible = Vtk4::TOlderShown::Visible;
  constexpr Vtk4::TOlderWidth Always = Vtk4::TOlderWidth::Always;
  static const Vtk4::TOlderFiles files = [] {
    Vtk4::TOlderFiles f;
    f.FailsafePage = FailsafePage;
    f.StatisticsPage = StatisticsPage;
    f.Policy = THeaderPolicy::Captions;
    f.TypeIsCaption = true;
    // The ignition time follows P22, the offset and test value are measured: read, not applied.
    f.Failsafe = {{.Control = "RGrpP12", .Width = Always},
                  {.Control = "RGrpP15", .Shown = Visible, .Width = Always},
                  {.Control = "RGrpSZAZB", .Width = Always},
                  {.Control = "RGrpSZB", .Width = Always},
                  {.Control = "EGrpZuendzeit/0", .Width = Always, .Applied = false},
                  {.Control = "EGrpZuendzeit/1", .Width = Always, .Applied = false},
                  {.Control = "EGrpZuendzeit/2", .Width = Always, .Applied = false},
                  {.Control = "RGrpHTbetrieb", .Shown = Visible, .Width = Always},
                  {.Control = "EgrpP1x/0", .Width = Always},
                  {.Control = "EgrpP1x/1", .Width = Always}};
    for (const char* name : {"EGrpStatZB/0", "EGrpStatZB/1", "EGrpStatZB/2", "EGrpStatZB/3"})
      f.Statistics << TOlderRow{.Control = name, .Width = Always};
    for (const char* name : {"EGrpStatF5x/0", "EGrpStatF5x/1", "EGrpStatistic/0", "EGrpStatistic/1",
                             "EGrpStatistic/2", "EGrpStatistic/3"})
      f.Statistics << TOlderRow{.Control = name, .Shown = Visible, .Width = Always};
    return f;
  }();
  return files;
}

TStatusItems StatusItems(int step, int faultCode) {
  return {Vtk4::EarliestProgramItemOf(step, faultCode), Vtk4::EarliestFaultItemOf(faultCode)};
}

TEepromWindowKind WindowKind() {
  TEepromWindowKind kind;
  kind.FormName = FormName;
  kind.Digits = TFirmwareDigits::Chars3To4;
  kind.VariantOfCaption = VariantOfCaption;
  // German texts only: a language switch changes none of them, the pages stay read.
  kind.LanguageRereads = false;
  Vtk4::UseOlderWindow(kind, Files(), RuleNames());
  kind.FormToImage = FormToImage;
  kind.AfterRead = AfterRead;
  kind.ProcessAnswered = ProcessAnswered;
  kind.Report = Report;
  kind.Built = Built;
  kind.LevelApplied = LevelApplied;
  return kind;
}

TfrmVTK2460::TfrmVTK2460(const TWindowContext& context, QWidget* parent)
    : TEepromWindow(context, WindowKind(), parent) {}

}  // namespace Vtk2460
