#include "bus/protscom.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <iterator>

#include "bus/comport.h"
#include "bus/devicesymbols.h"
#include "bus/portmap.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/strtools.h"
#include "core/ticks.h"
#include "core/windowhandles.h"

namespace {

constexpr int SComReplyTimeoutMs = 1000;
constexpr int SComNetReplyTimeoutMs = 2000;
constexpr int FollowUpMs = 150;
constexpr int SyncCharMs = 500;
constexpr int ResumeQuietMs = 500;
constexpr int ByteRepeatMs = 400;
constexpr int IdleRepeatMs = 3000;
// A sound item ends within 3.5 s; garbage, a device that never syncs and
// foreign traffic that never pauses must not keep it (or the queue) forever.
constexpr int ItemBoundMs = 10000;
constexpr int ReadBlockingMs = 1750;
constexpr int MaxByteRetries = 4;    // ByteRetries above it: the buffer fails
constexpr int MaxRestarts = 5;       // restarts of an item after NAKs
constexpr int MaxSyncBytes = 5;      // SyncCount above it: suspend
constexpr int MaxSyncRepeats = 5;    // NakCount at it in sync: the device is lost
constexpr int MaxAdapterErrors = 5;  // BTErrors at it: the buffer fails
constexpr int MaxFrameResends = 5;   // lost frames and network telegrams
constexpr int PinCellSize = 6;       // two BCD bytes, their checksum, a copy of the three
constexpr int TelSyncTries = 5;
constexpr int TelMaxSyncs = 20;
constexpr int AdapterSettleMs = 100;
constexpr int AdapterAnswerMs = 300;
constexpr int AdapterRestMs = 200;
constexpr int SettleMaxMs = 250;
constexpr int FastSyncMs = 1000;
constexpr int FirstSyncAvgMs = 2000;
constexpr quint8 AdapterStatusOtherProtocol = 2;

// Set by tests that are not about time-outs: how long to wait for a device's
// answer (reply time-out and blocking reads); 0 keeps the times above.
int g_replyWaitMs = 0;
int replyWait(int ownMs) { return g_replyWaitMs > 0 ? g_replyWaitMs : ownMs; }

TSComSetupDialog& scomSetupDialog() {
  static TSComSetupDialog dialog;
  return dialog;
}

// True when an item of this (decoded) letter and full address lies in the
// device's PIN cell.
bool IsPinCell(char letter, quint16 address) {
  if (letter != 'R' && letter != 'W') return false;
  const std::optional<int> cell = CurrentDeviceSymbol(QStringLiteral("EEA_Password"));
  if (!cell || *cell < 0) return false;
  return int(address) >= *cell && int(address) < *cell + PinCellSize;
}

// The decoded letter and address of a page-coded pair lie in the PIN cell.
bool IsPinCellCoded(char letter, quint8 address) {
  quint16 full = address;
  SComDecodePage(letter, full);
  return IsPinCell(letter, full);
}

// The page letter pairs (read, write) of the EEPROM pages 1..7.
constexpr char PageRead[8] = {'R', 'T', 'M', 'E', 'K', 'H', 'Q', 'A'};
constexpr char PageWrite[8] = {'W', 'Z', 'N', 'F', 'L', 'J', 'V', 'B'};

}  // namespace

QString SComStateName(int state) {
  static const char* const names[] = {"tsFree",  "tsCmd",  "tsAdr",   "tsDat",    "tsAck",  "tsReady",
                                      "tsRetry", "tsSync", "tsFremd", "TermXchg", "tsError"};
  if (state < 0 || state >= int(std::size(names))) return QString::number(state);
  return QString::fromLatin1(names[state]);
}

bool SComIsReadLetter(char letter) {
  switch (letter) {
    case 'A':
    case 'C':
    case 'D':
    case 'E':
    case 'G':
    case 'H':
    case 'K':
    case 'M':
    case 'Q':
    case 'R':
    case 'T':
    case 'X':
      return true;
    default:
      return false;
  }
}

void SComEncodePage(char& letter, quint16& address) {
  if ((letter == 'R' || letter == 'W') && address >= 256 && address <= 2047) {
    const int page = address >> 8;
    letter = letter == 'R' ? PageRead[page] : PageWrite[page];
  }
  address &= 0xFF;
}

bool SComDecodePage(char& letter, quint16& address) {
  const bool paged = letter != 'R' && letter != 'W';
  for (int page = 1; page < 8; ++page) {
    if (letter == PageRead[page]) {
      address = quint16(address + 256 * page);
      letter = 'R';
      break;
    }
    if (letter == PageWrite[page]) {
      address = quint16(address + 256 * page);
      letter = 'W';
      break;
    }
  }
  return paged;
}

QString SComAdapterStatusText(int status) {
  static const char* const texts[] = {
      "Okay",
      "Cmd gesendet, kein Echo vom Slave",
      "Cmd gesendet, Cmd geochet aber unterschiedlich",
      "Adr gesendet, kein Echo vom Slave",
      "Adr gesendet, Adr geochet aber unterschiedlich",
      "Timeout: Value vom Slave (Read Cmd)",
      "Timeout: Ack vom Slave",
      "Ack erwartet, aber andere daten empfangen",
      "Value gesendet, kein Echo vom Slave",
      "Value gesendet, Value geochet aber unterschiedlich",
  };
  if (status < 0 || status >= int(std::size(texts))) return QStringLiteral("unknown response error");
  return QString::fromLatin1(texts[status]);
}

