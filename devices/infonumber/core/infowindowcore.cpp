/*
 * Drives the telegram traffic of one info-number window: it keeps one exchange buffer per
 * configured role and one state record per job. StartTransfer hands a buffer to the active
 * protocol, and the outcome comes back as a message to event(), which finds the role by the buffer
 * and goes on to onDone or onFailed. A finished buffer feeds the process poll, the value polls,
 * the identity gate or a list job, whose next telegram is built from the list until it is through.
 * A failure is looked up in the config's table and carried out bit by bit in react. A job moves
 * from idle to running, perhaps to waiting for access, and back to idle; Close ends all of it for
 * good.
 */
#include "devices/infonumber/core/infowindowcore.h"

#include <QGuiApplication>

#include "bus/busprot.h"
#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/viewlistccom.h"
#include "shell/windowcontext.h"

// An unknown name gives -1, which Buffer answers with null, so that StartTransfer, SetRequest and
// Withdraw do nothing for it.
int TInfoWindowConfig::RoleIndex(const QString& name) const {
  for (int i = 0; i < Roles.size(); ++i)
    if (Roles[i].Name == name) return i;
  return -1;
}

const TInfoJobSpec* TInfoWindowConfig::JobSpec(int job) const {
  for (const TInfoJobSpec& s : Jobs)
    if (s.Job == job) return &s;
  return nullptr;
}

// The first job in the table with this role is taken. Replies and failures are assigned to a job
// through this lookup, so a role shared by two jobs counts for the earlier one.
const TInfoJobSpec* TInfoWindowConfig::JobOfRole(int role) const {
  for (const TInfoJobSpec& s : Jobs)
    if (s.Role == role) return &s;
  return nullptr;
}

