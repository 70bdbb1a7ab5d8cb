// Benchmarks of the VTK 370 window against the simulated VTK 370 at 2400 Bd:
// from the bus scan until the window's page buttons are enabled (with the
// telegrams it took); the guarded write of one burner parameter - the
// configuration and identity reads, the PIN record, the bytes, the date and
// the store order - until the page is read again, beside its bound: the wire's
// time for the bytes both ways and the waits of the configuration checks (the
// read's delay and the re-read's are set to 0 here); one identity check.
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTextStream>

#include "bench/benchrig.h"
#include "bus/busprot.h"
#include "core/ticks.h"
#include "devices/eeprom/vtk370/checks.h"
#include "devices/eeprom/vtk370/vtk370.h"
#include "shell/devicetable.h"
#include "shell/scancontroller.h"
#include "shell/windowcontext.h"

#include "bench/silentprompts.h"

namespace {

constexpr char kProfile[] = "vtk370-fw03";
constexpr int kBaud = 2400;
constexpr int kPort = 12;
constexpr int kWaitMs = 120000;

}  // namespace

void benchVtk370(QTextStream& out) {
  TEepromBenchRig rig(QString::fromLatin1(kProfile), kBaud, kPort, QStringLiteral("vtk370"));
  if (!rig.StartAndOpen(out, "vtk370")) return;
  TEepromJobEngine::ReadDelayMs = 0;
  const int savedReRead = Vtk370::TWaits::ReReadAfterWriteMs;
  Vtk370::TWaits::ReReadAfterWriteMs = 0;
  TSilentPrompts prompts;
  prompts.InputAnswer = QStringLiteral("1234");
  QElapsedTimer timer;
  const bool scanned = rig.ScanOne(timer, kWaitMs);
  Vtk370::TfrmVTK300KS window(
      TWindowContext::ForDevice(DeviceTable(), DeviceTable().CurrentDevice(), Vtk370::FormName, {}));
  window.show();
  rig.ReportScanToEnabledPages(out, QStringLiteral("vtk370"), scanned, window, timer, kWaitMs);

  const QString page = Vtk370::BurnerPage;
  window.Pages()->setCurrentWidget(window.Pages()->findChild<QWidget*>(page));
  if (!BenchWaitUntil([&] { return window.PageReadOnce(page) && !window.PageBusy(page); }, kWaitMs)) {
    out << "BENCH vtk370_guarded_write_2400bd failed: the read did not end\n";
  } else {
    window.Form().SetText(QStringLiteral("EGrpP11/0"), QStringLiteral("20"));
    rig.ClearCounts();
    timer.restart();
    // The write reads the three bytes of the PIN record; the page's read after
    // it reads the block again: more reads than those, and the page free.
    constexpr int pinReads = 3;
    const bool started = window.WritePage(page) == TWriteStart::Started;
    const bool ended = started && BenchWaitUntil([&] {
      int again = 0;
      for (const SimRadi2Item& it : rig.Sim().Radi2Items()) again += !it.Write && it.Memory == 'R' ? 1 : 0;
      return again > pinReads && !window.PageBusy(page);
    }, kWaitMs);
    if (!ended) {
      out << "BENCH vtk370_guarded_write_2400bd failed: the write did not end\n";
    } else {
      // The configuration check before the write and before the page's read after it each wait before they
      // read the variant byte: counted by the reads of that byte the device saw.
      const int variantByte = window.Symbols().RamAddress(QStringLiteral("VAR_VTK")).value_or(-1);
      int checks = 0;
      for (const SimRadi2Item& it : rig.Sim().Radi2Items())
        checks += !it.Write && it.Memory == 'D' && it.FullAddress == variantByte ? 1 : 0;
      rig.ReportAgainstWire(out, "vtk370_guarded_write_2400bd", timer,
                            {{QStringLiteral("configuration checks"), double(checks) * Vtk370::TWaits::ConfigurationMs}});
    }
  }

  timer.restart();
  const bool same = Vtk370::CheckIdentity(
      [](char cmd, int address) {
        return ActiveProtocol ? ActiveProtocol->TelXchg(cmd, quint16(address), nullptr, 0) : -1;
      },
      [](int ms) { DelayMs(quint32(ms)); }, window.Ident());
  out << "BENCH vtk370_check_identity_2400bd " << BenchMs(timer) << " ms" << (same ? "" : " (a different device)")
      << "\n";
  Vtk370::TWaits::ReReadAfterWriteMs = savedReRead;
  window.close();
  DeviceTable().Reset();
}
