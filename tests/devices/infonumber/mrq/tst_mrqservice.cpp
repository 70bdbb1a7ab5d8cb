// The MRQ 7xx's K8 group against the simulated MRQ 780 over the real ChipCom protocol: the 8-byte telegram
// of every button, the re-seal of InitFS and InitHW whose check value goes into the block's cell (its width
// by the value, nothing written after a refusal, programming mode left as it was), the single write without
// programming mode, the number checks, every answer evaluated; and the group as the window shows it.

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "core/langtexts.h"
#include "devices/infonumber/mrq/mrqfamily.h"
#include "devices/infonumber/mrq/mrqservice.h"
#include "tests/devices/infonumber/openedwindowrig.h"
#include "tests/devices/infonumber/servicerig.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 30000;

QByteArray Crc(const char* hex) {
  QByteArray t = QByteArray::fromHex(hex);
  ChipComAppendCrc(nullptr, t);
  return t;
}

// The group's commands with the MRQ 7xx rows on the simulated MRQ 780 at a device level.
struct TMrqK8Rig : TServiceRig {
  explicit TMrqK8Rig(int level) : TServiceRig(ChipComDevice(u"mrq780"_s, 1, {}), level, MrqServiceRows()) {}
  // The device answers the re-seal of code with this reply (data bytes), or refuses it.
  void AnswerReseal(quint16 code, const QByteArray& data, bool nak = false) {
    Rig.Sim()->RegisterServiceCode(0x84, code, [data, nak](SimServiceContext&) {
      return nak ? SimReply::Nak() : SimReply::Of(data);
    });
  }
};

}  // namespace

