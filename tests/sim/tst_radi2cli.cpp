// varnik-sim --radi2 as a user starts it: the banner, the handshake over the link, faults, the foreign
// master, the stream and the line without device from the command line, and refusals of bad arguments.
#include <signal.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "core/busdevice.h"

#include "sim/simwire.h"
#include "tests/sim/rawport.h"
#include "tests/support/simprocess.h"

namespace {

// VARNIK_SIM_EXE must expand to a plain string literal, because QStringLiteral accepts nothing
// else; the program under test is therefore fixed when the test is built.
QString SimExe() { return QStringLiteral(VARNIK_SIM_EXE); }
// Answers are compared as hex text, so that a failing QCOMPARE prints the bytes of both sides
// readably.
QString Show(const QByteArray& bytes) { return QString::fromLatin1(simwire::Hex(bytes)); }

}  // namespace

// Each test starts the simulator as a separate process or runs it to its end, and judges it by
// what a user can see: the banner, the bytes on the linked port, the files it writes, its messages
// and its exit code. Tests that leave it running go through StartSim and must call StopSim before
// they look at the exit code. The data functions hold the command lines and the expected results.
class TestRadi2Cli : public QObject {
  Q_OBJECT

  QString StartSim(QProcess& p, const QStringList& args) {
    // No key file in the directory: the placeholder keys.
    return StartSimProcess(p, SimExe(), args, m_dir.path());
  }

  // Ends the simulator with SIGTERM rather than a hard kill, so that it can leave on its own and
  // report an exit code, which the callers expect to be 0.
  static void StopSim(QProcess& p) {
    ::kill(pid_t(p.processId()), SIGTERM);
    // The exit code can only be read once the process has ended, hence the wait before returning.
    p.waitForFinished(10000);
  }

