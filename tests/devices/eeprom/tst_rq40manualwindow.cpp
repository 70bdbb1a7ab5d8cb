// The RQ 40 manual-operation window as the program opens it: the real scan
// finds a simulated RQ 40 over a pseudo-terminal, the dispatch opens the RQ 40
// window, its "BtnHB" asks the main window for the manual window, which the
// registry makes. Then its clicks against the simulator: the page chosen by
// HAND_AUTO, activation and the status poll, the drive, the simulated inputs
// and analog input, the position transfer read back into both windows, and
// the faults: no RQ 40 window, a silent device, invalid positions.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/langtexts.h"
#include "core/messages.h"
#include "core/widgets/editgroup.h"
#include "core/windowhandles.h"
#include "devices/eeprom/core/syncreader.h"
#include "devices/eeprom/rq40/rq40.h"
#include "devices/eeprom/rq40/rq40manualwindow.h"
#include "sim/eepromdevice.h"
#include "sim/radi2memory.h"
#include "tests/devices/eeprom/windowrighelpers.h"
#include "tests/support/rqwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

using eepromwindowtest::JobWaitMs;
using eepromwindowtest::WindowOf;
const QString ManualForm = u"frmRQ40HB"_s;
const QString ModePage = u"TbShtMode"_s;
// Addresses of the simulated RQ 40 (sim/data/eeprom/rq40-fw02.txt).
constexpr int FunctionCode = 0x31, FunctionCheck = 0x33;
constexpr int Xext = 0x36;
constexpr int EB00Varnik = 0xFB13, AnaVarnik = 0xFB14;
constexpr int ParamsFirst = 0x60;
constexpr int ParamsBlock = 1;
constexpr int ShortPollMs = 50;

struct TOpened {
  std::unique_ptr<DeviceWindowRig> Rig;
  TEepromWindow* Rq40 = nullptr;
  Rq40::TFrmRQ40HB* Manual = nullptr;
};

// Scanned, the RQ 40 window open, the device's HAND_AUTO (and its status
// bit to match) set, the manual window opened from BtnHB and its opening
// reads through.
TOpened Open(const QString& profile, int handAuto = 0) {
  TOpened o;
  o.Rig = rqwindowtest::StartedRig(profile);
  if (!o.Rig || !o.Rig->Scan()) return o;
  o.Rq40 = WindowOf(o.Rig->OpenDeviceWindow());
  QPushButton* hb = o.Rq40 ? o.Rq40->Button(u"BtnHB"_s) : nullptr;
  if (!hb || !hb->isEnabled()) return o;
  // The RQ 40 window on its mode page: its rows read, its process poll stopped.
  o.Rq40->Pages()->setCurrentWidget(o.Rq40->findChild<QWidget*>(ModePage));
  if (!QTest::qWaitFor([&] { return o.Rq40->PageReadOnce(ModePage) && !o.Rq40->PageBusy(ModePage); }, JobWaitMs))
    return o;
  o.Rig->Memory().SetSymbol(u"HAND_AUTO"_s, QByteArray(1, char(handAuto)));
  o.Rig->Memory().SetSymbol(u"InfoXIst"_s, QByteArray(1, char(handAuto > 0 ? 0x82 : 0x02)));
  hb->click();
  if (!o.Rig->Main().Messages.contains(WM_OPEN_RQ40_MANUAL)) return o;
  // What the main window does with the message.
  QMdiSubWindow* sub = o.Rig->OpenToolWindow(ManualForm, u"RQ 40"_s);
  o.Manual = sub ? qobject_cast<Rq40::TFrmRQ40HB*>(sub->widget()) : nullptr;
  if (o.Manual && !QTest::qWaitFor([&] { return !o.Manual->Manual().Busy(); }, JobWaitMs)) o.Manual = nullptr;
  return o;
}

template <typename T = QWidget>
T* Child(QWidget* w, const QString& name) {
  return w->findChild<T*>(name);
}
QString Text(QWidget* w, const QString& edit) { return Child<QLineEdit>(w, edit)->text(); }
void Click(QWidget* w, const QString& button) { Child<QPushButton>(w, button)->click(); }
bool TabShown(QWidget* w, const QString& page) {
  auto* tabs = Child<QTabWidget>(w, u"PgCtrl"_s);
  return tabs->isTabVisible(tabs->indexOf(Child(w, page)));
}
QString Row(QWidget* w, int row) { return Child<TEditGroup>(w, u"EGrpParas"_s)->GetEditText(row); }
QString Rq40Row(TEepromWindow* w, int row) {
  const TFormControl* c = w->Form().Control(u"EGrpNFS/"_s + QString::number(row));
  return c ? c->Text : QString();
}
// The set point typed as a user types it.
void Type(QWidget* w, const QString& edit, const QString& text) { Child<QLineEdit>(w, edit)->setText(text); }

