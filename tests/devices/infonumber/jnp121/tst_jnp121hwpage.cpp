// The JNP 121's HW page against the simulated JNP 121 over a pseudo-terminal: the service group "Kxx" (each
// button's telegram, the outputs' mask, the re-seal check values, the test mode's warm start only after the
// acknowledgement, numbers out of limits, refusals shown and sent down the access road) and the HW file
// (*.EPB): written and read back, other files refused with nothing changed.

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/paramlines.h"
#include "tests/support/filebytes.h"
#include "core/widgets/checkgroup.h"
#include "devices/infonumber/jnp121/jnp121family.h"
#include "tests/devices/infonumber/jnp121/jnp121rig.h"
#include "tests/shell/accessrig.h"

using namespace Qt::StringLiterals;
using namespace jnp121test;

namespace {

// The window's HW page saved to path: its lines.
QStringList SavedHWFile(TJnpWindow& w, const QString& path) {
  w.Rig->Prompts.ExpectSaveFile(path);
  w.Click(QStringLiteral("BtnHWSave"));
  return w.Rig->Prompts.AllAnswered() ? ReadTextLines(path) : QStringList();
}

// The K8 telegram as the device gets it: [08][service][code][4 data bytes] and its CRC.
QByteArray K8(const char* hex) { return Crc(hex); }

}  // namespace

