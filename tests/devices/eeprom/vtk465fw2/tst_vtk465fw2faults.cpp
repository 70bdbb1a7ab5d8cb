// TfrmVTK465_FW2 against a failing device and bad entries: the copy write of
// the air-valve page (another identity, stale RAM checksums, a port lost in
// the copy read), a P37 the byte cannot hold, a write with nothing to write,
// a bad block.

#include "tests/devices/eeprom/vtk465fw2/vtk465fw2rig.h"

using namespace vtk465fw2test;

class TestVtk465fw2Faults : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestCase(); }

  // The copy write against a failing device: the window's message, the page
  // free again, and no byte of the blocks half-written.
  void copyWriteFaults_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("online");
    QTest::newRow("otherident") << u"otherident"_s << QStringList{u"Different device! Scan,please"_s} << false << true;
    QTest::newRow("silent write items") << u"silence:100000@57"_s << QStringList{u"Error during data transfer!"_s}
                                        << false << true;
    QTest::newRow("refused identity") << u"refuse:100000@43"_s << QStringList{u"Error during data transfer!"_s}
                                      << false << true;
    QTest::newRow("silent copy read") << u"silence:100000"_s << QStringList{u"Error during data transfer!"_s}
                                      << false << true;
    QTest::newRow("stalecrc") << u"stalecrc:2"_s << QStringList{u"Write not confirmed!"_s} << true << true;
    QTest::newRow("disconnect in the copy read") << u"disconnect@10"_s
                                                  << QStringList{u"Error during data transfer!"_s} << false << false;
  }
  void copyWriteFaults() {
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QFETCH(bool, written);
    QFETCH(bool, online);
    auto rig = StartedRig(u"vtk465-fw03"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, AirValvePage);
    QVERIFY(window);
    SimEepromDevice& dev = *rig->Eeprom();
    const QByteArray before = rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512);
    for (const QString& m : messages) rig->Prompts.ExpectMessage(m);
    QVERIFY(rig->Sim()->InjectFault(fault));
    window->findChild<QLineEdit*>(u"EdtP37Help"_s)->setText(u"20"_s);
    QTest::mouseClick(window->findChild<QPushButton*>(u"btnServiceCopy"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(AirValvePage), JobWaitMs);
    rig->Sim()->ClearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(rig->Sim()->Radi2LineQuiet(), JobWaitMs);
    QCOMPARE(rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512) != before, written);
    for (int b = 0; b < 2; ++b) QCOMPARE(dev.StoredChecksum(b), dev.ComputedChecksum(b));
    window->ApplyLevel();
    QCOMPARE(window->Level() == TEepromWindow::LevelOnline, online);
    QCOMPARE(window->findChild<QPushButton*>(u"btnServiceCopy"_s)->isEnabled(), online);
  }

  // A P37 the byte cannot hold: the range warning, the focus on the entry,
  // nothing sent.
  void p37Refused_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("255") << u"255"_s;
    QTest::newRow("abc") << u"abc"_s;
  }
  void p37Refused() {
    QFETCH(QString, text);
    auto rig = StartedRig(u"vtk465-fw03"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, AirValvePage);
    QVERIFY(window);
    window->activateWindow();
    auto* p37 = window->findChild<QLineEdit*>(u"EdtP37Help"_s);
    p37->setText(text);
    window->findChild<QPushButton*>(u"btnServiceCopy"_s)->setFocus();
    rig->Sim()->ClearRadi2Items();
    rig->Prompts.ExpectMessage(u"0.0 ... 9.9;10 ... 250 Value out of limits!"_s);
    QCOMPARE(window->WritePage(AirValvePage), TWriteStart::Refused);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(QApplication::focusWidget() == p37 || p37->hasFocus() || window->focusWidget() == p37, true);
    QTest::qWait(50);
    QVERIFY(Wire(*rig->Sim()).isEmpty());
  }

  // An air-valve write that changes nothing says so and reads the page again;
  // a burner write that changes nothing only says so.
  void nothingChanged_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("reread");
    QTest::newRow("air valve") << AirValvePage << true;
    QTest::newRow("burner") << BurnerPage << false;
  }
  void nothingChanged() {
    QFETCH(QString, page);
    QFETCH(bool, reread);
    auto rig = StartedRig(u"vtk465-fw03"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    // the device's P09 as the burner write forces it (P06 on: the air-flow supervision)
    rig->Sim()->ClearRadi2Items();
    rig->Prompts.ExpectMessage(u"No data changed."_s);
    QCOMPARE(window->WritePage(page), TWriteStart::Started);  // the copy re-read runs first
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(page), JobWaitMs);
    const int crc = rig->Eeprom()->EepromAddress(u"EEAEPVCRC"_s);
    if (reread)
      QTRY_VERIFY_WITH_TIMEOUT(Wire(*rig->Sim()).count(u"R0"_s) == 2 && !window->PageBusy(page), JobWaitMs);
    QTest::qWait(50);
    const QStringList wire = Wire(*rig->Sim());
    for (const QString& item : wire) QVERIFY2(!item.startsWith(u'W'), qPrintable(item));
    // the copy read, and for the air valve the page's read
    QCOMPARE(wire.count(u"R0"_s), reread ? 2 : 1);
    if (reread) QCOMPARE(wire.last(), u"R%1"_s.arg(crc));
  }

  // A block whose checksum does not fit: "CRC-Error!" after the read, the page usable.
  void badBlockRead() {
    auto rig = StartedRig(u"vtk465-fw03"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, BurnerPage);
    QVERIFY(window);
    QVERIFY(rig->Sim()->InjectFault(u"badblock=EEAEPVANF"_s));
    rig->Prompts.ExpectMessage(u"CRC-Error!"_s);
    QVERIFY(window->ReadPage(BurnerPage));
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(BurnerPage), JobWaitMs);
    QVERIFY(window->findChild<QPushButton*>(u"BtnFSRead"_s)->isEnabled());
  }
};

QTEST_MAIN(TestVtk465fw2Faults)
#include "tst_vtk465fw2faults.moc"
