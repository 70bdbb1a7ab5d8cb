/*
 * Turns the line-based text of a compact window's description into a TCompactDescription, and
 * answers lookups on the result. Parse goes through the text once, stops at the first error and
 * then checks what only the whole text can show, so a caller gets either a complete description or
 * none. The page lookups, the variant, the span names and the layout check read the parsed fields
 * and change nothing. Captions go a separate way: TCompactTexts looks in a device's own texts
 * first, then in a shared table that is loaded once, then at the caller's fallback.
 */
#include "devices/eeprom/compact/compactdescription.h"

#include <QRegularExpression>

#include "devices/eeprom/core/eepromdata.h"
#include "shell/langtables.h"

namespace {

// Base 0 lets the prefix pick the base, as in C: "0x10" is 16, and a leading zero means octal, so
// "010" is 8. Text that is not entirely a number gives no value rather than 0.
std::optional<int> DescriptionNumber(const QString& text) {
  bool ok = false;
  const int v = text.toInt(&ok, 0);
  return ok ? std::optional<int>(v) : std::nullopt;
}

// A lone "-" stands for an empty list, because fields are split at blanks and an empty one could
// not be written. Empty parts are dropped, so "A,,B" gives A and B.
QStringList Names(const QString& field) {
  if (field == QLatin1String("-")) return {};
  return field.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

}  // namespace

std::optional<TCompactDescription> TCompactDescription::Parse(const QByteArray& text, const QString& name, QString* error) {
  TCompactDescription s;
  int lineNo = 0;
  QString why;
  bool firstGiven = false;
  for (const QByteArray& raw : text.split('\n')) {
    ++lineNo;
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QString key = f.at(0);
    // The count n includes the key itself, hence n - 1 in the message. Every line starts with an
    // empty reason, so the result tells whether this line has enough fields; a break after a
    // failed check leaves the loop over the lines with the reason set.
    auto need = [&](int n) {
      if (f.size() < n) why = QStringLiteral("%1 needs %2 fields").arg(key).arg(n - 1);
      return why.isEmpty();
    };
    if (key == QLatin1String("device")) {
      if (need(2)) s.Device = f.at(1);
    } else if (key == QLatin1String("symbols")) {
      if (!need(2)) break;
      if (f.at(1) == QLatin1String("syc")) {
        s.SymbolSuffix = QStringLiteral(".syc");
      } else if (f.at(1) == QLatin1String("slw")) {
        s.SymbolSuffix = QStringLiteral(".slw");
        s.SymbolsAsEntryDevice = true;
      } else {
        why = QStringLiteral("symbols is syc or slw");
      }
    } else if (key == QLatin1String("identity")) {
      if (!need(2)) break;
      if (f.at(1) == QLatin1String("full"))
        s.Identity = TIdentityItems::Full;
      else if (f.at(1) == QLatin1String("partial"))
        s.Identity = TIdentityItems::Partial;
      else
        why = QStringLiteral("identity is full or partial");
    } else if (key == QLatin1String("page")) {
      if (!need(4)) break;
      TCompactPage p;
      p.Name = f.at(1);
      if (f.at(2) == QLatin1String("process"))
        p.Kind = TCompactPageKind::Process;
      else if (f.at(2) == QLatin1String("params"))
        p.Kind = TCompactPageKind::Params;
      else if (f.at(2) == QLatin1String("stats"))
        p.Kind = TCompactPageKind::Statistics;
      else
        why = QStringLiteral("page kind is process, params or stats");
      const std::optional<int> index = DescriptionNumber(f.at(3));
      // The index in the text must equal the number of pages read so far: the third page line has
      // to say 2. A page's place in the list and its Index therefore agree, which PageAt relies
      // on.
      if (!index || *index != s.Pages.size()) why = QStringLiteral("pages come in index order from 0");
      for (int i = 4; i < f.size() && why.isEmpty(); ++i) {
        if (f.at(i) == QLatin1String("hidden"))
          p.Hidden = true;
        else if (f.at(i) == QLatin1String("first"))
          firstGiven = true, s.FirstPage = p.Name;
        else
          why = QStringLiteral("unknown page flag \"%1\"").arg(f.at(i));
      }
      if (s.Page(p.Name)) why = QStringLiteral("page \"%1\" twice").arg(p.Name);
      if (why.isEmpty()) {
        p.Index = int(s.Pages.size());
        s.Pages << p;
      }
    } else if (key == QLatin1String("params")) {
      if (!need(4)) break;
      s.ParamRange = f.at(1);
      s.ParamBlocks = Names(f.at(2));
      s.ParamLists = Names(f.at(3));
    } else if (key == QLatin1String("savelists")) {
      if (need(2)) s.SaveLists = Names(f.at(1));
    } else if (key == QLatin1String("statistics")) {
      if (!need(4)) break;
      s.StatisticsList = f.at(1);
      s.StatisticsRead = Names(f.at(2));
      s.StatisticsClear = f.at(3);
      // The last two fields come as a pair: four or six fields with the key are accepted, five are
      // refused.
      if (f.size() == 6) {
        s.StatisticsWide = f.at(4);
        s.WideControl = f.at(5);
      } else if (f.size() != 4) {
        why = QStringLiteral("statistics takes LIST READ CLEAR [WIDE CONTROL]");
      }
    } else if (key == QLatin1String("fixed")) {
      if (!need(3)) break;
      const std::optional<int> v = DescriptionNumber(f.at(2));
      // The range is checked before the cast to quint8, which would otherwise turn 256 into 0
      // without a word.
      if (!v || *v < 0 || *v > 255)
        why = QStringLiteral("fixed needs a byte value");
      else
        s.Fixed << TCompactFixed{f.at(1), quint8(*v)};
    } else if (key == QLatin1String("flag")) {
      if (f.size() != 3)
        why = QStringLiteral("flag needs NAME TEXT");
      else
        s.Flags << TCompactFlag{f.at(1), f.at(2)};
    } else if (key == QLatin1String("poll")) {
      if (!need(6)) break;
      // A "-" as period is stored as -1; other negative periods are refused, as is a negative
      // first delay. At least one page is required.
      TCompactPoll p{f.at(1), f.at(2), Names(f.at(3)), -1, 0};
      const std::optional<int> period =
          f.at(4) == QLatin1String("-") ? std::optional<int>(-1) : DescriptionNumber(f.at(4));
      const std::optional<int> pre = DescriptionNumber(f.at(5));
      if (!period || !pre || *pre < 0 || (*period < 0 && *period != -1) || p.Pages.isEmpty())
        why = QStringLiteral("poll needs pages, a period and a first delay");
      else
        p.PeriodMs = *period, p.PreDelayMs = *pre, s.Polls << p;
    } else if (key == QLatin1String("button")) {
      if (!need(3)) break;
      TCompactButton b{f.at(1), f.at(2), QString()};
      for (int i = 3; i < f.size() && why.isEmpty(); ++i) {
        // The prefix has six characters, so "frame=Box" gives Box, and a bare "frame=" is refused
        // as an unknown field.
        if (f.at(i).startsWith(QLatin1String("frame=")) && f.at(i).size() > 6)
          b.Frame = f.at(i).mid(6);
        else
          why = QStringLiteral("unknown button field \"%1\"").arg(f.at(i));
      }
      s.Buttons << b;
    } else if (key == QLatin1String("fileorder")) {
      s.FileOrder << f.mid(1);
    } else if (key == QLatin1String("filewidth")) {
      s.FileWidth << f.mid(1);
    } else if (key == QLatin1String("text")) {
      if (!need(3)) break;
      // Everything after the key, as it stands.
      const QString rest = line.mid(4).trimmed();
      // The value is cut from the raw line, not from the split fields, so runs of blanks inside a
      // text survive. For the line text A.b " x " the rest is A.b " x ", the gap is at 3, and the
      // value without its quotes is x with a blank on either side.
      const int gap = int(rest.indexOf(QRegularExpression(QStringLiteral("\\s"))));
      QString value = rest.mid(gap).trimmed();
      // Quotes keep a text's end blanks; an item list keeps its own quotes.
      if (!f.at(1).endsWith(QLatin1String(".items")) && value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
          value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
      // Escapes are resolved after the quotes are taken off, so an escape cannot be mistaken for
      // an enclosing quote. A later line with the same key replaces the earlier text.
      s.Texts.insert(f.at(1), UnescapeLangText(value));
    } else {
      why = QStringLiteral("unknown entry \"%1\"").arg(key);
    }
    if (!why.isEmpty()) break;
  }
  if (why.isEmpty()) {
    if (s.Device.isEmpty())
      why = QStringLiteral("no device"), lineNo = 0;
    else if (!s.PageOf(TCompactPageKind::Params) || s.ParamRange.isEmpty() || s.ParamLists.isEmpty())
      why = QStringLiteral("no parameter page with its range and lists"), lineNo = 0;
    // Page names are checked only after the last line, so a button or poll may stand before the
    // page it names. The first fault found is kept.
    for (const TCompactButton& b : s.Buttons)
      if (why.isEmpty() && !s.Page(b.Page)) why = QStringLiteral("button %1: no page \"%2\"").arg(b.Name, b.Page), lineNo = 0;
    for (const TCompactPoll& p : s.Polls)
      for (const QString& page : p.Pages)
        if (why.isEmpty() && !s.Page(page))
          why = QStringLiteral("poll %1: no page \"%2\"").arg(p.Name, page), lineNo = 0;
  }
  if (!why.isEmpty()) {
    if (error) *error = QStringLiteral("%1:%2: %3").arg(name).arg(lineNo).arg(why);
    return std::nullopt;
  }
  // Without a savelists entry, or with "-", the parameter lists serve as the save lists.
  if (s.SaveLists.isEmpty()) s.SaveLists = s.ParamLists;
  if (!firstGiven && !s.Pages.isEmpty()) s.FirstPage = s.Pages.first().Name;
  return s;
}

// The pointer leads into Pages: it holds only as long as the description lives and its page list
// is not changed.
const TCompactPage* TCompactDescription::Page(const QString& name) const {
  for (const TCompactPage& p : Pages)
    if (p.Name == name) return &p;
  return nullptr;
}

const TCompactPage* TCompactDescription::PageAt(int index) const {
  return index >= 0 && index < Pages.size() ? &Pages.at(index) : nullptr;
}

// The first page of the kind wins when several have it; null when there is none.
const TCompactPage* TCompactDescription::PageOf(TCompactPageKind kind) const {
  for (const TCompactPage& p : Pages)
    if (p.Kind == kind) return &p;
  return nullptr;
}

// Each flag whose text occurs anywhere in the ident is set, with upper and lower case told apart;
// several can hold at once.
TVariant TCompactDescription::VariantOf(const QString& ident) const {
  TVariant v;
  v.Firmware = FirmwareOf(ident, TFirmwareDigits::Chars3To4);
  for (const TCompactFlag& f : Flags)
    if (ident.contains(f.IdentText)) v.Flags.insert(f.Name);
  return v;
}

// The parameter range always comes first. Optional spans are left out when empty, and a span named
// in several places appears as often as it is named.
QStringList TCompactDescription::SpanNames() const {
  QStringList spans{ParamRange};
  spans << StatisticsRead;
  if (!StatisticsClear.isEmpty()) spans << StatisticsClear;
  if (!StatisticsWide.isEmpty()) spans << StatisticsWide;
  for (const TCompactFixed& f : Fixed) spans << f.Span;
  return spans;
}

// An empty result means that all buttons fit the layout; otherwise it describes the first that
// does not. It is separate from Parse because it needs the form. Buttons without a frame are
// skipped.
QString TCompactDescription::CheckLayout(const TEepromForm& form) const {
  for (const TCompactButton& b : Buttons) {
    if (b.Frame.isEmpty()) continue;
    const TFormFrame* frame = form.Frame(b.Frame);
    if (!frame) return QStringLiteral("button %1: unknown frame \"%2\"").arg(b.Name, b.Frame);
    if (frame->Page != b.Page) return QStringLiteral("button %1: frame \"%2\" is on another page").arg(b.Name, b.Frame);
  }
  return QString();
}

// The table is built on the first call and kept for the life of the program. A file that comes
// back empty leaves an empty table, and it is not tried again. Rows with an empty first text are
// left out, so lookups for them go on to the fallback.
const QHash<QString, QString>& CompactTemplateTexts() {
  static const QHash<QString, QString> texts = [] {
    QHash<QString, QString> out;
    const QByteArray bytes = EepromDataFile(QStringLiteral("compact/texts.txt"));
    if (bytes.isEmpty()) return out;
    const TLangTable table = ParseLangTable(QStringLiteral(":/eeprom/compact/texts.txt"), QString::fromUtf8(bytes));
    for (const TLangRow& row : table.Rows)
      if (!row.Texts[0].isEmpty()) out.insert(row.Key, row.Texts[0]);
    return out;
  }();
  return texts;
}

TCompactTexts::TCompactTexts(const QHash<QString, QString>& own) : m_own(own) {}

// A key found with an empty text counts as found, so a device can blank a shared caption with a
// text of "". With no entry and no fallback the key itself is shown.
QString TCompactTexts::Text(const QString& key, const QString& fallback) const {
  if (const auto it = m_own.constFind(key); it != m_own.constEnd()) return *it;
  const QHash<QString, QString>& shared = CompactTemplateTexts();
  if (const auto it = shared.constFind(key); it != shared.constEnd()) return *it;
  return fallback.isEmpty() ? key : fallback;
}

// True also for a device's own text that is empty, in line with what Text finds.
bool TCompactTexts::Has(const QString& key) const { return m_own.contains(key) || CompactTemplateTexts().contains(key); }
