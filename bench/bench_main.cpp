// Benchmarks of the hot paths. Each result is one line
// "BENCH <name> <value> <unit>". Not a test: nothing here fails on speed.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <time.h>

#include <algorithm>
#include <vector>
#include <limits>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "bus/chipcomservices.h"
#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/protchipcom.h"
#include "bus/protscom.h"
#include "core/busdevice.h"
#include "bench/benchrig.h"
#include "bench/silentprompts.h"
#include "core/func.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/workdir.h"
#include "core/xchgbyte.h"
#include "shell/pindlg.h"
#include "sim/simulator.h"

namespace {

// CPU time of the calling thread so far, in ms.
double MainThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// SortItems on a whole EEPROM image's worth of 'R' items of one device,
// ascending (already in order) or descending (reversed); best of five runs.
void benchSortItems(QTextStream& out, bool ascending) {
  constexpr int kItems = 16384;
  auto link = std::make_shared<TBusAddr>();
  qint64 best = std::numeric_limits<qint64>::max();
  for (int run = 0; run < 5; ++run) {
    TXChgBytes buffer;
    for (int i = 0; i < kItems; ++i) buffer.Add('R', quint16(ascending ? i : kItems - 1 - i), 0, link);
    QElapsedTimer timer;
    timer.start();
    buffer.SortItems();
    best = std::min(best, timer.nsecsElapsed() / 1000);
  }
  out << "BENCH sortitems_16384_" << (ascending ? "ascending" : "descending") << ' ' << best << " us\n";
}

// One SerialPortPresent call against the system's own port list (what the
// set-up dialogs ask); mean of 1000 back-to-back calls, which includes the one
// read of the system's list that they share; and one read of that list.
// Then the look an open port's send path takes instead: its own node, on the
// simulator's pseudo-terminal behind a link, mean of 100000 looks.
void benchSerialPortPresent(QTextStream& out) {
  constexpr int kCalls = 1000;
  const QString name = QStringLiteral("/dev/ttyS0");
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < kCalls; ++i) SerialPortPresent(name);
  out << "BENCH serialportpresent " << timer.nsecsElapsed() / kCalls << " ns\n";
  timer.restart();
  const int ports = ListSerialPorts();
  out << "BENCH serialport_list_read " << QString::number(double(timer.nsecsElapsed()) / 1e6, 'f', 2) << " ms ("
      << ports << " ports)\n";

  QTemporaryDir dir;
  SimOptions options;
  options.LinkPath = dir.filePath(QStringLiteral("device"));
  Simulator sim(options);
  QFile port(sim.Start() ? sim.DeviceLink() : QString());
  if (!port.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
    out << "BENCH openport_node_look failed: no pseudo-terminal\n";
    return;
  }
  constexpr int kLooks = 100000;
  bool held = true;
  timer.restart();
  for (int i = 0; i < kLooks; ++i) held = PortNodeHeld(sim.DeviceLink(), port.handle()) && held;
  const qint64 ns = timer.nsecsElapsed() / kLooks;
  if (held)
    out << "BENCH openport_node_look " << ns << " ns\n";
  else
    out << "BENCH openport_node_look failed: the node was not found held\n";
}

