#include "devices/eeprom/vtk465fw2/vtk465fw2.h"

#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <cmath>

#include "core/func.h"
#include "core/paramlines.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/widgets/binding.h"
#include "core/widgets/ledgroup.h"
#include "devices/eeprom/core/eepromparamfile.h"
#include "devices/eeprom/ui/eepromwindows.h"
#include "devices/eeprom/ui/ledpanel.h"
#include "devices/eeprom/vtk4/calibration.h"
#include "devices/eeprom/vtk4/rules.h"
#include "devices/eeprom/vtk4/status.h"
#include "devices/eeprom/vtk4/writepasses.h"

namespace Vtk465fw2 {

namespace {

const QString ProcessPage = QStringLiteral("TbShtBurner");
const QString BurnerPage = QStringLiteral("TbShtAutomat");
const QString AirValvePage = QStringLiteral("TbShtLV");
const QString StatPage = QStringLiteral("TBShtStat");
const QString StatPageT = QStringLiteral("TbShtStatT");
const QString OffsetRow = QStringLiteral("EGrpFlammenverst/1");
const QString TestValueRow = QStringLiteral("EGrpFlammenverst/2");
const QString P37Help = QStringLiteral("EdtP37Help");
const QString P37Value = QStringLiteral("EdtP37Val");
const QString P37Flag = QStringLiteral("ChkBxLVVor11_250");
const QString P06 = QStringLiteral("RGrpP6"), P07 = QStringLiteral("RGrpP7"), P08 = QStringLiteral("RGrpP08");
const QString P09 = QStringLiteral("RGrpP09"), P10 = QStringLiteral("RGrpP10");
const QString P33 = QStringLiteral("RGrpP33");
const QString P39 = QStringLiteral("EGRpP39/0"), P40 = QStringLiteral("RGrpP40"), P41 = QStringLiteral("RGrpP41");
const QString ProgramBox = QStringLiteral("CbBxBetriebsart");
const QString FaultBox = QStringLiteral("CBBxFCode");
const QString FaultBoxT = QStringLiteral("CBBxFCodeT");
const QString OcsValue = QStringLiteral("ChkBxOCS");
const QString ReadyLed = QStringLiteral("LEDGrpMessages_0");
const QString LedDisplay = QStringLiteral("LEDAnzeige");
// The level from which the high-temperature mode may be chosen.
constexpr int HtModeLevel = 3;
// The fault item the newer firmware names anew, and the firmware from which it does.
constexpr int Fault51 = 51;
constexpr int NewerFirmware = 4;

// The controls the family's rules work on, under this window's names.
const Vtk4::TRuleNames& Names() {
  static const Vtk4::TRuleNames names{QStringLiteral("RGrpP12"), QString(), QString(),
                                      QStringLiteral("RGrpP22"), QStringLiteral("EGrpP2x/0"),
                                      QStringLiteral("EGrpP2x/3"), QStringLiteral("CbBxTrafo"),
                                      QStringLiteral("cbBxTrafoAnzeige")};
  return names;
}

QString FormText(const QString& key, const QString& fallback) {
  return LangText(FormName + QLatin1Char('.') + key, fallback);
}

// The calibration of the burner page: written without a question.
Vtk4::TCalibration Calibration() { return {BurnerPage, OffsetRow, TestValueRow, false}; }

int IndexOf(const TEepromForm& form, const QString& name) {
  const TFormControl* c = form.Control(name);
  return c ? c->Index : -1;
}

// The offset and test value the device holds (a copy write keeps them).
void ShowDeviceCalibration(TEepromWindow& w) { Vtk4::ShowDeviceBytes(w, {OffsetRow, TestValueRow}, QStringLiteral("AutomatFailsafeList")); }

// EdtP37Help into the hidden raw byte and range flag; a refusal names
// EdtP37Help. The display follows the byte only after a read (AfterRead), so
// taking the entry never changes it.
std::optional<TEepromBindings::TRefusal> TakeP37(TEepromForm& form) {
  const TFormControl* help = form.Control(P37Help);
  if (!help) return std::nullopt;
  const std::optional<TP37> p37 = P37OfText(help->Text);
  if (!p37) return TEepromBindings::TRefusal{P37Help, P37RangeText()};
  form.SetChecked(P37Flag, p37->WholeSeconds, TChangeSource::Read);
  form.SetText(P37Value, QString::number(p37->Raw));
  return std::nullopt;
}

// The P37 display from the raw byte and the range flag.
void ShowP37(TEepromForm& form) {
  const TFormControl* raw = form.Control(P37Value);
  const TFormControl* flag = form.Control(P37Flag);
  if (!raw || !flag) return;
  const std::optional<double> v = NumberOfText(raw->Text);
  form.SetText(P37Help, v ? P37Text(qRound(*v), flag->Checked, QLocale().decimalPoint().at(0)) : QString());
}

std::optional<TEepromBindings::TRefusal> FormToImage(TEepromWindow& w, const QString& page) {
  if (page == BurnerPage) {
    if (!Vtk4::Calibrating(w)) ShowDeviceCalibration(w);
    if (auto r = Vtk4::Pass(w, QStringLiteral("AutomatServiceList"), Vtk4::Enabled)) return r;
    if (auto r = Vtk4::Pass(w, QStringLiteral("AutomatFailsafeList"), Vtk4::Enabled)) return r;
    // Then every fail-safe row again, the HT mode only while it can be chosen.
    if (auto r = Vtk4::Pass(w, QStringLiteral("AutomatFailsafeList"), Vtk4::UnlessHtModeDisabled))
      return r;
    return Vtk4::Pass(w, QStringLiteral("AutomatValuesList"), Vtk4::Enabled);
  }
  if (page == AirValvePage) {
    if (auto r = TakeP37(w.Form())) return r;
    // On the T variant the air-flow rows go in as forced off even while the
    // POC supervision holds them disabled: the device must not keep them on.
    const bool t = w.Variant().Has(QStringLiteral("T"));
    const auto take = [t](const TFormControl& c, const TBoundRow& row) {
      return Vtk4::Enabled(c, row) || (t && (c.Name == P06 || c.Name == P07 || c.Name == P08));
    };
    for (const char* list : {"LVServiceList", "LVFailsafeList", "LVValuesList"})
      if (auto r = Vtk4::Pass(w, QLatin1String(list), take)) return r;
  }
  return std::nullopt;
}

bool BeforeWrite(TEepromWindow& w, const QString& page) {
  TEepromForm& form = w.Form();
  const bool t = w.Variant().Has(QStringLiteral("T"));
  if (page == BurnerPage) {
    Vtk4::ApplyTransformerDisplay(form, Names());
    form.SetIndex(t ? P10 : P09, 0, TChangeSource::Read);
    Vtk4::ApplyMinBurnTime(form, QStringLiteral("EGrpP2x/2"), Names().P22, true);
  } else if (page == AirValvePage) {
    if (t)
      for (const QString& p : {P06, P07, P08}) form.SetIndex(p, 0, TChangeSource::Read);
    // A P37 the byte cannot hold stops the write before anything is sent.
    if (const auto refusal = TakeP37(form)) {
      w.Binder().ShowAll();
      w.Binder().Focus(P37Help);
      ShowWarning(refusal->Message);
      return false;
    }
  }
  w.Binder().ShowAll();
  return true;
}

// The air-flow supervision and the POC exclude each other; P39 follows P40 and P41.
void ApplyRules(TEepromWindow& w, const QString& control) {
  TEepromForm& form = w.Form();
  const TFormControl* p06 = form.Control(P06);
  if ((control == P06 || control == P07 || control == P08) && p06 && p06->Visible) {
    const bool airFlow = IndexOf(form, P06) == 1 || IndexOf(form, P07) == 1;
    if (airFlow) form.SetIndex(P09, 0, TChangeSource::Read);
    if (TFormControl* p09 = form.Control(P09)) p09->Enabled = !airFlow;
  } else if (control == P09) {
    const bool poc = IndexOf(form, P09) == 1;
    for (const QString& p : {P06, P07}) {
      if (poc) form.SetIndex(p, 0, TChangeSource::Read);
      if (TFormControl* c = form.Control(p)) c->Enabled = !poc;
    }
  } else if (control == P40 || control == P41) {
    if (TFormControl* p39 = form.Control(P39)) p39->Enabled = IndexOf(form, P40) == 1 || IndexOf(form, P41) == 1;
  } else if (control != P37Flag) {
    Vtk4::SelectionChanged(form, control, Names());
  }
}

void AfterRead(TEepromWindow& w, const QString& page) {
  if (page == StatPage) ShowDecodedIdent(w, page, QStringLiteral("EGrpIDNr"));
  if (page == StatPageT) ShowDecodedIdent(w, page, QStringLiteral("EGrpIDNrT"));
  if (page == BurnerPage || page == AirValvePage) {
    TEepromForm& form = w.Form();
    Vtk4::ShowTransformerOfDevice(form, Names());
    ShowP37(form);
    ApplyRules(w, P40);
    w.Binder().ShowAll();
  }
}

QStringList AdjustItems(const TEepromWindow& w, const TFormControl& c, QStringList items) {
  if ((c.Name == FaultBox || c.Name == FaultBoxT) && w.Variant().Firmware >= NewerFirmware && items.size() > Fault51)
    items[Fault51] = FormText(QStringLiteral("strcFCode51_FW16"), QStringLiteral("51: No signal on interlock 1"));
  return items;
}

// The process page's LED groups (the fault LED red) and the two-character display.
const TLedPanelSpec& ProcessPanel() {
  static const TLedPanelSpec spec{ProcessPage,
                                  {{QStringLiteral("LEDGrpInputs"), 8},
                                   {QStringLiteral("LEDGrpOutputs"), 4},
                                   {QStringLiteral("LEDGrpMessages"), 3}},
                                  {{LedDisplay, 2}},
                                  QStringLiteral("LEDGrpMessages"),
                                  2};
  return spec;
}

// The status from the step and the fault code as numbers; the fault lists
// only show the code (a code past their items selects none there).
void ProcessAnswered(TEepromWindow& w) {
  TEepromForm& form = w.Form();
  const TFormControl* fault = form.Control(FaultBox);
  const TFormControl* faultT = form.Control(FaultBoxT);
  const TFormControl* program = form.Control(ProgramBox);
  const TFormControl* ocs = form.Control(OcsValue);
  const std::optional<Vtk4::TStatusBytes> bytes = Vtk4::StatusBytesOf(form);
  if (!fault || !faultT || !program || !bytes) return;
  const int code = bytes->Fault;
  const TProcessStatus d = ProcessStatus(bytes->Step, code, ocs && ocs->Checked, w.ItemsOf(*program),
                                         w.ItemsOf(*fault), w.ItemsOf(*faultT));
  form.SetIndex(ProgramBox, d.ProgramItem, TChangeSource::Read);
  form.SetText(LedDisplay, d.Led);
  if (w.Variant().Firmware >= NewerFirmware) form.SetChecked(ReadyLed, ReadyOfFaultCode(code), TChangeSource::Read);
  w.Binder().Show(QStringList{ProgramBox, LedDisplay, ReadyLed});
  ShowLedDigits(w, ProcessPanel());
  SetLedDisplayFlashing(w, ProcessPanel(), d.Flashing);
}

// The statistics page the variant shows.
QString ShownStatPage(const TEepromWindow& w) { return w.Form().PageVisible(StatPageT) ? StatPageT : StatPage; }

// The report body: both parameter pages as in their files, then the shown
// statistics page's rows, one column as wide as the longest label of them all.
QStringList Report(const TEepromWindow& w, int* widthOut) {
  const TEepromForm& form = w.Form();
  const TParamFileTexts t = w.FileTexts();
  const QStringList pages = w.ParameterPages();
  const QString statistics = ShownStatPage(w);
  const int width = ParamFileWidth(form, pages + QStringList{statistics}, t);
  QStringList lines{QString()};
  lines << ParamSections(form, pages, width, t);
  lines << QString() << t.Caption(form.PageCaptionKey(statistics));
  // Every shown row: the hidden bus-module warnings stay out, the T page's unbound ones stand empty.
  for (const TFormControl& c : form.Controls())
    if (c.Page == statistics && HasFileRow(c))
      lines << LabelValueLine(t.Caption(c.CaptionKey).trimmed(), width,
                              c.Text + (c.Unit.isEmpty() ? QString() : QLatin1Char(' ') + c.Unit));
  if (widthOut) *widthOut = width;
  return lines;
}

// The high-temperature mode is offered above level 3; the calibration while
// the burner page is free; the report offline at once, online once both
// parameter pages and the shown statistics page were read.
void LevelApplied(TEepromWindow& w) {
  if (TFormControl* p33 = w.Form().Control(P33)) p33->Enabled = w.Level() > HtModeLevel;
  const bool online = w.Level() == TEepromWindow::LevelOnline;
  if (QPushButton* calib = w.Button(QStringLiteral("btnCalib")))
    calib->setEnabled(online && !w.PageBusy(BurnerPage) && w.PageReadOnce(BurnerPage));
  if (QPushButton* report = w.Button(w.Kind().ReportButton))
    report->setEnabled(!online || (w.PageReadOnce(BurnerPage) && w.PageReadOnce(AirValvePage) &&
                                   w.PageReadOnce(ShownStatPage(w))));
  w.Binder().ShowStates();
}

// The factory-set rows in blue.
void ShowVariant(TEepromWindow& w) {
  ShowLedCaptions(w, ProcessPanel());
  for (const QString& row : {P39, QStringLiteral("EGrpP36/0"), QStringLiteral("EGrpP2x/0"), QStringLiteral("EGrpP2x/3")})
    if (QWidget* edit = w.Binder().Widget(row)) {
      QPalette palette = edit->palette();
      palette.setColor(QPalette::Text, Qt::blue);
      edit->setPalette(palette);
    }
}

void Built(TEepromWindow& w) {
  BuildProcessDisplay(w, ProcessPanel());
  // The fault LED is white when off.
  if (auto* messages = w.findChild<LedGroup*>(ProcessPanel().FaultGroup))
    messages->SetOffColour(ProcessPanel().FaultLed, Qt::white);
  ShowVariant(w);
  Vtk4::AddCalibrationButton(w, QStringLiteral("BtnFSRead"), Calibration());
  LevelApplied(w);
}

// An air-valve write that changed nothing reads the page again.
void JobEnded(TEepromWindow& w, const QString& page, TEepromJob job, bool ok) {
  if (page != AirValvePage || job != TEepromJob::Copy || !ok) return;
  QTimer::singleShot(0, &w, [&w] {
    if (!w.PageBusy(AirValvePage)) w.ReadPage(AirValvePage);
  });
}

}  // namespace

std::optional<TP37> P37OfText(const QString& text) {
  const std::optional<double> value = NumberOfText(text.trimmed());
  if (!value || *value < 0 || *value > P37MaxSeconds) return std::nullopt;
  const int v = int(std::nearbyint(*value * 10));  // halves to even
  if (v > 99) return TP37{v / 10, true};
  return TP37{v, false};
}

QString P37Text(int raw, bool wholeSeconds, QChar decimalSeparator) {
  if (wholeSeconds) return QString::number(raw);
  return QString::number(raw / 10) + decimalSeparator + QString::number(raw % 10);
}

QString P37RangeText() {
  return QStringLiteral("0.0 ... 9.9;10 ... 250 ") +
         LangText(QStringLiteral("strcValueOutOfLimits"), QStringLiteral("Value out of limits!"));
}

int ProgramItemOf(int d, int c) {
  if (c > 0) return c >= 51 && c <= 53 ? ItemWarning : ItemAlarm;
  if (d >= 128) return ItemAlarm;
  if (d >= 64 && d <= 68) return d - 59;
  if (d >= 0 && d <= 4) return d;
  if (d == 73) return ItemPurge;
  return -1;
}

TProcessStatus ProcessStatus(int step, int faultCode, bool ocs, const QStringList& programItems,
                             const QStringList& airFlowItems, const QStringList& pocItems) {
  TProcessStatus s;
  s.ProgramItem = ProgramItemOf(step, faultCode);
  const QStringList& faults = ocs ? pocItems : airFlowItems;
  if (faultCode > 0 && faultCode < faults.size()) {
    s.Led = faults.at(faultCode).left(2);
    s.Flashing = true;
  } else if (s.ProgramItem >= 0 && s.ProgramItem < programItems.size()) {
    s.Led = programItems.at(s.ProgramItem).left(2);
  }
  return s;
}

bool Calibrate(TEepromWindow& w) { return Vtk4::Calibrate(w, Calibration()); }

TEepromWindowKind WindowKind() {
  TEepromWindowKind kind;
  kind.FormName = FormName;
  kind.DescriptionName = QStringLiteral("VTK-465");
  kind.Digits = TFirmwareDigits::First4;
  kind.FormToImage = FormToImage;
  kind.BeforeWrite = BeforeWrite;
  kind.AfterRead = AfterRead;
  kind.AdjustItems = AdjustItems;
  kind.ProcessAnswered = ProcessAnswered;
  kind.Built = Built;
  kind.LanguageSwitched = ShowVariant;
  kind.LevelApplied = LevelApplied;
  kind.JobEnded = JobEnded;
  kind.Report = Report;
  // The pages have files of their own; there is no file of the whole window.
  kind.SaveButton.clear();
  kind.LoadButton.clear();
  kind.SelectionChanged = [](TEepromWindow& w, const QString& control, TChangeSource) {
    ApplyRules(w, control);
    w.Binder().ShowAll();
  };
  return kind;
}

TfrmVTK465_FW2::TfrmVTK465_FW2(const TWindowContext& context, QWidget* parent)
    : TEepromWindow(context, WindowKind(), parent) {}

}  // namespace Vtk465fw2
