// The test-bench data editor and the hardware-option activation on a
// simulated VTK 460 at 2400 Bd: from the write's click to the next state the
// window shows (the test-bench block written whole and read back; the
// constants block written behind its identity items and the closing item),
// with their telegrams and the wire's lower bound.
#include <QElapsedTimer>
#include <QTextStream>

#include "bench/benchrig.h"
#include "bench/silentprompts.h"
#include "core/busdevice.h"
#include "shell/windowcontext.h"
#include "sim/simulator.h"
#include "tools/activatehw/activatehwcore.h"
#include "tools/common/toolcore.h"
#include "tools/testbench/testbenchcore.h"

namespace {

constexpr int kBaud = 2400;
constexpr int kWaitMs = 600000;
// The ident the device reports, and the symbol file's name it gives.
const QString kIdent = QStringLiteral("0013AA460A");
const QString kSymbolIdent = QStringLiteral("0013460");

void Report(QTextStream& out, const char* bench, bool went, const QElapsedTimer& timer, TEepromBenchRig& rig) {
  if (went)
    rig.ReportAgainstWire(out, bench, timer);
  else
    out << "BENCH " << bench << " failed: the write did not end\n";
}

}  // namespace

void benchTestBenchWrite(QTextStream& out) {
  const char* bench = "testbench_write_2400bd";
  TEepromBenchRig rig(QStringLiteral("vtk460-fw13"), kBaud, 20, QStringLiteral("testbench"));
  if (!rig.StartAndOpen(out, bench)) return;
  TSilentPrompts prompts;
  TEepromSymbols symbols;
  symbols.Load(QStringLiteral("VTK"), kSymbolIdent);
  TToolCore tool(TWindowContext::ForTool(QStringLiteral("frmPruefstand"), QString(), {}));
  TTestBenchCore core(tool, QStringLiteral("SCom"), kIdent, QString());
  int ended = 0;
  bool ok = false;
  QObject::connect(&core, &TTestBenchCore::Finished, [&](bool done) {
    ++ended;
    ok = done;
  });
  if (!core.Read() || !BenchWaitUntil([&] { return ended == 1; }, kWaitMs) || !ok) {
    out << "BENCH " << bench << " failed: the block was not read (" << prompts.Texts.join(QStringLiteral("|")) << ")\n";
    return;
  }
  TTestBenchInput in;
  in.BuildLevel = QStringLiteral("C2307");
  in.Variant = QStringLiteral("0102");
  in.Serial = QStringLiteral("84500000");
  in.Customer = 1;
  rig.ClearCounts();
  QElapsedTimer timer;
  timer.start();
  const bool went = core.Write(in) && BenchWaitUntil([&] { return ended == 2; }, kWaitMs) && ok;
  Report(out, bench, went, timer, rig);
}

void benchActivateHwWrite(QTextStream& out) {
  const char* bench = "activatehw_write_2400bd";
  TEepromBenchRig rig(QStringLiteral("vtk460-fw13"), kBaud, 21, QStringLiteral("activatehw"));
  if (!rig.StartAndOpen(out, bench)) return;
  TSilentPrompts prompts;
  TToolCore tool(TWindowContext::ForTool(QStringLiteral("frmActivateHW"), QString(), {}));
  TActivateHwCore core(tool, QStringLiteral("VTK 460"), kSymbolIdent, 3, 8, kIdent);
  int ended = 0;
  bool ok = false;
  QObject::connect(&core, &TActivateHwCore::Finished, [&](bool done) {
    ++ended;
    ok = done;
  });
  if (!core.Read() || !BenchWaitUntil([&] { return ended == 1; }, kWaitMs) || !ok || !core.WriteEnabled()) {
    out << "BENCH " << bench << " failed: the block was not read (" << prompts.Texts.join(QStringLiteral("|")) << ")\n";
    return;
  }
  rig.ClearCounts();
  QElapsedTimer timer;
  timer.start();
  const bool went = core.WriteVtk4(2, false, false, true) && BenchWaitUntil([&] { return ended == 2; }, kWaitMs) && ok;
  Report(out, bench, went, timer, rig);
}
