#pragma once
// Lines of the parameter files and the report of the EEPROM-image windows,
// and the decoding of the statistics page's ident number.

#include <QString>
#include <QtGlobal>

// Parameter lines use LabelValueLine of core/paramlines.h.
// A statistics line: the value cut or filled with blanks to 8 characters, " x ", the label.
QString StatisticsLine(const QString& value, const QString& label);

// The ident and parameter-set numbers as the statistics page shows them.
struct TDecodedIdent {
  qint64 Ident = 0;
  QString ParameterSet;
};
// ParaNr with bit 15 set: ident = IdNr + (ParaNr - 32768) * 100000, set "--";
// otherwise ident = IdNr + 84600000, set ParaNr as five digits. 64-bit, so no
// remainder overflows.
TDecodedIdent DecodeIdentNumber(qint64 idNr, qint64 paraNr);
