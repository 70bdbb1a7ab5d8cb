/*
 * Turns image texts and KPX texts into checked lists of EEPROM writes, and device symbols into
 * names and checksum rows for the lines a read shows. Data lines are composed and taken apart by
 * one small set of helpers, so the column layout lives in one place. Both write planners walk the
 * text line by line, stop at the first fault and hand back an empty item list with the message.
 * BuildKpx sends its own result through CheckKpx, so a saved text has already passed the
 * transfer's rules. The one shared state is the built-in tables, loaded on first use and constant
 * afterwards.
 */
#include "tools/epx/epxrules.h"

#include <QFileInfo>
#include <array>

#include "core/busdevice.h"
#include "core/func.h"
#include "tools/common/tablelines.h"

using namespace Qt::StringLiterals;

// Q_INIT_RESOURCE declares a function of the resource file, so it has to be expanded at global
// scope; inside the unnamed namespace below it would not link.
static void InitEpxTableData() { Q_INIT_RESOURCE(toolsdata); }

namespace {

// Three blanks, the separator the line readers search for. EpxLineValue skips it with a literal 3,
// so the two must change together.
const QString Gap = QStringLiteral("   ");

// A symbol's value as the firmware's 16-bit value; 0 when the list lacks it.
int Sym(const TSymbsColl& list, const QString& name) {
  // A missing symbol and one that really has the value 0 look the same to the caller. Where that
  // matters, the callers ask Contains first or leave address 0 out.
  const int v = list.IndexValue(name);
  return v < 0 ? 0 : v & 0xFFFF;
}

// Pads on the left and never cuts: 5 becomes two blanks and the digit, while 16383 keeps its five
// digits and makes the line wider.
QString Pad3(const QString& text) { return text.size() < 3 ? text.rightJustified(3, u' ') : text; }

QString LineError(const QString& prefix, int line, const QString& text) {
  return prefix + QString::number(line) + u" : "_s + text;
}

}  // namespace

std::optional<TEpxTables> LoadEpxTables(const QString& fileName, QString* error) {
  TEpxTables t;
  // The callback answers with an empty string to accept a line and with a message to refuse it.
  // After a refusal the partly filled tables are dropped and the caller gets nullopt.
  const bool ok = ForEachTableLine(fileName, error, [&](const QString& line) -> QString {
    // simplified() folds runs of blanks and tabs into one blank, so aligned columns give no empty
    // fields. split() yields at least one element, which makes f[0] valid even for a blank line.
    const QStringList f = line.simplified().split(u' ');
    if (f[0] == u"range"_s) {
      if (f.size() != 3) return u"range: the checksum address and the end address expected"_s;
      const auto a = EpxInteger(f[1]);
      const auto e = EpxInteger(f[2]);
      if (!a || !e || *a < 0 || *e < 0 || *e >= EpxImageSize) return u"range: addresses expected"_s;
      // QHash::insert would silently replace the earlier end address, so a repeated key is refused
      // here.
      if (t.RangeEnds.contains(*a)) return u"range %1 given twice"_s.arg(*a);
      t.RangeEnds.insert(*a, *e);
      return {};
    }
    if (f[0] == u"read"_s) {
      if (f.size() != 3) return u"read: a constant and a row expected"_s;
      const auto row = EpxInteger(f[2]);
      if (!row || *row < 0 || *row >= EpxCrcRowCount) return u"read: row 0..5 expected"_s;
      // Names are compared without regard to case, so two spellings of one constant count as a
      // repeat.
      for (const auto& r : t.ReadRows)
        if (r.first.compare(f[1], Qt::CaseInsensitive) == 0) return u"read %1 given twice"_s.arg(f[1]);
      t.ReadRows.append({f[1], *row});
      return {};
    }
    if (f[0] == u"load"_s) {
      if (f.size() != 4) return u"load: a text, a row and a line limit expected"_s;
      const auto row = EpxInteger(f[2]);
      if (!row || *row < 0 || *row >= EpxCrcRowCount) return u"load: row 0..5 expected"_s;
      // A "-" is stored as -1, which EpxLoadCrcRows takes as no limit. A number n admits the line
      // indexes below n.
      std::optional<int> below = f[3] == u"-"_s ? std::optional<int>(-1) : EpxInteger(f[3]);
      if (!below || *below < -1) return u"load: a line limit or \"-\" expected"_s;
      for (const auto& r : t.LoadRows)
        if (r.Text == f[1].toUpper()) return u"load %1 given twice"_s.arg(f[1]);
      // Stored in upper case because EpxLoadCrcRows searches in upper-cased lines; a mixed-case
      // text would never match there.
      t.LoadRows.append({f[1].toUpper(), *row, *below});
      return {};
    }
    return u"unknown kind \"%1\""_s.arg(f[0]);
  });
  if (!ok) return std::nullopt;
  return t;
}

