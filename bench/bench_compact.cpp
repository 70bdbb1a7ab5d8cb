// Benchmarks of the compact EEPROM-image window: its parameter range read at
// 2400 Bd from the click to the last value shown, and the period of its poll
// view (the mean of 20 replies), on the template's own simulated device.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/protscom.h"
#include "core/busdevice.h"
#include "core/workdir.h"
#include "devices/eeprom/compact/compactcore.h"
#include "devices/eeprom/core/processpoller.h"
#include "sim/eepromdevice.h"
#include "sim/simulator.h"

namespace {

QByteArray CompactData(const char* name) {
  QFile f(QStringLiteral(VARNIK_COMPACT_DATA "/") + QString::fromLatin1(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start(1);
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}

// One run against the device at baud: report gets the core, online.
void WithCore(QTextStream& out, int baud, const char* bench,
              const std::function<void(TCompactWindowCore&)>& report) {
  QTemporaryDir dir;
  const QString savedWorkDir = WorkDir;
  WorkDir = dir.path();
  QString error;
  const QString profilePath = QStringLiteral(VARNIK_COMPACT_DATA "/ukn110-template.txt");
  const std::optional<SimEepromProfile> profile = SimEepromProfile::Named(profilePath, &error);
  SimOptions options;
  options.Device = SimDeviceKind::Radi2;
  options.Baud = baud;
  options.EepromDevice = profilePath;
  options.LinkPath = dir.filePath(QStringLiteral("ukn"));
  Simulator sim(options);
  if (!profile || WriteEepromSymbolFile(dir.path(), *profile).isEmpty() || !sim.Start(&error)) {
    out << "BENCH " << bench << " failed: " << error << "\n";
    WorkDir = savedWorkDir;
    return;
  }
  constexpr int kPort = 12;
  TPortMap::SetLocation(kPort, sim.DeviceLink());
  SComSettings = TPortSettings();
  SComSettings.Port = kPort;
  SComSettings.Baudrate = quint32(baud);
  SComSettings.Echo = false;
  auto* prot = new TSComProtocol();
  ActiveProtocol = prot;
  {
    TIdleRun idle;
    if (prot->Open()) {
      TCompactKind kind;
      kind.FormName = QStringLiteral("frmUKN110");
      kind.Layout = CompactData("frmUKN110.layout");
      kind.Bindings = CompactData("frmUKN110.bind");
      kind.Spec = CompactData("frmUKN110.txt");
      TCompactWindowCore core(kind, {QStringLiteral("UKN 110IM -Fw03"), profile->Table.BaseName, profile->Table.Ident});
      if (core.Online())
        report(core);
      else
        out << "BENCH " << bench << " failed: the window is offline\n";
    } else {
      out << "BENCH " << bench << " failed: port not opened\n";
    }
  }
  delete prot;
  ActiveProtocol = nullptr;
  TPortMap::Remove(kPort);
  CurrentBusDevice.reset();
  WorkDir = savedWorkDir;
}

}  // namespace

void benchCompact(QTextStream& out) {
  WithCore(out, 2400, "compact_param_read_2400bd", [&](TCompactWindowCore& core) {
    QElapsedTimer timer;
    timer.start();
    const bool ok = core.ReadParameters() && RunUntil([&] { return !core.ParamBusy(); }, 120000) &&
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
    QObject::connect(poller, &TProcessPoller::Refreshed, [&] { replies << timer.nsecsElapsed(); });
    core.SetWindowShown(true);
    core.SetActivePage(0);
    const bool ok = RunUntil([&] { return replies.size() >= 21; }, 60000);
    if (ok)
      out << "BENCH compact_poll_period_ms "
          << QString::number(double(replies.last() - replies.first()) / 20 / 1e6, 'f', 1) << " ms\n";
    else
      out << "BENCH compact_poll_period_ms failed: fewer than 21 replies\n";
  });
  out.flush();
}
