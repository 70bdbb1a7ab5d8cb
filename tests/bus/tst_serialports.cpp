// Serial ports: COM numbers and the port map, the port settings and
// OpenComPort, and the wireless adapter port with its result codes. Ports
// are the simulator's pseudo-terminals.

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "bus/btport.h"
#include "bus/comport.h"
#include "bus/portmap.h"
#include "bus/portsettings.h"
#include "core/func.h"
#include "core/inifile.h"
#include "core/ticks.h"
#include "sim/simulator.h"
#include "tests/support/portnodechange.h"
#include "tests/support/scriptedprompts.h"

class TestSerialPorts : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Simulator> sim;

 private slots:
  void initTestCase() {
    SimOptions options;
    options.Adapter = true;
    options.Baud = 19200;
    sim = std::make_unique<Simulator>(options);
    QString error;
    QVERIFY2(sim->Start(&error), qPrintable(error));
  }
  void cleanupTestCase() { sim.reset(); }
  void init() {
    TPortMap::Clear();
    SetSerialPortListForTest(QStringList{});
    InvalidatePortPresence();
  }
  void cleanup() {
    SetSerialPortListForTest(std::nullopt);
    TPortMap::Clear();
  }

  void comPortNumber_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::newRow("COM1") << "COM1" << 1;
    QTest::newRow("COM12") << "COM12" << 12;
    QTest::newRow("lower case") << "com3" << 3;
    QTest::newRow("COM0") << "COM0" << 0;
    QTest::newRow("no number") << "COM" << 0;
    QTest::newRow("trailing text") << "COM3x" << 0;
    QTest::newRow("other name") << "/dev/ttyS0" << 0;
  }
  void comPortNumber() {
    QFETCH(QString, name);
    QFETCH(int, number);
    QCOMPARE(ComPortNumber(name), number);
  }

  void tables() {
    QCOMPARE(BaudTable.size(), 13);
    QCOMPARE(BaudTable.first(), QStringLiteral("110"));
    QCOMPARE(BaudTable.last(), QStringLiteral("115200"));
    QVERIFY(!BaudTable.contains(QStringLiteral("187500")));
    QCOMPARE(PortNameTable.size(), 50);
    QCOMPARE(PortNameTable.first(), QStringLiteral("COM1"));
    QCOMPARE(PortNameTable.last(), QStringLiteral("COM50"));
    const TPortSettings defaults;
    QCOMPARE(int(defaults.Port), 1);
    QCOMPARE(defaults.Baudrate, 2400u);
    QCOMPARE(defaults.Parity, 'N');
    QVERIFY(defaults.DTR && !defaults.RTS && defaults.Echo && !defaults.USB && !defaults.Bluetooth);
    TPortSettings fast;
    fast.Baudrate = 115200;
    QCOMPARE(fast.Baudrate, 115200u);
  }

  // Explicit entries; every system port without a number gets the lowest
  // free one, in order of location.
  void mapping() {
    SetSerialPortListForTest(QStringList{"/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyS1"});
    QVERIFY(TPortMap::SetLocation(1, "/dev/ttyS1"));
    QVERIFY(TPortMap::SetLocation(3, sim->DevicePort()));
    QVERIFY(!TPortMap::SetLocation(0, "/dev/ttyS2"));
    QVERIFY(!TPortMap::SetLocation(256, "/dev/ttyS2"));
    QVERIFY(!TPortMap::SetLocation(4, "ttyS2"));
    QVERIFY(!TPortMap::SetLocation(4, "/dev/tty\nS2"));

    const QMap<int, QString> expected{
        {1, "/dev/ttyS1"}, {2, "/dev/ttyS0"}, {3, sim->DevicePort()}, {4, "/dev/ttyUSB0"}};
    QCOMPARE(TPortMap::Entries(), expected);
    QCOMPARE(TPortMap::Location(4), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(TPortMap::PortOf("/dev/ttyS0"), 2);
    QCOMPARE(TPortMap::Location(9), QString());

    // A location has one number: mapping it again moves it.
    QVERIFY(TPortMap::SetLocation(7, "/dev/ttyS1"));
    QCOMPARE(TPortMap::PortOf("/dev/ttyS1"), 7);
    QVERIFY(!TPortMap::Entries().contains(1) || TPortMap::Entries().value(1) != "/dev/ttyS1");
  }

  // [Ports] of Tyn.Ini: loaded with bad lines skipped, saved whole.
  void iniSection() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Tyn.Ini");
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(
          "[Interface]\r\nProtocol=CCom\r\n[Ports]\r\nCOM2=/dev/ttyUSB1\r\nCOM5=/dev/pts/9\r\n"
          "COMX=/dev/ttyS3\r\nCOM300=/dev/ttyS4\r\nCOM6=relative/path\r\n");
    }
    TIniFile ini(path);
    TPortMap::Load(ini);
    QCOMPARE(TPortMap::Entries(), (QMap<int, QString>{{2, "/dev/ttyUSB1"}, {5, "/dev/pts/9"}}));

    TPortMap::SetLocation(8, "/dev/ttyACM0");
    TPortMap::Save(ini);
    QVERIFY(ini.Save());
    TIniFile again(path);
    QCOMPARE(again.ReadString("Interface", "Protocol"), QStringLiteral("CCom"));
    QCOMPARE(again.ReadSection("Ports"), (QStringList{"COM2", "COM5", "COM8"}));
    QCOMPARE(again.ReadString("Ports", "COM8"), QStringLiteral("/dev/ttyACM0"));
    TPortMap::Clear();
    TPortMap::Load(again);
    QCOMPARE(TPortMap::Location(5), QStringLiteral("/dev/pts/9"));
  }

  // Present: listed by the system, or an existing pseudo-terminal; a device
  // path that is gone never is. The answer is kept for a second unless
  // invalidated.
  void presence() {
    SetSerialPortListForTest(QStringList{"/dev/ttyUSB0"});
    QVERIFY(PortPresent(sim->DevicePort()));
    QVERIFY(!PortPresent("/dev/ttyUSB0"));  // listed, but no such node here
    QTemporaryDir dir;
    const QString link = dir.filePath("link");
    QVERIFY(QFile::link(sim->DevicePort(), link));
    QVERIFY(PortPresent(link));
    QFile::remove(link);
    QVERIFY(PortPresent(link));  // cached
    InvalidatePortPresence();
    QVERIFY(!PortPresent(link));
  }

  void openComPort_data() {
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("mapped");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("message");
    QTest::newRow("pseudo-terminal") << 9600 << true << true << QString();
    QTest::newRow("115200") << 115200 << true << true << QString();
    QTest::newRow("187500 is no table rate") << 187500 << true << false << QString();
    QTest::newRow("unknown port") << 2400 << false << false << "Can not open Com-7";
  }
  void openComPort() {
    QFETCH(int, baud);
    QFETCH(bool, mapped);
    QFETCH(bool, opened);
    QFETCH(QString, message);
    if (mapped) TPortMap::SetLocation(7, sim->DevicePort());
    ScriptedPrompts prompts;
    if (!message.isEmpty()) prompts.ExpectMessage(message);
    TPortSettings settings;
    settings.Port = 7;
    settings.Baudrate = quint32(baud);
    TComPort port;
    // A pseudo-terminal has no modem lines: refused DTR and RTS are only warnings.
    QCOMPARE(OpenComPort(&port, settings), opened);
    QCOMPARE(port.IsOpen(), opened);
    QVERIFY(prompts.AllAnswered());
    if (opened) {
      QCOMPARE(port.PortName(), QStringLiteral("COM7"));
      QCOMPARE(port.BaudRate(), baud);
      QVERIFY(port.IsPseudoTerminal());
    }
  }

  // A port that fails while open (the pseudo-terminal went away) closes
  // itself and says so.
  void vanishedPort() {
    SimOptions options;
    auto own = std::make_unique<Simulator>(options);
    QVERIFY(own->Start());
    TPortMap::SetLocation(6, own->DevicePort());
    TComPort port;
    port.SetPort(6);
    QVERIFY(port.Open());
    bool vanished = false;
    connect(&port, &TComPort::Vanished, this, [&] { vanished = true; });
    own->Disconnect();
    QTRY_VERIFY_WITH_TIMEOUT(vanished, 5000);
    QVERIFY(!port.IsOpen());
  }

  // An open port is present while its location leads to the node it holds.
  // A node that went and came back under the same name between two looks
  // is another node: the port is lost, not reused.
  void openPortNode_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("present");
    QTest::newRow("unchanged") << "" << true;
    QTest::newRow("renamed") << "renamed" << false;
    QTest::newRow("another node under the name") << "replaced" << false;
    QTest::newRow("linked anew") << "relinked" << true;
    QTest::newRow("gone and back under the same name") << "replugged" << false;
  }
  void openPortNode() {
    QFETCH(QString, change);
    QFETCH(bool, present);
    QTemporaryDir dir;
    SimOptions options;
    options.LinkPath = dir.filePath("adapter");
    Simulator own(options);
    QVERIFY(own.Start());
    TPortMap::SetLocation(6, own.DeviceLink());
    TComPort port;
    port.SetPort(6);
    QVERIFY(port.Open());
    port.NodeWatch.IntervalMs = 60000;  // only StillThereNow looks
    QVERIFY(port.StillThereNow());

    TSparePty spare;
    if (change == "renamed") QVERIFY(ChangePortNode(own.DeviceLink(), TNodeChange::Renamed, spare));
    if (change == "replaced") QVERIFY(ChangePortNode(own.DeviceLink(), TNodeChange::Replaced, spare));
    if (change == "relinked") QVERIFY(ChangePortNode(own.DeviceLink(), TNodeChange::Relinked, spare));
    if (change == "replugged") {
      own.Disconnect();
      QVERIFY(own.Reopen());
      QVERIFY(QFileInfo::exists(own.DeviceLink()));
    }
    // Between two looks the last answer stands; a look tells, and a lost port
    // stays lost.
    QVERIFY(port.StillThere() || !port.IsOpen());
    QCOMPARE(port.StillThereNow(), present);
    QCOMPARE(port.StillThere(), present);
    QCOMPARE(PortNodeHeld(own.DeviceLink(), -1), false);
  }

  void btErrorText_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "TBTPort (#0000): Befehl erfolgreich ausgeführt.";
    QTest::newRow("7 unknown") << 7 << "TBTPort (#0007): Unbekannter Fehler";
    QTest::newRow("100") << 100 << "TBTPort (#0100): Gerät konnte nicht geöffnet werden.";
    QTest::newRow("103")
        << 103 << "TBTPort (#0103): Geräte-Konfigurations-Block (DCB) konnte nicht erstellt werden.";
    QTest::newRow("107") << 107 << "TBTPort (#0107): Keine Daten empfangen - Grenzzeit überschritten.";
    QTest::newRow("109") << 109
                         << "TBTPort (#0109): Größenunterschied beim Senden von Daten (Senden <> Gesendet).";
    QTest::newRow("111") << 111 << "TBTPort (#0111): Anschluß wurde nicht geöffnet.";
    QTest::newRow("113") << 113 << "TBTPort (#0113): SetCommState fehlgeschlagen.";
    QTest::newRow("114 unknown") << 114 << "TBTPort (#0114): Unbekannter Fehler";
  }
  void btErrorText() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(TBTPort::ErrorToText(quint16(code)), text);
  }

  // Every operation on a port that is not open answers its code; nothing
  // is changed.
  void btClosedPort() {
    TBTPort port;
    QVERIFY(port.Close());
    QCOMPARE(port.PortName(), QString());
    QByteArray data("kept");
    QCOMPARE(port.Read(data), quint16(TBTPort::btNotOpen));
    QCOMPARE(data, QByteArray("kept"));
    QCOMPARE(port.Write("x"), quint16(TBTPort::btNotOpen));
    QCOMPARE(port.Purge(), quint16(TBTPort::btNotOpen));
    QCOMPARE(port.SetRTS(1), quint16(TBTPort::btOk));
    QVERIFY(!port.connected());
    QCOMPARE(port.GetCommHandle(), qintptr(-1));
  }

  void btOpenFailures_data() {
    QTest::addColumn<QString>("portName");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<int>("readTimeout");
    QTest::addColumn<int>("code");
    QTest::newRow("unknown port") << "COM9" << 8 << "N" << 10 << 100;
    QTest::newRow("data bits") << "COM8" << 9 << "N" << 10 << 103;
    QTest::newRow("parity") << "COM8" << 8 << "X" << 10 << 103;
    QTest::newRow("time-out") << "COM8" << 8 << "N" << -1 << 105;
    QTest::newRow("opened") << "COM8" << 8 << "N" << 10 << 0;
  }
  void btOpenFailures() {
    QFETCH(QString, portName);
    QFETCH(int, dataBits);
    QFETCH(QString, parity);
    QFETCH(int, readTimeout);
    QFETCH(int, code);
    TPortMap::SetLocation(8, sim->AdapterPort());
    TBTPort port;
    QCOMPARE(port.ConfigText(), QStringLiteral("baud=19200 parity=n data=8 stop=1"));
    port.DataBits = dataBits;
    port.Parity = parity;
    port.ReadTimeout = readTimeout;
    QCOMPARE(port.Open(portName), quint16(code));
    QCOMPARE(port.connected(), code == 0);
    QCOMPARE(port.PortName(), portName);
    QVERIFY(port.Close());
    QCOMPARE(port.PortName(), QString());
  }

  // On the adapter: nothing waiting gives 107 and empty data; the adapter
  // test frame is answered with the ident.
  void btAdapterExchange() {
    TPortMap::SetLocation(8, sim->AdapterPort());
    sim->ClearAdapterCommands();
    TBTPort port;
    QByteArray written;
    port.OnWrite = [&](TBTPort*, const QByteArray& d) { written = d; };
    QCOMPARE(port.Open("COM8"), quint16(TBTPort::btOk));
    QCOMPARE(port.SetRTS(1), quint16(TBTPort::btOk));
    QCOMPARE(port.Purge(), quint16(TBTPort::btOk));
    QByteArray data("old");
    QCOMPARE(port.Read(data), quint16(TBTPort::btReadTimeout));
    QVERIFY(data.isEmpty());
    QCOMPARE(port.Write(QByteArray()), quint16(TBTPort::btOk));

    const QByteArray test("\xFF\xF0\x00", 3);
    QCOMPARE(port.Write(test), quint16(TBTPort::btOk));
    QCOMPARE(written, test);
    QByteArray answer;
    const qint64 deadline = TickCount() + 5000;
    while (answer.size() < 14 && TickCount() < deadline) {
      QByteArray part;
      if (port.Read(part) == TBTPort::btOk) answer += part;
    }
    QVERIFY2(answer.startsWith(QByteArray("\xFF\xF0\x0B\x00", 4)), answer.toHex().constData());
    QCOMPARE(answer.mid(4, 6), sim->AdapterIdent().toLatin1());
    QCOMPARE(sim->AdapterCommands().size(), 1);
  }
};

QTEST_MAIN(TestSerialPorts)
#include "tst_serialports.moc"
