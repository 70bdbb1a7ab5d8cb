/*
 * Carries memory reads, memory writes and raw telegrams over eBus through a loaded library, one
 * exchange buffer at a time. StartService takes a buffer, and pack turns its items into runs of
 * one telegram for one device. Reads block inside the library, so SendRun loops until the last
 * item. A write returns after sending; the device's 50/02 telegram comes back through the
 * callback, dataArrived and ackArrived, and Dispatch then sends the next run. Payload, RunLink and
 * m_runItems describe the run in flight and must stay unchanged until it is answered or given up.
 */
#include "bus/protebus.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "bus/ebus_dyn.h"
#include "bus/ebusstpdlg.h"
#include "bus/portmap.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/sinks.h"
#include "core/ticks.h"


namespace {

constexpr int AckTimeoutMs = 5000;
constexpr int IdleTickMs = 1000;
constexpr int BadStatusPauseMs = 700;
constexpr char IdleTickChar = char(100);

constexpr quint8 ServiceMemory = 0x50;
constexpr quint8 MemoryRead = 0x00;
constexpr quint8 MemoryWrite = 0x01;
constexpr quint8 WriteAcknowledge = 0x02;
constexpr quint8 PageChangeRead = 0x06;
constexpr quint8 PageChangeWrite = 0x05;
// The raw request that may be answered without data.
constexpr quint8 EmptyAnswerPB = 0x09;
constexpr quint8 EmptyAnswerSB = 0x03;

// 0 means that AckTimeoutMs applies; a value above 0 replaces it in TimeOutStart.
int g_ackTimeoutMs = 0;

// Callbacks are matched against this list by handle, so a protocol destroyed while a callback was
// still queued is not found instead of being used.
QList<TeBusProtocol*>& liveEBusProtocols() {
  static QList<TeBusProtocol*> list;
  return list;
}

// The result is the low half of a read command byte; pack counts further cells in the high half. 0
// marks a letter that cannot be read, and pack passes such an item over.
int ReadCode(char letter) {
  switch (letter) {
    case 'D':
      return 1;
    case 'R':
      return 2;
    case 'X':
      return 3;
    case 'G':
      return 4;
    case 'C':
      return 5;
    default:
      return 0;
  }
}

int WriteCode(char letter) {
  switch (letter) {
    case 'S':
      return 1;
    case 'W':
      return 2;
    case 'Y':
      return 3;
    case 'P':
      return 4;
    case 'Z':
      // 5 is left out on purpose: in a write telegram the byte 0x05 is the page change
      // (PageChangeWrite).
      return 6;
    default:
      return 0;
  }
}

// Items tied to no device go to the device of a fresh bus-address record.
const TBusAddrPtr& DefaultLink() {
  static const TBusAddrPtr link = std::make_shared<TBusAddr>();
  return link;
}

const TBusAddr& AddrOf(const TBusAddrPtr& link) { return link ? *link : *DefaultLink(); }

// Both addresses must agree, because reads go to Bytes[2] and writes to Bytes[1] of the link. Two
// different link objects with equal addresses may share a telegram, and a null link counts as the
// default device.
bool SameDevice(const TBusAddrPtr& a, const TBusAddrPtr& b) {
  const TBusAddr& x = AddrOf(a);
  const TBusAddr& y = AddrOf(b);
  return x.Bytes[1] == y.Bytes[1] && x.Bytes[2] == y.Bytes[2];
}

void Status(const QString& text) { StatusSink().SetStatusText(text); }

const uint8_t* BytePointerOf(const QByteArray& bytes) {
  return reinterpret_cast<const uint8_t*>(bytes.constData());
}

}  // namespace

extern "C" void EBUS_CALL eBusDataCallback(int32_t handle, int32_t source, int32_t length) {
  Q_UNUSED(source);
  Q_UNUSED(length);
  // The library's thread: only hand the handle over. The telegram is fetched
  // in the user-interface thread, which owns every buffer and the protocol.
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application object there is no event loop to hand the telegram to, so it is
  // dropped.
  if (!app) return;
  QMetaObject::invokeMethod(
      app, [handle] { TeBusProtocol::DeliverCallback(handle); }, Qt::QueuedConnection);
}

