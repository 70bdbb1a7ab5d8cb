// TfrmVTK465 as the program opens it: the real scan finds a simulated VTK 465
// of firmware 01 over a pseudo-terminal and the dispatch opens the window
// through the registry. The service read with the P22 byte, the writes with
// their copy read, identity items, checksums and verification, the HT coding,
// the T variant's forced values, the calibration and the statistics, each
// checked in the simulator's memory.

#include "tests/devices/eeprom/vtk465/vtk465rig.h"

using namespace vtk465test;

namespace {

// Fail-safe block bytes set in the simulator before the scan, the block sealed again as the device keeps it.
void SetFailsafeBytes(DeviceWindowRig& rig, const QList<std::pair<int, int>>& bytes) {
  for (const auto& [address, value] : bytes)
    rig.Memory().SetBytes(SimRadi2Memory::Eeprom, address, QByteArray(1, char(value)));
  const int crc = Address(rig, u"EEA_CONST_CRC"_s);
  rig.Memory().SetBytes(SimRadi2Memory::Eeprom, crc, QByteArray(1, char(rig.Eeprom()->ComputedChecksum(0))));
  rig.Eeprom()->Refresh();
}

// The fail-safe block's places in this profile: the option byte, P22, P14, P36, P39 and the HT mode.
constexpr int Options = 1, P14 = 3, P36 = 8, P39 = 9, HtMode = 10;

int HtItemOfStored(int stored) { return Vtk465::HtItemOfByte(stored); }

}  // namespace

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

  // The fail-safe write reads the device's bytes first and sends only what
  // differs from them now: a P14 the device took meanwhile is not sent again.
  void failsafeWriteSendsWhatDiffersNow() {
    auto rig = StartedRig(Plain);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Failsafe);
    QVERIFY(window);
    QCOMPARE(Radio(*window, u"RGrpSZB"_s)->ItemIndex(), 0);
    QCOMPARE(Radio(*window, u"RGrpSZAZB"_s)->ItemIndex(), 1);
    SetFailsafeBytes(*rig, {{P14, 18}});  // "2 s"
    rig->Sim()->ClearRadi2Items();
    Radio(*window, u"RGrpSZB"_s)->SetItemIndex(1);
    Radio(*window, u"RGrpSZAZB"_s)->SetItemIndex(2);
    QCOMPARE(Text(*window, u"EGrpZuendzeit/0"_s), u"6.0"_s);
    Click(*window, u"BtnFSWrite"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(Failsafe) && rig->Sim()->Radi2LineQuiet(), JobWaitMs);
    const int crc = Address(*rig, u"EEA_CONST_CRC"_s);
    QCOMPARE(Writes(*rig->Sim()), (QStringList{u"W2=100"_s, u"W4=60"_s,
                                               u"W%1=%2"_s.arg(crc).arg(rig->Eeprom()->ComputedChecksum(0))}));
    const QStringList wire = Wire(*rig->Sim());
    QCOMPARE(wire.mid(0, crc + 1), Items(u"R"_s, 0, crc));  // the copy read, address 0 with it
    QCOMPARE(rig->Memory().Read('R', 0), 0x5A);
    QCOMPARE(rig->Memory().Read('R', P14), 18);
    QCOMPARE(rig->Eeprom()->StoredChecksum(0), rig->Eeprom()->ComputedChecksum(0));
    QCOMPARE(Radio(*window, u"RGrpSZB"_s)->ItemIndex(), 1);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // A write with nothing changed: the adjustable page offers to write the
  // whole block, the fixed page only says so.
  void unchangedWrite_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("written");
    QTest::newRow("adjustable, Yes") << Service << u"BtnServiceWrite"_s << u"Transfer all data?"_s << int(PbYes) << 9;
    QTest::newRow("adjustable, No") << Service << u"BtnServiceWrite"_s << u"Transfer all data?"_s << int(PbNo) << 0;
    QTest::newRow("fixed") << Failsafe << u"BtnFSWrite"_s << u"No data changed."_s << int(PbOk) << 0;
  }
  void unchangedWrite() {
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, message);
    QFETCH(int, answer);
    QFETCH(int, written);
    auto rig = StartedRig(Plain);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    rig->Sim()->ClearRadi2Items();
    rig->Prompts.ExpectMessage(message, answer);
    Click(*window, button);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(page), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Sim()->Radi2LineQuiet(), JobWaitMs);
    const QStringList writes = Writes(*rig->Sim());
    QCOMPARE(writes.size(), written);
    if (written) QCOMPARE(writes.first(), u"W16=9"_s);
  }

  // The HT mode is a coded byte: the device's 0, 2, 3 show items 0, 1, 2, any
  // other value item 0; items 1 and 2 write 2 and 3, item 0 writes 0.
  void htModeCoding_data() {
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("chosen");  // -1: left as read
    QTest::addColumn<int>("stored");
    QTest::newRow("D2 shown, D3 written as 3") << 2 << 1 << 2 << 3;
    QTest::newRow("D3 shown, D2 written as 2") << 3 << 2 << 1 << 2;
    QTest::newRow("1 shows item 0, written back as 0") << 1 << 0 << -1 << 0;
    QTest::newRow("4 shows item 0, written back as 0") << 4 << 0 << -1 << 0;
  }
  void htModeCoding() {
    QFETCH(int, device);
    QFETCH(int, shown);
    QFETCH(int, chosen);
    QFETCH(int, stored);
    auto rig = StartedRig(Plain);
    QVERIFY(rig);
    SetFailsafeBytes(*rig, {{HtMode, device}});
    TEepromWindow* window = OpenAndRead(*rig, Failsafe);
    QVERIFY(window);
    auto* ht = Radio(*window, u"RGrpHTbetrieb"_s);
    QCOMPARE(ht->ItemIndex(), shown);
    QVERIFY(ht->isEnabled());
    if (chosen >= 0) ht->SetItemIndex(chosen);
    Click(*window, u"BtnFSWrite"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(Failsafe) && rig->Sim()->Radi2LineQuiet(), JobWaitMs);
    QCOMPARE(rig->Memory().Read('R', HtMode), stored);
    QCOMPARE(rig->Eeprom()->StoredChecksum(0), rig->Eeprom()->ComputedChecksum(0));
    QCOMPARE(ht->ItemIndex(), HtItemOfStored(stored));
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // The T variant writes the rows it hides as 0: P10 as one start attempt,
  // P40 off, P36 and P39 as 0 s; P20, P37 and P38 as 0.
  void tWritesHiddenRowsAsZero_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("addresses");
    QTest::addColumn<QList<int>>("values");
    // P10 item 0 and P40 off leave P09 (bit 4); P36, P39 0 s are the raw 1 of their offset
    QTest::newRow("fixed") << Failsafe << u"BtnFSWrite"_s << QList<int>{Options, P36, P39} << QList<int>{0x10, 1, 1};
    // P20, P37: 0 s are the raw 1; P38 0.0 s is the raw 1
    QTest::newRow("adjustable") << Service << u"BtnServiceWrite"_s << QList<int>{0x13, 0x16, 0x17}
                                << QList<int>{1, 1, 1};
  }
  void tWritesHiddenRowsAsZero() {
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QList<int>, addresses);
    QFETCH(QList<int>, values);
    auto rig = StartedRig(T);
    QVERIFY(rig);
    // the device holds other values in the hidden rows: P10 "2", P40 on, P36 5.0 s, P39 50 s
    SetFailsafeBytes(*rig, {{Options, 0x51}, {P36, 51}, {P39, 51}});
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    QVERIFY(!window->Form().Control(u"RGrpOptPZNSA"_s)->Visible);
    Click(*window, button);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(page) && rig->Sim()->Radi2LineQuiet(), JobWaitMs);
    for (int i = 0; i < addresses.size(); ++i) QCOMPARE(rig->Memory().Read('R', addresses.at(i)), values.at(i));
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // The calibration reads the flame amplifier's offset and test value into
  // the last rows of the fixed page and writes them with the block, without a
  // further question.
  void calibration() {
    auto rig = StartedRig(Plain);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Failsafe);
    QVERIFY(window);
    QVERIFY(rig->Memory().SetSymbol(u"Z_Ion"_s, QByteArray(1, char(48))));
    QVERIFY(rig->Memory().SetSymbol(u"Ion_Tst_0"_s, QByteArray(1, char(25))));
    rig->Prompts.ExpectMessage(u"For calibration disconnect Io-input!"_s);
    auto* calib = window->findChild<QPushButton*>(u"btnCalib"_s);
    QVERIFY(calib && calib->isEnabled());
    Click(*window, u"btnCalib"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(Failsafe), JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(rig->Memory().Read('R', 6), 25, JobWaitMs);
    QCOMPARE(rig->Memory().Read('R', 5), 48);
    QCOMPARE(rig->Eeprom()->StoredChecksum(0), rig->Eeprom()->ComputedChecksum(0));
    QCOMPARE(Text(*window, u"EGrpFS/3"_s), u"48"_s);
  }

  // The statistics read shows the counters; the clear zeroes the fault
  // counters in the device and leaves the operating counters shown.
  void statisticsReadAndClear() {
    auto rig = StartedRig(Plain);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Statistics);
    QVERIFY(window);
    QCOMPARE(Text(*window, u"EGrpStatZB/0"_s), u"3"_s);
    QCOMPARE(Text(*window, u"EGrpStatF5x/3"_s), u"7"_s);
    QCOMPARE(Text(*window, u"EGrpStatistic/1"_s), u"12345"_s);
    rig->Prompts.ExpectMessage(u"Reset statistics?"_s, PbYes);
    Click(*window, u"BtnStatisticClear"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(Statistics), JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(rig->Memory().Read('R', Address(*rig, u"EEA_FC_01"_s)), 0, JobWaitMs);
    QCOMPARE(rig->Memory().Read('R', Address(*rig, u"EEA_FC_56"_s)), 0);
    QCOMPARE(rig->Memory().Read('R', Address(*rig, u"EEA_N_PON"_s)), 0xE8);
    QCOMPARE(Text(*window, u"EGrpStatistic/0"_s), u"1000"_s);
    // the identity items go before the zeros
    const QStringList wire = Wire(*rig->Sim());
    QVERIFY(wire.indexOf(u"C239"_s) >= 0 && wire.indexOf(u"C239"_s) < wire.indexOf(u"W258=0"_s));
  }

  // The process page: the program state and the fault decoded from the status bytes.
  void processStatus_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("faultText");
    QTest::newRow("operation") << 4 << 0 << u"04: Normal operation"_s << QString();
    QTest::newRow("S 66, F 130") << 66 << 130 << u"A2: Safety time on start-up"_s
                                 << u"d3/c3: Air pressure/POC fault during proving period"_s;
    QTest::newRow("S 200, F 197") << 200 << 197 << u"Alarm"_s << u"30: CRC-error adjustable parameters"_s;
  }
  void processStatus() {
    QFETCH(int, step);
    QFETCH(int, fault);
    QFETCH(QString, program);
    QFETCH(QString, faultText);
    TProcessPoller::PeriodMs = 20;
    auto rig = StartedRig(Plain);
    QVERIFY(rig);
    TEepromWindow* window = eepromwindowtest::OpenWithStatus(*rig, step, fault);
    QVERIFY(window);
    auto* programBox = window->findChild<QComboBox*>(u"CbBxBetriebsart"_s);
    auto* faultBox = window->findChild<QComboBox*>(u"CbBxFCode"_s);
    QTRY_COMPARE_WITH_TIMEOUT(programBox->currentText(), program, JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(faultBox->currentText(), faultText, JobWaitMs);
    QVERIFY(window->findChild<QCheckBox*>(u"ChkGrpInlets_0"_s)->isChecked());
    QVERIFY(window->findChild<QCheckBox*>(u"ChkGrpInlets_4"_s)->isChecked());  // the OCS input
    QCOMPARE(Text(*window, u"EGrpSetpoints/0"_s), u"5.5"_s);
  }
};

QTEST_MAIN(TestVtk465Window)
#include "tst_vtk465window.moc"
