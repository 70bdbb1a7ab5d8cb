#pragma once
// The start-up the device benchmarks share: a wait that serves the event
// loop, the simulated device on a link in a temporary directory, and the bus
// line to it. Each piece undoes on destruction what it set up (protocol,
// port mapping, working directory), so one benchmark leaves the globals as
// it found them for the next.

#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QString>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "bus/chipcomchain.h"
#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/protchipcom.h"
#include "bus/protscom.h"
#include "core/busdevice.h"
#include "core/workdir.h"
#include "shell/devicetable.h"
#include "shell/scancontroller.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/core/writesequence.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "sim/eepromdevice.h"
#include "sim/simulator.h"

#include "bench/quietscanhost.h"

// Serves the event loop until done or the time is up; returns done().
inline bool BenchWaitUntil(const std::function<bool()>& done, int timeoutMs) {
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

// The process's resident memory in MB (0 where the system does not tell).
inline double BenchResidentMb() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = f.readAll().split(' ');
  return fields.size() > 1 ? double(fields[1].toLongLong()) * 4096.0 / (1024.0 * 1024.0) : 0;
}

// Milliseconds elapsed, as the benchmark lines print them.
inline QString BenchMs(const QElapsedTimer& t) { return QString::number(double(t.nsecsElapsed()) / 1e6, 'f', 0); }

// Ten bits a byte on a serial line: start, eight data bits, stop.
constexpr int kLineBitsPerByte = 10;

// The least time a transfer needs on the line: the bytes of both directions
// as the simulated device's line counted them (the program's and the
// device's; an echo runs in the bit times of the byte it repeats), each 10
// bits at the baud rate. Counting starts at construction or Restart.
class TBenchWire {
 public:
  TBenchWire(Simulator& sim, int baud) : m_sim(sim), m_baud(baud) { Restart(); }
  // The count as it stands, from the last restart of the simulator's count.
  static TBenchWire Since(Simulator& sim, int baud) { return TBenchWire(sim, baud, false); }
  void Restart() { m_sim.ClearLineCount(); }
  SimLineCount Count() const { return m_sim.LineCount(); }
  double Ms() const { return double(Count().Total()) * kLineBitsPerByte * 1000 / m_baud; }

 private:
  TBenchWire(Simulator& sim, int baud, bool restart) : m_sim(sim), m_baud(baud) {
    if (restart) Restart();
  }
  Simulator& m_sim;
  int m_baud;
};

// A wait the protocol or the sequence prescribes between the bytes, in all
// over the transfer, by what it is for.
struct TBenchWait {
  QString Name;
  double Ms = 0;
};

// The bound beside a figure of ms: "BENCH <name>_wire <ms> ms (two-way: <p> + <d> bytes; waits: ...)" with
// the line time of both directions plus the prescribed waits, and "BENCH <name>_per_bound <ratio> x", the
// figure over that bound (1.0: nothing but the line and the waits).
inline void BenchBoundLines(QTextStream& out, const QString& name, double ms, const TBenchWire& wire,
                            const QList<TBenchWait>& waits = {}) {
  const SimLineCount count = wire.Count();
  double waited = 0;
  QStringList named;
  for (const TBenchWait& w : waits) {
    waited += w.Ms;
    named << w.Name + QLatin1Char(' ') + QString::number(w.Ms, 'f', 0) + QStringLiteral(" ms");
  }
  const double bound = wire.Ms() + waited;
  out << "BENCH " << name << "_wire " << QString::number(bound, 'f', 0) << " ms (two-way: " << count.FromProgram
      << " + " << count.FromDevice << " bytes " << QString::number(wire.Ms(), 'f', 0) << " ms; waits: "
      << (named.isEmpty() ? QStringLiteral("none") : named.join(QStringLiteral(", "))) << ")\n";
  if (bound > 0) out << "BENCH " << name << "_per_bound " << QString::number(ms / bound, 'f', 3) << " x\n";
}

