/*
 * Reads a semicolon-separated table into page, display, name-test and SFR rows, and answers the
 * dialog's questions from them. VarsTables loads the built-in table on first use and keeps it for
 * the whole run. DisplayIndexFromName and DataTypeFromName run a name through its tests, and
 * VarsWriteReversed builds on the latter to compare byte orders. The remaining functions convert
 * values, ROM bytes and bit markers without using the table.
 */
#include "tools/vars/varstables.h"

#include <QRegularExpression>
#include <QtAlgorithms>

#include "core/busdevice.h"
#include "core/func.h"
#include "core/strtools.h"
#include "tools/common/tablelines.h"
#include "tools/editor/editorpvars.h"

using namespace Qt::StringLiterals;

// Stays outside the unnamed namespace because Q_INIT_RESOURCE declares an external function and
// cannot be used inside one. It must run before the ":/tools" path is opened.
static void InitVarsTableData() { Q_INIT_RESOURCE(toolsdata); }

namespace {

std::optional<TVarsList> ListOfName(const QString& text) {
  static const struct {
    const char* Name;
    TVarsList List;
  } lists[] = {{"-", TVarsList::None},     {"ram", TVarsList::Ram},     {"xram", TVarsList::Xram},
               {"bit", TVarsList::Bit},    {"const", TVarsList::Const}, {"sfr", TVarsList::Sfr}};
  for (const auto& l : lists)
    if (text == QLatin1StringView(l.Name)) return l.List;
  return std::nullopt;
}

// Looks the text up, then compares the found type's own name with it, ignoring case. A type
// returned for text that does not name it is thus refused instead of entering the table.
std::optional<TDataTyp> TypeOfName(const QString& text) {
  const TDataTyp t = DataTypeOfName(text);
  if (text.compare(DataTypeName(t), Qt::CaseInsensitive) != 0) return std::nullopt;
  return t;
}

// A "-" in the table holds the place of a missing control, so the row keeps its field count; the
// rows store it as an empty string.
QString Control(const QString& field) { return field == u"-"_s ? QString() : field; }

}  // namespace

