/*
 * Runs one service command at a time against the device. A command claims the busy state with
 * begin(), takes its telegram from the family's button rows and queues it on the chain; further
 * steps are queued from the reply callbacks. The chain's result arrives in onEnded(), and every
 * way out passes through end(), which frees the busy state and emits the closing signals.
 * m_button, m_failText and the two refusal flags belong to the running command; m_failText is
 * changed between steps so that a failure shows the text of the step it happened in. The block
 * passes run in m_pass instead of the chain.
 */
#include "devices/infonumber/core/servicecommands.h"

#include <QTimer>
#include <array>

#include "bus/chipcomchain.h"
#include "bus/chipcomservices.h"
#include "core/accesskeys.h"
#include "core/blockconfirm.h"
#include "core/func.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/windowhandles.h"
#include "devices/infonumber/core/blockpass.h"

namespace {

const QString ServiceRefused = QStringLiteral("Service can not be executed!");
const QString Unknown = QStringLiteral("Service unknown!");
const QString ServiceOnFailed = QStringLiteral("Prog-Mode ON failed! Please retry.");
const QString ServiceOffError = QStringLiteral("Programming-Mode OFF Error!");
const QString OutOfLimits = QStringLiteral(" Value out of limits!");
const QString Level100Failed = QStringLiteral("Accesslevel 100 failed");
constexpr quint8 ProductionLevel = 100;

constexpr quint16 TestModeNumber = 4021;
constexpr quint16 TestModeKind = 4022;
constexpr quint16 TestModeStart = 2;

// Rows with type and code 0 have their telegrams built by dedicated calls in Telegram(), which
// does not read these two fields for them. Buttons that share a code, such as DisplayOn and
// DisplayOff with 0x0D26, differ in their data bytes. A button without a row here, such as
// SetIgnition or InitFS, gets an empty telegram from this table.
constexpr TServiceCommandRow kServiceCommandRows[] = {
    {TServiceButton::ColdStart, "BtnKaltstart", K8_COMMAND, 0x01C7, false, TServiceFollow::None},
    {TServiceButton::InitAll, "BtnInitAll", K8_SERVICE, CComBlockPass, true, TServiceFollow::BlockPass},
    {TServiceButton::InitHW, "BtnInitHW", K8_SERVICE, CComBlockPass, true, TServiceFollow::BlockPass},
    {TServiceButton::DisplayOn, "BtnDisplayON", K8_SERVICE, 0x0D26, false, TServiceFollow::None},
    {TServiceButton::DisplayOff, "BtnDisplayOFF", K8_SERVICE, 0x0D26, false, TServiceFollow::None},
    {TServiceButton::ReadInfoNr, "BtnReadINr", 0, 0, false, TServiceFollow::Result},
    {TServiceButton::WriteInfoNr, "BtnWriteINr", 0, 0, true, TServiceFollow::ProgMode},
    {TServiceButton::ProgModeOn, "BtnProgModeON_Off", 0, 0, false, TServiceFollow::ProgMode},
    {TServiceButton::ProgModeOff, "BtnProgModeON_Off", 0, 0, false, TServiceFollow::ProgMode},
    {TServiceButton::TestMode, "BtnPruefMod", 0, 0, false, TServiceFollow::WarmStart},
    {TServiceButton::WarmStart, "BtnWStart", K8_COMMAND, 0x37DA, false, TServiceFollow::None},
    {TServiceButton::SetOutputs, "BtnSetOutputs", K8_MANUAL, 0x8001, false, TServiceFollow::None},
    {TServiceButton::ResetOutputs, "BtnResetOutputs", K8_MANUAL, 0x8001, false, TServiceFollow::None},
};

}  // namespace

std::span<const TServiceCommandRow> ServiceCommandTable() { return kServiceCommandRows; }

