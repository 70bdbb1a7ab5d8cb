// varnik-sim's network side as a user starts it: the real executable serves the UDP bus module and the
// TCP gateway on free loopback ports, and the program's network link reaches its device through both;
// refusals of bad arguments.
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include "core/messages.h"
#include "core/sinks.h"
#include "core/windowhandles.h"
#include "shell/netlink.h"
#include "tests/bus/chipcomrig.h"
#include "tests/support/simprocess.h"

namespace {

// The simulator is built next to the tests: <build>/sim/varnik-sim beside <build>/tests/shell.
QString SimExe() {
  return QDir(QCoreApplication::applicationDirPath())
      .absoluteFilePath(QStringLiteral("../../sim/varnik-sim"));
}

// The port of a banner value "127.0.0.1:PORT"; 0 when there is none.
quint16 BannerPort(const QString& banner, const QString& key) {
  const QString value = BannerValue(banner, key);
  if (!value.startsWith(QStringLiteral("127.0.0.1:"))) return 0;
  return quint16(value.mid(10).toUInt());
}

// The main window's part: WM_SEND_NET_TELEGRAM goes to the link.
class TMainWindowStandIn : public QObject {
 public:
  explicit TMainWindowStandIn(TNetLink& link) : m_link(link) { MainWindowHandle = this; }
  ~TMainWindowStandIn() override { MainWindowHandle = nullptr; }
  bool event(QEvent* e) override {
    TWinMessage* m = AsWinMessage(e);
    if (!m) return QObject::event(e);
    if (m->Msg == WM_SEND_NET_TELEGRAM) m_link.SendNetTelegram();
    return true;
  }

 private:
  TNetLink& m_link;
};

class TPanels final : public IStatusSink {
 public:
  TPanels() { SetStatusSink(this); }
  ~TPanels() override { SetStatusSink(nullptr); }
  void SetStatusText(const QString&) override {}
  void SetPanelText(int panel, const QString& text) override { Panel[panel] = text; }
  QMap<int, QString> Panel;
};

}  // namespace

class TestNetSimCli : public QObject {
  Q_OBJECT

  // Starts varnik-sim and waits for its banner; answers the banner text.
  QString StartSim(QProcess& p, const QStringList& args) {
    // No key file in the directory: the placeholder keys.
    return StartSimProcess(p, SimExe(), args, m_dir.path());
  }

 private slots:
  void initTestCase() {
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.bus.warning=false"));
    QVERIFY2(QFileInfo(SimExe()).isExecutable(), qPrintable(SimExe() + QStringLiteral(" is not built")));
  }

  // The bus module with switch address 0012 and the gateway, both serving the profile's device: the
  // link connects ([02], network mode) and a read goes through the module and then through the gateway.
  void readsThroughModuleAndGateway() {
    const QString profile = m_dir.filePath(QStringLiteral("net-profile.txt"));
    QFile file(profile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("3116 7 10 -\n");
    file.close();
    QProcess p;
    const QString banner =
        StartSim(p, {QStringLiteral("--udp-module"), QStringLiteral("0"), QStringLiteral("--switch-address"),
                     QStringLiteral("0012"), QStringLiteral("--tcp-gateway"), QStringLiteral("0"),
                     QStringLiteral("--profile"), profile});
    const quint16 udpPort = BannerPort(banner, QStringLiteral("udp-module"));
    const quint16 tcpPort = BannerPort(banner, QStringLiteral("tcp-gateway"));
    QVERIFY2(udpPort != 0 && tcpPort != 0, qPrintable(banner));
    QCOMPARE(BannerValue(banner, QStringLiteral("switch-address")), QStringLiteral("0012"));

    TChipComRig rig{TLinkKind{}};
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TPanels panels;
    TNetLink link;
    TMainWindowStandIn main(link);
    QUdpSocket probe;  // a local port free at the moment
    QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
    link.UdpLocalPort = probe.localPort();
    probe.close();
    link.UdpRemotePort = udpPort;
    link.TcpPort = tcpPort;
    link.SwitchAddressing = true;
    link.SwitchAddress = 0x0012;
    QVERIFY(link.ConnectUdp(QStringLiteral("127.0.0.1")));
    QVERIFY(QTest::qWaitFor([&] { return rig.Prot->NetMode; }, 5000));

    const QByteArray read3116 = Tel({0x04, 0x51, 0x0C, 0x2C});
    auto overUdp = rig.Raw(read3116, 9);
    QVERIFY(rig.Run(overUdp.get()));
    QCOMPARE(rig.Wnd.Names(overUdp.get()), QStringList{"DONE"});
    QCOMPARE(overUdp->Reply, Tel({0x03, 0x00, 0x07}));

    link.DisconnectUdp();
    link.ConnectTcp(QStringLiteral("127.0.0.1"));
    QVERIFY(QTest::qWaitFor(
        [&] { return panels.Panel.value(3) == QStringLiteral("Connected to: 127.0.0.1"); }, 5000));
    auto overTcp = rig.Raw(read3116, 9);
    QVERIFY(rig.Run(overTcp.get()));
    QCOMPARE(rig.Wnd.Names(overTcp.get()), QStringList{"DONE"});
    QCOMPARE(overTcp->Reply, Tel({0x03, 0x00, 0x07}));
    QCOMPARE(rig.Sim().RequestCount(), 0);  // nothing went over the serial line
    link.DisconnectTcp();

    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QString::fromLocal8Bit(p.readAllStandardOutput()).contains(QStringLiteral("stopped")));
  }

