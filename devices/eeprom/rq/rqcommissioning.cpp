/*
 * Turns the page's calls into jobs on two engine pages and into two process polls, and gathers all
 * answers in m_state, which Changed() announces. One-shot commands pass through command(), which
 * refuses them while a job is in transfer or the display runs. A calibration goes from
 * StartCalibration through startCalibrationNow to startPoll, and pollAnswered then follows the
 * device until a final state or pollFailed ends it. The analog calibration has its own page:
 * valueAnswered keeps the result byte and jobEnded reports it. Dialogs and the start delay let
 * other events in, so the conditions are tested again after them.
 */
#include "devices/eeprom/rq/rqcommissioning.h"

#include <QPointer>
#include <QTimer>

#include "core/langtexts.h"
#include "core/prompt.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/rq/funccode.h"
#include "devices/eeprom/rq/rqfamily.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Rq {

namespace {

// A bit symbol b lies in data-RAM byte BitAreaStart + b div 8.
constexpr int BitAreaStart = 32;
// The 4/20 mA calibration reads this data address between its code and the result (its answer is not used).
constexpr int AnalogCalibDataAddress = 100;
// The byte counts tenths, so 125 is shown as 12.5.
constexpr double TenthsPerMilliAmp = 10.0;
const QString InfoKali = QStringLiteral("Info_Kali");
// The order matters: jobEnded puts the first two into Calibrated and the last two into Current.
const QStringList ReferenceSymbols{QStringLiteral("XCAL_CL"), QStringLiteral("XCAL_OP"), QStringLiteral("PSZ_ZU"),
                                   QStringLiteral("PSZ_AUF")};

}  // namespace

const TCommissioningPolicy& Rq40Commissioning() {
  // The values are positional and must follow the field order of TCommissioningPolicy. The tables
  // are function statics, so the pointers to them stay valid.
  static const TCommissioningPolicy policy{QStringLiteral("frmRQ40_neu"),
                                           &Rq40Calibration(),
                                           true,
                                           true,
                                           &Rq40AnalogResults(),
                                           QStringLiteral("strc4maAnlegen"),
                                           QStringLiteral("strc20maAnlegen"),
                                           QString(),
                                           QString(),
                                           quint8(TFunctionCode::Restart),
                                           {0, 1},
                                           false};
  return policy;
}

// The RQX asks before the device travels, restarts with code 4 (the device
// drives open and closed), and offers the cancel from the start for valve
// group 1 only (group 2 when the device asks for the zero position).
const TCommissioningPolicy& RqxCommissioning() {
  // AnalogResults may be null here because CalibrateAnalog refuses a policy without results before
  // anything uses them.
  static const TCommissioningPolicy policy{QStringLiteral("frmRQX"),
                                           &RqxCalibration(),
                                           false,
                                           false,
                                           nullptr,
                                           QString(),
                                           QString(),
                                           QStringLiteral("strcHinweisNeustart"),
                                           QStringLiteral("Gerät fährt AUF-ZU.\nFunktion ausführen?"),
                                           quint8(TFunctionCode::ZeroAdjust),
                                           {0},
                                           true};
  return policy;
}