 private slots:
  // In a read the PC sends letter, address, the address again and the value it got; the device
  // answers letter, address, value and ACK (06). In a write the PC sends letter, address, value
  // and ACK, and the device echoes the first three. Rows with an empty pc column only listen,
  // because there the simulator speaks unasked.
  void servesTheLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("pc");        // written one byte at a time
    QTest::addColumn<QByteArray>("expected");  // what the line gives back first
    const QByteArray read = QByteArray::fromHex("52101005");
    // With echo each PC byte comes back before its answer, so 52 gives 52 52, and the confirming
    // 10 gives 10 followed by the value 05.
    QTest::newRow("read with echo at 2400 Bd") << QStringList{"--echo", "--baud", "2400"} << read
                                               << QByteArray::fromHex(
                                                      "5252"
                                                      "1010"
                                                      "1005"
                                                      "0506");
    // Each letter uses up one fault, in command-line order: the first 52 is refused with F0, and
    // the second starts a full read whose ACK is replaced by NAK (15).
    QTest::newRow("faults in order") << QStringList{"--fault", "refuse", "--fault", "nak"}
                                     << QByteArray::fromHex(
                                            "52"
                                            "52101005")
                                     << QByteArray::fromHex(
                                            "F0"
                                            "52100515");
    QTest::newRow("nothing after a write's ACK")
        << QStringList{"--no-ack-value"} << QByteArray::fromHex("53409906") << QByteArray::fromHex("534099");
    QTest::newRow("no device, the line echoes")
        << QStringList{"--no-device", "--echo"} << QByteArray::fromHex("EF") << QByteArray::fromHex("EF");
    // Each block starts with FE FE, then every value follows as two bytes, low byte first: 0x0102
    // becomes 02 01 and 3 becomes 03 00.
    QTest::newRow("stream of two values")
        << QStringList{"--stream", "40:0x0102,3"} << QByteArray() << QByteArray::fromHex("FEFE02010300");
    // Without a value list the stream carries 261 and 10, sent as 05 01 and 0A 00.
    QTest::newRow("stream default values")
        << QStringList{"--stream", "40"} << QByteArray() << QByteArray::fromHex("FEFE05010A00");
    // The EEPROM device answers its ident from code memory, and takes its own faults from the command line.
    QTest::newRow("EEPROM device ident") << QStringList{"--device", "vtk460-fw13"} << QByteArray::fromHex("43EFEF30")
                                         << QByteArray::fromHex("43EF3006");
    // The read at EF now gives 39, the character '9' with which the given ident starts, instead of
    // 30.
    QTest::newRow("EEPROM device, other ident")
        << QStringList{"--device", "vtk460-fw13", "--fault", "otherident=9913AA460A"} << QByteArray::fromHex("43EFEF39")
        << QByteArray::fromHex("43EF3906");
    // The RQ 40's command scripts and their options: the function-code pair written, then the answer read.
    QTest::newRow("RQ analog calibration answer")
        << QStringList{"--device", "rq40-fw02", "--kali-analog", "5"}
        << QByteArray::fromHex("533106065333F90658161605") << QByteArray::fromHex("533106065333F9F958160506");
    // The function code 0C goes to 31 and its complement F3 to 33. The first read of 21 then still
    // gives 00 and the second gives 01, matching the 2 of the option.
    QTest::newRow("RQ motor stopped at the second poll")
        << QStringList{"--device", "rq40-fw02", "--motor-stop-polls", "2"}
        << QByteArray::fromHex("53310C065333F3064421210044212101")
        << QByteArray::fromHex("53310C0C5333F3F34421000644210106");
    // Successive reads of 16 walk through the list: 20 comes back as 14 hex, then 2 as 02.
    QTest::newRow("RQ calibration sequence")
        << QStringList{"--device", "rq40-fw02", "--kali-sequence", "20,2"}
        << QByteArray::fromHex("533103065333FC065816161458161602")
        << QByteArray::fromHex("533103035333FCFC5816140658160206");
    QTest::newRow("foreign sync") << QStringList{"--foreign-sync", "30"} << QByteArray()
                                  << QByteArray::fromHex("AAAA");
    // Both sides of a foreign read appear on the line: letter and echo, address and echo, the
    // address again, the value 00, its echo and the ACK.
    QTest::newRow("foreign traffic") << QStringList{"--foreign-traffic", "40"} << QByteArray()
                                     << QByteArray::fromHex("4444303030000006");
  }
  // Starts the simulator with the row's options, plays the PC bytes through the link and compares
  // the beginning of what comes back.
  void servesTheLine() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, pc);
    QFETCH(QByteArray, expected);
    // All rows use the same link name, so each row has to stop its simulator before the next one
    // starts.
    const QString link = m_dir.filePath(QStringLiteral("radi2-link"));
    QProcess p;
    const QString banner = StartSim(p, QStringList{"--radi2", "--link", link} + args);
    QVERIFY2(banner.contains(QStringLiteral("RAdi2 device at")), qPrintable(banner));
    QCOMPARE(BannerValue(banner, QStringLiteral("link")), link);
    TRawPort port(link);
    QVERIFY(port.IsOpen());
    QByteArray got;
    // Collecting after every byte keeps echo and answer in the order of the handshake, and gives
    // the device time to answer before the next byte goes out.
    for (char c : pc) {
      QVERIFY(port.Write(QByteArray(1, c)));
      got += port.Drain(30);
    }
    // Rows without PC bytes have read nothing so far; they, and slow answers, get up to three
    // seconds for the missing bytes.
    if (got.size() < expected.size()) got += port.Read(int(expected.size() - got.size()), 3000);
    // Only the expected length is compared, because stream and foreign traffic go on sending for
    // as long as the simulator runs.
    QCOMPARE(Show(got.left(expected.size())), Show(expected));
    StopSim(p);
    QCOMPARE(p.exitCode(), 0);
  }

  // The test gives only a directory and the simulator chooses the file name. The file must already
  // be there when the banner has been read, since its size is checked while the process still
  // runs.
  void writesTheSymbolFile() {
    QProcess p;
    const QString banner = StartSim(p, QStringList{"--radi2", "--device", "vtk460-fw13", "--write-syc", m_dir.path(),
                                                   "--link", m_dir.filePath(QStringLiteral("syc-link"))});
    QCOMPARE(BannerValue(banner, QStringLiteral("symbol file")), m_dir.filePath(QStringLiteral("0013460.SYC")));
    QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("0013460.SYC"))).size() > 0);
    StopSim(p);
    QCOMPARE(p.exitCode(), 0);
  }

  // The laboratory device's symbols in a format chosen by name; the program's
  // reader takes the file back.
  void writesTheSymbolsInAnyFormat_data() {
    // The format decides the extension, while the base name 0001999 stays the same for the device.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    QTest::newRow("syc") << "syc" << "0001999.SYC";
    QTest::newRow("m51a") << "m51a" << "0001999.M51";
    // Format names are accepted in upper case too.
    QTest::newRow("map, upper case") << "MAP78K0" << "0001999.MAP";
  }
  // Loads the written file through TBusDevice after the simulator has ended and looks up one
  // constant and one RAM symbol, so a file that exists but cannot be parsed still fails.
  void writesTheSymbolsInAnyFormat() {
    QFETCH(QString, format);
    QFETCH(QString, file);
    QProcess p;
    const QString banner =
        StartSim(p, QStringList{"--radi2", "--device", "editor-lab", "--write-symbols", m_dir.path(), format, "--link",
                                m_dir.filePath(QStringLiteral("sym-link"))});
    QCOMPARE(BannerValue(banner, QStringLiteral("symbol file")), m_dir.filePath(file));
    StopSim(p);
    QCOMPARE(p.exitCode(), 0);
    const auto device = TBusDevice::Create(QStringLiteral("Entwicklung"), m_dir.filePath(file));
    QVERIFY(device);
    QCOMPARE(device->ConstList.IndexValue(QStringLiteral("EEA_CONST_ANF")), 0x010);
    QCOMPARE(device->RamList.IndexValue(QStringLiteral("iraEpkAnf")), 0x50);
  }

  // Exit code 2 stands for a command line that is refused, 1 for a well-formed one whose start
  // fails. The message column is a piece of the error text, mostly the option at fault.
  void refusesBadArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("two devices") << QStringList{"--radi2", "--chipcom"} << 2 << "--radi2";
    QTest::newRow("idle time zero") << QStringList{"--radi2", "--idle-ms", "0"} << 2 << "--idle-ms";
    QTest::newRow("sync period not a number")
        << QStringList{"--radi2", "--foreign-sync", "often"} << 2 << "--foreign-sync";
    // Stream values are sent as two bytes, so 65535 is the largest that fits and 70000 is refused.
    QTest::newRow("stream value too big")
        << QStringList{"--radi2", "--stream", "50:70000"} << 2 << "--stream";
    QTest::newRow("stream without period") << QStringList{"--radi2", "--stream", ":1"} << 2 << "--stream";
    QTest::newRow("unknown fault") << QStringList{"--radi2", "--fault", "wecho=7"} << 2 << "wecho=7";
    QTest::newRow("RQ option without an RQ device")
        << QStringList{"--radi2", "--kali-analog", "4"} << 2 << "--kali-analog";
    QTest::newRow("RQ option for a device without function codes")
        << QStringList{"--radi2", "--device", "vtk460-fw13", "--motor-stop-polls", "2"} << 2
        << "--motor-stop-polls";
    QTest::newRow("motor stop polls zero")
        << QStringList{"--radi2", "--device", "rq40-fw02", "--motor-stop-polls", "0"} << 2
        << "--motor-stop-polls";
    // The empty element between the two commas makes the whole list invalid.
    QTest::newRow("calibration sequence malformed")
        << QStringList{"--radi2", "--device", "rq40-fw02", "--kali-sequence", "20,,30"} << 2
        << "--kali-sequence";
    // The answer is read back as a single byte, so 300 is beyond the limit of 255.
    QTest::newRow("calibration answer too big")
        << QStringList{"--radi2", "--device", "rq40-fw02", "--kali-analog", "300"} << 2 << "--kali-analog";
    // The arguments are in order here; it is the file that cannot be found, hence exit code 1.
    QTest::newRow("profile missing") << QStringList{"--radi2", "--profile", "nowhere.txt"} << 1
                                     << "nowhere.txt";
    QTest::newRow("symbols without a format")
        << QStringList{"--radi2", "--device", "editor-lab", "--write-symbols", "."} << 2 << "--write-symbols";
    // The expected word is the name of a real format: the refusal has to tell the user what could
    // have been given.
    QTest::newRow("symbols in an unknown format")
        << QStringList{"--radi2", "--device", "editor-lab", "--write-symbols", ".", "abc"} << 2 << "maprl78";
    QTest::newRow("symbols without an EEPROM device")
        << QStringList{"--radi2", "--write-symbols", ".", "syc"} << 2 << "--write-symbols";
  }
  // The run must end by itself. If the bad argument were accepted, the simulator would go on
  // serving its line, so Finished is checked before the exit code means anything.
  void refusesBadArguments() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const TSimRun run = RunSimProcess(SimExe(), args, m_dir.path());
    QVERIFY(run.Finished);
    QCOMPARE(run.ExitCode, exitCode);
    // Refusals are expected on standard error, whereas the help text is read from standard output.
    const QString err = run.Err;
    QVERIFY2(err.contains(message), qPrintable(err));
  }

  void helpListsTheOptions() {
    const TSimRun run = RunSimProcess(SimExe(), {QStringLiteral("--help")});
    QVERIFY(run.Finished);
    const QString help = run.Out;
    // The list mixes options, fault names and a device name; each word is its own failure message,
    // so a missing one is named directly.
    for (const char* word : {"--radi2", "--idle-ms", "--no-ack-value", "--no-device", "--foreign-sync",
                             "--foreign-traffic", "--stream", "refuse", "wecho", "wrongecho", "garbage",
                             "status", "--motor-stop-polls", "--kali-sequence", "--kali-analog", "rq40-fw02"})
      QVERIFY2(help.contains(QLatin1String(word)), word);
  }

 private:
  // Shared by all tests of the class: it holds the links and the symbol files, and is removed
  // together with the test object.
  QTemporaryDir m_dir;
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// below; without it the program does not link.
QTEST_MAIN(TestRadi2Cli)
#include "tst_radi2cli.moc"