TeBusProtocol::TeBusProtocol(QObject* owner) : TBusProtocol(QStringLiteral("eBus"), owner) {
  liveEBusProtocols().append(this);
}

TeBusProtocol::~TeBusProtocol() {
  TeBusProtocol::Close();
  liveEBusProtocols().removeAll(this);
}

void TeBusProtocol::SetAckTimeoutForTest(int ms) { g_ackTimeoutMs = ms > 0 ? ms : 0; }

// ---- connection ---------------------------------------------------------------

int TeBusProtocol::repeatCount() const {
  // Reads the setting at the time of the call, so a changed count acts on raw requests at once.
  // The memory telegrams use RepeatLimit, which is set only when a handle is allocated.
  const int n = eBusSettings.RepeatCount;
  return n >= 1 && n <= MaxRepeatCount ? n : RepeatLimit;
}

namespace {

// Also corrects the stored setting: a count of 0, for example, becomes DefaultRepeatCount in
// eBusSettings and in the limit. A limit below 1 would let the send loops end without a single
// attempt.
void ClampRepeatCount(qint32& limit) {
  if (eBusSettings.RepeatCount < 1 || eBusSettings.RepeatCount > TeBusProtocol::MaxRepeatCount)
    eBusSettings.RepeatCount = TeBusProtocol::DefaultRepeatCount;
  limit = eBusSettings.RepeatCount;
}

}  // namespace

bool TeBusProtocol::Open() {
  if (IsOpen()) return true;
  // Must come first: the library functions called below can be used only once it is loaded.
  if (!eBusLoadLibrary()) return false;
  if (eBUS_CheckConnection()) {
    // With this library an existing connection is always one this program
    // made from eBusSettings: the settings stay as they are.
    Reconnect(true);
  } else {
    const quint8 port = quint8(eBusSettings.Port);
    switch (eBusSettings.ConnectionType) {
      case 0:
        eBUS_ConnectVxD(port);
        break;
      case 1:
        eBUS_ConnectAdapter(port);
        break;
      default:
        eBUSConnect();
        break;
    }
    PCAddress = quint8(eBusSettings.PCAddress);
    Handle = eBusAllocHandle(PCAddress, &eBusDataCallback);
    ClampRepeatCount(RepeatLimit);
  }
  if (!eBusLibraryLoaded()) return IsOpen();  // a message box of Reconnect let anything happen
  if (!IsOpen()) {
    // No handle on the connection (a PC address that is no master address,
    // for one): the library does not stay connected behind a closed
    // protocol, or the next Open would take that connection for its own.
    if (eBUS_CheckConnection()) eBUS_Disconnect();
    ConnKind = 0;
    return false;
  }
  ConnKind = eBUS_GetConnectionType();

  // The stop counter is written only when it is one the adapter takes.
  const qint32 stopCounter = eBusSettings.StopCounter;
  if (IsOpen() && eBusStopCounterSupported && stopCounter >= 1 && stopCounter <= MaxStopCounter &&
      eBUS_SetAdapterConfigMode(-1)) {
    // A refused value is tried once more, and a second refusal does not make Open fail.
    // Configuration mode was entered by the last condition above, so it is left again here
    // whatever the outcome.
    if (!eBUS_SetAdapterStopCounter(stopCounter)) eBUS_SetAdapterStopCounter(stopCounter);
    eBUS_SetAdapterConfigMode(0);
  }
  return IsOpen();
}