void SetSComSetupDialog(TSComSetupDialog dialog) { scomSetupDialog() = std::move(dialog); }

// ---------------------------------------------------------------------------

TSComProtocol::TSComProtocol(QObject* owner) : TSerialLinkProtocol(QStringLiteral("SCom"), ' ', owner) {
  m_itemBound = new QTimer(this);
  m_itemBound->setSingleShot(true);
  connect(m_itemBound, &QTimer::timeout, this, &TSComProtocol::itemBoundPassed);
  m_quiet = new QTimer(this);
  m_quiet->setSingleShot(true);
  connect(m_quiet, &QTimer::timeout, this, &TSComProtocol::lineQuiet);
}

TSComProtocol::~TSComProtocol() { TSComProtocol::Close(); }

// ---- opening and closing ---------------------------------------------------

// A new link starts with nothing received and no handshake running.
void TSComProtocol::LinkReset() {
  endSettling();
  EchoSkip = false;
  TxState = tsFree;
  ListenState = 7;
  RxFrame.clear();
}

bool TSComProtocol::Open() {
  OpenPort(true, SComSettings);
  return IsOpen();
}

void TSComProtocol::LinkClosed() {
  endSettling();
  m_itemBound->stop();
  RxFrame.clear();
  EchoSkip = false;
}

QString TSComProtocol::GetStatusText() const {
  if (!IsOpen()) return QStringLiteral("SCom - Offline");
  return QStringLiteral("SCom (Com") + QString::number(SComSettings.Port) + QLatin1Char(' ') +
         QString::number(SComSettings.Baudrate) + QStringLiteral("Baud)");
}

QString TSComProtocol::GetTimerText() const {
  if (ActionTimer->isActive())
    return QStringLiteral("eingeplant: Action=") + QString::number(Action) + QStringLiteral(" Char=") +
           QChar::fromLatin1(ActionChar);
  return QStringLiteral("keine Einplanung !");
}

void TSComProtocol::ShowSetup() {
  if (scomSetupDialog()) scomSetupDialog()(this, -1);
}

void TSComProtocol::ShowSetupLevel(int level) {
  if (scomSetupDialog()) scomSetupDialog()(this, level);
}

// ---- buffers ----------------------------------------------------------------

void TSComProtocol::Dispatch() {
  if (!InTelXchg && !Settling()) TSerialLinkProtocol::Dispatch();
}

void TSComProtocol::StartService() {
  TBusProtocol::StartService();
  if (!actService) return;
  ++actService->CurIndex;
  SendItem(true);
}

void TSComProtocol::EndOfService() {
  m_itemBound->stop();
  TBusProtocol::EndOfService();
  TxState = tsFree;
  TimeOutStart(taDispatch, ' ');
}

void TSComProtocol::FailService() {
  // Stopped before the window hears of it: its handler may already start the
  // next buffer, whose time-out must stay.
  ActionTimer->stop();
  m_itemBound->stop();
  if (!actService) return;
  const QPointer<TSComProtocol> self(this);
  TBusProtocol::FailService();
  if (self && !actService) TimeOutStart(taDispatch, ' ');
}

void TSComProtocol::failOtherProtocol() {
  ActionTimer->stop();
  m_itemBound->stop();
  if (!actService) return;
  const QPointer<TSComProtocol> self(this);
  FailOtherProtocol();
  if (self && !actService) TimeOutStart(taDispatch, ' ');
}

void TSComProtocol::RemoveService(TXChgBytes* buffer) {
  if (buffer && buffer == actService) dropCurrent();
  TBusProtocol::RemoveService(buffer);
  if (!actService) TimeOutStart(taDispatch, ' ');
}

void TSComProtocol::CurrentBufferDestroyed() {
  dropCurrent();
  TBusProtocol::CurrentBufferDestroyed();
  TimeOutStart(taDispatch, ' ');
}

void TSComProtocol::dropCurrent() {
  m_itemBound->stop();
  // Inside TelXchg the exchange owns the state; it simply loses its buffer.
  if (InTelXchg) return;
  // A wired handshake in the middle: the device is answering the last byte,
  // or about to. The next item waits until the line is quiet.
  const bool midItem = !Bluetooth && !NetMode && TxState != tsFree;
  const bool awaited = midItem && ((TxState >= tsCmd && TxState <= tsAck) ||
                                   (TxState == tsFremd && SavedState >= tsCmd && SavedState <= tsAck));
  // The answer awaited may take the device its reply time.
  // A read in its handshake is taken to its end, its answer dropped: the
  // device is left idle rather than inside an item it waits for in vain.
  m_finishing = midItem && m_read && TxState >= tsCmd && TxState <= tsAck;
  if (!m_finishing) TxState = tsSync;
  if (!midItem) return;
  m_settling = true;
  m_quiet->start(awaited ? replyWait(SComReplyTimeoutMs) : ResumeQuietMs);
}

