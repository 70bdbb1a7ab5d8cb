// Benchmark of the UKN 110 flame-unit window: from the scanned entry (the
// window's core made for it) to the parameter values shown after the first
// visit of its parameter page, at 2400 Bd on the simulated "ukn110".
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/protscom.h"
#include "core/busdevice.h"
#include "core/workdir.h"
#include "devices/eeprom/compact/compactcore.h"
#include "sim/eepromdevice.h"
#include "sim/simulator.h"

void benchFlameUnits(QTextStream& out) {
  const char* bench = "ukn110_open_to_parameters_2400bd";
  constexpr int baud = 2400;
  QTemporaryDir dir;
  const QString savedWorkDir = WorkDir;
  WorkDir = dir.path();
  QString error;
  const std::optional<SimEepromProfile> profile = SimEepromProfile::Named(QStringLiteral("ukn110"), &error);
  SimOptions options;
  options.Device = SimDeviceKind::Radi2;
  options.Baud = baud;
  options.EepromDevice = QStringLiteral("ukn110");
  options.LinkPath = dir.filePath(QStringLiteral("ukn"));
  Simulator sim(options);
  if (!profile || WriteEepromSymbolFile(dir.path(), *profile).isEmpty() || !sim.Start(&error)) {
    out << "BENCH " << bench << " failed: " << error << "\n";
    WorkDir = savedWorkDir;
    return;
  }
  constexpr int kPort = 13;
  TPortMap::SetLocation(kPort, sim.DeviceLink());
  SComSettings = TPortSettings();
  SComSettings.Port = kPort;
  SComSettings.Baudrate = quint32(baud);
  SComSettings.Echo = false;
  auto* prot = new TSComProtocol();
  ActiveProtocol = prot;
  {
    TIdleRun idle;
    TCompactKind kind;
    if (prot->Open() && kind.LoadResources(QStringLiteral("frmUKN110"))) {
      QElapsedTimer timer;
      timer.start();
      TCompactWindowCore core(kind, {QStringLiteral("UKN 110IM -Fw03"), profile->Table.BaseName, profile->Table.Ident});
      core.SetActivePage(1);
      QEventLoop loop;
      QTimer check;
      QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!core.ParamBusy()) loop.quit();
      });
      check.start(1);
      QTimer::singleShot(120000, &loop, &QEventLoop::quit);
      if (core.ParamBusy()) loop.exec();
      if (core.Online() && core.PageReadOnce(1) && !core.ParamBusy() && core.Images().IsBlockValid(1))
        out << "BENCH " << bench << " " << QString::number(double(timer.nsecsElapsed()) / 1e6, 'f', 0) << " ms\n";
      else
        out << "BENCH " << bench << " failed: the read did not end well\n";
    } else {
      out << "BENCH " << bench << " failed: port not opened or no window data\n";
    }
  }
  delete prot;
  ActiveProtocol = nullptr;
  TPortMap::Remove(kPort);
  CurrentBusDevice.reset();
  WorkDir = savedWorkDir;
  out.flush();
}