// Only a reference to the policy is kept, so it must outlive this object, as the two static ones
// do. Without an engine the constructor stops early and both pollers stay null; CommandBusy() then
// reports true, which keeps the public methods from reaching them.
TCommissioning::TCommissioning(TEepromWindow& window, const TCommissioningPolicy& policy)
    : QObject(&window), m_window(window), m_policy(policy) {
  setObjectName(QStringLiteral("rqCommissioning"));
  TEepromJobEngine* engine = window.Engine();
  if (!engine) return;
  TEepromPageSpec spec;
  spec.Name = QStringLiteral("commissioning");
  spec.Verify = false;
  spec.DelayMs = 0;
  m_commandPage = engine->AddPage(spec);
  spec.Name = QStringLiteral("analog calibration");
  m_analogPage = engine->AddPage(spec);
  connect(engine, &TEepromJobEngine::ValueAnswered, this, &TCommissioning::valueAnswered);
  connect(engine, &TEepromJobEngine::JobEnded, this, [this](int page, TEepromJob, bool ok) { jobEnded(page, ok); });

  m_poll = new TProcessPoller([this] { return m_polling; }, this);
  const std::optional<int> info = address('X', InfoKali);
  const std::optional<int> bit = window.Symbols().IndexValue(QStringLiteral("PSZU_KALIB"));
  // The buffer is filled completely or not at all: a window that needs the calibration bit gets no
  // poll when that symbol is missing. pollAnswered relies on the order, item 0 for the state and
  // item 1 for the bit's byte.
  if (info && (!policy.ActiveBit || (bit && *bit >= 0))) {
    m_poll->Buffer().Add('X', quint16(*info), 0, engine->Link());
    // Bit 13 lies in byte 32 + 13 / 8 = 33; pollAnswered then picks bit 13 % 8 = 5 out of it.
    if (policy.ActiveBit) m_poll->Buffer().Add('D', quint16(BitAreaStart + *bit / 8), 0, engine->Link());
  }
  connect(m_poll, &TProcessPoller::Refreshed, this, &TCommissioning::pollAnswered);
  connect(m_poll, &TProcessPoller::Failed, this, &TCommissioning::pollFailed);

  // The buffer stays empty when the page has no analog part or the symbol is unknown, and
  // SetShowSignal refuses to start on an empty buffer.
  m_display = new TProcessPoller([this] { return m_state.ShowSignal; }, this);
  if (const std::optional<int> analog = address('D', QStringLiteral("InfoAnalog")); analog && policy.AnalogOnPage)
    m_display->Buffer().Add('D', quint16(*analog), 0, engine->Link());
  connect(m_display, &TProcessPoller::Refreshed, this, &TCommissioning::displayAnswered);
  // Another answer after a failure only while the box is still checked; a
  // line that is gone takes no further poll, and the box goes back.
  connect(m_display, &TProcessPoller::Failed, this, [this] {
    if (m_state.ShowSignal && m_display->Queued()) return;
    m_display->Hide();
    if (!m_state.ShowSignal) return;
    m_state.ShowSignal = false;
    emit Changed();
  });
}

TCommissioning::~TCommissioning() = default;

std::optional<int> TCommissioning::address(char cmd, const QString& symbol) const {
  const TEepromSymbols& s = m_window.Symbols();
  // X and Y items are addressed in XRAM, the D and S items in data RAM.
  return cmd == 'X' || cmd == 'Y' ? s.XramAddress(symbol) : s.RamAddress(symbol);
}

bool TCommissioning::CommandBusy() const {
  const TEepromJobEngine* engine = m_window.Engine();
  // A missing engine counts as busy, so callers need just this one test before they send.
  return !engine || engine->Busy(m_commandPage) || engine->Busy(m_analogPage);
}

QString TCommissioning::formText(const QString& key, const QString& fallback) const {
  return LangText(m_policy.FormName + QLatin1Char('.') + key, fallback);
}

QString TCommissioning::InfoText(int state) const {
  if (state < 0) return {};
  const QString key = QStringLiteral("Info.%1").arg(state);
  // State 0 without a text of its own stays blank; another state, say 17, falls back to "17".
  return formText(key, state == 0 ? QString() : QString::number(state));
}

// The question before the device travels, where the window asks it.
bool TCommissioning::confirmed() {
  if (m_policy.StartQuestionKey.isEmpty()) return true;
  // The object can be destroyed while the question is open. The result is false then, and m_window
  // is read only after alive has been tested, so callers must return on false without touching a
  // member.
  QPointer<TCommissioning> alive(this);
  const bool yes = AskYesNo(formText(m_policy.StartQuestionKey, m_policy.StartQuestionText));
  return yes && alive && m_window.Engine() && !m_window.Engine()->Closed();
}

void TCommissioning::SelectValveGroup(int item) {
  m_state.ValveGroup = item;
  // Item -1 means no selection and locks the start.
  m_state.CalibEnabled = item >= 0;
  m_state.ZeroGroupVisible = item == 1;
  emit Changed();
}

