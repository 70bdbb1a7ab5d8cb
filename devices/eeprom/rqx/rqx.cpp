#include "devices/eeprom/rqx/rqx.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QTabWidget>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QTimer>
#include <cmath>
#include <QHash>
#include <QPointer>
#include <QPushButton>

#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/widgets/binding.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/rq/funccode.h"
#include "devices/eeprom/rq/rqcommission.h"
#include "devices/eeprom/rq/rqcommissioning.h"
#include "devices/eeprom/rq/rqcommissioningpage.h"
#include "devices/eeprom/rq/rqfamily.h"
#include "devices/eeprom/rq/rqpresetcontrols.h"
#include "devices/eeprom/rq/rqwindow.h"
#include "devices/eeprom/rqx/rqxanalog.h"
#include "devices/eeprom/rqx/rqxfiles.h"
#include "devices/eeprom/rqx/rqxmanual.h"
#include "devices/eeprom/rqx/rqxpresets.h"
#include "devices/eeprom/rqx/rqxrules.h"

namespace Rqx {

namespace {

const QString ModeBox = QStringLiteral("CbBxOpMode");
const QString CommissioningPage = QStringLiteral("TbShtInbetriebnahme");
const QString StatusModeBox = QStringLiteral("cbBxBetriebsart");
const QString ParameterSetRow = QStringLiteral("EGrpParaOrg/0");
const QString ModeRows = QStringLiteral("EGrpNFS");
constexpr int ModeRowCount = 9;
// The process page's rows: percent and degrees of set point and position
// from the step rows 4 (set point) and 5 (position).
const QString ValueRows = QStringLiteral("EGrpValues");
constexpr int SetPointStepsRow = 4, PositionStepsRow = 5;
// The status modes without a set point (modes 5 and 10).
const QList<int> NoSetPointItems{4, 9};
// The output function item that shows the fault boxes.
constexpr int FaultMessageItem = 6;
constexpr int FaultBoxes = 5;
const char* const StateName = "rqxState";

QString Row(const QString& group, int row) { return group + QLatin1Char('/') + QString::number(row); }

// What the window keeps besides its form: found by name, so the hooks that
// run while the window is being made reach it as well.
class TState : public QObject {
 public:
  explicit TState(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(StateName)); }
  int CommandPage = -1;     // engine page of the restart command
  bool RestartSent = false;
  int Mismatches = 0;       // the engine's identity mismatches when the last write started
  int AnalogModeCode = -1;  // the mode code the analog read ended with
  QHash<QString, quint8> Singles;  // the statistics read's single bytes by symbol
};

TState& StateOf(QObject& w) {
  if (auto* s = w.findChild<TState*>(QString::fromLatin1(StateName), Qt::FindDirectChildrenOnly)) return *s;
  return *new TState(&w);
}


// --- the adjustable page's rules ------------------------------------------------

int ModeItemCount(const TEepromWindow& w) { return ModeCount(w.Caption()); }

void ApplyModeRows(TEepromWindow& w) {
  TEepromForm& form = w.Form();
  const TFormControl* box = form.Control(ModeBox);
  const QList<Rq::TMode>& modes = Rq::RqxModes();
  const QList<int> disabled =
      box && box->Index >= 0 && box->Index < modes.size() ? modes.at(box->Index).DisabledRows : QList<int>{};
  for (int r = 0; r < ModeRowCount; ++r)
    if (TFormControl* c = form.Control(Row(ModeRows, r))) c->Enabled = !disabled.contains(r);
}

// An output's controls by its function: the minimum and maximum for the
// free switching position, the comparison for a position (or none), the
// fault boxes for the fault message.
void ApplyOutput(TEepromWindow& w, const QString& output) {
  Rq::ApplyOutputView(w, {QStringLiteral("CbBxA%1out").arg(output), QStringLiteral("CbBxA%1Comp").arg(output),
                          QStringLiteral("EGrpMinMaxA%1").arg(output), QStringLiteral("ChkGrpErrorA%1").arg(output),
                          FaultBoxes, FaultMessageItem});
}

void ShowServiceBlock(TEepromWindow& w) {
  // A code whose item the caption's list lacks shows no selection.
  Rq::ShowMode(w, ModeBox, Rq::RqxModes(), ModeItemCount(w));
  // A read clears the preset shown.
  Rq::ClearPresetSelection(w);
  ShowModePicture(w, false);
  ApplyModeRows(w);
  ApplyOutput(w, QStringLiteral("1"));
  ApplyOutput(w, QStringLiteral("2"));
}

// The analog page's groups by the operating mode its read ended with; none
// before a read has given one.
void ShowAnalogGroups(TEepromWindow& w) {
  const int code = StateOf(w).AnalogModeCode;
  const TAnalogGroupsShown shown = code >= 0 ? AnalogGroupsOfCode(code) : TAnalogGroupsShown{};
  TEepromForm& form = w.Form();
  if (TFormControl* c = form.Control(QStringLiteral("RGrpEingangsPrior"))) c->Visible = shown.PriorityAndTimes;
  for (int r = 0; r < 2; ++r)
    if (TFormControl* c = form.Control(Row(QStringLiteral("EGrpAnalogTime"), r))) c->Visible = shown.PriorityAndTimes;
  for (int r = 0; r < 5; ++r)
    if (TFormControl* c = form.Control(Row(QStringLiteral("EGrpAnalog2"), r))) c->Visible = shown.SecondCurve;
  if (auto* times = w.findChild<QGroupBox*>(QStringLiteral("GrpBxAnalogTime"))) times->setVisible(shown.PriorityAndTimes);
  if (auto* line2 = w.findChild<QGroupBox*>(QStringLiteral("GrpBxLine2"))) line2->setVisible(shown.SecondCurve);
}

// --- statistics ------------------------------------------------------------------

// The running counters' low bytes, which the device keeps in RAM (rows 0..3).
struct TLowByte {
  char Cmd;
  const char* Symbol;
};
constexpr TLowByte LowBytes[] = {{'D', "cycle_Lowb"}, {'D', "nOpen_Lowb"}, {'X', "nSWR1_Lowb"}, {'X', "nSWR2_Lowb"}};
constexpr int DateBytes = 3;

// The reset date's three bytes, each with two digits and a dot ("05.03.07.").
QString ResetDateText(const TEepromImage& image, int at) {
  QString text;
  for (int i = 0; i < DateBytes; ++i) {
    const std::optional<quint8> b = image.At(at + i);
    if (!b) return QString();
    text += QStringLiteral("%1.").arg(int(*b), 2, 10, QLatin1Char('0'));
  }
  return text;
}

// After the statistics read: the maker's counters plus their low byte, the
// customer's (kept in units of 256) times 256 plus the same low byte, the
// temperature now, the customer's reset date.
void ShowStatistics(TEepromWindow& w) {
  TEepromForm& form = w.Form();
  const TState& s = StateOf(w);
  for (int r = 0; r < 4; ++r) {
    const auto low = s.Singles.constFind(QString::fromLatin1(LowBytes[r].Symbol));
    const TFormControl* maker = form.Control(Row(QStringLiteral("EGrpCounter"), r));
    const TFormControl* custom = form.Control(Row(QStringLiteral("EGrpCounterCustom"), r));
    if (low == s.Singles.constEnd() || !maker || !custom) continue;
    form.SetText(maker->Name, Rq::AddCounterLowByte(maker->Text, *low));
    if (const std::optional<double> v = NumberOfText(custom->Text))
      form.SetText(custom->Name, QString::number(qRound64(v.value_or(0.0)) * 256 + *low));
  }
  const auto temp = s.Singles.constFind(QStringLiteral("TempIn"));
  if (temp != s.Singles.constEnd()) form.SetText(Row(QStringLiteral("EGrptemps"), 2), QString::number(qint8(*temp)));
  if (const std::optional<int> at = w.Symbols().EepromAddress(QStringLiteral("EEA_USER_DATE")))
    form.SetText(Row(QStringLiteral("EGrpCounterCustom"), 4), ResetDateText(w.Images().DeviceImage, *at));
}

// The statistics reset: function code 14, then today's date as the customer's
// reset date (behind the identity, as every write of the page).
bool BeforeClear(TEepromWindow& w, const QString& page, QList<TComposedItem>& items) {
  if (page != StatisticsPage) return true;
  const std::optional<TFunctionAddresses> fc = FunctionCodeAddresses(w.Symbols());
  const std::optional<int> at = w.Symbols().EepromAddress(QStringLiteral("EEA_USER_DATE"));
  if (!fc || !at) return false;
  const quint8 code = quint8(TFunctionCode::ResetCustomerStats);
  items << TComposedItem{'S', quint16(fc->Code), code, true}
        << TComposedItem{'S', quint16(fc->Check), FunctionCodeCheckByte(code), true};
  const QList<quint8> date = Rq::DeviceDateBytes(Rq::TClock::Today());
  for (int i = 0; i < DateBytes; ++i) items << TComposedItem{'W', quint16(*at + i), date.at(i), true};
  return true;
}

// --- writes ----------------------------------------------------------------------

using TRefusal = std::optional<TEepromBindings::TRefusal>;
using Rq::ListToImage;

TRefusal FormToImage(TEepromWindow& w, const QString& page) {
  if (page == ServicePage) {
    if (auto r = ListToImage(w, QStringLiteral("ParaService"))) return r;
    Rq::ModeToImage(w, ModeBox, Rq::RqxModes(), ModeItemCount(w));
    return std::nullopt;
  }
  if (page == AnalogPage) return ListToImage(w, QStringLiteral("ParaAnalog"));
  if (page == FactoryPage) return ListToImage(w, QStringLiteral("ParaFS"));
  return std::nullopt;
}

// A calibration running holds the factory page: the device's zero and
// reference points are being set.
bool Calibrating(const TEepromWindow& w) {
  const auto* c = w.findChild<Rq::TCommissioning*>();
  return c && c->State().Busy;
}

bool BeforeWrite(TEepromWindow& w, const QString& page) {
  // The analog input's calibration holds the analog and factory pages.
  if ((page == AnalogPage || page == FactoryPage) && AnalogCalibrating(w)) return false;
  if (page == FactoryPage && Calibrating(w)) return false;
  if (const TEepromJobEngine* engine = w.Engine()) StateOf(w).Mismatches = engine->IdentityMismatches();
  return true;
}

void PageSetup(TEepromWindow& w, const QString& page, TEepromPageSpec& spec, TComposerPolicy& policy) {
  spec.DelayMs = TTimings::PageDelayMs;
  if (page != ServicePage && page != AnalogPage && page != FactoryPage) return;
  const TEepromSymbols& symbols = w.Symbols();
  // The factory write carries the identity too: no device but the scanned one takes factory bytes.
  policy.Identity = TIdentityItems::Partial;
  policy.Target = TWriteTarget::Eeprom;
  policy.Tail = TWriteTail::None;
  // The window reads the page again after a write.
  spec.Verify = false;
  if (page == ServicePage) {
    policy.Mirror = TWriteTarget::RamCopy;
    policy.MirrorOffset = Rq::ParamsBase(symbols).value_or(0);
  } else if (page == AnalogPage) {
    policy.Mirror = TWriteTarget::XramCopy;
    policy.MirrorOffset =
        Rq::MirrorBase(symbols, QStringLiteral("AnaPar_Anf"), QStringLiteral("EEA_AnaPar"), true).value_or(0);
  } else {
    policy.Mirror = TWriteTarget::RamCopy;
    policy.MirrorOffset =
        Rq::MirrorBase(symbols, QStringLiteral("EE_CONST_ANF"), QStringLiteral("EEA_CONST_ANF")).value_or(0);
    return;
  }
  SetFunctionCodeTail(policy, symbols, TFunctionCode::TakeOver);
}

// After the factory write: the restart question; Yes sends function code 2,
// No reads the page again (as does the end of the restart).
void AskRestart(TEepromWindow& w) {
  TState& s = StateOf(w);
  TEepromJobEngine* engine = w.Engine();
  QPointer<TEepromWindow> alive(&w);
  const bool yes = AskYesNo(LangText(QStringLiteral("strcNeustart"),
                                     QStringLiteral("Daten werden erst bei Neustart wirksam.\nNeustart ausführen?")));
  if (!alive || !engine || engine->Closed()) return;
  const std::optional<TFunctionAddresses> fc = FunctionCodeAddresses(w.Symbols());
  if (!yes || !fc || s.CommandPage < 0) {
    w.ReadPage(FactoryPage);
    return;
  }
  const quint8 code = quint8(TFunctionCode::Restart);
  s.RestartSent = engine->Items(s.CommandPage, {{'S', quint16(fc->Code), code, true},
                                                {'S', quint16(fc->Check), FunctionCodeCheckByte(code), true}});
  if (!s.RestartSent) w.ReadPage(FactoryPage);
  w.ApplyLevel();
}

void JobEnded(TEepromWindow& w, int page, TEepromJob job, bool ok) {
  TState& s = StateOf(w);
  TEepromJobEngine* engine = w.Engine();
  if (!engine) return;
  if (page == s.CommandPage) {
    if (s.RestartSent) {
      s.RestartSent = false;
      w.ReadPage(FactoryPage);
    }
    return;
  }
  const QString name = w.PageOfEngine(page);
  if (job == TEepromJob::Clear && name == StatisticsPage) {
    if (ok) w.ReadPage(name);
    return;
  }
  if (job != TEepromJob::Write || (name != ServicePage && name != AnalogPage && name != FactoryPage)) return;
  // An identity that did not fit: nothing was written; the page shows the device again.
  const bool otherDevice = engine->IdentityMismatches() > s.Mismatches;
  if (ok && name == FactoryPage) {
    AskRestart(w);
    return;
  }
  if (ok || otherDevice) w.ReadPage(name);
}

// --- hooks -------------------------------------------------------------------------

void AfterRead(TEepromWindow& w, const QString& page) {
  if (page == ServicePage) ShowServiceBlock(w);
  if (page == FactoryPage) Rq::ShowParameterSet(w, ParameterSetRow);
  if (page == AnalogPage) ShowAnalogGroups(w);
  if (page == StatisticsPage) ShowStatistics(w);
  w.Binder().ShowAll();
  if (page == AnalogPage) DrawCharacteristics(w);
}

bool BeforeRead(TEepromWindow& w, const QString& page) {
  if ((page == AnalogPage || page == FactoryPage) && AnalogCalibrating(w)) return false;
  if (page == FactoryPage && Calibrating(w)) return false;
  if (page == AnalogPage) {
    StateOf(w).AnalogModeCode = -1;
    ShowAnalogGroups(w);
  }
  if (page == StatisticsPage) StateOf(w).Singles.clear();
  return true;
}

void SelectionChanged(TEepromWindow& w, const QString& control, TChangeSource source) {
  // The manual operation's boxes act on the user's clicks only.
  if (TRqxManual* manual = TRqxManual::Of(w); manual && source == TChangeSource::User) {
    if (control == QLatin1String("ChkBxActivatePos")) return manual->PositionModeClicked();
    if (control == QLatin1String("chkBxActivateInlets")) return manual->InputsModeClicked();
    if (control == QLatin1String("CHkBxE1Hand") || control == QLatin1String("chkBxE2Hand"))
      return manual->InputBoxClicked();
  }
  if (control == ModeBox) {
    ShowModePicture(w, source == TChangeSource::User);
    ApplyModeRows(w);
  }
  else if (control == QLatin1String("CbBxA1out"))
    ApplyOutput(w, QStringLiteral("1"));
  else if (control == QLatin1String("CbBxA2out"))
    ApplyOutput(w, QStringLiteral("2"));
  else
    return;
  w.Binder().ShowAll();
}

QStringList AdjustItems(const TEepromWindow& w, const TFormControl& c, QStringList items) {
  if (c.Name == ModeBox) return items.mid(0, ModeItemCount(w));
  return items;
}

std::optional<int> NumberOfControl(const TEepromForm& form, const QString& name) {
  const TFormControl* c = form.Control(name);
  const std::optional<double> v = c ? NumberOfText(c->Text) : std::nullopt;
  if (!v) return std::nullopt;
  return qRound(v.value_or(0.0));
}

// The drive whose full travel the device keeps in "Openpos" (polled once the status names it).
constexpr int OpenposDriveCode = 15;
const QString StatusPoll = QStringLiteral("Status");
const QString OpenposList = QStringLiteral("ViewOpenpos");

void ProcessAnswered(TEepromWindow& w) {
  TEepromForm& form = w.Form();
  if (const std::optional<int> drive = NumberOfControl(form, QStringLiteral("EdtDriveCode"))) {
    // Code 15 waits for its "Openpos" answer: until then the count stays as it was.
    const std::optional<int> openpos = NumberOfControl(form, QStringLiteral("EdtOpenpos"));
    if (*drive != OpenposDriveCode || openpos)
      Rq::SetStepsFor100(w, StepsOfDriveCode(*drive, openpos.value_or(0), Rq::StepsFor100(w)));
  }
  const int full = Rq::StepsFor100(w);
  const std::optional<int> setPoint = NumberOfControl(form, Row(ValueRows, SetPointStepsRow));
  const std::optional<int> position = NumberOfControl(form, Row(ValueRows, PositionStepsRow));
  const std::optional<int> steps[] = {setPoint, position};
  for (int i = 0; i < 2; ++i) {
    const int at = steps[i].value_or(0);
    form.SetText(Row(ValueRows, i), steps[i] ? Rq::PercentOfSteps(at, full) : QString());
    form.SetText(Row(ValueRows, i + 2), steps[i] ? Rq::DegreesOfSteps(at, full) : QString());
  }
  // The position bar: the position's percent, rounded.
  Rq::ShowPositionBar(w, Row(ValueRows, 1));
  // Modes 5 and 10 have no set point.
  const TFormControl* mode = form.Control(StatusModeBox);
  if (TFormControl* c = form.Control(Row(ValueRows, 0))) c->Visible = !mode || !NoSetPointItems.contains(mode->Index);
  // The notes: the device in manual operation (its inputs are not heeded), a negative input logic.
  const TFormControl* manual = form.Control(QStringLiteral("ChkBxHB"));
  if (TFormControl* c = form.Control(QStringLiteral("LblStatusHB"))) {
    c->Visible = manual && manual->Checked;
    c->Text = LangText(FormName + QStringLiteral(".lblActivatePos"), QStringLiteral("Externe Eingänge sind deaktiviert!"));
  }
  const std::optional<int> logic = NumberOfControl(form, QStringLiteral("EdtLogic"));
  if (TFormControl* c = form.Control(QStringLiteral("lblNegativeLogic"))) {
    c->Visible = logic && (*logic & 0x03) != 0;
    c->Text = LangText(FormName + QStringLiteral(".lblNegativeLogic"), QStringLiteral("Negative Logik!"));
  }
  if (TRqxManual* m = TRqxManual::Of(w)) m->ProcessAnswered();
  w.Binder().ShowAll();
}

// The number edits take digits and one decimal separator ("," and "." become
// the locale's); editing keys pass, every other character is dropped. On the
// manual set points Up and Down step like the spin buttons and Enter sends.
class TNumberFilter : public QObject {
 public:
  TNumberFilter(TEepromWindow& window) : QObject(&window), m_window(window) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || e->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (setPointKey(edit->objectName(), key->key())) return true;
    const QString typed = key->text();
    // Editing keys and shortcuts (Ctrl+C, Ctrl+V) are the edit's own.
    if (typed.size() != 1 || !typed.at(0).isPrint() ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
      return false;
    QString rest = edit->text();
    if (edit->hasSelectedText()) rest.remove(edit->selectionStart(), edit->selectedText().size());
    const std::optional<QChar> c = NumberChar(typed.at(0), rest, QLocale().decimalPoint().at(0));
    if (c && *c != typed.at(0)) edit->insert(QString(*c));
    return !c || *c != typed.at(0);
  }