void TeBusProtocol::Reconnect(bool flag) {
  if (IsOpen()) {
    // If the disconnect is refused, Handle is kept. Close then answers false and leaves the
    // library loaded, since it is still in use.
    if (eBUS_Disconnect && !eBUS_Disconnect()) {
      ShowMessage(QStringLiteral("funktion \"eBUS_DisConnect\" war erfolglos ???"));
      return;
    }
    if (eBusFreeHandle) eBusFreeHandle(Handle);
    Handle = 0;
  }
  if (!flag || !eBusAllocHandle) return;
  PCAddress = quint8(eBusSettings.PCAddress);
  Handle = eBusAllocHandle(PCAddress, &eBusDataCallback);
  if (Handle != 0 && eBusGetLastError() != 0) {
    // Handle is cleared before the message box appears, so that nothing running meanwhile takes
    // the refused handle for an open connection.
    const TeBusHandle refused = Handle;
    Handle = 0;
    eBusFreeHandle(refused);
    ShowMessage(QStringLiteral("Connecting error!"));
  }
  ClampRepeatCount(RepeatLimit);
}

bool TeBusProtocol::Close() {
  TBusProtocol::Close();
  // The run state and the timer are cleared before the connection goes, so no pending
  // acknowledgement or timeout can resend a write on a closed port.
  resetRunState();
  ActionTimer->stop();
  Reconnect(false);
  // The library stays while a handle is held that it refused to give back.
  if (!IsOpen() && eBusLibraryLoaded()) eBusFreeLibrary();
  return !IsOpen();
}

QString TeBusProtocol::GetPortName() const { return IsOpen() ? ComPortName(eBusSettings.Port) : QString(); }

void TeBusProtocol::run() { Dispatch(); }

QString TeBusProtocol::GetStatusText() const {
  if (!IsOpen()) return QStringLiteral("eBus - Offline");
  // The address is shown as two hex digits: 5 gives "eBus (Adr=$05)".
  return QStringLiteral("eBus (Adr=$") +
         QString::number(quint32(eBusSettings.PCAddress), 16).toUpper().rightJustified(2, QLatin1Char('0')) +
         QLatin1Char(')');
}

QString TeBusProtocol::GetTimerText() const {
  if (ActionTimer->isActive()) return QStringLiteral("eingeplant: Action=") + QString::number(Action);
  return QStringLiteral("Timer nicht eingeplant !! (Action=") + QString::number(Action) + QLatin1Char(')');
}

void TeBusProtocol::ShowSetup() {
  TeBusStpDlg dialog(this, qobject_cast<QWidget*>(Owner));
  dialog.exec();
}

void TeBusProtocol::ShowSetupLevel(int level) {
  TeBusStpDlg dialog(this, qobject_cast<QWidget*>(Owner));
  dialog.ApplyLevel(level);
  dialog.exec();
}

// ---- the queue ------------------------------------------------------------------

void TeBusProtocol::resetRunState() {
  // RunIndex and Payload are not touched here: StartService and TelXchg set RunIndex themselves,
  // and pack empties Payload before filling it.
  m_runItems.clear();
  m_badAnswers = 0;
  m_ackTimeouts = 0;
  m_ackPending = false;
}

void TeBusProtocol::Dispatch() {
  if (LibBusy) return;
  TXChgBytes* b = actService;
  // Continues a write whose last run was acknowledged. While items 0 to 3 wait for their answer,
  // CurIndex is 0 and RunIndex 3; ackArrived moves CurIndex to 4, and only then is the next run
  // due. After the last run SendRun finds nothing to pack and ends the buffer.
  if (b && b->State == xsBusy && !b->IsRead && !b->IsRaw && !m_ackPending && b->CurIndex > RunIndex) {
    SendRun();
    if (!actService) TimeOutStart(taFollowUp, IdleTickChar);
    return;
  }
  TBusProtocol::Dispatch();
}

void TeBusProtocol::StartService() {
  TBusProtocol::StartService();
  TXChgBytes* b = actService;
  if (!b) return;
  resetRunState();
  // pack begins at RunIndex + 1, so this makes FirstIndex the first item of the first run.
  // CurIndex is raised to the same item, because a waiting buffer stands one before it.
  RunIndex = b->FirstIndex - 1;
  b->CurIndex += 1;
  if (b->IsRaw)
    SendRaw();
  else
    SendRun();
  if (!actService) TimeOutStart(taFollowUp, IdleTickChar);
}

