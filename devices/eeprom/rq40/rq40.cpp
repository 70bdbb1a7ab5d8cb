#include "devices/eeprom/rq40/rq40.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include "core/langtexts.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/windowhandles.h"
#include "core/widgets/binding.h"
#include "core/widgets/led.h"
#include "core/widgets/ledgroup.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "devices/eeprom/core/syncreader.h"
#include "devices/eeprom/rq/funccode.h"
#include "devices/eeprom/rq/rqfamily.h"
#include "devices/eeprom/rq/rqwindow.h"
#include "devices/eeprom/rq40/rq40chart.h"
#include "devices/eeprom/rq/rqcommissioning.h"
#include "devices/eeprom/rq/rqcommissioningpage.h"
#include "devices/eeprom/rq40/rq40files.h"
#include "devices/eeprom/rq40/rq40presets.h"
#include "devices/eeprom/rq40/rq40statistics.h"
#include "devices/eeprom/ui/ledpanel.h"

namespace Rq40 {

namespace {

const QString ProcessPage = QStringLiteral("TbShtProcess");
const QString ModePage = QStringLiteral("TbShtMode");
const QString IOPage = QStringLiteral("TbShtIOs");
const QString FactoryPage = QStringLiteral("TbShtFailSafe");
const QString ModeBox = QStringLiteral("CbBxOpMode");
const QString StatusModeBox = QStringLiteral("cbBxBetriebsart");
const QString PositioningBox = QStringLiteral("ChkGrpAnzeige_0");
const QString ParameterSetRow = QStringLiteral("EGrpParaOrg/0");
// The rows of the positions and times; rows 0..2 are the positions.
const QString ModeRows = QStringLiteral("EGrpNFS");
constexpr int ModeRowCount = 9;
constexpr int PositionRows = 3;
const QStringList CurveGroups{QStringLiteral("EgrpAnalog"), QStringLiteral("EgrpAnalog2")};
constexpr int CurveRows = 5;
// The modes whose set point the process page does not show (5 and 10).
const QList<int> NoSetPointItems{4, 9};
// MeldungA1's low four bits: the positioning error, all set or all clear.
constexpr quint8 PositioningBits = 0x0F;
// A bit symbol b lies in data-RAM byte BitAreaStart + b div 8.
constexpr int BitAreaStart = 32;
// The motor stop's polls of the Motor_Stopp bit.
constexpr int MotorStopPolls = 3;
const char* const StateName = "rq40State";
const QString ManualButton = QStringLiteral("BtnHB");
// The process page's LED groups: DI1 and DI2, relays RO1 and RO2.
const QStringList LedGroups{QStringLiteral("LEDGrpInlets"), QStringLiteral("LEDGrpOutlets")};
constexpr int LedsPerGroup = 2;

QString FormText(const QString& key, const QString& fallback) {
  return LangText(FormName + QLatin1Char('.') + key, fallback);
}
QString Row(const QString& group, int row) { return group + QLatin1Char('/') + QString::number(row); }

// What the window keeps besides its form: found by name, so the hooks that run
// while the window is being made reach it as well.
class TState : public QObject {
 public:
  explicit TState(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(StateName)); }
  int CommandPage = -1;     // engine page of the command jobs (motor stop, restart)
  int WaitingWrite = -1;    // engine page of the write waiting for the motor
  bool Stopped = false;     // the motor reported its stop
  int Mismatches = 0;       // the engine's identity mismatches when the last write started
  bool RestartAsked = false;
  TParaRecord Current;
};

TState& StateOf(QObject& w) {
  if (auto* s = w.findChild<TState*>(QString::fromLatin1(StateName), Qt::FindDirectChildrenOnly)) return *s;
  return *new TState(&w);
}

using Rq::ParamsBase;
using Rq::ParamsIndex;

// --- the mode page's rules -----------------------------------------------------

void ApplyModeRows(TEepromWindow& w) {
  TEepromForm& form = w.Form();
  const TFormControl* box = form.Control(ModeBox);
  const QList<int> disabled = box && box->Index >= 0 && box->Index < Rq::Modes().size()
                                  ? Rq::Modes().at(box->Index).DisabledRows
                                  : QList<int>{};
  for (int r = 0; r < ModeRowCount; ++r)
    if (TFormControl* c = form.Control(Row(ModeRows, r))) c->Enabled = !disabled.contains(r);
  if (!w.Variant().Has(QStringLiteral("analog"))) return;
  // The analog groups the mode uses.
  const int index = box ? box->Index : -1;
  const Rq::TAnalogGroups groups =
      index >= 0 && index < Rq::Modes().size() ? Rq::Modes().at(index).Groups : Rq::TAnalogGroups::Curve1;
  const bool priority = index >= 0 && groups == Rq::TAnalogGroups::PriorityTimesCurve1;
  for (const char* name : {"RgrpPrio", "EgrpAnalogTime/0", "EgrpAnalogTime/1"})
    if (TFormControl* c = form.Control(QString::fromLatin1(name))) c->Visible = priority;
  for (int r = 0; r < CurveRows; ++r) {
    if (TFormControl* c = form.Control(Row(CurveGroups.at(0), r))) c->Visible = index >= 0;
    if (TFormControl* c = form.Control(Row(CurveGroups.at(1), r)))
      c->Visible = index >= 0 && groups == Rq::TAnalogGroups::Curves1And2;
  }
  // The curve frames go with their rows; the first moves up into the place of
  // the priority and run times when those are hidden (the page's column).
  if (auto* curve1 = w.findChild<QGroupBox*>(QStringLiteral("GrpBxKennlinie1"))) curve1->setVisible(index >= 0);
  if (auto* curve2 = w.findChild<QGroupBox*>(QStringLiteral("GrpBxKennlinie2")))
    curve2->setVisible(index >= 0 && groups == Rq::TAnalogGroups::Curves1And2);
}

// The relay groups: minimum and maximum only for the free switching position,
// the comparison only for a position (or no selection).
void ApplyRelay(TEepromWindow& w, const QString& out, const QString& comp, const QString& minMax) {
  Rq::ApplyOutputView(w, {out, comp, minMax, QString(), 0, -1});
}

void ApplyRelays(TEepromWindow& w) {
  ApplyRelay(w, QStringLiteral("CbBxA1out"), QStringLiteral("CbBxA1Comp"), QStringLiteral("EGrpMinMaxA1"));
  ApplyRelay(w, QStringLiteral("CbBxA2out"), QStringLiteral("CbBxA2Comp"), QStringLiteral("EGrpMinMaxA2"));
}

// After a read of the parameter block: the mode item from RQP_MODE, the
// positioning box from MeldungA1.
void ShowParameterBlock(TEepromWindow& w) {
  const TEepromImage& image = w.Images().DeviceImage;
  Rq::ShowMode(w, ModeBox, Rq::Modes(), int(Rq::Modes().size()));
  if (const std::optional<int> m = ParamsIndex(w.Symbols(), QStringLiteral("MeldungA1")))
    if (const std::optional<quint8> v = image.At(*m))
      w.Form().SetChecked(PositioningBox, (*v & PositioningBits) == PositioningBits, TChangeSource::Read);
  ApplyModeRows(w);
  ApplyRelays(w);
}

// --- writes ----------------------------------------------------------------------

using TRefusal = std::optional<TEepromBindings::TRefusal>;

using Rq::ListToImage;

TRefusal FormToImage(TEepromWindow& w, const QString& page) {
  const bool analog = w.Variant().Has(QStringLiteral("analog"));
  TEepromImage& edit = w.Images().EditImage;
  if (page == ModePage) {
    if (auto r = ListToImage(w, QStringLiteral("ParaMode"))) return r;
    // The mode the user chose; with none the device's byte stays.
    Rq::ModeToImage(w, ModeBox, Rq::Modes(), Rq::ModeCount(w.Caption()));
    return analog ? ListToImage(w, QStringLiteral("ParaAnalog")) : std::nullopt;
  }
  if (page == IOPage) {
    const TFormControl* box = w.Form().Control(PositioningBox);
    const std::optional<int> at = ParamsIndex(w.Symbols(), QStringLiteral("MeldungA1"));
    if (box && box->Visible && at) {
      const quint8 v = edit.At(*at).value_or(0);
      edit.Set(*at, box->Checked ? quint8(v | PositioningBits) : quint8(v & ~PositioningBits));
    }
    if (auto r = ListToImage(w, QStringLiteral("ParaIO"))) return r;
    return analog ? ListToImage(w, QStringLiteral("ParaAnalogInput")) : std::nullopt;
  }
  if (page == FactoryPage) {
    if (auto r = ListToImage(w, QStringLiteral("ParaFS"))) return r;
    return ListToImage(w, QStringLiteral("ParaSigDef"));
  }
  return std::nullopt;
}

bool SharesBlockBusy(const TEepromWindow& w, const QString& page) {
  const TState& s = StateOf(const_cast<TEepromWindow&>(w));
  if (s.WaitingWrite >= 0) return true;  // the motor stop runs
  const QString other = page == ModePage ? IOPage : ModePage;
  return w.PageBusy(other);
}

// The edit as a row reads it: a number, or nothing.
bool MinAboveMax(const TEepromForm& form, const QString& group) {
  const TFormControl* min = form.Control(Row(group, 0));
  const TFormControl* max = form.Control(Row(group, 1));
  if (!min || !max || !min->Visible) return false;
  const std::optional<double> a = NumberOfText(min->Text), b = NumberOfText(max->Text);
  return a && b && *b < *a;
}

bool BeforeWrite(TEepromWindow& w, const QString& page) {
  TState& s = StateOf(w);
  // A calibration running: the factory parameters stay as they are.
  if (const auto* c = w.findChild<Rq::TCommissioning*>(); page == FactoryPage && c && c->State().Busy) return false;
  if (page == ModePage || page == IOPage) {
    // Both pages write the parameter block through one motor stop.
    if (SharesBlockBusy(w, page)) return false;
  }
  if (page == ModePage) {
    auto round = [&](const QString& group, int rows) {
      for (int r = 0; r < rows; ++r) {
        const TFormControl* c = w.Form().Control(Row(group, r));
        if (!c || !c->Visible) continue;
        const QString rounded = Rq::RoundPercentToSteps(c->Text, Rq::StepsFor100(w));
        if (!rounded.isEmpty()) w.Form().SetText(c->Name, rounded);
      }
    };
    round(ModeRows, PositionRows);
    if (w.Variant().Has(QStringLiteral("analog")))
      for (const QString& g : CurveGroups) round(g, CurveRows);
  }
  if (page == IOPage)
    for (const QString& group : {QStringLiteral("EGrpMinMaxA1"), QStringLiteral("EGrpMinMaxA2")})
      if (MinAboveMax(w.Form(), group)) {
        w.Binder().Focus(Row(group, 0));
        return false;
      }
  w.Binder().ShowAll();
  if (TEepromJobEngine* e = w.Engine()) s.Mismatches = e->IdentityMismatches();
  return true;
}

// The motor stop between a write's identity and its bytes: code 12, then the
// polls of the Motor_Stopp bit. Its end answers the write's hold.
void StopMotor(TEepromWindow& w, int writePage) {
  TState& s = StateOf(w);
  TEepromJobEngine* engine = w.Engine();
  const QString notStopped =
      FormText(QStringLiteral("strcMotorNichtGestoppt"), QStringLiteral("The motor did not stop: the data were not written."));
  const std::optional<TFunctionAddresses> fc = FunctionCodeAddresses(w.Symbols());
  const std::optional<int> bit = w.Symbols().IndexValue(QStringLiteral("Motor_Stopp"));
  if (!engine || !fc || !bit || *bit < 0 || s.CommandPage < 0) {
    if (engine) engine->Halt(writePage, notStopped);
    return;
  }
  const quint8 code = quint8(TFunctionCode::StopMotor);
  QList<TComposedItem> items{{'S', quint16(fc->Code), code, true},
                             {'S', quint16(fc->Check), FunctionCodeCheckByte(code), true}};
  for (int i = 0; i < MotorStopPolls; ++i) items << TComposedItem{'D', quint16(BitAreaStart + *bit / 8), 0, true};
  s.WaitingWrite = writePage;
  s.Stopped = false;
  if (!engine->Clear(s.CommandPage, TIdentityItems::None, items)) {
    // The engine told the user why.
    s.WaitingWrite = -1;
    engine->Halt(writePage, QString());
  }
}

void MotorAnswered(TEepromWindow& w, int page, char cmd, int address, quint8 value) {
  TState& s = StateOf(w);
  TEepromJobEngine* engine = w.Engine();
  const std::optional<int> bit = w.Symbols().IndexValue(QStringLiteral("Motor_Stopp"));
  if (!engine || page != s.CommandPage || cmd != 'D' || s.WaitingWrite < 0 || !bit) return;
  if (address != BitAreaStart + *bit / 8 || !((value >> (*bit % 8)) & 1)) return;
  // The polls run to their end (the buffer is not cut off in mid-transfer);
  // the write goes on when they are done.
  s.Stopped = true;
}

void CommandEnded(TEepromWindow& w, bool ok) {
  TState& s = StateOf(w);
  TEepromJobEngine* engine = w.Engine();
  if (!engine || s.WaitingWrite < 0) return;
  const int write = s.WaitingWrite;
  s.WaitingWrite = -1;
  if (ok && s.Stopped)
    engine->Proceed(write);
  else
    // All polls answered without the stop, or the job failed (already told).
    engine->Halt(write, ok ? FormText(QStringLiteral("strcMotorNichtGestoppt"),
                                      QStringLiteral("The motor did not stop: the data were not written."))
                           : QString());
  w.ApplyLevel();
}

// After the factory write: the restart question, then code 2 and the new steps.
void AskRestart(TEepromWindow& w) {
  TState& s = StateOf(w);
  TEepromJobEngine* engine = w.Engine();
  QPointer<TEepromWindow> alive(&w);
  const bool yes = AskYesNo(FormText(QStringLiteral("strcNeustart"), QStringLiteral("Daten werden erst bei Neustart wirksam.")) +
                            QLatin1Char('\n') + FormText(QStringLiteral("strcNeustartAusfuehren"), QStringLiteral("Neustart ausführen?")));
  if (!alive || !engine || engine->Closed()) return;
  const std::optional<int> at = w.Symbols().EepromAddress(QStringLiteral("EEA_CONST_ANF"));
  const std::optional<TFunctionAddresses> fc = FunctionCodeAddresses(w.Symbols());
  if (!yes || !at || !fc || s.CommandPage < 0) {
    w.ReadPage(FactoryPage);
    return;
  }
  const std::optional<quint8> high = w.Images().DeviceImage.At(*at + 1), low = w.Images().DeviceImage.At(*at + 2);
  if (high && low) Rq::SetStepsFor100(w, Rq::StepsAfterRestart(Rq::StepsFor100(w), *high, *low));
  const quint8 code = quint8(TFunctionCode::Restart);
  s.RestartAsked = engine->Clear(s.CommandPage, TIdentityItems::None,
                                 {{'S', quint16(fc->Code), code, true},
                                  {'S', quint16(fc->Check), FunctionCodeCheckByte(code), true}});
  w.ApplyLevel();
}

void JobEnded(TEepromWindow& w, int page, TEepromJob job, bool ok) {
  TState& s = StateOf(w);
  TEepromJobEngine* engine = w.Engine();
  if (!engine) return;
  if (page == s.CommandPage) {
    if (s.RestartAsked) {
      s.RestartAsked = false;
      if (ok) w.ReadPage(FactoryPage);
      return;
    }
    CommandEnded(w, ok);
    return;
  }
  const QString name = w.PageOfEngine(page);
  if (job != TEepromJob::Write || (name != ModePage && name != IOPage && name != FactoryPage)) return;
  // An identity that did not fit: nothing was written; the page shows the device again.
  const bool otherDevice = engine->IdentityMismatches() > s.Mismatches;
  if (ok && name == FactoryPage) {
    AskRestart(w);
    return;
  }
  if (ok || otherDevice) w.ReadPage(name);
}

// --- hooks -------------------------------------------------------------------------

QString AdjustCaption(TEepromWindow& w, const QString& caption) {
  const std::optional<int> at = w.Symbols().EepromAddress(QStringLiteral("EEA_CONST_ANF"));
  if (!at || !TEepromJobEngine::ProtocolOpen()) return caption;
  QPointer<TEepromWindow> alive(&w);
  TSyncReader reader([alive] { return !alive; });
  const std::optional<quint8> flags = reader.Read('R', quint16(*at));
  const std::optional<quint8> high = alive ? reader.Read('R', quint16(*at + 1)) : std::nullopt;
  const std::optional<quint8> low = high && alive ? reader.Read('R', quint16(*at + 2)) : std::nullopt;
  Rq::SetStepsFor100(w, Rq::StepsAtCreation(high, low));
  return Rq::CaptionWithAnalogMark(caption, flags);
}

void PageSetup(TEepromWindow& w, const QString& page, TEepromPageSpec& spec, TComposerPolicy& policy) {
  spec.DelayMs = TTimings::PageDelayMs;
  if (page != ModePage && page != IOPage && page != FactoryPage) return;
  const TEepromSymbols& symbols = w.Symbols();
  policy.Identity = TIdentityItems::Partial;
  // The window reads the page again after a write; the device keeps no checksums to compare.
  spec.Verify = false;
  if (page == FactoryPage) {
    policy.Target = TWriteTarget::Eeprom;
    policy.Tail = TWriteTail::None;
    const std::optional<int> first = symbols.EepromAddress(QStringLiteral("EEA_SIGDEF"));
    const std::optional<int> last = symbols.EepromAddress(QStringLiteral("EEA_SIGCRC"));
    if (first && last) spec.MoreWrites << TWriteSpan{*first, *last, TWriteTarget::Eeprom, 0};
    return;
  }
  policy.Target = TWriteTarget::RamCopy;
  policy.TargetOffset = ParamsBase(symbols).value_or(0);
  policy.Tail = TWriteTail::None;
  SetFunctionCodeTail(policy, symbols, TFunctionCode::TakeOver);
  if (w.Variant().Has(QStringLiteral("analog"))) {
    const std::optional<int> first = symbols.EepromAddress(QStringLiteral("EEA_AnaPar"));
    const std::optional<int> last = symbols.EepromAddress(QStringLiteral("EEA_ANACRC"));
    const std::optional<int> base =
        Rq::MirrorBase(symbols, QStringLiteral("AnaPar_Anf"), QStringLiteral("EEA_AnaPar"), /*xram=*/true);
    if (first && last && base) spec.MoreWrites << TWriteSpan{*first, *last, TWriteTarget::XramCopy, *base};
  }
  QPointer<TEepromWindow> alive(&w);
  spec.Hold = [alive](int writePage) {
    if (alive) StopMotor(*alive, writePage);
  };
}

void AfterRead(TEepromWindow& w, const QString& page) {
  if (page == ModePage || page == IOPage) {
    ShowParameterBlock(w);
    ComparePresetRecord(w);
  }
  if (page == FactoryPage) Rq::ShowParameterSet(w, ParameterSetRow);
  StatisticsRead(w, page);
  w.Binder().ShowAll();
}

bool BeforeRead(TEepromWindow& w, const QString& page) {
  StatisticsReadStarts(w, page);
  return true;
}

void SelectionChanged(TEepromWindow& w, const QString& control, TChangeSource) {
  if (control == ModeBox) {
    ApplyModeRows(w);
    ShowModePicture(w);
    // The curve frames may have come or gone: a chart the user asked for follows them.
    RedrawShownChart(w);
  } else if (control == QLatin1String("CbBxA1out"))
    // Each relay's change sets its own controls only: the other relay's
    // hidden comparison stays as it is (a preset compares it).
    ApplyRelay(w, QStringLiteral("CbBxA1out"), QStringLiteral("CbBxA1Comp"), QStringLiteral("EGrpMinMaxA1"));
  else if (control == QLatin1String("CbBxA2out"))
    ApplyRelay(w, QStringLiteral("CbBxA2out"), QStringLiteral("CbBxA2Comp"), QStringLiteral("EGrpMinMaxA2"));
  else if (control != QLatin1String("CbBxA1Comp") && control != QLatin1String("CbBxA2Comp") &&
           !control.startsWith(QLatin1String("ChkGrpAnzeige_")))
    return;
  StoreParaRecord(w, &StateOf(w).Current);
  ComparePresetRecord(w);
  w.Binder().ShowAll();
}

QStringList AdjustItems(const TEepromWindow& w, const TFormControl& c, QStringList items) {
  if (c.Name == ModeBox) return items.mid(0, Rq::ModeCount(w.Caption()));
  return items;
}

void ProcessAnswered(TEepromWindow& w) {
  TEepromForm& form = w.Form();
  const int steps = Rq::StepsFor100(w);
  const bool zvn = w.Variant().Has(QStringLiteral("ZVN"));
  for (int i = 0; i < 2; ++i) {
    const TFormControl* c = form.Control(Row(QStringLiteral("EGrpSteps"), i));
    const std::optional<double> v = c ? NumberOfText(c->Text) : std::nullopt;
    const QString percent = Row(QStringLiteral("EGrpValues"), 2 * i), degrees = Row(QStringLiteral("EGrpValues"), 2 * i + 1);
    if (!v) {
      form.SetText(percent, QString());
      form.SetText(degrees, QString());
      continue;
    }
    // value_or: gcc's optimiser takes *v for a read of an unset value here.
    const int position = qRound(v.value_or(0.0));
    form.SetText(percent, Rq::PercentOfSteps(position, steps));
    form.SetText(degrees, zvn ? c->Text : Rq::DegreesOfSteps(position, steps));
  }
  // The position bar: the position's percent, rounded.
  Rq::ShowPositionBar(w, Row(QStringLiteral("EGrpValues"), 2));
  // Modes 5 and 10 have no set point.
  const TFormControl* mode = form.Control(StatusModeBox);
  const bool setPoint = !mode || !NoSetPointItems.contains(mode->Index);
  for (int r = 0; r < 2; ++r)
    if (TFormControl* c = form.Control(Row(QStringLiteral("EGrpValues"), r))) c->Visible = setPoint;
  w.Binder().ShowAll();
}

void ShowLedCaptions(TEepromWindow& w);

void LanguageSwitched(TEepromWindow& w) {
  ShowLedCaptions(w);
  StatisticsLanguage(w);
  Rq::CommissioningLanguage(w);
  ChartLanguage(w);
  Rq::PresetsLanguage(w, FormName);
  if (QPushButton* hb = w.Button(ManualButton)) hb->setText(FormText(ManualButton, QStringLiteral("&Handbetrieb")));
}

// The manual-operation window is the main window's: it opens it or brings it to the front.
void AddManualButton(TEepromWindow& w) {
  QBoxLayout* column = w.PageColumn(ProcessPage);
  auto* hb = new QPushButton(w.Pages()->findChild<QWidget*>(ProcessPage));
  hb->setObjectName(ManualButton);
  if (column) column->addWidget(hb);
  w.AddButton(ManualButton, hb);
  QObject::connect(hb, &QPushButton::clicked, &w, [] { SendMessage(MainWindowHandle, WM_OPEN_RQ40_MANUAL); });
  LanguageSwitched(w);
}

// The inputs' and the relays' LEDs in a group each, in place of the plain LEDs.
void BuildLedGroups(TEepromWindow& w) {
  QWidget* sheet = w.Pages() ? w.Pages()->findChild<QWidget*>(ProcessPage) : nullptr;
  QBoxLayout* column = sheet ? w.PageColumn(ProcessPage) : nullptr;
  if (!column) return;
  auto* row = new QHBoxLayout;
  column->insertLayout(0, row);
  for (const QString& name : LedGroups) {
    auto* group = new LedGroup(LedsPerGroup, sheet);
    group->setObjectName(name);
    group->setEnabled(false);  // display only
    row->addWidget(group);
    MoveLedsIntoGroup(w, group, name);
  }
  row->addStretch(1);
  w.Binder().ShowAll();
}

void ShowLedCaptions(TEepromWindow& w) {
  for (const QString& name : LedGroups) {
    auto* group = w.findChild<LedGroup*>(name);
    if (!group) continue;
    group->setTitle(FormText(name, name));
    for (int i = 0; i < LedsPerGroup; ++i)
      if (const TFormControl* c = w.Form().Control(name + QLatin1Char('_') + QString::number(i)))
        group->SetCaption(i, LangText(c->CaptionKey, c->Name));
  }
}

// After every level change (creation, activation, a job's start and end):
// the manual operation stays open to the user (it says itself when it
// cannot talk), and the hourglass shows while a job of the window runs.
void LevelApplied(TEepromWindow& w) {
  if (QPushButton* hb = w.Button(ManualButton)) hb->setEnabled(true);
  // The report needs the parameter block, the factory page and the statistics read.
  if (QPushButton* report = w.Button(w.Kind().ReportButton))
    report->setEnabled((w.PageReadOnce(ModePage) || w.PageReadOnce(IOPage)) && w.PageReadOnce(FactoryPage) &&
                       w.PageReadOnce(StatisticsPage));
  ApplyStatisticsButtons(w);
  if (auto* c = w.findChild<Rq::TCommissioning*>()) emit c->Changed();
  const TEepromJobEngine* engine = w.Engine();
  bool busy = false;
  for (int page = 0; engine && page < engine->PageCount(); ++page) busy = busy || engine->Busy(page);
  if (busy)
    w.setCursor(Qt::WaitCursor);
  else
    w.unsetCursor();
}

void Built(TEepromWindow& w) {
  RQ40WindowHandle = &w;
  AddManualButton(w);
  BuildLedGroups(w);
  Rq::BuildPositionBar(w, ProcessPage);
  Rq::ConnectAnalogSpins(w, QStringLiteral("SpinBtn"));
  ShowLedCaptions(w);
  BuildStatistics(w);
  BuildPresets(w);
  BuildChart(w);
  if (Rq::TCommissioning* c =
          Rq::BuildCommissioningPage(w, QStringLiteral("TbShtInbetrieb"), Rq::Rq40Commissioning()))
    c->SelectValveGroup(-1);
  TEepromJobEngine* engine = w.Engine();
  if (!engine) return;
  TState& s = StateOf(w);
  TEepromPageSpec commands;
  commands.Name = QStringLiteral("commands");
  commands.Verify = false;
  s.CommandPage = engine->AddPage(commands);
  QObject::connect(engine, &TEepromJobEngine::ValueAnswered, &w,
                   [&w](int page, char cmd, int address, quint8 value) { MotorAnswered(w, page, cmd, address, value); });
  QObject::connect(engine, &TEepromJobEngine::JobEnded, &w,
                   [&w](int page, TEepromJob job, bool ok) { JobEnded(w, page, job, ok); });
}

}  // namespace

