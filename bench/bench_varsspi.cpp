// The controller-variables dialog opening on a description of 20,000 symbols
// (every list box filled; best of three), and the SPI test window's poll on
// the simulated laboratory device at 2400 Bd: the mean time from one answered
// cycle to the next, with its telegrams and the wire's lower bound for them.
#include <QElapsedTimer>
#include <QListWidget>
#include <QTextStream>
#include <limits>

#include "bench/benchrig.h"
#include "bench/silentprompts.h"
#include "core/busdevice.h"
#include "devices/eeprom/core/processpoller.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "sim/simulator.h"
#include "tools/spi/spicore.h"
#include "tools/vars/varsdlg.h"

void benchVarsDlgOpen(QTextStream& out) {
  constexpr int kSymbols = 20000;
  auto device = TBusDevice::Create(QStringLiteral("Entwicklung"), QStringLiteral("0001AA999A"));
  for (int i = 0; i < kSymbols; ++i) {
    const QString name = QStringLiteral("sym%1_u8").arg(i);
    // The remainder deals the symbols out evenly, 5,000 to each list. Names are unique through i,
    // while addresses repeat: the RAM ones step by 4 from 0x30 to 0xF4 and then start again.
    switch (i % 4) {
      case 0: device->RamList.Add(name, quint16(0x30 + i % 200)); break;
      case 1: device->XramList.Add(name, quint16(0xF000 + i)); break;
      case 2: device->ConstList.Add(QStringLiteral("EEA_") + name, quint16(i)); break;
      default: device->BitList.Add(name, quint16(i % 128)); break;
    }
  }
  // The dialog gets no device as an argument, so the generated one is made current for the runs
  // and the former one is put back afterwards.
  const auto saved = CurrentBusDevice;
  CurrentBusDevice = device;
  TSilentPrompts prompts;
  qint64 best = std::numeric_limits<qint64>::max();
  int rows = 0;
  for (int run = 0; run < 3; ++run) {
    QElapsedTimer timer;
    timer.start();
    TVarsDlg dialog(TWindowContext::ForTool(QString::fromLatin1(TVarsDlg::FormName), QString(), {}));
    // Taken right after the constructor, so neither counting the rows nor destroying the dialog is
    // in the figure.
    best = std::min(best, timer.nsecsElapsed() / 1000);
    // Cleared in each run; otherwise the printed count would add up all three dialogs. Pages
    // without a list box add nothing.
    rows = 0;
    for (int p = 0; p < VarsPageCount; ++p)
      if (QListWidget* list = dialog.Controls(p).List) rows += list->count();
  }
  CurrentBusDevice = saved;
  out << "BENCH varsdlg_open_20000_symbols " << best / 1000 << " ms (" << rows << " rows)\n";
}

void benchSpiPoll(QTextStream& out) {
  constexpr int kBaud = 2400;
  constexpr int kCycles = 10;
  const char* name = "spi_poll_period_ms";
  TEepromBenchRig rig(QStringLiteral("editor-lab"), kBaud, 18, QStringLiteral("lab"));
  if (!rig.StartAndOpen(out, name)) return;
  const QString file = WriteEepromSymbolFile(WorkDir, rig.Profile());
  TSilentPrompts prompts;
  DeviceTable().Reset();
  DeviceTable().Current().BusDevice = TBusDevice::Create(QStringLiteral("Entwicklung"), file);
  {
    TSpiCore core(TWindowContext::ForTool(QString::fromLatin1(TSpiCore::FormName), QString(), {}), nullptr);
    int cycles = 0;
    QElapsedTimer timer;
    double ms = 0;
    QObject::connect(&core.Poller(), &TProcessPoller::Refreshed, [&] {
      // Ten periods need eleven refreshes. The first one starts the clock and clears the counts,
      // the eleventh raises cycles to 11 and takes the time; later ones return here so that they
      // cannot overwrite ms.
      if (cycles > kCycles) return;
      if (cycles++ == 0) {
        timer.start();
        rig.ClearCounts();
      }
      if (cycles > kCycles) ms = double(timer.nsecsElapsed()) / 1e6;
    });
    core.StartCom();
    if (!BenchWaitUntil([&] { return cycles > kCycles; }, 600000)) {
      out << "BENCH " << name << " failed: the poll did not go on\n";
    } else {
      // Whole-number division: a remainder of telegrams that does not fill all ten cycles is
      // dropped.
      const qsizetype perCycle = rig.Sim().Radi2Items().size() / kCycles;
      out << "BENCH " << name << " " << QString::number(ms / kCycles, 'f', 0) << " ms (" << perCycle
          << " telegrams per cycle)\n";
      // The poll's own period is passed for all ten cycles, to match ms, which also spans the ten
      // together.
      BenchBoundLines(out, QStringLiteral("spi_poll_%1_cycles").arg(kCycles), ms, TBenchWire::Since(rig.Sim(), kBaud),
                      {{QStringLiteral("period"), double(TSpiCore::PeriodMs) * kCycles}});
    }
    // The core is closed and, at the end of the block, destroyed before the device table it worked
    // with is reset.
    core.Close();
  }
  DeviceTable().Reset();
  CurrentBusDevice.reset();
}