// The mode telegrams among a job's requests: the mode queries, programming mode on and off.
struct TBenchModeRequests {
  int Queries = 0, Ons = 0, Offs = 0;
};
inline TBenchModeRequests CountModeRequests(const QList<QByteArray>& requests) {
  TBenchModeRequests n;
  for (const QByteArray& t : requests) {
    if (t.size() < 3) continue;
    if (quint8(t[1]) == K2_1_GET_MODE) ++n.Queries;
    if (quint8(t[1]) == K2_0_PROG_MODE) (quint8(t[2]) == CComProgModeOn ? n.Ons : n.Offs) += 1;
  }
  return n;
}

// The waits a protected write prescribes (the sequence's own delays), as the device's requests show the
// steps taken: the identity gate (when the window has one) by the job's delay, the mode query, programming
// mode on (after the query, or at once without one) and off, the first write after the acknowledgement and
// each further write its stagger later, and per confirmed block the checksum's start and polls, the check
// value into the block's cell and the copy's start and polls. The process poll beside it waits on its own.
inline QList<TBenchWait> WriteSequenceWaits(TInfoNumberForm& window, int job, const QList<QByteArray>& requests) {
  const TWriteSequenceSpec& spec = window.Writes().Spec();
  const bool gate = spec.Gate || window.Core().Config().Gate.Role >= 0;
  const TBenchModeRequests mode = CountModeRequests(requests);
  int writes = 0, cells = 0, copyStarts = 0, copyPolls = 0;
  double checksumStarts = 0, checksumPolls = 0;
  for (const QByteArray& t : requests) {
    if (t.size() < 3) continue;
    const quint8 service = quint8(t[1]);
    if ((service & 0xF0) == K6_WRITE) {
      const quint16 first = t.size() >= 4 ? quint16(quint8(t[2]) << 8 | quint8(t[3])) : 0;
      bool cell = service == K6_WRITE + 1;
      if (cell) {
        cell = false;
        for (const TWriteBlockSpec& b : spec.Blocks) cell = cell || b.Cell == first;
      }
      (cell ? cells : writes) += 1;
    }
    if (t.size() < 7) continue;
    const quint16 code = quint16(quint8(t[2]) << 8 | quint8(t[3]));
    const bool poll = quint8(t[5]) == 1;
    if (service == K8_SERVICE && code == 0x8006) (poll ? copyPolls : copyStarts) += 1;
    for (const TWriteBlockSpec& b : spec.Blocks)
      if (service == b.Service && code == b.Code && quint8(t[4]) == b.Block) {
        if (poll)
          checksumPolls += spec.ChecksumPollMs;
        else
          checksumStarts += b.ChecksumDelayMs >= 0 ? b.ChecksumDelayMs : spec.ConfirmDelayMs;
      }
  }
  const int onDelay = spec.ModeQuery ? spec.ProgOnDelayMs : spec.ModeDelayMs;
  QList<TBenchWait> waits{
      {QStringLiteral("gate"), gate ? double(spec.GateDelayMs.value(job, spec.DefaultGateDelayMs)) : 0},
      {QStringLiteral("mode query"), double(mode.Queries) * spec.ModeDelayMs},
      {QStringLiteral("programming mode on"), double(mode.Ons) * onDelay},
      // A block written in chunks starts there as well.
      {QStringLiteral("first write"), writes > 0 || mode.Ons > 0 ? double(spec.AckPauseMs + spec.FirstWriteDelayMs) : 0},
      {QStringLiteral("write stagger"), double(std::max(0, writes - 1)) * spec.WriteStaggerMs},
      {QStringLiteral("checksum start"), checksumStarts},
      {QStringLiteral("checksum polls"), checksumPolls},
      {QStringLiteral("check cell"), double(cells) * spec.ConfirmDelayMs},
      {QStringLiteral("copy start"), double(copyStarts) * spec.ConfirmDelayMs},
      {QStringLiteral("copy polls"), double(copyPolls) * spec.CopyPollMs},
      {QStringLiteral("programming mode off"), double(mode.Offs) * CComChainOffDelayMs}};
  waits.removeIf([](const TBenchWait& w) { return w.Ms <= 0; });
  return waits;
}