const TEpxTables& EpxTables() {
  // The lambda runs once, on the first call. The resource has to be registered before the file is
  // opened. If loading fails, a warning is logged and empty tables are kept: range ends then fall
  // back to the address plus one, and no checksum row is filled.
  static const TEpxTables tables = [] {
    InitEpxTableData();
    QString error;
    auto t = LoadEpxTables(u":/tools/epxtables.txt"_s, &error);
    if (!t) qWarning("%s", qPrintable(error));
    return t.value_or(TEpxTables{});
  }();
  return tables;
}

// The padding keeps the first run of three blanks behind the address: address 5 has only two
// leading blanks, so the search finds index 3 and the value starts at index 6.
QString EpxDataLine(int address, int value, const QString& name) {
  return Pad3(QString::number(address)) + Gap + Pad3(QString::number(value)) + u"  "_s + name;
}

// The result may carry leading blanks, such as "  7"; EpxInteger trims them. A line that ends
// early gives a shorter or empty text, which then fails as a number.
QString EpxLineValue(const QString& line) {
  const qsizetype at = line.indexOf(Gap);
  return at < 0 ? QString() : line.mid(at + 3, 3);
}

QString EpxLineAddress(const QString& line) {
  const qsizetype at = line.indexOf(Gap);
  return at < 0 ? QString() : line.left(at);
}

// An empty text, trailing characters or a number too large for int give nullopt. A sign is
// accepted, so callers test for negative values themselves.
std::optional<int> EpxInteger(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok, 10);
  return ok ? std::optional<int>(v) : std::nullopt;
}

// Splits at the first semicolon; a second one ends up in the right part and fails as a number. The
// three comparisons together also keep first below the image size and last from being negative.
// "0;100" gives {0, 100}.
std::optional<std::pair<int, int>> ParseEpxRange(const QString& text) {
  const qsizetype at = text.indexOf(u';');
  if (at < 0) return std::nullopt;
  const auto first = EpxInteger(text.left(at));
  const auto last = EpxInteger(text.mid(at + 1));
  if (!first || !last || *first < 0 || *last >= EpxImageSize || *first > *last) return std::nullopt;
  return std::pair{*first, *last};
}

// An address without a table entry offers the byte behind it: 100 gives 101.
int EpxDefaultEnd(int pruefCrc) { return EpxTables().RangeEnds.value(pruefCrc, pruefCrc + 1); }

QString EpxDefaultRange(const TBusDevice* device) {
  const int a = device ? Sym(device->ConstList, u"EEA_PRUEF_CRC"_s) : 0;
  return u"0;"_s + QString::number(EpxDefaultEnd(a));
}

QString EpxSymbolLine(const TBusDevice* device) {
  if (!device || !device->Found) return u"??.syc"_s;
  return QFileInfo(device->SymbolPath).fileName();
}

