// A whole write of the network parameter tool at 9600 Bd against the
// simulator: mode query, programming mode on, the name block in three chunks,
// the six addresses, the confirmation with its polls, the check cell, the copy
// service and programming mode off, with the tool's own waits. Its duration
// and the number of telegrams the device saw.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include "bench/benchrig.h"
#include "tools/ccom/networkcore.h"
#include "sim/simulator.h"

void benchNetworkWrite(QTextStream& out) {
  const QString name = QStringLiteral("network_write_9600bd");
  TBenchEchoChipCom device(9600);
  if (!device.Started()) {
    out << "BENCH " << name << " failed: " << device.Error() << "\n";
    return;
  }
  Simulator& sim = device.Sim();
  TBenchChipComLine& line = device.Line();
  {
    QObject window;
    TNetworkCore core(&window, nullptr);
    if (line.Open()) {
      core.Created();
      BenchWaitUntil([&] { return !core.K10Size.isEmpty() && !core.Busy(); }, 10000);
      core.Name = QStringLiteral("BENCH-NET");
      core.IpAdr = QStringLiteral("192.0.2.30");
      core.SubNetAdr = QStringLiteral("255.255.255.0");
      core.GatewayAdr = QStringLiteral("192.0.2.1");
      bool ended = false, ok = false;
      QObject::connect(&core, &TNetworkCore::JobEnded, [&](bool result) {
        ended = true;
        ok = result;
      });
      sim.ClearRequests();
      QElapsedTimer timer;
      timer.start();
      core.WriteClick();
      BenchWaitUntil([&] { return ended; }, 60000);
      const qint64 ms = timer.elapsed();
      if (ok && sim.CheckCellWrites().value(0).Matches) {
        out << "BENCH " << name << " " << ms << " ms\n";
        out << "BENCH " << name << "_telegrams " << sim.RequestCount() << " telegrams\n";
      } else {
        out << "BENCH " << name << " failed: the write did not end well (" << (ok ? "ended" : "not ended")
            << ", " << sim.RequestCount() << " telegrams)\n";
      }
    } else {
      out << "BENCH " << name << " failed: port not opened\n";
    }
    core.Close();
  }
}
