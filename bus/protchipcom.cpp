#include "bus/protchipcom.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "bus/busmessages.h"
#include "bus/ccomtext.h"
#include "bus/chipcomcrc.h"
#include "bus/comport.h"
#include "bus/devicesymbols.h"
#include "bus/portmap.h"
#include "core/messages.h"
#include "core/strtools.h"
#include "core/ticks.h"
#include "core/windowhandles.h"

namespace {

constexpr int CComReplyTimeoutMs = 1000;
constexpr int NotReadyRepeatMs = 330;
constexpr int CComNetReplyTimeoutMs = 2000;
constexpr int OtherActionMs = 5000;
constexpr int WriteAckWaitMs = 90;
constexpr int MaxReadItems = 15;
constexpr int MaxTelegramBeforeCrc = 9;
constexpr quint8 AdapterCodeOtherProtocol = 11;

TCComSetupDialog& ccomSetupDialog() {
  static TCComSetupDialog dialog;
  return dialog;
}

bool IsReadLetter(char upper) {
  switch (upper) {
    case 'R':
    case 'D':
    case 'X':
    case 'C':
    case 'G':
    case 'O':
      return true;
    default:
      return false;
  }
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

QString TimeOfDay() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")); }

}  // namespace

int ChipComPage(char cmd, quint16 addr) {
  const int hiA = addr >> 8;
  switch (Upper(cmd)) {
    case 'C':
      return 0xA0;
    case 'D':
    case 'S':
      return 0xFF;
    case 'G':
    case 'P':
      return 0xFE;
    case 'R':
    case 'W': {
      const std::optional<int> base = CurrentDeviceSymbol(QStringLiteral("VI_ADR_EEPROM_LO"));
      const int page = (base && *base != 0) ? ((*base >> 8) & 0xFF) + hiA : hiA + 0x80;
      return page <= 0xFF ? page : PageInvalid;
    }
    case 'X':
    case 'Y':
      if (addr <= 0x0FFF) return hiA + 0x90;
      if (addr <= 0x1FFF) return hiA + 0xA0;
      return hiA - 0x20;
    case 'O': {
      // Relative to the device's own XRAM page: without a description there
      // is no page to count from.
      const std::optional<int> xramPage = CurrentDeviceSymbol(QStringLiteral("XRAM_PAGE_DEFAULT"));
      if (!xramPage || *xramPage < 0) return PageInvalid;
      const int x = 256 * *xramPage;
      const int page = (int(addr) < x ? hiA : ((int(addr) - x) >> 8) & 0xFF) + 0xC0;
      return page <= 0xFF ? page : PageInvalid;
    }
    default:
      return PageNone;
  }
}

// ---------------------------------------------------------------------------

TChipComProtocol::TChipComProtocol(QObject* owner) : TSerialLinkProtocol(QStringLiteral("CCom"), 's', owner) {
  CComSettings.Echo = true;
}

TChipComProtocol::~TChipComProtocol() { TChipComProtocol::Close(); }

// ---- opening and closing ---------------------------------------------------

bool TChipComProtocol::Open() {
  OpenPort(true, CComSettings);
  return IsOpen();
}

// Adapter bytes of the link used before belong to no request.
void TChipComProtocol::LinkReset() { m_btRx.clear(); }

void TChipComProtocol::LinkClosed() { m_btRx.clear(); }

QString TChipComProtocol::GetStatusText() const {
  if (!IsOpen()) return QStringLiteral("ChipCom offline");
  return QStringLiteral("ChipCom (Com") + QString::number(CComSettings.Port) + QLatin1Char(' ') +
         QString::number(CComSettings.Baudrate) + QStringLiteral("Baud)");
}

QString TChipComProtocol::GetTimerText() const {
  if (ActionTimer->isActive())
    return QStringLiteral("eingeplant: Action=") + QString::number(Action) + QStringLiteral(" Char=") +
           QChar::fromLatin1(ActionChar);
  return QStringLiteral("Timer nicht eingeplant !! (Action=") + QString::number(Action) + QLatin1Char(')');
}

qint32 TChipComProtocol::TelXchg(char, quint16, TXChgBytes*, quint8) { return -1; }

void TChipComProtocol::ShowSetup() {
  if (ccomSetupDialog()) ccomSetupDialog()(this, -1);
}

void TChipComProtocol::ShowSetupLevel(int level) {
  if (ccomSetupDialog()) ccomSetupDialog()(this, level);
}

void SetCComSetupDialog(TCComSetupDialog dialog) { ccomSetupDialog() = std::move(dialog); }

// ---- buffers ----------------------------------------------------------------

void TChipComProtocol::StartService() {
  TBusProtocol::StartService();
  TXChgBytes* b = actService;
  if (!b) return;
  LastPacked = b->CurIndex;
  b->CurIndex = b->CurIndex + 1;
  resetCounters();
  HexLog.clear();
  BuildTelegram();
}

void TChipComProtocol::resetCounters() {
  RetryCount = 0;
  InvCrcCount = 0;
  BusyCount = 0;
}

// A handler may have run an event loop (a message box) in which the idle
// handler started the next buffer: its time-out must stay armed.
void TChipComProtocol::EndOfService() {
  TBusProtocol::EndOfService();
  if (!actService) TimeOutStart(taDispatch, 's');
}

void TChipComProtocol::FailService() {
  TBusProtocol::FailService();
  if (!actService) TimeOutStart(taDispatch, 's');
}

void TChipComProtocol::RemoveService(TXChgBytes* buffer) {
  if (buffer && buffer == actService) RxText.clear();
  TBusProtocol::RemoveService(buffer);
}

void TChipComProtocol::CurrentBufferDestroyed() {
  RxText.clear();
  TBusProtocol::CurrentBufferDestroyed();
}

void TChipComProtocol::Reject() {
  TXChgBytes* b = actService;
  if (!b) return;
  b->State = xsIdle;
  SetCurrent(nullptr);
  SendMessage(b->Wnd, WM_XCHG_REJECTED, b->CurIndex, b);
}

void TChipComProtocol::BuildTelegram() {
  TXChgBytes* b = actService;
  if (!b) return;

  if (b->IsRaw) {
    auto* raw = qobject_cast<TXChgBytes_CCom*>(b);
    if (!raw || raw->Request.isEmpty()) {
      // Nothing to send: an empty request would only run into its time-outs.
      FailService();
      return;
    }
    TxTelegram = raw->Request;
    ReplyMode = raw->ReplyKind < 0 ? -1 : 1;
    SendTelegram(QStringLiteral("start_XChg"));
    return;
  }

  if (b->CurIndex < 0 || b->CurIndex >= b->Count()) {
    FailService();
    return;
  }
  const int last = std::min(b->LastIndex, b->Count() - 1);

  // The opening item: the first after LastPacked whose letter has a page.
  int open = LastPacked + 1;
  int page = PageNone;
  for (; open <= last; ++open) {
    page = ChipComPage(b->GetCmd(open), quint16(b->GetAddr(open)));
    if (page != PageNone) break;
  }
  if (open > last || page == PageInvalid) {
    FailService();
    return;
  }
  // Passed-over items get no answer: the answers belong to the packed ones.
  b->CurIndex = open;

  const char letter = b->GetCmd(open);
  const bool isRead = IsReadLetter(Upper(letter));
  quint16 prev = quint16(b->GetAddr(open));
  QByteArray tel;
  if (isRead) {
    tel = QByteArray::fromRawData("\x04\x21", 2);
    tel.append(char(page)).append(char(prev & 0xFF));
    ReplyMode = 1;
  } else {
    tel = QByteArray::fromRawData("\x05\x31", 2);
    tel.append(char(page)).append(char(prev & 0xFF)).append(char(b->GetValue(open)));
    ReplyMode = -1;
  }
  tel.detach();
  LastPacked = open;
  int count = 1;
  for (int j = open + 1; j <= last; ++j) {
    if (count >= MaxReadItems || tel.size() >= MaxTelegramBeforeCrc) break;
    const quint16 addr = quint16(b->GetAddr(j));
    if (b->GetCmd(j) != letter || prev == 0xFFFF || addr != prev + 1 || (addr >> 8) != (prev >> 8)) break;
    tel[1] = char(quint8(tel[1]) + 1);
    if (isRead) {
      ++ReplyMode;
    } else {
      tel.append(char(b->GetValue(j)));
      tel[0] = char(tel.size());
    }
    LastPacked = j;
    prev = addr;
    ++count;
  }
  ChipComAppendCrc(this, tel);
  TxTelegram = tel;
  SendTelegram(QStringLiteral("start_XChg"));
}

// ---- sending ----------------------------------------------------------------

void TChipComProtocol::SendTelegram(const QString& logName) {
  TXChgBytes* b = actService;
  if (!b) return;
  const quint64 serial = ServiceSerial();
  RxText.clear();
  m_btRx.clear();
  m_rxSinceSend = 0;
  m_txSecret = CComSecretPositions(TxTelegram);

  QByteArray frame;
  if (Bluetooth) {
    if (!BTPort || !BTPort->StillThere()) {
      btVanished();
      return;
    }
    b->MsgId = 0;
    if (AdapterVersion > 1) {
      const quint16 id = quint16(QRandomGenerator::global()->bounded(0x10000));
      b->MsgId = id;
      const int length = TxTelegram.isEmpty() ? 0 : quint8(TxTelegram[0]);
      frame.append(char(0xFF)).append(char(0x11)).append(char(length + 3));
      frame.append(char(id >> 8)).append(char(id & 0xFF));
    } else {
      frame.append(char(0xFF)).append(char(0x10));
    }
    frame.append(TxTelegram);
    const quint16 rc = BTPort->Write(frame);
    if (rc == TBTPort::btWriteFailed) {
      btVanished();
      return;
    }
  } else if (NetMode) {
    NetTelegram = QByteArray(1, char(0x03)) + TxTelegram;
    NetTelegram.append(char(QRandomGenerator::global()->bounded(255)));
    NetTelegram.append(char(QRandomGenerator::global()->bounded(255)));
    EchoPending = false;
    Log(QStringLiteral("Tx= ") + LogHex(NetTelegram));
    SendMessage(MainWindowHandle, WM_SEND_NET_TELEGRAM, 0, qintptr(0));
    if (!StillCurrent(b, serial)) return;
    TimeOutStart(taNetTimeout, '0');
    return;
  } else {
    if (ComPort && ComPort->IsOpen()) {
      if (!ComPort->StillThere()) {
        portVanished();
        return;
      }
      ComPort->Write(TxTelegram);
      if (!StillCurrent(b, serial)) return;  // the port failed while writing
    }
    frame = TxTelegram;
  }

  if (!Logging()) {
    SendMessage(TerminalHandle, WM_TERMINAL_TX, qintptr(TxTelegram.size()), qintptr(0));
    if (!StillCurrent(b, serial)) return;
  } else {
    Log(logName + QStringLiteral(": Tx=") + LogHex(frame));
  }
  EchoPending = HwEcho;
  TimeOutStart(taReplyTimeout, '0');
}

QString TChipComProtocol::LogReplyHex(const QByteArray& reply) const {
  const std::vector<bool> secret = CComReplySecretPositions(TxTelegram, reply);
  if (!CComAnySecret(secret)) return LogHex(reply);
  QString text;
  for (qsizetype i = 0; i < reply.size(); ++i)
    text += secret[size_t(i)] ? QStringLiteral("** ") : BytesToHex(reply.mid(i, 1));
  return text;
}

QString TChipComProtocol::LogHex(const QByteArray& bytes) const {
  const std::vector<bool> secret = CComSecretPositions(TxTelegram);
  if (!CComAnySecret(secret) || bytes.isEmpty()) return BytesToHex(bytes);
  std::vector<bool> masked(size_t(bytes.size()), false);
  auto maskAt = [&](qsizetype at) {
    for (size_t p = 0; p < secret.size(); ++p)
      if (secret[p] && at + qsizetype(p) < bytes.size()) masked[size_t(at) + p] = true;
  };
  for (qsizetype at = bytes.indexOf(TxTelegram); at >= 0; at = bytes.indexOf(TxTelegram, at + 1)) maskAt(at);
  // The start of the telegram, as the echo brings it byte by byte.
  if (bytes.size() < TxTelegram.size() && TxTelegram.startsWith(bytes)) maskAt(0);
  QString text;
  text.reserve(bytes.size() * 3);
  for (qsizetype i = 0; i < bytes.size(); ++i)
    text += masked[size_t(i)] ? QStringLiteral("** ") : BytesToHex(bytes.mid(i, 1));
  return text;
}

// ---- time-outs --------------------------------------------------------------

void TChipComProtocol::TimeOutStart(qint32 action, char ch) {
  if (action != Action && Logging()) Log(QStringLiteral("TimeOutStart: act=") + QString::number(action));
  ActionTimer->stop();
  if (action == taDispatch) {
    TBusProtocol::TimeOutStart(action, ch);
    return;
  }
  Action = action;
  ActionChar = ch;
  int interval = OtherActionMs;
  if (action == taReplyTimeout)
    interval = CComReplyTimeoutMs;
  else if (action == taFollowUp)
    interval = NotReadyRepeatMs;
  else if (action == taNetTimeout)
    interval = CComNetReplyTimeoutMs;
  ActionTimer->start(interval);
}

void TChipComProtocol::TimeOut() {
  switch (Action) {
    case taReplyTimeout:
    case taNetTimeout: {
      TXChgBytes* b = actService;
      if (!b) {
        ActionTimer->stop();
        return;
      }
      if (RetryCount < RetryLimit) {
        ++RetryCount;
        SendTelegram(QStringLiteral("iSendRepeat=") + QString::number(RetryCount));
        return;
      }
      if (!b->FailReported) FailService();
      // FailService turned to the queue (a buffer its window queued again, or one waiting behind it): only
      // a timer still counting the reply time stops, else the queue would wait for the next Send.
      if (!actService && Action != taDispatch) ActionTimer->stop();
      return;
    }
    case taFollowUp:
      if (actService)
        SendTelegram(QStringLiteral("taoNachNAK"));
      else
        TimeOutStart(taDispatch, 's');
      return;
    default:
      TBusProtocol::TimeOut();
  }
}

// ---- receiving --------------------------------------------------------------

void TChipComProtocol::ReceiveChars() {
  if (!ComPort) return;
  const QByteArray data = ComPort->ReadAll();
  if (data.isEmpty()) return;
  const int eventBytes = int(data.size());
  for (const char c : data) {
    RxText.append(c);
    const int k = m_rxSinceSend++;
    const bool secretEcho = HwEcho && EchoPending && size_t(k) < m_txSecret.size() && m_txSecret[size_t(k)];
    // A reply carrying a value the request asked for as a secret (the PIN) shows it masked too.
    const bool secretReply = !(HwEcho && EchoPending) && [this] {
      const std::vector<bool> reply = CComReplySecretPositions(TxTelegram, RxText);
      return !reply.empty() && reply.back();
    }();
    HexLog += secretEcho || secretReply ? QStringLiteral("**") : ByteToPrintable(quint8(c));
    if (!EchoPending) {
      ReplyTime = TickCount();
      if (SendTime != 0) {
        LogResponseTime(eventBytes);
        SendTime = 0;
      }
    }
    if (HwEcho && EchoPending && !TxTelegram.isEmpty()) {
      const qsizetype at = RxText.indexOf(TxTelegram);
      if (at >= 0) {
        Log(QStringLiteral("Rx=HW_") + LogHex(RxText));
        RxText.remove(0, at + TxTelegram.size());
        EchoPending = false;
        SendTime = std::max<qint64>(1, TickCount());
      } else if (RxText.size() == TxTelegram.size() - 1 && !TxTelegram.contains(RxText)) {
        // The echo came back changed: the line is not ours (the other serial protocol).
        RxText = QByteArray(1, ccOtherProtocol);
      }
    }
    if (m_holdReplies == 0) HandleReply();
  }
}

void TChipComProtocol::PollWireless() {
  if (m_holdReplies > 0) return;
  if (!BTPort || !BTPort->connected()) {
    PollTimer->stop();
    return;
  }
  if (!BTPort->StillThere()) {
    Log(QStringLiteral("Port ") + BTPort->PortName() + QStringLiteral(" has gone"));
    dropBTPort();
    FailService();
    PollTimer->stop();
    return;
  }
  if (!Bluetooth) return;
  QByteArray data;
  const quint16 rc = BTPort->Read(data);
  if (rc == TBTPort::btReadFailed) {
    Log(QStringLiteral("Port ") + BTPort->PortName() + QStringLiteral(" has gone"));
    dropBTPort();
    FailService();
    PollTimer->stop();
    return;
  }
  if (rc != TBTPort::btOk) return;
  m_btRx.append(data);

  // Frames: 0xFF, type, N, then N bytes. Type 0x10: status, telegram.
  // Type 0x11: id high, id low, status, telegram. N = 1: an adapter message
  // 0xFF, type, 1, code. Several frames may come in one read.
  while (true) {
    const qsizetype ff = m_btRx.indexOf(char(0xFF));
    if (ff < 0) {
      m_btRx.clear();
      return;
    }
    if (ff > 0) m_btRx.remove(0, ff);
    if (m_btRx.size() < 4) return;
    const quint8 type = quint8(m_btRx[1]);
    const int n = quint8(m_btRx[2]);
    if (n == 1) {
      const QByteArray message = m_btRx.left(4);
      m_btRx.remove(0, 4);
      handleAdapterMessage(message);
      continue;
    }
    const int head = type == 0x11 ? 6 : 4;
    if ((type != 0x10 && type != 0x11) || n + 3 < head) {
      m_btRx.remove(0, 1);  // not a frame start: look for the next one
      continue;
    }
    if (m_btRx.size() < n + 3) return;
    const QByteArray frame = m_btRx.left(n + 3);
    m_btRx.remove(0, n + 3);
    const quint16 id = type == 0x11 ? quint16((quint8(frame[3]) << 8) | quint8(frame[4])) : 0;
    if (!actService) {
      Log(QStringLiteral("Rx=0_") + LogHex(frame) + QStringLiteral("- actService=nil !?") + TimeOfDay());
      continue;
    }
    if (id != actService->MsgId) continue;  // a reply to another request
    RxText = frame.mid(head);
    HandleReply();
    RxText.clear();
  }
}

void TChipComProtocol::handleAdapterMessage(const QByteArray& message) {
  Log(QStringLiteral("BT-Message ") + BytesToHex(message));
  if (!actService || RetryCount < RetryLimit) return;
  if (quint8(message[3]) == AdapterCodeOtherProtocol)
    FailOtherProtocol();
  else
    FailService();
}

// Bytes that came while replies were held belong to whatever request is in
// flight now (the handler may have started another one).
void TChipComProtocol::evaluateHeldReply() {
  if (m_holdReplies != 0) return;
  // The handler took its buffer out (or ended it): the queue goes on from here,
  // as after any other end of a request.
  if (!actService) {
    TimeOutStart(taDispatch, 's');
    return;
  }
  if (!RxText.isEmpty()) HandleReply();
}

void TChipComProtocol::badReply() {
  RxText.clear();
  if (RetryCount < RetryLimit) {
    ++RetryCount;
    SendTelegram(QStringLiteral("iSendRepeat=") + QString::number(RetryCount));
  } else {
    FailService();
  }
}

void TChipComProtocol::HandleReply() {
  TXChgBytes* b = actService;
  if (!b) {
    Log(QStringLiteral("Rx=0_") + LogHex(RxText) + QStringLiteral("- actService=nil !?") + TimeOfDay());
    RxText.clear();
    TimeOutStart(taDispatch, 's');
    return;
  }
  if (RxText.isEmpty()) return;

  const quint64 serial = ServiceSerial();
  auto* raw = b->IsRaw ? qobject_cast<TXChgBytes_CCom*>(b) : nullptr;
  const QString hex = Logging() ? LogReplyHex(RxText) : QString();
  const bool echoWasPending = EchoPending;
  const quint8 first = quint8(RxText[0]);
  const quint8 service = TxTelegram.size() > 1 ? quint8(TxTelegram[1]) : 0;
  const bool single = RxText.size() == 1;
  bool taken = false;

  if (single && first == CCOM_ACK) {
    Log(QStringLiteral("Rx= Ack "));
    if (raw) {
      // Raw buffers: windows that expect data empty Reply themselves.
      if (ReplyMode < 0) raw->Reply = RxText;
      resetCounters();
      EndOfService();
      taken = true;
    } else if (ReplyMode < 0) {
      for (int k = 4; k < TxTelegram.size() - 1 && b->CurIndex <= LastPacked; ++k)
        b->StoreReply(quint8(TxTelegram[k]));
      // The device needs a moment after a memory write. Nothing else may
      // happen to this request meanwhile: no time-out, no other reply.
      ActionTimer->stop();
      ++m_holdReplies;
      DelayMs(WriteAckWaitMs);
      --m_holdReplies;
      if (!StillCurrent(b, serial)) {
        evaluateHeldReply();
        return;
      }
      resetCounters();
      if (b->CurIndex > b->LastIndex)
        EndOfService();
      else
        BuildTelegram();
      taken = true;
    } else {
      badReply();  // a read answered by a bare ACK has nothing to store
    }
  } else if (single && first == CCOM_NACK) {
    Log(QStringLiteral("Rx= Nack "));
    taken = true;
    if (raw) {
      raw->Reply = RxText;
      const int family = service & 0xF0;
      if (family == K5_READ || family == K6_WRITE || service < K2_0_PROG_MODE)
        FailService();
      else
        EndOfService();
    } else if (RetryCount >= RetryLimit) {
      // The buffer's owner is the window that asked: the access result goes to it.
      PostMessage(MainWindowHandle, WM_ACCESS_REQUEST, 0, b->Owner.data());
      FailService();
    }
    // else: the reply time-out repeats the telegram
  } else if (single &&
             (first == CCOM_BUSY || first == CCOM_ACCESS_NOT_ALLOWED || first == CCOM_WRONG_TEL_VERSION)) {
    int msg = WM_XCHG_BUSY;
    if (first == CCOM_BUSY) {
      Log(QStringLiteral("Rx= Busy "));
    } else if (first == CCOM_ACCESS_NOT_ALLOWED) {
      Log(QStringLiteral("Rx= Access not allowed "));
      msg = WM_XCHG_ACCESS_DENIED;
    } else {
      Log(QStringLiteral("Rx= Wrong Tel Version "));
      msg = WM_XCHG_WRONG_VERSION;
    }
    if (!echoWasPending) Log(QStringLiteral("Rx=2_") + hex);
    // The window hears of it while the request is still current. Whatever its
    // handler does (it may remove, re-send or free the buffer), no time-out
    // or reply of this request runs inside it.
    ActionTimer->stop();
    ++m_holdReplies;
    SendMessage(b->Wnd, msg, b->CurIndex, b);
    --m_holdReplies;
    if (!StillCurrent(b, serial)) {
      evaluateHeldReply();
      return;
    }
    if ((service & 0xF0) == K1_0_PROCESS_IMAGE) {
      TimeOutStart(taReplyTimeout, '0');  // process services: the reply time-out takes over
    } else if (first == CCOM_BUSY) {
      if (BusyCount < BusyLimit) {
        ++BusyCount;
        SendTelegram(QStringLiteral("Busy: iSendRepeat=") + QString::number(BusyCount));
      } else {
        TimeOutStart(taReplyTimeout, '0');
      }
    } else {
      FailService();
      BusyCount = 0;
    }
    return;
  } else {
    TimeOutStart(taReplyTimeout, char('0' + RxText.size()));
    if (single) {
      if (first == ccNotReady) {
        ++RetryCount;
        if (RetryCount < RetryLimit)
          TimeOutStart(taFollowUp, 'W');
        else
          FailService();
      } else if (first == ccOtherProtocol) {
        Log(QStringLiteral("Rx=4_"));
        FailOtherProtocol();
      }
      // any other single byte: the start of a telegram, wait for more
    } else {
      const int expected = first + 1;
      if (RxText.size() != expected) return;  // wait for the rest
      if (ChipComCheckCrc(RxText)) {
        InvCrcCount = 0;
        BusyCount = 0;
        if (raw) {
          raw->Reply = RxText;
          if (HwEcho && EchoPending) {
            Log(QStringLiteral("Rx=3_"));
            FailOtherProtocol();
          } else {
            EndOfService();
            taken = true;
          }
        } else if (!EchoPending) {
          const int dataBytes = expected - 2;
          if (ReplyMode > 0 && dataBytes == ReplyMode) {
            for (int k = 1; k <= dataBytes && b->CurIndex <= LastPacked; ++k)
              b->StoreReply(quint8(RxText[k]));
            RetryCount = 0;
            if (b->CurIndex > b->LastIndex) {
              EndOfService();
            } else {
              Log(QStringLiteral("Rx=1_"));
              BuildTelegram();
            }
            taken = true;
          } else {
            badReply();
          }
        }
      } else {
        taken = true;
        QByteArray inverted = RxText;
        inverted.back() = char(~quint8(inverted.back()));
        if (ChipComCheckCrc(inverted)) {
          Log(QStringLiteral("Rx= Invers CRC "));
          if (InvCrcCount < InvCrcLimit) {
            ++InvCrcCount;
            SendTelegram(QStringLiteral("InversCrc: iSendRepeat=") + QString::number(InvCrcCount));
          } else {
            InvCrcCount = 0;
            Reject();
          }
        } else {
          FailService();
        }
      }
    }
  }
  if (taken && !echoWasPending) Log(QStringLiteral("Rx=2_") + hex);
}

// ---------------------------------------------------------------------------

bool OpenChipComProt() {
  if (ActiveProtocol && ActiveProtocol->Name != QLatin1String("CCom")) {
    delete ActiveProtocol;
    ActiveProtocol = nullptr;
  }
  if (!ActiveProtocol) ActiveProtocol = new TChipComProtocol(QCoreApplication::instance());
  CComSettings.Port = 1;
  return ActiveProtocol->Open();
}
