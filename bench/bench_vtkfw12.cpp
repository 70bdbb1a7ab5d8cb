// Benchmarks of the VTK 4xx window of the newer firmware against the simulated
// VTK 460 at 2400 Bd: from the bus scan, and from the window's creation on the
// scanned entry (the air-valve option read included), until its page buttons
// are enabled, the burner page's read on
// showing it, and a copy write of one changed value until its re-read is done.
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTextStream>

#include "bench/benchrig.h"
#include "devices/eeprom/vtkfw12/vtkfw12.h"
#include "shell/devicetable.h"
#include "shell/scancontroller.h"
#include "shell/windowcontext.h"

#include "bench/quietscanhost.h"
#include "bench/silentprompts.h"

namespace {

constexpr char kProfile[] = "vtk460-fw13";
constexpr int kBaud = 2400;
constexpr int kPort = 12;
constexpr int kWaitMs = 60000;

}  // namespace

void benchVtkfw12(QTextStream& out) {
  TEepromBenchRig rig(QString::fromLatin1(kProfile), kBaud, kPort, QStringLiteral("vtk"));
  if (!rig.StartAndOpen(out, "vtkfw12")) return;
  TEepromJobEngine::ReadDelayMs = 0;
  TEepromJobEngine::VerifyDelayMs = 0;
  const QString burner = QStringLiteral("TbShtZB");
  // The scan identifies the device and enters it; the window opens on that
  // entry as the main window opens it.
  TSilentPrompts prompts;
  TQuietScanHost host;
  host.Protocol = QStringLiteral("SCom");
  TScanController scan(&host);
  QElapsedTimer timer;
  timer.start();
  const bool scanned = BenchScanOne(scan, kWaitMs);
  QElapsedTimer created;
  created.start();
  TEepromWindow window(
      TWindowContext::ForDevice(DeviceTable(), DeviceTable().CurrentDevice(), Vtkfw12::FormName, {}),
      Vtkfw12::WindowKind());
  window.show();
  if (!scanned)
    out << "BENCH vtkfw12_scan_to_enabled_pages_2400bd failed: the scan identified no device\n";
  else if (BenchWaitUntil([&] { return window.Level() == TEepromWindow::LevelOnline; }, kWaitMs)) {
    out << "BENCH vtkfw12_scan_to_enabled_pages_2400bd " << BenchMs(timer) << " ms\n";
    out << "BENCH vtkfw12_open_to_enabled_pages_2400bd " << BenchMs(created) << " ms\n";
  } else {
    out << "BENCH vtkfw12_scan_to_enabled_pages_2400bd failed: the window stayed offline\n";
  }

  timer.restart();
  window.Pages()->setCurrentWidget(window.Pages()->findChild<QWidget*>(burner));
  if (BenchWaitUntil([&] { return window.PageReadOnce(burner) && !window.PageBusy(burner); }, kWaitMs))
    out << "BENCH vtkfw12_burner_span_read_2400bd " << BenchMs(timer) << " ms\n";
  else
    out << "BENCH vtkfw12_burner_span_read_2400bd failed: the read did not end\n";

  window.Form().SetIndex(QStringLiteral("RGrpP22ZB"), 0, TChangeSource::User);
  timer.restart();
  const bool started = window.WritePage(burner) == TWriteStart::Started;
  if (started && BenchWaitUntil([&] { return !window.PageBusy(burner); }, kWaitMs))
    out << "BENCH vtkfw12_copy_write_to_reread_2400bd " << BenchMs(timer) << " ms\n";
  else
    out << "BENCH vtkfw12_copy_write_to_reread_2400bd failed: the write did not end\n";
  window.close();
  DeviceTable().Reset();
}
