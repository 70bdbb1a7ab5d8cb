// Benchmark of the UKN 110 flame-unit window: from the scanned entry (the
// window's core made for it) to the parameter values shown after the first
// visit of its parameter page, at 2400 Bd on the simulated "ukn110".
#include <QElapsedTimer>
#include <QTextStream>

#include "bench/benchrig.h"
#include "devices/eeprom/compact/compactcore.h"

void benchFlameUnits(QTextStream& out) {
  const char* bench = "ukn110_open_to_parameters_2400bd";
  constexpr int baud = 2400;
  TEepromBenchRig rig(QStringLiteral("ukn110"), baud, 13, QStringLiteral("ukn"));
  if (!rig.Start()) {
    out << "BENCH " << bench << " failed: " << rig.Error() << "\n";
    return;
  }
  TCompactKind kind;
  {
    if (rig.Open() && kind.LoadResources(QStringLiteral("frmUKN110"))) {
      QElapsedTimer timer;
      timer.start();
      TCompactWindowCore core(kind, {QStringLiteral("UKN 110IM -Fw03"), rig.Profile().Table.BaseName, rig.Profile().Table.Ident});
      core.SetActivePage(1);
      BenchWaitUntil([&] { return !core.ParamBusy(); }, 120000);
      if (core.Online() && core.PageReadOnce(1) && !core.ParamBusy() && core.Images().IsBlockValid(1))
        out << "BENCH " << bench << " " << QString::number(double(timer.nsecsElapsed()) / 1e6, 'f', 0) << " ms\n";
      else
        out << "BENCH " << bench << " failed: the read did not end well\n";
    } else {
      out << "BENCH " << bench << " failed: port not opened or no window data\n";
    }
  }
  out.flush();
}