// Replaces whatever was planned before. An action other than the two below is only recorded and
// leaves the timer stopped.
void TeBusProtocol::TimeOutStart(qint32 action, char ch) {
  ActionTimer->stop();
  Action = action;
  ActionChar = ch;
  if (action == taReplyTimeout)
    ActionTimer->start(g_ackTimeoutMs > 0 ? g_ackTimeoutMs : AckTimeoutMs);
  else if (action == taFollowUp)
    ActionTimer->start(IdleTickMs);
}

void TeBusProtocol::TimeOut() {
  if (Action != taReplyTimeout) {
    TBusProtocol::TimeOut();
    return;
  }
  Log(QStringLiteral("auf 50/01 nicht mit 50/02 geantwortet"));
  TXChgBytes* b = actService;
  if (!b || !m_ackPending) {
    ActionTimer->stop();
    return;
  }
  // A write of RAM cell 0 with 0 is never acknowledged: it ends done.
  const TXChgByte* first = b->Items(0);
  if (first && first->Cmd == xcWriteRam && first->Addr == 0 && first->Value == 0) {
    EndOfService();
    return;
  }
  // Counts the waits for one run. With a RepeatLimit of 3 the write is sent again after the first
  // and second timeout, and the third fails the buffer.
  if (++m_ackTimeouts >= RepeatLimit) {
    ActionTimer->stop();
    Status(QStringLiteral("TimeOut"));
    FailService();
    return;
  }
  if (b->IsRead) return;
  // Sends the same Payload to the same RunLink again; nothing is repacked, so the CRC byte already
  // in front stays valid.
  SendWrite();
}

void TeBusProtocol::RemoveService(TXChgBytes* buffer) {
  if (buffer && buffer == actService) {
    // Cleared before the buffer leaves, so that a late acknowledgement is not credited to the
    // buffer that follows.
    m_ackPending = false;
    if (Action == taReplyTimeout) ActionTimer->stop();
  }
  TBusProtocol::RemoveService(buffer);
}

void TeBusProtocol::EndOfService() {
  m_ackPending = false;
  TBusProtocol::EndOfService();
  TimeOutStart(taFollowUp, IdleTickChar);
}

void TeBusProtocol::FailService() {
  m_ackPending = false;
  if (Action == taReplyTimeout) ActionTimer->stop();
  TBusProtocol::FailService();
}

void TeBusProtocol::CurrentBufferDestroyed() {
  m_ackPending = false;
  TBusProtocol::CurrentBufferDestroyed();
}

// ---- packing ---------------------------------------------------------------------

quint8 TeBusProtocol::PayloadCrc(const QByteArray& data) {
  // An MSB-first shift register: each data bit enters at the bottom, and 0x5C is mixed in whenever
  // a 1 falls out at the top. The bytes 01 00 give 0x5C, because the 1 reaches the top after seven
  // shifts and falls out on the eighth. Empty data gives 0.
  quint8 r = 0;
  for (char c : data) {
    const quint8 byte = quint8(c);
    for (int bit = 7; bit >= 0; --bit) {
      const bool out = r & 0x80;
      r = quint8((r << 1) | ((byte >> bit) & 1));
      if (out) r ^= 0x5C;
    }
  }
  return r;
}

void TeBusProtocol::AppendCrc() {
  // The CRC stands in front of the data it covers: 01 00 becomes 5C 01 00. Call this exactly once
  // after each pack; a second call would add another byte.
  Payload.prepend(char(PayloadCrc(Payload)));
  PayloadLen = qint32(Payload.size());
}

void TeBusProtocol::PackRead(const TXChgBytes& buffer, int last) { pack(buffer, last, true); }

void TeBusProtocol::PackWrite(const TXChgBytes& buffer, int last) { pack(buffer, last, false); }

