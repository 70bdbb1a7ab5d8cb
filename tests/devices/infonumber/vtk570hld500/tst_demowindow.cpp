// The device window the run command shows: the simulator plays the device as
// the run command starts it (its VTK 570 profile at 9600 Bd), and as a plain
// "varnik-sim --chipcom" does (the default ChipCom profile); the real scan
// finds it, and the window opens as a double click on its line in the bus
// structure opens it. Everything the window reads at opening (the hardware
// list, the warning block, the process polls) is answered: no message box
// (the scripted prompts fail the test on any), no busy cursor left.
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTest>

#include "core/langtexts.h"
#include "devices/infonumber/vtk570hld500/infomodels.h"
#include "devices/infonumber/infonumberwindows.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "devices/infonumber/core/statisticsjobs.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int WaitMs = 30000;
// Process polls seen before the opening is taken as over.
constexpr int Polls = 3;
}  // namespace

class TestDemoWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    TInfoNumberForm::PollStartDelayMs = 100;
  }

  // device: varnik-sim --device; empty: the default profile of --chipcom.
  void opensWithoutAMessage_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("scanned");
    QTest::newRow("run command (--device vtk570)") << u"vtk570"_s << u"VTK 570 Fw 02"_s;
    QTest::newRow("--chipcom") << QString() << u"VTK 570 Fw 03"_s;
  }
  void opensWithoutAMessage() {
    QFETCH(QString, device);
    QFETCH(QString, scanned);
    TRigProfile profile;
    profile.DeviceProfile = device;
    profile.Baud = 9600;
    DeviceWindowRig rig(profile);
    RegisterInfoNumberWindows(rig.Registry);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(rig.Scan());
    QCOMPARE(DeviceTable().Current().Name, scanned);
    QMdiSubWindow* sub = rig.OpenDeviceWindow();
    auto* form = sub ? qobject_cast<TInfoNumberForm*>(sub->widget()) : nullptr;
    QVERIFY(form);
    TInfoWindowCore& core = form->Core();
    const int process = core.Config().RoleIndex(QLatin1String(inforole::Process));
    const auto polls = [&] {
      int n = 0;
      for (const TInfoStartRecord& s : core.StartLog()) n += s.Role == process ? 1 : 0;
      return n;
    };
    QVERIFY(QTest::qWaitFor(
        [&] {
          return form->Pages()->isEnabled() && !core.Running(infojob::HW) &&
                 !form->Statistics().WarningListRunning() && polls() >= Polls;
        },
        WaitMs));
    QVERIFY2(rig.Prompts.Shown().isEmpty(), qPrintable(rig.Prompts.Shown().join(u" | "_s)));
    QCOMPARE(core.BusyCount(), 0);
  }
};

QTEST_MAIN(TestDemoWindow)
#include "tst_demowindow.moc"
