/*
 * Translates between what a test-bench device stores and what the user sees, and prepares the
 * EEPROM writes that clear or reset parts of it. Typed fields are packed into bytes or words, or
 * refused with an empty optional instead of being cut to fit, and matching functions turn stored
 * bytes back into text. The item builders check that their symbols are present and their addresses
 * fit before listing a write, so an address map with a gap gives an empty list. Two tables, the
 * info numbers and the customers, are parsed strictly and loaded once at first use; the rest keeps
 * no state and works on its arguments.
 */
#include "tools/testbench/testbenchdata.h"

#include <QRegularExpression>
#include <QSet>

#include "core/func.h"
#include "core/langtexts.h"
#include "core/xchgbyte.h"
#include "devices/eeprom/core/eepromimage.h"
#include "tools/common/tablelines.h"

using namespace Qt::StringLiterals;

// Q_INIT_RESOURCE must not be used inside a namespace, so this function stays at file scope, ahead
// of the anonymous namespace.
static void InitTestBenchData() { Q_INIT_RESOURCE(toolsdata); }

// Callers pass the key without its prefix: "LblParaNr" is looked up as "frmPruefstand.LblParaNr".
// The German text is taken as UTF-8.
QString TestBenchText(const char* key, const char* german) {
  return LangText(u"frmPruefstand."_s + QLatin1String(key), QString::fromUtf8(german));
}

