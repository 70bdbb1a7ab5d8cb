// The RQX window's commissioning page as the program runs it: the real scan
// opens the window over a simulated RQX whose command scripts walk through
// the calibration states they are given. The question before the device
// travels, the zero-position calibration with its poll, the zero steps by
// resolution, take-over and cancel, the factory page held meanwhile; the
// reference switch, zero adjustment, init sequence and restart; and the
// faults: a refusal, a silent poll, a refused command.

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/rq/rqcommissioning.h"
#include "devices/eeprom/rqx/rqx.h"
#include "sim/radi2memory.h"
#include "tests/devices/eeprom/windowrighelpers.h"
#include "tests/support/rqwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

using eepromwindowtest::JobWaitMs;
using Rq::TCommissioning;
using rqwindowtest::Click;
using rqwindowtest::Item;
// Addresses of the simulated RQX (sim/data/eeprom/rqx-fw01.txt).
constexpr int FunctionCode = 0x51, FunctionCheck = 0x52;
constexpr int UserKali = 0xFB15, InfoKali = 0xFB16;
const QString FactoryPage = u"TbShtFailSafe"_s;
const QString Question = u"OPEN-CLOSE"_s;

std::unique_ptr<DeviceWindowRig> Rig(const QList<int>& sequence) {
  SimScriptOptions scripts;
  scripts.KaliSequence = sequence;
  return rqwindowtest::StartedRig(u"rqx-fw01"_s, scripts);
}

// Opened on the commissioning page (the factory page read once, so that its lock can be seen).
TEepromWindow* Open(DeviceWindowRig& rig) {
  TEepromWindow* window = rqwindowtest::OpenAndRead(rig, {FactoryPage});
  if (!window) return nullptr;
  window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtInbetriebnahme"_s));
  return window;
}

template <typename T = QPushButton>
T* Widget(TEepromWindow* w, const QString& name) {
  return w->findChild<T*>(name);
}

bool Enabled(TEepromWindow* w, const QString& name) {
  auto* x = Widget<QWidget>(w, name);
  return x && x->isEnabled();
}

QString Kali(int code) { return Item(u'Y', UserKali, code); }
QStringList Code(int code) {
  return {Item(u'S', FunctionCode, code), Item(u'S', FunctionCheck, 0xFF - code)};
}

// Valve group chosen, the question answered Yes, the poll at 21 (the zero adjustment open).
TCommissioning* CalibrationAt21(DeviceWindowRig& rig, TEepromWindow* w, int group) {
  auto* c = w->findChild<TCommissioning*>();
  if (!c) return nullptr;
  Widget<QRadioButton>(w, u"RGrpAntrieb_%1"_s.arg(group))->click();
  rig.Prompts.ExpectMessage(Question, PbYes);
  Widget(w, u"btnCalib"_s)->click();
  if (!QTest::qWaitFor([&] { return c->State().Info == 21 && !c->CommandBusy(); }, JobWaitMs)) return nullptr;
  return c;
}

}  // namespace

