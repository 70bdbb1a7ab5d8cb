#include "bus/busprot.h"

#include <QList>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "core/messages.h"
#include "core/sinks.h"
#include "core/ticks.h"

TBusProtocol* ActiveProtocol = nullptr;
TXChgBytes* XChgQueue = nullptr;
QByteArray NetTelegram;

namespace {

QList<TBusProtocol*>& liveBusProtocols() {
  static QList<TBusProtocol*> list;
  return list;
}

constexpr int PollIntervalMs = 30;
constexpr int OverdueIntervalMs = 5;

}  // namespace

// Called by a buffer's destructor while it is queued or current.
void BusUnlinkDestroyedBuffer(TXChgBytes* buffer) {
  UnlinkFromQueue(buffer);
  for (TBusProtocol* p : std::as_const(liveBusProtocols()))
    if (p->actService == buffer) p->CurrentBufferDestroyed();
}

bool UnlinkFromQueue(TXChgBytes* buffer) {
  if (!buffer) return false;
  TXChgBytes** link = &XChgQueue;
  while (*link) {
    if (*link == buffer) {
      *link = buffer->Next;
      buffer->Next = nullptr;
      return true;
    }
    link = &(*link)->Next;
  }
  return false;
}

TSendAgain SendAgain(TXChgBytes* buffer, int delayMs) {
  if (!buffer) return TSendAgain::Refused;
  if (buffer->State == xsBusy) return TSendAgain::InTransfer;
  if (!ActiveProtocol || !ActiveProtocol->IsOpen()) return TSendAgain::Refused;
  // Only an idle buffer takes a new due time; a queued one is not on the
  // wire yet, so taking it out costs nothing.
  if (buffer->State == xsQueued) ActiveProtocol->RemoveService(buffer);
  return buffer->Schedule(delayMs) && ActiveProtocol->Send(buffer) ? TSendAgain::Queued : TSendAgain::Refused;
}

int QueueLength() {
  int n = 0;
  for (TXChgBytes* b = XChgQueue; b; b = b->Next) ++n;
  return n;
}

TBusProtocol::TBusProtocol(const QString& name, QObject* owner) : QObject(owner), Name(name), Owner(owner) {
  static const bool hookInstalled = [] {
    SetXChgUnlinkHook(&BusUnlinkDestroyedBuffer);
    return true;
  }();
  Q_UNUSED(hookInstalled);
  liveBusProtocols().append(this);

  ActionTimer = new QTimer(this);
  ActionTimer->setTimerType(Qt::PreciseTimer);
  connect(ActionTimer, &QTimer::timeout, this, [this] { TimeOut(); });
  PollTimer = new QTimer(this);
  PollTimer->setInterval(PollIntervalMs);
}

TBusProtocol::~TBusProtocol() {
  liveBusProtocols().removeAll(this);
  if (ActiveProtocol == this) ActiveProtocol = nullptr;
}

bool TBusProtocol::Logging() { return TerminalLog().IsLogging(); }

void TBusProtocol::Log(const QString& line) {
  if (Logging()) TerminalLog().LogLine(line);
}

void TBusProtocol::SetCurrent(TXChgBytes* buffer) {
  actService = buffer;
  ++m_serviceSerial;
}

void TBusProtocol::CurrentBufferDestroyed() { SetCurrent(nullptr); }

TXChgBytes* TBusProtocol::takeCurrent() {
  TXChgBytes* b = actService;
  if (!b) return nullptr;
  b->State = xsIdle;
  SetCurrent(nullptr);
  return b;
}

void TBusProtocol::Dispatch() {
  // A closed protocol starts nothing: the waiting buffers stay for the next
  // open protocol.
  while (XChgQueue && !actService && IsOpen()) {
    if (TickCount() < XChgQueue->DueTick) return;
    TXChgBytes* head = XChgQueue;
    XChgQueue = head->Next;
    head->Next = nullptr;
    SetCurrent(head);
    if (head->Owner)
      StartService();
    else
      EndOfService();
  }
}

void TBusProtocol::StartService() {
  if (actService) actService->State = xsBusy;
}

