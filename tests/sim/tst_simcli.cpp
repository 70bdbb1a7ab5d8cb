// varnik-sim as a user starts it: the banner with the port paths, the link, faults from the command
// line, refusals of bad arguments, and a clean stop on SIGTERM and SIGINT.
#include <signal.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "sim/namefiles.h"
#include "sim/simprofile.h"
#include "sim/simwire.h"
#include "tests/sim/rawport.h"
#include "tests/support/simprocess.h"

using namespace Qt::StringLiterals;

namespace {

QString SimExe() { return QStringLiteral(VARNIK_SIM_EXE); }

}  // namespace

class TestSimCli : public QObject {
  Q_OBJECT

  // Starts varnik-sim and waits for its banner; answers the banner text.
  QString StartSim(QProcess& p, const QStringList& args) {
    // No key file in the directory: the placeholder keys.
    return StartSimProcess(p, SimExe(), args, m_dir.path());
  }

 private slots:
  void servesUntilSignalled_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
  }
  void servesUntilSignalled() {
    QFETCH(int, signalNumber);
    const QString link = m_dir.filePath(QStringLiteral("cli-link"));
    QProcess p;
    const QString banner =
        StartSim(p, {QStringLiteral("--chipcom"), QStringLiteral("--echo"), QStringLiteral("--baud"),
                     QStringLiteral("2400"), QStringLiteral("--adapter"), QStringLiteral("--link"), link,
                     QStringLiteral("--fault"), QStringLiteral("busy"), QStringLiteral("--fault"),
                     QStringLiteral("nak")});
    QVERIFY2(banner.contains(QStringLiteral("2400 Bd with echo")), qPrintable(banner));
    const QString device = BannerValue(banner, QStringLiteral("device"));
    QVERIFY(device.startsWith(QStringLiteral("/dev/")));
    QCOMPARE(BannerValue(banner, QStringLiteral("link")), link);
    QCOMPARE(QFileInfo(link).symLinkTarget(), device);
    QCOMPARE(QFileInfo(link + QStringLiteral("-bt")).symLinkTarget(),
             BannerValue(banner, QStringLiteral("adapter")));

    TRawPort port(link);
    const QByteArray request = simwire::WithCrc(QByteArray::fromHex("0211"));
    QByteArray got;
    for (int i = 0; i < 3; ++i) {
      QVERIFY(port.Write(request));
      got += port.Read(int(request.size()) + (i < 2 ? 1 : 4)).mid(request.size());
    }
    QCOMPARE(simwire::Hex(got),
             simwire::Hex(QByteArray::fromHex("9E82") + simwire::ReplyTelegram(QByteArray(2, '\0'))));

    ::kill(pid_t(p.processId()), signalNumber);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(!QFileInfo(link + QStringLiteral("-bt")).isSymLink());
  }

  // The name files a VTK 5xx window asks for, written for the device played: its own numbers named, the
  // fault texts keyed by three digits, in the files' Windows-1252 with CR LF.
  void writesNameFiles() {
    QTemporaryDir work;
    QProcess p;
    const QString banner = StartSim(p, {QStringLiteral("--device"), QStringLiteral("vtk560"),
                                        QStringLiteral("--write-names"), work.path(), QStringLiteral("--link"),
                                        m_dir.filePath(QStringLiteral("names-link"))});
    QVERIFY2(banner.contains(QStringLiteral("name file: ")), qPrintable(banner));
    QFile names(work.filePath(QStringLiteral("Infonummern_varnik.csv")));
    QFile codes(work.filePath(QStringLiteral("FCodes_varnik.csv")));
    QVERIFY(names.open(QIODevice::ReadOnly) && codes.open(QIODevice::ReadOnly));
    const QByteArray nameBytes = names.readAll();
    QVERIFY2(nameBytes.contains("\r\n3116;Anlaufversuche Brenner 1;Burner 1 start-up attempts;\r\n"), nameBytes);
    QVERIFY(nameBytes.contains("3827;Ventil\xFC" "berwachungssystem;"));
    QVERIFY(codes.readAll().startsWith("001;Fremdlicht 01\r\n"));
    // A device gets the names of its own numbers only, and none when it lists no pages in blocks.
    SimProfile few;
    QString error;
    QVERIFY2(few.Parse("3116 1 10 3\n3827 1 40 1\nblock 9 piece 16 2C 0C\n", "few", &error), qPrintable(error));
    QCOMPARE(SimNameFileLines(few),
             (QStringList{u"3116;Anlaufversuche Brenner 1;Burner 1 start-up attempts;"_s,
                          u"3827;Ventilüberwachungssystem;Valve proving system;"_s}));
    QVERIFY(SimUsesNameFiles(few));
    few.Blocks.remove(9);
    QVERIFY(!SimUsesNameFiles(few));
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(10000));
  }

  void refusesBadArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no device chosen") << QStringList{} << 2 << "--chipcom";
    QTest::newRow("baud not a number") << QStringList{"--chipcom", "--baud", "fast"} << 2 << "--baud";
    QTest::newRow("unknown fault") << QStringList{"--chipcom", "--fault", "meltdown"} << 2 << "meltdown";
    QTest::newRow("profile missing") << QStringList{"--chipcom", "--profile", "nowhere.txt"} << 1
                                     << "nowhere.txt";
    QTest::newRow("unknown built-in device") << QStringList{"--device", "vtk999"} << 2 << "vtk570, hld500";
    QTest::newRow("firmware not two digits") << QStringList{"--device", "hld500", "--fw", "3"} << 2 << "--fw";
    QTest::newRow("setting without a value") << QStringList{"--chipcom", "--set", "3167"} << 2 << "--set";
    QTest::newRow("setting above 16 bits") << QStringList{"--chipcom", "--set", "3167=70000"} << 2 << "--set";
    QTest::newRow("device and profile") << QStringList{"--device", "vtk570", "--profile", "p.txt"} << 2
                                        << "choose one profile";
    QTest::newRow("device for the eBUS") << QStringList{"--ebus", "--device", "vtk570"} << 2 << "ChipCom device";
    QTest::newRow("EEPROM device without its line") << QStringList{"--device", "vtk460-fw13"} << 2
                                                    << "RAdi2 or eBUS";
    QTest::newRow("EEPROM device and profile") << QStringList{"--radi2", "--device", "vtk460-fw13", "--profile", "p.txt"}
                                               << 2 << "choose one profile";
    QTest::newRow("name files of a device that lists no pages")
        << QStringList{"--device", "vtk570", "--write-names", "."} << 2 << "--write-names";
    QTest::newRow("name files of an EEPROM device")
        << QStringList{"--radi2", "--device", "vtk460-fw13", "--write-names", "."} << 2 << "--write-names";
    QTest::newRow("name files into a missing folder")
        << QStringList{"--device", "vtk560", "--write-names", "no/such/folder"} << 1 << "Infonummern_varnik.csv";
    QTest::newRow("symbol file without an EEPROM device") << QStringList{"--radi2", "--write-syc", "."} << 2
                                                          << "--write-syc";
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

  void helpListsTheFaults() {
    const TSimRun run = RunSimProcess(SimExe(), {QStringLiteral("--help")});
    QVERIFY(run.Finished);
    const QString out = run.Out;
    for (const char* word : {"--chipcom", "--echo", "--baud", "--adapter", "--link", "--fault", "--profile",
                             "--device", "--fw", "--set", "--short-status", "blockbusy",
                             "garbledecho", "adaptermsg", "disconnect"})
      QVERIFY2(out.contains(QLatin1String(word)), word);
  }

 private:
  QTemporaryDir m_dir;
};

QTEST_MAIN(TestSimCli)
#include "tst_simcli.moc"
