// The VTK 5xx process page end to end: the real scan opens the window against the simulated device, whose
// process image comes from its state. The page polls (request 500 ms, flap read 200 ms, then every reply
// 150 ms on), shows the image, feeds the flame monitor with both flames, stores the Com-Access byte of every
// image, holds with "Stop K1", restarts after the watchdog and a silent device, stops on a wrong version and
// on another page, takes every buffer out when it closes; the WZE shows its own layout and sends no flame.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "bus/busprot.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/widgets/leddigit.h"
#include "core/widgets/ledgroup.h"
#include "core/windowhandles.h"
#include "devices/infonumber/core/processpage.h"
#include "tests/devices/infonumber/vtk5xx/vtk5xxrig.h"

using namespace Qt::StringLiterals;
using namespace vtk5xxtest;

namespace {

// The flame monitor as the page sees it: a window that takes WM_FLAME_PILOT and WM_FLAME_MAIN.
class TStandInMonitor : public QObject {
 public:
  QList<std::pair<qintptr, qintptr>> Pilot, Main;

 protected:
  bool event(QEvent* e) override {
    if (TWinMessage* m = AsWinMessage(e); m && (m->Msg == WM_FLAME_PILOT || m->Msg == WM_FLAME_MAIN)) {
      (m->Msg == WM_FLAME_PILOT ? Pilot : Main).append({m->WParam, m->LParam});
      return true;
    }
    return QObject::event(e);
  }
};

struct TPage : TVtk5xxWindow {
  explicit TPage(const QString& device = u"vtk560"_s) : TVtk5xxWindow(device, device == u"wze001"_s ? 1 : 3) {
    saved = FlameMonitorHandle.data();
    FlameMonitorHandle = &Monitor;
  }
  ~TPage() { FlameMonitorHandle = saved; }
  // Opened, the chain ended on the process page, the state's image shown.
  bool Open(const SimProcessState& state, const QStringList& faults = {}) {
    if (!OpenWith(faults)) return false;
    Rig->Sim()->SetProcessState(state);
    return ChainEnded() && Form->ActivePage() == 0;
  }
  QString Text(const char* name) const {
    QWidget* w = Form->Control(QString::fromLatin1(name));
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* digit = qobject_cast<LedDigit*>(w)) return digit->Text();
    return u"<none>"_s;
  }
  int Process() const { return Role(inforole::Process); }
  bool Started(int role, int delayMs, int from = 0) const {
    const QList<TInfoStartRecord> starts = Starts(role);
    for (int i = from; i < starts.size(); ++i)
      if (starts.at(i).DelayMs == delayMs) return true;
    return false;
  }
  TStandInMonitor Monitor;
  QPointer<QObject> saved;
};

SimProcessState VtkState() {
  SimProcessState s;
  s.Status[0] = 0x01;      // S7.0
  s.Status[6] = 0x08;      // S13.3
  s.Tens = 'H';
  s.Ones = '0';
  s.DeviceStatus = 1;
  s.OperatingStatus = 11;
  s.FlameCurrent = -200;   // 0xFF38
  s.FlameCurrent2 = -1500;
  s.RemainingTime = 1234;
  s.Step = 255;
  return s;
}

QString Local(QString text) { return text.replace(u'.', QLocale().decimalPoint()); }

}  // namespace

class TestVtk5xxProcessPage : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  void showsTheImageAndFeedsTheFlameMonitor() {
    TPage w;
    QVERIFY(w.Open(VtkState()));
    QTRY_COMPARE_WITH_TIMEOUT(w.Text("EdtBetriebsStatus"), u"Betriebszustand, 08"_s, WaitMs);
    QCOMPARE(w.Text("EdtGeraeteStatus"), u"Normaler Betrieb"_s);
    QCOMPARE(w.Text("EdtHB_Step"), u"255 Handbetrieb ist ausgeschaltet"_s);
    QCOMPARE(w.Text("EdtHB_Modus"), u"Aus"_s);
    QCOMPARE(w.Text("LEDZehner"), u"H"_s);
    QCOMPARE(w.Text("EdtRestlaufzeit"), Local(u"123.4"_s));
    QCOMPARE(qobject_cast<LedGroup*>(w.Form->Control(u"LEDGrpOutputsS7"_s))->Mask(), 0x01u);
    QCOMPARE(qobject_cast<LedGroup*>(w.Form->Control(u"LEDGrpInputsS13"_s))->Mask(), 0x08u);
    QCOMPARE(w.Labels(u"EGrpK1_1_Rest"_s).value(16), u"Com-Access"_s);
    QCOMPARE(w.Labels(u"EGrpK1_1_Rest"_s).value(29), u"Flammenstrom 2"_s);
    QCOMPARE(w.Row(u"EGrpK1_1_Rest"_s, 28), Local(u"-0.20"_s));
    QCOMPARE(w.Row(u"EGrpK1_1_Rest"_s, 29), Local(u"-1.50"_s));
    QVERIFY(!w.Monitor.Pilot.isEmpty() && !w.Monitor.Main.isEmpty());
    QCOMPARE(w.Monitor.Pilot.last(), std::make_pair(qintptr(0), qintptr(-2)));
    QCOMPARE(w.Monitor.Main.last(), std::make_pair(qintptr(-1), qintptr(-5)));

