#include "devices/infonumber/core/writesequence.h"

#include <algorithm>

#include "bus/busprot.h"
#include "bus/ccomconfirm.h"
#include "bus/chipcomchain.h"
#include "bus/chipcomservices.h"
#include "core/langtexts.h"
#include "core/viewlistccom.h"
#include "devices/infonumber/core/comaccess.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/infowindowcore.h"

namespace {

const QString WriteOffError = QStringLiteral("Programming-Mode OFF Error!");

}  // namespace

TWriteSequenceSpec CheckCellWriteSequenceSpec(const QList<TWriteBlockSpec>& blocks) {
  TWriteSequenceSpec s;
  s.Blocks = blocks;
  s.DefaultGateDelayMs = 50;
  s.ComAccessCheck = false;
  s.ModeQuery = false;
  s.ModeDelayMs = 950;
  s.FirstWriteDelayMs = 10;
  s.WriteStaggerMs = 10;
  s.ConfirmDelayMs = 10;
  s.ConfirmWithStatus = false;
  s.OneByteCrc = false;
  return s;
}

TWriteSequenceSpec WriteSequenceSpec(TInfoModel model, int gen) {
  const TInfoFamily& family = InfoFamily(model);
  return family.WriteSpec ? family.WriteSpec(gen) : TWriteSequenceSpec{};
}

bool TIdentityWriteGate::Start(TWriteSequence&, TInfoWindowCore& core, int job, int delayMs) {
  // The core calls back through its GatePassed hook, which the sequence holds.
  return core.StartGate(job, delayMs);
}

TWriteSequence::TWriteSequence(TInfoWindowCore* core, TWriteSequenceSpec spec, QObject* parent)
    : QObject(parent), m_core(core), m_spec(std::move(spec)) {
  // The chains work for the core (its going aborts them); the access road is
  // the core's own, so no chain asks for access itself.
  m_mode = std::make_unique<TCComModeChain>(core);
  m_mode->DelayMs = m_spec.ModeDelayMs;
  m_mode->OnDelayMs = m_spec.ProgOnDelayMs;
  m_mode->OtherModesOff = m_spec.OtherModesOff;
  m_mode->Chain()->TimeLimitMs = m_spec.TimeLimitMs;
  updateModeTable();
  m_mode->Table = m_modeTable;
  connect(m_mode.get(), &TCComModeChain::Ready, this, &TWriteSequence::onModeReady);
  connect(m_mode.get(), &TCComModeChain::AccessNeeded, this, [this] {
    m_mode->Abort();
    accessRoad();
  });
  connect(m_mode.get(), &TCComModeChain::Failed, this, &TWriteSequence::onModeFailed);
  connect(m_mode.get(), &TCComModeChain::Off, this, &TWriteSequence::onOff);
  m_confirm = std::make_unique<TCComBlockConfirm>(core);
  connect(m_confirm.get(), &TCComBlockConfirm::Finished, this, &TWriteSequence::onConfirmed);
  m_chain = std::make_unique<TCComChain>(core, false);
  m_chain->TimeLimitMs = m_spec.TimeLimitMs;
  connect(m_chain.get(), &TCComChain::Ended, this, &TWriteSequence::onChainEnded);
  // The window's hooks keep running; the sequence looks at its own jobs first.
  auto written = std::move(core->ListWriteComplete);
  core->ListWriteComplete = [this, written](int job) {
    if (m_pending.contains(job) && m_phase == Writing) return onWriteComplete(job);
    if (written)
      written(job);
    else
      m_core->EndJob(job, true);
  };
  core->GatePassed = [this](int job) { GatePassed(job); };
  auto ended = std::move(core->JobEnded);
  core->JobEnded = [this, ended](int job, TInfoAction action, bool ok) {
    if (ended) ended(job, action, ok);
    if (action == TInfoAction::Write) onJobEnded(job, ok);
  };
  auto failure = std::move(core->JobFailure);
  core->JobFailure = [this, failure](int role, TInfoEvent event) {
    if (onWriteRefused(role, event)) return true;
    return failure ? failure(role, event) : false;
  };
  auto done = std::move(core->RoleDone);
  core->RoleDone = [this, done](int role, TXChgBytes_CCom& buffer) {
    if (role == m_core->Config().RoleIndex(QLatin1String(inforole::Access)) &&
        CComService(buffer.Request) == K2_2_REQUEST_ACCESS)
      return onAccessReply(buffer);
    if (done) done(role, buffer);
  };
}