void TBusProtocol::TimeOutStart(qint32 action, char ch) {
  ActionTimer->stop();
  Action = action;
  ActionChar = ch;
  if (action != taDispatch || !XChgQueue) return;
  qint64 interval = XChgQueue->DueTick - TickCount();
  if (interval <= 0) interval = OverdueIntervalMs;
  ActionTimer->start(int(std::min<qint64>(interval, INT_MAX)));
}

void TBusProtocol::TimeOut() {
  if (Action == taDispatch) Dispatch();
}

bool TBusProtocol::Close() {
  if (actService) FailService();
  return true;
}

QString TBusProtocol::GetStatusText() const { return QStringLiteral("no valid Protocol - Offline"); }

QString TBusProtocol::GetTimerText() const { return QStringLiteral("no valid Protocol - Offline"); }

void TBusProtocol::RemoveService(TXChgBytes* buffer) {
  if (!buffer) return;
  if (buffer == actService) {
    takeCurrent();
    return;
  }
  if (UnlinkFromQueue(buffer) || buffer->State == xsQueued) buffer->State = xsIdle;
}

void TBusProtocol::EndOfService() {
  TXChgBytes* b = takeCurrent();
  if (!b) return;
  PostMessage(b->Wnd, WM_XCHG_DONE, b->CurIndex, b);
}

void TBusProtocol::FailService() {
  TXChgBytes* b = takeCurrent();
  if (!b) return;
  b->FailReported = true;
  SendMessage(b->Wnd, WM_XCHG_FAILED, b->CurIndex, b);
}

void TBusProtocol::FailOtherProtocol() {
  TXChgBytes* b = takeCurrent();
  if (!b) return;
  b->FailReported = true;
  const QPointer<TXChgBytes> guard(b);
  const QPointer<QObject> wnd = b->Wnd;
  const int index = b->CurIndex;
  SendMessage(wnd, WM_XCHG_FAILED, index, b);
  // The failure handler may have freed the buffer; a message about a freed
  // buffer would reach nobody.
  if (guard) PostMessage(wnd, WM_XCHG_OTHER_PROTOCOL, index, b);
}

bool TBusProtocol::Send(TXChgBytes* buffer) {
  if (!buffer || buffer->Count() == 0) return false;
  if (!IsOpen()) return false;
  if (buffer->State == xsBusy) return false;
  if (buffer->State == xsQueued) RemoveService(buffer);

  buffer->CurIndex = buffer->FirstIndex - 1;
  if (buffer->LastIndex >= buffer->Count()) buffer->LastIndex = buffer->Count() - 1;
  buffer->State = xsQueued;
  buffer->Next = nullptr;
  buffer->FailReported = false;

  // Behind every buffer due at the same tick or earlier; refused when that
  // place lies behind the sixteenth waiting buffer.
  const qint64 due = buffer->DueTick;
  TXChgBytes** link = &XChgQueue;
  int place = 0;
  while (*link && (*link)->DueTick <= due) {
    link = &(*link)->Next;
    ++place;
  }
  if (place >= QueuePlaces) {
    buffer->State = xsIdle;
    return false;
  }
  buffer->Next = *link;
  *link = buffer;

  if (!actService) TimeOutStart(taDispatch, ' ');
  return true;
}

double TBusProtocol::ResponseTimeMs(qint64 elapsedMs, int byteCount, int baud) {
  // 0.417 ms is one bit time at 2400 Bd; ten bits a byte.
  const double bitMs = 0.417 * 2400.0 / double(baud > 0 ? baud : 2400);
  const double t = double(elapsedMs) - double(byteCount) * 10.0 * bitMs;
  return t < 0 ? 0.0 : t;
}

void TBusProtocol::LogResponseTime(int byteCount) {
  if (!Logging() || !LogTimes) return;
  const double t = ResponseTimeMs(ReplyTime - SendTime, byteCount, LineBaudrate());
  Log(QStringLiteral("Responsetime: ") + QString::number(t, 'g', 15) + QStringLiteral(" ms"));
  if (t > 80) Log(QStringLiteral("*****************"));
}
