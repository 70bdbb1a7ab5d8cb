// The RAdi2 blocking exchange against the simulated device, on the wired line
// with and without hardware echo and over the wireless adapter: reads, writes,
// the adapter's loop-back, failures answered -1, a nested call, and the queue
// buffer it interrupts.

#include <QLoggingCategory>
#include <QTest>
#include <QTimer>
#include <memory>

#include "bus/portmap.h"
#include "tests/bus/scomrig.h"

class TestSComTelXchg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("varnik.bus.warning=false")); }
  void init() { TPortMap::Clear(); }
  void cleanup() { TPortMap::Clear(); }

  // Reads answer the device's byte, writes the value written (which the
  // device then holds); addresses are page-coded on the way.
  void readsAndWrites_data() {
    QTest::addColumn<TSComLink>("link");
    AddSComLinkRow("wired", {false, false, 0});
    AddSComLinkRow("wired with echo", {true, false, 0});
    AddSComLinkRow("wireless", {false, true, 1});
    AddSComLinkRow("wireless with message ids", {false, true, 2});
  }
  void readsAndWrites() {
    QFETCH(TSComLink, link);
    TSComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    SimRadi2Memory& mem = rig.Memory();
    mem.SetByte(SimRadi2Memory::Eeprom, 300, 0x71);
    mem.SetByte(SimRadi2Memory::Ram, 0x42, 0x72);
    mem.SetByte(SimRadi2Memory::Xram, mem.XramPage() << 8 | 0x34, 0x73);

    QCOMPARE(rig.Prot->TelXchg('R', 300, nullptr, 0), 0x71);
    QCOMPARE(rig.Prot->TelXchg('D', 0x42, nullptr, 0), 0x72);
    QCOMPARE(rig.Prot->TelXchg('X', 0x1234, nullptr, 0), 0x73);  // reduced to the low byte
    QCOMPARE(rig.Prot->TelXchg('W', 2047, nullptr, 0x5E), 0x5E);
    QCOMPARE(mem.Read('R', 2047), 0x5E);
    QCOMPARE(rig.Prot->TelXchg('S', 0x43, nullptr, 0x00), 0x00);
    QCOMPARE(mem.Read('D', 0x43), 0x00);
    QCOMPARE(rig.Prot->TelXchg('R', 2047, nullptr, 0), 0x5E);

    QStringList wire;
    for (const SimRadi2Item& i : rig.Sim().Radi2Items())
      wire.append(
          QStringLiteral("%1%2").arg(QChar::fromLatin1(i.Letter)).arg(i.Address, 2, 16, QLatin1Char('0')));
    QCOMPARE(wire, (QStringList{"T2c", "D42", "X34", "Bff", "S43", "Aff"}));
    QVERIFY(!rig.Prot->InTelXchg);
    QCOMPARE(rig.Prot->actService, nullptr);
    QCOMPARE(rig.Prot->TxState, quint8(tsFree));
  }

  // A given buffer is current during the exchange and gets the answer in its
  // item 0; a failed exchange answers -1 and leaves the buffer as it was.
  void givenBuffer_data() {
    QTest::addColumn<TSComLink>("link");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("answer");
    for (const TSComLink& link :
         {TSComLink{false, false, 0}, TSComLink{true, false, 0}, TSComLink{false, true, 2}}) {
      const char* name = link.Wireless ? "wireless" : link.Echo ? "echo" : "wired";
      QTest::addRow("%s, answered", name) << link << QString() << 0x1C;
      if (link.Wireless) {
        QTest::addRow("%s, status 2", name) << link << "status=2" << -1;
        QTest::addRow("%s, status 5", name) << link << "status=5" << -1;
      } else {
        // Refusals are resynchronised and tried again, at most five times.
        QTest::addRow("%s, refused every time", name) << link << "refuse:10" << -1;
        QTest::addRow("%s, refused once", name) << link << "refuse" << 0x1C;
        QTest::addRow("%s, ChipCom device", name) << link << "other" << -1;
      }
    }
  }
  void givenBuffer() {
    QFETCH(TSComLink, link);
    QFETCH(QString, fault);
    QFETCH(int, answer);
    TSComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Memory().SetByte(SimRadi2Memory::Ram, 0x50, 0x1C);
    if (!fault.isEmpty()) QVERIFY(rig.Sim().InjectFault(fault));
    auto b = SComBuffer(&rig.Wnd, {"D0000", "D0001"});
    b->Items(0)->Value = 0xEE;
    QCOMPARE(rig.Prot->TelXchg('D', 0x50, b.get(), 0), answer);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(b->State, xsIdle);
    QCOMPARE(rig.Prot->actService, nullptr);
    if (answer >= 0) {
      QCOMPARE(b->Items(0)->Value, quint8(answer));
      QCOMPARE(rig.Wnd.Names(b.get(), true), QStringList{"ITEM"});
      QCOMPARE(rig.Wnd.ItemIndexes(b.get()), QList<qintptr>{0});
    } else {
      QCOMPARE(b->Items(0)->Value, quint8(0xEE));
      QVERIFY(rig.Wnd.Messages.isEmpty());
    }
    QCOMPARE(b->Items(1)->Value, quint8(0));
    rig.Sim().ClearFaults();
  }

  // The adapter test: with nothing behind the wired adapter the line echoes,
  // and the adapter command answers the byte it sent.
  void adapterLoopBack() {
    TSComRig rig({true, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim().SetDevicePresent(false);
    rig.Prot->HwEcho = false;  // switched off for the test, as the set-up dialog does
    QCOMPARE(rig.Prot->TelXchg(':', 0xEF, nullptr, 0), 0xEF);
    QCOMPARE(rig.Sim().ReceivedBytes(), QByteArray("\xEF"));
    rig.Sim().SetDevicePresent(true);
  }

  // The wireless adapter answers its command itself.
  void adapterCommandWireless() {
    TSComRig rig({false, true, 2});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QCOMPARE(rig.Prot->TelXchg(':', 0x42, nullptr, 0), 0x42);
    const QList<QByteArray> commands = rig.Sim().AdapterCommands();
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands[0].size(), 6);
    QCOMPARE(commands[0].left(3), Bytes({0xFF, 0x02, 0x03}));
    QCOMPARE(quint8(commands[0][5]), quint8(0x42));
  }

  // A device that does not answer: the exchange gives up and answers -1
  // (never -2), showing the timed-out reads as -2 in the terminal.
  void silentDevice() {
    TSComRig rig({false, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim().SetDevicePresent(false);
    QCOMPARE(rig.Prot->TelXchg('D', 0x10, nullptr, 0), -1);
    bool timedOut = false;
    for (const TShownByte& s : rig.Terminal.Bytes) timedOut |= !s.Sent && s.Byte == -2;
    QVERIFY(timedOut);
    QCOMPARE(rig.Prot->TxState, quint8(tsFree));
    rig.Sim().SetDevicePresent(true);
    QCOMPARE(rig.Prot->TelXchg('R', 0, nullptr, 0), 0x12);
  }

  // A handler that runs inside the exchange and calls it again gets -1 at
  // once; the outer exchange goes on.
  void nestedCallRefused_data() { AddWiredLinkRows(); }
  void nestedCallRefused() {
    QFETCH(TSComLink, link);
    TSComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    qint32 inner = 0;
    bool ran = false;
    QTimer::singleShot(0, rig.Prot, [&] {
      ran = rig.Prot->InTelXchg;
      inner = rig.Prot->TelXchg('R', 1, nullptr, 0);
    });
    QCOMPARE(rig.Prot->TelXchg('R', 0, nullptr, 0), 0x12);
    QVERIFY(ran);
    QCOMPARE(inner, -1);
    QCOMPARE(rig.Sim().Radi2Items().size(), 1);
  }

  // An exchange from a window's handler while a queue buffer is in transfer:
  // the buffer's interrupted item starts again afterwards, and the buffer
  // still gets every item.
  void interruptedQueueBuffer_data() { AddWiredLinkRows(); }
  void interruptedQueueBuffer() {
    QFETCH(TSComLink, link);
    TSComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    SimRadi2Memory& mem = rig.Memory();
    QStringList items;
    for (int a = 0x60; a < 0x6C; ++a) {
      mem.SetByte(SimRadi2Memory::Ram, a, quint8(a + 0x20));
      items.append(QStringLiteral("D%1").arg(a, 4, 16, QLatin1Char('0')));
    }
    mem.SetByte(SimRadi2Memory::Eeprom, 0x20, 0x99);
    auto b = SComBuffer(&rig.Wnd, items);
    qint32 answer = 0;
    int exchanges = 0;
    rig.Wnd.OnMessage = [&](TWinMessage& m) {
      if (m.Msg == WM_XCHG_ITEM_DONE && m.WParam == 3 && exchanges++ == 0)
        answer = rig.Prot->TelXchg('R', 0x20, nullptr, 0);
    };
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(answer, 0x99);
    QCOMPARE(rig.Wnd.Names(b.get()), QStringList{"DONE"});
    QList<qintptr> all;
    for (int i = 0; i < items.size(); ++i) all.append(i);
    QCOMPARE(rig.Wnd.ItemIndexes(b.get()), all);
    for (int i = 0; i < items.size(); ++i) QCOMPARE(int(b->Items(i)->Value), 0x80 + i);
  }

  // A buffer its window removes inside the exchange gets no answer.
  void bufferRemovedInside() {
    TSComRig rig({false, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    auto b = SComBuffer(&rig.Wnd, {"D0000"});
    QTimer::singleShot(0, rig.Prot, [&] { rig.Prot->RemoveService(b.get()); });
    QCOMPARE(rig.Prot->TelXchg('R', 0, b.get(), 0), 0x12);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(b->Items(0)->Value, quint8(0));
    QVERIFY(rig.Wnd.Messages.isEmpty());
    QCOMPARE(b->State, xsIdle);
  }

  // Nothing starts from the queue while the exchange runs; afterwards the
  // waiting buffer goes out.
  void queueWaitsForTheExchange() {
    TSComRig rig({false, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    auto waiting = SComBuffer(&rig.Wnd, {"R0001"});
    QTimer::singleShot(0, rig.Prot, [&] {
      waiting->SetRange(0, 0);
      waiting->Schedule(0);
      rig.Prot->Send(waiting.get());
    });
    QCOMPARE(rig.Prot->TelXchg('R', 0, nullptr, 0), 0x12);
    QCOMPARE(rig.Sim().Radi2Items().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(rig.Wnd.Finished(waiting.get()), 5000);
    QCOMPARE(waiting->Items(0)->Value, quint8(0x34));
  }
};

QTEST_MAIN(TestSComTelXchg)
#include "tst_scomtelxchg.moc"
