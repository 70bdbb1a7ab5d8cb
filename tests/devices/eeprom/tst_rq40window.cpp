// TfrmRQ40_neu as the program opens it: the real scan finds a simulated RQ 40
// over a pseudo-terminal and the dispatch opens the window through the
// registry. The variant and steps read at creation, the pages read and shown,
// the process values, the mode write into the RAM copies behind the identity
// and the motor stop, the "nothing changed" question, the factory write with
// the restart, and the faults: a motor that does not stop, another device, a
// block whose checksum does not match.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "core/langtexts.h"
#include "core/messages.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/led.h"
#include "core/widgets/ledgroup.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/core/syncreader.h"
#include "devices/eeprom/rq/rqwindow.h"
#include "devices/eeprom/rq40/rq40.h"
#include "devices/eeprom/rq40/rq40manual.h"
#include "devices/eeprom/ui/eepromwindows.h"
#include "devices/eeprom/ui/formbinder.h"
#include "sim/eepromdevice.h"
#include "sim/radi2memory.h"
#include "tests/devices/eeprom/windowrighelpers.h"
#include "tests/support/rqwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

using eepromwindowtest::JobWaitMs;
const QString ModePage = u"TbShtMode"_s;
const QString IOPage = u"TbShtIOs"_s;
const QString FactoryPage = u"TbShtFailSafe"_s;
// Addresses of the simulated RQ 40 (sim/data/eeprom/rq40-fw02.txt).
constexpr int FactoryFlags = 0x40;
constexpr int ParamsFirst = 0x60;
constexpr int ParamsCrc = 0x7F;
constexpr int ParamsRam = 0x80;  // APPL_ANF
constexpr int AnalogXram = 0xFB40;  // AnaPar_Anf
constexpr int FunctionCode = 0x31, FunctionCheck = 0x33;
constexpr int MotorStopByte = 0x21;
constexpr int ParamsBlock = 1;  // the profile's block lines
constexpr int FactoryBlock = 0;

using eepromwindowtest::WindowOf;

std::unique_ptr<DeviceWindowRig> StartedRig(const QString& profileName, int motorStopPolls = 1) {
  SimScriptOptions scripts;
  scripts.MotorStopPolls = motorStopPolls;
  return rqwindowtest::StartedRig(profileName, scripts);
}

const QStringList Pages{ModePage, IOPage, FactoryPage};
bool Idle(TEepromWindow* w) { return rqwindowtest::Idle(w, Pages); }
// Scanned, opened, and one page read.
TEepromWindow* OpenAndRead(DeviceWindowRig& rig, const QString& page) {
  return rqwindowtest::OpenAndRead(rig, {page}, Pages);
}
using rqwindowtest::SetRow;
using rqwindowtest::Text;

// The items of the wire from the first one that is not a read of the page or a poll.
QStringList WritesOf(const QStringList& wire) {
  QStringList out;
  for (const QString& item : wire)
    if (item.startsWith(u'C') || item.contains(u'=') || item == u"D%1"_s.arg(MotorStopByte)) out << item;
  return out;
}

// How many writes of letter go to first..first+count-1.
int WritesTo(const QStringList& wire, QChar letter, int first, int count) {
  return int(rqwindowtest::WritesTo(wire, letter, first, count).size());
}

}  // namespace

