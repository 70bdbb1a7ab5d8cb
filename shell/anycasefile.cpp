#include "shell/anycasefile.h"

#include <QDir>
#include <QFileInfo>

QString FindFileAnyCase(const QString& dir, const QString& name) {
  const QDir folder(dir);
  const QString exact = folder.filePath(name);
  if (QFileInfo(exact).isFile()) return exact;
  const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& entry : names) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder.filePath(entry);
  }
  return QString();
}
