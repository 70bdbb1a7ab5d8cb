#pragma once
// The ChipCom CRC-8 and telegram framing worked out the slow way, one bit at
// a time through the shift register, as the device firmware runs it. Tests
// frame their expected telegrams and scripted replies with this, so it must
// never call the product's CRC code: a table error there would otherwise be
// copied into the expectations and go unseen.

#include <QByteArray>

namespace crcoracle {

inline quint8 BitSerialCrc(const QByteArray& data) {
  unsigned r = 0;
  for (const char c : data) {
    for (int bit = 7; bit >= 0; --bit) {
      const bool out = r & 0x80;
      r = ((r << 1) | ((quint8(c) >> bit) & 1)) & 0xFF;
      if (out) r ^= 0x9B;
    }
  }
  return quint8(r);
}

// "06 12 0A" as bytes; blanks between the digits are for the reader.
inline QByteArray Hex(const char* hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }

// The body with its CRC appended.
inline QByteArray Framed(const QByteArray& body) {
  QByteArray t = body;
  t.append(char(BitSerialCrc(t)));
  return t;
}
inline QByteArray Framed(const char* hex) { return Framed(Hex(hex)); }

// A data reply: its length byte, the data and the CRC.
inline QByteArray DataReply(const QByteArray& data) { return Framed(char(data.size() + 1) + data); }

}  // namespace crcoracle
