#include "bus/chipcomchain.h"

#include <QCoreApplication>
#include <QTimer>

#include "bus/busprot.h"
#include "bus/chipcomservices.h"
#include "core/messages.h"
#include "core/windowhandles.h"

namespace {

// Programming mode off for a chain that is gone or going: its own buffer,
// freed once the device answered, the exchange failed or the bound passed.
class TCComOffSender : public QObject {
 public:
  TCComOffSender() : QObject(QCoreApplication::instance()) {
    m_buffer = std::make_unique<TXChgBytes_CCom>(this);
    m_buffer->InitRaw(this);
  }
  ~TCComOffSender() override {
    m_buffer->Cancel();
    if (ActiveProtocol) ActiveProtocol->RemoveService(m_buffer.get());
  }
  // False (and the sender freed) when programming mode off could not be queued.
  bool Start(int limitMs) {
    if (!QueueChipComTelegram(m_buffer.get(), CComProgMode(false), ReplyKindAck, CComChainOffDelayMs)) {
      deleteLater();
      return false;
    }
    QTimer::singleShot(limitMs, this, [this] { deleteLater(); });
    return true;
  }

 protected:
  bool event(QEvent* e) override {
    if (TWinMessage* m = AsWinMessage(e)) {
      if (m->LObject.data() == m_buffer.get() &&
          (m->Msg == WM_XCHG_DONE || m->Msg == WM_XCHG_FAILED || m->Msg == WM_XCHG_REJECTED))
        deleteLater();
      return true;
    }
    return QObject::event(e);
  }

 private:
  std::unique_ptr<TXChgBytes_CCom> m_buffer;
};

}  // namespace

bool CComSendOffDetached(int limitMs) { return (new TCComOffSender())->Start(limitMs); }

bool ChipComProtocolOpen() {
  return ActiveProtocol && ActiveProtocol->Name.toUpper() == QLatin1String("CCOM") &&
         ActiveProtocol->IsOpen();
}

bool QueueChipComTelegram(TXChgBytes_CCom* buffer, const QByteArray& telegram, qint32 replyKind,
                          int delayMs) {
  if (!buffer || telegram.isEmpty() || !ChipComProtocolOpen()) return false;
  buffer->Request = telegram;
  buffer->ReplyKind = replyKind;
  buffer->Reply.clear();
  buffer->SetRange(0, 0);
  if (!buffer->Schedule(delayMs)) return false;
  return ActiveProtocol->Send(buffer);
}

TCComChain::TCComChain(QObject* owner, bool requestsAccess, QObject* parent)
    : QObject(parent), m_owner(owner), m_hadOwner(owner != nullptr), m_requestsAccess(requestsAccess) {
  m_buffer = std::make_unique<TXChgBytes_CCom>(this);
  m_buffer->InitRaw(this);
  m_deadline = new QTimer(this);
  m_deadline->setSingleShot(true);
  connect(m_deadline, &QTimer::timeout, this, [this] {
    if (m_state == SwitchingOff)
      offDone(false);
    else if (m_state == Dispatching)
      m_deadline->start(CComChainWatchMs);  // a handler waits for the user: not the device's time
    else if (m_state != Idle)
      fail(TCComChainError::TimedOut, QStringLiteral("no end within %1 s").arg(TimeLimitMs / 1000.0));
  });
  m_watch = new QTimer(this);
  m_watch->setInterval(CComChainWatchMs);
  connect(m_watch, &QTimer::timeout, this, &TCComChain::watch);
}

TCComChain::~TCComChain() {
  // Quietly: the owner is going or gone, so no signal.
  const bool off = m_progOn || (m_state == SwitchingOff && !m_result.OffAcked);
  takeBack();
  if (off) (new TCComOffSender())->Start(OffLimitMs);
}

bool TCComChain::protocolLost() const {
  return !m_protocol || m_protocol.data() != ActiveProtocol || !m_protocol->IsOpen();
}

void TCComChain::takeBack() {
  m_buffer->Cancel();
  if (ActiveProtocol) ActiveProtocol->RemoveService(m_buffer.get());
  if (m_protocol && m_protocol.data() != ActiveProtocol) m_protocol->RemoveService(m_buffer.get());
}

