// Benchmarks of the compact EEPROM-image window: its parameter range read at
// 2400 Bd from the click to the last value shown, and the period of its poll
// view (the mean of 20 replies), on the template's own simulated device.
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include "bench/benchrig.h"
#include "devices/eeprom/compact/compactcore.h"
#include "devices/eeprom/core/processpoller.h"

namespace {

// A file that can't be opened gives an empty array, the same as an empty file, so the caller sees
// no error here.
QByteArray CompactData(const char* name) {
  QFile f(QStringLiteral(VARNIK_COMPACT_DATA "/") + QString::fromLatin1(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One run against the device at baud: report gets the core, online.
void WithCore(QTextStream& out, int baud, const char* bench,
              const std::function<void(TCompactWindowCore&)>& report) {
  // The rig is declared before the core, so it is destroyed after it and the simulated device
  // outlasts the window that talks to it.
  TEepromBenchRig rig(QStringLiteral(VARNIK_COMPACT_DATA "/ukn110-template.txt"), baud, 12, QStringLiteral("ukn"));
  if (!rig.Start()) {
    out << "BENCH " << bench << " failed: " << rig.Error() << "\n";
    return;
  }
  if (rig.Open()) {
    TCompactKind kind;
    kind.FormName = QStringLiteral("frmUKN110");
    kind.Layout = CompactData("frmUKN110.layout");
    kind.Bindings = CompactData("frmUKN110.bind");
    kind.Description = CompactData("frmUKN110.txt");
    TCompactWindowCore core(kind,
                            {QStringLiteral("UKN 110IM -Fw03"), rig.Profile().Table.BaseName, rig.Profile().Table.Ident});
    // Only an online core reaches report. Every other way out prints a failed line under the same
    // bench name, so a run is never silently missing from the output.
    if (core.Online())
      report(core);
    else
      out << "BENCH " << bench << " failed: the window is offline\n";
  } else {
    out << "BENCH " << bench << " failed: port not opened\n";
  }
}

}  // namespace

void benchCompact(QTextStream& out) {
  WithCore(out, 2400, "compact_param_read_2400bd", [&](TCompactWindowCore& core) {
    QElapsedTimer timer;
    timer.start();
    // ReadParameters only starts the read, and the wait lasts until the core is no longer busy. A
    // refused start skips the wait, and a read that ends without a valid block 0 counts as failed.
    const bool ok = core.ReadParameters() && BenchWaitUntil([&] { return !core.ParamBusy(); }, 120000) &&
                    core.Images().IsBlockValid(0);
    if (ok)
      out << "BENCH compact_param_read_2400bd " << QString::number(double(timer.nsecsElapsed()) / 1e6, 'f', 0)
          << " ms\n";
    else
      out << "BENCH compact_param_read_2400bd failed: the read did not end well\n";
  });
  WithCore(out, 19200, "compact_poll_period_ms", [&](TCompactWindowCore& core) {
    TProcessPoller* poller = core.Poller(QStringLiteral("Process"));
    QList<qint64> replies;
    QElapsedTimer timer;
    timer.start();
    // Connected before the window is shown, so the first reply is caught too.
    QObject::connect(poller, &TProcessPoller::Refreshed, [&] { replies << timer.nsecsElapsed(); });
    core.SetWindowShown(true);
    core.SetActivePage(0);
    // 21 replies enclose 20 periods. The first one only marks the start, which keeps the opening
    // time out of the mean: replies from 150 ms to 2150 ms give 2000 / 20 = 100.0 ms.
    const bool ok = BenchWaitUntil([&] { return replies.size() >= 21; }, 60000);
    if (ok)
      out << "BENCH compact_poll_period_ms "
          << QString::number(double(replies.last() - replies.first()) / 20 / 1e6, 'f', 1) << " ms\n";
    else
      out << "BENCH compact_poll_period_ms failed: fewer than 21 replies\n";
  });
  out.flush();
}