TVariant VariantOfCaption(const QString& caption, const QString&) {
  TVariant v = Rq::VariantOfCaption(caption);
  if (Rq::IsZvn(caption)) v.Flags.insert(QStringLiteral("ZVN"));
  return v;
}

TEepromWindowKind WindowKind() {
  TEepromWindowKind kind;
  kind.FormName = FormName;
  kind.DescriptionName = QStringLiteral("RQ40");
  kind.VariantOfCaption = VariantOfCaption;
  kind.WriteReadsFirst = false;
  kind.TransferAllPages = QStringList{ModePage, IOPage, FactoryPage};
  kind.AdjustCaption = AdjustCaption;
  kind.PageSetup = PageSetup;
  kind.FormToImage = FormToImage;
  kind.BeforeWrite = BeforeWrite;
  kind.AfterRead = AfterRead;
  kind.BeforeRead = BeforeRead;
  kind.SelectionChanged = SelectionChanged;
  kind.AdjustItems = AdjustItems;
  kind.ProcessAnswered = ProcessAnswered;
  kind.Built = Built;
  kind.LanguageSwitched = LanguageSwitched;
  // A switch changes the texts only: the pages stay read, so the buttons that need them read stay as they were.
  kind.LanguageRereads = false;
  kind.LevelApplied = LevelApplied;
  // The complete parameter file and the report are the window's own.
  kind.SaveButton = QStringLiteral("BtnModeSave");
  kind.LoadButton = QStringLiteral("BtnModeLoad");
  kind.ReportButton = QStringLiteral("btnSaveAll");
  kind.LoadFileFilter = QStringLiteral("Parameter (*.EPC)|*.EPC;");
  kind.LoadFileExt = QStringLiteral("*.EPC;*.EPB;*.EPA;*.EPK");
  kind.SaveFile = SaveFile;
  kind.LoadFile = LoadFile;
  kind.Report = ReportBody;
  return kind;
}

