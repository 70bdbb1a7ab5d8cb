// The simulator over its pseudo-terminals, seen by a bare raw client: echo and answers, chunking, every
// injected fault, the wireless adapter's frames and commands, unplugging and plugging back, start-up
// refusals.
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/accesskeys.h"
#include "sim/simulator.h"
#include "sim/simwire.h"
#include "tests/sim/rawport.h"

namespace {

QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }
QByteArray Tel(const char* withoutCrc) { return simwire::WithCrc(QByteArray::fromHex(withoutCrc)); }
QByteArray Answer(const char* data) { return simwire::ReplyTelegram(QByteArray::fromHex(data)); }

// Requests used throughout and the device's answers with the built-in profile.
const char* const kReadIdentity = "06520C5E0C5F";  // 3166, 3167
const char* const kIdentityData = "00000034";      // 0, type '4'
const char* const kProgrammingOn = "0310FF";

}  // namespace

class TestSimulator : public QObject {
  Q_OBJECT

  std::unique_ptr<Simulator> StartSim(SimOptions o = {}) {
    auto sim = std::make_unique<Simulator>(o);
    QString error;
    if (!sim->Start(&error)) {
      qWarning("simulator did not start: %s", qPrintable(error));
      return nullptr;
    }
    return sim;
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    TAccessKeys::Instance().SetFilePath(m_dir.filePath(QStringLiteral("no-such-keys.ini")));
  }

  void echoThenAnswer_data() {
    QTest::addColumn<bool>("echo");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<int>("baud");
    QTest::newRow("no echo, whole answer") << false << 0 << 9600;
    QTest::newRow("no echo, one-byte chunks") << false << 1 << 9600;
    QTest::newRow("echo, whole answer") << true << 0 << 9600;
    QTest::newRow("echo, one-byte chunks") << true << 1 << 9600;
    QTest::newRow("echo, two-byte chunks, 2400 Bd") << true << 2 << 2400;
  }
  void echoThenAnswer() {
    QFETCH(bool, echo);
    QFETCH(int, chunk);
    QFETCH(int, baud);
    SimOptions o;
    o.Echo = echo;
    o.ChunkSize = chunk;
    o.Baud = baud;
    o.TurnaroundMs = 2;
    auto sim = StartSim(o);
    QVERIFY(sim);
    TRawPort port(sim->DevicePort());
    QVERIFY(port.IsOpen());
    const QByteArray request = Tel(kReadIdentity);
    const QByteArray expected = (echo ? request : QByteArray()) + Answer(kIdentityData);
    QVERIFY(port.Write(request));
    QCOMPARE(simwire::Hex(port.Read(int(expected.size()))), simwire::Hex(expected));
    QCOMPARE(port.Drain(150), QByteArray());
    QCOMPARE(sim->Requests(), QList<QByteArray>{request});
    // The line's count holds each direction once: an echo runs in the bit
    // times of the byte it repeats.
    QCOMPARE(sim->LineCount().FromProgram, request.size());
    QCOMPARE(sim->LineCount().FromDevice, Answer(kIdentityData).size());
    sim->ClearLineCount();
    QCOMPARE(sim->LineCount().Total(), 0);
  }

