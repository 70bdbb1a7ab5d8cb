#pragma once
// The controller-variables dialog's and the SPI test window's tests share
// this: the real main window on RAdi2 over a pseudo-terminal, the laboratory
// device (editor-lab or a variant) scanned, its symbol file in the working
// directory, and the two windows opened from their menu items.

#include <QMdiSubWindow>
#include <QTest>
#include <optional>

#include "sim/eepromdevice.h"
#include "sim/radi2memory.h"
#include "tests/shell/mainformrig.h"
#include "tests/support/radi2wire.h"
#include "tests/support/scriptedprompts.h"
#include "tests/tools/editorlabrig.h"
#include "tests/tools/toolwindowrig.h"

struct TVarsLabRig {
  static inline int WaitMs = 30000;

  TMainFormRig Rig;
  ScriptedPrompts Prompts;
  TMainForm* Form = nullptr;
  std::optional<SimEepromProfile> Profile;
  QString Ident;

  // The device scanned and its symbol file "<ident>.syc" in the working directory.
  bool Start(const QString& profile = QStringLiteral("editor-lab")) {
    Rig.SimIdleResetMs = TEditorLabRig::HandshakeQuietMs;  // no item lost to a loaded machine
    if (!Rig.StartSim(SimDeviceKind::Radi2, false, profile)) return false;
    QString error;
    Profile = SimEepromProfile::Named(profile, &error);
    if (!Profile || WriteEepromSymbolFile(Rig.Dir(), *Profile).isEmpty()) return false;
    Rig.WriteIni("Protocol=SCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n", QByteArray(), 1);
    Form = &Rig.Start();
    Rig.TicksToStatus();
    if (!WaitUntil([] { return DeviceTable().DeviceCount() == 1 && !DeviceTable().ScanActive; }, 20000)) return false;
    Ident = DeviceTable().Entry(1)->Ident;
    return true;
  }
  Simulator& Sim() { return *Rig.Sim; }
  SimRadi2Memory& Memory() { return Rig.Sim->Radi2Memory(); }
  QStringList Wire() const { return Radi2Wire(*Rig.Sim); }

  // The window of a menu item (null when none is open afterwards).
  template <typename T>
  T* Open(const QString& formName) {
    return OpenToolFromMenu<T>(*Form, formName);
  }
};
