/*
 * Holds an ini file in memory as a list of text lines, each classified once by ParseLine, so that
 * a save gives back comments, blank lines and odd lines as they were read. Reload decodes the
 * bytes and hands the text to setText; reads go through FindSection and FindKey to a line and take
 * the value out of its text. Both lookups use indexes of line numbers that are built on demand, so
 * code that adds or removes lines has to call Invalidate afterwards. Writes change only the lines
 * in memory; Save joins them with Text and replaces the file.
 */
#include "core/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QtDebug>

#include "core/regularfile.h"
#include "core/savefile.h"
#include "core/textcodec.h"
#include "core/waitcursor.h"

#include <optional>

namespace {
// The blanks the old ini reader trims: ASCII white space and Ctrl-Z, but not
// the no-break space (0xA0 is a letter-like byte in Windows-1252 text).
bool IsBlank(QChar c) {
  const char16_t u = c.unicode();
  return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f' || u == 0x1A;
}

// Answers s.size() when the text is all blanks, which is how ParseLine recognises a blank line.
qsizetype LeadingBlanks(QStringView s) {
  qsizetype i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return i;
}

QString Trim(QStringView s) {
  qsizetype begin = LeadingBlanks(s);
  qsizetype end = s.size();
  while (end > begin && IsBlank(s[end - 1])) --end;
  return s.mid(begin, end - begin).toString();
}

// A NUL counts as a line break here too, so it cannot get into a written name.
bool HasLineBreak(const QString& s) { return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0)); }

// The folded form serves only as a lookup key in the indexes and duplicate checks; Line::Name
// keeps the spelling of the file.
QString Key(const QString& name) { return name.toCaseFolded(); }

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The value of an ASCII digit in base 10 or 16, else -1.
int DigitValue(QChar c, int base) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (base == 16 && u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (base == 16 && u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Integer text as the old class converted it: optional sign, then decimal
// digits or '$'/"0x" and up to 32 bits of hexadecimal, nothing else.
bool ParseInteger(const QString& text, int* value) {
  QStringView s(text);
  bool negative = false;
  if (!s.isEmpty() && (s[0] == u'+' || s[0] == u'-')) {
    negative = s[0] == u'-';
    s = s.mid(1);
  }
  int base = 10;
  if (s.startsWith(u'$')) {
    base = 16;
    s = s.mid(1);
  } else if (s.startsWith(u"0x", Qt::CaseInsensitive)) {
    base = 16;
    s = s.mid(2);
  }
  // A lone sign, "$" or "0x" has no digits and is not a number.
  if (s.isEmpty()) return false;
  // A negative decimal may be one larger than a positive one, so "-2147483648" is accepted and
  // "2147483648" is not.
  const quint64 limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  quint64 n = 0;
  for (QChar c : s) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return false;
    n = n * base + digit;
    // Checked after every digit, so n is at most 32 bits wide before the next multiplication and
    // the 64-bit value cannot overflow, however long the text is.
    if (n > limit) return false;
  }
  // Hexadecimal covers the 32 bits of the value, so "$FFFFFFFF" is -1.
  const auto bits = static_cast<quint32>(n);
  // Negated as unsigned because the smallest value has no positive counterpart: for "-2147483648"
  // bits is 0x80000000, 0 - bits is 0x80000000 again, and the cast gives -2147483648.
  const auto result = static_cast<qint32>(negative ? 0u - bits : bits);
  *value = result;
  return true;
}
}  // namespace

TIniFile::TIniFile(const QString& fileName) : m_fileName(fileName) { Reload(); }

QString TIniFile::FileName() const { return m_fileName; }

bool TIniFile::Exists() const { return m_exists; }

QString TIniFile::ErrorString() const { return m_error; }

void TIniFile::Clear() {
  m_lines.clear();
  m_error.clear();
  m_exists = false;
  m_readFailed = false;
  m_utf8 = false;
  m_bom = false;
  m_finalNewline = true;
  Invalidate();
}

// When no file has exactly this name, takes the first one in the directory, in name order, that
// differs only in case. m_fileName itself changes, so a later Save writes to the file that was
// found instead of making a second one beside it.
void TIniFile::ResolveFileName() {
  const QFileInfo info(m_fileName);
  if (info.exists() || m_fileName.isEmpty()) return;
  const QDir dir = info.dir();
  const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& name : names) {
    if (SameName(name, info.fileName())) {
      m_fileName = dir.filePath(name);
      return;
    }
  }
}

