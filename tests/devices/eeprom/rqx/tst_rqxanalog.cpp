// The RQX window's analog page aids against a simulated 4-20 mA RQX: the
// filter and hysteresis spins within their steps, the characteristic chart
// after the read, and the linearisation between the end rows (a row outside
// 0..100 changes nothing).

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/rqx/rqx.h"
#include "devices/eeprom/rqx/rqxanalog.h"
#include "sim/commandscripts.h"
#include "devices/eeprom/ui/curvechart.h"
#include "tests/devices/eeprom/windowrighelpers.h"
#include "tests/support/rqwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

using eepromwindowtest::JobWaitMs;
using eepromwindowtest::WindowOf;
const QString AnalogPage = u"TbShtAnalog"_s;

// Scans, opens the window and waits until the analog page has been read and is idle. Any failure
// gives nullptr, which initTestCase and calibration check.
TEepromWindow* OpenAnalog(DeviceWindowRig& rig) {
  if (!rig.Scan()) return nullptr;
  TEepromWindow* window = WindowOf(rig.OpenDeviceWindow());
  if (!window) return nullptr;
  window->Pages()->setCurrentWidget(window->findChild<QWidget*>(AnalogPage));
  if (!QTest::qWaitFor([&] { return window->PageReadOnce(AnalogPage) && !window->PageBusy(AnalogPage); }, JobWaitMs))
    return nullptr;
  return window;
}

QString Text(TEepromWindow* w, const QString& control) {
  const TFormControl* c = w->Form().Control(control);
  return c ? c->Text : u"<none>"_s;
}

// click() runs directly connected handlers before it returns, so a test can compare straight
// afterwards. It does nothing on a disabled button.
void Click(TEepromWindow* w, const QString& name) {
  auto* b = w->findChild<QPushButton*>(name);
  QVERIFY2(b, qPrintable(name));
  b->click();
}

}  // namespace