// The lines of a transfer at 19200 Bd: "<name>_19200bd" in ms, "<name>_telegrams" and its bound against both
// directions of the line and the waits (BenchBoundLines), or "<name>_19200bd failed: ..." when it did not end
// well. The process poll (service 0x41) may run beside it: its telegrams are not the transfer's, though its
// bytes take the line too.
inline void BenchWriteLines(QTextStream& out, const QString& name, bool ok, qint64 ms,
                            const QList<QByteArray>& requests, const TBenchWire& wire,
                            const QList<TBenchWait>& waits = {}) {
  if (!ok) {
    out << "BENCH " << name << "_19200bd failed: the write did not end well\n";
    return;
  }
  int telegrams = 0;
  for (const QByteArray& t : requests)
    if (t.size() > 1 && quint8(t[1]) != 0x41) ++telegrams;
  out << "BENCH " << name << "_19200bd " << ms << " ms\n";
  out << "BENCH " << name << "_telegrams " << telegrams << " telegrams\n";
  BenchBoundLines(out, name, double(ms), wire, waits);
}

// A protected write of an info-number window, started by start() and timed to its sequence's first end; its
// lines as BenchWriteLines gives them, with the sequence's waits. The window is closed after it.
inline void BenchTimedWrite(QTextStream& out, const QString& name, TInfoNumberForm& window, int job,
                            Simulator& sim, const std::function<void()>& start, int timeoutMs) {
  int ended = 0;
  bool ok = false;
  QObject::connect(&window.Writes(), &TWriteSequence::Finished, &window, [&](bool good) {
    if (++ended == 1) ok = good;
  });
  sim.ClearRequests();
  TBenchWire wire(sim, 19200);
  QElapsedTimer timer;
  timer.start();
  start();
  const bool done = BenchWaitUntil([&] { return ended > 0; }, timeoutMs);
  const qint64 ms = timer.elapsed();
  const QList<QByteArray> requests = sim.Requests();
  const QList<TBenchWait> waits = WriteSequenceWaits(window, job, requests);
  BenchWriteLines(out, name, done && ok, ms, requests, wire, waits);
  window.FormClose();
}

// The bus scan run as the main window runs it, until it ended: true when it
// entered exactly one device (the scan and its host are the caller's).
inline bool BenchScanOne(TScanController& scan, int timeoutMs) {
  scan.BusScanClick();
  return BenchWaitUntil([] { return !DeviceTable().ScanActive; }, timeoutMs) && DeviceTable().DeviceCount() == 1;
}

// A bus line on a port mapped to a simulator's link, its protocol active
// and the event loop's idle time served; on destruction the protocol is
// deleted and the port and the current device are forgotten.
class TBenchLine {
 public:
  ~TBenchLine() {
    m_idle.reset();
    delete m_prot;
    ActiveProtocol = nullptr;
    TPortMap::Remove(m_port);
    CurrentBusDevice.reset();
  }
  TBenchLine(const TBenchLine&) = delete;
  TBenchLine& operator=(const TBenchLine&) = delete;

  bool Open() { return m_prot->Open(); }

 protected:
  TBenchLine(int port, const QString& link) : m_port(port) { TPortMap::SetLocation(port, link); }
  static void Configure(TPortSettings& settings, int port, quint32 baud) {
    settings = TPortSettings();
    settings.Port = quint8(port);
    settings.Baudrate = baud;
    settings.Echo = false;
  }
  void Serve(TBusProtocol* prot) {
    m_prot = prot;
    ActiveProtocol = prot;
    m_idle.emplace();
  }

 private:
  int m_port;
  TBusProtocol* m_prot = nullptr;
  std::optional<TIdleRun> m_idle;
};

class TBenchChipComLine final : public TBenchLine {
 public:
  TBenchChipComLine(int port, const QString& link, quint32 baud = 19200) : TBenchLine(port, link) {
    // A new protocol sets the settings' echo flag: the line's settings come after it.
    auto* prot = new TChipComProtocol();
    Configure(CComSettings, port, baud);
    Serve(prot);
  }
};

// A simulated ChipCom device that echoes every byte as the adapter does,
// paced at baud, at access level FF, and the ChipCom line to it on port 9,
// the protocol told that the line echoes.
class TBenchEchoChipCom {
 public:
  explicit TBenchEchoChipCom(int baud) {
    SimOptions options;
    options.Echo = true;
    options.Baud = baud;
    options.LinkPath = m_dir.filePath(QStringLiteral("device"));
    m_sim = std::make_unique<Simulator>(options);
    if (!m_sim->Start(&m_error)) return;
    m_sim->SetAccessLevel(255);
    m_line.emplace(kPort, m_sim->DeviceLink(), quint32(baud));
    CComSettings.Echo = true;
  }
  // Started; else Error() says why.
  bool Started() const { return m_line.has_value(); }
  QString Error() const { return m_error; }
  Simulator& Sim() { return *m_sim; }
  TBenchChipComLine& Line() { return *m_line; }