class TestJnp121HWPage : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    SetUpInfoWindowTests();
    TServiceCommands::WarmStartDelayMs = 50;
  }

  // Each button's telegram; the outputs' boxes 0..3 are bits 0..3 of one mask and box 4 is bit 8.
  void serviceTelegrams_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("boxes");  // ticked output boxes; -1 ticks the ignition box
    QTest::addColumn<QByteArray>("telegram");
    QTest::addRow("cold start") << u"BtnKaltstart"_s << QList<int>{} << K8("088001C700000000");
    QTest::addRow("warm start") << u"BtnWStart"_s << QList<int>{} << K8("08803B3B00000000");
    QTest::addRow("HW reset") << u"BtnHWReset"_s << QList<int>{} << K8("08803CB700000000");
    QTest::addRow("display on") << u"BtnDisplayON"_s << QList<int>{} << K8("08840D2601000000");
    QTest::addRow("display off") << u"BtnDisplayOFF"_s << QList<int>{} << K8("08840D2600000000");
    QTest::addRow("outputs V2 and ignition") << u"BtnSetOutputs"_s << QList<int>{0, 4} << K8("08843B0401010000");
    QTest::addRow("outputs V1, SK-Rel, fault") << u"BtnSetOutputs"_s << QList<int>{1, 2, 3} << K8("08843B04000E0000");
    QTest::addRow("outputs none") << u"BtnSetOutputs"_s << QList<int>{} << K8("08843B0400000000");
    QTest::addRow("flame on ignition") << u"BtnSetIgnition"_s << QList<int>{-1} << K8("08843C8801000000");
    QTest::addRow("flame on ignition off") << u"BtnSetIgnition"_s << QList<int>{} << K8("08843C8800000000");
  }
  void serviceTelegrams() {
    QFETCH(QString, button);
    QFETCH(QList<int>, boxes);
    QFETCH(QByteArray, telegram);
    TJnpWindow w;
    QVERIFY(w.Identified());
    w.Form->Pages()->setCurrentIndex(HWPage);
    auto* outputs = qobject_cast<TCheckGroup*>(w.Form->Control(u"ChkGrpOutputs"_s));
    auto* ignition = qobject_cast<QCheckBox*>(w.Form->Control(u"ChkBxSetIgnition"_s));
    QVERIFY(outputs && ignition);
    QCOMPARE(outputs->BoxCount(), 5);
    for (int box : boxes)
      if (box < 0) ignition->setChecked(true);
      else outputs->Check(box);
    w.Rig->Sim()->SetK8Recorder(true);
    QSignalSpy finished(&w.Form->Service(), &TServiceCommands::Finished);
    w.Click(button);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), WaitMs);
    QCOMPARE(finished.first().at(1).toBool(), true);
    QCOMPARE(w.Rig->Sim()->K8Telegrams(), QList<QByteArray>{telegram});
    QVERIFY(w.Idle());
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // InitFS and InitHW: the CRC the device answers, complemented within 8 bits or (above 255) within 16, goes
  // into 3153 or 3175; a refusal writes nothing, is shown and asks for access.
  void resealCheckValues_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("answer");  // the K8 reply's data; empty: refused
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("value");
    QTest::addRow("InitFS 0x0123") << u"BtnInitFs"_s << QByteArray::fromHex("012300") << 3153 << 0xFEDC;
    QTest::addRow("InitFS 0x0042") << u"BtnInitFs"_s << QByteArray::fromHex("004200") << 3153 << 0x00BD;
    QTest::addRow("InitHW 0x1234") << u"BtnInitHW"_s << QByteArray::fromHex("123400") << 3175 << 0xEDCB;
    QTest::addRow("InitFS refused") << u"BtnInitFs"_s << QByteArray() << 3153 << -1;
    QTest::addRow("InitFS answered short") << u"BtnInitFs"_s << QByteArray::fromHex("01") << 3153 << -1;
  }
  void resealCheckValues() {
    QFETCH(QString, button);
    QFETCH(QByteArray, answer);
    QFETCH(int, cell);
    QFETCH(int, value);
    TJnpWindow w;
    QVERIFY(w.Identified());
    w.Form->Pages()->setCurrentIndex(HWPage);
    w.Rig->Sim()->SetInfoWritable(quint16(cell), 0, -1, true);
    w.Rig->Sim()->SetInfoValue(quint16(cell), 7);
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({0, QString(), 0, true}, seen));
    if (answer.isEmpty()) {
      QVERIFY(w.Rig->Sim()->InjectFault(button == u"BtnInitFs"_s ? u"nak@0884078C"_s : u"nak@088437E5"_s));
      w.Rig->Prompts.ExpectMessage(u"Service can not be executed!"_s);
      w.Rig->Prompts.ExpectMessage(u"No Access"_s);
    } else if (value < 0) {
      w.Rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    }
    w.Rig->Sim()->SetK8Recorder(true, answer.isEmpty() ? QByteArray::fromHex("000000") : answer);
    w.Rig->Sim()->ClearInfoWrites();
    w.Click(button);
    if (answer.isEmpty()) QTRY_COMPARE_WITH_TIMEOUT(seen.Dialogs, 1, WaitMs);
    QVERIFY(w.Idle());
    QTRY_VERIFY_WITH_TIMEOUT(w.Rig->Prompts.AllAnswered(), WaitMs);
    const QList<SimInfoWrite> writes = w.Rig->Sim()->InfoWrites();
    if (value < 0) {
      QVERIFY(writes.isEmpty());
      QCOMPARE(w.Rig->Sim()->InfoValue(quint16(cell)), quint16(7));
      return;
    }
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().Number, quint16(cell));
    QCOMPARE(writes.first().Value, quint16(value));
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // The test mode: 4021 := the key file's code and 4022 := 2, and the warm start only once the device took it.
  void testModeWarmStartsAfterTheAcknowledgement_data() {
    QTest::addColumn<bool>("taken");
    QTest::addRow("acknowledged") << true;
    QTest::addRow("refused") << false;
  }
  void testModeWarmStartsAfterTheAcknowledgement() {
    QFETCH(bool, taken);
    TJnpWindow w;
    QVERIFY(w.Identified());
    QVERIFY(w.HWRead());
    // The device takes the test mode from level 40 on.
    w.Rig->Sim()->SetAccessLevel(taken ? 40 : 0);
    w.Rig->Sim()->SetK8Recorder(true);
    if (!taken) w.Rig->Prompts.ExpectMessage(u"Service can not be executed!"_s);
    w.Rig->Sim()->ClearRequests();
    w.Click(u"BtnPruefMod"_s);
    QVERIFY(w.Idle());
    QTRY_VERIFY_WITH_TIMEOUT(w.Rig->Prompts.AllAnswered(), WaitMs);
    QTest::qWait(100);
    const QStringList steps = Steps(w.Rig->Sim()->Requests());
    const QStringList want = taken ? QStringList{u"w4021"_s, u"k8:3b3b"_s} : QStringList{u"w4021"_s};
    QCOMPARE(steps, want);
    QCOMPARE(w.Rig->Sim()->InfoValue(4022) == 2, taken);
  }

  // A number or value that is no whole number in 0..65535 is refused before anything goes out; a good read
  // shows the value.
  void singleNumbers_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("sent");
    QTest::addRow("read -1") << u"BtnReadINr"_s << u"-1"_s << QString() << false;
    QTest::addRow("read 70000") << u"BtnReadINr"_s << u"70000"_s << QString() << false;
    QTest::addRow("write value 70000") << u"BtnWriteINr"_s << u"3874"_s << u"70000"_s << false;
    QTest::addRow("write value -1") << u"BtnWriteINr"_s << u"3874"_s << u"-1"_s << false;
    QTest::addRow("read 3874") << u"BtnReadINr"_s << u"3874"_s << QString() << true;
  }
  void singleNumbers() {
    QFETCH(QString, button);
    QFETCH(QString, number);
    QFETCH(QString, value);
    QFETCH(bool, sent);
    TJnpWindow w;
    QVERIFY(w.Identified());
    QVERIFY(w.HWRead());
    auto* nr = qobject_cast<QLineEdit*>(w.Form->Control(u"EdtINr"_s));
    auto* result = qobject_cast<QLineEdit*>(w.Form->Control(u"EdtResultINr"_s));
    QVERIFY(nr && result);
    nr->setText(number);
    result->setText(value);
    if (!sent) w.Rig->Prompts.ExpectMessage(u" Value out of limits!"_s);
    w.Rig->Sim()->ClearRequests();
    w.Click(button);
    QVERIFY(w.Idle());
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QTest::qWait(150);
    const QStringList steps = Steps(w.Rig->Sim()->Requests());
    QCOMPARE(steps.contains(u"r3874"_s), sent);
    if (sent) QTRY_COMPARE_WITH_TIMEOUT(result->text(), u"120"_s, WaitMs);
    QCOMPARE(w.Rig->Sim()->InfoValue(3874), quint16(120));
  }

  // The HW file: the HW tab's caption and the window caption, an empty line, the visible rows; read back it
  // sets the rows again and sends nothing.
  void hwFileRoundTrip() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"hw.EPB"_s);
    TJnpWindow w;
    QVERIFY(w.Identified());
    QVERIFY(w.HWRead());
    const QStringList lines = SavedHWFile(w, path);
    const int width = TParameterFile(w.Form->FileWindow()).HwColumnWidth();
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.value(0), u"HW parameters JNP 121 Fw 02 GP"_s);
    QCOMPARE(lines.value(1), QString());
    QCOMPARE(lines.value(2).trimmed(), LabelValueLine(u"Calibration Voltage detection [V]"_s, width, u"120"_s));
    QCOMPARE(lines.value(3).trimmed(), LabelValueLine(u"Calibration ION-Flame-amplifier"_s, width, u"64"_s));

    w.HWRows()->SetEditText(0, u"99"_s);
    w.Rig->Sim()->ClearRequests();
    w.Rig->Prompts.ExpectOpenFile(path);
    w.Click(u"BtnHWLoad"_s);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.HWRows()->GetEditText(0).trimmed(), u"120"_s);
    QTest::qWait(150);
    QVERIFY(Steps(w.Rig->Sim()->Requests()).isEmpty());
  }

  // Another page's file, another device's, and a malformed line are refused with their message; nothing
  // changes. A last extra line is not looked at.
  void hwFileRefusals_data() {
    QTest::addColumn<int>("line");     // the line changed
    QTest::addColumn<QString>("text");  // its new text
    QTest::addColumn<QString>("message");
    QTest::addRow("safety file") << 0 << u"Safety parameters JNP 121 Fw 02 GP"_s << u"Wrong format of file"_s;
    QTest::addRow("other variant") << 0 << u"HW parameters JNP 121 Fw 02 P"_s << u"Different device! Scan,please"_s;
    QTest::addRow("other firmware") << 0 << u"HW parameters JNP 121 Fw 03 GP"_s
                                    << u"Different device! Scan,please"_s;
    QTest::addRow("malformed row") << 3 << u"Calibration ION-Flame-amplifier 77"_s << u"hw.EPB:4: no \" = \" in the line"_s;
    QTest::addRow("missing row") << 3 << u"#drop"_s << u"hw.EPB:4: a line is missing"_s;
    QTest::addRow("extra line") << 4 << u"anything"_s << QString();
  }
  void hwFileRefusals() {
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"hw.EPB"_s);
    TJnpWindow w;
    QVERIFY(w.Identified());
    QVERIFY(w.HWRead());
    QStringList lines = SavedHWFile(w, path);
    QCOMPARE(lines.size(), 4);
    const QString row1 = lines.value(2);
    lines[2] = row1.left(row1.indexOf(u" = "_s)) + u" = 33"_s;
    if (text == u"#drop"_s)
      lines.removeAt(line);
    else if (line < lines.size())
      lines[line] = text;
    else
      lines << text;
    QVERIFY(WriteTextLines(path, lines));
    w.Rig->Prompts.ExpectOpenFile(path);
    if (!message.isEmpty()) w.Rig->Prompts.ExpectMessage(message);
    w.Click(u"BtnHWLoad"_s);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.HWRows()->GetEditText(0).trimmed(), message.isEmpty() ? u"33"_s : u"120"_s);
    QCOMPARE(w.HWRows()->GetEditText(1).trimmed(), u"64"_s);
  }
};

QTEST_MAIN(TestJnp121HWPage)
#include "tst_jnp121hwpage.moc"