// The first match wins; null means the family lacks the button. The result points into rows, so
// the table must outlive its use.
const TServiceCommandRow* ServiceCommandRow(TServiceButton button, std::span<const TServiceCommandRow> rows) {
  for (const TServiceCommandRow& r : rows)
    if (r.Button == button) return &r;
  return nullptr;
}

TServiceCommands::TServiceCommands(QObject* owner, std::function<void(const QString&)> message, QObject* parent)
    : QObject(parent), m_message(std::move(message)), m_owner(owner) {
  // The group's refusals are shown, never sent down the access road.
  m_chain = std::make_unique<TCComChain>(owner, false);
  connect(m_chain.get(), &TCComChain::Ended, this, &TServiceCommands::onEnded);
  m_pass = std::make_unique<TBlockPass>(owner, m_message);
  connect(m_pass.get(), &TBlockPass::Finished, this, [this](bool ok) {
    // The pass has shown its own messages; it ends with programming mode off.
    if (m_running) emit ProgModeShown(false);
    end(ok);
  });
  m_warmStart = std::make_unique<QTimer>();
  // Runs between the acknowledged test-mode write and the warm start. While it is active,
  // onEnded() keeps the command open.
  m_warmStart->setSingleShot(true);
  connect(m_warmStart.get(), &QTimer::timeout, this, [this] {
    // m_button is still the test-mode button here, so Finished reports that one and not WarmStart.
    // The telegram goes out with delay 0 because the timer has already done the waiting.
    if (!m_running) return;
    // The family's own warm start.
    if (!send(Telegram(TServiceButton::WarmStart, 0, 0, 0, m_rows), ReplyKindAck, 0, nullptr))
      end(false, TransferErrorText());
  });
}

TServiceCommands::~TServiceCommands() {
  // Cut before the members are destroyed, so that neither the chain nor the pass can call back
  // into onEnded() or end() on a half-destroyed object.
  disconnect(m_chain.get(), nullptr, this, nullptr);
  disconnect(m_pass.get(), nullptr, this, nullptr);
  m_warmStart->stop();
}

// Parsed in 64 bits so that a number too large is seen rather than wrapped: "65535" passes,
// "65536" and "-1" do not. The fixed base 10 reads "010" as 10 and refuses "0x10".
std::optional<quint16> TServiceCommands::Number(const QString& text) {
  bool ok = false;
  const qlonglong n = text.trimmed().toLongLong(&ok, 10);
  if (!ok || n < 0 || n > 0xFFFF) return std::nullopt;
  return quint16(n);
}

// Four upper-case hex digits with at most one leading zero removed: 0x0A3F gives "A3F", 0x003F
// gives "03F", and 0x1A3F stays "1A3F".
QString TServiceCommands::SwitchAddressText(quint16 value) {
  QString hex = QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
  if (hex.startsWith(QLatin1Char('0'))) hex.remove(0, 1);
  return hex;
}

quint16 TServiceCommands::CheckValueOf(quint16 crc) { return BlockConfirmValue(crc); }