// Items of one command: letter and symbol each, with their values.
bool TCommissioning::command(const QList<std::pair<char, QString>>& symbols, const QList<quint8>& values) {
  TEepromJobEngine* engine = m_window.Engine();
  // Tested here for every command, also after a dialog, so a caller's own earlier test is only
  // there to avoid a needless question.
  if (!engine || CommandBusy() || m_state.ShowSignal) return false;
  QList<TComposedItem> items;
  for (int i = 0; i < symbols.size(); ++i) {
    const std::optional<int> a = address(symbols.at(i).first, symbols.at(i).second);
    // All addresses are resolved before anything is sent; one unknown symbol drops the whole
    // command instead of sending part of it.
    if (!a) return false;
    // values.value(i) yields 0 when the list is shorter than the symbols.
    items << TComposedItem{symbols.at(i).first, quint16(*a), values.value(i), true};
  }
  return engine->Items(m_commandPage, items);
}

bool TCommissioning::functionCode(quint8 code) {
  // The code and its check byte travel in one job, so no other command of this class can come
  // between them.
  return command({{'S', QString::fromLatin1(kFunctionSymbol)}, {'S', QString::fromLatin1(kFunctionCheckSymbol)}},
                 {code, FunctionCodeCheckByte(code)});
}

void TCommissioning::StartCalibration() {
  // m_polling is tested apart from Busy, because a calibration can still be polled after
  // CancelAndFree has cleared Busy.
  if (m_state.ValveGroup < 0 || CommandBusy() || m_polling) return;
  if (!confirmed()) return;
  if (m_state.ShowSignal) {
    // The display stops first; the start follows when the window is still free.
    SetShowSignal(false);
    QPointer<TCommissioning> alive(this);
    QTimer::singleShot(TCommissionTimings::SignalStopMs, this, [alive] {
      if (alive) alive->startCalibrationNow();
    });
    return;
  }
  startCalibrationNow();
}

void TCommissioning::startCalibrationNow() {
  // The question or the display's stop delay may have passed since the first test, so everything
  // is tested again.
  if (CommandBusy() || m_state.ShowSignal || m_polling || m_state.ValveGroup < 0) return;
  const quint8 code = quint8(Rq::CalibrationStartCode(m_state.ValveGroup));
  // Valve group 1 sends function code 8, any other group 3. A refused job returns before m_state
  // is touched, so the page keeps its buttons.
  if (!command({{'Y', QString::fromLatin1(kCalibrationSymbol)},
                {'S', QString::fromLatin1(kFunctionSymbol)},
                {'S', QString::fromLatin1(kFunctionCheckSymbol)}},
               {quint8(TCalibrationCode::Start), code, FunctionCodeCheckByte(code)}))
    return;
  m_state.Busy = true;
  // Drops the previous run's state, so its text is not taken for this one's.
  m_state.Info = -1;
  m_state.GroupEnabled = false;
  // RQX lists only group 0 here; its group 1 gets the cancel once pollAnswered sees state 21.
  m_state.CancelEnabled = m_policy.CancelAtStart.contains(m_state.ValveGroup);
  // Locked only until the start command's own job ends, when jobEnded sets it again.
  if (!m_policy.ActiveBit) m_state.RestartEnabled = false;
  startPoll();
  emit Changed();
}

void TCommissioning::startPoll() {
  // Nothing to ask when the constructor found no address; m_polling is then left as it is.
  if (m_poll->Buffer().Count() == 0) return;
  m_polling = true;
  m_poll->SetPeriod(TCommissionTimings::CalibPollMs);
  m_poll->Show(0);
}

void TCommissioning::endPoll() {
  // Cleared before Hide(), and it also makes pollAnswered and pollFailed ignore an answer that
  // still arrives late. The group, start and cancel buttons are left to the callers, since they
  // differ by policy.
  m_polling = false;
  m_poll->Hide();
  m_state.ZeroGroupEnabled = false;
  m_state.Busy = false;
}

