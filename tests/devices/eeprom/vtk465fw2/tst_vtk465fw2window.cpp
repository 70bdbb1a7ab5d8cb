// TfrmVTK465_FW2 as the program opens it: the real scan finds a simulated
// VTK 465 over a pseudo-terminal and the dispatch opens the window through
// the registry. Either parameter page's read fills both; the copy write of
// the air-valve page with P37, both checksums and both RAM checksums.

#include "tests/devices/eeprom/vtk465fw2/vtk465fw2rig.h"

using namespace vtk465fw2test;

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
  // the RAM checksum of the changed block, the page read again; the device holds 12 with the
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
             << u"W%1=%2"_s.arg(crc).arg(dev.ComputedChecksum(1)) << u"S0=0"_s << u"D97"_s << u"R0"_s;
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
  // The statistics page the variant shows: read with the four ident bytes,
  // the ident decoded; the clear asks, then zeros the fault counters only.
  void statisticsReadAndClear_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("group");  // the suffix of the page's groups
    QTest::newRow("465") << u"vtk465-fw03"_s << u"TBShtStat"_s << QString();
    QTest::newRow("465T") << u"vtk465t-pb-fw05"_s << u"TbShtStatT"_s << u"T"_s;
  }
  void statisticsReadAndClear() {
    QFETCH(QString, profile);
    QFETCH(QString, page);
    QFETCH(QString, group);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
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
    QCOMPARE(form.Control(u"EGrpIDNr"_s + group + u"/0"_s)->Text, u"84600052"_s);
    QCOMPARE(form.Control(u"EGrpIDNr"_s + group + u"/1"_s)->Text, u"00042"_s);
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
  void calibration() {
    auto rig = StartedRig(u"vtk465-fw03"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, BurnerPage);
    QVERIFY(window);
    QVERIFY(window->findChild<QPushButton*>(u"btnCalib"_s)->isEnabled());
    SimEepromDevice& dev = *rig->Eeprom();
    const int offset = dev.EepromAddress(u"EEA_CONST_ANF"_s) + 4;
    rig->Prompts.ExpectMessage(u"For calibration disconnect Io-input!"_s);
    QVERIFY(Vtk465fw2::Calibrate(*window));
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(BurnerPage), JobWaitMs);
    QCOMPARE(rig->Memory().Read('R', offset), 50);
    QCOMPARE(rig->Memory().Read('R', offset + 1), 12);
    for (int b = 0; b < 2; ++b) QCOMPARE(dev.StoredChecksum(b), dev.ComputedChecksum(b));
    QCOMPARE(window->Form().Control(u"EGrpFlammenverst/2"_s)->Text, u"12"_s);
    QVERIFY(rig->Prompts.AllAnswered());
  }
};

QTEST_MAIN(TestVtk465fw2Window)
#include "tst_vtk465fw2window.moc"