 private:
  static constexpr int kPort = 9;
  QTemporaryDir m_dir;
  QString m_error;
  std::unique_ptr<Simulator> m_sim;
  std::optional<TBenchChipComLine> m_line;
};

class TBenchSComLine final : public TBenchLine {
 public:
  TBenchSComLine(int port, const QString& link, quint32 baud) : TBenchLine(port, link) {
    Configure(SComSettings, port, baud);
    Serve(new TSComProtocol());
  }
};

// The simulated VTK 570 (firmware 2) on a ChipCom line at 19200 Bd, and the
// device table entry the scan makes for it, for benchmarks of its window.
// A simulated info-number device at 19200 Bd on a ChipCom line and its device-table entry: a VTK 570 of
// firmware 02 unless another device is named.
struct TInfoBenchDevice {
  QString Profile = QStringLiteral("vtk570");
  int Firmware = 2;
  QString Name = QStringLiteral("VTK 570 Fw 02");
  QString Ident = QStringLiteral("0102AA570A");
  QString Form = QStringLiteral("frmVTK500");
};

// The simulated JNP 121 of firmware 02, as its window's benchmarks open it.
inline TInfoBenchDevice Jnp121BenchDevice() {
  return {QStringLiteral("jnp121"), 2, QStringLiteral("JNP 121 Fw 02"), QStringLiteral("0102AA121A"),
          QStringLiteral("frmJNP121")};
}

class TVtk570BenchRig {
 public:
  explicit TVtk570BenchRig(int port, TInfoBenchDevice device = {}) : m_port(port), m_device(std::move(device)) {
    SimOptions options;
    options.Baud = 19200;
    options.LinkPath = m_dir.filePath(QStringLiteral("chipcom"));
    options.DeviceProfile = m_device.Profile;
    options.Firmware = m_device.Firmware;
    m_sim = std::make_unique<Simulator>(options);
  }

  // Empty when the line is open, else what failed: "simulator" or "protocol".
  QString Start() {
    if (!m_sim->Start()) return QStringLiteral("simulator");
    m_line.emplace(m_port, m_sim->DeviceLink());
    if (!m_line->Open()) return QStringLiteral("protocol");
    m_index = m_table.AddDevice();
    m_table.Entry(m_index)->Name = m_device.Name;
    m_table.Entry(m_index)->Ident = m_device.Ident;
    m_table.Entry(m_index)->FormName = m_device.Form;
    return {};
  }

  Simulator& Sim() { return *m_sim; }
  TWindowContext Context() { return TWindowContext::ForDevice(m_table, m_index, m_device.Form, {}); }

  // The window has released its pages: the opening hardware read has ended.
  static bool Released(TInfoNumberForm& window) { return window.Pages()->isEnabled() && !window.Core().AnyJobActive(); }
  static bool WaitReleased(TInfoNumberForm& window) {
    return BenchWaitUntil([&] { return Released(window); }, 20000);
  }

 private:
  QTemporaryDir m_dir;
  int m_port;
  TInfoBenchDevice m_device;
  std::unique_ptr<Simulator> m_sim;
  std::optional<TBenchChipComLine> m_line;
  TDeviceTable m_table;
  int m_index = -1;
};

