#include "devices/eeprom/vtk/vtk.h"

#include <QPushButton>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "core/widgets/binding.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/vtk4/calibration.h"
#include "devices/eeprom/vtk4/ordertype.h"
#include "devices/eeprom/vtk4/status.h"

namespace Vtk {

namespace {

const QString P10 = QStringLiteral("RGrpAnlaufZB");
const QString P11 = QStringLiteral("RGrpAnlaufHB");
const QString P14 = QStringLiteral("RGrpSZB");
const QString P26 = QStringLiteral("ChkBxV2mTh2");
const QString ProgramBox = QStringLiteral("CbBxBetriebsart");
const QString FaultBox = QStringLiteral("CbBxFCode");
const QString StepValue = QStringLiteral("S5Step");
const QString FaultValue = QStringLiteral("F_Code");
const QString PurgeInput = QStringLiteral("ChkGrpInlets_7");

bool HasAny(const QString& caption, std::initializer_list<const char*> texts) {
  for (const char* t : texts)
    if (caption.contains(QLatin1String(t))) return true;
  return false;
}

// The order-type page's rows: the fixed parameters, then the adjustable ones.
using Vtk4::TOrderValue;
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

// The order-type page, filled from the window's own controls each time it is shown.
void PageShown(TEepromWindow& w, const QString& page) {
  if (page != OrderTypePage) return;
  TEepromForm& form = w.Form();
  const QString type = QStringLiteral("CBxVTKTyp");
  QStringList shown{type};
  if (const TFormControl* c = form.Control(type))
    form.SetIndex(type, Vtk4::OrderTypeItem(w.ItemsOf(*c), Vtk4::OrderTypeText(w.Caption())), TChangeSource::Read);
  auto itemsOf = [&w](const TFormControl& c) { return w.ItemsOf(c); };
  for (const Vtk4::TOrderRow& row : OrderRows) {
    const QString name = QString::fromLatin1(row.Row);
    form.SetText(name, Vtk4::OrderRowText(form, row, itemsOf));
    shown << name;
  }
  w.Binder().Show(shown);
}

// The report: the adjustable, fixed and statistics pages in their order, one
// width for all. A row goes in always or only while shown.
struct TReportRow {
  const char* Control;
  bool WhenVisible;
  bool CountsForWidth;
};
constexpr TReportRow ServiceReport[] = {
    {"RGrpP16", true, true},   {"RGrpP12", false, true},  {"RGrpP13", true, true},     {"RGrpP15", false, true},
    {"RGrpP31", true, true},   {"RGrpP30", true, true},   {"RGrpP32", true, true},     {"RGrpPxx", true, true},
    {"EGrpP1x/0", true, true}, {"EGrpP1x/1", true, true}, {"EGrpP1x/2", true, true},   {"EGrpP1x/3", true, true},
};
constexpr TReportRow FailsafeReport[] = {
    {"RGrpAnlaufZB", false, true},    {"RGrpAnlaufHB", true, true},     {"RGrpHTbetrieb", true, true},
    {"RGrpSZAZB", false, true},       {"RGrpSZAHB", true, true},        {"RGrpSZB", false, true},
    {"EGrpZuendzeit/0", false, true}, {"EGrpZuendzeit/1", false, true}, {"EGrpZuendzeit/2", false, true},
    {"EGrpZuendzeit/3", false, true}, {"ChkBxV2mTh2", true, false},
};

QString ReportCaption(const TFormControl& c) {
  QString caption = LangText(c.CaptionKey, c.Name);
  if (caption.startsWith(QLatin1Char(' '))) caption.remove(0, 1);
  return c.Kind == TFormKind::Edit ? caption.trimmed() : caption;
}

// A radio group nobody chose reports its first item; the window keeps it unselected.
QString ReportValue(const TEepromWindow& w, const TFormControl& c) {
  switch (c.Kind) {
    case TFormKind::Radio:
    case TFormKind::Combo:
      return w.ItemsOf(c).value(qMax(c.Index, 0));
    case TFormKind::Check:
    case TFormKind::Led:
      return c.Checked ? QStringLiteral("1") : QStringLiteral("0");
    case TFormKind::Edit:
    case TFormKind::Label:
      return c.Unit.isEmpty() ? c.Text : c.Text + QLatin1Char(' ') + c.Unit;
  }
  return {};
}

template <size_t N>
QList<const TFormControl*> ReportControls(const TEepromForm& form, const TReportRow (&rows)[N], bool forWidth) {
  QList<const TFormControl*> out;
  for (const TReportRow& r : rows) {
    const TFormControl* c = form.Control(QString::fromLatin1(r.Control));
    if (c && (!r.WhenVisible || c->Visible) && (!forWidth || r.CountsForWidth)) out << c;
  }
  return out;
}

QList<const TFormControl*> StatisticsControls(const TEepromForm& form) {
  QList<const TFormControl*> out;
  for (const TFormControl& c : form.Controls()) {
    if (c.Page != StatisticsPage) continue;
    // the fault counters of the burner always, the rest while shown
    if (c.Name.startsWith(QLatin1String("EGrpStatZB/")) || c.Visible) out << &c;
  }
  return out;
}

int WidthOf(const QList<const TFormControl*>& controls) {
  int width = 0;
  for (const TFormControl* c : controls) width = qMax(width, int(ReportCaption(*c).size()));
  return width;
}

QStringList Report(const TEepromWindow& w, int* widthOut) {
  const TEepromForm& form = w.Form();
  const QList<const TFormControl*> service = ReportControls(form, ServiceReport, false);
  const QList<const TFormControl*> failsafe = ReportControls(form, FailsafeReport, false);
  const QList<const TFormControl*> statistics = StatisticsControls(form);
  const int width = qMax(qMax(WidthOf(ReportControls(form, ServiceReport, true)) + 1,
                              WidthOf(ReportControls(form, FailsafeReport, true)) + 1),
                         WidthOf(statistics));
  QStringList lines;
  auto section = [&](const QString& page, const QList<const TFormControl*>& controls) {
    lines << QString() << LangText(form.PageCaptionKey(page), page);
    for (const TFormControl* c : controls) lines << LabelValueLine(ReportCaption(*c), width, ReportValue(w, *c));
  };
  section(ServicePage, service);
  section(FailsafePage, failsafe);
  section(StatisticsPage, statistics);
  if (widthOut) *widthOut = width;
  return lines;
}

// The calibration of the fixed page: it writes without a further question.
Vtk4::TCalibration Calibration() {
  return {FailsafePage, QStringLiteral("EGrpZuendzeit/2"), QStringLiteral("EGrpZuendzeit/3"), false};
}

// Every bound control of the page goes into the edit image, enabled or not.
std::optional<TEepromBindings::TRefusal> FormToImage(TEepromWindow& w, const QString& page) {
  const TPageBinding* pb = w.Bindings().Page(page);
  if (!pb) return std::nullopt;
  for (const QString& list : pb->Lists)
    if (auto r = w.Bindings().FormToImage(list, w.Form(), w.Images().EditImage, false)) return r;
  return std::nullopt;
}

bool BeforeWrite(TEepromWindow& w, const QString& page) {
  if (page == FailsafePage) BeforeFailsafeWrite(w.Form(), w.Variant());
  w.Binder().ShowAll();
  return true;
}

void AfterRead(TEepromWindow& w, const QString& page) {
  if (page != ServicePage && page != FailsafePage) return;
  // The rows the rules set end as the rules make them, whatever order the answers came in.
  Vtk4::ApplyPilotSupervision(w.Form(), RuleNames());
  Vtk4::ApplySafetyTime(w.Form(), RuleNames());
  w.Binder().ShowAll();
}

void ProcessAnswered(TEepromWindow& w) {
  TEepromForm& form = w.Form();
  const TFormControl* step = form.Control(StepValue);
  const TFormControl* fault = form.Control(FaultValue);
  if (!step || !fault) return;
  const std::optional<double> s = NumberOfText(step->Text), f = NumberOfText(fault->Text);
  if (!s || !f) return;
  const TFormControl* purge = form.Control(PurgeInput);
  const int program = Vtk4::OlderProgramItemOf(qRound(*s), qRound(*f), purge && purge->Visible && purge->Checked);
  if (program != Vtk4::OlderUnchanged) form.SetIndex(ProgramBox, program, TChangeSource::Read);
  form.SetIndex(FaultBox, Vtk4::OlderFaultItemOf(qRound(*f)), TChangeSource::Read);
  w.Binder().Show(QStringList{ProgramBox, FaultBox});
}

// The calibration while the fixed page is free; the report once the
// adjustable, fixed and statistics pages were read (offline at once).
void LevelApplied(TEepromWindow& w) {
  const bool online = w.Level() == TEepromWindow::LevelOnline;
  if (QPushButton* calib = w.Button(QStringLiteral("btnCalib")))
    calib->setEnabled(online && !w.PageBusy(FailsafePage) && w.PageReadOnce(FailsafePage));
  if (QPushButton* report = w.Button(w.Kind().ReportButton))
    report->setEnabled(!online || (w.PageReadOnce(ServicePage) && w.PageReadOnce(FailsafePage) &&
                                   w.PageReadOnce(StatisticsPage)));
}

void Built(TEepromWindow& w) {
  Vtk4::AddCalibrationButton(w, QStringLiteral("BtnFSRead"), Calibration());
  LevelApplied(w);
}

}  // namespace

TVariant VariantOfCaption(const QString& caption, const QString& ident) {
  TVariant v = VariantOf(caption, ident, TFirmwareDigits::First4);
  const bool two = HasAny(caption, {"480", "798"});
  auto flag = [&v](const char* name, bool on) {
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

void Opening(QString& caption, QString& ident) {
  struct TMapped {
    const char* Name;
    const char* Model;
  };
  static constexpr TMapped Mapped[] = {
      {"MRQ700 CCFF", "MRQ 798"}, {"VTK400 CBFF", "VTK 480"}, {"VTK400 CBF", "VTK 460"}};
  if (HasAny(caption, {"MRQ700 CCFF", "VTK400 CBF"})) ident.clear();
  for (const TMapped& m : Mapped)
    if (caption.contains(QLatin1String(m.Name))) {
      caption = QString::fromLatin1(m.Model);
      return;
    }
}

const Vtk4::TRuleNames& RuleNames() {
  static const Vtk4::TRuleNames names = [] {
    Vtk4::TRuleNames n;
    n.P12 = QStringLiteral("RGrpP12");
    n.P13 = QStringLiteral("RGrpP13");
    n.P16 = QStringLiteral("RGrpP16");
    n.P22 = QStringLiteral("RGrpSZAZB");
    n.Ignition = QStringLiteral("EGrpZuendzeit/0");
    n.Cycle.clear();
    n.Transformer.clear();
    n.TransformerDisplay.clear();
    return n;
  }();
  return names;
}

void BeforeFailsafeWrite(TEepromForm& form, const TVariant& variant) {
  if (const TFormControl* p26 = form.Control(P26); p26 && !p26->Visible)
    form.SetChecked(P26, false, TChangeSource::Read);
  if (variant.Has(QStringLiteral("KTV")) && form.Has(P14)) form.SetIndex(P14, 0, TChangeSource::Read);
  if (variant.Has(QStringLiteral("T")))
    for (const QString& p : {P10, P11})
      if (form.Has(p)) form.SetIndex(p, 0, TChangeSource::Read);
}

TEepromWindowKind WindowKind() {
  TEepromWindowKind kind;
  kind.FormName = FormName;
  kind.Digits = TFirmwareDigits::First4;
  kind.VariantOfCaption = VariantOfCaption;
  kind.Opening = Opening;
  kind.TransferAllPages = {ServicePage};
  kind.SaveButton = QStringLiteral("BtnDataSave");
  kind.LoadButton = QStringLiteral("BtnDataLoad");
  kind.FormToImage = FormToImage;
  kind.BeforeWrite = BeforeWrite;
  kind.AfterRead = AfterRead;
  kind.ProcessAnswered = ProcessAnswered;
  kind.PageShown = PageShown;
  kind.Report = Report;
  kind.Built = Built;
  kind.LevelApplied = LevelApplied;
  kind.SelectionChanged = [](TEepromWindow& w, const QString& control, TChangeSource) {
    Vtk4::SelectionChanged(w.Form(), control, RuleNames());
    w.Binder().ShowAll();
  };
  return kind;
}

TfrmVTK::TfrmVTK(const TWindowContext& context, QWidget* parent) : TEepromWindow(context, WindowKind(), parent) {}

}  // namespace Vtk