// The name is settled in layers, where a later matching rule replaces the result of an earlier
// one, so the order of the blocks below matters. Without a found device the name stays empty and
// the row -1.
TEpxName EpxReadName(const TBusDevice* device, int c) {
  TEpxName out;
  if (!device || !device->Found) return out;
  const TSymbsColl& k = device->ConstList;
  const TSymbsColl& ram = device->RamList;
  auto K = [&](const char* name) { return Sym(k, QString::fromLatin1(name)); };
  auto R = [&](const char* name) { return Sym(ram, QString::fromLatin1(name)); };
  auto has = [&](const char* name) { return ram.Contains(QString::fromLatin1(name)); };

  // These devices take their names straight from the constants list. The early return also skips
  // the checksum rows at the end, so CrcRow stays -1.
  if (K("var__HW_Para_st") != 0 || K("NEC") == 78) {
    out.Name = k.EeaNameByAddr(c);
    return out;
  }
  // Below this limit an EEPROM byte is named after its RAM mirror: d is the distance from the
  // EEPROM block to its RAM copy. With a block start of 10 mirrored at RAM 500, address 12 gets d
  // = 490 and the name at RAM 502. From the limit on, or when the constant is missing and reads as
  // 0, the constants list names the byte.
  if (c < K("EEA_WRONG_ADR")) {
    int d = 0;
    if (c > 0 && c <= K("EEA_CONST_CRC")) d = R("MB_0003") - K("EEA_CONST_ANF");
    if (has("iraEpkAnf") && c >= K("EEAEPKANF") && c <= K("EEAEPKCRC")) d = R("iraEpkAnf") - K("EEAEPKANF");
    if (has("iraEpMAnf") && c >= K("EEAEPMANF") && c <= K("EEAEPMCRC")) d = R("iraEpMAnf") - K("EEAEPMANF");
    // This rule begins one byte behind EEAEPVANF, hence the + 1: the byte at EEAEPVANF + 1 lands
    // on iraEpVAnf2 and the next one right after it.
    if (has("iraEpVAnf") && c > K("EEAEPVANF") && c <= K("EEAEPVCRC")) d = R("iraEpVAnf2") - (K("EEAEPVANF") + 1);
    if (has("iraEpVAnf") && c >= K("EEA_CONST_ANF2") && c <= K("EEA_CONST_CRC2")) d = R("MB_0003") - K("EEA_CONST_ANF2");
    // The end of the second copy is derived from the length of the first: a first block from 100
    // to 120 and a second start of 200 give 220.
    const int span2 = K("EEAEPVANF2") + (K("EEAEPVCRC") - K("EEAEPVANF"));
    if (has("iraEpVAnf2") && c > K("EEAEPVANF2") && c <= span2) d = R("iraEpVAnf2") - (K("EEAEPVANF2") + 1);
    // Addresses behind the second copy are folded to RAM address 0, so they share whatever name
    // the list holds for it.
    if (has("iraEpVAnf2") && c > span2) d = -c;
    out.Name = ram.NameByAddr((c + d) & 0xFFFF);
  } else {
    out.Name = k.NameByAddr(c);
  }
  // Without the Contains test a list lacking the pointer would report 0 for it, and address 0
  // would match by accident.
  if (k.Contains(u"EEA_Kalib_Pointer"_s) &&
      (c == K("EEA_Kalib_Pointer") || c == K("EEA_Kalib_Hist_start") || c == K("EEA_Kalib_Hist_end")))
    out.Name = k.NameByAddr(c);
  // Only the split-block layout's files define the first hardware block.
  if (k.Contains(u"EEA_FS1A_HW_ANF"_s)) {
    out.Name = k.EeaNameByAddr(c);
    const TSymbsColl& x = device->XramList;
    // First and Crc are the inclusive bounds of a block in the constants list, Start is the symbol
    // in the XRAM list where its mirror begins.
    struct Mirror {
      const char *First, *Crc, *Start;
    };
    static constexpr std::array<Mirror, 4> mirrors{{{"EEA_FS1A_HW_ANF", "EEA_FS1A_HW_CRC", "ram_FS1_HW_Anf"},
                                                    {"EEA_FS1B_HW_ANF", "EEA_FS1B_HW_CRC", "ram_FS1_HW_Anf"},
                                                    {"EEA_FS2A_ANF", "EEA_FS2A_CRC", "ram_FS2_Anf"},
                                                    {"EEA_FS2B_ANF", "EEA_FS2B_CRC", "ram_FS2_anf"}}};
    // The offset inside the block is carried over to XRAM: a block start of 1000 with its mirror
    // at 300 names address 1004 after XRAM 304. Addresses outside the four blocks keep the
    // constants name set above.
    for (const Mirror& m : mirrors)
      if (c >= K(m.First) && c <= K(m.Crc))
        out.Name = x.NameByAddr((c - K(m.First) + Sym(x, QString::fromLatin1(m.Start))) & 0xFFFF);
  }
  // Address 0 is left out because Sym also returns 0 for a constant the list lacks, which would
  // assign a row to it.
  if (c > 0)
    for (const auto& [name, row] : EpxTables().ReadRows)
      if (c == Sym(k, name)) out.CrcRow = row;
  return out;
}

