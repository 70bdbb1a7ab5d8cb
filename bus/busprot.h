#pragma once
// The common base of the bus protocols, the one queue of waiting exchange
// buffers and the protocol object that is active.
//
// Exactly one protocol object is active at a time (ActiveProtocol). Windows
// hand their buffers to ActiveProtocol->Send and take them back with
// RemoveService; results reach the buffer's Wnd as window messages:
//   WM_XCHG_ITEM_DONE, WM_XCHG_DONE, WM_XCHG_OTHER_PROTOCOL   posted
//   WM_XCHG_FAILED, WM_XCHG_REJECTED, WM_XCHG_BUSY,
//   WM_XCHG_ACCESS_DENIED, WM_XCHG_WRONG_VERSION              sent (the handler
//                                                              runs inside the call)
// The queue (XChgQueue) belongs to no protocol: it outlives a protocol swap,
// and the successor starts the waiting buffers once it is open. A buffer
// that is destroyed while queued or in transfer unlinks itself.
//
// Every time-out runs on the action timer; the queue head is started when it
// becomes due (action 5) and whenever the shell's idle handler calls run.
// Ticks are 64-bit milliseconds (TickCount), so due times never wrap.
//
// The terminal log sink (core/sinks.h) stands for the terminal's memo: the
// protocols write their log lines there while it is logging.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/xchgbyte.h"

class QTimer;
class TBusProtocol;

// The one protocol object; null while none exists (offline).
extern TBusProtocol* ActiveProtocol;
// Head of the waiting buffers, linked through Next, earliest DueTick first.
extern TXChgBytes* XChgQueue;
// One telegram for the network link, filled by the protocol right before it
// sends WM_SEND_NET_TELEGRAM to the main window.
extern QByteArray NetTelegram;

// Action codes of the action timer.
enum TBusAction : qint32 {
  taReplyTimeout = 1,  // reply time-out of the telegram just sent
  taFollowUp = 2,      // short follow-up (ChipCom: repeat after "not ready")
  taNetTimeout = 3,    // ChipCom: reply time-out in network mode; RAdi2: sync character
  taResume = 4,        // RAdi2: resume after foreign traffic
  taDispatch = 5,      // start the queue head when it is due
};

class TBusProtocol : public QObject {
  Q_OBJECT
 public:
  // Most buffers one Send may place behind: a buffer whose place would lie
  // behind the sixteenth waiting one is refused.
  static constexpr int QueuePlaces = 16;

  // Stores the name and makes the two timers (stopped; the poll timer at 30 ms).
  TBusProtocol(const QString& name, QObject* owner);
  ~TBusProtocol() override;

  // ---- the virtual operations, in their fixed order ----
  // Starts the due buffers, one at a time, while the protocol is open.
  virtual void Dispatch();
  // Base: the current buffer becomes busy. Protocols then send it.
  virtual void StartService();
  // Arms the action timer for action. Base: action 5 fires when the queue
  // head is due (5 ms when it is due already); the queue empty, or any other
  // action: stopped.
  virtual void TimeOutStart(qint32 action, char ch);
  // The action timer fired. Base: action 5 dispatches.
  virtual void TimeOut();
  virtual bool Open() = 0;
  // Base: fails the current buffer; answers true.
  virtual bool Close();
  virtual bool IsOpen() const = 0;
  // "COM" + port number while open, else empty.
  virtual QString GetPortName() const = 0;
  // The service routine of the idle handler.
  virtual void run() = 0;
  virtual QString GetStatusText() const;
  virtual QString GetTimerText() const;
  // Takes the buffer out: the current buffer is dropped without a message, a
  // queued one unlinked; either becomes idle. Others are left as they are.
  virtual void RemoveService(TXChgBytes* buffer);
  // One blocking exchange outside the queue; the byte got, or -1.
  virtual qint32 TelXchg(char cmd, quint16 addr, TXChgBytes* buffer, quint8 value) = 0;
  virtual void ShowSetup() = 0;
  virtual void ShowSetupLevel(int level) = 0;
  // Finishes the current buffer: idle, no longer current, WM_XCHG_DONE posted.
  virtual void EndOfService();
  // Fails the current buffer: idle, no longer current, WM_XCHG_FAILED sent.
  virtual void FailService();

