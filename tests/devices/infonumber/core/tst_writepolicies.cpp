// The policies around the protected write against the simulated VTK 570 over the real ChipCom protocol: the
// Com-Access check and its question, the pause after programming mode on, the refusal policy of the checksum
// service, two pending writes sharing one gate, the busy deadline, and the replies to access requests that
// other jobs leave in the access buffer.
#include "tests/devices/infonumber/writerig.h"

class TestWritePolicies : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TLangTexts::Instance().SetLanguage(LangEnglish); }

  // The Com-Access byte: who may go on without a question, and the texts shown.
  void comAccessRules_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<bool>("netMode");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("text");
    QTest::addRow("free") << 0x00 << false << false << u"COM-Access is possible"_s;
    QTest::addRow("optical PC, serial") << 0x81 << false << false << u"Write-Access activated from PC-Opto!"_s;
    QTest::addRow("optical PC, network") << 0x81 << true << true << u"Write-Access activated from PC-Opto!"_s;
    QTest::addRow("network PC, serial") << 0x82 << false << true << u"Write-Access activated from PC-Web!"_s;
    QTest::addRow("network PC, network") << 0x82 << true << false << u"Write-Access activated from PC-Web!"_s;
    QTest::addRow("operator unit") << 0x83 << false << true << u"Write-Access activated from DPN!"_s;
    QTest::addRow("manual operation")
        << 0x53 << false << true
        << u"Device in manual operation mode from DPN!\r\nPlease deactivate manual operation mode."_s;
    QTest::addRow("requested by the bus module") << 0x24 << false << true << u"Access was requested from Busmodul!"_s;
    QTest::addRow("internal") << 0xD1 << false << true << u"Internal-Access activated from PC-Opto!"_s;
    QTest::addRow("unknown both") << 0x97 << false << true << u"Unknown status: 9from unknown client: 7!"_s;
  }
  void comAccessRules() {
    QFETCH(int, byte);
    QFETCH(bool, netMode);
    QFETCH(bool, asks);
    QFETCH(QString, text);
    QCOMPARE(ComAccessVerdict(quint8(byte), netMode) == TComAccessVerdict::Ask, asks);
    QCOMPARE(AccessStatusText(quint8(byte)), text);
    // The plain form: the same words without the "!" and the hint line.
    QCOMPARE(AccessStatusText(quint8(byte), TAccessTextForm::Plain),
             byte == 0 ? text : text.section(QLatin1Char('!'), 0, 0));
  }

  // Com-Access held by another client: OK goes on with the write; Cancel shows the holder and ends the job
  // before anything of the write (no mode query, nothing switched on).
  void comAccessQuestion_data() {
    QTest::addColumn<int>("answer");
    QTest::addRow("OK") << int(PbOk);
    QTest::addRow("Cancel") << int(PbCancel);
  }
  void comAccessQuestion() {
    QFETCH(int, answer);
    TWriteRig r(40);
    QVERIFY(r.Started);
    r.Core->ComAccess = 0x83;
    r.Rig.Prompts.ExpectMessage(u"COM-Access belegt! Trotzdem weitermachen?"_s, answer);
    r.Change(3176, 3);
    QSignalSpy finished(r.Sequence.get(), &TWriteSequence::Finished);
    QVERIFY(r.Sequence->Start(infojob::HW));
    QVERIFY(finished.wait(WaitMs) || finished.size() == 1);
    QVERIFY(r.Rig.Prompts.AllAnswered());
    const bool ok = answer == PbOk;
    QCOMPARE(finished.first().first().toBool(), ok);
    QCOMPARE(r.Requests().contains(CComGetMode()), ok);
    QCOMPARE(r.Rig.Sim()->InfoValue(3176), quint16(ok ? 3 : 2));
    QCOMPARE(r.View.Messages, ok ? QStringList() : QStringList{u"Write-Access activated from DPN!"_s});
    QCOMPARE(r.Ended, (QList<std::pair<int, bool>>{{infojob::HW, ok}}));
    QVERIFY(r.Idle());
  }

  // HLD 500 from generation 3 waits 500 ms after programming mode on before the first write; an HLD 500
  // below generation 3 and a VTK 570 do not.
  void pauseAfterProgrammingModeOn_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("gen");
    QTest::addColumn<int>("pause");
    QTest::addRow("VTK 570") << int(TInfoModel::VTK570) << 3 << 0;
    QTest::addRow("HLD 500 generation 2") << int(TInfoModel::HLD500) << 2 << 0;
    QTest::addRow("HLD 500 generation 3") << int(TInfoModel::HLD500) << 3 << 500;
    QTest::addRow("HLD 500 generation 4") << int(TInfoModel::HLD500) << 4 << 500;
  }
  void pauseAfterProgrammingModeOn() {
    QFETCH(int, model);
    QFETCH(int, gen);
    QFETCH(int, pause);
    QCOMPARE(WriteSequenceSpec(TInfoModel(model), gen).AckPauseMs, pause);
    if (TInfoModel(model) != TInfoModel::VTK570) return;
    // On the line (VTK 570 with the pause of the later HLD 500): the first write is due pause + 10 ms after
    // the acknowledgement; a device already on starts at once.
    TWriteSequenceSpec spec = WriteSequenceSpec(TInfoModel::VTK570);
    spec.AckPauseMs = 500;
    for (bool alreadyOn : {false, true}) {
      TWriteRig r(40, spec);
      QVERIFY(r.Started);
      r.Rig.Sim()->SetProgrammingMode(alreadyOn);
      r.Change(3176, 3);
      QSignalSpy finished(r.Sequence.get(), &TWriteSequence::Finished);
      QVERIFY(r.Sequence->Start(infojob::HW));
      QVERIFY(finished.wait(WaitMs) || finished.size() == 1);
      QCOMPARE(finished.first().first().toBool(), true);
      const int hw = r.Core->Config().RoleIndex(QLatin1String(inforole::HW));
      int due = -1;
      for (const TInfoStartRecord& s : r.Core->StartLog())
        if (s.Role == hw && CComService(s.Telegram) == K6_WRITE + 1 && due < 0) due = s.DelayMs;
      QCOMPARE(due, alreadyOn ? 10 : 510);
    }
  }

  // The HLD 500's refusal policy on the checksum service: four refusals in a row are tried again, the fifth
  // gives up with the transfer error and programming mode off.
  void checksumRefusals_data() {
    QTest::addColumn<int>("refusals");
    QTest::addColumn<bool>("ok");
    QTest::addRow("refused 4 times") << 4 << true;
    QTest::addRow("refused 5 times") << 5 << false;
  }
  void checksumRefusals() {
    QFETCH(int, refusals);
    QFETCH(bool, ok);
    TWriteSequenceSpec spec = WriteSequenceSpec(TInfoModel::VTK570);
    spec.RefusalRetries = WriteSequenceSpec(TInfoModel::HLD500).RefusalRetries;
    TWriteRig r(40, spec);
    QVERIFY(r.Started);
    r.Change(3176, 3);
    QVERIFY(r.Rig.Sim()->InjectFault(u"nak:%1@0684800401"_s.arg(refusals)));
    QSignalSpy finished(r.Sequence.get(), &TWriteSequence::Finished);
    QVERIFY(r.Sequence->Start(infojob::HW));
    QVERIFY(finished.wait(WaitMs) || finished.size() == 1);
    QCOMPARE(finished.first().first().toBool(), ok);
    QCOMPARE(r.View.Messages, ok ? QStringList() : QStringList{u"Error during data transfer!"_s});
    QCOMPARE(r.Requests().count(CComBlockService(CComBlockChecksum, 1, false)), refusals + (ok ? 1 : 0));
    QCOMPARE(r.Rig.Sim()->CheckCellWrites().size(), ok ? 1 : 0);
    QTRY_VERIFY_WITH_TIMEOUT(!r.Rig.Sim()->ProgrammingMode(), WaitMs);
  }

  // The parameters and the HW pending together: one identity gate, one mode query, one programming mode on;
  // the parameter write is due 10 ms after the acknowledgement, the HW write 20 ms.
  void twoPendingWritesShareTheGate() {
    TWriteRig r(40);
    QVERIFY(r.Started);
    r.Change(3176, 3);
    for (TXChgListItem& e : *r.Lists.ParameterList.IdList)
      if (e.InfoNr == 519) {
        e.WriteValue = 25;
        e.Changed = true;
      }
    QSignalSpy finished(r.Sequence.get(), &TWriteSequence::Finished);
    QVERIFY(r.Sequence->Start(infojob::Parameters));
    QVERIFY(r.Sequence->Start(infojob::HW));
    QVERIFY(finished.wait(WaitMs) || finished.size() == 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(finished.size(), 1);
    const QList<QByteArray> all = r.Requests();
    QCOMPARE(all.count(CComGetMode()), 1);
    QCOMPARE(all.count(Crc(QByteArray::fromHex("0310FF"))), 1);
    QCOMPARE(all.count(Crc(QByteArray::fromHex("06520C5E0C5F"))), 1);
    const int para = r.Core->Config().RoleIndex(QLatin1String(inforole::Parameter));
    const int hw = r.Core->Config().RoleIndex(QLatin1String(inforole::HW));
    QHash<int, int> due;
    for (const TInfoStartRecord& s : r.Core->StartLog())
      if ((s.Role == para || s.Role == hw) && !due.contains(s.Role)) due.insert(s.Role, s.DelayMs);
    QCOMPARE(due.value(para), 10);
    QCOMPARE(due.value(hw), 20);
    QCOMPARE(r.Rig.Sim()->InfoValue(519), quint16(25));
    QCOMPARE(r.Rig.Sim()->InfoValue(3176), quint16(3));
    QCOMPARE(r.Rig.Sim()->CheckCellWrites().size(), 2);
  }

  // A checksum still busy at the deadline: the sequence gives up with its message, programming mode off once,
  // the job ended and the block unconfirmed.
  void busyPastTheDeadline() {
    const int deadline = TWriteSequence::BusyDeadlineMs;
    TWriteSequence::BusyDeadlineMs = 300;  // three polls at 100 ms
    TWriteRig r(40);
    QVERIFY(r.Started);
    r.Rig.Sim()->SetBlockBusyPolls(1000);
    r.Change(3176, 3);
    QSignalSpy finished(r.Sequence.get(), &TWriteSequence::Finished);
    QVERIFY(r.Sequence->Start(infojob::HW));
    QVERIFY(finished.wait(WaitMs) || finished.size() == 1);
    TWriteSequence::BusyDeadlineMs = deadline;
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(r.View.Messages, QStringList{u"Error during data transfer!"_s});
    QCOMPARE(r.Ended, (QList<std::pair<int, bool>>{{infojob::HW, false}}));
    QVERIFY(r.Rig.Sim()->CheckCellWrites().isEmpty());
    QCOMPARE(r.Requests().count(CComBlockService(CComBlockChecksum, 1, true)), 3);
    QTRY_VERIFY_WITH_TIMEOUT(!r.Rig.Sim()->ProgrammingMode(), WaitMs);
    QCOMPARE(r.Requests().count(Crc(QByteArray::fromHex("031000"))), 1);
    QVERIFY(r.Idle());
  }

  // An access request in the access buffer (the release a statistics clear sends last, or another level's
  // request): acknowledged, the buttons are refreshed and the clear ends (a model that keeps the cursor for
  // anything but the release leaves it running); refused, the clear waits on the access road.
  void accessRequestReplies_data() {
    QTest::addColumn<bool>("release");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("cursorOnlyForRelease");
    QTest::addColumn<int>("state");
    QTest::addRow("release acknowledged") << true << false << false << int(TInfoJobState::Idle);
    QTest::addRow("release acknowledged, cursor only for the release")
        << true << false << true << int(TInfoJobState::Idle);
    QTest::addRow("release refused") << true << true << false << int(TInfoJobState::WaitingAccess);
    QTest::addRow("other request acknowledged") << false << false << false << int(TInfoJobState::Idle);
    QTest::addRow("other request acknowledged, cursor only for the release")
        << false << false << true << int(TInfoJobState::Running);
  }
  void accessRequestReplies() {
    QFETCH(bool, release);
    QFETCH(bool, refused);
    QFETCH(bool, cursorOnlyForRelease);
    QFETCH(int, state);
    TWriteSequenceSpec spec = WriteSequenceSpec(TInfoModel::VTK570);
    spec.CursorOnlyForRelease = cursorOnlyForRelease;
    TWriteRig r(10, spec);
    QVERIFY(r.Started);
    int buttons = 0;
    r.Core->Buttons = [&buttons] { ++buttons; };
    if (refused) QVERIFY(r.Rig.Sim()->InjectFault(u"nak@0612"_s));
    const int job = infojob::OperatorStatistics;
    QVERIFY(r.Core->BeginJob(job, TInfoAction::Clear));
    const int access = r.Core->Config().RoleIndex(QLatin1String(inforole::Access));
    r.Core->SetRequest(access, release ? CComRequestAccess(0, 0) : CComRequestAccess(10, r.Rig.Sim()->Pin()),
                       ReplyKindAck);
    QVERIFY(r.Core->StartTransfer(access, 10));
    QTRY_VERIFY_WITH_TIMEOUT(buttons >= 1, WaitMs);
    QCOMPARE(int(r.Core->State(job)), state);
    if (state == int(TInfoJobState::Idle)) QCOMPARE(r.Ended, (QList<std::pair<int, bool>>{{job, true}}));
    if (state == int(TInfoJobState::WaitingAccess)) {
      QCOMPARE(r.Access.Requesters, QList<QObject*>{r.Core.get()});
      QCOMPARE(r.Core->WaitingLevel(job), r.Core->Config().JobSpec(job)->RequiredLevel);
    }
    if (state != int(TInfoJobState::WaitingAccess))
      QCOMPARE(r.Core->BusyCount(), state == int(TInfoJobState::Running) ? 1 : 0);
    QVERIFY(!r.Sequence->Active());
  }
};

QTEST_MAIN(TestWritePolicies)
#include "tst_writepolicies.moc"
