// The RAdi2 protocol on the wired line against the simulated device, with and
// without hardware echo: reads and writes of every memory class, the device's
// substitutes and refusals, NAKs, silence, resynchronising, other bus masters,
// garbage, a vanished port, and buffers that their windows take back.

#include <QLoggingCategory>
#include <QTest>
#include <memory>

#include "bus/comport.h"
#include "bus/portmap.h"
#include "core/func.h"
#include "tests/support/portnodechange.h"
#include "tests/support/radi2wire.h"
#include "tests/bus/scomrig.h"
#include "tests/support/scriptedprompts.h"

namespace {

// The byte the device holds for an item's letter and address (read and write
// letters alike; 'X'/'Y' on the device's XRAM page).
int DeviceByte(SimRadi2Memory& memory, char letter, int address) {
  switch (letter) {
    case 'R':
    case 'W':
      return memory.Read('R', address);
    case 'D':
    case 'S':
      return memory.Read('D', address);
    case 'G':
    case 'P':
      return memory.Read('G', address);
    case 'X':
    case 'Y':
      return memory.Read('X', memory.XramPage() << 8 | (address & 0xFF));
    case 'C':
      return memory.Read('C', address);
    default:
      return -1;
  }
}

QString WireItems(const QList<SimRadi2Item>& items) {
  QStringList s;
  for (const SimRadi2Item& i : items)
    s.append(QStringLiteral("%1%2")
                 .arg(QChar::fromLatin1(i.Letter))
                 .arg(i.Address, 2, 16, QLatin1Char('0'))
                 .toUpper());
  return s.join(QLatin1Char(' '));
}

QByteArray Letters(const QList<QByteArray>& requests) {
  QByteArray s;
  for (const QByteArray& r : requests) s += r;
  return s;
}

}  // namespace

class TestSCom : public QObject {
  Q_OBJECT