 private:
  bool setPointKey(const QString& edit, int key) {
    TRqxManual* manual = TRqxManual::Of(m_window);
    const bool position = edit == QLatin1String("Edit1");
    if (!manual || (!position && edit != QLatin1String("edtAnaSoll"))) return false;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      if (position)
        manual->StepPosition(key == Qt::Key_Up);
      else
        manual->StepAnalog(key == Qt::Key_Up);
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (position)
        manual->DriveToPosition();
      else
        manual->SendAnalog();
      return true;
    }
    return false;
  }
  TEepromWindow& m_window;
};

const QStringList NumberEdits{QStringLiteral("Edit1"), QStringLiteral("edtAnaSoll"), QStringLiteral("EdtFilt/0"),
                              QStringLiteral("EdtHyst/0")};

// The analog and factory pages show the device anew at every visit (their
// first read is the window's own).
void PageShown(TEepromWindow& w, const QString& page) {
  if ((page == AnalogPage || page == FactoryPage) && w.PageReadOnce(page) && w.Level() == TEepromWindow::LevelOnline)
    w.ReadPage(page);
}

// Save-all wants the adjustable page and the statistics read.
void LevelApplied(TEepromWindow& w) {
  if (QPushButton* all = w.Button(QStringLiteral("btnSaveAll")))
    all->setEnabled(w.PageReadOnce(ServicePage) && w.PageReadOnce(StatisticsPage));
  if (TRqxManual* manual = TRqxManual::Of(w)) manual->Apply();
  ApplyAnalogAids(w);
  if (auto* c = w.findChild<Rq::TCommissioning*>()) emit c->Changed();
}

