// TfrmVTK300 when something is wrong: another device or another oil setting
// at write time, rows the device would refuse, a line that goes silent,
// refuses or vanishes in the middle of a job, a block with a bad checksum.
// Nothing is written then, and the user is told why.

#include "core/func.h"
#include "tests/devices/eeprom/vtk300/vtk300rig.h"

using namespace vtk300test;

namespace {

const QString Page = Vtk300::FailSafePage;

}  // namespace

class TestVtk300Faults : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpTestCase(); }
  void init() { SetUpTest(); }

  // Another device answers: the write and the statistics clear are refused after the identity items.
  void otherDeviceRefused_data() {
    QTest::addColumn<QString>("page");
    QTest::newRow("write") << Page;
    QTest::newRow("statistics clear") << Vtk300::StatisticsPage;
  }
  void otherDeviceRefused() {
    QFETCH(QString, page);
    auto rig = StartedRig(u"vtk300-fw04"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    const QByteArray before = rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512);
    QVERIFY(rig->Sim()->InjectFault(u"otherident"_s));
    rig->Sim()->ClearRadi2Items();
    if (page == Page) window->Form().SetText(u"EGrpFs/0"_s, u"40"_s);
    rig->Prompts.ExpectMessage(u"Different device! Scan,please"_s);
    QCOMPARE(window->WritePage(page), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(page) && rig->Prompts.AllAnswered(), JobWaitMs);
    QCOMPARE(Writes(*rig->Sim()), QStringList());
    QCOMPARE(rig->Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512), before);
    QCOMPARE(rig->Eeprom()->ClosingItems(), 0);
  }

  // The device's oil setting is not the window's: nothing is written.
  void otherOilSettingRefused() {
    auto rig = StartedRig(u"vtk300-oil-fw04"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Page);
    QVERIFY(window);
    QCOMPARE(window->Caption(), u"VTK 300 Oil -Fw4"_s);
    const int first = rig->Eeprom()->EepromAddress(u"EEA_CONST_ANF"_s);
    rig->Memory().SetByte(SimRadi2Memory::Eeprom, first, 0x10);  // the oil bit cleared
    rig->Sim()->ClearRadi2Items();
    window->Form().SetText(u"EGrpFs/0"_s, u"40"_s);
    rig->Prompts.ExpectMessage(u"Different device! Scan,please"_s);
    QCOMPARE(window->WritePage(Page), TWriteStart::Refused);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(Writes(*rig->Sim()), QStringList());
    QCOMPARE(rig->Memory().Read('R', first + 2), 30);
  }

  // Rows the device would refuse take the focus; nothing goes out.
  void rowRulesStopTheWrite_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("focused");
    QTest::newRow("STW equal to STB") << u"vtk300-fw04"_s << u"EGrpFs/7"_s << u"100"_s << u"EGrpFs/6"_s;
    QTest::newRow("STW above STB") << u"vtk300-fw04"_s << u"EGrpFs/6"_s << u"80"_s << u"EGrpFs/6"_s;
    QTest::newRow("switch-off below extraneous light")
        << u"vtk300-oil-fw04"_s << u"EGrpFs/8"_s << u"19"_s << u"EGrpFs/8"_s;
    QTest::newRow("out of range") << u"vtk300-fw04"_s << u"EGrpFs/9"_s << u"2"_s << u"EGrpFs/9"_s;
    QTest::newRow("safety time between 0 and 1") << u"vtk300-fw04"_s << u"EGrpFs/9"_s << u"0.5"_s << u"EGrpFs/9"_s;
  }
  void rowRulesStopTheWrite() {
    QFETCH(QString, profile);
    QFETCH(QString, row);
    QFETCH(QString, value);
    QFETCH(QString, focused);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Page);
    QVERIFY(window);
    rig->Sim()->ClearRadi2Items();
    window->Form().SetText(row, value);
    window->Binder().ShowAll();
    if (value == u"2"_s) rig->Prompts.ExpectMessage(u"Value out of limits!"_s);
    QVERIFY(window->WritePage(Page) != TWriteStart::Started);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(window->window()->focusWidget(), window->Binder().Widget(focused));
    QTest::qWait(50);
    QCOMPARE(Wire(*rig->Sim()), QStringList());
  }

  // The line fails in the middle of a job: the failure text, the page free again, nothing of a write taken.
  void failureMidJob_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("write");
    QTest::newRow("silence during a read") << u"silence:100000"_s << false;
    QTest::newRow("refuse during a write") << u"refuse"_s << true;
    QTest::newRow("silence during a write") << u"silence:100000"_s << true;
  }

  // The port vanishes as the write starts: the failure text, the page free, not one byte taken.
  void disconnectDuringWrite() {
    auto rig = StartedRig(u"vtk300-fw04"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Page);
    QVERIFY(window);
    const int pre = rig->Eeprom()->EepromAddress(u"EEA_CONST_ANF"_s) + 2;
    rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    window->Form().SetText(u"EGrpFs/0"_s, u"40"_s);
    QCOMPARE(window->WritePage(Page), TWriteStart::Started);
    QVERIFY(rig->Sim()->InjectFault(u"disconnect=200"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(Page) && rig->Prompts.AllAnswered(), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Sim()->IsConnected(), JobWaitMs);
    QCOMPARE(rig->Memory().Read('R', pre), 30);
    QCOMPARE(rig->Eeprom()->ClosingItems(), 0);
  }
  void failureMidJob() {
    QFETCH(QString, fault);
    QFETCH(bool, write);
    auto rig = StartedRig(u"vtk300-fw04"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Page);
    QVERIFY(window);
    const int pre = rig->Eeprom()->EepromAddress(u"EEA_CONST_ANF"_s) + 2;
    rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    if (write) {
      window->Form().SetText(u"EGrpFs/0"_s, u"40"_s);
      QCOMPARE(window->WritePage(Page), TWriteStart::Started);
    } else {
      QVERIFY(window->ReadPage(Page));
    }
    QVERIFY(rig->Sim()->InjectFault(fault));
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(Page) && rig->Prompts.AllAnswered(), JobWaitMs);
    rig->Sim()->ClearFaults();
    QCOMPARE(rig->Memory().Read('R', pre), 30);
    QCOMPARE(rig->Eeprom()->ClosingItems(), 0);
    // the page works again
    QVERIFY(window->ReadPage(Page));
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(Page), JobWaitMs);
    QCOMPARE(TextOf(*window, u"EGrpFs/0"_s), u"30"_s);
  }

  // A block whose checksum does not hold: the read says so.
  void badBlockSaysCrcError_data() {
    QTest::addColumn<QString>("block");
    QTest::newRow("fail-safe block") << u"EEA_CONST_ANF"_s;
    QTest::newRow("adjustable block") << u"EEAEPKANF"_s;
  }
  void badBlockSaysCrcError() {
    QFETCH(QString, block);
    auto rig = StartedRig(u"vtk300-fw04"_s);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    QVERIFY(rig->Sim()->InjectFault(u"badblock="_s + block));
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    rig->Prompts.ExpectMessage(u"CRC-Error!"_s);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Page));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(Page) && !window->PageBusy(Page) && rig->Prompts.AllAnswered(),
                             JobWaitMs);
  }
};

QTEST_MAIN(TestVtk300Faults)
#include "tst_vtk300faults.moc"
