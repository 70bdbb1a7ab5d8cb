// The FSoE configuration editor at 9600 Bd against the simulator: from its
// creation to both pages' block infos (K9.0 and, 500 ms on, K10.0), and a
// whole master write from programming mode off: the mode step, 13 chunks of
// 32 bytes, the CRC cell, the copy service with its polls every 500 ms and
// programming mode off. Durations, the telegrams the device saw, and the
// bound: both directions' bytes on the line and the write's waits.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include "bench/benchrig.h"
#include "bus/ccomconfirm.h"
#include "core/chipcomcodes.h"
#include "sim/simulator.h"
#include "tools/ccom/fsoecore.h"

namespace {

constexpr int kBaud = 9600;

// The waits of a page write as the device's requests show its steps: the mode query and programming mode on
// (each the mode chain's delay), the first chunk (the block's delay; the others follow at once when taken
// whole), the CRC cell, the copy service's start and its polls ([06][84][80][06][block][01]), programming
// mode off.
QList<TBenchWait> PageWriteWaits(const Simulator& sim, const TFSoECore& core) {
  const QList<QByteArray> requests = sim.Requests();
  const TBenchModeRequests mode = CountModeRequests(requests);
  int polls = 0, starts = 0;
  for (const QByteArray& r : requests)
    if (r.size() >= 7 && quint8(r[1]) == K8_SERVICE && quint8(r[2]) == 0x80 && quint8(r[3]) == 0x06)
      (r[5] == 1 ? polls : starts) += 1;
  const int modeDelay = core.Mode()->DelayMs;
  const int onDelay = core.Mode()->OnDelayMs >= 0 ? core.Mode()->OnDelayMs : modeDelay;
  return {{QStringLiteral("mode query"), double(mode.Queries) * modeDelay},
          {QStringLiteral("programming mode on"), double(mode.Ons) * onDelay},
          {QStringLiteral("first chunk"), double(FSoEInfoDelayMs)},
          {QStringLiteral("CRC cell"), double(FSoECellDelayMs)},
          {QStringLiteral("copy start"), double(starts) * CComConfirmStartDelayMs},
          {QStringLiteral("copy polls"), double(polls) * FSoEConfirmPollMs},
          {QStringLiteral("programming mode off"), double(mode.Offs) * CComChainOffDelayMs}};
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
  TBenchWire wire(sim, kBaud);
  timer.restart();
  core.WriteClick(TFSoEPage::Master);
  BenchWaitUntil([&] { return ended; }, 60000);
  const qint64 ms = timer.elapsed();
  const QByteArray block = sim.DataBlock(FSoEMasterBlock);
  if (ok && sim.InfoValue(FSoEMasterCrcInfoNr) == FSoEConfigCrc(QByteArrayView(block).first(FSoEMasterSize - 2))) {
    out << "BENCH fsoe_master_write_9600bd " << ms << " ms (" << sim.RequestCount() << " telegrams)\n";
    BenchBoundLines(out, QStringLiteral("fsoe_master_write_9600bd"), double(ms), wire, PageWriteWaits(sim, core));
  } else
    out << "BENCH fsoe_master_write_9600bd failed: the write did not end well (" << sim.RequestCount()
        << " telegrams)\n";
  core.Close();
}
