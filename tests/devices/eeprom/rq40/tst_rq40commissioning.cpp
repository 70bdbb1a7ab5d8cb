// The RQ 40 window's commissioning page as the program runs it: the real scan
// opens the window over a simulated RQ 40 whose command scripts walk through
// the calibration states they are given. The zero-position calibration with
// its poll, steps, take-over and cancel; the refusals; the 4/20 mA
// calibration's results and the milliampere display; and the faults: a
// silent poll, a refused command.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "core/langtexts.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/core/syncreader.h"
#include "devices/eeprom/rq40/rq40.h"
#include "devices/eeprom/rq/rqcommissioning.h"
#include "sim/radi2memory.h"
#include "tests/devices/eeprom/windowrighelpers.h"
#include "tests/support/rqwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

using eepromwindowtest::JobWaitMs;
using eepromwindowtest::WindowOf;
using Rq::TCommissioning;
// Addresses of the simulated RQ 40 (sim/data/eeprom/rq40-fw02.txt).
constexpr int FunctionCode = 0x31, FunctionCheck = 0x33;
constexpr int UserKali = 0xFB15;

std::unique_ptr<DeviceWindowRig> Rig(const QString& profile, const QList<int>& sequence, int analog = 33) {
  SimScriptOptions scripts;
  scripts.KaliSequence = sequence;
  scripts.KaliAnalog = analog;
  return rqwindowtest::StartedRig(profile, scripts);
}

TEepromWindow* Open(DeviceWindowRig& rig) {
  if (!rig.Scan()) return nullptr;
  TEepromWindow* window = WindowOf(rig.OpenDeviceWindow());
  if (!window) return nullptr;
  window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtInbetrieb"_s));
  return window;
}

template <typename T = QPushButton>
T* Widget(TEepromWindow* w, const QString& name) {
  return w->findChild<T*>(name);
}

void Click(TEepromWindow* w, const QString& name) {
  QAbstractButton* b = Widget<QAbstractButton>(w, name);
  QVERIFY2(b && b->isEnabled(), qPrintable(name));
  b->click();
}

// Open on the commissioning page with the display running and showing InfoAnalog 12.3 mA.
TEepromWindow* OpenShowingSignal(DeviceWindowRig& rig) {
  if (!rig.Memory().SetSymbol(u"InfoAnalog"_s, QByteArray(1, char(123)))) return nullptr;
  TEepromWindow* window = Open(rig);
  auto* box = window ? Widget<QCheckBox>(window, u"ChkBxShowSignal"_s) : nullptr;
  if (!box || !box->isEnabled()) return nullptr;
  box->click();
  auto* c = window->findChild<TCommissioning*>();
  if (!c || !c->State().ShowSignal) return nullptr;
  auto* shown = Widget<QLineEdit>(window, u"EGrpAnalogKalib"_s);
  return QTest::qWaitFor([&] { return shown && shown->text() == u"12.3"_s; }, JobWaitMs) ? window : nullptr;
}

QString Kali(int code) { return u"Y%1=%2"_s.arg(UserKali).arg(code); }

}  // namespace

