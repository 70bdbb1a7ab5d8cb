// Benchmarks of the RQ 40 window against the simulated RQ 40 with the analog
// input at 2400 Bd: from the bus scan until the window's page buttons are
// enabled (with the telegrams it took), and the mode write of every analog
// byte ("Yes, all" after nothing changed) with its motor stop until the page
// is read again, beside the wire's lower bound for the telegrams it sent;
// then the manual window's position transfer (code 12 and the block read, the
// positions written and taken over, read back), against its wire bound too.
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTextStream>

#include "bench/benchrig.h"
#include "core/widgets/editgroup.h"
#include "devices/eeprom/rq40/rq40.h"
#include "devices/eeprom/rq40/rq40manualwindow.h"
#include "shell/devicetable.h"
#include "shell/scancontroller.h"
#include "shell/windowcontext.h"

#include "bench/quietscanhost.h"
#include "bench/silentprompts.h"

namespace {

constexpr char kProfile[] = "rq40a-fw02";
constexpr int kBaud = 2400;
constexpr int kPort = 12;
constexpr int kWaitMs = 120000;

}  // namespace

namespace {

// The wire's lower bound of the items the device took since they were cleared.
QString WireBound(TEepromBenchRig& rig, qsizetype* items) {
  *items = rig.Sim().Radi2Items().size();
  return EepromItemsWireMs(*items, kBaud);
}

// With the RQ 40 window open: the manual window's transfer of three positions, until they are read back.
void benchManualTransfer(QTextStream& out, TEepromBenchRig& rig) {
  Rq40::TFrmRQ40HB manual(TWindowContext::ForTool(Rq40::ManualFormName, QStringLiteral("RQ 40"), {}));
  if (!BenchWaitUntil([&] { return !manual.Manual().Busy(); }, kWaitMs)) {
    out << "BENCH rq40_manual_transfer_2400bd failed: the opening reads did not end\n";
    return;
  }
  auto* rows = manual.findChild<TEditGroup*>(QStringLiteral("EGrpParas"));
  const QStringList positions{QStringLiteral("100"), QStringLiteral("50"), QStringLiteral("10")};
  for (int row = 0; rows && row < positions.size(); ++row) rows->SetEditText(row, positions.at(row));
  rig.Sim().ClearRadi2Items();
  QElapsedTimer timer;
  timer.start();
  manual.TransferPositions();
  if (!manual.Manual().Busy() || !BenchWaitUntil([&] { return !manual.Manual().Busy(); }, kWaitMs)) {
    out << "BENCH rq40_manual_transfer_2400bd failed: the transfer did not run to its end\n";
    return;
  }
  const QString ms = BenchMs(timer);
  qsizetype items = 0;
  const QString bound = WireBound(rig, &items);
  out << "BENCH rq40_manual_transfer_2400bd " << ms << " ms (wire lower bound " << bound << " ms, " << items
      << " items)\n";
}

}  // namespace

void benchRq40(QTextStream& out) {
  TEepromBenchRig rig(QString::fromLatin1(kProfile), kBaud, kPort, QStringLiteral("rq40"));
  if (!rig.StartAndOpen(out, "rq40")) return;
  TEepromJobEngine::ReadDelayMs = 0;
  const int savedDelay = Rq40::TTimings::PageDelayMs;
  Rq40::TTimings::PageDelayMs = 0;
  const QString mode = QStringLiteral("TbShtMode");
  // Every question answered by its first button: "nothing changed" by Yes.
  TSilentPrompts prompts;
  TQuietScanHost host;
  host.Protocol = QStringLiteral("SCom");
  TScanController scan(&host);
  QElapsedTimer timer;
  timer.start();
  rig.Sim().ClearRadi2Items();
  const bool scanned = BenchScanOne(scan, kWaitMs);
  Rq40::TfrmRQ40_neu window(
      TWindowContext::ForDevice(DeviceTable(), DeviceTable().CurrentDevice(), Rq40::FormName, {}));
  window.show();
  rig.ReportScanToEnabledPages(out, QStringLiteral("rq40"), scanned, window, timer, kWaitMs);

  window.Pages()->setCurrentWidget(window.Pages()->findChild<QWidget*>(mode));
  if (!BenchWaitUntil([&] { return window.PageReadOnce(mode) && !window.PageBusy(mode); }, kWaitMs)) {
    out << "BENCH rq40_mode_write_2400bd failed: the read did not end\n";
  } else {
    rig.Sim().ClearRadi2Items();
    timer.restart();
    // The write ends with the page read again (started before the write's job ends).
    const bool ended = window.WritePage(mode) == TWriteStart::Started &&
                       BenchWaitUntil([&] { return !window.PageBusy(mode); }, kWaitMs);
    if (!ended) {
      out << "BENCH rq40_mode_write_2400bd failed: the write did not end\n";
    } else {
      const QString ms = BenchMs(timer);
      qsizetype items = 0;
      const QString bound = WireBound(rig, &items);
      out << "BENCH rq40_mode_write_2400bd " << ms << " ms (wire lower bound " << bound << " ms, " << items
          << " items)\n";
    }
  }
  benchManualTransfer(out, rig);
  Rq40::TTimings::PageDelayMs = savedDelay;
  window.close();
  DeviceTable().Reset();
}