    // Programming mode: a backslash and a slash whatever the digit bytes hold.
    SimProcessState programming = VtkState();
    programming.DeviceStatus = 6;
    w.Rig->Sim()->SetProcessState(programming);
    QTRY_COMPARE_WITH_TIMEOUT(w.Text("LEDZehner"), u"\\"_s, WaitMs);
    QCOMPARE(w.Text("LEDEiner"), u"/"_s);

    // The flame-monitor button asks the main window to open it.
    qobject_cast<QAbstractButton*>(w.Form->Control(u"ToolButton1"_s))->click();
    QVERIFY(w.Rig->Main().Messages.contains(WM_OPEN_FLAME_MONITOR));
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // Page 0 asks 500 ms after it is shown, the flap read 200 ms; every reply queues the next in 150 ms; another
  // page ends the poll at its next reply; back on page 0 it asks again after 500 ms.
  void pollsWhileThePageIsShown() {
    TPage w;
    QVERIFY(w.Open(VtkState()));
    const int process = w.Process(), flap = w.Role(vtk5xxrole::FlapQuery);
    QCOMPARE(w.Starts(process).value(0).DelayMs, 500);
    QCOMPARE(w.Starts(process).value(0).Telegram.left(4), QByteArray::fromHex("04410501"));
    QCOMPARE(w.Starts(flap).value(0).DelayMs, 200);
    QCOMPARE(w.Starts(flap).value(0).Telegram.left(4), QByteArray::fromHex("04510EE2"));
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(process).size() >= 3, WaitMs);
    QCOMPARE(w.Starts(process).at(1).DelayMs, 150);
    QCOMPARE(w.Starts(process).at(2).DelayMs, 150);
    // The flap read answered: asked again 5000 ms later.
    QTRY_VERIFY_WITH_TIMEOUT(w.Started(flap, 5000), WaitMs);

