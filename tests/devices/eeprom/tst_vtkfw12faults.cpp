// TfrmVTKFW12 against a failing device: the copy write (another identity,
// silent and refused items, a lost port, stale checksums), a bad block, and
// a write with nothing to write.

#include "tests/devices/eeprom/vtkfw12rig.h"

using namespace vtkfw12test;

class TestVtkfw12Faults : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestCase(); }
  void init() { SetUpTest(); }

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

  // Writing what the device holds sends nothing.
  void nothingChanged() {
    auto rig = StartedRig(u"vtk460-fw13"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndReadBurner(*rig);
    QVERIFY(window);
    rig->Prompts.ExpectMessage(u"No data changed."_s);
    QCOMPARE(window->WritePage(u"TbShtZB"_s), TWriteStart::Started);  // the copy re-read runs first
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(u"TbShtZB"_s), JobWaitMs);
    for (const QString& item : Wire(*rig->Sim())) QVERIFY2(!item.startsWith(u'W'), qPrintable(item));
  }

};

QTEST_MAIN(TestVtkfw12Faults)
#include "tst_vtkfw12faults.moc"