  // Queues buffer by its DueTick. False, and the buffer left as it was, when
  // it has no items, the protocol is closed or the buffer is in transfer;
  // false with the buffer idle when its place lies behind the sixteenth
  // waiting buffer. A queued buffer is moved.
  bool Send(TXChgBytes* buffer);
  // The device answered in the other serial protocol: WM_XCHG_FAILED sent,
  // then WM_XCHG_OTHER_PROTOCOL posted.
  void FailOtherProtocol();
  // Writes "Responsetime: <ms> ms" (and a line of stars above 80 ms) while the
  // terminal logs and LogTimes is on. byteCount is the number of bytes of the
  // receive event that completed the reply; their wire time is taken off.
  void LogResponseTime(int byteCount);
  // The response time of a reply elapsedMs after the request's echo whose
  // last receive event brought byteCount bytes at baud (10 bits a byte); 0
  // when negative.
  static double ResponseTimeMs(qint64 elapsedMs, int byteCount, int baud);

  // ---- fields ----
  QString Name;                      // "SCom", "CCom" or "eBus"
  QObject* Owner = nullptr;          // owns the protocol (and through it the timers and ports)
  TXChgBytes* actService = nullptr;  // the buffer in transfer
  TXChgByte* CurItem = nullptr;      // the item in transfer (byte handshake)
  QPointer<QObject> TerminalHandle;  // terminal window for WM_TERMINAL_RX / WM_TERMINAL_TX
  bool NetMode = false;              // the device is reached over the network
  bool ServerMode = false;           // RAdi2 items are relayed for a remote client
  bool LogTimes = false;             // log response times
  qint64 SendTime = 0;               // tick of the request's echo; 0 = no measurement running
  qint64 ReplyTime = 0;              // tick of the last reply byte
  qint32 Action = 0;                 // action the timer is armed for
  char ActionChar = ' ';             // character remembered with the action
  QTimer* ActionTimer = nullptr;
  QTimer* PollTimer = nullptr;  // polls the wireless adapter every 30 ms
  qint32 AdapterVersion = 0;    // above 1: wireless frames carry a message id

 protected:
  // True while the terminal log is being read.
  static bool Logging();
  static void Log(const QString& line);
  // The current buffer and the number of its start: a caller that sent a
  // message or waited goes on only while both are unchanged, because the
  // handler may have removed, re-sent or freed the buffer.
  quint64 ServiceSerial() const { return m_serviceSerial; }
  bool StillCurrent(TXChgBytes* buffer, quint64 serial) const {
    return actService == buffer && m_serviceSerial == serial && buffer != nullptr;
  }
  // Makes buffer the current one (null: none).
  void SetCurrent(TXChgBytes* buffer);
  // The current buffer is being destroyed: forget it without touching it.
  virtual void CurrentBufferDestroyed();
  // The line rate whose wire time LogResponseTime takes off.
  virtual int LineBaudrate() const { return 2400; }

 private:
  friend void BusUnlinkDestroyedBuffer(TXChgBytes* buffer);
  // Takes the current buffer off as idle; answers it (null when none).
  TXChgBytes* takeCurrent();

  quint64 m_serviceSerial = 0;
};

// How SendAgain left a buffer.
enum class TSendAgain {
  Queued,      // queued (a buffer that was queued already: moved to its new due time)
  InTransfer,  // in transfer: left to end, its owner goes on from its end
  Refused,     // not queued: no protocol, a closed one, no items or no place
};
// Sends buffer again, due delayMs from now, without ever cutting a transfer:
// a buffer in transfer is left as it is (a new command letter would meet a
// device that is still answering the last one); its owner sends it again
// from its WM_XCHG_DONE or WM_XCHG_FAILED. An idle or queued buffer is
// (re)queued with its range as it stands.
TSendAgain SendAgain(TXChgBytes* buffer, int delayMs);

// Unlinks buffer from XChgQueue wherever it stands; true when it was queued.
bool UnlinkFromQueue(TXChgBytes* buffer);
// Number of buffers in XChgQueue.
int QueueLength();
