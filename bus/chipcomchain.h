#pragma once
// One telegram chain: a sequence of ChipCom raw telegrams that a window (or
// a dialog's session) runs through the active protocol, one after the other,
// each next one chosen by the reply to the one before.
//
// The chain owns one TXChgBytes_CCom and is the window of its messages. The
// owner queues a step with Send (telegram from bus/chipcomservices.h, reply
// kind, delay, reply handler); the reply reaches the handler of the step
// that sent it, which queues the next step, polls again (Poll), stops the
// chain (Fail, RequestAccess) or returns without doing any of these, which
// ends the chain as done. A reply that arrives while no step waits, or while
// the buffer is queued again, belongs to no step and is dropped.
//
// Every way out is one path. A refused Send, a failed exchange, a rejected
// service, access not allowed, a service still busy after MaxBusyPolls polls,
// the overall TimeLimitMs, the protocol closed or swapped, Fail and
// RequestAccess: when programming mode is on (the chain saw K2_0_PROG_MODE on
// acknowledged, or the owner said so with SetProgrammingOn) programming mode
// off is sent first, and Ended then reports the first error with what became
// of programming mode. A refusal for lack of access (CCOM_ACCESS_NOT_ALLOWED,
// or RequestAccess) then sends WM_ACCESS_REQUEST to MainWindowHandle with
// the owner as its object, so that WM_ACCESS_RESULT comes back to the owner;
// Ended has been emitted by then, so the owner may start the chain again from
// its result handler.
//
// Abort, the owner's destruction and the chain's own destruction send
// nothing more of the chain; programming mode off, when it is on, goes out
// through a buffer of its own that outlives the chain.
//
// Everything runs in the user-interface thread.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "core/chipcomcodes.h"
#include "core/xchgbyte.h"

class QTimer;
class TBusProtocol;

// Delay of programming mode off after a failure, as the windows send it.
inline constexpr int CComChainOffDelayMs = 10;
// Polls of a busy service before the chain gives up.
inline constexpr int CComChainMaxBusyPolls = 100;
// Longest a chain may run from its first Send to its end.
inline constexpr int CComChainTimeLimitMs = 120000;
// Longest the chain waits for the answer to programming mode off.
inline constexpr int CComChainOffLimitMs = 15000;
// How often a running chain looks at its owner and its protocol.
inline constexpr int CComChainWatchMs = 50;

// True when the active protocol is an open ChipCom protocol.
bool ChipComProtocolOpen();
// Puts telegram (complete, CRC included) into buffer with replyKind, the
// reply emptied and the whole range selected, due delayMs ahead, and queues
// it on the active protocol. False, nothing queued, when no open ChipCom
// protocol is active, the telegram is empty or the protocol refuses.
bool QueueChipComTelegram(TXChgBytes_CCom* buffer, const QByteArray& telegram, qint32 replyKind, int delayMs);

// Programming mode off on a buffer of its own that outlives its sender (a
// window going while its job has programming mode on). False when it could
// not be queued.
bool CComSendOffDetached(int limitMs = CComChainOffLimitMs);

enum class TCComChainError {
  None,
  Refused,       // Send refused: no open ChipCom protocol, or the queue is full
  Failed,        // the exchange failed after the protocol's repeats
  Rejected,      // the device does not support the service (inverted CRC)
  WrongVersion,  // the device does not know the telegram version
  AccessDenied,  // access not allowed (device or owner)
  BusyTooLong,   // still busy after MaxBusyPolls polls
  TimedOut,      // TimeLimitMs passed
  ProtocolLost,  // the protocol was closed or swapped
  Stopped,       // the owner stopped the chain (Fail)
  Aborted,       // Abort, or the owner went
};

