#include "devices/eeprom/core/eepromfiles.h"

QString StatisticsLine(const QString& value, const QString& label) {
  // The value as the edit shows it, cut or filled with blanks to exactly 8 characters.
  return value.leftJustified(8, QLatin1Char(' '), true) + QStringLiteral(" x ") + label;
}

TDecodedIdent DecodeIdentNumber(qint64 idNr, qint64 paraNr) {
  TDecodedIdent d;
  if (paraNr & 0x8000) {
    d.Ident = idNr + (paraNr - 32768) * 100000;
    d.ParameterSet = QStringLiteral("--");
  } else {
    d.Ident = idNr + 84600000;
    d.ParameterSet = QString::number(paraNr + 100000).mid(1);
  }
  return d;
}
