#pragma once
// One raw telegram job of a tool: a TXChgBytes_CCom the job owns and whose
// messages it takes, and exactly one outcome per request it starts.
//
// The protocol reports a request with several messages: busy notices while
// it repeats it, "access not allowed" or "wrong version" followed by the
// failure, a failure followed by "other protocol", a refusal (0x82) that
// ends K5/K6 as a failure and the other services as done. The job folds
// them into one TCComOutcome, delivered from the event loop once the
// protocol is through with the request (never inside it). Busy notices are
// counted, never an outcome. An outcome of a request that was cancelled or
// started again before it arrived is dropped.
//
// The job sends through whatever protocol is active, as the tools do; the
// gate of the tools that speak only ChipCom is CComStartTransfer. While a
// request is under way the job holds the hourglass for its owner (counted
// per owner: several jobs of one window show one hourglass), given back at
// every outcome, at Cancel and when the job goes.
//
// Everything runs in the user-interface thread.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>

#include "core/xchgbyte.h"

enum class TCComOutcome {
  Reply,          // a data telegram (in the reply)
  Ack,            // acknowledged (CCOM_ACK, or a done request with nothing stored)
  Refused,        // CCOM_NACK, whether the protocol ended the request as done or as failed
  AccessDenied,   // "access not allowed"
  WrongVersion,   // "wrong telegram version"
  Rejected,       // the service is not supported (inverted CRC after the repeats)
  TimedOut,       // no valid answer after the protocol's repeats (or the port went)
  OtherProtocol,  // the device speaks the other serial protocol
};
inline constexpr int CComOutcomeCount = 8;
// The outcome's name ("Reply", "AccessDenied", ...), for logs and tests.
QString CComOutcomeName(TCComOutcome outcome);
// A failure outcome (not Reply or Ack).
inline bool CComOutcomeFailed(TCComOutcome o) { return o != TCComOutcome::Reply && o != TCComOutcome::Ack; }

// How a press ended at the protocol.
enum class TCComStart {
  Queued,      // queued (a request of the job still queued was taken out and queued again)
  OnTheWire,   // refused: the job's request is being exchanged right now; nothing changed
  NoProtocol,  // refused: no protocol exists
  Refused,     // refused by the protocol (closed, queue full) or an empty telegram; nothing pending
};

// What a tool does about a failure outcome, as data per tool and job.
enum class TCComAction {
  Nothing,      // the outcome itself is shown (an echo), or someone else handles it
  AskAccess,    // WM_ACCESS_REQUEST for the tool window, once for the request
  ShowError,    // the communication error message
  Repeat,       // the same request again after the job's due delay (cyclic runs)
};
struct TCComRefusalPolicy {
  // Indexed by TCComOutcome; Reply and Ack are never looked at.
  std::array<TCComAction, CComOutcomeCount> Actions{};
  // Refused of a K5_READ/K6_WRITE telegram (the device wants a higher level):
  // its own action, since the other services answer 0x82 as a result.
  TCComAction RefusedReadWrite = TCComAction::AskAccess;
  // The action for outcome of request.
  TCComAction For(TCComOutcome outcome, const QByteArray& request) const;
};
// The usual policy: access asked for AccessDenied and for a refused read or
// write; the communication error for WrongVersion, Rejected and TimedOut;
// Refused of other services shown as the reply; OtherProtocol left to the
// main window.
TCComRefusalPolicy CComDefaultPolicy();
// Every failure repeats (a cyclic test keeps going), OtherProtocol aside.
TCComRefusalPolicy CComRepeatPolicy();

// The hourglass, counted per owner: shown while any owner holds it.
void CComHourglassAcquire(const QObject* owner);
void CComHourglassRelease(const QObject* owner);
int CComHourglassCount(const QObject* owner);

class TCComJob : public QObject {
  Q_OBJECT
 public:
  // owner: the window the job works for (its hourglass; null: none).
  explicit TCComJob(QObject* owner, QObject* parent = nullptr);
  // Takes the request out of the protocol; no outcome follows.
  ~TCComJob() override;

  // The request the next Start sends: telegram complete (CRC included),
  // replyKind as TXChgBytes_CCom::ReplyKind. False, nothing changed, while
  // the job's request is being exchanged.
  bool Prepare(const QByteArray& telegram, qint32 replyKind);
  // Starts the prepared request due delayMs ahead on the active protocol,
  // whatever protocol that is, the reply emptied first. A request of the job
  // still queued is taken out and queued again; one on the wire is not
  // touched (OnTheWire). Starting again is how a cyclic run repeats.
  TCComStart Start(int delayMs);
  // Prepare and Start.
  TCComStart Start(const QByteArray& telegram, qint32 replyKind, int delayMs);
  // Takes a queued or running request out: no outcome follows. False when none was pending.
  bool Cancel();

  // A request was started and its outcome has not come yet.
  bool Pending() const { return m_pending; }
  // The pending request is being exchanged (not merely queued).
  bool OnTheWire() const { return m_buffer->State == xsBusy; }
  // The pending request waits in the queue.
  bool Queued() const { return m_pending && m_buffer->State == xsQueued; }
  // Busy notices of the pending (or last) request.
  int BusyNotices() const { return m_busy; }

  QByteArray Request() const { return m_buffer->Request; }
  TXChgBytes_CCom* Buffer() const { return m_buffer.get(); }

 signals:
  // Once per started request that was not cancelled or replaced. reply is
  // what the protocol stored (a data telegram, 0x81, 0x82, or nothing).
  void Finished(TCComOutcome outcome, const QByteArray& request, const QByteArray& reply);

 protected:
  bool event(QEvent* e) override;

 private:
  void takeBack();
  void finish(TCComOutcome outcome);
  void failed(quint64 serial, int hop);
  void holdCursor();
  void releaseCursor();

  QPointer<QObject> m_owner;
  std::unique_ptr<TXChgBytes_CCom> m_buffer;
  bool m_pending = false;
  const QObject* m_cursorOwner = nullptr;  // the owner the hourglass is held for (it may be gone)
  bool m_denied = false;
  bool m_wrongVersion = false;
  bool m_otherProtocol = false;
  bool m_failing = false;
  int m_busy = 0;
  quint64 m_serial = 0;  // counts starts: a deferred outcome of an older one is dropped
};

// The gate of the tools that speak only ChipCom: a protocol exists, its name
// upper-cased is "CCOM" and it is open; then the job starts its prepared
// request due delayMs ahead. Answers NoProtocol or Refused (nothing started)
// when the gate is shut.
TCComStart CComStartTransfer(TCComJob& job, int delayMs);