struct TCComChainResult {
  TCComChainError Error = TCComChainError::None;
  QString Text;            // the first error in words (Stopped: the owner's text)
  QByteArray Request;      // the telegram of the step the first error came from (CRC included)
  bool Nak = false;        // Failed: that step was answered CCOM_NACK
  bool OffNeeded = false;  // programming mode was on when the chain went wrong
  bool OffSent = false;    // programming mode off was queued
  bool OffAcked = false;   // and answered CCOM_ACK
  bool Ok() const { return Error == TCComChainError::None; }
};

class TCComChain : public QObject {
  Q_OBJECT
 public:
  using TReplyHandler = std::function<void(const QByteArray& request, const QByteArray& reply)>;

  // owner: the window the chain works for. Its going aborts the chain, and
  // a refusal for lack of access names it in WM_ACCESS_REQUEST (unless
  // requestsAccess is false: then the refusal only ends the chain).
  explicit TCComChain(QObject* owner, bool requestsAccess = true, QObject* parent = nullptr);
  ~TCComChain() override;

  // Queues a step (from idle: the first step of a new run). False when it
  // was not queued: the chain has ended (Ended emitted) or was not in a state
  // to take a step (a step waiting, programming mode being switched off).
  bool Send(const QByteArray& telegram, qint32 replyKind, int delayMs, TReplyHandler onReply);
  // From a reply handler whose reply said "still busy": the poll, counted.
  // The poll after MaxBusyPolls ends the chain (BusyTooLong) instead.
  bool Poll(const QByteArray& telegram, qint32 replyKind, int delayMs, TReplyHandler onReply);
  // The owner found a reply it cannot go on with: the chain ends (Stopped, text).
  void Fail(const QString& text);
  // The device refused for lack of access: the chain ends (AccessDenied) and
  // WM_ACCESS_REQUEST goes to the main window.
  void RequestAccess();
  // Ends the chain at once (Aborted): nothing more of it is sent, programming
  // mode off goes out when it is on. Nothing happens while idle.
  void Abort();
  // Programming mode was found on (or off) outside the chain's own telegrams.
  void SetProgrammingOn(bool on) { m_progOn = on; }
  bool ProgrammingOn() const { return m_progOn; }
  // A step waits, or programming mode is being switched off.
  bool Running() const { return m_state != Idle; }

  TXChgBytes_CCom* Buffer() const { return m_buffer.get(); }

  int MaxBusyPolls = CComChainMaxBusyPolls;
  int TimeLimitMs = CComChainTimeLimitMs;
  int OffLimitMs = CComChainOffLimitMs;

 signals:
  // Once per run, when it ends; result.Ok() when the last handler queued
  // nothing (programming mode, when still on, was switched off first).
  void Ended(const TCComChainResult& result);

 protected:
  bool event(QEvent* e) override;

 private:
  enum TState { Idle, Waiting, Dispatching, SwitchingOff };
  bool queue(const QByteArray& telegram, qint32 replyKind, int delayMs, TReplyHandler onReply);
  void startRun();
  void onReply();
  void onFailure(TCComChainError error);
  void fail(TCComChainError error, const QString& text);
  // Programming mode off first when it is on, then complete.
  void finish();
  void offDone(bool acked);
  void complete();
  void takeBack();
  void watch();
  bool ownerGone() const { return m_hadOwner && !m_owner; }
  bool protocolLost() const;
  QString lostText() const;

  QPointer<QObject> m_owner;
  bool m_hadOwner = false;
  bool m_requestsAccess = true;
  std::unique_ptr<TXChgBytes_CCom> m_buffer;
  TState m_state = Idle;
  QByteArray m_request;
  TReplyHandler m_handler;
  QPointer<TBusProtocol> m_protocol;  // the protocol the waiting step was queued on
  bool m_progOn = false;
  bool m_denied = false;        // the device answered "access not allowed" to the waiting step
  bool m_wrongVersion = false;  // ... "wrong telegram version"
  int m_polls = 0;
  quint64 m_run = 0;  // counts runs and steps: a deferred failure of an older one is dropped
  TCComChainResult m_result;
  QTimer* m_deadline = nullptr;
  QTimer* m_watch = nullptr;
};
