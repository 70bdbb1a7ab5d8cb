// The eBUS protocol against the simulated bus, through the driver library:
// connecting, reading runs (pages, several telegrams), writing runs that the
// device acknowledges, raw requests, the blocking exchange, and the write
// acknowledgement of another master.

#include <QTest>
#include <QTimer>
#include <algorithm>

#include "tests/bus/ebusrig.h"

namespace {

QByteArray Payload(const char* body) {
  const QByteArray bytes = HexBytes(body);
  return char(TeBusProtocol::PayloadCrc(bytes)) + bytes;
}

QList<qintptr> Indexes(int from, int to) {
  QList<qintptr> list;
  for (int i = from; i <= to; ++i) list.append(i);
  return list;
}

}  // namespace

class TestEBusProtRun : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { ActiveProtocol = nullptr; }

  void connect_data() {
    QTest::addColumn<int>("connectionType");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("repeatCount");
    QTest::addColumn<int>("stopCounter");
    QTest::addColumn<int>("repeatLimit");
    QTest::addColumn<int>("adapterStopCounter");
    QTest::newRow("active, stop counter 1") << ConnectAdapter << 10 << 3 << 1 << 3 << 1;
    QTest::newRow("passive, stop counter 2") << ConnectPassive << 20 << 3 << 2 << 3 << 2;
    QTest::newRow("repeat count 40 becomes 3, stop counter 5") << ConnectAdapter << 10 << 40 << 5 << 3 << 5;
    QTest::newRow("repeat count 25, stop counter 25") << ConnectPassive << 20 << 25 << 25 << 25 << 25;
  }
  void connect() {
    QFETCH(int, connectionType);
    QFETCH(int, kind);
    QFETCH(int, repeatCount);
    QFETCH(int, stopCounter);
    QFETCH(int, repeatLimit);
    QFETCH(int, adapterStopCounter);
    TeBusRig rig(connectionType);
    QString error;
    QVERIFY2(rig.Start(&error, false), qPrintable(error));
    eBusSettings.RepeatCount = repeatCount;
    eBusSettings.StopCounter = stopCounter;
    QVERIFY(rig.Prot->Open());
    QVERIFY(rig.Prot->IsOpen());
    QVERIFY(rig.Prot->Open());  // again: nothing changes
    QCOMPARE(rig.Prot->ConnKind, kind);
    QCOMPARE(rig.Prot->RepeatLimit, repeatLimit);
    QCOMPARE(eBusSettings.RepeatCount, repeatLimit);
    QCOMPARE(rig.Prot->GetStatusText(), QStringLiteral("eBus (Adr=$00)"));
    QCOMPARE(rig.Prot->GetPortName(), QStringLiteral("COM%1").arg(EBusComPort));
    qint32 counter = 0;
    QVERIFY(eBUS_SetAdapterConfigMode(-1));
    QVERIFY(eBUS_GetAdapterStopCounter(&counter));
    QVERIFY(eBUS_SetAdapterConfigMode(0));
    QCOMPARE(counter, adapterStopCounter);

    QVERIFY(rig.Prot->Close());
    QVERIFY(!rig.Prot->IsOpen());
    QVERIFY(!eBusLibraryLoaded());
    QCOMPARE(rig.Prot->GetStatusText(), QStringLiteral("eBus - Offline"));
    QCOMPARE(rig.Prot->GetPortName(), QString());
  }

  // A PC address that is no master address gets no handle: the protocol
  // stays closed and leaves no connection behind.
  void pcAddressNoMaster() {
    TeBusRig rig(ConnectAdapter);
    QString error;
    QVERIFY2(rig.Start(&error, false), qPrintable(error));
    eBusSettings.PCAddress = 0x0C;
    QVERIFY(!rig.Prot->Open());
    QVERIFY(eBusLibraryLoaded());
    QVERIFY(!eBUS_CheckConnection());
    eBusSettings.PCAddress = 0xFF;
    QVERIFY(rig.Prot->Open());
    QCOMPARE(rig.Prot->GetStatusText(), QStringLiteral("eBus (Adr=$FF)"));
  }

  void readRun_data() { AddConnectionRows(); }
  void readRun() {
    QFETCH(int, connectionType);
    TeBusRig rig(connectionType);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TStatusCapture status;
    rig.Memory().SetBytes(SimRadi2Memory::Ram, 0x10, HexBytes("0B1621"));
    auto b = rig.Buffer({"D0010", "D0011", "D0012"});
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get()), QStringList{"DONE"});
    QCOMPARE(rig.Wnd.ItemIndexes(b.get()), Indexes(0, 2));
    QCOMPARE(b->GetValue(0), 0x0B);
    QCOMPARE(b->GetValue(1), 0x16);
    QCOMPARE(b->GetValue(2), 0x21);
    const QList<SimEBusTelegram> reads = rig.FromPc(0x50, 0x00);
    QCOMPARE(reads.size(), 1);
    QCOMPARE(reads[0].Source(), quint8(0x00));
    QCOMPARE(reads[0].Target(), quint8(0x08));
    QCOMPARE(reads[0].Data().toHex(' '), Payload("2110").toHex(' '));
    QCOMPARE(reads[0].Answer.toHex(' '), HexBytes("000B1621").toHex(' '));
    QVERIFY(status.Texts.contains(QStringLiteral("SendMasterToSlave.-> L= 4")));
  }

  // One telegram changes the page and back; a long read takes two telegrams.
  void readPagesAndRuns() {
    TeBusRig rig(ConnectAdapter);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Memory().SetBytes(SimRadi2Memory::Eeprom, 0x105, HexBytes("5152"));
    rig.Memory().SetBytes(SimRadi2Memory::Ram, 0x10, HexBytes("53"));
    auto paged = rig.Buffer({"R0105", "R0106", "D0010"});
    QVERIFY(rig.Run(paged.get()));
    QCOMPARE(rig.Wnd.Names(paged.get()), QStringList{"DONE"});
    QCOMPARE(paged->GetValue(0), 0x51);
    QCOMPARE(paged->GetValue(1), 0x52);
    QCOMPARE(paged->GetValue(2), 0x53);
    QCOMPARE(rig.FromPc(0x50, 0x00).last().Data().toHex(' '), Payload("0601120506000110").toHex(' '));

    QByteArray values;
    QStringList items;
    for (int i = 0; i < 20; ++i) {
      values.append(char(0x80 + i));
      items << QStringLiteral("D%1").arg(0x40 + i, 4, 16, QLatin1Char('0'));
    }
    rig.Memory().SetBytes(SimRadi2Memory::Ram, 0x40, values);
    rig.Sim().ClearTelegrams();
    auto longRead = rig.Buffer(items);
    QVERIFY(rig.Run(longRead.get()));
    QCOMPARE(rig.Wnd.Names(longRead.get()), QStringList{"DONE"});
    QCOMPARE(rig.Wnd.ItemIndexes(longRead.get()), Indexes(0, 19));
    for (int i = 0; i < 20; ++i) QCOMPARE(longRead->GetValue(i), 0x80 + i);
    QCOMPARE(rig.FromPc(0x50, 0x00).size(), 2);
  }

  void writeRuns_data() { AddConnectionRows(); }
  void writeRuns() {
    QFETCH(int, connectionType);
    TeBusRig rig(connectionType);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TStatusCapture status;
    // The third item's page change cannot follow a command: a second run.
    auto b = rig.Buffer({"W0020=01", "W0021=02", "W0130=07"});
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get()), QStringList{"DONE"});
    QCOMPARE(rig.Wnd.ItemIndexes(b.get()), Indexes(0, 2));
    QCOMPARE(rig.Memory().Bytes(SimRadi2Memory::Eeprom, 0x20, 2), HexBytes("0102"));
    QCOMPARE(rig.Memory().Byte(SimRadi2Memory::Eeprom, 0x130), quint8(7));
    const QList<SimEBusTelegram> writes = rig.FromPc(0x50, 0x01);
    QCOMPARE(writes.size(), 2);
    QCOMPARE(writes[0].Target(), quint8(0x03));
    QCOMPARE(writes[0].Data().toHex(' '), Payload("12200102").toHex(' '));
    QCOMPARE(writes[1].Data().toHex(' '), Payload("0501023007").toHex(' '));
    // Each acknowledgement was fetched in the user-interface thread.
    QCOMPARE(status.Count(QStringLiteral("Get_1_DataFromMaster")), 2);
    QVERIFY(status.Texts.contains(QStringLiteral("SendMasterToMaster .! - ")));
    QCOMPARE(status.ForeignThread, 0);
  }

  // Another master's 50 02 [00] during a pending write changes nothing; the
  // device's own acknowledgement (to the write sent again after the
  // time-out) then finishes it.
  void foreignAcknowledgementIgnored_data() { AddConnectionRows(); }
  void foreignAcknowledgementIgnored() {
    QFETCH(int, connectionType);
    TeBusRig rig(connectionType);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TeBusProtocol::SetAckTimeoutForTest(1000);
    TStatusCapture status;
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("foreignack")));
    auto b = rig.Buffer({"W0020=05"});
    rig.Wnd.Messages.clear();
    QVERIFY(rig.Send(b.get()));
    QVERIFY(WaitUntil([&] { return status.Count(QStringLiteral("Get_1_DataFromMaster")) == 1; }, 10000));
    QCoreApplication::sendPostedEvents();
    QVERIFY(rig.Wnd.Messages.isEmpty());
    QCOMPARE(rig.Prot->actService, b.get());
    const QList<SimEBusTelegram> all = rig.Sim().Telegrams();
    QVERIFY(std::any_of(all.begin(), all.end(), [](const SimEBusTelegram& t) {
      return !t.FromPc && t.Source() == 0x10 && t.PB() == 0x50 && t.SB() == 0x02;
    }));

    QVERIFY(rig.WaitFinished(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get(), true), (QStringList{"ITEM", "DONE"}));
    QCOMPARE(status.Count(QStringLiteral("Get_1_DataFromMaster")), 2);
    QCOMPARE(rig.FromPc(0x50, 0x01).size(), 2);
  }

  void rawRequests_data() {
    QTest::addColumn<int>("connectionType");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("pb");
    QTest::addColumn<int>("sb");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("answersIdent");
    for (int type : {ConnectAdapter, ConnectPassive}) {
      const char* name = type == ConnectAdapter ? "kind 10" : "kind 20";
      QTest::addRow("%s: 07 04 answered", name)
          << type << int(ebMasterSlave) << 0x08 << 0x07 << 0x04 << QByteArray() << "DONE" << true;
      QTest::addRow("%s: 09 03 empty", name)
          << type << int(ebMasterSlave) << 0x08 << 0x09 << 0x03 << QByteArray() << "DONE" << false;
      QTest::addRow("%s: 07 05 empty", name)
          << type << int(ebMasterSlave) << 0x08 << 0x07 << 0x05 << QByteArray() << "FAILED" << false;
      QTest::addRow("%s: broadcast", name)
          << type << int(ebBroadcast) << 0xFE << 0x07 << 0x00 << HexBytes("0102") << "DONE" << false;
      QTest::addRow("%s: master to master", name)
          << type << int(ebMasterMaster) << 0x03 << 0x50 << 0x01 << Payload("011033") << "DONE" << false;
    }
  }
  void rawRequests() {
    QFETCH(int, connectionType);
    QFETCH(int, kind);
    QFETCH(int, target);
    QFETCH(int, pb);
    QFETCH(int, sb);
    QFETCH(QByteArray, data);
    QFETCH(QString, result);
    QFETCH(bool, answersIdent);
    TeBusRig rig(connectionType);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    auto b = rig.Raw(TEBusKind(kind), quint8(target), quint8(pb), quint8(sb), data);
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get()), QStringList{result});
    if (answersIdent) {
      const QByteArray ident = rig.Memory().Ident();
      QCOMPARE(b->RxCount, int(ident.size()));
      QCOMPARE(QByteArray(reinterpret_cast<const char*>(b->RxData.data()), b->RxCount), ident);
    } else {
      QCOMPARE(b->RxCount, 0);
    }
    const QList<SimEBusTelegram> sent = rig.FromPc(quint8(pb), quint8(sb));
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.first().Target(), quint8(target));
    QCOMPARE(sent.first().Data(), data);
    if (kind == ebMasterMaster) QCOMPARE(rig.Memory().Byte(SimRadi2Memory::Ram, 0x10), quint8(0x33));
  }

  void telXchg_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("answer");
    QTest::newRow("one item") << QString() << QStringList{"D0010"} << 0x5A;
    QTest::newRow("a run, item 0 answered") << QString() << QStringList{"D0010", "D0011"} << 0x5A;
    QTest::newRow("status not 0") << "status=3" << QStringList{"D0010"} << -1;
    QTest::newRow("no value") << "short" << QStringList{"D0010"} << -1;
    QTest::newRow("NACK") << "nack:4" << QStringList{"D0010"} << -1;
  }
  void telXchg() {
    QFETCH(QString, fault);
    QFETCH(QStringList, items);
    QFETCH(int, answer);
    TeBusRig rig(ConnectAdapter);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Memory().SetBytes(SimRadi2Memory::Ram, 0x10, HexBytes("5A5B"));
    if (!fault.isEmpty()) QVERIFY(rig.Sim().InjectFault(fault));
    auto b = rig.Buffer(items);
    QCOMPARE(rig.Prot->TelXchg('D', 0x10, b.get(), 0), answer);
    QVERIFY(!rig.Prot->actService);
    QCOMPARE(b->State, xsIdle);
    QCoreApplication::sendPostedEvents();
    if (answer >= 0) {
      QCOMPARE(b->GetValue(0), answer);
      QCOMPARE(rig.Wnd.Names(b.get(), true), QStringList{"ITEM"});
      QCOMPARE(rig.Wnd.ItemIndexes(b.get()), QList<qintptr>{0});
    } else {
      QVERIFY(rig.Wnd.Messages.isEmpty());
    }
    QCOMPARE(rig.Prot->TelXchg('D', 0x10, nullptr, 0), -1);
  }

  // A blocking exchange while a read waits after a bad status: the read
  // starts over from its first item, and its values land on their items.
  void telXchgRequeuesCurrentBuffer() {
    TeBusRig rig(ConnectAdapter);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TStatusCapture status;
    rig.Memory().SetBytes(SimRadi2Memory::Ram, 0x10, HexBytes("0B1621"));
    rig.Memory().SetBytes(SimRadi2Memory::Ram, 0x30, HexBytes("77"));
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("status=2")));
    auto read = rig.Buffer({"D0010", "D0011", "D0012"});
    auto other = rig.Buffer({"D0030"});
    int exchanged = 0;
    bool first = true;
    status.OnText = [&](const QString& text) {
      // The first answer carries the bad status: the protocol pauses next,
      // pumping events.
      if (first && text.startsWith(QStringLiteral("SendMasterToSlave.-> L= "))) {
        first = false;
        QTimer::singleShot(0, [&] { exchanged = rig.Prot->TelXchg('D', 0x30, other.get(), 0); });
      }
    };
    QVERIFY(rig.Run(read.get()));
    QCOMPARE(exchanged, 0x77);
    QCOMPARE(rig.Wnd.Names(read.get()), QStringList{"DONE"});
    QCOMPARE(rig.Wnd.ItemIndexes(read.get()), Indexes(0, 2));
    QCOMPARE(read->GetValue(0), 0x0B);
    QCOMPARE(read->GetValue(1), 0x16);
    QCOMPARE(read->GetValue(2), 0x21);
    QCOMPARE(other->GetValue(0), 0x77);
  }
};

QTEST_MAIN(TestEBusProtRun)
#include "tst_ebusprotrun.moc"
