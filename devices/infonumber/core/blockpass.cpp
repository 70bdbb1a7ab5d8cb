/*
 * Takes a device through its block-CRC pass as a chain of telegrams, each later one sent from the
 * reply handler of the one before. Start switches programming mode on, and step sends either a
 * block service or the closing off. onService judges the service's reply and writes the check
 * value, then onCell takes the acknowledgement and asks the family's plan for the next step.
 * Failures found here go through the chain's Fail, and onEnded reports the outcome. Between
 * telegrams only the spec, the running flag and the repeat count are kept.
 */
#include "devices/infonumber/core/blockpass.h"

#include <algorithm>

#include "bus/chipcomchain.h"
#include "bus/chipcomservices.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "devices/infonumber/core/infofamily.h"

namespace {

const QString PassOffError = QStringLiteral("Programming-Mode OFF Error!");
const QString PassOnFailed = QStringLiteral("Prog-Mode ON failed! Please retry.");

constexpr quint16 Pass = CComBlockPass;
constexpr quint16 Copy = CComBlockCopy;

bool Fits(const TPassGens& r, const TBlockPassSpec& s) { return s.Gen >= r.MinGen && s.Gen <= r.MaxGen; }

const TBlockPassPlan& PlanOf(TInfoModel model) { return InfoFamily(model).BlockPass; }
constexpr quint8 LastBlock = 11;

}  // namespace

quint16 PassCellOf(TInfoModel model, quint8 block) {
  for (const TPassCell& r : PlanOf(model).Cells)
    if (r.Block == block) return r.Cell;
  return 0;
}

std::optional<TPassStep> PassNextAfterCell(const TBlockPassSpec& spec, quint16 cell) {
  // The one-block form leaves the family's plan aside: cell 3175 leads to the copy of block 1
  // whatever the Copy flag says, and that copy leads to off.
  if (spec.HwOnly) {
    if (cell == 3175) return TPassStep{Copy, 1};
    return std::nullopt;
  }
  for (const TPassAfterCell& r : PlanOf(spec.Model).AfterCell)
    if (r.Cell == cell && Fits(r.When, spec)) return spec.Copy ? r.Ticked : r.Unticked;
  return std::nullopt;
}

std::optional<TPassStep> PassNextAfterCopy(const TBlockPassSpec& spec, quint8 block) {
  if (spec.HwOnly) {
    if (block == 1) return TPassStep{};
    return std::nullopt;
  }
  for (const TPassAfterCopy& r : PlanOf(spec.Model).AfterCopy)
    if (r.Block == block && Fits(r.When, spec)) return r.Next;
  return std::nullopt;
}

TBlockPass::TBlockPass(QObject* owner, std::function<void(const QString&)> message, QObject* parent)
    : QObject(parent), m_message(std::move(message)) {
  m_chain = std::make_unique<TCComChain>(owner, false);
  connect(m_chain.get(), &TCComChain::Ended, this, &TBlockPass::onEnded);
}

// The signal is cut first, so an end raised while the chain is being destroyed cannot call onEnded
// on a partly destroyed object.
TBlockPass::~TBlockPass() { disconnect(m_chain.get(), nullptr, this, nullptr); }

bool TBlockPass::Start(const TBlockPassSpec& spec) {
  if (m_running || m_chain->Running()) return false;
  m_spec = spec;
  // Raised before Send because onEnded ignores an end that comes while the flag is down; lowered
  // again when nothing was sent.
  m_running = true;
  m_chain->SetProgrammingOn(false);
  // Programming mode on; the pass starts on its acknowledgement.
  const bool sent = m_chain->Send(CComProgMode(true), ReplyKindAck, StartDelayMs,
                                  [this](const QByteArray&, const QByteArray& reply) {
                                    if (!IsCComAck(reply)) return m_chain->Fail(PassOnFailed);
                                    step({Pass, 1}, StartDelayMs);
                                  });
  if (!sent) m_running = false;
  return sent;
}

void TBlockPass::step(const TPassStep& next, int delayMs) {
  m_repeats = 0;
  if (next.Code == 0) {
    // Off is the pass's last step: sent once, its failure said once.
    m_chain->SetProgrammingOn(false);
    m_chain->Send(CComProgMode(false), ReplyKindAck, delayMs, [this](const QByteArray&, const QByteArray& reply) {
      if (!IsCComAck(reply)) m_chain->Fail(PassOffError);
    });
    return;
  }
  // 60000 ms at 100 ms a poll gives 600 polls. The inner max keeps a PollMs of 0 from dividing by
  // zero, the outer one leaves one poll when the deadline is shorter than the interval.
  const int polls = std::max(1, BusyDeadlineMs / std::max(1, PollMs));
  m_chain->MaxBusyPolls = polls;
  m_chain->Send(CComBlockService(next.Code, next.Block, false), ReplyKindData, delayMs,
                [this](const QByteArray& rq, const QByteArray& rp) { onService(rq, rp); });
}

