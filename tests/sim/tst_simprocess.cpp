// The simulated device's process side without a line: the K1_1 image from its state (byte positions spelled
// out here, not taken from the simulator), the manual state machine as a table of requests and the
// keep-alive time-out.
#include <QTest>
#include <thread>

#include "sim/processstate.h"
#include "sim/simprofile.h"

namespace {

QByteArray Manual(quint8 client, quint8 request, quint8 data = 0) {
  QByteArray t = QByteArray::fromHex("0a8a80020401");
  t.append(char(client));
  t.append(char(7));
  t.append(char(request));
  t.append(char(data));
  return t;
}

// Telegram byte n of the data bytes (data byte n - 1).
int Byte(const QByteArray& data, int n) { return quint8(data.at(n - 1)); }

}  // namespace

class TestSimProcess : public QObject {
  Q_OBJECT

 private slots:
  void images() {
    SimProcessState s;
    s.Status[5] = 0x81;
    s.Mains = 0x0102;
    s.Temp1 = 0x0A0B;
    s.FlameCurrent = -1500;
    s.Mode = 3;
    s.Step = 4;
    s.SimulatedInputs = 0x05;
    const QByteArray vtk = SimProcessData(s, 4, 1, 0x33);
    QCOMPARE(vtk.size(), 29);
    QCOMPARE(Byte(vtk, 6), 0x01);
    QCOMPARE(Byte(vtk, 22), 0x33);
    QCOMPARE(Byte(vtk, 25) << 8 | Byte(vtk, 26), 0x10000 - 1500);
    QCOMPARE(Byte(vtk, 3), 0x05);  // the simulated start and reset on S9
    const QByteArray hld = SimProcessData(s, 3, 2, 0x33);
    QCOMPARE(hld.size(), 31);
    QCOMPARE(Byte(hld, 8) << 8 | Byte(hld, 9), 0x0A0B);
    QCOMPARE(Byte(hld, 4), 0x50);  // on S10.4 and .6
    const QByteArray gen3 = SimProcessData(s, 3, 3, 0x33);
    QCOMPARE(gen3.size(), 32);
    QCOMPARE(Byte(gen3, 6), 0x81);
    QCOMPARE(Byte(gen3, 7), 0x01);
    QCOMPARE(Byte(gen3, 23), 0x33);
    QCOMPARE(Byte(gen3, 16), 3);  // the mode one byte up
    QVERIFY(SimProcessData(s, 9, 1, 0).isEmpty());
  }

  // The VTK 5xx image (code 5) with seven status bytes, two flames and three bus bytes; the WZE's (code 6)
  // low byte first, 24 bytes or, short, 17 without the Com-Access byte.
  void vtk5xxImages() {
    SimProcessState s;
    s.Status[6] = 0x08;
    s.Mains = 0x0102;
    s.FaultCode = 0x0304;
    s.Step = 255;
    s.OperatingStatus = 11;
    s.FlameCurrent = -200;
    s.FlameCurrent2 = -1500;
    s.BusIn1 = 0x42;
    s.BusOut0 = 0x24;
    const QByteArray vtk = SimProcessData(s, 5, 1, 0x83);
    QCOMPARE(vtk.size(), 33);
    QCOMPARE(Byte(vtk, 7), 0x08);
    QCOMPARE(Byte(vtk, 8) << 8 | Byte(vtk, 9), 0x0102);
    QCOMPARE(Byte(vtk, 16), 255);
    QCOMPARE(SimComAccessByte(5, 1), 24);
    QCOMPARE(Byte(vtk, 24), 0x83);
    QCOMPARE(Byte(vtk, 25), 11);
    QCOMPARE(Byte(vtk, 27) << 8 | Byte(vtk, 28), 0xFF38);
    QCOMPARE(Byte(vtk, 29) << 8 | Byte(vtk, 30), 0x10000 - 1500);
    QCOMPARE(Byte(vtk, 32), 0x42);
    QCOMPARE(Byte(vtk, 33), 0x24);
    s.DeviceStatus = 6;
    const QByteArray wze = SimProcessData(s, 6, 3, 0x83);
    QCOMPARE(wze.size(), 22);
    QCOMPARE(Byte(wze, 1), 0x02);  // mains low byte first
    QCOMPARE(Byte(wze, 3), 6);
    QCOMPARE(Byte(wze, 4), 11);
    QCOMPARE(Byte(wze, 7) | Byte(wze, 8) << 8, 0x0304);
    QCOMPARE(SimComAccessByte(6, 3), 22);
    QCOMPARE(Byte(wze, 22), 0x83);
    s.ShortImage = true;
    QCOMPARE(SimProcessData(s, 6, 3, 0x83).size(), 15);
    // The profile line that makes it short.
    SimProfile p;
    QString error;
    QVERIFY2(p.Parse("processimage short\n", QStringLiteral("t.txt"), &error), qPrintable(error));
    QVERIFY(p.ShortProcessImage);
    QVERIFY(!p.Parse("processimage tiny\n", QStringLiteral("t.txt"), &error));
  }

