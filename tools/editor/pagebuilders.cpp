/*
 * Derives the rows of four editor pages from the symbol names in a device description.
 * BuildEditorPages picks one of two builder families, and each builder fills its own TBuiltPage
 * without using another's result. A block builder looks up its bounds as optionals, gives up
 * through Missing when they are absent or out of order, and otherwise walks the EEPROM addresses
 * one by one. Adding a mirror offset to an EEPROM address finds the RAM or XRAM name that labels
 * it, and a following byte without a name usually makes a variable two bytes wide. The statistics
 * builders instead select symbols by name from a list sorted by address.
 */
#include "tools/editor/pagebuilders.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "core/busdevice.h"
#include "tools/editor/editortables.h"

using namespace Qt::StringLiterals;

namespace {

// How a .MAP builder judges a name's suffix; the suffix lists are the data file's.
struct TSuffixRule {
  TSuffixBuilder Builder;
  bool AllowB8;         // a 1-byte name may contain "b8" instead
  bool WithSuffix;      // the warning names the suffix
  QString TwoByteText;  // the warning of a 2-byte variable
  QString OneByteText;  // the warning of a 1-byte variable
  // Looked up in the data file's lists at each call; the rule itself holds only the key, Builder.
  const QStringList& TwoByte() const { return EditorSuffixes().Of(Builder, TSuffixWidth::TwoByte); }
  const QStringList& OneByte() const { return EditorSuffixes().Of(Builder, TSuffixWidth::OneByte); }
};

// The rule is a function-local static, built at the first call, so the returned reference stays
// valid for callers that keep it.
const TSuffixRule& FsSuffixes() {
  static const TSuffixRule rule{TSuffixBuilder::FS, true, true, u": 2B-Datentyp fehlerhaft "_s,
                                u": Datentyp fehlerhaft "_s};
  return rule;
}

const TSuffixRule& NfsSuffixes() {
  static const TSuffixRule rule{TSuffixBuilder::NFS, false, false, u": Datentyp fehlerhaft"_s,
                                u": Datentyp fehlerhaft"_s};
  return rule;
}

const TSuffixRule& QuVellSuffixes() {
  static const TSuffixRule rule{TSuffixBuilder::QuVell, false, false, u": Datentyp fehlerhaft"_s,
                                u": Datentyp fehlerhaft"_s};
  return rule;
}

// Rows per column before the page adds a column.
constexpr int MapRowsPerColumn = 12;
// Equal to MapRowsPerColumn today but used by the other builder family, so either can change
// alone.
constexpr int FsRowsPerColumn = 12;
constexpr int NfsRowsPerColumn = 15;
constexpr int NfsMaxColumns = 3;
constexpr int StatRowsPerColumn = 24;
constexpr int StatMaxColumns = 2;
// Beyond this many fault rows the .MAP statistics page scrolls and its columns are counted by
// MapFaultRowsPerColumn instead of StatRowsPerColumn.
constexpr int MapFaultRowsScroll = 48;
constexpr int MapFaultRowsPerColumn = 23;
constexpr int MapCounterRowsScroll = 22;
// One more than the scroll limit: 23 counters already scroll but still fit one column, 24 give
// two.
constexpr int MapCounterRowsPerColumn = 23;
// The bit-addressable RAM starts at byte 32; bit addresses count from there.
constexpr int BitAreaStart = 32;
// Upper limit of an analog word, below the 65535 that two bytes could hold.
constexpr int AnalogMax = 65000;

const QString& PageTitle(TEditorPage page) {
  // Indexed by the enum's number, so the order must follow TEditorPage, and a new page needs its
  // title here or the lookup runs past the array.
  static const QString titles[] = {u"FS-Paras"_s, u"NFS-Paras"_s, u"Statistik"_s, u"MasterReset/HW/etc"_s};
  return titles[int(page)];
}

// Turns a negative lookup result into nullopt, so that address 0 remains a valid bound and callers
// test for presence instead of comparing numbers.
std::optional<int> Value(const TSymbsColl& list, const QString& name) {
  const int v = list.IndexValue(name);
  return v < 0 ? std::nullopt : std::optional<int>(v);
}

// Keeps only a reference to the device, so it must not outlive it; the builders use it as a local.
struct TLists {
  const TBusDevice& D;
  std::optional<int> Eep(const QString& n) const { return Value(D.ConstList, n); }
  std::optional<int> Ram(const QString& n) const { return Value(D.RamList, n); }
  std::optional<int> Xram(const QString& n) const { return Value(D.XramList, n); }
};

// Marks page as without rows and names the missing symbols.
void Missing(TBuiltPage& page, const QStringList& names) {
  // Touches only Valid, Rows and Warnings. Bit groups, offsets and flags that the caller set
  // earlier stay as they are.
  page.Valid = false;
  page.Rows.clear();
  page.Warnings << PageTitle(page.Page) + u": Symbole fehlen oder passen nicht: "_s + names.join(u", "_s);
}

// The names of required that are absent (nullopt).
QStringList Absent(std::initializer_list<std::pair<const char*, std::optional<int>>> required) {
  // Tests whether the optional is filled, not its value, so a symbol at address 0 counts as
  // present. The names keep the order of the caller's list.
  QStringList names;
  for (const auto& [name, value] : required)
    if (!value) names << QString::fromLatin1(name);
  return names;
}

TBuiltRow ByteRow(const QString& label, int address) { return {label, address, TRowType::UChar, 255, 4}; }
TBuiltRow WordRow(const QString& label, int address, TRowType type, int max = 65535, int precision = 8) {
  return {label, address, type, max, precision};
}

// The eight boxes of the RAM byte at ramAddress, bound to EEPROM eepAddress.
QList<TBitBox> BitGroup(const TBusDevice& device, int ramAddress, int eepAddress) {
  QList<TBitBox> boxes;
  for (int i = 0; i < 8; ++i) {
    // Eight bit addresses belong to each byte: for RAM byte 33 and i = 3 the name is taken from
    // (33 - 32) * 8 + 3 = 11, and the mask is 8. The name comes from RAM while the box is bound to
    // the EEPROM byte.
    const QString name = device.BitList.NameByAddr((ramAddress - BitAreaStart) * 8 + i);
    boxes << TBitBox{u"0.%1 %2"_s.arg(i).arg(name), eepAddress, quint8(1u << i)};
  }
  return boxes;
}

// With 12 per column, 12 rows give 1 column, 13 give 2 and 24 give 3, because an exact multiple
// above the limit also gets the added one.
int ColumnsFor(int rows, int perColumn) { return rows > perColumn ? rows / perColumn + 1 : 1; }

// The .MAP width rule over first..last, names of list at address + offset.
void WalkMap(TBuiltPage& page, const TSymbsColl& list, int first, int last, int offset, const TSuffixRule& rule) {
  // With names at 100, 101 and 103 and last = 103, 100 becomes a byte, 101 a word because 102 has
  // no name, 102 is skipped and 103 a byte.
  for (int a = first; a <= last; ++a) {
    const QString name = list.NameByAddr(a + offset);
    // An unnamed address gets no row of its own; behind a name it has already been counted as that
    // word's second byte.
    if (name.isEmpty()) continue;
    const QString upper = name.toUpper();
    // Taken from the upper-case name, and the list comparison is exact, so a listed suffix matches
    // only if it is written in capitals.
    const QString suffix = upper.right(2);
    // The check against last keeps a word inside the block: the final address is a byte even when
    // nothing is named behind it.
    const bool word = a < last && list.NameByAddr(a + 1 + offset).isEmpty();
    if (word) {
      page.Rows << WordRow(u"2B "_s + name, a, TRowType::U2Byte);
      // The row is already added at this point, so an unknown suffix only warns and never drops
      // the variable.
      if (!rule.TwoByte().contains(suffix) && !upper.contains(u"EEA"_s))
        page.Warnings << name + rule.TwoByteText + (rule.WithSuffix ? suffix : QString());
      continue;
    }
    page.Rows << ByteRow(name, a);
    // "_A" and "b8" are searched in the name as written and depend on case, while the suffix,
    // "CRC" and "EEA" are compared in capitals.
    const bool fits = rule.OneByte().contains(suffix) || name.contains(u"_A"_s) ||
                      (rule.AllowB8 && name.contains(u"b8"_s)) || upper.contains(u"CRC"_s) ||
                      upper.contains(u"EEA"_s);
    if (!fits) page.Warnings << name + rule.OneByteText + (rule.WithSuffix ? suffix : QString());
  }
}

// The EEPROM symbols in address order (stable), as the statistics builders list them.
QList<TSymbs> EepromByAddress(const TBusDevice& device) {
  // Sorts a copy, so the device's own list keeps its order. Symbols that share an address stay in
  // list order.
  QList<TSymbs> symbols(device.ConstList.begin(), device.ConstList.end());
  std::stable_sort(symbols.begin(), symbols.end(),
                   [](const TSymbs& a, const TSymbs& b) { return a.Value < b.Value; });
  return symbols;
}

}  // namespace