void TBlockPass::onService(const QByteArray& request, const QByteArray& reply) {
  // Code and block are read back from the request, so one handler serves first sends, repeats and
  // polls. The quint8 casts matter where char is signed: the bytes 0x80 and 0x03 must give 0x8003.
  const quint16 code = quint16(quint8(request.at(2)) << 8 | quint8(request.at(3)));
  const quint8 block = quint8(request.at(4));
  const TCComParsed<TCComBlockState> state = ParseBlockServiceReply(reply, code);
  const auto again = [&](int delayMs) {
    m_chain->Send(CComBlockService(code, block, false), ReplyKindData, delayMs,
                  [this](const QByteArray& rq, const QByteArray& rp) { onService(rq, rp); });
  };
  if (state.Fault == TCComFault::Refused) {
    if (!PlanOf(m_spec.Model).AsksOnRefusal) return m_chain->Fail(TransferErrorText());
    const int answer = Prompt().MessageBox(PromptIcon::Question, QStringLiteral("Confirm"),
                                           QStringLiteral("Fast-Init abbrechen?"), PbYes | PbNo);
    // The question waited with events flowing: the pass may have been ended meanwhile.
    if (!m_running || !m_chain->Running()) return;
    if (answer == PbYes) return m_chain->Fail(TransferErrorText());
    // This repeat does not count in m_repeats, so the question returns as often as the device
    // refuses and the user answers No.
    return again(RepeatDelayMs);
  }
  // Has to be judged before the test for a usable state below, which would end the pass on this
  // reply.
  const bool doneWithoutCrc = state.Fault == TCComFault::Short && reply.size() >= 3;
  // Block 11 has no cell: its end needs no CRC.
  if (doneWithoutCrc && code == Pass && block == LastBlock && !m_spec.HwOnly)
    return step(m_spec.Copy ? TPassStep{Copy, LastBlock} : TPassStep{}, CellDelayMs);
  if (!state.Ok()) {
    // A CRC block that answers a state it should not, or done without the CRC its check value needs,
    // is told at once; an answer too short to hold a state, and any unusable answer to the copy, is
    // asked for again a few times.
    const bool told = code != Copy && reply.size() >= 3 && state.Fault != TCComFault::Malformed;
    // An answer told at once skips the count. Otherwise the first five unusable answers of a step
    // are asked again, and the sixth, which brings m_repeats to 6, ends the pass.
    if (told || ++m_repeats > MaxRepeats)
      return m_chain->Fail(QStringLiteral("Invalid Slave answer on Request ") + CComRequestHex(request));
    return again(PollMs);
  }
  if (state.Value.Busy) {
    m_chain->Poll(CComBlockService(code, block, true), ReplyKindData, PollMs,
                  [this](const QByteArray& rq, const QByteArray& rp) { onService(rq, rp); });
    return;
  }
  m_repeats = 0;
  if (code == Copy) {
    const std::optional<TPassStep> next = PassNextAfterCopy(m_spec, block);
    if (!next) return m_chain->Fail(QStringLiteral("Unknown Infonumber ") + QString::number(block));
    return step(*next, PollMs);
  }
  if (block == LastBlock && !m_spec.HwOnly) return step(m_spec.Copy ? TPassStep{Copy, LastBlock} : TPassStep{}, CellDelayMs);
  const quint16 cell = PassCellOf(m_spec.Model, block);
  if (cell == 0) return m_chain->Fail(QStringLiteral("Service can not be executed!"));
  // The device reports its CRC in byte 2 alone, or by the length byte.
  const TCComInfoValue value{cell, CComBlockCheckValue(state.Value, PlanOf(m_spec.Model).OneByteCrc)};
  m_chain->Send(CComWrite({&value, 1}), ReplyKindAck, CellDelayMs,
                [this, cell](const QByteArray&, const QByteArray& rp) { onCell(cell, rp); });
}

void TBlockPass::onCell(quint16 cell, const QByteArray& reply) {
  if (!IsCComAck(reply)) return m_chain->Fail(QStringLiteral("Error Infonumber: ") + QString::number(cell));
  const std::optional<TPassStep> next = PassNextAfterCell(m_spec, cell);
  if (!next) return m_chain->Fail(QStringLiteral("Unknown Infonumber ") + QString::number(cell));
  step(*next, PollMs);
}

void TBlockPass::onEnded(const TCComChainResult& result) {
  if (!m_running) return;
  // Lowered before the messages and the signal, so a listener to Finished already sees Running()
  // as false and a second end is ignored.
  m_running = false;
  if (!result.Ok()) {
    QString text = result.Error == TCComChainError::Stopped ? result.Text : TransferErrorText();
    if (m_message && !text.isEmpty()) m_message(text);
    // A failed switch-off is told in addition to the first error, but not when that error was
    // already this same text.
    if (result.OffNeeded && !result.OffAcked && text != PassOffError && m_message) m_message(PassOffError);
  }
  emit Finished(result.Ok());
}
