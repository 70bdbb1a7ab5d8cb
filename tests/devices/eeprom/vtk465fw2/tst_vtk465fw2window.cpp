// TfrmVTK465_FW2 as the program opens it: the real scan finds a simulated
// VTK 465 over a pseudo-terminal and the dispatch opens the window through
// the registry. Either parameter page's read fills both; the copy write of
// the air-valve page with P37, both checksums and both RAM checksums.

#include <QComboBox>
#include <QPalette>

#include "core/widgets/leddigit.h"
#include "core/widgets/ledgroup.h"
#include "devices/eeprom/ui/ledpanel.h"

#include "devices/eeprom/core/eepromparamfile.h"
#include "tests/devices/eeprom/vtk465fw2/vtk465fw2rig.h"

using namespace vtk465fw2test;

namespace {

// The fail-safe option byte (P10 bits 0-1, P09 bit 2, P06 bit 3, P07 bit 4, P08 bit 7) set in the
// simulator before the scan, the block sealed again as the device keeps it.
void SetFailsafeOptions(DeviceWindowRig& rig, int options) {
  SimEepromDevice& dev = *rig.Eeprom();
  rig.Memory().SetByte(SimRadi2Memory::Eeprom, dev.EepromAddress(u"EEA_CONST_ANF"_s), quint8(options));
  rig.Memory().SetByte(SimRadi2Memory::Eeprom, dev.EepromAddress(u"EEA_CONST_CRC"_s), quint8(dev.ComputedChecksum(0)));
  dev.Refresh();
}

}  // namespace

