// The RQX window's manual operation as the program runs it against a
// simulated RQX: drive to a position (code 9, the set point's two bytes),
// simulate the inputs (code 10, the input bits, the analog set point), leave
// with code 11, the two modes excluding each other, the fault reset with and
// without a maintenance date, and a refused "leave manual": told, the box
// follows the device.

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/rq/rqcommission.h"
#include "devices/eeprom/rqx/rqx.h"
#include "devices/eeprom/rqx/rqxmanual.h"
#include "sim/radi2memory.h"
#include "tests/devices/eeprom/windowrighelpers.h"
#include "tests/support/rqwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

using eepromwindowtest::JobWaitMs;
using eepromwindowtest::WindowOf;
// Addresses of the simulated RQX (sim/data/eeprom/rqx-fw01.txt).
constexpr int FunctionCode = 0x51, FunctionCheck = 0x52, Openpos = 0x29, Xext = 0x54, Inputs = 0x5C;
constexpr int LogicByte = 0x80;  // RQ_LogicE, read by the status poll alone
constexpr int AnaVarnik = 0xFB14;
constexpr int OpenDate = 0x133, CycleDate = 0x130;

using rqwindowtest::Item;
QStringList CodeItems(int code) { return {Item(u'S', FunctionCode, code), Item(u'S', FunctionCheck, 0xFF - code)}; }

// The items with a value (the writes), in wire order.
QStringList Writes(const Simulator& sim) {
  QStringList out;
  for (const QString& item : Radi2Wire(sim))
    if (item.contains(u'=')) out << item;
  return out;
}

TEepromWindow* Open(DeviceWindowRig& rig) {
  if (!rig.Scan()) return nullptr;
  TEepromWindow* window = WindowOf(rig.OpenDeviceWindow());
  if (!window) return nullptr;
  // the process page polls
  if (!QTest::qWaitFor([&] { return !window->Form().Control(u"EGrpValues/5"_s)->Text.trimmed().isEmpty(); },
                       JobWaitMs))
    return nullptr;
  return window;
}

bool Enabled(TEepromWindow* w, const QString& control) {
  const TFormControl* c = w->Form().Control(control);
  return c && c->Enabled;
}

using rqwindowtest::Click;

void Type(TEepromWindow* w, const QString& name, const QString& text) {
  auto* edit = w->findChild<QLineEdit*>(name);
  QVERIFY2(edit && edit->isEnabled(), qPrintable(name));
  edit->setText(text);
}

}  // namespace

