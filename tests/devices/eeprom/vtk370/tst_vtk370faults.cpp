// The VTK 370 window against a failing device over the pseudo-terminal: a
// device that changed its identity before a write or while the process page
// polls, a line that goes silent or refuses in the middle of a job, a
// damaged first PIN record.

#include <QPointer>

#include "devices/eeprom/vtk370/checks.h"
#include "devices/eeprom/vtk370/vtk370.h"
#include "tests/devices/eeprom/vtk370/vtk370rig.h"

using namespace vtk370test;

namespace {

constexpr int P11Offset = 17;  // tcMinBrOff in the block

}  // namespace

class TestVtk370Faults : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpVtk370Tests(); }
  void init() { SetUpTest(); }

  // Another device before a write: the message, nothing written, the window gone.
  void otherIdentBeforeWrite() {
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    QPointer<TEepromWindow> window = OpenAndRead(*rig, Vtk370::BurnerPage);
    QVERIFY(window);
    window->Form().SetText(u"EGrpP11/0"_s, u"20"_s);
    rig->Sim()->ClearRadi2Items();
    QVERIFY(rig->Sim()->InjectFault(u"otherident"_s));
    rig->Prompts.ExpectMessage(u"Different configuration!"_s);
    QCOMPARE(window->WritePage(Vtk370::BurnerPage), TWriteStart::Refused);
    QVERIFY(Writes(*rig->Sim()).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(Closed(window), JobWaitMs);
    QVERIFY(rig->Prompts.AllAnswered());
  }

  // The line fails in the middle of a job: the failure text, the page free
  // again, nothing of a write taken.
  void failureMidJob_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("write");
    QTest::newRow("silence during a read") << u"silence:100000"_s << false;
    QTest::newRow("refuse during a write") << u"refuse"_s << true;
    QTest::newRow("silence during a write") << u"silence:100000"_s << true;
  }
  void failureMidJob() {
    QFETCH(QString, fault);
    QFETCH(bool, write);
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::BurnerPage);
    QVERIFY(window);
    const int p11 = rig->Eeprom()->EepromAddress(u"EEA_CONST_ANF"_s) + P11Offset;
    if (write) {
      window->Form().SetText(u"EGrpP11/0"_s, u"20"_s);
      // The PIN is the last question: the fault comes once it was answered.
      rig->Prompts.ExpectInput(u"PIN"_s, u"1234"_s);
      rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
      QCOMPARE(window->WritePage(Vtk370::BurnerPage), TWriteStart::Started);
    } else {
      rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
      QVERIFY(window->ReadPage(Vtk370::BurnerPage));
    }
    QVERIFY(rig->Sim()->InjectFault(fault));
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(Vtk370::BurnerPage), JobWaitMs);
    QVERIFY(rig->Prompts.AllAnswered());
    rig->Sim()->ClearFaults();
    QCOMPARE(rig->Memory().Read('R', p11), 10);
    // the page works again
    QVERIFY(window->ReadPage(Vtk370::BurnerPage));
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(Vtk370::BurnerPage), JobWaitMs);
    QCOMPARE(window->Form().Control(u"EGrpP11/0"_s)->Text, u"10"_s);
  }

  // The process poll proves the identity every tenth answer.
  void otherDeviceWhilePolling() {
    TProcessPoller::PeriodMs = 10;
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    QPointer<TEepromWindow> window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    // the status line and digits from the device's answers
    QTRY_COMPARE_WITH_TIMEOUT(window->Form().Control(u"LEDZehner"_s)->Text, u"P1"_s, JobWaitMs);
    QCOMPARE(window->Form().Control(u"cbBxStatus"_s)->Index, 15);  // purge without start-up signal: "C1: Ventilieren"
    rig->Prompts.ExpectMessage(u"Different Device!"_s);
    QVERIFY(rig->Sim()->InjectFault(u"otherident"_s));
    QTRY_VERIFY_WITH_TIMEOUT(Closed(window), JobWaitMs);
    QVERIFY(rig->Prompts.AllAnswered());
  }

  // The variant byte unanswered at creation: a transfer error, no suffixes,
  // and no page read or written as if the variant were known.
  void variantUnanswered() {
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    const QString scanned = DeviceTable().Entry(1)->Name;
    QVERIFY(rig->Sim()->InjectFault(u"silence:100000"_s));
    rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(window->Caption(), scanned);
    rig->Sim()->ClearFaults();
    QVERIFY(!window->findChild<QPushButton*>(u"BtnFSRead"_s)->isEnabled());
    QVERIFY(!window->findChild<QPushButton*>(u"BtnCalib"_s)->isEnabled());
    QVERIFY(!window->ReadPage(Vtk370::BurnerPage));
    QVERIFY(Writes(*rig->Sim()).isEmpty());
  }

  // The first PIN record damaged: its copy's PIN is the one asked for.
  void pinCopyFallback() {
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::BurnerPage);
    QVERIFY(window);
    const int password = rig->Eeprom()->EepromAddress(u"EEA_Password"_s);
    rig->Memory().SetByte(SimRadi2Memory::Eeprom, password + 2, 0x00);  // the first record's checksum broken
    rig->Memory().SetBytes(SimRadi2Memory::Eeprom, password + 3, QByteArray::fromHex("7856"));  // copy: 5678 ...
    rig->Memory().SetByte(SimRadi2Memory::Eeprom, password + 5, 0x59);  // ... sealed
    window->Form().SetText(u"EGrpP11/0"_s, u"20"_s);
    rig->Prompts.ExpectInput(u"PIN"_s, u"5678"_s);
    QCOMPARE(window->WritePage(Vtk370::BurnerPage), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(Vtk370::BurnerPage), JobWaitMs);
    QCOMPARE(rig->Memory().Read('R', rig->Eeprom()->EepromAddress(u"EEA_CONST_ANF"_s) + P11Offset), 20);
  }
};

QTEST_MAIN(TestVtk370Faults)
#include "tst_vtk370faults.moc"
