#include "ebusdriver/ebuswire.h"

namespace ebuswire {

uint8_t CrcStep(uint8_t crc, uint8_t byte) {
  for (int bit = 7; bit >= 0; --bit) {
    const bool carry = (crc & 0x80) != 0;
    crc = uint8_t((crc << 1) | ((byte >> bit) & 1));
    if (carry) crc ^= 0x9B;
  }
  return crc;
}

uint8_t Crc(const uint8_t* bytes, size_t count) {
  uint8_t crc = 0;
  for (size_t i = 0; i < count; ++i) crc = CrcStep(crc, bytes[i]);
  return crc;
}

void AppendEscaped(std::vector<uint8_t>& out, uint8_t symbol) {
  if (symbol == kEscape || symbol == kSyn) {
    out.push_back(kEscape);
    out.push_back(symbol == kEscape ? 0x00 : 0x01);
  } else {
    out.push_back(symbol);
  }
}

std::vector<uint8_t> Escaped(const std::vector<uint8_t>& symbols) {
  std::vector<uint8_t> out;
  out.reserve(symbols.size() + 4);
  for (uint8_t s : symbols) AppendEscaped(out, s);
  return out;
}

std::vector<uint8_t> Framed(const std::vector<uint8_t>& symbols) {
  std::vector<uint8_t> out = Escaped(symbols);
  const uint8_t crc = Crc(out);
  AppendEscaped(out, crc);
  return out;
}

static bool IsMasterNibble(uint8_t n) { return n == 0x0 || n == 0x1 || n == 0x3 || n == 0x7 || n == 0xF; }

bool IsMasterAddress(uint8_t address) {
  return IsMasterNibble(address & 0x0F) && IsMasterNibble(address >> 4);
}

bool IsSlaveAddress(uint8_t address) {
  return !IsMasterAddress(address) && address != kBroadcast && address != kEscape && address != kSyn;
}

int TUnescaper::Push(uint8_t raw) {
  if (m_escape) {
    m_escape = false;
    if (raw == 0x00) return kEscape;
    if (raw == 0x01) return kSyn;
    return kBad;
  }
  if (raw == kEscape) {
    m_escape = true;
    return kMore;
  }
  return raw;
}

}  // namespace ebuswire