// Reads 200 info numbers from the simulated device over a pseudo-terminal
// with hardware echo, the simulator pacing every byte at the baud rate and
// answering without turnaround; one raw telegram of perTelegram numbers at
// a time. Bus efficiency = wire time of all request and reply bytes (as the
// simulator counted them) divided by the time it took (1.0: the line never
// idles); the bound lines give the inverse.
void benchChipComEfficiency(QTextStream& out, int baud, int perTelegram) {
  const QString name = QStringLiteral("chipcom_read200_%1bd_%2_per_telegram").arg(baud).arg(perTelegram);
  QTemporaryDir dir;
  SimOptions options;
  options.Echo = true;
  options.Baud = baud;
  options.LinkPath = dir.filePath(QStringLiteral("device"));
  Simulator sim(options);
  QString error;
  if (!sim.Start(&error)) {
    out << "BENCH " << name << " failed: " << error << "\n";
    return;
  }
  constexpr int kPort = 9;
  TPortMap::SetLocation(kPort, sim.DeviceLink());
  CComSettings = TPortSettings();
  CComSettings.Port = kPort;
  CComSettings.Baudrate = quint32(baud);
  CComSettings.Echo = true;
  auto* prot = new TChipComProtocol();
  ActiveProtocol = prot;
  TIdleRun idle;
  if (!prot->Open()) {
    out << "BENCH " << name << " failed: port not opened\n";
    delete prot;
    return;
  }

  // The window: sends the next telegram when the last one is done.
  class TReader : public QObject {
   public:
    TXChgBytes_CCom buffer{this};
    int next = 1000;  // first info number
    int left = 200;
    int perTelegram = 2;
    bool failed = false;
    QEventLoop loop;
    void SendNext() {
      const int n = std::min(left, perTelegram);
      std::vector<quint16> numbers;
      for (int i = 0; i < n; ++i, ++next) numbers.push_back(quint16(next));
      const QByteArray t = CComRead(numbers);
      left -= n;
      buffer.Request = t;
      buffer.SetRange(0, 0);
      buffer.Schedule(0);
      if (!ActiveProtocol->Send(&buffer)) failed = true;
    }
    bool event(QEvent* e) override {
      TWinMessage* m = AsWinMessage(e);
      if (!m) return QObject::event(e);
      if (m->Msg == WM_XCHG_FAILED || m->Msg == WM_XCHG_REJECTED) failed = true;
      if (m->Msg == WM_XCHG_DONE || failed) {
        if (left > 0 && !failed)
          SendNext();
        else
          loop.quit();
      }
      return true;
    }
  } reader;
  reader.buffer.InitRaw(&reader);
  reader.perTelegram = perTelegram;

  TBenchWire wire(sim, baud);
  const double cpuBefore = MainThreadCpuMs();
  QElapsedTimer timer;
  timer.start();
  reader.SendNext();
  QTimer::singleShot(120000, &reader.loop, &QEventLoop::quit);
  reader.loop.exec();
  const double elapsed = double(timer.nsecsElapsed()) / 1e9;
  const double cpu = MainThreadCpuMs() - cpuBefore;
  prot->RemoveService(&reader.buffer);
  delete prot;
  if (reader.failed || reader.left > 0) {
    out << "BENCH " << name << " failed: the device did not answer every telegram\n";
    return;
  }
  out << "BENCH " << name << "_efficiency " << QString::number(wire.Ms() / 1000 / elapsed, 'f', 3) << " ratio\n";
  BenchBoundLines(out, name, elapsed * 1000, wire);
  // The program's own thread (the simulator runs in another).
  out << "BENCH " << name << "_main_thread_cpu " << QString::number(cpu, 'f', 1) << " ms\n";
  out.flush();
}

