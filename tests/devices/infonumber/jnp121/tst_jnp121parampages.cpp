// The JNP 121's expert and safety pages against the simulated JNP 121 over a pseudo-terminal (real scan,
// dispatch): showing the expert page reads it and then the safety page, the safety read names the variant;
// a changed safety value goes out through the variant step, the mode query, the access road with the fixed
// code of level 20, programming mode, the block CRC of block 3 and its check value into 3153; an expert
// write sends only what the user changed (a row shown rounded keeps its raw value), leaves a combo without
// an item and the S23 copy out, and asks before it writes an unchanged page.

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/jnp121/jnp121family.h"
#include "devices/infonumber/jnp121/jnp121params.h"
#include "devices/infonumber/jnp121/jnp121window.h"
#include "tests/devices/infonumber/jnp121/jnp121rig.h"
#include "tests/shell/accessrig.h"

using namespace Qt::StringLiterals;

using namespace jnp121test;

namespace {

constexpr int ExpertPage = 1;
constexpr int SafetyPage = 2;
constexpr int SafetyItem = 3;  // the access dialog's level 20

}  // namespace

class TestJnp121ParamPages : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    SetUpInfoWindowTests();
    TWriteSequence::BusyDeadlineMs = 3000;
  }

  // The expert page shown: its list 300 ms after the button, 50 ms between telegrams; then the safety list
  // (10 ms apart), whose S0 picks the variant item; shown later, the safety page is not read again.
  void showingTheExpertPageReadsBoth() {
    TPagesWindow w;
    QVERIFY(w.PagesRead());
    const QList<TInfoStartRecord> expert = w.Starts(w.Role(jnp121::ExpertRole));
    QCOMPARE(expert.size(), 12);
    QCOMPARE(expert.first().DelayMs, 300);
    QCOMPARE(expert.first().Telegram, CComRead(QList<quint16>{4187, 4188}));
    QCOMPARE(expert.at(1).DelayMs, 50);
    const QList<TInfoStartRecord> safety = w.Starts(w.Role(jnp121::SafetyRole));
    QCOMPARE(safety.size(), 14);
    QCOMPARE(safety.first().DelayMs, 300);
    QCOMPARE(safety.first().Telegram, CComRead(QList<quint16>{3167, 516}));
    QCOMPARE(safety.at(1).DelayMs, 10);
    QCOMPARE(w.Text("EGrpNFSITW", 0), u"65.0"_s);
    QCOMPARE(w.Text("EGrpNFSZeiten", 0), u"60"_s);
    QCOMPARE(w.Text("EGrpOptionen", 0), u"1"_s);
    QCOMPARE(w.Text("EGrpFSZeiten", 0), u"30.0"_s);
    QCOMPARE(w.Text("EGrpFilter", 0), u"1.50"_s);
    QCOMPARE(qobject_cast<QComboBox*>(w.Form->Control(u"CbBxVariante"_s))->currentIndex(), 0);
    QCOMPARE(w.Form->Caption(), u"JNP 121 Fw 02 Velumar"_s);
    QVERIFY(w.Form->Control(u"BtnParaWrite"_s)->isEnabled());
    QVERIFY(w.Form->Control(u"BtnFSWrite"_s)->isEnabled());
    w.Form->Pages()->setCurrentIndex(SafetyPage);
    QTest::qWait(400);
    QCOMPARE(w.Starts(w.Role(jnp121::SafetyRole)).size(), 14);
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // S1 changed at level 0: the variant step, the mode query, the access road with the fixed code of level
  // 20, then the write again through programming mode, S1's telegram and the confirmation of block 3.
  void safetyWriteThroughTheAccessRoad() {
    TPagesWindow w;
    QVERIFY(w.PagesRead());
    w.Rig->Sim()->SetAccessLevel(0);
    w.Rig->Sim()->SetBlockBusyPolls(1);
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({SafetyItem, QString(), 0, false}, seen));
    w.Rows("EGrpFSZeiten")->SetEditText(0, u"31.0"_s);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Sim()->ClearRequests();
    w.Click("BtnFSWrite");
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 2, WaitMs);
    QCOMPARE(finished.at(0).first().toBool(), false);  // the access road
    QCOMPARE(finished.at(1).first().toBool(), true);
    QVERIFY(w.Idle());
    QCOMPARE(seen.Dialogs, 1);
    QCOMPARE(w.Rig->Sim()->InfoValue(516), quint16(310));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    const QList<SimCheckCellWrite> cells = w.Rig->Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.first().Number, jnp121::SafetyCell);
    QVERIFY(cells.first().Matches);

    const QByteArray access = FixedAccessRequest(20);
    const TCComInfoValue s1[] = {{516, 310}};
    const TCComInfoValue cell[] = {{jnp121::SafetyCell, cells.first().Value}};
    QList<QByteArray> sent = w.Rig->Sim()->Requests();
    sent.removeIf([](const QByteArray& t) { return t.size() > 1 && quint8(t[1]) == 0x41; });
    const QList<QByteArray> want{Crc("04510C5F"), Crc("0211"), Crc("0211"), access, Crc("04510C5F"), Crc("0211"),
                                 Crc("0310FF"), CComWrite(s1), Crc("068480040300"), Crc("068480040301"),
                                 CComWrite(cell), Crc("031000")};
    if (sent != want) qWarning() << RequestsHex(*w.Rig->Sim());
    QCOMPARE(sent, want);
    // A new read shows the value.
    w.Click("BtnFSRead");
    QVERIFY(w.Idle());
    QTRY_COMPARE_WITH_TIMEOUT(w.Text("EGrpFSZeiten", 0), u"31.0"_s, WaitMs);
  }

  // What an expert write sends (level 10 granted): only what the user changed, as typed; a row shown rounded
  // (E8 raw 57 as "6") keeps its raw value unless edited; a combo without an item (E13 = 7) and the S23
  // copy are never sent; an unchanged page asks, and No sends nothing.
  void expertWriteSendsWhatChanged_data() {
    QTest::addColumn<QString>("e1");  // the E1 text typed, or empty
    QTest::addColumn<QString>("e8");  // the E8 text typed, or empty
    QTest::addColumn<int>("answer");  // to "No data changed" (-1: not asked)
    QTest::addColumn<QList<int>>("written");
    QTest::addRow("E1 changed") << u"66.0"_s << QString() << -1 << QList<int>{4187};
    QTest::addRow("E8 typed") << QString() << u"7"_s << -1 << QList<int>{3127};
    QTest::addRow("No") << QString() << QString() << int(PbNo) << QList<int>{};
    QTest::addRow("Yes") << QString() << QString() << int(PbYes)
                         << QList<int>{4187, 4188, 3941, 3942, 346, 319, 486, 487, 485, 3971, 3972,
                                       3127, 3126, 4194, 3943, 3944, 3872, 3870, 3937, 2751, 3973, 376};
  }
  void expertWriteSendsWhatChanged() {
    QFETCH(QString, e1);
    QFETCH(QString, e8);
    QFETCH(int, answer);
    QFETCH(QList<int>, written);
    TPagesWindow w({{3167, 1}, {3127, 57}, {2750, 7}});
    // The read names the value E13 has no item for.
    w.Rig->Prompts.ExpectMessage(u"Values without an item in the list (they are kept when writing):\r\nE13 = 7"_s);
    QVERIFY(w.PagesRead());
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Text("EGrpNFSZeiten", 0), u"6"_s);
    QCOMPARE(qobject_cast<QComboBox*>(w.Form->Control(u"CbBxNFSMeldeMFA"_s))->currentIndex(), -1);
    w.Rig->Sim()->SetAccessLevel(10);
    w.Rig->Sim()->ClearInfoWrites();
    w.Rig->Sim()->ClearRequests();
    if (!e1.isEmpty()) w.Rows("EGrpNFSITW")->SetEditText(0, e1);
    if (!e8.isEmpty()) w.Rows("EGrpNFSZeiten")->SetEditText(0, e8);
    if (answer >= 0) w.Rig->Prompts.ExpectMessage(u"No data changed"_s, answer);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Click("BtnParaWrite");
    if (answer == PbNo) {
      QTest::qWait(300);
      QVERIFY(finished.isEmpty());
    } else {
      QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), WaitMs);
      QCOMPARE(finished.first().first().toBool(), true);
    }
    QVERIFY(w.Idle());
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QList<int> sent;
    for (const SimInfoWrite& iw : w.Rig->Sim()->InfoWrites()) sent << iw.Number;
    QCOMPARE(sent, written);
    QCOMPARE(w.Rig->Sim()->InfoValue(3127), quint16(e8.isEmpty() ? 57 : 70));
    QCOMPARE(w.Rig->Sim()->InfoValue(2750), quint16(7));
    if (!e1.isEmpty()) QCOMPARE(w.Rig->Sim()->InfoValue(4187), quint16(660));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    // Expert numbers go one a telegram outside programming mode: the mode query, found off, goes straight on,
    // with no block confirmation.
    for (const SimInfoWrite& iw : w.Rig->Sim()->InfoWrites()) QVERIFY(!iw.ProgMode);
    for (const SimCheckCellWrite& c : w.Rig->Sim()->CheckCellWrites()) QVERIFY(c.Number != jnp121::SafetyCell);
    const QList<QByteArray> requests = w.Rig->Sim()->Requests();
    QCOMPARE(requests.contains(Crc("0211")), !written.isEmpty());
    for (const char* mode : {"0310FF", "031000"}) QVERIFY(!requests.contains(Crc(mode)));
    for (const QByteArray& t : requests) QVERIFY(t.size() < 2 || quint8(t[1]) != 0x84);
  }

  // An expert write that finds programming mode on switches it off first and writes after the acknowledgement.
  void expertWriteSwitchesProgrammingModeOffFirst() {
    TPagesWindow w;
    QVERIFY(w.PagesRead());
    w.Rig->Sim()->SetAccessLevel(10);
    w.Rig->Sim()->SetProgrammingMode(true);
    w.Rig->Sim()->ClearInfoWrites();
    w.Rig->Sim()->ClearRequests();
    w.Rows("EGrpNFSITW")->SetEditText(0, u"66.0"_s);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Click("BtnParaWrite");
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), WaitMs);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(w.Idle());
    QCOMPARE(w.Rig->Sim()->InfoValue(4187), quint16(660));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    const TCComInfoValue e1[] = {{4187, 660}};
    QList<QByteArray> sent = w.Rig->Sim()->Requests();
    sent.removeIf([](const QByteArray& t) { return t.size() > 1 && quint8(t[1]) == 0x41; });
    const QList<QByteArray> want{Crc("04510C5F"), Crc("0211"), Crc("031000"), CComWrite(e1)};
    if (sent != want) qWarning() << RequestsHex(*w.Rig->Sim());
    QCOMPARE(sent, want);
  }

  // A page write's failures (aimed faults), each with its message, nothing pending, programming mode off and
  // no block confirmed: a refused safety telegram switches programming mode off and asks for access, and no
  // access reads the safety page back with the ten-minute message; a refused block service ends the write
  // with its message; a silent expert telegram ends the expert write.
  void pageWriteFailures_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("readBack");
    const QString transfer = u"Error during data transfer!"_s;
    QTest::addRow("safety telegram refused, no access")
        << u"BtnFSWrite"_s << u"EGrpFSZeiten"_s << 0 << u"31.0"_s << 20 << u"nak@06610204"_s
        << QStringList{u"No Access"_s, u"10 min Timeout for FS-Parameter changes failed?"_s} << true;
    QTest::addRow("block service refused") << u"BtnFSWrite"_s << u"EGrpFSZeiten"_s << 0 << u"31.0"_s << 20
                                           << u"nak@06848004"_s << QStringList{transfer} << false;
    QTest::addRow("expert telegram silent") << u"BtnParaWrite"_s << u"EGrpNFSITW"_s << 0 << u"66.0"_s << 10
                                            << u"silence:10@0661105B"_s << QStringList{transfer} << false;
  }
  void pageWriteFailures() {
    QFETCH(QString, button);
    QFETCH(QString, group);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QFETCH(bool, readBack);
    TPagesWindow w;
    QVERIFY(w.PagesRead());
    w.Rig->Sim()->SetAccessLevel(level);
    w.Rig->Sim()->SetBlockBusyPolls(0);
    QVERIFY(w.Rig->Sim()->InjectFault(fault));
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({0, QString(), 0, true}, seen));
    for (const QString& m : messages) w.Rig->Prompts.ExpectMessage(m);
    const qsizetype safetyReads = w.Starts(w.Role(jnp121::SafetyRole)).size();
    w.Rows(qPrintable(group))->SetEditText(row, text);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Sim()->ClearRequests();
    w.Click(qPrintable(button));
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), WaitMs);
    QCOMPARE(finished.first().first().toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(w.Rig->Prompts.AllAnswered(), WaitMs);
    QVERIFY(w.Idle());
    QVERIFY(!w.Form->Core().AnyJobActive());
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QVERIFY(w.Rig->Sim()->CheckCellWrites().isEmpty());
    QCOMPARE(seen.Dialogs, readBack ? 1 : 0);
    // The read-back shows the device's value again.
    QCOMPARE(w.Starts(w.Role(jnp121::SafetyRole)).size() > safetyReads + 1, readBack);
    if (readBack) QTRY_COMPARE_WITH_TIMEOUT(w.Text("EGrpFSZeiten", 0), u"30.0"_s, WaitMs);
    QVERIFY(w.Form->Control(button)->isEnabled());
  }

  // A failing check or limit: its message, the focus on its row, nothing sent and no job started.
  void refusedBeforeAnythingGoesOut_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addRow("E2 > E1") << u"BtnParaWrite"_s << u"EGrpNFSITW"_s << 1 << u"70.0"_s << u"E2 > E1!"_s;
    QTest::addRow("S14 > S13") << u"BtnFSWrite"_s << u"EGrpFSTemps"_s << 1 << u"101.0"_s << u"S14 > S13!"_s;
    QTest::addRow("S3 out of limits") << u"BtnFSWrite"_s << u"EGrpFSZeiten"_s << 2 << u"6.0"_s
                                      << u"2.0...5.0 Value out of limits!"_s;
  }
  void refusedBeforeAnythingGoesOut() {
    QFETCH(QString, button);
    QFETCH(QString, group);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TPagesWindow w;
    QVERIFY(w.PagesRead());
    // The button's own page is shown.
    if (button == u"BtnFSWrite"_s) w.Form->Pages()->setCurrentIndex(SafetyPage);
    qobject_cast<TEditGroup*>(w.Form->Control(group))->SetEditText(row, text);
    w.Rig->Sim()->ClearRequests();
    w.Rig->Prompts.ExpectMessage(message);
    w.Click(qPrintable(button));
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(QApplication::focusWidget(), w.Rows(qPrintable(group))->GetEdit(row));
    QVERIFY(!w.Form->Core().AnyJobActive());
    QVERIFY(!w.Form->Writes().Active());
    QTest::qWait(200);
    QList<QByteArray> sent = w.Rig->Sim()->Requests();
    sent.removeIf([](const QByteArray& t) { return t.size() > 1 && quint8(t[1]) == 0x41; });
    QVERIFY(sent.isEmpty());
  }
};

QTEST_MAIN(TestJnp121ParamPages)
#include "tst_jnp121parampages.moc"
