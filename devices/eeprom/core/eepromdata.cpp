/*
 * Gives access to the compiled-in data files and splits their text into entries. The functions
 * that read or list resources register them first, so callers need no set-up order.
 * ForEachDataEntry touches no resource; it works on bytes the caller already has.
 */
#include "devices/eeprom/core/eepromdata.h"

#include <QDir>
#include <QFile>
#include <algorithm>

// Both resource files of the library: the EEPROM-image windows' and the compact windows'.
static void EnsureEepromResources() {
  // Q_INIT_RESOURCE can't be used inside a namespace, so this helper has to stay at global scope.
  Q_INIT_RESOURCE(eeprom);
  Q_INIT_RESOURCE(compact);
}

QByteArray EepromDataFile(const QString& fileName) {
  EnsureEepromResources();
  QFile f(QStringLiteral(":/eeprom/") + fileName);
  // A file that can't be opened and an empty one look the same to the caller.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QStringList EepromLangTableFiles() {
  EnsureEepromResources();
  QStringList files;
  const QDir dir(QStringLiteral(":/lang/eeprom"));
  for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
    files << dir.filePath(name);
  return files;
}

QStringList EepromFormNamesIn(const QString& folder, const QStringList& extensions) {
  EnsureEepromResources();
  QStringList forms;
  const QDir dir(folder.isEmpty() ? QStringLiteral(":/eeprom") : QStringLiteral(":/eeprom/") + folder);
  for (const QString& name : dir.entryList({QStringLiteral("*.bind")}, QDir::Files, QDir::Name)) {
    // Five characters are the length of ".bind". With no extensions given, all_of is true and each
    // ".bind" file counts as a form.
    const QString form = name.chopped(5);
    if (std::all_of(extensions.begin(), extensions.end(),
                    [&](const QString& extension) { return dir.exists(form + extension); }))
      forms << form;
  }
  return forms;
}

QStringList EepromFormNames() { return EepromFormNamesIn(QString(), {QStringLiteral(".layout")}); }

bool ForEachDataEntry(const QByteArray& text, const QString& name, QString* error,
                      const std::function<QString(const QStringList& fields, int line)>& entry) {
  int lineNo = 0;
  for (const QByteArray& raw : text.split('\n')) {
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // file.
    ++lineNo;
    // Trimming also takes off the '\r' of a CRLF line end.
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QString why = entry(line.split(QLatin1Char(' '), Qt::SkipEmptyParts), lineNo);
    if (!why.isEmpty()) {
      if (error) *error = QStringLiteral("%1:%2: %3").arg(name).arg(lineNo).arg(why);
      return false;
    }
  }
  return true;
}
