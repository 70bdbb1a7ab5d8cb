/*
 * Turns the channel names kept in DL.INI into display texts and looks up the logger's own texts by
 * key. The key index and the loaded text tables are each built once, on first use, and stay for
 * the life of the program. TranslateLegend ties both together: it finds the table's spelling of a
 * key, then asks for that key's text.
 */
#include "logger/legends.h"

#include <QHash>

#include "core/langtexts.h"
#include "logger/loggerwindows.h"
#include "shell/langtables.h"

using namespace Qt::StringLiterals;

namespace {

struct TLegendIndex {
  QStringList Keys;                 // as spelled in the table, without "str"
  QHash<QString, QString> ByLower;  // lower-case key -> spelling
};

const TLegendIndex& Index() {
  static const TLegendIndex index = [] {
    TLegendIndex built;
    const QString prefix = QString::fromLatin1(DataSelectTextPrefix) + u"strc"_s;
    for (const QString& fileName : LoggerLangTableFiles()) {
      if (!fileName.endsWith(u"/dataselect.txt"_s)) continue;
      TLangTable table;
      if (!ReadLangTable(fileName, table)) continue;
      for (const TLangRow& row : table.Rows) {
        if (!row.Key.startsWith(prefix)) continue;
        // The prefix is 18 characters long and its last one is the "c", so cutting at 17 keeps it:
        // "frmDataSelect.strcFlammenstrom" gives "cFlammenstrom".
        const QString key = row.Key.mid(prefix.size() - 1);  // "c<Name>"
        built.Keys << key;
        built.ByLower.insert(key.toLower(), key);
      }
    }
    return built;
  }();
  return index;
}

}  // namespace

void LoadLoggerTexts() {
  static const bool loaded = [] {
    for (const QString& fileName : LoggerLangTableFiles()) {
      TLangTable table;
      if (ReadLangTable(fileName, table)) AddLangTable(table);
    }
    return true;
  }();
  Q_UNUSED(loaded);
}

QString DataSelectText(const QString& key, const QString& fallback) {
  LoadLoggerTexts();
  return LangText(QString::fromLatin1(DataSelectTextPrefix) + key, fallback);
}

QString DataLoggerText(const QString& key, const QString& fallback) {
  LoadLoggerTexts();
  return LangText(u"frmDataLogger."_s + key, fallback);
}

QStringList DataLoggerTextInEveryLanguage(const QString& key, const QString& fallback) {
  LoadLoggerTexts();
  QStringList texts;
  for (int language = 0; language < LanguageCount; ++language)
    texts << TLangTexts::Instance().TextIn(language, u"frmDataLogger."_s + key);
  texts << fallback;
  // An empty text equals a null QString here, so an empty fallback is dropped as well.
  texts.removeAll(QString());
  texts.removeDuplicates();
  return texts;
}

const QStringList& LegendKeys() { return Index().Keys; }

QString FindLegendKey(const QString& text) { return Index().ByLower.value(text.toLower()); }

QString TranslateLegend(const QString& text) {
  if (text.isEmpty()) return text;
  QString rest = text;
  const bool plus = rest.endsWith(u'+');
  if (plus) rest.chop(1);
  QString suffix;
  const qsizetype at = rest.indexOf(u"#$"_s);
  if (at >= 0) {
    // "cFlammenstrom#$ab+" loses its "+" first, then "#$ab", so that the bare key can be found;
    // both are put back behind the translated text in that order.
    suffix = rest.mid(at, 4);
    rest.remove(at, 4);
  }
  const QString key = FindLegendKey(rest);
  if (!key.isEmpty()) rest = DataSelectText(u"str"_s + key, rest);
  return rest + suffix + (plus ? u"+"_s : QString());
}
