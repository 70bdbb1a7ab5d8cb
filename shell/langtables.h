#pragma once
// The windows' text tables as data: one table per window, compiled in under
// ":/lang/". A table line holds a key and then the texts of languages 1 to 8
// (German, English, US English, French, Spanish, Italian, Czech, Japanese),
// separated by tabs; trailing empty columns may be left out. An empty text is
// not added, so the lookup shows the German one in its place. Lines starting
// with "#" and empty lines are skipped. In a text, "\n" stands for a line
// break, "\r" for a carriage return, "\t" for a tab and "\\" for a backslash.

#include <QList>
#include <QString>
#include <QStringList>

#include "core/langtexts.h"

struct TLangRow {
  QString Key;
  QString Texts[LanguageCount];  // index = language number - 1; empty: none
  int Line = 0;                  // line number in the table, from 1
};

struct TLangTable {
  QString Name;
  QList<TLangRow> Rows;
  // One entry per line that could not be taken (too many columns, no key,
  // a key given twice), as "name:line: why".
  QStringList Errors;

  const TLangRow* Find(const QString& key) const;
  QStringList Keys() const;
};

// "\n", "\r", "\t" and "\\" resolved; any other backslash stays as it is.
QString UnescapeLangText(const QString& text);
// The reverse, for writing a text into a table.
QString EscapeLangText(const QString& text);

TLangTable ParseLangTable(const QString& name, const QString& content);
// Reads a table file (UTF-8). False when it cannot be opened.
bool ReadLangTable(const QString& fileName, TLangTable& table);

// Adds the non-empty texts of the table to the program's text lookup.
void AddLangTable(const TLangTable& table);

// The resource names of every table compiled in, sorted.
QStringList LangTableFiles();
// Reads every compiled-in table and adds it to the text lookup; the second and
// later calls do nothing. Windows call it before they first look a text up.
void LoadLangTables();
