// The EEPROM editor opening a symbol file: the description read and the
// pages built, for the shared fixture table (.SYC) and for a generated .MAP
// with 5,000 EEPROM symbols in an FS block, fault codes and counters. Best of
// five runs.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <limits>

#include "bench/silentprompts.h"
#include "core/busdevice.h"
#include "sim/symbolfixtures.h"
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
