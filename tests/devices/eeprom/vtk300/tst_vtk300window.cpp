// TfrmVTK300 as the program opens it: the real scan finds a simulated VTK 300
// over a pseudo-terminal and the dispatch opens the window through the
// registry; the oil bit read at creation renames the caption and the device
// entry; the fail-safe page reads both blocks and the status byte, a write
// proves the device, writes the changed bytes of both blocks, their
// checksums, the status byte with its complement and the closing item.

#include "core/func.h"
#include "core/langtexts.h"
#include "shell/devicetable.h"
#include "tests/devices/eeprom/vtk300/vtk300rig.h"

using namespace vtk300test;

class TestVtk300Window : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestCase(); }
  void init() { SetUpTest(); }

  // The oil bit of the first fail-safe byte names the caption and the entry, both ways; the option
  // without STB and STW, in the same byte, hides their rows only on an oil burner.
  void oilBitNamesTheWindow_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QStringList>("lines");  // of a profile file of its own
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<bool>("oil");
    QTest::addColumn<bool>("stbRows");
    QTest::newRow("plain") << u"vtk300-fw04"_s << QStringList() << u"VTK 300 -Fw04"_s << u"VTK 300 -Fw04"_s
                           << u"VTK 300"_s << false << true;
    QTest::newRow("oil bit, scanned without Oil")
        << u"vtk300-oil-fw04"_s << QStringList() << u"VTK 300 -Fw04"_s << u"VTK 300 Oil -Fw4"_s << u"VTK 300 Oil"_s
        << true << true;
    QTest::newRow("scanned with Oil, bit clear")
        << u"vtk300-fw04"_s << QStringList{u"set EEA_VARIANTE 0x00 0x05"_s} << u"VTK 300 Oil -Fw04"_s
        << u"VTK 300 -Fw4"_s << u"VTK 300"_s << false << true;
    QTest::newRow("no-STB bit, oil burner")
        << u"vtk300-fw04"_s << QStringList{u"set EEA_CONST_ANF 0x13"_s} << u"VTK 300 -Fw04"_s
        << u"VTK 300 Oil -Fw4"_s << u"VTK 300 Oil"_s << true << false;
    QTest::newRow("no-STB bit, gas burner") << u"vtk300-fw04"_s << QStringList{u"set EEA_CONST_ANF 0x12"_s}
                                            << u"VTK 300 -Fw04"_s << u"VTK 300 -Fw04"_s << u"VTK 300"_s << false
                                            << true;
  }
  void oilBitNamesTheWindow() {
    QFETCH(QString, profile);
    QFETCH(QStringList, lines);
    QFETCH(QString, scanned);
    QFETCH(QString, caption);
    QFETCH(QString, typeName);
    QFETCH(bool, oil);
    QTemporaryDir dir;
    auto rig = StartedRig(lines.isEmpty() ? profile : ProfileFile(dir, profile, lines));
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    QCOMPARE(DeviceTable().Entry(1)->FormName, Vtk300::FormName);
    QCOMPARE(DeviceTable().Entry(1)->Name, scanned);
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(qobject_cast<Vtk300::TfrmVTK300*>(window));
    QCOMPARE(window->Caption(), caption);
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(DeviceTable().Entry(1)->Name, caption);
    QCOMPARE(DeviceTable().Entry(1)->TypeName, typeName);
    QCOMPARE(window->Variant().Has(u"Oil"_s), oil);
    QCOMPARE(window->Level(), int(TEepromWindow::LevelOnline));
    QCOMPARE(Visible(*window, u"EGrpFs/10"_s), oil);
    QCOMPARE(Visible(*window, u"ChkGrpInlets_4"_s), !oil);
    QFETCH(bool, stbRows);
    for (const QString& row : {u"EGrpValues/0"_s, u"EGrpFs/6"_s, u"EGrpFs/7"_s, u"EGrpStatistic/0"_s})
      QVERIFY2(Visible(*window, row) == stbRows, qPrintable(row));
    const QStringList faults = window->ItemsOf(*window->Form().Control(u"CbBxFCode"_s));
    QCOMPARE(faults.value(2), oil ? u"02: Failure supervision contact"_s : u"02: Gasmangel"_s);
    QCOMPARE(faults.value(20), oil ? u"20: Failure oil valve"_s : u"20: Fehler Gasventilkreis "_s);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // F_Code 31 at opening: the fixed parameters are corrupt, the window stays offline.
  void crcFaultKeepsOffline() {
    QTemporaryDir dir;
    auto rig = StartedRig(ProfileFile(dir, u"vtk300-fw04"_s, {u"set F_Code 31"_s}));
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    rig->Prompts.ExpectMessage(u"CRC-Error!"_s);
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QVERIFY(rig->Prompts.AllAnswered());
    QVERIFY(!window->SymbolsUsable());
    QCOMPARE(window->Level(), int(TEepromWindow::LevelOffline));
    QVERIFY(!window->findChild<QPushButton*>(u"BtnFSRead"_s)->isEnabled());
  }

  // The page reads both blocks and the status byte; a changed pre-purge time
  // and mode go out behind the identity, sealed, with the status byte and its
  // complement and the closing item; the device holds them and a read shows them.
  void readWriteRoundTrip_data() {
    QTest::addColumn<QString>("profile");
    QTest::newRow("firmware 4") << u"vtk300-fw04"_s;
    QTest::newRow("firmware 10") << u"vtk300-fw10"_s;
  }
  void readWriteRoundTrip() {
    QFETCH(QString, profile);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    const QString page = Vtk300::FailSafePage;
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    QCOMPARE(TextOf(*window, u"EGrpFs/0"_s), u"30"_s);
    QCOMPARE(TextOf(*window, u"EGrpFs/1"_s), u"4.0"_s);
    QCOMPARE(TextOf(*window, u"EGrpFs/9"_s), u"1"_s);  // raw 8
    QCOMPARE(TextOf(*window, u"EGrpNFS2/1"_s), u"30"_s);
    QCOMPARE(window->Form().Control(u"RGrpStatus"_s)->Index, 1);
    QCOMPARE(window->Form().Control(u"RGrpMode"_s)->Index, 0);
    Simulator& sim = *rig->Sim();
    SimEepromDevice& dev = *rig->Eeprom();
    sim.ClearRadi2Items();
    window->Form().SetText(u"EGrpFs/0"_s, u"40"_s);
    window->Form().SetIndex(u"RGrpMode"_s, 2, TChangeSource::User);
    QCOMPARE(window->WritePage(page), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(page), JobWaitMs);
    const int first = dev.EepromAddress(u"EEA_CONST_ANF"_s), fsCrc = dev.EepromAddress(u"EEA_CONST_CRC"_s);
    const int adjCrc = dev.EepromAddress(u"EEAEPKCRC"_s);
    // the oil bit read again, then the identity items
    QStringList expected{u"R%1"_s.arg(first)};
    for (int a : {239, 240, 241, 242, 245, 246, 247}) expected << u"C%1"_s.arg(a);
    expected << u"W%1=40"_s.arg(first + 2) << u"W%1=%2"_s.arg(fsCrc).arg(dev.ComputedChecksum(0))
             << u"W%1=132"_s.arg(adjCrc + 1) << u"W%1=123"_s.arg(adjCrc + 2) << u"S0=0"_s;
    QCOMPARE(Wire(sim), expected);
    QCOMPARE(rig->Memory().Read('R', first + 2), 40);
    QCOMPARE(dev.StoredChecksum(0), dev.ComputedChecksum(0));
    QCOMPARE(rig->Memory().Read('R', adjCrc + 1), 132);
    QVERIFY(rig->Prompts.Shown().isEmpty());
    // a read shows what the device holds now
    window->Form().SetText(u"EGrpFs/0"_s, u"5"_s);
    QVERIFY(window->ReadPage(page));
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(page), JobWaitMs);
    QCOMPARE(TextOf(*window, u"EGrpFs/0"_s), u"40"_s);
    QCOMPARE(window->Form().Control(u"RGrpMode"_s)->Index, 2);
  }
  // Nothing changed: "Transfer all data?"; Yes writes both ranges whole, nothing between them.
  void transferAll() {
    auto rig = StartedRig(u"vtk300-fw04"_s);
    QVERIFY(rig);
    const QString page = Vtk300::FailSafePage;
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    SimEepromDevice& dev = *rig->Eeprom();
    sim.ClearRadi2Items();
    rig->Prompts.ExpectMessage(u"Transfer all data?"_s, PbYes);
    QCOMPARE(window->WritePage(page), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(page) && rig->Prompts.AllAnswered(), JobWaitMs);
    QStringList written;
    const QByteArray image = rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512);
    auto whole = [&](int first, int last) {
      for (int a = first; a <= last; ++a) written << u"W%1=%2"_s.arg(a).arg(quint8(image.at(a)));
    };
    whole(dev.EepromAddress(u"EEA_CONST_ANF"_s), dev.EepromAddress(u"EEA_CONST_CRC"_s));
    whole(dev.EepromAddress(u"EEAEPKANF"_s), dev.EepromAddress(u"EEAEPKCRC"_s) + 2);
    QCOMPARE(Writes(sim), written << u"S0=0"_s);
  }

  // Firmware 1 keeps status and mode in OPSTATUS: the mode goes into its bits, no status byte follows.
  void firmware1StatusInOpStatus() {
    auto rig = StartedRig(u"vtk300-fw01"_s);
    QVERIFY(rig);
    const QString page = Vtk300::FailSafePage;
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    QCOMPARE(TextOf(*window, u"EGrpFs/0"_s), u"10.0"_s);
    QCOMPARE(window->Form().Control(u"RGrpStatus"_s)->Index, 1);
    QCOMPARE(window->Form().Control(u"RGrpMode"_s)->Index, 1);  // 130: heating
    Simulator& sim = *rig->Sim();
    SimEepromDevice& dev = *rig->Eeprom();
    sim.ClearRadi2Items();
    window->Form().SetIndex(u"RGrpMode"_s, 3, TChangeSource::User);
    QCOMPARE(window->WritePage(page), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(page), JobWaitMs);
    const int adj = dev.EepromAddress(u"EEAEPKANF"_s), crc = dev.EepromAddress(u"EEAEPKCRC"_s);
    QCOMPARE(Writes(sim), (QStringList{u"W%1=136"_s.arg(adj), u"W%1=%2"_s.arg(crc).arg(dev.ComputedChecksum(1)),
                                       u"S0=0"_s}));
    QCOMPARE(dev.StoredChecksum(1), dev.ComputedChecksum(1));
  }

  // The statistics clear asks nothing and zeroes the fault counters only.
  void statisticsClear() {
    auto rig = StartedRig(u"vtk300-fw04"_s);
    QVERIFY(rig);
    const QString page = Vtk300::StatisticsPage;
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    QCOMPARE(TextOf(*window, u"EGrpStatistic/0"_s), u"12"_s);
    QCOMPARE(TextOf(*window, u"EGrpStatistic/16"_s), u"1000"_s);
    QCOMPARE(TextOf(*window, u"EGrpStatistic/17"_s), u"12345"_s);
    QCOMPARE(TextOf(*window, u"EGrpStatistic/18"_s), u"5"_s);
    QCOMPARE(TextOf(*window, u"EGrpStatistic/19"_s), u"2"_s);
    QCOMPARE(window->WritePage(page), TWriteStart::Started);
    for (int r = 0; r < 16; ++r) QCOMPARE(TextOf(*window, u"EGrpStatistic/%1"_s.arg(r)), QString());
    QCOMPARE(TextOf(*window, u"EGrpStatistic/16"_s), u"1000"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(page), JobWaitMs);
    SimEepromDevice& dev = *rig->Eeprom();
    QCOMPARE(rig->Memory().Read('R', dev.EepromAddress(u"EEA_FC_01"_s)), 0);
    QCOMPARE(rig->Memory().Read('R', dev.EepromAddress(u"EEA_N_PON"_s)), 0xE8);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // The process page: the valve ticked with both valves open, the operating mode from OPSTATUS, the
  // temperature signed.
  void processPage() {
    TProcessPoller::PeriodMs = 20;
    auto rig = StartedRig(u"vtk300-fw04"_s);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(TextOf(*window, u"EGrpValues/0"_s), u"-5"_s, JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(window->Form().Control(u"CbBxBetriebsart"_s)->Index, 1, JobWaitMs);
    QVERIFY(window->Form().Control(u"ChkGrpOutlets_1"_s)->Checked);
    QCOMPARE(TextOf(*window, u"EGrpValues/1"_s), u"5.5"_s);
    QCOMPARE(window->Form().Control(u"cbBxStatus"_s)->Index, 7);
    QVERIFY(rig->Memory().SetSymbolBit(u"V2"_s, false));
    QVERIFY(rig->Memory().SetSymbol(u"OPSTATUS"_s, QByteArray(1, char(0x83))));
    QTRY_COMPARE_WITH_TIMEOUT(window->Form().Control(u"CbBxBetriebsart"_s)->Index, 5, JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!window->Form().Control(u"ChkGrpOutlets_1"_s)->Checked, JobWaitMs);
  }
  // Rows whose raw bytes differ from what they show: box 3 ticked while its bit is clear, the safety
  // time in operation raw 1 and 8 shown as 0 and 1; the first fail-safe byte and EPSZB as written.
  void shownAndWrittenBytes_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");  // a check box: "0" or "1"
    QTest::addColumn<int>("offset");     // in the fail-safe block
    QTest::addColumn<int>("raw");
    QTest::newRow("box 3 unticked sets opt_no_gdw") << u"ChkGrpFSOpt_3"_s << u"0"_s << 0 << 0x15;
    QTest::newRow("box 2 ticked sets opt_no_stb") << u"ChkGrpFSOpt_2"_s << u"1"_s << 0 << 0x13;
    QTest::newRow("safety time 0 is raw 1") << u"EGrpFs/9"_s << u"0"_s << 11 << 1;
  }
  void shownAndWrittenBytes() {
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(int, offset);
    QFETCH(int, raw);
    auto rig = StartedRig(u"vtk300-oil-fw04"_s);
    QVERIFY(rig);
    const QString page = Vtk300::FailSafePage;
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    QVERIFY(window->Form().Control(u"ChkGrpFSOpt_3"_s)->Checked);  // opt_no_gdw 0
    QVERIFY(!window->Form().Control(u"ChkGrpFSOpt_2"_s)->Checked);
    QCOMPARE(TextOf(*window, u"EGrpFs/9"_s), u"1"_s);                // raw 8
    if (control.startsWith(u"ChkGrp"_s))
      window->Form().SetChecked(control, value == u"1"_s, TChangeSource::User);
    else
      window->Form().SetText(control, value);
    QCOMPARE(window->WritePage(page), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(page), JobWaitMs);
    const int first = rig->Eeprom()->EepromAddress(u"EEA_CONST_ANF"_s);
    QCOMPARE(rig->Memory().Read('R', first + offset), raw);
    QCOMPARE(rig->Eeprom()->StoredChecksum(0), rig->Eeprom()->ComputedChecksum(0));
  }

  // "Kein STB/STW": ticking hides the STB and STW rows, unticking shows them; a language switch keeps it.
  void noStbBoxHidesRows() {
    auto rig = StartedRig(u"vtk300-oil-fw04"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk300::FailSafePage);
    QVERIFY(window);
    const QStringList rows{u"EGrpValues/0"_s, u"EGrpFs/6"_s, u"EGrpFs/7"_s, u"EGrpNFS2/0"_s,
                           u"EGrpStatistic/0"_s, u"EGrpStatistic/5"_s, u"EGrpStatistic/10"_s};
    for (const QString& r : rows) QVERIFY2(Visible(*window, r), qPrintable(r));
    window->Form().SetChecked(u"ChkGrpFSOpt_2"_s, true, TChangeSource::User);
    for (const QString& r : rows) QVERIFY2(!Visible(*window, r), qPrintable(r));
    QVERIFY(window->Binder().Widget(u"EGrpFs/6"_s)->isHidden());
    TLangTexts::Instance().SetLanguage(LangGerman);
    TLangTexts::Instance().SetLanguage(LangEnglish);
    for (const QString& r : rows) QVERIFY2(!Visible(*window, r), qPrintable(r));
    QCOMPARE(LangText(window->Form().Control(u"ChkGrpInlets_3"_s)->CaptionKey), u"Supervision contact"_s);
    window->Form().SetChecked(u"ChkGrpFSOpt_2"_s, false, TChangeSource::User);
    for (const QString& r : rows) QVERIFY2(Visible(*window, r), qPrintable(r));
  }
  // A silent device at creation: the name stays as scanned, nothing is renamed.
  void failedCreationReadKeepsName() {
    const int deadline = TSyncReader::DeadlineMs;
    TSyncReader::DeadlineMs = 200;
    auto rig = StartedRig(u"vtk300-oil-fw04"_s);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    QVERIFY(rig->Sim()->InjectFault(u"silence:100000"_s));
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    TSyncReader::DeadlineMs = deadline;
    QVERIFY(window);
    rig->Sim()->ClearFaults();
    QCOMPARE(window->Caption(), u"VTK 300 -Fw04"_s);
    QCOMPARE(DeviceTable().Entry(1)->Name, u"VTK 300 -Fw04"_s);
    QCOMPARE(DeviceTable().Entry(1)->TypeName, u"VTK 300"_s);
    QVERIFY(!Visible(*window, u"EGrpFs/10"_s));
  }
};

QTEST_MAIN(TestVtk300Window)
#include "tst_vtk300window.moc"
