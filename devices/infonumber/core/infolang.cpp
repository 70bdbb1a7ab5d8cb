/*
 * Reads a model's language table on first use, keeps it for the rest of the run and answers text
 * lookups from it, falling back to German.
 */
#include "devices/infonumber/core/infolang.h"

#include <map>

#include "core/paramlines.h"

const TLangTable& InfoLangTable(TInfoModel model) {
  static std::map<int, TLangTable> tables;
  const int i = int(model);
  if (!tables.contains(i)) {
    // The entry is made before reading, so a failed read is kept as well and not tried again.
    // std::map keeps returned references valid when further tables are added.
    tables[i];
    const QString name = QStringLiteral("lang/%1.txt").arg(InfoModelFormName(model));
    QString content, error;
    if (ReadInfoData(name, &content, &error)) {
      tables[i] = ParseLangTable(name, content);
      AddLangTable(tables[i]);
    } else {
      tables[i].Name = name;
      tables[i].Errors << error;
    }
  }
  return tables[i];
}

QString InfoText(const TLangTable& table, const QString& key, int language) {
  const TLangRow* row = table.Find(key);
  if (!row) return QString();
  if (language >= 0 && language < LanguageCount && !row->Texts[language].isEmpty()) return row->Texts[language];
  return row->Texts[LangGerman];
}

QStringList InfoItems(const TLangTable& table, const QString& key, int language, bool quoted) {
  const QString text = InfoText(table, key, language);
  if (text.isEmpty()) return {};
  return quoted ? ItemListToStrings(text) : text.split(QLatin1Char('\n'));
}
