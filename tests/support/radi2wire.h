#pragma once
// The RAdi2 items a simulated device took, in the short text the EEPROM window tests compare against.
#include <QString>
#include <QStringList>

#include "sim/simulator.h"

// "C239" / "W76=12" / "S0=0" / "D97": the item's memory letter and full address, a write with its value.
inline QStringList Radi2Wire(const QList<SimRadi2Item>& items) {
  QStringList out;
  for (const SimRadi2Item& it : items) {
    QString s = QStringLiteral("%1%2").arg(QChar(it.Memory)).arg(it.FullAddress);
    if (it.Write) s += QStringLiteral("=%1").arg(it.Value);
    out << s;
  }
  return out;
}
inline QStringList Radi2Wire(const Simulator& sim) { return Radi2Wire(sim.Radi2Items()); }

// The handshake trouble the device met, for a failure message: empty when there was none.
inline QString Radi2TroubleText(const SimRadi2Trouble& t) {
  if (t.Clean()) return {};
  return QStringLiteral("bytes into the answer: %1; NAK: %2; abandoned: %3")
      .arg(QString::fromLatin1(t.WhileAnswering.toHex(' ')), Radi2Wire(t.Naks).join(u' '),
           Radi2Wire(t.Abandoned).join(u' '));
}