bool WaitIdle(const TOpened& o) {
  return QTest::qWaitFor([&] { return !o.Manual->Manual().Busy(); }, JobWaitMs);
}
// The wire without the status poll's reads.
QStringList Commands(const Simulator& sim) {
  QStringList out;
  for (const QString& item : Radi2Wire(sim))
    if (!item.startsWith(u'X')) out << item;
  return out;
}
QStringList Identity() {
  return {u"C239"_s, u"C240"_s, u"C241"_s, u"C242"_s, u"C245"_s, u"C246"_s, u"C247"_s};
}

}  // namespace

class TestRq40ManualWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    eepromwindowtest::SetUpEepromWindowTests();
    Rq40::TTimings::PageDelayMs = 0;
    TSyncReader::Retries = 0;
  }
  void init() { Rq40::TRq40Manual::StatusPeriodMs = ShortPollMs; }

  // HAND_AUTO at opening chooses the pages and what can be used; the
  // opening reads show the analog group, the position and the stored positions.
  void opening_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("handAuto");
    QTest::addColumn<bool>("positionsTab");
    QTest::addColumn<bool>("inputsTab");
    QTest::addColumn<bool>("analog");
    QTest::newRow("automatic") << u"rq40a-fw02"_s << 0 << true << true << true;
    QTest::newRow("manual, positions") << u"rq40-fw02"_s << 1 << true << false << false;
    QTest::newRow("manual, inputs") << u"rq40a-fw02"_s << 2 << false << true << true;
  }
  void opening() {
    QFETCH(QString, profile);
    QFETCH(int, handAuto);
    QFETCH(bool, positionsTab);
    QFETCH(bool, inputsTab);
    QFETCH(bool, analog);
    TOpened o = Open(profile, handAuto);
    QVERIFY(o.Manual);
    QWidget* m = o.Manual;
    QCOMPARE(m->windowTitle(), u"Manual operation RQ40"_s);
    QCOMPARE(TabShown(m, u"TbShtPos"_s), positionsTab);
    QCOMPARE(TabShown(m, u"TbShtInputs"_s), inputsTab);
    QCOMPARE(Child<QTabWidget>(m, u"PgCtrl"_s)->currentWidget()->objectName(),
             positionsTab ? u"TbShtPos"_s : u"TbShtInputs"_s);
    QCOMPARE(!Child<QWidget>(m, u"GrpBxAnalog"_s)->isHidden(), analog);
    QCOMPARE(Child<QWidget>(m, u"BtnActivate"_s)->isVisibleTo(m), handAuto == 0);
    QCOMPARE(Child<QWidget>(m, u"BtnDeactivate"_s)->isVisibleTo(m), handAuto > 0);
    QCOMPARE(Child<QWidget>(m, u"LEDHB"_s)->isVisibleTo(m), handAuto > 0);
    for (const QString& control : {u"btnPosSoll"_s, u"BtnTransferParas"_s, u"CHkBxE1Hand"_s, u"BtnAnaSoll"_s})
      QCOMPARE(Child<QWidget>(m, control)->isEnabled(), handAuto > 0);
    // XIST 0x04B0 of 2400 steps; the stored positions as the device holds them.
    QCOMPARE(Text(m, u"EdtMaxStep"_s), u"1200"_s);
    QCOMPARE(Text(m, u"EdtProzent"_s), u"50.00"_s);
    QCOMPARE(Text(m, u"EdtGrad"_s), u"45.00"_s);
    QCOMPARE(Row(m, 0), Rq40Row(o.Rq40, 0));
    QVERIFY(!Row(m, 0).isEmpty());
    // The poll runs on without changing the pages.
    o.Rig->Sim()->ClearRadi2Items();
    QTRY_VERIFY_WITH_TIMEOUT(Radi2Wire(*o.Rig->Sim()).count(u"X%1"_s.arg(0xFB11)) >= 2, JobWaitMs);
    QCOMPARE(TabShown(m, u"TbShtPos"_s), positionsTab);
    QVERIFY(o.Rig->Prompts.Shown().isEmpty());
  }

  // Activation, the poll that follows the device, the drive and the step
  // buttons, the simulated inputs and the analog input, deactivation.
  void operate() {
    TOpened o = Open(u"rq40a-fw02"_s);
    QVERIFY(o.Manual);
    QWidget* m = o.Manual;
    Simulator& sim = *o.Rig->Sim();
    sim.ClearRadi2Items();
    Click(m, u"BtnActivate"_s);
    QVERIFY(WaitIdle(o));
    QCOMPARE(Commands(sim), Identity() << u"S%1=9"_s.arg(FunctionCode) << u"S%1=246"_s.arg(FunctionCheck)
                                       << u"D56"_s << u"D57"_s);
    QVERIFY(!TabShown(m, u"TbShtInputs"_s));
    // The device's status bit brings the manual controls.
    QTRY_VERIFY_WITH_TIMEOUT(Child<QWidget>(m, u"btnPosSoll"_s)->isEnabled(), JobWaitMs);
    QVERIFY(Child<QWidget>(m, u"BtnDeactivate"_s)->isVisibleTo(m));
    QVERIFY(!Child<QWidget>(m, u"BtnActivate"_s)->isVisibleTo(m));

    sim.ClearRadi2Items();
    Type(m, u"EdtProzent"_s, u"100"_s);
    Click(m, u"btnPosSoll"_s);
    QVERIFY(WaitIdle(o));
    QCOMPARE(Commands(sim), (QStringList{u"S%1=96"_s.arg(Xext + 1), u"S%1=137"_s.arg(Xext)}));
    QCOMPARE(o.Rig->Memory().SymbolByte(u"XIST"_s), 0x09);
    QCOMPARE(o.Rig->Memory().SymbolByte(u"XIST"_s, 1), 0x60);
    Click(m, u"btnMinus1Steps"_s);  // 2400 → 2398: two steps above 768
    QCOMPARE(Text(m, u"EdtMaxStep"_s), u"2398"_s);
    Click(m, u"btnPlus40Steps"_s);  // beyond the full travel: nothing
    QCOMPARE(Text(m, u"EdtMaxStep"_s), u"2398"_s);

    // The inputs: both, then DI2 only.
    for (const auto& [box, value] : {std::pair{u"CHkBxE1Hand"_s, 1}, std::pair{u"chkBxE2Hand"_s, 3},
                                     std::pair{u"CHkBxE1Hand"_s, 2}}) {
      sim.ClearRadi2Items();
      Child<QCheckBox>(m, box)->click();
      QVERIFY(WaitIdle(o));
      QCOMPARE(Commands(sim), (QStringList{u"Y%1=%2"_s.arg(EB00Varnik).arg(value)}));
    }

    // The milliampere edit: bounded, rounded, stepped; a non-number sends nothing.
    for (const auto& [typed, shown, tenths] :
         {std::tuple{u"25"_s, u"20.0"_s, 200}, std::tuple{u"-3"_s, u"0.0"_s, 0}, std::tuple{u"7.26"_s, u"7.3"_s, 73}}) {
      sim.ClearRadi2Items();
      Type(m, u"edtAnaSoll"_s, typed);
      Click(m, u"BtnAnaSoll"_s);
      QCOMPARE(Text(m, u"edtAnaSoll"_s), shown);
      QVERIFY(WaitIdle(o));
      QCOMPARE(Commands(sim), (QStringList{u"Y%1=%2"_s.arg(AnaVarnik).arg(tenths)}));
    }
    Type(m, u"edtAnaSoll"_s, u"19.5"_s);
    Click(m, u"BtnPlus1mA"_s);
    QCOMPARE(Text(m, u"edtAnaSoll"_s), u"20.0"_s);
    sim.ClearRadi2Items();
    Type(m, u"edtAnaSoll"_s, u"abc"_s);
    o.Rig->Prompts.ExpectMessage(u"'abc' is not a valid floating point value"_s);
    Click(m, u"BtnAnaSoll"_s);
    QVERIFY(o.Rig->Prompts.AllAnswered());
    QVERIFY(Commands(sim).isEmpty());

    sim.ClearRadi2Items();
    Click(m, u"BtnDeactivate"_s);
    QVERIFY(WaitIdle(o));
    QCOMPARE(Commands(sim).mid(7, 2), (QStringList{u"S%1=11"_s.arg(FunctionCode), u"S%1=244"_s.arg(FunctionCheck)}));
    QVERIFY(TabShown(m, u"TbShtInputs"_s) && TabShown(m, u"TbShtPos"_s));
    QTRY_VERIFY_WITH_TIMEOUT(Child<QWidget>(m, u"BtnActivate"_s)->isVisibleTo(m), JobWaitMs);
    QVERIFY(!Child<QWidget>(m, u"btnPosSoll"_s)->isEnabled());
    QCOMPARE(o.Rig->Prompts.Shown().size(), 1);  // the conversion message only
  }

  // The positions taken from the set point, checked, confirmed, written into
  // the RAM copy and taken over, read back into both windows.
  void transferPositions() {
    TOpened o = Open(u"rq40-fw02"_s, 1);
    QVERIFY(o.Manual);
    QWidget* m = o.Manual;
    for (const auto& [percent, button] :
         {std::pair{u"100"_s, u"BtnHigh"_s}, std::pair{u"50"_s, u"BtnMiddle"_s}, std::pair{u"10"_s, u"BtnLow"_s}}) {
      Type(m, u"EdtProzent"_s, percent);
      Click(m, button);
    }
    QCOMPARE(Row(m, 0), u"100.00"_s);
    QCOMPARE(Row(m, 1), u"50.00"_s);
    QCOMPARE(Row(m, 2), u"10.00"_s);
    o.Rig->Prompts.ExpectMessage(u"Assign positions?"_s, PbYes);
    Click(m, u"BtnTransferParas"_s);
    QVERIFY(o.Rig->Prompts.AllAnswered());
    QCOMPARE(m->cursor().shape(), Qt::WaitCursor);
    QVERIFY(!Child<QWidget>(m, u"btnPosSoll"_s)->isEnabled());
    QVERIFY(WaitIdle(o));
    QCOMPARE(o.Rig->Memory().Read('R', ParamsFirst + 1), 0x27);
    QCOMPARE(o.Rig->Memory().Read('R', ParamsFirst + 2), 0x10);
    QCOMPARE(o.Rig->Eeprom()->StoredChecksum(ParamsBlock), o.Rig->Eeprom()->ComputedChecksum(ParamsBlock));
    QCOMPARE(Row(m, 0), u"100.00"_s);
    QTRY_COMPARE_WITH_TIMEOUT(Rq40Row(o.Rq40, 0), u"100.00"_s, JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Rq40Row(o.Rq40, 1), u"50.00"_s, JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Rq40Row(o.Rq40, 2), u"10.00"_s, JobWaitMs);
    QCOMPARE(m->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(Child<QWidget>(m, u"btnPosSoll"_s)->isEnabled());

    // Intermediate not below open: rows reset, nothing sent.
    Child<TEditGroup>(m, u"EGrpParas"_s)->SetEditText(1, u"100"_s);
    o.Rig->Sim()->ClearRadi2Items();
    o.Rig->Prompts.ExpectMessage(u"Invalid positions!"_s);
    Click(m, u"BtnTransferParas"_s);
    QVERIFY(o.Rig->Prompts.AllAnswered());
    QCOMPARE((QStringList{Row(m, 0), Row(m, 1), Row(m, 2)}), (QStringList{u"100"_s, u"0"_s, u"0"_s}));
    QVERIFY(Commands(*o.Rig->Sim()).isEmpty());
  }

  // A device that falls silent in a command: told once, the buttons and
  // the cursor come back, nothing repeats.
  void silentDevice() {
    TOpened o = Open(u"rq40-fw02"_s, 1);
    QVERIFY(o.Manual);
    QWidget* m = o.Manual;
    QVERIFY(o.Rig->Sim()->InjectFault(u"silence:100000"_s));
    o.Rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    Click(m, u"btnPosSoll"_s);
    QTRY_VERIFY_WITH_TIMEOUT(o.Rig->Prompts.AllAnswered() && !o.Manual->Manual().Busy(), JobWaitMs);
    QVERIFY(Child<QWidget>(m, u"btnPosSoll"_s)->isEnabled());
    QCOMPARE(m->cursor().shape(), Qt::ArrowCursor);
    QTest::qWait(5 * ShortPollMs);
    QCOMPARE(o.Rig->Prompts.Shown().size(), 1);
  }

  // Without an RQ 40 window: offline, the usual full travel, nothing sent.
  void withoutRq40Window() {
    auto rig = rqwindowtest::StartedRig(u"rq40-fw02"_s);
    QVERIFY(rig);
    QVERIFY(!RQ40WindowHandle);
    QMdiSubWindow* sub = rig->OpenToolWindow(ManualForm, u"RQ 40"_s);
    QWidget* m = sub ? sub->widget() : nullptr;
    QVERIFY(m);
    QVERIFY(!Child<QWidget>(m, u"BtnActivate"_s)->isEnabled());
    QCOMPARE(Text(m, u"EdtMaxStep"_s), u"2400"_s);
    QCOMPARE(Text(m, u"EdtProzent"_s), u"100.00"_s);
    QVERIFY(!Child<QWidget>(m, u"btnPosSoll"_s)->isEnabled());
    QTest::qWait(3 * ShortPollMs);
    QVERIFY(Radi2Wire(*rig->Sim()).isEmpty());
  }
};

QTEST_MAIN(TestRq40ManualWindow)
#include "tst_rq40manualwindow.moc"
