// The MRQ 7xx HW page against the simulated devices: calibration moves the measured ion values into the
// ion rows and writes them with the protected write (four on an MRQ 780, two on the others), a short
// calibration reply ends with the message and writes nothing; the HW-parameter file (*.EPB) saves the
// boxes, the shown rows and the market and loads back in two passes, refusing another page, language or
// variant and a malformed line with nothing changed, taking a file of another firmware and what an older,
// shorter file has.

#include <QComboBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "bus/chipcomservices.h"
#include "core/paramlines.h"
#include "core/textfile.h"
#include "core/widgets/checkgroup.h"
#include "devices/infonumber/mrq/mrqwindow.h"
#include "tests/devices/infonumber/mrq/mrqrig.h"
#include "tests/support/filebytes.h"

using namespace Qt::StringLiterals;
using namespace mrqtest;

namespace {

// The window opened and its HW page saved to path.
bool SavedHWFile(TMrqWindow& w, const QString& path) {
  if (!w.Ready()) return false;
  w.Rig->Prompts.ExpectSaveFile(path);
  w.Click(u"BtnHWSave"_s);
  return w.Rig->Prompts.AllAnswered() && QFile::exists(path);
}

}  // namespace

class TestMrqHWPage : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  // The measured values land in the ion rows and go out with the HW write; the device then holds them.
  void calibration_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QList<quint16>>("measured");
    QTest::addRow("MRQ 780: four") << u"mrq780"_s << QList<quint16>{3177, 3178, 3179, 3180};
    QTest::addRow("MRQ 760: two") << u"mrq760"_s << QList<quint16>{3177, 3178};
  }
  void calibration() {
    QFETCH(QString, device);
    QFETCH(QList<quint16>, measured);
    TMrqWindow w(device);
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(10);
    // On the HW page, as the user clicks it: the process poll has stopped, its last request answered.
    QTabWidget* pages = w.Form->Pages();
    for (int i = 0; i < pages->count(); ++i)
      if (pages->widget(i)->isAncestorOf(w.Form->Control(u"BtnCalib"_s))) pages->setCurrentIndex(i);
    QVERIFY(pages->currentIndex() > 0);
    QVERIFY(w.Idle());
    const int processRole = w.Role(inforole::Process);
    QTRY_VERIFY_WITH_TIMEOUT(w.Form->Core().Buffer(processRole)->State == xsIdle, WaitMs);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Prompts.ExpectMessage(u"For calibration disconnect Io-input!"_s);
    w.Click(u"BtnCalib"_s);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, WaitMs);
    QVERIFY(finished.first().first().toBool());
    QVERIFY(w.Idle());
    const QList<TInfoStartRecord> calib = w.Starts(w.Role("calibration"));
    QCOMPARE(calib.size(), 1);
    QCOMPARE(calib.first().Telegram, CComRead(measured));
    QCOMPARE(calib.first().DelayMs, 100);
    const QList<TInfoStartRecord> process = w.Starts(processRole);
    QVERIFY(std::any_of(process.begin(), process.end(), [](const TInfoStartRecord& s) { return s.DelayMs == 80; }));
    for (int i = 0; i < measured.size(); ++i) {
      const quint16 value = w.Rig->Sim()->InfoValue(measured[i]);
      QCOMPARE(w.Row(u"EGrpHWParas"_s, 1 + i), QString::number(value));
      QCOMPARE(w.Rig->Sim()->InfoValue(quint16(3168 + i)), value);
    }
    // The rows not measured keep their values on the device.
    if (measured.size() == 2) QCOMPARE(w.Rig->Sim()->InfoValue(3170), quint16(52));
  }

  // A calibration reply without every value: the message, the job ended, nothing written.
  void shortCalibrationReply() {
    TMrqWindow w;
    QVERIFY(w.Ready());
    QVERIFY(w.Rig->Sim()->InjectFault(u"short@0A540C69"_s));
    w.Rig->Prompts.ExpectMessage(u"For calibration disconnect Io-input!"_s)
        .ExpectMessage(u"Error during data transfer!"_s);
    w.Click(u"BtnCalib"_s);
    QVERIFY(QTest::qWaitFor([&] { return w.Rig->Prompts.AllAnswered(); }, WaitMs));
    QVERIFY(w.Idle());
    QCOMPARE(w.Row(u"EGrpHWParas"_s, 1), u"52"_s);
    QVERIFY(!w.Rig->Sim()->Requests().contains(Crc("0310FF")));
    QCOMPARE(w.Rig->Sim()->InfoValue(3168), quint16(52));
  }

  // Saved, changed and loaded back: the file holds every box, the shown rows and the market, padded to one
  // column; the load sets the enabled controls and sends nothing.
  void fileRoundTrip() {
    TMrqWindow w;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"hw.EPB"_s);
    QVERIFY(SavedHWFile(w, path));
    const QStringList lines = ReadTextLines(path);
    QCOMPARE(lines.value(0), u"HW parameters "_s + w.Form->Caption());
    QVERIFY(lines.value(0).contains(u"MRQ 780"_s));
    QCOMPARE(lines.value(1), QString());
    QCOMPARE(lines.size(), 2 + 7 + 8 + 1);
    // One column: one more than the longest box caption or row label.
    const int width = int(u"Customer specific version (V2 with TH2)"_s.size()) + 1;
    QCOMPARE(lines.value(4), LabelValueLine(u"Air valve control"_s, width, u"1"_s));
    QCOMPARE(lines.value(14).trimmed(), LabelValueLine(u"Switching cycle at 3sec"_s, width, u"3"_s));
    QCOMPARE(lines.last(), LabelValueLine(u"Market"_s, width, u"-"_s));

    w.Group(u"EGrpHWParas"_s)->SetEditText(5, u"99"_s);
    qobject_cast<TCheckGroup*>(w.Form->Control(u"ChkGrpMB0003"_s))->Uncheck(2);
    const auto sent = [&w] {
      QList<QByteArray> r = w.Rig->Sim()->Requests();
      r.removeIf([](const QByteArray& t) { return t.size() > 1 && quint8(t[1]) == 0x40; });
      return r.size();
    };
    const qsizetype before = sent();
    w.Rig->Prompts.ExpectOpenFile(path);
    w.Click(u"BtnHWLoad"_s);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Row(u"EGrpHWParas"_s, 5), u"3"_s);
    QVERIFY(qobject_cast<TCheckGroup*>(w.Form->Control(u"ChkGrpMB0003"_s))->IsChecked(2));
    QTest::qWait(200);
    QCOMPARE(sent(), before);
  }

  // Another page's or language's file, another variant's and a malformed one are refused and change nothing;
  // another firmware's file and an older, shorter one load.
  void fileLoads_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("row5");
    QTest::addRow("firmware 02") << u"fw02"_s << QString() << u"3"_s;
    QTest::addRow("German file") << u"german"_s << u"Wrong format of file"_s << u"99"_s;
    QTest::addRow("parameter file") << u"page"_s << u"Wrong format of file"_s << u"99"_s;
    QTest::addRow("MRQ 760 file") << u"variant"_s << u"Different device! Scan,please"_s << u"99"_s;
    QTest::addRow("malformed line") << u"malformed"_s << u"hw.EPB:16: no \" = \" in the line"_s << u"99"_s;
    QTest::addRow("unknown market") << u"market"_s << u"hw.EPB:18: \"X\" is no item of CbBxMarkt"_s << u"99"_s;
    QTest::addRow("older, shorter") << u"short"_s << QString() << u"99"_s;
  }
  void fileLoads() {
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(QString, row5);
    TMrqWindow w;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"hw.EPB"_s);
    QVERIFY(SavedHWFile(w, path));
    QStringList lines = ReadTextLines(path);
    QCOMPARE(lines.size(), 18);
    // The scan's name writes "Fw 01", the variant caption "Fw01".
    if (change == u"fw02"_s) lines[0].replace(u"Fw 01"_s, u"Fw 02"_s).replace(u"Fw01"_s, u"Fw02"_s);
    if (change == u"german"_s) lines[0].replace(u"HW parameters"_s, u"HW-Parameter"_s);
    if (change == u"page"_s) lines[0].replace(u"HW parameters"_s, u"Parameters"_s);
    if (change == u"variant"_s) lines[0].replace(u"780"_s, u"760"_s);
    if (change == u"malformed"_s) lines[15] = u"Switching cycle at 5sec 5"_s;
    if (change == u"market"_s) lines[17] = lines[17].section(u" = "_s, 0, 0) + u" = X"_s;
    // An older file: the boxes and the first three rows; the box of the air valve was ticked off.
    if (change == u"short"_s) {
      lines = lines.mid(0, 12);
      lines[4] = lines[4].section(u" = "_s, 0, 0) + u" = 0"_s;
    }
    QVERIFY(WriteTextLines(path, lines));
    w.Group(u"EGrpHWParas"_s)->SetEditText(5, u"99"_s);
    w.Rig->Prompts.ExpectOpenFile(path);
    if (!message.isEmpty()) w.Rig->Prompts.ExpectMessage(message);
    w.Click(u"BtnHWLoad"_s);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Row(u"EGrpHWParas"_s, 5), row5);
    auto* boxes = qobject_cast<TCheckGroup*>(w.Form->Control(u"ChkGrpMB0003"_s));
    QCOMPARE(boxes->IsChecked(2), change != u"short"_s);
  }
};

QTEST_MAIN(TestMrqHWPage)
#include "tst_mrqhwpage.moc"
