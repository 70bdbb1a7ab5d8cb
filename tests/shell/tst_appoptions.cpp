// The command line of varnik: the network link's ports, their limits, refusals of anything else, and
// the ports reaching the link; the program itself without a display answers its command line before the
// GUI starts.
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "shell/appoptions.h"
#include "shell/netlink.h"

namespace {
int PortOf(const std::optional<quint16>& port) { return port ? int(*port) : -1; }
// How long the program may take to answer its command line.
constexpr int AnswerWaitMs = 30000;

// An X server that accepts connections and then turns the client away: it answers a client's setup with
// "Failed", as a server does that refuses a client or is going down. It listens on the local socket of
// the first free display from :4712 on, in the abstract namespace where the X library looks first.
class TRefusingXServer {
 public:
  TRefusingXServer() {
    for (int number = 4712; number < 4812 && Display.isEmpty(); ++number) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) return;
      const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path + 1, path.constData(), size_t(path.size()));
      const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(path.size()));
      if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(fd, 8) == 0 &&
          m_server.listen(fd))
        Display = QStringLiteral(":%1").arg(number);
      else
        ::close(fd);
    }
    QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
      while (QLocalSocket* client = m_server.nextPendingConnection()) {
        QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        QObject::connect(client, &QLocalSocket::readyRead, client, [client] { Refuse(client); });
      }
    });
  }
  QString Display;  // empty: no display number was free

 private:
  // The setup reply "Failed" with its reason, in the byte order the client's first byte names.
  static void Refuse(QLocalSocket* client) {
    const QByteArray setup = client->readAll();
    if (setup.isEmpty() || client->property("refused").toBool()) return;
    client->setProperty("refused", true);
    const bool bigEndian = setup.at(0) == 'B';
    const QByteArray reason("No protocol specified");
    const QByteArray padded = reason + QByteArray((4 - reason.size() % 4) % 4, '\0');
    QByteArray reply(8, '\0');
    reply[1] = char(reason.size());
    const quint16 words[3] = {11, 0, quint16(padded.size() / 4)};  // protocol 11.0, then the reason's length
    for (int i = 0; i < 3; ++i) {
      if (bigEndian)
        qToBigEndian(words[i], reply.data() + 2 + 2 * i);
      else
        qToLittleEndian(words[i], reply.data() + 2 + 2 * i);
    }
    client->write(reply + padded);
    client->disconnectFromServer();
  }

  QLocalServer m_server;
};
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

  // DISPLAY naming an X display that no server answers (by its local socket, by TCP), or one whose server
  // answers the program's own check and then refuses the GUI's connection: one line naming it and the
  // program's own exit code, never Qt's abort. Nothing listens on display 4711 here; "refuses": the display
  // of a TRefusingXServer. said: what the X library prints of the server's own reason before that line.
  void unreachableDisplay_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("said");
    QTest::newRow("local") << ":4711" << "no X server answers" << "";
    QTest::newRow("local, a screen") << "unix:4711.0" << "no X server answers" << "";
    QTest::newRow("TCP") << "127.0.0.1:4711" << "no X server answers" << "";
    QTest::newRow("answers, then refuses") << "refuses" << "its X server refused the program"
                                           << "No protocol specified\n";
  }
  void unreachableDisplay() {
    QFETCH(QString, display);
    QFETCH(QString, reason);
    QFETCH(QString, said);
    TRefusingXServer server;
    if (display == QStringLiteral("refuses")) {
      QVERIFY2(!server.Display.isEmpty(), "no free display number for the refusing server");
      display = server.Display;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VARNIK_APP_BINARY), QStringList{});
    // The refusing server answers from this event loop.
    QTRY_VERIFY2_WITH_TIMEOUT(program.state() == QProcess::NotRunning, qPrintable(program.errorString()),
                              AnswerWaitMs);
    const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, qPrintable(stdErr));
    QVERIFY2(program.exitCode() == 2, qPrintable(stdErr));
    QVERIFY(program.readAllStandardOutput().isEmpty());
    QVERIFY2(stdErr.startsWith(said + QStringLiteral("varnik: cannot reach the display \"") + display + u'"'),
             qPrintable(stdErr));
    QVERIFY2(stdErr.contains(reason), qPrintable(stdErr));
    QCOMPARE(stdErr.count(QLatin1Char('\n')), said.count(QLatin1Char('\n')) + 1);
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
