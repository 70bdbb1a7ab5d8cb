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
#include "shell/tynini.h"
#include "shell/windowcontext.h"
#include "sim/eepromdevice.h"
#include "sim/simulator.h"
#include "sim/symbolfixtures.h"
#include "tools/common/toolcore.h"
#include "tools/editor/editorcore.h"
#include "tools/editor/editorfunctions.h"
#include "tools/editor/editormemorypage.h"
#include "devices/eeprom/core/processpoller.h"
#include "shell/linechart.h"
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
// the editor and the line's count (restarted where its figure starts) and
// answers the figure in ms, below 0 on failure.
void benchOnLab(QTextStream& out, const char* bench,
                const std::function<double(TEditorCore&, Simulator&, TBenchWire&)>& measure) {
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
  TBenchWire wire(rig.Sim(), kBaud);
  const double ms = measure(editor, rig.Sim(), wire);
  if (ms < 0) {
    out << "BENCH " << bench << " failed: the job did not end well\n";
    return;
  }
  out << "BENCH " << bench << " " << QString::number(ms, 'f', 0) << " ms (" << rig.Sim().Radi2Items().size()
      << " telegrams)\n";
  BenchBoundLines(out, QString::fromLatin1(bench), ms, wire);
}

double Ms(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

}  // namespace

void benchEditorFsRead(QTextStream& out) {
  benchOnLab(out, "editor_fs_read_2400bd", [](TEditorCore& editor, Simulator& sim, TBenchWire& wire) {
    sim.ClearRadi2Items();
    wire.Restart();
    QElapsedTimer timer;
    timer.start();
    editor.PageShown(EpFS);
    const bool read = editor.FSBusy() && BenchWaitUntil([&] { return !editor.FSBusy(); }, 600000) &&
                      editor.WriteEnabled(EpFS);
    return read ? Ms(timer) : -1.0;
  });
}

// From the write button to the echo's check: the whole FS block sealed and written.
void benchEditorFsWrite(QTextStream& out) {
  benchOnLab(out, "editor_fs_write_2400bd", [](TEditorCore& editor, Simulator& sim, TBenchWire& wire) {
    if (!editor.Read(EpFS) || !BenchWaitUntil([&] { return !editor.FSBusy(); }, 600000)) return -1.0;
    editor.SetRowText(EpFS, 0, QStringLiteral("25"));
    sim.ClearRadi2Items();
    wire.Restart();
    QElapsedTimer timer;
    timer.start();
    const bool written = editor.Write(EpFS) == TWriteStart::Started &&
                         BenchWaitUntil([&] { return !editor.FSBusy(); }, 600000) && editor.ReadEnabled(EpFS);
    return written ? Ms(timer) : -1.0;
  });
}

// The memory page's dump of 1,024 EEPROM bytes at 2400 Bd with their names,
// against the wire's own time for its items.
void benchEditorDump(QTextStream& out) {
  constexpr int kBaud = 2400;
  constexpr int kBytes = 1024;
  TEepromBenchRig rig(QStringLiteral("editor-lab"), kBaud, 18, QStringLiteral("lab"));
  if (!rig.StartAndOpen(out, "editor_dump_1024_2400bd")) return;
  const QString file = WriteEepromSymbolFile(WorkDir, rig.Profile());
  TSilentPrompts prompts;
  TDeviceTable table;
  TEditorFrame frame(table, WorkDir);
  if (file.isEmpty() || !frame.Open(TBusDevice::Create(QStringLiteral("Entwicklung"), file))) {
    out << "BENCH editor_dump_1024_2400bd failed: no description\n";
    return;
  }
  TToolCore tool(TWindowContext::ForTool(QStringLiteral("frmEEpromDyn"), QString(), {}));
  tool.Adopt(frame.Device());
  TEditorCore editor(tool, frame);
  TEditorMemory memory(tool, editor);
  memory.End = QString::number(kBytes - 1);
  TBenchWire wire(rig.Sim(), kBaud);
  QElapsedTimer timer;
  timer.start();
  if (!memory.Dump() || !BenchWaitUntil([&] { return !memory.DumpBusy(); }, 1800000) ||
      memory.Lines.size() != kBytes) {
    out << "BENCH editor_dump_1024_2400bd failed: " << memory.Lines.size() << " lines\n";
    return;
  }
  const double ms = Ms(timer);
  out << "BENCH editor_dump_1024_2400bd " << QString::number(ms, 'f', 0) << " ms (" << kBytes << " items)\n";
  BenchBoundLines(out, QStringLiteral("editor_dump_1024_2400bd"), ms, wire);
  editor.Close();
}