TWriteSequence::~TWriteSequence() {
  // The chains go first: a run still going ends without calling back.
  disconnect(m_chain.get(), nullptr, this, nullptr);
  disconnect(m_confirm.get(), nullptr, this, nullptr);
  disconnect(m_mode.get(), nullptr, this, nullptr);
  // The core may be gone already: only the family's own gate is told.
  if (m_spec.Gate) m_spec.Gate->Abort();
}

IWriteGate* TWriteSequence::gate() const {
  if (m_spec.Gate) return m_spec.Gate.get();
  if (m_core->Config().Gate.Role >= 0) return const_cast<TIdentityWriteGate*>(&m_identityGate);
  return nullptr;
}

bool TWriteSequence::Start(int job) {
  const TInfoJobSpec* spec = m_core->Config().JobSpec(job);
  TViewListCCom* list = spec ? m_core->List(spec->List) : nullptr;
  const bool listed = (list && list->IdList) || m_blockWrites.contains(job);
  if (!spec || !listed || !m_core->ProtocolReady() || m_core->Closing()) return false;
  if (m_phase != Idle && m_phase != Gate && m_phase != Mode) return false;
  if (!m_core->BeginJob(job, TInfoAction::Write)) return false;
  m_pending.append(job);
  updateModeTable();
  if (m_phase == Mode) return true;  // the mode query running takes this job along
  if (m_phase == Idle) m_written.clear();
  IWriteGate* g = gate();
  const TPhase before = m_phase;
  m_phase = g ? Gate : Mode;
  m_starting = true;
  const bool sent =
      g ? g->Start(*this, *m_core, job, m_spec.GateDelayMs.value(job, m_spec.DefaultGateDelayMs)) : beginMode();
  m_starting = false;
  if (!sent) {
    // Nothing went out for this job: it never ran, and no message belongs to it.
    m_pending.removeAll(job);
    if (m_pending.isEmpty()) m_phase = Idle;
    else m_phase = before;
    m_ending = true;
    m_core->EndJob(job, false);
    m_ending = false;
    return false;
  }
  return true;
}

void TWriteSequence::updateModeTable() {
  // Enough level: on goes on, off is switched on; any other level asks for access.
  const int level = highestLevel();
  bool outside = !m_pending.isEmpty();
  for (int job : m_pending) outside = outside && m_spec.OutsideProgModeJobs.contains(job);
  if (outside) {
    m_modeTable = {{{CComProgModeOn, -1, TCComModeStep::OffThenGoOn, level},
                    {CComProgModeOn, -1, TCComModeStep::AskAccess},
                    {CComProgModeOff, -1, TCComModeStep::OffThenGoOn, level},
                    {CComProgModeOff, -1, TCComModeStep::AskAccess}}};
    return;
  }
  m_modeTable = {{{CComProgModeOn, -1, TCComModeStep::GoOn, level},
                  {CComProgModeOn, -1, TCComModeStep::AskAccess},
                  {CComProgModeOff, -1, TCComModeStep::ProgModeOn, level},
                  {CComProgModeOff, -1, TCComModeStep::AskAccess}}};
}

bool TWriteSequence::beginMode() {
  m_phase = Mode;
  updateModeTable();
  return m_spec.ModeQuery ? m_mode->Start() : m_mode->StartOn();
}

void TWriteSequence::GatePassed(int job) {
  if (m_phase != Gate || !m_pending.contains(job)) return;
  if (m_spec.ComAccessCheck) {
    // Another client holding write access: the user decides (nothing is on yet).
    const quint8 comAccess = quint8(m_core->ComAccess);
    if (!CheckComAccess(comAccess, ActiveProtocol && ActiveProtocol->NetMode)) {
      if (m_phase == Gate) finish(false, {AccessStatusText(comAccess, m_spec.AccessText)});
      return;
    }
    // The question waited with events flowing: the sequence may have ended meanwhile.
    if (m_phase != Gate || m_core->Closing()) return;
  }
  if (!beginMode()) finish(false, {TransferErrorText()});
}

void TWriteSequence::GateFailed(int job, const QString& text) {
  if (m_phase != Gate || !m_pending.contains(job)) return;
  finish(false, {text});
}

void TWriteSequence::SetBlockCode(quint16 code) {
  for (TWriteBlockSpec& b : m_spec.Blocks) b.Code = code;
}

void TWriteSequence::SetBlockWrite(int job, std::function<bool(int delayMs)> start) {
  m_blockWrites.insert(job, std::move(start));
}