// The meaning of a, b and c depends on the button: number and value for a write, mask and type for
// the outputs, two byte pairs for the output groups. An empty result means the family has no row
// for the button, and k8() then sends nothing.
QByteArray TServiceCommands::Telegram(TServiceButton button, quint16 a, quint16 b, quint8 c,
                                      std::span<const TServiceCommandRow> rows) {
  const TServiceCommandRow* row = ServiceCommandRow(button, rows);
  if (!row) return {};
  // A re-seal by one K8 service: its 8-byte form with empty parameters.
  if (row->Follow == TServiceFollow::CheckValue) return CComK8(row->Type, row->Code, QByteArray(4, '\0'));
  switch (button) {
    case TServiceButton::ReadInfoNr:
      return CComRead(std::array<quint16, 1>{a});
    case TServiceButton::WriteInfoNr: {
      const TCComInfoValue v[] = {{a, b}};
      return CComWrite(v);
    }
    case TServiceButton::ProgModeOn:
      return CComProgMode(true);
    case TServiceButton::ProgModeOff:
      return CComProgMode(false);
    case TServiceButton::TestMode: {
      // Both values travel in one write telegram: 4021 receives the code passed in a, 4022 the
      // fixed value 2.
      const TCComInfoValue v[] = {{TestModeNumber, a}, {TestModeKind, TestModeStart}};
      return CComWrite(v);
    }
    case TServiceButton::DisplayOn:
    case TServiceButton::DisplayOff: {
      const char data[4] = {char(button == TServiceButton::DisplayOn ? 1 : 0), 0, 0, 0};
      return CComK8(row->Type, row->Code, QByteArrayView(data, 4));
    }
    // Example: mask 0x0102 with type 0xFF gives the data bytes 01 02 FF 00.
    case TServiceButton::SetOutputs:
    case TServiceButton::ResetOutputs: {
      // The second column (bits 8..15) first.
      const char data[4] = {char(a >> 8), char(a & 0xFF), char(c), 0};
      return CComK8(row->Type, row->Code, QByteArrayView(data, 4));
    }
    case TServiceButton::InitAll:
    case TServiceButton::InitHW:
    case TServiceButton::InitFS:
      return CComBlockService(CComBlockPass, 1, false);
    case TServiceButton::SetIgnition: {
      const char data[4] = {char(a ? 1 : 0), 0, 0, 0};
      return CComK8(row->Type, row->Code, QByteArrayView(data, 4));
    }
    case TServiceButton::SetOutputGroups: {
      // Undoes the packing in SetOutputGroups(): a = 0x1234 and b = 0x5678 give 12 34 56 78.
      const char data[4] = {char(a >> 8), char(a & 0xFF), char(b >> 8), char(b & 0xFF)};
      return CComK8(row->Type, row->Code, QByteArrayView(data, 4));
    }
    case TServiceButton::ColdStart:
    case TServiceButton::WarmStart:
    case TServiceButton::HWReset:
      return CComK8(row->Type, row->Code, QByteArray(4, '\0'));
    case TServiceButton::AccessLevel100:
      return CComRequestAccess(ProductionLevel, 0);
  }
  return {};
}

// The type stays in the third byte and c goes last, so with c = 0 the layout equals that of the
// mask form. The SetOutputs row is used for a reset as well.
QByteArray TServiceCommands::OutputsTelegram(quint8 a, quint8 b, quint8 c, quint8 type,
                                             std::span<const TServiceCommandRow> rows) {
  const TServiceCommandRow* row = ServiceCommandRow(TServiceButton::SetOutputs, rows);
  if (!row) return {};
  const char data[4] = {char(a), char(b), char(type), char(c)};
  return CComK8(row->Type, row->Code, QByteArrayView(data, 4));
}

// AccessHeld is optional; if unset it blocks nothing. A command asked for while busy is refused,
// not queued.
bool TServiceCommands::Busy() const {
  return m_running || m_pass->Running() || (AccessHeld && AccessHeld());
}

// The row is looked up before begin(), so a family without the button emits no busy signals. If
// the pass does not start, end() must undo begin(), or every later command would find the group
// busy. A started pass ends the command through its Finished signal.
bool TServiceCommands::InitAll(TInfoModel model, int gen, bool copy) {
  if (!ServiceCommandRow(TServiceButton::InitAll, m_rows) || !begin(TServiceButton::InitAll)) return false;
  if (m_pass->Start({model, gen, copy, false})) return true;
  end(false);
  return false;
}

bool TServiceCommands::InitHW(TInfoModel model, int gen) {
  // The row decides between two procedures: with the check-value follow-up one K8 service re-seals
  // the data, otherwise the block pass does the work.
  if (const TServiceCommandRow* row = ServiceCommandRow(TServiceButton::InitHW, m_rows);
      row && row->Follow == TServiceFollow::CheckValue)
    return reseal(TServiceButton::InitHW);
  if (!begin(TServiceButton::InitHW)) return false;
  if (m_pass->Start({model, gen, false, true})) return true;
  end(false);
  return false;
}