void TSComProtocol::finishStep(quint8 b) {
  // The read handshake of the dropped item, on the protocol's own copy.
  quint8 next = 0;
  bool goesOn = false;
  bool secret = false;
  switch (TxState) {
    case tsCmd:
      goesOn = b == m_sentLetter;
      TxState = tsAdr;
      next = m_itemAddr;
      break;
    case tsAdr:
      goesOn = b == m_itemAddr;
      TxState = tsDat;
      next = m_itemAddr;
      break;
    case tsDat:
      goesOn = true;
      TxState = tsAck;
      next = b;
      secret = m_secret;
      break;
    case tsAck:
      if (b == scAck) {
        // Over: the device is idle again.
        endSettling();
        TxState = tsFree;
        if (!actService) TimeOutStart(taDispatch, ' ');
        return;
      }
      break;
    default:
      break;
  }
  if (!goesOn) {
    // Not the handshake it should be: the line is left to fall quiet.
    m_finishing = false;
    TxState = tsSync;
    m_quiet->start(ResumeQuietMs);
    return;
  }
  sendByte(next, false, secret);
  m_quiet->start(replyWait(SComReplyTimeoutMs));
}

void TSComProtocol::lineQuiet() {
  if (!m_settling) return;
  endSettling();
  // No buffer took the line meanwhile: the handshake left is over.
  if (actService) return;
  TxState = tsFree;
  TimeOutStart(taDispatch, ' ');
}

void TSComProtocol::endSettling() {
  m_settling = false;
  m_finishing = false;
  m_quiet->stop();
}

void TSComProtocol::SendItem(bool fresh) {
  TXChgBytes* b = actService;
  if (!b) return;
  const TXChgByte* item = b->Items(b->CurIndex);
  if (!item) {
    // Nothing to send: the buffer would block the queue for ever.
    ActionTimer->stop();
    m_itemBound->stop();
    const QPointer<TSComProtocol> self(this);
    const quint64 serial = ServiceSerial();
    ShowMessage(QStringLiteral("Telegramm error"));
    if (self && StillCurrent(b, serial)) FailService();
    return;
  }

  char letter = item->Cmd;
  quint16 address = item->Addr;
  ValueByte = item->Value;
  SComEncodePage(letter, address);
  m_itemLetter = letter;
  m_itemAddr = quint8(address);
  m_sentLetter = quint8(letter) >= 0x80 ? quint8(b->FirstIndex + 0x80) : quint8(letter);
  m_read = SComIsReadLetter(letter);
  m_secret = IsPinCellCoded(letter, m_itemAddr);
  if (fresh) {
    NakCount = 0;
    SyncCount = 0;
    BTErrors = 0;
  }

  if (Bluetooth) {
    sendFrame();
    return;
  }
  if (NetMode) {
    sendNetTelegram();
    return;
  }
  if (fresh) m_itemBound->start(ItemBoundMs);
  TxState = tsCmd;
  sendByte(m_sentLetter, true, false);
}

void TSComProtocol::sendFrame() {
  TXChgBytes* b = actService;
  if (!b) return;
  RxFrame.clear();
  const quint16 id = quint16(QRandomGenerator::global()->bounded(0x10000));
  QByteArray frame(1, char(0xFF));
  int secretAt = -1;
  if (AdapterVersion > 1) {
    b->MsgId = id;
    frame.append(char(m_read ? 3 : 4)).append(char(m_read ? 4 : 5));
    frame.append(char(id >> 8)).append(char(id & 0xFF));
  } else {
    b->MsgId = 0;
    frame.append(char(m_read ? 0 : 1)).append(char(m_read ? 2 : 3));
  }
  frame.append(char(m_sentLetter)).append(char(m_itemAddr));
  if (!m_read) {
    if (m_secret) secretAt = int(frame.size());
    frame.append(char(ValueByte));
  }
  TxFrame = frame;
  if (BTPort && BTPort->connected()) {
    if (!BTPort->StillThere()) {
      btVanished();
      return;
    }
    if (BTPort->Write(frame) == TBTPort::btWriteFailed) {
      btVanished();
      return;
    }
    Log(QStringLiteral("Tx= ") + frameHex(frame, secretAt));
  }
  // The adapter answers every frame; a lost one is sent again.
  TimeOutStart(taReplyTimeout, 'B');
}

void TSComProtocol::sendNetTelegram() {
  TXChgBytes* b = actService;
  if (!b) return;
  NetTelegram = QByteArray(1, char(m_sentLetter));
  NetTelegram.append(' ').append(char(m_itemAddr)).append(' ').append(char(ValueByte));
  if (Logging()) {
    const QString shown = m_secret ? QString::fromLatin1(NetTelegram.left(4)) + QStringLiteral("**")
                                   : QString::fromLatin1(NetTelegram);
    Log(QStringLiteral("Tx= ") + shown);
  }
  const QPointer<TSComProtocol> self(this);
  const quint64 serial = ServiceSerial();
  const int index = b->CurIndex;
  SendMessage(MainWindowHandle, WM_SEND_NET_TELEGRAM, 0, qintptr(0));
  // The main window may have answered inside its handler already.
  if (self && StillCurrent(b, serial) && b->CurIndex == index) TimeOutStart(taReplyTimeout, 'N');
}

void TSComProtocol::SendByte(quint8 byte, bool arm) { sendByte(byte, arm, false); }

void TSComProtocol::sendByte(quint8 byte, bool arm, bool secret) {
  if (!ComPort) return;
  if (ComPort->IsOpen()) {
    if (!ComPort->StillThere()) {
      portVanished();
      return;
    }
    const QPointer<TSComProtocol> self(this);
    ComPort->Write(QByteArray(1, char(byte)));
    if (!self || !ComPort) return;  // the port failed while writing
  }
  PostMessage(TerminalHandle, WM_TERMINAL_TX, byte, secret ? 1 : 0);
  LastSent = byte;
  m_lastSentSecret = secret;
  EchoSkip = HwEcho;
  if (arm) TimeOutStart(taReplyTimeout, char(byte));
}

