// The command line of varnik: the network link's ports, their limits, refusals of anything else, and
// the ports reaching the link; the program itself without a display answers its command line before the
// GUI starts.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include "shell/appoptions.h"
#include "shell/netlink.h"

namespace {
int PortOf(const std::optional<quint16>& port) { return port ? int(*port) : -1; }
// How long the program may take to answer its command line.
constexpr int AnswerWaitMs = 30000;
}  // namespace

class TestAppOptions : public QObject {
  Q_OBJECT

 private slots:
  // -1 in a port column: the option was not given.
  void parse_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("tcp");
    QTest::addColumn<int>("local");
    QTest::addColumn<int>("remote");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing") << QStringList{} << true << -1 << -1 << -1 << "";
    QTest::newRow("all three") << QStringList{"--tcp-port",        "1025", "--udp-local-port", "2001",
                                              "--udp-remote-port", "2002"}
                               << true << 1025 << 2001 << 2002 << "";
    QTest::newRow("one, with =") << QStringList{"--udp-local-port=2001"} << true << -1 << 2001 << -1 << "";
    QTest::newRow("the limits") << QStringList{"--tcp-port", "1", "--udp-remote-port", "65535"} << true << 1
                                << -1 << 65535 << "";
    QTest::newRow("the last one given counts")
        << QStringList{"--tcp-port", "5000", "--tcp-port", "6000"} << true << 6000 << -1 << -1 << "";
    QTest::newRow("port 0") << QStringList{"--udp-local-port", "0"} << false << -1 << -1 << -1
                            << "--udp-local-port needs a port from 1 to 65535, not \"0\"";
    QTest::newRow("port too high") << QStringList{"--udp-remote-port", "65536"} << false << -1 << -1 << -1
                                   << "--udp-remote-port needs a port from 1 to 65535, not \"65536\"";
    QTest::newRow("negative") << QStringList{"--tcp-port=-1"} << false << -1 << -1 << -1
                              << "--tcp-port needs a port from 1 to 65535";
    QTest::newRow("not a number") << QStringList{"--tcp-port", "http"} << false << -1 << -1 << -1
                                  << "not \"http\"";
    QTest::newRow("hex") << QStringList{"--tcp-port", "0x400"} << false << -1 << -1 << -1 << "not \"0x400\"";
    QTest::newRow("value missing") << QStringList{"--udp-local-port"} << false << -1 << -1 << -1
                                   << "udp-local-port";
    QTest::newRow("unknown option") << QStringList{"--udp-port", "2001"} << false << -1 << -1 << -1
                                    << "udp-port";
    QTest::newRow("stray argument") << QStringList{"2001"} << false << -1 << -1 << -1
                                    << "unexpected argument \"2001\"";
  }
  void parse() {
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(int, tcp);
    QFETCH(int, local);
    QFETCH(int, remote);
    QFETCH(QString, message);
    TAppOptions options;
    QString error;
    QCOMPARE(ParseAppOptions(QStringList{"varnik"} + args, &options, &error), ok);
    if (!ok) {
      QVERIFY2(error.startsWith(QStringLiteral("varnik: ")) && error.contains(message), qPrintable(error));
      return;
    }
    QVERIFY(error.isEmpty());
    QVERIFY(!options.Help);
    QCOMPARE(PortOf(options.TcpPort), tcp);
    QCOMPARE(PortOf(options.UdpLocalPort), local);
    QCOMPARE(PortOf(options.UdpRemotePort), remote);
  }

  void helpListsThePorts() {
    TAppOptions options;
    QString error;
    QVERIFY(ParseAppOptions({"varnik", "--help"}, &options, &error));
    QVERIFY(options.Help);
    for (const char* option : {"--tcp-port", "--udp-local-port", "--udp-remote-port"})
      QVERIFY2(options.HelpText.contains(QLatin1String(option)), option);
  }

  // The program started without a display (no DISPLAY, no WAYLAND_DISPLAY): the help, the refusals
  // with the usage, and otherwise one line; never Qt's abort. platform: QT_QPA_PLATFORM, empty: unset.
  void withoutDisplay_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--help") << QStringList{"--help"} << "" << 0 << "--udp-local-port" << "";
    QTest::newRow("-h, a platform set") << QStringList{"-h"} << "offscreen" << 0 << "--tcp-port" << "";
    QTest::newRow("nothing") << QStringList{} << "" << 2 << "" << "no display";
    QTest::newRow("a good option") << QStringList{"--udp-local-port", "2001"} << "" << 2 << "" << "no display";
    QTest::newRow("a bad port") << QStringList{"--udp-local-port", "0"} << "" << 2 << ""
                                << "--udp-local-port needs a port from 1 to 65535";
    QTest::newRow("unknown option") << QStringList{"--udp-port", "2001"} << "" << 2 << ""
                                    << "Unknown option 'udp-port'";
  }
  void withoutDisplay() {
    QFETCH(QStringList, args);
    QFETCH(QString, platform);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    if (!platform.isEmpty()) environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VARNIK_APP_BINARY), args);
    QVERIFY2(program.waitForFinished(AnswerWaitMs), qPrintable(program.errorString()));
    const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == code, qPrintable(stdErr));
    if (out.isEmpty()) {
      QVERIFY2(stdOut.isEmpty(), qPrintable(stdOut));
    } else {
      QVERIFY2(stdOut.startsWith(QStringLiteral("Usage: ")) && stdOut.contains(out), qPrintable(stdOut));
      QVERIFY(stdErr.isEmpty());
    }
    if (!err.isEmpty()) QVERIFY2(stdErr.startsWith(QStringLiteral("varnik: ")) && stdErr.contains(err), qPrintable(stdErr));
    if (err == QStringLiteral("no display"))
      QCOMPARE(stdErr.count(QLatin1Char('\n')), 1);  // one line
    else if (code == 2)
      QVERIFY2(stdErr.contains(QStringLiteral("Usage: ")), qPrintable(stdErr));
  }

  // DISPLAY naming an X display that no server answers (by its local socket, by TCP): one line naming it and
  // the program's own exit code, never Qt's abort. Nothing listens on display 4711 here.
  void unreachableDisplay_data() {
    QTest::addColumn<QString>("display");
    QTest::newRow("local") << ":4711";
    QTest::newRow("local, a screen") << "unix:4711.0";
    QTest::newRow("TCP") << "127.0.0.1:4711";
  }
  void unreachableDisplay() {
    QFETCH(QString, display);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VARNIK_APP_BINARY), QStringList{});
    QVERIFY2(program.waitForFinished(AnswerWaitMs), qPrintable(program.errorString()));
    const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 2, qPrintable(stdErr));
    QVERIFY(program.readAllStandardOutput().isEmpty());
    QVERIFY2(stdErr.startsWith(QStringLiteral("varnik: cannot reach the display \"") + display + u'"'),
             qPrintable(stdErr));
    QCOMPARE(stdErr.count(QLatin1Char('\n')), 1);
  }

  // Only the ports given move; the others keep the link's standard ones.
  void applySetsOnlyTheGivenPorts() {
    TAppOptions options;
    QString error;
    QVERIFY(ParseAppOptions({"varnik", "--udp-local-port", "2001"}, &options, &error));
    TNetLink link;
    ApplyAppOptions(options, link);
    QCOMPARE(link.UdpLocalPort, quint16(2001));
    QCOMPARE(link.UdpRemotePort, quint16(2000));
    QCOMPARE(link.TcpPort, quint16(1024));
  }
};

QTEST_MAIN(TestAppOptions)
#include "tst_appoptions.moc"
