// The FSoE configuration editor at 9600 Bd against the simulator: from its
// creation to both pages' block infos (K9.0 and, 500 ms on, K10.0), and a
// whole master write from programming mode off: the mode step, 13 chunks of
// 32 bytes, the CRC cell, the copy service with its polls every 500 ms and
// programming mode off. Durations, the telegrams the device saw, and the
// wire's lower bound for the request bytes alone.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include "bench/benchrig.h"
#include "sim/simulator.h"
#include "tools/ccom/fsoecore.h"

namespace {

constexpr int kBaud = 9600;

// The wire time of the request bytes the device saw.
QString RequestWireMs(const Simulator& sim) {
  qsizetype bytes = 0;
  for (const QByteArray& r : sim.Requests()) bytes += r.size();
  return WireMs(double(bytes), kBaud);
}

bool InfosRead(TFSoECore& core) {
  for (const TFSoEPage p : {TFSoEPage::Master, TFSoEPage::Slave})
    if (core.Page(p).K10Size.isEmpty() || core.PageBusy(p)) return false;
  return true;
}

}  // namespace

void benchFSoE(QTextStream& out) {
  TBenchEchoChipCom device(kBaud);
  if (!device.Started()) {
    out << "BENCH fsoe_open_to_ready failed: " << device.Error() << "\n";
    return;
  }
  Simulator& sim = device.Sim();
  TBenchChipComLine& line = device.Line();
  QObject window;
  TFSoECore core(&window, nullptr);
  if (!line.Open()) {
    out << "BENCH fsoe_open_to_ready failed: port not opened\n";
    return;
  }
  sim.ClearRequests();
  QElapsedTimer timer;
  timer.start();
  core.Created();
  if (!BenchWaitUntil([&] { return InfosRead(core); }, 10000)) {
    out << "BENCH fsoe_open_to_ready failed: the block infos did not come\n";
    return;
  }
  out << "BENCH fsoe_open_to_ready " << timer.elapsed() << " ms (" << sim.RequestCount()
      << " telegrams, K10.0 due " << FSoEAutoK10DelayMs << " ms after K9.0)\n";

  core.ReadClick(TFSoEPage::Master);
  BenchWaitUntil([&] { return !core.PageBusy(TFSoEPage::Master); }, 20000);
  core.Page(TFSoEPage::Master).Controls.Rows[2] = QStringLiteral("4711");
  bool ended = false, ok = false;
  QObject::connect(&core, &TCComToolCore::JobEnded, [&](bool result) {
    ended = true;
    ok = result;
  });
  sim.SetProgrammingMode(false);
  sim.ClearRequests();
  timer.restart();
  core.WriteClick(TFSoEPage::Master);
  BenchWaitUntil([&] { return ended; }, 60000);
  const qint64 ms = timer.elapsed();
  const QByteArray block = sim.DataBlock(FSoEMasterBlock);
  if (ok && sim.InfoValue(FSoEMasterCrcInfoNr) == FSoEConfigCrc(QByteArrayView(block).first(FSoEMasterSize - 2)))
    out << "BENCH fsoe_master_write_9600bd " << ms << " ms (" << sim.RequestCount()
        << " telegrams, wire lower bound of the requests " << RequestWireMs(sim) << " ms, copy polls every "
        << FSoEConfirmPollMs << " ms)\n";
  else
    out << "BENCH fsoe_master_write_9600bd failed: the write did not end well (" << sim.RequestCount()
        << " telegrams)\n";
  core.Close();
}
