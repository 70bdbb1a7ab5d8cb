// TfrmVTKFW12 as the program opens it: the real scan finds a simulated VTK 4xx
// over a pseudo-terminal and the dispatch opens the window through the
// registry. The air-valve option read at creation, the copy write of the
// burner page with both checksums verified, the process page's status
// display. The failing device is in tst_vtkfw12faults; the calibration, the
// main-burner write, the report, the language switch and the offline window
// in tst_vtkfw12pages.

#include "tests/devices/eeprom/vtkfw12rig.h"

using namespace vtkfw12test;

class TestVtkfw12Window : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestCase(); }
  void init() { SetUpTest(); }

  // The device's own Opt460L bit decides the caption's "L" and with it the air-valve page.
  void opt460LAtCreation_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("airValve");
    QTest::newRow("bit set") << u"vtk460l-fw13"_s << u"VTK 460 -Fw13"_s << u"VTK 460L -Fw13"_s << true;
    QTest::newRow("bit clear") << u"vtk460-fw13"_s << u"VTK 460 -Fw13"_s << u"VTK 460 -Fw13"_s << false;
    QTest::newRow("T Pb, bit set") << u"vtk460t-pb-fw14"_s << u"VTK 460T Pb -Fw14"_s << u"VTK 460LT Pb -Fw14"_s << true;
    QTest::newRow("KTV") << u"vtk460-ktv-fw13"_s << u"VTK 460 KTV -Fw13"_s << u"VTK 460 KTV -Fw13"_s << false;
  }
  void opt460LAtCreation() {
    QFETCH(QString, profile);
    QFETCH(QString, scanned);
    QFETCH(QString, caption);
    QFETCH(bool, airValve);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    QCOMPARE(DeviceTable().Entry(1)->Name, scanned);
    QCOMPARE(DeviceTable().Entry(1)->FormName, u"frmVTKFW12"_s);
    rig->Sim()->ClearRadi2Items();
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QCOMPARE(window->Caption(), caption);
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(window->Variant().Has(u"460L"_s), airValve);
    QCOMPARE(window->Form().PageVisible(u"TbShtLV"_s), airValve);
    // one 'D' read of the option byte, nothing else before the first page
    QCOMPARE(Wire(*rig->Sim()).value(0), u"D32"_s);
    QVERIFY(rig->Prompts.Shown().isEmpty());
    // the report only once the burner and statistics pages were read
    auto* report = window->findChild<QPushButton*>(u"btnSaveAll"_s);
    QVERIFY(!report->isEnabled());
    for (const QString& page : {u"TbShtZB"_s, u"TbShtStatistik"_s}) {
      window->Pages()->setCurrentWidget(window->findChild<QWidget*>(page));
      QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(page) && !window->PageBusy(page), JobWaitMs);
    }
    QVERIFY(report->isEnabled());
  }

  // "&Eintragen" after P22 and P12 changed: the device's bytes read again,
  // the identity, the changed bytes of both blocks with both checksums, the
  // closing item, both RAM checksums verified, the page read again. P22
  // alone verifies the fail-safe checksum only.
  void copyWriteVerifiesChangedBlocks_data() {
    QTest::addColumn<bool>("withP12");
    QTest::addColumn<QStringList>("verified");
    QTest::newRow("P22 and P12") << true << QStringList{u"D96"_s, u"D97"_s};
    QTest::newRow("P22 alone") << false << QStringList{u"D96"_s};
  }
  void copyWriteVerifiesChangedBlocks() {
    QFETCH(bool, withP12);
    QFETCH(QStringList, verified);
    auto rig = StartedRig(u"vtk460-fw13"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndReadBurner(*rig);
    QVERIFY(window);
    // the burner read also filled the pages it covers: the main-burner and air-valve pages need no read
    QVERIFY(window->PageReadOnce(u"TbShtHB"_s));
    QVERIFY(window->PageReadOnce(u"TbShtLV"_s));
    Simulator& sim = *rig->Sim();
    SimEepromDevice& dev = *rig->Eeprom();
    sim.ClearRadi2Items();
    auto* p22 = window->findChild<RadioGroup*>(u"RGrpP22ZB"_s);
    auto* p12 = window->findChild<RadioGroup*>(u"RGrpP12ZB"_s);
    p22->SetItemIndex(0);  // 3 s
    if (withP12) p12->SetItemIndex(0);
    QCOMPARE(window->Form().Control(u"EGrpParasZB/0"_s)->Text.right(1), u"8"_s);  // 1.8 s
    QCOMPARE(window->Form().Control(u"EGrpParasZB/3"_s)->Text, u"20"_s);         // ZRM 7-25/20 with 3 s
    const int first = dev.EepromAddress(u"EEA_CONST_ANF"_s), crc = dev.EepromAddress(u"EEAEPVCRC"_s);
    const int constCrc = dev.EepromAddress(u"EEA_CONST_CRC"_s), service = dev.EepromAddress(u"EEAEPVANF"_s);
    QStringList expected;
    for (int a = first; a <= crc; ++a) expected << u"R%1"_s.arg(a);
    for (int a = 239; a <= 248; ++a) expected << u"C%1"_s.arg(a);
    const qsizetype items = expected.size() + (withP12 ? 6 : 4) + 1 + verified.size() + (crc - first + 1);
    QTest::mouseClick(window->findChild<QPushButton*>(u"BtnZBCopy"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(sim.Radi2Items().size() >= items && !window->PageBusy(u"TbShtZB"_s), JobWaitMs);
    // the checksums the device computes now, over what it took
    expected << u"W%1=30"_s.arg(first + 1) << u"W%1=18"_s.arg(first + 3) << u"W%1=20"_s.arg(first + 6)
             << u"W%1=%2"_s.arg(constCrc).arg(dev.ComputedChecksum(0));
    if (withP12) expected << u"W%1=0"_s.arg(service) << u"W%1=%2"_s.arg(crc).arg(dev.ComputedChecksum(1));
    expected << u"S0=0"_s << verified << u"R%1"_s.arg(first);
    const QStringList wire = Wire(sim);
    QCOMPARE(wire.mid(0, expected.size()), expected);
    // the simulator holds them, sealed, and its RAM checksums agree
    QCOMPARE(rig->Memory().Read('R', first + 1), 30);
    QCOMPARE(rig->Memory().Read('R', service), withP12 ? 0 : 8);
    for (int b = 0; b < 2; ++b) {
      QCOMPARE(dev.StoredChecksum(b), dev.ComputedChecksum(b));
      QCOMPARE(dev.RamChecksum(b), dev.ComputedChecksum(b));
    }
    QCOMPARE(p22->ItemIndex(), 0);
    QVERIFY(rig->Prompts.Shown().isEmpty());
    // the factory-set rows in blue; P33 without "D1" and "D4" on a VTK
    auto* paras = window->findChild<TEditGroup*>(u"EGrpParasZB"_s);
    QCOMPARE(paras->GetEdit(0)->palette().color(QPalette::Text), QColor(Qt::blue));
    QCOMPARE(paras->GetEdit(1)->palette().color(QPalette::Text) == QColor(Qt::blue), false);
    auto* p33 = window->findChild<RadioGroup*>(u"RGrpP33ZB"_s);
    QVERIFY(p33->Button(1)->isHidden() && p33->Button(4)->isHidden() && !p33->Button(2)->isHidden());
  }

  // A device value of P33 that no shown item holds (the MRQ-only "D1", or
  // one beyond the list) is shown as an item of its own, marked and chosen,
  // and a write keeps the device's value; a listed value shows its item
  // alone; the user's choice of an item takes the mark away.
  void p33ValueNotInTheList_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("chosen");  // the radio item shown chosen
    QTest::addColumn<QString>("text");
    QTest::newRow("D1, hidden on a VTK") << 1 << 5 << u"1 (not in the list)"_s;
    QTest::newRow("beyond the list") << 7 << 5 << u"7 (not in the list)"_s;
    QTest::newRow("listed") << 2 << 2 << u"(2) D2"_s;
  }
  void p33ValueNotInTheList() {
    QFETCH(int, value);
    QFETCH(int, chosen);
    QFETCH(QString, text);
    auto rig = StartedRig(u"vtk460-fw13"_s);
    QVERIFY(rig);
    SimEepromDevice& dev = *rig->Eeprom();
    const int p33 = dev.EepromAddress(u"EEA_CONST_ANF"_s) + 9;  // epSK2Mode's byte of the fail-safe block
    QVERIFY(rig->Memory().Write('W', p33, quint8(value)));
    QVERIFY(rig->Memory().Write('W', dev.EepromAddress(u"EEA_CONST_CRC"_s), quint8(dev.ComputedChecksum(0))));
    dev.Refresh();
    TEepromWindow* window = OpenAndReadBurner(*rig);
    QVERIFY(window);
    auto* group = window->findChild<RadioGroup*>(u"RGrpP33ZB"_s);
    QVERIFY(group);
    QTRY_COMPARE_WITH_TIMEOUT(group->ItemIndex(), chosen, JobWaitMs);
    QCOMPARE(group->Count(), chosen == 5 ? 6 : 5);
    QCOMPARE(group->Items().value(chosen), text);
    QTRY_VERIFY_WITH_TIMEOUT(group->Button(chosen)->isVisible() && group->Button(chosen)->isChecked(), JobWaitMs);
    // A write of another change keeps the device's P33, and the re-read shows it marked again.
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    window->findChild<RadioGroup*>(u"RGrpP22ZB"_s)->SetItemIndex(0);
    QTest::mouseClick(window->findChild<QPushButton*>(u"BtnZBCopy"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Wire(sim).contains(u"S0=0"_s) && !window->PageBusy(u"TbShtZB"_s), JobWaitMs);
    QCOMPARE(rig->Memory().Read('R', dev.EepromAddress(u"EEA_CONST_ANF"_s) + 1), 30);  // P22 went out
    QCOMPARE(rig->Memory().Read('R', p33), value);
    QVERIFY2(rig->Prompts.Shown().isEmpty(), qPrintable(rig->Prompts.Shown().join(u'|')));
    QTRY_COMPARE_WITH_TIMEOUT(group->ItemIndex(), chosen, JobWaitMs);
    QCOMPARE(group->Items().value(chosen), text);
    // The user's choice of a listed item: the marked one goes.
    group->Button(3)->click();
    QCOMPARE(group->ItemIndex(), 3);
    QCOMPARE(group->Count(), 5);
    QCOMPARE(window->Form().Control(u"RGrpP33ZB"_s)->Index, 3);
  }

  // The process page: the step decoded into the program box and the LED
  // text; a silent device blanks it.
  void processStatus() {
    TProcessPoller::PeriodMs = 20;
    TProcessPoller::BlankMs = 200;
    auto rig = StartedRig(u"vtk460-fw13"_s);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    auto* program = window->findChild<QComboBox*>(u"CbBxBetriebsart"_s);
    auto* led = window->findChild<QLabel*>(u"LEDAnzeige"_s);
    QVERIFY(program && led);
    QTRY_COMPARE_WITH_TIMEOUT(led->text(), u"04"_s, JobWaitMs);
    QCOMPARE(program->currentIndex(), 4);
    QVERIFY(rig->Memory().SetSymbol(u"S5Step"_s, QByteArray(1, char(73))));
    QTRY_COMPARE_WITH_TIMEOUT(led->text(), u"P0"_s, JobWaitMs);
    QCOMPARE(program->currentText(), u"P0: Purge"_s);
    // the device's display as two digits; the inputs as a group
    auto* digit0 = window->findChild<LedDigit*>(u"LEDAnzeigeDigit0"_s);
    auto* digit1 = window->findChild<LedDigit*>(u"LEDAnzeigeDigit1"_s);
    QVERIFY(digit0 && digit1);
    QCOMPARE(digit0->Text() + digit1->Text(), u"P0"_s);
    auto* inlets = window->findChild<LedGroup*>(u"LEDGrpInlets"_s);
    QVERIFY(inlets && !inlets->IsLit(0));
    QCOMPARE(inlets->Caption(0), u"Safety interlock"_s);
    QVERIFY(inlets->LedAt(3)->isHidden());  // purge: only the 460L
    QVERIFY(rig->Memory().SetSymbolBit(u"SK1"_s, true));
    QTRY_VERIFY_WITH_TIMEOUT(inlets->IsLit(0), JobWaitMs);
    QVERIFY(rig->Memory().SetSymbol(u"F_Code"_s, QByteArray(1, char(52))));
    QTRY_COMPARE_WITH_TIMEOUT(led->text(), u"52"_s, JobWaitMs);
    QCOMPARE(program->currentIndex(), 21);
    QVERIFY(rig->Sim()->InjectFault(u"silence:100000"_s));
    QTRY_VERIFY_WITH_TIMEOUT(led->text().isEmpty() && program->currentIndex() < 0, JobWaitMs);
    QVERIFY(digit0->Text().isEmpty() && digit1->Text().isEmpty());
    QVERIFY(!inlets->IsLit(0));
    rig->Sim()->ClearFaults();
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

};

QTEST_MAIN(TestVtkfw12Window)
#include "tst_vtkfw12window.moc"
