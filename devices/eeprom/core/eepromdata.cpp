#include "devices/eeprom/core/eepromdata.h"

#include <QFile>

static void EnsureEepromResources() { Q_INIT_RESOURCE(eeprom); }

QByteArray EepromDataFile(const QString& fileName) {
  EnsureEepromResources();
  QFile f(QStringLiteral(":/eeprom/") + fileName);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}