 private slots:
  // Pseudo-terminals refuse the modem lines; those warnings are expected here.
  void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("varnik.bus.warning=false")); }
  void init() { TPortMap::Clear(); }
  void cleanup() { TPortMap::Clear(); }

  // One buffer over every memory class: the reads answer what the device
  // holds, the writes land in its memory, EEPROM addresses above 255 travel
  // with their page letters and the items keep their own letter and address.
  void readsAndWrites_data() { AddWiredLinkRows(); }
  void readsAndWrites() {
    QFETCH(TSComLink, link);
    TSComRig rig(link, 19200, TSComRig::GenerousIdleResetMs);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    SimRadi2Memory& mem = rig.Memory();
    mem.SetByte(SimRadi2Memory::Eeprom, 300, 0x61);
    mem.SetByte(SimRadi2Memory::Eeprom, 2047, 0x62);
    mem.SetByte(SimRadi2Memory::Ram, 0x40, 0x63);
    mem.SetByte(SimRadi2Memory::Sfr, 0x90, 0x64);
    mem.SetByte(SimRadi2Memory::Xram, mem.XramPage() << 8 | 0x10, 0x65);

    const QStringList items = {"R0000", "R012C",    "R07FF",    "D0040",    "G0090",    "X0010",
                               "C00EF", "W0100=A5", "W07FE=3C", "S0041=77", "Y0011=88", "P00A0=F0"};
    auto b = SComBuffer(&rig.Wnd, items);
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get()), QStringList{"DONE"});
    QList<qintptr> all;
    for (int i = 0; i < items.size(); ++i) all.append(i);
    QCOMPARE(rig.Wnd.ItemIndexes(b.get()), all);
    for (int i = 0; i < items.size(); ++i) {
      const TXChgByte* item = b->Items(i);
      QCOMPARE(item->Cmd, items[i].at(0).toLatin1());
      QCOMPARE(int(item->Addr), items[i].mid(1, 4).toInt(nullptr, 16));
      QCOMPARE(int(item->Value), DeviceByte(mem, item->Cmd, item->Addr));
    }
    QCOMPARE(b->Items(6)->Value, quint8(mem.Ident().at(0)));
    QCOMPARE(b->Items(7)->Value, quint8(0xA5));
    QCOMPARE(WireItems(rig.Sim().Radi2Items()),
             QStringLiteral("R00 T2C AFF D40 G90 X10 CEF Z00 BFE S41 Y11 PA0"));
    QCOMPARE(rig.Prot->TxState, quint8(tsFree));
  }

  // Items whose own letter is an EEPROM page letter come back decoded; an
  // address beyond the EEPROM goes out as its low byte and the item keeps it.
  void itemsAsTheWindowSeesThem_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("wire");
    QTest::addColumn<char>("letterAfter");
    QTest::addColumn<int>("addressAfter");
    QTest::addColumn<int>("eepromAddress");  // where the answer comes from
    QTest::newRow("H 5 is EEPROM 1285") << "H0005"
                                        << "H05" << 'R' << 1285 << 1285;
    QTest::newRow("K 5 is EEPROM 1029") << "K0005"
                                        << "K05" << 'R' << 1029 << 1029;
    QTest::newRow("R 2048 reads EEPROM 0") << "R0800"
                                           << "R00" << 'R' << 2048 << 0;
  }
  void itemsAsTheWindowSeesThem() {
    QFETCH(QString, item);
    QFETCH(QString, wire);
    QFETCH(char, letterAfter);
    QFETCH(int, addressAfter);
    QFETCH(int, eepromAddress);
    TSComRig rig({false, false, 0}, 19200, TSComRig::GenerousIdleResetMs);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Memory().SetByte(SimRadi2Memory::Eeprom, eepromAddress, 0x5C);
    auto b = SComBuffer(&rig.Wnd, {item});
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get(), true), (QStringList{"ITEM", "DONE"}));
    QCOMPARE(WireItems(rig.Sim().Radi2Items()), wire);
    QCOMPARE(b->Items(0)->Cmd, letterAfter);
    QCOMPARE(int(b->Items(0)->Addr), addressAfter);
    QCOMPARE(b->Items(0)->Value, quint8(0x5C));
  }

  // The device's answers that stand in for an echo or refuse the item.
  void deviceAnswers_data() {
    QTest::addColumn<TSComLink>("link");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("letters");  // the letters the device took
    for (const TSComLink& link : {TSComLink{false, false, 0}, TSComLink{true, false, 0}}) {
      const char* echo = link.Echo ? "echo" : "no echo";
      auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s, %s", name, echo) << link; };
      row("'w' for the letter of a read") << "R0010"
                                          << "wecho=0" << QStringList{"DONE"} << QByteArray("R");
      row("'w' for the address of a read") << "R0010"
                                           << "wecho=1" << QStringList{"DONE"} << QByteArray("R");
      row("'w' for the letter of a write: resync") << "W0010=5A"
                                                   << "wecho=0" << QStringList{"DONE"} << QByteArray("WW");
      row("read NAKed three times") << "R0010"
                                    << "nak:3" << QStringList{"DONE"} << QByteArray("RRRR");
      row("read NAKed six times") << "R0010"
                                  << "nak:6" << QStringList{"FAILED"} << QByteArray("RRRRRR");
      row("write echo wrong three times") << "W0010=5A"
                                          << "wrongecho=2:3" << QStringList{"DONE"} << QByteArray("WWWW");
      row("write echo wrong six times") << "W0010=5A"
                                        << "wrongecho=2:6" << QStringList{"FAILED"} << QByteArray("WWWWWW");
      row("address echo wrong: resync") << "R0010"
                                        << "wrongecho=1" << QStringList{"DONE"} << QByteArray("RR");
      row("refused with F0") << "R0010"
                             << "refuse" << QStringList{"FAILED"} << QByteArray("R");
      row("a ChipCom device") << "R0010"
                              << "other" << QStringList{"FAILED", "OTHER"} << QByteArray("R");
    }
  }
  void deviceAnswers() {
    QFETCH(TSComLink, link);
    QFETCH(QString, item);
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, letters);
    TSComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Memory().SetByte(SimRadi2Memory::Eeprom, 0x10, 0x3E);
    QVERIFY(rig.Sim().InjectFault(fault));
    auto b = SComBuffer(&rig.Wnd, {item});
    QVERIFY(rig.Run(b.get()));
    QTest::qWait(50);  // an OTHER_PROTOCOL follows the failure
    QCOMPARE(rig.Wnd.Names(b.get()), messages);
    QCOMPARE(Letters(rig.Sim().Requests()), letters);
    if (messages.first() == QLatin1String("DONE")) {
      QCOMPARE(rig.Wnd.ItemIndexes(b.get()), QList<qintptr>{0});
      QCOMPARE(int(rig.Memory().Read('R', 0x10)), item.startsWith('W') ? 0x5A : 0x3E);
      QCOMPARE(int(b->Items(0)->Value), item.startsWith('W') ? 0x5A : 0x3E);
    } else {
      QVERIFY(rig.Wnd.ItemIndexes(b.get()).isEmpty());
      if (item.startsWith('W')) QCOMPARE(rig.Memory().Read('R', 0x10), 0x3E);
      // No byte is repeated after a failure.
      const QByteArray sent = rig.Sim().ReceivedBytes();
      QTest::qWait(1300);
      QCOMPARE(rig.Sim().ReceivedBytes(), sent);
    }
    if (fault == QLatin1String("other")) QCOMPARE(rig.Prot->TxState, quint8(tsFremd));

    // The next buffer goes through.
    rig.Sim().ClearRequests();
    auto next = SComBuffer(&rig.Wnd, {"R0010"});
    QVERIFY(rig.Run(next.get()));
    QCOMPARE(rig.Wnd.Names(next.get()), QStringList{"DONE"});
    QCOMPARE(int(next->Items(0)->Value), rig.Memory().Read('R', 0x10));
  }

  // A silent device: the byte is repeated after 1000 ms and then every 400
  // ms, five times, before the buffer fails; the line stays quiet afterwards.
  void silence_data() { AddWiredLinkRows(); }
  void silence() {
    QFETCH(TSComLink, link);
    TSComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("silence:10")));
    auto b = SComBuffer(&rig.Wnd, {"D0040", "D0041"});
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get(), true), QStringList{"FAILED"});
    // The repeats run on the timer: the first after 1000 ms, then every 400
    // ms. The terminal's bytes carry the time the protocol showed them, so a
    // late delivery of its messages on a busy machine does not shorten the
    // gaps (timers fire late there, never early beyond their coarseness).
    const QList<qint64> ticks = rig.Terminal.SentTicks('D');
    QCOMPARE(ticks.size(), 6);
    QVERIFY2(ticks[1] - ticks[0] >= 800, qPrintable(QString::number(ticks[1] - ticks[0])));
    QVERIFY2(ticks[5] - ticks[1] >= 4 * 400 - 200, qPrintable(QString::number(ticks[5] - ticks[1])));
    const QByteArray sent = rig.Sim().ReceivedBytes();
    QTest::qWait(1500);
    QCOMPARE(rig.Sim().ReceivedBytes(), sent);
    QCOMPARE(rig.Wnd.Count(WM_XCHG_FAILED, b.get()), 1);
  }

  // Another master's traffic suspends the transfer; 500 ms after it stopped
  // the item starts again from its letter. The listener follows the other
  // master's acknowledged telegrams meanwhile.
  void foreignTrafficSuspends_data() { AddWiredLinkRows(); }
  void foreignTrafficSuspends() {
    QFETCH(TSComLink, link);
    // At 2400 Bd a foreign handshake every 40 ms leaves the bus no gap in
    // which an item could slip through.
    TSComRig rig(link, 2400);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TAppMessages app;
    rig.Memory().SetByte(SimRadi2Memory::Eeprom, 0x40, 0x4B);
    rig.Sim().SetForeignTraffic(40, 'D', 0x30);
    QTest::qWait(150);
    auto b = SComBuffer(&rig.Wnd, {"R0040"});
    b->SetRange(0, 0);
    QVERIFY(b->Schedule(0));
    QVERIFY(rig.Prot->Send(b.get()));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Prot->TxState, quint8(tsFremd), 5000);
    QTest::qWait(700);
    rig.Sim().SetForeignTraffic(0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.Wnd.Finished(b.get()), 5000);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(rig.Wnd.Names(b.get()), QStringList{"DONE"});
    QCOMPARE(b->Items(0)->Value, quint8(0x4B));
    QVERIFY(app.ForeignAck > 0);
    // The letter that got the item through went out after 500 ms of quiet.
    const QList<qint64> letters = rig.Terminal.SentTicks('R');
    QVERIFY(!letters.isEmpty());
    qint64 lastForeign = 0;
    for (const TShownByte& s : rig.Terminal.Bytes)
      if (!s.Sent && s.Tick < letters.last()) lastForeign = s.Tick;
    QVERIFY2(letters.last() - lastForeign >= 400, qPrintable(QString::number(letters.last() - lastForeign)));
  }

  // Traffic that never pauses and a device that sends garbage end the item in
  // one failure, not in waiting for ever; the protocol then stays silent.
  void endlessTrafficFails_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("foreign traffic that never pauses") << "traffic";
    QTest::newRow("garbage") << "garbage";
  }
  void endlessTrafficFails() {
    QFETCH(QString, kind);
    TSComRig rig({false, false, 0}, 2400);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    if (kind == QLatin1String("traffic"))
      rig.Sim().SetForeignTraffic(40, 'S', 0x31);
    else
      QVERIFY(rig.Sim().InjectFault(QStringLiteral("garbage=20")));
    auto b = SComBuffer(&rig.Wnd, {"D0040"});
    QVERIFY(rig.Run(b.get(), 15000));
    QCOMPARE(rig.Wnd.Names(b.get(), true), QStringList{"FAILED"});
    const int sent = rig.Terminal.Count(true);
    QTest::qWait(1200);
    QCOMPARE(rig.Terminal.Count(true), sent);
    QCOMPARE(rig.Wnd.Count(WM_XCHG_FAILED, b.get()), 1);

    rig.Sim().SetForeignTraffic(0);
    rig.Sim().ClearFaults();
    QTest::qWait(400);
    auto next = SComBuffer(&rig.Wnd, {"D0040"});
    QVERIFY(rig.Run(next.get()));
    QCOMPARE(rig.Wnd.Names(next.get()), QStringList{"DONE"});
  }

  // Bytes other than '?' while resynchronising: after five the device counts
  // as lost and its window is told. The '#' is then repeated on the reply
  // time-out: the buffer fails unless the device answers '?' after all, and
  // no '#' follows the failure.
  void syncFails_data() {
    QTest::addColumn<bool>("deviceBack");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("device gone") << false << QStringList{"FAILED"};
    QTest::newRow("device back") << true << QStringList{"DONE"};
  }
  void syncFails() {
    QFETCH(bool, deviceBack);
    QFETCH(QStringList, messages);
    TSComRig rig({false, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("wrongecho=1")));
    auto b = SComBuffer(&rig.Wnd, {"R0010"});
    b->SetRange(0, 0);
    QVERIFY(b->Schedule(0));
    QVERIFY(rig.Prot->Send(b.get()));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Prot->TxState, quint8(tsSync), 5000);
    rig.Sim().SetDevicePresent(deviceBack);
    rig.Sim().InjectLineBytes(QByteArray(5, 'x'));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Wnd.Count(WM_SCOM_SYNC_FAILED), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.Wnd.Finished(b.get()), 6000);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(rig.Wnd.Names(b.get()), messages);
    QCOMPARE(rig.Wnd.Count(WM_SCOM_SYNC_FAILED), 1);
    const QByteArray sent = rig.Sim().ReceivedBytes();
    QCOMPARE(sent.count('#'), deviceBack ? 1 : 5);
    QTest::qWait(1200);
    QCOMPARE(rig.Sim().ReceivedBytes(), sent);
    rig.Sim().SetDevicePresent(true);
  }

  // A port that vanishes fails the buffer and closes the protocol; it opens
  // again once the device is back.
  void vanishedPort() {
    TSComRig rig({true, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("disconnect")));
    auto b = SComBuffer(&rig.Wnd, {"R0000"});
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get()), QStringList{"FAILED"});
    QTRY_VERIFY_WITH_TIMEOUT(!rig.Prot->IsOpen(), 5000);
    QCOMPARE(rig.Prot->GetStatusText(), QStringLiteral("SCom - Offline"));

    QVERIFY(rig.Sim().Reopen(&error));
    InvalidatePortPresence();
    QVERIFY(rig.Prot->Open());
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get()), QStringList{"DONE"});
    QCOMPARE(b->Items(0)->Value, quint8(0x12));
  }

  // The open port is watched by its own node, byte by byte, never by
  // reading the system's list of ports: a name that is gone or leads to
  // another node drops the port before the letter goes out; the same node
  // linked anew keeps it.
  void portNodeChanges_data() {
    QTest::addColumn<TSComLink>("link");
    QTest::addColumn<TNodeChange>("change");
    QTest::addColumn<bool>("kept");
    const TSComLink wired{false, false, 0};
    const TSComLink wireless{false, true, 2};
    QTest::newRow("wired, renamed") << wired << TNodeChange::Renamed << false;
    QTest::newRow("wired, another node under the name") << wired << TNodeChange::Replaced << false;
    QTest::newRow("wired, linked anew") << wired << TNodeChange::Relinked << true;
    QTest::newRow("wireless, another node under the name") << wireless << TNodeChange::Replaced << false;
  }
  void portNodeChanges() {
    QFETCH(TSComLink, link);
    QFETCH(TNodeChange, change);
    QFETCH(bool, kept);
    TSComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TPortNodeWatch& watch = link.Wireless ? rig.Prot->BTPort->NodeWatch : rig.Prot->ComPort->NodeWatch;
    watch.IntervalMs = 0;  // every byte looks
    const int listReads = SerialPortListReads();
    auto b = SComBuffer(&rig.Wnd, {"R0000", "R0001", "R0002"});
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get()), QStringList{"DONE"});

    TSparePty spare;
    QVERIFY(ChangePortNode(link.Wireless ? rig.Sim().AdapterLink() : rig.Sim().DeviceLink(), change, spare));
    QTRY_VERIFY_WITH_TIMEOUT(rig.Sim().Radi2LineQuiet(), 5000);
    rig.Sim().ClearRequests();
    TLogCapture log;
    const bool sent = rig.Run(b.get());
    if (kept) {
      QVERIFY(sent);
      QCOMPARE(rig.Wnd.Names(b.get()), QStringList{"DONE"});
      QCOMPARE(rig.Sim().RequestCount(), 3);
    } else {
      // The wireless poll may notice first: then the protocol is closed and
      // takes nothing more.
      QVERIFY(!sent || rig.Wnd.Names(b.get()) == QStringList{"FAILED"});
      QTRY_VERIFY_WITH_TIMEOUT(!rig.Prot->IsOpen(), 5000);
      QVERIFY(log.Contains(QStringLiteral("Port COM%1 has gone").arg(link.Wireless ? SComAdapterPort : SComWiredPort)));
      QTest::qWait(50);
      QCOMPARE(rig.Sim().RequestCount(), 0);
    }
    QCOMPARE(SerialPortListReads(), listReads);
  }

  // A window that cancels its buffer in transfer and frees it without the
  // protocol at hand leaves the protocol nothing to hold on to: the next
  // buffer goes out, the port vanishing under it fails that one alone, an
  // open while the device is away fails with its message, and the line
  // works again once the device is back.
  void cancelledBufferFreedThenPortVanishes() {
    TSComRig rig({false, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("silence")));
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("disconnect")));
    auto cancelled = SComBuffer(&rig.Wnd, {"R0000"});
    cancelled->SetRange(0, 0);
    QVERIFY(cancelled->Schedule(0));
    QVERIFY(rig.Prot->Send(cancelled.get()));
    QTRY_VERIFY_WITH_TIMEOUT(rig.Prot->TxState == tsCmd && rig.Terminal.Count(true) == 1, 5000);
    QVERIFY(cancelled->Cancel());
    cancelled.reset();
    QVERIFY2(!rig.Prot->actService, "the freed buffer is still current");

    // The silent device back in idle, the next buffer's letter unplugs it.
    QTRY_VERIFY_WITH_TIMEOUT(rig.Sim().Radi2LineQuiet(), 5000);
    QVERIFY(rig.Wnd.Messages.isEmpty());
    auto next = SComBuffer(&rig.Wnd, {"R0000"});
    QVERIFY(rig.Run(next.get()));
    QCOMPARE(rig.Wnd.Names(next.get()), QStringList{"FAILED"});
    QTRY_VERIFY_WITH_TIMEOUT(!rig.Prot->IsOpen(), 5000);
    QCOMPARE(rig.Prot->actService, nullptr);

    {
      ScriptedPrompts prompts;
      prompts.ExpectMessage(QStringLiteral("Can not open Com-%1").arg(SComWiredPort));
      InvalidatePortPresence();
      QVERIFY(!rig.Prot->Open());
      QVERIFY(prompts.AllAnswered());
      QCOMPARE(rig.Prot->actService, nullptr);
    }

    QVERIFY(rig.Sim().Reopen(&error));
    InvalidatePortPresence();
    QVERIFY(rig.Prot->Open());
    QVERIFY(rig.Run(next.get()));
    QCOMPARE(rig.Wnd.Names(next.get()), QStringList{"DONE"});
    QCOMPARE(next->Items(0)->Value, quint8(0x12));
  }

  // Windows take their buffers back in every way: a buffer cancelled inside
  // its item message gets no further item; one removed or freed in transfer
  // leaves the protocol to the next buffer.
  void windowsTakeBuffersBack_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("cancelled in its item message") << "cancel";
    QTest::newRow("removed in its item message") << "remove";
    QTest::newRow("freed in its item message") << "free";
  }
  void windowsTakeBuffersBack() {
    QFETCH(QString, how);
    TSComRig rig({false, false, 0}, 2400);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    auto b = SComBuffer(&rig.Wnd, {"R0000", "R0001", "R0002", "R0003", "R0004", "R0005"});
    TXChgBytes* watched = b.get();
    rig.Wnd.OnMessage = [&](TWinMessage& m) {
      if (m.Msg != WM_XCHG_ITEM_DONE || m.WParam != 1 || !b) return;
      if (how == QLatin1String("cancel")) b->Cancel();
      if (how == QLatin1String("remove")) rig.Prot->RemoveService(b.get());
      if (how == QLatin1String("free")) b.reset();
    };
    b->SetRange(0, 0);
    QVERIFY(b->Schedule(0));
    QVERIFY(rig.Prot->Send(b.get()));
    if (how == QLatin1String("cancel")) {
      QTRY_VERIFY_WITH_TIMEOUT(rig.Wnd.Finished(watched), 5000);
      QCoreApplication::sendPostedEvents();
      QCOMPARE(rig.Wnd.ItemIndexes(watched), (QList<qintptr>{0, 1, 2}));
      QCOMPARE(rig.Wnd.Names(watched), QStringList{"DONE"});
    } else {
      QTRY_VERIFY_WITH_TIMEOUT(rig.Prot->actService == nullptr, 5000);
      QTest::qWait(300);
      QVERIFY(!rig.Wnd.Finished(watched));
    }
    rig.Wnd.OnMessage = nullptr;
    auto next = SComBuffer(&rig.Wnd, {"R0001"});
    QVERIFY(rig.Run(next.get()));
    QCOMPARE(rig.Wnd.Names(next.get()), QStringList{"DONE"});
    QCOMPARE(next->Items(0)->Value, quint8(0x34));
    rig.Prot->RemoveService(b.get());
  }

  // A buffer taken out in the middle of an item on a slow device: the next
  // buffer starts only when the line is quiet, so the device never gets a
  // byte while it answers. A read is taken to its end (the device is left in
  // no item); a write is left to the device's own time-out, unwritten.
  void removedMidItem_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("abandoned");
    QTest::newRow("read, letter sent") << "R0002" << int(tsCmd) << QStringList();
    QTest::newRow("read, address sent") << "R0002" << int(tsAdr) << QStringList();
    QTest::newRow("read, value asked") << "R0002" << int(tsDat) << QStringList();
    QTest::newRow("read, value echoed") << "R0002" << int(tsAck) << QStringList();
    QTest::newRow("write, address sent") << "W0002=55" << int(tsAdr) << QStringList{"W2"};
  }
  void removedMidItem() {
    QFETCH(QString, item);
    QFETCH(int, state);
    QFETCH(QStringList, abandoned);
    TSComRig rig({false, false, 0}, 19200, 0, /*turnaroundMs=*/40);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    const int before = rig.Memory().Byte(SimRadi2Memory::Eeprom, 2);
    auto b = SComBuffer(&rig.Wnd, {item});
    auto next = SComBuffer(&rig.Wnd, {"R0001"});
    b->SetRange(0, 0);
    QVERIFY(b->Schedule(0));
    QVERIFY(rig.Prot->Send(b.get()));
    QVERIFY(QTest::qWaitFor([&] { return rig.Prot->actService == b.get() && rig.Prot->TxState == state; }, 20000));
    rig.Prot->RemoveService(b.get());
    QCOMPARE(b->State, xsIdle);
    QVERIFY(rig.Run(next.get()));
    QCOMPARE(rig.Wnd.Names(next.get()), QStringList{"DONE"});
    QCOMPARE(next->Items(0)->Value, quint8(0x34));
    QVERIFY(!rig.Wnd.Finished(b.get()));
    QCOMPARE(rig.Memory().Byte(SimRadi2Memory::Eeprom, 2), before);
    const SimRadi2Trouble trouble = rig.Sim().Radi2Trouble();
    QVERIFY2(trouble.WhileAnswering.isEmpty() && trouble.Naks.isEmpty(), qPrintable(Radi2TroubleText(trouble)));
    QStringList left;
    for (const SimRadi2Item& it : trouble.Abandoned) left << QStringLiteral("%1%2").arg(QChar(it.Memory)).arg(it.FullAddress);
    QCOMPARE(left, abandoned);
  }

  // Buffers without owner are finished without a byte; an item index outside
  // the buffer is reported and the buffer fails instead of blocking the queue.
  void unsendableBuffers() {
    TSComRig rig({false, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    auto orphan = SComBuffer(nullptr, {"R0000"});
    orphan->Wnd = &rig.Wnd;
    QVERIFY(rig.Run(orphan.get()));
    QCOMPARE(rig.Wnd.Names(orphan.get(), true), QStringList{"DONE"});
    QCOMPARE(rig.Sim().ReceivedBytes(), QByteArray());

    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("Telegramm error"));
    auto b = SComBuffer(&rig.Wnd, {"R0000", "R0001"});
    b->SetRange(5, 0);  // the range begins behind the items
    QVERIFY(b->Schedule(0));
    QVERIFY(rig.Prot->Send(b.get()));
    QTRY_VERIFY_WITH_TIMEOUT(rig.Wnd.Finished(b.get()), 5000);
    QCOMPARE(rig.Wnd.Names(b.get(), true), QStringList{"FAILED"});
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(rig.Sim().ReceivedBytes(), QByteArray());
  }

  void texts() {
    TSComRig rig({false, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QCOMPARE(rig.Prot->GetStatusText(), QStringLiteral("SCom (Com11 19200Baud)"));
    QCOMPARE(rig.Prot->GetPortName(), QStringLiteral("COM11"));
    rig.Prot->TimeOutStart(3, '#');
    QCOMPARE(rig.Prot->GetTimerText(), QStringLiteral("eingeplant: Action=3 Char=#"));
    rig.Prot->ActionTimer->stop();
    QCOMPARE(rig.Prot->GetTimerText(), QStringLiteral("keine Einplanung !"));
    QVERIFY(rig.Prot->Close());
    QCOMPARE(rig.Prot->GetPortName(), QString());
  }
};

QTEST_MAIN(TestSCom)
#include "tst_scom.moc"