void TWriteSequence::BlockWriteEnded(int job, bool ok, const QString& text) {
  if (m_phase != Writing || !m_pending.contains(job)) return;
  if (ok) return onWriteComplete(job);
  abort(text.isEmpty() ? TransferErrorText() : text);
}

int TWriteSequence::highestLevel() const {
  int level = 0;
  for (int job : m_pending)
    if (const TInfoJobSpec* s = m_core->Config().JobSpec(job))
      level = std::max(level, m_levels.value(job, s->RequiredLevel));
  return level;
}

const TWriteBlockSpec* TWriteSequence::blockOf(int job) const {
  for (const TWriteBlockSpec& b : m_spec.Blocks)
    if (b.Job == job) return &b;
  return nullptr;
}

void TWriteSequence::onModeReady() {
  if (m_phase != Mode) return;
  // The pause belongs to switching on; a device found on starts at once.
  startWrites(m_mode->LastStep() == TCComModeStep::ProgModeOn ? m_spec.AckPauseMs : 0);
}

void TWriteSequence::onModeFailed(TCComModeChain::TFailure why, const QString&) {
  if (m_phase != Mode || m_starting) return;
  // A refused or unusable answer to the mode query: the access road decides.
  const bool unusable = m_mode->Answered() && m_mode->LastStep() == TCComModeStep::Invalid;
  if (why == TCComModeChain::Nack && !m_spec.RefusedModeAsksAccess) return finish(false, {TransferErrorText()});
  if (why == TCComModeChain::Nack || unusable) return accessRoad();
  if (why == TCComModeChain::CommFailed && m_mode->LastRequest().startsWith(QByteArray::fromHex("0310FF")))
    return offAfterSilence();
  finish(false, {TransferErrorText()});
}

void TWriteSequence::offAfterSilence() {
  // Programming mode on went unanswered: the device may have taken it, so off goes out all the same; the
  // write ends with the transfer error however off is answered.
  m_phase = Off;
  m_endOk = false;
  m_endTexts = {TransferErrorText()};
  m_offAfterSilence = true;
  if (!m_chain->Send(CComProgMode(false), ReplyKindAck, m_spec.ConfirmDelayMs,
                     [this](const QByteArray&, const QByteArray&) { finish(false, m_endTexts); }))
    finish(false, m_endTexts);
}

void TWriteSequence::accessRoad() {
  if (m_phase != Mode) return;
  // Too low a level: the first pending job waits for the highest level any
  // of them needs; the others end (their buttons start them again).
  const int level = highestLevel();
  const QList<int> jobs = m_pending;
  m_pending.clear();
  m_phase = Idle;
  m_ending = true;
  for (int i = 1; i < jobs.size(); ++i) m_core->EndJob(jobs[i], false);
  m_ending = false;
  if (!jobs.isEmpty()) m_core->WaitForAccess(jobs.first(), TInfoAction::Write, level);
  emit Finished(false);
}

void TWriteSequence::startWrites(int pauseMs) {
  m_phase = Writing;
  // The pause after the acknowledgement is the first write's due time, so replies keep flowing.
  int delay = pauseMs + m_spec.FirstWriteDelayMs;
  const QList<int> jobs = m_pending;
  for (int job : jobs) {
    if (m_phase != Writing) return;  // an earlier job's start failed
    if (const auto block = m_blockWrites.constFind(job); block != m_blockWrites.constEnd()) {
      if (!(*block)(delay)) return abort(TransferErrorText());
      delay += m_spec.WriteStaggerMs;
      continue;
    }
    const TInfoJobSpec* spec = m_core->Config().JobSpec(job);
    TViewListCCom* list = m_core->List(spec->List);
    if (!list->HasChanges()) {
      onWriteComplete(job);
      continue;
    }
    m_core->SetTelegram(spec->Role, list->BuildWriteTelegram(), ReplyKindAck);
    if (!m_core->StartTransfer(spec->Role, delay)) return abort(TransferErrorText());
    delay += m_spec.WriteStaggerMs;
  }
}

void TWriteSequence::onWriteComplete(int job) {
  if (!m_written.contains(job)) m_written.append(job);
  for (int p : m_pending)
    if (!m_written.contains(p)) return;
  m_phase = Confirming;
  m_toConfirm.clear();
  for (int p : m_pending)
    if (blockOf(p)) m_toConfirm.append(p);
  confirmNext();
}

