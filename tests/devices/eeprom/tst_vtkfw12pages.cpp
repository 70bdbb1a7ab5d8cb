// TfrmVTKFW12's other pages and roads: its report and language switch, the
// calibration, the main-burner write, and the offline window.

#include <QGroupBox>
#include <QRegularExpression>

#include "core/textfile.h"

#include "tests/devices/eeprom/vtkfw12rig.h"

using namespace vtkfw12test;

class TestVtkfw12Pages : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestCase(); }
  void init() { SetUpTest(); }

  // The report of a VTK 460 without Pb: every page as in the file, then the
  // warning counters 51, 52, 53 and the operating counters shown and enabled
  // (no "LV On", no "restarts MB").
  void reportOfVtk460() {
    auto rig = StartedRig(u"vtk460-fw13"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndReadBurner(*rig);
    QVERIFY(window);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtStatistik"_s));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(u"TbShtStatistik"_s) && !window->PageBusy(u"TbShtStatistik"_s),
                             JobWaitMs);
    QVERIFY(window->findChild<QPushButton*>(u"btnSaveAll"_s)->isEnabled());
    window->SaveReport();
    QCOMPARE(rig->Reports.Saved.size(), 1);
    const QStringList lines = rig->Reports.Saved.at(0).Lines;
    const int width = rig->Reports.Saved.at(0).CaptionWidth;
    QCOMPARE(lines.value(0), QString());
    QCOMPARE(lines.value(1), u"Burner"_s);
    QVERIFY(!lines.contains(u"Main burner"_s));
    QVERIFY(!lines.contains(u"Air valve"_s));
    const int stats = int(lines.indexOf(u"Statistic"_s));
    QVERIFY(stats > 2);
    QCOMPARE(lines.at(stats - 1), QString());
    const QStringList counters = lines.mid(stats + 1);
    auto has = [&](const QString& start) { return !counters.filter(QRegularExpression(u"^"_s + QRegularExpression::escape(start))).isEmpty(); };
    QVERIFY(has(u"51: "_s) && has(u"52: "_s) && has(u"53: "_s));
    QVERIFY(!has(u"10: "_s) && !has(u"Pb: "_s));
    QVERIFY(has(u"Amount Power On"_s));
    QVERIFY(!has(u"Amount air valve On"_s));
    QVERIFY(!has(u"Amount restarts MB"_s));
    QVERIFY(counters.last().startsWith(u"Parameter settings no."_s));
    // every row aligned on the width the main window gets
    const qsizetype column = LabelValueLine(u"x"_s, width, u"y"_s).indexOf(u" = "_s);
    for (const QString& line : lines)
      if (line.contains(u" = "_s)) QCOMPARE(line.indexOf(u" = "_s), column);
    QCOMPARE(counters.filter(u"Order no."_s).value(0), LabelValueLine(u"Order no."_s, width, u"84600052 "_s));
  }

  // A language switch: the pages are read again when shown, the fault-51 text
  // of firmware 16 follows the language.
  void languageSwitch() {
    auto rig = StartedRig(u"vtk480-fw16"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndReadBurner(*rig);
    QVERIFY(window);
    QCOMPARE(window->Caption(), u"VTK 480 -Fw16"_s);
    auto* faults = window->findChild<QComboBox*>(u"CbBxFCode"_s);
    QCOMPARE(faults->itemText(51), u"51: Interlock (limit) disconuity"_s);
    QCOMPARE(window->Pages()->tabText(1), u"Pilot burner"_s);
    auto* pilotCounters = window->findChild<QGroupBox*>(u"GrpBxZB"_s);
    QVERIFY(pilotCounters && pilotCounters->findChild<TEditGroup*>(u"EGrpStatZB"_s));
    QCOMPARE(pilotCounters->title(), u"Pilot burner"_s);
    TLangTexts::Instance().SetLanguage(LangGerman);
    QCOMPARE(faults->itemText(51), u"51: Sicherheitskette unterbrochen"_s);
    QCOMPARE(window->Pages()->tabText(1), u"Zündbrenner"_s);
    QCOMPARE(pilotCounters->title(), u"Zündbrenner"_s);
    QVERIFY(!window->PageReadOnce(u"TbShtZB"_s));
    rig->Sim()->ClearRadi2Items();
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtHB"_s));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(u"TbShtHB"_s) && !window->PageBusy(u"TbShtHB"_s), JobWaitMs);
    QVERIFY(!rig->Sim()->Radi2Items().isEmpty());
    TLangTexts::Instance().SetLanguage(LangEnglish);
  }

  // The main-burner write of a VTK 480: OptTh2 ticked, P20 of the main burner
  // against P24, P13 following P12 while P16 is "(0)" - the device holds them.
  void mainBurnerWrite() {
    auto rig = StartedRig(u"vtk480-fw16"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndReadBurner(*rig);
    QVERIFY(window);
    QVERIFY(window->PageReadOnce(u"TbShtHB"_s));
    TEepromForm& form = window->Form();
    QCOMPARE(form.Control(u"RGrpP16HB"_s)->Index, 0);
    QVERIFY(!form.Control(u"RGrpP13HB"_s)->Enabled);
    QCOMPARE(form.Control(u"RGrpP13HB"_s)->Index, 1);  // P12's restart
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtHB"_s));
    window->findChild<RadioGroup*>(u"RGrpP24HB"_s)->SetItemIndex(2);  // 10 s
    QCOMPARE(window->WritePage(u"TbShtHB"_s), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(u"TbShtHB"_s), JobWaitMs);
    SimEepromDevice& dev = *rig->Eeprom();
    const int failsafe = dev.EepromAddress(u"EEA_CONST_ANF"_s), service = dev.EepromAddress(u"EEAEPVANF"_s);
    QCOMPARE(rig->Memory().Read('R', failsafe + 10), 100);     // P24 10 s
    QVERIFY(rig->Memory().Read('R', failsafe) & 0x40);         // OptTh2
    QCOMPARE(rig->Memory().Read('R', service + 5), 0);         // P20 6 s not above 10 s
    QVERIFY(rig->Memory().Read('R', service) & 0x20);          // P13 restart, as P12
    for (int b = 0; b < 2; ++b) QCOMPARE(dev.RamChecksum(b), dev.ComputedChecksum(b));
    QVERIFY(!form.Control(u"RGrpP13HB"_s)->Enabled);           // the read-back runs the P16 rule again
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // The calibration: Z_Ion and Ion_Tst_0 into offset and test value, then written
  // with the burner page. A read the device does not answer ends it before anything is written.
  void calibration_data() {
    QTest::addColumn<bool>("silent");
    QTest::newRow("answered") << false;
    QTest::newRow("silent read") << true;
  }
  void calibration() {
    QFETCH(bool, silent);
    auto rig = StartedRig(u"vtk460-fw13"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndReadBurner(*rig);
    QVERIFY(window);
    QVERIFY(window->findChild<QPushButton*>(u"btnCalib"_s)->isEnabled());
    SimEepromDevice& dev = *rig->Eeprom();
    const int offset = dev.EepromAddress(u"EEA_CONST_ANF"_s) + 4;
    rig->Prompts.ExpectMessage(u"For calibration disconnect Io-input!"_s);
    if (silent) {
      QVERIFY(rig->Sim()->InjectFault(u"silence:100000"_s));
      rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    } else {
      rig->Prompts.ExpectMessage(u"Transfer data now."_s, PbOk);
    }
    rig->Sim()->ClearRadi2Items();
    QCOMPARE(Vtkfw12::Calibrate(*window), !silent);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(u"TbShtZB"_s), JobWaitMs);
    if (silent) {
      rig->Sim()->ClearFaults();
      for (const QString& item : Wire(*rig->Sim())) QVERIFY2(!item.startsWith(u'W'), qPrintable(item));
      QCOMPARE(rig->Memory().Read('R', offset + 1), 120);
      return;
    }
    QCOMPARE(rig->Memory().Read('R', offset), 50);
    QCOMPARE(rig->Memory().Read('R', offset + 1), 12);
    QCOMPARE(dev.StoredChecksum(0), dev.ComputedChecksum(0));
    QCOMPARE(window->Form().Control(u"EGrpFlParasZB/2"_s)->Text, u"12"_s);
  }

  // The single-page files of the main-burner page through its own (hidden)
  // buttons and the file dialogs: a file of firmware 13 is refused by a
  // window of firmware 14 (the whole caption must match), one of the same
  // firmware loads; the complete file of firmware 13 loads into firmware 14.
  void singlePageFilesAcrossFirmware() {
    auto rig = StartedRig(u"vtk460-fw13"_s);
    QVERIFY(rig);
    rig->Area().show();
    auto offline = [&](const QString& caption) {
      rig->EnterDevice(caption, u"frmVTKFW12"_s, u"VTK"_s, u"Sim"_s);
      rig->Prompts.ExpectMessage(u"Sim.syc"_s).ExpectMessage(u"Syc-files found"_s);
      return WindowOf(rig->Registry.Create(&rig->Area(), TWindowContext::ForDevice(DeviceTable(), DeviceTable().CurrentDevice(),
                                                                                 u"frmVTKFW12"_s, rig->Services())));
    };
    TEepromWindow* fw13 = offline(u"VTK 480 -Fw13"_s);
    QVERIFY(fw13);
    // this window keeps its page files hidden: its pages go into the complete file
    for (const char* group : {"GrpBxHBFile", "GrpBxAirvalveFile"}) {
      auto* box = fw13->findChild<QGroupBox*>(QLatin1String(group));
      QVERIFY(box && box->isHidden());
    }
    fw13->Form().SetIndex(u"RGrpP24HB"_s, 2, TChangeSource::User);
    for (const TFormControl& c : fw13->Form().Controls())
      if (c.Page == u"TbShtHB"_s && c.Kind == TFormKind::Edit) fw13->Form().SetText(c.Name, u"5"_s);
    fw13->Form().SetText(u"EGrpP25HB/0"_s, u"4"_s);
    const QDir dir(rig->WorkDirectory());
    const QString epm = dir.filePath(u"hb.EPM"_s), epc = dir.filePath(u"all.EPC"_s);
    rig->Prompts.ExpectSaveFile(epm);
    fw13->Button(u"BtnHBSave"_s)->click();
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(rig->Prompts.LastFileRequest().Title, u"Save parameter file"_s);
    QVERIFY(fw13->SaveParameters(epc));
    TextFile read;
    QStringList lines;
    QVERIFY(read.OpenRead(epm));
    for (QString line; read.ReadLine(line);) lines << line;
    read.Close();
    QCOMPARE(lines.value(0), u"Main burner VTK 480 -Fw13"_s);
    QCOMPARE(lines.value(1), QString());
    QVERIFY(lines.filter(u"(P24)"_s).value(0).endsWith(u" = 10 s"_s));
    QVERIFY(lines.filter(u"Th2 "_s).isEmpty());  // option boxes carry no row

    TEepromWindow* fw14 = offline(u"VTK 480 -Fw14"_s);
    QVERIFY(fw14);
    rig->Prompts.ExpectOpenFile(epm).ExpectMessage(u"hb.EPM:1: Different device! Scan,please"_s);
    fw14->Button(u"BtnHBLoad"_s)->click();
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(fw14->Form().Control(u"RGrpP24HB"_s)->Index, -1);
    QVERIFY(fw14->LoadParameters(epc));
    QCOMPARE(fw14->Form().Control(u"RGrpP24HB"_s)->Index, 2);

    TEepromWindow* same = offline(u"VTK 480 -Fw13"_s);
    QVERIFY(same);
    rig->Prompts.ExpectOpenFile(epm);
    same->Button(u"BtnHBLoad"_s)->click();
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(same->Form().Control(u"RGrpP24HB"_s)->Index, 2);
    QCOMPARE(same->Form().Control(u"EGrpP25HB/0"_s)->Text, u"4"_s);
    QCOMPARE(same->findChild<RadioGroup*>(u"RGrpP24HB"_s)->ItemIndex(), 2);
  }

  // Offline (an entry without a device, ident "Sim"): level 99, the
  // parameters usable, the file saved and loaded without a device.
  void offlineWindow() {
    auto rig = StartedRig(u"vtk460-fw13"_s);
    QVERIFY(rig);
    rig->EnterDevice(u"VTK 460L -Fw13"_s, u"frmVTKFW12"_s, u"VTK"_s, u"Sim"_s);
    rig->Prompts.ExpectMessage(u"Sim.syc"_s).ExpectMessage(u"Syc-files found"_s);
    rig->Area().show();
    TEepromWindow* window = WindowOf(rig->Registry.Create(
        &rig->Area(), TWindowContext::ForDevice(DeviceTable(), DeviceTable().CurrentDevice(), u"frmVTKFW12"_s,
                                                rig->Services())));
    QVERIFY(window);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(window->Level(), TEepromWindow::LevelOffline);
    // the LED display's "00" until a device answers; the burner's counters framed under the page's caption
    auto* digit0 = window->findChild<LedDigit*>(u"LEDAnzeigeDigit0"_s);
    auto* digit1 = window->findChild<LedDigit*>(u"LEDAnzeigeDigit1"_s);
    QVERIFY(digit0 && digit1);
    QCOMPARE(digit0->Text() + digit1->Text(), u"00"_s);
    auto* counters = window->findChild<QGroupBox*>(u"GrpBxZB"_s);
    QVERIFY(counters);
    QCOMPARE(counters->title(), u"Burner"_s);
    QVERIFY(window->findChild<QPushButton*>(u"btnSaveAll"_s)->isEnabled());
    QVERIFY(!window->findChild<QPushButton*>(u"BtnZBCopy"_s)->isEnabled());
    QVERIFY(!window->findChild<QPushButton*>(u"btnCalib"_s)->isEnabled());
    QVERIFY(window->findChild<RadioGroup*>(u"RGrpP22ZB"_s)->isEnabled());
    window->Form().SetIndex(u"RGrpP22ZB"_s, 2, TChangeSource::User);
    window->Form().SetIndex(u"RGrpP31"_s, 1, TChangeSource::User);
    const QString file = QDir(rig->WorkDirectory()).filePath(u"offline.EPC"_s);
    // the complete file has its own lines: a report waiting in the report road stays
    rig->Reports.Lines() = QStringList{u"pending report"_s};
    QVERIFY(window->SaveParameters(file));
    QCOMPARE(rig->Reports.Lines(), QStringList{u"pending report"_s});
    // an existing file is replaced without a question
    QVERIFY(window->SaveParameters(file));
    window->Form().SetIndex(u"RGrpP22ZB"_s, 0, TChangeSource::User);
    window->Form().SetIndex(u"RGrpP31"_s, 0, TChangeSource::User);
    QVERIFY(window->LoadParameters(file));
    QCOMPARE(window->Form().Control(u"RGrpP22ZB"_s)->Index, 2);
    QCOMPARE(window->Form().Control(u"RGrpP31"_s)->Index, 1);
  }
};

QTEST_MAIN(TestVtkfw12Pages)
#include "tst_vtkfw12pages.moc"