// The process poll with "Service asap" over two P-variables at 2400 Bd: the
// mean time from one answered poll to the next, against the wire's own time
// for the poll's items.
void benchEditorPollAsap(QTextStream& out) {
  constexpr int kBaud = 2400;
  constexpr int kPolls = 20;
  TEepromBenchRig rig(QStringLiteral("editor-lab"), kBaud, 18, QStringLiteral("lab"));
  if (!rig.StartAndOpen(out, "editor_poll_asap_period_ms")) return;
  const QString file = WriteEepromSymbolFile(WorkDir, rig.Profile());
  TSilentPrompts prompts;
  TDeviceTable table;
  TEditorFrame frame(table, WorkDir);
  if (file.isEmpty() || !frame.Open(TBusDevice::Create(QStringLiteral("Entwicklung"), file))) {
    out << "BENCH editor_poll_asap_period_ms failed: no description\n";
    return;
  }
  TToolCore tool(TWindowContext::ForTool(QStringLiteral("frmEEpromDyn"), QString(), {}));
  tool.Adopt(frame.Device());
  TEditorCore editor(tool, frame);
  TEditorFunctions functions(tool, editor);
  functions.SelVars = {QStringLiteral("labCount_uc;c;UChar;0;1;6,0"), QStringLiteral("labBits_un8_b3;b;Bit;0;1;6,0")};
  functions.Visualise();
  functions.SetAsap(true);
  int polls = 0;
  QElapsedTimer timer;
  TBenchWire wire(rig.Sim(), kBaud);
  QObject::connect(&editor.ProcessPoller(), &TProcessPoller::Refreshed, [&] {
    if (polls > kPolls) return;
    if (polls++ == 0) {
      timer.start();
      wire.Restart();
    }
  });
  editor.SetShownPage(EpPVars);
  if (!BenchWaitUntil([&] { return polls > kPolls; }, 600000)) {
    out << "BENCH editor_poll_asap_period_ms failed: the poll did not go on\n";
    return;
  }
  const double all = Ms(timer);
  const double period = all / kPolls;
  const int items = editor.ProcessPoller().Buffer().Count();
  editor.Close();
  out << "BENCH editor_poll_asap_period_ms " << QString::number(period, 'f', 1) << " ms (" << items
      << " telegrams a poll, " << QString::number(items * 1000.0 / period, 'f', 1) << " telegrams/s)\n";
  // Over all the polls: "Service asap" prescribes no wait between them.
  BenchBoundLines(out, QStringLiteral("editor_poll_asap_%1_polls").arg(kPolls), all, wire);
}

