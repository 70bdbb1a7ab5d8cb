// TfrmVTK against a failing device: each block write with another identity,
// silent and refused items, a lost port or stale checksums; a read that gets
// no answer or a block with a wrong checksum; a calibration read without an
// answer. The window's message, the page free again, nothing half-written.

#include "tests/devices/eeprom/vtkrig.h"

using namespace vtktest;

// Puts a simulated device into a failing state and checks what the window makes of it. Each test
// starts its own rig and opens and reads a page while the device still answers; the fault or the
// bad values come only then, so the failure falls on the operation under test. Expected messages
// are queued before the click or read that causes them, and the test waits until they have been
// answered. The write and calibration tests also compare the EEPROM bytes with a copy taken
// beforehand, which tells a refused write from a finished one.
class TestVtkFaults : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestCase(); }
  // Qt Test calls init before each data row, so every row starts from this set-up.
  void init() { SetUpTest(); }

  void writeFaults_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    // Whether the 512 compared bytes differ afterwards. This is separate from the message:
    // stalecrc reports an unconfirmed write although the bytes have changed.
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("online");  // the port stays: the page usable again
    const QString failed = u"Error during data transfer!"_s;
    for (const QString& page : {u"TbShtService"_s, u"TbShtFailSafe"_s}) {
      const QByteArray p = page.toLatin1();
      QTest::addRow("%s otherident", p.data()) << page << u"otherident"_s
                                               << QStringList{u"Different device! Scan,please"_s} << false << true;
      QTest::addRow("%s silent write items", p.data()) << page << u"silence:100000@57"_s << QStringList{failed}
                                                       << false << true;
      QTest::addRow("%s refused identity", p.data()) << page << u"refuse:100000@43"_s << QStringList{failed} << false
                                                     << true;
      QTest::addRow("%s disconnect at the identity", p.data()) << page << u"disconnect@43"_s << QStringList{failed}
                                                               << false << false;
      QTest::addRow("%s stalecrc twice", p.data()) << page << u"stalecrc:2"_s
                                                   << QStringList{u"Write not confirmed!"_s} << true << true;
    }
  }
  void writeFaults() {
    QFETCH(QString, page);
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QFETCH(bool, written);
    QFETCH(bool, online);
    auto rig = StartedRig(u"vtk460-fw11"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    SimEepromDevice& dev = *rig->Eeprom();
    const QByteArray before = rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512);
    for (const QString& m : messages) rig->Prompts.ExpectMessage(m);
    QVERIFY(rig->Sim()->InjectFault(fault));
    const bool service = page == u"TbShtService"_s;
    window->findChild<RadioGroup*>(service ? u"RGrpP12"_s : u"RGrpSZAZB"_s)->SetItemIndex(0);
    QTest::mouseClick(window->findChild<QPushButton*>(service ? u"BtnServiceWrite"_s : u"BtnFSWrite"_s),
                      Qt::LeftButton);
    // Both conditions are needed: right after the click the page may not be busy yet, but the
    // expected message is still open; once that is answered, the job may still hold the page.
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(page), JobWaitMs);
    rig->Sim()->ClearFaults();
    // The memory is compared only once the line is quiet, so that no late item can change it after
    // the comparison.
    QTRY_VERIFY_WITH_TIMEOUT(rig->Sim()->Radi2LineQuiet(), JobWaitMs);
    QCOMPARE(rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512) != before, written);
    // Checked in every row, stalecrc included: whatever was written, both blocks must end with a
    // stored checksum that fits their bytes.
    for (int b = 0; b < 2; ++b) QCOMPARE(dev.StoredChecksum(b), dev.ComputedChecksum(b));
    window->ApplyLevel();
    QCOMPARE(window->Level() == TEepromWindow::LevelOnline, online);
    QCOMPARE(window->findChild<QPushButton*>(service ? u"BtnServiceWrite"_s : u"BtnFSWrite"_s)->isEnabled(), online);
  }

  // A read without answers, and a block whose checksum does not fit: the message, the page usable.
  void readFaults_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("silence") << u"silence:100000@52"_s << u"Error during data transfer!"_s;
    QTest::newRow("badblock") << u"badblock=EEA_CONST_ANF"_s << u"CRC-Error!"_s;
  }
  void readFaults() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    auto rig = StartedRig(u"vtk460-fw11"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, u"TbShtFailSafe"_s);
    QVERIFY(window);
    QVERIFY(rig->Sim()->InjectFault(fault));
    rig->Prompts.ExpectMessage(message);
    // True is expected although this read is going to fail: the result does not tell the outcome,
    // which arrives later as the message.
    QVERIFY(window->ReadPage(u"TbShtFailSafe"_s));
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(u"TbShtFailSafe"_s), JobWaitMs);
    QVERIFY(window->findChild<QPushButton*>(u"BtnFSRead"_s)->isEnabled());
  }

  // A measured value outside its row's range ends the write with the range warning: nothing written.
  void calibrationOutOfRange_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("test");
    // Just one value is out of range in each row: here 70 is above 60 while 20 is not below 10; in
    // the next, 5 is below 10 while 50 is not above 60.
    QTest::newRow("Z_Ion above 60") << 70 << 20;
    QTest::newRow("Ion_Tst_0 below 10") << 50 << 5;
  }
  void calibrationOutOfRange() {
    QFETCH(int, offset);
    QFETCH(int, test);
    auto rig = StartedRig(u"vtk460-fw11"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, u"TbShtFailSafe"_s);
    QVERIFY(window);
    QVERIFY(rig->Memory().SetSymbol(u"Z_Ion"_s, QByteArray(1, char(offset))));
    QVERIFY(rig->Memory().SetSymbol(u"Ion_Tst_0"_s, QByteArray(1, char(test))));
    // Taken after both symbols are set, so the test's own changes do not count as a write.
    const QByteArray before = rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512);
    // Drops the items from opening and reading the page, so that the check at the end sees the
    // calibration alone.
    rig->Sim()->ClearRadi2Items();
    rig->Prompts.ExpectMessage(u"For calibration disconnect Io-input!"_s);
    rig->Prompts.ExpectMessage(u"Value out of limits!"_s);
    QTest::mouseClick(window->findChild<QPushButton*>(u"btnCalib"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(u"TbShtFailSafe"_s), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Sim()->Radi2LineQuiet(), JobWaitMs);
    QCOMPARE(rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512), before);
    // Equal bytes alone would not reveal a write that puts back the same values, so no item on the
    // wire may start with W either.
    for (const QString& item : Wire(*rig->Sim())) QVERIFY2(!item.startsWith(u'W'), qPrintable(item));
  }

  // A calibration whose read gets no answer writes nothing.
  void calibrationWithoutAnswer() {
    TSyncReader::Retries = 0;
    auto rig = StartedRig(u"vtk460-fw11"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, u"TbShtFailSafe"_s);
    QVERIFY(window);
    const QByteArray before = rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512);
    rig->Sim()->ClearRadi2Items();
    QVERIFY(rig->Sim()->InjectFault(u"silence:100000@44"_s));
    rig->Prompts.ExpectMessage(u"For calibration disconnect Io-input!"_s);
    rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    QTest::mouseClick(window->findChild<QPushButton*>(u"btnCalib"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered(), JobWaitMs);
    rig->Sim()->ClearFaults();
    QCOMPARE(rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512), before);
    for (const QString& item : Wire(*rig->Sim())) QVERIFY2(!item.startsWith(u'W'), qPrintable(item));
    // Checked without waiting, so the page has to be free already at this point.
    QVERIFY(!window->PageBusy(u"TbShtFailSafe"_s));
  }
};

QTEST_MAIN(TestVtkFaults)
#include "tst_vtkfaults.moc"