// Looks for ".MAP" anywhere in the path, not just at its end.
bool IsMapSymbolPath(const QString& path) { return path.contains(u".MAP"_s, Qt::CaseInsensitive); }

TBuiltPage BuildFSPageFromMap(const TBusDevice& device, TMapRules rules) {
  const TLists s{device};
  const bool reduced = rules == TMapRules::Reduced;
  TBuiltPage page;
  page.Page = TEditorPage::FS;
  page.RedundEnabled = false;
  page.HScroll = page.VScroll = !reduced;
  struct Range {
    const TSymbsColl* List;
    std::optional<int> First, Last, Offset;
  };
  // These lookups are kept in variables because they serve both as bounds and for the offsets or
  // the warning below.
  const auto constAnf = s.Eep(u"EEA_CONST_ANF"_s);
  const auto mb = s.Ram(u"mb_0003"_s);
  const auto sAnf = s.Eep(u"EEA_S_PARA_ANF"_s);
  const auto sSt = s.Xram(u"s_para_st"_s);
  // The order is the priority, lowest first. The offset leads from an EEPROM address to the list
  // that names it: with EEA_CONST_ANF at 16 and mb_0003 at 32 it is 16, so EEPROM byte 18 takes
  // the name at RAM 34. FS1A is named in the EEPROM list itself and needs none.
  const Range ranges[] = {
      {&device.ConstList, s.Eep(u"EEA_FS1A_HW_ANF"_s), s.Eep(u"EEA_FS1A_HW_CRC"_s), 0},
      {&device.RamList, constAnf, s.Eep(u"EEA_CONST_CRC"_s),
       mb && constAnf ? std::optional<int>(*mb - *constAnf) : std::nullopt},
      {&device.XramList, sAnf, s.Eep(u"EEA_S_CRC_U8"_s),
       sSt && sAnf ? std::optional<int>(*sSt - *sAnf) : std::nullopt},
  };
  const Range* taken = nullptr;
  for (const Range& r : ranges) {
    // Compares the element's address, so the index must follow if the S_PARA entry is moved within
    // the array.
    if (reduced && &r == &ranges[2]) break;  // the reduced editor knows no S_PARA block
    // There is no break here, so the last complete range wins over earlier ones.
    if (r.First && r.Last && r.Offset) taken = &r;
  }
  if (!taken) {
    // The CONST range was not taken, so at least one of its three symbols is absent and the
    // warning has a name to show.
    Missing(page, Absent({{"EEA_CONST_ANF", constAnf}, {"EEA_CONST_CRC", s.Eep(u"EEA_CONST_CRC"_s)},
                          {"mb_0003", mb}}));
    return page;
  }
  // The reduced editor walks a block of one byte; the editor needs two.
  if (reduced ? *taken->First > *taken->Last : *taken->First >= *taken->Last) {
    // Shows the addresses instead of symbol names, for example "20 >= 20", because any of the
    // ranges may have been taken.
    Missing(page, {u"%1 %2 %3"_s.arg(*taken->First).arg(reduced ? u">"_s : u">="_s).arg(*taken->Last)});
    return page;
  }
  WalkMap(page, *taken->List, *taken->First, *taken->Last, *taken->Offset, reduced ? QuVellSuffixes() : FsSuffixes());
  // Set only after a successful walk, so a page that failed above keeps -1 for both.
  page.BlockFirst = *taken->First;
  page.BlockCrc = *taken->Last;
  page.Columns = ColumnsFor(int(page.Rows.size()), MapRowsPerColumn);
  return page;
}