// Builds one telegram from the items after RunIndex and moves RunIndex to the last item dealt
// with. A command byte holds the letter's code in its low half and the number of further
// consecutive cells in its high half: reading 'D' at 0x10, 0x11 and 0x12 gives 21 10. An empty
// Payload afterwards means that no item was left to send.
void TeBusProtocol::pack(const TXChgBytes& buffer, int last, bool read) {
  Payload.clear();
  PayloadLen = 0;
  m_runItems.clear();
  RunLink.reset();
  last = std::min(last, buffer.Count() - 1);

  int page = 0;           // the device starts every telegram on page 0
  int command = -1;       // position of the command byte in Payload
  char letter = 0;        // letter of that command
  int previousAddr = -1;  // address of the item packed last
  // Bounds the count in the high half of the command byte: 0xE1 is the highest 'D' command, 15
  // cells, and 0xD1 the highest 'S' command, 14 cells. The telegram length limits below may end a
  // run sooner.
  const int commandEnd = read ? 0xF0 : 0xE0;
  int i = std::max(RunIndex + 1, 0);
  for (; i <= last; ++i) {
    const TXChgByte* item = buffer.Items(i);
    const int code = item ? (read ? ReadCode(item->Cmd) : WriteCode(item->Cmd)) : 0;
    if (code == 0) continue;
    // One telegram has one destination, so an item for another device starts the next run.
    if (!m_runItems.empty() && !SameDevice(item->Link, RunLink)) break;

    const int itemPage = item->Addr >> 8;
    const int n = int(Payload.size());
    // Only a direct successor joins: a repeated address or a gap needs a command of its own, and
    // the step from 0x00FF to 0x0100 needs a page change first.
    const bool joins = command >= 0 && item->Cmd == letter && item->Addr == previousAddr + 1 &&
                       itemPage == page && quint8(Payload[command]) + 0x10 < commandEnd;
    const bool pageChange = itemPage != page;
    if (read) {
      // The request bytes and the answer bytes, one for each item, count together against
      // ReadLimit.
      if (n + int(m_runItems.size()) + 2 >= ReadLimit) break;
    } else if (joins) {
      if (n > WriteLimit - 1) break;
    } else {
      // In a write the page can change only at the start, and a second command fits only behind a
      // single three-byte write. 'S' 0x10=5 and 'S' 0x20=6 travel together as 01 10 05 01 20 06; a
      // third separate cell waits for the next run.
      if (pageChange && n > 1) break;
      if (n + (pageChange ? 2 : 0) > 3) break;
    }

    if (joins) {
      Payload[command] = char(quint8(Payload[command]) + 0x10);
    } else {
      // Reading 'X' at 0x0123 gives 06 01 03 23: the page change, the page, then the command and
      // the low address byte.
      if (pageChange) {
        Payload.append(char(read ? PageChangeRead : PageChangeWrite));
        Payload.append(char(itemPage));
        page = itemPage;
      }
      command = int(Payload.size());
      letter = item->Cmd;
      Payload.append(char(code));
      Payload.append(char(item->Addr & 0xFF));
    }
    if (!read) Payload.append(char(item->Value));
    if (m_runItems.empty()) RunLink = item->Link ? item->Link : DefaultLink();
    // Remembers the buffer index of each packed item, since passed-over letters leave gaps and
    // answer positions alone would not identify the items.
    m_runItems.push_back(i);
    previousAddr = item->Addr;
  }
  // Letters passed over before the stop belong to this run.
  RunIndex = std::max(RunIndex, i - 1);
  PayloadLen = qint32(Payload.size());
}

TeBusReadAnswer TeBusProtocol::CheckReadAnswer(const quint8* answer, int length, int itemCount) {
  // A valid answer is a zero status byte and one byte per item, so three items need a length of 4.
  // The status is tested first, because an error answer may have any length; an empty answer
  // counts as a wrong length.
  if (length >= 1 && answer[0] != 0) return TeBusReadAnswer::BadStatus;
  if (length != itemCount + 1) return TeBusReadAnswer::WrongLength;
  return TeBusReadAnswer::Valid;
}

// ---- sending ---------------------------------------------------------------------

