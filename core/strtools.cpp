#include "core/strtools.h"

#include <QChar>

namespace {

int byteCount(int n) { return (n < 1 || n > 4) ? 4 : n; }

// The value of a hexadecimal digit, -1 for any other character.
int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}

}  // namespace

QString IntToHexBytes(quint32 value, int n) {
  n = byteCount(n);
  QString s;
  s.reserve(2 * n);
  for (int i = n - 1; i >= 0; --i) {
    s += QStringLiteral("%1").arg((value >> (8 * i)) & 0xFFu, 2, 16, QLatin1Char('0')).toUpper();
  }
  return s;
}

QString IntToBinBytes(quint32 value, int n) {
  n = byteCount(n);
  QString s;
  s.reserve(8 * n);
  for (int bit = 8 * n - 1; bit >= 0; --bit) s += BitIsSet(value, bit) ? QLatin1Char('1') : QLatin1Char('0');
  return s;
}

bool BitIsSet(quint32 value, int bit) { return (value >> (bit & 31)) & 1u; }

qint32 HexToInt(const QString& text, bool* ok) {
  quint32 result = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const int d = hexDigit(text.at(i));
    if (d < 0) {
      if (ok) *ok = false;
      return 0;
    }
    if (i < 8) result = result * 16u + quint32(d);
  }
  if (ok) *ok = true;
  return qint32(result);
}

QString ByteToPrintable(quint8 b) {
  if (b >= 32 && b <= 127) return QString(QChar(char16_t(b)));
  return QLatin1Char('<') + QString::number(b) + QLatin1Char('>');
}

QString BytesToHex(const QByteArray& bytes) {
  QString s;
  s.reserve(bytes.size() * 3);
  for (char c : bytes) s += IntToHexBytes(quint8(c), 1) + QLatin1Char(' ');
  return s;
}

bool StrToIntOk(const QString& text, int& value) {
  value = 0;
  qsizetype i = 0;
  const qsizetype len = text.size();
  while (i < len && text.at(i) == QLatin1Char(' ')) ++i;
  bool negative = false;
  if (i < len && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
    negative = text.at(i) == QLatin1Char('-');
    ++i;
  }
  bool hex = false;
  if (i < len &&
      (text.at(i) == QLatin1Char('$') || text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X'))) {
    hex = true;
    ++i;
  } else if (i + 1 < len && text.at(i) == QLatin1Char('0') &&
             (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
    hex = true;
    i += 2;
  }
  if (i >= len) return false;  // no digits

  if (hex) {
    quint32 v = 0;
    for (; i < len; ++i) {
      const int d = hexDigit(text.at(i));
      if (d < 0 || v > 0x0FFFFFFFu) return false;
      v = v * 16u + quint32(d);
    }
    value = int(negative ? 0u - v : v);
    return true;
  }

  const qint64 limit = negative ? 2147483648LL : 2147483647LL;
  qint64 v = 0;
  for (; i < len; ++i) {
    const char16_t u = text.at(i).unicode();
    if (u < '0' || u > '9') return false;
    v = v * 10 + (u - '0');
    if (v > limit) return false;
  }
  value = int(negative ? -v : v);
  return true;
}

QString TrimBlanks(const QString& text, int mode) {
  if (mode > 1) {
    qsizetype end = text.size();
    while (end > 1 && text.at(end - 1) == QLatin1Char(' ')) --end;
    return text.left(end);
  }
  qsizetype start = 0;
  while (start < text.size() && text.at(start) == QLatin1Char(' ')) ++start;
  return text.mid(start);
}

int MaxTextLength(const QString& text, int width) { return qMax(int(text.size()), width); }

void TTextParser::Init(const QString& assign, const QString& separators, const QString& endChars,
                       const QString& lineStart) {
  Q_UNUSED(lineStart);
  AssignChars = assign;
  SeparatorChars = separators;
  EndChars = endChars;
  Key.clear();
  Value.clear();
}

bool TTextParser::NextPair(const QString& line, int& pos) {
  Key.clear();
  Value.clear();
  const int len = int(line.size());
  // After a false answer the rest of the line is dropped, however long it is:
  // resuming somewhere inside it could read a stray pair as a real one.
  const int endOfLine = qMax(257, len + 1);
  if (len == 0 || pos < 1 || pos > len) {
    pos = endOfLine;
    return false;
  }
  bool inKey = !AssignChars.isEmpty();
  if (!inKey) Key = QStringLiteral(" ");  // values only

  const auto complete = [&] { return !inKey && !Key.isEmpty() && !Value.isEmpty(); };

  for (;;) {
    const QChar c = line.at(pos - 1);
    if (AssignChars.contains(c)) {
      if (!inKey) {  // a second assignment character
        pos = endOfLine;
        return false;
      }
      inKey = false;
    } else if (SeparatorChars.contains(c) || EndChars.contains(c)) {
      const bool ok = complete();
      if (EndChars.contains(c)) pos = len - 1;
      ++pos;
      while (pos < len && line.at(pos - 1).unicode() <= ' ') ++pos;
      if (!ok) pos = endOfLine;
      return ok;
    } else if (inKey) {
      Key += c;
    } else {
      Value += c;
    }
    ++pos;
    if (pos > len) {
      const bool ok = complete();
      if (!ok) pos = endOfLine;
      return ok;
    }
  }
}