class TestRq40Window : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    TEepromJobEngine::ReadDelayMs = 0;
    Rq40::TTimings::PageDelayMs = 0;
    TSyncReader::Retries = 0;
  }
  void init() {
    TProcessPoller::PeriodMs = 50;
    TProcessPoller::BlankMs = 3000;
  }

  // The factory flag byte decides the analog mark; three reads, then the
  // page shows the device's parameters and fills the page it shares them with.
  void openAndRead_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("modes");
    QTest::newRow("plain") << u"rq40-fw02"_s << u"RQ40 -Fw02"_s << 12;
    QTest::newRow("4-20 mA") << u"rq40a-fw02"_s << u"RQ40 4-20mA -Fw02"_s << 19;
  }
  void openAndRead() {
    QFETCH(QString, profile);
    QFETCH(QString, caption);
    QFETCH(int, modes);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    QCOMPARE(DeviceTable().Entry(1)->Name, u"RQ40 -Fw02"_s);
    rig->Sim()->ClearRadi2Items();
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QCOMPARE(window->Caption(), caption);
    QCOMPARE(Radi2Wire(*rig->Sim()).mid(0, 3),
             (QStringList{u"R%1"_s.arg(FactoryFlags), u"R%1"_s.arg(FactoryFlags + 1), u"R%1"_s.arg(FactoryFlags + 2)}));
    QCOMPARE(Rq::StepsFor100(*window), 2400);
    QCOMPARE(window->findChild<QComboBox*>(u"CbBxOpMode"_s)->count(), modes);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(ModePage));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(ModePage) && Idle(window), JobWaitMs);
    QCOMPARE(window->Form().Control(u"CbBxOpMode"_s)->Index, 0);  // mode 1
    QCOMPARE(Text(window, u"EGrpNFS/0"_s), u"24.00"_s);
    QCOMPARE(Text(window, u"EGrpNFS/3"_s), u"1.0"_s);
    // mode 1: the intermediate position and t3..t6 disabled
    QVERIFY(!window->Form().Control(u"EGrpNFS/1"_s)->Enabled);
    QVERIFY(window->Form().Control(u"EGrpNFS/4"_s)->Enabled);
    // the inputs/outputs page came with it: relay 1 at a position, compared; relay 2 free
    QVERIFY(window->PageReadOnce(IOPage));
    QCOMPARE(window->Form().Control(u"CbBxA1out"_s)->Index, 1);
    QCOMPARE(window->Form().Control(u"CbBxA1Comp"_s)->Index, 1);
    QVERIFY(window->Form().Control(u"EGrpMinMaxA2/0"_s)->Visible);
    QVERIFY(!window->Form().Control(u"EGrpMinMaxA1/0"_s)->Visible);
    QVERIFY(window->Form().Control(u"ChkGrpAnzeige_0"_s)->Checked);
    QCOMPARE(window->Form().Control(u"EdtFilt/0"_s)->Visible, modes == 19);
    // the analog rows come from the external-RAM copy's addresses
    if (modes == 19) {
      QCOMPARE(Text(window, u"EdtFilt/0"_s), u"0.5"_s);
      QCOMPARE(Text(window, u"EdtHyst/0"_s), u"0.04"_s);
      QCOMPARE(Text(window, u"EgrpAnalog/1"_s), u"25.00"_s);
      QCOMPARE(Text(window, u"EgrpAnalogTime/0"_s), u"5.0"_s);
    }
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // The analog groups a mode uses: priority and run times, one or two curves.
  void analogGroups_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("priority");
    QTest::addColumn<bool>("curve1");
    QTest::addColumn<bool>("curve2");
    QTest::newRow("none selected") << -1 << false << false << false;
    QTest::newRow("mode 1") << 0 << true << true << false;
    QTest::newRow("mode 21") << 12 << false << true << false;
    QTest::newRow("mode 25") << 16 << false << true << true;
    QTest::newRow("mode 27") << 18 << false << true << false;
  }
  void analogGroups() {
    QFETCH(int, mode);
    QFETCH(bool, priority);
    QFETCH(bool, curve1);
    QFETCH(bool, curve2);
    auto rig = StartedRig(u"rq40a-fw02"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, ModePage);
    QVERIFY(window);
    window->Form().SetIndex(u"CbBxOpMode"_s, mode, TChangeSource::User);
    for (const auto& [name, shown] : {std::pair{u"RgrpPrio"_s, priority}, std::pair{u"EgrpAnalogTime"_s, priority},
                                      std::pair{u"GrpBxKennlinie1"_s, curve1}, std::pair{u"GrpBxKennlinie2"_s, curve2},
                                      std::pair{u"EgrpAnalog2"_s, curve2}}) {
      QWidget* w = window->findChild<QWidget*>(name);
      QVERIFY2(w, qPrintable(name));
      // A group box goes as a whole; an edit group's rows go one by one.
      auto* rows = qobject_cast<TEditGroup*>(w);
      const bool visible = rows ? !rows->GetEdit(0)->isHidden() : !w->isHidden();
      QVERIFY2(visible == shown, qPrintable(name));
    }
  }

  // The snapshot of the mode and relay controls follows the read and the user's changes.
  void paraRecord() {
    auto rig = StartedRig(u"rq40-fw02"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, ModePage);
    QVERIFY(window);
    const Rq40::TParaRecord& r = Rq40::CurrentSet(*window);
    QVERIFY(!r.Loaded);
    QCOMPARE(r.OpModeIndex, 0);
    QCOMPARE(r.Rows.size(), 9);
    QCOMPARE(r.Rows.at(0), u"24.00 "_s);  // padded to the row's length
    QCOMPARE(r.Rows.at(3), u"1.0 "_s);
    QCOMPARE(r.A1Function, 1);
    QCOMPARE(r.A1Compare, 1);
    QVERIFY(r.WarnPositioning);
    // The free switching position: no comparison any more.
    window->Form().SetIndex(u"CbBxA1out"_s, 5, TChangeSource::User);
    QCOMPARE(r.A1Function, 5);
    QCOMPARE(r.A1Compare, 0);
    window->Form().SetIndex(u"CbBxOpMode"_s, 13, TChangeSource::User);
    QCOMPARE(r.OpModeIndex, 13);
    // The hourglass while the page is read again.
    QVERIFY(window->ReadPage(ModePage));
    QCOMPARE(window->cursor().shape(), Qt::WaitCursor);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(window), JobWaitMs);
    QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
  }

  // A ZVN caption (no such device in the simulator: the scanned entry renamed):
  // positions in steps, no reference-switch rows, the analog mark behind "ZVN".
  void zvnCaption_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("caption");
    QTest::newRow("plain") << u"rq40-fw02"_s << u"RQ40 ZVN -Fw02"_s;
    QTest::newRow("4-20 mA") << u"rq40a-fw02"_s << u"RQ40 ZVN 4-20mA -Fw02"_s;
  }
  void zvnCaption() {
    QFETCH(QString, profile);
    QFETCH(QString, caption);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    DeviceTable().Entry(1)->Name = u"RQ40 ZVN -Fw02"_s;
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QCOMPARE(window->Caption(), caption);
    QVERIFY(window->Variant().Has(u"ZVN"_s));
    for (const QString& hidden : {u"ChkBxRQ40S"_s, u"ChkBxNullKVT"_s, u"ChkGrpAnzeige_0"_s, u"EGrpFs/6"_s, u"EGrpFs/9"_s})
      QVERIFY2(!window->Form().Control(hidden)->Visible, qPrintable(hidden));
    QVERIFY(window->Form().Control(u"EGrpFs/5"_s)->Visible);
    // the "degrees" rows show the steps
    QTRY_COMPARE_WITH_TIMEOUT(Text(window, u"EGrpValues/1"_s), u"1200"_s, JobWaitMs);
    QCOMPARE(Text(window, u"EGrpValues/0"_s), u"50.00"_s);
    // No zero-position calibration on the commissioning page: the restart heads it.
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtInbetrieb"_s));
    QVERIFY(window->findChild<QWidget*>(u"GrpBxCalib1"_s)->isHidden());
    auto* calibrate = window->findChild<QPushButton*>(u"btnCalib"_s);
    QVERIFY(calibrate && !calibrate->isVisible());
    auto* restart = window->findChild<QWidget*>(u"GrpBxRestart"_s);
    QVERIFY(restart && restart->isVisible());
    for (const char* other : {"RGrpAntrieb", "GrpBxNullPos", "GrpBxReferenz"})
      QVERIFY2(!window->findChild<QWidget*>(QLatin1String(other))->isVisible(), other);
    if (auto* analog = window->findChild<QWidget*>(u"GrpBxAnalog"_s); analog && analog->isVisible())
      QTRY_VERIFY(analog->y() >= restart->geometry().bottom() + 8);
  }

  // The process page: the set point and position in percent and degrees.
  void processValues() {
    auto rig = StartedRig(u"rq40a-fw02"_s);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(Text(window, u"EGrpValues/0"_s), u"50.00"_s, JobWaitMs);
    QCOMPARE(Text(window, u"EGrpValues/1"_s), u"45.00"_s);
    QVERIFY(rig->Memory().SetSymbol(u"XIST"_s, QByteArray("\x09\x60", 2)));
    QTRY_COMPARE_WITH_TIMEOUT(Text(window, u"EGrpValues/2"_s), u"100.00"_s, JobWaitMs);
    QCOMPARE(Text(window, u"EGrpValues/3"_s), u"90.00"_s);
    // The external-RAM values of both polls: the inputs, manual mode and the position state.
    QVERIFY(rig->Memory().SetSymbol(u"InfoIO"_s, QByteArray(1, char(0x21))));
    QVERIFY(rig->Memory().SetSymbol(u"InfoXIst"_s, QByteArray(1, char(0x83))));
    const TEepromForm& form = window->Form();
    QTRY_VERIFY_WITH_TIMEOUT(form.Control(u"LEDGrpInlets_0"_s)->Checked, JobWaitMs);
    QVERIFY(form.Control(u"LEDGrpOutlets_1"_s)->Checked);
    auto* inlets = window->findChild<LedGroup*>(u"LEDGrpInlets"_s);
    QVERIFY(inlets && inlets->LedAt(0)->IsLit() && !inlets->LedAt(1)->IsLit());
    QVERIFY(window->findChild<LedGroup*>(u"LEDGrpOutlets"_s)->LedAt(1)->IsLit());
    QVERIFY(!form.Control(u"LEDGrpInlets_1"_s)->Checked);
    // Bit 7 clear: the digital inputs have priority.
    QVERIFY(form.Control(u"ChkBxPrioDI"_s)->Checked);
    QVERIFY(!form.Control(u"ChkBxPrioAI"_s)->Checked);
    QTRY_VERIFY_WITH_TIMEOUT(form.Control(u"LEDHB"_s)->Checked, JobWaitMs);
    QCOMPARE(form.Control(u"CbBxStep"_s)->Index, 3);
    QVERIFY(rig->Memory().SetSymbol(u"InfoIO"_s, QByteArray(1, char(0x80))));
    QTRY_VERIFY_WITH_TIMEOUT(form.Control(u"ChkBxPrioAI"_s)->Checked, JobWaitMs);
    QVERIFY(!form.Control(u"ChkBxPrioDI"_s)->Checked);
    QVERIFY(!form.Control(u"LEDGrpInlets_0"_s)->Checked);
  }

  // "&Write" on the mode page after the open position changed: the identity,
  // the motor stopped (its three polls), the changed bytes into the RAM copy with the block's
  // checksum, code 1; the device's EEPROM holds them and the page shows them again.
  void modeWrite() {
    auto rig = StartedRig(u"rq40a-fw02"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, ModePage);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    SimEepromDevice& dev = *rig->Eeprom();
    sim.ClearRadi2Items();
    SetRow(window, u"EGrpNFS"_s, 0, u"50.03"_s);
    QTest::mouseClick(window->findChild<QPushButton*>(u"BtnModeWrite"_s), Qt::LeftButton);
    // shown as the motor steps allow it at once
    QCOMPARE(Text(window, u"EGrpNFS/0"_s), u"50.08"_s);
    QTRY_VERIFY_WITH_TIMEOUT(
        Radi2Wire(sim).contains(u"R%1"_s.arg(ParamsCrc)) && window->PageReadOnce(ModePage) && Idle(window),
        JobWaitMs);
    // 50.08 % = 5008 = 0x1390, high byte first
    const int crc = dev.ComputedChecksum(ParamsBlock);
    const QStringList expected{u"C239"_s, u"C240"_s, u"C241"_s, u"C242"_s, u"C245"_s, u"C246"_s, u"C247"_s,
                               u"S%1=12"_s.arg(FunctionCode), u"S%1=243"_s.arg(FunctionCheck),
                               u"D%1"_s.arg(MotorStopByte), u"D%1"_s.arg(MotorStopByte), u"D%1"_s.arg(MotorStopByte),
                               u"S%1=19"_s.arg(ParamsRam + 1), u"S%1=144"_s.arg(ParamsRam + 2),
                               u"S%1=%2"_s.arg(ParamsRam + ParamsCrc - ParamsFirst).arg(crc),
                               u"S%1=1"_s.arg(FunctionCode), u"S%1=254"_s.arg(FunctionCheck)};
    QCOMPARE(WritesOf(Radi2Wire(sim)), expected);
    QCOMPARE(rig->Memory().Read('R', ParamsFirst + 1), 0x13);
    QCOMPARE(rig->Memory().Read('R', ParamsFirst + 2), 0x90);
    QCOMPARE(dev.StoredChecksum(ParamsBlock), crc);
    QTRY_COMPARE_WITH_TIMEOUT(Text(window, u"EGrpNFS/0"_s), u"50.08"_s, JobWaitMs);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // Nothing changed: No sends nothing; Yes sends the block handled last (the
  // analog block into its external-RAM copy, or the parameter block) and code 1.
  void nothingChanged_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QChar>("letter");  // of the block sent
    QTest::addColumn<int>("first");     // its copy's first address
    QTest::newRow("No") << u"rq40a-fw02"_s << false << QChar() << 0;
    QTest::newRow("Yes, analog") << u"rq40a-fw02"_s << true << QChar(u'Y') << AnalogXram;
    QTest::newRow("Yes, plain") << u"rq40-fw02"_s << true << QChar(u'S') << ParamsRam;
  }
  void nothingChanged() {
    QFETCH(QString, profile);
    QFETCH(bool, yes);
    QFETCH(QChar, letter);
    QFETCH(int, first);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, ModePage);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    rig->Prompts.ExpectMessage(u"No data changed"_s, yes ? PbYes : PbNo);
    QTest::mouseClick(window->findChild<QPushButton*>(u"BtnModeWrite"_s), Qt::LeftButton);
    QVERIFY(rig->Prompts.AllAnswered());
    if (!yes) {
      QTest::qWait(100);
      QVERIFY(Radi2Wire(sim).isEmpty());
      return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(Radi2Wire(sim).contains(u"S%1=254"_s.arg(FunctionCheck)) && Idle(window), JobWaitMs);
    const QStringList writes = WritesOf(Radi2Wire(sim));
    // the whole block handled last, and nothing of the other
    QCOMPARE(writes.value(12), u"%1%2=0"_s.arg(letter).arg(first));
    QVERIFY2(WritesTo(writes, letter, first, 32) == 32, qPrintable(writes.join(u" "_s)));
    QCOMPARE(WritesTo(writes, u'S', ParamsRam, 32) + WritesTo(writes, u'Y', AnalogXram, 32), 32);
    QCOMPARE(writes.mid(writes.size() - 2), (QStringList{u"S%1=1"_s.arg(FunctionCode), u"S%1=254"_s.arg(FunctionCheck)}));
  }

  // The factory write: straight into the EEPROM, then the restart question;
  // Yes sends code 2 and the window works with the new steps.
  void factoryWrite() {
    auto rig = StartedRig(u"rq40-fw02"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, FactoryPage);
    QVERIFY(window);
    QCOMPARE(Text(window, u"EGrpFs/0"_s), u"2400"_s);
    QCOMPARE(Text(window, u"EGrpParaOrg/0"_s), u"72660"_s);
    QCOMPARE(Text(window, u"EGrpFs/8"_s), u"300"_s);  // the reference-switch block, by its external-RAM copy
    QCOMPARE(Text(window, u"EGrpFs/9"_s), u"10"_s);
    Simulator& sim = *rig->Sim();
    SimEepromDevice& dev = *rig->Eeprom();
    sim.ClearRadi2Items();
    SetRow(window, u"EGrpFs"_s, 0, u"1200"_s);
    rig->Prompts.ExpectMessage(u"restart"_s, PbYes);
    QTest::mouseClick(window->findChild<QPushButton*>(u"BtnFSWrite"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Radi2Wire(sim).contains(u"S%1=253"_s.arg(FunctionCheck)) && Idle(window) &&
                                 rig->Prompts.AllAnswered(),
                             JobWaitMs);
    const QStringList writes = WritesOf(Radi2Wire(sim));
    QCOMPARE(writes.mid(7, 3), (QStringList{u"W%1=4"_s.arg(FactoryFlags + 1), u"W%1=176"_s.arg(FactoryFlags + 2),
                                            u"W%1=%2"_s.arg(FactoryFlags + 0x1F).arg(dev.ComputedChecksum(FactoryBlock))}));
    QVERIFY(writes.contains(u"S%1=2"_s.arg(FunctionCode)));
    QCOMPARE(dev.StoredChecksum(FactoryBlock), dev.ComputedChecksum(FactoryBlock));
    QCOMPARE(Rq::StepsFor100(*window), 1200);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(window) && Text(window, u"EGrpFs/0"_s) == u"1200"_s, JobWaitMs);
  }

  // A row shows the device's value whole beside shorter neighbours, and a
  // value as long as the row can hold, typed into its edit, reaches the
  // device whole: the steps for 100 % (four digits, its neighbour three), a
  // five-digit time, a position with two decimals (rounded to the motor's
  // steps: 10.06 % of 2400 steps is 241 steps, 10.04 %).
  void typedRowOfItsWidthReachesTheDevice_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("writes");  // the row's bytes, high byte first
    QTest::addColumn<QString>("shown");       // after the write's re-read
    // The factory rows' EEPROM addresses: RAM address - 0x23 + 0x40 (the profile's names).
    QTest::newRow("steps for 100 %") << FactoryPage << u"EGrpFs/0"_s << u"1200"_s << u"BtnFSWrite"_s
                                     << QStringList{u"W65=4"_s, u"W66=176"_s} << u"1200"_s;
    QTest::newRow("five-digit time") << FactoryPage << u"EGrpFs/2"_s << u"65535"_s << u"BtnFSWrite"_s
                                     << QStringList{u"W68=255"_s, u"W69=255"_s} << u"65535"_s;
    QTest::newRow("open position") << ModePage << u"EGrpNFS/0"_s << u"10.06"_s << u"BtnModeWrite"_s
                                   << QStringList{u"S%1=3"_s.arg(ParamsRam + 1), u"S%1=236"_s.arg(ParamsRam + 2)}
                                   << u"10.04"_s;
  }
  void typedRowOfItsWidthReachesTheDevice() {
    QFETCH(QString, page);
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(QStringList, writes);
    QFETCH(QString, shown);
    auto rig = StartedRig(u"rq40-fw02"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    const auto [groupName, index] = TFormBinder::GroupRow(row);
    auto* group = window->findChild<TEditGroup*>(groupName);
    QVERIFY(group);
    // Every row of the page's groups shows what the device holds, whole and inside its edit.
    for (auto* g : window->findChildren<TEditGroup*>()) {
      for (int i = 0; i < g->RowCount(); ++i) {
        const TFormControl* c = window->Form().Control(g->objectName() + u'/' + QString::number(i));
        if (!c || c->Page != page || !c->Visible) continue;
        QCOMPARE(g->GetEditText(i), c->Text);
        const QLineEdit* e = g->GetEdit(i);
        QVERIFY2(e->fontMetrics().horizontalAdvance(e->text()) < e->width() - 4, qPrintable(c->Name + u' ' + e->text()));
      }
    }
    QCOMPARE(group->GetEditText(0) == u"2400"_s, page == FactoryPage);
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    QLineEdit* edit = group->GetEdit(index);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed);
    QCOMPARE(Text(window, row), typed);
    if (page == FactoryPage) rig->Prompts.ExpectMessage(u"restart"_s, PbYes);
    QTest::mouseClick(window->findChild<QPushButton*>(button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Radi2Wire(sim).contains(u"S%1=254"_s.arg(FunctionCheck)) ||
                                 Radi2Wire(sim).contains(u"S%1=253"_s.arg(FunctionCheck)),
                             JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(window) && rig->Prompts.AllAnswered() && window->PageReadOnce(page), JobWaitMs);
    const QStringList sent = WritesOf(Radi2Wire(sim));
    for (const QString& w : writes) QVERIFY2(sent.contains(w), qPrintable(sent.join(u' ')));
    QTRY_COMPARE_WITH_TIMEOUT(group->GetEditText(index), shown, JobWaitMs);
  }

  // Faults of a mode write: nothing half-written, the page free again.
  void modeWriteFaults_data() {
    QTest::addColumn<int>("motorStopPolls");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("motorStop");  // code 12 went out
    QTest::newRow("motor does not stop") << 4 << QString() << u"motor did not stop"_s << true;
    QTest::newRow("another device") << 1 << u"otherident"_s << u"Different device"_s << false;
  }
  void modeWriteFaults() {
    QFETCH(int, motorStopPolls);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(bool, motorStop);
    auto rig = StartedRig(u"rq40a-fw02"_s, motorStopPolls);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, ModePage);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    if (!fault.isEmpty()) QVERIFY(sim.InjectFault(fault));
    sim.ClearRadi2Items();
    const int before = rig->Memory().Read('R', ParamsFirst + 1);
    SetRow(window, u"EGrpNFS"_s, 0, u"60"_s);
    rig->Prompts.ExpectMessage(message);
    QTest::mouseClick(window->findChild<QPushButton*>(u"BtnModeWrite"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && Idle(window), JobWaitMs);
    QTest::qWait(100);
    const QStringList writes = WritesOf(Radi2Wire(sim));
    QCOMPARE(writes.contains(u"S%1=12"_s.arg(FunctionCode)), motorStop);
    QCOMPARE(WritesTo(writes, u'S', ParamsRam, 32) + WritesTo(writes, u'Y', AnalogXram, 32), 0);
    QVERIFY(!writes.contains(u"S%1=1"_s.arg(FunctionCode)));
    QCOMPARE(rig->Memory().Read('R', ParamsFirst + 1), before);
    QVERIFY(window->findChild<QPushButton*>(u"BtnModeWrite"_s)->isEnabled());
  }

  // Position bytes from the manual-operation window: only the parameter
  // block's addresses are taken; the low byte of a position shows it again.
  void positionBytes_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("row0");
    QTest::addColumn<int>("image");  // the image byte at the address afterwards (-1: none)
    QTest::newRow("low byte of the open position") << ParamsFirst + 2 << 0x90 << u"24.48"_s << 0x90;
    QTest::newRow("high byte") << ParamsFirst + 1 << 0x13 << u"24.00"_s << 0x13;
    QTest::newRow("block start") << ParamsFirst << 0x05 << u"24.00"_s << 0x05;
    QTest::newRow("zero") << 0 << 0x13 << u"24.00"_s << -1;
    QTest::newRow("behind the block") << ParamsCrc + 1 << 0x13 << u"24.00"_s << -1;
    QTest::newRow("not a byte") << ParamsFirst + 2 << 0x190 << u"24.00"_s << 0x60;
  }
  void positionBytes() {
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(QString, row0);
    QFETCH(int, image);
    auto rig = StartedRig(u"rq40-fw02"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, ModePage);
    QVERIFY(window);
    QCOMPARE(RQ40WindowHandle.data(), window);
    const std::optional<quint8> before = window->Images().DeviceImage.At(address);
    SendMessage(RQ40WindowHandle, WM_RQ40_POSITION_BYTE, address, value);
    QCOMPARE(Text(window, u"EGrpNFS/0"_s), row0);
    if (image >= 0) {
      QCOMPARE(window->Images().DeviceImage.At(address), std::optional<quint8>(quint8(image)));
      QCOMPARE(window->Images().EditImage.At(address), std::optional<quint8>(quint8(image)));
    } else {
      QCOMPARE(window->Images().DeviceImage.At(address), before);
    }
  }

  // Closing while the device is in manual mode asks; Cancel keeps the window.
  void closeInManualMode() {
    auto rig = StartedRig(u"rq40-fw02"_s);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    QMdiSubWindow* sub = rig->OpenDeviceWindow();
    QVERIFY(WindowOf(sub));
    QPointer<QMdiSubWindow> alive(sub);
    QVERIFY(rig->Memory().SetSymbol(u"HAND_AUTO"_s, QByteArray(1, char(1))));
    rig->Prompts.ExpectMessage(u"Manual mode is still active"_s, PbCancel);
    sub->close();
    QVERIFY(rig->Prompts.AllAnswered());
    QVERIFY(alive && alive->isVisible());
    rig->Prompts.ExpectMessage(u"Manual mode is still active"_s, PbOk);
    sub->close();
    QVERIFY(rig->Prompts.AllAnswered());
    QTRY_VERIFY(!alive || !alive->isVisible());
  }

  // The manual operation on the RQ 40 window's symbols: activation, drive,
  // simulated inputs, the positions transferred into the RAM copy and taken
  // over, read back into the RQ 40 window's rows.
  void manualOperation() {
    auto rig = StartedRig(u"rq40a-fw02"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, ModePage);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    // One status poll only, so the wire below holds the commands alone.
    Rq40::TRq40Manual::StatusPeriodMs = 3600 * 1000;
    Rq40::TRq40Manual manual(window->Symbols(), DeviceTable().LastIdent, window->Symbols().Device()->BusAddr);
    QVERIFY(manual.Open());
    QSignalSpy status(&manual, &Rq40::TRq40Manual::StatusRead);
    QTRY_VERIFY_WITH_TIMEOUT(!manual.Busy() && status.size() == 1, JobWaitMs);
    QCOMPARE(manual.FullTravel(), std::optional<int>(2400));
    QVERIFY(manual.Analog());
    QCOMPARE(manual.ManualState(), 0);
    QCOMPARE(manual.Position(), std::optional<int>(1200));

    sim.ClearRadi2Items();
    QVERIFY(manual.Activate(true));
    QVERIFY(!manual.Drive(0));  // one command at a time
    QTRY_VERIFY_WITH_TIMEOUT(!manual.Busy(), JobWaitMs);
    QCOMPARE(Radi2Wire(sim), (QStringList{u"C239"_s, u"C240"_s, u"C241"_s, u"C242"_s, u"C245"_s, u"C246"_s,
                                          u"C247"_s, u"S49=9"_s, u"S51=246"_s, u"D56"_s, u"D57"_s}));
    QCOMPARE(rig->Memory().SymbolByte(u"HAND_AUTO"_s), 1);

    sim.ClearRadi2Items();
    QVERIFY(manual.Drive(2400));
    QTRY_VERIFY_WITH_TIMEOUT(!manual.Busy(), JobWaitMs);
    QCOMPARE(Radi2Wire(sim), (QStringList{u"S55=96"_s, u"S54=137"_s}));
    QCOMPARE(rig->Memory().SymbolByte(u"XIST"_s), 0x09);
    QCOMPARE(rig->Memory().SymbolByte(u"XIST"_s, 1), 0x60);

    for (const auto& [di1, di2, v] : {std::tuple{true, true, 3}, std::tuple{false, true, 2}}) {
      sim.ClearRadi2Items();
      QVERIFY(manual.SimulateInputs(di1, di2));
      QTRY_VERIFY_WITH_TIMEOUT(!manual.Busy(), JobWaitMs);
      QCOMPARE(Radi2Wire(sim), (QStringList{u"Y%1=%2"_s.arg(0xFB13).arg(v)}));
    }

    QVERIFY(!manual.TransferPositions(u"50"_s, u"50"_s, u"0"_s));  // intermediate not below open
    sim.ClearRadi2Items();
    QSignalSpy ended(&manual, &Rq40::TRq40Manual::JobEnded);
    QVERIFY(manual.TransferPositions(u"100"_s, u"50"_s, u"10"_s));
    QVERIFY(!manual.TransferPositions(u"100"_s, u"50"_s, u"10"_s));  // ignored while it runs
    QTRY_VERIFY_WITH_TIMEOUT(ended.size() == 1, JobWaitMs);
    QCOMPARE(ended.first().first().toBool(), true);
    const QStringList wire = Radi2Wire(sim);
    QCOMPARE(wire.mid(7, 2), (QStringList{u"S49=12"_s, u"S51=243"_s}));
    QVERIFY(wire.contains(u"S49=1"_s));
    // open 100 % = 0x2710, low 10 % = 0x03E8, intermediate 50 % = 0x1388, taken over into the EEPROM, sealed
    QCOMPARE(rig->Memory().Read('R', ParamsFirst + 1), 0x27);
    QCOMPARE(rig->Memory().Read('R', ParamsFirst + 2), 0x10);
    QCOMPARE(rig->Eeprom()->StoredChecksum(ParamsBlock), rig->Eeprom()->ComputedChecksum(ParamsBlock));
    QTRY_COMPARE_WITH_TIMEOUT(Text(window, u"EGrpNFS/0"_s), u"100.00"_s, JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Text(window, u"EGrpNFS/1"_s), u"50.00"_s, JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Text(window, u"EGrpNFS/2"_s), u"10.00"_s, JobWaitMs);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // A block whose checksum does not match: the read says so, the values stay shown.
  void badBlock() {
    auto rig = StartedRig(u"rq40-fw02"_s);
    QVERIFY(rig);
    QVERIFY(rig->Eeprom()->InjectFault(u"badblock=EEAEPVANF"_s));
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    rig->Prompts.ExpectMessage(u"CRC-Error!"_s);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(ModePage));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(ModePage) && Idle(window) && rig->Prompts.AllAnswered(), JobWaitMs);
    QCOMPARE(Text(window, u"EGrpNFS/0"_s), u"24.00"_s);
  }
};

QTEST_MAIN(TestRq40Window)
#include "tst_rq40window.moc"
