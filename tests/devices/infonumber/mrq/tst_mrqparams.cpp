// The MRQ 7xx parameter page on the simulated MRQ 780: read on its first showing (fifteen numbers per
// telegram) with the P36 combo set from the value read; a changed parameter written through the protected
// write sequence and the access road; a run-on time without an item kept through a write; the write's
// failures, each ending with its message and programming mode off; the window closed in the middle of a
// write leaves the device out of programming mode with its block unconfirmed.

#include <QComboBox>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "bus/chipcomservices.h"
#include "core/widgets/radiogroup.h"
#include "devices/infonumber/mrq/mrqfamily.h"
#include "tests/devices/infonumber/mrq/mrqrig.h"
#include "tests/shell/accessrig.h"

using namespace Qt::StringLiterals;
using namespace mrqtest;

namespace {

using TValues = QList<QPair<quint16, quint16>>;

// The user's click on item of a radio group.
void Pick(TMrqWindow& w, const QString& group, int item) {
  if (auto* radio = qobject_cast<RadioGroup*>(w.Form->Control(group)))
    if (QRadioButton* button = radio->Button(item)) button->click();
}

QList<quint16> ParameterNumbers() {
  return {3110, 3141, 3139, 3121, 3127, 3128, 3116, 3120, 3118, 3129, 3126, 3155, 3122, 3140,
          3151, 3152, 3111, 3130, 3131, 3156, 3117, 3119, 3137, 3136, 3132, 3142, 3138, 3148};
}

// The device's requests without the process image and the access dialog's own telegrams.
QList<QByteArray> Requests(TMrqWindow& w) {
  QList<QByteArray> out = w.Rig->Sim()->Requests();
  out.removeIf([](const QByteArray& t) {
    const quint8 service = t.size() > 1 ? quint8(t[1]) : 0;
    return service == 0x40 || service == 0x11 || service == 0x12 || service == 0x13;
  });
  return out;
}

// The parameter page shown and its first read ended.
bool ShowParameters(TMrqWindow& w) {
  w.Form->Pages()->setCurrentIndex(1);
  return QTest::qWaitFor([&] {
    return !w.Form || (w.Form->Core().State(infojob::Parameters) == TInfoJobState::Idle &&
                       !w.Row(u"EGrpP21"_s, 0).isEmpty());
  }, WaitMs) && w.Form;
}

// The info-number writes of a request list (K5 write services), the check cell's excluded.
QList<QByteArray> ValueWrites(const QList<QByteArray>& requests) {
  QList<QByteArray> out;
  for (const QByteArray& t : requests)
    if (t.size() > 4 && (quint8(t[1]) & 0xF0) == 0x60 && !(quint8(t[2]) == 0x0C && quint8(t[3]) == 0x51)) out << t;
  return out;
}

}  // namespace