bool TIniFile::Reload() {
  Clear();
  // Must come before the kind is asked for, or a file whose name differs only in case would count
  // as missing.
  ResolveFileName();
  const TFileKind kind = FileKindOf(m_fileName);
  // A missing file is no error: the message stays empty and m_readFailed stays false, so Save may
  // still write it.
  if (kind == TFileKind::Missing) return false;
  QByteArray bytes;
  QString reason;
  if (kind != TFileKind::Regular) {
    // Refused with a warning, never opened: the defaults stand. A save then
    // refuses too, so the FIFO or device is left as it is.
    CheckRegularFile(m_fileName, &reason);
    m_error = m_fileName + QStringLiteral(": ") + reason;
    return false;
  }
  m_exists = true;
  if (!ReadRegularFile(m_fileName, bytes, &reason)) {
    // Without this flag Save would replace the unreadable file with the few keys written since.
    m_readFailed = true;
    m_error = IsTooLargeReason(reason) ? m_fileName + QStringLiteral(": ") + reason : reason;
    return false;
  }
  // A file of megabytes takes a moment to take apart.
  std::optional<TWaitCursor> busy;
  if (bytes.size() >= BusyFileBytes) busy.emplace();

  setText(DecodeFileText(bytes, &m_utf8, &m_bom));
  return true;
}

TIniFile TIniFile::FromText(const QString& text) {
  TIniFile ini{QString()};
  ini.setText(text);
  return ini;
}

// Appends to m_lines without emptying it, so it relies on a Clear before it. Empty text returns
// early because split would make one blank line of it.
void TIniFile::setText(const QString& text) {
  if (text.isEmpty()) return;
  QStringList lines = text.split(u'\n');
  // Text ending in a line feed leaves an empty last piece: "a\nb\n" splits into "a", "b" and "".
  // The piece is dropped and remembered as a flag, otherwise each load and save would add a blank
  // line.
  m_finalNewline = lines.last().isEmpty();
  if (m_finalNewline) lines.removeLast();
  m_lines.reserve(lines.size());
  for (QString& line : lines) {
    if (line.endsWith(u'\r')) line.chop(1);
    m_lines.append(ParseLine(line));
  }
  Invalidate();
}

TIniFile::Line TIniFile::ParseLine(const QString& text) {
  Line line;
  line.Text = text;
  const qsizetype start = LeadingBlanks(text);
  if (start == text.size()) {
    line.Kind = LineKind::Blank;
    return line;
  }
  const QChar first = text.at(start);
  if (first == u';' || first == u'#') {
    line.Kind = LineKind::Comment;
    return line;
  }
  if (first == u'[') {
    // The first ']' ends the name and the rest of the line is ignored: "[a]b]" is section "a".
    const qsizetype close = text.indexOf(u']', start);
    if (close > start) {
      line.Kind = LineKind::Section;
      line.Name = Trim(QStringView(text).mid(start + 1, close - start - 1));
    }
    // A '[' without its ']' also leaves here, before the search for '=', so its text is not split
    // into key and value.
    return line;
  }
  // Only the first '=' separates: "a=b=c" is key "a" with value "b=c".
  const qsizetype eq = text.indexOf(u'=');
  if (eq >= 0) {
    line.Name = Trim(QStringView(text).left(eq));
    if (!line.Name.isEmpty()) {
      line.Kind = LineKind::Key;
      line.ValuePos = eq + 1;
    }
  }
  return line;
}

// The value with its quotes still on. A ';' behind it is not a comment: "k=5 ; x" has the value "5
// ; x".
QString TIniFile::RawValue(const Line& line) { return Trim(QStringView(line.Text).mid(line.ValuePos)); }

QString TIniFile::ReadValue(const Line& line) {
  QString value = RawValue(line);
  // One pair of equal quotes is removed, which protects blanks at the ends of a value. The size
  // check keeps a lone quote character as it is.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
      value.back() == value.front()) {
    value = value.mid(1, value.size() - 2);
  }
  return value;
}

qsizetype TIniFile::FindSection(const QString& section) const {
  if (!m_indexValid) {
    // Both indexes go together, since the key index is filed under header line numbers that may
    // have shifted.
    m_sectionIndex.clear();
    m_keyIndex.clear();
    // Backwards, so that the first header of a name is the one kept: reads use it.
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
      if (m_lines[i].Kind == LineKind::Section) m_sectionIndex[Key(m_lines[i].Name)] = i;
    }
    m_indexValid = true;
  }
  return m_sectionIndex.value(Key(Trim(section)), -1);
}

