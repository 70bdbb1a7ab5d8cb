#pragma once
// The RAdi2 items a simulated device took, in the short text the EEPROM window tests compare against.
#include <QString>
#include <QStringList>

#include "sim/simulator.h"

// "C239" / "W76=12" / "S0=0" / "D97": the item's memory letter and full address, a write with its value.
inline QStringList Radi2Wire(const Simulator& sim) {
  QStringList out;
  for (const SimRadi2Item& it : sim.Radi2Items()) {
    QString s = QStringLiteral("%1%2").arg(QChar(it.Memory)).arg(it.FullAddress);
    if (it.Write) s += QStringLiteral("=%1").arg(it.Value);
    out << s;
  }
  return out;
}
