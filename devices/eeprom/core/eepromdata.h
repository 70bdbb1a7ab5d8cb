#pragma once
// The data files of the EEPROM-image windows, compiled in as resources:
// ":/eeprom/<form>.bind", ":/eeprom/<form>.layout" and the language tables
// ":/lang/eeprom/<form>.txt", and the one line reader their loaders share.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// Registers the resources (idempotent) and answers a file's bytes; empty when
// there is none.
QByteArray EepromDataFile(const QString& fileName);
// The language tables of the EEPROM-image windows (resource names).
QStringList EepromLangTableFiles();
// The form names that have both data files, sorted.
QStringList EepromFormNames();
// The form names in ":/eeprom/<folder>" (folder empty: ":/eeprom") that have
// a ".bind" file and one with every further extension, sorted.
QStringList EepromFormNamesIn(const QString& folder, const QStringList& extensions);

// Reads a data file entry by entry: one entry per line, blank lines and lines
// starting with '#' skipped, fields split at blanks. entry answers an empty
// text to go on, or why the line is refused; the first refusal stops the read
// with "name:line: why" in *error and false.
bool ForEachDataEntry(const QByteArray& text, const QString& name, QString* error,
                      const std::function<QString(const QStringList& fields, int line)>& entry);