    w.Form->Pages()->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(w.Idle(process), WaitMs);
    const int stopped = int(w.Starts(process).size());
    QTest::qWait(400);
    QCOMPARE(int(w.Starts(process).size()), stopped);
    w.Form->Pages()->setCurrentIndex(0);
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(process).size() > stopped, WaitMs);
    QCOMPARE(w.Starts(process).at(stopped).DelayMs, 500);
  }

  // "Stop K1" holds at the next reply; unticking shows the last image and asks again in 150 ms. The
  // watchdog (fired here) asks again in 3000 ms.
  void stopK1AndTheWatchdog() {
    TPage w;
    QVERIFY(w.Open(VtkState()));
    const int process = w.Process();
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(process).size() >= 2, WaitMs);
    auto* stop = qobject_cast<QCheckBox*>(w.Form->Control(u"ChckBxStopK1"_s));
    QVERIFY(stop);
    stop->click();
    QTRY_VERIFY_WITH_TIMEOUT(w.Idle(process), WaitMs);
    QVERIFY(!w.Form->Core().Watchdog().isActive());
    const int held = int(w.Starts(process).size());
    // The device changes meanwhile: nothing is asked, the page keeps the last image.
    SimProcessState other = VtkState();
    other.OperatingStatus = 0;
    w.Rig->Sim()->SetProcessState(other);
    QTest::qWait(400);
    QCOMPARE(int(w.Starts(process).size()), held);
    QCOMPARE(w.Text("EdtBetriebsStatus"), u"Betriebszustand, 08"_s);
    stop->click();
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(process).size() > held, WaitMs);
    QCOMPARE(w.Starts(process).at(held).DelayMs, 150);
    QTRY_COMPARE_WITH_TIMEOUT(w.Text("EdtBetriebsStatus"), u"Standby, 00"_s, WaitMs);

    const int before = int(w.Starts(process).size());
    w.Form->Core().Withdraw(process);
    w.Form->Core().WatchdogFired();
    QVERIFY(w.Started(process, 3000, before));
  }

  // A silent device (every repeat of the telegram unanswered): asked again 1000 ms later. A wrong version: the poll stops with its message.
  void failures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("requeueMs");
    QTest::addColumn<QString>("message");
    QTest::addRow("silence") << u"silence:6@0441"_s << 1000 << QString();
    QTest::addRow("version") << u"version@0441"_s << -1
                             << u"Wrong telegram version! Service not supported by device."_s;
  }
  void failures() {
    QFETCH(QString, fault);
    QFETCH(int, requeueMs);
    QFETCH(QString, message);
    TPage w;
    if (!message.isEmpty()) w.Rig->Prompts.ExpectMessage(message);
    QVERIFY(w.Open(VtkState(), {fault}));
    const int process = w.Process();
    if (requeueMs > 0) {
      QTRY_VERIFY_WITH_TIMEOUT(w.Started(process, requeueMs), WaitMs);
      QTRY_COMPARE_WITH_TIMEOUT(w.Text("EdtBetriebsStatus"), u"Betriebszustand, 08"_s, WaitMs);
      QVERIFY(w.Rig->Prompts.Shown().isEmpty());
      return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(w.Rig->Prompts.AllAnswered(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(w.Idle(process), WaitMs);
    const int stopped = int(w.Starts(process).size());
    QTest::qWait(400);
    QCOMPARE(int(w.Starts(process).size()), stopped);
    QVERIFY(!w.Form->Core().Watchdog().isActive());
  }

  // A reply of the variant's shortest length (25 bytes for the VTK 560) is shown, the fields from byte 24 on
  // blank; a shorter one is dropped and the watchdog asks again in 3000 ms.
  void shortReplies() {
    TPage w;
    QVERIFY(w.Open(VtkState()));
    QTRY_COMPARE_WITH_TIMEOUT(w.Text("EdtBetriebsStatus"), u"Betriebszustand, 08"_s, WaitMs);
    QVERIFY(w.Rig->Sim()->InjectFault(u"short=10@0441"_s));
    QTRY_COMPARE_WITH_TIMEOUT(w.Text("EdtBetriebsStatus"), QString(), WaitMs);
    QCOMPARE(w.Text("EdtGeraeteStatus"), u"Normaler Betrieb"_s);
    QCOMPARE(w.Row(u"EGrpK1_1_Rest"_s, 28), QString());
    QCOMPARE(w.Form->Process().LastImage.Has(TProcessField::ComAccess), false);
    QTRY_COMPARE_WITH_TIMEOUT(w.Text("EdtBetriebsStatus"), u"Betriebszustand, 08"_s, WaitMs);

    const int process = w.Process();
    const int before = int(w.Starts(process).size());
    QVERIFY(w.Rig->Sim()->InjectFault(u"short=11@0441"_s));
    QTRY_VERIFY_WITH_TIMEOUT(w.Started(process, 3000, before), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(w.Text("EdtBetriebsStatus"), u"Betriebszustand, 08"_s, WaitMs);
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // Every image that carries the Com-Access byte stores it, on the process page too; a write then asks first,
  // and Cancel writes nothing (programming mode never on) and says who holds the access.
  void comAccessAsksBeforeAWrite() {
    TPage w;
    QVERIFY(w.Open(VtkState()));
    QTRY_COMPARE_WITH_TIMEOUT(w.Text("EdtBetriebsStatus"), u"Betriebszustand, 08"_s, WaitMs);
    QCOMPARE(w.Form->Core().ComAccess, 0);
    w.Rig->Sim()->SetComAccess(0x83);
    QTRY_COMPARE_WITH_TIMEOUT(w.Form->Core().ComAccess, 0x83, WaitMs);
    QCOMPARE(w.Form->ActivePage(), 0);

    w.Form->Pages()->setCurrentIndex(1);
    auto* read = qobject_cast<QPushButton*>(w.Form->Control(u"BtnParasRead"_s));
    auto* write = qobject_cast<QPushButton*>(w.Form->Control(u"BtnParasWrite"_s));
    QVERIFY(read && write);
    read->click();
    QVERIFY(QTest::qWaitFor([&] { return w.Row(u"EGrpParas"_s, 0) == u"5"_s && !w.Form->Core().AnyJobActive(); },
                            WaitMs));
    w.Rig->Prompts.ExpectMessage(u"COM-Access belegt! Trotzdem weitermachen?"_s, PbCancel);
    w.Rig->Prompts.ExpectMessage(u"Write-Access activated from DPN"_s);
    w.Group(u"EGrpParas"_s)->SetEditText(0, u"7"_s);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    write->click();
    QVERIFY(QTest::qWaitFor([&] { return finished.size() == 1; }, WaitMs));
    QCOMPARE(finished.first().first().toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(w.Rig->Prompts.AllAnswered(), WaitMs);
    QCOMPARE(w.Rig->Sim()->InfoValue(3110), quint16(5));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QVERIFY(w.Rig->Sim()->CheckCellWrites().isEmpty());
  }

  // Closing with buffers queued takes every one of them out of the protocol.
  void closeWithdrawsEveryBuffer() {
    TPage w;
    QVERIFY(w.Open(VtkState()));
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(w.Process()).size() >= 2, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(QueueLength() > 0, WaitMs);
    w.Sub->close();
    QTRY_VERIFY_WITH_TIMEOUT(w.Form.isNull(), WaitMs);
    QCOMPARE(QueueLength(), 0);
  }

  // The WZE: its rows, the low-byte-first fault code, no manual step or mode, no flame message; the
  // Com-Access byte only from its long image.
  void wzeShowsItsLayout() {
    TPage w(u"wze001"_s);
    SimProcessState s;
    s.DeviceStatus = 1;
    s.OperatingStatus = 11;
    s.FaultCode = 0x0102;
    s.FlameCurrent = 2500;
    QVERIFY(w.Open(s));
    QCOMPARE(w.Starts(w.Process()).value(0).Telegram.left(4), QByteArray::fromHex("04410603"));
    QTRY_COMPARE_WITH_TIMEOUT(w.Text("EdtBetriebsStatus"), u"Betriebszustand, 08"_s, WaitMs);
    QCOMPARE(w.Labels(u"EGrpK1_1_Rest"_s).size(), 15);
    QCOMPARE(w.Labels(u"EGrpK1_1_Rest"_s).value(6), u"FCode Low"_s);
    QCOMPARE(w.Row(u"EGrpK1_1_Rest"_s, 6), u"2"_s);
    QCOMPARE(w.Row(u"EGrpK1_1_Rest"_s, 7), u"1"_s);
    QCOMPARE(w.Row(u"EGrpK1_1_Rest"_s, 10), u"2"_s);  // UV signal: whole µA
    QCOMPARE(w.Text("EdtFCodeStr"), u"258;"_s);
    QCOMPARE(w.Text("EdtHB_Step"), QString());
    QCOMPARE(w.Text("EdtRestlaufzeit"), QString());
    QVERIFY(!w.Form->Control(u"BtnActivateHB"_s)->isEnabled());
    QVERIFY(!w.Form->Control(u"GrpBxHBButtons"_s)->isVisibleTo(w.Form));
    QVERIFY(!w.Form->Control(u"GrpBoxInlets"_s)->isVisibleTo(w.Form));
    QVERIFY(w.Monitor.Pilot.isEmpty() && w.Monitor.Main.isEmpty());

    w.Rig->Sim()->SetComAccess(0x83);
    QTRY_COMPARE_WITH_TIMEOUT(w.Form->Core().ComAccess, 0x83, WaitMs);
    // The short image holds no Com-Access byte: what was stored stays.
    s.ShortImage = true;
    w.Rig->Sim()->SetProcessState(s);
    w.Rig->Sim()->SetComAccess(0x00);
    const int asked = int(w.Starts(w.Process()).size());
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(w.Process()).size() >= asked + 3, WaitMs);
    QCOMPARE(w.Form->Core().ComAccess, 0x83);
    QCOMPARE(w.Text("EdtBetriebsStatus"), u"Betriebszustand, 08"_s);
  }
};

QTEST_MAIN(TestVtk5xxProcessPage)
#include "tst_vtk5xxprocesspage.moc"