void TeBusProtocol::SendRun() {
  TXChgBytes* b = actService;
  if (!b) return;
  // The serial number tells this service from a later one that uses the same buffer, so
  // StillCurrent is asked after each call that may let other code run.
  const quint64 serial = ServiceSerial();
  for (;;) {
    if (!IsOpen()) {
      ShowMessage(QStringLiteral("No address initialized!"));
      if (StillCurrent(b, serial)) FailService();
      return;
    }
    if (b->IsRead)
      PackRead(*b, b->LastIndex);
    else
      PackWrite(*b, b->LastIndex);
    if (Payload.isEmpty()) {
      EndOfService();
      return;
    }
    AppendCrc();
    if (!TerminalHandle || !Logging()) {
      SendMessage(TerminalHandle, WM_TERMINAL_TX, qintptr(PayloadLen), qintptr(0));
      if (!StillCurrent(b, serial)) return;
    }
    if (!b->IsRead) {
      SendWrite();
      return;
    }
    if (!readRun(b, serial)) return;
    if (RunIndex >= b->LastIndex) {
      EndOfService();
      return;
    }
  }
}

bool TeBusProtocol::readRun(TXChgBytes* b, quint64 serial) {
  const int itemCount = int(m_runItems.size());
  // Attempts count only sends that the library reports as failed. An answer that arrives but is
  // wrong leaves the loop and is counted in m_badAnswers across calls.
  for (int attempt = 1; attempt <= RepeatLimit; ++attempt) {
    if (!StillCurrent(b, serial)) return false;
    if (!IsOpen() || !eBusSendDataMasterToSlave) break;
    const QString text = QStringLiteral("SendMasterToSlave") + QString(attempt, QLatin1Char('.'));
    Status(text);
    quint8 answer[AnswerSize] = {};
    int32_t length = 0;
    // While this is set, Dispatch does nothing and TelXchg refuses, so neither starts another
    // library call inside this one.
    LibBusy = true;
    const bool ok = eBusSendDataMasterToSlave(Handle, AddrOf(RunLink).Bytes[2], ServiceMemory, MemoryRead,
                                              BytePointerOf(Payload), PayloadLen, answer, &length);
    LibBusy = false;
    if (!StillCurrent(b, serial)) return false;
    if (!ok) continue;

    ErrorCount = std::max(0, ErrorCount - 1);
    length = std::clamp<int32_t>(length, 0, AnswerSize);
    Status(text + QStringLiteral("-> L= ") + QString::number(length));
    SendMessage(TerminalHandle, WM_TERMINAL_RX, qintptr(length), qintptr(0));
    if (!StillCurrent(b, serial)) return false;

    const TeBusReadAnswer verdict = CheckReadAnswer(answer, length, itemCount);
    if (verdict != TeBusReadAnswer::Valid) {
      // The same run again; a device that keeps answering wrongly fails the
      // buffer instead of holding the program in this loop.
      if (++m_badAnswers >= RepeatLimit) {
        FailService();
        return false;
      }
      if (verdict == TeBusReadAnswer::BadStatus) {
        DelayMs(BadStatusPauseMs);
        if (!StillCurrent(b, serial) || !IsOpen()) return false;
      }
      // CurIndex still stands on the first item of this run, so RunIndex goes back to just before
      // it. For a run of items 4 to 9 it returns from 9 to 3, and SendRun packs the same items
      // again.
      RunIndex = b->CurIndex - 1;
      return true;
    }
    m_badAnswers = 0;
    for (int k = 0; k < itemCount; ++k) {
      // answer[0] is the status, so value k is at k + 1. With m_runItems {0, 2}, answer[1] goes to
      // item 0 and answer[2] to item 2.
      b->CurIndex = m_runItems[size_t(k)];
      b->StoreReply(answer[k + 1]);
    }
    b->CurIndex = RunIndex + 1;
    return true;
  }
  ++ErrorCount;
  if (StillCurrent(b, serial)) FailService();
  return false;
}

