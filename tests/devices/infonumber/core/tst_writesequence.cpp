// The protected write of the info-number windows against the simulated VTK 570 over the real ChipCom
// protocol: mode query, programming mode on, the list writes on the jobs' buffers, the block's checksum and
// check value, the copy service and programming mode off; the access road for too low a level; and the
// abort rows, each ending with its message, programming mode off, no job pending and the block unconfirmed.
#include "tests/devices/infonumber/writerig.h"

class TestWriteSequence : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TLangTexts::Instance().SetLanguage(LangEnglish); }

  // A changed HW value at level 40: mode, on, the write, 0x8004 polled while busy, the check value into 3175,
  // 0x8006 on block 1, off. The device holds the value, a matching cell and is out of programming mode.
  void writeConfirmsTheBlock_data() {
    QTest::addColumn<bool>("alreadyOn");
    QTest::addRow("programming mode off") << false;
    QTest::addRow("already in programming mode") << true;
  }
  void writeConfirmsTheBlock() {
    QFETCH(bool, alreadyOn);
    TWriteRig r(40);
    QVERIFY(r.Started);
    r.Rig.Sim()->SetProgrammingMode(alreadyOn);
    r.Change(3176, 3);
    QSignalSpy finished(r.Sequence.get(), &TWriteSequence::Finished);
    QVERIFY(r.Sequence->Start(infojob::HW));
    QVERIFY(r.Core->PendingWrite(infojob::HW));
    QVERIFY(finished.wait(WaitMs) || finished.size() == 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(r.Ended, (QList<std::pair<int, bool>>{{infojob::HW, true}}));
    QVERIFY(r.View.Messages.isEmpty());
    QCOMPARE(r.Rig.Sim()->InfoValue(3176), quint16(3));
    QVERIFY(!r.Rig.Sim()->ProgrammingMode());
    const QList<SimCheckCellWrite> cells = r.Rig.Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.first().Number, quint16(3175));
    QVERIFY(cells.first().Matches);
    QVERIFY(r.Idle());

    // The order on the line.
    QList<QByteArray> control;
    for (const QByteArray& t : r.Requests()) {
      const quint8 s = CComService(t);
      if (s == K2_0_PROG_MODE || s == K2_1_GET_MODE || s == K8_SERVICE || s == K6_WRITE + 1) control << t;
    }
    const QByteArray on = Crc(QByteArray::fromHex("0310FF"));
    QCOMPARE(control.first(), CComGetMode());
    // The identity chain ran before anything of the write.
    const QList<QByteArray> all = r.Requests();
    QCOMPARE(all.first(), Crc(QByteArray::fromHex("06520C5E0C5F")));
    QVERIFY(all.indexOf(Crc(QByteArray::fromHex("06520EF40C68"))) < all.indexOf(CComGetMode()));
    QCOMPARE(control.contains(on), !alreadyOn);
    QCOMPARE(control.count(Crc(QByteArray::fromHex("031000"))), 1);
    QCOMPARE(control.last(), Crc(QByteArray::fromHex("031000")));
    QCOMPARE(control.count(CComBlockService(CComBlockChecksum, 1, true)), 2);  // busy twice
    QVERIFY(control.contains(CComBlockService(CComBlockCopy, 1, false)));
    const TCComInfoValue cell{3175, cells.first().Value};
    const int cellAt = int(control.indexOf(CComWrite({&cell, 1})));
    QVERIFY(cellAt > control.indexOf(CComBlockService(CComBlockChecksum, 1, false)));
    QVERIFY(cellAt < control.indexOf(CComBlockService(CComBlockCopy, 1, false)));
  }

  // A parameter write against a device busy three times on the checksum, in the short status form (busy
  // [02][01], the copy done [02][00]) and in the long one: confirmed, the check cell right, the copy run,
  // programming mode off, no message.
  void busyAnswersInEitherForm_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("gen");
    QTest::addColumn<bool>("shortStatus");
    const int vtk = int(TInfoModel::VTK570), hld = int(TInfoModel::HLD500);
    QTest::addRow("VTK 570, short form") << vtk << 2 << true;
    QTest::addRow("VTK 570, long form") << vtk << 2 << false;
    QTest::addRow("HLD 500 generation 3, short form") << hld << 3 << true;
    QTest::addRow("HLD 500 generation 3, long form") << hld << 3 << false;
  }
  void busyAnswersInEitherForm() {
    QFETCH(int, model);
    QFETCH(int, gen);
    QFETCH(bool, shortStatus);
    TWriteRig r(100, WriteSequenceSpec(TInfoModel(model), gen), TInfoModel(model), gen, shortStatus);
    QVERIFY(r.Started);
    // The first parameter the device takes at level 10 (neither the PIN nor the check cell).
    quint16 number = 0;
    for (const TXChgListItem& e : *r.Lists.ParameterList.IdList) {
      const quint16 n = quint16(e.InfoNr);
      if (r.Rig.Sim()->WriteLevel(n) == 10 && n != 3153 && n != 3154) {
        number = n;
        break;
      }
    }
    QVERIFY(number != 0);
    const quint16 value = quint16(r.Rig.Sim()->InfoValue(number) + 1);
    QVERIFY(r.Change(r.Lists.ParameterList, number, value));
    r.Rig.Sim()->SetBlockBusyPolls(0);
    QVERIFY(r.Rig.Sim()->InjectFault(u"blockbusy:3"_s));
    QSignalSpy finished(r.Sequence.get(), &TWriteSequence::Finished);
    QVERIFY(r.Sequence->Start(infojob::Parameters));
    QVERIFY(finished.wait(WaitMs) || finished.size() == 1);
    QVERIFY2(r.View.Messages.isEmpty(), qPrintable(r.View.Messages.join(u'|')));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(r.Ended, (QList<std::pair<int, bool>>{{infojob::Parameters, true}}));
    QCOMPARE(r.Rig.Sim()->InfoValue(number), value);
    const QList<SimCheckCellWrite> cells = r.Rig.Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.first().Number, quint16(3153));
    QVERIFY(cells.first().Matches);
    QVERIFY(!r.Rig.Sim()->ProgrammingMode());
    QVERIFY(r.Idle());
    // Three polls after the start, each answered busy; the copy after the cell.
    const QList<QByteArray> all = r.Requests();
    QCOMPARE(all.count(CComBlockService(CComBlockChecksum, 3, true)), 3);
    QCOMPARE(all.count(CComBlockService(CComBlockChecksum, 3, false)), 1);
    QCOMPARE(all.count(CComBlockService(CComBlockCopy, 3, false)), 1);
    QCOMPARE(all.count(Crc(QByteArray::fromHex("031000"))), 1);
  }

  // Another device: the gate ends the write before the mode query; nothing is switched on.
  void otherDeviceWritesNothing() {
    TWriteRig r(40);
    QVERIFY(r.Started);
    r.Core->VariantIdentity = QByteArray::fromHex("0000023A000300000001" "0002");
    r.Change(3176, 3);
    QSignalSpy finished(r.Sequence.get(), &TWriteSequence::Finished);
    QVERIFY(r.Sequence->Start(infojob::HW));
    QVERIFY(finished.wait(WaitMs) || finished.size() == 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(r.View.Messages, QStringList{u"Different device! Scan,please"_s});
    QCOMPARE(r.Ended, (QList<std::pair<int, bool>>{{infojob::HW, false}}));
    QVERIFY(!r.Requests().contains(CComGetMode()));
    QCOMPARE(r.Rig.Sim()->InfoValue(3176), quint16(2));
    QVERIFY(r.Idle());
  }

  // A device that reports its checksum with two bytes gets the 16-bit check value, where the confirmation
  // takes the width from the reply; one that always counts one byte gets the 8-bit one of byte 2.
  void checkValueWidth_data() {
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("oneByte");
    QTest::addColumn<bool>("matches");
    QTest::addRow("two bytes by length") << true << false << true;
    QTest::addRow("one byte") << false << false << true;
    QTest::addRow("two bytes, one counted") << true << true << false;
  }
  void checkValueWidth() {
    QFETCH(bool, wide);
    QFETCH(bool, oneByte);
    QFETCH(bool, matches);
    TWriteSequenceSpec spec = WriteSequenceSpec(TInfoModel::VTK570);
    spec.OneByteCrc = oneByte;
    TWriteRig r(40, spec);
    QVERIFY(r.Started);
    r.Rig.Sim()->SetWideBlockCrc(wide);
    r.Change(3176, 3);
    QSignalSpy finished(r.Sequence.get(), &TWriteSequence::Finished);
    QVERIFY(r.Sequence->Start(infojob::HW));
    QVERIFY(finished.wait(WaitMs) || finished.size() == 1);
    const QList<SimCheckCellWrite> cells = r.Rig.Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.first().Matches, matches);
    const quint16 crc = r.Rig.Sim()->BlockChecksumOf(1);
    const quint16 expected = wide && !oneByte ? quint16(0xFFFF - crc)
                             : wide           ? quint16(0xFF - (crc >> 8))
                                              : quint16(0xFF - (crc & 0xFF));
    QCOMPARE(cells.first().Value, expected);
    QVERIFY(!r.Rig.Sim()->ProgrammingMode());
  }

  // Too low a level: nothing is switched on and the job waits for the highest level on the access road.
  void lowLevelGoesToTheAccessRoad() {
    TWriteRig r(10);
    QVERIFY(r.Started);
    r.Change(3176, 3);
    QVERIFY(r.Sequence->Start(infojob::HW));
    QTRY_VERIFY_WITH_TIMEOUT(r.Core->State(infojob::HW) == TInfoJobState::WaitingAccess, WaitMs);
    QCOMPARE(r.Core->WaitingLevel(infojob::HW), 40);
    QCOMPARE(r.Access.Requesters, QList<QObject*>{r.Core.get()});
    QVERIFY(!r.Requests().contains(Crc(QByteArray::fromHex("0310FF"))));
    QCOMPARE(r.Rig.Sim()->InfoValue(3176), quint16(2));
    QVERIFY(!r.Sequence->Active());
  }

  // Every abort after programming mode went on: the message, off sent once, no job pending, the block
  // unconfirmed, the device out of programming mode; a following read sends no access telegram.
  void abortRows_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("status");  // 0..255: every block service answers this state; -1: the device's own
    // The HW write telegram of 3176 := 3: [06][61][0C][68][00][03].
    QTest::addRow("write refused") << u"nak@06610c68"_s << QStringList{u"Error Infonumber: 3176"_s} << -1;
    QTest::addRow("silence mid-write") << u"silence:10@06610c68"_s
                                       << QStringList{u"Error during data transfer!"_s} << -1;
    QTest::addRow("checksum refused") << u"nak@0684800401"_s << QStringList{u"Error during data transfer!"_s} << -1;
    // Each answer one byte short: the two busy ones are still busy, the done one has lost its CRC.
    QTest::addRow("checksum done without CRC") << u"short:3@0684800401"_s
                                               << QStringList{u"Invalid Slaveanswer on Request 06 84 80 04 01 00"_s} << -1;
    QTest::addRow("checksum state 2") << QString()
                                      << QStringList{u"Invalid Slaveanswer on Request 06 84 80 04 01 00"_s} << 2;
    QTest::addRow("cell refused") << u"nak@06610c67"_s << QStringList{u"Error Infonumber: 3175"_s} << -1;
    QTest::addRow("off silent") << u"silence:10@031000"_s << QStringList{u"Programming-Mode OFF Error!"_s} << -1;
  }
  void abortRows() {
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QFETCH(int, status);
    TWriteRig r(40);
    QVERIFY(r.Started);
    r.Change(3176, 3);
    if (!fault.isEmpty()) QVERIFY(r.Rig.Sim()->InjectFault(fault));
    r.Rig.Sim()->SetBlockServiceStatus(status);
    QSignalSpy finished(r.Sequence.get(), &TWriteSequence::Finished);
    QVERIFY(r.Sequence->Start(infojob::HW));
    QVERIFY(finished.wait(WaitMs) || finished.size() == 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QTRY_COMPARE_WITH_TIMEOUT(r.View.Messages, messages, WaitMs);
    QCOMPARE(r.Ended, (QList<std::pair<int, bool>>{{infojob::HW, false}}));
    QVERIFY(r.Idle());
    QVERIFY(r.Rig.Sim()->CheckCellWrites().isEmpty() || fault.contains(u"031000"_s));
    const QByteArray off = Crc(QByteArray::fromHex("031000"));
    QTRY_VERIFY_WITH_TIMEOUT(r.Requests().count(off) >= 1, WaitMs);
    if (!fault.contains(u"031000"_s)) {
      QTRY_VERIFY_WITH_TIMEOUT(!r.Rig.Sim()->ProgrammingMode(), WaitMs);
      QCOMPARE(r.Requests().count(off), 1);
    }
    // A read afterwards sends no access telegram.
    const qsizetype before = r.Requests().size();
    QVERIFY(r.Core->StartListRead(infojob::Parameters, 10, false));
    QTRY_VERIFY_WITH_TIMEOUT(r.Ended.size() == 2, WaitMs);
    for (const QByteArray& t : r.Requests().mid(before)) {
      QVERIFY(CComService(t) != K2_0_PROG_MODE);
      QVERIFY(CComService(t) != K2_1_GET_MODE);
    }
  }
};

QTEST_MAIN(TestWriteSequence)
#include "tst_writesequence.moc"
