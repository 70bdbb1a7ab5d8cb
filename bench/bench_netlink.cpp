// Benchmarks of the network links against the simulator on loopback: the
// round trip of ChipCom telegrams through the UDP bus module and through the
// TCP gateway (median and maximum of 1000), and the rate of the keep-alive
// exchange with the bus module.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "bus/busmessages.h"
#include "bus/busprot.h"
#include "bus/chipcomservices.h"
#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/portsettings.h"
#include "bus/protchipcom.h"
#include "core/messages.h"
#include "core/windowhandles.h"
#include "shell/netlink.h"
#include "sim/chipcomdevice.h"
#include "sim/netmodule.h"
#include "sim/simulator.h"

namespace {

constexpr int kTelegrams = 1000;

// The main window's part: WM_SEND_NET_TELEGRAM to the link; the request's
// window: notes that it finished.
class TNetBenchWindow final : public QObject {
 public:
  // Registers this object as the global MainWindowHandle for its whole lifetime. Only one instance
  // may exist at a time, because the destructor sets the handle to null whoever holds it.
  explicit TNetBenchWindow(TNetLink& link) : m_link(link) { MainWindowHandle = this; }
  ~TNetBenchWindow() override { MainWindowHandle = nullptr; }
  bool Done = false;
  // Stays set once a telegram has failed; the send loop stops at the first failure, so only Done
  // is reset between telegrams.
  bool Failed = false;
  bool event(QEvent* e) override {
    TWinMessage* m = AsWinMessage(e);
    if (!m) return QObject::event(e);
    if (m->Msg == WM_SEND_NET_TELEGRAM) m_link.SendNetTelegram();
    if (m->Msg == WM_XCHG_DONE) Done = true;
    // A failure also sets Done, so the waiting loop ends at once instead of running into its
    // timeout. Whoever waits on Done must therefore look at Failed afterwards.
    if (m->Msg == WM_XCHG_FAILED || m->Msg == WM_XCHG_REJECTED) Failed = Done = true;
    return true;
  }

