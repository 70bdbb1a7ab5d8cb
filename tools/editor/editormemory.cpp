/*
 * Works out what the memory and ion pages send and show, as functions without state. DumpRows and
 * DumpRange turn typed rows into addresses, DumpNameBlocks and EepromDumpName find the names, and
 * DumpLine writes the tab-separated text whose second field DumpChecksum reads back.
 */
#include "tools/editor/editormemory.h"

#include <array>
#include <cmath>

#include "bus/chipcomcrc.h"
#include "core/func.h"
#include "core/strtools.h"
#include "devices/eeprom/core/eepromsymbols.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int XramBelow = 8192;
constexpr int MaxAddress = 65535;

std::optional<int> RoundedNumber(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return int(std::lround(v));
}

}  // namespace

char DumpLetter(TDumpArea area) {
  switch (area) {
    case TDumpArea::Rom: return 'C';
    case TDumpArea::Eeprom: return 'R';
    case TDumpArea::Ram:
    case TDumpArea::Stack: return 'D';
    case TDumpArea::Xram: return 'X';
  }
  return 'R';
}

std::optional<TDumpRange> DumpRange(TDumpArea area, int start, int end, int xramPage, bool lower) {
  if (start < 0 || end > MaxAddress || end < start) return std::nullopt;
  TDumpRange r{DumpLetter(area), start, end};
  if (lower && (area == TDumpArea::Ram || area == TDumpArea::Stack || area == TDumpArea::Xram)) {
    const int by = xramPage * 256;
    // Each end drops on its own: with page 32 the range 8200 to 8300 becomes 8 to 108.
    if (r.First >= XramBelow) r.First -= by;
    if (r.Last >= XramBelow) r.Last -= by;
    // A range across the limit can turn round: 8000 to 8200 with page 32 gives 8000 to 8 and is
    // refused.
    if (r.First < 0 || r.Last < r.First) return std::nullopt;
  }
  return r;
}

std::pair<int, int> DumpRows(const QString& start, const QString& end) {
  return {RoundedNumber(start).value_or(0), RoundedNumber(end).value_or(255)};
}

QString DumpLine(char letter, int address, int value, const QString& name) {
  QString line = u"%1\t%2"_s.arg(address).arg(value);
  if (letter != 'C') line += u'\t' + name;
  return line;
}

QList<TDumpNameBlock> DumpNameBlocks(const TEepromSymbols& symbols) {
  QList<TDumpNameBlock> blocks;
  const auto add = [&](const char* first, const char* last, std::optional<int> mirror, int less) {
    const auto f = symbols.EepromAddress(QString::fromLatin1(first));
    const auto l = symbols.EepromAddress(QString::fromLatin1(last));
    // The offset leads from an EEPROM address to its RAM address: a block from 100 mirrored at 500
    // gets 400, so 105 reads the name at 505. With less = 1 it would be 504.
    if (f && l && mirror && *l >= *f) blocks << TDumpNameBlock{*f, *l, *mirror - *f - less};
  };
  const auto mb = symbols.RamAddress(u"MB_0003"_s);
  add("EEA_CONST_ANF", "EEA_CONST_CRC", mb, 0);
  // Shares the mirror of the first block, so equal positions in both get the same RAM name.
  add("EEA_CONST_ANF2", "EEA_CONST_CRC2", mb, 0);
  if (!symbols.RamAddress(u"iraEpkAnf"_s)) {
    const auto mirror = symbols.RamAddress(u"iraEpvAnf2"_s);
    add("EEAEPVANF", "EEAEPVCRC", mirror, 1);
    const auto f = symbols.EepromAddress(u"EEAEPVANF"_s), c = symbols.EepromAddress(u"EEAEPVCRC"_s);
    const auto f2 = symbols.EepromAddress(u"EEAEPVANF2"_s);
    // The copy is as long as the first block.
    if (f && c && f2 && mirror && *c >= *f) blocks << TDumpNameBlock{*f2, *f2 + *c - *f, *mirror - *f2 - 1};
  }
  return blocks;
}

QString EepromDumpName(int address, const QList<TDumpNameBlock>& blocks, const std::function<QString(int)>& ramName,
                       const std::function<QString(int)>& eepromName) {
  // The first block holding the address decides, and an empty RAM name is returned as it is,
  // without trying the EEPROM name.
  for (const TDumpNameBlock& b : blocks)
    if (address >= b.First && address <= b.Last) return ramName(address + b.Offset);
  return eepromName(address);
}

TDumpChecksum DumpChecksum(QStringList& lines, int start, int target, bool eeprom, TDumpChecksumForm form) {
  const bool reduced = form == TDumpChecksumForm::Reduced;
  const int n = target - start;
  // From 1000 to 2000 the span of 1000 passes in the editor's form, while the reduced form refuses
  // the target 2000.
  if (n < 0 || (reduced ? target : n) > DumpChecksumSpan) return {std::nullopt, u"Intervall: 0-1023"_s};
  for (QString& line : lines) {
    if (reduced) break;  // taken as they stand
    // "12: 34" becomes "12", TAB, " 34", TAB, so the value is the second field. The caller's lines
    // are changed, even if the checksum fails later.
    const int colon = int(line.indexOf(u':'));
    if (colon < 0) continue;
    line[colon] = u'\t';
    line += u'\t';
  }
  const QString first = QString::number(start);
  int found = -1;
  // Compares text, not numbers: a line starting "010" is not found for start 10.
  for (int i = 0; i < lines.size() && found < 0; ++i)
    if (lines[i].section(u'\t', 0, 0).trimmed() == first) found = i;
  const TDumpChecksum outOfRange{std::nullopt, u"Bereichsüberschreitung!"_s};
  if (found < 0) return outOfRange;
  // The largest span fills indices 0 to 1023, so the buffer has room to spare.
  std::array<quint8, DumpChecksumSpan + 2> buffer{};
  // Lines start..target must stand; the last one takes the checksum.
  for (int k = 0; k <= n; ++k) {
    if (found + k >= lines.size()) return outOfRange;
    bool ok = false;
    const int v = lines[found + k].section(u'\t', 1, 1).trimmed().toInt(&ok);
    if (!ok || v < 0 || v > 255) return outOfRange;
    buffer[size_t(k)] = quint8(v);
  }
  const int sum = BlockChecksum(buffer.data(), int(buffer.size()), 0, n, false);
  if (sum < 0) return outOfRange;
  // The mask brings the complement back to one byte: 0x3A gives 0xC5.
  return {eeprom || reduced ? sum : (~sum & 0xFF), {}};
}

QString CComChecksumText(const QString& text) {
  QString digits = text;
  digits.remove(u' ');
  QByteArray bytes;
  // Stops before a last digit without a partner.
  for (int i = 0; i + 1 < digits.size(); i += 2) {
    bool ok = false;
    const uint v = digits.mid(i, 2).toUInt(&ok, 16);
    if (!ok) return {};
    bytes.append(char(v));
  }
  if (bytes.isEmpty()) return {};
  return IntToHexBytes(ChipComCrc(bytes), 1);
}

QList<int> IonCalibration(int measured) {
  // Masking first keeps both values within a byte: 300 becomes 44 and gives 44, 211, 44, 211.
  const int v = measured & 0xFF;
  return {v, 255 - v, v, 255 - v};
}
