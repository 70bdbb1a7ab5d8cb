// Benchmark of a protected HW write on a VTK 570 window against the simulated device at 19200 Bd: from the
// write button until the sequence has ended (identity gate, mode query, programming mode on, the write, the
// block checksum with its busy polls, the check cell, the copy service, programming mode off), in ms, and
// the telegrams it took.
#include <QCheckBox>
#include <QComboBox>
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
#include "devices/infonumber/infomodels.h"
#include "devices/infonumber/infowindows.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "sim/simulator.h"

namespace {

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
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

void benchWriteSequence(QTextStream& out) {
  const char* name = "writesequence_hw_vtk570_19200bd";
  QTemporaryDir dir;
  SimOptions options;
  options.Baud = 19200;
  options.LinkPath = dir.filePath(QStringLiteral("chipcom"));
  options.DeviceProfile = QStringLiteral("vtk570");
  options.Firmware = 2;
  Simulator sim(options);
  if (!sim.Start()) {
    out << "BENCH " << name << " failed: simulator\n";
    return;
  }
  constexpr int kPort = 23;
  TPortMap::SetLocation(kPort, sim.DeviceLink());
  auto* prot = new TChipComProtocol();
  ActiveProtocol = prot;
  CComSettings = TPortSettings();
  CComSettings.Port = kPort;
  CComSettings.Baudrate = 19200;
  CComSettings.Echo = false;
  TIdleRun idle;
  if (!prot->Open()) {
    out << "BENCH " << name << " failed: protocol\n";
  } else {
    TDeviceTable table;
    const int index = table.AddDevice();
    table.Entry(index)->Name = QStringLiteral("VTK 570 Fw 02");
    table.Entry(index)->Ident = QStringLiteral("0102AA570A");
    table.Entry(index)->FormName = QStringLiteral("frmVTK500");
    TfrmVTK500 window(TWindowContext::ForDevice(table, index, QStringLiteral("frmVTK500"), {}));
    bool ended = false, ok = false;
    QObject::connect(&window.Writes(), &TWriteSequence::Finished, [&](bool good) {
      ended = true;
      ok = good;
    });
    const bool opened = WaitUntil([&] { return window.Pages()->isEnabled() && !window.Core().AnyJobActive(); }, 20000);
    auto* market = qobject_cast<QComboBox*>(window.Control(QStringLiteral("CbBxMarkt")));
    auto* defaults = qobject_cast<QCheckBox*>(window.Control(QStringLiteral("chkbxDefaultparas")));
    if (!opened || !market || market->count() < 4) {
      out << "BENCH " << name << " failed: the window did not open\n";
    } else {
      sim.SetAccessLevel(40);
      market->setCurrentIndex(market->currentIndex() == 3 ? 2 : 3);
      if (defaults) defaults->setChecked(false);
      sim.ClearRequests();
      QElapsedTimer timer;
      timer.start();
      window.WriteClick(infojob::HW);
      WaitUntil([&] { return ended; }, 30000);
      const qint64 ms = timer.elapsed();
      if (!ok) {
        out << "BENCH " << name << " failed: the write did not end well\n";
      } else {
        out << "BENCH " << name << " " << ms << " ms\n";
        out << "BENCH writesequence_hw_vtk570_telegrams " << sim.RequestCount() << " telegrams\n";
      }
    }
    window.FormClose();
  }
  delete prot;
  ActiveProtocol = nullptr;
  TPortMap::Remove(kPort);
}
