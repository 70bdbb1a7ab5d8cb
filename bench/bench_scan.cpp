// Benchmark of the bus scan: how long it takes from Bus scan until the
// device is identified, per protocol, against the simulator (median of 20).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "bus/busprot.h"
#include "bus/ebus_dyn.h"
#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/portsettings.h"
#include "bus/protchipcom.h"
#include "bus/protebus.h"
#include "bus/protscom.h"
#include "core/busdevice.h"
#include "core/prompt.h"
#include "core/workdir.h"
#include "shell/scancontroller.h"
#include "sim/ebusbus.h"
#include "sim/radi2memory.h"
#include "sim/simulator.h"
#include "sim/symbolfixtures.h"

#include "bench/benchrig.h"
#include "bench/quietscanhost.h"
#include "bench/silentprompts.h"

namespace {

// Has to stay even and at least 2, because the median below averages the two middle entries of the
// sorted list.
constexpr int kRounds = 20;

using TQuietHost = TQuietScanHost;

// Scans kRounds times; the median in ms, or -1 when a scan entered nothing.
double MedianScanMs(TQuietHost& host, bool expectEntry) {
  // Stands for the whole series: a text collected in one round is still there in the next, so the
  // check in the loop sees prompts from the first scan on.
  TSilentPrompts prompts;
  TScanController scan(&host);
  std::vector<double> times;
  for (int i = 0; i < kRounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    scan.BusScanClick();
    // BusScanClick leaves the scan running, so its end is polled through ScanActive. Each round
    // has its own 20 s limit, and a single timeout gives up the whole series with -1 instead of
    // shortening the list.
    if (!BenchWaitUntil([] { return !DeviceTable().ScanActive; }, 20000)) return -1;
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
    // With expectEntry the table must hold exactly one device after every round, so a repeated
    // scan may not leave a second entry behind.
    if (!prompts.Texts.isEmpty() || (expectEntry && DeviceTable().DeviceCount() != 1)) return -1;
  }
  std::sort(times.begin(), times.end());
  // With 20 rounds this is the mean of times[9] and times[10].
  return (times[kRounds / 2 - 1] + times[kRounds / 2]) / 2;
}

void Report(QTextStream& out, const char* name, double ms) {
  if (ms < 0)
    out << "BENCH " << name << " failed: the scan identified no device\n";
  else
    out << "BENCH " << name << ' ' << QString::number(ms, 'f', 1) << " ms\n";
}

void benchChipComScan(QTextStream& out) {
  QTemporaryDir dir;
  SimOptions options;
  options.Baud = 19200;
  options.LinkPath = dir.filePath(QStringLiteral("chipcom"));
  Simulator sim(options);
  if (!sim.Start()) {
    out << "BENCH busscan_chipcom_19200bd failed: simulator\n";
    return;
  }
  const QByteArray ident("0103AA570A");
  // Two ASCII characters go into each 16-bit value, the first in the high byte: "01" becomes
  // 0x3031 at number 537 and the last pair "0A" becomes 0x3041 at 541. The quint8 casts keep a
  // signed char from extending its sign into the high byte.
  for (int i = 0; i < 5; ++i)
    sim.SetInfoValue(quint16(537 + i), quint16(quint8(ident[2 * i]) << 8 | quint8(ident[2 * i + 1])));
  double ms = -1;
  {
    TBenchChipComLine line(21, sim.DeviceLink());
    TQuietHost host;
    host.Protocol = QStringLiteral("CCom");
    // If the line does not open, ms keeps its -1 and Report prints the failure text.
    if (line.Open()) ms = MedianScanMs(host, true);
  }
  Report(out, "busscan_chipcom_19200bd", ms);
}

void benchSComScan(QTextStream& out) {
  QTemporaryDir dir;
  SimOptions options;
  options.Device = SimDeviceKind::Radi2;
  options.Baud = 19200;
  options.LinkPath = dir.filePath(QStringLiteral("radi2"));
  Simulator sim(options);
  // The device's symbol file is there: the identity and the variant step.
  WriteSymbolFixtureFile(dir.path(), StandardSymbolTable(), SimSymbolFormat::Syc);
  // WorkDir is global and is about to point into a temporary directory that vanishes with this
  // function, so every way out from here on has to put the old value back.
  const QString savedWorkDir = WorkDir;
  WorkDir = dir.path();
  if (!sim.Start()) {
    out << "BENCH busscan_scom_19200bd failed: simulator\n";
    WorkDir = savedWorkDir;
    return;
  }
  double ms = -1;
  {
    TBenchSComLine line(22, sim.DeviceLink(), 19200);
    TQuietHost host;
    host.Protocol = QStringLiteral("SCom");
    if (line.Open()) ms = MedianScanMs(host, true);
  }
  WorkDir = savedWorkDir;
  Report(out, "busscan_scom_19200bd", ms);
}

// The eBUS scan enters no device: it ends when the first slave of the walk answers.
void benchEBusScan(QTextStream& out) {
  QTemporaryDir dir;
  SimEBusOptions options;
  options.LinkPath = dir.filePath(QStringLiteral("ebus"));
  SimEBusBus bus(options);
  if (!bus.Start()) {
    out << "BENCH busscan_ebus failed: simulator\n";
    return;
  }
  eBusSetLibraryDirectory(
      QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../app")));
  constexpr int kPort = 23;
  TPortMap::SetLocation(kPort, bus.DeviceLink());
  eBusSettings = TeBusSettings();
  eBusSettings.Port = kPort;
  eBusSettings.ConnectionType = 1;
  auto* prot = new TeBusProtocol();
  ActiveProtocol = prot;
  TIdleRun idle;
  TQuietHost host;
  host.Protocol = QStringLiteral("eBus");
  const double ms = prot->Open() ? MedianScanMs(host, false) : -1;
  // The protocol was allocated here and is deleted here; the global pointer is then cleared so
  // that it does not dangle, and the library is released only after the protocol that was opened
  // with it.
  delete prot;
  ActiveProtocol = nullptr;
  eBusFreeLibrary();
  Report(out, "busscan_ebus", ms);
}

}  // namespace

void benchBusScan(QTextStream& out) {
  benchChipComScan(out);
  benchSComScan(out);
  benchEBusScan(out);
}
