// TfrmVTKFW12 against a failing device (the copy write, a bad block), its
// report and its language switch.

#include <QRegularExpression>

#include "tests/devices/eeprom/vtkfw12rig.h"

using namespace vtkfw12test;

class TestVtkfw12Pages : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    TEepromJobEngine::ReadDelayMs = 0;
    TEepromJobEngine::VerifyDelayMs = 0;
    TSyncReader::Retries = 0;
  }
  void init() {
    TProcessPoller::PeriodMs = 500;
    TProcessPoller::BlankMs = 3000;
  }

  // The copy write against a failing device: the window's message, the page
  // free again, and no byte of the blocks half-written.
  void copyWriteFaults_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("online");  // the port stays: the page usable again
    const QString failed = u"Error during data transfer!"_s;
    QTest::newRow("otherident") << u"otherident"_s << QStringList{u"Different device! Scan,please"_s} << false << true;
    QTest::newRow("silent write items") << u"silence:100000@57"_s << QStringList{failed} << false << true;
    QTest::newRow("refused identity") << u"refuse:100000@43"_s << QStringList{failed} << false << true;
    QTest::newRow("disconnect at the identity") << u"disconnect@43"_s << QStringList{failed} << false << false;
    QTest::newRow("stalecrc twice") << u"stalecrc:2"_s << QStringList{u"Write not confirmed!"_s} << true << true;
  }
  void copyWriteFaults() {
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QFETCH(bool, written);
    QFETCH(bool, online);
    auto rig = StartedRig(u"vtk460-fw13"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndReadBurner(*rig);
    QVERIFY(window);
    SimEepromDevice& dev = *rig->Eeprom();
    const QByteArray before = rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512);
    for (const QString& m : messages) rig->Prompts.ExpectMessage(m);
    QVERIFY(rig->Sim()->InjectFault(fault));
    window->findChild<RadioGroup*>(u"RGrpP22ZB"_s)->SetItemIndex(0);
    QTest::mouseClick(window->findChild<QPushButton*>(u"BtnZBCopy"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(u"TbShtZB"_s), JobWaitMs);
    rig->Sim()->ClearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(rig->Sim()->Radi2LineQuiet(), JobWaitMs);
    QCOMPARE(rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512) != before, written);
    for (int b = 0; b < 2; ++b) QCOMPARE(dev.StoredChecksum(b), dev.ComputedChecksum(b));
    // a lost port leaves the window offline, its device buttons disabled
    window->ApplyLevel();
    QCOMPARE(window->Level() == TEepromWindow::LevelOnline, online);
    QCOMPARE(window->findChild<QPushButton*>(u"BtnZBCopy"_s)->isEnabled(), online);
  }

  // A block whose checksum does not fit: "CRC-Error!" after the read, the page usable.
  void badBlockRead() {
    auto rig = StartedRig(u"vtk460-fw13"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndReadBurner(*rig);
    QVERIFY(window);
    QVERIFY(rig->Sim()->InjectFault(u"badblock=EEA_CONST_ANF"_s));
    rig->Prompts.ExpectMessage(u"CRC-Error!"_s);
    QVERIFY(window->ReadPage(u"TbShtZB"_s));
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(u"TbShtZB"_s), JobWaitMs);
    QVERIFY(window->findChild<QPushButton*>(u"BtnZBRead"_s)->isEnabled());
  }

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
    TLangTexts::Instance().SetLanguage(LangGerman);
    QCOMPARE(faults->itemText(51), u"51: Sicherheitskette unterbrochen"_s);
    QCOMPARE(window->Pages()->tabText(1), u"Zündbrenner"_s);
    QVERIFY(!window->PageReadOnce(u"TbShtZB"_s));
    rig->Sim()->ClearRadi2Items();
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtHB"_s));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(u"TbShtHB"_s) && !window->PageBusy(u"TbShtHB"_s), JobWaitMs);
    QVERIFY(!rig->Sim()->Radi2Items().isEmpty());
    TLangTexts::Instance().SetLanguage(LangEnglish);
  }

};

QTEST_MAIN(TestVtkfw12Pages)
#include "tst_vtkfw12pages.moc"
