#include "devices/infonumber/writesequence.h"

#include <algorithm>

#include "bus/busprot.h"
#include "bus/chipcomchain.h"
#include "bus/chipcomservices.h"
#include "core/langtexts.h"
#include "core/viewlistccom.h"
#include "devices/infonumber/comaccess.h"
#include "devices/infonumber/infomodels.h"
#include "devices/infonumber/infowindowcore.h"

namespace {

const QString ErrKey = QStringLiteral("strcErrorDuringTranslation");
const QString ErrText = QStringLiteral("Error during data transfer!");
const QString OffError = QStringLiteral("Programming-Mode OFF Error!");

bool IsAck(const QByteArray& reply) { return reply.size() == 1 && quint8(reply[0]) == CCOM_ACK; }

// "06 84 80 04 01 00": the request as the invalid-answer message names it (without its CRC).
QString RequestHex(const QByteArray& request) {
  return QString::fromLatin1(request.left(std::max<qsizetype>(0, request.size() - 1)).toHex(' ').toUpper());
}

}  // namespace

TWriteSequenceSpec WriteSequenceSpec(TInfoModel model, int gen) {
  TWriteSequenceSpec s;
  // The hardware block is copied to the plug-in module; the parameter block is checked in place.
  s.Blocks = {{infojob::HW, 1, 3175, true}, {infojob::Parameters, 3, 3153, true}};
  // The test-bench data, the KLS and the power-module ids have check cells of their own.
  s.Blocks += {{infojob::TestBench, 5, 3885, false, 100}, {infojob::KLSId, 7, 3935, false, 10},
               {infojob::PowerModId, 9, 3936, false, 10}};
  // The identity is read after the process image is due: late for the parameters and every HLD write.
  s.GateDelayMs = {{infojob::Parameters, 500}};
  if (model == TInfoModel::HLD500) {
    s.RefusalRetries = 4;  // the fifth refusal in a row gives up
    s.OneByteCrc = false;
    s.DefaultGateDelayMs = 500;
    s.GateDelayMs.clear();
    // From generation 3 the device needs a moment after programming mode on.
    if (gen >= 3) s.AckPauseMs = 500;
  }
  return s;
}

TWriteSequence::TWriteSequence(TInfoWindowCore* core, TWriteSequenceSpec spec, QObject* parent)
    : QObject(parent), m_core(core), m_spec(std::move(spec)) {
  // The chain works for the core (its going aborts the chain); the access
  // road is the core's own, so the chain never asks for access itself.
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
  core->GatePassed = [this](int job) { onGatePassed(job); };
  auto ended = std::move(core->JobEnded);
  core->JobEnded = [this, ended](int job, TInfoAction action, bool ok) {
    if (ended) ended(job, action, ok);
    if (action == TInfoAction::Write) onJobEnded(job, ok);
  };
}

TWriteSequence::~TWriteSequence() {
  // The chain goes first: a run still going ends without calling back.
  if (m_chain) disconnect(m_chain.get(), nullptr, this, nullptr);
}

