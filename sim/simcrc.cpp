/*
 * Computes a CRC bit by bit, with Crc8 chaining Step over the buffer; an empty buffer gives 0.
 */
#include "sim/simcrc.h"

namespace simcrc {

quint8 Step(quint8 crc, quint8 byte, quint8 poly) {
  for (int bit = 7; bit >= 0; --bit) {
    // Taken before the shift, which drops this bit.
    const bool out = (crc & 0x80) != 0;
    crc = static_cast<quint8>((crc << 1) | ((byte >> bit) & 1));
    if (out) crc ^= poly;
  }
  return crc;
}

quint8 Crc8(const char* data, int size, quint8 poly) {
  quint8 crc = 0;
  for (int i = 0; i < size; ++i) crc = Step(crc, static_cast<quint8>(data[i]), poly);
  return crc;
}

}  // namespace simcrc
