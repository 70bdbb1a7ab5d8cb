// Benchmarks of the VTK 465 window of the newer firmware against the
// simulated VTK 465 at 2400 Bd: from the bus scan until the window's page
// buttons are enabled (with the telegrams it took), and the air-valve page's
// copy write of one changed P37 - the copy read, the identity items, the
// bytes, the checksums, the closing item, the RAM checksums and the re-read -
// beside the wire's lower bound for the bytes the program sent.
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTextStream>

#include "bench/benchrig.h"
#include "bench/silentprompts.h"
#include "devices/eeprom/vtk465fw2/vtk465fw2.h"
#include "shell/devicetable.h"
#include "shell/scancontroller.h"
#include "shell/windowcontext.h"

namespace {

constexpr char kProfile[] = "vtk465-fw03";
constexpr int kBaud = 2400;
constexpr int kPort = 46;
constexpr int kWaitMs = 120000;

}  // namespace

void benchVtk465fw2(QTextStream& out) {
  TEepromBenchRig rig(QString::fromLatin1(kProfile), kBaud, kPort, QStringLiteral("vtk465fw2"));
  if (!rig.StartAndOpen(out, "vtk465fw2")) return;
  TEepromJobEngine::ReadDelayMs = 0;
  TEepromJobEngine::VerifyDelayMs = 0;
  TSilentPrompts prompts;
  QElapsedTimer timer;
  const bool scanned = rig.ScanOne(timer, kWaitMs);
  Vtk465fw2::TfrmVTK465_FW2 window(
      TWindowContext::ForDevice(DeviceTable(), DeviceTable().CurrentDevice(), Vtk465fw2::FormName, {}));
  window.show();
  rig.ReportScanToEnabledPages(out, QStringLiteral("vtk465fw2"), scanned, window, timer, kWaitMs);

  const QString page = QStringLiteral("TbShtLV");
  const char* figure = "vtk465fw2_copy_write_to_reread_2400bd";
  window.Pages()->setCurrentWidget(window.Pages()->findChild<QWidget*>(page));
  if (!BenchWaitUntil([&] { return window.PageReadOnce(page) && !window.PageBusy(page); }, kWaitMs)) {
    out << "BENCH " << figure << " failed: the read did not end\n";
  } else {
    window.Form().SetText(QStringLiteral("EdtP37Help"), QStringLiteral("12"));
    rig.ClearCounts();
    timer.restart();
    const bool started = window.WritePage(page) == TWriteStart::Started;
    if (started && BenchWaitUntil([&] { return !window.PageBusy(page); }, kWaitMs)) {
      const double ms = double(timer.nsecsElapsed()) / 1e6;
      out << "BENCH " << figure << " " << QString::number(ms, 'f', 0) << " ms\n";
      // The job's read and verify delays are set to 0 above: nothing is prescribed between the bytes.
      BenchBoundLines(out, QStringLiteral("vtk465fw2_copy_write_2400bd"), ms, TBenchWire::Since(rig.Sim(), kBaud));
    } else {
      out << "BENCH " << figure << " failed: the write did not end\n";
    }
  }
  window.close();
  DeviceTable().Reset();
}
