// Benchmarks of the RQX window against the simulated RQX with the analog
// input at 2400 Bd: from the bus scan until the window's page buttons are
// enabled (with the telegrams it took), and the adjustable page's write of
// every byte ("Yes, all" after nothing changed: each byte into the EEPROM,
// then into the RAM mirror, and code 1) until the page is read again, beside
// the wire's lower bound for the telegrams it sent.
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTextStream>

#include "bench/benchrig.h"
#include "devices/eeprom/rqx/rqx.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"

#include "bench/silentprompts.h"

namespace {

constexpr char kProfile[] = "rqxa-fw01";
constexpr int kBaud = 2400;
constexpr int kPort = 12;
constexpr int kWaitMs = 120000;

}  // namespace

void benchRqx(QTextStream& out) {
  TEepromBenchRig rig(QString::fromLatin1(kProfile), kBaud, kPort, QStringLiteral("rqx"));
  if (!rig.StartAndOpen(out, "rqx")) return;
  TEepromJobEngine::ReadDelayMs = 0;
  const int savedDelay = Rqx::TTimings::PageDelayMs;
  Rqx::TTimings::PageDelayMs = 0;
  const QString service = QStringLiteral("TbShtService");
  // Every question answered by its first button: "nothing changed" by Yes.
  TSilentPrompts prompts;
  QElapsedTimer timer;
  const bool scanned = rig.ScanOne(timer, kWaitMs);
  Rqx::TfrmRQX window(TWindowContext::ForDevice(DeviceTable(), DeviceTable().CurrentDevice(), Rqx::FormName, {}));
  window.show();
  rig.ReportScanToEnabledPages(out, QStringLiteral("rqx"), scanned, window, timer, kWaitMs);

  window.Pages()->setCurrentWidget(window.Pages()->findChild<QWidget*>(service));
  if (!BenchWaitUntil([&] { return window.PageReadOnce(service) && !window.PageBusy(service); }, kWaitMs)) {
    out << "BENCH rqx_service_write_all_2400bd failed: the read did not end\n";
  } else {
    rig.ClearCounts();
    timer.restart();
    // The write ends with the page read again (started when the write's job ends).
    const bool ended = window.WritePage(service) == TWriteStart::Started &&
                       BenchWaitUntil([&] { return !window.PageBusy(service); }, kWaitMs);
    if (!ended)
      out << "BENCH rqx_service_write_all_2400bd failed: the write did not end\n";
    else
      rig.ReportAgainstWire(out, "rqx_service_write_all_2400bd", timer);
  }
  Rqx::TTimings::PageDelayMs = savedDelay;
  window.close();
  DeviceTable().Reset();
}