class TestMrqService : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    TServiceCommands::SendDelayMs = 10;
  }

  // The telegrams of the plain K8 buttons, acknowledged and taken by the device.
  void bytesPerButton_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("telegram");
    QTest::addRow("cold start") << int(TServiceButton::ColdStart) << Crc("088001C700000000");
    QTest::addRow("display on") << int(TServiceButton::DisplayOn) << Crc("08840D2601000000");
    QTest::addRow("display off") << int(TServiceButton::DisplayOff) << Crc("08840D2600000000");
  }
  void bytesPerButton() {
    QFETCH(int, button);
    QFETCH(QByteArray, telegram);
    TMrqK8Rig r(0);
    QVERIFY(r.Started);
    const auto b = TServiceButton(button);
    bool ok = false;
    QVERIFY(r.Run([&] {
      return b == TServiceButton::ColdStart ? r.Commands->ColdStart()
                                            : r.Commands->DisplayTest(b == TServiceButton::DisplayOn);
    }, &ok));
    QVERIFY(ok);
    QVERIFY2(r.Messages.isEmpty(), qPrintable(r.Messages.join(u'|')));
    QCOMPARE(r.Rig.Sim()->ServiceCommands().Telegrams, QList<QByteArray>{telegram});
    if (b == TServiceButton::ColdStart) QCOMPARE(r.Rig.Sim()->ServiceCommands().ColdStarts, 1);
    if (b == TServiceButton::DisplayOn) QVERIFY(r.Rig.Sim()->ServiceCommands().DisplayTest);
    // The family has no warm start, test mode or outputs: those send nothing.
    QVERIFY(!r.Commands->WarmStart());
    QVERIFY(!r.Commands->TestMode());
    QVERIFY(!r.Commands->SetOutputs(1, 0));
  }

  // The K8 answers refused, unanswered, with an inverted CRC or lost with the line (a short re-seal answer is
  // a row of the re-seal's table): shown, the command
  // ended, the cursor back, programming mode as it was (on). The command's owner going mid-chain sends nothing
  // more and shows nothing.
  void failuresShown_data() {
    QTest::addColumn<bool>("initFs");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addRow("cold start refused") << false << u"nak@088001C7"_s << u"Service can not be executed!"_s;
    QTest::addRow("cold start silent") << false << u"silence:9@088001C7"_s << u"Error during data transfer!"_s;
    QTest::addRow("cold start inverted CRC") << false << u"invcrc:9@088001C7"_s << u"Service unknown!"_s;
    QTest::addRow("InitFS refused") << true << u"nak@0884078C"_s << u"Service can not be executed!"_s;
    QTest::addRow("InitFS silent") << true << u"silence:9@0884078C"_s << u"Error during data transfer!"_s;
    QTest::addRow("InitFS disconnect") << true << u"disconnect=300@0884078C"_s << u"Error during data transfer!"_s;
    QTest::addRow("cell write refused") << true << u"nak@06610C51"_s << u"Service can not be executed!"_s;
    QTest::addRow("closed mid-chain") << true << u"silence:9@0884078C"_s << QString();
  }
  void failuresShown() {
    QFETCH(bool, initFs);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    TMrqK8Rig r(10);
    QVERIFY(r.Started);
    QVERIFY(r.Run([&] { return r.Commands->ProgMode(true); }));
    QVERIFY(r.Rig.Sim()->InjectFault(fault));
    r.Rig.Sim()->ClearRequests();
    if (message.isEmpty()) {
      // The owner goes while the re-seal waits for its answer.
      QVERIFY(r.Commands->InitFS());
      QTRY_VERIFY_WITH_TIMEOUT(!r.Requests().isEmpty(), WaitMs);
      r.Commands.reset();
      QTest::qWait(500);
      // Only the re-seal (and the protocol's repeats of it) went out.
      for (const QByteArray& t : r.Requests()) QCOMPARE(t, Crc("0884078C00000000"));
      QVERIFY(r.Messages.isEmpty());
      QVERIFY(!QGuiApplication::overrideCursor());
      return;
    }
    bool ok = true;
    QVERIFY(r.Run([&] { return initFs ? r.Commands->InitFS() : r.Commands->ColdStart(); }, &ok));
    QVERIFY(!ok);
    QCOMPARE(r.Messages, QStringList{message});
    QVERIFY(!r.Commands->Busy());
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(!r.Requests().contains(Crc("031000")));
    if (fault.startsWith(u"disconnect"_s)) return;  // the device is gone with the line
    QVERIFY(r.Rig.Sim()->ProgrammingMode());
    if (initFs && !fault.contains(u"06610C51"_s)) QVERIFY(r.Rig.Sim()->CheckCellWrites().isEmpty());
  }

  // InitFS and InitHW: the re-seal, then the check value of the CRC it answered into 3153 / 3175, 8 bits wide
  // when the CRC fits into 8 bits; a refused or short answer writes nothing. Programming mode is the user's.
  void resealWritesTheCheckValue_data() {
    QTest::addColumn<bool>("hw");
    QTest::addColumn<QByteArray>("answer");  // data bytes; empty: refused
    QTest::addColumn<QByteArray>("write");   // the cell write; empty: none
    QTest::addColumn<QString>("message");
    QTest::addRow("InitFS 0x0123") << false << QByteArray::fromHex("012300") << Crc("06610C51FEDC") << QString();
    QTest::addRow("InitFS 0x0042") << false << QByteArray::fromHex("004200") << Crc("06610C5100BD") << QString();
    QTest::addRow("InitHW 0x0123") << true << QByteArray::fromHex("012300") << Crc("06610C67FEDC") << QString();
    QTest::addRow("InitFS refused") << false << QByteArray() << QByteArray() << u"Service can not be executed!"_s;
    QTest::addRow("InitHW short") << true << QByteArray::fromHex("01") << QByteArray()
                                  << u"Error during data transfer!"_s;
  }
  void resealWritesTheCheckValue() {
    QFETCH(bool, hw);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, write);
    QFETCH(QString, message);
    TMrqK8Rig r(10);
    QVERIFY(r.Started);
    QVERIFY(r.Run([&] { return r.Commands->ProgMode(true); }));
    const quint16 code = hw ? mrq::InitHWCode : mrq::InitFSCode;
    r.AnswerReseal(code, answer, answer.isEmpty());
    r.Rig.Sim()->ClearRequests();
    bool ok = false;
    QVERIFY(r.Run([&] { return hw ? r.Commands->InitHW(TInfoModel::MRQ700, 1) : r.Commands->InitFS(); }, &ok));
    QCOMPARE(ok, message.isEmpty());
    QCOMPARE(r.Messages, message.isEmpty() ? QStringList() : QStringList{message});
    QList<QByteArray> expected{Crc(hw ? "088437E500000000" : "0884078C00000000")};
    if (!write.isEmpty()) expected << write;
    QCOMPARE(r.Requests(), expected);
    // Programming mode stays on, whatever came of the re-seal.
    QVERIFY(r.Rig.Sim()->ProgrammingMode());
    QVERIFY(!r.Commands->Busy());
  }

  // On the simulated device: the re-seals' check values match the cells' blocks; outside programming mode the
  // device refuses the re-seal and nothing is written.
  void resealOnTheDevice() {
    TMrqK8Rig r(10);
    QVERIFY(r.Started);
    bool ok = true;
    QVERIFY(r.Run([&] { return r.Commands->InitFS(); }, &ok));
    QVERIFY(!ok);
    QCOMPARE(r.Messages, QStringList{u"Service can not be executed!"_s});
    QVERIFY(r.Rig.Sim()->CheckCellWrites().isEmpty());
    QVERIFY(r.Run([&] { return r.Commands->ProgMode(true); }, &ok));
    QVERIFY(r.Run([&] { return r.Commands->InitFS(); }, &ok));
    QVERIFY(ok);
    QVERIFY(r.Run([&] { return r.Commands->InitHW(TInfoModel::MRQ700, 1); }, &ok));
    QVERIFY(ok);
    const QList<SimCheckCellWrite> cells = r.Rig.Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 2);
    QCOMPARE(cells[0].Number, mrq::ParameterCell);
    QCOMPARE(cells[1].Number, mrq::HWCell);
    QVERIFY(cells[0].Matches);
    QVERIFY(cells[1].Matches);
  }

  // The box's single write goes out without programming mode; its answer is evaluated.
  void boxWriteWithoutProgrammingMode_data() {
    QTest::addColumn<bool>("progOn");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("messages");
    QTest::addRow("in programming mode") << true << true << QStringList();
    QTest::addRow("refused outside it") << false << false << QStringList{u"Error Infonumber: 3172"_s};
  }
  void boxWriteWithoutProgrammingMode() {
    QFETCH(bool, progOn);
    QFETCH(bool, ok);
    QFETCH(QStringList, messages);
    TMrqK8Rig r(10);
    QVERIFY(r.Started);
    bool done = false;
    if (progOn) QVERIFY(r.Run([&] { return r.Commands->ProgMode(true); }, &done));
    r.Rig.Sim()->ClearRequests();
    QVERIFY(r.Run([&] { return r.Commands->WriteInfoNr(u"3172"_s, u"9"_s); }, &done));
    QCOMPARE(done, ok);
    QCOMPARE(r.Messages, messages);
    QCOMPARE(r.Requests(), QList<QByteArray>{Crc("06610C640009")});
    QCOMPARE(r.Rig.Sim()->InfoValue(3172), quint16(ok ? 9 : 3));
    QCOMPARE(r.Rig.Sim()->ProgrammingMode(), progOn);
  }

  // Numbers that are not whole numbers in 0..65535: " Value out of limits!", nothing sent.
  void boxNumbersOutOfLimits_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("value");
    QTest::addRow("value -1") << u"3172"_s << u"-1"_s;
    QTest::addRow("value 65536") << u"3172"_s << u"65536"_s;
    QTest::addRow("number x") << u"x"_s << u"1"_s;
    QTest::addRow("number 65536") << u"65536"_s << u"1"_s;
  }
  void boxNumbersOutOfLimits() {
    QFETCH(QString, number);
    QFETCH(QString, value);
    TMrqK8Rig r(10);
    QVERIFY(r.Started);
    const qsizetype before = r.Requests().size();
    QVERIFY(!r.Commands->WriteInfoNr(number, value));
    if (value == u"1"_s) QVERIFY(!r.Commands->ReadInfoNr(number));
    QTest::qWait(100);
    QCOMPARE(r.Requests().size(), before);
    QVERIFY(!r.Messages.isEmpty());
    for (const QString& m : r.Messages) QCOMPARE(m, u" Value out of limits!"_s);
  }

  // The window: the group sits on the HW page with the family's captions; its buttons send the family's
  // telegrams, the box reads and shows the value, the programming-mode box switches.
  void theWindowsGroup() {
    TInfoNumberForm::PollStartDelayMs = 100;
    TOpenedInfoWindow w(u"mrq780"_s, 1, {});
    QVERIFY(w.Open());
    QVERIFY(QTest::qWaitFor([&] { return !w.Form || w.Form->Pages()->isEnabled(); }, WaitMs));
    QVERIFY(w.Form);
    TInfoNumberForm& f = *w.Form;
    f.Pages()->setCurrentIndex(6);
    QTRY_VERIFY_WITH_TIMEOUT(f.Core().State(infojob::HW) == TInfoJobState::Idle, WaitMs);
    QWidget* group = f.Control(u"GrpBxK8"_s);
    QVERIFY(group && !group->isHidden());
    QCOMPARE(qobject_cast<QPushButton*>(f.Control(u"BtnInitFs"_s))->text(), u"InitFS"_s);
    w.Rig->Sim()->SetAccessLevel(10);
    const auto click = [&](const char* name) {
      QSignalSpy finished(&f.Service(), &TServiceCommands::Finished);
      qobject_cast<QAbstractButton*>(f.Control(QLatin1String(name)))->click();
      return finished.wait(WaitMs) || !finished.isEmpty();
    };
    qobject_cast<QCheckBox*>(f.Control(u"ChkBxProgModeON"_s))->setChecked(true);
    QVERIFY(click("BtnProgModeON_Off"));
    QVERIFY(w.Rig->Sim()->ProgrammingMode());
    QVERIFY(click("BtnInitHW"));
    QVERIFY(click("BtnKaltstart"));
    qobject_cast<QLineEdit*>(f.Control(u"EdtINr"_s))->setText(u"3167"_s);
    QVERIFY(click("BtnReadINr"));
    QCOMPARE(qobject_cast<QLineEdit*>(f.Control(u"EdtResultINr"_s))->text(), u"81"_s);
    const SimServiceCommandState s = w.Rig->Sim()->ServiceCommands();
    QCOMPARE(s.Telegrams, (QList<QByteArray>{Crc("088437E500000000"), Crc("088001C700000000")}));
    QCOMPARE(w.Rig->Sim()->CheckCellWrites().size(), 1);
    QVERIFY(w.Rig->Sim()->CheckCellWrites().first().Matches);
    QTRY_COMPARE_WITH_TIMEOUT(f.Core().BusyCount(), 0, WaitMs);
  }
};

QTEST_MAIN(TestMrqService)
#include "tst_mrqservice.moc"
