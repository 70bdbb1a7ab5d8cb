#pragma once
// The data files of the EEPROM-image windows, compiled in as resources:
// ":/eeprom/<form>.bind" and ":/eeprom/<form>.layout".

#include <QByteArray>
#include <QString>

// Registers the resources (idempotent) and answers a file's bytes; empty when
// there is none.
QByteArray EepromDataFile(const QString& fileName);