bool TWriteSequence::Start(int job) {
  const TInfoJobSpec* spec = m_core->Config().JobSpec(job);
  TViewListCCom* list = spec ? m_core->List(spec->List) : nullptr;
  if (!spec || !list || !list->IdList || !m_core->ProtocolReady() || m_core->Closing()) return false;
  if (m_phase != Idle && m_phase != Gate && m_phase != Mode) return false;
  if (!m_core->BeginJob(job, TInfoAction::Write)) return false;
  m_pending.append(job);
  if (m_phase == Mode) return true;  // the mode query running takes this job along
  if (m_phase == Idle) {
    m_written.clear();
    m_accessRoad = false;
  }
  const bool gated = m_core->Config().Gate.Role >= 0;
  const TPhase before = m_phase;
  m_phase = gated ? Gate : Mode;
  const bool sent = gated ? m_core->StartGate(job, m_spec.GateDelayMs.value(job, m_spec.DefaultGateDelayMs))
                          : beginMode();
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

bool TWriteSequence::beginMode() {
  m_phase = Mode;
  return m_chain->Send(CComGetMode(), ReplyKindData, m_spec.ModeDelayMs,
                       [this](const QByteArray&, const QByteArray& reply) { onMode(reply); });
}

void TWriteSequence::onGatePassed(int job) {
  if (m_phase != Gate || !m_pending.contains(job)) return;
  // Another client holding write access: the user decides (nothing is on yet).
  const quint8 comAccess = quint8(m_core->ComAccess);
  if (!CheckComAccess(comAccess, ActiveProtocol && ActiveProtocol->NetMode)) {
    if (m_phase == Gate) finish(false, {AccessStatusText(comAccess)});
    return;
  }
  // The question waited with events flowing: the sequence may have ended meanwhile.
  if (m_phase != Gate || m_core->Closing()) return;
  if (!beginMode()) finish(false, {LangText(ErrKey, ErrText)});
}

int TWriteSequence::highestLevel() const {
  int level = 0;
  for (int job : m_pending)
    if (const TInfoJobSpec* s = m_core->Config().JobSpec(job)) level = std::max(level, s->RequiredLevel);
  return level;
}

const TWriteBlockSpec* TWriteSequence::blockOf(int job) const {
  for (const TWriteBlockSpec& b : m_spec.Blocks)
    if (b.Job == job) return &b;
  return nullptr;
}

void TWriteSequence::onMode(const QByteArray& reply) {
  const TCComParsed<TCComMode> mode = ParseGetModeReply(reply);
  if (!mode.Ok()) {
    // A short or broken answer to the mode query: the access road decides.
    m_accessRoad = true;
    return;
  }
  if (mode.Value.Level < highestLevel()) {
    m_accessRoad = true;
    return;
  }
  if (mode.Value.ProgrammingMode) {
    m_chain->SetProgrammingOn(true);
    startWrites(0);
    return;
  }
  m_chain->Send(CComProgMode(true), ReplyKindAck, m_spec.ProgOnDelayMs,
                [this](const QByteArray&, const QByteArray& on) {
                  if (!IsAck(on)) return m_chain->Fail(ErrText);
                  startWrites(m_spec.AckPauseMs);
                });
}

void TWriteSequence::startWrites(int pauseMs) {
  // Programming mode is on; the writes run on the jobs' own buffers, so the
  // control run ends here without switching it off: the sequence owns it now.
  m_chain->SetProgrammingOn(false);
  m_phase = Writing;
  // The pause after the acknowledgement is the first write's due time, so replies keep flowing.
  int delay = pauseMs + m_spec.FirstWriteDelayMs;
  const QList<int> jobs = m_pending;
  for (int job : jobs) {
    if (m_phase != Writing) return;  // an earlier job's start failed
    const TInfoJobSpec* spec = m_core->Config().JobSpec(job);
    TViewListCCom* list = m_core->List(spec->List);
    if (!list->HasChanges()) {
      onWriteComplete(job);
      continue;
    }
    m_core->SetTelegram(spec->Role, list->BuildWriteTelegram(), ReplyKindAck);
    if (!m_core->StartTransfer(spec->Role, delay)) return abort(LangText(ErrKey, ErrText));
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
  m_chain->SetProgrammingOn(true);
  confirmNext();
}

void TWriteSequence::confirmNext() {
  if (m_toConfirm.isEmpty()) {
    // Nothing more to confirm: off goes out as the last step, once: a
    // failure of this step says so and sends no second one.
    m_chain->SetProgrammingOn(false);
    m_chain->Send(CComProgMode(false), ReplyKindAck, m_spec.ConfirmDelayMs,
                  [this](const QByteArray&, const QByteArray& off) {
                    if (!IsAck(off)) return finish(false, {OffError});
                    finish(true, {});
                  });
    return;
  }
  const TWriteBlockSpec* b = blockOf(m_toConfirm.first());
  m_refusals = 0;
  m_chain->MaxBusyPolls = std::max(1, BusyDeadlineMs / std::max(1, m_spec.ChecksumPollMs));
  m_chain->Send(CComBlockService(CComBlockChecksum, b->Block, false), ReplyKindData,
                b->ChecksumDelayMs >= 0 ? b->ChecksumDelayMs : m_spec.ConfirmDelayMs,
                [this](const QByteArray& request, const QByteArray& reply) { onChecksum(request, reply); });
}

void TWriteSequence::onChecksum(const QByteArray& request, const QByteArray& reply) {
  const TWriteBlockSpec* b = blockOf(m_toConfirm.first());
  const TCComParsed<TCComBlockState> state = ParseBlockServiceReply(reply);
  if (state.Fault == TCComFault::Refused && m_refusals < m_spec.RefusalRetries) {
    ++m_refusals;
    m_chain->Send(request, ReplyKindData, m_spec.ChecksumPollMs,
                  [this](const QByteArray& rq, const QByteArray& rp) { onChecksum(rq, rp); });
    return;
  }
  if (!state.Ok()) {
    if (state.Fault == TCComFault::Refused) return m_chain->Fail(LangText(ErrKey, ErrText));
    return m_chain->Fail(QStringLiteral("Invalid Slaveanswer on Request ") + RequestHex(request));
  }
  if (state.Value.Busy) {
    m_chain->Poll(CComBlockService(CComBlockChecksum, b->Block, true), ReplyKindData, m_spec.ChecksumPollMs,
                  [this](const QByteArray& rq, const QByteArray& rp) { onChecksum(rq, rp); });
    return;
  }
  const TBlockCrcWidth width =
      m_spec.OneByteCrc || !state.Value.Wide ? TBlockCrcWidth::Bits8 : TBlockCrcWidth::Bits16;
  const TCComInfoValue cell{b->Cell, BlockConfirmValue(state.Value.Checksum, width)};
  m_chain->Send(CComWrite({&cell, 1}), ReplyKindAck, m_spec.ConfirmDelayMs,
                [this](const QByteArray&, const QByteArray& rp) { onCell(rp); });
}

void TWriteSequence::onCell(const QByteArray& reply) {
  if (!IsAck(reply)) return m_chain->Fail(QStringLiteral("Error Infonumber: ") +
                                          QString::number(blockOf(m_toConfirm.first())->Cell));
  const TWriteBlockSpec* b = blockOf(m_toConfirm.first());
  if (!b->Copy) {
    m_toConfirm.removeFirst();
    return confirmNext();
  }
  m_chain->MaxBusyPolls = std::max(1, BusyDeadlineMs / std::max(1, m_spec.CopyPollMs));
  m_chain->Send(CComBlockService(CComBlockCopy, b->Block, false), ReplyKindData, m_spec.ConfirmDelayMs,
                [this](const QByteArray&, const QByteArray& rp) { onCopy(rp); });
}

void TWriteSequence::onCopy(const QByteArray& reply) {
  const TWriteBlockSpec* b = blockOf(m_toConfirm.first());
  const TCComParsed<TCComBlockState> state = ParseBlockServiceReply(reply);
  if (!state.Ok()) {
    const QByteArray request = CComBlockService(CComBlockCopy, b->Block, false);
    return m_chain->Fail(QStringLiteral("Invalid Slaveanswer on Request ") + RequestHex(request));
  }
  if (state.Value.Busy) {
    m_chain->Poll(CComBlockService(CComBlockCopy, b->Block, true), ReplyKindData, m_spec.CopyPollMs,
                  [this](const QByteArray&, const QByteArray& rp) { onCopy(rp); });
    return;
  }
  m_toConfirm.removeFirst();
  confirmNext();
}

void TWriteSequence::onJobEnded(int job, bool ok) {
  if (m_ending || !m_pending.contains(job)) return;
  if (m_phase == Gate) {
    // The identity gate ended it (and said why); nothing was switched on.
    m_pending.removeAll(job);
    if (m_pending.isEmpty()) {
      m_phase = Idle;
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

void TWriteSequence::abort(const QString& text) {
  m_phase = Aborting;
  // The other jobs' writes are taken back before anything more goes out.
  for (int job : m_pending)
    if (const TInfoJobSpec* s = m_core->Config().JobSpec(job)) m_core->Withdraw(s->Role);
  m_chain->SetProgrammingOn(true);
  m_chain->Fail(text);  // from idle: a run that only switches programming mode off
}

void TWriteSequence::onChainEnded(const TCComChainResult& result) {
  if (m_phase == Mode) {
    if (result.Ok() && m_accessRoad) {
      // Too low a level: the first pending job waits for the highest level
      // any of them needs; the others end (their buttons start them again).
      const int level = highestLevel();
      const QList<int> jobs = m_pending;
      m_pending.clear();
      m_phase = Idle;
      m_ending = true;
      for (int i = 1; i < jobs.size(); ++i) m_core->EndJob(jobs[i], false);
      m_ending = false;
      if (!jobs.isEmpty()) m_core->WaitForAccess(jobs.first(), TInfoAction::Write, level);
      emit Finished(false);
      return;
    }
    if (result.Ok()) return;  // writing
  }
  if (m_phase == Writing && result.Ok()) return;  // the control run handed over to the writes
  if (m_phase == Idle) return;
  if (result.Ok()) return;  // finish() has ended the sequence
  // A failure: the chain has switched programming mode off when it was on.
  QStringList texts;
  const bool refused = result.Nak;
  if (CComIsProgMode(result.Request, false))
    texts << OffError;
  else if (result.Error == TCComChainError::Stopped)
    texts << result.Text;
  else if (refused && CComService(result.Request) == K6_WRITE + 1 && result.Request.size() > 3)
    // The check cell refused: the number, as a refused list write shows it.
    texts << QStringLiteral("Error Infonumber: ") +
                 QString::number(quint8(result.Request[2]) << 8 | quint8(result.Request[3]));
  else
    texts << LangText(ErrKey, ErrText);
  if (result.OffNeeded && !result.OffAcked) texts << OffError;
  texts.removeAll(QString());
  finish(false, texts);
}

void TWriteSequence::finish(bool ok, const QStringList& texts) {
  if (m_phase == Idle) return;
  m_phase = Idle;
  const QList<int> jobs = m_pending;
  m_pending.clear();
  m_written.clear();
  m_toConfirm.clear();
  m_ending = true;
  if (IInfoWindowView* view = m_core->View())
    for (const QString& text : texts) view->Message(text);
  for (int job : jobs) {
    if (!ok)
      if (const TInfoJobSpec* s = m_core->Config().JobSpec(job)) m_core->Withdraw(s->Role);
    m_core->EndJob(job, ok);
  }
  m_ending = false;
  emit Finished(ok);
}