// A day of the editor's logger: eight visualised P-variables, 86,400 polls
// each answered through the editor's own distribution onto its lines (no
// device: the poll's answers are handed in as they would arrive), then the
// chart drawn over the whole day.
void benchEditorLogger(QTextStream& out) {
  constexpr int kLines = 8;
  constexpr int kPolls = 86400;
  QTemporaryDir dir;
  const QString file = WriteEepromSymbolFile(dir.path(), *SimEepromProfile::Named(QStringLiteral("editor-lab"), nullptr));
  TSilentPrompts prompts;
  TDeviceTable table;
  TEditorFrame frame(table, dir.path());
  if (file.isEmpty() || !frame.Open(TBusDevice::Create(QStringLiteral("Entwicklung"), file))) {
    out << "BENCH editor_logger_8x86400 failed: no description\n";
    return;
  }
  TToolCore tool(TWindowContext::ForTool(QStringLiteral("frmEEpromDyn"), QString(), {}));
  tool.Adopt(frame.Device());
  TEditorCore editor(tool, frame);
  TEditorFunctions functions(tool, editor);
  static const char* const names[kLines] = {"labCount_uc", "fsZuendZeit", "fsSichZeit", "nfsMode",
                                            "nfsDelay",    "nfsLimit",    "STACK",      "Z_ION"};
  for (const char* name : names) functions.SelVars << QStringLiteral("%1;%1;UChar;0;1;6,0").arg(QLatin1StringView(name));
  functions.Visualise();
  const double before = BenchResidentMb();
  TProcessPoller& poller = editor.ProcessPoller();
  const int items = poller.Buffer().Count();
  QElapsedTimer timer;
  timer.start();
  for (int p = 0; p < kPolls; ++p)
    for (int i = 0; i < items; ++i) emit poller.ItemAnswered(i);
  const qint64 appended = qint64(kPolls) * kLines;
  out << "BENCH editor_logger_8x86400_append " << QString::number(double(timer.nsecsElapsed()) / 1000.0 / double(appended), 'f', 3)
      << " us/point (" << functions.Lines().Line(1).Points.size() << " points a line)\n";
  // The answers came faster than a second apart: a second each, as a day's poll makes them.
  const qint64 start = 1'700'000'000'000;
  for (int l = 1; l < functions.Lines().Count(); ++l) {
    auto& points = functions.Lines().Line(l).Points;
    for (size_t k = 0; k < points.size(); ++k) points[k].Ms = start + qint64(k) * 1000;
  }
  TLineChart chart;
  chart.resize(1200, 700);
  chart.SetModel(&functions.Lines());
  timer.restart();
  chart.SetRange(start, start + qint64(kPolls) * 1000);
  out << "BENCH editor_logger_8x86400_redraw " << BenchMs(timer) << " ms\n";
  out << "BENCH editor_logger_8x86400_resident " << QString::number(BenchResidentMb(), 'f', 1) << " MB (before "
      << QString::number(before, 'f', 1) << " MB)\n";
  editor.Close();
}

// The quVell platform editor from its opening on the remembered .MAP (the
// description read, the pages built by the reduced rules) to the first reads
// of its FS, NFS and statistics pages on the simulated quVell device at
// 2400 Bd, with their telegrams and the wire's lower bound.
void benchQuVellOpen(QTextStream& out) {
  constexpr int kBaud = 2400;
  const char* bench = "quvell_open_to_pages";
  TEepromBenchRig rig(QStringLiteral("editor-quvell"), kBaud, 18, QStringLiteral("quvell"));
  if (!rig.StartAndOpen(out, bench)) return;
  const QString file = WriteEepromSymbolFile(WorkDir, rig.Profile());
  TTynIni ini(WorkDir);
  ini.Settings.MAP = file;
  ini.Write(TTynKey::MAP);
  if (file.isEmpty() || !ini.Save()) {
    out << "BENCH " << bench << " failed: no .MAP remembered\n";
    return;
  }
  TSilentPrompts prompts;  // "Lade <path>" answered Yes
  TDeviceTable table;
  TEepromJobEngine::ReadDelayMs = 0;
  rig.Sim().ClearRadi2Items();
  TBenchWire wire(rig.Sim(), kBaud);
  QElapsedTimer timer;
  timer.start();
  TEditorFrame frame(table, WorkDir, QuVellEditorVariant());
  if (!frame.Open(nullptr)) {
    out << "BENCH " << bench << " failed: no description\n";
    return;
  }
  TToolCore tool(TWindowContext::ForTool(QStringLiteral("frmQuVell"), QString(), {}));
  tool.Adopt(frame.Device());
  TEditorCore editor(tool, frame, QuVellEditorVariant());
  for (int page : {int(EpFS), int(EpNFS), int(EpStat)}) editor.PageShown(page);
  const auto busy = [&] { return editor.FSBusy() || editor.NFSBusy() || editor.StatBusy(); };
  if (!BenchWaitUntil([&] { return !busy(); }, 600000) || !editor.WriteEnabled(EpFS) || !editor.WriteEnabled(EpNFS)) {
    out << "BENCH " << bench << " failed: the pages were not read\n";
    return;
  }
  const int items = int(rig.Sim().Radi2Items().size());
  const double ms = Ms(timer);
  out << "BENCH " << bench << " " << QString::number(ms, 'f', 0) << " ms (" << items << " telegrams)\n";
  BenchBoundLines(out, QString::fromLatin1(bench), ms, wire);
  editor.Close();
}
