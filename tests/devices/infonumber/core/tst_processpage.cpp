// The process page end to end: the real scan opens the window against the simulated device, whose process
// image comes from its state; the page shows it, polls on, stops and restarts with "Stop K1", stops on
// another page keeping the Com-Access byte, lets a request on the wire end when shown again, blanks on
// silence and asks again 3000 ms later, feeds the flame monitor, offers the flap adjustment once 3810 := 1
// is written through the service group, and (HLD 500) shows the temperature its polled P20, P24 and P25
// choose.
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "core/langtexts.h"
#include "core/messages.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/led.h"
#include "core/widgets/leddigit.h"
#include "core/widgets/ledgroup.h"
#include "core/widgets/radiogroup.h"
#include "core/widgets/sevensegment.h"
#include "core/windowhandles.h"
#include "devices/infonumber/vtk570hld500/infomodels.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "devices/infonumber/core/processpage.h"
#include "tests/devices/infonumber/openedwindowrig.h"
#include "devices/infonumber/core/servicecommands.h"
#include "tests/shell/accessrig.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 20000;

// The flame monitor as the page sees it: a window that takes WM_FLAME_PILOT.
class TStandInMonitor : public QObject {
 public:
  QList<std::pair<qintptr, qintptr>> Pilot;

 protected:
  bool event(QEvent* e) override {
    if (TWinMessage* m = AsWinMessage(e); m && m->Msg == WM_FLAME_PILOT) {
      Pilot.append({m->WParam, m->LParam});
      return true;
    }
    return QObject::event(e);
  }
};

struct TOpened : TOpenedInfoWindow {
  TOpened(const QString& device, int fw, QList<QPair<quint16, quint16>> values, int turnaroundMs = 0)
      : TOpenedInfoWindow(device, fw, values, turnaroundMs) {
    saved = FlameMonitorHandle.data();
    FlameMonitorHandle = &Monitor;
  }
  ~TOpened() { FlameMonitorHandle = saved; }
  bool Open(const SimProcessState& state) {
    return StartAndOpen(state) && QTest::qWaitFor([this] { return Form->Pages()->isEnabled(); }, WaitMs);
  }
  template <class T>
  T* Get(const char* name) const {
    return qobject_cast<T*>(Form->Control(QString::fromLatin1(name)));
  }
  QString Text(const char* name) const {
    if (auto* edit = Get<QLineEdit>(name)) return edit->text();
    if (auto* digit = Get<LedDigit>(name)) return digit->Text();
    return u"<none>"_s;
  }
  bool Lit(const char* name) const {
    auto* led = Get<Led>(name);
    return led && led->IsLit();
  }

  TStandInMonitor Monitor;
  QPointer<QObject> saved;
};

SimProcessState VtkState() {
  SimProcessState s;
  s.Status[0] = 0x02;  // V1
  s.Tens = 'H';
  s.Ones = '0';
  s.DeviceStatus = 1;
  s.OperatingStatus = 11;
  s.FlameCurrent = 2500;
  s.RemainingTime = 1234;
  return s;
}

}  // namespace

