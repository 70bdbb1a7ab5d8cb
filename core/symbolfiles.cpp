#include "core/symbolfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/regularfile.h"
#include "core/strtools.h"
#include "core/textcodec.h"

namespace {

// ---------------------------------------------------------------- text helpers

// Windows-1252 per byte, taken from the program's codec: a single byte of
// 0x80 or above is never valid UTF-8, so the codec decodes it as Windows-1252.
const std::array<char16_t, 256>& win1252Table() {
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
      if (b < 0x80) {
        t[size_t(b)] = char16_t(b);
      } else {
        const QString s = DecodeFileText(QByteArray(1, char(b)));
        t[size_t(b)] = s.isEmpty() ? char16_t(0xFFFD) : char16_t(s.at(0).unicode());
      }
    }
    return t;
  }();
  return table;
}

QString decode(QByteArrayView bytes) {
  bool ascii = true;
  for (char c : bytes)
    if (uchar(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return QString::fromLatin1(bytes);
  const auto& table = win1252Table();
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) out[i] = QChar(table[uchar(bytes[i])]);
  return text;
}

// Lines of a text file; LF ends a line, a CR before it is dropped.
std::vector<QByteArrayView> splitByteLines(const QByteArray& bytes) {
  std::vector<QByteArrayView> lines;
  const char* data = bytes.constData();
  const qsizetype size = bytes.size();
  // Counted first (as fast as memchr goes), so that the list of a large map
  // is allocated once instead of being copied as it grows.
  size_t count = 1;
  for (const char* p = data; (p = static_cast<const char*>(memchr(p, '\n', size_t(data + size - p)))); ++p)
    ++count;
  lines.reserve(count);
  qsizetype start = 0;
  while (start < size) {
    const char* lf = static_cast<const char*>(memchr(data + start, '\n', size_t(size - start)));
    const qsizetype end = lf ? lf - data : size;
    qsizetype stop = end;
    if (stop > start && data[stop - 1] == '\r') --stop;
    lines.emplace_back(data + start, stop - start);
    start = end + 1;
  }
  return lines;
}

// The lines of a text one after the other, as splitByteLines cuts them, without
// keeping them: a large map's entries are read once, front to back.
class TLineCursor {
 public:
  explicit TLineCursor(QByteArrayView text) : m_text(text) {}
  // The next line; false after the last.
  bool Next(QByteArrayView& line) {
    const qsizetype size = m_text.size();
    if (m_start >= size) return false;
    const char* data = m_text.data();
    const char* lf = static_cast<const char*>(memchr(data + m_start, '\n', size_t(size - m_start)));
    const qsizetype end = lf ? lf - data : size;
    qsizetype stop = end;
    if (stop > m_start && data[stop - 1] == '\r') --stop;
    line = QByteArrayView(data + m_start, stop - m_start);
    m_start = end + 1;
    ++m_number;
    return true;
  }
  // The number of the line Next gave last (1 for the first).
  int Number() const { return m_number; }
  // Back to the first line.
  void Rewind() {
    m_start = 0;
    m_number = 0;
  }
  // Bytes in memory are always read to the end.
  QString Error() const { return QString(); }
  // The lines from here to the end.
  size_t Remaining() const {
    if (m_start >= m_text.size()) return 0;
    const char* data = m_text.data();
    const char* end = data + m_text.size();
    size_t count = 1;
    for (const char* p = data + m_start; (p = static_cast<const char*>(memchr(p, '\n', size_t(end - p))));)
      if (++p < end) ++count;
    return count;
  }

 private:
  QByteArrayView m_text;
  qsizetype m_start = 0;
  int m_number = 0;
};

// The lines of a device, cut as TLineCursor cuts them, read a piece at a time:
// a map of tens of megabytes is never held whole, and the pieces land in one
// buffer that stays in the cache. A line stays valid until the next call of
// Next. A read error, or more than maxBytes, ends the lines with Error().
class TChunkedLines {
 public:
  TChunkedLines(QIODevice& device, qint64 chunkBytes, qint64 maxBytes)
      : m_device(device), m_chunk(std::max<qint64>(chunkBytes, 1)), m_max(maxBytes) {}

  bool Next(QByteArrayView& line) {
    for (;;) {
      const char* data = m_buf.constData();
      const char* lf =
          m_start < m_end ? static_cast<const char*>(memchr(data + m_start, '\n', size_t(m_end - m_start))) : nullptr;
      if (lf || (m_eof && m_start < m_end)) {
        const qsizetype end = lf ? lf - data : m_end;
        qsizetype stop = end;
        if (stop > m_start && data[stop - 1] == '\r') --stop;
        line = QByteArrayView(data + m_start, stop - m_start);
        m_start = lf ? end + 1 : m_end;
        ++m_number;
        return true;
      }
      if (m_eof || !fill()) return false;
    }
  }
  int Number() const { return m_number; }
  void Rewind() {
    m_start = m_end = 0;
    m_read = 0;
    m_number = 0;
    m_eof = false;
    if (!m_device.seek(0)) stop(m_device.errorString());
  }
  // Why the lines ended before the device's end; empty when they did not.
  QString Error() const { return m_error; }
  // The lines from here to the end, counted in a scratch piece; the device
  // is put back where it was.
  size_t Remaining() {
    size_t breaks = 0;
    bool any = false;
    bool lastIsBreak = false;
    auto count = [&](const char* from, qsizetype n) {
      if (n <= 0) return;
      any = true;
      lastIsBreak = from[n - 1] == '\n';
      for (const char* p = from; (p = static_cast<const char*>(memchr(p, '\n', size_t(from + n - p)))); ++p)
        ++breaks;
    };
    count(m_buf.constData() + m_start, m_end - m_start);
    if (!m_eof) {
      const qint64 pos = m_device.pos();
      QByteArray scratch(qsizetype(m_chunk), Qt::Uninitialized);
      for (qint64 total = m_read, n; (n = m_device.read(scratch.data(), m_chunk)) > 0 && total <= m_max;) {
        total += n;
        count(scratch.constData(), qsizetype(n));
      }
      if (!m_device.seek(pos)) stop(m_device.errorString());
    }
    return any ? breaks + (lastIsBreak ? 0 : 1) : 0;
  }

 private:
  // Reads the next piece behind the start of a line not yet whole.
  bool fill() {
    if (m_start > 0) {
      char* data = m_buf.data();
      memmove(data, data + m_start, size_t(m_end - m_start));
      m_end -= m_start;
      m_start = 0;
    }
    if (m_buf.size() < m_end + m_chunk) m_buf.resize(m_end + qsizetype(m_chunk));
    const qint64 n = m_device.read(m_buf.data() + m_end, m_chunk);
    if (n < 0) return stop(m_device.errorString());
    if (n == 0) {
      m_eof = true;
      return true;
    }
    m_read += n;
    if (m_read > m_max) return stop(TooLargeText(m_max));
    m_end += qsizetype(n);
    return true;
  }
  bool stop(const QString& why) {
    m_error = why;
    m_eof = true;
    m_start = m_end;
    return false;
  }

  QIODevice& m_device;
  const qint64 m_chunk;
  const qint64 m_max;
  QByteArray m_buf;
  qsizetype m_start = 0;  // where the next line begins
  qsizetype m_end = 0;    // the end of what is held
  qint64 m_read = 0;
  int m_number = 0;
  bool m_eof = false;
  QString m_error;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A text of hexadecimal digits only (1..8 of them).
bool parseHex(QByteArrayView text, quint32& value) {
  if (text.isEmpty() || text.size() > 8) return false;
  value = 0;
  for (char c : text) {
    if (!isHexDigit(c)) return false;
    const int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * 16 + quint32(d);
  }
  return true;
}

// The last blank-separated token of a line; empty when none.
QByteArrayView lastToken(QByteArrayView line) {
  qsizetype end = line.size();
  while (end > 0 && isBlank(line[end - 1])) --end;
  qsizetype start = end;
  while (start > 0 && !isBlank(line[start - 1])) --start;
  return line.sliced(start, end - start);
}

// A symbol value: a 16-bit unsigned integer (decimal, or hexadecimal after "$").
bool parseSymbolValue(const QString& text, quint16& value) {
  int v = 0;
  if (!StrToIntOk(text, v) || v < 0 || v > 0xFFFF) return false;
  value = quint16(v);
  return true;
}

class Reporter {
 public:
  Reporter(TReadResult& result, const QString& file) : m_result(result), m_file(file) {}
  void Add(TFileDiag::Level level, int line, const QString& text, qint64 offset = -1) {
    TFileDiag d;
    d.Severity = level;
    d.File = m_file;
    d.Line = line;
    d.Offset = offset;
    d.Text = text;
    m_result.Diags.append(d);
  }
  void Error(int line, const QString& text) { Add(TFileDiag::Error, line, text); }
  void Warning(int line, const QString& text) { Add(TFileDiag::Warning, line, text); }
  void Note(int line, const QString& text) { Add(TFileDiag::Note, line, text); }

 private:
  TReadResult& m_result;
  QString m_file;
};

// ---------------------------------------------------------------- ini-style text
//
// The symbol and structure files are ini-style. They are read here rather
// than through TIniFile because the readers work on bytes and report lines.
// The reading rules are the ini class's: the first section of a name counts,
// names ignore case, each key counts once with its first value, a value is
// the text after the first '=' trimmed, one pair of enclosing quotes removed;
// lines starting ';' or '#' are comments.

struct TIniEntry {
  QString Key;
  QString Value;
  bool HasAssign = false;
  int Line = 0;
};

struct TIniSection {
  QString Name;
  int Line = 0;
  std::vector<TIniEntry> Entries;
  // Case-folded key -> position in Entries.
  QHash<QString, int> Keys;
  // Lines inside the section that hold no '=' (keys without a value).
  std::vector<int> LinesWithoutValue;
};

class TIniText {
 public:
  explicit TIniText(const QByteArray& bytes) {
    const auto lines = splitByteLines(bytes);
    TIniSection* current = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
      const int lineNo = int(i) + 1;
      const QByteArrayView raw = lines[i].trimmed();
      if (raw.isEmpty() || raw[0] == ';' || raw[0] == '#') continue;
      if (raw[0] == '[') {
        qsizetype close = raw.indexOf(']');
        if (close < 0) close = raw.size();
        const QString name = decode(raw.sliced(1, close - 1).trimmed());
        const QString key = name.toCaseFolded();
        if (m_index.contains(key)) {
          current = nullptr;  // a repeated section is not read
        } else {
          m_sections.push_back(std::make_unique<TIniSection>());
          current = m_sections.back().get();
          current->Name = name;
          current->Line = lineNo;
          m_index.insert(key, current);
        }
        continue;
      }
      if (!current) continue;
      const qsizetype eq = raw.indexOf('=');
      if (eq < 0) {
        current->LinesWithoutValue.push_back(lineNo);
        continue;
      }
      TIniEntry e;
      e.Key = decode(raw.first(eq).trimmed());
      QByteArrayView value = raw.sliced(eq + 1).trimmed();
      if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.sliced(1, value.size() - 2);
      e.Value = decode(value);
      e.HasAssign = true;
      e.Line = lineNo;
      if (e.Key.isEmpty()) continue;
      const QString folded = e.Key.toCaseFolded();
      if (current->Keys.contains(folded)) continue;
      current->Keys.insert(folded, int(current->Entries.size()));
      current->Entries.push_back(std::move(e));
    }
  }

  const TIniSection* Section(const QString& name) const {
    return m_index.value(name.toCaseFolded(), nullptr);
  }

  // The value of key in section; false when either is missing.
  bool Value(const QString& section, const QString& key, QString& value, int* line = nullptr) const {
    const TIniSection* s = Section(section);
    if (!s) return false;
    const auto it = s->Keys.constFind(key.toCaseFolded());
    if (it == s->Keys.cend()) return false;
    const TIniEntry& e = s->Entries[size_t(*it)];
    value = e.Value;
    if (line) *line = e.Line;
    return true;
  }

 private:
  std::vector<std::unique_ptr<TIniSection>> m_sections;
  QHash<QString, TIniSection*> m_index;
};

// ---------------------------------------------------------------- list-file numbers

// A number with '.' as decimal point.
bool parseNumber(const QString& text, double& value) {
  static const QRegularExpression pattern(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  const QString t = text.trimmed();
  if (!pattern.match(t).hasMatch()) return false;
  bool ok = false;
  const double v = QLocale::c().toDouble(t, &ok);
  if (!ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace

// ==================================================================== results

void TSymbolLists::Clear() {
  BitList.Clear();
  RamList.Clear();
  XramList.Clear();
  SfrList.Clear();
  ConstList.Clear();
  CcList.reset();
}

QString TFileDiag::ToString() const {
  if (Offset >= 0) return QStringLiteral("%1: byte %2: %3").arg(File).arg(Offset).arg(Text);
  if (Line > 0) return QStringLiteral("%1:%2: %3").arg(File).arg(Line).arg(Text);
  return QStringLiteral("%1: %2").arg(File, Text);
}

QStringList TReadResult::Messages(TFileDiag::Level level) const {
  QStringList out;
  for (const TFileDiag& d : Diags)
    if (d.Severity == level) out.append(d.ToString());
  return out;
}

TSymbolFileType SymbolFileTypeOf(const QString& fileName) {
  if (fileName.endsWith(QLatin1StringView(".SYC"), Qt::CaseInsensitive)) return TSymbolFileType::Syc;
  if (fileName.endsWith(QLatin1StringView(".SYM"), Qt::CaseInsensitive) ||
      fileName.endsWith(QLatin1StringView(".SLW"), Qt::CaseInsensitive))
    return TSymbolFileType::Sym;
  if (fileName.endsWith(QLatin1StringView(".M51"), Qt::CaseInsensitive)) return TSymbolFileType::M51;
  if (fileName.endsWith(QLatin1StringView(".MAP"), Qt::CaseInsensitive)) return TSymbolFileType::Map;
  return TSymbolFileType::Unknown;
}

// ==================================================================== .SYC
//
// Sections: 0x7A, any bytes, 0x05, count (16-bit LE), four skipped bytes,
// count records (0x79 0x05, length byte, name, value 16-bit LE), then a byte,
// a length byte and a trailer text. A record without the marker sends the
// reader back to looking for the next section start; the list changes only
// after a section's trailer.

TReadResult ReadSycFile(const QByteArray& bytes, const QString& displayName, TSymbolLists& lists) {
  TReadResult result;
  Reporter report(result, displayName);
  const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
  const qsizetype size = bytes.size();
  TSymbsColl* const order[] = {&lists.RamList, &lists.BitList, &lists.SfrList, &lists.ConstList};
  int section = 0;
  qsizetype pos = 0;

  auto truncated = [&](qsizetype at) {
    report.Add(TFileDiag::Error, 0, QStringLiteral("record truncated"), at);
    result.Refused = true;
    result.Answer = false;
    lists.Clear();
    return result;
  };
  auto word = [&](qsizetype at) { return quint16(p[at] | (p[at + 1] << 8)); };

  while (pos < size) {
    const void* start = memchr(p + pos, 0x7A, size_t(size - pos));
    if (!start) break;
    const qsizetype afterStart = static_cast<const uchar*>(start) - p + 1;
    const void* five = afterStart < size ? memchr(p + afterStart, 0x05, size_t(size - afterStart)) : nullptr;
    if (!five) break;
    pos = static_cast<const uchar*>(five) - p + 1;

    const qsizetype countAt = pos;
    if (size - pos < 2) return truncated(countAt);
    const int count = word(pos);
    pos += 2;
    if (size - pos < 4) return truncated(pos);
    pos += 4;
    // Every record takes at least five bytes and the trailer two.
    if (qint64(count) * 5 + 2 > size - pos) return truncated(countAt);

    TSymbsColl* list = section < 4 ? order[section] : &lists.XramList;
    bool resync = false;
    for (int i = 0; i < count; ++i) {
      if (size - pos < 2) return truncated(pos);
      if (word(pos) != 0x0579) {
        resync = true;
        break;
      }
      pos += 2;
      if (size - pos < 1) return truncated(pos);
      const int length = p[pos];
      if (size - pos - 1 < length) return truncated(pos);
      const QString name = decode(QByteArrayView(bytes.constData() + pos + 1, length));
      pos += 1 + length;
      if (size - pos < 2) return truncated(pos);
      list->Add(name, word(pos));
      pos += 2;
    }
    if (resync) continue;

    if (size - pos < 2) return truncated(pos);
    const int trailer = p[pos + 1];
    if (size - pos - 2 < trailer) return truncated(pos + 1);
    pos += 2 + trailer;
    ++section;
  }
  result.Answer = true;
  return result;
}

// ==================================================================== .SYM / .SLW

TReadResult ReadSymFile(const QByteArray& bytes, const QString& displayName, TSymbolLists& lists) {
  TReadResult result;
  Reporter report(result, displayName);
  const TIniText ini(bytes);
  const struct {
    const char* Section;
    TSymbsColl* List;
  } sections[] = {
      {"RAMLIST", &lists.RamList},     {"BITLIST", &lists.BitList},   {"SFRLIST", &lists.SfrList},
      {"CONSTLIST", &lists.ConstList}, {"XRAMLIST", &lists.XramList},
  };
  for (const auto& s : sections) {
    const TIniSection* section = ini.Section(QLatin1StringView(s.Section));
    if (!section) continue;
    for (const TIniEntry& e : section->Entries) {
      quint16 value = 0;
      if (!parseSymbolValue(e.Value, value)) {
        report.Error(e.Line,
                     QStringLiteral("value \"%1\" of %2 is not a 16-bit integer").arg(e.Value, e.Key));
        result.Refused = true;
        lists.Clear();
        return result;
      }
      s.List->Add(e.Key, value);
    }
  }
  result.Answer = true;
  return result;
}

// ==================================================================== .M51
//
// The symbol table of a Keil linker listing in fixed columns: class ("D:"),
// four hexadecimal address digits, a 10-character field ("H", for bits "H.n"),
// the kind (14 characters) and the name (up to 24 characters). Layout B has
// two characters before the class.

TReadResult ReadM51File(const QByteArray& bytes, const QString& displayName, TSymbolLists& lists) {
  TReadResult result;
  Reporter report(result, displayName);
  const auto lines = splitByteLines(bytes);

  int lead = -1;
  for (const QByteArrayView& full : lines) {
    const QByteArrayView line = full.first(std::min<qsizetype>(full.size(), 24));
    for (qsizetype colon = 1; colon <= 8 && colon + 5 < line.size(); ++colon) {
      if (line[colon] != ':' || !QByteArrayView("DIBNX").contains(line[colon - 1]) || line[colon + 5] != 'H')
        continue;
      if (colon == 1) lead = 0;
      if (colon == 3) lead = 2;
      break;
    }
    if (lead >= 0) break;
  }
  if (lead < 0) {
    report.Error(0, QStringLiteral("no symbol table found"));
    return result;
  }

  for (size_t i = 0; i < lines.size(); ++i) {
    const QByteArrayView line = lines[i];
    const int lineNo = int(i) + 1;
    if (line.size() < lead + 30) continue;
    const QByteArrayView kind = line.sliced(lead + 16, 14);
    if (kind != QByteArrayView("SYMBOL        ") && kind != QByteArrayView("PUBLIC        ")) continue;
    const QByteArrayView cls = line.sliced(lead, 2);
    if (cls.size() != 2 || cls[1] != ':' || !QByteArrayView("DIBXNCH").contains(cls[0])) continue;

    quint32 address = 0;
    if (!parseHex(line.sliced(lead + 2, 4), address) || address > 0xFFFF) {
      report.Error(lineNo, QStringLiteral("malformed address \"%1\"").arg(decode(line.sliced(lead + 2, 4))));
      result.Refused = true;
      lists.Clear();
      return result;
    }
    const QString name =
        decode(line.sliced(lead + 30, std::min<qsizetype>(24, line.size() - lead - 30)).trimmed());
    if (name.isEmpty()) continue;

    switch (cls[0]) {
      case 'D':
        if (address < 0x80)
          lists.RamList.Add(name, quint16(address));
        else if (address < 0x100)
          lists.SfrList.Add(name, quint16(address));
        break;
      case 'I':
        if (address < 0x100) lists.RamList.Add(name, quint16(address));
        break;
      case 'B': {
        if (address >= 0x80) break;
        const char bit = line[lead + 8];
        if (line[lead + 7] != '.' || bit < '0' || bit > '7') {
          report.Error(lineNo, QStringLiteral("malformed bit address"));
          result.Refused = true;
          lists.Clear();
          return result;
        }
        if (address < 0x20) {
          report.Note(lineNo, QStringLiteral("bit %1 below the bit area skipped").arg(name));
          break;
        }
        lists.BitList.Add(name, quint16((address - 0x20) * 8 + quint32(bit - '0')));
        break;
      }
      case 'N':
        lists.ConstList.Add(name, quint16(address));
        break;
      case 'C':
        if (name.startsWith(QLatin1StringView("ROM"))) lists.ConstList.Add(name, quint16(address));
        break;
      case 'X':
        lists.XramList.Add(name, quint16(address));
        break;
      case 'H':
        if (!lists.CcList) lists.CcList = std::make_unique<TSymbsColl>(skCcCode);
        lists.CcList->Add(name, quint16(address));
        break;
    }
  }
  result.Answer = !lists.RamList.IsEmpty();
  return result;
}

// ==================================================================== .MAP
//
// NEC 78K0 and RL78 linker maps. Entries are classified by address window:
// SFR, RAM, XRAM (from the XRAM page up to the RAM window) and constants
// (below the XRAM page). Symbol values keep their low 16 bits.

namespace {

constexpr qint64 kRl78Shift = 0xF0000;
constexpr int kDefaultXramPage = 0xFB;

const QByteArrayView kTypeSuffixes[] = {"_UI", "_UC", "U2B", "U3B", "_SI", "_SC", "_U8",
                                        "U16", "_S8", "S16", "_B8", "S32", "U32", "_ST"};

bool hasTypeSuffix(QByteArrayView name) {
  for (const QByteArrayView& s : kTypeSuffixes)
    if (name.endsWith(s)) return true;
  return false;
}

// The XRAM page a structure file names: the integer after the '=' of its
// first line holding XRAM_PAGE_DEFAULT.
bool pageFromStructFile(const QByteArray& structBytes, int& page) {
  for (const QByteArrayView& line : splitByteLines(structBytes)) {
    if (!line.contains("XRAM_PAGE_DEFAULT")) continue;
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) return false;
    int v = 0;
    if (!StrToIntOk(decode(line.sliced(eq + 1).trimmed()), v) || v < 0 || v > 0xFFFF) return false;
    page = v;
    return true;
  }
  return false;
}

// Adds the members of every structure variable ("_st") of the XRAM list: the
// constant "var__" + name gives the type number, the first constant holding
// "type__" with that value the type t, and every constant t + "__" + member a
// member at the variable's address plus the constant.
void expandMapStructures(TSymbolLists& lists) {
  const TSymbsColl& consts = lists.ConstList;
  QHash<quint16, QString> typeByNumber;
  // Positions of the constants naming a type or a member, sorted by name for
  // prefix lookups. A member's name begins with its type's, so it holds
  // "type__" too; the map's other constants, often most of them, are left out.
  std::vector<int> byName;
  // The "var__" constants in file order: looked up as in the whole list (no
  // other name equals "var__..." ignoring case), without indexing all of it.
  TSymbsColl varNumbers(skConst);
  for (int i = 0; i < consts.Count(); ++i) {
    const TSymbs& c = consts[i];
    if (c.Name.startsWith(QLatin1StringView("var__"), Qt::CaseInsensitive)) varNumbers.Add(c.Name, c.Value);
    if (!c.Name.contains(QLatin1StringView("type__"))) continue;
    byName.push_back(i);
    if (!typeByNumber.contains(c.Value)) typeByNumber.insert(c.Value, c.Name);
  }
  std::stable_sort(byName.begin(), byName.end(),
                   [&](int a, int b) { return QString::compare(consts[a].Name, consts[b].Name) < 0; });

  QHash<QString, std::vector<std::pair<QString, quint16>>> membersByType;
  auto membersOf = [&](const QString& type) -> const std::vector<std::pair<QString, quint16>>& {
    auto it = membersByType.find(type);
    if (it != membersByType.end()) return *it;
    std::vector<int> found;
    const QString prefix = type + QLatin1StringView("__");
    auto lo = std::lower_bound(byName.begin(), byName.end(), prefix, [&](int i, const QString& p) {
      return QString::compare(consts[i].Name, p) < 0;
    });
    for (; lo != byName.end() && consts[*lo].Name.startsWith(prefix); ++lo) found.push_back(*lo);
    std::sort(found.begin(), found.end());  // file order
    std::vector<std::pair<QString, quint16>> members;
    for (int i : found) members.emplace_back(consts[i].Name.mid(prefix.size()), consts[i].Value);
    return *membersByType.insert(type, std::move(members));
  };

  const int count = lists.XramList.Count();
  for (int i = 0; i < count; ++i) {
    const TSymbs var = lists.XramList[i];
    if (!var.Name.endsWith(QLatin1StringView("_st"))) continue;
    const quint16 number = varNumbers.Find(QLatin1StringView("var__") + var.Name);
    if (number == 0) continue;
    const auto type = typeByNumber.constFind(number);
    if (type == typeByNumber.cend()) continue;
    for (const auto& [member, offset] : membersOf(*type))
      lists.XramList.Add(var.Name + QLatin1StringView("__") + member, quint16(var.Value + offset));
  }
}

// The map's lines from a source of the shape of TLineCursor; each pass
// starts again from the first line.
template <class Lines>
TReadResult readMap(Lines& lines, const QString& displayName, TSymbolLists& lists, const QByteArray& structBytes) {
  TReadResult result;
  Reporter report(result, displayName);
  // A file that could not be read to its end is not taken at all.
  auto readToEnd = [&] {
    if (lines.Error().isEmpty()) return true;
    report.Error(lines.Number(), lines.Error());
    result.Refused = true;
    return false;
  };
  lists.ConstList.Add(QStringLiteral("NEC"), 78);
  lists.SfrList.Add(QStringLiteral("_A_IF0H"), 225);
  lists.SfrList.Add(QStringLiteral("_A_IF1H"), 227);

  // Processor and XRAM page: the first line naming the default XRAM page;
  // an RL78 core line counts only before it.
  bool rl78 = false;
  int page = kDefaultXramPage;
  bool pageFound = false;
  for (QByteArrayView line; lines.Next(line);) {
    if (line.contains("xram_page_default") || line.contains("XRAM_PAGE_DEFAULT")) {
      pageFound = true;
      const qsizetype from = line.indexOf("00");
      qsizetype to = from;
      while (to >= 0 && to < line.size() && !isBlank(line[to])) ++to;
      quint32 v = 0;
      if (from >= 0 && parseHex(line.sliced(from, to - from), v) && v <= 0xFFFF)
        page = int(v);
      else
        report.Warning(
            lines.Number(),
            QStringLiteral("XRAM page not hexadecimal, page %1 used").arg(kDefaultXramPage, 0, 16).toUpper());
      break;
    }
    if (line.contains("__core") && (line.contains("rl78_1") || line.contains("rl78_2"))) rl78 = true;
  }
  if (!readToEnd()) return result;
  if (!pageFound) {
    int structPage = 0;
    if (pageFromStructFile(structBytes, structPage)) page = structPage;
  }

  const qint64 shift = rl78 ? kRl78Shift : 0;
  const qint64 ramStart = 0xFE00 + shift;
  const qint64 ramEnd = 0xFEFF + shift;
  const qint64 sfrStart = 0xFF00 + shift;
  qint64 xramStart = qint64(page) << 8;
  if (rl78 && xramStart < kRl78Shift) xramStart += kRl78Shift;
  const int addressDigits = rl78 ? 8 : 4;

  // The symbol table header gives the name column.
  // The entries follow it.
  qsizetype nameColumn = -1;
  Lines& entries = lines;
  entries.Rewind();
  for (QByteArrayView line; nameColumn < 0 && entries.Next(line);) {
    const qsizetype entry = line.indexOf("ENTRY");
    if (entry >= 0 && (line.contains("ADDRESS") || line.contains("REF BY"))) nameColumn = entry;
  }
  if (nameColumn < 0 && readToEnd()) entries.Rewind();
  for (QByteArrayView line; nameColumn < 0 && entries.Next(line);) nameColumn = line.indexOf("LOCAL");
  if (!readToEnd()) return result;
  if (nameColumn < 0) {
    report.Error(0, QStringLiteral("no symbol table header found"));
    return result;
  }

  // Room for every entry line in each list: only what is used is ever
  // touched, and a large map's lists are not copied as they grow.
  const int remaining = int(std::min<size_t>(entries.Remaining(), INT_MAX));
  for (TSymbsColl* list : {&lists.RamList, &lists.XramList, &lists.SfrList, &lists.ConstList})
    list->Reserve(remaining);

  // A line holding "res_cycl" is examined with " !" appended.
  QByteArray markedLine, markedNext;
  auto examined = [](QByteArrayView line, QByteArray& buffer) -> QByteArrayView {
    if (!line.contains("res_cycl")) return line;
    buffer = line.toByteArray() + " !";
    return buffer;
  };
  auto isNameStart = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };

  QByteArray held;  // an entry's first line while the next one is read
  for (QByteArrayView raw; entries.Next(raw);) {
    QByteArrayView line = examined(raw, markedLine);
    if (line.size() <= nameColumn || !isNameStart(line[nameColumn])) continue;
    if (nameColumn > 0 && !isBlank(line[nameColumn - 1])) continue;
    qsizetype nameEnd = nameColumn;
    while (nameEnd < line.size() && !isBlank(line[nameEnd])) ++nameEnd;
    QByteArrayView nameBytes = line.sliced(nameColumn, nameEnd - nameColumn);
    const int entryLine = entries.Number();

    // A name with no address after it, or with a type suffix, continues on
    // the next line, whose last token is the address.
    QByteArrayView token;
    QByteArrayView next;
    if (hasTypeSuffix(nameBytes) || line.sliced(nameEnd).trimmed().isEmpty()) {
      // Reading the next line may move the piece of the file this one is in.
      if (line.data() != markedLine.constData()) {
        held.resize(0);
        held.append(line.data(), line.size());
        line = held;
        nameBytes = line.sliced(nameColumn, nameEnd - nameColumn);
      }
      if (QByteArrayView following; entries.Next(following)) {
        next = examined(following, markedNext);
        token = lastToken(next);
      }
    } else {
      token = lastToken(line);
    }
    if (token.size() > addressDigits) token = token.last(addressDigits);
    quint32 address = 0;
    if (!parseHex(token, address)) {
      QString text = decode(line);
      if (!next.isNull()) text += QLatin1Char(' ') + decode(next.trimmed());
      report.Warning(entryLine, QStringLiteral("?? noHexVal - nSkip:-1 und noch1mal: line=") + text);
      continue;
    }

    QString name = decode(nameBytes);
    const qint64 a = address;
    if (a >= sfrStart) {
      lists.SfrList.Add(std::move(name), quint16(a - ramStart));
    } else if (a >= ramStart && a <= ramEnd) {
      lists.RamList.Add(std::move(name), quint16(a - ramStart));
    } else if (a < xramStart) {
      lists.ConstList.Add(std::move(name), quint16(a));
    } else {
      // Each byte decodes to one unit and ASCII to itself: the raw name tells.
      const int bits = nameBytes.contains("_un16") ? 16 : nameBytes.contains("_un8") ? 8 : 0;
      if (bits == 0) {
        lists.XramList.Add(std::move(name), quint16(a));
        continue;
      }
      lists.XramList.Add(name, quint16(a));
      for (int b = 0; b < bits; ++b)
        lists.XramList.Add(name + QLatin1StringView("_b") + QString::number(b), quint16(a));
    }
  }

  if (!readToEnd()) return result;

  expandMapStructures(lists);
  result.Answer = !lists.RamList.IsEmpty();
  return result;
}

}  // namespace

TReadResult ReadMapFile(const QByteArray& bytes, const QString& displayName, TSymbolLists& lists,
                        const QByteArray& structBytes) {
  TLineCursor lines(bytes);
  return readMap(lines, displayName, lists, structBytes);
}

TReadResult ReadMapFile(QIODevice& device, const QString& displayName, TSymbolLists& lists,
                        const QByteArray& structBytes, qint64 chunkBytes, qint64 maxBytes) {
  TChunkedLines lines(device, chunkBytes, maxBytes);
  return readMap(lines, displayName, lists, structBytes);
}

// ==================================================================== structure file

namespace {

const char* const kStructEndings[] = {"_ST", "_ARR", "_AST", "_AU8", "_AU16", "_AS8", "_AS16"};

// The bit count after tag in type ("BOOL3" -> 3).
bool bitCount(const QString& type, QLatin1StringView tag, int& k) {
  const qsizetype at = type.indexOf(tag);
  int v = 0;
  if (at < 0 || !StrToIntOk(type.mid(at + tag.size()).trimmed(), v) || v < 1 || v > 64) return false;
  k = v;
  return true;
}

void expandStructures(const TIniText& ini, TSymbsColl& list, Reporter& report) {
  const int count = list.Count();
  for (int i = 0; i < count; ++i) {
    const TSymbs var = list[i];
    const QString upper = var.Name.toUpper();
    QString ending;
    for (const char* e : kStructEndings)
      if (upper.endsWith(QLatin1StringView(e))) ending = QLatin1StringView(e);
    if (ending.isEmpty()) continue;

    QString name = var.Name;
    const qsizetype scope = name.indexOf(QLatin1StringView("::"));
    if (scope >= 0) name = name.mid(scope + 2);

    QString type;
    if (ending == QLatin1StringView("_ST") || ending == QLatin1StringView("_ARR")) {
      if (!ini.Value(QStringLiteral("structvariablen"), name, type) || type.isEmpty() ||
          type == QLatin1StringView("?"))
        continue;
    } else {
      type = name + QLatin1StringView("{}");
    }
    const TIniSection* section = ini.Section(type);
    if (!section) {
      report.Note(0, QStringLiteral("no section [%1] for %2").arg(type, name));
      continue;
    }
    int faulty = section->LinesWithoutValue.empty() ? 0 : section->LinesWithoutValue.front();
    for (const TIniEntry& e : section->Entries)
      if (e.Value.isEmpty() && (faulty == 0 || e.Line < faulty)) faulty = e.Line;
    if (faulty != 0) {
      report.Warning(faulty, QStringLiteral("iRamList: ") + name + QLatin1Char(':') + type +
                                 QStringLiteral(" fehlerhaft in Struct-file"));
      continue;
    }

    const bool un8 = name.contains(QLatin1StringView("_un8"));
    const bool un16 = name.contains(QLatin1StringView("_un16"));
    const bool un32 = name.contains(QLatin1StringView("_un32"));
    const bool isUnion = un8 || un16 || un32;
    const bool isArray = name.endsWith(QLatin1StringView("ARR"), Qt::CaseInsensitive);
    quint16 d = var.Value;
    int bit = 0;
    auto advanceBits = [&](int k) {
      bit += k;
      if (bit > 7) {
        bit = 0;
        ++d;
      }
    };
    for (const TIniEntry& e : section->Entries) {
      QString member = e.Key;
      if (member.startsWith(QLatin1Char('_'))) member.remove(0, 1);
      const QString symbol = isArray ? name + member : name + QLatin1Char('.') + member;
      const QString memberType = e.Value.toUpper();
      int k = 0;
      if (memberType.contains(QLatin1StringView("16"))) {
        list.Add(symbol, d);
        if (!un16) d = quint16(d + 2);
      } else if (memberType.contains(QLatin1Char('8'))) {
        list.Add(symbol, d);
        if (!un8) d = quint16(d + 1);
      } else if (memberType.contains(QLatin1StringView("BOOL"))) {
        if (!bitCount(memberType, QLatin1StringView("BOOL"), k)) {
          report.Warning(e.Line, QStringLiteral("Variable: ") + symbol +
                                     QStringLiteral(" konnte nicht zugewiesen werden"));
          continue;
        }
        list.Add(k == 1 && !isUnion ? symbol + QLatin1Char('.') + QString::number(bit) : symbol, d);
        advanceBits(k);
      } else if (memberType.contains(QLatin1StringView("INT")) &&
                 !memberType.contains(QLatin1StringView("32"))) {
        if (!bitCount(memberType, QLatin1StringView("INT"), k)) {
          report.Warning(e.Line, QStringLiteral("Variable: ") + symbol +
                                     QStringLiteral(" konnte nicht zugewiesen werden"));
          continue;
        }
        list.Add(symbol + QLatin1Char('.') + QString::number(bit), d);
        advanceBits(k);
      } else if (memberType.contains(QLatin1StringView("32"))) {
        list.Add(symbol, d);
        if (!un32) d = quint16(d + 4);
      } else {
        report.Note(e.Line, QStringLiteral("member %1 of unknown type %2 skipped").arg(symbol, e.Value));
      }
    }
  }
}

}  // namespace

TReadResult ReadStructFile(const QByteArray& bytes, const QString& displayName, TSymbolLists& lists) {
  TReadResult result;
  Reporter report(result, displayName);
  const TIniText ini(bytes);

  // Constants first: a malformed value refuses the file before anything of it is used.
  if (const TIniSection* rom = ini.Section(QStringLiteral("ROM-KONSTANTEN"))) {
    const int keys = int(rom->Entries.size() + rom->LinesWithoutValue.size());
    int values = 0;
    for (const TIniEntry& e : rom->Entries)
      if (!e.Value.isEmpty()) ++values;
    if (values < keys) {
      report.Warning(rom->Line, QStringLiteral("ROM-KONSTANTEN fehlerhaft in Struct-file. ") +
                                    QString::number(keys) + QStringLiteral("<>") + QString::number(values));
    } else {
      std::vector<quint16> values;
      for (const TIniEntry& e : rom->Entries) {
        quint16 value = 0;
        if (!parseSymbolValue(e.Value, value)) {
          report.Error(e.Line,
                       QStringLiteral("value \"%1\" of %2 is not a 16-bit integer").arg(e.Value, e.Key));
          result.Refused = true;
          return result;
        }
        values.push_back(value);
      }
      for (size_t k = 0; k < values.size(); ++k) {
        const TIniEntry& e = rom->Entries[k];
        const int present = lists.ConstList.IndexValue(e.Key);
        if (present < 0)
          lists.ConstList.Add(e.Key, values[k]);
        else if (present != values[k])
          report.Warning(e.Line, QStringLiteral("Unterschiedliche Werte für Konstante ") + e.Key +
                                     QStringLiteral(" in Struct und Map-File"));
      }
    }
  }

  expandStructures(ini, lists.RamList, report);
  expandStructures(ini, lists.XramList, report);
  result.Answer = true;
  return result;
}

// ==================================================================== list files

TReadResult ReadListFile(const QByteArray& bytes, const QString& displayName, TListKind kind,
                         TListFileContents& contents) {
  TReadResult result;
  Reporter report(result, displayName);
  const auto lines = splitByteLines(bytes);
  TTextParser parser;
  parser.Init(QStringLiteral("="), QStringLiteral(";"), QString(), QStringLiteral("[]"));

  TParamSet* set = nullptr;
  bool formMode = false;
  QString formTitle;

  for (size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = int(i) + 1;
    const QString line = decode(lines[i]);
    QString title, unit, name;
    TDataTyp type = dtUChar;
    double offset = 0, factor = 1, minimum = 0, maximum = 100, def = 50;

    auto number = [&](const QString& key, const QString& value, double& target) {
      double v = 0;
      if (parseNumber(value, v))
        target = v;
      else
        report.Warning(lineNo,
                       QStringLiteral("value \"%1\" of %2 is not a number").arg(value.trimmed(), key));
    };

    int pos = 1;
    while (pos <= line.size()) {
      if (!parser.NextPair(line, pos)) break;
      const QString key = TrimBlanks(parser.Key, 255);
      const QString value = parser.Value;
      if (key == QLatin1StringView("B")) {
        title = TrimBlanks(value, 255);
      } else if (key == QLatin1StringView("E")) {
        unit = value;
      } else if (key == QLatin1StringView("V")) {
        name = TrimBlanks(value, 255);
      } else if (key == QLatin1StringView("DT")) {
        type = DataTypeOfName(value.trimmed());
      } else if (key == QLatin1StringView("O")) {
        number(key, value, offset);
      } else if (key == QLatin1StringView("G")) {
        double g = factor;
        number(key, value, g);
        if (g == 0)
          report.Warning(lineNo, QStringLiteral("factor 0 replaced by 1"));
        else
          factor = g;
      } else if (key == QLatin1StringView("MIN")) {
        number(key, value, minimum);
      } else if (key == QLatin1StringView("MAX")) {
        number(key, value, maximum);
      } else if (key == QLatin1StringView("DEF")) {
        number(key, value, def);
      } else if (key == QLatin1StringView("PARASET") && kind != TListKind::PV) {
        contents.ParamSets.push_back(std::make_unique<TParamSet>());
        set = contents.ParamSets.back().get();
        set->Name = TrimBlanks(value, 255);
        formMode = false;
      } else if (key == QLatin1StringView("EEAANF") && kind != TListKind::PV) {
        if (set) set->EeaStart = TrimBlanks(value, 255);
      } else if (key == QLatin1StringView("FORMULAR") && kind == TListKind::P) {
        formMode = true;
        formTitle = value;
      }
    }

    if (name.trimmed().isEmpty()) continue;
    if (kind == TListKind::PV) {
      auto var = std::make_unique<TProcessVar>(title, QString(), name, type, offset, factor);
      var->MinValue = minimum;
      var->MaxValue = maximum;
      var->Extra32 = 1000;
      var->Extra8 = 0;
      contents.ProcessVars.push_back(std::move(var));
    } else if (!set) {
      report.Note(lineNo, QStringLiteral("%1 before the first parameter set ignored").arg(name));
    } else if (formMode) {
      contents.FormLines.append(formTitle);
      contents.FormLines.append(name);
    } else {
      auto var = std::make_unique<TParamVar>(title, unit, name, type, offset, factor);
      var->MinValue = minimum;
      var->MaxValue = maximum;
      var->DefaultValue = def;
      set->Vars.push_back(std::move(var));
    }
  }
  result.Answer = true;
  return result;
}

// ==================================================================== files

QString LocateFileNoCase(const QString& name, const QStringList& dirs) {
  if (name.isEmpty()) return QString();
  auto lookIn = [](const QString& path) -> QString {
    const QFileInfo exact(path);
    if (exact.isFile()) return exact.absoluteFilePath();
    // A folder, FIFO or device of that name is no file to read: warned
    // about, passed over, never opened.
    if (exact.exists()) CheckRegularFile(path);
    const QDir dir = exact.absoluteDir();
    if (!dir.exists()) return QString();
    const QString wanted = exact.fileName();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
      if (entry == wanted || entry.compare(wanted, Qt::CaseInsensitive) != 0) continue;
      if (CheckRegularFile(dir.absoluteFilePath(entry))) return dir.absoluteFilePath(entry);
    }
    return QString();
  };
  if (QFileInfo(name).isAbsolute()) return lookIn(name);
  for (const QString& dir : dirs) {
    if (dir.isEmpty()) continue;
    const QString found = lookIn(QDir(dir).filePath(name));
    if (!found.isEmpty()) return found;
  }
  return QString();
}