bool TakePositionByte(TEepromWindow& w, qintptr address, qintptr value) {
  const TEepromSymbols& symbols = w.Symbols();
  const std::optional<int> first = symbols.EepromAddress(QStringLiteral("EEAEPVANF"));
  const std::optional<int> last = symbols.EepromAddress(QStringLiteral("EEAEPVCRC"));
  if (!first || !last || address < *first || address > *last || value < 0 || value > 0xFF) return false;
  const int a = int(address);
  w.Images().DeviceImage.Set(a, quint8(value));
  w.Images().EditImage.Set(a, quint8(value));
  if (a == *first) return true;  // no byte before it in the block
  const QStringList positions{QStringLiteral("RQP_OPPOS"), QStringLiteral("RQP_ZWPOS"), QStringLiteral("RQP_KLPOS")};
  for (int row = 0; row < positions.size(); ++row) {
    const std::optional<int> at = ParamsIndex(symbols, positions.at(row));
    if (!at || *at + 1 != a) continue;
    const std::optional<quint8> high = w.Images().DeviceImage.At(a - 1), low = w.Images().DeviceImage.At(a);
    if (!high || !low) break;
    const QString name = Row(ModeRows, row);
    w.Form().SetText(name, Rq::NumberText((*high * 256 + *low) / 100.0));
    w.Binder().Show(QStringList{name});
    break;
  }
  return true;
}

