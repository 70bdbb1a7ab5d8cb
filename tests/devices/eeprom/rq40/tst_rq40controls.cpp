// The RQ 40 window's own controls as the program opens it over a simulated
// RQ 40: the zero steps of 8 and 24 by the travel read at creation, the
// filter and hysteresis spin buttons of the inputs/outputs page, and the
// characteristic chart that follows a change of the operating mode.

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/widgets/editgroup.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/core/syncreader.h"
#include "devices/eeprom/rq/rqwindow.h"
#include "devices/eeprom/rq40/rq40.h"
#include "devices/eeprom/ui/curvechart.h"
#include "sim/radi2memory.h"
#include "tests/devices/eeprom/windowrighelpers.h"
#include "tests/support/rqwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

using eepromwindowtest::JobWaitMs;
using eepromwindowtest::WindowOf;
using rqwindowtest::SetRow;
using rqwindowtest::Text;
const QString ModePage = u"TbShtMode"_s;
const QString IOPage = u"TbShtIOs"_s;
// The factory flag byte of the simulated RQ 40, the steps for 100 % behind it, high byte first.
constexpr int FactoryFlags = 0x40;

std::unique_ptr<DeviceWindowRig> StartedRig(const QString& profileName) {
  return rqwindowtest::StartedRig(profileName);
}

TEepromWindow* OpenAndRead(DeviceWindowRig& rig, const QString& page) {
  return rqwindowtest::OpenAndRead(rig, {page}, {ModePage, IOPage});
}

}  // namespace

class TestRq40Controls : public QObject {
  Q_OBJECT
  // The analog window the spin rows share.
  std::unique_ptr<DeviceWindowRig> m_analogRig;
  TEepromWindow* m_analogWindow = nullptr;

 private slots:
  void initTestCase() {
    eepromwindowtest::SetUpEepromWindowTests();
    Rq40::TTimings::PageDelayMs = 0;
    TSyncReader::Retries = 0;
    TProcessPoller::PeriodMs = 50;
  }
  void cleanupTestCase() {
    m_analogWindow = nullptr;
    m_analogRig.reset();
  }

  // The zero steps of 8 and 24 are made for 2400 steps to 100 %: a drive of
  // another travel read at creation (here 1200) offers only the steps of 2.
  void stepButtons_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("large");
    QTest::newRow("2400") << 2400 << true;
    QTest::newRow("1200") << 1200 << false;
  }
  void stepButtons() {
    QFETCH(int, steps);
    QFETCH(bool, large);
    auto rig = StartedRig(u"rq40-fw02"_s);
    QVERIFY(rig);
    QVERIFY(rig->Memory().Write('R', FactoryFlags + 1, quint8(steps >> 8)));
    QVERIFY(rig->Memory().Write('R', FactoryFlags + 2, quint8(steps & 0xFF)));
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QCOMPARE(Rq::StepsFor100(*window), steps);
    auto* zero = window->findChild<QWidget*>(u"GrpBxNullPos"_s);
    QVERIFY(zero);
    for (const char* name : {"btnMinus24Steps", "btnMinus8Steps", "btnPlus8Steps", "btnPlus24Steps"}) {
      auto* b = window->findChild<QPushButton*>(QLatin1String(name));
      QVERIFY2(b && b->isEnabledTo(zero) == large, name);
    }
    for (const char* name : {"btnMinus2Steps", "btnPlus2Steps"})
      QVERIFY2(window->findChild<QPushButton*>(QLatin1String(name))->isEnabledTo(zero), name);
  }

  // The filter (0.1..1.0 s) and hysteresis (0.02..0.20 mA) spin buttons of
  // the inputs/outputs page: one step a click, held at the ends; a value
  // beyond the end comes back to it; a text that is no number stays.
  void spinButtons_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("afterClicks");
    QTest::newRow("filter up to 1.0") << u"EdtFilt/0"_s << u"SpinBtnFiltUp"_s << u"0.9"_s << QStringList{u"1.0"_s, u"1.0"_s};
    QTest::newRow("filter down to 0.1") << u"EdtFilt/0"_s << u"SpinBtnFiltDown"_s << u"0.2"_s
                                        << QStringList{u"0.1"_s, u"0.1"_s};
    QTest::newRow("filter 1.5 down") << u"EdtFilt/0"_s << u"SpinBtnFiltDown"_s << u"1.5"_s << QStringList{u"1.4"_s};
    QTest::newRow("filter 1.5 up") << u"EdtFilt/0"_s << u"SpinBtnFiltUp"_s << u"1.5"_s << QStringList{u"1.0"_s};
    QTest::newRow("hysteresis up to 0.20") << u"EdtHyst/0"_s << u"SpinBtnHystUp"_s << u"0.18"_s
                                           << QStringList{u"0.20"_s, u"0.20"_s};
    QTest::newRow("hysteresis down to 0.02") << u"EdtHyst/0"_s << u"SpinBtnHystDown"_s << u"0.04"_s
                                             << QStringList{u"0.02"_s, u"0.02"_s};
    QTest::newRow("text stays") << u"EdtHyst/0"_s << u"SpinBtnHystUp"_s << u"abc"_s << QStringList{u"abc"_s};
  }
  void spinButtons() {
    QFETCH(QString, edit);
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QStringList, afterClicks);
    // One window for all rows: each row types its own start.
    if (!m_analogRig) {
      m_analogRig = StartedRig(u"rq40a-fw02"_s);
      QVERIFY(m_analogRig);
      m_analogWindow = OpenAndRead(*m_analogRig, IOPage);
    }
    TEepromWindow* window = m_analogWindow;
    QVERIFY(window);
    const QString group = edit.section(u'/', 0, 0);
    SetRow(window, group, 0, typed);
    for (const QString& expected : afterClicks) {
      rqwindowtest::Click(window, button);
      QCOMPARE(Text(window, edit), expected);
      QCOMPARE(window->findChild<TEditGroup*>(group)->GetEdit(0)->text(), expected);
    }
  }

  // With "Diagramm anzeigen" ticked, a change of the operating mode redraws
  // the chart: mode 25 draws the second curve, mode 1 takes it away.
  void modeChangeRedraws() {
    auto rig = StartedRig(u"rq40a-fw02"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, ModePage);
    QVERIFY(window);
    auto* box = window->findChild<QCheckBox*>(u"ChkBxShowdiagram"_s);
    QVERIFY(box);
    box->click();
    auto* chart = window->findChild<TCurveChart*>(u"ChartPos"_s);
    QVERIFY(chart && !chart->isHidden());
    QVERIFY(chart->Curve(1).isEmpty());
    auto* modes = window->findChild<QComboBox*>(u"CbBxOpMode"_s);
    modes->setCurrentIndex(16);  // mode 25: both curves
    QCOMPARE(window->Form().Control(u"CbBxOpMode"_s)->Index, 16);
    QCOMPARE(chart->Curve(1).size(), 5);
    modes->setCurrentIndex(0);
    QVERIFY(chart->Curve(1).isEmpty());
  }
};

QTEST_MAIN(TestRq40Controls)
#include "tst_rq40controls.moc"