// A switch sets the buttons for the online state; the adjustable page's rules then grey and hide again what the
// chosen operating mode and output functions exclude, so that no excluded row becomes writable. A box nobody read
// or chose leaves the page as it opened.
void LanguageSwitched(TEepromWindow& w) {
  Rq::CommissioningLanguage(w);
  PresetsLanguage(w);
  w.ApplyLevel();
  const auto chosen = [&w](const QString& name) {
    const TFormControl* c = w.Form().Control(name);
    return c && c->Index >= 0;
  };
  if (chosen(ModeBox)) ApplyModeRows(w);
  for (const char* output : {"1", "2"})
    if (chosen(QStringLiteral("CbBxA%1out").arg(QLatin1String(output)))) ApplyOutput(w, QString::fromLatin1(output));
  w.Binder().ShowAll();
}

void Built(TEepromWindow& w) {
  Rq::BuildPositionBar(w, QStringLiteral("TbShtBurner"));
  new TRqxManual(w);
  auto* filter = new TNumberFilter(w);
  for (const QString& name : NumberEdits)
    if (QWidget* edit = w.Binder().Widget(name)) edit->installEventFilter(filter);
  // After the number filter: the analog page's redraw keys see every key first.
  BuildAnalogAids(w);
  BuildPresets(w);
  if (Rq::TCommissioning* c = Rq::BuildCommissioningPage(w, CommissioningPage, Rq::RqxCommissioning()))
    c->SelectValveGroup(-1);
  TEepromJobEngine* engine = w.Engine();
  if (!engine) return;
  // A drive of code 15 has its own full travel: the status poll takes "Openpos" in from then on.
  if (TProcessPoller* status = w.Poller(StatusPoll))
    QObject::connect(status, &TProcessPoller::Refreshed, &w, [&w] {
      if (NumberOfControl(w.Form(), QStringLiteral("EdtDriveCode")) == OpenposDriveCode)
        w.ExtendPoll(StatusPoll, OpenposList, TTimings::GrownStatusPollMs);
    });
  TState& s = StateOf(w);
  TEepromPageSpec commands;
  commands.Name = QStringLiteral("commands");
  commands.Verify = false;
  s.CommandPage = engine->AddPage(commands);
  const std::optional<int> mode = w.Symbols().RamAddress(QStringLiteral("RQP_MODE"));
  // The single bytes the reads end with, by their symbol.
  QHash<std::pair<char, int>, QString> singles;
  for (const TLowByte& b : LowBytes) {
    const QString name = QString::fromLatin1(b.Symbol);
    const std::optional<int> a = b.Cmd == 'X' ? w.Symbols().XramAddress(name) : w.Symbols().RamAddress(name);
    if (a) singles.insert({b.Cmd, *a}, name);
  }
  if (const std::optional<int> a = w.Symbols().RamAddress(QStringLiteral("TempIn")))
    singles.insert({'D', *a}, QStringLiteral("TempIn"));
  QObject::connect(engine, &TEepromJobEngine::ValueAnswered, &w,
                   [&w, mode, singles](int page, char cmd, int address, quint8 value) {
                     const QString name = w.PageOfEngine(page);
                     if (name == AnalogPage && cmd == 'D' && mode && address == *mode)
                       StateOf(w).AnalogModeCode = value;
                     if (name == StatisticsPage && singles.contains({cmd, address}))
                       StateOf(w).Singles.insert(singles.value({cmd, address}), value);
                   });
  QObject::connect(engine, &TEepromJobEngine::JobEnded, &w,
                   [&w](int page, TEepromJob job, bool ok) { JobEnded(w, page, job, ok); });
}

}  // namespace

