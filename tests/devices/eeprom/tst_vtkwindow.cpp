// TfrmVTK as the program opens it: the real scan finds a simulated VTK 460 of
// firmware 11 over a pseudo-terminal and the dispatch opens the window through
// the registry. The service and fail-safe writes with their identity items,
// checksums and verification, the write of an unchanged block, the statistics
// and the calibration, each checked in the simulator's memory.

#include <QLabel>

#include "core/textfile.h"
#include "tests/devices/eeprom/vtkrig.h"

using namespace vtktest;

namespace {

const QString Service = u"TbShtService"_s;
const QString Failsafe = u"TbShtFailSafe"_s;
const QString Statistics = u"TbShtStatistik"_s;

void Click(TEepromWindow& window, const QString& button) {
  QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
}

// A page's file saved through its button into the rig's folder; its path.
QString SavedFile(DeviceWindowRig& rig, TEepromWindow& window, const QString& button, const QString& name) {
  const QString file = QDir(rig.WorkDirectory()).filePath(name);
  rig.Prompts.ExpectSaveFile(file);
  Click(window, button);
  return file;
}

}  // namespace

class TestVtkWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestCase(); }
  void init() { SetUpTest(); }

  // The scan names the device, the dispatch opens this window online with the
  // variant of its caption.
  void scanOpensWindow() {
    auto rig = StartedRig(u"vtk460-fw11"_s);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    QCOMPARE(DeviceTable().Entry(1)->FormName, u"frmVTK"_s);
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(qobject_cast<Vtk::TfrmVTK*>(window));
    QCOMPARE(window->Caption(), DeviceTable().Entry(1)->Name);
    QCOMPARE(window->Variant().Firmware, 11);
    QVERIFY(window->Variant().Has(u"plain460"_s));
    QCOMPARE(window->Level(), TEepromWindow::LevelOnline);
    QVERIFY2(window->MissingSymbols().isEmpty(), qPrintable(window->MissingSymbols().join(u", ")));
    // a plain 460 has no air-valve group; P32 is not bound below firmware 10 only
    QVERIFY(!window->Form().Control(u"RGrpP30"_s)->Visible);
    QVERIFY(!window->Form().Control(u"RGrpP16"_s)->Visible);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // A language switch keeps the window's own caption and variant, and reads its pages again when shown.
  void languageSwitchKeepsCaption() {
    auto rig = StartedRig(u"vtk460l-fw12"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Service);
    QVERIFY(window);
    const QString caption = window->Caption();
    QVERIFY(caption.contains(u"460L"_s));
    QVERIFY(window->Form().Control(u"RGrpP30"_s)->Visible);
    // the heading above the threshold rows follows the language
    const auto heading = [&] { return qobject_cast<QLabel*>(window->Binder().Widget(u"lblP4_5"_s))->text(); };
    QCOMPARE(heading(), u"Switch-off threshold of the flame amplifier"_s);
    TLangTexts::Instance().SetLanguage(LangGerman);
    QCOMPARE(heading(), u"Abschaltschwelle des Flammenverstärkers"_s);
    TLangTexts::Instance().SetLanguage(LangEnglish);
    QCOMPARE(heading(), u"Switch-off threshold of the flame amplifier"_s);
    QCOMPARE(window->Caption(), caption);
    QVERIFY(window->Variant().Has(u"460L"_s));
    QVERIFY(window->Form().Control(u"RGrpP30"_s)->Visible);
    QVERIFY(!window->PageReadOnce(Service));
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Statistics));
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Service));
    QVERIFY(PageDone(*window, Service));
  }

  // P12 changed and written: the copy read, the ten identity items, the
  // changed byte and the checksum, the closing item, the RAM checksum
  // verified, the block read again; the simulator holds it and the page shows it.
  void serviceWrite() {
    auto rig = StartedRig(u"vtk460-fw11"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Service);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    SimEepromDevice& dev = *rig->Eeprom();
    auto* p12 = window->findChild<RadioGroup*>(u"RGrpP12"_s);
    QCOMPARE(p12->ItemIndex(), 1);
    QCOMPARE(window->Form().Control(u"EGrpP1x/0"_s)->Text, u"5.0"_s);
    sim.ClearRadi2Items();
    p12->SetItemIndex(0);
    const int first = dev.EepromAddress(u"EEAEPVANF"_s), crc = dev.EepromAddress(u"EEAEPVCRC"_s);
    const int ramCrc = rig->Memory().PlaceOf(u"EPBVARCRC"_s)->Address;
    const int span = crc - first + 1;
    Click(*window, u"BtnServiceWrite"_s);
    QTRY_VERIFY_WITH_TIMEOUT(sim.Radi2Items().size() >= span + 10 + 2 + 1 + 1 + span && !window->PageBusy(Service),
                             JobWaitMs);
    // the checksum the device computes now, over what it took
    QStringList expected = Items(u"R"_s, first, crc) + Items(u"C"_s, 239, 248);
    expected << u"W%1=0"_s.arg(first) << u"W%1=%2"_s.arg(crc).arg(dev.ComputedChecksum(1)) << u"S0=0"_s
             << u"D%1"_s.arg(ramCrc) << Items(u"R"_s, first, crc);
    QCOMPARE(Wire(sim).mid(0, expected.size()), expected);
    QCOMPARE(rig->Memory().Read('R', first), 0);
    QCOMPARE(dev.StoredChecksum(1), dev.ComputedChecksum(1));
    QCOMPARE(dev.RamChecksum(1), dev.ComputedChecksum(1));
    QCOMPARE(p12->ItemIndex(), 0);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // P22 written: the fail-safe block from address 1 with the ignition time
  // P22 sets; address 0 is read, never written, and outside the checksum.
  void failsafeWrite() {
    auto rig = StartedRig(u"vtk460-fw11"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Failsafe);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    SimEepromDevice& dev = *rig->Eeprom();
    auto* p22 = window->findChild<RadioGroup*>(u"RGrpSZAZB"_s);
    QCOMPARE(p22->ItemIndex(), 1);
    QCOMPARE(window->Form().Control(u"EGrpZuendzeit/0"_s)->Text, u"3.0"_s);
    sim.ClearRadi2Items();
    p22->SetItemIndex(0);
    QCOMPARE(window->Form().Control(u"EGrpZuendzeit/0"_s)->Text, u"1.8"_s);
    const int crc = dev.EepromAddress(u"EEA_CONST_CRC"_s);
    const int ramCrc = rig->Memory().PlaceOf(u"EE_CONST_CRC"_s)->Address;
    Click(*window, u"BtnFSWrite"_s);
    const qsizetype items = (crc + 1) + 10 + 3 + 1 + 1 + (crc + 1);
    QTRY_VERIFY_WITH_TIMEOUT(sim.Radi2Items().size() >= items && !window->PageBusy(Failsafe), JobWaitMs);
    QStringList expected = Items(u"R"_s, 0, crc) + Items(u"C"_s, 239, 248);
    expected << u"W2=30"_s << u"W4=18"_s << u"W%1=%2"_s.arg(crc).arg(dev.ComputedChecksum(0)) << u"S0=0"_s
             << u"D%1"_s.arg(ramCrc) << Items(u"R"_s, 0, crc);
    QCOMPARE(Wire(sim).mid(0, expected.size()), expected);
    QCOMPARE(rig->Memory().Read('R', 0), 0x5A);
    QCOMPARE(rig->Memory().Read('R', 2), 30);
    QCOMPARE(dev.StoredChecksum(0), dev.ComputedChecksum(0));
    QCOMPARE(dev.RamChecksum(0), dev.ComputedChecksum(0));
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // The order-type page shows what the other pages read, each time it is shown.
  void orderTypePage() {
    auto rig = StartedRig(u"vtk460-fw11"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Failsafe);
    QVERIFY(window);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtParas"_s));
    QCOMPARE(window->findChild<QComboBox*>(u"CBxVTKTyp"_s)->currentText(), u"VTK 460"_s);
    QCOMPARE(window->Form().Control(u"EGrpFSParas/0"_s)->Text, u"5 s"_s);
    QCOMPARE(window->Form().Control(u"EGrpFSParas/2"_s)->Text, u"2"_s);
    QCOMPARE(window->Form().Control(u"EGrpFSParas/1"_s)->Text, u"--"_s);
    QCOMPARE(window->Form().Control(u"EGrpNFSParas/2"_s)->Text, u"--"_s);  // the adjustable page not read
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Service));
    QVERIFY(PageDone(*window, Service));
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtParas"_s));
    QCOMPARE(window->Form().Control(u"EGrpNFSParas/2"_s)->Text, u"1"_s);
    QCOMPARE(window->Form().Control(u"EGrpNFSParas/0"_s)->Text, u"5.0"_s);
  }

  // A write with nothing changed: the service page offers to write the whole
  // block, the fixed page only says so.
  void unchangedWrite_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("written");
    QTest::newRow("service, Yes") << Service << u"BtnServiceWrite"_s << u"Transfer all data?"_s << int(PbYes) << 7;
    QTest::newRow("service, No") << Service << u"BtnServiceWrite"_s << u"Transfer all data?"_s << int(PbNo) << 0;
    QTest::newRow("fixed") << Failsafe << u"BtnFSWrite"_s << u"No data changed."_s << int(PbOk) << 0;
  }
  void unchangedWrite() {
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, message);
    QFETCH(int, answer);
    QFETCH(int, written);
    auto rig = StartedRig(u"vtk460-fw11"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    rig->Sim()->ClearRadi2Items();
    rig->Prompts.ExpectMessage(message, answer);
    Click(*window, button);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(page), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Sim()->Radi2LineQuiet(), JobWaitMs);
    QStringList writes;
    for (const QString& item : Wire(*rig->Sim()))
      if (item.startsWith(u'W')) writes << item;
    QCOMPARE(writes.size(), written);
    if (written) QCOMPARE(writes.first(), u"W16=8"_s);
  }

  // The statistics read shows the counters; the clear zeroes the fault
  // counters in the device and leaves the operating counters shown.
  void statisticsReadAndClear() {
    auto rig = StartedRig(u"vtk460-fw11"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Statistics);
    QVERIFY(window);
    QCOMPARE(window->Form().Control(u"EGrpStatZB/0"_s)->Text, u"3"_s);
    QCOMPARE(window->Form().Control(u"EGrpStatistic/0"_s)->Text, u"1000"_s);
    QCOMPARE(window->Form().Control(u"EGrpStatistic/1"_s)->Text, u"12345"_s);
    rig->Prompts.ExpectMessage(u"Reset statistics?"_s, PbYes);
    Click(*window, u"BtnStatisticClear"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(Statistics), JobWaitMs);
    const int fc01 = rig->Eeprom()->EepromAddress(u"EEA_FC_01"_s);
    QTRY_COMPARE_WITH_TIMEOUT(rig->Memory().Read('R', fc01), 0, JobWaitMs);
    QCOMPARE(rig->Memory().Read('R', rig->Eeprom()->EepromAddress(u"EEA_N_PON"_s)), 0xE8);
    QCOMPARE(window->Form().Control(u"EGrpStatistic/0"_s)->Text, u"1000"_s);
  }

  // The report: the three pages in their order, one column for all; a radio
  // group nobody chose reports its first item and stays unselected.
  void report() {
    auto rig = StartedRig(u"vtk460-fw11"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Service);
    QVERIFY(window);
    auto* report = window->findChild<QPushButton*>(u"btnSaveAll"_s);
    QVERIFY(!report->isEnabled());
    for (const QString& page : {Failsafe, Statistics}) {
      window->Pages()->setCurrentWidget(window->findChild<QWidget*>(page));
      QVERIFY(PageDone(*window, page));
    }
    QVERIFY(report->isEnabled());
    window->Form().SetIndex(u"RGrpHTbetrieb"_s, -1, TChangeSource::User);
    int width = 0;
    const QStringList lines = window->ReportLines(&width);
    QCOMPARE(width, int(u"03: Flame failure during stabilization time"_s.size()));
    const QStringList captions{QString(), u"Adjustable parameters"_s};
    QCOMPARE(lines.mid(0, 2), captions);
    QVERIFY(lines.contains(u"Burner/pilot burner (P12) "_s.leftJustified(width + 1) + u" = Restart (1)"_s));
    QVERIFY(lines.contains(u"on start-up burner/pilot burner (P22) "_s.leftJustified(width + 1) + u" = 5 s"_s));
    QVERIFY(lines.contains(u"High temperature operation (P33) "_s.leftJustified(width + 1) + u" = Not active (0)"_s));
    QVERIFY(lines.contains(u"01: Flame simulation"_s.leftJustified(width + 1) + u" = 3"_s));
    QCOMPARE(window->Form().Control(u"RGrpHTbetrieb"_s)->Index, -1);
    // every value stands in one column; the three sections in the pages' order
    for (const QString& line : lines)
      if (line.contains(u" = "_s)) QCOMPARE(line.indexOf(u" = "_s), width + 1);
    QCOMPARE(lines.indexOf(u"Fixed parameters"_s), 7);  // after P12, P15, P04 and P23
    QVERIFY(lines.indexOf(u"Statistic"_s) > lines.indexOf(u"Fixed parameters"_s));
    QVERIFY(!lines.join(u'\n').contains(u"(P16)"_s));  // one burner: no P16
  }

  // Each page's file through its buttons: the service file saved after a read
  // and loaded back over a changed choice; a file of another model refused
  // with its name and line, nothing changed.
  void pageFiles() {
    auto rig = StartedRig(u"vtk460l-fw12"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Service);
    QVERIFY(window);
    const QString file = SavedFile(*rig, *window, u"BtnServiceSave"_s, u"service.EPK"_s);
    QVERIFY(rig->Prompts.AllAnswered());
    QStringList lines;
    QVERIFY(OpenTextFileRead(file));
    for (QString line; SharedTextFile().ReadLine(line);) lines << line;
    CloseTextFile();
    QCOMPARE(lines.value(0), u"Service Parameters "_s + window->Caption());
    QCOMPARE(lines.filter(u"(P30)"_s).size(), 1);
    QVERIFY(lines.filter(u"(P30)"_s).first().endsWith(u" = opens with V1 (1)"_s));
    auto* p30 = window->findChild<RadioGroup*>(u"RGrpP30"_s);
    p30->SetItemIndex(2);
    rig->Prompts.ExpectOpenFile(file);
    Click(*window, u"BtnServiceLoad"_s);
    QCOMPARE(p30->ItemIndex(), 1);
    // the same file is no fail-safe file
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Failsafe));
    QVERIFY(PageDone(*window, Failsafe));
    const int p22 = window->Form().Control(u"RGrpSZAZB"_s)->Index;
    rig->Prompts.ExpectOpenFile(file).ExpectMessage(u"service.EPK:1: Wrong format of file"_s);
    Click(*window, u"BtnFSLoad"_s);
    QVERIFY(rig->Prompts.AllAnswered());
    QVERIFY(rig->Prompts.Shown().last().contains(u"service.EPK:1: Wrong format of file"_s));
    QCOMPARE(window->Form().Control(u"RGrpSZAZB"_s)->Index, p22);
  }

  // A statistics file gives the counters and their labels; the labels stand
  // until the page is read again.
  void statisticsFileLabels() {
    auto rig = StartedRig(u"vtk460-fw11"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Statistics);
    QVERIFY(window);
    const QString file = SavedFile(*rig, *window, u"BtnStatisticSave"_s, u"counters.STA"_s);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    QVERIFY(text.startsWith("Statistic Data VTK 460 -Fw11 "));
    QVERIFY(text.contains("\r\n3        x 01: Flame simulation\r\n"));
    text.replace("3        x 01: Flame simulation", "44       x 01: Flame simulation of 2025");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    rig->Prompts.ExpectOpenFile(file);
    Click(*window, u"BtnStatisticLoad"_s);
    auto* group = window->findChild<TEditGroup*>(u"EGrpStatZB"_s);
    QCOMPARE(group->GetLabelText(0), u"01: Flame simulation of 2025"_s);
    QCOMPARE(window->Form().Control(u"EGrpStatZB/0"_s)->Text.trimmed(), u"44"_s);
    Click(*window, u"BtnStatisticRead"_s);
    QVERIFY(PageDone(*window, Statistics));
    QCOMPARE(group->GetLabelText(0), u"01: Flame simulation"_s);
    QTRY_COMPARE_WITH_TIMEOUT(window->Form().Control(u"EGrpStatZB/0"_s)->Text, u"3"_s, JobWaitMs);
  }

  // A VTK 460L Pb Z: its caption from the scan, P26 read and shown, the
  // Profibus counters, step 2 and the purge on the process page.
  void zPbDevice() {
    TProcessPoller::PeriodMs = 20;
    auto rig = StartedRig(u"vtk460-z-pb-fw12"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Failsafe);
    QVERIFY(window);
    QCOMPARE(window->Caption(), u"VTK 460L Pb Z0001 -Fw12"_s);
    QVERIFY(window->Variant().Has(u"Z"_s) && window->Variant().Has(u"Pb"_s));
    auto* p26 = window->findChild<QCheckBox*>(u"ChkBxV2mTh2"_s);
    QVERIFY(p26->isVisibleTo(window) && p26->isChecked());
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Statistics));
    QVERIFY(PageDone(*window, Statistics));
    const QStringList rows{u"EGrpStatF5x/3"_s, u"EGrpStatistic/4"_s, u"EGrpStatistic/5"_s, u"EGrpStatistic/6"_s};
    QStringList counts;
    for (const QString& r : rows) counts << window->Form().Control(r)->Text;
    QCOMPARE(counts, (QStringList{u"2"_s, u"300"_s, u"200"_s, u"9"_s}));
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtBurner"_s));
    auto* step2 = window->findChild<QCheckBox*>(u"ChkGrpInlets_9"_s);
    QCOMPARE(step2->text(), u"Burner step 2 On"_s);
    QTRY_VERIFY_WITH_TIMEOUT(step2->isChecked(), JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(window->findChild<QComboBox*>(u"CbBxBetriebsart"_s)->currentText(), u"P0: Purge"_s,
                              JobWaitMs);
  }

  // Offline the order page shows a loaded fail-safe file; the type rule's
  // marks ("VTK 440" has no start-up attempts row) stand under the filled values.
  void offlineOrderPage() {
    auto rig = StartedRig(u"vtk460-fw11"_s);
    QVERIFY(rig);
    rig->EnterDevice(u"VTK 440"_s, u"frmVTK"_s, u"VTK440"_s, QString());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QCOMPARE(window->Level(), TEepromWindow::LevelOffline);
    const QString file = QDir(rig->WorkDirectory()).filePath(u"offline.EPB"_s);
    QVERIFY(OpenTextFileWrite(file));
    for (const QString& line :
         {u"Failsafe Parameters VTK 440"_s, QString(), u"Burner/pilot burner (P10)              = 3"_s,
          u"on start-up burner/pilot burner (P22)  = 10 s"_s, u"during operation (P14)                 = 2 s"_s,
          u"s Ignition time                        = 6.0"_s, u"s Ignition lock                        = 25"_s})
      SharedTextFile().WriteLine(line);
    QVERIFY(CloseTextFile());
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Failsafe));
    rig->Prompts.ExpectOpenFile(file);
    Click(*window, u"BtnFSLoad"_s);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(window->Form().Control(u"EGrpZuendzeit/1"_s)->Text, u"25"_s);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtParas"_s));
    QCOMPARE(window->findChild<QComboBox*>(u"CBxVTKTyp"_s)->currentText(), u"VTK 440"_s);
    QStringList rows;
    for (int r = 0; r < 6; ++r) rows << window->Form().Control(u"EGrpFSParas/%1"_s.arg(r))->Text;
    QCOMPARE(rows, (QStringList{u"10 s"_s, u"--"_s, u"3"_s, u"--"_s, u"2"_s, u"--"_s}));
  }

  // The fixed parameters and P33 can be set at either level (offline to be
  // saved); the order type is never the user's to change.
  void levelEnabling_data() {
    QTest::addColumn<bool>("online");
    QTest::newRow("online") << true;
    QTest::newRow("offline") << false;
  }
  void levelEnabling() {
    QFETCH(bool, online);
    auto rig = StartedRig(u"vtk480-ktv-fw12"_s);
    QVERIFY(rig);
    TEepromWindow* window = nullptr;
    if (online) {
      window = OpenAndRead(*rig, Failsafe);
    } else {
      rig->EnterDevice(u"VTK 480"_s, u"frmVTK"_s, u"VTK480"_s, QString());
      window = WindowOf(rig->OpenDeviceWindow());
      window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Failsafe));
    }
    QVERIFY(window);
    QCOMPARE(window->Level(), online ? TEepromWindow::LevelOnline : TEepromWindow::LevelOffline);
    for (const QString& name : {u"RGrpAnlaufZB"_s, u"RGrpAnlaufHB"_s, u"RGrpHTbetrieb"_s, u"RGrpSZAZB"_s,
                                u"RGrpSZAHB"_s, u"RGrpSZB"_s}) {
      QWidget* w = window->findChild<RadioGroup*>(name);
      QVERIFY2(w && w->isVisibleTo(window) && w->isEnabledTo(window), qPrintable(name));
    }
    QCOMPARE(window->findChild<QPushButton*>(u"BtnFSWrite"_s)->isEnabled(), online);
    QCOMPARE(window->findChild<QPushButton*>(u"btnSaveAll"_s)->isEnabled(), !online);
    // the line recorder starts and saves its data only with a device
    for (const QString& name : {u"BtnGraphicStartStop"_s, u"BtnDataSave"_s})
      QCOMPARE(window->findChild<QPushButton*>(name)->isEnabled(), online);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtParas"_s));
    QVERIFY(!window->findChild<QComboBox*>(u"CBxVTKTyp"_s)->isEnabledTo(window));
  }

  // After a write whose verification reads another checksum, the closing
  // item goes out once more; with the checksum then confirmed the page is read again.
  void closingItemAgain_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("ramChecksum");
    QTest::newRow("service") << Service << u"BtnServiceWrite"_s << u"RGrpP12"_s << u"EPBVARCRC"_s;
    QTest::newRow("fixed") << Failsafe << u"BtnFSWrite"_s << u"RGrpSZAZB"_s << u"EE_CONST_CRC"_s;
  }
  void closingItemAgain() {
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, control);
    QFETCH(QString, ramChecksum);
    auto rig = StartedRig(u"vtk460-fw11"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    QVERIFY(rig->Sim()->InjectFault(u"stalecrc"_s));
    rig->Sim()->ClearRadi2Items();
    window->findChild<RadioGroup*>(control)->SetItemIndex(0);
    Click(*window, button);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(page) && window->PageReadOnce(page), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Sim()->Radi2LineQuiet(), JobWaitMs);
    const QString verify = u"D%1"_s.arg(rig->Memory().PlaceOf(ramChecksum)->Address);
    const QStringList wire = Wire(*rig->Sim());
    const qsizetype closing = wire.indexOf(u"S0=0"_s);
    QCOMPARE(wire.mid(closing, 4), (QStringList{u"S0=0"_s, verify, u"S0=0"_s, verify}));
    QVERIFY(wire.value(closing + 4).startsWith(u'R'));
    QVERIFY(rig->Prompts.Shown().isEmpty());
    QCOMPARE(rig->Eeprom()->RamChecksum(page == Service ? 1 : 0), rig->Eeprom()->ComputedChecksum(page == Service ? 1 : 0));
  }

  // The process page: the program step and fault code decoded, purge while its input is on.
  void processStatus_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("bits");  // the process byte with Z_FL, SK1 and ePP (bit 7)
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("fault");
    QTest::newRow("operation") << u"vtk460-fw11"_s << 4 << 0x03 << 4 << 0;
    QTest::newRow("A2 without purge input") << u"vtk460l-fw12"_s << 66 << 0x03 << 11 << 0;
    QTest::newRow("A2 with purge input") << u"vtk460l-fw12"_s << 66 << 0x83 << 18 << 0;
    QTest::newRow("MRQ warning 52") << u"mrq798-fw12"_s << 130 << 0x03 << 21 << 26;
  }
  void processStatus() {
    QFETCH(QString, profile);
    QFETCH(int, step);
    QFETCH(int, bits);
    QFETCH(int, program);
    QFETCH(int, fault);
    TProcessPoller::PeriodMs = 20;
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    QVERIFY(rig->Memory().SetSymbol(u"S5Step"_s, QByteArray(1, char(step))));
    QVERIFY(rig->Memory().SetSymbol(u"ProcessBits"_s, QByteArray(1, char(bits))));
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    auto* programBox = window->findChild<QComboBox*>(u"CbBxBetriebsart"_s);
    auto* faultBox = window->findChild<QComboBox*>(u"CbBxFCode"_s);
    QTRY_COMPARE_WITH_TIMEOUT(programBox->currentIndex(), program, JobWaitMs);
    QCOMPARE(faultBox->currentIndex(), fault);
    QVERIFY(window->findChild<QCheckBox*>(u"ChkGrpInlets_0"_s)->isChecked());
  }

  // The calibration reads the flame amplifier's offset and test value and
  // writes them with the fixed block, without a further question.
  void calibration() {
    auto rig = StartedRig(u"vtk460-fw11"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Failsafe);
    QVERIFY(window);
    QVERIFY(rig->Memory().SetSymbol(u"Ion_Tst_0"_s, QByteArray(1, char(25))));
    QVERIFY(rig->Memory().SetSymbol(u"Z_Ion"_s, QByteArray(1, char(48))));
    rig->Prompts.ExpectMessage(u"For calibration disconnect Io-input!"_s);
    auto* calib = window->findChild<QPushButton*>(u"btnCalib"_s);
    QVERIFY(calib && calib->isEnabled());
    Click(*window, u"btnCalib"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(Failsafe), JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(rig->Memory().Read('R', 6), 25, JobWaitMs);
    QCOMPARE(rig->Memory().Read('R', 5), 48);
    QCOMPARE(rig->Eeprom()->StoredChecksum(0), rig->Eeprom()->ComputedChecksum(0));
  }
};

QTEST_MAIN(TestVtkWindow)
#include "tst_vtkwindow.moc"