// Loading a 78K0 linker map of at least 64 MB through TBusDevice::Create:
// reading, structure expansion and sorting. Names are unique; every 64th
// XRAM variable is a structure of four members.
void benchSymbolMapLoad(QTextStream& out) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("BENCH.MAP"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    auto entry = [](const QByteArray& name, quint32 address) {
      QByteArray line = QByteArray(20, ' ') + name;
      line = line.leftJustified(52, ' ') + QByteArray::number(address, 16).toUpper().rightJustified(4, '0');
      return line + "\r\n";
    };
    QByteArray chunk = "78K0 Linker W4.01\r\n\r\n" + QByteArray(20, ' ') + "ENTRY" + QByteArray(27, ' ') +
                       "ADDRESS\r\n" + entry("XRAM_PAGE_DEFAULT", 0x00FB);
    for (int t = 0; t < 16; ++t) {
      const QByteArray type = "type__T" + QByteArray::number(t);
      chunk += entry(type, quint32(t + 1));
      for (int m = 0; m < 4; ++m) chunk += entry(type + "__M" + QByteArray::number(m), quint32(0x20 + 2 * m));
    }
    constexpr qint64 kTarget = qint64(64) << 20;
    qint64 written = 0;
    for (quint32 i = 0; written < kTarget; ++i) {
      const QByteArray n = QByteArray::number(i, 36).toUpper();
      switch (i % 4) {
        case 0:
          chunk += entry("R_" + n, 0xFE00 + i % 256);
          break;
        case 1:
          chunk += entry("C_" + n, i % 0xF000);
          break;
        case 2:
          chunk += entry("S_" + n, 0xFF00 + i % 256);
          break;
        default:
          if (i % 256 == 3) {
            chunk += entry("V_" + n + "_st", 0xFB00 + i % 0x300);
            chunk += entry("var__V_" + n + "_st", (i / 256) % 16 + 1);
          } else {
            chunk += entry("X_" + n, 0xFB00 + i % 0x300);
          }
      }
      if (chunk.size() > (1 << 20)) {
        written += file.write(chunk);
        chunk.clear();
      }
    }
    written += file.write(chunk);
  }
  const QString oldWorkDir = WorkDir;
  WorkDir = dir.path();
  SetProgramDir(dir.path());
  const qint64 bytes = QFileInfo(path).size();
  QElapsedTimer timer;
  // The machine's own pace over the same file in the same run: a line count
  // reads every byte once and keeps nothing.
  timer.start();
  QProcess wc;
  wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
  const bool wcOk = wc.waitForFinished(60000) && wc.exitStatus() == QProcess::NormalExit && wc.exitCode() == 0;
  const qint64 wcNs = timer.nsecsElapsed();
  timer.restart();
  const auto device = TBusDevice::Create(QStringLiteral("Bench"), path);
  const qint64 ns = timer.nsecsElapsed();
  WorkDir = oldWorkDir;
  SetProgramDir(QString());
  const int symbols = device->RamList.Count() + device->XramList.Count() + device->SfrList.Count() +
                      device->ConstList.Count();
  out << "BENCH symbols_map_load_mb " << bytes / (1 << 20) << " MB\n";
  out << "BENCH symbols_map_load_symbols " << symbols << " symbols\n";
  const double mbPerS = double(bytes) / (1 << 20) / (double(ns) / 1e9);
  out << "BENCH symbols_map_load " << QString::number(mbPerS, 'f', 1) << " MB/s\n";
  if (wcOk) {
    const double wcMbPerS = double(bytes) / (1 << 20) / (double(wcNs) / 1e9);
    out << "BENCH symbols_map_wc_l " << QString::number(wcMbPerS, 'f', 1) << " MB/s\n";
    out << "BENCH symbols_map_load_per_wc_l " << QString::number(mbPerS / wcMbPerS, 'f', 3) << " x\n";
  }
}


// Reads EEPROM bytes 0..199 of the simulated RAdi2 device in one buffer at
// 2400 Bd over a pseudo-terminal, with or without hardware echo; the
// simulator paces every byte at the baud rate and answers without
// turnaround. Bus efficiency = wire time of all handshake bytes (as the
// simulator counted them) divided by the time it took.
void benchSComEfficiency(QTextStream& out, bool echo) {
  constexpr int kBaud = 2400;
  constexpr int kItems = 200;
  const QString name = QStringLiteral("scom_read200_2400bd_") + (echo ? QStringLiteral("echo") : QStringLiteral("noecho"));
  QTemporaryDir dir;
  SimOptions options;
  options.Device = SimDeviceKind::Radi2;
  options.Echo = echo;
  options.Baud = kBaud;
  options.LinkPath = dir.filePath(QStringLiteral("radi2"));
  Simulator sim(options);
  QString error;
  if (!sim.Start(&error)) {
    out << "BENCH " << name << " failed: " << error << "\n";
    return;
  }
  constexpr int kPort = 10;
  TPortMap::SetLocation(kPort, sim.DeviceLink());
  SComSettings = TPortSettings();
  SComSettings.Port = kPort;
  SComSettings.Baudrate = kBaud;
  SComSettings.Echo = echo;
  auto* prot = new TSComProtocol();
  ActiveProtocol = prot;
  TIdleRun idle;
  if (!prot->Open()) {
    out << "BENCH " << name << " failed: port not opened\n";
    delete prot;
    return;
  }
  class TWindow : public QObject {
   public:
    bool failed = false;
    QEventLoop loop;
    bool event(QEvent* e) override {
      TWinMessage* m = AsWinMessage(e);
      if (!m) return QObject::event(e);
      if (m->Msg == WM_XCHG_FAILED) failed = true;
      if (m->Msg == WM_XCHG_DONE || m->Msg == WM_XCHG_FAILED) loop.quit();
      return true;
    }
  } window;
  TXChgBytes buffer(&window);
  buffer.Wnd = &window;
  buffer.AddRange('R', 0, kItems - 1);
  buffer.Schedule(0);
  TBenchWire wire(sim, kBaud);
  QElapsedTimer timer;
  timer.start();
  const bool sent = prot->Send(&buffer);
  QTimer::singleShot(60000, &window.loop, &QEventLoop::quit);
  if (sent) window.loop.exec();
  const double elapsed = double(timer.nsecsElapsed()) / 1e9;
  const bool complete = sent && !window.failed && buffer.CurIndex == kItems;
  prot->RemoveService(&buffer);
  delete prot;
  if (!complete) {
    out << "BENCH " << name << " failed: the device did not answer every item\n";
    return;
  }
  out << "BENCH " << name << " " << QString::number(elapsed * 1000, 'f', 0) << " ms\n";
  out << "BENCH " << name << "_efficiency " << QString::number(wire.Ms() / 1000 / elapsed, 'f', 3) << " ratio\n";
  BenchBoundLines(out, name, elapsed * 1000, wire);
  out.flush();
}

