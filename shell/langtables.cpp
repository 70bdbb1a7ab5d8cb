#include "shell/langtables.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "core/regularfile.h"

static void InitLangTableResource() { Q_INIT_RESOURCE(langtables); }

namespace {
constexpr QChar Tab = QLatin1Char('\t');
}

const TLangRow* TLangTable::Find(const QString& key) const {
  for (const TLangRow& row : Rows)
    if (row.Key == key) return &row;
  return nullptr;
}

QStringList TLangTable::Keys() const {
  QStringList keys;
  keys.reserve(Rows.size());
  for (const TLangRow& row : Rows) keys << row.Key;
  return keys;
}

QString UnescapeLangText(const QString& text) {
  if (!text.contains(QLatin1Char('\\'))) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    const QChar next = text.at(i + 1);
    if (next == QLatin1Char('n'))
      out += QLatin1Char('\n');
    else if (next == QLatin1Char('r'))
      out += QLatin1Char('\r');
    else if (next == QLatin1Char('t'))
      out += Tab;
    else if (next == QLatin1Char('\\'))
      out += QLatin1Char('\\');
    else {
      out += c;
      continue;  // not an escape: the next character is taken as it is
    }
    ++i;
  }
  return out;
}

QString EscapeLangText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char('\\'))
      out += QLatin1String("\\\\");
    else if (c == QLatin1Char('\n'))
      out += QLatin1String("\\n");
    else if (c == QLatin1Char('\r'))
      out += QLatin1String("\\r");
    else if (c == Tab)
      out += QLatin1String("\\t");
    else
      out += c;
  }
  return out;
}

TLangTable ParseLangTable(const QString& name, const QString& content) {
  TLangTable table;
  table.Name = name;
  QSet<QString> seen;
  const QStringList lines = content.split(QLatin1Char('\n'));
  for (qsizetype n = 0; n < lines.size(); ++n) {
    QString line = lines.at(n);
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const int lineNo = int(n + 1);
    const auto fail = [&](const QString& why) {
      table.Errors << QStringLiteral("%1:%2: %3").arg(name).arg(lineNo).arg(why);
    };
    const QStringList parts = line.split(Tab);
    const QString key = parts.first().trimmed();
    if (key.isEmpty()) {
      fail(QStringLiteral("no key"));
      continue;
    }
    if (parts.size() - 1 > LanguageCount) {
      fail(QStringLiteral("more than %1 texts").arg(int(LanguageCount)));
      continue;
    }
    if (seen.contains(key)) {
      fail(QStringLiteral("key %1 given twice").arg(key));
      continue;
    }
    seen.insert(key);
    TLangRow row;
    row.Key = key;
    row.Line = lineNo;
    for (qsizetype i = 1; i < parts.size(); ++i) row.Texts[i - 1] = UnescapeLangText(parts.at(i));
    table.Rows << row;
  }
  return table;
}

bool ReadLangTable(const QString& fileName, TLangTable& table) {
  QByteArray bytes;
  if (!ReadRegularFile(fileName, bytes)) return false;
  table = ParseLangTable(QFileInfo(fileName).fileName(), QString::fromUtf8(bytes));
  return true;
}

void AddLangTable(const TLangTable& table) {
  TLangTexts& texts = TLangTexts::Instance();
  for (const TLangRow& row : table.Rows)
    for (int language = 0; language < LanguageCount; ++language)
      if (!row.Texts[language].isEmpty()) texts.AddText(language, row.Key, row.Texts[language]);
}

QStringList LangTableFiles() {
  InitLangTableResource();
  QStringList files;
  const QDir dir(QStringLiteral(":/lang"));
  for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
    files << dir.filePath(name);
  return files;
}

void LoadLangTables() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  for (const QString& fileName : LangTableFiles()) {
    TLangTable table;
    if (ReadLangTable(fileName, table)) AddLangTable(table);
  }
}