class TestRq40Commissioning : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    TEepromJobEngine::ReadDelayMs = 0;
    Rq40::TTimings::PageDelayMs = 0;
    TSyncReader::Retries = 0;
    TProcessPoller::PeriodMs = 50;
    Rq::TCommissionTimings::CalibPollMs = 30;
    Rq::TCommissionTimings::SignalStopMs = 20;
  }

  // Valve group 1 with 20, 21, 22, 30: start, a step, the take-over, the end.
  void zeroPosition() {
    auto rig = Rig(u"rq40-fw02"_s, {20, 21, 22, 30});
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    auto* c = window->findChild<TCommissioning*>();
    QVERIFY(c);
    Simulator& sim = *rig->Sim();
    QVERIFY(!Widget(window, u"btnCalib"_s)->isEnabled());
    Click(window, u"RGrpAntrieb_1"_s);
    QVERIFY(Widget<QWidget>(window, u"GrpBxNullPos"_s)->isVisibleTo(window));
    sim.ClearRadi2Items();
    Click(window, u"btnCalib"_s);
    QVERIFY(c->State().Busy);
    QVERIFY(!Widget<QWidget>(window, u"RGrpAntrieb"_s)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(c->State().Info == 21, JobWaitMs);
    const QStringList wire = Radi2Wire(sim);
    QCOMPARE(wire.mid(0, 3), (QStringList{Kali(0), u"S%1=8"_s.arg(FunctionCode), u"S%1=247"_s.arg(FunctionCheck)}));
    QTRY_VERIFY_WITH_TIMEOUT(Widget<QWidget>(window, u"GrpBxNullPos"_s)->isEnabled(), JobWaitMs);
    QCOMPARE(Widget<QLineEdit>(window, u"CbBxInfo"_s)->text(), u"Please set the zero position"_s);
    // The factory page is not written while the calibration runs.
    QCOMPARE(window->WritePage(u"TbShtFailSafe"_s), TWriteStart::Refused);
    sim.ClearRadi2Items();
    Click(window, u"btnPlus2Steps"_s);
    QTRY_VERIFY_WITH_TIMEOUT(Radi2Wire(sim).contains(Kali(1)) && !c->CommandBusy(), JobWaitMs);
    Click(window, u"BtnNullpos"_s);
    QVERIFY(!Widget(window, u"BtnCancelCalib"_s)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(Radi2Wire(sim).contains(Kali(7)), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(c->State().Info == 30 && !c->State().Busy, JobWaitMs);
    QVERIFY(Widget(window, u"btnCalib"_s)->isEnabled());
    QVERIFY(Widget<QWidget>(window, u"RGrpAntrieb"_s)->isEnabled());
    QVERIFY(!Widget<QWidget>(window, u"GrpBxNullPos"_s)->isEnabled());
    // The poll has ended: nothing more goes out.
    QTest::qWait(100);
    sim.ClearRadi2Items();
    QTest::qWait(150);
    QCOMPARE(Radi2Wire(sim).filter(u"X%1"_s.arg(UserKali + 1)).size(), 0);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // Valve group 0 starts with code 3; a device that refuses ends with its text.
  void refused() {
    auto rig = Rig(u"rq40-fw02"_s, {20, 2});
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    auto* c = window->findChild<TCommissioning*>();
    rig->Sim()->ClearRadi2Items();
    Click(window, u"RGrpAntrieb_0"_s);
    rig->Prompts.ExpectMessage(u"reference switch not opened"_s);
    Click(window, u"btnCalib"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !c->State().Busy, JobWaitMs);
    QVERIFY(Radi2Wire(*rig->Sim()).contains(u"S%1=3"_s.arg(FunctionCode)));
    QCOMPARE(c->State().Info, 2);
  }

  // Cancelling sends 8; the poll reports 31 and ends.
  void cancel() {
    auto rig = Rig(u"rq40-fw02"_s, {20, 21, 30});
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    auto* c = window->findChild<TCommissioning*>();
    Click(window, u"RGrpAntrieb_1"_s);
    Click(window, u"btnCalib"_s);
    QTRY_VERIFY_WITH_TIMEOUT(c->State().Info == 21 && !c->CommandBusy(), JobWaitMs);
    rig->Sim()->ClearRadi2Items();
    Click(window, u"BtnCancelCalib"_s);
    QTRY_VERIFY_WITH_TIMEOUT(c->State().Info == 31 && !c->State().Busy, JobWaitMs);
    QVERIFY(Radi2Wire(*rig->Sim()).contains(Kali(8)));
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // The 4/20 mA calibration: the result's message; the display stops with it.
  void analogCalibration_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("at20");
    QTest::addColumn<QString>("message");
    QTest::newRow("33") << 33 << false << u"Calibration successful."_s;
    QTest::newRow("4") << 4 << true << u"Signal too small!"_s;
    QTest::newRow("5") << 5 << false << u"Signal too large!"_s;
    QTest::newRow("99") << 99 << true << u"Unknown value"_s;
  }
  void analogCalibration() {
    QFETCH(int, result);
    QFETCH(bool, at20);
    QFETCH(QString, message);
    auto rig = Rig(u"rq40a-fw02"_s, {20, 30}, result);
    QVERIFY(rig);
    QVERIFY(rig->Memory().SetSymbol(u"InfoAnalog"_s, QByteArray(1, char(123))));
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    auto* c = window->findChild<TCommissioning*>();
    rig->Sim()->ClearRadi2Items();
    rig->Prompts.ExpectMessage(at20 ? u"20 mA"_s : u"4 mA"_s, PbOk);
    rig->Prompts.ExpectMessage(message);
    Click(window, at20 ? u"Btn20mACalib"_s : u"Btn4mACalib"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !c->State().Busy, JobWaitMs);
    QVERIFY(Radi2Wire(*rig->Sim()).contains(u"S%1=%2"_s.arg(FunctionCode).arg(at20 ? 7 : 6)));
    QVERIFY(!c->State().ShowSignal);
    QVERIFY(!Widget<QCheckBox>(window, u"ChkBxShowSignal"_s)->isChecked());
  }

  // The display shows InfoAnalog / 10 and stops when a calibration starts.
  void milliAmpDisplay() {
    auto rig = Rig(u"rq40a-fw02"_s, {20, 30});
    QVERIFY(rig);
    TEepromWindow* window = OpenShowingSignal(*rig);
    QVERIFY(window);
    auto* c = window->findChild<TCommissioning*>();
    QVERIFY(rig->Memory().SetSymbol(u"InfoAnalog"_s, QByteArray(1, char(200))));
    QTRY_COMPARE_WITH_TIMEOUT(Widget<QLineEdit>(window, u"EGrpAnalogKalib"_s)->text(), u"20.0"_s, JobWaitMs);
    // A command is refused while the display runs.
    rig->Sim()->ClearRadi2Items();
    Click(window, u"btnNullabgleich"_s);
    QTest::qWait(50);
    QVERIFY(Radi2Wire(*rig->Sim()).filter(u"S%1="_s.arg(FunctionCode)).isEmpty());
    Click(window, u"RGrpAntrieb_0"_s);
    Click(window, u"btnCalib"_s);
    QVERIFY(!c->State().ShowSignal);
    QVERIFY(!Widget<QCheckBox>(window, u"ChkBxShowSignal"_s)->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(Radi2Wire(*rig->Sim()).contains(u"S%1=3"_s.arg(FunctionCode)), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!c->State().Busy, JobWaitMs);
  }

  // The line goes while the display runs: the box goes back, no request
  // follows, also after the line is back.
  void milliAmpDisplayDisconnect() {
    auto rig = Rig(u"rq40a-fw02"_s, {20, 30});
    QVERIFY(rig);
    TEepromWindow* window = OpenShowingSignal(*rig);
    QVERIFY(window);
    auto* c = window->findChild<TCommissioning*>();
    QVERIFY(rig->Sim()->InjectFault(u"disconnect=300"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!c->State().ShowSignal, JobWaitMs);
    QVERIFY(!Widget<QCheckBox>(window, u"ChkBxShowSignal"_s)->isChecked());
    rig->Sim()->ClearRadi2Items();
    QTest::qWait(300 + 10 * Rq::TCommissionTimings::MaDisplayMs);
    QVERIFY(Radi2Wire(*rig->Sim()).isEmpty());
    rig->Sim()->ClearFaults();
  }

  // A silent calibration poll ends the calibration with one message.
  void silentPoll() {
    auto rig = Rig(u"rq40-fw02"_s, {20, 20, 20, 20, 20, 20, 20, 20, 30});
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    auto* c = window->findChild<TCommissioning*>();
    Click(window, u"RGrpAntrieb_0"_s);
    Click(window, u"btnCalib"_s);
    QTRY_VERIFY_WITH_TIMEOUT(c->State().Info == 20 && !c->CommandBusy(), JobWaitMs);
    rig->Prompts.ExpectMessage(u"Error during data transfer"_s);
    QVERIFY(rig->Sim()->InjectFault(u"silence:1000"_s));
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !c->State().Busy, JobWaitMs);
    QVERIFY(Widget<QWidget>(window, u"RGrpAntrieb"_s)->isEnabled());
    QVERIFY(!Widget(window, u"BtnCancelCalib"_s)->isEnabled());
    rig->Sim()->ClearFaults();
  }

  // A refused restart: one message, no repeat, the button back.
  void refusedRestart() {
    auto rig = Rig(u"rq40-fw02"_s, {30});
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    rqwindowtest::RefusedCommandOnce(*rig, window, u"BtnRestart"_s, FunctionCode);
  }
};

QTEST_MAIN(TestRq40Commissioning)
#include "tst_rq40commissioning.moc"
