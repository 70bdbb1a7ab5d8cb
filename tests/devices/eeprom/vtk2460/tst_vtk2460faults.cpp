// TfrmVTK2460 against a failing device: the fail-safe write with another
// identity, silent and refused items, a lost port or stale checksums; a read
// without answers or with a wrong checksum; the statistics clear of another
// device; a calibration read without an answer. The window's message, the
// page free again, nothing half-written.

#include "tests/devices/eeprom/vtk2460/vtk2460rig.h"

using namespace vtk2460test;

class TestVtk2460Faults : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestCase(); }
  void init() { SetUpTest(); }

  void writeFaults_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("online");  // the port stays: the page usable again
    const QString failed = u"Error during data transfer!"_s;
    QTest::newRow("otherident") << u"otherident"_s << u"Different device! Scan,please"_s << false << true;
    QTest::newRow("silent write items") << u"silence:100000@57"_s << failed << false << true;
    QTest::newRow("refused identity") << u"refuse:100000@43"_s << failed << false << true;
    QTest::newRow("disconnect at the identity") << u"disconnect@43"_s << failed << false << false;
    QTest::newRow("stalecrc twice") << u"stalecrc:2"_s << u"Write not confirmed!"_s << true << true;
  }
  void writeFaults() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(bool, written);
    QFETCH(bool, online);
    auto rig = StartedRig(u"vtk2460"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Failsafe);
    QVERIFY(window);
    SimEepromDevice& dev = *rig->Eeprom();
    const QByteArray before = Eeprom(*rig);
    rig->Prompts.ExpectMessage(message);
    QVERIFY(rig->Sim()->InjectFault(fault));
    window->findChild<RadioGroup*>(u"RGrpSZAZB"_s)->SetItemIndex(0);
    Click(*window, u"BtnFSWrite"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(Failsafe), JobWaitMs);
    rig->Sim()->ClearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(rig->Sim()->Radi2LineQuiet(), JobWaitMs);
    QCOMPARE(Eeprom(*rig) != before, written);
    QCOMPARE(dev.StoredChecksum(0), dev.ComputedChecksum(0));
    window->ApplyLevel();
    QCOMPARE(window->Level() == TEepromWindow::LevelOnline, online);
    QCOMPARE(window->findChild<QPushButton*>(u"BtnFSWrite"_s)->isEnabled(), online);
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
    auto rig = StartedRig(u"vtk2460"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Failsafe);
    QVERIFY(window);
    QVERIFY(rig->Sim()->InjectFault(fault));
    rig->Prompts.ExpectMessage(message);
    Click(*window, u"BtnFSRead"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(Failsafe), JobWaitMs);
    QVERIFY(window->findChild<QPushButton*>(u"BtnFSRead"_s)->isEnabled());
  }

  // The statistics clear of another device (its identity items answer
  // another ident) or over a silent line: the message, no counter cleared.
  void clearFaults_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("otherident") << u"otherident"_s << u"Different device! Scan,please"_s;
    QTest::newRow("silent identity") << u"silence:100000@43"_s << u"Error during data transfer!"_s;
  }
  void clearFaults() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    auto rig = StartedRig(u"vtk2460"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Statistics);
    QVERIFY(window);
    const QByteArray before = Eeprom(*rig);
    QVERIFY(rig->Sim()->InjectFault(fault));
    rig->Prompts.ExpectMessage(u"Reset statistics?"_s, PbYes).ExpectMessage(message);
    Click(*window, u"BtnStatisticClear"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(Statistics), JobWaitMs);
    rig->Sim()->ClearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(rig->Sim()->Radi2LineQuiet(), JobWaitMs);
    QCOMPARE(Eeprom(*rig), before);
  }

  // A calibration whose read gets no answer writes nothing.
  void calibrationWithoutAnswer() {
    TSyncReader::Retries = 0;
    auto rig = StartedRig(u"vtk2460"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Failsafe);
    QVERIFY(window);
    const QByteArray before = Eeprom(*rig);
    rig->Sim()->ClearRadi2Items();
    QVERIFY(rig->Sim()->InjectFault(u"silence:100000@44"_s));
    rig->Prompts.ExpectMessage(u"For calibration disconnect Io-input!"_s);
    rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    Click(*window, u"btnCalib"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered(), JobWaitMs);
    rig->Sim()->ClearFaults();
    QCOMPARE(Eeprom(*rig), before);
    for (const QString& item : Wire(*rig->Sim())) QVERIFY2(!item.startsWith(u'W'), qPrintable(item));
    QVERIFY(!window->PageBusy(Failsafe));
  }

  // A write of a page whose read failed: the option bits nobody saw are not
  // cleared in the device; the write refuses at the first unchosen row.
  void writeOfUnreadPage() {
    auto rig = StartedRig(u"vtk2460"_s);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    QVERIFY(rig->Sim()->InjectFault(u"silence:100000@52"_s));
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Failsafe));
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(Failsafe), JobWaitMs);
    rig->Sim()->ClearFaults();
    const QByteArray before = Eeprom(*rig);
    Click(*window, u"BtnFSWrite"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(Failsafe), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Sim()->Radi2LineQuiet(), JobWaitMs);
    QCOMPARE(Eeprom(*rig), before);
    for (const QString& item : Wire(*rig->Sim())) QVERIFY2(!item.startsWith(u'W'), qPrintable(item));
  }
};

QTEST_MAIN(TestVtk2460Faults)
#include "tst_vtk2460faults.moc"
