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

  // A write that changed the service block only is confirmed by both RAM
  // checksums, the service block's first; the page is read again only when
  // both fit. A fail-safe checksum that does not fit sends the closing item
  // again; one that still does not fit is reported, never taken for success.
  void writeConfirmedByBothChecksums_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("checks");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("both fit") << QString() << 1 << true;
    QTest::newRow("fail-safe checksum stale once") << u"stalecrc=EEA_CONST_ANF"_s << 2 << true;
    QTest::newRow("fail-safe checksum stale twice") << u"stalecrc=EEA_CONST_ANF:2"_s << 2 << false;
  }
  void writeConfirmedByBothChecksums() {
    QFETCH(QString, fault);
    QFETCH(int, checks);
    QFETCH(bool, confirmed);
    auto rig = StartedRig(u"vtk465-fw03"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, AirValvePage);
    QVERIFY(window);
    const SimSymbolTable& table = rig->Eeprom()->Profile().Table;
    const QString service = u"D%1"_s.arg(table.PlaceOf(u"EPBVARCRC"_s)->Address);
    const QString failsafe = u"D%1"_s.arg(table.PlaceOf(u"EE_CONST_CRC"_s)->Address);
    if (!fault.isEmpty()) QVERIFY(rig->Sim()->InjectFault(fault));
    if (!confirmed) rig->Prompts.ExpectMessage(u"Write not confirmed!"_s);
    QList<bool> ended;
    connect(window->Engine(), &TEepromJobEngine::JobEnded, this, [&](int, TEepromJob job, bool ok) {
      if (job == TEepromJob::Verify || job == TEepromJob::Closing || job == TEepromJob::Write) ended << ok;
    });
    rig->Sim()->ClearRadi2Items();
    window->findChild<QLineEdit*>(u"EdtP37Help"_s)->setText(u"20"_s);
    QTest::mouseClick(window->findChild<QPushButton*>(u"btnServiceCopy"_s), Qt::LeftButton);
    // The write, its verification and the page's read again.
    QTRY_VERIFY_WITH_TIMEOUT(ended.size() == 1 && !window->PageBusy(AirValvePage) && rig->Sim()->Radi2LineQuiet(),
                             JobWaitMs);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(ended, QList<bool>{confirmed});
    const QStringList wire = Wire(*rig->Sim());
    const qsizetype closing = wire.indexOf(u"S0=0"_s);
    QVERIFY(closing > 0);
    QStringList expected;
    for (int check = 0; check < checks; ++check) expected << u"S0=0"_s << service << failsafe;
    QCOMPARE(wire.mid(closing, expected.size()), expected);
    // Then the page's read, and nothing else.
    QCOMPARE(wire.value(closing + expected.size()), u"R0"_s);
    QVERIFY(!wire.mid(closing + expected.size()).join(u' ').contains(u'S'));
    rig->Sim()->ClearFaults();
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
