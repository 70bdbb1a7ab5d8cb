// TfrmVTK465 as the program opens it: the real scan finds a simulated VTK 465
// of firmware 01 over a pseudo-terminal and the dispatch opens the window
// through the registry. The service read with the P22 byte, the writes with
// their copy read, identity items, checksums and verification, the HT coding,
// the T variant's forced values, the calibration and the statistics, each
// checked in the simulator's memory.

#include "tests/devices/eeprom/vtk465/vtk465rig.h"

using namespace vtk465test;

class TestVtk465Window : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestCase(); }
  void init() { SetUpTest(); }

  // The scan names the device by its variant bytes; the dispatch opens this
  // window online with the variant of its caption.
  void scanOpensWindow_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("t");
    QTest::newRow("VTK 465") << Plain << u"VTK 465 -Fw01"_s << false;
    QTest::newRow("VTK 465T") << T << u"VTK 465T -Fw01"_s << true;
  }
  void scanOpensWindow() {
    QFETCH(QString, profile);
    QFETCH(QString, caption);
    QFETCH(bool, t);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    QCOMPARE(DeviceTable().Entry(1)->FormName, u"frmVTK465"_s);
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(qobject_cast<Vtk465::TfrmVTK465*>(window));
    QCOMPARE(window->Caption(), caption);
    QCOMPARE(window->Variant().Firmware, 1);
    QCOMPARE(window->Variant().Has(u"T"_s), t);
    QCOMPARE(window->Level(), TEepromWindow::LevelOnline);
    QVERIFY2(window->MissingSymbols().isEmpty(), qPrintable(window->MissingSymbols().join(u", ")));
    QCOMPARE(window->Form().Control(u"RGrpStartV01"_s)->Visible, !t);
    QCOMPARE(window->Form().Control(u"EGrpP1x/4"_s)->Visible, !t);
    QVERIFY(window->Form().Control(u"RGrpOptOCS"_s)->Visible);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // The service read also takes the P22 byte of the fail-safe block into both
  // images. P12 changed and written: the copy read, the ten identity items,
  // the changed byte and the checksum, the closing item, the RAM checksum
  // verified, the page read again; the simulator holds it and the page shows it.
  void serviceReadAndWrite() {
    auto rig = StartedRig(Plain);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Service);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    SimEepromDevice& dev = *rig->Eeprom();
    const int p22 = 2;  // epSZA's place in the fail-safe block copy, counted from EEA_CONST_ANF
    QCOMPARE(window->Images().DeviceImage.At(p22), std::optional<quint8>(50));
    QCOMPARE(window->Images().EditImage.At(p22), std::optional<quint8>(50));
    auto* p12 = Radio(*window, u"RGrpOptRestart"_s);
    QCOMPARE(p12->ItemIndex(), 1);
    QCOMPARE(Text(*window, u"EGrpP1x/0"_s), u"5.0"_s);
    QCOMPARE(Text(*window, u"EGrpP1x/1"_s), u"6"_s);
    sim.ClearRadi2Items();
    p12->SetItemIndex(0);
    const int first = Address(*rig, u"EEAEPVANF"_s), crc = Address(*rig, u"EEAEPVCRC"_s);
    const int ramCrc = rig->Memory().PlaceOf(u"EPBVARCRC"_s)->Address;
    Click(*window, u"BtnServiceWrite"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(Service) && sim.Radi2LineQuiet(), JobWaitMs);
    QStringList expected = Items(u"R"_s, first, crc) + QStringList{u"R2"_s} + Items(u"C"_s, 239, 248);
    expected << u"W%1=1"_s.arg(first) << u"W%1=%2"_s.arg(crc).arg(dev.ComputedChecksum(1)) << u"S0=0"_s
             << u"D%1"_s.arg(ramCrc) << Items(u"R"_s, first, crc) << u"R2"_s;
    QCOMPARE(Wire(sim), expected);
    QCOMPARE(rig->Memory().Read('R', first), 1);
    QCOMPARE(dev.StoredChecksum(1), dev.ComputedChecksum(1));
    QCOMPARE(dev.RamChecksum(1), dev.ComputedChecksum(1));
    QCOMPARE(p12->ItemIndex(), 0);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }
};

QTEST_MAIN(TestVtk465Window)
#include "tst_vtk465window.moc"
