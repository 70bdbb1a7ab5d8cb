#include "devices/eeprom/core/syncreader.h"

#include "bus/busprot.h"
#include "core/ticks.h"

std::optional<quint8> TSyncReader::Exchange(char cmd, quint16 addr, quint8 value) {
  m_calls = 0;
  if (m_busy) return std::nullopt;
  m_busy = true;
  const qint64 deadline = TickCount() + qMax(0, DeadlineMs);
  std::optional<quint8> result;
  for (int attempt = 0; attempt <= Retries; ++attempt) {
    // Re-checked before every call: the pump of the last one may have closed
    // the window or taken the protocol away.
    if ((m_closing && m_closing()) || !ActiveProtocol || !ActiveProtocol->IsOpen()) break;
    if (attempt > 0 && TickCount() >= deadline) break;
    ++m_calls;
    const qint32 v = ActiveProtocol->TelXchg(cmd, addr, nullptr, value);
    if (v >= 0) {
      result = quint8(v & 0xFF);
      break;
    }
  }
  m_busy = false;
  return result;
}