TBuiltPage BuildNFSPageFromMap(const TBusDevice& device, TMapRules rules) {
  const TLists s{device};
  const bool reduced = rules == TMapRules::Reduced;
  TBuiltPage page;
  page.Page = TEditorPage::NFS;
  page.RedundEnabled = false;
  const auto first = s.Eep(u"EEA_FS2A_ANF"_s);
  const auto last = s.Eep(u"EEA_FS2A_CRC"_s);
  // The missing bounds are tested first, which makes the dereferences behind them valid. Equal
  // bounds fail for the editor but pass for the reduced one.
  if (!first || !last || (reduced ? *first > *last : *first >= *last)) {
    Missing(page, first && last ? QStringList{reduced ? u"EEA_FS2A_ANF > EEA_FS2A_CRC"_s
                                                      : u"EEA_FS2A_ANF >= EEA_FS2A_CRC"_s}
                                : Absent({{"EEA_FS2A_ANF", first}, {"EEA_FS2A_CRC", last}}));
    return page;
  }
  // Offset 0, as the names stand in the EEPROM list. Both rule sets use the same suffixes here,
  // unlike on the FS page.
  WalkMap(page, device.ConstList, *first, *last, 0, NfsSuffixes());
  page.BlockFirst = *first;
  page.BlockCrc = *last;
  page.Columns = ColumnsFor(int(page.Rows.size()), MapRowsPerColumn);
  return page;
}

