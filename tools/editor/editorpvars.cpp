/*
 * Loads the P-variable type tables, checks and writes the text form of the variable lines, and
 * turns lines into plans for display and plotting. The tables come from a resource file, are
 * loaded once on first use and are shared through PVarTables(). TPVarLine::Parse() is the one gate
 * for line text: button input, file lines and planning all pass through it, and it accepts only
 * type captions the tables know. PlanPVars() relies on that when it looks up a line's type and
 * range, and adds BitBinding() for bit lines.
 */
#include "tools/editor/editorpvars.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "tools/common/tablelines.h"

using namespace Qt::StringLiterals;

// Q_INIT_RESOURCE must not be used inside a namespace, so this function stands in front of the
// anonymous one.
static void InitPVarTableData() { Q_INIT_RESOURCE(toolsdata); }

namespace {

constexpr int FieldCount = 6;
// PVarColour() indexes this array modulo PVarColourCount. If the count is raised without adding
// colours, the missing entries are silently zero.
constexpr QRgb Colours[PVarColourCount] = {
    qRgb(0, 128, 0),   qRgb(255, 0, 0),   qRgb(0, 0, 255),   qRgb(255, 255, 0), qRgb(0, 0, 0),
    qRgb(128, 128, 128), qRgb(0, 255, 0), qRgb(0, 0, 128),   qRgb(128, 128, 0), qRgb(0, 255, 255),
    qRgb(128, 0, 128), qRgb(255, 0, 255), qRgb(128, 0, 0)};

// A decimal number in the user's form, or with a point.
std::optional<double> UserNumber(const QString& text) {
  bool ok = false;
  const QString t = text.trimmed();
  // The user's locale is tried first and wins if both forms can be read; the C locale is only the
  // fallback.
  double v = QLocale().toDouble(t, &ok);
  if (!ok) v = QLocale::c().toDouble(t, &ok);
  // The number conversion also accepts words such as "inf" and "nan", which would spoil the plot
  // ranges calculated later.
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

// "6,2" gives the pair 6 and 2. A text without exactly one comma is refused, as is a precision
// outside 1 to 17 or decimals outside 0 to 18.
std::optional<std::pair<int, int>> PrecisionPair(const QString& text) {
  const QStringList parts = text.split(u',');
  if (parts.size() != 2) return std::nullopt;
  bool okP = false, okD = false;
  const int p = parts[0].trimmed().toInt(&okP);
  const int d = parts[1].trimmed().toInt(&okD);
  if (!okP || !okD || p < 1 || p > 17 || d < 0 || d > 18) return std::nullopt;
  return std::pair{p, d};
}

}  // namespace

// Types is searched before Reduced, so a caption in both yields the entry, and with it the plot
// range, of the full list. The pointer leads into these lists and holds only while they stay
// unchanged.
const TPVarType* TPVarTables::Type(const QString& caption) const {
  for (const QList<TPVarType>* list : {&Types, &Reduced})
    for (const TPVarType& t : *list)
      if (t.Caption == caption) return &t;
  return nullptr;
}

QStringList TPVarTables::Captions(bool reduced) const {
  QStringList out;
  for (const TPVarType& t : reduced ? Reduced : Types) out << t.Caption;
  return out;
}

std::optional<TPVarTables> LoadPVarTables(const QString& fileName, QString* error) {
  TPVarTables tables;
  QSet<QString> parts;
  // The callback answers each line with an empty text when it is accepted and with the reason when
  // it is refused. Entries go straight into tables, so a line can only refer to those before it.
  const bool ok = ForEachTableLine(fileName, error, [&](const QString& line) -> QString {
    const QStringList f = line.split(u';');
    if (f[0] == u"type"_s || f[0] == u"reduced"_s) {
      const bool reduced = f[0] == u"reduced"_s;
      QList<TPVarType>& list = reduced ? tables.Reduced : tables.Types;
      if (f.size() != 5) return u"\"%1;<caption>;<type name>;<min>;<max>\" expected"_s.arg(f[0]);
      // Looks only in the line's own list, so the same caption may stand once under "type" and
      // once under "reduced".
      const bool twice = std::any_of(list.cbegin(), list.cend(), [&](const TPVarType& t) { return t.Caption == f[1]; });
      if (f[1].isEmpty() || twice) return u"caption \"%1\" empty or given twice"_s.arg(f[1]);
      // A caption both forms know must select the same type.
      if (const TPVarType* other = tables.Type(f[1]); other && other->TypeName != f[2])
        return u"caption \"%1\" selects two types"_s.arg(f[1]);
      // An unknown name shows up in the round trip: turned into a data type and back, it must give
      // the same name again, upper and lower case aside.
      if (f[2].compare(DataTypeName(DataTypeOfName(f[2])), Qt::CaseInsensitive) != 0)
        return u"unknown type name \"%1\""_s.arg(f[2]);
      bool okMin = false, okMax = false;
      const double min = f[3].toDouble(&okMin), max = f[4].toDouble(&okMax);
      if (!okMin || !okMax || min >= max) return u"range \"%1..%2\" refused"_s.arg(f[3], f[4]);
      list << TPVarType{f[1], f[2], min, max};
      return {};
    }
    if (f[0] == u"auto"_s) {
      if (f.size() != 3 || f[1].isEmpty()) return u"\"auto;<name part>;<caption>\" expected"_s;
      if (parts.contains(f[1])) return u"name part \"%1\" given twice"_s.arg(f[1]);
      // The caption must already be loaded, so "auto" lines have to follow the type lines they
      // name.
      if (!tables.Type(f[2])) return u"unknown caption \"%1\""_s.arg(f[2]);
      parts.insert(f[1]);
      tables.Autos << TPVarAuto{f[1], f[2]};
      return {};
    }
    if (f[0] == u"address"_s) {
      bool ok = false;
      // value(1) gives an empty text when the field is missing, so the conversion can run before
      // the field count is checked. "0A" gives 10; a lone "A" is refused for its length.
      const uint a = f.value(1).toUInt(&ok, 16);
      if (f.size() != 2 || f[1].size() != 2 || !ok) return u"\"address;<two hex digits>\" expected"_s;
      if (tables.Addresses.contains(quint8(a))) return u"address \"%1\" given twice"_s.arg(f[1]);
      tables.Addresses << quint8(a);
      return {};
    }
    return u"unknown kind \"%1\""_s.arg(f[0]);
  });
  if (!ok) return std::nullopt;
  // PlanPVars() recognises bit lines by this very caption, and Parse() would refuse them all if
  // the table lacked it.
  if (!tables.Type(u"Bit"_s)) {
    if (error) *error = fileName + u": no type \"Bit\""_s;
    return std::nullopt;
  }
  return tables;
}

const TPVarTables& PVarTables() {
  static const TPVarTables tables = [] {
    // Has to run before the load, which reads the file from these resources. If loading fails, the
    // tables stay empty for the whole run and Parse() refuses every line for its unknown type.
    InitPVarTableData();
    return LoadPVarTables(u":/tools/editorpvars.txt"_s).value_or(TPVarTables{});
  }();
  return tables;
}

// Table order is the priority. A name part contained in another, as "_un" is in "_un8", must stand
// after the longer one, or the longer one is never reached. Case counts.
QString AutoTypeCaption(const QString& line) {
  // The first part of the table found in the line decides, whatever its place in the line.
  for (const TPVarAuto& a : PVarTables().Autos)
    if (line.contains(a.Part, Qt::CaseSensitive)) return a.Caption;
  return {};
}

QColor PVarColour(int index) {
  // The remainder of a negative number is negative in C++, hence the added count: -1 becomes 12,
  // and 13 becomes 0.
  const int i = ((index % PVarColourCount) + PVarColourCount) % PVarColourCount;
  return QColor(Colours[i]);
}

QString TPVarLine::Text() const {
  const QLocale l;
  return QStringList{Name,
                     Comment,
                     Type,
                     l.toString(Offset, 'g', 15),
                     l.toString(Gain, 'g', 15),
                     u"%1,%2"_s.arg(Precision).arg(Decimals)}
      .join(u';');
}

std::optional<TPVarLine> TPVarLine::Parse(const QString& text, QString* error) {
  const auto refuse = [&](const QString& why) -> std::optional<TPVarLine> {
    if (error) *error = why;
    return std::nullopt;
  };
  // Splitting at ";" first keeps decimal commas apart from the comma of the last field: under a
  // locale with decimal commas, "0,5;1,25;6,2" at the end reads as offset 0.5, gain 1.25,
  // precision 6 and 2 decimals.
  const QStringList f = text.split(u';');
  // Nothing is escaped, so a ";" inside the comment makes a seventh field and the line is refused.
  if (f.size() != FieldCount) return refuse(u"six fields separated by \";\" expected"_s);
  if (f[0].trimmed().isEmpty()) return refuse(u"no symbol name"_s);
  // The caption is compared untrimmed, so blanks around it make the type unknown.
  if (!PVarTables().Type(f[2])) return refuse(u"unknown data type \"%1\""_s.arg(f[2]));
  const auto offset = UserNumber(f[3]);
  if (!offset) return refuse(u"offset \"%1\" is no number"_s.arg(f[3]));
  const auto gain = UserNumber(f[4]);
  if (!gain) return refuse(u"gain \"%1\" is no number"_s.arg(f[4]));
  const auto precision = PrecisionPair(f[5]);
  if (!precision) return refuse(u"\"%1\" is not \"<precision>,<decimals>\""_s.arg(f[5]));
  TPVarLine line;
  line.Name = f[0].trimmed();
  line.Comment = f[1];
  line.Type = f[2];
  line.Offset = *offset;
  line.Gain = *gain;
  line.Precision = precision->first;
  line.Decimals = precision->second;
  return line;
}

std::optional<QString> PVarLineText(const QString& symbolLine, const QString& comment, const QString& type,
                                    const QString& offset, const QString& gain, const QString& precision) {
  const QString name = symbolLine.section(u'/', 0, 0).trimmed();
  if (name.isEmpty()) return std::nullopt;
  const QString text = QStringList{name, comment, type, offset.trimmed(), gain.trimmed(), precision.trimmed()}
                           .join(u';');
  // Parse() serves only as a check here; the returned text keeps the numbers as typed instead of
  // reformatting them.
  if (!TPVarLine::Parse(text)) return std::nullopt;
  return text;
}

std::optional<QStringList> ParsePVarFile(const QString& fileName, const QStringList& lines, QString* error) {
  QStringList out;
  for (int i = 0; i < lines.size(); ++i) {
    if (lines[i].trimmed().isEmpty()) continue;
    QString why;
    if (!TPVarLine::Parse(lines[i], &why)) {
      // Blank lines are skipped but counted, so the number matches the line in the file: a bad
      // line after one blank line is reported as 2.
      if (error) *error = u"%1:%2: %3"_s.arg(fileName).arg(i + 1).arg(why);
      return std::nullopt;
    }
    out << lines[i];
  }
  return out;
}

std::optional<TBitBinding> BitBinding(const QString& name) {
  static const struct {
    const char* Marker;
    TDataTyp DataTyp;
    int Bits;
  } markers[] = {{"_un8_b", dtUMask, 8}, {"_un16_b", dtUIntMask, 16}};
  for (const auto& m : markers) {
    const qsizetype at = name.indexOf(QLatin1StringView(m.Marker));
    if (at < 0) continue;
    static const QRegularExpression digits(u"^\\d+"_s);
    // The digits must follow the marker directly; what comes after them is ignored, so
    // "x_un8_b3_old" still means bit 3.
    const auto match = digits.match(name.mid(at + qsizetype(qstrlen(m.Marker))));
    bool ok = false;
    const int bit = match.hasMatch() ? match.captured().toInt(&ok) : -1;
    // Covers missing digits, a number too large for int and a bit beyond the width, such as
    // "_un8_b8". The zero mask is how PlanPVars() recognises this case.
    if (!ok || bit < 0 || bit >= m.Bits) return TBitBinding{dtBit, 0};
    // Bit 3 gives mask 8, bit 10 of a word gives 1024.
    return TBitBinding{m.DataTyp, quint16(1u << bit)};
  }
  return std::nullopt;
}

QList<TPVarPlan> PlanPVars(const QStringList& lines) {
  QList<TPVarPlan> plans;
  int bitLines = 0;
  for (int i = 0; i < lines.size(); ++i) {
    const auto line = TPVarLine::Parse(lines[i]);
    // A skipped line still uses up its index, so the lines after it keep their colours. The plans
    // can therefore be fewer than the lines.
    if (!line) continue;
    TPVarPlan p;
    p.Line = *line;
    p.Colour = PVarColour(i);
    if (line->Type == u"Bit"_s) {
      p.Bit = true;
      p.Step = true;
      const auto binding = BitBinding(line->Name);
      p.DataTyp = binding ? binding->DataTyp : dtBit;
      p.Mask = binding ? binding->Mask : 0;
      // A marker without a usable bit number: nothing to read, nothing to plot.
      p.Bound = !binding || binding->Mask != 0;
      if (p.Bound) {
        // Only bound lines are counted, so an unbound one leaves no gap. The first level runs from
        // -2 to -1, the second from -4 to -3: a bit of 0 sits on the offset and a 1 one above it.
        ++bitLines;
        p.Offset = -2.0 * bitLines;
        p.PlotMin = p.Offset;
        p.PlotMax = p.Offset + 1;
      }
    } else {
      // Never null here, as Parse() has already found this caption in the same tables.
      const TPVarType* t = PVarTables().Type(line->Type);
      p.DataTyp = DataTypeOfName(t->TypeName);
      p.Factor = line->Gain;
      p.Offset = line->Offset;
      // The type's range, widened to every value raw x gain + offset takes:
      // the two ends of the raw range give the extremes whatever the gain's
      // sign (a gain of 0 gives the offset alone). Rounded outwards, so a
      // value just beyond a whole number is not clipped.
      const double a = t->PlotMin * line->Gain + line->Offset, b = t->PlotMax * line->Gain + line->Offset;
      // With a type range of 0 to 255, gain -0.5 and offset 10, the ends become 10 and -117.5, and
      // the plot runs from -118 to 255. The range only ever grows beyond the type's own.
      p.PlotMin = std::min(t->PlotMin, std::floor(std::min(a, b)));
      p.PlotMax = std::max(t->PlotMax, std::ceil(std::max(a, b)));
    }
    plans << p;
  }
  return plans;
}

// One caption over the limit narrows the whole page; exactly 29 characters still fit the wide
// layout, which an empty list gets too.
int BitColumns(const QStringList& captions) {
  for (const QString& caption : captions)
    if (caption.size() > BitCaptionLongest) return BitColumnsNarrow;
  return BitColumnsWide;
}
