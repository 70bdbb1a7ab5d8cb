#pragma once
// Small helpers of the EEPROM-image window tests that run the program's real
// scan and dispatch against the simulated VTK 460 of firmware 13.

#include <QEventLoop>
#include <QFile>
#include <QMdiSubWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/langtexts.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "devices/eeprom/ui/eepromwindows.h"
#include "sim/eepromdevice.h"
#include "sim/radi2memory.h"
#include "tests/support/devicewindowrig.h"
#include "tests/support/radi2wire.h"

namespace eepromwindowtest {

inline constexpr int JobWaitMs = 30000;
inline constexpr char Profile[] = "vtk460-fw13";

// Once per test program: English texts, and the job engine's delays of a read and of the verification
// after a write taken out, so the rows run at the pace of the simulated device.
inline void SetUpEepromWindowTests() {
  TLangTexts::Instance().SetLanguage(LangEnglish);
  TEepromJobEngine::ReadDelayMs = 0;
  TEepromJobEngine::VerifyDelayMs = 0;
}

// A profile file of a compiled-in profile with lines of its own ("set ...", "drop ..."); empty when it
// could not be written.
inline QString ProfileFile(const QTemporaryDir& dir, const QString& base, const QStringList& lines) {
  const QString name = dir.filePath(base + QStringLiteral("-own.txt"));
  QFile f(name);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(("include " + base + "\n" + lines.join(u'\n') + "\n").toLatin1());
  return name;
}

// A simulated EEPROM device by profile over a pseudo-terminal (its command scripts answering as scripts
// says, dropping a handshake after idleResetMs without a byte), its symbol file in the rig's working folder
// (with symbols given: only those, WriteEepromSymbolFile), the protocol open and the library's windows
// registered; null (with the reason warned) when it did not start.
inline std::unique_ptr<DeviceWindowRig> StartedEepromRig(const QString& profileName,
                                                         const SimScriptOptions& scripts = {},
                                                         int idleResetMs = GenerousHandshakeQuietMs,
                                                         const QStringList& symbols = {}) {
  TRigProfile profile;
  profile.Device = TRigDevice::Radi2;
  profile.EepromDevice = profileName;
  profile.Scripts = scripts;
  profile.IdleResetMs = idleResetMs;
  auto rig = std::make_unique<DeviceWindowRig>(profile);
  QString error;
  const std::optional<SimEepromProfile> p = SimEepromProfile::Named(profileName, &error);
  if (!p || WriteEepromSymbolFile(rig->WorkDirectory(), *p, symbols).isEmpty() || !rig->Start(&error)) {
    qWarning("%s", qPrintable(error));
    return nullptr;
  }
  RegisterEepromWindows(rig->Registry);
  return rig;
}

inline TEepromWindow* WindowOf(QMdiSubWindow* sub) {
  return sub ? qobject_cast<TEepromWindow*>(sub->widget()) : nullptr;
}

// The device's program step and fault code set, then the device scanned and its window opened; null when it
// did not open.
inline TEepromWindow* OpenWithStatus(DeviceWindowRig& rig, int step, int fault) {
  if (!rig.Memory().SetSymbol(QStringLiteral("S5Step"), QByteArray(1, char(step))) ||
      !rig.Memory().SetSymbol(QStringLiteral("F_Code"), QByteArray(1, char(fault))) || !rig.Scan())
    return nullptr;
  return WindowOf(rig.OpenDeviceWindow());
}

// Waits in a running event loop: the eBUS protocol is served only when the
// loop goes idle, which a polling wait (QTRY_*) never lets it do.
inline bool WaitInLoop(const std::function<bool()>& done, int timeoutMs = JobWaitMs) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start(10);
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}

inline QStringList Wire(const Simulator& sim) { return Radi2Wire(sim); }

// The rig with the device's symbol file in the working directory, started,
// the EEPROM-image windows registered.
// turnaroundMs: the device's time to answer each byte (a slow device).
inline std::unique_ptr<DeviceWindowRig> StartedRig(TRigDevice device = TRigDevice::Radi2,
                                                   const QString& ebusDriverDir = QString(), int turnaroundMs = 0) {
  TRigProfile profile;
  profile.Device = device;
  profile.TurnaroundMs = turnaroundMs;
  profile.EepromDevice = QString::fromLatin1(Profile);
  profile.EBusDriverDir = ebusDriverDir;
  profile.IdleResetMs = GenerousHandshakeQuietMs;
  auto rig = std::make_unique<DeviceWindowRig>(profile);
  QString error;
  const std::optional<SimEepromProfile> p = SimEepromProfile::Named(profile.EepromDevice, &error);
  if (!p || WriteEepromSymbolFile(rig->WorkDirectory(), *p).isEmpty() || !rig->Start(&error)) {
    qWarning("%s", qPrintable(error));
    return nullptr;
  }
  RegisterEepromWindows(rig->Registry);
  return rig;
}

}  // namespace eepromwindowtest
