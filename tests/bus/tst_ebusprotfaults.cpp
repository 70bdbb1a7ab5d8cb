// The eBUS protocol when the bus or the device misbehaves: writes without
// acknowledgement, read answers that do not fit, refused and garbled
// telegrams, a lost SYN, a master that wins arbitration, an adapter that
// vanishes, and a close while a write waits. Every buffer ends, and none
// waits longer than the bounds the protocol and the library set.

#include <QTest>
#include <thread>

#include "tests/bus/ebusrig.h"

class TestEBusProtFaults : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { ActiveProtocol = nullptr; }

  // After RepeatLimit time-outs the write fails: the device did not
  // acknowledge, or acknowledged with data other than 0.
  void writeNotAcknowledged_data() {
    QTest::addColumn<int>("connectionType");
    QTest::addColumn<QString>("fault");
    for (int type : {ConnectAdapter, ConnectPassive}) {
      const char* name = type == ConnectAdapter ? "kind 10" : "kind 20";
      QTest::addRow("%s: no 50 02", name) << type << "noack:2";
      QTest::addRow("%s: 50 02 with data 1", name) << type << "ackdata=1:2";
    }
  }
  void writeNotAcknowledged() {
    QFETCH(int, connectionType);
    QFETCH(QString, fault);
    TeBusRig rig(connectionType);
    QString error;
    QVERIFY2(rig.Start(&error, false), qPrintable(error));
    eBusSettings.RepeatCount = 2;
    QVERIFY(rig.Prot->Open());
    TeBusProtocol::SetAckTimeoutForTest(500);
    TStatusCapture status;
    QVERIFY(rig.Sim().InjectFault(fault));
    auto b = rig.Buffer({"W0020=05", "W0021=06"});
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get(), true), QStringList{"FAILED"});
    QCOMPARE(rig.FromPc(0x50, 0x01).size(), 2);  // the write and one repeat
    QVERIFY(status.Texts.contains(QStringLiteral("TimeOut")));
    QVERIFY(!rig.Prot->actService);

    // The protocol goes on with the next buffer.
    auto next = rig.Buffer({"W0022=07"});
    QVERIFY(rig.Run(next.get()));
    QCOMPARE(rig.Wnd.Names(next.get(), true), (QStringList{"ITEM", "DONE"}));
  }

  // The device never acknowledges a write of RAM cell 0 with 0: it ends done.
  void restartWriteEndsDone() {
    TeBusRig rig(ConnectAdapter);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TeBusProtocol::SetAckTimeoutForTest(300);
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("noack")));
    auto b = rig.Buffer({"S0000=00"});
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get(), true), QStringList{"DONE"});
    QCOMPARE(rig.FromPc(0x50, 0x01).size(), 1);
  }

  // Answers that do not fit the run repeat it, at most RepeatLimit times in
  // a row; refused and garbled telegrams are sent again up to RepeatLimit
  // times; bus trouble the library rides out does not reach the buffer.
  void readFaults_data() {
    QTest::addColumn<int>("connectionType");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("reads");  // read telegrams the PC sent; -1: not counted
    for (int type : {ConnectAdapter, ConnectPassive}) {
      const char* name = type == ConnectAdapter ? "kind 10" : "kind 20";
      QTest::addRow("%s: one value short once", name) << type << "short"
                                                      << "DONE" << 2;
      QTest::addRow("%s: one value short always", name) << type << "short:9"
                                                        << "FAILED" << 3;
      QTest::addRow("%s: status 1 once", name) << type << "status"
                                               << "DONE" << 2;
      QTest::addRow("%s: status 1 always", name) << type << "status:9"
                                                 << "FAILED" << 3;
      QTest::addRow("%s: NACK always", name) << type << "nack:50"
                                             << "FAILED" << -1;
      QTest::addRow("%s: wrong answer CRC once", name) << type << "badcrc"
                                                       << "DONE" << -1;
      QTest::addRow("%s: another master wins arbitration", name) << type << "foreign:2"
                                                                 << "DONE" << -1;
    }
    QTest::addRow("no SYN") << ConnectAdapter << "lostsyn=30000"
                            << "FAILED" << 0;
  }
  void readFaults() {
    QFETCH(int, connectionType);
    QFETCH(QString, fault);
    QFETCH(QString, result);
    QFETCH(int, reads);
    TeBusRig rig(connectionType);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Memory().SetBytes(SimRadi2Memory::Ram, 0x10, HexBytes("0B1621"));
    QVERIFY(rig.Sim().InjectFault(fault));
    auto b = rig.Buffer({"D0010", "D0011", "D0012"});
    QVERIFY(rig.Run(b.get(), 60000));
    QCOMPARE(rig.Wnd.Names(b.get()), QStringList{result});
    if (result == QLatin1String("DONE")) {
      QCOMPARE(rig.Wnd.ItemIndexes(b.get()), (QList<qintptr>{0, 1, 2}));
      QCOMPARE(b->GetValue(0), 0x0B);
      QCOMPARE(b->GetValue(1), 0x16);
      QCOMPARE(b->GetValue(2), 0x21);
    } else {
      // Nothing of a failed read is stored.
      QVERIFY(rig.Wnd.ItemIndexes(b.get()).isEmpty());
    }
    if (reads >= 0) QCOMPARE(rig.FromPc(0x50, 0x00).size(), reads);
    QVERIFY(!rig.Prot->LibBusy);
  }

  // A vanished adapter fails the buffer in transfer and the ones after it;
  // once it is back, a new connection works again.
  void adapterVanishes_data() { AddConnectionRows(); }
  void adapterVanishes() {
    QFETCH(int, connectionType);
    TeBusRig rig(connectionType);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("disconnect")));
    auto read = rig.Buffer({"D0010", "D0011"});
    QVERIFY(rig.Run(read.get()));
    QCOMPARE(rig.Wnd.Names(read.get()), QStringList{"FAILED"});
    auto write = rig.Buffer({"W0020=01"});
    QVERIFY(rig.Run(write.get()));
    QCOMPARE(rig.Wnd.Names(write.get(), true), QStringList{"FAILED"});
    auto raw = rig.Raw(ebMasterSlave, 0x08, 0x07, 0x04);
    QVERIFY(rig.Run(raw.get()));
    QCOMPARE(rig.Wnd.Names(raw.get()), QStringList{"FAILED"});

    QVERIFY(rig.Prot->Close());
    QVERIFY(rig.Sim().Reopen(&error));
    QVERIFY(rig.Prot->Open());
    QVERIFY(rig.Run(read.get()));
    QCOMPARE(rig.Wnd.Names(read.get()), QStringList{"DONE"});
  }

  // Close fails a write that waits for its acknowledgement; a callback for
  // the handle given back is dropped, whenever it comes.
  void closeWhileWriteWaits() {
    SimEBusOptions options;
    options.AckDelayMs = 1000;
    TeBusRig rig(ConnectAdapter, options);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TStatusCapture status;
    auto b = rig.Buffer({"W0020=05"});
    rig.Wnd.Messages.clear();
    QVERIFY(rig.Send(b.get()));
    QVERIFY(WaitUntil([&] { return status.Texts.contains(QStringLiteral("SendMasterToMaster .! - ")); }));
    const TeBusHandle handle = rig.Prot->Handle;
    QVERIFY(handle != 0);
    QVERIFY(rig.Prot->Close());
    QCOMPARE(rig.Wnd.Names(b.get(), true), QStringList{"FAILED"});
    QCOMPARE(b->State, xsIdle);
    QVERIFY(!eBusLibraryLoaded());

    // From the library's thread, as the library calls it, and directly.
    std::thread library([handle] { eBusDataCallback(handle, 0x03, 1); });
    library.join();
    QCoreApplication::sendPostedEvents();
    TeBusProtocol::DeliverCallback(handle);
    QVERIFY(status.Texts.filter(QStringLiteral("DataFromMaster")).isEmpty());
    QCOMPARE(rig.Wnd.Names(b.get(), true), QStringList{"FAILED"});
  }

  // A buffer taken back while its write waits is neither finished nor
  // advanced by the acknowledgement that still comes.
  void removedWhileWriteWaits() {
    SimEBusOptions options;
    options.AckDelayMs = 300;
    TeBusRig rig(ConnectAdapter, options);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TStatusCapture status;
    auto b = rig.Buffer({"W0020=05", "W0030=06", "W0040=07"});
    rig.Wnd.Messages.clear();
    QVERIFY(rig.Send(b.get()));
    QVERIFY(WaitUntil([&] { return status.Texts.contains(QStringLiteral("SendMasterToMaster .! - ")); }));
    rig.Prot->RemoveService(b.get());
    QVERIFY(WaitUntil([&] { return status.Count(QStringLiteral("Get_1_DataFromMaster")) == 1; }));
    QCoreApplication::sendPostedEvents();
    QVERIFY(rig.Wnd.Messages.isEmpty());
    QCOMPARE(b->State, xsIdle);
    QCOMPARE(rig.FromPc(0x50, 0x01).size(), 1);
  }
};

QTEST_MAIN(TestEBusProtFaults)
#include "tst_ebusprotfaults.moc"
