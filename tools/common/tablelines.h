#pragma once
// The tools' small data tables: one row a line, "#" comments and blank lines
// skipped, the first refused line named as "<file>:<line>: <why>".

#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>

// Hands every data line (without its line end) to take, which answers why the
// line is refused or an empty text. False, with error set, when the file cannot
// be read or a line is refused.
inline bool ForEachTableLine(const QString& fileName, QString* error,
                             const std::function<QString(const QString&)>& take) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = fileName + QStringLiteral(": ") + file.errorString();
    return false;
  }
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
    const QString why = take(line);
    if (!why.isEmpty()) {
      if (error) *error = QStringLiteral("%1:%2: %3").arg(fileName).arg(i + 1).arg(why);
      return false;
    }
  }
  return true;
}