// Needs no block bounds: it picks symbols by prefix from the whole EEPROM list, so the page stays
// valid even when nothing matches.
TBuiltPage BuildStatPageFromMap(const TBusDevice& device) {
  TBuiltPage page;
  page.Page = TEditorPage::Stat;
  page.HideFCodeNot = true;
  for (const TSymbs& symbol : EepromByAddress(device)) {
    const QString upper = symbol.Name.toUpper();
    if ((upper.startsWith(u"EEA_FC"_s) || upper.startsWith(u"EEA_WC"_s)) && !upper.contains(u"HIST"_s))
      page.Rows << WordRow(upper, symbol.Value, TRowType::U2Byte, 255);
    if (upper.startsWith(u"EEA_N"_s) || upper.startsWith(u"EEA_HRS"_s)) {
      // The width comes from a tag in the name, not from the distance to the next symbol; a name
      // without "2B" or "3B" is one byte.
      const TRowType type = upper.contains(u"2B"_s)   ? TRowType::U2Byte
                            : upper.contains(u"3B"_s) ? TRowType::U3Byte
                                                      : TRowType::UChar;
      page.Counters << WordRow(symbol.Name, symbol.Value, type, 255);
    }
  }
  const int faults = int(page.Rows.size());
  page.HScroll = faults > MapFaultRowsScroll;
  // Unlike ColumnsFor, a full column already opens the next: 23 faults give 1 column and 24 give
  // 2. With 49 the page scrolls and has 49 / 23 + 1 = 3.
  page.Columns = page.HScroll ? faults / MapFaultRowsPerColumn + 1 : faults / StatRowsPerColumn + 1;
  const int counters = int(page.Counters.size());
  page.CounterHScroll = counters > MapCounterRowsScroll;
  page.CounterColumns = ColumnsFor(counters, MapCounterRowsPerColumn);
  return page;
}