class TestMrqParams : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  // The read on first showing: the variant check, then fifteen numbers per telegram; the controls show the
  // device's values, P36's combo its item and the ignition time its tenths.
  void readOnFirstShowing() {
    TMrqWindow w;
    QVERIFY(w.Ready());
    QVERIFY(ShowParameters(w));
    const QList<TInfoStartRecord> starts = w.Starts(w.Role(inforole::Parameter));
    QVERIFY(starts.size() >= 2);
    QCOMPARE(starts[0].Telegram, CComRead(ParameterNumbers().mid(0, 15)));
    QCOMPARE(starts[1].Telegram, CComRead(ParameterNumbers().mid(15)));
    QCOMPARE(w.Row(u"EGrpP21"_s, 0), u"10"_s);
    QCOMPARE(qobject_cast<RadioGroup*>(w.Form->Control(u"RGrpP22"_s))->ItemIndex(), 1);
    QCOMPARE(qobject_cast<RadioGroup*>(w.Form->Control(u"RGrpP10"_s))->ItemIndex(), 0);
    QCOMPARE(qobject_cast<RadioGroup*>(w.Form->Control(u"RGrpP14"_s))->ItemIndex(), 0);
    QCOMPARE(qobject_cast<QComboBox*>(w.Form->Control(u"CbBxP36"_s))->currentIndex(), 3);
    QCOMPARE(w.Row(u"EGrpP36"_s, 0), u"10"_s);
    QVERIFY(w.Form->Control(u"BtnParasWrite"_s)->isEnabled());
    QVERIFY(w.Rig->Prompts.AllAnswered());
  }

  // P21 changed, the write at level 0: the check, programming mode on refused, the access road, the grant
  // runs the write again: the check, programming mode on, only the changed number, the block CRC, its check
  // value into 3153, programming mode off. A second read shows the value written.
  void writeThroughTheAccessRoad() {
    TMrqWindow w;
    QVERIFY(w.Ready());
    QVERIFY(ShowParameters(w));
    w.Rig->Sim()->SetAccessLevel(0);
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({2, u"1234"_s, 0, false}, seen));
    w.Group(u"EGrpP21"_s)->SetEditText(0, u"12.5"_s);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Sim()->ClearRequests();
    w.Click(u"BtnParasWrite"_s);
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 2, WaitMs);
    QCOMPARE(finished.at(0).first().toBool(), false);
    QCOMPARE(finished.at(1).first().toBool(), true);
    QCOMPARE(seen.Dialogs, 1);
    // 12.5 s is written as whole seconds, halves to even.
    QCOMPARE(w.Rig->Sim()->InfoValue(3127), quint16(120));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    const QList<SimCheckCellWrite> cells = w.Rig->Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.first().Number, mrq::ParameterCell);
    QVERIFY(cells.first().Matches);
    const TCComInfoValue p21[] = {{3127, 120}};
    const QList<QByteArray> expected =
        AccessRoadWrite({CComWrite(p21)}, "06823622", mrq::ParameterCell, cells.first().Value);
    QCOMPARE(Requests(w), expected);
    QVERIFY(w.Idle());

    w.Group(u"EGrpP21"_s)->SetEditText(0, QString());
    w.Click(u"BtnParasRead"_s);
    QTRY_COMPARE_WITH_TIMEOUT(w.Row(u"EGrpP21"_s, 0), u"12"_s, WaitMs);
    QVERIFY(w.Idle());
  }

  // What a write sends for the safety times, the market's start attempts and a run-on time without an item,
  // at level 10 (no access road).
  void writtenValues_data() {
    QTest::addColumn<TValues>("device");
    QTest::addColumn<QString>("change");
    QTest::addColumn<TValues>("held");
    QTest::addColumn<QStringList>("notice");
    QTest::addRow("P22 10 s with its ignition time")
        << TValues{} << u"P22"_s << TValues{{3128, 100}, {3155, 60}} << QStringList{};
    QTest::addRow("FM/CSA writes one start attempt")
        << TValues{{3176, 2}, {3116, 3}, {3117, 4}} << u"P21"_s << TValues{{3116, 1}, {3117, 1}, {3127, 120}}
        << QStringList{};
    QTest::addRow("P36 and P33 without an item stay")
        << TValues{{3142, 70}, {3139, 9}} << u"P21"_s << TValues{{3142, 70}, {3139, 9}, {3127, 120}}
        << QStringList{u"Values without an item in the list"_s, u"P36 = 7"_s, u"P33 = 9"_s};
  }
  void writtenValues() {
    QFETCH(TValues, device);
    QFETCH(QString, change);
    QFETCH(TValues, held);
    QFETCH(QStringList, notice);
    TMrqWindow w(u"mrq780"_s, device);
    QVERIFY(w.Ready());
    if (!notice.isEmpty()) w.Rig->Prompts.ExpectMessage(notice.first());
    QVERIFY(ShowParameters(w));
    QVERIFY(w.Rig->Prompts.AllAnswered());
    for (const QString& part : notice) QVERIFY2(w.Rig->Prompts.Shown().join(u'\n').contains(part), qPrintable(part));
    if (held.contains({3139, 9})) {
      QCOMPARE(qobject_cast<RadioGroup*>(w.Form->Control(u"RGrpP33"_s))->ItemIndex(), -1);
      QCOMPARE(qobject_cast<QComboBox*>(w.Form->Control(u"CbBxP36"_s))->currentIndex(), 0);
      QCOMPARE(w.Row(u"EGrpP36"_s, 0), u"0"_s);
    }
    w.Rig->Sim()->SetAccessLevel(10);
    if (change == u"P22"_s) {
      // The user's click: the ignition time follows at once.
      Pick(w, u"RGrpP22"_s, 2);
      QCOMPARE(w.Row(u"EGrpP2x"_s, 2), QLocale().toString(6.0, 'f', 1));
    } else {
      w.Group(u"EGrpP21"_s)->SetEditText(0, u"12"_s);
    }
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Click(u"BtnParasWrite"_s);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, WaitMs);
    QVERIFY(finished.first().first().toBool());
    for (const auto& [number, value] : held) QCOMPARE(w.Rig->Sim()->InfoValue(number), value);
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QVERIFY(w.Idle());
  }

  // A write that fails: its message, nothing left pending, programming mode off where it was on.
  void writeFails_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("modeOn");
    QTest::addRow("block CRC refused") << u"nak@06823622"_s << u"Error during data transfer!"_s << true;
    QTest::addRow("second write telegram refused") << u"nak@0E63"_s << u"Error during data transfer!"_s << true;
    QTest::addRow("another variant") << u"variant"_s << u"Different device! Scan,please"_s << false;
  }
  void writeFails() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(bool, modeOn);
    TMrqWindow w;
    QVERIFY(w.Ready());
    QVERIFY(ShowParameters(w));
    w.Rig->Sim()->SetAccessLevel(10);
    if (fault == u"variant"_s)
      w.Rig->Sim()->SetInfoValue(3165, 0);
    else
      QVERIFY(w.Rig->Sim()->InjectFault(fault));
    // Ten rows changed: a write telegram of seven numbers, then one of three.
    w.Group(u"EGrpP21"_s)->SetEditText(0, u"20"_s);
    w.Group(u"EGrpP2x"_s)->SetEditText(0, u"4"_s);
    w.Group(u"EGrpP2x"_s)->SetEditText(1, u"8"_s);
    w.Group(u"EGrpP04"_s)->SetEditText(0, u"2"_s);
    w.Group(u"EGrpP05"_s)->SetEditText(0, u"2"_s);
    w.Group(u"EGrpP25"_s)->SetEditText(0, u"4"_s);
    Pick(w, u"RGrpP15"_s, 1);
    Pick(w, u"RGrpP12"_s, 0);
    Pick(w, u"RGrpP34"_s, 1);
    Pick(w, u"RGrpP13"_s, 0);
    w.Rig->Prompts.ExpectMessage(message);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Sim()->ClearRequests();
    const QString caption = w.Form->windowTitle();
    w.Click(u"BtnParasWrite"_s);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, WaitMs);
    QVERIFY(!finished.first().first().toBool());
    QVERIFY(w.Rig->Prompts.AllAnswered());
    const QList<QByteArray> all = Requests(w);
    QCOMPARE(all.contains(Crc("0310FF")), modeOn);
    QCOMPARE(all.contains(Crc("031000")), modeOn);
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QVERIFY(w.Rig->Sim()->CheckCellWrites().isEmpty());
    if (fault == u"variant"_s) QVERIFY(ValueWrites(all).isEmpty());
    QCOMPARE(w.Form->windowTitle(), caption);
    QVERIFY(w.Idle());
    QCOMPARE(w.Form->Core().State(infojob::Parameters), TInfoJobState::Idle);
  }

  // Closed after the first write telegram went out: the window goes, programming mode is switched off and the
  // block is not confirmed, so the device keeps no half-written block.
  void closedMidWrite() {
    TMrqWindow w;
    QVERIFY(w.Ready());
    QVERIFY(ShowParameters(w));
    w.Rig->Sim()->SetAccessLevel(10);
    w.Group(u"EGrpP21"_s)->SetEditText(0, u"20"_s);
    w.Group(u"EGrpP04"_s)->SetEditText(0, u"2"_s);
    w.Rig->Sim()->ClearRequests();
    w.Click(u"BtnParasWrite"_s);
    QVERIFY(QTest::qWaitFor([&] { return !ValueWrites(Requests(w)).isEmpty(); }, WaitMs));
    QVERIFY(w.Rig->Sim()->ProgrammingMode());
    auto* sub = qobject_cast<QMdiSubWindow*>(w.Form->parentWidget());
    QVERIFY(sub);
    sub->close();
    QTRY_VERIFY_WITH_TIMEOUT(w.Rig->Area().subWindowList().isEmpty(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Rig->Sim()->ProgrammingMode(), WaitMs);
    QVERIFY(Requests(w).contains(Crc("031000")));
    QVERIFY(w.Rig->Sim()->CheckCellWrites().isEmpty());
    const QList<QByteArray> all = Requests(w);
    QVERIFY(
        std::none_of(all.begin(), all.end(), [](const QByteArray& t) { return t.startsWith("\x06\x82"); }));
    QVERIFY(w.Rig->Prompts.AllAnswered());
  }
};

QTEST_MAIN(TestMrqParams)
#include "tst_mrqparams.moc"