void TeBusProtocol::SendWrite() {
  TXChgBytes* b = actService;
  if (!b) return;
  const quint64 serial = ServiceSerial();
  for (int attempt = 1; attempt <= RepeatLimit; ++attempt) {
    if (!IsOpen() || !eBusSendDataMasterToMaster) break;
    const QString text = QStringLiteral("SendMasterToMaster ") + QString(attempt, QLatin1Char('.'));
    Status(text);
    LibBusy = true;
    const bool ok = eBusSendDataMasterToMaster(Handle, AddrOf(RunLink).Bytes[1], ServiceMemory, MemoryWrite,
                                               BytePointerOf(Payload), PayloadLen);
    LibBusy = false;
    if (!StillCurrent(b, serial)) return;
    if (ok) {
      ErrorCount = std::max(0, ErrorCount - 1);
      if (!b->IsRead) {
        // A successful send proves only that the telegram went out. The items are reported done in
        // ackArrived, or the timer started here leads to a repeat.
        m_ackPending = true;
        TimeOutStart(taReplyTimeout, ' ');
      }
      Status(text + QStringLiteral("! - "));
      return;
    }
  }
  ++ErrorCount;
  if (StillCurrent(b, serial)) FailService();
}

void TeBusProtocol::SendRaw() {
  auto* raw = qobject_cast<TXChgBytes_eBus*>(actService);
  if (!raw || !IsOpen()) {
    FailService();
    return;
  }
  const quint64 serial = ServiceSerial();
  // Stays false when the library lacks the function needed, which fails the buffer. Master and
  // broadcast telegrams are tried once and count as done when sent; no answer is awaited.
  bool ok = false;
  switch (raw->Kind) {
    case ebMasterSlave:
      SendMasterToSlave();
      return;
    case ebMasterMaster:
      if (!eBusSendDataMasterToMaster) break;
      LibBusy = true;
      ok = eBusSendDataMasterToMaster(Handle, raw->DstMaster, raw->PB, raw->SB, raw->TxData.data(),
                                      raw->TxCount);
      LibBusy = false;
      break;
    case ebBroadcast:
      if (!eBusSendBroadcast) break;
      LibBusy = true;
      ok = eBusSendBroadcast(Handle, raw->PB, raw->SB, raw->TxData.data(), raw->TxCount);
      LibBusy = false;
      break;
  }
  if (!StillCurrent(raw, serial)) return;
  if (ok)
    EndOfService();
  else
    FailService();
}

void TeBusProtocol::SendMasterToSlave() {
  auto* raw = qobject_cast<TXChgBytes_eBus*>(actService);
  if (!raw) return;
  const quint64 serial = ServiceSerial();
  quint8 answer[AnswerSize] = {};
  int32_t length = 0;
  bool ok = false;
  const int attempts = repeatCount();
  for (int attempt = 1; attempt <= attempts && !ok; ++attempt) {
    if (!IsOpen() || !eBusSendDataMasterToSlave) break;
    length = 0;
    LibBusy = true;
    ok = eBusSendDataMasterToSlave(Handle, raw->DstSlave, raw->PB, raw->SB, raw->TxData.data(), raw->TxCount,
                                   answer, &length);
    LibBusy = false;
    if (!StillCurrent(raw, serial)) return;
  }
  // Reset before the result is judged, so a failed request does not leave the length of an earlier
  // answer.
  raw->RxCount = 0;
  if (!ok) {
    FailService();
    return;
  }
  length = std::clamp<int32_t>(length, 0, AnswerSize);
  std::copy(answer, answer + length, raw->RxData.begin());
  raw->RxCount = length;
  // An empty answer is a failure except for the request 09 03, which may be answered without data.
  if (length > 0 || (raw->PB == EmptyAnswerPB && raw->SB == EmptyAnswerSB))
    EndOfService();
  else
    FailService();
}

// ---- blocking exchange -------------------------------------------------------------