class TestRqxCommissioning : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    eepromwindowtest::SetUpEepromWindowTests();
    Rqx::TTimings::PageDelayMs = 0;
    TProcessPoller::PeriodMs = 50;
    Rq::TCommissionTimings::CalibPollMs = 30;
  }

  // Valve group 2 with 20, 21, 30: the question, code 8 behind calibration
  // code 0, the zero adjustment at 21, the take-over, the end at 30; the
  // factory page waits for it.
  void zeroPosition() {
    auto rig = Rig({20, 21, 30});
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    QVERIFY(!Enabled(window, u"btnCalib"_s));
    Click(window, u"RGrpAntrieb_1"_s);
    QVERIFY(Widget<QWidget>(window, u"GrpBxNullPos"_s)->isVisibleTo(window));
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    TCommissioning* c = CalibrationAt21(*rig, window, 1);
    QVERIFY(c);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(Radi2Wire(sim).mid(0, 3), QStringList{Kali(0)} + Code(8));
    QVERIFY(c->State().Busy);
    QCOMPARE(Widget<QLineEdit>(window, u"CbBxInfo"_s)->text(), u"Please set the zero position"_s);
    for (const QString& on : {u"SpinBtnUpDownUp"_s, u"SpinBtnUpDownDown"_s, u"BtnNullpos"_s, u"BtnCancelCalib"_s})
      QVERIFY2(Enabled(window, on), qPrintable(on));
    // The factory page is neither read nor written while the calibration runs.
    QCOMPARE(window->WritePage(FactoryPage), TWriteStart::Refused);
    QVERIFY(!window->ReadPage(FactoryPage));
    sim.ClearRadi2Items();
    Click(window, u"BtnNullpos"_s);
    QVERIFY(!Enabled(window, u"BtnCancelCalib"_s));
    QTRY_VERIFY_WITH_TIMEOUT(c->State().Info == 30 && !c->State().Busy, JobWaitMs);
    QVERIFY(Radi2Wire(sim).contains(Kali(7)));
    QCOMPARE(Widget<QLineEdit>(window, u"CbBxInfo"_s)->text(), u"Calibration completed successfully"_s);
    for (const QString& off : {u"SpinBtnUpDownUp"_s, u"BtnNullpos"_s, u"BtnCancelCalib"_s})
      QVERIFY2(!Enabled(window, off), qPrintable(off));
    QVERIFY(Enabled(window, u"btnCalib"_s));
    QVERIFY(Enabled(window, u"BtnRestart"_s));
    QVERIFY(Enabled(window, u"RGrpAntrieb"_s));
    // The poll has ended and the factory page is free again.
    QTest::qWait(100);
    sim.ClearRadi2Items();
    QTest::qWait(150);
    QVERIFY(Radi2Wire(sim).filter(u"X%1"_s.arg(InfoKali)).isEmpty());
    QVERIFY(window->ReadPage(FactoryPage));
    QCOMPARE(rig->Prompts.Shown().size(), 1);
  }

  // The zero steps: up and down by the chosen resolution, each followed by a read of the state.
  void zeroSteps_data() {
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("up");
    QTest::addColumn<int>("down");
    QTest::newRow("fine") << 0 << 1 << 2;
    QTest::newRow("medium") << 1 << 3 << 4;
    QTest::newRow("coarse") << 2 << 5 << 6;
  }
  void zeroSteps() {
    QFETCH(int, resolution);
    QFETCH(int, up);
    QFETCH(int, down);
    auto rig = Rig({20, 21, 30});
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    TCommissioning* c = CalibrationAt21(*rig, window, 1);
    QVERIFY(c);
    Click(window, u"RGrpVerstellung_%1"_s.arg(resolution));
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    Click(window, u"SpinBtnUpDownUp"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!c->CommandBusy(), JobWaitMs);
    Click(window, u"SpinBtnUpDownDown"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!c->CommandBusy(), JobWaitMs);
    const QStringList steps = Radi2Wire(sim).filter(QRegularExpression(u"^Y%1=|^X%2$"_s.arg(UserKali).arg(InfoKali)));
    QCOMPARE(steps.filter(u"="_s), (QStringList{Kali(up), Kali(down)}));
    QCOMPARE(steps.indexOf(Kali(up)) + 1 < steps.size() ? steps.at(steps.indexOf(Kali(up)) + 1) : QString(),
             u"X%1"_s.arg(InfoKali));
  }

  // Valve group 1 may be cancelled from its start: code 8 into USER_Kali, the
  // poll reports 31 and ends; the restart is offered again.
  void cancel() {
    auto rig = Rig({20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 30});
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    auto* c = window->findChild<TCommissioning*>();
    Click(window, u"RGrpAntrieb_0"_s);
    QVERIFY(!Widget<QWidget>(window, u"GrpBxNullPos"_s)->isVisibleTo(window));
    rig->Prompts.ExpectMessage(Question, PbYes);
    Click(window, u"btnCalib"_s);
    QVERIFY(Enabled(window, u"BtnCancelCalib"_s));
    QVERIFY(!Enabled(window, u"BtnRestart"_s));
    QTRY_VERIFY_WITH_TIMEOUT(c->State().Info == 20 && !c->CommandBusy(), JobWaitMs);
    QVERIFY(Radi2Wire(*rig->Sim()).contains(Code(3).first()));
    rig->Sim()->ClearRadi2Items();
    Click(window, u"BtnCancelCalib"_s);
    QTRY_VERIFY_WITH_TIMEOUT(c->State().Info == 31 && !c->State().Busy, JobWaitMs);
    QVERIFY(Radi2Wire(*rig->Sim()).contains(Kali(8)));
    QVERIFY(Enabled(window, u"BtnRestart"_s));
    QCOMPARE(rig->Prompts.Shown().size(), 1);
  }

  // No at the question: nothing goes out.
  void declined() {
    auto rig = Rig({20, 30});
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    auto* c = window->findChild<TCommissioning*>();
    rig->Sim()->ClearRadi2Items();
    Click(window, u"RGrpAntrieb_0"_s);
    rig->Prompts.ExpectMessage(Question, PbNo);
    Click(window, u"btnCalib"_s);
    rig->Prompts.ExpectMessage(Question, PbNo);
    Click(window, u"BtnRestart"_s);
    QVERIFY(rig->Prompts.AllAnswered());
    QTest::qWait(100);
    QVERIFY(Radi2Wire(*rig->Sim()).filter(u"="_s).isEmpty());
    QVERIFY(!c->State().Busy);
  }

  // A device that refuses ends the calibration with its text.
  void refused() {
    auto rig = Rig({20, 1});
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    auto* c = window->findChild<TCommissioning*>();
    Click(window, u"RGrpAntrieb_0"_s);
    rig->Prompts.ExpectMessage(Question, PbYes);
    rig->Prompts.ExpectMessage(u"reference switch not closed"_s);
    Click(window, u"btnCalib"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !c->State().Busy, JobWaitMs);
    QCOMPARE(c->State().Info, 1);
    QVERIFY(Enabled(window, u"btnCalib"_s));
    QVERIFY(!Enabled(window, u"BtnCancelCalib"_s));
  }

  // A silent calibration poll: the message once, the calibration over (the
  // factory page free, zero adjustment and cancel off, the valve groups on).
  void silentPoll() {
    auto rig = Rig({20, 21, 30});
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    TCommissioning* c = CalibrationAt21(*rig, window, 1);
    QVERIFY(c);
    rig->Prompts.ExpectMessage(u"Error during data transfer"_s);
    QVERIFY(rig->Sim()->InjectFault(u"silence:1000"_s));
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !c->State().Busy, JobWaitMs);
    rig->Sim()->ClearFaults();
    QVERIFY(Enabled(window, u"RGrpAntrieb"_s));
    for (const QString& off : {u"SpinBtnUpDownUp"_s, u"BtnNullpos"_s, u"BtnCancelCalib"_s})
      QVERIFY2(!Enabled(window, off), qPrintable(off));
    QCOMPARE(rig->Prompts.Shown().size(), 2);
    // The factory page takes a read again (the silent device itself does not answer it).
    QVERIFY(window->Kind().BeforeRead(*window, FactoryPage));
  }

  // The one-shot commands: their function code with its check byte (the
  // restart after its question: code 4, as the zero adjustment).
  void commands_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<int>("code");
    QTest::newRow("zero adjustment") << u"btnNullabgleich"_s << false << 4;
    QTest::newRow("init sequence") << u"BtnInitSeq"_s << false << 15;
    QTest::newRow("restart") << u"BtnRestart"_s << true << 4;
  }
  void commands() {
    QFETCH(QString, button);
    QFETCH(bool, asks);
    QFETCH(int, code);
    auto rig = Rig({20, 30});
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    auto* c = window->findChild<TCommissioning*>();
    rig->Sim()->ClearRadi2Items();
    if (asks) rig->Prompts.ExpectMessage(Question, PbYes);
    Click(window, button);
    QTRY_VERIFY_WITH_TIMEOUT(!c->CommandBusy() && Radi2Wire(*rig->Sim()).size() >= 2, JobWaitMs);
    QCOMPARE(Radi2Wire(*rig->Sim()).filter(u"="_s), Code(code));
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(rig->Prompts.Shown().size(), asks ? 1 : 0);
  }

  // The reference switch: the rows emptied, then the four points, each two bytes high first.
  void referenceSwitch() {
    auto rig = Rig({20, 30});
    QVERIFY(rig);
    QVERIFY(rig->Memory().SetSymbol(u"XCAL_CL"_s, QByteArray::fromHex("0102")));
    QVERIFY(rig->Memory().SetSymbol(u"XCAL_OP"_s, QByteArray::fromHex("0910")));
    QVERIFY(rig->Memory().SetSymbol(u"PSZ_ZU"_s, QByteArray::fromHex("0105")));
    QVERIFY(rig->Memory().SetSymbol(u"PSZ_AUF"_s, QByteArray::fromHex("0911")));
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    Click(window, u"BtnReferenzschalterRead"_s);
    QTRY_COMPARE_WITH_TIMEOUT(Widget<QLineEdit>(window, u"EGrpAktualSchaltpunkt_1"_s)->text(), u"2321"_s, JobWaitMs);
    QCOMPARE(Widget<QLineEdit>(window, u"EGrpCalibSchaltpunkt_0"_s)->text(), u"258"_s);
    QCOMPARE(Widget<QLineEdit>(window, u"EGrpCalibSchaltpunkt_1"_s)->text(), u"2320"_s);
    QCOMPARE(Widget<QLineEdit>(window, u"EGrpAktualSchaltpunkt_0"_s)->text(), u"261"_s);
  }

  // A refused command: one message, no repeat, the buttons back.
  void refusedCommand() {
    auto rig = Rig({30});
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    rqwindowtest::RefusedCommandOnce(*rig, window, u"btnNullabgleich"_s, FunctionCode);
    QVERIFY(Enabled(window, u"BtnRestart"_s));
  }
};

QTEST_MAIN(TestRqxCommissioning)
#include "tst_rqxcommissioning.moc"
