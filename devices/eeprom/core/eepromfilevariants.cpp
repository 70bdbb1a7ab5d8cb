#include "devices/eeprom/core/eepromfilevariants.h"

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "devices/eeprom/core/eepromfiles.h"
#include "devices/eeprom/core/eepromheaders.h"

namespace {

// Shared by the writer and the load check; changing it would make statistics files already saved
// fail the header check.
const QString StatisticHeader = QStringLiteral("Statistic Data");

// Line 1 by a header policy; "name:1: refusal" when it refuses.
std::optional<QString> CheckHeaderOf(THeaderPolicy policy, const QStringList& lines, const QString& name,
                                     const THeaderFacts& facts, const QString& wrongFormat,
                                     const QString& differentDevice) {
  THeaderMessages messages;
  messages.WrongFormat = wrongFormat;
  messages.DifferentDevice = differentDevice;
  // value(0) gives an empty string for a file without lines, so the policy still gets a line to
  // judge.
  const THeaderCheck header = CheckHeader(policy, lines.value(0), facts, messages);
  if (header.Refusal) return FileLineError(name, 0, *header.Refusal);
  return std::nullopt;
}

// The rows of a statistics page: its shown edits.
bool IsStatisticsRow(const TFormControl& c) { return HasFileRow(c) && c.Kind == TFormKind::Edit; }

}  // namespace

TParamFileTexts ParamFileTextsIn(int language, const QString& formName,
                                 std::function<QStringList(const TFormControl& control)> currentItems) {
  TParamFileTexts t;
  // The lambdas capture by value, so the returned texts stay usable after the arguments are gone.
  t.Caption = [language](const QString& key) { return TLangTexts::Instance().TextIn(language, key); };
  t.Items = [language, formName, currentItems](const TFormControl& c) {
    const QStringList items = ItemListToStrings(
        TLangTexts::Instance().TextIn(language, formName + QLatin1Char('.') + c.Name + QStringLiteral(".items")));
    // Without a currentItems function a list of the wrong length is returned as it is, so the
    // caller may get fewer or more items than the control has.
    if (items.size() == c.Items || !currentItems) return items;
    return currentItems(c);
  };
  t.OtherItems = [formName](const TFormControl& c) { return FormItemsInLanguages(formName, c); };
  return t;
}

QList<QStringList> FormItemsInLanguages(const QString& formName, const TFormControl& c) {
  QList<QStringList> lists;
  const QString key = formName + QLatin1Char('.') + c.Name + QStringLiteral(".items");
  for (int language = 0; language < LanguageCount; ++language) {
    const QStringList items = ItemListToStrings(NormalizeItemList(TLangTexts::Instance().TextIn(language, key), c.Items));
    // A control with no item count of its own (0 or less) accepts any list that isn't empty;
    // otherwise the sizes must match, so that an item's position means the same in each language.
    if (!items.isEmpty() && (c.Items <= 0 || items.size() == c.Items)) lists << items;
  }
  return lists;
}

std::optional<TSectionFit> FindOneSection(const TEepromForm& form, const QStringList& lines,
                                          const QStringList& pages, const QList<TParamFileTexts>& languages) {
  // The third line, or an empty string in a shorter file, which the check below turns into
  // nullopt.
  const QString line = lines.value(2);
  auto fits = [&](const QString& key, int language) {
    const QString caption = languages.at(language).Caption(key);
    // An empty caption has to be ruled out first, since contains() is true for an empty text and
    // the first page would always fit.
    return !caption.isEmpty() && line.contains(caption);
  };
  // Must come before the first use of fits, which reads languages.at(0).
  if (languages.isEmpty() || line.isEmpty()) return std::nullopt;
  // Captions are matched as parts of the line and the first hit wins, so if one page's caption is
  // contained in another's, the order of pages decides.
  for (const QString& page : pages)
    if (fits(form.PageCaptionKey(page), 0)) return TSectionFit{page, 0};
  // Each page in every language, then its other captions in every language,
  // before the next page: a burner file captioned with the pilot-burner
  // text is still the burner's.
  for (const QString& page : pages)
    for (const QString& key : QStringList{form.PageCaptionKey(page)} + form.PageAltCaptionKeys(page))
      for (int n = 1; n < languages.size(); ++n)
        if (fits(key, n)) return TSectionFit{page, n};
  return std::nullopt;
}

std::optional<QString> CheckFileHeader(const QStringList& lines, const QString& name,
                                       const QList<THeaderRule>& rules) {
  const QString first = lines.value(0);
  // An empty first line fails at the first rule whose text isn't empty; with no rules any file
  // passes.
  for (const auto& [text, refusal] : rules)
    if (!first.contains(text)) return FileLineError(name, 0, refusal);
  return std::nullopt;
}

QStringList SinglePageFileLines(const TEepromForm& form, const QString& page, const QString& windowCaption,
                                const TParamFileTexts& t) {
  // The widest caption of the page's rows.
  int width = 0;
  for (const TFormControl& c : form.Controls())
    if (c.Page == page && HasFileRow(c)) width = qMax(width, int(t.Caption(c.CaptionKey).trimmed().size()));
  // The caption line and the empty one put the first row at index 2, where LoadSinglePageRows
  // starts reading.
  QStringList lines{t.Caption(form.PageCaptionKey(page)) + QLatin1Char(' ') + windowCaption, QString()};
  lines << ParamSectionRows(form, page, width, t);
  return lines;
}

