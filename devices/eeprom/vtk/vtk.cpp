/*
 * Supplies the rules and tables of one window and hands them to the generic EEPROM window as
 * hooks. WindowKind enters the functions; they adjust the model through w.Form() when a page is
 * read, written or shown or a process answer arrives, and then have the binder show the result.
 * Files() and RuleNames() are the shared descriptions: the first serves the parameter files and
 * the report, the second the rules that run after a read and on a selection. TfrmVTK adds the
 * recorder page to this.
 */
#include "devices/eeprom/vtk/vtk.h"

#include <QBoxLayout>
#include <QPushButton>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "core/widgets/binding.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/recorder/recorderpage.h"
#include "devices/eeprom/vtk4/calibration.h"
#include "devices/eeprom/vtk4/olderfiles.h"
#include "devices/eeprom/vtk4/ordertype.h"
#include "devices/eeprom/vtk4/status.h"
#include "devices/eeprom/vtk/vtkrecorder.h"

namespace Vtk {

namespace {

const QString P10 = QStringLiteral("RGrpAnlaufZB");
const QString P11 = QStringLiteral("RGrpAnlaufHB");
const QString P14 = QStringLiteral("RGrpSZB");
const QString P26 = QStringLiteral("ChkBxV2mTh2");
const QString ProgramBox = QStringLiteral("CbBxBetriebsart");
const QString FaultBox = QStringLiteral("CbBxFCode");
const QString PurgeInput = QStringLiteral("ChkGrpInlets_7");

// A plain substring test that respects case: "460" is also found in "VTK 460L", so callers must
// rule out the longer model where it matters.
bool HasAny(const QString& caption, std::initializer_list<const char*> texts) {
  for (const char* t : texts)
    if (caption.contains(QLatin1String(t))) return true;
  return false;
}

// The order-type page's rows: the fixed parameters, then the adjustable ones.
using Vtk4::TOrderValue;
// The first column is the row that is filled, the second the control its value comes from.
// TypeMarks below refers to the same rows by name, so renumbering them means changing both tables.
constexpr Vtk4::TOrderRow OrderRows[] = {
    {"EGrpFSParas/0", "RGrpSZAZB", TOrderValue::ItemText, false},
    {"EGrpFSParas/1", "RGrpSZAHB", TOrderValue::ItemText, true},
    {"EGrpFSParas/2", "RGrpAnlaufZB", TOrderValue::ItemPlusOne, false},
    {"EGrpFSParas/3", "RGrpAnlaufHB", TOrderValue::ItemPlusOne, true},
    {"EGrpFSParas/4", "RGrpSZB", TOrderValue::ItemPlusOne, false},
    {"EGrpFSParas/5", "RGrpHTbetrieb", TOrderValue::Item, true},
    {"EGrpNFSParas/0", "EGrpP1x/0", TOrderValue::EditText, false},
    {"EGrpNFSParas/1", "EGrpP1x/1", TOrderValue::EditText, false},
    {"EGrpNFSParas/2", "RGrpP12", TOrderValue::Item, true},
    {"EGrpNFSParas/3", "RGrpP13", TOrderValue::Item, true},
    {"EGrpNFSParas/4", "RGrpP15", TOrderValue::Item, true},
    {"EGrpNFSParas/5", "RGrpP16", TOrderValue::Item, true},
    {"EGrpNFSParas/6", "EGrpP1x/2", TOrderValue::EditText, false},
    {"EGrpNFSParas/7", "EGrpP1x/3", TOrderValue::EditText, false},
    {"EGrpNFSParas/8", "RGrpP30", TOrderValue::Item, true},
    {"EGrpNFSParas/9", "RGrpP31", TOrderValue::Item, true},
    {"EGrpNFSParas/10", "RGrpP32", TOrderValue::Item, true},
    {"EGrpNFSParas/11", "RGrpPxx", TOrderValue::Item, true},
};

// The type rule's marks: the rows a type has no parameter for ("VTK 440"; "VTK 460",
// "VTK 460 KTV"; "VTK 460 Pb", "VTK 460L").
const QList<Vtk4::TTypeMark> TypeMarks = {
    {0, 0,
     "EGrpFSParas/1 EGrpFSParas/2 EGrpFSParas/3 EGrpFSParas/5 EGrpNFSParas/1 EGrpNFSParas/3 EGrpNFSParas/4 "
     "EGrpNFSParas/5 EGrpNFSParas/6 EGrpNFSParas/7 EGrpNFSParas/8 EGrpNFSParas/9 EGrpNFSParas/10"},
    {1, 2,
     "EGrpFSParas/1 EGrpFSParas/3 EGrpNFSParas/1 EGrpNFSParas/3 EGrpNFSParas/5 EGrpNFSParas/7 EGrpNFSParas/8 "
     "EGrpNFSParas/9 EGrpNFSParas/10"},
    {3, 4, "EGrpFSParas/1 EGrpFSParas/3 EGrpNFSParas/1 EGrpNFSParas/3 EGrpNFSParas/5 EGrpNFSParas/7"},
};

// The order-type page, filled from the window's own controls each time it is
// shown: the type chosen and its rule run, then every row filled.
void PageShown(TEepromWindow& w, const QString& page) {
  if (page != OrderTypePage) return;
  TEepromForm& form = w.Form();
  const QString type = QStringLiteral("CBxVTKTyp");
  // Collects the names of the controls that were filled, so the widgets are brought up to date in
  // one go at the end.
  QStringList shown{type};
  if (const TFormControl* c = form.Control(type)) {
    // c points into the model, so c->Index in the next line is what this call left there.
    form.SetIndex(type, Vtk4::OrderTypeItem(w.ItemsOf(*c), Vtk4::OrderTypeText(w.Caption())), TChangeSource::Read);
    for (const QString& row : Vtk4::TypeMarkedRows(TypeMarks, c->Index)) form.SetText(row, Vtk4::NoOrderValue);
  }
  shown << Vtk4::FillOrderRows(form, OrderRows, [&w](const TFormControl& c) { return w.ItemsOf(c); }, false);
  w.Binder().Show(shown);
}

// The report: the adjustable, fixed and statistics pages in their order, the
// rows of their files, one width for all: the widest of the two parameter
// files' widths and the longest statistics label.
QStringList Report(const TEepromWindow& w, int* widthOut) {
  const TEepromForm& form = w.Form();
  const Vtk4::TOlderFiles& files = Files();
  const TParamFileTexts t = w.FileTexts();
  // Widths of 30, 42 and 38 give 42 for every section, so the values line up through the whole
  // report.
  const int width = qMax(qMax(Vtk4::ServiceLabelWidth(form, files, t), Vtk4::FSLabelWidth(form, files, t)),
                         Vtk4::OlderCaptionWidth(form, files.Statistics, t));
  QStringList lines;
  // Each section is an empty line, the page's caption and then the rows in the order of the page's
  // file.
  auto section = [&](const QString& page, const QList<Vtk4::TOlderRow>& rows) {
    lines << QString() << t.Caption(form.PageCaptionKey(page));
    lines << Vtk4::OlderParamLines(form, rows, width, t);
  };
  section(ServicePage, files.Service);
  section(FailsafePage, files.Failsafe);
  section(StatisticsPage, files.Statistics);
  // The width is optional for the caller; null is accepted.
  if (widthOut) *widthOut = width;
  return lines;
}

// The calibration of the fixed page: it writes without a further question.
Vtk4::TCalibration Calibration() {
  // These are the two rows that Files() reads from a file without applying them.
  return {FailsafePage, QStringLiteral("EGrpZuendzeit/2"), QStringLiteral("EGrpZuendzeit/3"), false};
}

// Only the fixed page has values to force. They are shown at once, so the window displays what the
// model now holds, and the write is not refused.
bool BeforeWrite(TEepromWindow& w, const QString& page) {
  if (page == FailsafePage) BeforeFailsafeWrite(w.Form(), w.Variant());
  w.Binder().ShowAll();
  return true;
}

void AfterRead(TEepromWindow& w, const QString& page) {
  // The controls of the rules lie on both pages: P12, P13 and P16 on the adjustable one, P22 and
  // the ignition time on the fixed one. A read of either page therefore runs both rules.
  if (page != ServicePage && page != FailsafePage) return;
  // The rows the rules set end as the rules make them, whatever order the answers came in.
  Vtk4::ApplyPilotSupervision(w.Form(), RuleNames());
  Vtk4::ApplySafetyTime(w.Form(), RuleNames());
  w.Binder().ShowAll();
}

void ProcessAnswered(TEepromWindow& w) {
  TEepromForm& form = w.Form();
  const std::optional<Vtk4::TStatusBytes> bytes = Vtk4::StatusBytesOf(form);
  // Without status bytes both boxes keep what they last showed.
  if (!bytes) return;
  const TFormControl* purge = form.Control(PurgeInput);
  // A purge input that is hidden counts as off, even if its box is checked in the model.
  const int program = Vtk4::OlderProgramItemOf(bytes->Step, bytes->Fault, purge && purge->Visible && purge->Checked);
  // OlderUnchanged keeps the program shown so far; the fault box is set with every answer that has
  // status bytes.
  if (program != Vtk4::OlderUnchanged) form.SetIndex(ProgramBox, program, TChangeSource::Read);
  form.SetIndex(FaultBox, Vtk4::OlderFaultItemOf(bytes->Fault), TChangeSource::Read);
  w.Binder().Show(QStringList{ProgramBox, FaultBox});
}

// The calibration while the fixed page is free; the report once the
// adjustable, fixed and statistics pages were read (offline at once).
void LevelApplied(TEepromWindow& w) {
  const bool online = w.Level() == TEepromWindow::LevelOnline;
  // Built adds this button, so a call made before that finds none.
  if (QPushButton* calib = w.Button(QStringLiteral("btnCalib")))
    calib->setEnabled(online && !w.PageBusy(FailsafePage) && w.PageReadOnce(FailsafePage));
  if (QPushButton* report = w.Button(w.Kind().ReportButton))
    report->setEnabled(!online || (w.PageReadOnce(ServicePage) && w.PageReadOnce(FailsafePage) &&
                                   w.PageReadOnce(StatisticsPage)));
}

// The headings above the threshold and stabilisation rows show their captions.
void ShowHeadings(TEepromWindow& w) {
  // The text goes straight into the model's control, and ShowAll carries it to the widget. This
  // also runs when the language is switched, since the captions come from the text tables.
  for (const char* name : {"lblP4_5", "lblP23_25"})
    if (TFormControl* c = w.Form().Control(QString::fromLatin1(name))) c->Text = LangText(c->CaptionKey, c->Name);
  w.Binder().ShowAll();
}

void Built(TEepromWindow& w) {
  ShowHeadings(w);
  // Comes before LevelApplied, which then gives the new button its first enabled state.
  Vtk4::AddCalibrationButton(w, QStringLiteral("BtnFSRead"), Calibration());
  LevelApplied(w);
}

}  // namespace

// The files of the three pages, line by line.
const Vtk4::TOlderFiles& Files() {
  using Vtk4::TOlderRow;
  using enum Vtk4::TOlderShown;
  // Built on the first call and kept for the program's life, so references to it stay valid. The
  // order of the rows is the order of the lines in the file: moving a row would make files already
  // saved read into the wrong controls.
  static const Vtk4::TOlderFiles files = [] {
    Vtk4::TOlderFiles f;
    f.ServicePage = ServicePage;
    f.FailsafePage = FailsafePage;
    f.StatisticsPage = StatisticsPage;
    // The air-valve rows while their group is shown; every P04..P25 label counts for the width.
    f.Service = {{.Control = "RGrpP16", .Shown = Visible}, {.Control = "RGrpP12"},
                 {.Control = "RGrpP13", .Shown = Visible}, {.Control = "RGrpP15"},
                 {.Control = "RGrpP31", .Shown = FrameVisible}, {.Control = "RGrpP30", .Shown = FrameVisible},
                 {.Control = "RGrpP32", .Shown = FrameVisible}, {.Control = "RGrpPxx", .Shown = Visible}};
    // Added behind the eight radio groups, these are entries 9 to 12 of the file.
    for (const char* name : {"EGrpP1x/0", "EGrpP1x/1", "EGrpP1x/2", "EGrpP1x/3"})
      f.Service << TOlderRow{.Control = name, .Shown = Visible, .Width = Vtk4::TOlderWidth::Always};
    // The ignition time follows P22 and the offset and test value are measured: read, not applied.
    // The file may end after the ignition time.
    f.Failsafe = {{.Control = "RGrpAnlaufZB"},
                  {.Control = "RGrpAnlaufHB", .Shown = Visible},
                  {.Control = "RGrpHTbetrieb", .Shown = Visible},
                  {.Control = "RGrpSZAZB"},
                  {.Control = "RGrpSZAHB", .Shown = Visible},
                  {.Control = "RGrpSZB"},
                  {.Control = "EGrpZuendzeit/0", .Applied = false, .EndMayFollow = true},
                  {.Control = "EGrpZuendzeit/1"},
                  {.Control = "EGrpZuendzeit/2", .Applied = false},
                  {.Control = "EGrpZuendzeit/3", .Applied = false},
                  {.Control = "ChkBxV2mTh2", .Shown = Visible, .Width = Vtk4::TOlderWidth::Never}};
    // The burner's fault counters always, the rest while shown; every label but the main
    // burner's hidden ones counts for the report's width.
    for (const char* name : {"EGrpStatZB/0", "EGrpStatZB/1", "EGrpStatZB/2", "EGrpStatZB/3"})
      f.Statistics << TOlderRow{.Control = name, .Width = Vtk4::TOlderWidth::Always};
    for (const char* name : {"EGrpStatHB/0", "EGrpStatHB/1", "EGrpStatHB/2", "EGrpStatHB/3"})
      f.Statistics << TOlderRow{.Control = name, .Shown = Visible};
    for (const char* name : {"EGrpStatF5x/0", "EGrpStatF5x/1", "EGrpStatF5x/2", "EGrpStatF5x/3", "EGrpStatistic/0",
                             "EGrpStatistic/1", "EGrpStatistic/2", "EGrpStatistic/3", "EGrpStatistic/4",
                             "EGrpStatistic/5", "EGrpStatistic/6"})
      f.Statistics << TOlderRow{.Control = name, .Shown = Visible, .Width = Vtk4::TOlderWidth::Always};
    return f;
  }();
  return files;
}

// Derives the flags from parts of the caption. "VTK 460L Pb" gives single, airvalve and PbAny, but
// not plain460, because of the L. "VTK 480 KTV" gives two, airvalve, KTV and KTVmain.
TVariant VariantOfCaption(const QString& caption, const QString& ident) {
  TVariant v = VariantOf(caption, ident, TFirmwareDigits::First4);
  // Worked out first, because single is only set where two is not.
  const bool two = HasAny(caption, {"480", "798"});
  auto flag = [&v](const char* name, bool on) {
    // Flags are only added; one that VariantOf has already set stays, even when the test here
    // fails.
    if (on) v.Flags.insert(QString::fromLatin1(name));
  };
  flag("two", two);
  flag("single", !two && HasAny(caption, {"460", "778"}));
  flag("plain460", caption.contains(QLatin1String("460")) && !HasAny(caption, {"460L", "778"}));
  flag("airvalve", HasAny(caption, {"460L", "480", "778", "798"}));
  flag("mrqmodel", HasAny(caption, {"778", "798"}));
  flag("Z", HasAny(caption, {"460L Pb Z", "460 Pb Z", "460L Z"}));
  flag("KTV", caption.contains(QLatin1String("KTV")));
  flag("KTVpilot", HasAny(caption, {"460 KTV", "460L KTV", "778 KTV"}));
  flag("KTVmain", HasAny(caption, {"480 KTV", "798 KTV"}));
  flag("PbAny", caption.contains(QLatin1String("Pb")));
  return v;
}

// Replaces the whole caption, not just the part that matched, by a model name; these names contain
// the 798, 480 and 460 that VariantOfCaption looks for. Other captions and their idents stay as
// they are.
void Opening(QString& caption, QString& ident) {
  struct TMapped {
    const char* Name;
    const char* Model;
  };
  // The longer name must come first: "VTK400 CBFF" also contains "VTK400 CBF" and would otherwise
  // become "VTK 460" instead of "VTK 480".
  static constexpr TMapped Mapped[] = {
      {"MRQ700 CCFF", "MRQ 798"}, {"VTK400 CBFF", "VTK 480"}, {"VTK400 CBF", "VTK 460"}};
  // Tested before the loop, which overwrites the caption. "VTK400 CBF" covers the CBFF name as
  // well, so two texts are enough for the three rows.
  if (HasAny(caption, {"MRQ700 CCFF", "VTK400 CBF"})) ident.clear();
  for (const TMapped& m : Mapped)
    if (caption.contains(QLatin1String(m.Name))) {
      caption = QString::fromLatin1(m.Model);
      return;
    }
}

// One set of names for AfterRead and the selection hook, so a read and a choice follow the same
// rules on the same controls.
const Vtk4::TRuleNames& RuleNames() {
  static const Vtk4::TRuleNames names = [] {
    Vtk4::TRuleNames n;
    n.P12 = QStringLiteral("RGrpP12");
    n.P13 = QStringLiteral("RGrpP13");
    n.P16 = QStringLiteral("RGrpP16");
    n.P22 = QStringLiteral("RGrpSZAZB");
    n.Ignition = QStringLiteral("EGrpZuendzeit/0");
    // These three are emptied outright instead of being left at whatever TRuleNames starts with.
    n.Cycle.clear();
    n.Transformer.clear();
    n.TransformerDisplay.clear();
    return n;
  }();
  return names;
}

// Sets the values the variant prescribes, just before the fixed page is written. It works on the
// model alone, so the caller has to show the result.
void BeforeFailsafeWrite(TEepromForm& form, const TVariant& variant) {
  // A hidden box can still be checked in the model; without this, a setting the user cannot see
  // would be written.
  if (const TFormControl* p26 = form.Control(P26); p26 && !p26->Visible)
    form.SetChecked(P26, false, TChangeSource::Read);
  // Index 0 is the first item of the group. Has guards against a form without that control.
  if (variant.Has(QStringLiteral("KTV")) && form.Has(P14)) form.SetIndex(P14, 0, TChangeSource::Read);
  if (variant.Has(QStringLiteral("T")))
    for (const QString& p : {P10, P11})
      if (form.Has(p)) form.SetIndex(p, 0, TChangeSource::Read);
}

TEepromWindowKind WindowKind() {
  TEepromWindowKind kind;
  kind.FormName = FormName;
  // VariantOfCaption passes the same First4 to VariantOf; the two belong together.
  kind.Digits = TFirmwareDigits::First4;
  kind.VariantOfCaption = VariantOfCaption;
  kind.Opening = Opening;
  // The fixed and the statistics page are not part of the transfer of all pages.
  kind.TransferAllPages = {ServicePage};
  // No complete parameter file: a file per page.
  kind.SaveButton.clear();
  kind.LoadButton.clear();
  // Fields assigned after this call win over anything it enters into the kind, so its place before
  // the hooks matters.
  Vtk4::UseOlderFiles(kind, Files());
  kind.FormToImage = Vtk4::EveryRowToImage;
  kind.BeforeWrite = BeforeWrite;
  kind.AfterRead = AfterRead;
  kind.ProcessAnswered = ProcessAnswered;
  kind.PageShown = PageShown;
  kind.Report = Report;
  kind.Built = Built;
  kind.LanguageSwitched = ShowHeadings;
  kind.LevelApplied = LevelApplied;
  // The change source is not looked at, so the rules run whoever made the change. They may alter
  // other controls, hence ShowAll.
  kind.SelectionChanged = [](TEepromWindow& w, const QString& control, TChangeSource) {
    Vtk4::SelectionChanged(w.Form(), control, RuleNames());
    w.Binder().ShowAll();
  };
  // Comes last, so no assignment here overwrites what it enters into the kind.
  UseRecorderPage(kind);
  return kind;
}

TfrmVTK::TfrmVTK(const TWindowContext& context, QWidget* parent) : TEepromWindow(context, WindowKind(), parent) {
  // The pointer is not kept; closeEvent finds the page again through RecorderOf.
  auto* recorder = new TRecorderPage(*this, RecorderPolicy());
  // The base constructor has finished before the recorder exists, so the present level is handed
  // over here.
  recorder->LevelApplied(Level() == LevelOnline);
}

void TfrmVTK::closeEvent(QCloseEvent* e) {
  // The recorder is closed before the base class handles the event; without a recorder the event
  // simply goes on.
  if (TRecorderPage* r = RecorderOf(*this)) r->Close();
  TEepromWindow::closeEvent(e);
}

}  // namespace Vtk