void TCommissioning::pollAnswered() {
  // An answer that comes after endPoll must not bring the finished calibration's state back.
  if (!m_polling) return;
  const TXChgByte* info = m_poll->Buffer().Items(0);
  if (!info) return;
  m_state.Info = info->Value;
  // With this bit the device itself decides about start, cancel and the analog buttons; the state
  // byte below adds only the reactions of the table.
  if (m_policy.ActiveBit) {
    const TXChgByte* flags = m_poll->Buffer().Items(1);
    const std::optional<int> bit = m_window.Symbols().IndexValue(QStringLiteral("PSZU_KALIB"));
    if (!flags || !bit) return;
    // For bit 13 the byte is shifted right by 5 and its lowest bit kept.
    const bool active = (flags->Value >> (*bit % 8)) & 1;
    m_state.CalibActive = active;
    m_state.CalibEnabled = !active && m_state.ValveGroup >= 0;
    // Only ever set here; startCalibrationNow locks the group, and an answer with the bit still
    // clear frees it again.
    if (!active) m_state.GroupEnabled = true;
    m_state.CancelEnabled = active;
    m_state.AnalogEnabled = !active;
    // The display gives way to a calibration the device reports. This call emits Changed() by
    // itself, before the rest of this answer has been applied.
    if (active && m_state.ShowSignal) SetShowSignal(false);
  }
  const TCalibReaction r = CalibrationReaction(info->Value, *m_policy.Calibration);
  if (r.Ends) {
    // Polling stops with this answer, so on a window with ActiveBit the buttons keep what the bit
    // said just above.
    endPoll();
    if (!m_policy.ActiveBit) {
      // Without the device's bit the end frees the window.
      m_state.CancelEnabled = false;
      m_state.GroupEnabled = true;
      m_state.CalibEnabled = m_state.ValveGroup >= 0;
    }
    emit Changed();
    // The message comes last, after Changed(), so the page is already free when it appears and no
    // member is used after it.
    if (r.Refused) ShowWarning(InfoText(info->Value));
    return;
  }
  if (r.EnableZeroGroup) {
    // Stays on through later states until endPoll clears it.
    m_state.ZeroGroupEnabled = true;
    if (!m_policy.ActiveBit) m_state.CancelEnabled = true;
  }
  // Set anew by each non-final answer: on the RQ 40 state 22 turns it off and a following 21 turns
  // it on again.
  m_state.TakeOverEnabled = r.TakeOverEnabled;
  // The window is released, but the poll goes on until a final state; m_polling still blocks a new
  // start.
  if (r.CancelAndFree) {
    m_state.CancelEnabled = true;
    m_state.Busy = false;
  }
  emit Changed();
}

void TCommissioning::pollFailed() {
  if (!m_polling) return;
  // A silent device ends the calibration: the window is free again.
  endPoll();
  // Set without regard to ActiveBit, because no answer is left that could tell the device's bit.
  m_state.CancelEnabled = false;
  m_state.GroupEnabled = true;
  m_state.CalibEnabled = m_state.ValveGroup >= 0;
  emit Changed();
  ShowMessage(LangText(QStringLiteral("strcErrorDuringTranslation"), QStringLiteral("Error during data transfer!")));
}

void TCommissioning::Step(int calibrationCode) {
  if (calibrationCode < 1 || calibrationCode > 6) return;
  // The state is read along with the step, its 0 being a filler. That answer is not kept, as
  // valueAnswered takes X values only from the analog page.
  command({{'Y', QString::fromLatin1(kCalibrationSymbol)}, {'X', InfoKali}}, {quint8(calibrationCode), 0});
}

void TCommissioning::TakeOverZero() {
  if (!command({{'Y', QString::fromLatin1(kCalibrationSymbol)}}, {quint8(TCalibrationCode::TakeZero)})) return;
  // Once taking over has been sent there is nothing to cancel; on a window with ActiveBit the next
  // poll answer sets this again.
  m_state.CancelEnabled = false;
  emit Changed();
}