bool TServiceCommands::InitFS() { return reseal(TServiceButton::InitFS); }

// Works in two steps: the service's reply delivers a CRC, and the value CheckValueOf() derives
// from it is written to the row's CheckCell. The first step is sent as a data reply, which send()
// does not check for an acknowledgement, so the callback has to sort out refusals itself.
bool TServiceCommands::reseal(TServiceButton button) {
  const TServiceCommandRow* row = ServiceCommandRow(button, m_rows);
  if (!row || row->Follow != TServiceFollow::CheckValue) return false;
  if (!begin(button)) return false;
  const quint16 cell = row->CheckCell;
  const bool sent = send(Telegram(button, 0, 0, 0, m_rows), ReplyKindData, SendDelayMs, [this, cell](const QByteArray& reply) {
    const TCComParsed<quint16> crc = ParseK8Result(reply);
    // A refusal writes nothing; an answer without the CRC cannot be confirmed.
    if (!crc.Ok()) {
      // Noted before Fail(), because onEnded() reads the flag to decide whether the access request
      // follows.
      if (crc.Fault == TCComFault::Refused) serviceRefused(reply);
      return m_chain->Fail(crc.Fault == TCComFault::Refused ? m_failText : TransferErrorText());
    }
    const TCComInfoValue v[] = {{cell, CheckValueOf(crc.Value)}};
    // The cell write's acknowledgement is evaluated like every other step's.
    send(CComWrite(v), ReplyKindAck, SendDelayMs, nullptr);
  });
  if (!sent) end(false);
  return sent;
}

// Sets the flag only if the row asks for it, the row is a K8 service and the reply is a NAK. Other
// failures keep to the plain message.
void TServiceCommands::serviceRefused(const QByteArray& reply) {
  const TServiceCommandRow* row = ServiceCommandRow(m_button, m_rows);
  if (row && row->AccessOnServiceRefusal && row->Type == K8_SERVICE && IsCComNak(reply)) m_serviceRefused = true;
}

// True only for the exact "programming mode on" telegram, so a refusal of the write that follows
// it is reported as an ordinary failure.
bool TServiceCommands::accessRoad(const QByteArray& request) const {
  const TServiceCommandRow* row = ServiceCommandRow(m_button, m_rows);
  return row && row->AccessOnRefusal && request == CComProgMode(true);
}

// Each true result must be matched by one end(), called directly, from onEnded() or by the pass.
// The flags and the fail text are reset here so that nothing of the previous command decides how
// this one is reported; a command with its own text sets it after this call.
bool TServiceCommands::begin(TServiceButton button) {
  if (Busy() || !ChipComProtocolOpen()) return false;
  m_button = button;
  m_running = true;
  m_accessRefused = false;
  m_serviceRefused = false;
  m_failText = ServiceRefused;
  // Programming mode the user switched on stays on when a command fails.
  m_chain->SetProgrammingOn(false);
  m_cursor.Acquire();
  emit BusyChanged(true);
  return true;
}

// Unlike send(), this does not check the acknowledgement: the callback gets the reply as it came
// and must judge it. Sent is emitted only for a telegram the chain has accepted.
bool TServiceCommands::sendRaw(const QByteArray& telegram, qint32 kind, int delayMs,
                               std::function<void(const QByteArray&)> onReply) {
  const bool queued = m_chain->Send(telegram, kind, delayMs, [onReply](const QByteArray&, const QByteArray& reply) {
    if (onReply) onReply(reply);
  });
  if (queued) emit Sent(telegram, delayMs);
  return queued;
}