void TWriteSequence::confirmNext() {
  if (m_toConfirm.isEmpty()) return endWith(true, {});
  const TWriteBlockSpec* b = blockOf(m_toConfirm.first());
  startBlockService(b->Service, b->Code, b->Block, true, m_spec.ChecksumPollMs,
                    b->ChecksumDelayMs >= 0 ? b->ChecksumDelayMs : m_spec.ConfirmDelayMs);
}

void TWriteSequence::startBlockService(quint8 service, quint16 code, quint8 block, bool crc, int pollMs,
                                       int delayMs) {
  m_copying = !crc;
  m_confirm->Service = service;
  m_confirm->OneByteCrc = m_spec.OneByteCrc;
  m_confirm->WithStatus = !crc || m_spec.ConfirmWithStatus;
  m_confirm->RefusalRetries = m_spec.RefusalRetries;
  m_confirm->RetryDelayMs = m_spec.RefusalRetryMs;
  // The busy phase is bounded by its polls; the clock only guards against a stalled line.
  pollMs = std::max(1, pollMs);
  m_confirm->MaxPolls = std::max(1, BusyDeadlineMs / pollMs);
  m_confirm->DeadlineMs = 2 * BusyDeadlineMs + CComChainOffLimitMs;
  m_confirm->Start(code, block, pollMs, delayMs);
}

void TWriteSequence::onConfirmed(const TCComConfirmResult& result) {
  if (m_phase != Confirming || m_toConfirm.isEmpty()) return;
  switch (result.End) {
    case TCComConfirmResult::Done:
      break;
    case TCComConfirmResult::Short:
    case TCComConfirmResult::OtherStatus:
    case TCComConfirmResult::Malformed:
      return abort(QStringLiteral("Invalid Slaveanswer on Request ") + CComRequestHex(m_confirm->Request()));
    default:  // refused, busy past the deadline, a failed exchange
      return abort(TransferErrorText());
  }
  if (m_copying) {
    // The plug-in module holds the block as well.
    m_toConfirm.removeFirst();
    return confirmNext();
  }
  const TWriteBlockSpec* b = blockOf(m_toConfirm.first());
  const TCComInfoValue cell{b->Cell, result.Value};
  m_chain->Send(CComWrite({&cell, 1}), ReplyKindAck, m_spec.ConfirmDelayMs,
                [this](const QByteArray&, const QByteArray& rp) { onCell(rp); });
}

void TWriteSequence::onCell(const QByteArray& reply) {
  const TWriteBlockSpec* b = blockOf(m_toConfirm.first());
  if (!IsCComAck(reply)) return m_chain->Fail(QStringLiteral("Error Infonumber: ") + QString::number(b->Cell));
  if (!b->Copy) {
    m_toConfirm.removeFirst();
    return confirmNext();
  }
  startBlockService(K8_SERVICE, CComBlockCopy, b->Block, false, m_spec.CopyPollMs, m_spec.ConfirmDelayMs);
}

void TWriteSequence::onJobEnded(int job, bool ok) {
  if (m_ending || !m_pending.contains(job)) return;
  if (m_phase == Gate) {
    // The identity gate ended it (and said why); nothing was switched on.
    m_pending.removeAll(job);
    if (m_pending.isEmpty()) {
      m_phase = Idle;
      if (IWriteGate* g = gate()) g->Abort();
      emit Finished(false);
    }
    return;
  }
  if (m_phase == Writing && !ok) {
    // The core's failure table has shown the write's message: the rest of
    // the sequence ends and programming mode goes off.
    m_pending.removeAll(job);
    abort(QString());
  }
}

void TWriteSequence::onAccessReply(TXChgBytes_CCom& buffer) {
  if (m_core->Buttons) m_core->Buttons();
  // The job that sent the request: a clear runs while its release is answered.
  int job = -1;
  for (const TInfoJobSpec& s : m_core->Config().Jobs)
    if (m_core->Running(s.Job) && m_core->Action(s.Job) == TInfoAction::Clear) {
      job = s.Job;
      break;
    }
  if (job < 0) return;
  const bool release = buffer.Request.size() >= 6 && buffer.Request.mid(2, 4) == QByteArray(4, '\0');
  if (IsCComAck(buffer.Reply)) {
    if (release || !m_spec.CursorOnlyForRelease) m_core->EndJob(job, true);
    return;
  }
  const TInfoJobSpec* spec = m_core->Config().JobSpec(job);
  m_core->AccessAfterRefusal(job, TInfoAction::Clear, spec ? spec->RequiredLevel : 0);
}

