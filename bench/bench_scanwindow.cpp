/*
 * Times the way from a bus scan to a usable device window, for whatever profile and form a
 * TScanToReady describes. One scan against a simulator must leave a current device with the
 * expected form name; the caller's Open then builds the window from that table entry. The clock
 * runs from before the scan until the pages are ready. The device table is global, so it is reset
 * once a scan has run.
 */
#include "bench/benchscanwindow.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <memory>

#include "bench/benchrig.h"
#include "bench/quietscanhost.h"
#include "bench/silentprompts.h"
#include "devices/infonumber/core/infonumberform.h"
#include "shell/devicetable.h"
#include "shell/scancontroller.h"
#include "shell/windowcontext.h"
#include "sim/simulator.h"

void BenchScanToEnabledPages(QTextStream& out, const TScanToReady& bench) {
  QTemporaryDir dir;
  SimOptions options;
  options.Baud = 19200;
  options.LinkPath = dir.filePath(QStringLiteral("chipcom"));
  options.DeviceProfile = bench.Profile;
  options.Firmware = bench.Firmware;
  Simulator sim(options);
  if (!sim.Start()) {
    out << "BENCH " << bench.Name << " failed: simulator\n";
    return;
  }
  TBenchChipComLine line(24, sim.DeviceLink());
  if (!line.Open()) {
    out << "BENCH " << bench.Name << " failed: protocol\n";
    return;
  }
  TSilentPrompts prompts;
  TQuietScanHost host;
  host.Protocol = QStringLiteral("CCom");
  TScanController scan(&host);
  // Requests sent while the line was opened are dropped, so the telegram figure covers the scan
  // and the window's start only.
  sim.ClearRequests();
  QElapsedTimer timer;
  timer.start();
  const TDeviceEntry* entry = nullptr;
  if (BenchScanOne(scan, 20000)) entry = DeviceTable().Entry(DeviceTable().CurrentDevice());
  if (!entry || entry->FormName != bench.FormName) {
    out << "BENCH " << bench.Name << " failed: the scan identified no device for " << bench.FormName << "\n";
    DeviceTable().Reset();
    return;
  }
  {
    std::unique_ptr<TInfoNumberForm> window(
        bench.Open(TWindowContext::ForDevice(DeviceTable(), DeviceTable().CurrentDevice(), bench.FormName, {})));
    window->show();
    // A listed button that the window lacks does not hold this up; a caller that needs the button
    // to exist must test that in its own Ready.
    const auto ready = [&] {
      for (const QString& button : bench.Buttons)
        if (QWidget* b = window->Control(button); b && !b->isEnabled()) return false;
      return bench.Ready(*window) && !window->Core().AnyJobActive();
    };
    if (BenchWaitUntil(ready, 20000)) {
      out << "BENCH " << bench.Name << " " << timer.elapsed() << " ms\n";
      out << "BENCH " << bench.Telegrams << " " << sim.RequestCount() << " telegrams\n";
    } else {
      out << "BENCH " << bench.Name << " failed: the pages stayed disabled\n";
    }
    window->FormClose();
  }
  DeviceTable().Reset();
}