void TCommissioning::CancelCalibration() {
  if (!command({{'Y', QString::fromLatin1(kCalibrationSymbol)}}, {quint8(TCalibrationCode::Cancel)})) return;
  // Without this the state from before the cancel would stay visible until the next answer.
  m_state.Info = -1;
  m_state.GroupEnabled = true;
  m_state.RestartEnabled = true;
  startPoll();  // it reports the end
  emit Changed();
}

void TCommissioning::ReadReferenceSwitch() {
  TEepromJobEngine* engine = m_window.Engine();
  if (!engine || CommandBusy() || m_state.ShowSignal) return;
  // Two bytes each, high byte first.
  QList<TComposedItem> items;
  for (const QString& s : ReferenceSymbols) {
    const std::optional<int> a = address('D', s);
    // Leaves before the old values are blanked, so an unknown symbol changes nothing on the page.
    if (!a) return;
    items << TComposedItem{'D', quint16(*a), 0, true} << TComposedItem{'D', quint16(*a + 1), 0, true};
  }
  // A blank marks a value not yet read; jobEnded replaces it only when both of its bytes have
  // arrived.
  for (QString& t : m_state.Calibrated) t = QStringLiteral(" ");
  for (QString& t : m_state.Current) t = QStringLiteral(" ");
  // Emptied first, so bytes of an earlier reading cannot be paired with new ones.
  m_reference.clear();
  // Stays false when the engine refuses the job, and valueAnswered then collects nothing.
  m_readingReference = engine->Items(m_commandPage, items);
  emit Changed();
}

void TCommissioning::ZeroAdjust() { functionCode(quint8(TFunctionCode::ZeroAdjust)); }
void TCommissioning::InitSequence() { functionCode(quint8(TFunctionCode::InitSequence)); }

void TCommissioning::Restart() {
  // The first two tests spare the user a question about a command that could not go out; command()
  // repeats them after the answer.
  if (CommandBusy() || m_state.ShowSignal || !confirmed()) return;
  if (!functionCode(m_policy.RestartCode)) return;
  // Without ActiveBit the end of this job frees the start again; with it, a newly selected group
  // or the calibration poll does.
  m_state.CalibEnabled = false;
  emit Changed();
}

bool TCommissioning::SetShowSignal(bool on) {
  if (on == m_state.ShowSignal) return true;
  if (!on) {
    // Cleared before Hide(), because the poller's callback reads this flag.
    m_state.ShowSignal = false;
    m_display->Hide();
    emit Changed();
    return true;
  }
  // Never beside a command in transfer: the box goes back.
  if (!m_policy.AnalogOnPage || CommandBusy() || m_display->Buffer().Count() == 0 || !m_state.AnalogEnabled) {
    // Nothing has changed, but the signal makes the page draw its box from State() again.
    emit Changed();
    return false;
  }
  m_state.ShowSignal = true;
  m_display->SetPeriod(TCommissionTimings::MaDisplayMs);
  m_display->SetFailureDelay(TCommissionTimings::MaDisplayMs);
  m_display->Show(0);
  emit Changed();
  return true;
}

void TCommissioning::displayAnswered() {
  // A late answer after the box was cleared must not overwrite the value.
  if (!m_state.ShowSignal) return;
  if (const TXChgByte* item = m_display->Buffer().Items(0))
    m_state.MilliAmps = NumberText(item->Value / TenthsPerMilliAmp, 1);
  emit Changed();
}