class TestRqxManual : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { QLocale::setDefault(QLocale::c()); }
  void initTestCase() {
    eepromwindowtest::SetUpEepromWindowTests();
    Rqx::TTimings::PageDelayMs = 0;
    TProcessPoller::PeriodMs = 50;
  }

  // Code 9 (with the full travel read); the controls once the device took it;
  // 100 % of 2400 steps goes out low byte first; 150 % is clamped; code 11
  // leaves and disables the controls at once.
  void drivePosition() {
    auto rig = rqwindowtest::StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    QVERIFY(!Enabled(window, u"Edit1"_s));
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    Click(window, u"ChkBxActivatePos"_s);
    QVERIFY(!Enabled(window, u"chkBxActivateInlets"_s));
    QTRY_VERIFY_WITH_TIMEOUT(Enabled(window, u"Edit1"_s), JobWaitMs);
    QCOMPARE(Writes(sim), CodeItems(9));
    QVERIFY(Radi2Wire(sim).contains(u"D%1"_s.arg(Openpos)));
    QVERIFY(Radi2Wire(sim).contains(u"D%1"_s.arg(Openpos + 1)));
    QVERIFY(window->Form().Control(u"lblActivatePos"_s)->Visible);
    QTRY_VERIFY_WITH_TIMEOUT(window->Form().Control(u"ChkBxHB"_s)->Checked, JobWaitMs);
    QVERIFY(window->Form().Control(u"LblStatusHB"_s)->Visible);
    QVERIFY(!window->Form().Control(u"lblNegativeLogic"_s)->Visible);
    sim.ClearRadi2Items();
    Type(window, u"Edit1"_s, u"100"_s);
    Click(window, u"btnPosSoll"_s);
    QTRY_COMPARE_WITH_TIMEOUT(Writes(sim), (QStringList{Item(u'S', Xext + 1, 0x60), Item(u'S', Xext, 0x89)}),
                              JobWaitMs);
    QCOMPARE(rig->Memory().Read('D', 0x56), 0x09);  // the device drives to 2400 steps
    QCOMPARE(rig->Memory().Read('D', 0x57), 0x60);
    QTRY_VERIFY_WITH_TIMEOUT(!window->Engine()->Busy(Rqx::TRqxManual::Of(*window)->PositionPage()), JobWaitMs);
    Type(window, u"Edit1"_s, u"150"_s);
    Click(window, u"btnPosSoll"_s);
    QCOMPARE(window->Form().Control(u"Edit1"_s)->Text, u"100.00"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!window->Engine()->Busy(Rqx::TRqxManual::Of(*window)->PositionPage()), JobWaitMs);
    // a step of the medium resolution
    Click(window, u"SpnBtnHandbetriebDown"_s);
    QCOMPARE(window->Form().Control(u"Edit1"_s)->Text, u"99.58"_s);
    sim.ClearRadi2Items();
    Click(window, u"ChkBxActivatePos"_s);
    QVERIFY(!Enabled(window, u"Edit1"_s));
    QVERIFY(!Enabled(window, u"btnPosSoll"_s));
    QVERIFY(Enabled(window, u"chkBxActivateInlets"_s));
    QTRY_COMPARE_WITH_TIMEOUT(Writes(sim), CodeItems(11), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!window->Form().Control(u"ChkBxHB"_s)->Checked, JobWaitMs);
    QVERIFY(!window->Form().Control(u"LblStatusHB"_s)->Visible);
    // the status poll's input logic
    QVERIFY(rig->Memory().SetSymbol(u"RQ_LogicE"_s, QByteArray(1, char(0x02))));
    QTRY_VERIFY_WITH_TIMEOUT(window->Form().Control(u"lblNegativeLogic"_s)->Visible, JobWaitMs);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // The full travel by the device's drive code, end to end: each profile's
  // position is half its travel, and "drive to 50 %" sends half of it. Code 15
  // takes the device's own "Openpos" (1200 steps), polled with the status.
  void driveCodes_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("stepsFor100");
    QTest::addColumn<bool>("openposPolled");
    QTest::addColumn<QString>("stepUp");  // 50 % and one medium step (10 steps)
    QTest::newRow("code 0: 2400") << u"rqx-fw01"_s << 2400 << false << u"50.42"_s;
    QTest::newRow("code 1: 320") << u"rqxa-fw01"_s << 320 << false << u"53.13"_s;
    QTest::newRow("code 15: Openpos 1200") << u"rqx15-fw01"_s << 1200 << true << u"50.83"_s;
  }
  void driveCodes() {
    QFETCH(QString, profile);
    QFETCH(int, stepsFor100);
    QFETCH(bool, openposPolled);
    QFETCH(QString, stepUp);
    auto rig = rqwindowtest::StartedRig(profile);
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    QTRY_COMPARE_WITH_TIMEOUT(window->Form().Control(u"EGrpValues/1"_s)->Text, u"50.00"_s, JobWaitMs);
    QCOMPARE(window->Form().Control(u"EGrpValues/0"_s)->Text, u"50.00"_s);
    QCOMPARE(window->Form().Control(u"EGrpValues/3"_s)->Text, u"45.00"_s);
    QTRY_COMPARE_WITH_TIMEOUT(window->findChild<QProgressBar*>(u"PrgBarStellung"_s)->value(), 50, JobWaitMs);
    // "Openpos" is polled with the status only on the drive that names it
    // (two status polls seen: a whole one lies between them).
    sim.ClearRadi2Items();
    const QString logicRead = u"D%1"_s.arg(LogicByte);
    QTRY_VERIFY_WITH_TIMEOUT(Radi2Wire(sim).count(logicRead) >= 2, JobWaitMs);
    QCOMPARE(Radi2Wire(sim).contains(u"D%1"_s.arg(Openpos)), openposPolled);
    QCOMPARE(Radi2Wire(sim).contains(u"D%1"_s.arg(Openpos + 1)), openposPolled);

    Click(window, u"ChkBxActivatePos"_s);
    QTRY_VERIFY_WITH_TIMEOUT(Enabled(window, u"Edit1"_s), JobWaitMs);
    sim.ClearRadi2Items();
    Type(window, u"Edit1"_s, u"50"_s);
    Click(window, u"btnPosSoll"_s);
    const int half = stepsFor100 / 2;
    QTRY_COMPARE_WITH_TIMEOUT(Writes(sim),
                              (QStringList{Item(u'S', Xext + 1, half & 0xFF), Item(u'S', Xext, (half >> 8) | 0x80)}),
                              JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!window->Engine()->Busy(Rqx::TRqxManual::Of(*window)->PositionPage()), JobWaitMs);
    // the full travel bounds the target: 150 % drives to the last step, not past it
    sim.ClearRadi2Items();
    Type(window, u"Edit1"_s, u"150"_s);
    Click(window, u"btnPosSoll"_s);
    QCOMPARE(window->Form().Control(u"Edit1"_s)->Text, u"100.00"_s);
    QTRY_COMPARE_WITH_TIMEOUT(
        Writes(sim), (QStringList{Item(u'S', Xext + 1, stepsFor100 & 0xFF), Item(u'S', Xext, (stepsFor100 >> 8) | 0x80)}),
        JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!window->Engine()->Busy(Rqx::TRqxManual::Of(*window)->PositionPage()), JobWaitMs);
    // a medium step is 10 steps of the drive's travel
    Type(window, u"Edit1"_s, u"50"_s);
    Click(window, u"SpnBtnHandbetriebUp"_s);
    QCOMPARE(window->Form().Control(u"Edit1"_s)->Text, stepUp);
  }

  // Percent and degree texts, the set point the steps give back and the
  // clamped target all carry the locale's decimal separator; the user's
  // "50,00" under German drives to the same step as "50.00" under English.
  void localeNumbers_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("half");
    QTest::addColumn<QString>("stepped");
    QTest::addColumn<QString>("full");
    QTest::newRow("German") << u"de_DE"_s << u"50,00"_s << u"50,42"_s << u"100,00"_s;
    QTest::newRow("English") << u"en_US"_s << u"50.00"_s << u"50.42"_s << u"100.00"_s;
  }
  void localeNumbers() {
    QFETCH(QString, locale);
    QFETCH(QString, half);
    QFETCH(QString, stepped);
    QFETCH(QString, full);
    QLocale::setDefault(QLocale(locale));
    auto rig = rqwindowtest::StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(window->Form().Control(u"EGrpValues/1"_s)->Text, half, JobWaitMs);
    QCOMPARE(window->Form().Control(u"EGrpValues/3"_s)->Text, QString(half).replace(u"50"_s, u"45"_s));
    Click(window, u"ChkBxActivatePos"_s);
    QTRY_VERIFY_WITH_TIMEOUT(Enabled(window, u"Edit1"_s), JobWaitMs);
    Type(window, u"Edit1"_s, half);
    Click(window, u"SpnBtnHandbetriebUp"_s);
    QCOMPARE(window->Form().Control(u"Edit1"_s)->Text, stepped);
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    Type(window, u"Edit1"_s, half);
    Click(window, u"btnPosSoll"_s);
    QCOMPARE(window->Form().Control(u"Edit1"_s)->Text, half);
    QTRY_COMPARE_WITH_TIMEOUT(Writes(sim), (QStringList{Item(u'S', Xext + 1, 0xB0), Item(u'S', Xext, 0x84)}), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!window->Engine()->Busy(Rqx::TRqxManual::Of(*window)->PositionPage()), JobWaitMs);
    Type(window, u"Edit1"_s, u"150"_s);
    Click(window, u"btnPosSoll"_s);
    QCOMPARE(window->Form().Control(u"Edit1"_s)->Text, full);
    QTRY_VERIFY_WITH_TIMEOUT(!window->Engine()->Busy(Rqx::TRqxManual::Of(*window)->PositionPage()), JobWaitMs);
    QLocale::setDefault(QLocale::c());
  }

  // The position edit's keys: Up and Down step (medium: 10 steps of 2400), Enter drives.
  void positionKeys() {
    auto rig = rqwindowtest::StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    Click(window, u"ChkBxActivatePos"_s);
    QTRY_VERIFY_WITH_TIMEOUT(Enabled(window, u"Edit1"_s), JobWaitMs);
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    Type(window, u"Edit1"_s, u"50"_s);
    auto* edit = window->findChild<QLineEdit*>(u"Edit1"_s);
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(edit->text(), u"50.42"_s);
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(edit->text(), u"50.00"_s);
    QTest::keyClick(edit, Qt::Key_Return);
    // 1200 steps = 0x04B0
    QTRY_COMPARE_WITH_TIMEOUT(Writes(sim), (QStringList{Item(u'S', Xext + 1, 0xB0), Item(u'S', Xext, 0x84)}),
                              JobWaitMs);
  }

  // Code 10; E1 and E2 as bits of EB_0000; 25.0 mA as 250 tenths; code 11.
  void simulateInputs() {
    auto rig = rqwindowtest::StartedRig(u"rqxa-fw01"_s);
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    Click(window, u"chkBxActivateInlets"_s);
    QVERIFY(!Enabled(window, u"ChkBxActivatePos"_s));
    QTRY_VERIFY_WITH_TIMEOUT(Enabled(window, u"CHkBxE1Hand"_s), JobWaitMs);
    QCOMPARE(Writes(sim), CodeItems(10));
    Click(window, u"CHkBxE1Hand"_s);
    QTRY_VERIFY_WITH_TIMEOUT(Writes(sim).contains(Item(u'S', Inputs, 1)) &&
                                 !window->Engine()->Busy(Rqx::TRqxManual::Of(*window)->InputsPage()),
                             JobWaitMs);
    Click(window, u"chkBxE2Hand"_s);
    QTRY_VERIFY_WITH_TIMEOUT(Writes(sim).contains(Item(u'S', Inputs, 3)), JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(rig->Memory().Read('D', Inputs), 3, JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!window->Engine()->Busy(Rqx::TRqxManual::Of(*window)->InputsPage()), JobWaitMs);
    Type(window, u"edtAnaSoll"_s, u"25.0"_s);
    Click(window, u"BtnAnaSoll"_s);
    QTRY_VERIFY_WITH_TIMEOUT(Writes(sim).contains(Item(u'Y', AnaVarnik, 250)), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!window->Engine()->Busy(Rqx::TRqxManual::Of(*window)->InputsPage()), JobWaitMs);
    // the spin: one tenth down, never below 0
    Click(window, u"SpnBtnAnaSollDown"_s);
    QCOMPARE(window->Form().Control(u"edtAnaSoll"_s)->Text, u"24.9"_s);
    Type(window, u"edtAnaSoll"_s, u"30"_s);
    Click(window, u"BtnAnaSoll"_s);
    QCOMPARE(window->Form().Control(u"edtAnaSoll"_s)->Text, u"25.0"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!window->Engine()->Busy(Rqx::TRqxManual::Of(*window)->InputsPage()), JobWaitMs);
    sim.ClearRadi2Items();
    Click(window, u"chkBxActivateInlets"_s);
    QVERIFY(!Enabled(window, u"CHkBxE1Hand"_s));
    QTRY_COMPARE_WITH_TIMEOUT(Writes(sim), CodeItems(11), JobWaitMs);
    QVERIFY(Enabled(window, u"ChkBxActivatePos"_s));
  }

  // The fault reset: code 5; for a maintenance notice its reset date as well.
  void faultReset_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("date");  // -1: none
    QTest::newRow("open-close notice") << 22 << OpenDate;
    QTest::newRow("cycles notice") << 21 << CycleDate;
    QTest::newRow("internal fault") << 5 << -1;
  }
  void faultReset() {
    QFETCH(int, fault);
    QFETCH(int, date);
    auto rig = rqwindowtest::StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    QVERIFY(rig->Memory().SetSymbol(u"F_Code"_s, QByteArray(1, char(fault))));
    QTRY_COMPARE_WITH_TIMEOUT(window->Form().Control(u"CbBxFCode"_s)->Index, fault, JobWaitMs);
    Rq::TClock::Today = [] { return QDate(2026, 12, 15); };
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    Click(window, u"BtnResetFCode"_s);
    QStringList expected = CodeItems(5);
    if (date >= 0) expected << Item(u'W', date, 15) << Item(u'W', date + 1, 12) << Item(u'W', date + 2, 26);
    QTRY_COMPARE_WITH_TIMEOUT(Writes(sim), expected, JobWaitMs);
    Rq::TClock::Today = [] { return QDate::currentDate(); };
    // a date written into the EEPROM goes behind the identity items
    const QStringList wire = Radi2Wire(sim);
    QCOMPARE(wire.contains(u"C239"_s), date >= 0);
    if (date >= 0) QVERIFY(wire.indexOf(u"C247"_s) < wire.indexOf(CodeItems(5).first()));
    if (date >= 0) QCOMPARE(rig->Memory().Read('R', date + 1), 12);
  }

  // Another device answering the identity of a maintenance notice's reset:
  // the message, neither the code nor the date reached the device.
  void faultResetOtherDevice() {
    auto rig = rqwindowtest::StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    QVERIFY(rig->Memory().SetSymbol(u"F_Code"_s, QByteArray(1, char(22))));
    QTRY_COMPARE_WITH_TIMEOUT(window->Form().Control(u"CbBxFCode"_s)->Index, 22, JobWaitMs);
    const int before = rig->Memory().Read('R', OpenDate);
    Simulator& sim = *rig->Sim();
    QVERIFY(sim.InjectFault(u"otherident"_s));
    sim.ClearRadi2Items();
    rig->Prompts.ExpectMessage(u"Different device"_s);
    Click(window, u"BtnResetFCode"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered(), JobWaitMs);
    QTest::qWait(100);
    QCOMPARE(Writes(sim), QStringList());
    QCOMPARE(rig->Memory().Read('R', OpenDate), before);
    QVERIFY(Enabled(window, u"BtnResetFCode"_s));
  }

  // Closing: a checked manual box asks at once; the device's manual flag
  // alone is looked at again after the wait, and asks only when it stays.
  void closeQuery_data() {
    QTest::addColumn<bool>("box");
    QTest::addColumn<bool>("deviceManual");
    QTest::addColumn<bool>("leavesInWait");
    QTest::addColumn<int>("answer");  // -1: no question
    QTest::addColumn<bool>("closed");
    QTest::newRow("box checked, OK") << true << false << false << int(PbOk) << true;
    QTest::newRow("box checked, Cancel") << true << false << false << int(PbCancel) << false;
    QTest::newRow("device manual, Cancel") << false << true << false << int(PbCancel) << false;
    QTest::newRow("device manual, OK") << false << true << false << int(PbOk) << true;
    QTest::newRow("device leaves in the wait") << false << true << true << -1 << true;
    QTest::newRow("nothing manual") << false << false << false << -1 << true;
  }
  void closeQuery() {
    QFETCH(bool, box);
    QFETCH(bool, deviceManual);
    QFETCH(bool, leavesInWait);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    Rqx::TTimings::CloseWaitMs = 2000;
    auto rig = rqwindowtest::StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    QPointer<QMdiSubWindow> sub = rig->OpenDeviceWindow();
    TEepromWindow* window = WindowOf(sub);
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(!window->Form().Control(u"EGrpValues/5"_s)->Text.trimmed().isEmpty(), JobWaitMs);
    if (box) {
      Click(window, u"ChkBxActivatePos"_s);
      QTRY_VERIFY_WITH_TIMEOUT(Enabled(window, u"Edit1"_s), JobWaitMs);
    }
    if (deviceManual) {
      QVERIFY(rig->Memory().SetSymbol(u"InfoXIST"_s, QByteArray(1, char(0x82))));
      QTRY_VERIFY_WITH_TIMEOUT(window->Form().Control(u"ChkBxHB"_s)->Checked, JobWaitMs);
    }
    if (answer >= 0) rig->Prompts.ExpectMessage(u"Manual operation is still active!"_s, answer);
    sub->close();
    if (leavesInWait) QVERIFY(rig->Memory().SetSymbol(u"InfoXIST"_s, QByteArray(1, char(0x02))));
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered(), JobWaitMs);
    if (closed) {
      QTRY_VERIFY_WITH_TIMEOUT(!sub || !sub->isVisible(), JobWaitMs);
    } else {
      QTest::qWait(Rqx::TTimings::CloseWaitMs + 200);
      QVERIFY(sub && sub->isVisible());
    }
    QCOMPARE(rig->Prompts.Shown().size(), answer >= 0 ? 1 : 0);
    Rqx::TTimings::CloseWaitMs = 1000;
  }

  // "Leave manual" refused by the device: told; the box follows the
  // device's flag, which still says manual, and the controls stay disabled.
  void refusedLeave() {
    auto rig = rqwindowtest::StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    Click(window, u"ChkBxActivatePos"_s);
    QTRY_VERIFY_WITH_TIMEOUT(Enabled(window, u"Edit1"_s) && window->Form().Control(u"ChkBxHB"_s)->Checked, JobWaitMs);
    Simulator& sim = *rig->Sim();
    QVERIFY(sim.InjectFault(u"refuse:100000"_s));
    rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    Click(window, u"ChkBxActivatePos"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered(), JobWaitMs);
    sim.ClearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(window->Form().Control(u"ChkBxActivatePos"_s)->Checked, JobWaitMs);
    QVERIFY(!Enabled(window, u"Edit1"_s));
    QVERIFY(!Enabled(window, u"chkBxActivateInlets"_s));
    QCOMPARE(rig->Memory().Read('X', 0xFB10), 1);  // the device is still in manual operation
    // unchecking again leaves
    Click(window, u"ChkBxActivatePos"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!window->Form().Control(u"ChkBxHB"_s)->Checked, JobWaitMs);
    QVERIFY(!window->Form().Control(u"ChkBxActivatePos"_s)->Checked);
  }
};

QTEST_MAIN(TestRqxManual)
#include "tst_rqxmanual.moc"
