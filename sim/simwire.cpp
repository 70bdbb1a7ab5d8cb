#include "sim/simwire.h"

namespace simwire {

quint8 Crc8(const char* data, int size) {
  unsigned r = 0;
  for (int i = 0; i < size; ++i) {
    const unsigned byte = static_cast<quint8>(data[i]);
    for (int bit = 7; bit >= 0; --bit) {
      const bool out = (r & 0x80) != 0;
      r = ((r << 1) | ((byte >> bit) & 1)) & 0xFF;
      if (out) r ^= 0x9B;
    }
  }
  return static_cast<quint8>(r);
}

quint8 Crc8(const QByteArray& bytes) { return Crc8(bytes.constData(), static_cast<int>(bytes.size())); }

QByteArray WithCrc(const QByteArray& bytes) {
  QByteArray t = bytes;
  t.append(static_cast<char>(Crc8(bytes)));
  return t;
}

bool CrcOk(const QByteArray& telegram) {
  if (telegram.size() < 2) return false;
  return Crc8(telegram.constData(), static_cast<int>(telegram.size() - 1)) ==
         static_cast<quint8>(telegram.back());
}

QByteArray ReplyTelegram(const QByteArray& data, bool invertedCrc) {
  QByteArray t;
  t.append(static_cast<char>(data.size() + 1));
  t.append(data);
  quint8 crc = Crc8(t);
  if (invertedCrc) crc ^= 0xFF;
  t.append(static_cast<char>(crc));
  return t;
}

QByteArray Hex(const QByteArray& bytes) { return bytes.toHex(' ').toUpper(); }

}  // namespace simwire
