// TfrmVTK2460 as the program opens it: the real scan finds a simulated VTK 460
// (or 440) of the earliest firmware over a pseudo-terminal and the dispatch
// opens the window through the registry. The fixed page's read and write
// (identity items, option byte built from the controls alone, checksum,
// verification, re-read), the write of an unchanged block, the statistics and
// their clear, the process status, the calibration, the report and the files,
// each checked in the simulator's memory.

#include <QLabel>

#include "core/textfile.h"
#include "tests/devices/eeprom/vtk2460/vtk2460rig.h"

using namespace vtk2460test;

class TestVtk2460Window : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestCase(); }
  void init() { SetUpTest(); }

  // The scan names the device, the dispatch opens this window online; the fixed page reads.
  void scanOpensWindow_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("is460");
    QTest::newRow("VTK 460") << u"vtk2460"_s << u"VTK 460 -Fw02"_s << true;
    QTest::newRow("VTK 440") << u"vtk1440"_s << u"VTK 440 -Fw01"_s << false;
  }
  void scanOpensWindow() {
    QFETCH(QString, profile);
    QFETCH(QString, caption);
    QFETCH(bool, is460);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    QCOMPARE(DeviceTable().Entry(1)->FormName, u"frmVTK2460"_s);
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(qobject_cast<Vtk2460::TfrmVTK2460*>(window));
    QCOMPARE(window->Caption(), caption);
    QCOMPARE(window->Level(), TEepromWindow::LevelOnline);
    QVERIFY2(window->MissingSymbols().isEmpty(), qPrintable(window->MissingSymbols().join(u", ")));
    QCOMPARE(window->Pages()->count(), 3);
    QCOMPARE(window->findChild<QLabel*>(u"LblBetriebsart"_s)->isVisibleTo(window), is460);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Failsafe));
    QVERIFY(PageDone(*window, Failsafe));
    QCOMPARE(window->findChild<QWidget*>(u"RGrpP15"_s)->isVisibleTo(window), is460);
    QCOMPARE(window->findChild<QWidget*>(u"RGrpHTbetrieb"_s)->isVisibleTo(window), is460);
    const TEepromForm& form = window->Form();
    QCOMPARE(form.Control(u"RGrpP12"_s)->Index, 1);
    QCOMPARE(form.Control(u"RGrpSZAZB"_s)->Index, 1);
    QCOMPARE(form.Control(u"RGrpSZB"_s)->Index, 0);
    QCOMPARE(form.Control(u"EGrpZuendzeit/0"_s)->Text, u"3.0"_s);
    QCOMPARE(form.Control(u"EGrpZuendzeit/1"_s)->Text, u"50"_s);
    QCOMPARE(form.Control(u"EGrpZuendzeit/2"_s)->Text, u"20"_s);
    QCOMPARE(form.Control(u"EgrpP1x/0"_s)->Text, u"5.0"_s);
    QCOMPARE(form.Control(u"EgrpP1x/1"_s)->Text, u"1.0"_s);
    QCOMPARE(form.Control(u"RGrpHTbetrieb"_s)->Index, is460 ? 0 : -1);
    QVERIFY(!window->findChild<QWidget*>(u"EGrpZuendzeit"_s)->findChildren<QLineEdit*>().first()->isEnabledTo(window));
    QVERIFY(rig->Prompts.Shown().isEmpty());
    // German texts only: a language switch leaves the pages read
    TLangTexts::Instance().SetLanguage(LangGerman);
    TLangTexts::Instance().SetLanguage(LangEnglish);
    QVERIFY(window->PageReadOnce(Failsafe));
    QCOMPARE(form.Control(u"RGrpP12"_s)->Index, 1);
  }

  // Offline (the model menu, no device): the fixed parameters can be set and
  // saved, the report is there at once; no device button works.
  void offline() {
    auto rig = StartedRig(u"vtk2460"_s);
    QVERIFY(rig);
    rig->EnterDevice(u"VTK 460"_s, u"frmVTK2460"_s, u"VTK460"_s, QString());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QCOMPARE(window->Level(), TEepromWindow::LevelOffline);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Failsafe));
    for (const QString& name : {u"RGrpP12"_s, u"RGrpSZAZB"_s, u"RGrpSZB"_s, u"RGrpHTbetrieb"_s})
      QVERIFY2(window->findChild<QWidget*>(name)->isEnabledTo(window), qPrintable(name));
    for (const QString& name : {u"BtnFSRead"_s, u"BtnFSWrite"_s, u"btnCalib"_s, u"BtnStatisticRead"_s,
                                u"BtnStatisticClear"_s})
      QVERIFY2(!window->findChild<QPushButton*>(name)->isEnabled(), qPrintable(name));
    QVERIFY(window->findChild<QPushButton*>(u"btnSaveAll"_s)->isEnabled());
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // The fail-safe write: the copy read, the ten identity items, the option
  // byte built from the controls alone (its unused bit 7 goes out as 0) and
  // the checksum, the closing item, the RAM checksum verified, the block read
  // again; the simulator holds it and the page shows it. A second write finds
  // nothing changed.
  void failsafeWrite_data() {
    QTest::addColumn<int>("p12");
    QTest::addColumn<int>("optionByte");
    QTest::newRow("P12 to lock-out") << 0 << 0x00;
    QTest::newRow("P12 kept: only the unused bit cleared") << 1 << 0x08;
  }
  void failsafeWrite() {
    QFETCH(int, p12);
    QFETCH(int, optionByte);
    auto rig = StartedRig(u"vtk2460"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Failsafe);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    SimEepromDevice& dev = *rig->Eeprom();
    QCOMPARE(rig->Memory().Read('R', 1), 0x88);
    sim.ClearRadi2Items();
    window->findChild<RadioGroup*>(u"RGrpP12"_s)->SetItemIndex(p12);
    const int crc = dev.EepromAddress(u"EEA_CONST_CRC"_s);
    const int ramCrc = rig->Memory().PlaceOf(u"EE_CONST_CRC"_s)->Address;
    Click(*window, u"BtnFSWrite"_s);
    const qsizetype items = (crc + 1) + 10 + 2 + 1 + 1 + (crc + 1);
    QTRY_VERIFY_WITH_TIMEOUT(sim.Radi2Items().size() >= items && !window->PageBusy(Failsafe), JobWaitMs);
    QStringList expected = Items(u"R"_s, 0, crc) + Items(u"C"_s, 239, 248);
    expected << u"W1=%1"_s.arg(optionByte) << u"W%1=%2"_s.arg(crc).arg(dev.ComputedChecksum(0)) << u"S0=0"_s
             << u"D%1"_s.arg(ramCrc) << Items(u"R"_s, 0, crc);
    QCOMPARE(Wire(sim).mid(0, expected.size()), expected);
    QCOMPARE(rig->Memory().Read('R', 0), 0x5A);
    QCOMPARE(rig->Memory().Read('R', 1), optionByte);
    QCOMPARE(dev.StoredChecksum(0), dev.ComputedChecksum(0));
    QCOMPARE(dev.RamChecksum(0), dev.ComputedChecksum(0));
    QCOMPARE(window->findChild<RadioGroup*>(u"RGrpP12"_s)->ItemIndex(), p12);
    QVERIFY(rig->Prompts.Shown().isEmpty());
    // nothing changed now: said so, nothing written
    sim.ClearRadi2Items();
    rig->Prompts.ExpectMessage(u"No data changed."_s);
    Click(*window, u"BtnFSWrite"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(Failsafe), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(sim.Radi2LineQuiet(), JobWaitMs);
    for (const QString& item : Wire(sim)) QVERIFY2(!item.startsWith(u'W'), qPrintable(item));
  }

  // The statistics read shows the counters (the 440's fuse row counts
  // EEA_FC_50); the clear sends the identity items first, zeroes the fault
  // counters in the device and reads nothing again.
  void statisticsReadAndClear_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("fuse");
    QTest::newRow("460: EEA_FC_51") << u"vtk2460"_s << u"2"_s;
    QTest::newRow("440: EEA_FC_50") << u"vtk1440"_s << u"4"_s;
  }
  void statisticsReadAndClear() {
    QFETCH(QString, profile);
    QFETCH(QString, fuse);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Statistics);
    QVERIFY(window);
    const TEepromForm& form = window->Form();
    QCOMPARE(form.Control(u"EGrpStatZB/0"_s)->Text, u"3"_s);
    QCOMPARE(form.Control(u"EGrpStatF5x/0"_s)->Text, fuse);
    QCOMPARE(form.Control(u"EGrpStatistic/0"_s)->Text, u"1000"_s);
    QCOMPARE(form.Control(u"EGrpStatistic/1"_s)->Text, u"12345"_s);
    rig->Sim()->ClearRadi2Items();
    rig->Prompts.ExpectMessage(u"Reset statistics?"_s, PbYes);
    Click(*window, u"BtnStatisticClear"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(Statistics), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Sim()->Radi2LineQuiet(), JobWaitMs);
    SimEepromDevice& dev = *rig->Eeprom();
    const int first = dev.EepromAddress(u"EEA_FCODE_NOT"_s) + 2, last = dev.EepromAddress(u"EEA_FC_01"_s) + 1;
    for (int a = first; a <= last; ++a) QCOMPARE(rig->Memory().Read('R', a), 0);
    QCOMPARE(rig->Memory().Read('R', dev.EepromAddress(u"EEA_N_PON"_s)), 0xE8);
    const QStringList wire = Wire(*rig->Sim());
    QCOMPARE(wire.mid(0, 10), Items(u"C"_s, 239, 248));
    QCOMPARE(wire.size(), 10 + (last - first + 1));
    for (const QString& item : wire.mid(10)) QVERIFY2(item.startsWith(u'W') && item.endsWith(u"=0"_s), qPrintable(item));
    QCOMPARE(form.Control(u"EGrpStatZB/0"_s)->Text, u"0"_s);
    QCOMPARE(form.Control(u"EGrpStatistic/0"_s)->Text, u"1000"_s);
    QVERIFY(window->findChild<QPushButton*>(u"BtnStatisticRead"_s)->isEnabled());
  }

  // The process page: the program step and fault code decoded without purge
  // or air-valve codes; a 440 shows no program status.
  void processStatus_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("fault");
    QTest::newRow("460 operation") << u"vtk2460"_s << 4 << 0 << 4 << 0;
    QTest::newRow("460 warning 52") << u"vtk2460"_s << 130 << 52 << 21 << 26;
    QTest::newRow("460 F 66: no fault text") << u"vtk2460"_s << 130 << 66 << 19 << -1;
    QTest::newRow("440 no program status") << u"vtk1440"_s << 4 << 31 << -1 << 23;
  }
  void processStatus() {
    QFETCH(QString, profile);
    QFETCH(int, step);
    QFETCH(int, code);
    QFETCH(int, program);
    QFETCH(int, fault);
    TProcessPoller::PeriodMs = 20;
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    QVERIFY(rig->Memory().SetSymbol(u"S5Step"_s, QByteArray(1, char(step))));
    QVERIFY(rig->Memory().SetSymbol(u"F_Code"_s, QByteArray(1, char(code))));
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    auto* faultBox = window->findChild<QComboBox*>(u"CbBxFCode"_s);
    QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QCheckBox*>(u"ChkGrpInlets_0"_s)->isChecked(), JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(window->Form().Control(u"F_Code"_s)->Text, QString::number(code), JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(faultBox->currentIndex(), fault, JobWaitMs);
    QCOMPARE(window->findChild<QComboBox*>(u"CbBxBetriebsart"_s)->currentIndex(), program);
    QCOMPARE(window->findChild<QComboBox*>(u"CbBxBetriebsart"_s)->isVisibleTo(window), program >= 0);
  }

  // The calibration reads the flame amplifier's offset and test value and
  // writes them with the fixed block, without a further question.
  void calibration() {
    auto rig = StartedRig(u"vtk2460"_s);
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
    SimEepromDevice& dev = *rig->Eeprom();
    QTRY_COMPARE_WITH_TIMEOUT(rig->Memory().Read('R', dev.EepromAddress(u"EEA_CONST_ANF"_s) + 4), 48, JobWaitMs);
    QCOMPARE(rig->Memory().Read('R', dev.EepromAddress(u"EEA_CONST_ANF"_s) + 5), 25);
    QCOMPARE(dev.StoredChecksum(0), dev.ComputedChecksum(0));
  }

  // The report once both pages were read: the fixed parameters, then the
  // statistics, one column as wide as the widest label.
  void report() {
    auto rig = StartedRig(u"vtk2460"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Failsafe);
    QVERIFY(window);
    auto* report = window->findChild<QPushButton*>(u"btnSaveAll"_s);
    QVERIFY(!report->isEnabled());
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Statistics));
    QVERIFY(PageDone(*window, Statistics));
    QVERIFY(report->isEnabled());
    int width = 0;
    const QStringList lines = window->ReportLines(&width);
    QCOMPARE(width, int(u"50/51: Sicherung defekt/Sicherheitskette unterbrochen"_s.size()));
    QCOMPARE(lines.size(), 2 + 10 + 2 + 10);
    QCOMPARE(lines.mid(0, 2), (QStringList{QString(), u"Fest eingestellte Parameter"_s}));
    QCOMPARE(lines.mid(12, 2), (QStringList{QString(), u"Statistik"_s}));
    QCOMPARE(lines.at(2), u"Brenner (P12) "_s.leftJustified(width + 1) + u" = Wiederanlauf (1)"_s);
    QCOMPARE(lines.at(6), u"s Zündzeit"_s.leftJustified(width + 1) + u" = 3.0"_s);
    QCOMPARE(lines.at(9), u"Hochtemperaturbetrieb (P33) "_s.leftJustified(width + 1) + u" = Nicht aktiv (0)"_s);
    QCOMPARE(lines.at(14), u"01: Fremdlicht"_s.leftJustified(width + 1) + u" = 3"_s);
    for (const QString& line : lines)
      if (line.contains(u" = "_s)) QCOMPARE(line.indexOf(u" = "_s), width + 1);
  }

  // The fail-safe file through its buttons: saved after a read, loaded back
  // over changed choices; the statistics file's first line.
  void pageFiles() {
    auto rig = StartedRig(u"vtk2460"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Failsafe);
    QVERIFY(window);
    const QString file = QDir(rig->WorkDirectory()).filePath(u"fixed.EPB"_s);
    rig->Prompts.ExpectSaveFile(file);
    Click(*window, u"BtnFSSave"_s);
    QVERIFY(rig->Prompts.AllAnswered());
    QStringList lines;
    QVERIFY(OpenTextFileRead(file));
    for (QString line; SharedTextFile().ReadLine(line);) lines << line;
    CloseTextFile();
    QCOMPARE(lines.value(0), u"Failsafe Parameters VTK 460 -Fw02"_s);
    QCOMPARE(lines.size(), 12);
    window->findChild<RadioGroup*>(u"RGrpP12"_s)->SetItemIndex(0);
    window->findChild<RadioGroup*>(u"RGrpSZAZB"_s)->SetItemIndex(2);
    rig->Prompts.ExpectOpenFile(file);
    Click(*window, u"BtnFSLoad"_s);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(window->Form().Control(u"RGrpP12"_s)->Index, 1);
    QCOMPARE(window->Form().Control(u"RGrpSZAZB"_s)->Index, 1);
    QCOMPARE(window->Form().Control(u"EGrpZuendzeit/0"_s)->Text, u"3.0"_s);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Statistics));
    QVERIFY(PageDone(*window, Statistics));
    const QString stats = QDir(rig->WorkDirectory()).filePath(u"counters.STA"_s);
    rig->Prompts.ExpectSaveFile(stats);
    Click(*window, u"BtnStatisticSave"_s);
    QFile f(stats);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.startsWith("Statistic Data VTK 460 -Fw02 "));
    QVERIFY(text.contains("\r\n3        x 01: Fremdlicht\r\n"));
  }
};

QTEST_MAIN(TestVtk2460Window)
#include "tst_vtk2460window.moc"