TEepromWindowKind WindowKind() {
  TEepromWindowKind kind;
  kind.FormName = FormName;
  kind.DescriptionName = QStringLiteral("RQX");
  // The ident's middle varies by the device's variant: the identity items skip it.
  kind.Policy.Identity = TIdentityItems::Partial;
  kind.VariantOfCaption = [](const QString& caption, const QString&) { return Rq::VariantOfCaption(caption); };
  kind.WriteReadsFirst = false;
  kind.TransferAllPages = QStringList{ServicePage, AnalogPage};
  kind.PageSetup = PageSetup;
  kind.FormToImage = FormToImage;
  kind.BeforeWrite = BeforeWrite;
  kind.BeforeClear = BeforeClear;
  kind.AfterRead = AfterRead;
  kind.BeforeRead = BeforeRead;
  kind.SelectionChanged = SelectionChanged;
  kind.AdjustItems = AdjustItems;
  kind.ProcessAnswered = ProcessAnswered;
  kind.Built = Built;
  kind.LevelApplied = LevelApplied;
  kind.LanguageSwitched = LanguageSwitched;
  kind.PageShown = PageShown;
  // A file per page and the save-all file; no complete parameter file.
  kind.SaveButton.clear();
  kind.LoadButton.clear();
  kind.BeforeFileDialog = BeforeFileDialog;
  kind.SaveGroupFile = SaveGroupFile;
  kind.LoadGroupFile = LoadGroupFile;
  kind.ReportClicked = SaveAll;
  return kind;
}