class TestVtk465fw2Window : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestCase(); }

  // The scan names the device, the dispatch opens this window, the variant
  // shows its pages and fault list.
  void scanOpensWindow_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("t");
    QTest::addColumn<bool>("pb");
    QTest::newRow("465 fw03") << u"vtk465-fw03"_s << u"VTK 465 -Fw03"_s << false << false;
    QTest::newRow("465T Pb fw05") << u"vtk465t-pb-fw05"_s << u"VTK 465T Pb -Fw05"_s << true << true;
  }
  void scanOpensWindow() {
    QFETCH(QString, profile);
    QFETCH(QString, caption);
    QFETCH(bool, t);
    QFETCH(bool, pb);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    QCOMPARE(DeviceTable().Entry(1)->Name, caption);
    QCOMPARE(DeviceTable().Entry(1)->FormName, Vtk465fw2::FormName);
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QVERIFY(qobject_cast<Vtk465fw2::TfrmVTK465_FW2*>(window));
    QVERIFY(window->SymbolsUsable());
    QCOMPARE(window->Level(), int(TEepromWindow::LevelOnline));
    const TEepromForm& form = window->Form();
    QCOMPARE(form.PageVisible(u"TBShtStat"_s), !t);
    QCOMPARE(form.PageVisible(u"TbShtStatT"_s), t);
    QCOMPARE(form.Control(u"RGrpP09"_s)->Visible, t);
    QCOMPARE(form.Control(u"RGrpP10"_s)->Visible, !t);
    QCOMPARE(form.Control(u"RGrpP6"_s)->Visible, !t);
    QCOMPARE(form.Control(u"CBBxFCodeT"_s)->Visible, t);
    QCOMPARE(form.Control(u"CBBxFCode"_s)->Visible, !t);
    QCOMPARE(form.Control(u"EGrpWarnings2/4"_s)->Visible, pb);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // Showing the air-valve page reads the whole area once and fills the
  // burner page: showing it afterwards reads nothing; the transformer display
  // shows the device's ZRM 7,5/33, P37 its 15 s.
  void airValveReadFillsBurnerPage() {
    auto rig = StartedRig(u"vtk465-fw03"_s);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    QVERIFY(ShowAndRead(*window, AirValvePage));
    const int crc = rig->Eeprom()->EepromAddress(u"EEAEPVCRC"_s);
    QStringList expected;
    for (int a = 0; a <= crc; ++a) expected << u"R%1"_s.arg(a);
    QCOMPARE(Wire(sim), expected);
    QVERIFY(window->PageReadOnce(BurnerPage));
    sim.ClearRadi2Items();
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(BurnerPage));
    QTest::qWait(50);
    QVERIFY(Wire(sim).isEmpty());
    const TEepromForm& form = window->Form();
    QCOMPARE(form.Control(u"cbBxTrafoAnzeige"_s)->Index, 4);
    QCOMPARE(form.Control(u"CbBxTrafo"_s)->Index, 8);
    QCOMPARE(form.Control(u"EdtP37Help"_s)->Text, u"15"_s);
    QCOMPARE(form.Control(u"RGrpP6"_s)->Index, 1);
    QCOMPARE(form.Control(u"RGrpP41"_s)->Index, 1);
    QVERIFY(form.Control(u"EGRpP39/0"_s)->Enabled);
    QCOMPARE(form.Control(u"EGRpP39/0"_s)->Text, u"20"_s);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // P37 "12" written with "&Eintragen": the device's bytes read again (the
  // page's whole area), the
  // identity, the changed bytes and the service checksum, the closing item,
  // both RAM checksums (the service block's first), the page read again; the device holds 12 with the
  // range flag set, the window shows "12".
  void p37CopyWrite() {
    auto rig = StartedRig(u"vtk465-fw05"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, AirValvePage);
    QVERIFY(window);
    QCOMPARE(window->Form().Control(u"EdtP37Help"_s)->Text, u"9.5"_s);
    Simulator& sim = *rig->Sim();
    SimEepromDevice& dev = *rig->Eeprom();
    sim.ClearRadi2Items();
    auto* p37 = window->findChild<QLineEdit*>(u"EdtP37Help"_s);
    QVERIFY(p37 && p37->isEnabled());
    p37->setText(u"12"_s);
    const int crc = dev.EepromAddress(u"EEAEPVCRC"_s);
    const int service = dev.EepromAddress(u"EEAEPVANF"_s);
    QStringList expected;
    for (int a = 0; a <= crc; ++a) expected << u"R%1"_s.arg(a);
    for (int a = 239; a <= 248; ++a) expected << u"C%1"_s.arg(a);
    QTest::mouseClick(window->findChild<QPushButton*>(u"btnServiceCopy"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Wire(sim).count(u"R0"_s) == 2 && !window->PageBusy(AirValvePage), JobWaitMs);
    // the range flag (bit 4 beside P34) and the byte, then the service checksum
    expected << u"W%1=16"_s.arg(service + 1) << u"W%1=12"_s.arg(service + 6)
             << u"W%1=%2"_s.arg(crc).arg(dev.ComputedChecksum(1)) << u"S0=0"_s << u"D97"_s
             << u"D%1"_s.arg(rig->Memory().PlaceOf(u"EE_CONST_CRC"_s)->Address) << u"R0"_s;
    QCOMPARE(Wire(sim).mid(0, expected.size()), expected);
    QCOMPARE(EepromByte(*rig, u"EEAEPVANF"_s, 6), 12);
    QCOMPARE(EepromByte(*rig, u"EEAEPVANF"_s, 1) & 0x10, 0x10);
    for (int b = 0; b < 2; ++b) {
      QCOMPARE(dev.StoredChecksum(b), dev.ComputedChecksum(b));
      QCOMPARE(dev.RamChecksum(b), dev.ComputedChecksum(b));
    }
    QCOMPARE(window->Form().Control(u"EdtP37Help"_s)->Text, u"12"_s);
    QCOMPARE(p37->text(), u"12"_s);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }
  // The values a write forces, whatever the device held: on the T variant the
  // burner write takes one start attempt (P10) and the air-valve write turns
  // P06, P07 and P08 off; otherwise the burner write turns P09 off. The other
  // bits of the option byte stay as the device had them.
  void forcedValues_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("before");  // the device's option byte
    QTest::addColumn<int>("after");
    // T: P09 on (bit 2) and P41 (bit 5) stay
    QTest::newRow("T burner: one start attempt") << u"vtk465t-pb-fw05"_s << BurnerPage << 0x26 << 0x24;
    QTest::newRow("T air valve: P06, P07, P08 off") << u"vtk465t-pb-fw05"_s << AirValvePage << 0xBC << 0x24;
    // not T: two start attempts (bit 0) and P41 stay
    QTest::newRow("465 burner: P09 off") << u"vtk465-fw03"_s << BurnerPage << 0x25 << 0x21;
  }
  void forcedValues() {
    QFETCH(QString, profile);
    QFETCH(QString, page);
    QFETCH(int, before);
    QFETCH(int, after);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    SetFailsafeOptions(*rig, before);
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    rig->Sim()->ClearRadi2Items();
    QCOMPARE(window->WritePage(page), TWriteStart::Started);
    // the copy read, the write, the read again
    QTRY_VERIFY_WITH_TIMEOUT(Wire(*rig->Sim()).count(u"R0"_s) == 2 && !window->PageBusy(page), JobWaitMs);
    QCOMPARE(rig->Eeprom()->ClosingItems(), 1);
    QCOMPARE(EepromByte(*rig, u"EEA_CONST_ANF"_s), after);
    SimEepromDevice& dev = *rig->Eeprom();
    for (int b = 0; b < 2; ++b) {
      QCOMPARE(dev.StoredChecksum(b), dev.ComputedChecksum(b));
      QCOMPARE(dev.RamChecksum(b), dev.ComputedChecksum(b));
    }
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // The report once both parameter pages and the shown statistics page were
  // read: the burner and the air-valve rows as in their files, then the
  // statistics page of the variant, one column as wide as the widest label.
  void report_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("statistics");
    QTest::addColumn<QString>("firstCounter");
    QTest::addColumn<int>("warnings");  // the warning rows shown
    QTest::newRow("465") << u"vtk465-fw03"_s << u"TBShtStat"_s << u"01/A1: Flame simulation"_s << 4;
    QTest::newRow("465T Pb") << u"vtk465t-pb-fw05"_s << u"TbShtStatT"_s << u"01/A1: Flame simulation"_s << 7;
  }
  void report() {
    QFETCH(QString, profile);
    QFETCH(QString, statistics);
    QFETCH(QString, firstCounter);
    QFETCH(int, warnings);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, BurnerPage);
    QVERIFY(window);
    auto* report = window->findChild<QPushButton*>(u"btnSaveAll"_s);
    QVERIFY(report);
    QVERIFY(!report->isEnabled());
    QVERIFY(!window->findChild<QPushButton*>(u"BtnZBSave"_s));  // no file of the whole window
    QVERIFY(ShowAndRead(*window, statistics));
    QVERIFY(report->isEnabled());
    int width = 0;
    const QStringList lines = window->ReportLines(&width);
    const TEepromForm& form = window->Form();
    int burnerRows = 0, airValveRows = 0, statisticsRows = 0, warningRows = 0;
    for (const TFormControl& c : form.Controls()) {
      if (!HasFileRow(c)) continue;
      if (c.Page == BurnerPage) ++burnerRows;
      if (c.Page == AirValvePage) ++airValveRows;
      if (c.Page == statistics) ++statisticsRows;
      if (c.Page == statistics && c.Name.startsWith(u"EGrpWarnings2"_s)) ++warningRows;
    }
    QCOMPARE(warningRows, warnings);
    QCOMPARE(lines.size(), 2 + burnerRows + 2 + airValveRows + 2 + statisticsRows);
    QCOMPARE(lines.mid(0, 2), (QStringList{QString(), u"Burner"_s}));
    QCOMPARE(lines.mid(2 + burnerRows, 2), (QStringList{QString(), u"Air valve"_s}));
    const int stat = 2 + burnerRows + 2 + airValveRows;
    QCOMPARE(lines.mid(stat, 2), (QStringList{QString(), u"Statistic"_s}));
    QCOMPARE(lines.at(stat + 2), firstCounter.leftJustified(width + 1) + u" = 3"_s);
    QVERIFY(lines.contains(u"Transformer"_s.leftJustified(width + 1) + u" = ZRM 7,5-20/33 "_s));
    int widest = 0;
    for (const QString& line : lines)
      if (line.contains(u" = "_s)) {
        QCOMPARE(line.indexOf(u" = "_s), width + 1);
        widest = qMax(widest, int(line.left(width + 1).trimmed().size()));
      }
    QCOMPARE(width, widest + 1);
  }

  // A language switch: every page is read again when shown next; the T
  // layout, fault 51's newer text and the blue factory rows stand again, in
  // the new language.
  void languageSwitch() {
    auto rig = StartedRig(u"vtk465t-pb-fw05"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, BurnerPage);
    QVERIFY(window);
    auto* faults = window->findChild<QComboBox*>(u"CBBxFCodeT"_s);
    QVERIFY(faults);
    QCOMPARE(faults->itemText(51), u"51: No signal on interlock 1"_s);
    TLangTexts::Instance().SetLanguage(LangGerman);
    const TEepromForm& form = window->Form();
    QCOMPARE(faults->itemText(51), u"51: Sicherheitskette defekt"_s);
    QVERIFY(!window->PageReadOnce(BurnerPage));
    QVERIFY(form.PageVisible(u"TbShtStatT"_s));
    QVERIFY(!form.PageVisible(u"TBShtStat"_s));
    QVERIFY(form.Control(u"RGrpP09"_s)->Visible);
    QVERIFY(!form.Control(u"RGrpP10"_s)->Visible);
    QVERIFY(!form.Control(u"RGrpP6"_s)->Visible);
    QVERIFY(form.Control(u"CBBxFCodeT"_s)->Visible);
    QVERIFY(!form.Control(u"CBBxFCode"_s)->Visible);
    for (const QString& row : {u"EGRpP39/0"_s, u"EGrpP36/0"_s, u"EGrpP2x/0"_s, u"EGrpP2x/3"_s})
      QCOMPARE(window->Binder().Widget(row)->palette().color(QPalette::Text), QColor(Qt::blue));
    rig->Sim()->ClearRadi2Items();
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(AirValvePage));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(AirValvePage) && !window->PageBusy(AirValvePage), JobWaitMs);
    QVERIFY(!Wire(*rig->Sim()).isEmpty());
    TLangTexts::Instance().SetLanguage(LangEnglish);
    QCOMPARE(faults->itemText(51), u"51: No signal on interlock 1"_s);
  }

  // The statistics page the variant shows: read with the four ident bytes,
  // the ident decoded; the clear asks, then zeros the fault counters only.
  void statisticsReadAndClear_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("group");  // the suffix of the page's groups
    QTest::addColumn<int>("setWord");    // the device's parameter-set word
    QTest::addColumn<QString>("orderNumber");
    QTest::addColumn<QString>("setRow");
    QTest::newRow("465, set 42") << u"vtk465-fw03"_s << u"TBShtStat"_s << QString() << 42 << u"84600052"_s
                                 << u"00042"_s;
    // bit 15 counts the remainder in hundred thousands onto the ident word
    QTest::newRow("465T, bit 15 and 3") << u"vtk465t-pb-fw05"_s << u"TbShtStatT"_s << u"T"_s << 0x8003
                                        << u"300052"_s << u"--"_s;
  }
  void statisticsReadAndClear() {
    QFETCH(QString, profile);
    QFETCH(QString, page);
    QFETCH(QString, group);
    QFETCH(int, setWord);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    const int setAddress = rig->Eeprom()->EepromAddress(u"EEA_PARANR"_s);
    rig->Memory().SetByte(SimRadi2Memory::Eeprom, setAddress, quint8(setWord & 0xFF));
    rig->Memory().SetByte(SimRadi2Memory::Eeprom, setAddress + 1, quint8(setWord >> 8));
    rig->Sim()->ClearRadi2Items();
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    const int idnr = rig->Eeprom()->EepromAddress(u"EEA_IDNR"_s);
    const QStringList wire = Wire(*rig->Sim());
    QCOMPARE(wire.mid(wire.size() - 4), (QStringList{u"R%1"_s.arg(idnr), u"R%1"_s.arg(idnr + 1),
                                                     u"R%1"_s.arg(idnr + 2), u"R%1"_s.arg(idnr + 3)}));
    const TEepromForm& form = window->Form();
    QCOMPARE(form.Control(u"EGrpBrenner2"_s + group + u"/0"_s)->Text, u"3"_s);
    QCOMPARE(form.Control(u"EGrpCounter2"_s + group + u"/0"_s)->Text, u"1000"_s);
    QTEST(form.Control(u"EGrpIDNr"_s + group + u"/0"_s)->Text, "orderNumber");
    QTEST(form.Control(u"EGrpIDNr"_s + group + u"/1"_s)->Text, "setRow");
    rig->Prompts.ExpectMessage(u"Reset statistics?"_s, PbYes);
    QCOMPARE(window->WritePage(page), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(page), JobWaitMs);
    QCOMPARE(EepromByte(*rig, u"EEA_FC_01"_s), 0);
    QCOMPARE(EepromByte(*rig, u"EEA_FC_08"_s), 0);
    QCOMPARE(EepromByte(*rig, u"EEA_N_PON"_s), 0xE8);
    QCOMPARE(EepromByte(*rig, u"EEA_IDNR"_s), 52);
  }

  // The calibration: Z_Ion and Ion_Tst_0 into offset and test value, then
  // the burner page written without a question; the rows stand after it.
  void calibration_data() {
    QTest::addColumn<bool>("silent");
    QTest::newRow("answered") << false;
    // a read the device does not answer ends it before anything is written
    QTest::newRow("silent read") << true;
  }
  void calibration() {
    QFETCH(bool, silent);
    auto rig = StartedRig(u"vtk465-fw03"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, BurnerPage);
    QVERIFY(window);
    QVERIFY(window->findChild<QPushButton*>(u"btnCalib"_s)->isEnabled());
    SimEepromDevice& dev = *rig->Eeprom();
    const int offset = dev.EepromAddress(u"EEA_CONST_ANF"_s) + 4;
    rig->Prompts.ExpectMessage(u"For calibration disconnect Io-input!"_s);
    if (silent) {
      QVERIFY(rig->Sim()->InjectFault(u"silence:100000"_s));
      rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    }
    rig->Sim()->ClearRadi2Items();
    QCOMPARE(Vtk465fw2::Calibrate(*window), !silent);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(BurnerPage), JobWaitMs);
    rig->Sim()->ClearFaults();
    if (silent) {
      for (const QString& item : Wire(*rig->Sim())) QVERIFY2(!item.startsWith(u'W'), qPrintable(item));
      QCOMPARE(rig->Memory().Read('R', offset + 1), 120);
      QCOMPARE(dev.ClosingItems(), 0);
      return;
    }
    QCOMPARE(rig->Memory().Read('R', offset), 50);
    QCOMPARE(rig->Memory().Read('R', offset + 1), 12);
    for (int b = 0; b < 2; ++b) QCOMPARE(dev.StoredChecksum(b), dev.ComputedChecksum(b));
    QCOMPARE(window->Form().Control(u"EGrpFlammenverst/2"_s)->Text, u"12"_s);
  }
  // The process page from the device's step and fault code: the program
  // state, the fault list, the two-character display and, from firmware 4,
  // the ready LED, which is lit only without a fault. A code past the fault
  // list selects nothing there and still counts as a fault.
  void processStatus_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("faultItem");  // -1: none
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("flashing");
    QTest::newRow("no fault, operation") << 4 << 0 << u"04: Normal operation"_s << 0 << u"04"_s << false;
    QTest::newRow("51") << 4 << 51 << u"Warning"_s << 51 << u"51"_s << true;
    QTest::newRow("52") << 4 << 52 << u"Warning"_s << 52 << u"52"_s << true;
    QTest::newRow("53") << 66 << 53 << u"Warning"_s << 53 << u"53"_s << true;
    QTest::newRow("60") << 4 << 60 << u"Alarm"_s << 60 << u"60"_s << true;
    QTest::newRow("90, past the list") << 4 << 90 << u"Alarm"_s << -1 << u"Al"_s << false;
  }
  void processStatus() {
    QFETCH(int, step);
    QFETCH(int, fault);
    QFETCH(QString, program);
    QFETCH(int, faultItem);
    QFETCH(QString, display);
    QFETCH(bool, flashing);
    TProcessPoller::PeriodMs = 20;
    auto rig = StartedRig(u"vtk465-fw04"_s);
    QVERIFY(rig);
    TEepromWindow* window = eepromwindowtest::OpenWithStatus(*rig, step, fault);
    QVERIFY(window);
    QCOMPARE(window->Variant().Firmware, 4);
    auto* programBox = window->findChild<QComboBox*>(u"CbBxBetriebsart"_s);
    auto* faultBox = window->findChild<QComboBox*>(u"CBBxFCode"_s);
    auto* messages = window->findChild<LedGroup*>(u"LEDGrpMessages"_s);
    QVERIFY(programBox && faultBox && messages);
    QTRY_COMPARE_WITH_TIMEOUT(programBox->currentText(), program, JobWaitMs);
    QCOMPARE(faultBox->currentIndex(), faultItem);
    if (faultItem > 0) QCOMPARE(faultBox->currentText().left(2), display);
    QCOMPARE(window->Form().Control(u"LEDAnzeige"_s)->Text, display);
    QCOMPARE(window->findChild<LedDigit*>(LedDigitName(u"LEDAnzeige"_s, 0))->Flashing(), flashing);
    QCOMPARE(messages->IsLit(0), fault == 0);  // "StandBy"
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }
};

QTEST_MAIN(TestVtk465fw2Window)
#include "tst_vtk465fw2window.moc"