void StoreParaRecord(const TEepromWindow& w, TParaRecord* record) {
  if (!record) return;
  const TEepromForm& form = w.Form();
  auto index = [&](const QString& name) {
    const TFormControl* c = form.Control(name);
    return c ? c->Index : -1;
  };
  auto padded = [&](const QString& name) {
    const TFormControl* c = form.Control(name);
    return c ? c->Text.leftJustified(qMax(0, c->Length), QLatin1Char(' ')) : QStringLiteral("--");
  };
  auto checked = [&](const QString& name) {
    const TFormControl* c = form.Control(name);
    return c && c->Checked;
  };
  record->OpModeIndex = index(ModeBox);
  record->Rows.clear();
  for (int r = 0; r < ModeRowCount; ++r) record->Rows << padded(Row(ModeRows, r));
  record->A1Function = index(QStringLiteral("CbBxA1out"));
  record->A1Compare = index(QStringLiteral("CbBxA1Comp"));
  record->A1Min = padded(QStringLiteral("EGrpMinMaxA1/0"));
  record->A1Max = padded(QStringLiteral("EGrpMinMaxA1/1"));
  record->WarnPositioning = checked(PositioningBox);
  record->A2Function = index(QStringLiteral("CbBxA2out"));
  record->A2Compare = index(QStringLiteral("CbBxA2Comp"));
  record->A2Min = padded(QStringLiteral("EGrpMinMaxA2/0"));
  record->A2Max = padded(QStringLiteral("EGrpMinMaxA2/1"));
  record->WarnTemperature = checked(QStringLiteral("ChkGrpAnzeige_1"));
}

