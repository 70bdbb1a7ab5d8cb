// The RAdi2 protocol over the wireless adapter, which runs the handshake with
// the simulated device itself: frames with and without message ids, replies to
// other frames, error statuses and lost replies.

#include <QLoggingCategory>
#include <QTest>
#include <memory>

#include "bus/portmap.h"
#include "tests/bus/scomrig.h"

namespace {

int FramesSent(const TLogCapture& log) {
  int n = 0;
  for (const QString& line : log.Lines) n += line.startsWith(QLatin1String("Tx= FF ")) ? 1 : 0;
  return n;
}

}  // namespace

class TestSComWireless : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("varnik.bus.warning=false")); }
  void init() { TPortMap::Clear(); }
  void cleanup() { TPortMap::Clear(); }

  void readsAndWrites_data() { AddWirelessLinkRows(); }
  void readsAndWrites() {
    QFETCH(TSComLink, link);
    TSComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TLogCapture log;
    SimRadi2Memory& mem = rig.Memory();
    mem.SetByte(SimRadi2Memory::Eeprom, 300, 0x61);
    mem.SetByte(SimRadi2Memory::Ram, 0x40, 0x63);
    auto b = SComBuffer(&rig.Wnd, {"R0000", "R012C", "D0040", "W07FF=5E", "S0041=77"});
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get()), QStringList{"DONE"});
    QCOMPARE(rig.Wnd.ItemIndexes(b.get()), (QList<qintptr>{0, 1, 2, 3, 4}));
    const quint8 expected[] = {0x12, 0x61, 0x63, 0x5E, 0x77};
    for (int i = 0; i < 5; ++i) QCOMPARE(b->Items(i)->Value, expected[i]);
    QCOMPARE(b->Items(1)->Cmd, 'R');
    QCOMPARE(int(b->Items(1)->Addr), 300);
    QCOMPARE(mem.Read('R', 2047), 0x5E);
    QCOMPARE(mem.Read('D', 0x41), 0x77);

    const QList<SimRadi2Item> items = rig.Sim().Radi2Items();
    QCOMPARE(items.size(), 5);
    QCOMPARE(items[1].Letter, 'T');
    QCOMPARE(int(items[1].Address), 0x2C);
    QCOMPARE(items[3].Letter, 'B');
    QVERIFY(items[3].ViaAdapter);
    // Frames of type 0/1 without, 3/4 with a message id.
    const QString readFrame =
        link.AdapterVersion > 1 ? QStringLiteral("Tx= FF 03 04 ") : QStringLiteral("Tx= FF 00 02 52 00 ");
    QVERIFY(log.Contains(readFrame));
    QVERIFY(log.Contains(link.AdapterVersion > 1 ? QStringLiteral("Tx= FF 04 05 ")
                                                 : QStringLiteral("Tx= FF 01 03 42 FF 5E ")));
    QCOMPARE(FramesSent(log), 5);
    QCOMPARE(rig.Sim().ReceivedBytes(), QByteArray());  // nothing on the wired line
  }

  // Error statuses are answered by sending the frame again, up to four times;
  // the fifth fails the buffer (status 2: the device speaks the other
  // protocol). An 'S' item at address 0 ends at the first error.
  void errorStatuses_data() {
    QTest::addColumn<TSComLink>("link");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("logged");
    for (const TSComLink& link : {TSComLink{false, true, 1}, TSComLink{false, true, 2}}) {
      const char* v = link.AdapterVersion > 1 ? "with ids" : "without ids";
      auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s, %s", name, v) << link; };
      row("status 3 four times") << "R0000"
                                 << "status=3:4" << QStringList{"DONE"} << 5
                                 << "Adr gesendet, kein Echo vom Slave";
      row("status 6 five times") << "R0000"
                                 << "status=6:5" << QStringList{"FAILED"} << 5 << "Timeout: Ack vom Slave";
      row("status 2 five times") << "R0000"
                                 << "status=2:5" << QStringList{"FAILED", "OTHER"} << 5
                                 << "Cmd gesendet, Cmd geochet aber unterschiedlich";
      row("status 12") << "R0000"
                       << "status=12:5" << QStringList{"FAILED"} << 5 << "unknown response error";
      row("S item at address 0") << "S0000=00"
                                 << "status=1" << QStringList{"DONE"} << 1
                                 << "Cmd gesendet, kein Echo vom Slave";
    }
  }
  void errorStatuses() {
    QFETCH(TSComLink, link);
    QFETCH(QString, item);
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QFETCH(int, frames);
    QFETCH(QString, logged);
    TSComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TLogCapture log;
    QVERIFY(rig.Sim().InjectFault(fault));
    auto b = SComBuffer(&rig.Wnd, {item});
    QVERIFY(rig.Run(b.get()));
    QTest::qWait(1200);  // nothing more comes: no repeat after the end
    QCOMPARE(rig.Wnd.Names(b.get()), messages);
    QCOMPARE(FramesSent(log), frames);
    QVERIFY(log.Contains(logged));
    if (messages.first() == QLatin1String("DONE") && item.startsWith('R'))
      QCOMPARE(b->Items(0)->Value, quint8(0x12));
  }

  // A reply to another frame is consumed; the frame whose reply never comes is
  // sent again after 1000 ms, five times at most, then the buffer fails.
  void lostReplies_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("frames");
    QTest::newRow("one reply with another id") << "wrongid" << QStringList{"DONE"} << 2;
    QTest::newRow("every reply with another id") << "wrongid:10" << QStringList{"FAILED"} << 6;
  }
  void lostReplies() {
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QFETCH(int, frames);
    TSComRig rig({false, true, 2});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TLogCapture log;
    QVERIFY(rig.Sim().InjectFault(fault));
    auto b = SComBuffer(&rig.Wnd, {"R0001"});
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get()), messages);
    QCOMPARE(FramesSent(log), frames);
    if (messages.first() == QLatin1String("DONE")) {
      QCOMPARE(rig.Wnd.ItemIndexes(b.get()), QList<qintptr>{0});
      QCOMPARE(b->Items(0)->Value, quint8(0x34));
    }
    QTest::qWait(1200);
    QCOMPARE(FramesSent(log), frames);
    rig.Sim().ClearFaults();
  }

  // The adapter's port vanishes: the buffer fails and the protocol closes.
  void vanishedAdapter() {
    TSComRig rig({false, true, 2});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(rig.Prot->PollTimer->isActive());
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("disconnect")));
    auto b = SComBuffer(&rig.Wnd, {"R0001"});
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get()), QStringList{"FAILED"});
    QTRY_VERIFY_WITH_TIMEOUT(!rig.Prot->IsOpen(), 5000);
    QVERIFY(!rig.Prot->PollTimer->isActive());
  }
};

QTEST_MAIN(TestSComWireless)
#include "tst_scomwireless.moc"
