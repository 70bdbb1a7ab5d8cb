#pragma once
// The test-bench and activation windows' tests share this: the real main
// window on a simulated RAdi2 burner control (a profile of sim/data/eeprom)
// over a pseudo-terminal, scanned; the tool window opened from its menu
// item; the device's memory and the requests it saw.

#include <QDir>
#include <QMdiSubWindow>
#include <QTest>

#include "sim/eepromdevice.h"
#include "sim/radi2memory.h"
#include "tests/support/radi2wire.h"
#include "tests/tools/toolwindowrig.h"

struct TScannedToolRig {
  static inline int ScanWaitMs = 20000;

  TMainFormRig Rig;
  ScriptedPrompts Prompts;
  TMainForm* Form = nullptr;

  bool Start(const QString& profileName) {
    if (!Rig.StartSim(SimDeviceKind::Radi2, false, profileName)) return false;
    QString error;
    const auto profile = SimEepromProfile::Named(profileName, &error);
    if (!profile || WriteEepromSymbolFile(Rig.Dir(), *profile).isEmpty()) {
      qWarning("%s", qPrintable(error));
      return false;
    }
    Rig.WriteIni("Protocol=SCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n", QByteArray(), 1);
    Form = &Rig.Start();
    Rig.TicksToStatus();
    return WaitUntil([] { return DeviceTable().DeviceCount() == 1 && !DeviceTable().ScanActive; }, ScanWaitMs);
  }
  template <typename T>
  T* Open(const QString& formName) {
    QAction* item = Form->Item(QStringLiteral("mnuTool_") + formName);
    if (!item) return nullptr;
    item->trigger();
    const QList<QMdiSubWindow*> frames = ToolFrames(*Form, formName);
    return frames.isEmpty() ? nullptr : qobject_cast<T*>(frames.constFirst()->widget());
  }
  void Close(const QString& formName) {
    for (QMdiSubWindow* frame : ToolFrames(*Form, formName)) frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  SimRadi2Memory& Memory() { return Rig.Sim->Radi2Memory(); }
  quint8 Ee(int address) { return Memory().Byte(SimRadi2Memory::Eeprom, address); }
  QByteArray EeBytes(int address, int count) { return Memory().Bytes(SimRadi2Memory::Eeprom, address, count); }
  QStringList Wire() const { return Radi2Wire(*Rig.Sim); }
  int Count(QChar letter) const {
    int n = 0;
    for (const QString& item : Wire()) n += item.startsWith(letter) ? 1 : 0;
    return n;
  }
};
