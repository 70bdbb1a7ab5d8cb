// TfrmVTK465 against a failing device: each block write whose copy read gets
// no answer, with another identity, silent and refused items, a lost port or
// stale checksums; a read that gets no answer or a block with a wrong
// checksum; a calibration read without an answer. The window's message, the
// page free again, nothing half-written.

#include "tests/devices/eeprom/vtk465/vtk465rig.h"

using namespace vtk465test;

class TestVtk465Faults : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestCase(); }
  void init() { SetUpTest(); }

  void writeFaults_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("online");  // the port stays: the page usable again
    const QString failed = u"Error during data transfer!"_s;
    for (const QString& page : {Service, Failsafe}) {
      const QByteArray p = page.toLatin1();
      // the device's bytes never came: nothing is written (no byte guessed as 0xFF)
      QTest::addRow("%s silent copy read", p.data()) << page << u"silence:100000@52"_s << QStringList{failed} << false
                                                     << true;
      QTest::addRow("%s lost copy read byte", p.data()) << page << u"lostbyte:100000@52"_s << QStringList{failed}
                                                        << false << true;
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
    auto rig = StartedRig(Plain);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    SimEepromDevice& dev = *rig->Eeprom();
    const QByteArray before = rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512);
    for (const QString& m : messages) rig->Prompts.ExpectMessage(m);
    QVERIFY(rig->Sim()->InjectFault(fault));
    const bool service = page == Service;
    Radio(*window, service ? u"RGrpOptRestart"_s : u"RGrpSZAZB"_s)->SetItemIndex(0);
    Click(*window, service ? u"BtnServiceWrite"_s : u"BtnFSWrite"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(page), JobWaitMs);
    rig->Sim()->ClearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(rig->Sim()->Radi2LineQuiet(), JobWaitMs);
    QCOMPARE(rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512) != before, written);
    for (int b = 0; b < 2; ++b) QCOMPARE(dev.StoredChecksum(b), dev.ComputedChecksum(b));
    window->ApplyLevel();
    QCOMPARE(window->Level() == TEepromWindow::LevelOnline, online);
    QCOMPARE(window->findChild<QPushButton*>(service ? u"BtnServiceWrite"_s : u"BtnFSWrite"_s)->isEnabled(), online);
  }

  // A read without answers, and a block whose checksum does not fit: the message, the page usable.
  void readFaults_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("fixed, silence") << Failsafe << u"silence:100000@52"_s << u"Error during data transfer!"_s;
    QTest::newRow("fixed, badblock") << Failsafe << u"badblock=EEA_CONST_ANF"_s << u"CRC-Error!"_s;
    QTest::newRow("adjustable, badblock") << Service << u"badblock=EEAEPVANF"_s << u"CRC-Error!"_s;
    QTest::newRow("statistics, silence") << Statistics << u"silence:100000@52"_s << u"Error during data transfer!"_s;
  }
  void readFaults() {
    QFETCH(QString, page);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    auto rig = StartedRig(Plain);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    QVERIFY(rig->Sim()->InjectFault(fault));
    rig->Prompts.ExpectMessage(message);
    QVERIFY(window->ReadPage(page));
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(page), JobWaitMs);
    rig->Sim()->ClearFaults();
    const QString read = page == Service ? u"BtnServiceRead"_s : page == Failsafe ? u"BtnFSRead"_s : u"BtnStatisticRead"_s;
    QVERIFY(window->findChild<QPushButton*>(read)->isEnabled());
  }

  // A calibration whose read gets no answer ends with the transfer error and writes nothing.
  void calibrationWithoutAnswer() {
    auto rig = StartedRig(Plain);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Failsafe);
    QVERIFY(window);
    const QByteArray before = rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512);
    rig->Sim()->ClearRadi2Items();
    QVERIFY(rig->Sim()->InjectFault(u"silence:100000@44"_s));
    rig->Prompts.ExpectMessage(u"For calibration disconnect Io-input!"_s);
    rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    Click(*window, u"btnCalib"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered(), JobWaitMs);
    rig->Sim()->ClearFaults();
    QCOMPARE(rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512), before);
    for (const QString& item : Wire(*rig->Sim())) QVERIFY2(!item.startsWith(u'W'), qPrintable(item));
    QVERIFY(!window->PageBusy(Failsafe));
    QCOMPARE(Text(*window, u"EGrpFS/3"_s), u"50"_s);  // no 255 shown
  }

  // A statistics clear whose identity does not fit: the counters stay in the device.
  void statisticsClearOtherIdent() {
    auto rig = StartedRig(Plain);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Statistics);
    QVERIFY(window);
    const QByteArray before = rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512);
    QVERIFY(rig->Sim()->InjectFault(u"otherident"_s));
    rig->Prompts.ExpectMessage(u"Reset statistics?"_s, PbYes).ExpectMessage(u"Different device! Scan,please"_s);
    Click(*window, u"BtnStatisticClear"_s);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(Statistics), JobWaitMs);
    rig->Sim()->ClearFaults();
    QCOMPARE(rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512), before);
  }
};

QTEST_MAIN(TestVtk465Faults)
#include "tst_vtk465faults.moc"