void TSComProtocol::WriteByte(quint8 byte, bool secret) {
  if (ComPort && ComPort->IsOpen()) ComPort->Write(QByteArray(1, char(byte)));
  PostMessage(TerminalHandle, WM_TERMINAL_TX, byte, secret ? 1 : 0);
}

void TSComProtocol::ItemAnswered(quint8 value) {
  TXChgBytes* b = actService;
  if (!b) return;
  m_itemBound->stop();
  if (!b->Owner) {
    EndOfService();
    return;
  }
  ValueByte = value;
  // Windows see 'R' and 'W' with the full address, also for an item whose
  // own letter was a page letter.
  if (TXChgByte* item = b->Items(b->CurIndex)) {
    char letter = item->Cmd;
    quint16 address = item->Addr;
    SComDecodePage(letter, address);
    item->Cmd = letter;
    item->Addr = address;
  }
  b->StoreReply(value);
  // A buffer its window cancelled meanwhile gets no further item.
  if (b->CurIndex <= b->LastIndex && b->State == xsBusy)
    SendItem(true);
  else
    EndOfService();
}

// ---- time-outs --------------------------------------------------------------

void TSComProtocol::SetReplyWaitForTest(int ms) { g_replyWaitMs = ms > 0 ? ms : 0; }

void TSComProtocol::TimeOutStart(qint32 action, char ch) {
  ActionTimer->stop();
  if (InTelXchg) return;
  if (action == taDispatch) {
    if (!actService && !Settling()) {
      TBusProtocol::TimeOutStart(action, ch);
    } else {
      Action = action;
      ActionChar = ch;
    }
    return;
  }
  Action = action;
  ActionChar = ch;
  int interval = 0;
  switch (action) {
    case taReplyTimeout:
      interval = replyWait((NetMode && !Bluetooth) ? SComNetReplyTimeoutMs : SComReplyTimeoutMs);
      ByteRetries = 0;
      break;
    case taFollowUp:
      interval = FollowUpMs;
      break;
    case taNetTimeout:
      interval = SyncCharMs;
      break;
    case taResume:
      interval = ResumeQuietMs;
      break;
    default:
      return;
  }
  ActionTimer->start(interval);
}

void TSComProtocol::TimeOut() {
  if (InTelXchg) {
    ActionTimer->stop();
    return;
  }
  switch (Action) {
    case taReplyTimeout:
      replyTimedOut();
      return;
    case taNetTimeout:
      // The sync character only while an item is being resynchronised: after
      // a failure or removal the line stays quiet.
      if (actService && TxState == tsSync)
        SendByte(scSync, false);
      else
        ActionTimer->stop();
      return;
    case taResume:
      Resume();
      return;
    case taDispatch:
      ActionTimer->stop();
      Dispatch();
      if (!actService && XChgQueue && IsOpen()) TimeOutStart(taDispatch, ' ');
      return;
    default:
      ActionTimer->stop();
  }
}

void TSComProtocol::replyTimedOut() {
  if (!actService) {
    ActionTimer->stop();
    return;
  }
  if (Bluetooth || NetMode) {
    if (ByteRetries >= MaxFrameResends) {
      FailService();
      return;
    }
    const quint16 retries = quint16(ByteRetries + 1);
    Log(QStringLiteral("Repeat ") + QString::number(retries));
    SendItem(false);
    ByteRetries = retries;
    return;
  }
  if (ByteRetries > MaxByteRetries) {
    FailService();
    return;
  }
  ++ByteRetries;
  if (TxState >= tsCmd && TxState <= tsSync) {
    // The next repeat is timed from this byte's write, as the first reply
    // wait is: a slow write (the port's presence check) never shortens the
    // device's time to answer.
    const QPointer<TSComProtocol> self(this);
    const bool hadPort = ComPort != nullptr;
    sendByte(quint8(ActionChar), false, m_lastSentSecret);
    if (!self || (hadPort && !ComPort)) return;  // the port went; the buffer failed with it
    ActionTimer->start(ByteRepeatMs);
  } else {
    ActionTimer->start(IdleRepeatMs);
  }
}

void TSComProtocol::itemBoundPassed() {
  if (!actService || Bluetooth || NetMode || InTelXchg) return;
  Log(QStringLiteral("Item not finished in ") + QString::number(ItemBoundMs) + QStringLiteral(" ms"));
  FailService();
}

// ---- receiving --------------------------------------------------------------

void TSComProtocol::ReceiveChars() {
  if (!ComPort || InTelXchg) return;
  const QByteArray data = ComPort->ReadAll();
  const QPointer<TSComProtocol> self(this);
  for (const char c : data) {
    const quint8 b = quint8(c);
    PostMessage(TerminalHandle, WM_TERMINAL_RX, b, rxSecret() ? 1 : 0);
    ReceiveByte(b);
    if (!self) return;
  }
}

bool TSComProtocol::rxSecret() const {
  if (EchoSkip) return m_lastSentSecret;
  if (!actService || !m_secret) return false;
  return TxState == tsDat || (TxState == tsAck && !m_read);
}