  void faultsOnTheWire_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("expected");  // what arrives, echo off
    QTest::addColumn<bool>("executed");        // the device carried the request out
    const QByteArray on = Tel(kProgrammingOn), read = Tel(kReadIdentity);
    const QByteArray readAnswer = Answer(kIdentityData);
    QByteArray badCrc = readAnswer;
    badCrc.back() = char(badCrc.back() ^ 0x01);
    QByteArray ackBadCrc = Answer("81");
    ackBadCrc.back() = char(ackBadCrc.back() ^ 0x01);
    QTest::newRow("silence") << "silence" << on << QByteArray() << false;
    QTest::newRow("not ready") << "notready" << on << Hex("00") << false;
    QTest::newRow("busy") << "busy" << on << Hex("9E") << false;
    QTest::newRow("wrong version") << "version" << on << Hex("9F") << false;
    QTest::newRow("access denied") << "denied" << on << Hex("A0") << false;
    QTest::newRow("nak") << "nak" << on << Hex("82") << false;
    QTest::newRow("other protocol") << "other" << on << Hex("3F") << false;
    QTest::newRow("inverted crc") << "invcrc" << on << simwire::ReplyTelegram(Hex("10"), true) << false;
    QTest::newRow("late") << "late=120" << on << Hex("81") << true;
    QTest::newRow("lost byte of an ack") << "lostbyte" << on << QByteArray() << true;
    QTest::newRow("lost byte of a telegram")
        << "lostbyte" << read << readAnswer.left(readAnswer.size() - 1) << true;
    QTest::newRow("wrong crc, telegram") << "badcrc" << read << badCrc << true;
    QTest::newRow("wrong crc, ack") << "badcrc" << on << ackBadCrc << true;
    QTest::newRow("split answer") << "split=80" << read << readAnswer << true;
    QTest::newRow("short answer") << "short" << read << Answer("000000") << true;
    QTest::newRow("short answer, two bytes") << "short=2" << read << Answer("0000") << true;
    QTest::newRow("adapter faults mean nothing wired") << "wrongid" << on << Hex("81") << true;
    QTest::newRow("adapter message means nothing wired") << "adaptermsg=11" << on << Hex("81") << true;
  }
  void faultsOnTheWire() {
    QFETCH(QString, fault);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, expected);
    QFETCH(bool, executed);
    auto sim = StartSim();
    QVERIFY(sim);
    sim->SetAccessLevel(10);
    QVERIFY(sim->InjectFault(fault));
    TRawPort port(sim->DevicePort());
    QVERIFY(port.Write(request));
    QByteArray got = expected.isEmpty() ? port.Read(1, 400) : port.Read(int(expected.size()));
    got += port.Drain(150);
    QCOMPARE(simwire::Hex(got), simwire::Hex(expected));
    QCOMPARE(sim->RequestCount(), 1);
    if (request == Tel(kProgrammingOn)) QCOMPARE(sim->ProgrammingMode(), executed);
    // The fault was used up: the same request is answered normally now.
    QCOMPARE(sim->PendingFaults(), 0);
    QVERIFY(port.Write(Tel(kReadIdentity)));
    QCOMPARE(simwire::Hex(port.Read(6)), simwire::Hex(Answer(kIdentityData)));
  }

  void faultsApplyInOrderAndCount() {
    auto sim = StartSim();
    QVERIFY(sim);
    QVERIFY(sim->InjectFault(QStringLiteral("busy:2")));
    QVERIFY(sim->InjectFault(QStringLiteral("nak")));
    QVERIFY(!sim->InjectFault(QStringLiteral("busy:x")));
    QCOMPARE(sim->PendingFaults(), 3);
    TRawPort port(sim->DevicePort());
    QByteArray got;
    for (int i = 0; i < 4; ++i) {
      QVERIFY(port.Write(Tel("0211")));
      got += port.Read(i < 3 ? 1 : 4);
    }
    QCOMPARE(simwire::Hex(got), simwire::Hex(Hex("9E9E82") + Answer("0000")));
    QVERIFY(sim->InjectFault(QStringLiteral("silence:3")));
    QVERIFY(sim->InjectFault(QStringLiteral("clear")));
    QCOMPARE(sim->PendingFaults(), 0);
  }

  // An aimed fault waits for a request that starts with its bytes; the others pass it by (and take the
  // next fault in line). A malformed aim is refused.
  void aimedFaults() {
    auto sim = StartSim();
    QVERIFY(sim);
    QVERIFY(sim->InjectFault(QStringLiteral("nak@0652")));
    QVERIFY(sim->InjectFault(QStringLiteral("busy")));
    QVERIFY(!sim->InjectFault(QStringLiteral("nak@065")));
    QVERIFY(!sim->InjectFault(QStringLiteral("nak@zz")));
    TRawPort port(sim->DevicePort());
    QVERIFY(port.Write(Tel("0211")));
    QCOMPARE(simwire::Hex(port.Read(1)), simwire::Hex(Hex("9E")));
    QVERIFY(port.Write(Tel("0211")));
    QCOMPARE(simwire::Hex(port.Read(4)), simwire::Hex(Answer("0000")));
    QCOMPARE(sim->PendingFaults(), 1);
    QVERIFY(port.Write(Tel(kReadIdentity)));
    QCOMPARE(simwire::Hex(port.Read(1)), simwire::Hex(Hex("82")));
    QCOMPARE(sim->PendingFaults(), 0);
  }

  // The process image [04][41][code][layout]: its length by device code and layout, the Com-Access byte
  // at telegram byte 22 (23 for the HLD 500's layout 3); an unknown code is not supported.
  void processImage_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("comAccessByte");
    QTest::newRow("VTK 570") << Tel("04410401") << 31 << 22;
    QTest::newRow("HLD 500 layout 2") << Tel("04410302") << 33 << 22;
    QTest::newRow("HLD 500 layout 3") << Tel("04410303") << 34 << 23;
  }
  void processImage() {
    QFETCH(QByteArray, request);
    QFETCH(int, length);
    QFETCH(int, comAccessByte);
    auto sim = StartSim();
    QVERIFY(sim);
    sim->SetComAccess(0x83);
    TRawPort port(sim->DevicePort());
    QVERIFY(port.Write(request));
    const QByteArray got = port.Read(length);
    QCOMPARE(got.size(), length);
    QCOMPARE(quint8(got[0]), quint8(length - 1));
    QCOMPARE(quint8(got[comAccessByte]), quint8(0x83));
    QVERIFY(simwire::CrcOk(got));
    QVERIFY(port.Write(Tel("04410901")));
    QCOMPARE(simwire::Hex(port.Read(4)), simwire::Hex(simwire::ReplyTelegram(Hex("41"), true)));
  }

  void garbledEcho() {
    SimOptions o;
    o.Echo = true;
    auto sim = StartSim(o);
    QVERIFY(sim);
    QVERIFY(sim->InjectFault(QStringLiteral("garbledecho")));
    TRawPort port(sim->DevicePort());
    const QByteArray request = Tel("0211");
    QVERIFY(port.Write(request));
    const QByteArray echo = port.Read(int(request.size()));
    QCOMPARE(echo.size(), request.size());
    QVERIFY(echo != request);
    QCOMPARE(echo[0], request[0]);
    QCOMPARE(char(echo[1] ^ 0xFF), request[1]);
    // The device heard the request all the same.
    QCOMPARE(simwire::Hex(port.Read(4)), simwire::Hex(Answer("0000")));
  }

  void lettersAndNoiseOnTheLine() {
    auto sim = StartSim();
    QVERIFY(sim);
    TRawPort port(sim->DevicePort());
    // A command of the other serial protocol is refused once, at its letter; the bytes after the letter
    // are not taken for a telegram.
    QVERIFY(port.Write(Hex("41 05 10 02")));
    QCOMPARE(port.Read(1), Hex("82"));
    QCOMPARE(port.Drain(300), QByteArray());
    // A telegram with a wrong CRC is not answered.
    QByteArray bad = Tel("0211");
    bad.back() = char(bad.back() ^ 0x40);
    QVERIFY(port.Write(bad));
    QCOMPARE(port.Drain(300), QByteArray());
    // A stray length byte is dropped once the line has been quiet for a while.
    QVERIFY(port.Write(Hex("05")));
    QTest::qWait(400);
    QVERIFY(port.Write(Tel("0211")));
    QCOMPARE(simwire::Hex(port.Read(4)), simwire::Hex(Answer("0000")));
    QCOMPARE(sim->RequestCount(), 2);  // the bad telegram and the good one
  }

  void requestsCanBeAwaited() {
    auto sim = StartSim();
    QVERIFY(sim);
    QVERIFY(!sim->WaitForRequests(1, 50));
    TRawPort port(sim->DevicePort());
    QVERIFY(port.Write(Tel("0211")));
    QVERIFY(sim->WaitForRequests(1, 5000));
    QCOMPARE(sim->Requests().first(), Tel("0211"));
    sim->ClearRequests();
    QCOMPARE(sim->RequestCount(), 0);
  }

  void protectedWriteOverTheLine() {
    SimOptions o;
    o.Echo = true;
    auto sim = StartSim(o);
    QVERIFY(sim);
    sim->SetBlockBusyPolls(1);
    TRawPort port(sim->DevicePort());
    auto exchange = [&](const char* request, int answerSize) {
      const QByteArray t = Tel(request);
      port.Write(t);
      const QByteArray got = port.Read(int(t.size()) + answerSize);
      return got.mid(t.size());
    };
    QCOMPARE(exchange("06120A0004D2", 1), Hex("81"));  // PIN 1234
    QCOMPARE(exchange(kProgrammingOn, 1), Hex("81"));
    QCOMPARE(exchange("06610EE20002", 1), Hex("81"));  // 3810 := 2
    QCOMPARE(exchange("068480040300", 4), Answer("0100"));
    const QByteArray ready = exchange("068480040301", 4);
    QCOMPARE(ready.size(), 4);
    QCOMPARE(quint8(ready[1]), quint8(0));
    const quint8 crc = quint8(ready[2]);
    QCOMPARE(quint16(crc), sim->BlockChecksumOf(3));
    QByteArray cell = Hex("06610C5100");
    cell.append(char(0xFF - crc));  // the check value of an 8-bit checksum
    port.Write(simwire::WithCrc(cell));
    QCOMPARE(port.Read(int(cell.size()) + 2).mid(cell.size() + 1), Hex("81"));
    QCOMPARE(exchange("031000", 1), Hex("81"));
    QCOMPARE(sim->InfoValue(3810), quint16(2));
    QCOMPARE(sim->InfoWrites().size(), 2);
    QCOMPARE(sim->CheckCellWrites().size(), 1);
    QVERIFY(sim->CheckCellWrites().first().Matches);
    QCOMPARE(sim->BlockServices().size(), 2);
    QVERIFY(!sim->ProgrammingMode());
    QCOMPARE(sim->AccessLevel(), 10);
  }

  void adapterFrames_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray t = Tel("0211");
    const QByteArray a = Answer("0000");
    QTest::newRow("with message id") << QString() << Hex("FF1105BEEF") + t << Hex("FF1107BEEF00") + a;
    QTest::newRow("without message id") << QString() << Hex("FF10") + t << Hex("FF100500") + a;
    QTest::newRow("wrong id") << "wrongid" << Hex("FF1105BEEF") + t << Hex("FF1107BEF000") + a;
    QTest::newRow("adapter message") << "adaptermsg=11" << Hex("FF1105BEEF") + t << Hex("FF11010B");
    QTest::newRow("adapter message, no id") << "adaptermsg=0x20" << Hex("FF10") + t << Hex("FF100120");
    QTest::newRow("lost byte") << "lostbyte" << Hex("FF1105BEEF") + t << Hex("FF1107BEEF00") + a.left(3);
    QTest::newRow("device busy") << "busy" << Hex("FF1105BEEF") + t << Hex("FF1104BEEF009E");
    QTest::newRow("split") << "split=60" << Hex("FF10") + t << Hex("FF100500") + a;
    QTest::newRow("silence") << "silence" << Hex("FF10") + t << QByteArray();
    QTest::newRow("noise before the frame")
        << QString() << Hex("0012") + Hex("FF10") + t << Hex("FF100500") + a;
  }
  void adapterFrames() {
    QFETCH(QString, fault);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    SimOptions o;
    o.Adapter = true;
    o.Echo = true;  // the hardware echo belongs to the wired line; the adapter never echoes
    o.ChunkSize = 1;
    auto sim = StartSim(o);
    QVERIFY(sim);
    QVERIFY(!sim->AdapterPort().isEmpty());
    QVERIFY(sim->AdapterPort() != sim->DevicePort());
    if (!fault.isEmpty()) QVERIFY(sim->InjectFault(fault));
    TRawPort port(sim->AdapterPort());
    QVERIFY(port.Write(frame));
    QByteArray got = expected.isEmpty() ? port.Read(1, 400) : port.Read(int(expected.size()));
    got += port.Drain(150);
    QCOMPARE(simwire::Hex(got), simwire::Hex(expected));
    QCOMPARE(sim->RequestCount(), 1);
  }

  void adapterCommands_data() {
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("test") << Hex("FFF000") << Hex("FFF00B00") + QByteArray("1234561001");
    QTest::newRow("debug on") << Hex("FFF100") << Hex("FFF10100");
    QTest::newRow("debug off") << Hex("FFF200") << Hex("FFF20100");
    QTest::newRow("adapter off") << Hex("FFFF00") << Hex("FFFF0100");
  }
  void adapterCommands() {
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, expected);
    SimOptions o;
    o.Adapter = true;
    auto sim = StartSim(o);
    QVERIFY(sim);
    sim->SetAdapterIdent(QStringLiteral("123456"));
    sim->SetAdapterVersion(1);
    QVERIFY(sim->InjectFault(QStringLiteral("nak")));  // faults are for the device, not the adapter
    TRawPort port(sim->AdapterPort());
    QVERIFY(port.Write(command));
    QCOMPARE(port.Read(int(expected.size())), expected);
    QCOMPARE(sim->AdapterCommands(), QList<QByteArray>{command});
    QCOMPARE(sim->RequestCount(), 0);
    QCOMPARE(sim->PendingFaults(), 1);
    sim->ClearAdapterCommands();
    QVERIFY(sim->AdapterCommands().isEmpty());
  }

  void adapterIdentComesFromTheKeyProvider() {
    TAccessKeys::Instance().SetValue(QStringLiteral("WirelessIdent"), QStringLiteral("987654"));
    SimOptions o;
    o.Adapter = true;
    Simulator sim(o);
    QCOMPARE(sim.AdapterIdent(), QStringLiteral("987654"));
    TAccessKeys::Instance().Reset();
    TAccessKeys::Instance().SetFilePath(m_dir.filePath(QStringLiteral("no-such-keys.ini")));
  }

  void wiredAndWirelessShareTheDevice() {
    SimOptions o;
    o.Adapter = true;
    auto sim = StartSim(o);
    QVERIFY(sim);
    TRawPort wired(sim->DevicePort());
    TRawPort wireless(sim->AdapterPort());
    QVERIFY(wired.Write(Tel("06120A0004D2")));
    QCOMPARE(wired.Read(1), Hex("81"));
    QVERIFY(wireless.Write(Hex("FF10") + Tel("0211")));
    QCOMPARE(simwire::Hex(wireless.Read(8)), simwire::Hex(Hex("FF100500") + Answer("000A")));
  }

  void disconnectAndReopen() {
    SimOptions o;
    o.Adapter = true;
    o.LinkPath = m_dir.filePath(QStringLiteral("dev-link"));
    auto sim = StartSim(o);
    QVERIFY(sim);
    QCOMPARE(sim->DeviceLink(), o.LinkPath);
    QCOMPARE(sim->AdapterLink(), o.LinkPath + QStringLiteral("-bt"));
    QCOMPARE(QFileInfo(o.LinkPath).symLinkTarget(), sim->DevicePort());
    QCOMPARE(QFileInfo(o.LinkPath + QStringLiteral("-bt")).symLinkTarget(), sim->AdapterPort());
    TRawPort port(o.LinkPath);
    QVERIFY(port.IsOpen());
    QVERIFY(sim->IsConnected());

    sim->Disconnect();
    QVERIFY(!sim->IsConnected());
    QVERIFY(sim->DevicePort().isEmpty());
    QVERIFY(!QFileInfo::exists(o.LinkPath));
    QVERIFY(!QFileInfo(o.LinkPath + QStringLiteral("-bt")).isSymLink());
    QTRY_VERIFY_WITH_TIMEOUT(port.HungUp(), 5000);

    QString error;
    QVERIFY2(sim->Reopen(&error), qPrintable(error));
    QVERIFY(sim->IsConnected());
    QCOMPARE(QFileInfo(o.LinkPath).symLinkTarget(), sim->DevicePort());
    TRawPort again(o.LinkPath);
    QVERIFY(again.Write(Tel("0211")));
    QCOMPARE(simwire::Hex(again.Read(4)), simwire::Hex(Answer("0000")));
  }

  void disconnectFault_data() {
    QTest::addColumn<int>("backAfterMs");
    QTest::newRow("stays away") << 0;
    QTest::newRow("comes back") << 300;
  }
  void disconnectFault() {
    QFETCH(int, backAfterMs);
    SimOptions o;
    o.LinkPath = m_dir.filePath(QStringLiteral("fault-link"));
    auto sim = StartSim(o);
    QVERIFY(sim);
    QVERIFY(sim->InjectFault(QStringLiteral("disconnect=%1").arg(backAfterMs)));
    TRawPort port(o.LinkPath);
    QVERIFY(port.Write(Tel(kProgrammingOn)));
    QTRY_VERIFY_WITH_TIMEOUT(port.HungUp(), 5000);
    QVERIFY(!sim->ProgrammingMode());
    if (backAfterMs == 0) {
      QTRY_VERIFY_WITH_TIMEOUT(!sim->IsConnected(), 5000);
      QVERIFY(!QFileInfo::exists(o.LinkPath));
      return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(sim->IsConnected(), 5000);
    TRawPort again(o.LinkPath);
    QVERIFY(again.Write(Tel("0211")));
    QCOMPARE(simwire::Hex(again.Read(4)), simwire::Hex(Answer("0000")));
  }

  void startRefusals_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("error");
    QTest::newRow("profile missing") << "profile"
                                     << "missing-profile.txt";
    QTest::newRow("link path is a file") << "link"
                                         << "not a symlink";
    QTest::newRow("baud rate zero") << "baud"
                                    << "baud rate";
  }
  void startRefusals() {
    QFETCH(QString, what);
    QFETCH(QString, error);
    SimOptions o;
    const QString file = m_dir.filePath(QStringLiteral("plain-file"));
    if (what == QLatin1String("profile"))
      o.ProfilePath = m_dir.filePath(QStringLiteral("missing-profile.txt"));
    if (what == QLatin1String("link")) {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("keep me");
      f.close();
      o.LinkPath = file;
    }
    if (what == QLatin1String("baud")) o.Baud = 0;
    Simulator sim(o);
    QString why;
    QVERIFY(!sim.Start(&why));
    QVERIFY2(why.contains(error), qPrintable(why));
    QCOMPARE(sim.LastError(), why);
    QVERIFY(!sim.IsRunning());
    QVERIFY(sim.DevicePort().isEmpty());
    if (what == QLatin1String("link")) {
      QFile f(file);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.readAll(), QByteArray("keep me"));
    }
  }

  void stopRemovesTheLinks() {
    SimOptions o;
    o.Adapter = true;
    o.LinkPath = m_dir.filePath(QStringLiteral("stop-link"));
    {
      auto sim = StartSim(o);
      QVERIFY(sim);
      QVERIFY(QFileInfo(o.LinkPath).isSymLink());
      {
        // Another simulator that never served the link leaves it alone.
        Simulator idle(o);
      }
      QCOMPARE(QFileInfo(o.LinkPath).symLinkTarget(), sim->DevicePort());
    }
    QVERIFY(!QFileInfo(o.LinkPath).isSymLink());
    QVERIFY(!QFileInfo(o.LinkPath + QStringLiteral("-bt")).isSymLink());
  }

  void ownHandlersServeOverTheLine() {
    auto sim = StartSim();
    QVERIFY(sim);
    sim->RegisterService(0x41, [](SimServiceContext&) { return SimReply::Of(Hex("0102")); });
    TRawPort port(sim->DevicePort());
    QVERIFY(port.Write(Tel("04410401")));
    QCOMPARE(simwire::Hex(port.Read(4)), simwire::Hex(Answer("0102")));
  }

 private:
  QTemporaryDir m_dir;
};

QTEST_MAIN(TestSimulator)
#include "tst_simulator.moc"