class TestProcessPage : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  void vtkShowsTheDevice() {
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open(VtkState()));
    QTRY_COMPARE_WITH_TIMEOUT(w.Text("EdtFlamecurrent"), u"2"_s, WaitMs);
    QVERIFY(w.Lit("LEDV1"));
    QVERIFY(!w.Lit("LEDV2"));
    QCOMPARE(w.Text("LEDZehner2"), u"H"_s);
    QCOMPARE(w.Text("LEDEiner2"), u"0"_s);
    QCOMPARE(w.Text("EdtBetriebsStatus2"), u"Operation/controller enable 08"_s);
    QCOMPARE(w.Text("EdtGeraeteStatus2"), u"Normal Operation"_s);
    QCOMPARE(w.Text("EdtRestlaufzeitGfa"), u"123.4"_s);
    QCOMPARE(w.Text("EdtHB_Modus"), u"Off"_s);
    QVERIFY(w.Form->Control(u"BtnActivateHB"_s)->isEnabled());
    QVERIFY(!w.Form->Control(u"BtnDeactivateHB"_s)->isEnabled());
    QVERIFY(!w.Monitor.Pilot.isEmpty());
    QCOMPARE(w.Monitor.Pilot.last(), std::make_pair(qintptr(2), qintptr(5)));
    // Each reply queues the next request 150 ms later.
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(w.Role(inforole::Process)).size() >= 3, WaitMs);
    QCOMPARE(w.Starts(w.Role(inforole::Process)).at(2).DelayMs, 150);

    // The raw-data view: the groups and rows.
    w.Get<QCheckBox>("ChkBxRawData")->click();
    QVERIFY(w.Form->Control(u"GrpBxBurner"_s)->isVisibleTo(w.Form));
    QVERIFY(!w.Form->Control(u"GrpBxPic"_s)->isVisibleTo(w.Form));
    QTRY_COMPARE_WITH_TIMEOUT(w.Get<LedGroup>("LEDGrpOutputsS7")->Mask(), 0x02u, WaitMs);
    auto* rows = w.Get<TEditGroup>("EGrpK1_1_Rest");
    QCOMPARE(rows->GetEdit(rows->RowCount() - 1)->text(), u"2.50"_s);

    // Programming mode shows a backslash and a slash.
    SimProcessState programming = VtkState();
    programming.DeviceStatus = 6;
    w.Rig->Sim()->SetProcessState(programming);
    QTRY_COMPARE_WITH_TIMEOUT(w.Text("LEDZehner"), u"\\"_s, WaitMs);
    QCOMPARE(w.Text("LEDEiner"), u"/"_s);

    // The flame-monitor button asks the main window to open it.
    w.Get<QAbstractButton>("ToolButton1")->click();
    QVERIFY(w.Rig->Main().Messages.contains(WM_OPEN_FLAME_MONITOR));
  }

  void stopK1StopsAndRestarts() {
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open(VtkState()));
    const int process = w.Role(inforole::Process);
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(process).size() >= 2, WaitMs);
    auto* stop = w.Get<QCheckBox>("ChckBxStopK1");
    stop->click();
    // The next reply stops the poll: the buffer goes idle and nothing new is asked.
    QTRY_VERIFY_WITH_TIMEOUT(w.Idle(process), WaitMs);
    const int stopped = int(w.Starts(process).size());
    QVERIFY(!w.Form->Core().Watchdog().isActive());
    // Unticking restarts at once, through the reply routing (150 ms, not the watchdog's 3000 ms).
    stop->click();
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(process).size() > stopped, WaitMs);
    QCOMPARE(w.Starts(process).at(stopped).DelayMs, 150);
  }

  void anotherPageStopsThePollAndKeepsComAccess() {
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open(VtkState()));
    const int process = w.Role(inforole::Process);
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(process).size() >= 2, WaitMs);
    w.Rig->Sim()->SetComAccess(0x33);
    // A request on its way may still be answered with the old byte: the page changes once a request sent
    // after the change has been answered, so the reply the other page takes holds the new one.
    const int asked = int(w.Starts(process).size());
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(process).size() >= asked + 2, WaitMs);
    w.Form->Pages()->setCurrentIndex(2);
    QTRY_VERIFY_WITH_TIMEOUT(w.Idle(process), WaitMs);
    QCOMPARE(w.Form->Core().ComAccess, 0x33);
    // The watchdog on another page blanks nothing and asks nothing.
    const QString flame = w.Text("EdtFlamecurrent");
    w.Form->Core().WatchdogFired();
    QCOMPARE(w.Text("EdtFlamecurrent"), flame);
    QCOMPARE(w.Form->Core().Buffer(process)->State, xsIdle);
  }

  // Another page and back at once while the poll's request is on the wire,
  // ten times, on a device that takes longer to answer than the poll takes
  // to start: the request ends and its reply shows, no telegram meets the
  // device's answer on the line, and the page goes on showing the device.
  void shownAgainMidRequest() {
    TOpened w(u"vtk570"_s, 2, {}, 300);
    QVERIFY(w.Open(VtkState()));
    const int process = w.Role(inforole::Process);
    QTRY_COMPARE_WITH_TIMEOUT(w.Text("EdtFlamecurrent"), u"2"_s, WaitMs);
    for (int i = 0; i < 10; ++i) {
      QVERIFY(QTest::qWaitFor([&] { return w.Form->Core().Buffer(process)->State == xsBusy; }, WaitMs));
      w.Form->Pages()->setCurrentIndex(1);
      w.Form->Pages()->setCurrentIndex(0);
    }
    SimProcessState changed = VtkState();
    changed.FlameCurrent = 3700;
    w.Rig->Sim()->SetProcessState(changed);
    QTRY_COMPARE_WITH_TIMEOUT(w.Text("EdtFlamecurrent"), u"3"_s, WaitMs);
    QCOMPARE(w.Rig->Sim()->TelegramsIntoAnswers().toHex(' '), QByteArray());
  }

  void silenceBlanksAndAsksAgain() {
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open(VtkState()));
    QTRY_COMPARE_WITH_TIMEOUT(w.Text("EdtFlamecurrent"), u"2"_s, WaitMs);
    QVERIFY(w.Rig->Sim()->InjectFault(u"silence:1000@0441"_s));
    // The watchdog fires 2000 ms after the last reply: the picture goes blank.
    QTRY_COMPARE_WITH_TIMEOUT(w.Text("EdtFlamecurrent"), u" "_s, WaitMs);
    QVERIFY(!w.Lit("LEDV1"));
    QCOMPARE(w.Text("LEDZehner2"), QString());
    QCOMPARE(w.Text("EdtBetriebsStatus2"), QString());
    bool restarted = false;
    for (const TInfoStartRecord& s : w.Starts(w.Role(inforole::Process))) restarted = restarted || s.DelayMs == 3000;
    QVERIFY(restarted);
    // Answers again: the request queued by the watchdog goes out and the page shows the device again.
    w.Rig->Sim()->ClearFaults();
    QTRY_COMPARE_WITH_TIMEOUT(w.Text("EdtFlamecurrent"), u"2"_s, WaitMs);
  }

  void p40PollOffersTheFlapAdjustment() {
    TOpened w(u"vtk570"_s, 2, {{3810, 0}});
    QVERIFY(w.Open(VtkState()));
    auto* function = w.Get<RadioGroup>("RGrpHBFunktion");
    QVERIFY(function);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Starts(w.Role(inforole::PollP40)).isEmpty(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(w.Role(inforole::PollP40)).size() >= 2, WaitMs);
    QCOMPARE(w.Starts(w.Role(inforole::PollP40)).at(1).DelayMs, 5000);
    QVERIFY(!function->Button(1)->isEnabled());
    w.Rig->Sim()->SetInfoValue(3810, 1);
    w.Form->Core().StartTransfer(w.Role(inforole::PollP40), 0);  // the next poll now, not in 5 s
    QTRY_VERIFY_WITH_TIMEOUT(function->Button(1)->isEnabled(), WaitMs);
    QVERIFY(w.Form->Process().FlapAvailable);
  }

  // The write leg: level 10 by the scripted PIN, then "Write InfoNr" 3810 := 1 through the service group
  // (programming mode on, the write acknowledged); the device holds 1 and the next P40 poll offers the flap
  // adjustment. Programming mode stays on until it is switched off by hand.
  void writtenP40OffersTheFlapAdjustment() {
    TOpened w(u"vtk570"_s, 2, {{3810, 0}, {3154, 4711}});
    QVERIFY(w.Open(VtkState()));
    auto* function = w.Get<RadioGroup>("RGrpHBFunktion");
    QVERIFY(function);
    const int p40 = w.Role(inforole::PollP40);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Starts(p40).isEmpty(), WaitMs);
    QVERIFY(!function->Button(1)->isEnabled());

    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({2, u"4711"_s, 0, false}, seen));
    w.Rig->Access.AccessLevelMenu();
    QTRY_COMPARE_WITH_TIMEOUT(w.Rig->Sim()->AccessLevel(), 10, WaitMs);
    QCOMPARE(seen.Dialogs, 1);

    TServiceCommands::SendDelayMs = 10;
    QSignalSpy finished(&w.Form->Service(), &TServiceCommands::Finished);
    w.Get<QLineEdit>("EdtINr")->setText(u"3810"_s);
    w.Get<QLineEdit>("EdtResultINr")->setText(u"1"_s);
    w.Get<QPushButton>("BtnWriteINr")->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, WaitMs);
    QCOMPARE(finished.first().at(0).value<TServiceButton>(), TServiceButton::WriteInfoNr);
    QVERIFY(finished.first().at(1).toBool());
    QCOMPARE(w.Rig->Sim()->InfoValue(3810), quint16(1));
    QVERIFY(w.Rig->Sim()->ProgrammingMode());
    QVERIFY(w.Get<QCheckBox>("ChkBxProgModeON")->isChecked());

    // The next P40 poll (now, not in 5 s) reads the 1.
    const qsizetype polls = w.Starts(p40).size();
    w.Form->Core().StartTransfer(p40, 0);
    QTRY_VERIFY_WITH_TIMEOUT(function->Button(1)->isEnabled(), WaitMs);
    QVERIFY(w.Starts(p40).size() > polls);
    QVERIFY(w.Form->Process().FlapAvailable);

    // Programming mode off by hand.
    w.Get<QCheckBox>("ChkBxProgModeON")->setChecked(false);
    w.Get<QPushButton>("BtnProgModeON_Off")->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, WaitMs);
    QVERIFY(finished.at(1).at(1).toBool());
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QCOMPARE(w.Rig->Sim()->InfoValue(3810), quint16(1));
    QVERIFY(w.Rig->Prompts.AllAnswered());
  }

  void hldTemperatureFromItsPolls() {
    // H1 hardware, P20 = 3, P24 = 500 °C, P25 = 900 °C (raw 0.1 K).
    TOpened w(u"hld500"_s, 3, {{3829, 1}, {3803, 3}, {4098, 7732}, {4097, 11732}});
    SimProcessState s;
    s.Temp1 = 800 * 10 + 2732;
    s.Temp2 = 600 * 10 + 2732;
    s.Status[5] = 0x01;  // S12
    s.OperatingStatus = 5;
    QVERIFY(w.Open(s));
    auto* display = w.Get<TSevenSegmentDisplay>("LEDTemp");
    QVERIFY(display);
    QTRY_COMPARE_WITH_TIMEOUT(display->Text(), u"800"_s, WaitMs);
    QCOMPARE(w.Form->Process().P24, 500);
    QCOMPARE(w.Form->Process().P25, 900);
    QVERIFY(w.Lit("LEDSTW"));
    QVERIFY(w.Lit("LEDSTB"));
    QCOMPARE(w.Get<LedGroup>("LEDGrpInputsS12")->Mask(), 0x01u);
    QCOMPARE(w.Text("EdtBetriebsStatus"), u"Approaching maximum capacity Ao"_s);
    QCOMPARE(w.Form->Process().ManualClient, quint8(3));
  }
};

QTEST_MAIN(TestProcessPage)
#include "tst_processpage.moc"