TBuiltPage BuildFSPage(const TBusDevice& device) {
  const TLists s{device};
  TBuiltPage page;
  page.Page = TEditorPage::FS;
  const auto anf = s.Eep(u"EEA_CONST_ANF"_s);
  const auto crc = s.Eep(u"EEA_CONST_CRC"_s);
  const auto mb3 = s.Ram(u"MB_0003"_s);
  const auto mb4 = s.Ram(u"MB_0004"_s);
  const auto eeConst = s.Ram(u"EE_CONST_ANF"_s);
  page.RedundEnabled = s.Eep(u"EEA_CONST_ANF2"_s).has_value();
  // Either RAM symbol is enough, since each can supply the mirror offset; only when both are
  // absent is the pair reported.
  if (!anf || !crc || (!mb3 && !eeConst)) {
    QStringList names = Absent({{"EEA_CONST_ANF", anf}, {"EEA_CONST_CRC", crc}});
    if (!mb3 && !eeConst) names << u"MB_0003/EE_CONST_ANF"_s;
    Missing(page, names);
    page.Bits2Visible = false;
    return page;
  }
  // Counts the bytes at the start of the block that bit groups take, so that the rows begin behind
  // them.
  int k = 0;
  if (mb3) {
    page.Bits = BitGroup(device, *mb3, *anf);
    k = 1;
  }
  // The second group is bound to the byte after the first, which is only right if MB_0004 directly
  // follows MB_0003 in RAM.
  if (mb3 && mb4 && *mb4 == *mb3 + 1) {
    page.Bits2 = BitGroup(device, *mb4, *anf + 1);
    k = 2;
  } else {
    page.Bits2Visible = false;
  }
  // EE_CONST_ANF takes precedence. Without it mb3 is certain to be set, because the check above
  // returned otherwise.
  page.BaseOffset = eeConst ? *eeConst - *anf : *mb3 - *anf;
  // At least one address must remain for rows: a block from 16 to 17 with two bit bytes would
  // start at 18 and fails.
  if (*anf + k > *crc) {
    Missing(page, {u"EEA_CONST_ANF > EEA_CONST_CRC"_s});
    return page;
  }
  const TSymbsColl& ram = device.RamList;
  for (int a = *anf + k; a <= *crc; ++a) {
    const QString name = ram.NameByAddr(a + page.BaseOffset);
    const QString next = ram.NameByAddr(a + 1 + page.BaseOffset);
    // The order of the tests matters. For the names A, A_H, B, an unnamed byte, C, D: A becomes a
    // low-byte-first word, A_H gets no row, B becomes a high-byte-first word, the unnamed byte
    // gets no row and C becomes a byte.
    if (!name.isEmpty() && next == name + u"_H"_s)
      page.Rows << WordRow(u"2B "_s + name, a, TRowType::U2Byte);
    else if (next.isEmpty())
      page.Rows << WordRow(u"UI "_s + name, a, TRowType::UInt);
    else if (!name.isEmpty() && !name.endsWith(u"_H"_s))
      page.Rows << ByteRow(name, a);
  }
  page.Columns = ColumnsFor(int(page.Rows.size()), FsRowsPerColumn);
  return page;
}