// With respond false only the request is sent and its reply is not examined. With respond true the
// reply must hold a challenge; the answer computed from it goes out as a second telegram, and that
// one has to be acknowledged. Each failed check stops the chain with the same level text.
bool TServiceCommands::ProductionAccess(bool respond) {
  if (!begin(TServiceButton::AccessLevel100)) return false;
  if (respond) m_failText = Level100Failed;
  const bool sent = sendRaw(CComRequestAccess(ProductionLevel, 0), ReplyKindAck, SendDelayMs,
                            [this, respond](const QByteArray& reply) {
    if (!respond) return;
    const TCComParsed<quint16> challenge = ParseChallengeReply(reply);
    if (!challenge.Ok()) return m_chain->Fail(Level100Failed);
    const quint16 answer = AccessResponse(challenge.Value, ProductionLevel);
    if (!sendRaw(CComAccessResponse(answer), ReplyKindAck, ResponseDelayMs, [this](const QByteArray& ack) {
          if (!ack.contains(char(CCOM_ACK))) m_chain->Fail(Level100Failed);
        }))
      m_chain->Fail(TransferErrorText());
  });
  if (!sent) end(false);
  return sent;
}

// For ReplyKindAck the callback runs only after a positive acknowledgement, so follow-up steps can
// rely on it. For other kinds it gets every reply, refusals included, and has to parse them
// itself.
bool TServiceCommands::send(const QByteArray& telegram, qint32 kind, int delayMs,
                            std::function<void(const QByteArray&)> onReply) {
  const bool queued = m_chain->Send(telegram, kind, delayMs, [this, kind, onReply](const QByteArray& request, const QByteArray& reply) {
    // Every reply is looked at: an acknowledged step that was not acknowledged is refused.
    if (kind == ReplyKindAck && !IsCComAck(reply)) {
      // The flag is set before Fail() and the text left empty, because onEnded() answers this case
      // with the access request and not with a message.
      if (accessRoad(request)) {
        m_accessRefused = true;
        return m_chain->Fail(QString());
      }
      if (CComService(request) == K8_SERVICE) serviceRefused(reply);
      return m_chain->Fail(m_failText);
    }
    if (onReply) onReply(reply);
  });
  if (queued) emit Sent(telegram, delayMs);
  return queued;
}

// An empty telegram asks for the button's own one without parameters, as DisplayTest() does. The
// telegram is settled before begin(), so a missing row returns false without touching the busy
// state.
bool TServiceCommands::k8(TServiceButton button, QByteArray telegram) {
  // A button the family has no row for sends nothing.
  if (telegram.isEmpty()) telegram = Telegram(button, 0, 0, 0, m_rows);
  if (telegram.isEmpty() || !begin(button)) return false;
  if (!send(telegram, ReplyKindAck, SendDelayMs, nullptr)) {
    end(false);
    return false;
  }
  return true;
}

bool TServiceCommands::DisplayTest(bool on) {
  return k8(on ? TServiceButton::DisplayOn : TServiceButton::DisplayOff, {});
}

// Mask 0 counts as a reset, which also decides the button that Finished reports. A negative type
// becomes 0xFF in the third data byte.
bool TServiceCommands::SetOutputs(quint16 mask, int type) {
  const TServiceButton button = mask == 0 ? TServiceButton::ResetOutputs : TServiceButton::SetOutputs;
  return k8(button, Telegram(button, mask, 0, quint8(type < 0 ? 0xFF : type), m_rows));
}

// Stays with the SetOutputs button even for mask 0, and sends type 0.
bool TServiceCommands::SetOutputMask(quint16 mask) {
  return k8(TServiceButton::SetOutputs, Telegram(TServiceButton::SetOutputs, mask, 0, 0, m_rows));
}

bool TServiceCommands::SetIgnition(bool on) {
  return k8(TServiceButton::SetIgnition, Telegram(TServiceButton::SetIgnition, on ? 1 : 0, 0, 0, m_rows));
}

// Packs the four bytes into two words in order: 12 34 56 78 becomes 0x1234 and 0x5678, which
// Telegram() takes apart again.
bool TServiceCommands::SetOutputGroups(const std::array<quint8, 4>& m) {
  return k8(TServiceButton::SetOutputGroups, Telegram(TServiceButton::SetOutputGroups, quint16(m[0] << 8 | m[1]),
                                                      quint16(m[2] << 8 | m[3]), 0, m_rows));
}

