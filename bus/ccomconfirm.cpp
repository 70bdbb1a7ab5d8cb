#include "bus/ccomconfirm.h"

#include <limits>

#include "bus/chipcomservices.h"

TCComConfirmReading CComReadConfirmReply(const QByteArray& reply, quint16 code, bool oneByteCrc, bool withStatus) {
  TCComConfirmReading r;
  if (!withStatus) {
    // The CRC alone: two bytes; one that fits into 8 bits is confirmed within 8 bits.
    const TCComReply p = ParseCComReply(reply);
    switch (p.Kind) {
      case TCComReply::Nak:
        r.Kind = TCComConfirmReading::Refused;
        return r;
      case TCComReply::Invalid:
        r.Kind = TCComConfirmReading::Malformed;
        return r;
      case TCComReply::Telegram:
        if (p.Data.size() >= 2) break;
        [[fallthrough]];
      default:
        r.Kind = TCComConfirmReading::Short;
        return r;
    }
    r.Kind = TCComConfirmReading::Done;
    r.Status = 0;
    r.Crc = quint16(quint8(p.Data[0]) << 8 | quint8(p.Data[1]));
    r.Width = r.Crc > 0xFF ? TBlockCrcWidth::Bits16 : TBlockCrcWidth::Bits8;
    r.Value = BlockConfirmValue(r.Crc);
    return r;
  }
  const TCComParsed<TCComBlockState> p = ParseBlockServiceReply(reply, code);
  if (reply.size() >= 3) r.Status = quint8(reply[1]);
  switch (p.Fault) {
    case TCComFault::None:
      break;
    case TCComFault::Refused:
      r.Kind = TCComConfirmReading::Refused;
      return r;
    case TCComFault::Short:
      r.Kind = TCComConfirmReading::Short;
      return r;
    case TCComFault::Unexpected:
      r.Kind = TCComConfirmReading::OtherStatus;
      return r;
    case TCComFault::Malformed:
      r.Status = -1;
      r.Kind = TCComConfirmReading::Malformed;
      return r;
  }
  if (p.Value.Busy) {
    r.Kind = TCComConfirmReading::Busy;
    return r;
  }
  r.Kind = TCComConfirmReading::Done;
  if (!p.Value.HasChecksum) return r;
  r.Width = p.Value.Wide && !oneByteCrc ? TBlockCrcWidth::Bits16 : TBlockCrcWidth::Bits8;
  r.Crc = oneByteCrc && p.Value.Wide ? quint16(p.Value.Checksum >> 8) : p.Value.Checksum;
  r.Value = CComBlockCheckValue(p.Value, oneByteCrc);
  return r;
}

TCComBlockConfirm::TCComBlockConfirm(QObject* owner, QObject* parent)
    : QObject(parent), m_chain(std::make_unique<TCComChain>(owner, false)) {
  // The deadline bounds the polls; the chain's own bounds stay behind it.
  m_chain->MaxBusyPolls = std::numeric_limits<int>::max();
  connect(m_chain.get(), &TCComChain::Ended, this, &TCComBlockConfirm::onEnded);
}

TCComBlockConfirm::~TCComBlockConfirm() {
  m_aborting = true;
  m_chain->Abort();
}

bool TCComBlockConfirm::Start(quint16 code, quint8 block, int pollMs, int startDelayMs) {
  Abort();
  m_code = code;
  m_block = block;
  m_pollMs = pollMs;
  m_malformed = 0;
  m_refusals = 0;
  m_result = {};
  m_decided = false;
  m_atStart = true;
  m_running = true;
  m_chain->TimeLimitMs = DeadlineMs + 30000;
  m_clock.start();
  const char start[] = {char(block), 0};
  m_request = CComK8(Service, code, QByteArrayView(start, 2));
  return m_chain->Send(m_request, ReplyKindData, startDelayMs,
                       [this](const QByteArray&, const QByteArray& reply) { onReply(reply); });
}

void TCComBlockConfirm::Abort() {
  m_running = false;
  if (m_chain->Running()) {
    m_aborting = true;
    m_chain->Abort();
    m_aborting = false;
  }
}

bool TCComBlockConfirm::poll() {
  m_atStart = false;
  const char poll[] = {char(m_block), 1};
  return m_chain->Poll(CComK8(Service, m_code, QByteArrayView(poll, 2)), ReplyKindPoll, m_pollMs,
                       [this](const QByteArray&, const QByteArray& reply) { onReply(reply); });
}

void TCComBlockConfirm::onReply(const QByteArray& reply) {
  emit Replied(reply);
  if (!m_running) return;  // the report's receiver dropped the confirmation
  const TCComConfirmReading r =
      Reader ? Reader(reply, m_atStart) : CComReadConfirmReply(reply, m_code, OneByteCrc, WithStatus);
  m_result.Status = r.Status;
  if (r.Kind != TCComConfirmReading::Refused) m_refusals = 0;
  switch (r.Kind) {
    case TCComConfirmReading::Busy:
      ++m_result.Polls;
      if ((MaxPolls >= 0 && m_result.Polls > MaxPolls) || m_clock.elapsed() + m_pollMs > DeadlineMs) {
        m_result.End = TCComConfirmResult::Deadline;
        break;
      }
      poll();
      return;
    case TCComConfirmReading::Malformed:
      if (++m_malformed > CComConfirmMaxMalformed) {
        m_result.End = TCComConfirmResult::Malformed;
        break;
      }
      poll();
      return;
    case TCComConfirmReading::Done:
      m_result.End = TCComConfirmResult::Done;
      m_result.Crc = r.Crc;
      m_result.Width = r.Width;
      m_result.Value = r.Value;
      break;
    case TCComConfirmReading::Refused:
      if (m_refusals < RefusalRetries) {
        // The same start again: the device takes it up anew.
        ++m_refusals;
        m_atStart = true;
        m_chain->Send(m_request, ReplyKindData, RetryDelayMs,
                      [this](const QByteArray&, const QByteArray& again) { onReply(again); });
        return;
      }
      m_result.End = TCComConfirmResult::Refused;
      break;
    case TCComConfirmReading::Short:
      m_result.End = TCComConfirmResult::Short;
      break;
    case TCComConfirmReading::OtherStatus:
      m_result.End = TCComConfirmResult::OtherStatus;
      break;
  }
  m_decided = true;
}

void TCComBlockConfirm::onEnded(const TCComChainResult& result) {
  if (m_aborting || !m_running) return;
  m_running = false;
  if (!result.Ok() || !m_decided) {
    m_result.End = TCComConfirmResult::CommFailed;
    m_result.Error = result.Text;
    m_result.Chain = result.Error;
  }
  emit Finished(m_result);
}