// Each line's handler returns an empty string to accept it or a message to refuse it. Field counts
// are tested before any field beyond the first is read.
std::optional<TVarsTables> LoadVarsTables(const QString& fileName, QString* error) {
  TVarsTables t;
  const bool ok = ForEachTableLine(fileName, error, [&](const QString& line) -> QString {
    const QStringList f = line.split(u';');
    const QString& kind = f[0];
    if (kind == u"page"_s) {
      if (f.size() != 9) return u"\"page;<tab>;<caption>;<list box>;<list>;<name>;<value>;<group>;<box>\" expected"_s;
      bool okTab = false;
      const int tab = f[1].toInt(&okTab);
      // Tabs must arrive as 0, 1, 2 and so on, so that a row's position in Pages equals its tab
      // number.
      if (!okTab || tab != t.Pages.size()) return u"tab %1 out of order"_s.arg(f[1]);
      const auto list = ListOfName(f[4]);
      if (!list) return u"unknown symbol list \"%1\""_s.arg(f[4]);
      t.Pages << TVarsPageRow{tab, f[2], Control(f[3]), *list, Control(f[5]), Control(f[6]), Control(f[7]), Control(f[8])};
      return {};
    }
    if (kind == u"display"_s) {
      if (f.size() != 5) return u"\"display;<index>;<item>;<constants item>;<data type>\" expected"_s;
      bool okIndex = false;
      // toInt gives 0 for text that is no number, which would pass as the first index; okIndex
      // catches that. It is read after the call that sets it, as || works from left to right.
      if (f[1].toInt(&okIndex) != t.Displays.size() || !okIndex) return u"display index %1 out of order"_s.arg(f[1]);
      const auto type = TypeOfName(f[4]);
      if (!type) return u"unknown data type \"%1\""_s.arg(f[4]);
      t.Displays << TVarsDisplayRow{f[2], Control(f[3]), *type};
      return {};
    }
    if (kind == u"index"_s || kind == u"type"_s) {
      if (f.size() != 4 || f[2].isEmpty() || (f[1] != u"ends"_s && f[1] != u"contains"_s))
        return u"\"%1;<ends|contains>;<text>;<result>\" expected"_s.arg(kind);
      TVarsNameTest test{f[1] == u"ends"_s, f[2], 0};
      if (kind == u"index"_s) {
        bool okIndex = false;
        test.Result = f[3].toInt(&okIndex);
        // Checked against the display rows read so far, so these must precede the index tests in
        // the file. With three rows loaded, 2 is accepted and 3 refused.
        if (!okIndex || test.Result < 0 || test.Result >= t.Displays.size())
          return u"display index \"%1\" unknown"_s.arg(f[3]);
        t.IndexTests << test;
      } else {
        const auto type = TypeOfName(f[3]);
        if (!type) return u"unknown data type \"%1\""_s.arg(f[3]);
        // Kept as an int so both kinds of test share one struct; DataTypeFromName casts it back.
        test.Result = int(*type);
        t.TypeTests << test;
      }
      return {};
    }
    if (kind == u"sfr"_s) {
      if (f.size() != 3 || f[1].toInt() != t.SfrItems.size() || f[2].isEmpty())
        return u"\"sfr;<index>;<item>\" in index order expected"_s;
      t.SfrItems << f[2];
      return {};
    }
    return u"unknown kind \"%1\""_s.arg(kind);
  });
  if (!ok) return std::nullopt;
  if (t.Pages.size() != VarsPageCount || t.Displays.isEmpty()) {
    if (error) *error = fileName + u": pages or display rows missing"_s;
    return std::nullopt;
  }
  return t;
}

// If loading fails, the message is logged once and the tables stay empty. Name lookups then give
// index 0 and dtUChar, while code that indexes the lists directly must check their size.
const TVarsTables& VarsTables() {
  static const TVarsTables tables = [] {
    InitVarsTableData();
    QString error;
    auto t = LoadVarsTables(u":/tools/varsdlg.txt"_s, &error);
    if (!t) qWarning("%s", qPrintable(error));
    return t.value_or(TVarsTables{});
  }();
  return tables;
}

bool NameEndsWith(const QString& name, const QString& text) {
  const qsizetype at = name.indexOf(text);
  return at >= 0 && at + text.size() == name.size();
}

namespace {
int RunTests(const QList<TVarsNameTest>& tests, const QString& name, int start) {
  int result = start;
  for (const TVarsNameTest& test : tests)
    if (test.EndsWith ? NameEndsWith(name, test.Text) : name.contains(test.Text)) result = test.Result;
  return result;
}
}  // namespace

int DisplayIndexFromName(const QString& name) { return RunTests(VarsTables().IndexTests, name, 0); }

TDataTyp DataTypeFromName(const QString& name, bool nec) {
  const auto t = TDataTyp(RunTests(VarsTables().TypeTests, name, int(dtUChar)));
  if (nec && t == dtUInt) return dtUIntNEC;
  if (nec && t == dtSInt) return dtSIntNEC;
  return t;
}

// Only the orders are compared, not the widths: a two-byte name written as a four-byte type is
// still judged. A single byte on either side has no order, so the answer is false.
bool VarsWriteReversed(TDataTyp written, const QString& name, bool nec) {
  const TDataTypInfo& read = DataTypeInfo(DataTypeFromName(name, nec));
  const TDataTypInfo& laid = DataTypeInfo(written);
  return read.Bytes > 1 && laid.Bytes > 1 && read.LowByteFirst != laid.LowByteFirst;
}

bool IsNecDevice(const TBusDevice* device) {
  if (!device) return false;
  const int v = device->ConstList.IndexValue(u"NEC"_s);
  return v >= 0 && (v & 0xFFFF) == 78;
}

