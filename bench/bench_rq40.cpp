// Benchmarks of the RQ 40 window against the simulated RQ 40 with the analog
// input at 2400 Bd: from the bus scan until the window's page buttons are
// enabled (with the telegrams it took), and the mode write of every analog
// byte ("Yes, all" after nothing changed) with its motor stop until the page
// is read again, beside the wire's lower bound for the telegrams it sent;
// then the manual window's position transfer (code 12 and the block read, the
// positions written and taken over, read back), against its wire bound too;
// the factory statistics' read with its low bytes against the wire's bound,
// and the mean period of the commissioning page's milliampere display.
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTextStream>

#include "bench/benchrig.h"
#include "core/widgets/editgroup.h"
#include "devices/eeprom/rq40/rq40.h"
#include "devices/eeprom/rq/rqcommissioning.h"
#include "devices/eeprom/rq40/rq40manualwindow.h"
#include "shell/devicetable.h"
#include "shell/scancontroller.h"
#include "shell/windowcontext.h"

#include "bench/silentprompts.h"

namespace {

constexpr char kProfile[] = "rq40a-fw02";
constexpr int kBaud = 2400;
constexpr int kPort = 12;
constexpr int kWaitMs = 120000;

}  // namespace

namespace {

// One figure beside the wire's lower bound of the items it took.
void ReportAgainstWire(QTextStream& out, const char* name, const QElapsedTimer& timer, TEepromBenchRig& rig) {
  rig.ReportAgainstWire(out, name, timer);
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
  rig.ClearCounts();
  QElapsedTimer timer;
  timer.start();
  manual.TransferPositions();
  if (!manual.Manual().Busy() || !BenchWaitUntil([&] { return !manual.Manual().Busy(); }, kWaitMs)) {
    out << "BENCH rq40_manual_transfer_2400bd failed: the transfer did not run to its end\n";
    return;
  }
  ReportAgainstWire(out, "rq40_manual_transfer_2400bd", timer, rig);
}

// The factory statistics page read again: its counters and the four low bytes.
void benchStatistics(QTextStream& out, TEepromBenchRig& rig, Rq40::TfrmRQ40_neu& window) {
  const QString page = QStringLiteral("TbShtStatistik");
  rig.ClearCounts();
  QElapsedTimer timer;
  timer.start();
  if (!window.ReadPage(page) || !BenchWaitUntil([&] { return !window.PageBusy(page); }, kWaitMs)) {
    out << "BENCH rq40_statistics_read_2400bd failed: the read did not end\n";
    return;
  }
  ReportAgainstWire(out, "rq40_statistics_read_2400bd", timer, rig);
}

// The milliampere display: the mean time between 50 answers.
void benchMilliAmpDisplay(QTextStream& out, Rq40::TfrmRQ40_neu& window) {
  constexpr int kReplies = 50;
  auto* c = window.findChild<Rq::TCommissioning*>();
  QList<qint64> at;
  QElapsedTimer timer;
  timer.start();
  if (!c) {
    out << "BENCH rq40_ma_display_period_ms failed: no commissioning page\n";
    return;
  }
  const QMetaObject::Connection counting = QObject::connect(c, &Rq::TCommissioning::Changed, c, [&] {
    if (c->State().ShowSignal && !c->State().MilliAmps.isEmpty()) at << timer.nsecsElapsed();
  });
  const bool answered = c->SetShowSignal(true) && BenchWaitUntil([&] { return at.size() > kReplies; }, kWaitMs);
  c->SetShowSignal(false);
  QObject::disconnect(counting);
  if (!answered) {
    out << "BENCH rq40_ma_display_period_ms failed: the display did not answer\n";
    return;
  }
  const double mean = double(at.at(kReplies) - at.at(0)) / kReplies / 1e6;
  out << "BENCH rq40_ma_display_period_ms " << QString::number(mean, 'f', 1) << " ms (period "
      << Rq::TCommissionTimings::MaDisplayMs << " ms)\n";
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
  QElapsedTimer timer;
  const bool scanned = rig.ScanOne(timer, kWaitMs);
  Rq40::TfrmRQ40_neu window(
      TWindowContext::ForDevice(DeviceTable(), DeviceTable().CurrentDevice(), Rq40::FormName, {}));
  window.show();
  rig.ReportScanToEnabledPages(out, QStringLiteral("rq40"), scanned, window, timer, kWaitMs);

  window.Pages()->setCurrentWidget(window.Pages()->findChild<QWidget*>(mode));
  if (!BenchWaitUntil([&] { return window.PageReadOnce(mode) && !window.PageBusy(mode); }, kWaitMs)) {
    out << "BENCH rq40_mode_write_2400bd failed: the read did not end\n";
  } else {
    rig.ClearCounts();
    timer.restart();
    // The write ends with the page read again (started before the write's job ends).
    const bool ended = window.WritePage(mode) == TWriteStart::Started &&
                       BenchWaitUntil([&] { return !window.PageBusy(mode); }, kWaitMs);
    if (!ended) {
      out << "BENCH rq40_mode_write_2400bd failed: the write did not end\n";
    } else {
      ReportAgainstWire(out, "rq40_mode_write_2400bd", timer, rig);
    }
  }
  benchManualTransfer(out, rig);
  benchStatistics(out, rig, window);
  benchMilliAmpDisplay(out, window);
  Rq40::TTimings::PageDelayMs = savedDelay;
  window.close();
  DeviceTable().Reset();
}
