// Benchmark of opening a VTK 570 window against the simulated device at
// 19200 Bd: from the window's creation until its pages are released (the
// opening hardware read has ended), in ms, and the telegrams it took.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <functional>

#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/protchipcom.h"
#include "core/windowhandles.h"
#include "devices/infonumber/infowindows.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "sim/simulator.h"

namespace {

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) {
    QEventLoop loop;
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

}  // namespace

void benchInfoWindow(QTextStream& out) {
  QTemporaryDir dir;
  SimOptions options;
  options.Baud = 19200;
  options.LinkPath = dir.filePath(QStringLiteral("chipcom"));
  options.DeviceProfile = QStringLiteral("vtk570");
  options.Firmware = 2;
  Simulator sim(options);
  if (!sim.Start()) {
    out << "BENCH infowindow_open_vtk570_19200bd failed: simulator\n";
    return;
  }
  constexpr int kPort = 22;
  TPortMap::SetLocation(kPort, sim.DeviceLink());
  auto* prot = new TChipComProtocol();
  ActiveProtocol = prot;
  CComSettings = TPortSettings();
  CComSettings.Port = kPort;
  CComSettings.Baudrate = 19200;
  CComSettings.Echo = false;
  TIdleRun idle;
  if (!prot->Open()) {
    out << "BENCH infowindow_open_vtk570_19200bd failed: protocol\n";
  } else {
    TDeviceTable table;
    const int index = table.AddDevice();
    table.Entry(index)->Name = QStringLiteral("VTK 570 Fw 02");
    table.Entry(index)->Ident = QStringLiteral("0102AA570A");
    table.Entry(index)->FormName = QStringLiteral("frmVTK500");
    sim.ClearRequests();
    QElapsedTimer timer;
    timer.start();
    TfrmVTK500 window(TWindowContext::ForDevice(table, index, QStringLiteral("frmVTK500"), {}));
    const bool released =
        WaitFor([&] { return window.Pages()->isEnabled() && !window.Core().AnyJobActive(); }, 20000);
    const qint64 ms = timer.elapsed();
    const int telegrams = sim.RequestCount();
    window.FormClose();
    if (!released) {
      out << "BENCH infowindow_open_vtk570_19200bd failed: the pages stayed disabled\n";
    } else {
      out << "BENCH infowindow_open_vtk570_19200bd " << ms << " ms\n";
      out << "BENCH infowindow_open_vtk570_telegrams " << telegrams << " telegrams\n";
    }
  }
  delete prot;
  ActiveProtocol = nullptr;
  TPortMap::Remove(kPort);
}