// Only the three mask bytes decide between set and reset; the type plays no part in it.
bool TServiceCommands::SetOutputs(quint8 a, quint8 b, quint8 c, quint8 type) {
  const TServiceButton button = (a | b | c) == 0 ? TServiceButton::ResetOutputs : TServiceButton::SetOutputs;
  return k8(button, OutputsTelegram(a, b, c, type, m_rows));
}

bool TServiceCommands::ReadInfoNr(const QString& number) {
  // Bad input is reported before begin(), so neither BusyChanged nor Finished is emitted for it.
  const std::optional<quint16> n = Number(number);
  if (!n) {
    if (m_message) m_message(OutOfLimits);
    return false;
  }
  if (!begin(TServiceButton::ReadInfoNr)) return false;
  m_number = *n;
  m_failText = QStringLiteral("Error Infonumber: ") + QString::number(*n);
  const bool sent = send(Telegram(TServiceButton::ReadInfoNr, *n), ReplyKindData, SendDelayMs, [this](const QByteArray& reply) {
    const TCComParsed<QList<quint16>> value = ParseReadReply(reply, 1);
    // A refusal by the device names the info number; a reply that cannot be parsed gives the
    // general transfer text.
    if (!value.Ok()) return m_chain->Fail(value.Fault == TCComFault::Refused ? m_failText : TransferErrorText());
    emit ResultRead(m_number, value.Value.first(),
                    m_number == SwitchAddressInfoNr ? SwitchAddressText(value.Value.first()) : QString());
  });
  if (!sent) end(false);
  return sent;
}

bool TServiceCommands::WriteInfoNr(const QString& number, const QString& value) {
  // Checked before anything is switched on.
  const std::optional<quint16> n = Number(number), v = Number(value);
  if (!n || !v) {
    if (m_message) m_message(OutOfLimits);
    return false;
  }
  if (!begin(TServiceButton::WriteInfoNr)) return false;
  m_number = *n;
  const quint16 nr = *n, val = *v;
  const TServiceCommandRow* row = ServiceCommandRow(TServiceButton::WriteInfoNr, m_rows);
  // A family without a row for this button takes the longer way below, just like a row that asks
  // for programming mode first.
  if (row && !row->ProgModeFirst) {
    // The family writes straight away; the acknowledgement is evaluated, programming mode left alone.
    m_failText = QStringLiteral("Error Infonumber: ") + QString::number(nr);
    const bool sent = send(Telegram(TServiceButton::WriteInfoNr, nr, val), ReplyKindAck, SendDelayMs, nullptr);
    if (!sent) end(false);
    return sent;
  }
  // Covers the first step only. Once programming mode is acknowledged, the callback switches to
  // the text naming the info number, so the user can tell which of the two steps failed.
  m_failText = ServiceOnFailed;
  const bool sent = send(CComProgMode(true), ReplyKindAck, SendDelayMs, [this, nr, val](const QByteArray&) {
    // Chained on the acknowledgement, not on a fixed wait.
    emit ProgModeShown(true);
    m_failText = QStringLiteral("Error Infonumber: ") + QString::number(nr);
    // Written: programming mode stays on (the chain would switch it off at its end).
    send(Telegram(TServiceButton::WriteInfoNr, nr, val), ReplyKindAck, SendDelayMs,
         [this](const QByteArray&) { m_chain->SetProgrammingOn(false); });
  });
  if (!sent) end(false);
  return sent;
}