// A simulated EEPROM device of the named profile (or profile file) at baud,
// its symbol file in a temporary working directory, on an SCom line.
class TEepromBenchRig {
 public:
  // idleResetMs: the device's quiet time within a handshake (0: the simulator's own); a long run on a loaded
  // machine may need more.
  TEepromBenchRig(const QString& profile, int baud, int port, const QString& linkName, int idleResetMs = 0)
      : m_savedWorkDir(WorkDir), m_baud(baud), m_port(port) {
    WorkDir = m_dir.path();
    m_profile = SimEepromProfile::Named(profile, &m_error);
    SimOptions options;
    options.Device = SimDeviceKind::Radi2;
    options.Baud = baud;
    options.EepromDevice = profile;
    options.LinkPath = m_dir.filePath(linkName);
    if (idleResetMs > 0) options.IdleResetMs = idleResetMs;
    m_sim = std::make_unique<Simulator>(options);
  }
  ~TEepromBenchRig() {
    m_line.reset();
    WorkDir = m_savedWorkDir;
  }
  TEepromBenchRig(const TEepromBenchRig&) = delete;
  TEepromBenchRig& operator=(const TEepromBenchRig&) = delete;

  // Starts the device and makes the line; false with Error() when the
  // profile, its symbol file or the simulator failed.
  bool Start() {
    if (!m_profile || WriteEepromSymbolFile(m_dir.path(), *m_profile).isEmpty() || !m_sim->Start(&m_error))
      return false;
    m_line.emplace(m_port, m_sim->DeviceLink(), quint32(m_baud));
    return true;
  }
  bool Open() { return m_line && m_line->Open(); }
  // Start and Open; false after a "BENCH <name> failed: ..." line on out.
  bool StartAndOpen(QTextStream& out, const char* name) {
    if (!Start()) {
      out << "BENCH " << name << " failed: " << Error() << "\n";
      return false;
    }
    if (!Open()) {
      out << "BENCH " << name << " failed: port not opened\n";
      return false;
    }
    return true;
  }

  // The bus scan over the SCom line as the main window runs it, timed by
  // timer from its start, the telegrams counted from there: true when it
  // entered exactly one device.
  bool ScanOne(QElapsedTimer& timer, int waitMs) {
    TQuietScanHost host;
    host.Protocol = QStringLiteral("SCom");
    TScanController scan(&host);
    m_sim->ClearRadi2Items();
    timer.start();
    return BenchScanOne(scan, waitMs);
  }

  // Waits until window is online after a scan started at timer and reports
  // "<name>_scan_to_enabled_pages_2400bd" with the telegrams it took, or why
  // it failed. True when the window came online.
  template <class Window>
  bool ReportScanToEnabledPages(QTextStream& out, const QString& name, bool scanned, const Window& window,
                                const QElapsedTimer& timer, int waitMs) {
    const QString figure = name + QStringLiteral("_scan_to_enabled_pages_2400bd");
    if (!scanned) {
      out << "BENCH " << figure << " failed: the scan identified no device\n";
      return false;
    }
    if (!BenchWaitUntil([&] { return window.Level() == Window::LevelOnline; }, waitMs)) {
      out << "BENCH " << figure << " failed: the window stayed offline\n";
      return false;
    }
    out << "BENCH " << figure << " " << BenchMs(timer) << " ms\n";
    out << "BENCH " << name << "_scan_to_enabled_pages_telegrams " << m_sim->Radi2Items().size() << " telegrams\n";
    return true;
  }

  // Forgets the items the device took and the bytes on the line: a figure
  // starts.
  void ClearCounts() {
    m_sim->ClearRadi2Items();
    m_sim->ClearLineCount();
  }

  // One figure from timer's start with the items the device took since
  // ClearCounts, and its bound against both directions of the line since
  // then and the waits the job prescribes (none between the handshakes).
  void ReportAgainstWire(QTextStream& out, const char* name, const QElapsedTimer& timer,
                         const QList<TBenchWait>& waits = {}) {
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const qsizetype items = m_sim->Radi2Items().size();
    out << "BENCH " << name << " " << QString::number(ms, 'f', 0) << " ms (" << items << " items)\n";
    BenchBoundLines(out, QString::fromLatin1(name), ms, TBenchWire::Since(*m_sim, m_baud), waits);
  }

  const QString& Error() const { return m_error; }
  const SimEepromProfile& Profile() const { return *m_profile; }
  Simulator& Sim() { return *m_sim; }

 private:
  QTemporaryDir m_dir;
  QString m_savedWorkDir;
  int m_baud;
  int m_port;
  QString m_error;
  std::optional<SimEepromProfile> m_profile;
  std::unique_ptr<Simulator> m_sim;
  std::optional<TBenchSComLine> m_line;
};