// One PIN change with TfrmPinQuvell's sequence against the simulated device
// (level 10, programming mode off, the block checksum busy twice): level
// query, programming mode on, PIN write, block checksum with polls,
// confirmation, module block service, programming mode off. Its message
// boxes are answered at once.
void benchPinQuvell(QTextStream& out) {
  const QString name = QStringLiteral("pin_quvell_sequence_9600bd");
  TSilentPrompts prompts;
  QTemporaryDir dir;
  SimOptions options;
  options.Echo = true;
  options.Baud = 9600;
  options.LinkPath = dir.filePath(QStringLiteral("device"));
  Simulator sim(options);
  QString error;
  if (!sim.Start(&error)) {
    out << "BENCH " << name << " failed: " << error << "\n";
    return;
  }
  sim.SetAccessLevel(10);
  constexpr int kPort = 9;
  TPortMap::SetLocation(kPort, sim.DeviceLink());
  CComSettings = TPortSettings();
  CComSettings.Port = kPort;
  CComSettings.Baudrate = 9600;
  CComSettings.Echo = true;
  auto* prot = new TChipComProtocol();
  ActiveProtocol = prot;
  {
    TIdleRun idle;
    if (prot->Open()) {
      PinQuvellSession session;
      session.Open();
      session.SetNewPin(QStringLiteral("4711"));
      session.SetConfirmPin(QStringLiteral("4711"));
      QElapsedTimer timer;
      timer.start();
      session.ClickOkCC();
      QEventLoop loop;
      QTimer poll;
      QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (session.Closed() || timer.elapsed() > 30000) loop.quit();
      });
      poll.start(1);
      loop.exec();
      const qint64 ms = timer.elapsed();
      if (session.Closed() && sim.Pin() == 4711 &&
          prompts.Texts == QStringList{QStringLiteral("Protection activated")})
        out << "BENCH " << name << " " << ms << " ms\n";
      else
        out << "BENCH " << name << " failed: the sequence did not end with the PIN changed\n";
    } else {
      out << "BENCH " << name << " failed: port not opened\n";
    }
  }
  delete prot;
  ActiveProtocol = nullptr;
  TPortMap::Remove(kPort);
}
}  // namespace

