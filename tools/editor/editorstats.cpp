/*
 * Turns symbol addresses, page rows and raw bytes into what the statistics pages need: the address
 * range a reset clears, the lines of the saved file and the readable system statistics. Addresses
 * come in through a lookup callback, so nothing here touches the device. Each bound has an order
 * of preferred symbols, and the page's rows serve only when the symbols fail on both sides.
 * Decoding first puts the ring words into display order, then derives the numbers and fault texts
 * from that order.
 */
#include "tools/editor/editorstats.h"

#include <QLocale>

#include "tools/editor/editortables.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int StatValueWidth = 10;
const QChar Tab = u'\t';

// The width places the end of a range: a three-byte last row at 100 ends at 102, where a one-byte
// row would end at 100.
int StatRowWidth(TRowType type) {
  switch (type) {
    case TRowType::U2Byte:
    case TRowType::UInt: return 2;
    case TRowType::U3Byte: return 3;
    default: return 1;
  }
}

// The rows' own bounds: the first row's first byte to the last row's last.
std::optional<TStatRange> RowsRange(const QList<TBuiltRow>& rows) {
  if (rows.isEmpty()) return std::nullopt;
  return TStatRange{rows.first().Address, rows.last().Address + StatRowWidth(rows.last().Type) - 1};
}

QString Padded(const QString& v) { return v.leftJustified(StatValueWidth, u' '); }

}  // namespace

std::optional<TStatRange> StatisticsResetRange(const TEepromLookup& eeprom, bool counters, bool fcodeNot,
                                               const TBuiltPage& page, QString* missing, bool reduced) {
  const auto refuse = [&](const QString& names) -> std::optional<TStatRange> {
    if (missing) *missing = names;
    return std::nullopt;
  };
  std::optional<int> fc = eeprom(u"EEA_FC_01"_s);
  if (!fc) fc = eeprom(u"EEA_FC_11"_s);
  if (!counters) {
    const QString startName = fcodeNot ? u"EEA_WRONG_ADR"_s : u"EEA_FCODE_NOT"_s;
    std::optional<int> start = eeprom(startName);
    // The two bytes at EEA_FCODE_NOT stay out of the range: with it at 200 and EEA_FC_01 at 230,
    // the range is 202 to 231.
    if (start && !fcodeNot) *start += 2;
    if (fc && start) return TStatRange{*start, *fc + 1};
    // A start of 2 or less counts as no usable address, for instance EEA_FCODE_NOT at 0 with 2
    // added. Empty rows fall through to the refusal.
    if (!fc && (!start || *start <= 2))
      if (const auto rows = RowsRange(page.Rows)) return rows;
    return refuse(!start ? startName : u"EEA_FC_01/EEA_FC_11"_s);
  }
  if (reduced) {
    std::optional<int> end = eeprom(u"EEA_BAUSTAND"_s);
    if (fc && end) return TStatRange{*fc + 2, *end - 1};
    if (!fc && !end)
      if (const auto rows = RowsRange(page.Counters)) return rows;
    return refuse(!fc ? u"EEA_FC_01/EEA_FC_11"_s : u"EEA_BAUSTAND"_s);
  }
  std::optional<int> start = fc ? std::optional<int>(*fc + 2) : eeprom(u"EEA_STATI_ANF"_s);
  std::optional<int> end = eeprom(u"EEA_BAUSTAND"_s);
  if (!end) end = eeprom(u"EEA_PRUEF_IDNr_LOW"_s);
  if (end) *end -= 1;
  // EEA_STATI_END is itself the last byte, so it is taken after the subtraction; it also replaces
  // an end that came out at 0 or below.
  if (!end || *end <= 0) end = eeprom(u"EEA_STATI_END"_s);
  if (start && end) return TStatRange{*start, *end};
  if (!start && !end)
    if (const auto rows = RowsRange(page.Counters)) return rows;
  return refuse(!start ? u"EEA_FC_01/EEA_FC_11/EEA_STATI_ANF"_s : u"EEA_BAUSTAND/EEA_PRUEF_IDNr_LOW/EEA_STATI_END"_s);
}

QStringList StatisticsFileLines(bool spreadsheet, const QString& caption, const QDateTime& when,
                                const QStringList& statLabels, const QStringList& statValues,
                                const QStringList& counterLabels, const QStringList& counterValues) {
  const QLocale locale;
  const QString date = locale.toString(when.date(), QLocale::ShortFormat);
  const QString time = locale.toString(when.time(), QLocale::LongFormat);
  QStringList lines{QString()};
  if (spreadsheet) {
    QString head = u"Gerätetyp"_s + Tab + u"Datum"_s + Tab + u"Zeit"_s + Tab;
    QString data = caption + Tab + date + Tab + time + Tab;
    for (const QString& l : statLabels + counterLabels) head += l + Tab;
    // The loops follow the labels; a missing value becomes ten spaces, which keeps the fields
    // under their headings.
    for (int i = 0; i < statLabels.size(); ++i) data += Padded(statValues.value(i)) + Tab;
    for (int i = 0; i < counterLabels.size(); ++i) data += Padded(counterValues.value(i)) + Tab;
    return lines << head << data;
  }
  lines << caption + Tab + u"GeräteTyp"_s << date + Tab + u"Datum"_s << time + Tab + u"Zeit"_s;
  for (int i = 0; i < statLabels.size(); ++i) lines << Padded(statValues.value(i)) + Tab + statLabels[i];
  for (int i = 0; i < counterLabels.size(); ++i) lines << Padded(counterValues.value(i)) + Tab + counterLabels[i];
  return lines;
}

int SysRingResultRow(int ptr, int k) {
  const int p = ptr >= 2 ? ptr / 2 : 1;
  // The second modulo lifts negative remainders: ptr 6 gives p = 3, so k = 0, 1, 2, 3 land in rows
  // 2, 1, 0, 9.
  return ((p - 1 - k) % SysRingWords + SysRingWords) % SysRingWords;
}

TSysDecoded DecodeSysStat(const QList<quint8>& bytes, const TSysStatTable& table) {
  const auto byte = [&](int row) { return int(bytes.value(row, 0)); };
  // Low byte first; a row beyond the list reads as 0, so short input gives zeros instead of an
  // access out of range.
  const auto word = [&](int row) { return byte(row) | byte(row + 1) << 8; };
  TSysDecoded out;
  out.Results = QStringList(SysResultCount, QString());
  const int ptr = byte(SysPtrRow);
  QList<int> ring(SysRingWords, 0);
  for (int k = 0; k < SysRingWords; ++k) ring[SysRingResultRow(ptr, k)] = word(SysRingRow + 2 * k);
  for (int r = 0; r < SysRingWords; ++r) out.Results[r] = QString::number(ring[r]);
  out.Results[SysRingWords] = QString::number(ptr);
  out.Results[SysRingWords + 1] =
      QString::number(byte(SysResCntRow) + 256 * byte(SysResCntRow + 1) + 65536 * byte(SysResCntRow + 2));
  const auto faults = [&](const QString& name, int value) {
    for (int j = 0; j < table.Faults.size(); ++j)
      if (value & (1 << j)) out.Memo << name + u' ' + table.Faults[j];
  };
  for (int row : {SysLockoutRow, SysLockout2Row}) {
    faults(table.Rows.value(row).mid(2), word(row));
    out.Memo << QString();
  }
  for (int r = 0; r < SysRingWords; ++r) faults(table.Results.value(r), ring[r]);
  return out;
}