TBuiltPage BuildNFSPage(const TBusDevice& device) {
  const TLists s{device};
  TBuiltPage page;
  page.Page = TEditorPage::NFS;
  page.RedundEnabled = s.Eep(u"EEAEPKANF2"_s).has_value();
  const TSymbsColl& ram = device.RamList;
  const auto epvAnf = s.Eep(u"EEAEPVANF"_s);
  const auto epvCrc = s.Eep(u"EEAEPVCRC"_s);
  // Which RAM symbol exists decides the layout: iraEpkAnf comes first, then MB_0004, and the last
  // case applies when neither is there.
  if (const auto ira = s.Ram(u"iraEpkAnf"_s)) {
    // Case A: the service block mirrored from iraEpkAnf on.
    page.BitsEnabled = false;
    const auto epkAnf = s.Eep(u"EEAEPKANF"_s);
    std::optional<int> end = s.Eep(u"EEAEPKCRC"_s);
    const auto kesCrc = s.Ram(u"Kes_Dat_Crc"_s);
    // Converts the RAM address of the checksum back to EEPROM: with iraEpkAnf at 80, EEAEPKANF at
    // 20 and Kes_Dat_Crc at 95 the block ends at 35.
    if (!end && kesCrc && epkAnf) end = *kesCrc + *epkAnf - *ira;
    if (!epkAnf || !end || *epkAnf > *end) {
      Missing(page, epkAnf && end ? QStringList{u"EEAEPKANF > EEAEPKCRC"_s}
                                  : Absent({{"EEAEPKANF", epkAnf}, {"EEAEPKCRC/Kes_Dat_Crc", end}}));
      return page;
    }
    page.BaseOffset = *ira - *epkAnf;
    // Each address gets a byte row, including the checksum and bytes without a name.
    for (int a = *epkAnf; a <= *end; ++a) page.Rows << ByteRow(ram.NameByAddr(a + page.BaseOffset), a);
  } else if (const auto mb4 = s.Ram(u"MB_0004"_s)) {
    // Case B: a bit byte first, then the rows mirrored from iraEpvAnf2 on.
    const auto ira2 = s.Ram(u"iraEpvAnf2"_s);
    // The first byte belongs to the bits, so the block needs at least one more byte for a row.
    if (!epvAnf || !epvCrc || !ira2 || *epvAnf + 1 > *epvCrc) {
      Missing(page, epvAnf && epvCrc && ira2
                        ? QStringList{u"EEAEPVANF >= EEAEPVCRC"_s}
                        : Absent({{"EEAEPVANF", epvAnf}, {"EEAEPVCRC", epvCrc}, {"iraEpvAnf2", ira2}}));
      return page;
    }
    // The bit byte and the rows are mirrored in separate RAM areas, so one offset cannot serve
    // both.
    page.Bits2BaseOffset = *mb4 - *epvAnf;
    page.Bits = BitGroup(device, *mb4, *epvAnf);
    // iraEpvAnf2 mirrors the second EEPROM byte, hence the extra 1: with EEAEPVANF at 40 and
    // iraEpvAnf2 at 90 the offset is 49, and address 41 finds RAM 90.
    page.BaseOffset = *ira2 - *epvAnf - 1;
    for (int a = *epvAnf + 1; a <= *epvCrc; ++a) page.Rows << ByteRow(ram.NameByAddr(a + page.BaseOffset), a);
  } else {
    // Case C: names from iraEpvAnf on; an unnamed byte behind a name makes it a word.
    const auto ira = s.Ram(u"iraEpvAnf"_s);
    if (!epvAnf || !epvCrc || !ira || *epvAnf > *epvCrc) {
      Missing(page, epvAnf && epvCrc && ira
                        ? QStringList{u"EEAEPVANF > EEAEPVCRC"_s}
                        : Absent({{"EEAEPVANF", epvAnf}, {"EEAEPVCRC", epvCrc}, {"iraEpvAnf", ira}}));
      return page;
    }
    page.BaseOffset = *ira - *epvAnf;
    for (int a = *epvAnf; a <= *epvCrc; ++a) {
      const QString name = ram.NameByAddr(a + page.BaseOffset);
      // The label says "2B" but the type is UInt, high byte first, whereas the .MAP and FS rows
      // with that prefix are low byte first. Read the byte order from the type, not the label.
      if (ram.NameByAddr(a + 1 + page.BaseOffset).isEmpty())
        page.Rows << WordRow(u"2B "_s + name, a, TRowType::UInt);
      else if (!name.isEmpty())
        page.Rows << ByteRow(name, a);
    }
  }
  page.Columns = ColumnsFor(int(page.Rows.size()), NfsRowsPerColumn);
  // With 15 rows per column this starts at 45 rows, as 45 / 15 + 1 = 4.
  page.HScroll = page.Raised = page.Columns > NfsMaxColumns;
  return page;
}