// Both directions use the same path. ProgModeShown is emitted only from the acknowledged reply, so
// the display does not change on a mere attempt.
bool TServiceCommands::ProgMode(bool on) {
  const TServiceButton button = on ? TServiceButton::ProgModeOn : TServiceButton::ProgModeOff;
  if (!begin(button)) return false;
  m_failText = on ? ServiceOnFailed : ServiceOffError;
  const bool sent = send(Telegram(button), ReplyKindAck, SendDelayMs, [this, on](const QByteArray&) {
    // The user's switch: on stays on.
    m_chain->SetProgrammingOn(false);
    emit ProgModeShown(on);
  });
  if (!sent) end(false);
  return sent;
}

bool TServiceCommands::TestMode() {
  const TServiceCommandRow* row = ServiceCommandRow(TServiceButton::TestMode, m_rows);
  if (!row || !begin(TServiceButton::TestMode)) return false;
  // Without the warm-start follow-up the command ends with the write. With it, the reply callback
  // starts the timer, which must already be running when the chain reports its end; otherwise
  // onEnded() would finish the command too early.
  const bool warmStart = row->Follow == TServiceFollow::WarmStart;
  const bool sent = send(Telegram(TServiceButton::TestMode, TAccessKeys::Instance().TestModeCode()), ReplyKindAck,
                         SendDelayMs, [this, warmStart](const QByteArray&) {
                           // Only an acknowledged write lets the device start in test mode.
                           if (warmStart) m_warmStart->start(WarmStartDelayMs);
                         });
  if (!sent) end(false);
  return sent;
}

// The order of the checks matters: refusals that lead to the access request are handled first, and
// only what remains gets a plain message. Results that arrive after end() are ignored.
void TServiceCommands::onEnded(const TCComChainResult& result) {
  if (!m_running) return;
  if (result.Ok()) {
    if (m_warmStart->isActive()) return;  // the warm start follows
    return end(true);
  }
  // An acknowledged step may have started the timer before the chain failed; no warm start may
  // follow then.
  m_warmStart->stop();
  // A refusal can show up in two ways: noted by send() in the flag, or reported by the chain
  // itself as a NAK with its request. Both are covered. end() comes before the access request, so
  // this command no longer counts as busy while the request is handled.
  if (m_accessRefused || (result.Nak && accessRoad(result.Request))) {
    // Programming mode refused for lack of access: the access dialog, nothing more sent, no message.
    end(false);
    if (m_owner) SendMessage(MainWindowHandle, WM_ACCESS_REQUEST, 0, m_owner.data());
    return;
  }
  if (m_serviceRefused || (result.Nak && CComService(result.Request) == K8_SERVICE &&
                           ServiceCommandRow(m_button, m_rows) &&
                           ServiceCommandRow(m_button, m_rows)->AccessOnServiceRefusal)) {
    // Refused at the device's level: shown, then the access dialog.
    end(false, m_failText);
    if (m_owner) PostMessage(MainWindowHandle, WM_ACCESS_REQUEST, 0, m_owner.data());
    return;
  }
  // Picks the text in this order: a stopped chain brings its own, a refusal shows the text of the
  // current step, a rejected telegram counts as unknown, and the rest is a transfer error.
  QString text;
  if (result.Error == TCComChainError::Stopped)
    text = result.Text;
  else if (result.Nak || result.Error == TCComChainError::AccessDenied)
    text = m_failText;
  else if (result.Error == TCComChainError::Rejected)
    text = Unknown;
  else
    text = TransferErrorText();
  // The chain has tried to switch programming mode off. If that was not acknowledged, the mode is
  // still shown as on: OffAcked false emits true.
  if (result.OffSent) emit ProgModeShown(!result.OffAcked);
  end(false, text);
}

// m_running is cleared first, so a second call returns at once and this command is no longer busy
// when the message and the signals go out. Releasing the cursor here pairs with Acquire() in
// begin(). An empty text ends the command without a message.
void TServiceCommands::end(bool ok, const QString& text) {
  if (!m_running) return;
  m_running = false;
  m_warmStart->stop();
  m_cursor.Release();
  if (!text.isEmpty() && m_message) m_message(text);
  emit BusyChanged(false);
  emit Finished(m_button, ok);
}