  void refusesBadArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("port not a number") << QStringList{"--udp-module", "two"} << 2 << "--udp-module";
    QTest::newRow("port too high") << QStringList{"--tcp-gateway", "65536"} << 2 << "--tcp-gateway";
    QTest::newRow("switch address too long")
        << QStringList{"--udp-module", "0", "--switch-address", "12345"} << 2 << "--switch-address";
    QTest::newRow("switch address not hex")
        << QStringList{"--udp-module", "0", "--switch-address", "0x12"} << 2 << "--switch-address";
    QTest::newRow("switch address without the module")
        << QStringList{"--chipcom", "--switch-address", "12"} << 2 << "--switch-address";
    QTest::newRow("a pseudo-terminal option") << QStringList{"--tcp-gateway", "0", "--echo"} << 2 << "--echo";
    QTest::newRow("eBUS behind the network") << QStringList{"--ebus", "--udp-module", "0"} << 2 << "--ebus";
    QTest::newRow("RAdi2 behind the bus module")
        << QStringList{"--radi2", "--udp-module", "0"} << 2 << "--radi2";
    QTest::newRow("profile missing") << QStringList{"--udp-module", "0", "--profile", "nowhere.txt"} << 1
                                     << "nowhere.txt";
  }
  void refusesBadArguments() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const TSimRun run = RunSimProcess(SimExe(), args, m_dir.path());
    QVERIFY(run.Finished);
    QCOMPARE(run.ExitCode, exitCode);
    const QString err = run.Err;
    QVERIFY2(err.contains(message), qPrintable(err));
  }

  // A port another socket holds: a clear message, exit 1.
  void portInUse() {
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::LocalHost, 0));
    const QString port = QString::number(holder.localPort());
    const TSimRun run = RunSimProcess(SimExe(), {QStringLiteral("--udp-module"), port}, m_dir.path());
    QVERIFY(run.Finished);
    QCOMPARE(run.ExitCode, 1);
    const QString err = run.Err;
    QVERIFY2(err.contains(QStringLiteral("UDP port ") + port), qPrintable(err));
  }

  void helpListsTheNetworkOptions() {
    const TSimRun run = RunSimProcess(SimExe(), {QStringLiteral("--help")});
    QVERIFY(run.Finished);
    const QString out = run.Out;
    for (const char* word : {"--udp-module", "--switch-address", "--tcp-gateway"})
      QVERIFY2(out.contains(QLatin1String(word)), word);
  }

 private:
  QTemporaryDir m_dir;
};

QTEST_MAIN(TestNetSimCli)
#include "tst_netsimcli.moc"