void TSComProtocol::ReceiveByte(quint8 byte) {
  if (EchoSkip) {
    EchoSkip = false;
    return;
  }
  LastRx = byte;
  if (m_settling) {
    // The answer to the dropped item's last byte, or more of the device:
    // a dropped read goes on to its end; otherwise the line is quiet only
    // ResumeQuietMs after the last byte.
    if (m_finishing) {
      finishStep(byte);
      return;
    }
    m_quiet->start(ResumeQuietMs);
  }
  if (TxState >= tsCmd && TxState <= tsSync) {
    if (Handshake(byte)) ItemAnswered(ValueByte);
    return;
  }
  if (TxState == tsFree || TxState == tsFremd) {
    Listen(byte, TickCount());
    // Wireless and network transfers do not run on this line.
    if (actService && !Bluetooth && !NetMode) Suspend();
  }
}

void TSComProtocol::absorb(quint8 byte) {
  if (TxState != tsSync) {
    if (TxState > tsAck) return;
    TxState = tsSync;
  }
  if (byte == scReady) {
    TxState = tsFree;
  } else if (++SyncCount > MaxSyncBytes) {
    Suspend();
  }
}

bool TSComProtocol::Handshake(quint8 b) {
  if (!actService) {
    absorb(b);
    return false;
  }
  switch (TxState) {
    case tsCmd:
      if (b == m_sentLetter || (b == scWait && m_read)) {
        TxState = tsAdr;
        sendByte(m_itemAddr, true, false);
      } else if (b == scWait) {
        resynchronise();
      } else if (b == scRefused) {
        FailService();
      } else if (b == scOtherProtocol) {
        TxState = tsFremd;
        failOtherProtocol();
      } else {
        Suspend();
      }
      return false;

    case tsAdr:
      if (b == m_itemAddr) {
        TxState = tsDat;
        if (m_read)
          sendByte(m_itemAddr, true, false);
        else
          sendByte(ValueByte, true, m_secret);
      } else if (b == scWait && m_read) {
        sendByte(m_itemAddr, true, false);
      } else {
        resynchronise();
      }
      return false;

    case tsDat:
      TxState = tsAck;
      if (m_read) {
        ValueByte = b;
        sendByte(b, true, m_secret);
      } else if (b == ValueByte) {
        SyncCount = 0;
        sendByte(scAck, true, false);
      } else {
        ++NakCount;
        sendByte(scNak, true, false);
      }
      return false;

    case tsAck:
      if (m_read) {
        if (b == scAck) {
          SyncCount = 0;
          TxState = tsFree;
          return true;
        }
        if (b == scNak) {
          if (NakCount >= MaxRestarts) {
            FailService();
          } else {
            ++NakCount;
            TxState = tsCmd;
            sendByte(m_sentLetter, true, false);
          }
        } else {
          resynchronise();
        }
        return false;
      }
      if (LastSent == scAck) {
        TxState = tsFree;
        return true;
      }
      if (LastSent == scNak) {
        if (NakCount > MaxRestarts)
          FailService();
        else
          SendItem(false);
      } else {
        resynchronise();
      }
      return false;

    case tsSync:
      if (b == scReady) {
        if (!actService->Owner) return false;
        TxState = tsCmd;
        sendByte(m_sentLetter, true, false);
        return false;
      }
      if (++SyncCount > MaxSyncBytes) {
        Suspend();
        return false;
      }
      ++NakCount;
      if (NakCount < MaxSyncRepeats)
        TimeOutStart(taNetTimeout, char(scSync));
      else
        syncFailed();
      return false;

    default:
      return false;
  }
}

void TSComProtocol::resynchronise() {
  TxState = tsSync;
  TimeOutStart(taNetTimeout, char(scSync));
}

void TSComProtocol::syncFailed() {
  TXChgBytes* b = actService;
  if (!b) return;
  if (!b->Owner) {
    EndOfService();
    return;
  }
  PostMessage(b->Owner, WM_SCOM_SYNC_FAILED, 0, qintptr(0));
  // The device does not come back: instead of '#' for ever, the reply
  // time-out repeats it a few more times and then fails the buffer. Failing
  // at once would also fail an item that another master's traffic hit in the
  // middle of its handshake: five of its bytes come before the sixth
  // suspends the transfer.
  if (Action != taReplyTimeout || !ActionTimer->isActive()) TimeOutStart(taReplyTimeout, char(scSync));
}

void TSComProtocol::Suspend() {
  if (TxState != tsFremd && TxState != TermXchg) SavedState = TxState;
  TxState = tsFremd;
  TimeOutStart(taResume, 'F');
}

void TSComProtocol::Resume() {
  if (TxState != tsFremd && TxState != TermXchg) {
    ActionTimer->stop();
    return;
  }
  TxState = SavedState;
  const bool inHandshake = (SavedState >= tsCmd && SavedState <= tsAck) || SavedState == tsSync;
  if (inHandshake && actService && actService->Owner && !Bluetooth && !NetMode) {
    SendItem(false);
    return;
  }
  TxState = tsFree;
  ActionTimer->stop();
  if (!actService) TimeOutStart(taDispatch, ' ');
}

