#pragma once
// The test-bench and activation windows' tests share this: the real main
// window on a simulated RAdi2 burner control (a profile of sim/data/eeprom)
// over a pseudo-terminal, scanned; the tool window opened from its menu
// item; the device's memory and the requests it saw.

#include <QDir>
#include <QMdiSubWindow>
#include <QTest>

#include "core/func.h"
#include "sim/eepromdevice.h"
#include "sim/radi2memory.h"
#include "tests/support/radi2wire.h"
#include "tests/tools/toolwindowrig.h"

// The checksum of a block's bytes as the device seals it.
inline quint8 BlockBytesChecksum(const QByteArray& bytes) {
  return quint8(BlockChecksum(reinterpret_cast<const quint8*>(bytes.constData()), int(bytes.size()), 0,
                              int(bytes.size()), false));
}

// The items of wire with letter.
inline QStringList WireItems(const QStringList& wire, QChar letter) {
  QStringList out;
  for (const QString& item : wire)
    if (item.startsWith(letter)) out << item;
  return out;
}

struct TScannedToolRig {
  static inline int ScanWaitMs = 20000;
  static inline int IdleResetMs = 1500;

  TMainFormRig Rig;
  ScriptedPrompts Prompts;
  TMainForm* Form = nullptr;

  bool Start(const QString& profileName) {
    // A loaded machine may stall the program between the bytes of one item.
    Rig.SimIdleResetMs = IdleResetMs;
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
    return OpenToolFromMenu<T>(*Form, formName);
  }
  void Close(const QString& formName) {
    for (QMdiSubWindow* frame : ToolFrames(*Form, formName)) frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  SimRadi2Memory& Memory() { return Rig.Sim->Radi2Memory(); }
  quint8 Ee(int address) { return Memory().Byte(SimRadi2Memory::Eeprom, address); }
  QByteArray EeBytes(int address, int count) { return Memory().Bytes(SimRadi2Memory::Eeprom, address, count); }
  QStringList Wire() const { return Radi2Wire(*Rig.Sim); }
  // The device notes an item once it has answered it: the wire as it stands
  // once it holds count items (or after a short wait).
  QStringList WireOf(int count) const {
    WaitUntil([&] { return Wire().size() >= count; }, 2000);
    return Wire();
  }
  int Count(QChar letter) const {
    int n = 0;
    for (const QString& item : Wire()) n += item.startsWith(letter) ? 1 : 0;
    return n;
  }
};
