// The protected write of the info-number windows against the simulated VTK 570 over the real ChipCom
// protocol: mode query, programming mode on, the list writes on the jobs' buffers, the block's checksum and
// check value, the copy service and programming mode off; the access road for too low a level; and the
// abort rows, each ending with its message, programming mode off, no job pending and the block unconfirmed.
#include <QSignalSpy>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/blockconfirm.h"
#include "core/langtexts.h"
#include "devices/infonumber/comaccess.h"
#include "devices/infonumber/infolisttables.h"
#include "devices/infonumber/infomodels.h"
#include "devices/infonumber/infowindowcore.h"
#include "devices/infonumber/pagelayout.h"
#include "devices/infonumber/writesequence.h"
#include "shell/windowcontext.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 30000;

class TFakeView final : public IInfoWindowView {
 public:
  void EnableControl(const QString&, bool) override {}
  void ShowControl(const QString&, bool) override {}
  void Message(const QString& text) override { Messages << text; }
  int ActivePage() const override { return 1; }
  QStringList Messages;
};

class TFakeAccess final : public IAccessRequests {
 public:
  void RequestAccess(QObject* requester) override { Requesters << requester; }
  QList<QObject*> Requesters;
};

QByteArray Crc(QByteArray t) {
  ChipComAppendCrc(nullptr, t);
  return t;
}

// A VTK 570 core with its lists and a write sequence, the device at level.
class TWriteRig {
 public:
  explicit TWriteRig(int level, TWriteSequenceSpec spec = WriteSequenceSpec(TInfoModel::VTK570))
      : Rig(profile()) {
    QString error;
    Started = Rig.Start(&error);
    if (!Started) qWarning("%s", qPrintable(error));
    TInfoListTables tables;
    TPageLayout layout;
    QStringList errors;
    tables.Load(TInfoModel::VTK570, &errors);
    layout.Load(TInfoModel::VTK570, &errors);
    Controls = BuildControlSet(layout, &Parent, 2, LangGerman);
    tables.Build(Lists, 2, Controls.Lookup(), &errors);
    Core = std::make_unique<TInfoWindowCore>(InfoWindowConfig(TInfoModel::VTK570, 2), &View, &Access);
    for (int i = 0; i < InfoListCount; ++i) Core->SetList(i, &Lists[TInfoList(i)]);
    Core->JobEnded = [this](int job, TInfoAction, bool ok) { Ended.append({job, ok}); };
    Sequence = std::make_unique<TWriteSequence>(Core.get(), spec);
    Core->VariantIdentity = QByteArray::fromHex("0000023A000300010001" "0002");
    if (Started) Rig.Sim()->SetAccessLevel(level);
  }
  // The HW list's 3176 to be written as value.
  void Change(quint16 number, int value) {
    for (TXChgListItem& e : *Lists.HWList.IdList)
      if (e.InfoNr == number) {
        e.WriteValue = value;
        e.Changed = true;
      }
  }
  QList<QByteArray> Requests() const { return Rig.Sim()->Requests(); }
  bool Idle() const { return !Core->AnyJobActive() && Core->BusyCount() == 0 && !Sequence->Active(); }

  static TRigProfile profile() {
    TRigProfile p;
    p.DeviceProfile = u"vtk570"_s;
    p.Firmware = 2;
    p.Values = {{3176, 2}};
    return p;
  }

  DeviceWindowRig Rig;
  bool Started = false;
  QWidget Parent;
  TControlSet Controls;
  TInfoLists Lists;
  TFakeView View;
  TFakeAccess Access;
  std::unique_ptr<TInfoWindowCore> Core;
  std::unique_ptr<TWriteSequence> Sequence;
  QList<std::pair<int, bool>> Ended;
};

}  // namespace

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
  // takes the width from the reply; one that always counts one byte gets the 8-bit one.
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
    const quint16 expected = wide && !oneByte ? quint16(0xFFFF - crc) : quint16(0xFF - (crc & 0xFF));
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
    // The HW write telegram of 3176 := 3: [06][61][0C][68][00][03].
    QTest::addRow("write refused") << u"nak@06610c68"_s << QStringList{u"Error Infonumber: 3176"_s};
    QTest::addRow("silence mid-write") << u"silence:10@06610c68"_s
                                       << QStringList{u"Error during data transfer!"_s};
    QTest::addRow("checksum refused") << u"nak@0684800401"_s << QStringList{u"Error during data transfer!"_s};
    QTest::addRow("checksum short") << u"short@0684800401"_s
                                    << QStringList{u"Invalid Slaveanswer on Request 06 84 80 04 01 00"_s};
    QTest::addRow("cell refused") << u"nak@06610c67"_s << QStringList{u"Error Infonumber: 3175"_s};
    QTest::addRow("off silent") << u"silence:10@031000"_s << QStringList{u"Programming-Mode OFF Error!"_s};
  }
  void abortRows() {
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    TWriteRig r(40);
    QVERIFY(r.Started);
    r.Change(3176, 3);
    QVERIFY(r.Rig.Sim()->InjectFault(fault));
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
};

QTEST_MAIN(TestWriteSequence)
#include "tst_writesequence.moc"
