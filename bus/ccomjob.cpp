/*
 * Sends one telegram at a time through the active protocol and turns the messages that come back
 * into a single Finished signal. Start resets the flags and queues the job's buffer, event() then
 * collects messages into those flags, and finish() reports the outcome. A done message is reported
 * at once, while failures and rejections go through queued calls so that the protocol is out of
 * the way first. m_pending and m_serial tie every message and queued call to the request it
 * belongs to. The hourglass count is shared by the jobs of one owner, and the refusal policies
 * only look up what a tool does with a failed outcome.
 */
#include "bus/ccomjob.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>

#include "bus/busprot.h"
#include "core/chipcomcodes.h"
#include "core/messages.h"

namespace {

// Keyed by the owner's address, which is never dereferenced, so a release still works while the
// owner is being destroyed. An entry exists only while its count is above zero.
QHash<const QObject*, int>& HourglassCounts() {
  static QHash<const QObject*, int> counts;
  return counts;
}

// The low nibble of byte 1 is masked off, so every variant of the two services counts. A telegram
// shorter than two bytes is neither.
bool IsReadOrWrite(const QByteArray& request) {
  if (request.size() < 2) return false;
  const int family = quint8(request[1]) & 0xF0;
  return family == K5_READ || family == K6_WRITE;
}

// The cast matters where char is signed: a stored 0x82 would read as -126 and never equal 130.
bool IsSingle(const QByteArray& reply, quint8 byte) { return reply.size() == 1 && quint8(reply[0]) == byte; }

}  // namespace

QString CComOutcomeName(TCComOutcome outcome) {
  switch (outcome) {
    case TCComOutcome::Reply:
      return QStringLiteral("Reply");
    case TCComOutcome::Ack:
      return QStringLiteral("Ack");
    case TCComOutcome::Refused:
      return QStringLiteral("Refused");
    case TCComOutcome::AccessDenied:
      return QStringLiteral("AccessDenied");
    case TCComOutcome::WrongVersion:
      return QStringLiteral("WrongVersion");
    case TCComOutcome::Rejected:
      return QStringLiteral("Rejected");
    case TCComOutcome::TimedOut:
      return QStringLiteral("TimedOut");
    case TCComOutcome::OtherProtocol:
      return QStringLiteral("OtherProtocol");
  }
  return QString();
}

// The order matters: Reply and Ack leave before the table is read, and a refused read or write
// takes its own action before the general Refused entry could apply.
TCComAction TCComRefusalPolicy::For(TCComOutcome outcome, const QByteArray& request) const {
  if (!CComOutcomeFailed(outcome)) return TCComAction::Nothing;
  if (outcome == TCComOutcome::Refused && IsReadOrWrite(request)) return RefusedReadWrite;
  return Actions[size_t(outcome)];
}

TCComRefusalPolicy CComDefaultPolicy() {
  TCComRefusalPolicy p;
  // Refused and OtherProtocol keep this entry, as no line below replaces it.
  p.Actions.fill(TCComAction::Nothing);
  p.Actions[size_t(TCComOutcome::AccessDenied)] = TCComAction::AskAccess;
  p.Actions[size_t(TCComOutcome::WrongVersion)] = TCComAction::ShowError;
  p.Actions[size_t(TCComOutcome::Rejected)] = TCComAction::ShowError;
  p.Actions[size_t(TCComOutcome::TimedOut)] = TCComAction::ShowError;
  p.RefusedReadWrite = TCComAction::AskAccess;
  return p;
}

TCComRefusalPolicy CComRepeatPolicy() {
  TCComRefusalPolicy p;
  // This also fills the Reply and Ack entries, which has no effect because For returns before it
  // reads them.
  p.Actions.fill(TCComAction::Repeat);
  p.Actions[size_t(TCComOutcome::OtherProtocol)] = TCComAction::Nothing;
  p.RefusedReadWrite = TCComAction::Repeat;
  return p;
}

