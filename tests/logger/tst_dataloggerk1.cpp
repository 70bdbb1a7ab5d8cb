// The data logger end to end on the simulated VTK 570: the real scan, the
// logger window from its registry, the selection dialog driven as a user
// would, Start → one process-image telegram [04][41][04][01] per interval,
// scaled values in the lines, the flame current to the flame monitor, Pause,
// Stop and closing; then the line faults, after which the samples go on.
#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "core/inifile.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/windowhandles.h"
#include "logger/datalogger.h"
#include "logger/dataselect.h"
#include "logger/legends.h"
#include "logger/loggerengine.h"
#include "logger/loggerwindows.h"
#include "shell/langtables.h"
#include "sim/simprofile.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;

namespace {

// An upper limit, not a delay: qWaitFor returns as soon as its condition holds, so the full 20
// seconds pass only when a test fails.
constexpr int WaitMs = 20000;

// Compared with startsWith, so whatever follows these four bytes in a request plays no part.
const QByteArray K1Telegram("\x04\x41\x04\x01", 4);

// Five channels are configured, but Legend4 is empty, so selecting all of them yields four
// recorded lines. The [DataLogger] section holds nothing but Abtastrate; recording() relies on
// that after closing.
const QByteArray DlIni =
    "[DataLogger]\r\nAbtastrate=0\r\n"
    "[VTK570]\r\nDatenAuswahlCount=-1\r\nDatenK1=5\r\n"
    "Legend0=cFlammenstrom\r\nTelAdr0=25\r\nDataTyp0=UInt\r\nGain0=0.001\r\nMax0=100\r\n"
    "Legend1=cTemperatur\r\nTelAdr1=3\r\nDataTyp1=UInt\r\nGain1=0.1\r\n"
    "Legend2=cGeblaesedrehz\r\nTelAdr2=5\r\nDataTyp2=UInt\r\nMax2=10000\r\n"
    "Legend3=cFlamme\r\nTelAdr3=1\r\nDataTyp3=UMask\r\nMask3=16\r\n"
    "Legend4=\r\n";

// Records the flame values sent to the monitor.
class TFlameRecorder : public QObject {
 public:
  // WParam and LParam in order of arrival, so back() is the latest value sent.
  QList<std::pair<int, int>> Pilot;
  // Every window message is consumed here, also those that are not recorded; other events take the
  // normal QObject path.
  bool event(QEvent* e) override {
    if (TWinMessage* m = AsWinMessage(e)) {
      if (m->Msg == WM_FLAME_PILOT) Pilot.append({int(m->WParam), int(m->LParam)});
      return true;
    }
    return QObject::event(e);
  }
};

// Each match adds 1. Two counts taken around a wait are equal only if no such telegram went out in
// between.
int K1Requests(const Simulator& sim) {
  int n = 0;
  for (const QByteArray& r : sim.Requests()) n += r.startsWith(K1Telegram);
  return n;
}

TRigProfile Vtk570() {
  TRigProfile profile;
  profile.Device = TRigDevice::ChipCom;
  profile.ProfilePath = SimProfile::BuiltinPath(u"vtk570"_s);
  return profile;
}

// Rig is declared first and therefore destroyed last, after Flame. Logger and Sub are plain
// pointers that own nothing and stay null until Open() has set them.
struct TLoggerRig {
  DeviceWindowRig Rig{Vtk570()};
  TFlameRecorder Flame;
  // Taken at construction, before Open() puts the recorder into the global handle.
  QPointer<QObject> SavedFlame = FlameMonitorHandle.data();
  TfrmDataLogger* Logger = nullptr;
  QMdiSubWindow* Sub = nullptr;

  // The runner and the handle are global and would carry over into the next test. This body runs
  // before the members are destroyed, so the handle stops pointing at Flame while Flame still
  // exists.
  ~TLoggerRig() {
    TfrmDataSelect::SetRunner({});
    FlameMonitorHandle = SavedFlame;
  }

  // The order matters: Start and Scan come first, then DL.INI is written and closed, so it is
  // complete on disk before the logger window opens. Only Start receives error; a failure in a
  // later step returns false without adding a text.
  bool Open(QString* error) {
    if (!Rig.Start(error) || !Rig.Scan()) return false;
    QFile ini(QDir(Rig.WorkDirectory()).filePath(u"DL.INI"_s));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.write(DlIni);
    ini.close();
    RegisterLoggerWindows(Rig.Registry);
    Sub = Rig.OpenToolWindow(u"frmDataLogger"_s, u"Datalogger"_s);
    Logger = Sub ? qobject_cast<TfrmDataLogger*>(Sub->widget()) : nullptr;
    FlameMonitorHandle = &Flame;
    return Logger != nullptr;
  }