void TCComChain::startRun() {
  m_result = TCComChainResult();
  m_polls = 0;
  m_denied = false;
  m_wrongVersion = false;
  m_deadline->start(TimeLimitMs);
  m_watch->start();
}

bool TCComChain::Send(const QByteArray& telegram, qint32 replyKind, int delayMs, TReplyHandler onReply) {
  if (m_state == Waiting || m_state == SwitchingOff) return false;
  if (m_state == Idle) startRun();
  m_polls = 0;
  return queue(telegram, replyKind, delayMs, std::move(onReply));
}

bool TCComChain::Poll(const QByteArray& telegram, qint32 replyKind, int delayMs, TReplyHandler onReply) {
  if (m_state == Waiting || m_state == SwitchingOff) return false;
  if (m_state == Idle) startRun();
  if (++m_polls > MaxBusyPolls) {
    fail(TCComChainError::BusyTooLong, QStringLiteral("still busy after %1 polls").arg(MaxBusyPolls));
    return false;
  }
  return queue(telegram, replyKind, delayMs, std::move(onReply));
}

bool TCComChain::queue(const QByteArray& telegram, qint32 replyKind, int delayMs, TReplyHandler onReply) {
  ++m_run;
  m_request = telegram;
  m_handler = std::move(onReply);
  m_denied = false;
  m_wrongVersion = false;
  if (!QueueChipComTelegram(m_buffer.get(), telegram, replyKind, delayMs)) {
    fail(TCComChainError::Refused, ChipComProtocolOpen() ? QStringLiteral("the protocol refused the request")
                                                         : QStringLiteral("no open ChipCom connection"));
    return false;
  }
  m_protocol = ActiveProtocol;
  m_state = Waiting;
  return true;
}

void TCComChain::Fail(const QString& text) {
  if (m_state == SwitchingOff) return;
  if (m_state == Idle) startRun();
  fail(TCComChainError::Stopped, text);
}

void TCComChain::RequestAccess() {
  if (m_state == SwitchingOff) return;
  if (m_state == Idle) startRun();
  fail(TCComChainError::AccessDenied, QStringLiteral("access not allowed"));
}

void TCComChain::Abort() {
  if (m_state == Idle) return;
  const bool off = m_progOn || (m_state == SwitchingOff && !m_result.OffAcked);
  takeBack();
  m_progOn = false;
  if (m_result.Error == TCComChainError::None) {
    m_result.Error = TCComChainError::Aborted;
    m_result.Text = QStringLiteral("aborted");
    m_result.Request = m_request;
  }
  if (off) {
    m_result.OffNeeded = true;
    m_result.OffSent = (new TCComOffSender())->Start(OffLimitMs);
    m_result.OffAcked = false;
  }
  complete();
}

void TCComChain::fail(TCComChainError error, const QString& text) {
  if (m_result.Error == TCComChainError::None) {
    m_result.Error = error;
    m_result.Text = text;
    m_result.Request = m_request;
  }
  takeBack();
  finish();
}

void TCComChain::finish() {
  if (m_progOn) {
    m_progOn = false;
    m_result.OffNeeded = true;
    ++m_run;
    m_request = CComProgMode(false);
    m_handler = nullptr;
    if (QueueChipComTelegram(m_buffer.get(), m_request, ReplyKindAck, CComChainOffDelayMs)) {
      m_result.OffSent = true;
      m_protocol = ActiveProtocol;
      m_state = SwitchingOff;
      m_deadline->start(OffLimitMs);
      return;
    }
  }
  complete();
}

void TCComChain::offDone(bool acked) {
  m_result.OffAcked = acked;
  takeBack();
  complete();
}

void TCComChain::complete() {
  ++m_run;
  m_deadline->stop();
  m_watch->stop();
  m_state = Idle;
  m_handler = nullptr;
  const TCComChainResult result = m_result;
  m_result = TCComChainResult();
  const QPointer<QObject> owner = m_owner;
  const bool ask = result.Error == TCComChainError::AccessDenied && m_requestsAccess && owner;
  emit Ended(result);
  // The chain may be gone or running again from here on.
  if (ask && owner) SendMessage(MainWindowHandle, WM_ACCESS_REQUEST, 0, owner.data());
}