// The spin, linearise and key tests share one window, so each of them sets the fields it depends
// on first. The calibration test starts its own device, because its scripted result differs from
// row to row.
class TestRqxAnalog : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The common settings and the short delays have to be in place before the rig starts and the
    // page is read.
    eepromwindowtest::SetUpEepromWindowTests();
    Rqx::TTimings::PageDelayMs = 0;
    TProcessPoller::PeriodMs = 50;
    rig = rqwindowtest::StartedRig(u"rqxa-fw01"_s);
    QVERIFY(rig);
    window = OpenAnalog(*rig);
    QVERIFY(window);
  }
  void cleanupTestCase() { rig.reset(); }

  // The spins: a tenth of a second (0.1..1.0), 0.02 mA (0.02..0.20).
  void spins_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("shown");
    // One step is 0.1, so 0.5 becomes 0.6. At a limit the value stays put and does not wrap round
    // to the other end.
    QTest::newRow("filter up") << u"EdtFilt/0"_s << u"0.5"_s << u"SpnBtnFiltUp"_s << u"0.6"_s;
    QTest::newRow("filter at 1.0 up") << u"EdtFilt/0"_s << u"1.0"_s << u"SpnBtnFiltUp"_s << u"1.0"_s;
    QTest::newRow("filter at 0.1 down") << u"EdtFilt/0"_s << u"0.1"_s << u"SpnBtnFiltDown"_s << u"0.1"_s;
    // One step is 0.02: 0.04 becomes 0.06. The texts are compared, so the two decimals count, as
    // in 0.20 below.
    QTest::newRow("hysteresis up") << u"EdtHyst/0"_s << u"0.04"_s << u"SpnBtnHystUp"_s << u"0.06"_s;
    QTest::newRow("hysteresis at 0.02 down") << u"EdtHyst/0"_s << u"0.02"_s << u"SpnBtnHystDown"_s << u"0.02"_s;
    QTest::newRow("hysteresis at 0.20 up") << u"EdtHyst/0"_s << u"0.20"_s << u"SpnBtnHystUp"_s << u"0.20"_s;
    // A text that is no number is left alone and not replaced by a limit.
    QTest::newRow("no number") << u"EdtFilt/0"_s << u"x"_s << u"SpnBtnFiltUp"_s << u"x"_s;
  }
  void spins() {
    QFETCH(QString, edit);
    QFETCH(QString, start);
    QFETCH(QString, button);
    QFETCH(QString, shown);
    window->Form().SetText(edit, start);
    Click(window, button);
    QCOMPARE(Text(window, edit), shown);
  }

  // After the read the first curve is drawn (the second curve's frame is
  // hidden in mode 1); linearising 0 and 100 gives 25, 50, 75 and redraws;
  // an end row outside 0..100 changes nothing.
  void linearise_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("rows");  // rows 1..3 afterwards
    // The computed rows appear without decimals, 25 and not 25.00, unlike the texts
    // Rq::LinearizeCurve returns.
    QTest::newRow("0 and 100") << u"0"_s << u"100"_s << QStringList{u"25"_s, u"50"_s, u"75"_s};
    // The step is (30 - 10) / 4 = 5, giving 15, 20 and 25.
    QTest::newRow("10 and 30") << u"10"_s << u"30"_s << QStringList{u"15"_s, u"20"_s, u"25"_s};
    // The three middle rows keep the texts the test put there. An end row that is too high or
    // empty must not lead to a partial change.
    QTest::newRow("row 4 at 120") << u"0"_s << u"120"_s << QStringList{u"1.00"_s, u"2.00"_s, u"3.00"_s};
    QTest::newRow("row 0 empty") << QString() << u"100"_s << QStringList{u"1.00"_s, u"2.00"_s, u"3.00"_s};
  }
  void linearise() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QStringList, rows);
    auto* chart = window->findChild<TCurveChart*>(u"ChartPos"_s);
    QVERIFY(chart);
    // Leaving the page and coming back reads it again, so every row of the table starts from the
    // device's curve and not from the previous linearisation.
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtService"_s));
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(AnalogPage));
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(AnalogPage), JobWaitMs);
    // the device's curve 0/25/50/75/100 %
    QCOMPARE(chart->Curve(0), (QList<QPointF>{{4, 0}, {8, 25}, {12, 50}, {16, 75}, {20, 100}}));
    QVERIFY(chart->Curve(1).isEmpty());
    // Filled with 1.00, 2.00 and 3.00, which no accepted case produces, so an untouched row can be
    // told from a computed one.
    for (int r = 1; r < 4; ++r) window->Form().SetText(u"EGrpAnalog/%1"_s.arg(r), u"%1.00"_s.arg(r));
    window->Form().SetText(u"EGrpAnalog/0"_s, first);
    window->Form().SetText(u"EGrpAnalog/4"_s, last);
    Click(window, u"btnLinear1"_s);
    for (int r = 1; r < 4; ++r) QCOMPARE(Text(window, u"EGrpAnalog/%1"_s.arg(r)), rows.at(r - 1));
    // 1.00 in the first row marks the refused cases, where no new curve is expected. Otherwise
    // point 2 of the chart has to match row 2, for example 50.
    if (rows.first() != u"1.00"_s) QCOMPARE(chart->Curve(0).value(2).y(), rows.at(1).toDouble());
  }

  // Space or Enter in an edit of the page, or Tab released, redraws the curve.
  void redrawKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("release");
    QTest::newRow("Space") << int(Qt::Key_Space) << false;
    QTest::newRow("Enter") << int(Qt::Key_Return) << false;
    QTest::newRow("Tab released") << int(Qt::Key_Tab) << true;
  }
  void redrawKeys() {
    QFETCH(int, key);
    QFETCH(bool, release);
    auto* chart = window->findChild<TCurveChart*>(u"ChartPos"_s);
    QVERIFY(chart);
    // All five rows get a valid number, 0 to 100 in steps of 25, so that a complete curve can be
    // drawn.
    for (int r = 0; r < 5; ++r) window->Form().SetText(u"EGrpAnalog/%1"_s.arg(r), QString::number(r * 25));
    // Row 2 moves off the straight line, from 50 to 60. The 60 expected in the chart at the end
    // therefore comes from this value.
    window->Form().SetText(u"EGrpAnalog/2"_s, u"60"_s);
    // Brings the form's texts into the widgets, since the key event goes to the real line edit.
    window->Binder().ShowAll();
    auto* edit = qobject_cast<QLineEdit*>(window->Binder().Widget(u"EGrpAnalog/2"_s));
    QVERIFY(edit);
    // Only one half of the keystroke is sent, so the test tells a redraw on press from one on
    // release.
    if (release)
      QTest::keyRelease(edit, Qt::Key(key));
    else
      QTest::keyPress(edit, Qt::Key(key));
    QCOMPARE(chart->Curve(0).value(2).y(), 60.0);
  }

  // The 4/20 mA calibration: asked first; code 6 or 7, the data byte and
  // Info_Kali; the result told by its value; the analog page held meanwhile.
  void calibration_data() {
    QTest::addColumn<bool>("at20");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");  // empty: cancelled
    QTest::newRow("4 mA, done") << false << int(PbOk) << 30 << u"Calibration successful."_s;
    // 4 and 5 have messages of their own, while 33 is unknown to this window; its success value is
    // 30.
    QTest::newRow("20 mA, too small") << true << int(PbOk) << 4 << u"Signal too small!"_s;
    QTest::newRow("4 mA, too large") << false << int(PbOk) << 5 << u"Signal too large!"_s;
    QTest::newRow("20 mA, other") << true << int(PbOk) << 33 << u"Unknown value!"_s;
    QTest::newRow("cancelled") << false << int(PbCancel) << 30 << QString();
  }
  void calibration() {
    QFETCH(bool, at20);
    QFETCH(int, answer);
    QFETCH(int, result);
    QFETCH(QString, message);
    SimScriptOptions scripts;
    // The result is part of the simulator's script, so it has to be set before the rig starts.
    scripts.KaliAnalog = result;
    auto own = rqwindowtest::StartedRig(u"rqxa-fw01"_s, scripts);
    QVERIFY(own);
    TEepromWindow* w = OpenAnalog(*own);
    QVERIFY(w);
    Simulator& sim = *own->Sim();
    sim.ClearRadi2Items();
    // The question is expected first and the result message second. A cancelled row expects no
    // second message.
    own->Prompts.ExpectMessage(at20 ? u"20 mA"_s : u"4 mA"_s, answer);
    if (!message.isEmpty()) own->Prompts.ExpectMessage(message);
    Click(w, at20 ? u"Btn20mACalib"_s : u"Btn4mACalib"_s);
    if (message.isEmpty()) {
      // Nothing signals that no job was started, so the test waits a moment before it looks. The
      // cancelled row is the 4 mA one, hence code 6.
      QTest::qWait(200);
      QVERIFY(!Rqx::AnalogCalibrating(*w));
      QVERIFY(!Radi2Wire(sim).contains(u"S81=6"_s));
      return;
    }
    // Checked right after the click, before the event loop is run again, so the calibration must
    // count as running from the start.
    QVERIFY(Rqx::AnalogCalibrating(*w));
    // the page is held: its read does nothing
    QVERIFY(!w->ReadPage(AnalogPage));
    QTRY_VERIFY_WITH_TIMEOUT(own->Prompts.AllAnswered(), JobWaitMs);
    const int code = at20 ? 7 : 6;
    const QStringList wire = Radi2Wire(sim);
    const int at = int(wire.indexOf(u"S81=%1"_s.arg(code)));
    QVERIFY(at >= 0);
    // The four items must follow each other directly: the code, its complement to 255 (6 with 249,
    // 7 with 248), the data byte and the read of 0xFB16, which is 64278 in the wire text.
    QCOMPARE(wire.mid(at, 4), (QStringList{u"S81=%1"_s.arg(code), u"S82=%1"_s.arg(255 - code), u"D100"_s,
                                            u"X%1"_s.arg(0xFB16)}));
    // Once the result message is answered the hold has to be gone, or the analog page could not be
    // read again.
    QVERIFY(!Rqx::AnalogCalibrating(*w));
  }

 private:
  std::unique_ptr<DeviceWindowRig> rig;
  // A plain pointer set in initTestCase. It is used only while the rig above exists, as
  // cleanupTestCase runs after the last test.
  TEepromWindow* window = nullptr;
};

QTEST_MAIN(TestRqxAnalog)
#include "tst_rqxanalog.moc"
