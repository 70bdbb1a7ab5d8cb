#include "bus/ccomblocks.h"

#include <algorithm>

namespace {

TCComParsed<TCComBlockLayout> ParseInfo(const QByteArray& reply, int dataBytes) {
  TCComParsed<TCComBlockLayout> p;
  const TCComReply r = ParseCComReply(reply);
  if (r.Kind == TCComReply::Nak) {
    p.Fault = TCComFault::Refused;
    p.Error = QStringLiteral("the device refused the request");
    return p;
  }
  if (r.Kind == TCComReply::Invalid) {
    p.Fault = TCComFault::Malformed;
    p.Error = r.Error;
    return p;
  }
  if (r.Kind != TCComReply::Telegram || r.Data.size() < dataBytes) {
    p.Fault = TCComFault::Short;
    p.Error = QStringLiteral("block info of %1 data bytes, %2 expected")
                  .arg(r.Kind == TCComReply::Telegram ? r.Data.size() : 0)
                  .arg(dataBytes);
    return p;
  }
  const QByteArray& d = r.Data;
  p.Value.Size = quint16(quint8(d[0]) << 8 | quint8(d[1]));
  p.Value.TelSize = quint8(d[2]);
  p.Value.Level = quint8(d[3]);
  if (d.size() > 4) p.Value.ProgMode = quint8(d[4]);
  return p;
}

}  // namespace

TCComParsed<TCComBlockLayout> ParseK9InfoReply(const QByteArray& reply) { return ParseInfo(reply, 4); }
// The write needs the size, the telegram size and the level; the mode byte after them is read when present.
TCComParsed<TCComBlockLayout> ParseK10InfoReply(const QByteArray& reply) { return ParseInfo(reply, 4); }

TCComBlockStep TCComBlockTransfer::StartRead(quint16 block, const TCComBlockLayout& layout, int expectedSize) {
  m_write = false;
  m_data.clear();
  return start(block, layout, expectedSize);
}

TCComBlockStep TCComBlockTransfer::StartWrite(quint16 block, const TCComBlockLayout& layout, const QByteArray& data,
                                              int expectedSize) {
  m_write = true;
  m_data = data.left(layout.Size);
  if (m_data.size() < layout.Size) m_data.append(QByteArray(layout.Size - m_data.size(), '\0'));
  return start(block, layout, expectedSize);
}

TCComBlockStep TCComBlockTransfer::start(quint16 block, const TCComBlockLayout& layout, int expectedSize) {
  m_running = false;
  m_block = block;
  m_size = layout.Size;
  m_telSize = layout.TelSize;
  m_offset = 0;
  m_count = 0;
  m_stalls = 0;
  m_telegrams = 0;
  m_collected.clear();
  if (m_size < 1) return end(TCComBlockEnd::BadLayout, QStringLiteral("block size 0"));
  if (m_telSize < 1) return end(TCComBlockEnd::BadLayout, QStringLiteral("telegram size 0"));
  if (expectedSize > 0 && m_size > expectedSize)
    return end(TCComBlockEnd::BadLayout,
               QStringLiteral("block size %1 above the expected %2").arg(m_size).arg(expectedSize));
  m_running = true;
  return next(CComBlockNextDelayMs);
}

TCComBlockStep TCComBlockTransfer::next(int delayMs) {
  TCComBlockStep s;
  m_count = std::min(m_telSize, m_size - m_offset);
  s.Send = true;
  s.DelayMs = delayMs;
  s.Telegram = m_write ? CComBlockWrite(m_block, quint16(m_offset), QByteArrayView(m_data).sliced(m_offset, m_count))
                       : CComBlockRead(m_block, quint16(m_offset), quint8(m_count));
  ++m_telegrams;
  return s;
}

TCComBlockStep TCComBlockTransfer::end(TCComBlockEnd how, const QString& error) {
  m_running = false;
  TCComBlockStep s;
  s.End = how;
  s.Error = error;
  return s;
}

TCComBlockStep TCComBlockTransfer::stalled() {
  if (++m_stalls >= CComBlockMaxStalls)
    return end(TCComBlockEnd::NoProgress,
               QStringLiteral("%1 replies in a row without progress at offset %2").arg(m_stalls).arg(m_offset));
  return next(m_write ? m_count * CComBlockWaitPerByteMs : CComBlockNextDelayMs);
}

TCComBlockStep TCComBlockTransfer::Take(const QByteArray& reply) {
  if (!m_running) return end(TCComBlockEnd::BadReply, QStringLiteral("no block transfer runs"));
  const TCComReply r = ParseCComReply(reply);
  if (r.Kind == TCComReply::Nak) return end(TCComBlockEnd::Refused, QStringLiteral("the device refused the block"));
  if (r.Kind == TCComReply::Invalid) return end(TCComBlockEnd::BadReply, r.Error);
  if (r.Kind != TCComReply::Telegram) return end(TCComBlockEnd::BadReply, QStringLiteral("no data in the block reply"));
  int moved = 0;
  if (m_write) {
    if (r.Data.size() < 2)
      return end(TCComBlockEnd::BadReply, QStringLiteral("block write reply of %1 data bytes").arg(r.Data.size()));
    // A device that claims more than it was sent took what was sent.
    moved = std::clamp(int(quint8(r.Data[1])), 0, m_count);
  } else {
    if (r.Data.size() > m_count)
      return end(TCComBlockEnd::BadReply,
                 QStringLiteral("%1 data bytes, %2 asked for").arg(r.Data.size()).arg(m_count));
    moved = int(r.Data.size());
    m_collected.append(r.Data);
  }
  if (moved == 0) return stalled();
  m_stalls = 0;
  const int missed = m_count - moved;
  m_offset += moved;
  if (m_offset >= m_size) return end(TCComBlockEnd::Done, {});
  return next(m_write ? missed * CComBlockWaitPerByteMs : CComBlockNextDelayMs);
}
