/*
 * Turns a device's ident answers and the text members of the archive into the bytes and checks
 * that a parameter load needs. Two tables from the program's resources, each loaded once, supply
 * the member prefix and the type test. A member's text is cut into name=value lines, and these are
 * applied to an image through the symbol lookups. The queued writes are then built from that
 * image, and a separate read-back image is judged by its checksums. Apart from the two tables the
 * functions share no state.
 */
#include "tools/setparas/setparasrules.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "core/func.h"
#include "core/xchgbyte.h"
#include "devices/eeprom/core/eepromcomposer.h"
#include "devices/eeprom/core/eepromimage.h"
#include "tools/common/tablelines.h"

using namespace Qt::StringLiterals;

// Stands outside the anonymous namespace because Q_INIT_RESOURCE cannot be used inside a
// namespace. It has to run before a ":/tools/" file is opened, since resources linked from a
// static library may otherwise not be registered.
static void InitSetParasData() { Q_INIT_RESOURCE(toolsdata); }

namespace {

// The columns of each row that is not blank or a '#' comment, with its line
// number; false with "file:line: why" when the file cannot be read or take
// refuses a row.
bool ForEachRow(const QString& fileName, QString* error,
                const std::function<QString(const QStringList&)>& take) {
  // A run of blanks counts as one separator because empty parts are skipped; a tab inside the line
  // does not separate columns.
  return ForEachTableLine(fileName, error,
                          [&](const QString& line) { return take(line.trimmed().split(u' ', Qt::SkipEmptyParts)); });
}

// A decimal integer with an optional sign, blanks around it allowed.
std::optional<qint64> ArchiveInteger(const QString& text) {
  // Nine digits at most, so toLongLong cannot overflow; a longer number, an empty value or a form
  // such as 0x10 gives nullopt.
  static const QRegularExpression form(u"^[+-]?[0-9]{1,9}$"_s);
  const QString t = text.trimmed();
  if (!form.match(t).hasMatch()) return std::nullopt;
  return t.toLongLong();
}

}  // namespace

// Answers 51, 7, 65 and a missing one give "3", "7", nothing and "-1", so the text is "37-1". Its
// length therefore need not equal the number of answers.
QString SetParasIdentText(const QList<std::optional<int>>& answers) {
  QString text;
  for (const auto& answer : answers) {
    const int value = answer.value_or(-1);
    if (value < 48)
      text += QString::number(value);
    else if (value <= 57)
      text += QChar(value);
  }
  return text;
}

bool IsSetParasFieldValid(const QString& text) {
  static const QRegularExpression form(u"^[0-9A-Za-z_-]+$"_s);
  return form.match(text).hasMatch();
}

std::optional<QList<TSetParasPrefix>> LoadSetParasPrefixes(const QString& fileName, QString* error) {
  QList<TSetParasPrefix> rows;
  QSet<QString> words;
  // An empty answer takes the row, a text refuses the file. The rows keep their file order because
  // SetParasMemberPrefix takes the first word that fits.
  const bool ok = ForEachRow(fileName, error, [&](const QStringList& cols) -> QString {
    if (cols.size() != 2) return u"\"<word> <prefix>\" expected"_s;
    if (words.contains(cols[0])) return u"word \"%1\" given twice"_s.arg(cols[0]);
    words << cols[0];
    rows << TSetParasPrefix{cols[0], cols[1]};
    return {};
  });
  if (!ok) return std::nullopt;
  if (rows.isEmpty()) {
    if (error) *error = fileName + u": no rows"_s;
    return std::nullopt;
  }
  return rows;
}

std::optional<QList<TSetParasType>> LoadSetParasTypes(const QString& fileName, QString* error) {
  static const QRegularExpression digits(u"^[0-9]{3}$"_s);
  QList<TSetParasType> rows;
  QSet<QString> seen;
  const bool ok = ForEachRow(fileName, error, [&](const QStringList& cols) -> QString {
    if (cols.size() != 3 || (cols[2] != u"PB"_s && cols[2] != u"-"_s))
      return u"\"<digits> <type key> PB|-\" expected"_s;
    if (!digits.match(cols[0]).hasMatch()) return u"\"%1\" is not three digits"_s.arg(cols[0]);
    // Unique digits leave at most one row for an ident, so SetParasTypeFits needs no rule for
    // which row wins.
    if (seen.contains(cols[0])) return u"digits %1 given twice"_s.arg(cols[0]);
    seen << cols[0];
    rows << TSetParasType{cols[0], cols[1], cols[2] == u"PB"_s};
    return {};
  });
  if (!ok) return std::nullopt;
  if (rows.isEmpty()) {
    if (error) *error = fileName + u": no rows"_s;
    return std::nullopt;
  }
  return rows;
}

const QList<TSetParasPrefix>& SetParasPrefixes() {
  // A table that cannot be loaded stays an empty list for the rest of the run, because the static
  // is initialised once; no type key then gets a prefix.
  static const QList<TSetParasPrefix> rows = [] {
    InitSetParasData();
    return LoadSetParasPrefixes(u":/tools/setparasprefixes.txt"_s).value_or(QList<TSetParasPrefix>{});
  }();
  return rows;
}

const QList<TSetParasType>& SetParasTypes() {
  // With an empty list here, SetParasTypeFits answers false for every ident.
  static const QList<TSetParasType> rows = [] {
    InitSetParasData();
    return LoadSetParasTypes(u":/tools/setparastypes.txt"_s).value_or(QList<TSetParasType>{});
  }();
  return rows;
}

// The first row whose word occurs in the key decides, with letter case respected. A longer word
// must therefore stand above a shorter one that it contains.
QString SetParasMemberPrefix(const QString& typeKey) {
  for (const TSetParasPrefix& row : SetParasPrefixes())
    if (typeKey.contains(row.Word)) return row.Prefix;
  return {};
}

