#include "logger/loggerwindows.h"

#include <QDir>

#include "logger/datalogger.h"
#include "logger/flamemonitor.h"
#include "shell/langtables.h"
#include "shell/windowregistry.h"

static void InitLoggerResources() { Q_INIT_RESOURCE(loggerlang); }

QStringList LoggerLangTableFiles() {
  InitLoggerResources();
  QStringList files;
  const QDir dir(QStringLiteral(":/lang/logger"));
  for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
    files << dir.filePath(name);
  return files;
}

void RegisterLoggerWindows(TWindowRegistry& registry) {
  // The program-wide tables load once; this library's come in here.
  for (const QString& fileName : LoggerLangTableFiles()) {
    TLangTable table;
    if (ReadLangTable(fileName, table)) AddLangTable(table);
  }
  registry.Register(QStringLiteral("frmFlameMonitor"),
                    [](const TWindowContext&) { return new TfrmFlameMonitor; });
  RegisterDataLogger(registry);
}