 private:
  TNetLink& m_link;
};

// Processes events until the condition holds or the time is up. processEvents returns when nothing
// is pending, so the loop polls without sleeping and notices a change quickly, at the price of a
// busy core. A condition that is always false turns it into a plain timed run of the event loop.
bool Until(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // Asked once more, so a condition that came true in the last round counts even if the time has
  // run out.
  return done();
}

// Binding to port 0 lets the system pick an unused port. The socket closes on return, which leaves
// the number for the link to bind.
quint16 FreeUdpPort() {
  QUdpSocket s;
  s.bind(QHostAddress::LocalHost, 0);
  return s.localPort();
}

void benchRoundTrips(QTextStream& out, bool tcp) {
  const QString name =
      tcp ? QStringLiteral("netlink_tcp_chipcom_roundtrip") : QStringLiteral("netlink_udp_chipcom_roundtrip");
  QTemporaryDir dir;
  SimOptions options;
  options.Baud = 19200;
  options.LinkPath = dir.filePath(QStringLiteral("chipcom"));
  Simulator sim(options);  // the serial port the protocol opens; unused in network mode
  if (!sim.Start()) {
    out << "BENCH " << name << " failed: simulator\n";
    return;
  }
  constexpr int kPort = 23;
  TPortMap::SetLocation(kPort, sim.DeviceLink());
  CComSettings = TPortSettings();
  CComSettings.Port = kPort;
  CComSettings.Baudrate = 19200;
  CComSettings.Echo = false;
  auto prot = std::make_unique<TChipComProtocol>();
  // The global does not own the protocol, so every exit below clears it before prot is destroyed.
  ActiveProtocol = prot.get();
  TIdleRun idle;
  TNetLink link;
  TNetBenchWindow wnd(link);
  SimUdpBusModule module;
  SimTcpGateway gateway;
  QString error;
  bool up = prot->Open();
  if (up && tcp) {
    up = gateway.Start(0, &error);
    link.TcpPort = gateway.Port();
    if (up) link.ConnectTcp(QStringLiteral("127.0.0.1"));
    // ConnectTcp gives no result here; success shows only in the link's and the protocol's state,
    // which change while Until processes events.
    up = up && Until([&] { return link.TcpActive() && prot->NetMode; }, 5000);
  } else if (up) {
    up = module.Start(0, &error);
    link.UdpRemotePort = module.Port();
    link.UdpLocalPort = FreeUdpPort();
    up = up && link.ConnectUdp(QStringLiteral("127.0.0.1")) && Until([&] { return prot->NetMode; }, 5000);
  }
  if (!up) {
    out << "BENCH " << name << " failed: no link " << error << "\n";
    ActiveProtocol = nullptr;
    return;
  }
  SimChipComState& device = tcp ? gateway.Device() : module.Device();
  // Gives the device a value under the same number that the request below reads.
  device.SetInfoValue(3116, 7);
  const quint16 number = 3116;
  const QByteArray request = CComRead(std::span<const quint16>(&number, 1));
  std::vector<double> times;
  times.reserve(kTelegrams);
  auto job = std::make_unique<TXChgBytes_CCom>(&wnd);
  job->InitRaw(&wnd);
  job->Request = request;
  job->ReplyKind = ReplyKindData;
  for (int i = 0; i < kTelegrams; ++i) {
    // Must be cleared before sending: a Done left from the previous telegram would end the wait
    // immediately.
    wnd.Done = false;
    job->SetRange(0, 0);
    QElapsedTimer t;
    t.start();
    // The measured time covers scheduling, sending and the event processing until the window is
    // told of the end. Failed is tested last because it is only settled once the wait is over.
    if (!job->Schedule(0) || !prot->Send(job.get()) || !Until([&] { return wnd.Done; }, 10000) ||
        wnd.Failed) {
      out << "BENCH " << name << " failed: telegram " << i << " not answered\n";
      ActiveProtocol = nullptr;
      return;
    }
    times.push_back(double(t.nsecsElapsed()) / 1e3);
  }
  std::sort(times.begin(), times.end());
  // With 1000 sorted times this takes index 500, the upper of the two middle values.
  out << "BENCH " << name << "_median " << QString::number(times[times.size() / 2], 'f', 0) << " us\n";
  out << "BENCH " << name << "_max " << QString::number(times.back(), 'f', 0) << " us\n";
  // The one job reused for all telegrams goes before the links are closed.
  job.reset();
  link.DisconnectUdp();
  link.DisconnectTcp();
  ActiveProtocol = nullptr;
}

// The keep-alive exchange answers each keep-alive with the next one at once.
void benchKeepAliveRate(QTextStream& out) {
  const char* name = "netlink_udp_keepalive_rate";
  QTemporaryDir dir;
  SimOptions options;
  options.LinkPath = dir.filePath(QStringLiteral("chipcom"));
  Simulator sim(options);
  if (!sim.Start()) {
    out << "BENCH " << name << " failed: simulator\n";
    return;
  }
  constexpr int kPort = 24;
  TPortMap::SetLocation(kPort, sim.DeviceLink());
  CComSettings = TPortSettings();
  CComSettings.Port = kPort;
  auto prot = std::make_unique<TChipComProtocol>();
  ActiveProtocol = prot.get();
  TNetLink link;
  SimUdpBusModule module;
  bool up = prot->Open() && module.Start(0);
  link.UdpRemotePort = module.Port();
  link.UdpLocalPort = FreeUdpPort();
  up = up && link.ConnectUdp(QStringLiteral("127.0.0.1")) && Until([&] { return prot->NetMode; }, 5000);
  if (!up) {
    out << "BENCH " << name << " failed: no link\n";
    ActiveProtocol = nullptr;
    return;
  }
  // Lets the exchange run for 200 ms first, so that connecting does not count in the rate.
  Until([] { return false; }, 200);
  const int before = module.KeepAlives;
  QElapsedTimer t;
  t.start();
  Until([] { return false; }, 1000);
  // Divides by the time really elapsed, not the nominal second: 5000 keep-alives in 1.002 s give
  // 4990 datagrams/s.
  const double rate = (module.KeepAlives - before) / (double(t.nsecsElapsed()) / 1e9);
  out << "BENCH " << name << ' ' << QString::number(rate, 'f', 0) << " datagrams/s\n";
  link.DisconnectUdp();
  ActiveProtocol = nullptr;
}

}  // namespace

void benchNetLink(QTextStream& out) {
  // The runs share the global protocol, settings and port map, so they follow one another; each
  // sets these up anew, and a failed run does not stop the next.
  benchRoundTrips(out, false);
  benchRoundTrips(out, true);
  benchKeepAliveRate(out);
}
