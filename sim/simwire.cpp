#include "sim/simwire.h"

#include "sim/simcrc.h"

namespace simwire {

quint8 Crc8(const char* data, int size) { return simcrc::Crc8(data, size, simcrc::kTelegramPoly); }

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