std::optional<QString> LoadSinglePageFile(TEepromForm& form, const QStringList& lines, const QString& name,
                                          const QString& page, const QString& windowCaption,
                                          const TParamFileTexts& t, const QString& wrongFormat,
                                          const QString& differentDevice) {
  THeaderFacts facts;
  facts.Caption = windowCaption;
  facts.KindText = t.Caption(form.PageCaptionKey(page));
  // Checked before any row, so a file of another kind is refused with the header's message and not
  // with an error about some row.
  if (auto refused = CheckHeaderOf(THeaderPolicy::Captions, lines, name, facts, wrongFormat, differentDevice))
    return refused;
  return LoadSinglePageRows(form, lines, name, page, t);
}

std::optional<QString> LoadSinglePageRows(TEepromForm& form, const QStringList& lines, const QString& name,
                                          const QString& page, const TParamFileTexts& t) {
  QList<TParamRowValue> rows;
  int i = 2;  // line 2 is passed over
  // Rows are only gathered here; the form changes in ApplyParamRows, after the whole page has
  // parsed.
  if (auto refused = ParsePageRows(form, page, lines, i, name, t, rows)) return refused;
  ApplyParamRows(form, rows);
  return std::nullopt;
}

std::optional<QString> LoadKeyedRows(TEepromForm& form, const QStringList& lines, int first, const QString& name,
                                     const QList<TKeyedRow>& keys, const TParamFileTexts& t) {
  QList<TParamRowValue> rows;
  // A negative start is raised to 0, because at() must not get an index below it.
  for (int i = qMax(first, 0); i < lines.size(); ++i) {
    const QString& line = lines.at(i);
    // The first key found anywhere in the line wins, so the order of keys matters: with "P1"
    // listed before "P10", a line holding "P10" would go to the control of "P1".
    for (const TKeyedRow& key : keys) {
      if (!line.contains(key.Key)) continue;
      const TFormControl* c = form.Control(key.Control);
      // A key naming a control the form lacks refuses the file, but only when a line holds that
      // key.
      if (!c) return FileLineError(name, i, QStringLiteral("no control %1 for %2").arg(key.Control, key.Key));
      // The line of a hidden control isn't parsed at all, so bad text in it can't refuse the file.
      if (c->Visible) {
        QString why;
        const std::optional<TParamRowValue> row = ParseParamRow(*c, line, t, &why);
        if (!row) return FileLineError(name, i, why);
        rows << *row;
      }
      // Leaves the key loop for hidden controls too; otherwise a later key could claim the same
      // line.
      break;
    }
  }
  ApplyParamRows(form, rows);
  return std::nullopt;
}

QStringList StatisticsFileLines(const TEepromForm& form, const QString& page, const QString& typeText,
                                const QString& dateTime, const TParamFileTexts& t) {
  // Same shape as the single-page file: header, empty line, rows from index 2 on, which is where
  // LoadStatisticsRows begins.
  QStringList lines{StatisticHeader + QLatin1Char(' ') + typeText + QLatin1Char(' ') + dateTime, QString()};
  for (const TFormControl& c : form.Controls())
    if (c.Page == page && IsStatisticsRow(c)) lines << StatisticsLine(c.Text, t.Caption(c.CaptionKey).trimmed());
  return lines;
}

std::optional<QString> LoadStatisticsFile(TEepromForm& form, const QStringList& lines, const QString& name,
                                          const QString& page, const QString& typeText,
                                          const QString& wrongFormat, const QString& differentDevice) {
  THeaderFacts facts;
  facts.Caption = typeText;
  facts.KindText = StatisticHeader;
  if (auto refused = CheckHeaderOf(THeaderPolicy::Captions, lines, name, facts, wrongFormat, differentDevice))
    return refused;
  return LoadStatisticsRows(form, lines, name, page);
}

QString StatisticsFileHeader() { return StatisticHeader; }

// Pairs rows and lines by position: the first statistics row of the page takes index 2, the next
// index 3, and so on. The label behind " x " is not compared, so a changed order of controls would
// put values into the wrong rows. Lines after the last row are ignored.
std::optional<QString> LoadStatisticsRows(TEepromForm& form, const QStringList& lines, const QString& name,
                                          const QString& page) {
  QList<std::pair<QString, QString>> values;  // control, text
  int i = 2;
  for (const TFormControl& c : form.Controls()) {
    if (c.Page != page || !IsStatisticsRow(c)) continue;
    // The error names the line before the missing one: with five lines, i is 5 and index 4, the
    // fifth line, is reported.
    if (i >= lines.size())
      return FileLineError(name, i - 1, QStringLiteral("the file ends before the row of %1").arg(c.Name));
    // StatisticsLine fills the value to 8 characters, so "123" is normally found with " x " at
    // index 8 and comes back with its five trailing blanks.
    const int x = int(lines.at(i).indexOf(QLatin1String(" x ")));
    if (x < 0) return FileLineError(name, i, QStringLiteral("no \" x \""));
    values.append({c.Name, lines.at(i).left(x)});
    // Moves on for disabled controls as well, since they have a line of their own; skipping it
    // would shift the values of all later rows.
    ++i;
  }
  // Runs only after each row has been read, so an error above leaves the form unchanged. Disabled
  // controls are sorted out here, not while reading.
  for (const auto& [control, text] : values)
    if (const TFormControl* c = form.Control(control); c && c->Enabled) form.SetText(control, text);
  return std::nullopt;
}