// The jobs share one override cursor: the first holder sets it, the last one restores it. The
// count also runs without a GUI application, where the override cursor does not exist.
void TInfoBusyCursor::Acquire() {
  if (m_count++ == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

// A release without an acquire is ignored. A negative count would keep the next Acquire from
// seeing 0 and setting the cursor.
void TInfoBusyCursor::Release() {
  if (m_count <= 0) return;
  if (--m_count == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::restoreOverrideCursor();
}

void TInfoBusyCursor::Reset() {
  while (m_count > 0) Release();
}

// Two bytes per number, high byte first; the high byte is 0 unless the number is listed as wide.
// The value 0x1234 gives 00 34, or 12 34 when wide. Entries beyond the shorter list are dropped.
// The gate compares the result byte by byte, so an expected identity has to keep the same order
// and the same wide numbers.
QByteArray InfoIdentityBytes(const QList<quint16>& numbers, const QList<quint16>& values,
                             const QList<quint16>& wide) {
  QByteArray bytes;
  for (int i = 0; i < numbers.size() && i < values.size(); ++i) {
    bytes.append(char(wide.contains(numbers[i]) ? values[i] >> 8 : 0));
    bytes.append(char(values[i] & 0xFF));
  }
  return bytes;
}

namespace {

// An empty telegram stays empty: StartTransfer takes an empty request as nothing to send, and a
// checksum alone would pass that test.
QByteArray TelegramWithCrc(QByteArray telegram) {
  if (!telegram.isEmpty()) ChipComAppendCrc(nullptr, telegram);
  return telegram;
}

// The service byte is the base plus the count of numbers in the telegram, from 1 to
// CComMaxIdsPerTelegram; the bare base does not count as a list telegram.
bool IsReadService(quint8 s) { return s > K5_READ && s <= K5_READ + CComMaxIdsPerTelegram; }
bool IsWriteService(quint8 s) { return s > K6_WRITE && s <= K6_WRITE + CComMaxIdsPerTelegram; }

}  // namespace

TInfoWindowCore::TInfoWindowCore(const TInfoWindowConfig& config, IInfoWindowView* view, IAccessRequests* access,
                                 QObject* parent)
    : QObject(parent), m_config(config), m_view(view), m_access(access) {
  // The buffers are made in the order of the role table, so a role's index there is also its index
  // in m_buffers. Buffer and RoleOf rest on that.
  for (const TInfoRoleSpec& r : m_config.Roles) {
    auto buffer = std::make_unique<TXChgBytes_CCom>(this);
    buffer->InitRaw(this);
    buffer->Request = TelegramWithCrc(r.Telegram);
    buffer->ReplyKind = r.ReplyKind;
    m_buffers.push_back(std::move(buffer));
  }
  for (const TInfoJobSpec& s : m_config.Jobs) m_jobs.insert(s.Job, TJob{});
  TimeoutProcess.setInterval(TimeoutProcessMs);
  // The identity buffer waits with the chain's first telegram.
  if (m_config.Gate.Role >= 0) SetRequest(m_config.Gate.Role, CComRead(m_config.Gate.Steps.value(0)));
  m_watchdog.setSingleShot(true);
  m_watchdog.setInterval(m_config.Poll.WatchdogMs);
  connect(&m_watchdog, &QTimer::timeout, this, &TInfoWindowCore::WatchdogFired);
}

TInfoWindowCore::~TInfoWindowCore() { Close(); }

// Null for a role out of range, and for every role once Close has emptied the buffers.
TXChgBytes_CCom* TInfoWindowCore::Buffer(int role) const {
  return role >= 0 && role < int(m_buffers.size()) ? m_buffers[size_t(role)].get() : nullptr;
}

// Compares addresses only and does not look into the object, so a pointer that is none of the
// window's buffers just gives -1.
int TInfoWindowCore::RoleOf(const QObject* buffer) const {
  for (size_t i = 0; i < m_buffers.size(); ++i)
    if (buffer && m_buffers[i].get() == buffer) return int(i);
  return -1;
}

// Takes the telegram without its checksum and adds it; SetRequest stores a request as given, so
// that one has to be complete already.
void TInfoWindowCore::SetTelegram(int role, QByteArray telegram, qint32 replyKind) {
  SetRequest(role, TelegramWithCrc(std::move(telegram)), replyKind);
}

void TInfoWindowCore::SetRequest(int role, QByteArray request, qint32 replyKind) {
  TXChgBytes_CCom* b = Buffer(role);
  if (!b) return;
  b->Request = std::move(request);
  // The old reply goes with the old request, so that it cannot be taken for the answer to the new
  // one.
  b->Reply.clear();
  b->ReplyKind = replyKind;
}

// With the test None any active protocol will do, open or not; otherwise it must bear the ChipCom
// name, in whatever case, and be open.
bool TInfoWindowCore::ProtocolReady() const {
  if (!ActiveProtocol) return false;
  if (m_config.ProtocolTest == TInfoProtocolTest::None) return true;
  return ActiveProtocol->Name.toUpper() == QLatin1String("CCOM") && ActiveProtocol->IsOpen();
}

// False means that nothing was sent and no message will follow, so the caller has to undo its own
// state. Reasons are a closing window, an unknown role, an empty request, a protocol that is not
// ready, or a refusal by Schedule or Send.
bool TInfoWindowCore::StartTransfer(int role, int delayMs) {
  TXChgBytes_CCom* b = Buffer(role);
  if (m_closing || !b || b->Request.isEmpty() || !ProtocolReady()) return false;
  // A buffer still in the queue (or in transfer) is taken back first: its
  // request is about to change or be sent anew.
  if (b->State != xsIdle) Withdraw(role);
  b->Reply.clear();
  b->SetRange(0, 0);
  if (!b->Schedule(delayMs)) return false;
  const bool sent = ActiveProtocol->Send(b);
  if (sent) {
    // The log keeps the latest StartLogSize starts; the oldest entry makes room for the new one.
    if (m_startLog.size() >= StartLogSize) m_startLog.removeFirst();
    m_startLog.append({role, b->Request, delayMs});
    emit Started(role, b->Request, delayMs);
  }
  return sent;
}

// The buffer is cancelled before the protocol lets go of it. The queue link is undone even when no
// protocol is active any more. The job's state is not touched; that is up to the caller.
void TInfoWindowCore::Withdraw(int role) {
  TXChgBytes_CCom* b = Buffer(role);
  if (!b) return;
  b->Cancel();
  if (ActiveProtocol) ActiveProtocol->RemoveService(b);
  UnlinkFromQueue(b);
}

// ---- jobs -----------------------------------------------------------------------------------------

void TInfoWindowCore::SetList(int list, TViewListCCom* view) {
  // The table grows with null entries up to the index, so lists may be set in any order. A null
  // view takes a list away, and StartListRead then refuses its jobs.
  if (list < 0) return;
  while (m_lists.size() <= list) m_lists.append(nullptr);
  m_lists[list] = view;
  if (view) {
    view->IdsPerRead = m_config.IdsPerRead;
    view->IdsPerWrite = m_config.IdsPerWrite;
    // A job's own limit replaces the window's for the whole list. When several jobs with a limit
    // share the list, the last in the table decides.
    for (const TInfoJobSpec& spec : m_config.Jobs)
      if (spec.List == list && spec.IdsPerWrite > 0) view->IdsPerWrite = spec.IdsPerWrite;
  }
}

TViewListCCom* TInfoWindowCore::List(int list) const { return list >= 0 && list < m_lists.size() ? m_lists[list] : nullptr; }

TInfoWindowCore::TJob* TInfoWindowCore::job(int number) {
  auto it = m_jobs.find(number);
  return it == m_jobs.end() ? nullptr : &it.value();
}

const TInfoWindowCore::TJob* TInfoWindowCore::job(int number) const {
  auto it = m_jobs.constFind(number);
  return it == m_jobs.constEnd() ? nullptr : &it.value();
}

TInfoJobState TInfoWindowCore::State(int number) const {
  const TJob* j = job(number);
  return j ? j->State : TInfoJobState::Idle;
}

TInfoAction TInfoWindowCore::Action(int number) const {
  const TJob* j = job(number);
  return j ? j->Action : TInfoAction::Read;
}

bool TInfoWindowCore::Granted(int number) const {
  const TJob* j = job(number);
  return j && j->Granted;
}

// Level keeps its last value after the wait, so it is reported only while the job really waits;
// otherwise the answer is 0.
int TInfoWindowCore::WaitingLevel(int number) const {
  const TJob* j = job(number);
  return j && j->State == TInfoJobState::WaitingAccess ? j->Level : 0;
}

bool TInfoWindowCore::PendingWrite(int number) const {
  const TJob* j = job(number);
  return j && j->State != TInfoJobState::Idle && j->Action == TInfoAction::Write;
}

bool TInfoWindowCore::AnyJobActive() const {
  for (const TJob& j : m_jobs)
    if (j.State != TInfoJobState::Idle) return true;
  return false;
}

bool TInfoWindowCore::Blocked(int number) const {
  const TJob* j = job(number);
  return j && j->Blocked;
}

// Only an idle job that is not blocked can begin, so a second click during a run is refused.
// Granted is left as it stands: AccessAfterRefusal needs it to tell a refusal after a grant from a
// first one.
bool TInfoWindowCore::BeginJob(int number, TInfoAction action) {
  TJob* j = job(number);
  if (!j || j->State != TInfoJobState::Idle || j->Blocked || m_closing) return false;
  j->State = TInfoJobState::Running;
  j->Action = action;
  j->AtGate = false;
  if (!j->Cursor) {
    j->Cursor = true;
    m_cursor.Acquire();
  }
  return true;
}

// The job is idle again before the callbacks run, so they see its final state and may begin it
// anew; the action is copied beforehand for the same reason. Ending an idle job does nothing, so a
// job that is ended twice reports once. A closing window gets no callbacks.
void TInfoWindowCore::EndJob(int number, bool ok) {
  TJob* j = job(number);
  if (!j || j->State == TInfoJobState::Idle) return;
  const TInfoAction action = j->Action;
  j->State = TInfoJobState::Idle;
  j->AtGate = false;
  j->Granted = false;
  if (j->Cursor) {
    j->Cursor = false;
    m_cursor.Release();
  }
  if (m_closing) return;
  if (Buttons) Buttons();
  if (JobEnded) JobEnded(number, action, ok);
}

void TInfoWindowCore::WaitForAccess(int number, TInfoAction action, int level, bool deferred) {
  TJob* j = job(number);
  if (!j || m_closing) return;
  j->State = TInfoJobState::WaitingAccess;
  j->Action = action;
  j->Level = level;
  j->AtGate = false;
  // A waiting job holds no cursor: the dialog is the user's turn.
  if (j->Cursor) {
    j->Cursor = false;
    m_cursor.Release();
  }
  if (!m_access) return;
  if (!deferred) return m_access->RequestAccess(this);
  // The request goes out in a later turn of the event loop, after the failure handling that led
  // here has finished. The job may have ended by then, so its state is tested again.
  QMetaObject::invokeMethod(
      this,
      [this, number] {
        if (!m_closing && State(number) == TInfoJobState::WaitingAccess) m_access->RequestAccess(this);
      },
      Qt::QueuedConnection);
}

// A job refused although access was just granted ends with the transfer error; asking again could
// go round in circles between grant and refusal.
void TInfoWindowCore::AccessAfterRefusal(int number, TInfoAction action, int level, bool deferred) {
  if (!Granted(number) || m_closing) return WaitForAccess(number, action, level, deferred);
  showText(QString(), TransferErrorText());
  EndJob(number, false);
}

// Sends only the first telegram, from the list's first number; listReply sends the following ones.
// The telegram is put into the job's buffer before the gate is entered, because gateReply later
// just starts that buffer.
bool TInfoWindowCore::StartListRead(int number, int delayMs, bool viaGate) {
  const TInfoJobSpec* spec = m_config.JobSpec(number);
  TViewListCCom* list = spec ? List(spec->List) : nullptr;
  if (!spec || !list || !list->IdList || !ProtocolReady() || m_closing) return false;
  if (!BeginJob(number, TInfoAction::Read)) return false;
  SetTelegram(spec->Role, list->BuildReadTelegram(list->FirstId()), ReplyKindData);
  bool started = false;
  if (viaGate && spec->Gated && m_config.Gate.Role >= 0) {
    started = enterGate(number, delayMs);
  } else {
    started = StartTransfer(spec->Role, delayMs);
  }
  // The state is put back by hand, since EndJob would call Buttons and JobEnded for a job that
  // never ran.
  if (!started) {
    // Nothing is queued: the job never ran, and no message belongs to it.
    TJob* j = job(number);
    j->State = TInfoJobState::Idle;
    j->AtGate = false;
    if (j->Cursor) {
      j->Cursor = false;
      m_cursor.Release();
    }
  }
  return started;
}

// Jobs that arrive while the chain runs share its result, and their delay is not used. The job
// must exist, and on false the caller has to clear AtGate. The step is -1 when no chain runs,
// otherwise the index of the step whose reply is awaited.
bool TInfoWindowCore::enterGate(int number, int delayMs) {
  job(number)->AtGate = true;
  if (m_gateStep >= 0) return true;  // the chain running takes this job along
  m_gateIdentity.clear();
  m_gateStep = 0;
  SetRequest(m_config.Gate.Role, CComRead(m_config.Gate.Steps.value(0)));
  const bool started = StartTransfer(m_config.Gate.Role, delayMs);
  if (!started) m_gateStep = -1;
  return started;
}

// For a job already begun with BeginJob. True means the chain is under way, and a write then goes
// on in GatePassed. On false the job is still running and the caller has to end it.
bool TInfoWindowCore::StartGate(int number, int delayMs) {
  TJob* j = job(number);
  if (!j || j->State != TInfoJobState::Running || m_config.Gate.Role < 0 || m_closing || !ProtocolReady())
    return false;
  if (enterGate(number, delayMs)) return true;
  j->AtGate = false;
  return false;
}

// ---- poll -----------------------------------------------------------------------------------------

bool TInfoWindowCore::StartPoll(int delayMs, int valueDelayMs) {
  if (m_config.Poll.ProcessRole < 0) return false;
  // A poll shown again while its request is on the wire lets that request
  // end: a new telegram now would meet the device's answer on the line. The
  // reply shows and queues the next request.
  const TXChgBytes_CCom* process = Buffer(m_config.Poll.ProcessRole);
  const bool sent = (process && process->State == xsBusy && !m_closing && ProtocolReady()) ||
                    StartTransfer(m_config.Poll.ProcessRole, delayMs);
  if (sent) {
    // Only idle value buffers are started, so one already queued keeps its place and time. A
    // negative valueDelayMs stands for the process delay.
    for (int role : m_config.Poll.ValueRoles) {
      TXChgBytes_CCom* b = Buffer(role);
      if (b && b->State == xsIdle) StartTransfer(role, valueDelayMs >= 0 ? valueDelayMs : delayMs);
    }
  }
  return sent;
}

// Fires when no process reply has come in time. Away from page 0 it stays off. With
// WatchdogRestarts false it just blanks the image and looks again, sending nothing.
void TInfoWindowCore::WatchdogFired() {
  m_watchdog.stop();
  if (m_closing || !m_view || m_view->ActivePage() != 0) return;
  if (BlankProcess) BlankProcess();
  if (!m_config.Poll.WatchdogRestarts) return m_watchdog.start(m_config.Poll.WatchdogMs);
  // While StopK1 is set the image stays blank, and neither the request nor the watchdog is started
  // again.
  if (StopK1) return;
  // The next look is WatchdogMs after the request is due: a watchdog shorter than the restart delay would
  // otherwise queue the request anew before it is ever sent, and the poll would never come back.
  if (StartTransfer(m_config.Poll.ProcessRole, m_config.Poll.RestartMs))
    m_watchdog.start(m_config.Poll.RestartMs + m_config.Poll.WatchdogMs);
}

void TInfoWindowCore::processReply(TXChgBytes_CCom& b) {
  const TInfoPollSpec& p = m_config.Poll;
  // A reply that is not accepted is asked for again without touching the watchdog, so a watchdog
  // already running still blanks the image if only such replies come.
  if (p.Accept && !p.Accept(b.Reply)) {
    StartTransfer(p.ProcessRole, p.RejectedRequeueMs);
    return;
  }
  const bool shown = b.Reply.size() >= p.MinLength;
  if (!shown && !p.ShortRepliesKeepPolling) return;  // the poll stops until it is started again
  // On page 0 each reply queues the next request, so the poll runs itself. A short reply that may
  // keep polling is not shown but does restart the watchdog.
  if (m_view && m_view->ActivePage() == 0) {
    m_watchdog.stop();
    if (shown && ShowProcess) ShowProcess(b.Reply);
    if (StopK1) {
      Withdraw(p.ProcessRole);
      return;
    }
    if (StartTransfer(p.ProcessRole, p.RequeueMs)) m_watchdog.start(p.WatchdogMs);
    return;
  }
  // The byte only when the image holds it: the reply's last byte is its checksum.
  if (p.ComAccessByte >= 1 && p.ComAccessByte < b.Reply.size() - 1) ComAccess = quint8(b.Reply[p.ComAccessByte]);
  // On another page the poll ends here, as no further request is queued; StartPoll has to bring it
  // back.
  Withdraw(p.ProcessRole);
  m_watchdog.stop();
  if (p.WithdrawValuePolls)
    for (int role : p.ValueRoles) Withdraw(role);
}

void TInfoWindowCore::pollReply(int role, TXChgBytes_CCom& b) {
  if (!m_view || m_view->ActivePage() != 0) {
    Withdraw(role);
    return;
  }
  // The value is in bytes 1 and 2, high byte first: 01 2C gives 300. A shorter reply is not
  // reported, but the poll goes on all the same.
  if (b.Reply.size() > 3 && PollValue) PollValue(role, quint8(b.Reply[1]) << 8 | quint8(b.Reply[2]));
  StartTransfer(role, m_config.Poll.ValueRequeueMs);
}

// ---- routing --------------------------------------------------------------------------------------

bool TInfoWindowCore::event(QEvent* e) {
  TWinMessage* m = AsWinMessage(e);
  if (!m) return QObject::event(e);
  // Tested before the role, because this message belongs to no buffer and would be dropped as
  // foreign below.
  if (m->Msg == WM_ACCESS_RESULT) {
    onAccessResult(m->WParam);
    return true;
  }
  const int role = RoleOf(m->LObject.data());
  if (m_closing || role < 0) return true;  // late replies of a closing window, or not ours
  switch (m->Msg) {
    case WM_XCHG_DONE:
      onDone(role);
      break;
    case WM_XCHG_FAILED: {
      TXChgBytes_CCom* b = Buffer(role);
      // A failed buffer holding just the one byte CCOM_NACK was refused by the device; any other
      // content counts as a time-out.
      const bool refused = b->Reply.size() == 1 && quint8(b->Reply[0]) == CCOM_NACK;
      onFailed(role, refused ? TInfoEvent::Refusal : TInfoEvent::TimeOut);
      break;
    }
    case WM_XCHG_OTHER_PROTOCOL:
      onFailed(role, TInfoEvent::OtherProtocol);
      break;
    case WM_XCHG_REJECTED:
      onFailed(role, TInfoEvent::Rejected);
      break;
    case WM_XCHG_BUSY:
      onFailed(role, TInfoEvent::Busy);
      break;
    case WM_XCHG_ACCESS_DENIED:
      onFailed(role, TInfoEvent::Denied);
      break;
    case WM_XCHG_WRONG_VERSION:
      onFailed(role, TInfoEvent::WrongVersion);
      break;
    default:
      break;
  }
  return true;
}

// The order decides: poll roles come first, then the gate role, but only while a chain runs. A
// list reply needs its job running and its list set; whatever is left goes to RoleDone.
void TInfoWindowCore::onDone(int role) {
  TXChgBytes_CCom& b = *Buffer(role);
  if (role == m_config.Poll.ProcessRole) return processReply(b);
  if (m_config.Poll.ValueRoles.contains(role)) return pollReply(role, b);
  if (role == m_config.Gate.Role && m_gateStep >= 0) return gateReply(b);
  const TInfoJobSpec* spec = m_config.JobOfRole(role);
  if (spec && State(spec->Job) == TInfoJobState::Running && List(spec->List)) {
    // A refusal of a list telegram that arrives as a finished buffer is a
    // refusal all the same; any other telegram of the job (a clear, a poll)
    // is its owner's to judge.
    const quint8 service = CComService(b.Request);
    if (b.Reply.size() == 1 && quint8(b.Reply[0]) == CCOM_NACK && (IsReadService(service) || IsWriteService(service)))
      return onFailed(role, TInfoEvent::Refusal);
    return listReply(*spec, b);
  }
  if (RoleDone) RoleDone(role, b);
}

void TInfoWindowCore::listReply(const TInfoJobSpec& spec, TXChgBytes_CCom& b) {
  TViewListCCom* list = List(spec.List);
  const quint8 service = CComService(b.Request);
  // Built here and not taken from the config's table, so that an unusable reply ends the job with
  // a message whatever rows the family has.
  const TInfoFailureRow shortReply{spec.Role, TInfoEvent::TimeOut, irWithdraw | irEndJob | irMessage,
                                   QStringLiteral("strcErrorDuringTranslation"),
                                   QStringLiteral("Error during data transfer!"), 0};
  if (IsReadService(service)) {
    bool ok = false;
    const qint32 last = b.Reply.size() > 3 ? list->StoreReadReply(&b, &ok) : 0;
    if (!ok) return react(spec.Role, TInfoEvent::TimeOut, shortReply);
    const qint32 next = list->NextId(last);
    // NextId comes back to the first number after the last one, which marks the list as read
    // through.
    if (next == list->FirstId()) {
      // An entry made during ListReadComplete keeps the job running, so its owner has to end it.
      // One left from an earlier read is removed first, or this read would never end.
      m_continued.removeAll(spec.Job);
      if (ListReadComplete) ListReadComplete(spec.Job);
      if (m_continued.removeAll(spec.Job) > 0) return;
      EndJob(spec.Job, true);
      return;
    }
    SetTelegram(spec.Role, list->BuildReadTelegram(next), ReplyKindData);
    // A negative job delay means the window's common delay; 0 is a delay of its own.
    const int delay = spec.ListReadDelayMs >= 0 ? spec.ListReadDelayMs : m_config.ListReadDelayMs;
    if (!resend(spec.Role, delay)) react(spec.Role, TInfoEvent::TimeOut, shortReply);
    return;
  }
  if (IsWriteService(service)) {
    bool ok = false;
    list->StoreWrittenValues(&b, &ok);
    // A write takes as many telegrams as the changes need: each acknowledged one is stored in the
    // list, and the next is built from what still differs.
    if (list->HasChanges()) {
      SetTelegram(spec.Role, list->BuildWriteTelegram(), ReplyKindAck);
      if (!resend(spec.Role, spec.WriteDelayMs)) react(spec.Role, TInfoEvent::TimeOut, shortReply);
      return;
    }
    // With this callback set, ending the job is the callback's duty; the job is still running when
    // it is called.
    if (ListWriteComplete)
      ListWriteComplete(spec.Job);
    else
      EndJob(spec.Job, true);
    return;
  }
  if (RoleDone) RoleDone(spec.Role, b);
}

bool TInfoWindowCore::resend(int role, int delayMs) { return StartTransfer(role, delayMs); }

// Each step's reply adds to the identity, and only the last step compares it and lets the waiting
// jobs go. An unreadable or short reply ends every job waiting at the gate.
void TInfoWindowCore::gateReply(TXChgBytes_CCom& b) {
  const TInfoGateSpec& g = m_config.Gate;
  if (Buttons) Buttons();
  const QList<quint16>& numbers = g.Steps.value(m_gateStep);
  const TCComParsed<QList<quint16>> values = ParseReadReply(b.Reply, int(numbers.size()));
  if (!values.Ok() || b.Reply.size() <= 3) {
    showText(QStringLiteral("strcErrorDuringTranslation"), QStringLiteral("Error during data transfer!"));
    endGated(false);
    return;
  }
  m_gateIdentity += InfoIdentityBytes(numbers, values.Value, g.WideNumbers);
  ++m_gateStep;
  // With NoVariantCheck the chain stops after its first step, and the jobs pass without a compare.
  if (m_gateStep < g.Steps.size() && !NoVariantCheck) {
    SetRequest(g.Role, CComRead(g.Steps[m_gateStep]), b.ReplyKind);
    if (!StartTransfer(g.Role, g.StepDelayMs)) {
      showText(QStringLiteral("strcErrorDuringTranslation"), QStringLiteral("Error during data transfer!"));
      endGated(false);
    }
    return;
  }
  // The last step: the chain is ready for the next job, then the compare.
  m_gateStep = -1;
  SetRequest(g.Role, CComRead(g.Steps.value(0)), b.ReplyKind);
  // An empty VariantIdentity counts as a mismatch, so nothing passes the gate before the identity
  // of the device has been set.
  if (!NoVariantCheck && (VariantIdentity.isEmpty() || m_gateIdentity != VariantIdentity)) {
    showText(QStringLiteral("strcDifferentDevice"), QStringLiteral("Different device! Scan,please"));
    // The blocking comes before endGated, which ends these jobs and so clears the marks the loop
    // looks for. BeginJob refuses a blocked job.
    if (g.BlocksOnMismatch)
      for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it)
        if (it->AtGate && it->State == TInfoJobState::Running) it->Blocked = true;
    emit GateFailed();
    endGated(false);
    return;
  }
  // The jobs are released in table order. A job that cannot be started is ended alone; the others
  // still get their turn.
  for (const TInfoJobSpec& s : m_config.Jobs) {
    TJob* j = job(s.Job);
    if (!j || !j->AtGate || j->State != TInfoJobState::Running) continue;
    j->AtGate = false;
    if (j->Action != TInfoAction::Read) {
      // A write goes on with its own sequence.
      if (GatePassed)
        GatePassed(s.Job);
      else
        EndJob(s.Job, false);
      continue;
    }
    if (!StartTransfer(s.Role, g.JobDelayMs)) EndJob(s.Job, false);
  }
}

// Ends just the jobs still at the gate; those already past it run on. The first telegram is put
// back so that the buffer is ready for the next chain.
void TInfoWindowCore::endGated(bool ok) {
  m_gateStep = -1;
  if (m_config.Gate.Role >= 0) SetRequest(m_config.Gate.Role, CComRead(m_config.Gate.Steps.value(0)));
  for (const TInfoJobSpec& s : m_config.Jobs) {
    const TJob* j = job(s.Job);
    if (j && j->AtGate && j->State == TInfoJobState::Running) EndJob(s.Job, ok);
  }
}

// A row for the role itself goes before the general rows, which differ for roles with and without
// a job. JobFailure is asked before any row is carried out and, by returning true, takes the
// failure over completely. RoleFailed comes in addition to the row, and not for Busy.
void TInfoWindowCore::onFailed(int role, TInfoEvent event) {
  const TInfoFailureRow* row = nullptr;
  for (const TInfoFailureRow& r : m_config.Failures)
    if (r.Role == role && r.Event == event) {
      row = &r;
      break;
    }
  const TInfoJobSpec* spec = m_config.JobOfRole(role);
  // Only reads and clears wait for access: a write refused midway takes the job rows, so that its sequence
  // ends it (programming mode off) and no grant restarts half a write.
  if (row && (row->Reaction & irAccess) && spec && PendingWrite(spec->Job)) row = nullptr;
  const int fallback = spec ? AnyJobRole : AnyRole;
  if (fallback == AnyJobRole && JobFailure && !m_closing && JobFailure(role, event)) return;
  if (!row)
    for (const TInfoFailureRow& r : m_config.Failures)
      if (r.Role == fallback && r.Event == event) {
        row = &r;
        break;
      }
  if (event == TInfoEvent::OtherProtocol) m_superseded.append(Buffer(role));
  if (row) react(role, event, *row);
  if (fallback == AnyRole && event != TInfoEvent::Busy && RoleFailed && !m_closing) RoleFailed(role, event);
}

QString TInfoWindowCore::refusedNumberText(const TXChgBytes_CCom& b) const {
  // A read names the first number it asks for, a write the last one it writes.
  const QByteArray& t = b.Request;
  const quint8 service = CComService(t);
  int at = -1;
  if (IsReadService(service)) at = 2;
  // A written number takes four bytes, itself and its value, starting at byte 2. With three
  // numbers the last one is at 2 + 4 * 2 = 10.
  if (IsWriteService(service)) at = 2 + 4 * (service - K6_WRITE - 1);
  if (at < 0 || at + 1 >= t.size()) return QString();
  return QString::number(quint8(t[at]) << 8 | quint8(t[at + 1]));
}

// The bits work in this fixed order: first the buffer, then the texts, then the job, and last the
// buttons and the closing.
void TInfoWindowCore::react(int role, TInfoEvent event, const TInfoFailureRow& row) {
  const unsigned r = row.Reaction;
  TXChgBytes_CCom* b = Buffer(role);
  const TInfoJobSpec* spec = m_config.JobOfRole(role);
  const bool gateRole = role == m_config.Gate.Role && m_config.Gate.Role >= 0;
  if (r & irWithdraw) Withdraw(role);
  if (r & irStopPoll) m_watchdog.stop();
  if (r & irRequeue) StartTransfer(role, row.RequeueMs);
  if (r & irPutBackIdentity && gateRole) SetRequest(role, CComRead(m_config.Gate.Steps.value(0)));
  const QString number = (r & irNumberMessage) && b ? refusedNumberText(*b) : QString();
  if ((r & irNumberMessage) && m_view) m_view->Message(QStringLiteral("Error Infonumber: ") + number);
  if (r & irMessage) {
    if (event == TInfoEvent::TimeOut) {
      // An other-protocol report follows its failure within the same turn
      // of the event loop; its own text then replaces this one.
      const QPointer<QObject> guard(b);
      // A copy is needed because the row may be a local of listReply, gone by the time the text is
      // shown.
      const TInfoFailureRow copy = row;
      QMetaObject::invokeMethod(
          this,
          [this, guard, copy] {
            QMetaObject::invokeMethod(
                this,
                [this, guard, copy] {
                  if (m_closing) return;
                  if (guard && m_superseded.removeAll(guard) > 0) return;
                  message(copy);
                },
                Qt::QueuedConnection);
          },
          Qt::QueuedConnection);
    } else {
      message(row);
    }
  }
  // The mark is removed after two queued turns as well, so it cannot swallow the text of a later
  // time-out of the same buffer.
  if (event == TInfoEvent::OtherProtocol) {
    // Cleared when its own text is shown: the time-out's text waits for it.
    QMetaObject::invokeMethod(
        this, [this, guard = QPointer<QObject>(b)] { QMetaObject::invokeMethod(this, [this, guard] { m_superseded.removeAll(guard); }, Qt::QueuedConnection); },
        Qt::QueuedConnection);
  }
  // A failure of the gate's buffer concerns every job waiting there, so they end together even if
  // the role has no job of its own.
  if (gateRole && m_gateStep >= 0 && (r & (irEndJob | irEndGated))) endGated(false);
  // The job ends before access is considered: a row with both bits leaves it idle, and the access
  // step below passes it by.
  if (spec && (r & irEndJob) && State(spec->Job) != TInfoJobState::Idle) EndJob(spec->Job, false);
  if (r & irAccess && spec && State(spec->Job) != TInfoJobState::Idle)
    AccessAfterRefusal(spec->Job, Action(spec->Job), spec->RequiredLevel, true);
  if ((r & irButtons) && Buttons) Buttons();
  // Queued, so that react and its callers are through with the buffers before closing takes them
  // away.
  if (r & irClose) QMetaObject::invokeMethod(this, [this] { if (CloseWindow) CloseWindow(); }, Qt::QueuedConnection);
}

void TInfoWindowCore::message(const TInfoFailureRow& row) {
  showText(row.MessageKey, row.MessageFallback);
  if (row.Reaction & irAsksScan)
    showText(QStringLiteral("strcDifferentDevice"), QStringLiteral("Different device! Scan,please"));
}

// An empty key means a text without translation, shown as it is.
void TInfoWindowCore::showText(const QString& key, const QString& fallback) {
  if (!m_view) return;
  m_view->Message(key.isEmpty() ? fallback : LangText(key, fallback));
}

// Zero refuses every waiting job at once and lifts the block of all jobs; 1 resumes a single job.
// Other values leave the jobs waiting.
void TInfoWindowCore::onAccessResult(qintptr wParam) {
  if (m_closing) return;
  if (wParam == 0) {
    showText(QString(), QStringLiteral("No Access"));
    QList<QPair<int, TInfoAction>> waited;
    for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it) {
      if (it->State == TInfoJobState::WaitingAccess) {
        it->State = TInfoJobState::Idle;
        it->Granted = false;
        waited.append({it.key(), it->Action});
      }
      it->Blocked = false;
    }
    if (Buttons) Buttons();
    if (AccessRefused && !m_closing) AccessRefused(waited);
    return;
  }
  if (wParam != 1) return;
  // The first waiting job in ResumeOrder is taken; further ones go on waiting for another grant.
  // It is set to idle first, since BeginJob would refuse it otherwise.
  for (int number : m_config.ResumeOrder) {
    TJob* j = job(number);
    if (!j || j->State != TInfoJobState::WaitingAccess) continue;
    const TInfoAction action = j->Action;
    j->State = TInfoJobState::Idle;
    // Marked before the restart, so that a refusal during the run knows it came after a grant.
    j->Granted = true;
    if (Resume)
      Resume(number, action);
    else if (action == TInfoAction::Read)
      StartListRead(number, m_config.Gate.StepDelayMs);
    // A restart that sent nothing leaves no mark for the next click.
    if (TJob* again = job(number); again && again->State == TInfoJobState::Idle) again->Granted = false;
    return;  // one job per grant
  }
}

// The closing mark comes first, so that nothing below can start a transfer or reach the window's
// callbacks. Every buffer is withdrawn before it is deleted, or the protocol's queue could keep a
// pointer to it. The jobs are set idle without JobEnded, and Reset gives up all their cursors
// together. The destructor may call it again without effect.
void TInfoWindowCore::Close() {
  if (m_closing) return;
  m_closing = true;
  m_watchdog.stop();
  TimeoutProcess.stop();
  for (size_t i = 0; i < m_buffers.size(); ++i) Withdraw(int(i));
  m_buffers.clear();
  for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it) {
    it->State = TInfoJobState::Idle;
    it->Cursor = false;
  }
  m_cursor.Reset();
}