void benchMainForm(QTextStream& out);  // bench_mainform.cpp
void benchBusScan(QTextStream& out);   // bench_scan.cpp
void benchNetLink(QTextStream& out);  // bench_netlink.cpp
void benchPrinting(QTextStream& out);  // bench_printing.cpp
void benchInfoLists(QTextStream& out);  // bench_infolists.cpp
void benchParamFiles(QTextStream& out);  // bench_paramfiles.cpp
void benchHostileFiles(QTextStream& out);  // bench_hostilefiles.cpp
void benchEeprom(QTextStream& out);     // bench_eeprom.cpp
void benchCompact(QTextStream& out);    // bench_compact.cpp
void benchVtkfw12(QTextStream& out);    // bench_vtkfw12.cpp
void benchVtk(QTextStream& out);        // bench_vtk.cpp
void benchVtk2460(QTextStream& out);    // bench_vtk2460.cpp
void benchVtk465(QTextStream& out);     // bench_vtk465.cpp
void benchRecorder(QTextStream& out);   // bench_recorder.cpp
void benchRq40(QTextStream& out);       // bench_rq40.cpp
void benchRqx(QTextStream& out);        // bench_rqx.cpp
void benchVtk370(QTextStream& out);     // bench_vtk370.cpp
void benchVtk300(QTextStream& out);     // bench_vtk300.cpp
void benchVtk465fw2(QTextStream& out);  // bench_vtk465fw2.cpp
void benchFlameUnits(QTextStream& out);  // bench_flameunits.cpp
void benchRq20Ovrex(QTextStream& out);   // bench_rq20ovrex.cpp
void benchInfoWindow(QTextStream& out);  // bench_infowindow.cpp
void benchMrqWindow(QTextStream& out);   // bench_infowindow.cpp
void benchMrzWindow(QTextStream& out);   // bench_mrzwindow.cpp
void benchUkn2xxWindow(QTextStream& out);  // bench_ukn2xx.cpp
void benchJnp121Window(QTextStream& out);  // bench_jnp121.cpp
void benchJnp121SafetyWrite(QTextStream& out);  // bench_jnp121params.cpp
void benchJnp121Statistics(QTextStream& out);  // bench_jnp121stats.cpp
void benchMrqProcess(QTextStream& out);  // bench_mrq.cpp
void benchMrqParameters(QTextStream& out);  // bench_infowindow.cpp
void benchVtk5xxWindow(QTextStream& out);  // bench_vtk5xxwindow.cpp
void benchVtk5xxProcess(QTextStream& out);  // bench_vtk5xxprocess.cpp
void benchVtk5xxHistory(QTextStream& out);  // bench_vtk5xxhistory.cpp
void benchProcessView(QTextStream& out);  // bench_processview.cpp
void benchParamPage(QTextStream& out);   // bench_parampage.cpp
void benchWriteSequence(QTextStream& out);  // bench_writesequence.cpp
void benchLoggerChart(QTextStream& out);  // bench_logger.cpp
void benchLoggerFiles(QTextStream& out);  // bench_loggerfiles.cpp
void benchNetworkWrite(QTextStream& out);  // bench_network.cpp
void benchEditorOpen(QTextStream& out);    // bench_editor.cpp
void benchEditorFsRead(QTextStream& out);  // bench_editor.cpp
void benchEditorFsWrite(QTextStream& out);  // bench_editor.cpp
void benchEditorPollAsap(QTextStream& out);  // bench_editor.cpp
void benchEditorLogger(QTextStream& out);  // bench_editor.cpp
void benchEditorDump(QTextStream& out);  // bench_editor.cpp
void benchQuVellOpen(QTextStream& out);  // bench_editor.cpp
void benchSetParasGo(QTextStream& out);       // bench_setparas.cpp
void benchTypeArchiveRead(QTextStream& out);  // bench_setparas.cpp
void benchStatisticsReport(QTextStream& out);  // bench_statisticsreport.cpp
void benchStatisticsRead(QTextStream& out);  // bench_statistics.cpp
void benchVarsDlgOpen(QTextStream& out);  // bench_varsspi.cpp
void benchSpiPoll(QTextStream& out);      // bench_varsspi.cpp
void benchTestBenchWrite(QTextStream& out);   // bench_testbench.cpp
void benchActivateHwWrite(QTextStream& out);  // bench_testbench.cpp
void benchEpxRead(QTextStream& out);  // bench_epx.cpp
void benchKpxTransfer(QTextStream& out);  // bench_epx.cpp
void benchFSoE(QTextStream& out);  // bench_fsoe.cpp