void TWriteSequence::abort(const QString& text) {
  if (m_phase == Idle || m_phase == Off) return;
  // The other jobs' writes and the confirmation are taken back before anything more goes out.
  for (int job : m_pending)
    if (const TInfoJobSpec* s = m_core->Config().JobSpec(job)) m_core->Withdraw(s->Role);
  m_phase = Off;
  m_confirm->Abort();
  if (m_chain->Running()) m_chain->Abort();
  endWith(false, {text});
}

void TWriteSequence::onChainEnded(const TCComChainResult& result) {
  if (m_phase == Off && m_offAfterSilence && !result.Ok()) return finish(false, m_endTexts);
  if (m_phase != Confirming || result.Ok()) return;
  // The check cell or the copy service failed.
  QString text;
  if (result.Error == TCComChainError::Stopped)
    text = result.Text;
  else if (result.Nak && CComService(result.Request) == K6_WRITE + 1 && result.Request.size() > 3)
    // The check cell refused: the number, as a refused list write shows it.
    text = QStringLiteral("Error Infonumber: ") +
           QString::number(quint8(result.Request[2]) << 8 | quint8(result.Request[3]));
  else
    text = TransferErrorText();
  abort(text);
}

void TWriteSequence::endWith(bool ok, const QStringList& texts) {
  // Programming mode off once, when this sequence reached it; its answer ends the sequence.
  m_phase = Off;
  m_endOk = ok;
  m_endTexts = texts;
  m_endTexts.removeAll(QString());
  if (!m_mode->SwitchOff()) finish(ok, m_endTexts);
}

bool TWriteSequence::onWriteRefused(int role, TInfoEvent event) {
  // Refused, or denied for lack of access (the same for the device's levels).
  if (m_phase != Writing || (event != TInfoEvent::Refusal && event != TInfoEvent::Denied)) return false;
  const TInfoJobSpec* spec = m_core->Config().JobOfRole(role);
  if (!spec || !m_pending.contains(spec->Job) || !m_spec.AccessOnRefusedWrite.contains(spec->Job)) return false;
  if (m_core->Granted(spec->Job)) {
    // Refused again after a grant: the device refuses whatever the level, and another grant would run the
    // whole write again without end.
    abort(TransferErrorText());
    return true;
  }
  // The device refused the write at its level: nothing more of it goes out, programming mode goes off, and
  // then the job asks for access; a grant runs the whole write again.
  for (int job : m_pending)
    if (const TInfoJobSpec* s = m_core->Config().JobSpec(job)) m_core->Withdraw(s->Role);
  m_phase = Off;
  m_accessAfterOff = spec->Job;
  m_endOk = false;
  m_endTexts.clear();
  m_confirm->Abort();
  if (m_chain->Running()) m_chain->Abort();
  if (!m_mode->SwitchOff()) onOff(true);
  return true;
}

void TWriteSequence::onOff(bool acked) {
  if (m_phase == Mode && !acked) {
    // Programming mode was found on and the switch-off a job outside it needs was refused.
    finish(false, {WriteOffError});
    return;
  }
  if (m_phase != Off) return;
  if (m_accessAfterOff >= 0 && acked) {
    const int waiting = m_accessAfterOff;
    const int level = highestLevel();
    m_accessAfterOff = -1;
    const QList<int> jobs = m_pending;
    m_pending.clear();
    m_written.clear();
    m_toConfirm.clear();
    m_phase = Idle;
    m_ending = true;
    for (int job : jobs)
      if (job != waiting) m_core->EndJob(job, false);
    m_ending = false;
    m_core->WaitForAccess(waiting, TInfoAction::Write, level, true);
    emit Finished(false);
    return;
  }
  m_accessAfterOff = -1;
  QStringList texts = m_endTexts;
  if (!acked) texts << WriteOffError;
  finish(m_endOk && acked, texts);
}

void TWriteSequence::finish(bool ok, const QStringList& texts) {
  if (m_phase == Idle) return;
  m_phase = Idle;
  m_accessAfterOff = -1;
  m_offAfterSilence = false;
  const QList<int> jobs = m_pending;
  m_pending.clear();
  m_written.clear();
  m_toConfirm.clear();
  m_ending = true;
  if (IInfoWindowView* view = m_core->View())
    for (const QString& text : texts)
      if (!text.isEmpty()) view->Message(text);
  for (int job : jobs) {
    if (!ok)
      if (const TInfoJobSpec* s = m_core->Config().JobSpec(job)) m_core->Withdraw(s->Role);
    m_core->EndJob(job, ok);
  }
  m_ending = false;
  emit Finished(ok);
}
