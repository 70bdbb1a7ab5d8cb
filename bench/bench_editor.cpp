// The EEPROM editor opening a symbol file: the description read and the
// pages built, for the shared fixture table (.SYC) and for a generated .MAP
// with 5,000 EEPROM symbols in an FS block, fault codes and counters. Best of
// five runs. And the read and the write of the FS page on the simulated
// laboratory device at 2400 Bd, with their telegrams and the wire's lower bound.
#include <QElapsedTimer>
#include <functional>
#include <QTemporaryDir>
#include <QTextStream>
#include <limits>

#include "bench/benchrig.h"
#include "bench/silentprompts.h"
#include "core/busdevice.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "sim/eepromdevice.h"
#include "sim/simulator.h"
#include "sim/symbolfixtures.h"
#include "tools/common/toolcore.h"
#include "tools/editor/editorcore.h"
#include "tools/editor/pagebuilders.h"

namespace {

SimSymbolTable LargeMapTable() {
  SimSymbolTable table = StandardSymbolTable();
  constexpr int kSymbols = 5000;
  table.Const << SimSymbol{QStringLiteral("EEA_FS2A_ANF"), 0x0100} << SimSymbol{QStringLiteral("EEA_FS2A_CRC"), 0x0900};
  for (int i = 0; i < kSymbols - 2; ++i) {
    const quint16 address = quint16(0x0100 + i);
    const QString kind = i % 3 == 0 ? QStringLiteral("EEA_FC_%1_UC") : i % 3 == 1 ? QStringLiteral("EEA_N_%1_UC")
                                                                                 : QStringLiteral("EEA_P%1_UC");
    table.Const << SimSymbol{kind.arg(i), address};
  }
  return table;
}

void benchOpen(QTextStream& out, const QString& name, const SimSymbolTable& table, SimSymbolFormat format,
               bool map) {
  QTemporaryDir dir;
  const QString file = WriteSymbolFixtureFile(dir.path(), table, format);
  if (file.isEmpty()) {
    out << "BENCH " << name << " failed: no symbol file\n";
    return;
  }
  TSilentPrompts prompts;
  qint64 best = std::numeric_limits<qint64>::max();
  int rows = 0;
  for (int run = 0; run < 5; ++run) {
    QElapsedTimer timer;
    timer.start();
    const auto device = TBusDevice::Create(QStringLiteral("Entwicklung"), file);
    const QList<TBuiltPage> pages = BuildEditorPages(*device, map);
    best = std::min(best, timer.nsecsElapsed() / 1000);
    rows = 0;
    for (const TBuiltPage& p : pages) rows += int(p.Rows.size() + p.Counters.size());
  }
  out << "BENCH " << name << " " << best << " us\n";
  out << "BENCH " << name << "_rows " << rows << " rows\n";
}

}  // namespace

void benchEditorOpen(QTextStream& out) {
  benchOpen(out, QStringLiteral("editor_open_syc"), StandardSymbolTable(), SimSymbolFormat::Syc, false);
  benchOpen(out, QStringLiteral("editor_open_map5000"), LargeMapTable(), SimSymbolFormat::Map78K0, true);
}

namespace {

// The editor over the simulated laboratory device at 2400 Bd; measure gets
// the editor and answers the line to print, empty on failure.
void benchOnLab(QTextStream& out, const char* bench, const std::function<QString(TEditorCore&, Simulator&)>& measure) {
  constexpr int kBaud = 2400;
  constexpr int kPort = 18;
  TEepromBenchRig rig(QStringLiteral("editor-lab"), kBaud, kPort, QStringLiteral("lab"));
  if (!rig.StartAndOpen(out, bench)) return;
  const QString file = WriteEepromSymbolFile(WorkDir, rig.Profile());
  TSilentPrompts prompts;
  TDeviceTable table;
  TEditorFrame frame(table, WorkDir);
  if (file.isEmpty() || !frame.Open(TBusDevice::Create(QStringLiteral("Entwicklung"), file))) {
    out << "BENCH " << bench << " failed: no description\n";
    return;
  }
  TToolCore tool(TWindowContext::ForTool(QStringLiteral("frmEEpromDyn"), QString(), {}));
  tool.Adopt(frame.Device());
  TEepromJobEngine::ReadDelayMs = 0;
  TEditorCore editor(tool, frame);
  const QString line = measure(editor, rig.Sim());
  if (line.isEmpty())
    out << "BENCH " << bench << " failed: the job did not end well\n";
  else
    out << "BENCH " << bench << " " << line << " telegrams, wire lower bound "
        << EepromItemsWireMs(int(rig.Sim().Radi2Items().size()), kBaud) << " ms)\n";
}

// "<ms> ms (<telegrams>": the time and the telegrams on the wire so far.
QString Timed(const QElapsedTimer& timer, const Simulator& sim) {
  return QStringLiteral("%1 ms (%2")
      .arg(QString::number(double(timer.nsecsElapsed()) / 1e6, 'f', 0))
      .arg(sim.Radi2Items().size());
}

}  // namespace

void benchEditorFsRead(QTextStream& out) {
  benchOnLab(out, "editor_fs_read_2400bd", [](TEditorCore& editor, Simulator& sim) {
    sim.ClearRadi2Items();
    QElapsedTimer timer;
    timer.start();
    editor.PageShown(EpFS);
    const bool read = editor.FSBusy() && BenchWaitUntil([&] { return !editor.FSBusy(); }, 600000) &&
                      editor.WriteEnabled(EpFS);
    return read ? Timed(timer, sim) : QString();
  });
}

// From the write button to the echo's check: the whole FS block sealed and written.
void benchEditorFsWrite(QTextStream& out) {
  benchOnLab(out, "editor_fs_write_2400bd", [](TEditorCore& editor, Simulator& sim) {
    if (!editor.Read(EpFS) || !BenchWaitUntil([&] { return !editor.FSBusy(); }, 600000)) return QString();
    editor.SetRowText(EpFS, 0, QStringLiteral("25"));
    sim.ClearRadi2Items();
    QElapsedTimer timer;
    timer.start();
    const bool written = editor.Write(EpFS) == TWriteStart::Started &&
                         BenchWaitUntil([&] { return !editor.FSBusy(); }, 600000) && editor.ReadEnabled(EpFS);
    return written ? Timed(timer, sim) : QString();
  });
}