qint32 TeBusProtocol::TelXchg(char cmd, quint16 addr, TXChgBytes* buffer, quint8 value) {
  Q_UNUSED(cmd);
  Q_UNUSED(addr);
  Q_UNUSED(value);
  if (!buffer || buffer->State != xsIdle || buffer->Next) return -1;
  if (!IsOpen() || LibBusy || !eBusSendDataMasterToSlave) return -1;

  // The buffer in transfer starts over later, from its first item, so that
  // its answers land on the items they belong to.
  if (TXChgBytes* current = actService) {
    if (Action == taReplyTimeout) ActionTimer->stop();
    SetCurrent(nullptr);
    // Puts the interrupted buffer back as StartService expects it: with FirstIndex 4, CurIndex
    // becomes 3 and is raised to 4 at the restart. It goes to the head of the queue, so it keeps
    // its turn.
    current->CurIndex = current->FirstIndex - 1;
    current->State = xsQueued;
    current->Next = XChgQueue;
    XChgQueue = current;
  }
  resetRunState();

  // The buffer may be destroyed during the library call; the guard then turns null and the result
  // is dropped.
  const QPointer<TXChgBytes> guard(buffer);
  SetCurrent(buffer);
  const quint64 serial = ServiceSerial();
  buffer->State = xsBusy;
  RunIndex = -1;
  PackRead(*buffer, buffer->Count() - 1);
  bool ok = false;
  quint8 answer[AnswerSize] = {};
  int32_t length = 0;
  if (!Payload.isEmpty()) {
    AppendCrc();
    LibBusy = true;
    ok = eBusSendDataMasterToSlave(Handle, AddrOf(RunLink).Bytes[2], ServiceMemory, MemoryRead,
                                   BytePointerOf(Payload), PayloadLen, answer, &length);
    LibBusy = false;
  }
  if (StillCurrent(buffer, serial)) {
    buffer->State = xsIdle;
    SetCurrent(nullptr);
  }
  // At least two bytes are needed, the status and one value. Only the first item receives a value
  // here, even if the telegram covered more.
  if (!ok || !guard || length < 2 || length > AnswerSize || answer[0] != 0) return -1;
  if (TXChgByte* item = buffer->Items(0)) item->Value = answer[1];
  PostMessage(buffer->Wnd, WM_XCHG_ITEM_DONE, 0, buffer);
  return answer[1];
}

// ---- the data callback -----------------------------------------------------------

void TeBusProtocol::DeliverCallback(TeBusHandle handle) {
  // 0 stands for no handle; without this test it would match a closed protocol in the list.
  if (handle == 0) return;
  for (TeBusProtocol* p : std::as_const(liveEBusProtocols())) {
    if (p->Handle == handle) {
      p->dataArrived();
      return;
    }
  }
}

void TeBusProtocol::dataArrived() {
  if (!IsOpen() || !eBusGetDataFromMaster) return;
  uint8_t source = 0;
  uint8_t pb = 0;
  uint8_t sb = 0;
  uint8_t data[AnswerSize] = {};
  int32_t length = 0;
  if (!eBusGetDataFromMaster(Handle, &source, &pb, &sb, data, &length)) return;
  length = std::clamp<int32_t>(length, 0, AnswerSize);
  Status(QStringLiteral("Get_") + QString::number(length) + QStringLiteral("_DataFromMaster"));
  // Only 50/02 with a zero first byte confirms a write. Any other telegram is ignored, so a write
  // answered with an error status runs into its timeout and is repeated.
  if (pb == ServiceMemory && sb == WriteAcknowledge && length >= 1 && data[0] == 0) ackArrived(source);
}

void TeBusProtocol::ackArrived(quint8 source) {
  TXChgBytes* b = actService;
  if (!b || !m_ackPending || b->IsRead || b->IsRaw) return;
  // Only the device written to finishes its write: another master's 50 02
  // says nothing about this telegram.
  if (source != AddrOf(RunLink).Bytes[1]) return;
  m_ackPending = false;
  // The next run starts with its full number of timeouts.
  m_ackTimeouts = 0;
  if (Action == taReplyTimeout) ActionTimer->stop();
  for (int index : m_runItems)
    if (index >= 0 && index < b->Count()) PostMessage(b->Wnd, WM_XCHG_ITEM_DONE, index, b);
  // Lifts CurIndex above RunIndex, the condition on which Dispatch sends the next run or ends the
  // buffer.
  b->CurIndex = RunIndex + 1;
}