TBuiltPage BuildStatPage(const TBusDevice& device) {
  const TLists s{device};
  TBuiltPage page;
  page.Page = TEditorPage::Stat;
  page.CounterVScroll = true;
  const auto wrong = s.Eep(u"EEA_WRONG_ADR"_s);
  const auto fnot = s.Eep(u"EEA_FCODE_NOT"_s);
  // When both symbols share an address, one combined row stands for them, so the same word is not
  // shown twice.
  if (wrong && fnot && *wrong == *fnot) {
    page.Rows << WordRow(u"FCODE_N & WRONG_A"_s, *wrong, TRowType::U2Byte, 255);
  } else {
    if (wrong) page.Rows << WordRow(u"EEA_WRONG_ADR"_s, *wrong, TRowType::U2Byte, 255);
    if (fnot) page.Rows << WordRow(u"EEA_FCODE_NOT"_s, *fnot, TRowType::U2Byte, 255);
    // Warns only if exactly one of the two is absent; a description with neither gets no message
    // here.
    if (wrong.has_value() != fnot.has_value())
      page.Warnings << PageTitle(page.Page) + u": Symbole fehlen oder passen nicht: "_s +
                           (wrong ? u"EEA_FCODE_NOT"_s : u"EEA_WRONG_ADR"_s);
  }
  const QList<TSymbs> symbols = EepromByAddress(device);
  const auto fc01 = s.Eep(u"EEA_FC_01"_s);
  if (wrong && fc01) {
    for (const TSymbs& symbol : symbols) {
      // Both ends are included. EEA_FC_01 is the upper end of the fault block, so if it lies below
      // EEA_WRONG_ADR no symbol passes.
      if (symbol.Value < *wrong || symbol.Value > *fc01) continue;
      const QString upper = symbol.Name.toUpper();
      QString label;
      if (upper.contains(u"EEA_USER_FC_"_s))
        label = symbol.Name.left(14);
      else if (upper.contains(u"EEA_FC_"_s))
        label = symbol.Name.left(9);
      if (label.isEmpty()) continue;
      // The address of the shortened name is preferred; the symbol's own address is used only if
      // no such symbol exists.
      page.Rows << WordRow(label, s.Eep(label).value_or(symbol.Value), TRowType::U2Byte, 255);
    }
  }
  page.Columns = ColumnsFor(int(page.Rows.size()), StatRowsPerColumn);
  // Reached at 48 rows, where 48 / 24 + 1 = 3 columns.
  page.HScroll = page.Columns > StatMaxColumns;

  // f is the lower limit of the counters and is itself excluded; m is the upper limit and is
  // included. Each takes the first symbol found in its chain.
  std::optional<int> f = fc01;
  if (!f) f = s.Eep(u"EEA_FC_11"_s);
  if (!f) f = s.Eep(u"EEA_STATI_ANF"_s);
  std::optional<int> m = s.Eep(u"EEA_N_ZUE"_s);
  if (!m) m = s.Eep(u"eea_Pruef_low"_s);
  if (!m) {
    // This symbol lies just behind the range, so the limit is the byte before it.
    if (const auto idnr = s.Eep(u"eea_Pruef_IDNr_low"_s)) m = *idnr - 1;
  }
  // A limit of 0 or less counts as not found, for example the -1 that an IDNr address of 0 yields.
  if (!m || *m <= 0) m = s.Eep(u"EEA_STATI_END"_s);
  if (!f || !m) {
    // Only the counters are given up: the page stays valid and keeps the fault rows built above.
    page.Warnings << PageTitle(page.Page) + u": Symbole fehlen oder passen nicht: "_s +
                         Absent({{"EEA_FC_01/EEA_FC_11/EEA_STATI_ANF", f},
                                 {"EEA_N_ZUE/eea_Pruef_low/eea_Pruef_IDNr_low/EEA_STATI_END", m}})
                             .join(u", "_s);
    return page;
  }
  QList<TSymbs> counters;
  for (const TSymbs& symbol : symbols)
    if (symbol.Name.startsWith(u"EEA_"_s) && symbol.Value > *f && symbol.Value <= *m &&
        !symbol.Name.contains(u"EEA_USER_FC_"_s, Qt::CaseInsensitive))
      counters << symbol;
  // A counter's width is the distance to the next entry of this filtered, address-sorted list, not
  // to the next symbol in the EEPROM.
  for (int i = 0; i < counters.size(); ++i) {
    const TSymbs& c = counters[i];
    const QString upper = c.Name.toUpper();
    // Must be tested before the last-entry case: as the upper limit this counter usually ends the
    // list and would otherwise be shown without a binding.
    if (upper == u"EEA_N_ZUE"_s) {
      page.Counters << WordRow(u"EEA_N_ZUE 3Byte"_s, c.Value, TRowType::U3Byte, 0xFFFFFF);
    } else if (i + 1 == counters.size()) {
      // The last entry has no successor to measure against, so its width stays open and the row is
      // not bound.
      page.Counters << WordRow(upper + u" 2Byte???"_s, c.Value, TRowType::None, 0);
    } else {
      const int width = counters[i + 1].Value - c.Value;
      // Of several counters at one address only the last in list order gets past this, so the
      // address has one row.
      if (width <= 0) continue;
      static const TRowType types[] = {TRowType::UChar, TRowType::U2Byte, TRowType::U3Byte};
      const TRowType type = width <= 3 ? types[width - 1] : TRowType::None;
      // Addresses 200 and 202 give a width of 2 and a maximum of 65535; 3 bytes give 16777215. A
      // gap above 3 leaves the row unbound with a maximum of 0.
      const int max = width <= 3 ? int((1u << (8 * width)) - 1) : 0;
      page.Counters << WordRow(u"%1 %2Byte"_s.arg(upper).arg(width), c.Value, type, max);
    }
  }
  return page;
}

