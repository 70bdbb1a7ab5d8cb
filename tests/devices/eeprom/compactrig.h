#pragma once
// The compact template's test window as the program opens it: the simulator
// plays the template's own device (compact/ukn110-template.txt, scanned as
// "UKN 110IM -Fw03") over a pseudo-terminal, its symbol file lies in the
// working directory, the real scan enters it and the dispatch opens the
// compact window registered for "frmUKN110" with the test's own layout,
// bindings and spec (compact/frmUKN110.*).

#include <QFile>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <memory>

#include "devices/eeprom/compact/compactcore.h"
#include "devices/eeprom/ui/compactwindow.h"
#include "sim/eepromdevice.h"
#include "tests/support/devicewindowrig.h"

namespace compacttest {

inline QString DataPath(const QString& name) { return QStringLiteral(VARNIK_COMPACT_DATA "/") + name; }

inline QByteArray DataFile(const QString& name) {
  QFile f(DataPath(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline TCompactKind Kind() {
  TCompactKind kind;
  kind.FormName = QStringLiteral("frmUKN110");
  kind.Layout = DataFile(QStringLiteral("frmUKN110.layout"));
  kind.Bindings = DataFile(QStringLiteral("frmUKN110.bind"));
  kind.Spec = DataFile(QStringLiteral("frmUKN110.txt"));
  return kind;
}

inline QString ProfilePath() { return DataPath(QStringLiteral("ukn110-template.txt")); }

// The rig with the device's symbol file in the working directory, started
// (withSymbols false: none there). The test's window is registered.
inline std::unique_ptr<DeviceWindowRig> StartedRig(const TCompactKind& kind = Kind(), bool withSymbols = true,
                                                   int baud = 19200) {
  TRigProfile profile;
  profile.Device = TRigDevice::Radi2;
  profile.EepromDevice = ProfilePath();
  profile.Baud = baud;
  auto rig = std::make_unique<DeviceWindowRig>(profile);
  QString error;
  const std::optional<SimEepromProfile> p = SimEepromProfile::Named(profile.EepromDevice, &error);
  if (!p || (withSymbols && WriteEepromSymbolFile(rig->WorkDirectory(), *p).isEmpty()) || !rig->Start(&error)) {
    qWarning("%s", qPrintable(error));
    return nullptr;
  }
  RegisterCompactWindow(rig->Registry, kind);
  return rig;
}

inline TCompactWindow* WindowOf(QMdiSubWindow* sub) {
  return sub ? qobject_cast<TCompactWindow*>(sub->widget()) : nullptr;
}

// The items the device took, as "C239" / "W66=30" / "S0=0".
inline QStringList Wire(const Simulator& sim) {
  QStringList out;
  for (const SimRadi2Item& it : sim.Radi2Items()) {
    QString s = QStringLiteral("%1%2").arg(QChar(it.Memory)).arg(it.FullAddress);
    if (it.Write) s += QStringLiteral("=%1").arg(it.Value);
    out << s;
  }
  return out;
}

}  // namespace compacttest