void TCommissioning::CalibrateAnalog(bool at20mA) {
  TEepromJobEngine* engine = m_window.Engine();
  // The policy test also covers the RQX window, which has neither the display nor result keys.
  if (!engine || !m_policy.AnalogOnPage || !m_policy.AnalogResults || engine->Busy(m_analogPage) ||
      engine->Busy(m_commandPage) || m_polling)
    return;
  // The display runs during the question, so the applied current can be watched. Its return value
  // is ignored: the question comes even when the display was refused, and declining leaves the
  // display as it is.
  SetShowSignal(true);
  QPointer<TCommissioning> alive(this);
  const bool ok = AskOkCancel(at20mA ? formText(m_policy.Apply20mAKey,
                                                QStringLiteral("Bitte legen Sie 20 mA als Analogsignal an."))
                                     : formText(m_policy.Apply4mAKey,
                                                QStringLiteral("Bitte legen Sie 4 mA als Analogsignal an.")));
  // alive is tested first because the rest belongs to the window; both pages are tested again
  // since a command may have started during the question.
  if (!alive || !ok || engine->Closed() || engine->Busy(m_analogPage) || engine->Busy(m_commandPage)) return;
  const std::optional<int> fc = address('S', QString::fromLatin1(kFunctionSymbol));
  const std::optional<int> check = address('S', QString::fromLatin1(kFunctionCheckSymbol));
  const std::optional<int> info = address('X', InfoKali);
  if (!fc || !check || !info) return;
  // The display pauses while the calibration's buffer is in transfer.
  m_state.ShowSignal = false;
  m_display->Hide();
  const quint8 code = quint8(at20mA ? TFunctionCode::Calibrate20mA : TFunctionCode::Calibrate4mA);
  // Otherwise a run without a result byte would report the previous run's result.
  m_analogResult.reset();
  // Sent directly, not through command(), which works on the other page. The last item reads the
  // state that jobEnded turns into the result message.
  if (!engine->Items(m_analogPage, {{'S', quint16(*fc), code, true},
                                    {'S', quint16(*check), FunctionCodeCheckByte(code), true},
                                    {'D', quint16(AnalogCalibDataAddress), 0, true},
                                    {'X', quint16(*info), 0, true}})) {
    emit Changed();
    return;
  }
  m_state.Busy = true;
  m_state.AnalogEnabled = false;
  emit Changed();
}

void TCommissioning::valueAnswered(int page, char cmd, int address, quint8 value) {
  // The parameter hides the method, hence this->. An unknown symbol gives an empty optional, which
  // equals no address.
  if (page == m_analogPage && cmd == 'X' && this->address('X', InfoKali) == address) m_analogResult = value;
  // Stored by address, so jobEnded does not depend on the order of the answers.
  if (page == m_commandPage && cmd == 'D' && m_readingReference) m_reference.insert(address, value);
}

void TCommissioning::jobEnded(int page, bool ok) {
  if (page == m_analogPage) {
    // Success and failure both free the window here. The display stays off afterwards until it is
    // switched on again.
    m_state.Busy = false;
    m_state.AnalogEnabled = true;
    m_state.ShowSignal = false;
    m_display->Hide();
    emit Changed();
    // A failed transfer was told by the engine.
    if (ok && m_analogResult) {
      // The results pointer is set here, as CalibrateAnalog starts no job without it. State 33
      // looks up "frmRQ40_neu.strcKalibrationErfolgreich", while the unknown-value key is looked
      // up without the form prefix.
      const QString key = AnalogCalibrationResultKey(*m_analogResult, *m_policy.AnalogResults);
      ShowMessage(key == QLatin1String("strcUnknownValue") ? LangText(key, QStringLiteral("Unknown value!"))
                                                          : formText(key, key));
    }
    return;
  }
  if (page != m_commandPage) return;
  if (!m_policy.ActiveBit) {
    // Each command's end frees the calibration's start (not while one runs) and the restart.
    m_state.CalibEnabled = m_state.ValveGroup >= 0;
    m_state.RestartEnabled = true;
  }
  if (m_readingReference && ok) {
    // Indexes 0 and 1 fill Calibrated, 2 and 3 fill Current[0] and Current[1]. Bytes 2 and 88 give
    // 2 * 256 + 88 = 600.
    for (int i = 0; i < ReferenceSymbols.size(); ++i) {
      const std::optional<int> a = address('D', ReferenceSymbols.at(i));
      if (!a || !m_reference.contains(*a) || !m_reference.contains(*a + 1)) continue;
      (i < 2 ? m_state.Calibrated[i] : m_state.Current[i - 2]) =
          QString::number(m_reference.value(*a) * 256 + m_reference.value(*a + 1));
    }
  }
  // Cleared after a failure too, so that D answers of a later command are not collected as
  // reference values.
  m_readingReference = false;
  emit Changed();
}

}  // namespace Rq
