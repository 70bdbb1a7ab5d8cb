// The JNP 121 window against the simulated JNP 121 over a pseudo-terminal: the real scan opens it by
// dispatch, the variant read names the variant in the caption, the HW page reads itself when first shown,
// and a changed HW value goes out through the variant step, the mode query, the access road with the
// level's fixed code, programming mode, the block CRC of block 5 and its check value; each failure ends
// with its message, nothing pending and programming mode off.

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/led.h"
#include "core/widgets/leddigit.h"
#include "core/widgets/ledgroup.h"
#include "devices/infonumber/jnp121/jnp121family.h"
#include "devices/infonumber/jnp121/jnp121window.h"
#include "shell/dispatch.h"
#include "tests/devices/infonumber/jnp121/jnp121rig.h"
#include "tests/devices/infonumber/openedwindowrig.h"
#include "tests/shell/accessrig.h"

using namespace Qt::StringLiterals;

using namespace jnp121test;

namespace {

constexpr int ProductionItem = 5;  // the access dialog's level 100

}  // namespace

class TestJnp121Window : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    SetUpInfoWindowTests();
    TWriteSequence::BusyDeadlineMs = 3000;
  }

  // The scan's name and the variant read 10 ms after opening.
  void openingNamesTheVariant_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("identified");
    QTest::addRow("GP") << 2 << u"JNP 121 Fw 02 GP"_s << 2;
    QTest::addRow("Velumar") << 1 << u"JNP 121 Fw 02 Velumar"_s << 1;
    QTest::addRow("P") << 3 << u"JNP 121 Fw 02 P"_s << 3;
    QTest::addRow("outside") << 9 << u"JNP 121 Fw 02 ??"_s << 0;
  }
  void openingNamesTheVariant() {
    QFETCH(int, variant);
    QFETCH(QString, caption);
    QFETCH(int, identified);
    TJnpWindow w({{3167, quint16(variant)}});
    QVERIFY(w.Open());
    QCOMPARE(w.Form->objectName(), u"frmJNP121"_s);
    QTRY_COMPARE_WITH_TIMEOUT(w.Form->Caption(), caption, WaitMs);
    QCOMPARE(w.Form->Variant, identified);
    QCOMPARE(w.Jnp()->Firmware().FwGeneration, 2);
    const QList<TInfoStartRecord> reads = w.Starts(w.Role(inforole::Identity));
    QVERIFY(!reads.isEmpty());
    QCOMPARE(reads.first().DelayMs, 10);
    QCOMPARE(reads.first().Telegram, Crc("04510C5F"));
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // The window's own "Save all" button, on no page, stands below the pages: it covers neither their tab bar
  // (the first tab, the process values, whole) nor the page shown.
  void saveAllBelowThePages() {
    TJnpWindow w;
    QVERIFY(w.Identified());
    auto* save = qobject_cast<QPushButton*>(w.Form->Control(u"BtnProtocolSave"_s));
    auto* pages = qobject_cast<QTabWidget*>(w.Form->Control(u"PgeCtrlZIR"_s));
    QVERIFY(save && pages);
    QTRY_VERIFY_WITH_TIMEOUT(save->isVisible() && pages->isVisible(), WaitMs);
    QVERIFY(!save->text().isEmpty());
    const auto onForm = [&](QWidget* c) { return QRect(c->mapTo(w.Form, QPoint()), c->size()); };
    QVERIFY(!onForm(save).intersects(onForm(pages)));
    QVERIFY(onForm(save).top() >= onForm(pages).bottom());
    QCOMPARE(pages->currentIndex(), 0);
    QVERIFY(!onForm(pages->tabBar()).intersects(onForm(save)));
    QVERIFY(pages->tabBar()->tabRect(0).width() > 0);
  }

  // The process image is asked for while the process page is shown, 50 ms after each reply; a short image
  // is not shown but the poll goes on.
  void processPoll() {
    TJnpWindow w;
    QVERIFY(w.Identified());
    const int process = w.Role(inforole::Process);
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(process).size() >= 4, WaitMs);
    const QList<TInfoStartRecord> polls = w.Starts(process);
    QCOMPARE(polls.first().Telegram, Crc("04410101"));
    QCOMPARE(polls.last().DelayMs, 50);
  }

  // The simulator's image on the process page (Fw 02: 16-bit flame signal, the rest from byte 13): values
  // with their units, the LED groups and the flame LED, status colour and mode, display digits, step text.
  void processImageShown() {
    TJnpWindow w;
    QVERIFY(w.Identified());
    auto* inlets = qobject_cast<TEditGroup*>(w.Form->Control(u"EGrpInlets"_s));
    auto* outlets = qobject_cast<TEditGroup*>(w.Form->Control(u"EGrpOutlets"_s));
    auto* step = qobject_cast<QLineEdit*>(w.Form->Control(u"EdtGFA"_s));
    QVERIFY(inlets && outlets && step);
    QTRY_COMPARE_WITH_TIMEOUT(step->text(), u"8: Control release"_s, WaitMs);
    QCOMPARE(inlets->GetEditText(0), u"22.0"_s);
    QCOMPARE(inlets->GetEditText(1), u"21.5"_s);
    QCOMPARE(inlets->GetEditText(2), u"50"_s);
    QCOMPARE(inlets->GetEditText(3), u"0"_s);
    QCOMPARE(outlets->GetEditText(0), u"50.0"_s);
    QCOMPARE(outlets->GetEditText(1), u"40.0"_s);
    QCOMPARE(outlets->GetEditText(2), u"3000"_s);
    const auto group = [&](const char* name) { return qobject_cast<LedGroup*>(w.Form->Control(QString::fromLatin1(name))); };
    QVERIFY(group("LEDGrpOutlets") && group("LEDGrpInlets"));
    const QList<bool> outputs{true, true, true, false, false, false};
    for (int i = 0; i < outputs.size(); ++i) QCOMPARE(group("LEDGrpOutlets")->IsLit(i), outputs.at(i));
    const QList<bool> inputs{true, true, false, false, false, false, false};
    for (int i = 0; i < inputs.size(); ++i) QCOMPARE(group("LEDGrpInlets")->IsLit(i), inputs.at(i));
    const auto lit = [&](const char* name) {
      auto* led = qobject_cast<Led*>(w.Form->Control(QString::fromLatin1(name)));
      return led && led->IsLit();
    };
    QVERIFY(lit("LEDFlameBr"));
    QVERIFY(lit("LEDGreen") && !lit("LEDRed") && !lit("LEDYellow"));
    QVERIFY(lit("LEDAutoOperation") && !lit("LEDManualOperation"));
    QVERIFY(w.Form->Control(u"LblDeviceOFF"_s)->isHidden());
    QCOMPARE(qobject_cast<LedDigit*>(w.Form->Control(u"LEDEiner"_s))->Text(), u"8"_s);
    // "RawDataK1" ticked: the raw-data group stands over the inputs, rows "2".."20", the first 18 holding the
    // image's bytes 1..18 as decimals and the last one empty; unticked the inputs come back.
    auto* raw = qobject_cast<TEditGroup*>(w.Form->Control(u"EgrpRawdata"_s));
    auto* box = qobject_cast<QCheckBox*>(w.Form->Control(u"ChkBxRawData"_s));
    QVERIFY(raw && box);
    QVERIFY(!w.Form->Control(u"GrpBxRawData"_s)->isVisibleTo(w.Form));
    QCOMPARE(raw->RowCount(), 19);
    QCOMPARE(raw->GetLabelText(0), u"2"_s);
    QCOMPARE(raw->GetLabelText(17), u"19"_s);
    QCOMPARE(raw->GetLabelText(18), u"20"_s);
    QVERIFY(box->isEnabled());
    box->click();
    QVERIFY(box->isChecked());
    QVERIFY(w.Form->Control(u"GrpBxRawData"_s)->isVisibleTo(w.Form));
    QVERIFY(!inlets->isVisibleTo(w.Form));
    // Byte 13 (Fw 02) is the 0-10 V input, shown as 50 on the inputs.
    QTRY_COMPARE_WITH_TIMEOUT(raw->GetEditText(12), u"50"_s, WaitMs);
    QVERIFY(!raw->GetEditText(17).trimmed().isEmpty());
    QCOMPARE(raw->GetEditText(18).trimmed(), QString());
    box->click();
    QVERIFY(!w.Form->Control(u"GrpBxRawData"_s)->isVisibleTo(w.Form));
    QVERIFY(inlets->isVisibleTo(w.Form));
    // The service group on the HW page is "Kxx".
    auto* service = qobject_cast<QGroupBox*>(w.Form->Control(u"GrpBxK8"_s));
    QVERIFY(service);
    QCOMPARE(service->title(), u"Kxx"_s);
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // The HW page reads itself when first shown (300 ms after its button), two numbers a telegram.
  void hwPageReadOnFirstShowing() {
    TJnpWindow w;
    QVERIFY(w.Identified());
    QVERIFY(w.Starts(w.Role(inforole::HW)).isEmpty());
    QVERIFY(w.HWRead());
    QCOMPARE(w.HWRows()->GetEditText(0).trimmed(), u"120"_s);
    QCOMPARE(w.HWRows()->GetEditText(1).trimmed(), u"64"_s);
    const QList<TInfoStartRecord> reads = w.Starts(w.Role(inforole::HW));
    QCOMPARE(reads.size(), 1);
    QCOMPARE(reads.first().DelayMs, 300);
    QCOMPARE(reads.first().Telegram, CComRead(QList<quint16>{3874, 3999}));
    // Shown again, it is not read again.
    w.Form->Pages()->setCurrentIndex(0);
    w.Form->Pages()->setCurrentIndex(HWPage);
    QTest::qWait(400);
    QCOMPARE(w.Starts(w.Role(inforole::HW)).size(), 1);
  }

  // A changed HW value at level 0: the variant step, the mode query, the access road with the fixed code
  // of level 100, then the whole write again through programming mode and the confirmation of block 5.
  void hwWriteThroughTheAccessRoad() {
    TJnpWindow w;
    QVERIFY(w.Identified());
    QVERIFY(w.HWRead());
    w.Rig->Sim()->SetAccessLevel(0);
    w.Rig->Sim()->SetBlockBusyPolls(3);
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({ProductionItem, QString(), 0, false}, seen));
    w.HWRows()->SetEditText(0, u"121"_s);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Sim()->ClearRequests();
    w.Click(u"BtnHWWrite"_s);
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 2, WaitMs);
    QCOMPARE(finished.at(0).first().toBool(), false);  // the access road
    QCOMPARE(finished.at(1).first().toBool(), true);
    QVERIFY(w.Idle());
    QCOMPARE(seen.Dialogs, 1);
    QVERIFY(!seen.PinGroupVisible);
    QCOMPARE(w.Rig->Sim()->InfoValue(3874), quint16(121));
    QCOMPARE(w.Rig->Sim()->InfoValue(3999), quint16(64));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    const QList<SimCheckCellWrite> cells = w.Rig->Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.first().Number, jnp121::HWCell);
    QVERIFY(cells.first().Matches);
    QVERIFY(cells.first().Value <= 0xFF);

    const QByteArray access = FixedAccessRequest(100);
    const TCComInfoValue hw[] = {{3874, 121}};
    const TCComInfoValue cell[] = {{jnp121::HWCell, cells.first().Value}};
    QList<QByteArray> sent = w.Rig->Sim()->Requests();
    sent.removeIf([](const QByteArray& t) { return t.size() > 1 && quint8(t[1]) == 0x41; });
    // The dialog asks the level itself before its request.
    const QList<QByteArray> want{Crc("04510C5F"), Crc("0211"), Crc("0211"), access,
                                 Crc("04510C5F"), Crc("0211"), Crc("0310FF"), CComWrite(hw),
                                 Crc("068480040500"), Crc("068480040501"), Crc("068480040501"),
                                 Crc("068480040501"), CComWrite(cell), Crc("031000")};
    if (sent != want) qWarning() << RequestsHex(*w.Rig->Sim());
    QCOMPARE(sent, want);
    // A new read shows the value.
    w.Click(u"BtnHWRead"_s);
    QVERIFY(w.Idle());
    QTRY_COMPARE_WITH_TIMEOUT(w.HWRows()->GetEditText(0).trimmed(), u"121"_s, WaitMs);
  }

  // A window whose opening read found no variant identifies it at the write's variant step: a variant goes
  // on and is named in the caption, anything else ends the write with the message and sends nothing more.
  void writeIdentifiesAMissingVariant_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("caption");
    QTest::addRow("P") << 3 << true << u"JNP 121 Fw 02 P"_s;
    QTest::addRow("none") << 0 << false << u"JNP 121 Fw 02 ??"_s;
  }
  void writeIdentifiesAMissingVariant() {
    QFETCH(int, variant);
    QFETCH(bool, written);
    QFETCH(QString, caption);
    TJnpWindow w({{3167, 9}});
    QVERIFY(w.Open());
    QTRY_COMPARE_WITH_TIMEOUT(w.Form->Caption(), u"JNP 121 Fw 02 ??"_s, WaitMs);
    QVERIFY(w.HWRead());
    w.Rig->Sim()->SetAccessLevel(100);
    w.Rig->Sim()->SetInfoValue(3167, quint16(variant));
    w.HWRows()->SetEditText(1, u"65"_s);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    if (!written) w.Rig->Prompts.ExpectMessage(u"Different device! Scan,please"_s);
    w.Click(u"BtnHWWrite"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), WaitMs);
    QCOMPARE(finished.first().first().toBool(), written);
    QVERIFY(w.Idle());
    QTRY_VERIFY_WITH_TIMEOUT(w.Rig->Prompts.AllAnswered(), WaitMs);
    QCOMPARE(w.Form->Caption(), caption);
    QCOMPARE(w.Form->Variant, written ? variant : 0);
    QCOMPARE(w.Rig->Sim()->InfoValue(3999), quint16(written ? 65 : 64));
    QCOMPARE(w.Rig->Sim()->Requests().contains(Crc("0211")), written);
  }

  // Each failure of the write: its message, nothing pending, the cursor back, programming mode off and the
  // device's value unchanged.
  void hwWriteFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("modeOff");  // false: the device refused to leave programming mode
    const QString transfer = u"Error during data transfer!"_s;
    QTest::addRow("variant step silent") << u"silence:10@04510C5F"_s << transfer << true;
    QTest::addRow("mode on refused") << u"nak@0310FF"_s << u"No Access"_s << true;
    // A refused HW telegram: programming mode off, then the access road (the rig's user gives no access).
    QTest::addRow("HW telegram refused") << u"nak@06610F22"_s << u"No Access"_s << true;
    QTest::addRow("mode query refused") << u"nak@0211"_s << transfer << true;
    // A mode reply without its level counts as too low a level.
    QTest::addRow("mode query short") << u"short@0211"_s << u"No Access"_s << true;
    QTest::addRow("block CRC status 7") << u"blockstatus=7"_s
                                        << u"Invalid Slaveanswer on Request 06 84 80 04 05 00"_s << true;
    QTest::addRow("block CRC refused") << u"nak@06848004"_s << transfer << true;
    QTest::addRow("block CRC short") << u"short:10@06848004"_s
                                     << u"Invalid Slaveanswer on Request 06 84 80 04 05 00"_s << true;
    QTest::addRow("block CRC busy for ever") << u"blockbusy:100@06848004"_s << transfer << true;
    QTest::addRow("off refused") << u"nak@031000"_s << u"Programming-Mode OFF Error!"_s << false;
  }
  void hwWriteFailures() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(bool, modeOff);
    TJnpWindow w;
    struct TDump { TJnpWindow& w; ~TDump() { if (QTest::currentTestFailed()) qWarning() << RequestsHex(*w.Rig->Sim()); } } dump{w};
    QVERIFY(w.Identified());
    QVERIFY(w.HWRead());
    w.Rig->Sim()->SetAccessLevel(100);
    if (fault == u"blockstatus=7"_s)
      w.Rig->Sim()->SetBlockServiceStatus(7);
    else
      QVERIFY(w.Rig->Sim()->InjectFault(fault));
    w.HWRows()->SetEditText(0, u"99"_s);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Prompts.ExpectMessage(message);
    w.Click(u"BtnHWWrite"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), WaitMs);
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(w.Idle());
    QCOMPARE(!w.Rig->Sim()->ProgrammingMode(), modeOff);
    QTRY_VERIFY_WITH_TIMEOUT(w.Rig->Prompts.AllAnswered(), WaitMs);
    // Nothing of the block is confirmed unless the write itself went through.
    if (modeOff)
      for (const SimCheckCellWrite& c : w.Rig->Sim()->CheckCellWrites()) QVERIFY(c.Number != jnp121::HWCell);
  }

  // Another protocol's answer to the write's variant step: two boxes, the second asking for a new scan; the
  // write ends before anything was switched on.
  void otherProtocolAsksForAScan() {
    TJnpWindow w;
    QVERIFY(w.Identified());
    QVERIFY(w.HWRead());
    w.Rig->Sim()->SetAccessLevel(100);
    QVERIFY(w.Rig->Sim()->InjectFault(u"other@04510C5F"_s));
    w.HWRows()->SetEditText(0, u"99"_s);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Prompts.ExpectMessage(u"Different protocol"_s).ExpectMessage(u"Different device! Scan,please"_s);
    w.Rig->Sim()->ClearRequests();
    w.Click(u"BtnHWWrite"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), WaitMs);
    QCOMPARE(finished.first().first().toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(w.Rig->Prompts.AllAnswered(), WaitMs);
    QVERIFY(w.Idle());
    QCOMPARE(w.Rig->Prompts.Shown().size(), 2);
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QVERIFY(!Steps(w.Rig->Sim()->Requests()).contains(u"on"_s));
    QCOMPARE(w.Rig->Sim()->InfoValue(3874), quint16(120));
  }

  // Closing the window while the device computes the block CRC: programming mode goes off and nothing of the
  // block is confirmed.
  void closeMidChain() {
    TJnpWindow w;
    QVERIFY(w.Identified());
    QVERIFY(w.HWRead());
    w.Rig->Sim()->SetAccessLevel(100);
    w.Rig->Sim()->SetBlockBusyPolls(100);
    w.HWRows()->SetEditText(0, u"98"_s);
    w.Click(u"BtnHWWrite"_s);
    QTRY_VERIFY_WITH_TIMEOUT(Steps(w.Rig->Sim()->Requests()).contains(u"poll5"_s), WaitMs);
    QVERIFY(w.Rig->Sim()->ProgrammingMode());
    w.Sub->close();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Rig->Sim()->ProgrammingMode(), WaitMs);
    QVERIFY(w.Rig->Sim()->CheckCellWrites().isEmpty());
    QCOMPARE(w.Rig->Sim()->InfoValue(jnp121::HWCell), quint16(0));
  }

  // A silent process image is asked for again 200 ms later and the poll goes on; nothing is shown.
  void failingPollGoesOn() {
    TJnpWindow w;
    QVERIFY(w.Identified());
    const int process = w.Role(inforole::Process);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Starts(process).isEmpty(), WaitMs);
    const qsizetype before = w.Starts(process).size();
    QVERIFY(w.Rig->Sim()->InjectFault(u"silence:10@04410101"_s));
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(process).size() > before + 4, WaitMs);
    const QList<TInfoStartRecord> polls = w.Starts(process).mid(before);
    QVERIFY(std::any_of(polls.begin(), polls.end(), [](const TInfoStartRecord& s) { return s.DelayMs == 200; }));
    QCOMPARE(polls.last().DelayMs, 50);
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // Offline from the model menu: generation 1, nothing sent, no device button.
  void offlineSendsNothing() {
    TJnpWindow w;
    QString error;
    QVERIFY(w.Rig->Start(&error));
    w.Rig->Prompts.ExpectMessage(u"No communication to device!"_s);
    w.Rig->Area().show();
    QVERIFY(TDeviceDispatch(&w.Rig->Area(), w.Rig->Registry, w.Rig->Services()).OpenOfflineItem(u"mnuJNP121"_s));
    QVERIFY(w.Rig->Prompts.AllAnswered());
    auto* form = qobject_cast<TfrmJNP121*>(w.Rig->Area().subWindowList().value(0)->widget());
    QVERIFY(form);
    QCOMPARE(form->Firmware().FwGeneration, 1);
    QVERIFY(!form->Control(u"BtnHWRead"_s)->isEnabled());
    QVERIFY(!form->Control(u"BtnHWWrite"_s)->isEnabled());
    QTest::qWait(200);
    QVERIFY(form->Core().StartLog().isEmpty());
    QCOMPARE(w.Rig->Sim()->RequestCount(), 0);
  }
};

QTEST_MAIN(TestJnp121Window)
#include "tst_jnp121window.moc"
