#include "core/textcodec.h"

#include <array>

namespace {
// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves undefined
// map to the control character of the same number, as Windows itself does, so
// that any byte sequence survives a read and a write unchanged.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

// The Windows-1252 byte of one UTF-16 code unit, or -1.
int Windows1252Byte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < int(kHighTable.size()); ++i) {
    if (kHighTable[i] == c) return 0x80 + i;
  }
  return -1;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Validates UTF-8; *nonAscii tells whether any byte was above 0x7F.
bool CheckUtf8(const char* data, qsizetype size, bool* nonAscii) {
  *nonAscii = false;
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  qsizetype i = 0;
  while (i < size) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    *nonAscii = true;
    int length = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) lo = 0xA0;  // overlong
      if (b == 0xED) hi = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) lo = 0x90;  // overlong
      if (b == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else {
      return false;
    }
    if (size - i < length) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (int k = 2; k < length; ++k) {
      if (!IsContinuation(p[i + k])) return false;
    }
    i += length;
  }
  return true;
}

QString DecodeWindows1252(const char* data, qsizetype size) {
  QString text(size, Qt::Uninitialized);
  QChar* out = text.data();
  for (qsizetype i = 0; i < size; ++i) {
    const auto b = static_cast<unsigned char>(data[i]);
    out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kHighTable[b - 0x80]) : QChar(b);
  }
  return text;
}
}  // namespace

bool IsValidUtf8(const QByteArray& bytes) {
  bool nonAscii = false;
  return CheckUtf8(bytes.constData(), bytes.size(), &nonAscii);
}

QString DecodeFileText(const QByteArray& bytes, bool* wasUtf8) {
  return DecodeFileText(bytes, wasUtf8, nullptr);
}

QString DecodeFileText(const QByteArray& bytes, bool* wasUtf8, bool* hadBom) {
  const bool bom = bytes.startsWith(kUtf8Bom);
  const char* data = bytes.constData() + (bom ? 3 : 0);
  const qsizetype size = bytes.size() - (bom ? 3 : 0);
  bool nonAscii = false;
  const bool utf8 = CheckUtf8(data, size, &nonAscii);
  if (hadBom) *hadBom = bom;
  if (wasUtf8) *wasUtf8 = utf8 && (bom || nonAscii);
  return utf8 ? QString::fromUtf8(data, size) : DecodeWindows1252(data, size);
}

QString DecodeWindows1252(const QByteArray& bytes) { return DecodeWindows1252(bytes.constData(), bytes.size()); }

QByteArray EncodeWindows1252(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
      ++i;  // one character, one '?'
      bytes.append('?');
      continue;
    }
    const int b = Windows1252Byte(c);
    bytes.append(b < 0 ? '?' : static_cast<char>(b));
  }
  return bytes;
}

bool FitsWindows1252(const QString& text) {
  for (QChar c : text) {
    if (Windows1252Byte(c.unicode()) < 0) return false;
  }
  return true;
}