TDataTyp DisplayDataType(int index) {
  const auto& rows = VarsTables().Displays;
  return index >= 0 && index < rows.size() ? rows[index].DataTyp : dtUChar;
}

// Value 10 gives "33.2": 32 + 10 / 8 = 33, and 10 % 8 = 2. Values 0 to 127 cover the area from
// 32.0 to 47.7.
QString BitAddressText(int value) { return u"%1.%2"_s.arg(32 + value / 8).arg(value % 8); }

// Outer blanks are dropped, and a sign is allowed only in decimal. Ten digits can exceed 32 bits,
// as 9999999999 does, hence the qint64; fitting the value to its data type is left to the caller.
std::optional<qint64> ParseVarsValue(const QString& text) {
  const QString t = text.trimmed();
  bool ok = false;
  qint64 v = 0;
  if (t.startsWith(u'$')) {
    const QString digits = t.mid(1);
    static const QRegularExpression hex(u"^[0-9A-Fa-f]{1,8}$"_s);
    if (!hex.match(digits).hasMatch()) return std::nullopt;
    v = digits.toLongLong(&ok, 16);
  } else {
    static const QRegularExpression dec(u"^[+-]?[0-9]{1,10}$"_s);
    if (!dec.match(t).hasMatch()) return std::nullopt;
    v = t.toLongLong(&ok, 10);
  }
  if (!ok) return std::nullopt;
  return v;
}

// Items 10 and 14 add nothing. Items 11 and 15 restart Date and Crc, but Fw only grows, so each
// new reading needs a fresh TRomIdent. Date bytes are written in decimal: 7, 11, 23 become
// "07.11.23".
void TRomIdent::Take(int index, quint8 byte) {
  const QString two = QString::number(byte).rightJustified(2, u'0');
  if (index >= 0 && index <= 9)
    Fw += QChar(byte);
  else if (index == 11)
    Date = two + u'.';
  else if (index == 12)
    Date += two + u'.';
  else if (index == 13)
    Date += two;
  else if (index == 15)
    Crc = IntToHexBytes(byte, 1);
  else if (index == 16)
    Crc += IntToHexBytes(byte, 1);
}

QByteArray ConstListFileBytes(const QStringList& lines) {
  QByteArray out;
  for (const QString& line : lines) out += line.toLocal8Bit() + "\r\n";
  return out;
}

QString VarsBinaryText(quint32 value) { return IntToBinBytes(value, value > 255 ? 2 : 1); }

QString SfrText(int representation, quint8 byte, const QString& name) {
  switch (representation) {
    case 1:
      return VarsBinaryText(BitByNameSuffix(byte, name));
    case 2:
      return u"$"_s + IntToHexBytes(byte, 1);
    default:
      return QString::number(byte);
  }
}

// A name that BitBinding recognises is settled there: with a zero mask it yields nothing, and the
// second form is not tried. Otherwise the lowest set bit counts: mask 0x0400 gives bit 10, so byte
// 1, bit 2.
std::optional<TVarsBit> VarsNameBit(const QString& name) {
  int bit = -1;
  if (const auto binding = BitBinding(name)) {
    // "_un8_b<n>" / "_un16_b<n>": the mask of a usable bit number, none without one.
    if (binding->Mask != 0) bit = qCountTrailingZeroBits(binding->Mask);
  } else {
    // "_b.<n>" (and the other bit suffixes the variables know).
    const quint16 mask = TmueC_Var::BitMaskFromName(name, 0);
    // Zero must be kept out: counting the trailing zeros of an empty 16-bit mask gives 16, which
    // would pass for bit 0 of byte 2.
    if (mask != 0) bit = qCountTrailingZeroBits(mask);
  }
  if (bit < 0) return std::nullopt;
  return TVarsBit{bit / 8, bit % 8};
}
