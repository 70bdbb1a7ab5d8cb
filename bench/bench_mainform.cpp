// Benchmarks of the main window: how much processor time the user-interface
// thread takes while the program idles with an open protocol, and how long a
// start takes until the first telegram of the scan is on the wire.
#include <time.h>

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include "bus/busprot.h"
#include "bus/chipcomservices.h"
#include "bus/portmap.h"
#include "core/ticks.h"
#include "core/xchgbyte.h"
#include "shell/mainform.h"
#include "sim/simulator.h"

#include "bench/silentprompts.h"

namespace {

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// A working directory whose Tyn.Ini opens ChipCom on the simulator at start.
bool WriteDemoIni(const QTemporaryDir& dir, const QString& link) {
  QFile file(dir.filePath(QStringLiteral("Tyn.Ini")));
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray text =
      "[Interface]\r\nProtocol=CCom\r\nInst=1\r\nPort=1\r\nBaudrate=19200\r\nEcho=0\r\n"
      "[Language]\r\nInstLang=1\r\nLang=2\r\n[Ports]\r\nCOM1=" +
      link.toUtf8() + "\r\n";
  return file.write(text) == text.size();
}

}  // namespace

void benchMainForm(QTextStream& out) {
  QTemporaryDir dir;
  SimOptions options;
  options.Baud = 19200;
  options.LinkPath = dir.filePath(QStringLiteral("sim-port"));
  Simulator sim(options);
  QString error;
  if (!sim.Start(&error) || !WriteDemoIni(dir, sim.DeviceLink())) {
    out << "BENCH mainform failed: " << error << "\n";
    return;
  }
  TSilentPrompts prompts;
  TPortMap::Clear();

  // Start to the first telegram: the start-up timer runs as in the program;
  // the scan's first request goes out when Bus scan is clicked.
  const qint64 start = TickCount();
  qint64 firstTelegram = -1;
  {
    auto form = std::make_unique<TMainForm>(dir.path());
    TXChgBytes_CCom query(form.get());
    QObject::connect(form.get(), &TMainForm::BusScanClicked, form.get(), [&] {
      query.InitRaw(form.get());
      query.Request = CComGetMode();
      query.ReplyKind = ReplyKindData;
      if (ActiveProtocol && query.Schedule(0)) ActiveProtocol->Send(&query);
    });
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
      if (sim.RequestCount() > 0) loop.quit();
    });
    check.start(1);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    check.stop();
    if (sim.RequestCount() > 0) firstTelegram = TickCount() - start;
    RunFor(1500);  // past the first status tick

    // Idle: an open protocol, the status refresh every second, nothing to send.
    const double before = ThreadCpuMs();
    RunFor(10000);
    const double idle = ThreadCpuMs() - before;
    out << "BENCH mainform_idle_cpu_10s " << QString::number(idle, 'f', 1) << " ms\n";
    form->close();
  }
  if (firstTelegram >= 0)
    out << "BENCH mainform_start_to_first_telegram " << firstTelegram << " ms\n";
  else
    out << "BENCH mainform_start_to_first_telegram failed: no telegram\n";
  TPortMap::Clear();
}
