/*
 * Reads the binding file into tables and uses them to move values between EEPROM image bytes and
 * form controls in both directions. The calls build on each other: Load fills the tables,
 * ResolveBlocks gives the blocks their addresses, and Bind turns the rows that fit the variant
 * into m_bound, the list that showing and storing walk through. On the way to the form, bytes are
 * decoded by the row's variable and shown by the control's kind. On the way back, the control's
 * value is checked against the row's range, encoded and set in the image, or refused with a
 * message.
 */
#include "devices/eeprom/core/eeprombindings.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

#include "core/busdevice.h"
#include "core/formatfixed.h"
#include "core/widgets/binding.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/core/eepromimage.h"

Q_LOGGING_CATEGORY(lcEepromBind, "varnik.eeprom.bindings")

namespace {

// Reads a number field, decimal or with 0x in hexadecimal: "0x1F" gives 31.
std::optional<double> Num(const QString& t) {
  bool ok = false;
  const double v = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? double(t.mid(2).toUInt(&ok, 16))
                                                                          : t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<TDataTyp> TypeOf(const QString& t) {
  if (t == QLatin1String("byte")) return dtUChar;
  if (t == QLatin1String("bit")) return dtBit;
  if (t == QLatin1String("mask")) return dtUMask;
  if (t == QLatin1String("u16")) return dtU2Byte;
  if (t == QLatin1String("u24")) return dtU3Byte;
  if (t == QLatin1String("uint")) return dtUInt;
  if (t == QLatin1String("schar")) return dtSChar;
  return std::nullopt;
}

// "NAME", "NAME+N" or "NAME-N" (the byte before a symbol).
std::pair<QString, int> SymbolOffset(const QString& t) {
  // The last sign splits the text, so "A-B+2" gives "A-B" and 2. A sign at the very start is no
  // separator, and when no whole number follows the sign the full text stays the name.
  const int sign = int(qMax(t.lastIndexOf(QLatin1Char('+')), t.lastIndexOf(QLatin1Char('-'))));
  if (sign <= 0) return {t, 0};
  bool ok = false;
  const int n = t.mid(sign + 1).toInt(&ok);
  if (!ok) return {t, 0};
  return {t.left(sign), t.at(sign) == QLatin1Char('-') ? -n : n};
}

}  // namespace

QString RangeTextOf(const TBindingRow& row) {
  if (!row.RangeText.isEmpty()) return row.RangeText;
  return QStringLiteral(" %1...%2 ").arg(FormatFixed(row.Min, 4, row.Decimals), FormatFixed(row.Max, 4, row.Decimals));
}

int ValueTextLength(const TBindingRow& row) {
  double rawLo = 0;
  // The raw limits start as those of an unsigned byte; the cases below change what differs for
  // their type.
  double rawHi = 255;
  switch (row.Type) {
    case dtSChar:
      rawLo = -128;
      rawHi = 127;
      break;
    case dtUInt:
    case dtU2Byte:
      rawHi = 65535;
      break;
    case dtU3Byte:
      rawHi = 16777215;
      break;
    case dtBit:
      rawHi = 1;
      break;
    case dtUMask: {
      // A masked value is shown shifted down to bit 0, so its largest raw value is the mask
      // without its trailing zeros: 0x38 becomes 7.
      quint16 m = row.Mask;
      while (m && !(m & 1)) m >>= 1;
      rawHi = m;
      break;
    }
    default:
      break;
  }
  const int limits = FixedTextLength(row.Min, row.Max, row.Precision, row.Decimals);
  // The raw limits go through factor and offset like a device value. A byte with factor 0.5 can
  // reach 127.5, although its row may allow no more than 100.
  const int type = FixedTextLength(rawLo * row.Factor + row.Offset, rawHi * row.Factor + row.Offset, row.Precision,
                                   row.Decimals);
  return qMax(limits, type);
}

void ShowValueInControl(TFormControl& c, double v, int precision, int decimals) {
  switch (c.Kind) {
    case TFormKind::Radio: {
      const int i = IndexOfValue(v, true);
      // A value beyond the last item selects nothing. ReadValue still keeps the number as text, so
      // what was read is not lost when no item stands for it.
      c.Index = i < c.Items ? i : -1;
      c.ReadValue = FormatFixed(v, precision, decimals);
      break;
    }
    case TFormKind::Combo:
    case TFormKind::List: {
      const int i = IndexOfValue(v, false);
      c.Index = i < c.Items ? i : -1;
      c.ReadValue = FormatFixed(v, precision, decimals);
      break;
    }
    case TFormKind::Button:  // shows no value
      break;
    case TFormKind::Check:
    case TFormKind::Led:
      c.Checked = CheckedOfValue(v, false);
      break;
    case TFormKind::Edit:
    case TFormKind::Label:
      c.Text = FormatFixed(v, precision, decimals);
      break;
  }
}

TFormValue ValueOfControl(const TFormControl& c, const TBindingRow& row) {
  TFormValue out;
  double v = 0;
  switch (c.Kind) {
    case TFormKind::Edit:
    case TFormKind::Label: {
      const std::optional<double> n = NumberOfText(c.Text);
      // Text without a number and a number out of range get the same message, but MarkInvalid is
      // set for the first alone, so an out-of-range entry stays in the field for the user to
      // correct.
      if (!n) {
        out.MarkInvalid = true;
        out.Message = RangeTextOf(row) + QStringLiteral(" Value out of limits!");
        return out;
      }
      if (*n < row.Min || *n > row.Max) {
        out.Message = RangeTextOf(row) + QStringLiteral(" Value out of limits!");
        return out;
      }
      out.Ok = true;
      out.Value = *n;
      return out;
    }
    case TFormKind::Radio:
    case TFormKind::Combo:
    case TFormKind::List:
      v = c.Index;  // none: -1, which the clamp takes up to the minimum
      break;
    case TFormKind::Check:
    case TFormKind::Led:
      v = c.Checked ? 1 : 0;
      break;
    case TFormKind::Button:  // holds no value to write
      // Ok stays false and the message empty.
      return out;
  }
  out.Ok = true;
  // std::clamp needs Min <= Max, which Load checks for each bind line. Index 5 in a range of 0 to
  // 3 becomes 3.
  out.Value = std::clamp(v, row.Min, row.Max);
  return out;
}

bool TEepromBindings::Load(const QByteArray& text, const QString& name, QString* error) {
  // Entries are collected in a separate object that replaces this one at the very end, so a failed
  // load leaves the current tables as they were. A successful one also empties m_bound, so
  // ResolveBlocks and Bind have to run again.
  TEepromBindings next;
  // The lambda answers an empty string for an accepted entry and a message for a refused one.
  // Names are looked up in what has been read so far, so a block must stand before its list, a
  // list before its bind lines, and a page before its polls.
  const bool read = ForEachDataEntry(text, name, error, [&](const QStringList& f, int lineNo) -> QString {
    const QString& key = f.at(0);
    if (key == QLatin1String("require")) {
      if (f.size() != 2 || !(f.at(1).startsWith(QLatin1String("EEPROM:")) || f.at(1).startsWith(QLatin1String("RAM:"))))
        return QStringLiteral("require needs EEPROM:NAME or RAM:NAME");
      next.m_required << f.at(1);
    } else if (key == QLatin1String("block")) {
      if (f.size() < 5 || f.size() > 7) return QStringLiteral("block needs NAME FIRST CRC RAMCRC");
      TBlockSpec b;
      b.Name = f.at(1);
      b.First = f.at(2);
      b.Crc = f.at(3);
      b.RamCrc = f.at(4) == QLatin1String("-") ? QString() : f.at(4);
      if (f.size() > 5) b.ReadFrom = f.at(5);
      if (f.size() > 6) b.ChecksumFrom = f.at(6);
      next.m_blocks << b;
    } else if (key == QLatin1String("span")) {
      if (f.size() != 4) return QStringLiteral("span needs NAME FROM TO");
      // The offset is split off here and added in SpanRange once the symbol's address is known:
      // "END-1" is kept as "END" and -1.
      const auto [from, fo] = SymbolOffset(f.at(2));
      const auto [to, to_] = SymbolOffset(f.at(3));
      next.m_spans << TSpanSpec{f.at(1), from, fo, to, to_, lineNo};
    } else if (key == QLatin1String("list")) {
      if (f.size() != 6 && f.size() != 7) return QStringLiteral("list needs NAME MIRROR EEPROM MINUS BLOCK");
      TListSpec l;
      l.Name = f.at(1);
      l.Mirror = f.at(2) == QLatin1String("-") ? QString() : f.at(2);
      l.Eeprom = f.at(3) == QLatin1String("-") ? QString() : f.at(3);
      bool ok = false;
      l.Minus = f.at(4).toInt(&ok);
      if (!ok) return QStringLiteral("MINUS needs a number");
      l.Block = f.at(5) == QLatin1String("-") ? QString() : f.at(5);
      if (f.size() == 7) {
        l.Precision = f.at(6).toInt(&ok);
        if (!ok || l.Precision < 1) return QStringLiteral("PRECISION needs a positive number");
      }
      if (!l.Block.isEmpty() && next.BlockIndex(l.Block) < 0) return QStringLiteral("unknown block \"%1\"").arg(l.Block);
      next.m_lists << l;
    } else if (key == QLatin1String("bind")) {
      if (f.size() != 14) return QStringLiteral("bind needs 13 fields");
      TBindingRow r;
      r.Line = lineNo;
      r.List = f.at(1);
      bool listKnown = false;
      // The list's precision is copied into the row, so showing a value later needs no look-up of
      // the list.
      for (const TListSpec& l : next.m_lists)
        if (l.Name == r.List) {
          listKnown = true;
          r.Precision = l.Precision;
        }
      if (!listKnown) return QStringLiteral("unknown list \"%1\"").arg(r.List);
      r.Control = f.at(2);
      r.Symbol = f.at(3);
      const std::optional<TFormKind> kind = FormKindOf(f.at(4));
      if (!kind || *kind == TFormKind::Label) return QStringLiteral("unknown kind \"%1\"").arg(f.at(4));
      r.Kind = *kind;
      const std::optional<double> mn = Num(f.at(5)), mx = Num(f.at(6)), fa = Num(f.at(7)), of = Num(f.at(8)),
                                  de = Num(f.at(9));
      // A factor of 0 would turn every raw value into the offset, and a minimum above the maximum
      // would break the clamp in ValueOfControl.
      if (!mn || !mx || !fa || !of || !de || *fa == 0 || *mn > *mx) return QStringLiteral("malformed range, factor or offset");
      r.Min = *mn;
      r.Max = *mx;
      r.Factor = *fa;
      r.Offset = *of;
      r.Decimals = int(*de);
      r.RangeText = f.at(10) == QLatin1String("-") ? QString() : f.at(10);
      const std::optional<TDataTyp> type = TypeOf(f.at(11));
      if (!type) return QStringLiteral("unknown type \"%1\"").arg(f.at(11));
      r.Type = *type;
      if (f.at(12) != QLatin1String("-")) {
        const std::optional<double> m = Num(f.at(12));
        // A mask covers bits of a single byte, so 0x01 to 0xFF is the accepted range.
        if (!m || *m <= 0 || *m > 0xFF) return QStringLiteral("malformed mask");
        r.Mask = quint16(*m);
      }
      // Refuses both mismatches: a mask type without a mask, and a mask beside another type. Mask
      // 0 therefore means that the row has none.
      if ((r.Type == dtUMask) != (r.Mask != 0)) return QStringLiteral("a mask goes with the mask type only");
      r.Condition = f.at(13);
      if (!IsCondition(r.Condition)) return QStringLiteral("malformed condition \"%1\"").arg(r.Condition);
      next.m_rows << r;
    } else if (key == QLatin1String("page")) {
      if (f.size() < 9)
        return QStringLiteral("page needs PAGE KIND READ WRITE BLOCKS LISTS READBUTTON WRITEBUTTON [onshow=no] [verify=BLOCKS]");
      auto names = [](const QString& t) {
        return t == QLatin1String("-") ? QStringList() : t.split(QLatin1Char(','), Qt::SkipEmptyParts);
      };
      auto one = [](const QString& t) { return t == QLatin1String("-") ? QString() : t; };
      TPageBinding pg;
      pg.Page = f.at(1);
      if (f.at(2) != QLatin1String("params") && f.at(2) != QLatin1String("stats") && f.at(2) != QLatin1String("process"))
        return QStringLiteral("KIND is params, stats or process");
      // A params page is the one with both flags false.
      pg.Statistics = f.at(2) == QLatin1String("stats");
      pg.Process = f.at(2) == QLatin1String("process");
      for (const QString& r : names(f.at(3))) {
        // A letter and a colon mark a single byte: "D:NAME" is stored as 'D' and "NAME". Spans and
        // single bytes go into separate lists, so their order relative to each other in the column
        // is not kept.
        if (r.size() > 2 && r.at(1) == QLatin1Char(':')) {
          const char cmd = r.at(0).toLatin1();
          if (cmd != 'D' && cmd != 'X') return QStringLiteral("a single read is D:NAME or X:NAME, not \"%1\"").arg(r);
          pg.ReadSingles << std::pair<char, QString>{cmd, r.mid(2)};
        } else {
          pg.ReadSpans << r;
        }
      }
      pg.WriteSpan = one(f.at(4));
      pg.Blocks = names(f.at(5));
      pg.Lists = names(f.at(6));
      pg.ReadButton = one(f.at(7));
      pg.WriteButton = one(f.at(8));
      for (qsizetype i = 9; i < f.size(); ++i) {
        const QString& option = f.at(i);
        // Testing the current state as well lets each option appear once; a repeated one falls
        // through to the error below.
        if (option == QLatin1String("onshow=no") && pg.ReadOnShow) {
          pg.ReadOnShow = false;
        } else if (option.startsWith(QLatin1String("verify=")) && pg.VerifyBlocks.isEmpty()) {
          pg.VerifyBlocks = names(option.mid(7));
          if (pg.VerifyBlocks.isEmpty()) return QStringLiteral("verify= needs blocks");
        } else {
          return QStringLiteral("unknown page option \"%1\"").arg(option);
        }
      }
      // The read spans and the write span are checked in one go. A misspelt name is thus reported
      // with the file's line instead of surfacing later as a span without a range.
      QStringList spans = pg.ReadSpans;
      if (!pg.WriteSpan.isEmpty()) spans << pg.WriteSpan;
      for (const QString& s : spans) {
        bool known = false;
        for (const TSpanSpec& sp : next.m_spans) known = known || sp.Name == s;
        if (!known) return QStringLiteral("unknown span \"%1\"").arg(s);
      }
      for (const QString& b : pg.Blocks + pg.VerifyBlocks)
        if (next.BlockIndex(b) < 0) return QStringLiteral("unknown block \"%1\"").arg(b);
      for (const QString& l : pg.Lists) {
        bool known = false;
        for (const TListSpec& ls : next.m_lists) known = known || ls.Name == l;
        if (!known) return QStringLiteral("unknown list \"%1\"").arg(l);
      }
      next.m_pages << pg;
    } else if (key == QLatin1String("poll")) {
      if (f.size() != 7) return QStringLiteral("poll needs NAME PAGE LISTS PERIOD FIRST FAILURE");
      TPollSpec poll;
      poll.Name = f.at(1);
      poll.Page = f.at(2);
      poll.Lists = f.at(3).split(QLatin1Char(','), Qt::SkipEmptyParts);
      // The page must already be read and be of kind process, and the poll may take only lists
      // which that page names.
      const TPageBinding* page = next.Page(poll.Page);
      if (!page || !page->Process) return QStringLiteral("\"%1\" is no process page").arg(poll.Page);
      for (const QString& l : poll.Lists)
        if (!page->Lists.contains(l)) return QStringLiteral("list \"%1\" is not the page's").arg(l);
      const std::optional<double> period = Num(f.at(4)), first = Num(f.at(5)), failure = Num(f.at(6));
      // A period below 1 ms is refused, as it would be cut to 0 by the conversion to int. The two
      // delays may be 0.
      if (poll.Lists.isEmpty() || !period || !first || !failure || *period < 1 || *first < 0 || *failure < 0)
        return QStringLiteral("malformed poll");
      poll.PeriodMs = int(*period);
      poll.FirstDelayMs = int(*first);
      poll.FailureDelayMs = int(*failure);
      next.m_polls << poll;
    } else {
      return QStringLiteral("unknown entry \"%1\"").arg(key);
    }
    return {};
  });
  if (!read) return false;
  // A span's end by a list names a list of the file.
  for (const TSpanSpec& sp : next.m_spans)
    for (const QString& end : {sp.From, sp.To}) {
      // This check waits until the whole file is read, so a span may name a list that stands
      // further down. A colon at the start or none at all means a plain symbol or number.
      const int colon = int(end.indexOf(QLatin1Char(':')));
      if (colon <= 0) continue;
      const QString list = end.left(colon);
      if (std::none_of(next.m_lists.begin(), next.m_lists.end(), [&](const TListSpec& l) { return l.Name == list; })) {
        // The caller may pass no error string. The message is put together here with file name and
        // line, since the entry loop is already over.
        if (error)
          *error = QStringLiteral("%1:%2: span \"%3\" names unknown list \"%4\"").arg(name).arg(sp.Line).arg(sp.Name, list);
        return false;
      }
    }
  *this = std::move(next);
  return true;
}

int TEepromBindings::BlockIndex(const QString& name) const {
  for (int i = 0; i < m_blocks.size(); ++i)
    if (m_blocks.at(i).Name == name) return i;
  return -1;
}

QStringList TEepromBindings::AllRequired() const {
  QStringList all = m_required;
  for (const TBlockSpec& b : m_blocks) all << b.RequiredNames();
  all.removeDuplicates();
  return all;
}

bool TEepromBindings::ResolveBlocks(const TEepromSymbols& symbols) {
  bool all = true;
  // Resolve stands before "&& all" on purpose: the other way round, the first failure would skip
  // the remaining blocks and leave them unresolved.
  for (TBlockSpec& b : m_blocks) all = b.Resolve(symbols) && all;
  return all;
}

std::optional<std::pair<int, int>> TEepromBindings::SpanRange(const QString& name, const TEepromSymbols& symbols) const {
  for (const TSpanSpec& s : m_spans) {
    if (s.Name != name) continue;
    auto address = [&](const QString& end) {
      const int colon = int(end.indexOf(QLatin1Char(':')));
      // An end such as "LIST:SYMBOL" is turned into an image address through the list's base;
      // anything else is looked up as an EEPROM address.
      return colon > 0 ? ListIndex(end.left(colon), end.mid(colon + 1), symbols) : symbols.EepromAddress(end);
    };
    const std::optional<int> from = address(s.From);
    const std::optional<int> to = address(s.To);
    if (!from || !to) return std::nullopt;
    // Both ends belong to the span. With symbols at 16 and 32, FROM "A" and TO "B-1" give 16..31.
    const int a = *from + s.FromOffset, b = *to + s.ToOffset;
    // Equal ends are a span of one byte. Reversed ends, or ends outside the EEPROM, give no range
    // at all, so a caller does not get a shortened one.
    if (a < 0 || b < a || b >= DeviceEepromSize) return std::nullopt;
    return std::pair{a, b};
  }
  return std::nullopt;
}

std::optional<int> TEepromBindings::ListBase(const TListSpec& l, const TEepromSymbols& symbols) const {
  // No mirror: a base given as a number (the operator counters lie 256 below the device's).
  if (l.Mirror.isEmpty()) return -l.Minus;
  // A copy in data RAM, or in external RAM (the analog blocks of the actuators).
  std::optional<int> mirror = symbols.RamAddress(l.Mirror);
  if (!mirror) mirror = symbols.XramAddress(l.Mirror);
  const std::optional<int> ee = symbols.EepromAddress(l.Eeprom);
  if (!mirror || !ee) return std::nullopt;
  // Subtracting this base from a RAM address gives the image index. A mirror at 300 of EEPROM
  // address 100 with Minus 0 has base 200, so a variable at 305 belongs to image index 105.
  return *mirror - *ee - l.Minus;
}

std::optional<int> TEepromBindings::ListIndex(const QString& list, const QString& symbol,
                                              const TEepromSymbols& symbols) const {
  for (const TListSpec& l : m_lists) {
    if (l.Name != list) continue;
    const std::optional<int> base = ListBase(l, symbols);
    // Data RAM is tried before external RAM, in the same order as ListBase does for the mirror, so
    // symbol and base are looked up alike.
    std::optional<int> at = symbols.RamAddress(symbol);
    if (!at) at = symbols.XramAddress(symbol);
    if (!base || !at) return std::nullopt;
    return *at - *base;
  }
  return std::nullopt;
}

void TEepromBindings::Bind(const TEepromSymbols& symbols, const TVariant& variant, QStringList* leftOut) {
  // Binding starts from nothing each time, so it can be repeated for another variant.
  // ResolveBlocks must have run before, or the rows of lists with a block are left out.
  m_bound.clear();
  auto leave = [&](const TBindingRow& r, const QString& why) {
    const QString text = QStringLiteral("%1 (%2): %3").arg(r.Control, r.Symbol, why);
    qCInfo(lcEepromBind).noquote() << "left out:" << text;
    if (leftOut) *leftOut << text;
  };
  for (const TBindingRow& r : m_rows) {
    // A row whose condition does not hold is passed over without an entry in leftOut, because it
    // is not meant for this variant and nothing is missing.
    if (ConditionHolds(r.Condition, variant) != true) continue;
    const TListSpec* list = nullptr;
    for (const TListSpec& l : m_lists)
      if (l.Name == r.List) list = &l;
    const std::optional<int> base = list ? ListBase(*list, symbols) : std::nullopt;
    if (!base) {
      leave(r, QStringLiteral("the list's base symbols are missing"));
      continue;
    }
    TBoundRow b;
    b.Row = r;
    b.Var = TmueC_Var(QString(), QString(), r.Symbol, r.Type, r.Offset, r.Factor);
    b.Var.DataSelMask = r.Mask;
    b.Var.MinValue = r.Min;
    b.Var.MaxValue = r.Max;
    // The symbol has to be known and the variable has to resolve on the device; otherwise Addr
    // below would have no meaning.
    if (!symbols.IndexValue(r.Symbol) || !b.Var.Resolve(symbols.Device(), false)) {
      leave(r, QStringLiteral("symbol missing"));
      continue;
    }
    b.Bytes = b.Var.ByteCount();
    // An XRAM variable on the default page carries the low byte of its
    // address; its image index counts from the full address, as the
    // variable's own image transfer does.
    b.Index = b.Var.Addr - *base;
    // On page 2 a low byte of 16 stands for address 2 * 256 + 16 = 528.
    if (b.Var.ReadCmd == xcReadXram) b.Index += symbols.Device()->XramPage * 256;
    // The permitted index range is the whole EEPROM at first, is widened for lists of a process
    // page, and is replaced by the block's own limits when the list has a block.
    int lo = 0, hi = DeviceEepromSize - 1;
    // A polled value is kept by its RAM or external-RAM address.
    for (const TPageBinding& pg : m_pages)
      if (pg.Process && pg.Lists.contains(r.List)) hi = 0xFFFF;
    const int block = list->Block.isEmpty() ? -1 : BlockIndex(list->Block);
    if (block >= 0) {
      const TBlockSpec& bs = m_blocks.at(block);
      if (!bs.IsResolved()) {
        leave(r, QStringLiteral("its block is not resolved"));
        continue;
      }
      lo = bs.FirstAddr;
      // The block's checksum address is excluded, so no control can be bound to the checksum
      // itself.
      hi = bs.CrcAddr - 1;
    }
    // The last byte is checked too: with the checksum at 31, a two-byte value at index 30 would
    // end on it and is left out.
    if (b.Index < lo || b.Last() > hi) {
      leave(r, QStringLiteral("image index %1 outside %2..%3").arg(b.Index).arg(lo).arg(hi));
      continue;
    }
    m_bound.push_back(b);
  }
}

QStringList TEepromBindings::ShowAnswered(int address, const TEepromImage& image, TEepromForm& form,
                                          TChangeSource source, const QStringList& lists) const {
  // Wraps the image in a byte source, so both overloads share one decoding path. The reference is
  // used during this call only.
  return ShowAnswered(address, [&image](int index) { return image.At(index); }, form, source, lists);
}

QStringList TEepromBindings::ShowAnswered(int address, const std::function<std::optional<quint8>(int)>& byteAt,
                                          TEepromForm& form, TChangeSource source, const QStringList& lists) const {
  QStringList shown;
  for (const TBoundRow& b : m_bound) {
    // A value of several bytes is shown when its last byte arrives. With bytes answered in
    // ascending order the earlier ones are there by then, and the value is not shown half old and
    // half new.
    if (b.Last() != address || (!lists.isEmpty() && !lists.contains(b.Row.List))) continue;
    std::array<quint8, 4> bytes{};
    // A byte the source does not have counts as 0. The buffer holds four bytes, which must cover
    // the widest type.
    for (int i = 0; i < b.Bytes; ++i) bytes[size_t(i)] = byteAt(b.Index + i).value_or(0);
    const double v = b.Var.DecodeValue(std::span<const quint8>(bytes.data(), size_t(b.Bytes)));
    TFormControl* c = form.Control(b.Row.Control);
    if (!c) continue;
    // The state before is kept to tell a real change of selection from a repeated read of the same
    // value. A changed text does not call the hook.
    const int before = c->Index;
    const bool checkedBefore = c->Checked;
    ShowValueInControl(*c, v, b.Row.Precision, b.Row.Decimals);
    shown << c->Name;
    // A selection the read changed runs the rule hooks like any other.
    if ((c->Index != before || c->Checked != checkedBefore) && form.SelectionChanged)
      form.SelectionChanged(c->Name, source);
  }
  return shown;
}

QStringList TEepromBindings::ShowAll(const TEepromImage& image, TEepromForm& form, TChangeSource source,
                                     const QStringList& lists) const {
  QStringList shown;
  // Goes through ShowAnswered with the row's last address, so showing everything follows the same
  // rules as showing a single answer.
  for (const TBoundRow& b : m_bound)
    if (lists.isEmpty() || lists.contains(b.Row.List)) shown << ShowAnswered(b.Last(), image, form, source, lists);
  // Rows that end on the same byte, such as several bits of it, are shown once for each of them,
  // so their names turn up repeatedly.
  shown.removeDuplicates();
  return shown;
}

const TPageBinding* TEepromBindings::Page(const QString& page) const {
  // The pointer leads into m_pages and holds until the next successful Load.
  for (const TPageBinding& p : m_pages)
    if (p.Page == page) return &p;
  return nullptr;
}

std::optional<TEepromBindings::TRefusal> TEepromBindings::RowToImage(const TBoundRow& b, TEepromForm& form,
                                                                     TEepromImage& image) const {
  TFormControl* c = form.Control(b.Row.Control);
  // A control the form does not have is no refusal: the image byte stays as it is and the write
  // goes on.
  if (!c) return std::nullopt;
  // A radio group or combo box nobody chose is left out: the byte keeps what
  // the image holds (the device's, from the copy read), never a clamped item 0.
  if ((c->Kind == TFormKind::Radio || c->Kind == TFormKind::Combo) && c->Index < 0) return std::nullopt;
  const TFormValue v = ValueOfControl(*c, b.Row);
  if (!v.Ok) {
    // Replaces text that is no number, while an entry out of range is left as typed.
    if (v.MarkInvalid) c->Text = QStringLiteral("??");
    return TRefusal{c->Name, v.Message};
  }
  // The byte already in the image goes in as well, since a bit or mask row fills just part of it
  // and the other bits may belong to other rows. A byte not in the image counts as 0.
  const TEncodedValue e = b.Var.Encode(v.Value, image.At(b.Index).value_or(0));
  if (!e.Ok) return TRefusal{c->Name, e.Error};
  for (int i = 0; i < int(e.Bytes.size()); ++i) image.Set(b.Index + i, quint8(e.Bytes.at(i)));
  return std::nullopt;
}

std::optional<TEepromBindings::TRefusal> TEepromBindings::FormToImage(const QString& list, TEepromForm& form,
                                                                      TEepromImage& image, bool onlyEnabled) const {
  for (const TBoundRow& b : m_bound) {
    if (b.Row.List != list) continue;
    const TFormControl* c = form.Control(b.Row.Control);
    // With onlyEnabled, a disabled control leaves its bytes in the image unchanged.
    if (!c || (onlyEnabled && !c->Enabled)) continue;
    // Stops at the first refusal. The rows before it have already changed the image, so after a
    // refusal the image holds a mix of new and old values.
    if (auto refusal = RowToImage(b, form, image)) return refusal;
  }
  return std::nullopt;
}

int TEepromBindings::TextLength(const TFormControl& control) const {
  // The 0 in the list keeps a negative layout figure from becoming the length.
  int length = std::max({0, control.Length, control.Chars});
  // Goes through the rows as loaded, not the bound ones, so the length covers rows of other
  // variants too and is available before Bind.
  for (const TBindingRow& r : m_rows)
    if (r.Control == control.Name && (r.Kind == TFormKind::Edit || r.Kind == TFormKind::Label))
      length = qMax(length, ValueTextLength(r));
  return length;
}

int TEepromBindings::RowLength(const TFormControl& control) const {
  // The layout's length wins here even over a longer value: with length 5 and a value of 6
  // characters this gives 5, while TextLength gives 6.
  if (control.Length > 0) return control.Length;
  int length = 0;
  for (const TBindingRow& r : m_rows)
    if (r.Control == control.Name && (r.Kind == TFormKind::Edit || r.Kind == TFormKind::Label))
      length = qMax(length, ValueTextLength(r));
  return length;
}