void TSComProtocol::Listen(quint8 b, qint64 tick) {
  switch (ListenState) {
    case 7:
      if (b == 'D' || b == 'S') {
        LsnCmd = b;
        ListenState = 0;
      } else if (b == scForeignSync) {
        SyncAvg = FirstSyncAvgMs;
        SyncTick = tick;
        ListenState = 9;
      }
      return;
    case 0:
      ListenState = b == LsnCmd ? 1 : 7;
      return;
    case 1:
      LsnAddr = b;
      ListenState = 2;
      return;
    case 2:
      ListenState = b == LsnAddr ? 3 : 7;
      return;
    case 3:
      LsnValue = b;
      ListenState = 4;
      return;
    case 4:
      if (LsnCmd == 'S') {
        ListenState = b == LsnValue ? 5 : 7;
      } else {
        LsnValue = b;
        ListenState = 5;
      }
      return;
    case 5:
      if (LsnCmd == 'S') {
        if (b == scAck) {
          LsnAck = b;
          PostMessage(QCoreApplication::instance(), WM_SCOM_FOREIGN_ACK, 0, qintptr(0));
        }
        ListenState = 7;
      } else {
        ListenState = 6;
      }
      return;
    case 6:
      if (LsnCmd == 'D' && b == scAck) {
        LsnAck = b;
        PostMessage(QCoreApplication::instance(), WM_SCOM_FOREIGN_ACK, 0, qintptr(0));
      }
      ListenState = 7;
      return;
    case 9:
      if (b != scForeignSync) {
        ListenState = 7;
        return;
      }
      SyncAvg = (tick - SyncTick + SyncAvg) / 2;
      SyncTick = tick;
      if (SyncAvg < FastSyncMs) SendMessage(QCoreApplication::instance(), WM_SCOM_FAST_SYNC, 0, qintptr(0));
      return;
    default:
      ListenState = 7;
  }
}

// ---- wireless ----------------------------------------------------------------

QString TSComProtocol::frameHex(const QByteArray& frame, int secretAt) const {
  if (secretAt < 0 || secretAt >= frame.size()) return BytesToHex(frame);
  return BytesToHex(frame.left(secretAt)) + QStringLiteral("** ") + BytesToHex(frame.mid(secretAt + 1));
}

void TSComProtocol::PollWireless() {
  if (!BTPort || !BTPort->connected()) {
    PollTimer->stop();
    return;
  }
  if (!Bluetooth || InTelXchg) return;
  if (!BTPort->StillThere()) {
    btVanished();
    return;
  }
  QByteArray data;
  const quint16 rc = BTPort->Read(data);
  if (rc == TBTPort::btReadFailed) {
    btVanished();
    return;
  }
  if (rc != TBTPort::btOk) return;
  RxFrame.append(data);

  // Frames: 0xFF, type, N, then N bytes; several may come in one read.
  const QPointer<TSComProtocol> self(this);
  while (self && Bluetooth && !InTelXchg) {
    const qsizetype start = RxFrame.indexOf(char(0xFF));
    if (start < 0) {
      RxFrame.clear();
      return;
    }
    if (start > 0) RxFrame.remove(0, start);
    if (RxFrame.size() <= 3) return;
    const int length = quint8(RxFrame[2]) + 3;
    if (RxFrame.size() < length) return;
    const QByteArray frame = RxFrame.left(length);
    RxFrame.remove(0, length);
    handleFrame(frame);
  }
}

void TSComProtocol::handleFrame(const QByteArray& frame) {
  const quint8 type = quint8(frame[1]);
  const bool withId = type >= 2 && type <= 4;
  const int statusAt = withId ? 5 : (type <= 1 ? 3 : -1);
  const bool valueFollows = type == 0 || type == 2 || type == 3;
  const int valueAt = statusAt + 1;
  if (statusAt < 0 || statusAt >= frame.size() || (valueFollows && valueAt >= frame.size())) {
    Log(QStringLiteral("Rx= ") + BytesToHex(frame) + QStringLiteral("- not a reply frame"));
    return;
  }
  TXChgBytes* b = actService;
  Log(QStringLiteral("Rx= ") + frameHex(frame, valueFollows && m_secret && b ? valueAt : -1));
  if (!b) return;
  const quint16 id = withId ? quint16((quint8(frame[3]) << 8) | quint8(frame[4])) : 0;
  if (id != b->MsgId) return;  // the answer to another frame
  const quint8 status = quint8(frame[statusAt]);
  if (status == 0) {
    if (valueFollows) ValueByte = quint8(frame[valueAt]);
    if (!b->Owner) {
      EndOfService();
      return;
    }
    ActionTimer->stop();
    ItemAnswered(ValueByte);
    return;
  }
  Log(SComAdapterStatusText(status));
  ++BTErrors;
  if (BTErrors < MaxAdapterErrors) {
    if (m_itemLetter == 'S' && m_itemAddr == 0)
      EndOfService();
    else
      SendItem(false);
  } else if (status == AdapterStatusOtherProtocol) {
    failOtherProtocol();
  } else {
    FailService();
  }
}

// ---- blocking exchange ---------------------------------------------------------

bool TSComProtocol::wiredLineUp() const { return ComPort && ComPort->IsOpen(); }

