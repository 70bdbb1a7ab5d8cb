// Benchmarks of the older-generation VTK 4xx window against the simulated VTK
// 460 of firmware 11 at 2400 Bd: from the bus scan until the window's page
// buttons are enabled (with the telegrams it took), and the fail-safe write of
// one changed value until its re-read is done, beside the wire's lower bound
// for the bytes the program sent.
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTextStream>

#include "bench/benchrig.h"
#include "devices/eeprom/vtk/vtk.h"
#include "shell/devicetable.h"
#include "shell/scancontroller.h"
#include "shell/windowcontext.h"

#include "bench/quietscanhost.h"
#include "bench/silentprompts.h"

namespace {

constexpr char kProfile[] = "vtk460-fw11";
constexpr int kBaud = 2400;
constexpr int kPort = 13;
constexpr int kWaitMs = 60000;

}  // namespace

void benchVtk(QTextStream& out) {
  TEepromBenchRig rig(QString::fromLatin1(kProfile), kBaud, kPort, QStringLiteral("vtkold"));
  if (!rig.StartAndOpen(out, "vtk")) return;
  TEepromJobEngine::ReadDelayMs = 0;
  TEepromJobEngine::VerifyDelayMs = 0;
  const QString failsafe = Vtk::FailsafePage;
  TSilentPrompts prompts;
  TQuietScanHost host;
  host.Protocol = QStringLiteral("SCom");
  TScanController scan(&host);
  rig.Sim().ClearRadi2Items();
  QElapsedTimer timer;
  timer.start();
  scan.BusScanClick();
  const bool scanned =
      BenchWaitUntil([] { return !DeviceTable().ScanActive; }, kWaitMs) && DeviceTable().DeviceCount() == 1;
  Vtk::TfrmVTK window(TWindowContext::ForDevice(DeviceTable(), DeviceTable().CurrentDevice(), Vtk::FormName, {}));
  window.show();
  rig.ReportScanToEnabledPages(out, QStringLiteral("vtk"), scanned, window, timer, kWaitMs);

  window.Pages()->setCurrentWidget(window.Pages()->findChild<QWidget*>(failsafe));
  if (!BenchWaitUntil([&] { return window.PageReadOnce(failsafe) && !window.PageBusy(failsafe); }, kWaitMs)) {
    out << "BENCH vtk_failsafe_write_to_reread_2400bd failed: the read did not end\n";
  } else {
    window.Form().SetIndex(QStringLiteral("RGrpSZAZB"), 0, TChangeSource::User);
    rig.Sim().ClearReceivedBytes();
    timer.restart();
    const bool started = window.WritePage(failsafe) == TWriteStart::Started;
    if (started && BenchWaitUntil([&] { return !window.PageBusy(failsafe); }, kWaitMs)) {
      // The bytes the program sent alone take this long on the wire.
      const qsizetype bytes = rig.Sim().ReceivedBytes().size();
      out << "BENCH vtk_failsafe_write_to_reread_2400bd " << BenchMs(timer) << " ms\n";
      out << "BENCH vtk_failsafe_write_wire_lower_bound_2400bd "
          << WireMs(double(bytes), kBaud) << " ms\n";
    } else {
      out << "BENCH vtk_failsafe_write_to_reread_2400bd failed: the write did not end\n";
    }
  }
  window.close();
  DeviceTable().Reset();
}