namespace {

// Digits only, as an integer; nullopt for anything else.
std::optional<int> Digits(const QString& text) {
  static const QRegularExpression digits(u"^[0-9]+$"_s);
  // Nine digits at most keep toInt within an int. An empty text fails too, since the pattern wants
  // at least one digit.
  if (!digits.match(text).hasMatch() || text.size() > 9) return std::nullopt;
  return text.toInt();
}

// Two is the least width, not the greatest: 7 gives "07", 120 gives "120".
QString TwoDigits(int v) { return u"%1"_s.arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

// ---- the RAdi2 block's fields ------------------------------------------------

std::optional<std::array<quint8, 2>> PackBuildLevel(const QString& text) {
  // The form is one capital letter and two pairs of digits. "C1207" packs to 0x19 0x8C: C is 3, so
  // 3 * 8 + 12 / 8 = 25; 07 shifts to 12, so 12 + (12 % 8) * 32 = 140.
  if (text.size() != 5) return std::nullopt;
  const QChar letter = text[0];
  if (letter < u'A' || letter > u'Z') return std::nullopt;
  const std::optional<int> n = Digits(text.mid(1, 2));
  const std::optional<int> y = Digits(text.mid(3, 2));
  // The number has six bits, three in each byte, hence the limit of 63.
  if (!n || !y || *n > 63) return std::nullopt;
  // The shift by five puts 95 to 99 on 0 to 4 and 00 to 26 on 5 to 31, so five bits hold the range
  // 95 to 26.
  const int shifted = (*y + 5) % 100;
  if (shifted > 31) return std::nullopt;  // would spill into the number's bits
  const int b0 = ((letter.unicode() - 0x40) * 8 + *n / 8) % 256;
  const int b1 = (shifted + (*n % 8) * 32) % 256;
  return std::array<quint8, 2>{quint8(b0), quint8(b1)};
}

// Undoes PackBuildLevel; adding 95 modulo 100 takes the shift by five back, so 12 becomes 07
// again. Any two bytes give a text, also ones PackBuildLevel would never produce: 0 and 0 show as
// "@0095".
QString BuildLevelText(quint8 b0, quint8 b1) {
  const QChar letter(0x40 + (b0 >> 3));
  const int n = (b0 & 7) * 8 + (b1 >> 5);
  const int y = ((b1 & 31) + 95) % 100;
  return QString(letter) + TwoDigits(n) + TwoDigits(y);
}

// Four digits are split two and two, six digits three and three, so "0712" and "007012" both give
// 7 and 12. Only the long form can exceed a byte, which the limit of 255 refuses.
std::optional<std::array<quint8, 2>> PackVariant(const QString& text) {
  const int half = text.size() == 4 ? 2 : 3;
  if (text.size() != 4 && text.size() != 6) return std::nullopt;
  const std::optional<int> a = Digits(text.left(half));
  const std::optional<int> b = Digits(text.mid(half));
  if (!a || !b || *a > 255 || *b > 255) return std::nullopt;
  return std::array<quint8, 2>{quint8(*a), quint8(*b)};
}

QString VariantText(quint8 b0, quint8 b1) { return TwoDigits(b0) + TwoDigits(b1); }

// Two ranges are accepted: up to SerialPlainMax, and from SerialOffsetMin to SerialOffsetMax. What
// lies between or above them is refused. The bytes go out lowest first.
std::optional<std::array<quint8, 3>> PackSerial(const QString& text) {
  static const QRegularExpression digits(u"^[0-9]{1,8}$"_s);
  if (!digits.match(text).hasMatch()) return std::nullopt;
  qint64 v = text.toLongLong();
  if (v > SerialPlainMax && (v < SerialOffsetMin || v > SerialOffsetMax)) return std::nullopt;
  // A number above SerialOffset is stored as its distance from it plus 0x800000, the value of the
  // third byte's top bit.
  if (v > SerialOffset) v = v - SerialOffset + 0x800000;
  return std::array<quint8, 3>{quint8(v & 0xFF), quint8((v >> 8) & 0xFF), quint8((v >> 16) & 0xFF)};
}

// A third byte above 128 first loses 128. Whether SerialOffset is added back then depends on the
// size of what remains, not on that bit, so both directions rely on the same SerialPlainMax.
qint64 SerialValue(quint8 b0, quint8 b1, quint8 b2) {
  const int high = b2 > 128 ? b2 - 128 : b2;
  qint64 n = b0 + 256 * qint64(b1) + 65536 * qint64(high);
  if (n > SerialPlainMax) n += SerialOffset;
  return n;
}

// 65535 is the largest number taken; 65536 is refused, not wrapped to 0.
std::optional<quint16> PackIdentNumber(const QString& text) {
  const std::optional<int> v = Digits(text);
  if (!v || *v > 0xFFFF) return std::nullopt;
  return quint16(*v);
}

// With msb set the top bit serves as the flag, which leaves 15 bits for the number: 1234 becomes
// 1234 + 32768 = 34002. Without it the whole word is the number.
std::optional<quint16> PackParameterSetWord(const QString& text, bool msb) {
  const std::optional<int> v = Digits(text);
  if (!v || *v > (msb ? 0x7FFF : 0xFFFF)) return std::nullopt;
  return quint16(msb ? *v + 0x8000 : *v);
}

// Splits the word that PackParameterSetWord makes: 34002 gives Msb and 1234. With the flag set the
// number itself goes into the ident label; otherwise the label is one of two fixed texts, chosen
// by whether entryIdent has "110" anywhere in it.
TParaWordView ParaWordView(quint16 word, const QString& entryIdent) {
  TParaWordView view;
  view.Msb = word & 0x8000;
  view.Shown = view.Msb ? word - 0x8000 : word;
  if (view.Msb)
    view.IdentLabel = u"IdentNr "_s + QString::number(view.Shown);
  else
    view.IdentLabel = entryIdent.contains(u"110"_s) ? u"IdentNr 8436"_s : u"IdentNr 846"_s;
  return view;
}

QString ParaNrLabel(bool msb) { return msb ? u"IdentNr_High "_s : TestBenchText("LblParaNr", "Parametersatz Nr:"); }

// An empty optional equals no number, so a half that could not be had makes this false without a
// check of its own.
bool IsVtk370Fw03(std::optional<int> firmwareHigh, std::optional<int> firmwareLow) {
  return firmwareHigh == 0x4B53 && firmwareLow == 0x3033;
}

// ---- the items of the clear and the resets -----------------------------------

QStringList ClearStatisticsSymbols() { return {u"EEA_WRONG_ADR"_s, u"EEA_N_ZUE"_s}; }

QStringList ResetSymbols(TResetOption option) {
  switch (option) {
    case TResetOption::Statistics:
      return ClearStatisticsSymbols();
    case TResetOption::FaultHistory:
      return {u"EEA_F_HIST_ANF"_s, u"EEA_F_HIST_END"_s};
    case TResetOption::KlsId:
      return {u"INT_EEA_ID_NR_KLS"_s, u"INT_EEA_ID_NR_KLS_2"_s};
    case TResetOption::KessBits:
      return {u"K_zust_bits"_s, u"KESS_BITS"_s};
  }
  return {};
}

// A negative address counts as missing, like an absent name. The builders below read addresses
// with value() only after this list came back empty. The names keep the order given, so they can
// be shown as they are.
QStringList MissingSymbols(const QStringList& names, const TSymbolAddresses& a) {
  QStringList missing;
  for (const QString& name : names)
    if (!a.contains(name) || a.value(name) < 0) missing << name;
  return missing;
}

namespace {

// Both bounds are included, and last below first adds nothing. The address is narrowed to 16 bits
// here, so callers compare last with the image size beforehand.
void Zeros(QList<TComposedItem>& items, int first, int last) {
  for (int addr = first; addr <= last; ++addr) items << TComposedItem{xcWriteEeprom, quint16(addr), 0};
}

}  // namespace

QList<TComposedItem> ClearStatisticsItems(const TSymbolAddresses& a) {
  QList<TComposedItem> items;
  if (!MissingSymbols(ClearStatisticsSymbols(), a).isEmpty()) return items;
  // The clear runs two bytes past the address of EEA_N_ZUE. With EEA_WRONG_ADR at 0x100 and
  // EEA_N_ZUE at 0x104 it covers 0x100 to 0x106, seven writes.
  const int first = a.value(u"EEA_WRONG_ADR"_s), last = a.value(u"EEA_N_ZUE"_s) + 2;
  if (last >= TEepromImage::Size) return items;
  Zeros(items, first, last);
  return items;
}

// An empty list stands for a missing symbol or an address out of range, and for the Kess bits in
// every case, so it does not tell the reasons apart.
QList<TComposedItem> ResetItems(TResetOption option, const TSymbolAddresses& a) {
  QList<TComposedItem> items;
  if (!MissingSymbols(ResetSymbols(option), a).isEmpty()) return items;
  switch (option) {
    case TResetOption::Statistics:
      return ClearStatisticsItems(a);
    case TResetOption::FaultHistory: {
      const int first = a.value(u"EEA_F_HIST_ANF"_s), last = a.value(u"EEA_F_HIST_END"_s);
      // The pointer lies in the two bytes before the ring.
      if (first < 2 || last < first || last >= TEepromImage::Size) return items;
      // The pointer is set to the ring's last address, low byte first. For a ring from 0x200 to
      // 0x27F, 0x1FE gets 0x7F and 0x1FF gets 0x02, then the ring is zeroed.
      items << TComposedItem{xcWriteEeprom, quint16(first - 2), quint8(last & 0xFF)}
            << TComposedItem{xcWriteEeprom, quint16(first - 1), quint8((last >> 8) & 0xFF)};
      Zeros(items, first, last);
      return items;
    }
    case TResetOption::KlsId:
      for (const QString& name : ResetSymbols(option)) {
        const int i = a.value(name);
        // Returning a fresh list drops what was gathered for the first symbol, so either both
        // numbers are reset or neither.
        if (i + 2 >= TEepromImage::Size) return {};
        items << TComposedItem{xcWriteEeprom, quint16(i), 0} << TComposedItem{xcWriteEeprom, quint16(i + 1), 0}
              << TComposedItem{xcWriteEeprom, quint16(i + 2), 255};
      }
      return items;
    case TResetOption::KessBits:
      return items;
  }
  return items;
}

// ---- the info-number path -----------------------------------------------------

std::optional<QList<TCComRow>> LoadCComRows(const QString& fileName, QString* error) {
  static const QHash<QString, TCComRowForm> forms{
      {u"value"_s, TCComRowForm::Value},     {u"dwordlow"_s, TCComRowForm::DwordLow},
      {u"dwordhigh"_s, TCComRowForm::DwordHigh}, {u"date"_s, TCComRowForm::DotDate},
      {u"weekyear"_s, TCComRowForm::WeekYear}, {u"time"_s, TCComRowForm::Time},
      {u"char"_s, TCComRowForm::Char},       {u"lowbyte"_s, TCComRowForm::LowByte},
      {u"none"_s, TCComRowForm::None}};
  QList<TCComRow> rows;
  QSet<int> numbers;
  QHash<QString, TCComRowForm> rowForms;
  // Each line holds number, row, form and an optional flag, parted by tabs. The callback returns
  // the complaint about a line, or an empty text when the line is accepted.
  const bool ok = ForEachTableLine(fileName, error, [&](const QString& line) -> QString {
    const QStringList f = line.split(u'\t');
    if (f.size() < 3 || f.size() > 4) return u"number, row and form expected"_s;
    bool isNumber = false;
    const int number = f[0].trimmed().toInt(&isNumber);
    if (!isNumber || number < 0 || number > 0xFFFF) return u"\"%1\" is no info number"_s.arg(f[0]);
    if (numbers.contains(number)) return u"info number %1 given twice"_s.arg(number);
    if (!forms.contains(f[2].trimmed())) return u"unknown form \"%1\""_s.arg(f[2]);
    TCComRow row;
    row.Number = quint16(number);
    // A "-" stands for a number that is read but has no row of its own.
    row.Row = f[1].trimmed() == u"-"_s ? QString() : f[1].trimmed();
    row.Form = forms.value(f[2].trimmed());
    if (f.size() == 4) {
      const QString flag = f[3].trimmed();
      if (flag != u"secret"_s && flag != u"final"_s) return u"unknown flag \"%1\""_s.arg(flag);
      row.Secret = flag == u"secret"_s;
      row.Final = flag == u"final"_s;
    }
    // A row name is required for the forms that show something and forbidden for None and
    // DwordHigh, whose value has no row of its own. So "-" with "value" is refused, and so is a
    // name with "none".
    if (row.Row.isEmpty() != (row.Form == TCComRowForm::None || row.Form == TCComRowForm::DwordHigh))
      return u"a row and its form do not fit"_s;
    if (!row.Row.isEmpty()) {
      if (rowForms.contains(row.Row)) return u"row \"%1\" given twice"_s.arg(row.Row);
      rowForms.insert(row.Row, row.Form);
    }
    numbers.insert(number);
    rows << row;
    return {};
  });
  if (!ok) return std::nullopt;
  // A table made only of numbers without a row counts as a failure, as nothing could be shown from
  // it.
  if (rowForms.isEmpty()) {
    if (error) *error = fileName + u": no row"_s;
    return std::nullopt;
  }
  // A double word's high half follows its low half.
  for (int i = 0; i < rows.size(); ++i)
    if ((rows[i].Form == TCComRowForm::DwordLow) !=
        (i + 1 < rows.size() && rows[i + 1].Form == TCComRowForm::DwordHigh)) {
      if (error) *error = u"%1: info number %2: a double word needs its high half behind it"_s.arg(fileName).arg(rows[i].Number);
      return std::nullopt;
    }
  return rows;
}

// Parsed at the first call and kept for the life of the program. The resource has to be registered
// before the file is opened. A table that fails to load gives an empty list, and the error text is
// not passed on.
const QList<TCComRow>& TestBenchCComRows() {
  static const QList<TCComRow> rows = [] {
    InitTestBenchData();
    return LoadCComRows(u":/tools/testbenchccom.txt"_s).value_or(QList<TCComRow>{});
  }();
  return rows;
}

QStringList TestBenchRowNames() {
  // The edit group's order: the value rows first, the rows set at the end last.
  QStringList names, last;
  for (const TCComRow& r : TestBenchCComRows()) {
    if (r.Row.isEmpty()) continue;
    (r.Final ? last : names) << r.Row;
  }
  return names + last;
}

// Works on a partial set of values: a row whose number has not been read is left out, not shown as
// zero. Final rows also wait until the caller says the read is complete.
QHash<QString, QString> CComRowTexts(const QList<TCComRow>& rows, const QHash<int, quint16>& values, bool complete) {
  QHash<QString, QString> texts;
  for (int i = 0; i < rows.size(); ++i) {
    const TCComRow& r = rows[i];
    if (r.Row.isEmpty() || !values.contains(r.Number)) continue;
    const quint16 v = values.value(r.Number);
    const int lo = v & 0xFF, hi = v >> 8;
    if (r.Final && !complete) continue;
    switch (r.Form) {
      case TCComRowForm::Value:
        texts.insert(r.Row, QString::number(v));
        break;
      case TCComRowForm::DwordLow: {
        // The high half is found by position, the next entry of the table, which is why
        // LoadCComRows insists on that order. Until both halves are there the row stays out.
        const int high = i + 1 < rows.size() ? rows[i + 1].Number : -1;
        if (!values.contains(high)) break;
        // The sum is unsigned because the largest value, 65535 + 65536 * 65535, just fills 32
        // bits. Low 1 and high 2 give 131073.
        texts.insert(r.Row, QString::number(quint32(v) + 65536u * values.value(high)));
        break;
      }
      case TCComRowForm::DotDate:
        // The low byte comes first here and in WeekYear: 0x0C1F gives "31.12".
        texts.insert(r.Row, TwoDigits(lo) + u'.' + TwoDigits(hi));
        break;
      case TCComRowForm::WeekYear:
        texts.insert(r.Row, TwoDigits(lo) + u'/' + TwoDigits(hi));
        break;
      case TCComRowForm::Time:
        // Time is the other way round, high byte first: 0x0E05 gives "14:05".
        texts.insert(r.Row, TwoDigits(hi) + u':' + TwoDigits(lo));
        break;
      case TCComRowForm::Char:
        texts.insert(r.Row, QString(QChar(v)));
        break;
      case TCComRowForm::LowByte:
        texts.insert(r.Row, QString::number(lo));
        break;
      case TCComRowForm::DwordHigh:
      case TCComRowForm::None:
        break;
    }
  }
  return texts;
}

// The words are laid out as bytes, low byte first, from CComChecksumFirst to CComChecksumLast. One
// number missing from that range gives no checksum at all, so a partial read cannot pass for a
// complete one.
std::optional<quint8> CComTestBenchChecksum(const QHash<int, quint16>& values) {
  std::array<quint8, 2 * (CComChecksumLast - CComChecksumFirst + 1)> bytes{};
  for (int n = CComChecksumFirst; n <= CComChecksumLast; ++n) {
    if (!values.contains(n)) return std::nullopt;
    const quint16 v = values.value(n);
    bytes[size_t(2 * (n - CComChecksumFirst))] = quint8(v & 0xFF);
    bytes[size_t(2 * (n - CComChecksumFirst) + 1)] = quint8(v >> 8);
  }
  return quint8(BlockChecksum(bytes.data(), int(bytes.size()), 0, int(bytes.size()), false));
}

// Only the low byte of the stored word is compared. A missing value, in the range or the checksum
// itself, makes the result false.
bool CComTestBenchChecksumRight(const QHash<int, quint16>& values) {
  const std::optional<quint8> sum = CComTestBenchChecksum(values);
  return sum && values.contains(CComChecksumNumber) && *sum == (values.value(CComChecksumNumber) & 0xFF);
}

// ---- the symbol-addressed path -----------------------------------------------

QStringList SymbolPathSymbols() {
  return {u"eea_pruef_IDNr_low"_s, u"eea_pruef_IDNr_high"_s, u"eea_pruef_paranr"_s, u"eea_pruef_tag"_s,
          u"eea_pruef_monat"_s,    u"eea_pruef_kw"_s,        u"eea_pruef_jahr"_s,   u"eea_pruef_mm"_s,
          u"eea_pruef_hh"_s,       u"eea_Pruef_SerNr_low"_s, u"eea_Pruef_SerNr_high"_s};
}

// Gives the first and last address, both included; the extra 1 takes in the second byte of the
// last word. Every symbol is checked as if it were two bytes long, the single-byte ones too: in a
// span from 0x300 to 0x311 a symbol at 0x311 is refused, as it would reach 0x312.
std::optional<std::pair<int, int>> SymbolPathSpan(const TSymbolAddresses& a) {
  if (!MissingSymbols(SymbolPathSymbols(), a).isEmpty()) return std::nullopt;
  const int first = a.value(u"eea_pruef_IDNr_low"_s), last = a.value(u"eea_Pruef_SerNr_high"_s) + 1;
  int low = first, high = last;
  for (const QString& name : SymbolPathSymbols()) {
    low = qMin(low, a.value(name));
    high = qMax(high, a.value(name) + 1);
  }
  // Every byte a row takes lies inside the span the read covers.
  if (low < first || high > last || last >= TEepromImage::Size) return std::nullopt;
  return std::make_pair(first, last);
}

QHash<QString, QString> SymbolPathRows(const TSymbolAddresses& a, const TEepromImage& image) {
  QHash<QString, QString> rows;
  if (!SymbolPathSpan(a)) return rows;
  // A byte the image does not deliver counts as 0. Words are stored low byte first.
  auto byte = [&](const char* name, int plus = 0) { return int(image.At(a.value(QLatin1String(name)) + plus).value_or(0)); };
  auto word = [&](const char* name) { return byte(name) + 256 * byte(name, 1); };
  // The two halves are joined as decimal texts, not added up as one 32-bit number: 846 and 1234
  // show as "8461234".
  rows.insert(u"Identnummer"_s, QString::number(word("eea_pruef_IDNr_high")) + QString::number(word("eea_pruef_IDNr_low")));
  rows.insert(u"Parametersatz"_s, QString::number(word("eea_pruef_paranr")));
  rows.insert(u"Datum"_s, TwoDigits(byte("eea_pruef_tag")) + u'.' + TwoDigits(byte("eea_pruef_monat")));
  rows.insert(u"KW/Jahr"_s, TwoDigits(byte("eea_pruef_kw")) + u'/' + TwoDigits(byte("eea_pruef_jahr")));
  rows.insert(u"Uhrzeit"_s, TwoDigits(byte("eea_pruef_hh")) + u':' + TwoDigits(byte("eea_pruef_mm")));
  const int serialHigh = word("eea_Pruef_SerNr_high");
  // A high part below 1000 gets one leading zero: 123 and 4567 show as "01234567".
  rows.insert(u"Seriennummer"_s, (serialHigh < 1000 ? u"0"_s : QString()) + QString::number(serialHigh) +
                                     QString::number(word("eea_Pruef_SerNr_low")));
  return rows;
}

// ---- the customer list --------------------------------------------------------

std::optional<QStringList> LoadCustomers(const QString& fileName, QString* error) {
  QStringList names;
  const bool ok = ForEachTableLine(fileName, error, [&](const QString& line) -> QString {
    const QString name = line.trimmed();
    if (names.contains(name)) return u"customer \"%1\" given twice"_s.arg(name);
    // Tested before the name is added, so 256 names with the indexes 0 to 255 pass and the next
    // one is refused.
    if (names.size() >= 256) return u"more customers than a byte indexes"_s;
    names << name;
    return {};
  });
  if (!ok) return std::nullopt;
  // A customer is known by its position in the list, so this check ties index 0 to "Standard".
  if (names.isEmpty() || names.constFirst() != u"Standard"_s) {
    if (error) *error = fileName + u": the first entry must be \"Standard\""_s;
    return std::nullopt;
  }
  return names;
}

// If the table cannot be loaded the list still holds "Standard", so index 0 is there in either
// case.
const QStringList& TestBenchCustomers() {
  static const QStringList names = [] {
    InitTestBenchData();
    return LoadCustomers(u":/tools/testbenchcustomers.txt"_s).value_or(QStringList{u"Standard"_s});
  }();
  return names;
}