qint32 TSComProtocol::TelXchg(char cmd, quint16 addr, TXChgBytes* buffer, quint8 value) {
  if (InTelXchg) return -1;
  // The network link has no blocking exchange; a closed port has no answer.
  if (!IsOpen() || (NetMode && !Bluetooth)) return -1;
  char letter = cmd;
  quint16 address = addr;
  if ((letter == 'X' || letter == 'Y') && address > 255) address &= 0xFF;
  SComEncodePage(letter, address);
  const bool secret = IsPinCellCoded(letter, quint8(address));

  const QPointer<TSComProtocol> self(this);
  // A handshake in the middle may still have a byte of the device on the way.
  const bool lineBusy = actService != nullptr || TxState != tsFree;
  InTelXchg = true;
  // The exchange lets the line settle itself (lineBusy).
  endSettling();
  ActionTimer->stop();
  m_itemBound->stop();
  PollTimer->stop();
  TxState = tsFree;
  EchoSkip = false;
  if (ComPort)
    ComPort->OnReceive = [this] {
      if (m_wake) m_wake->quit();
    };

  // The buffer in transfer goes back to the head of the queue; its item
  // starts again afterwards.
  TXChgBytes* interrupted = actService;
  if (interrupted && interrupted != buffer) {
    SetCurrent(nullptr);
    interrupted->State = xsQueued;
    interrupted->CurIndex = interrupted->CurIndex - 1;
    interrupted->Next = XChgQueue;
    XChgQueue = interrupted;
  }
  QPointer<TXChgBytes> given(buffer);
  if (buffer) {
    UnlinkFromQueue(buffer);
    buffer->State = xsBusy;
    buffer->CurIndex = 0;
    SetCurrent(buffer);
  } else {
    SetCurrent(nullptr);
  }
  const quint64 serial = ServiceSerial();

  qint32 answer = Bluetooth ? telXchgWireless(letter, quint8(address), value, secret)
                            : telXchgWired(letter, quint8(address), value, secret, lineBusy);
  if (!self) return -1;

  if (ComPort) ComPort->OnReceive = [this] { ReceiveChars(); };
  if (answer < 0 || answer > 255) answer = -1;
  // A buffer its window removed or freed meanwhile gets nothing.
  if (given && StillCurrent(given, serial)) {
    given->State = xsIdle;
    SetCurrent(nullptr);
    if (answer >= 0) {
      if (TXChgByte* item = given->Items(0)) {
        item->Value = quint8(answer);
        PostMessage(given->Wnd, WM_XCHG_ITEM_DONE, 0, given.data());
      }
    }
  }
  TxState = tsFree;
  InTelXchg = false;
  if (Bluetooth && IsOpen()) PollTimer->start();
  // The interrupted and the waiting buffers go on.
  if (!actService) TimeOutStart(taDispatch, ' ');
  return answer;
}

qint32 TSComProtocol::ReadByteBlocking(bool secret) {
  const QPointer<TSComProtocol> self(this);
  const int need = HwEcho ? 2 : 1;
  QElapsedTimer clock;
  clock.start();
  while (wiredLineUp() && ComPort->InCount() < need) {
    const qint64 left = replyWait(ReadBlockingMs) - clock.elapsed();
    if (left <= 0) break;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(int(left));
    m_wake = &loop;
    loop.exec();
    if (!self) return -2;
    m_wake = nullptr;
  }
  qint32 answer = -2;
  if (wiredLineUp()) {
    const QByteArray data = ComPort->ReadAll();
    if (data.size() >= need) answer = quint8(data[need - 1]);
  }
  PostMessage(TerminalHandle, WM_TERMINAL_RX, answer, secret ? 1 : 0);
  return answer;
}

void TSComProtocol::settleLine() {
  if (!wiredLineUp()) return;
  ComPort->ReadAll();
  // Three byte times without a byte (at least 20 ms), 250 ms at most.
  const qint64 quietMs = std::max<qint64>(20, 30000 / std::max<quint32>(Baudrate, 1));
  const QPointer<TSComProtocol> self(this);
  QElapsedTimer total;
  total.start();
  QElapsedTimer quiet;
  quiet.start();
  while (total.elapsed() < SettleMaxMs && quiet.elapsed() < quietMs) {
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(int(quietMs - quiet.elapsed()) + 1);
    m_wake = &loop;
    loop.exec();
    if (!self) return;
    m_wake = nullptr;
    if (!wiredLineUp()) return;
    if (ComPort->InCount() > 0) {
      ComPort->ReadAll();
      quiet.restart();
    }
  }
}