  void manualRequests_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("telegram");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("newMode");
    QTest::addColumn<int>("newStep");
    QTest::newRow("on needs level 5") << 0 << 255 << 0 << Manual(3, 2) << 0x82 << 0 << 255;
    QTest::newRow("on, optical") << 0 << 255 << 5 << Manual(3, 2) << 0x81 << 3 << 0;
    QTest::newRow("on, network") << 0 << 255 << 5 << Manual(4, 2) << 0x81 << 4 << 0;
    QTest::newRow("keep-alive off is refused") << 0 << 255 << 5 << Manual(3, 0) << 0x82 << 0 << 255;
    QTest::newRow("off") << 3 << 4 << 5 << Manual(3, 1) << 0x81 << 0 << 255;
    QTest::newRow("next step") << 3 << 0 << 5 << Manual(3, 4) << 0x81 << 3 << 1;
    QTest::newRow("flap adjustment") << 3 << 0 << 5 << Manual(3, 9) << 0x81 << 3 << 10;
    QTest::newRow("find open") << 3 << 10 << 5 << Manual(3, 10) << 0x81 << 3 << 20;
    QTest::newRow("find closed") << 3 << 10 << 5 << Manual(3, 11) << 0x81 << 3 << 21;
    QTest::newRow("flap open") << 3 << 20 << 5 << Manual(3, 5) << 0x81 << 3 << 17;
    QTest::newRow("flap stop") << 3 << 17 << 5 << Manual(3, 8) << 0x81 << 3 << 10;
    QTest::newRow("simulate") << 3 << 0 << 5 << Manual(3, 13, 5) << 0x81 << 3 << 4;
    QTest::newRow("standby") << 3 << 4 << 5 << Manual(3, 3) << 0x81 << 3 << 0;
    QTest::newRow("unknown request") << 3 << 0 << 5 << Manual(3, 0xFF) << 0x82 << 3 << 0;
    QTest::newRow("short telegram") << 3 << 0 << 5 << QByteArray::fromHex("0a8a8002") << 0x82 << 3 << 0;
  }
  void manualRequests() {
    QFETCH(int, mode);
    QFETCH(int, step);
    QFETCH(int, level);
    QFETCH(QByteArray, telegram);
    QFETCH(int, answer);
    QFETCH(int, newMode);
    QFETCH(int, newStep);
    SimProcessState s;
    s.Mode = quint8(mode);
    s.Step = quint8(step);
    QCOMPARE(int(SimManualRequest(s, telegram, level)), answer);
    QCOMPARE(int(s.Mode), newMode);
    QCOMPARE(int(s.Step), newStep);
  }

  void keepAliveCarriesInputsAndTimesOut() {
    SimProcessState s;
    s.Mode = 3;
    s.Step = 4;
    QCOMPARE(int(SimManualRequest(s, Manual(3, 0, 0x06), 5)), 0x81);
    QCOMPARE(s.SimulatedInputs, quint8(0x06));
    s.KeepAliveTimeoutMs = 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    SimManualTick(s);
    QCOMPARE(int(s.Mode), 0);
  }
};

QTEST_MAIN(TestSimProcess)
#include "tst_simprocess.moc"