int main(int argc, char** argv) {
  // The main window's benchmark needs widgets; without a display they run offscreen.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTextStream out(stdout);
  TSilentPrompts prompts;  // no benchmark may stop on a dialog
  // Arguments choose benchmarks by a part of their function name
  // ("LoggerChart", "SymbolMap"); none runs them all.
  const QStringList only = app.arguments().mid(1);
  auto run = [&](const char* name, auto&& bench) {
    bool chosen = only.isEmpty();
    for (const QString& part : only)
      chosen = chosen || QString::fromLatin1(name).contains(part, Qt::CaseInsensitive);
    if (chosen) bench();
  };
  run("benchSortItems", [&] { benchSortItems(out, true); });
  run("benchSortItems", [&] { benchSortItems(out, false); });
  run("benchSerialPortPresent", [&] { benchSerialPortPresent(out); });
  run("benchChipComEfficiency", [&] {
    for (int baud : {2400, 9600})
      for (int perTelegram : {2, 15}) benchChipComEfficiency(out, baud, perTelegram);
  });
  run("benchSComEfficiency", [&] {
    for (bool echo : {false, true}) benchSComEfficiency(out, echo);
  });
  run("benchSymbolMapLoad", [&] { benchSymbolMapLoad(out); });
  run("benchMainForm", [&] { benchMainForm(out); });
  run("benchNetLink", [&] { benchNetLink(out); });
  run("benchBusScan", [&] { benchBusScan(out); });
  run("benchPinQuvell", [&] { benchPinQuvell(out); });
  run("benchPrinting", [&] { benchPrinting(out); });
  run("benchInfoLists", [&] { benchInfoLists(out); });
  run("benchParamFiles", [&] { benchParamFiles(out); });
  run("benchHostileFiles", [&] { benchHostileFiles(out); });
  run("benchStatisticsReport", [&] { benchStatisticsReport(out); });
  run("benchEeprom", [&] { benchEeprom(out); });
  run("benchCompact", [&] { benchCompact(out); });
  run("benchVtkfw12", [&] { benchVtkfw12(out); });
  run("benchVtk", [&] { benchVtk(out); });
  run("benchVtk2460", [&] { benchVtk2460(out); });
  run("benchVtk465", [&] { benchVtk465(out); });
  run("benchRecorder", [&] { benchRecorder(out); });
  run("benchRq40", [&] { benchRq40(out); });
  run("benchRqx", [&] { benchRqx(out); });
  run("benchVtk370", [&] { benchVtk370(out); });
  run("benchVtk300", [&] { benchVtk300(out); });
  run("benchVtk465fw2", [&] { benchVtk465fw2(out); });
  run("benchFlameUnits", [&] { benchFlameUnits(out); });
  run("benchRq20Ovrex", [&] { benchRq20Ovrex(out); });
  run("benchInfoWindow", [&] { benchInfoWindow(out); });
  run("benchMrqWindow", [&] { benchMrqWindow(out); });
  run("benchMrzWindow", [&] { benchMrzWindow(out); });
  run("benchUkn2xxWindow", [&] { benchUkn2xxWindow(out); });
  run("benchJnp121Window", [&] { benchJnp121Window(out); });
  run("benchJnp121SafetyWrite", [&] { benchJnp121SafetyWrite(out); });
  run("benchJnp121Statistics", [&] { benchJnp121Statistics(out); });
  run("benchMrqProcess", [&] { benchMrqProcess(out); });
  run("benchMrqParameters", [&] { benchMrqParameters(out); });
  run("benchVtk5xxWindow", [&] { benchVtk5xxWindow(out); });
  run("benchVtk5xxProcess", [&] { benchVtk5xxProcess(out); });
  run("benchVtk5xxHistory", [&] { benchVtk5xxHistory(out); });
  run("benchProcessView", [&] { benchProcessView(out); });
  run("benchParamPage", [&] { benchParamPage(out); });
  run("benchWriteSequence", [&] { benchWriteSequence(out); });
  run("benchLoggerChart", [&] { benchLoggerChart(out); });
  run("benchLoggerFiles", [&] { benchLoggerFiles(out); });
  run("benchNetworkWrite", [&] { benchNetworkWrite(out); });
  run("benchEditorOpen", [&] { benchEditorOpen(out); });
  run("benchEditorFsRead", [&] { benchEditorFsRead(out); });
  run("benchEditorFsWrite", [&] { benchEditorFsWrite(out); });
  run("benchEditorPollAsap", [&] { benchEditorPollAsap(out); });
  run("benchEditorLogger", [&] { benchEditorLogger(out); });
  run("benchEditorDump", [&] { benchEditorDump(out); });
  run("benchQuVellOpen", [&] { benchQuVellOpen(out); });
  run("benchSetParasGo", [&] { benchSetParasGo(out); });
  run("benchTypeArchiveRead", [&] { benchTypeArchiveRead(out); });
  run("benchStatisticsRead", [&] { benchStatisticsRead(out); });
  run("benchVarsDlgOpen", [&] { benchVarsDlgOpen(out); });
  run("benchSpiPoll", [&] { benchSpiPoll(out); });
  run("benchTestBenchWrite", [&] { benchTestBenchWrite(out); });
  run("benchActivateHwWrite", [&] { benchActivateHwWrite(out); });
  run("benchEpxRead", [&] { benchEpxRead(out); });
  run("benchKpxTransfer", [&] { benchKpxTransfer(out); });
  run("benchFSoE", [&] { benchFSoE(out); });
  return 0;
}