qint32 TSComProtocol::telXchgWired(char letter, quint8 address, quint8 value, bool secret, bool lineBusy) {
  const QPointer<TSComProtocol> self(this);
  const bool read = SComIsReadLetter(letter);
  const bool adapterCommand = letter == ':';
  const quint8 cmdByte = quint8(letter);
  qint32 answer = -1;
  int c = 0;
  int restarts = 0;
  // The exchange keeps the caller waiting: it ends within the same bound as a
  // queued item.
  QElapsedTimer clock;
  clock.start();
  Log(QStringLiteral("TelXchg Tx start ") + QChar::fromLatin1(letter));

  auto readByte = [&](bool s) { return ReadByteBlocking(s); };
  // Leftovers of an interrupted handshake would be taken for the answer to
  // the first byte, and every answer after it would be one behind.
  if (lineBusy)
    settleLine();
  else if (wiredLineUp())
    ComPort->ReadAll();
  if (!self) return -1;
  TxState = tsFree;
  while (TxState != tsReady && TxState != tsFremd && TxState != tsError) {
    if (!self) return -1;
    if (!wiredLineUp() || clock.elapsed() > ItemBoundMs) {
      TxState = tsError;
      break;
    }
    switch (TxState) {
      case tsFree:
        if (!adapterCommand) {
          for (int i = 0; i < TelSyncTries; ++i) {
            WriteByte(scSync);
            const qint32 r = readByte(false);
            if (!self) return -1;
            if (r == scReady) break;
          }
          WriteByte(cmdByte);
        }
        TxState = tsCmd;
        break;

      case tsCmd:
        if (!adapterCommand) {
          const qint32 r = readByte(false);
          if (!self) return -1;
          if (r != cmdByte) {
            TxState = r == scOtherProtocol ? tsFremd : tsSync;
            break;
          }
        }
        WriteByte(address);
        TxState = tsAdr;
        break;

      case tsAdr: {
        const qint32 r = readByte(false);
        if (!self) return -1;
        if (!adapterCommand) {
          if (r == address) {
            if (read)
              WriteByte(address);
            else
              WriteByte(value, secret);
            TxState = tsDat;
          } else {
            TxState = tsSync;
          }
        } else if (address != scSync) {
          answer = r;
          TxState = tsReady;
        } else if (r == scReady) {
          TxState = tsReady;
        } else if (++c > TelMaxSyncs) {
          TxState = tsError;
        } else {
          TxState = tsCmd;
        }
        break;
      }

      case tsDat: {
        const qint32 r = readByte(secret);
        if (!self) return -1;
        if (r < 0) {
          TxState = tsSync;  // nothing came: there is nothing to echo or acknowledge
          break;
        }
        answer = r;
        if (read)
          WriteByte(quint8(r), secret);
        else
          WriteByte(r == value ? scAck : scNak);
        TxState = tsAck;
        break;
      }

      case tsAck: {
        const qint32 r = readByte(secret && !read);
        if (!self) return -1;
        if (read) {
          TxState = r == scAck ? tsReady : tsSync;
        } else if (r == value || (letter == 'S' && address == 0 && value == 0 && r >= 0)) {
          // The device holds the value: that is the answer of a write.
          answer = value;
          TxState = tsReady;
        } else {
          TxState = tsSync;
        }
        break;
      }

      case tsSync: {
        WriteByte(scSync);
        ++c;
        const qint32 r = readByte(false);
        if (!self) return -1;
        if (r == scReady) {
          if (++restarts > MaxRestarts) {
            TxState = tsError;
            break;
          }
          WriteByte(cmdByte);
          c = 0;
          TxState = tsCmd;
        } else if (c > TelMaxSyncs) {
          TxState = tsError;
        }
        break;
      }

      default:
        TxState = tsError;
    }
  }
  return TxState == tsReady ? answer : -1;
}

qint32 TSComProtocol::telXchgWireless(char letter, quint8 address, quint8 value, bool secret) {
  const QPointer<TSComProtocol> self(this);
  const bool read = SComIsReadLetter(letter);
  RxFrame.clear();
  const quint16 id = quint16(QRandomGenerator::global()->bounded(0x10000));
  m_telMsgId = id;
  QByteArray frame(1, char(0xFF));
  int secretAt = -1;
  quint8 type = 0;
  if (letter == ':') {
    type = 2;
    frame.append(char(2)).append(char(3)).append(char(id >> 8)).append(char(id & 0xFF)).append(char(address));
  } else if (AdapterVersion > 1) {
    if (actService) actService->MsgId = id;
    type = read ? 3 : 4;
    frame.append(char(type)).append(char(read ? 4 : 5)).append(char(id >> 8)).append(char(id & 0xFF));
    frame.append(letter).append(char(address));
  } else {
    m_telMsgId = 0;
    if (actService) actService->MsgId = 0;
    type = read ? 0 : 1;
    frame.append(char(type)).append(char(read ? 2 : 3)).append(letter).append(char(address));
  }
  if (letter != ':' && !read) {
    if (secret) secretAt = int(frame.size());
    frame.append(char(value));
  }
  TxFrame = frame;
  if (!BTPort || !BTPort->connected()) return -1;

  DelayMs(AdapterSettleMs);
  if (!self || !BTPort || !BTPort->connected()) return -1;
  BTPort->Purge();
  if (BTPort->Write(frame) != TBTPort::btOk) return -1;
  BTErrors = 0;
  Log(QStringLiteral("TelXchg Tx= ") + frameHex(frame, secretAt));
  DelayMs(AdapterAnswerMs);
  if (!self || !BTPort || !BTPort->connected()) return -1;
  QByteArray data;
  if (BTPort->Read(data) == TBTPort::btOk) RxFrame.append(data);
  if (RxFrame.size() > 2 && RxFrame.size() < quint8(RxFrame[2]) + 3) {
    DelayMs(AdapterRestMs);
    if (!self || !BTPort || !BTPort->connected()) return -1;
    if (BTPort->Read(data) == TBTPort::btOk) RxFrame.append(data);
  }

  const bool withId = type >= 2;
  const int statusAt = withId ? 5 : 3;
  const bool valueFollows = type == 0 || type == 2 || type == 3;
  Log(QStringLiteral("TelXchg Rx= ") + frameHex(RxFrame, valueFollows && secret ? statusAt + 1 : -1));
  qint32 answer = -1;
  const QByteArray rx = RxFrame;
  RxFrame.clear();
  if (rx.size() < 4 || rx.size() <= quint8(rx[2]) + 2) return -1;
  if (quint8(rx[0]) != 0xFF || quint8(rx[1]) != type) return -1;
  if (rx.size() <= statusAt + (valueFollows ? 1 : 0)) return -1;
  if (withId && quint16((quint8(rx[3]) << 8) | quint8(rx[4])) != id) return -1;
  if (quint8(rx[statusAt]) != 0) {
    Log(SComAdapterStatusText(quint8(rx[statusAt])));
    return -1;
  }
  // A write the adapter confirmed answers the value written.
  answer = valueFollows ? quint8(rx[statusAt + 1]) : value;
  return answer;
}
