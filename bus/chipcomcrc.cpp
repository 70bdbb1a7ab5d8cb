#include "bus/chipcomcrc.h"

#include <array>

namespace {

// The register after shifting in one data byte is the register shifted by
// eight zero bits, xor the data byte: the bits that leave bit 7, and with
// them the feedback, come from the old register alone.
constexpr std::array<quint8, 256> MakeTable() {
  std::array<quint8, 256> table{};
  for (int r0 = 0; r0 < 256; ++r0) {
    unsigned r = unsigned(r0);
    for (int bit = 0; bit < 8; ++bit) {
      const bool out = r & 0x80;
      r = (r << 1) & 0xFF;
      if (out) r ^= 0x9B;
    }
    table[size_t(r0)] = quint8(r);
  }
  return table;
}

constexpr std::array<quint8, 256> CrcTable = MakeTable();

quint8 CrcOf(const char* data, qsizetype n) {
  quint8 r = 0;
  for (qsizetype i = 0; i < n; ++i) r = CrcTable[r] ^ quint8(data[i]);
  return r;
}

}  // namespace

quint8 ChipComCrc(const QByteArray& data) { return CrcOf(data.constData(), data.size()); }

void ChipComAppendCrc(TBusProtocol*, QByteArray& text) { text.append(char(ChipComCrc(text))); }

bool ChipComCheckCrc(const QByteArray& text) {
  if (text.isEmpty()) return false;
  return CrcOf(text.constData(), text.size() - 1) == quint8(text.back());
}