bool SetParasTypeFits(const QString& ident, const QString& typeKey, bool pb, bool ktv) {
  if (ident.size() < 7) return false;
  // Positions count from 0: the ident "1234567" gives "567".
  const QString digits = ident.mid(4, 3);
  bool fits = false;
  for (const TSetParasType& row : SetParasTypes())
    if (row.Digits == digits) fits = typeKey.contains(row.TypeKey) && (!row.NeedsPb || pb);
  // Narrows a match already found: with "2" as the eighth character ktv alone decides, and a
  // seven-character ident skips this test.
  if (fits && ident.size() >= 8 && ident.at(7) == u'2') fits = ktv;
  return fits;
}

QList<TSetParasLine> SetParasSectionLines(const QString& text, const QString& section) {
  QList<TSetParasLine> lines;
  bool inSection = false;
  const QStringList all = text.split(u'\n');
  for (int i = 0; i < all.size(); ++i) {
    const QString line = all[i].trimmed();
    if (line.startsWith(u'[')) {
      // "[ epx ]" opens the section EPX. A header with another name, or one without its closing
      // bracket, ends the current section.
      inSection = line.endsWith(u']') && line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
      continue;
    }
    if (!inSection || line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
    // The first '=' splits the line, so "A=B=3" gives the name "A" and the value "B=3".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
      lines << TSetParasLine{line, QString(), i + 1};  // a malformed line: its value is no integer
    else
      lines << TSetParasLine{line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), i + 1};
  }
  return lines;
}

std::optional<int> ApplySetParasLines(TSetParasMember member, const QList<TSetParasLine>& lines,
                                      const TSetParasSymbols& symbols, const TSetParasBlocks& blocks,
                                      TEepromImage& image) {
  const bool constants = member == TSetParasMember::TypeDescription;
  // The bytes a name may land on, and the byte that takes the option bits.
  const int first = constants ? blocks.A : blocks.V + 1;
  // The checksum byte that ends each block stays out of reach of the lines. The service range also
  // begins behind its option byte V, so a plain value cannot overwrite the bits gathered there.
  const int last = constants ? blocks.Ac - 1 : blocks.Vc - 1;
  const int optionByte = constants ? blocks.A : blocks.V;
  const int mirror = constants ? blocks.Mb0003 : blocks.EpvAnf2;
  for (const TSetParasLine& line : lines) {
    // The electrode line of a parameter set carries no number: it is taken as 0.
    const bool electrodes = !constants && line.Name == u"1ELEKTRODEN"_s;
    const std::optional<qint64> value = electrodes ? std::optional<qint64>(0) : ArchiveInteger(line.Value);
    // Tested before the name is looked up, so a malformed value refuses the load even on a name
    // the device does not know.
    if (!value) return line.Line;
    if (line.Name.contains(u"OPT"_s)) {
      const std::optional<int> bit = symbols.Bit ? symbols.Bit(line.Name) : std::nullopt;
      // The bit number is reduced to its place in the byte: bit 10 ORs in 1 << 2 = 4. A value of 0
      // leaves the bit as it stands instead of clearing it.
      if (bit && *value > 0) image.Set(optionByte, quint8(image.At(optionByte).value_or(0) | (1u << (*bit % 8))));
      continue;
    }
    const std::optional<int> ram = symbols.Ram ? symbols.Ram(line.Name) : std::nullopt;
    int address = -1;
    // With A = 16, Ac = 48 and Mb0003 = 100, RAM address 105 becomes 105 - 100 + 16 = 21, inside
    // 16..47. RAM address 132 becomes 48, the checksum byte, and is refused.
    if (ram)
      address = *ram - mirror + first;
    else if (constants && line.Name.toUpper() == u"EEA_VARIANTE"_s)
      address = blocks.T;
    else
      continue;  // a name the device does not know is passed over
    // The variant byte is not tied to the block's range, so only the image's own bounds apply to
    // it.
    const bool inBlock = ram ? (address >= first && address <= last) : image.Contains(address);
    if (!inBlock || *value < 0 || *value > 255) return line.Line;
    image.Set(address, quint8(*value));
  }
  return std::nullopt;
}

QList<TComposedItem> SetParasWriteItems(const TSetParasBlocks& blocks, int testBenchCrc, const TEepromImage& image) {
  QList<TComposedItem> items;
  auto add = [&](int addr) { items << TComposedItem{xcWriteEeprom, quint16(addr), image.At(addr).value_or(0)}; };
  // Both loops include the checksum byte, so the image must already hold the checksums. A = 16, Ac
  // = 19, V = 32 and Vc = 34 give 4 + 3 + 2 = 9 items.
  for (int addr = blocks.A; addr <= blocks.Ac; ++addr) add(addr);
  for (int addr = blocks.V; addr <= blocks.Vc; ++addr) add(addr);
  add(blocks.T);
  add(testBenchCrc);
  return items;
}

// Needs the read-back image alone: each checksum is computed anew and compared with the byte at
// the block's end. If that byte is absent, -1 takes its place, which no byte value equals.
bool SetParasReadBackRight(const TSetParasBlocks& blocks, const TEepromImage& readBack) {
  // Both checks run, so that each bad block says so.
  const bool constants = BlockChecksum(readBack.Data(), TEepromImage::Size, blocks.A, blocks.Ac, true) ==
                         readBack.At(blocks.Ac).value_or(-1);
  const bool service = BlockChecksum(readBack.Data(), TEepromImage::Size, blocks.V, blocks.Vc, true) ==
                       readBack.At(blocks.Vc).value_or(-1);
  return constants && service;
}