// The end is exclusive: the next header or the end of the list. Comments and blank lines above the
// next header therefore belong to this section.
qsizetype TIniFile::SectionEnd(qsizetype header) const {
  qsizetype i = header + 1;
  while (i < m_lines.size() && m_lines[i].Kind != LineKind::Section) ++i;
  return i;
}

qsizetype TIniFile::FindKey(qsizetype header, const QString& key) const {
  // Only ever called with a header FindSection has just answered, so the
  // index is as fresh as the section index.
  auto it = m_keyIndex.find(header);
  if (it == m_keyIndex.end()) {
    KeyIndex index;
    index.End = SectionEnd(header);
    for (qsizetype i = header + 1; i < index.End; ++i) {
      if (m_lines[i].Kind != LineKind::Key) continue;
      const QString folded = Key(m_lines[i].Name);
      // Walking forwards and keeping the first entry makes the first of several equal keys the one
      // that is read.
      if (!index.Keys.contains(folded)) index.Keys.insert(folded, i);
    }
    it = m_keyIndex.insert(header, std::move(index));
  }
  return it->Keys.value(Key(Trim(key)), -1);
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  const qsizetype header = FindSection(section);
  if (header < 0) return def;
  const qsizetype line = FindKey(header, key);
  // A key that is present but empty answers empty text, not def.
  return line < 0 ? def : ReadValue(m_lines[line]);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
  int value = 0;
  return ParseInteger(ReadString(section, key), &value) ? value : def;
}

// Any number but 0 is true; words such as "true" are not integers and give def.
bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& section, const QString& key, double def) const {
  static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+([.,]\d*)?|[.,]\d+)([eE][+-]?\d+)?$)"));
  QString text = ReadString(section, key);
  if (!number.match(text).hasMatch()) return def;
  // The pattern admits a single separator, comma or point, so this cannot confuse digit grouping
  // with decimals: "1,5" becomes 1.5, while "1.234,5" has already failed.
  text.replace(u',', u'.');
  bool ok = false;
  const double value = QLocale::c().toDouble(text, &ok);
  return ok ? value : def;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  const QString sectionName = Trim(section);
  const QString keyName = Trim(key);
  // Each refused name would be read back as something else: ']' would cut the section name short,
  // '=' would split the key, and a leading '[', ';' or '#' would make the line a header or a
  // comment.
  if (sectionName.isEmpty() || HasLineBreak(sectionName) || sectionName.contains(u']') || keyName.isEmpty() ||
      HasLineBreak(keyName) || keyName.contains(u'=') || keyName.front() == u'[' || keyName.front() == u';' ||
      keyName.front() == u'#') {
    qWarning("TIniFile: cannot write key \"%s\" of section \"%s\"", qUtf8Printable(key),
             qUtf8Printable(section));
    return;
  }
  // A line break would end the line and turn the rest into keys or sections.
  QString text = value;
  text.replace(u'\r', u' ').replace(u'\n', u' ').replace(QChar(0), u' ');

  qsizetype header = FindSection(sectionName);
  if (header < 0) {
    m_lines.append(ParseLine(u'[' + sectionName + u']'));
    m_lines.append(ParseLine(keyName + u'=' + text));
    m_finalNewline = true;
    Invalidate();
    return;
  }
  const qsizetype at = FindKey(header, keyName);
  if (at >= 0) {
    Line& line = m_lines[at];
    if (RawValue(line) == text) return;  // unchanged: keep the line as it is
    // Everything up to the value stays, including the blanks behind '='. In "Port = 3" ValuePos is
    // 6 and one blank follows, so keep is 7 and writing 4 gives "Port = 4".
    const qsizetype keep = line.ValuePos + LeadingBlanks(QStringView(line.Text).mid(line.ValuePos));
    // The line keeps its place, name and ValuePos, so the indexes remain valid without Invalidate.
    line.Text = line.Text.left(keep) + text;
    return;
  }
  // The new key goes behind the section's last line that is not blank, so the blank lines before
  // the next header still separate the two sections. In a section without lines it lands directly
  // below the header.
  qsizetype pos = SectionEnd(header);
  while (pos - 1 > header && m_lines[pos - 1].Kind == LineKind::Blank) --pos;
  if (pos == m_lines.size()) m_finalNewline = true;
  m_lines.insert(pos, ParseLine(keyName + u'=' + text));
  Invalidate();
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString& section, const QString& key, double value) {
  // Fifteen digits write 0.1 as "0.1" rather than showing its binary remainder, and the point is
  // used whatever the user's locale.
  WriteString(section, key, QString::number(value, 'g', 15));
}