QString EpxWriteName(const TBusDevice* device, int address) {
  return device && device->Found ? device->ConstList.NameByAddr(address) : QString();
}

QHash<int, QString> EpxLoadCrcRows(const QStringList& lines) {
  QHash<int, QString> rows;
  for (int i = 1; i < lines.size(); ++i) {
    const QString upper = lines[i].toUpper();
    if (!upper.contains(u"CRC"_s)) continue;
    for (const TEpxLoadRow& r : EpxTables().LoadRows)
      if (upper.contains(r.Text) && (r.Below < 0 || i < r.Below)) rows.insert(r.Row, EpxLineValue(lines[i]).trimmed());
  }
  return rows;
}

bool IsEpxStatusLine(const QString& line, const TEpxTexts& texts) {
  // The tests for empty texts are needed because contains() with an empty string is true for any
  // line, which would turn plain data lines into status lines.
  return (!texts.Status.isEmpty() && line.contains(texts.Status)) || (!texts.Failed.isEmpty() && line == texts.Failed);
}

QStringList EpxSaveLines(const QStringList& lines, const TEpxTexts& texts) {
  QStringList out = lines;
  if (!out.isEmpty() && (IsEpxStatusLine(out.last(), texts) || out.last() == texts.KpxHint)) out.removeLast();
  return out;
}

TEpxWrites EpxWritePlan(const QStringList& lines, int first, int last, const TEpxTexts& texts) {
  TEpxWrites w;
  // Starts out as the line count, so an address that is not found ends in the limit error below.
  // The caller must pass first not above last, as ParseEpxRange guarantees.
  int k = int(lines.size());
  for (int r = 1; r < lines.size(); ++r)
    if (EpxInteger(EpxLineAddress(lines[r])) == first) {
      k = r;
      break;
    }
  const int rEnd = k + (last - first);
  if (rEnd >= lines.size()) {
    // The range runs past the image text: nothing to write it from.
    w.Error = u" Value out of limits!"_s;
    return w;
  }
  for (int r = k; r <= rEnd; ++r) {
    const int address = first + (r - k);
    const QString& line = lines[r];
    // A deleted or inserted line would move every value behind it to another address.
    if (EpxInteger(EpxLineAddress(line)) != address) {
      w.Error = LineError(texts.FormatError, r - 1, EpxLineAddress(line));
      break;
    }
    const QString text = EpxLineValue(line);
    const auto value = EpxInteger(text);
    if (!value) {
      w.Error = LineError(texts.FormatError, r - 1, text);
      break;
    }
    if (*value < 0 || *value > 255) {
      w.Error = LineError(texts.RangeError, r - 1, text);
      break;
    }
    w.Items.append({address, *value});
  }
  // The loop may have collected items before it met the fault; dropping them keeps a refused range
  // from being sent in part.
  if (!w.Error.isEmpty()) w.Items.clear();
  return w;
}

// The values are packed from index 0 whatever EEPROM address they belong to, so their order and
// number count, not the window. A list that fills the whole image or more gives -1, which no
// stored value of 0..255 can equal.
int EpxValuesChecksum(const QList<int>& values) {
  if (values.size() >= EpxImageSize) return -1;
  std::array<quint8, EpxImageSize> image{};
  for (int i = 0; i < values.size(); ++i) image[size_t(i)] = quint8(values[i]);
  return BlockChecksum(image.data(), EpxImageSize, 0, int(values.size()), false);
}

TKpxBuild BuildKpx(const QStringList& image, const QString& start, const QString& end, const QString& crc,
                   const TEpxTexts& texts) {
  TKpxBuild b;
  QList<int> values;
  for (int r = 1; r < image.size(); ++r) {
    const auto v = EpxInteger(EpxLineValue(image[r]));
    if (!v || *v < 0 || *v > 255) {
      b.Error = LineError(v ? texts.RangeError : texts.FormatError, r - 1, EpxLineValue(image[r]));
      return b;
    }
    values << *v;
  }
  const int sum = EpxValuesChecksum(values);
  if (sum < 0) {
    b.Error = u" Value out of limits!"_s;
    return b;
  }
  // The answers go in as typed; CheckKpx below decides whether they are numbers. The padding does
  // no harm, as EpxInteger trims it off again.
  b.Lines << image.value(0) << u"StartAdr="_s + Pad3(start) << u"EndAdr="_s + Pad3(end) << u"CRC="_s + crc;
  b.Lines << image.mid(1);
  // The single leading blank puts the three-blank gap at index 3, so EpxLineValue reads this sum
  // just as it reads a data line's value.
  b.Lines << u" xx   "_s + Pad3(QString::number(sum));
  // The transfer's own checks: a text it would refuse (a header that is no
  // number, data lines outside the address window) is not offered for saving.
  const TKpxPlan plan = CheckKpx(b.Lines, texts);
  if (!plan.Error.isEmpty()) {
    b.Error = plan.Error;
    b.Lines.clear();
    return b;
  }
  // Added only after the check, since CheckKpx takes the last line for the file checksum.
  // EpxSaveLines removes it again.
  b.Lines << texts.KpxHint;
  return b;
}