  // The dialog: the scanned device clicked, every channel selected, closed.
  void SelectAll() {
    // Set before the trigger, because the runner operates the dialog which that action opens. It
    // stays installed until the rig is destroyed.
    TfrmDataSelect::SetRunner([](TfrmDataSelect& d) {
      QTreeWidgetItem* root = d.TreeViewClients->topLevelItem(0);
      // Needs a finished scan: the root and its first child are used without a null check.
      d.TreeViewClients->setCurrentItem(root->child(0));
      // Set comes before Cancel: the first click applies the selection, the second just leaves the
      // dialog.
      d.BtnSetData->click();
      d.BtnCancel->click();
    });
    Logger->tbDatenAuswahl->trigger();
  }
};

}  // namespace

class TestDataLoggerK1 : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    LoadLangTables();
    LoadLoggerTexts();
    // The expected titles and the prompt text in the tests are German.
    TLangTexts::Instance().SetLanguage(LangGerman);
  }

  void recording() {
    TLoggerRig r;
    QString error;
    QVERIFY2(r.Open(&error), qPrintable(error));
    TfrmDataLogger& w = *r.Logger;
    TLoggerEngine& e = w.Engine();
    QVERIFY(w.tbDatenAuswahl->isEnabled());
    QVERIFY(!w.tbStart->isEnabled());
    r.SelectAll();
    QVERIFY(w.tbStart->isEnabled());
    TIniFile ini(QDir(r.Rig.WorkDirectory()).filePath(u"DL.INI"_s));
    // The selection is stored in the file as a "+" after the legend; the empty Legend4 gets none.
    QCOMPARE(ini.ReadString(u"VTK570"_s, u"Legend0"_s), u"cFlammenstrom+"_s);
    QCOMPARE(ini.ReadString(u"VTK570"_s, u"Legend4"_s), QString());

    // Drops the requests made by the scan, since the loop below demands that every logged request
    // is a process-image telegram.
    r.Rig.Sim()->ClearRequests();
    w.tbStart->trigger();
    QCOMPARE(e.LoggerState, int(TLoggerEngine::Running));
    QVERIFY(w.tbStop->isEnabled());
    QVERIFY(!w.tbStart->isEnabled());
    // Series1, then the four channels; the digital flame adds its zero line.
    QCOMPARE(e.Lines().Count(), 6);
    QCOMPARE(e.Lines().Line(1).Title, u"Flammenstrom"_s);
    QCOMPARE(e.Lines().Line(4).Title, u".Flamme"_s);
    QCOMPARE(e.Lines().Line(5).Title, u"ZL .Flamme"_s);
    // The title loses the leading "c", while the raw legend keeps it and carries no "+".
    QCOMPARE(e.Lines().RawLegend(1), u"cFlammenstrom"_s);
    QVERIFY(QTest::qWaitFor([&] { return e.Lines().Line(1).Points.size() >= 3; }, WaitMs));
    QCOMPARE(e.Lines().Line(1).Points.back().Value, 12.7);
    QCOMPARE(e.Lines().Line(2).Points.back().Value, 20.0);
    QCOMPARE(e.Lines().Line(3).Points.back().Value, 300.0);
    QCOMPARE(e.Lines().Line(4).Points.back().Value, -1.0);  // band -2: on
    // The zero line marks the bottom of the band; the flame, being on, stands one above it: -2 + 1
    // = -1.
    QCOMPARE(e.Lines().Line(5).Points.back().Value, -2.0);
    QVERIFY(e.Lines().Line(0).Points.size() >= 3);
    for (const QByteArray& request : r.Rig.Sim()->Requests()) QVERIFY(request.startsWith(K1Telegram));
    QVERIFY(!r.Flame.Pilot.isEmpty());
    // 12.7 arrives split into its whole part and its tenths, 12 and 7.
    QCOMPARE(r.Flame.Pilot.back(), (std::pair<int, int>{12, 7}));
    w.tbFlameMonitor->trigger();
    QVERIFY(r.Rig.Main().Messages.contains(WM_OPEN_FLAME_MONITOR));

    // Pause: the telegram is withdrawn, nothing more goes out; resume goes on.
    w.tbPause->trigger();
    QCOMPARE(e.LoggerState, int(TLoggerEngine::Paused));
    QCOMPARE(e.K1Buffer()->State, xsIdle);
    QTest::qWait(100);  // an answer on its way lands and is dropped
    const int paused = K1Requests(*r.Rig.Sim());
    const size_t points = e.Lines().Line(1).Points.size();
    // Three intervals, long enough for a logger still running to send again and add points.
    QTest::qWait(3 * e.SampleInterval);
    QCOMPARE(K1Requests(*r.Rig.Sim()), paused);
    QCOMPARE(e.Lines().Line(1).Points.size(), points);
    w.tbPause->trigger();
    QCOMPARE(e.LoggerState, int(TLoggerEngine::Running));
    QVERIFY(QTest::qWaitFor([&] { return e.Lines().Line(1).Points.size() >= points + 2; }, WaitMs));

    w.tbStop->trigger();
    QCOMPARE(e.LoggerState, int(TLoggerEngine::Stopped));
    QVERIFY(w.tbStart->isEnabled());
    // Closing with recorded lines offers to save them.
    r.Rig.Prompts.ExpectMessage(u"Protokolldatei"_s, PbNo);
    r.Sub->close();
    QVERIFY(r.Rig.Prompts.AllAnswered());
    QVERIFY(r.Rig.Main().Messages.contains(WM_CLOSE_FLAME_MONITOR));
    TIniFile after(QDir(r.Rig.WorkDirectory()).filePath(u"DL.INI"_s));
    QCOMPARE(after.ReadString(u"DataLogger"_s, u"Abtastrate"_s), u"0"_s);
    // Bereich and Min were not in the DL.INI the rig wrote, so finding them shows that the logger
    // stored its settings.
    QCOMPARE(after.ReadString(u"DataLogger"_s, u"Bereich"_s), u"1"_s);
    QCOMPARE(after.ReadString(u"DataLogger"_s, u"Min"_s), u"-56"_s);
  }

  // Each string goes unchanged to InjectFault; its beginning also decides whether the test has to
  // reconnect.
  void lineFaults_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("silence") << u"silence:2"_s;
    QTest::newRow("nak") << u"nak"_s;
    QTest::newRow("lostbyte") << u"lostbyte"_s;
    QTest::newRow("busy") << u"busy:2"_s;
    QTest::newRow("disconnect") << u"disconnect=2000"_s;
  }
  void lineFaults() {
    QFETCH(QString, fault);
    TLoggerRig r;
    QString error;
    QVERIFY2(r.Open(&error), qPrintable(error));
    TfrmDataLogger& w = *r.Logger;
    TLoggerEngine& e = w.Engine();
    r.SelectAll();
    w.tbStart->trigger();
    // One sample first, so that the fault strikes a recording already under way.
    QVERIFY(QTest::qWaitFor([&] { return e.Lines().Line(1).Points.size() >= 1; }, WaitMs));
    QVERIFY(r.Rig.Sim()->InjectFault(fault));
    // Waits until the simulator has used up the fault, so the points counted afterwards come from
    // after it.
    QVERIFY(QTest::qWaitFor([&] { return r.Rig.Sim()->PendingFaults() == 0; }, WaitMs));
    if (fault.startsWith(u"disconnect"_s)) {
      // The port went away and the protocol closed; the user connects again.
      QVERIFY(QTest::qWaitFor([] { return !ActiveProtocol->IsOpen(); }, WaitMs));
      // Asked only after the protocol has closed; earlier, the connection from before the fault
      // could still satisfy it.
      QVERIFY(QTest::qWaitFor([&] { return r.Rig.Sim()->IsConnected(); }, WaitMs));
      // Open() is itself the condition, so it is tried again until it succeeds or time runs out.
      QVERIFY(QTest::qWaitFor([] { return ActiveProtocol->Open(); }, WaitMs));
    }
    // Counted after the fault and any reconnect: with 4 points here, the wait below needs 6.
    const size_t after = e.Lines().Line(1).Points.size();
    QVERIFY(QTest::qWaitFor([&] { return e.Lines().Line(1).Points.size() >= after + 2; }, 3 * WaitMs));
    QCOMPARE(e.Lines().Line(1).Points.back().Value, 12.7);
    // Stop acts at once: the telegram is withdrawn.
    w.tbStop->trigger();
    QCOMPARE(e.K1Buffer()->State, xsIdle);
    QVERIFY(e.IsStopped);
  }
};

QTEST_MAIN(TestDataLoggerK1)
#include "tst_dataloggerk1.moc"