TBuiltPage BuildMRPage(const TBusDevice& device) {
  // The blocks the page shows, the first present wins; the index is RgrpParaType's item.
  struct TMrBlock {
    const char* First;
    const char* Crc;
    const char* Mirror;  // RAM, or XRAM for the analog block
    const char* Redund;  // its copy, which enables "Redund"
    bool CrcRow;         // the checksum byte has a row
    bool Analog;         // XRAM names; an unnamed byte behind a name makes it a word
  };
  static constexpr TMrBlock Blocks[] = {
      {"EEAEPDEFANF", "EEAEPDEFCRC", "iraEpkDefEEAnf", "EEAEPDEFANF2", false, false},
      {"EEAEPHW_ANF", "EEAEPHW_CRC", "iraEPHWAnf", "EEAEPHW_ANF2", true, false},
      {"EEA_ANAPAR", "EEA_ANACRC", "ANAPAR_Anf", "EEA_ANAPAR2", true, true},
  };
  const TLists s{device};
  TBuiltPage page;
  page.Page = TEditorPage::MR;
  page.RedundEnabled = false;
  page.Valid = false;  // no such block: the page stays empty
  for (int i = 0; i < int(std::size(Blocks)); ++i) {
    const TMrBlock& b = Blocks[i];
    const auto first = s.Eep(QString::fromLatin1(b.First));
    // Only the first symbol decides which block is taken. If its checksum or mirror is then
    // missing, the page fails and later blocks are not tried.
    if (!first) continue;
    page.Valid = true;
    page.ParaType = i;
    const auto crc = s.Eep(QString::fromLatin1(b.Crc));
    const QString mirrorName = QString::fromLatin1(b.Mirror);
    const auto mirror = b.Analog ? s.Xram(mirrorName) : s.Ram(mirrorName);
    page.RedundEnabled = s.Eep(QString::fromLatin1(b.Redund)).has_value();
    // Without a checksum row the walk ends one byte earlier: a checksum at 50 gives last = 49. The
    // 0 for a missing checksum is never used, as the next check returns first.
    const int last = crc ? *crc - (b.CrcRow ? 0 : 1) : 0;
    if (!crc || !mirror || *first > last) {
      // The sign in the message follows CrcRow, since first > crc - 1 is the same as first >= crc.
      Missing(page, crc && mirror ? QStringList{u"%1 %2 %3"_s.arg(QString::fromLatin1(b.First),
                                                                b.CrcRow ? u">"_s : u">="_s,
                                                                QString::fromLatin1(b.Crc))}
                                  : Absent({{b.Crc, crc}, {b.Mirror, mirror}}));
      return page;
    }
    page.BaseOffset = *mirror - *first;
    const TSymbsColl& names = b.Analog ? device.XramList : device.RamList;
    for (int a = *first; a <= last; ++a) {
      const QString name = names.NameByAddr(a + page.BaseOffset);
      // The MR and HW blocks show each address, named or not; only the analog block skips unnamed
      // bytes and joins them to the name before.
      if (!b.Analog)
        page.Rows << ByteRow(name, a);
      else if (name.isEmpty())
        continue;
      else if (!names.NameByAddr(a + 1 + page.BaseOffset).isEmpty())
        page.Rows << ByteRow(name, a);
      else
        page.Rows << WordRow(u"2B "_s + name, a, TRowType::UInt, AnalogMax, 5);
    }
    return page;
  }
  // Reached only when none of the blocks exists; the page is then invalid but carries no warning.
  return page;
}

QList<TBuiltPage> BuildEditorPages(const TBusDevice& device, bool mapFile, TMapRules rules) {
  // Reduced rules always take the .MAP family, whatever kind of file the description came from.
  if (mapFile || rules == TMapRules::Reduced) {
    TBuiltPage mr;
    mr.Page = TEditorPage::MR;
    mr.Valid = false;
    mr.RedundEnabled = false;
    // The list order matches TEditorPage, so a page's position equals its enum number; keep both
    // in step.
    return {BuildFSPageFromMap(device, rules), BuildNFSPageFromMap(device, rules), BuildStatPageFromMap(device), mr};
  }
  return {BuildFSPage(device), BuildNFSPage(device), BuildStatPage(device), BuildMRPage(device)};
}