TfrmRQX::TfrmRQX(const TWindowContext& context, QWidget* parent) : TEepromWindow(context, WindowKind(), parent) {}

bool TfrmRQX::manualShown() const {
  const TFormControl* c = Form().Control(QStringLiteral("ChkBxHB"));
  return c && c->Checked;
}

void TfrmRQX::closeNow() {
  m_closeAllowed = true;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
}

void TfrmRQX::closeEvent(QCloseEvent* e) {
  if (m_closeAllowed) {
    TEepromWindow::closeEvent(e);
    return;
  }
  auto checked = [this](const char* name) {
    const TFormControl* c = Form().Control(QString::fromLatin1(name));
    return c && c->Checked;
  };
  const QString question = LangText(FormName + QStringLiteral(".IDS_3"), QStringLiteral("Handbetrieb ist noch aktiv!"));
  if (checked("ChkBxActivatePos") || checked("chkBxActivateInlets")) {
    if (AskOkCancel(question)) {
      m_closeAllowed = true;
      TEepromWindow::closeEvent(e);
    } else {
      e->ignore();
    }
    return;
  }
  if (!manualShown()) {
    m_closeAllowed = true;
    TEepromWindow::closeEvent(e);
    return;
  }
  // The device may just be leaving manual operation: look again after the wait.
  e->ignore();
  if (m_closeWaiting) return;
  m_closeWaiting = true;
  QPointer<TfrmRQX> alive(this);
  QTimer::singleShot(TTimings::CloseWaitMs, this, [this, alive, question] {
    m_closeWaiting = false;
    if (!alive) return;
    if (!manualShown()) {
      closeNow();
      return;
    }
    if (AskOkCancel(question) && alive) closeNow();
  });
}

}  // namespace Rqx
