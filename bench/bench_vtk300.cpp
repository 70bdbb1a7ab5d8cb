// Benchmarks of the VTK 300 window against the simulated VTK 300 at 2400 Bd:
// from the bus scan until the window's page buttons are enabled (with the
// telegrams it took, the creation's F_Code and oil-bit reads among them); the
// write of one fixed parameter and the status byte - the oil bit read again,
// the identity items, the bytes, the checksums, the closing item - beside the
// wire's lower bound for the telegrams it sent.
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTextStream>

#include "bench/benchrig.h"
#include "devices/eeprom/vtk300/vtk300.h"
#include "shell/devicetable.h"
#include "shell/scancontroller.h"
#include "shell/windowcontext.h"

#include "bench/silentprompts.h"

namespace {

constexpr char kProfile[] = "vtk300-oil-fw04";
constexpr int kBaud = 2400;
constexpr int kPort = 31;
constexpr int kWaitMs = 120000;

}  // namespace

void benchVtk300(QTextStream& out) {
  TEepromBenchRig rig(QString::fromLatin1(kProfile), kBaud, kPort, QStringLiteral("vtk300"));
  if (!rig.StartAndOpen(out, "vtk300")) return;
  TEepromJobEngine::ReadDelayMs = 0;
  TSilentPrompts prompts;
  QElapsedTimer timer;
  const bool scanned = rig.ScanOne(timer, kWaitMs);
  Vtk300::TfrmVTK300 window(
      TWindowContext::ForDevice(DeviceTable(), DeviceTable().CurrentDevice(), Vtk300::FormName, {}));
  window.show();
  rig.ReportScanToEnabledPages(out, QStringLiteral("vtk300"), scanned, window, timer, kWaitMs);

  const QString page = Vtk300::FailSafePage;
  window.Pages()->setCurrentWidget(window.Pages()->findChild<QWidget*>(page));
  if (!BenchWaitUntil([&] { return window.PageReadOnce(page) && !window.PageBusy(page); }, kWaitMs)) {
    out << "BENCH vtk300_block_write_2400bd failed: the read did not end\n";
  } else {
    window.Form().SetText(QStringLiteral("EGrpFs/0"), QStringLiteral("40"));
    window.Form().SetIndex(QStringLiteral("RGrpMode"), 2, TChangeSource::User);
    rig.ClearCounts();
    timer.restart();
    const bool started = window.WritePage(page) == TWriteStart::Started;
    if (!started || !BenchWaitUntil([&] { return !window.PageBusy(page); }, kWaitMs)) {
      out << "BENCH vtk300_block_write_2400bd failed: the write did not end\n";
    } else {
      rig.ReportAgainstWire(out, "vtk300_block_write_2400bd", timer);
    }
  }
  window.close();
  DeviceTable().Reset();
}
