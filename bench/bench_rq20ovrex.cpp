// Benchmarks of the RQ 20 and Ovrex windows at 2400 Bd on the simulated
// devices: from the scanned entry (the window's core made for it) to its
// parameter and statistics pages read and all four job buttons enabled,
// with the RAdi2 items it took; and the Ovrex's parameter read against the
// wire's lower bound.
#include <QElapsedTimer>
#include <QTextStream>

#include "bench/benchrig.h"
#include "devices/eeprom/compact/compactcore.h"
#include "sim/simulator.h"

namespace {

constexpr int Baud = 2400;

// Stops at the first disabled button, so true means that all four page jobs can be started.
bool AllEnabled(const TCompactWindowCore& core) {
  for (const QString& b : {CompactFSRead, CompactFSWrite, CompactStatisticRead, CompactStatisticClear})
    if (!core.ButtonEnabled(b)) return false;
  return true;
}

// Times one device from making the window core until both pages are read. Rig and core are local,
// so each call starts with a fresh simulated device and leaves nothing open for the next one.
void scanToEnabledPages(QTextStream& out, const char* bench, const QString& profile, const QString& form,
                        const QString& caption, int port) {
  TEepromBenchRig rig(profile, Baud, port, profile);
  TCompactKind kind;
  // The steps run in this order and stop at the first failure. If only the window data fails to
  // load, the rig has no error text of its own and the general message is used.
  if (!rig.Start() || !rig.Open() || !kind.LoadResources(form)) {
    out << "BENCH " << bench << " failed: " << (rig.Error().isEmpty() ? QStringLiteral("no line or window data") : rig.Error()) << "\n";
    return;
  }
  // Cleared after the line is opened and before the core is made, so the telegram count covers the
  // same span as the timer.
  rig.Sim().ClearRadi2Items();
  QElapsedTimer timer;
  timer.start();
  // Made after the timer starts, so whatever the core does on construction is part of the figure.
  TCompactWindowCore core(kind, {caption, rig.Profile().Table.BaseName, rig.Profile().Table.Ident});
  const TCompactPage* params = core.Description().PageOf(TCompactPageKind::Params);
  const TCompactPage* stats = core.Description().PageOf(TCompactPageKind::Statistics);
  // Both pages are activated before the single wait, which therefore spans the reads of both.
  core.SetActivePage(params->Index);
  core.SetActivePage(stats->Index);
  // The result of the wait is not used; after a timeout the conditions below decide whether a time
  // is reported.
  BenchWaitUntil([&] { return !core.Busy(); }, 600000);
  if (core.Online() && core.PageReadOnce(params->Index) && core.PageReadOnce(stats->Index) && AllEnabled(core))
    out << "BENCH " << bench << " " << QString::number(double(timer.nsecsElapsed()) / 1e6, 'f', 0) << " ms "
        << rig.Sim().Radi2Items().size() << " telegrams\n";
  else
    out << "BENCH " << bench << " failed: the reads did not end well\n";
}

// Unlike the scan benchmark, this starts the parameter read directly and leaves the statistics
// page out.
void ovrexParamRead(QTextStream& out, int port) {
  const char* bench = "ovrex_param_read_2400bd";
  TEepromBenchRig rig(QStringLiteral("ovrex"), Baud, port, QStringLiteral("ovrexread"));
  TCompactKind kind;
  if (!rig.Start() || !rig.Open() || !kind.LoadResources(QStringLiteral("frmOvrex"))) {
    out << "BENCH " << bench << " failed: no line or window data\n";
    return;
  }
  TCompactWindowCore core(kind, {QStringLiteral("Ovrex -Fw04"), rig.Profile().Table.BaseName, rig.Profile().Table.Ident});
  // Both ends of the range belong to it, hence the + 1: first 10 and last 19 make 10 items.
  // Without a range the count is 0, no read is started and the failure line is printed.
  const int items = [&] {
    const auto range = core.Bindings().SpanRange(core.Description().ParamRange, core.Symbols());
    return range ? range->second - range->first + 1 : 0;
  }();
  // The wire's lower bound is worked out from what the rig counted, so the counts have to start
  // together with the timer.
  rig.ClearCounts();
  QElapsedTimer timer;
  timer.start();
  if (items > 0 && core.ReadParameters()) BenchWaitUntil([&] { return !core.ParamBusy(); }, 600000);
  if (core.Online() && !core.ParamBusy() && items > 0)
    rig.ReportAgainstWire(out, bench, timer);
  else
    out << "BENCH " << bench << " failed: the read did not end well\n";
}

}  // namespace

void benchRq20Ovrex(QTextStream& out) {
  // The three runs follow one another, each with its own port number: 14, 15 and 16.
  scanToEnabledPages(out, "rq20_scan_to_enabled_pages_2400bd", QStringLiteral("rq20"), QStringLiteral("frmRQ20"),
                     QStringLiteral("RQ20 -Fw01"), 14);
  scanToEnabledPages(out, "ovrex_scan_to_enabled_pages_2400bd", QStringLiteral("ovrex"), QStringLiteral("frmOvrex"),
                     QStringLiteral("Ovrex -Fw04"), 15);
  ovrexParamRead(out, 16);
  out.flush();
}