const TParaRecord& CurrentSet(const TEepromWindow& w) { return StateOf(const_cast<TEepromWindow&>(w)).Current; }

bool CloseAllowed(TEepromWindow& w) {
  const std::optional<int> handAuto = w.Symbols().XramAddress(QStringLiteral("HAND_AUTO"));
  if (!w.SymbolsUsable() || !handAuto || !TEepromJobEngine::ProtocolOpen()) return true;
  QPointer<TEepromWindow> alive(&w);
  TSyncReader reader([alive] { return !alive; });
  const std::optional<quint8> state = reader.Read('X', quint16(*handAuto));
  if (!alive || !state || *state == 0) return true;
  return AskOkCancel(FormText(QStringLiteral("strcHandbetriebNochAktiv"), QStringLiteral("Handbetrieb ist noch aktiv!")));
}

bool TfrmRQ40_neu::event(QEvent* e) {
  if (TWinMessage* m = AsWinMessage(e); m && m->Msg == WM_RQ40_POSITION_BYTE) {
    TakePositionByte(*this, m->WParam, m->LParam);
    return true;
  }
  return TEepromWindow::event(e);
}

void TfrmRQ40_neu::closeEvent(QCloseEvent* e) {
  if (!CloseAllowed(*this)) {
    e->ignore();
    return;
  }
  TEepromWindow::closeEvent(e);
}

TfrmRQ40_neu::TfrmRQ40_neu(const TWindowContext& context, QWidget* parent)
    : TEepromWindow(context, WindowKind(), parent) {}

TfrmRQ40_neu::~TfrmRQ40_neu() {
  if (RQ40WindowHandle == this) RQ40WindowHandle = nullptr;
}

}  // namespace Rq40