namespace {
TKpxPlan checkKpx(const QStringList& lines, const TEpxTexts& texts) {
  TKpxPlan p;
  // The header lines by their places.
  struct Head {
    int Line;
    QString Key;
    int* Into;
  };
  // The places are fixed: a header line in another order, or with another spelling of its key, is
  // a format error.
  const Head heads[] = {{1, u"StartAdr="_s, &p.Start}, {2, u"EndAdr="_s, &p.End}, {3, u"CRC="_s, &p.Crc}};
  // Five lines are the least a text can have: the name, three headers and the checksum. This also
  // makes the fixed indexes below valid.
  if (lines.size() < 5) {
    p.Error = LineError(texts.FormatError, int(lines.size()) - 1, lines.value(lines.size() - 1));
    return p;
  }
  for (const Head& h : heads) {
    const QString& line = lines[h.Line];
    const auto v = line.startsWith(h.Key) ? EpxInteger(line.mid(h.Key.size())) : std::nullopt;
    if (!v) {
      p.Error = LineError(texts.FormatError, h.Line, line);
      return p;
    }
    *h.Into = *v;
  }
  if (p.Start < 0 || p.Start >= EpxImageSize || p.Start > p.End) {
    p.Error = LineError(texts.RangeError, 1, lines[1]);
    return p;
  }
  if (p.End >= EpxImageSize) {
    p.Error = LineError(texts.RangeError, 2, lines[2]);
    return p;
  }
  if (p.Crc < 0) {
    p.Error = LineError(texts.RangeError, 3, lines[3]);
    return p;
  }
  const int last = int(lines.size()) - 1;  // the file checksum line
  QList<int> values;
  // The checksum line passes the same value check as the data lines, but leaves the loop before
  // the address check, because its "xx" is no address.
  for (int r = 4; r <= last; ++r) {
    const QString& line = lines[r];
    const auto value = EpxInteger(EpxLineValue(line));
    if (!value) {
      p.Error = LineError(texts.FormatError, r, EpxLineValue(line));
      return p;
    }
    if (*value < 0 || *value > 255) {
      p.Error = LineError(texts.RangeError, r, EpxLineValue(line));
      return p;
    }
    values << *value;
    if (r == last) break;
    const auto address = EpxInteger(EpxLineAddress(line));
    if (!address) {
      p.Error = LineError(texts.FormatError, r, EpxLineAddress(line));
      return p;
    }
    if (*address < p.Start || *address > p.End) {
      p.Error = LineError(texts.RangeError, r, EpxLineAddress(line));
      return p;
    }
    p.Items.append({*address, *value});
  }
  // The loop ran at least once, so there is a last value; taking it off leaves just the data
  // values to sum up.
  const int stored = values.takeLast();
  p.FileCrcError = EpxValuesChecksum(values) != stored;
  return p;
}
}  // namespace

// The inner function may return with items already collected; here they are dropped on a faulty
// line as well as on a wrong file checksum.
TKpxPlan CheckKpx(const QStringList& lines, const TEpxTexts& texts) {
  TKpxPlan p = checkKpx(lines, texts);
  if (!p.Ok()) p.Items.clear();
  return p;
}

// For ten items, a failure at 3 gives 3..9 and an unknown one (-1) gives 0..9. With no items the
// result is 0..-1, an empty range.
std::pair<int, int> EpxRetryRange(int failed, int count) { return {qBound(0, failed, qMax(0, count - 1)), count - 1}; }