void TCComChain::watch() {
  if (m_state == Idle) return;
  // Switching off goes on without the owner: nothing else is sent.
  if (ownerGone() && m_state != SwitchingOff) {
    Abort();
    return;
  }
  if (m_state == Dispatching || !protocolLost()) return;
  if (m_state == SwitchingOff) {
    offDone(false);
    return;
  }
  fail(TCComChainError::ProtocolLost, lostText());
}

QString TCComChain::lostText() const {
  const bool swapped = !m_protocol || m_protocol.data() != ActiveProtocol;
  return swapped ? QStringLiteral("the protocol was changed")
                 : QStringLiteral("the connection to the device was closed");
}

void TCComChain::onReply() {
  const QByteArray request = m_request;
  const QByteArray reply = m_buffer->Reply;
  if (m_state == SwitchingOff) {
    offDone(IsCComAck(reply));
    return;
  }
  if (ownerGone()) {
    Abort();
    return;
  }
  if (CComIsProgMode(request, true) && IsCComAck(reply)) m_progOn = true;
  if (CComIsProgMode(request, false)) m_progOn = false;  // sent and answered: not sent again
  m_state = Dispatching;
  const quint64 run = m_run;
  const TReplyHandler handler = std::move(m_handler);
  m_handler = nullptr;
  const QPointer<TCComChain> self(this);
  if (handler) handler(request, reply);
  if (!self || m_run != run || m_state != Dispatching) return;
  // The handler queued nothing: the chain is through.
  finish();
}

void TCComChain::onFailure(TCComChainError error) {
  if (m_state == SwitchingOff) {
    offDone(false);
    return;
  }
  if (m_state != Waiting) return;
  if (ownerGone()) {
    Abort();
    return;
  }
  if (m_denied) error = TCComChainError::AccessDenied;
  if (error == TCComChainError::Failed && m_wrongVersion) error = TCComChainError::WrongVersion;
  if (error == TCComChainError::Failed && protocolLost()) {
    fail(TCComChainError::ProtocolLost, lostText());
    return;
  }
  QString text;
  switch (error) {
    case TCComChainError::AccessDenied:
      text = QStringLiteral("access not allowed");
      break;
    case TCComChainError::Rejected:
      text = QStringLiteral("the device does not support the request");
      break;
    case TCComChainError::WrongVersion:
      text = QStringLiteral("the device does not know the telegram version");
      break;
    default:
      text = QStringLiteral("no valid answer from the device");
      break;
  }
  // Only the first error's own step says whether it was refused.
  if (m_result.Error == TCComChainError::None && error == TCComChainError::Failed)
    m_result.Nak = ParseCComReply(m_buffer->Reply).Kind == TCComReply::Nak;
  fail(error, text);
}

bool TCComChain::event(QEvent* e) {
  TWinMessage* m = AsWinMessage(e);
  if (!m) return QObject::event(e);
  if (m->LObject.data() != m_buffer.get()) return true;
  switch (m->Msg) {
    case WM_XCHG_DONE:
      // A reply for a buffer queued again since belongs to no waiting step.
      if ((m_state == Waiting || m_state == SwitchingOff) && m_buffer->State == xsIdle) onReply();
      break;
    case WM_XCHG_ACCESS_DENIED:
      m_denied = true;
      break;
    case WM_XCHG_WRONG_VERSION:
      m_wrongVersion = true;
      break;
    case WM_XCHG_FAILED:
    case WM_XCHG_REJECTED: {
      // Sent from inside the protocol: handled once the protocol is through.
      const TCComChainError error =
          m->Msg == WM_XCHG_FAILED ? TCComChainError::Failed : TCComChainError::Rejected;
      const quint64 run = m_run;
      QMetaObject::invokeMethod(
          this,
          [this, run, error] {
            if (m_run == run) onFailure(error);
          },
          Qt::QueuedConnection);
      break;
    }
    default:
      break;
  }
  return true;
}