void CComHourglassAcquire(const QObject* owner) {
  if (!owner) return;
  // Qt stacks override cursors, so only the step from 0 to 1 pushes one; a second job of the same
  // owner goes from 1 to 2 and pushes none. Without a GUI application the count is still kept.
  if (HourglassCounts()[owner]++ == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CComHourglassRelease(const QObject* owner) {
  auto it = HourglassCounts().find(owner);
  if (!owner || it == HourglassCounts().end()) return;
  // With two holders the first release goes from 2 to 1 and stops here; the second reaches 0,
  // drops the entry and pops the one cursor pushed for this owner.
  if (--it.value() > 0) return;
  HourglassCounts().erase(it);
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::restoreOverrideCursor();
}

int CComHourglassCount(const QObject* owner) { return HourglassCounts().value(owner, 0); }

// ---- the job ---------------------------------------------------------------------------------------

TCComJob::TCComJob(QObject* owner, QObject* parent) : QObject(parent), m_owner(owner) {
  m_buffer = std::make_unique<TXChgBytes_CCom>(this);
  m_buffer->InitRaw(this);
}

TCComJob::~TCComJob() {
  takeBack();
  releaseCursor();
}

void TCComJob::holdCursor() {
  // A job adds at most one to its owner's count, however often it is started again before an
  // outcome.
  if (m_cursorOwner || !m_owner) return;
  m_cursorOwner = m_owner.data();
  CComHourglassAcquire(m_cursorOwner);
}

// By the pointer it was taken for: the owner may be going already.
void TCComJob::releaseCursor() {
  if (!m_cursorOwner) return;
  CComHourglassRelease(m_cursorOwner);
  m_cursorOwner = nullptr;
}

// Only posted TWinMessage events are removed here. The calls queued by invokeMethod stay posted,
// so Start and Cancel also raise m_serial to make them void.
void TCComJob::takeBack() {
  m_buffer->Cancel();
  if (ActiveProtocol) ActiveProtocol->RemoveService(m_buffer.get());
  UnlinkFromQueue(m_buffer.get());
  // A done message posted for the request taken back belongs to no request now.
  QCoreApplication::removePostedEvents(this, TWinMessage::eventType());
}

bool TCComJob::Prepare(const QByteArray& telegram, qint32 replyKind) {
  if (OnTheWire()) return false;
  m_buffer->Request = telegram;
  m_buffer->ReplyKind = replyKind;
  return true;
}

TCComStart TCComJob::Start(const QByteArray& telegram, qint32 replyKind, int delayMs) {
  if (!Prepare(telegram, replyKind)) return TCComStart::OnTheWire;
  return Start(delayMs);
}

TCComStart TCComJob::Start(int delayMs) {
  if (OnTheWire()) return TCComStart::OnTheWire;
  // A queued request is taken out and queued again; its outcome would belong to no request.
  takeBack();
  // Raised before any early return, so a queued failure of the replaced request is dropped even
  // when this start is refused.
  ++m_serial;
  m_pending = false;
  m_denied = m_wrongVersion = m_otherProtocol = m_failing = false;
  m_busy = 0;
  if (!ActiveProtocol) {
    // A replaced request may still hold the hourglass, and no outcome will come to give it back.
    releaseCursor();
    return TCComStart::NoProtocol;
  }
  m_buffer->Reply.clear();
  m_buffer->SetRange(0, 0);
  // The tests run left to right: an empty telegram is never scheduled, and one that could not be
  // scheduled is never sent.
  if (m_buffer->Request.isEmpty() || !m_buffer->Schedule(delayMs) || !ActiveProtocol->Send(m_buffer.get())) {
    m_buffer->Cancel();
    releaseCursor();
    return TCComStart::Refused;
  }
  // Set only once the protocol has accepted the buffer, so a refused start leaves nothing pending
  // and no Finished follows.
  m_pending = true;
  holdCursor();
  return TCComStart::Queued;
}

bool TCComJob::Cancel() {
  const bool was = m_pending;
  takeBack();
  ++m_serial;
  m_pending = false;
  releaseCursor();
  return was;
}

// The state is settled and the telegrams are copied before the signal, because a slot may call
// Start at once, which clears the buffer's reply.
void TCComJob::finish(TCComOutcome outcome) {
  m_pending = false;
  releaseCursor();
  const QByteArray request = m_buffer->Request;
  const QByteArray reply = m_buffer->Reply;
  emit Finished(outcome, request, reply);
}

// The failure's outcome waits two turns of the event loop: "other protocol"
// is posted right after the failure is sent, and must be seen first.
void TCComJob::failed(quint64 serial, int hop) {
  // If the failure was queued under serial 5 and the job has been started again as 6, the call
  // ends here. The test is repeated on the second turn.
  if (serial != m_serial || !m_pending) return;
  if (hop == 0) {
    QMetaObject::invokeMethod(this, [this, serial] { failed(serial, 1); }, Qt::QueuedConnection);
    return;
  }
  // TimedOut stands when nothing more specific was seen. The flags outrank the stored reply, so a
  // denied request whose reply is 0x82 ends as AccessDenied, not Refused.
  TCComOutcome outcome = TCComOutcome::TimedOut;
  if (m_denied)
    outcome = TCComOutcome::AccessDenied;
  else if (m_wrongVersion)
    outcome = TCComOutcome::WrongVersion;
  else if (m_otherProtocol)
    outcome = TCComOutcome::OtherProtocol;
  else if (IsSingle(m_buffer->Reply, CCOM_NACK))
    outcome = TCComOutcome::Refused;
  finish(outcome);
}

bool TCComJob::event(QEvent* e) {
  TWinMessage* m = AsWinMessage(e);
  if (!m) return QObject::event(e);
  // Messages of another buffer, or arriving with nothing pending, are swallowed and change
  // nothing.
  if (m->LObject.data() != m_buffer.get() || !m_pending) return true;
  switch (m->Msg) {
    case WM_XCHG_DONE: {
      // A done message for a buffer queued again since belongs to no waiting request.
      if (m_buffer->State != xsIdle || m_failing) break;
      const QByteArray& reply = m_buffer->Reply;
      if (IsSingle(reply, CCOM_NACK))
        finish(TCComOutcome::Refused);
      else if (reply.isEmpty() || IsSingle(reply, CCOM_ACK))
        finish(TCComOutcome::Ack);
      else
        finish(TCComOutcome::Reply);
      break;
    }
    case WM_XCHG_BUSY:
      ++m_busy;
      break;
    case WM_XCHG_ACCESS_DENIED:
      m_denied = true;
      break;
    case WM_XCHG_WRONG_VERSION:
      m_wrongVersion = true;
      break;
    case WM_XCHG_OTHER_PROTOCOL:
      m_otherProtocol = true;
      break;
    case WM_XCHG_FAILED:
      // Sent from inside the protocol: the outcome comes once it is through.
      if (!m_failing) {
        // Blocks a second queued outcome and a later done message, while the denied, version and
        // protocol flags can still be set until failed() reads them.
        m_failing = true;
        const quint64 serial = m_serial;
        QMetaObject::invokeMethod(this, [this, serial] { failed(serial, 0); }, Qt::QueuedConnection);
      }
      break;
    case WM_XCHG_REJECTED:
      if (!m_failing) {
        m_failing = true;
        const quint64 serial = m_serial;
        // One turn is enough here, since no later message changes a rejection into another
        // outcome.
        QMetaObject::invokeMethod(
            this,
            [this, serial] {
              if (serial == m_serial && m_pending) finish(TCComOutcome::Rejected);
            },
            Qt::QueuedConnection);
      }
      break;
    default:
      break;
  }
  return true;
}

// A shut gate returns before the job is touched, so a request it already has queued stays queued.
TCComStart CComStartTransfer(TCComJob& job, int delayMs) {
  if (!ActiveProtocol) return TCComStart::NoProtocol;
  if (ActiveProtocol->Name.toUpper() != QLatin1String("CCOM") || !ActiveProtocol->IsOpen())
    return TCComStart::Refused;
  return job.Start(delayMs);
}