QStringList TIniFile::ReadSection(const QString& section) const {
  QStringList keys;
  for (const auto& pair : ReadSectionPairs(section)) keys.append(pair.first);
  return keys;
}

QStringList TIniFile::ReadSections() const {
  QStringList sections;
  QSet<QString> seen;
  for (const Line& line : m_lines) {
    if (line.Kind != LineKind::Section) continue;
    const QString folded = Key(line.Name);
    if (seen.contains(folded)) continue;
    seen.insert(folded);
    sections.append(line.Name);
  }
  return sections;
}

// Lists the first section of the name and the first of equal keys, in file order, so the pairs
// agree with what ReadString answers.
QList<QPair<QString, QString>> TIniFile::ReadSectionPairs(const QString& section) const {
  QList<QPair<QString, QString>> pairs;
  const qsizetype header = FindSection(section);
  if (header < 0) return pairs;
  QSet<QString> seen;
  const qsizetype end = SectionEnd(header);
  for (qsizetype i = header + 1; i < end; ++i) {
    const Line& line = m_lines[i];
    if (line.Kind != LineKind::Key) continue;
    const QString folded = Key(line.Name);
    if (seen.contains(folded)) continue;
    seen.insert(folded);
    pairs.append({line.Name, ReadValue(line)});
  }
  return pairs;
}

// A header with no key below it does not count as existing, although ReadSections lists it.
bool TIniFile::SectionExists(const QString& section) const {
  const qsizetype header = FindSection(section);
  if (header < 0) return false;
  const qsizetype end = SectionEnd(header);
  for (qsizetype i = header + 1; i < end; ++i) {
    if (m_lines[i].Kind == LineKind::Key) return true;
  }
  return false;
}

int TIniFile::LineOf(const QString& section, const QString& key) const {
  const qsizetype header = FindSection(section);
  const qsizetype line = header < 0 ? -1 : FindKey(header, key);
  // Line numbers count from 1; the -1 of a failed lookup becomes 0.
  return int(line + 1);
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
  const qsizetype header = FindSection(section);
  return header >= 0 && FindKey(header, key) >= 0;
}

void TIniFile::EraseSection(const QString& section) {
  const QString name = Trim(section);
  // Removes every section of this name, not just the first that reads use, or a later one would
  // come to light. Going backwards keeps the lines still to be visited at their numbers.
  for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
    if (m_lines[i].Kind == LineKind::Section && SameName(m_lines[i].Name, name)) {
      m_lines.remove(i, SectionEnd(i) - i);
    }
  }
  Invalidate();
}

void TIniFile::DeleteKey(const QString& section, const QString& key) {
  const qsizetype header = FindSection(section);
  if (header < 0) return;
  const QString name = Trim(key);
  // Duplicates of the key go as well, since the next one would otherwise become the value that is
  // read.
  for (qsizetype i = SectionEnd(header) - 1; i > header; --i) {
    if (m_lines[i].Kind == LineKind::Key && SameName(m_lines[i].Name, name)) m_lines.remove(i);
  }
  Invalidate();
}

QString TIniFile::Text() const {
  QString text;
  for (qsizetype i = 0; i < m_lines.size(); ++i) {
    // Lines are always joined with CR LF, so a file that had bare line feeds changes its line ends
    // on saving.
    if (i > 0) text += QStringLiteral("\r\n");
    text += m_lines[i].Text;
  }
  if (m_finalNewline && !m_lines.isEmpty()) text += QStringLiteral("\r\n");
  return text;
}

bool TIniFile::Save() {
  if (m_readFailed) {
    m_error = QStringLiteral("%1 could not be read and is not overwritten").arg(m_fileName);
    return false;
  }
  const QString text = Text();
  // Characters Windows-1252 has no byte for would be lost as '?': such a file
  // becomes UTF-8, which is read back the same.
  const bool utf8 = m_utf8 || !FitsWindows1252(text);
  QByteArray bytes;
  if (m_bom) bytes = kUtf8Bom;
  bytes += utf8 ? text.toUtf8() : EncodeWindows1252(text);

  QString reason;
  if (!SaveFileWhole(m_fileName, bytes, &reason)) {
    m_error = reason;
    return false;
  }
  m_error.clear();
  // Set only after a successful save; from then on the file stays UTF-8, even if the characters
  // that required it are removed.
  m_utf8 = utf8;
  m_exists = true;
  return true;
}
