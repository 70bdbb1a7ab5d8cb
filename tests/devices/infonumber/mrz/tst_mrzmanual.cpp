// The MRZ's manual mode: the output boxes' bit table, what a state answer shows and the telegrams, then end
// to end against the simulated MRZ 700: activation, the boxes reaching the device's outputs, and an all-off
// state that arrives although the boxes were hidden while an outputs telegram was on the wire.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/mrz/mrzfamily.h"
#include "devices/infonumber/mrz/mrzmanual.h"
#include "devices/infonumber/mrz/mrzwindow.h"
#include "tests/devices/infonumber/mrz/mrzrig.h"

using namespace Qt::StringLiterals;
using namespace mrztest;

namespace {

constexpr int QuietMs = 400;

QByteArray Outputs(const TMrzWindow& w) { return w.Rig->Sim()->ProcessImage(0x41, 2, 1).left(4); }

}  // namespace

class TestMrzManual : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    SetUpInfoWindowTests();
    TMrzManualMode::StatePollMs = 50;
    TMrzManualMode::ImageDelayMs = 150;
    TMrzManualMode::RepeatMs = 200;
    TMrzManualMode::SendDelayMs = 10;
  }

  void outputBytes_data() {
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("none") << QStringList{} << QByteArray::fromHex("00000000");
    QTest::addRow("unit 9 air and purge") << QStringList{u"ChkMRQ9_Air"_s, u"ChkHB_Purge"_s}
                                          << QByteArray::fromHex("00000A00");
    QTest::addRow("first and last") << QStringList{u"ChkMRQ1_Th1"_s, u"ChkMRQ8_Th2"_s}
                                    << QByteArray::fromHex("01000080");
    QTest::addRow("unit 9 heat, unit 1 air") << QStringList{u"ChkMRQ9_Th1"_s, u"ChkMRQ1_Air"_s}
                                             << QByteArray::fromHex("00030000");
  }
  void outputBytes() {
    QFETCH(QStringList, ticked);
    QFETCH(QByteArray, bytes);
    // The boxes and their order come from the window's layout.
    const QList<TMrzOutputBox> boxes = MrzOutputBoxes(LoadedOnce<TPageLayout>(TInfoModel::MRZ));
    QCOMPARE(boxes.size(), 32);
    QCOMPARE(boxes.value(19).Box, u"ChkHB_Purge"_s);
    QCOMPARE(boxes.value(19).Led, u"Led_Out_Purge"_s);
    const std::array<quint8, 4> b = MrzOutputBytes(boxes, [&ticked](const QString& box) { return ticked.contains(box); });
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(b.data()), 4), bytes);
  }

  void stateAnswers_data() {
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("r");
    QTest::addColumn<bool>("outputs");
    QTest::addColumn<bool>("button");
    QTest::addColumn<bool>("restVisible");
    QTest::addColumn<QString>("rest");
    QTest::addRow("s = 2, r = 4") << 2 << 4 << true << true << true << u"< 5 min"_s;
    QTest::addRow("s = 1, unlimited") << 1 << 0xFFFE << false << false << true << u"unlimited"_s;
    QTest::addRow("s = 5 as 0") << 5 << 3 << false << true << false << u"< 4 min"_s;
    QTest::addRow("s = 0") << 0 << 0 << false << true << false << u"< 1 min"_s;
  }
  void stateAnswers() {
    QFETCH(int, s);
    QFETCH(int, r);
    QFETCH(bool, outputs);
    QFETCH(bool, button);
    QFETCH(bool, restVisible);
    QFETCH(QString, rest);
    const TMrzManualState v = MrzManualStateOf(quint16(s), quint16(r), u"unlimited"_s);
    QCOMPARE(v.ShowOutputs, outputs);
    QCOMPARE(v.ManualButton, button);
    QCOMPARE(v.RestVisible, restVisible);
    QCOMPARE(v.RestText, rest);
    // The answer's words, high bytes first; a refusal or a short answer carries none.
    QByteArray reply = QByteArray::fromHex("05");
    reply += char(s >> 8);
    reply += char(s);
    reply += char(r >> 8);
    reply += char(r);
    QCOMPARE(MrzManualStateReply(reply), std::make_optional(std::pair{quint16(s), quint16(r)}));
    QVERIFY(!MrzManualStateReply(reply.left(4)));
    QVERIFY(!MrzManualStateReply(QByteArray::fromHex("82")));
  }

  void telegrams() {
    QCOMPARE(MrzManualOnTelegram(5), QByteArray::fromHex("0680515B0105"));
    QCOMPARE(MrzManualOffTelegram(), QByteArray::fromHex("0680515B0000"));
    QCOMPARE(MrzOutputsTelegram({0x00, 0x00, 0x0A, 0x00}), QByteArray::fromHex("0A805164020100000A00"));
  }

  // Activation without a chosen time sends 5 minutes; the device's state 2 shows the boxes of the model and
  // the time left; ticked boxes reach the device's outputs.
  void activationAndOutputs_data() {
    QTest::addColumn<QString>("device");
    QTest::addRow("MRZ 700") << u"mrz700"_s;
    QTest::addRow("MRZ 710") << u"mrz710"_s;
  }
  void activationAndOutputs() {
    QFETCH(QString, device);
    TMrzWindow w(device);
    QVERIFY(w.Ready());
    auto* timeout = qobject_cast<QComboBox*>(w.Form->Control(u"CbbxTimeout"_s));
    QVERIFY(timeout);
    QCOMPARE(timeout->currentIndex(), -1);
    w.Click(u"BtnActivate"_s);
    QTRY_COMPARE_WITH_TIMEOUT(w.Rig->Sim()->InfoValue(3796), quint16(2), WaitMs);
    QCOMPARE(w.Rig->Sim()->InfoValue(3797), quint16(5));
    QVERIFY(w.Rig->Sim()->Requests().contains(Crc("0680515B0105")));
    auto* air9 = qobject_cast<QCheckBox*>(w.Form->Control(u"ChkMRQ9_Air"_s));
    auto* purge = qobject_cast<QCheckBox*>(w.Form->Control(u"ChkHB_Purge"_s));
    auto* th2 = qobject_cast<QCheckBox*>(w.Form->Control(u"ChkMRQ1_Th2"_s));
    QVERIFY(air9 && purge && th2);
    QTRY_VERIFY_WITH_TIMEOUT(!purge->isHidden(), WaitMs);
    QCOMPARE(!air9->isHidden(), device == u"mrz700"_s);
    QCOMPARE(!th2->isHidden(), device == u"mrz710"_s);
    auto* rest = qobject_cast<QLineEdit*>(w.Form->Control(u"EdtRestHB"_s));
    QTRY_COMPARE_WITH_TIMEOUT(rest->text(), u"< 6 min"_s, WaitMs);
    QVERIFY(!rest->isHidden());

    air9->click();
    purge->click();
    QTRY_COMPARE_WITH_TIMEOUT(Outputs(w), QByteArray::fromHex("00000A00"), WaitMs);

    w.Click(u"BtnDeactivate"_s);
    QTRY_COMPARE_WITH_TIMEOUT(w.Rig->Sim()->InfoValue(3796), quint16(0), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(purge->isHidden() && !purge->isChecked(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rest->isHidden(), WaitMs);
  }

  // Twenty ticked boxes hidden while an outputs telegram is on the wire: the latest state, all off, goes once
  // the buffer is free, and the device ends with every output off.
  void hidingWhileOnTheWireEndsAllOff() {
    TMrzWindow w;
    QVERIFY(w.Ready());
    auto* mrz = qobject_cast<TfrmMRZ*>(w.Form.data());
    QVERIFY(mrz);
    w.Click(u"BtnActivate"_s);
    QTRY_COMPARE_WITH_TIMEOUT(w.Rig->Sim()->InfoValue(3796), quint16(2), WaitMs);
    auto* first = qobject_cast<QCheckBox*>(w.Form->Control(u"ChkMRQ1_Th1"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!first->isHidden(), WaitMs);
    int ticked = 0;
    for (const TMrzOutputBox& output : MrzOutputBoxes(LoadedOnce<TPageLayout>(TInfoModel::MRZ))) {
      auto* box = qobject_cast<QCheckBox*>(w.Form->Control(output.Box));
      if (!box || box->isHidden() || ticked == 20) continue;
      box->click();
      ++ticked;
    }
    QCOMPARE(ticked, 20);
    QTRY_VERIFY_WITH_TIMEOUT(Outputs(w) != QByteArray(4, '\0'), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(w.Form->Core().Buffer(w.Role(inforole::Manual))->State == xsIdle, WaitMs);
    QVERIFY(w.Rig->Sim()->InjectFault(u"late=300@0A805164"_s));
    first->click();  // an outputs telegram goes on the wire and is answered late
    QTRY_VERIFY_WITH_TIMEOUT(w.Form->Core().Buffer(w.Role(inforole::Manual))->State != xsIdle, WaitMs);
    const int sent = mrz->Manual().OutputTelegramsSent();
    mrz->Manual().ShowManualOutputs(false);
    QTRY_COMPARE_WITH_TIMEOUT(Outputs(w), QByteArray(4, '\0'), WaitMs);
    QCOMPARE(mrz->Manual().OutputTelegramsSent(), sent + 1);
  }

  // Firmware 0: no state poll, and activation sends nothing.
  void firmwareZeroSendsNothing() {
    TMrzWindow w(u"mrz700"_s, {}, 0);
    QVERIFY(w.Ready());
    w.Click(u"BtnActivate"_s);
    QTest::qWait(QuietMs);
    QVERIFY(w.Starts(w.Role(mrz::ManualStateRole)).isEmpty());
    QVERIFY(w.Starts(w.Role(inforole::Manual)).isEmpty());
    QCOMPARE(w.Rig->Sim()->InfoValue(3796), quint16(0));
  }
};

QTEST_MAIN(TestMrzManual)
#include "tst_mrzmanual.moc"
