// The VTK 370 window against a failing device over the pseudo-terminal: a
// device that changed its identity before a write or while the process page
// polls, a line that goes silent or refuses in the middle of a job, a
// damaged first PIN record.

#include <QPointer>

#include "core/widgets/led.h"
#include "core/widgets/leddigit.h"
#include "core/widgets/ledgroup.h"

#include "devices/eeprom/core/processpoller.h"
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
    QTRY_COMPARE_WITH_TIMEOUT(window->Form().Control(u"LEDEiner"_s)->Text, u"1"_s, JobWaitMs);
    QCOMPARE(window->Form().Control(u"LEDZehner"_s)->Text, u"P"_s);
    QCOMPARE(window->findChild<LedDigit*>(u"LEDZehnerDigit0"_s)->Text(), u"P"_s);
    QCOMPARE(window->findChild<LedDigit*>(u"LEDEinerDigit0"_s)->Text(), u"1"_s);
    QCOMPARE(window->Form().Control(u"LEDZehnerDot"_s)->Text, QString());
    // the process bits in their groups, the fault output red
    auto* inputs = window->findChild<LedGroup*>(u"LEDGrpInputs1"_s);
    auto* outputs = window->findChild<LedGroup*>(u"LEDGrpOutputs"_s);
    QVERIFY(inputs && outputs);
    QCOMPARE(outputs->Count(), 10);
    QCOMPARE(inputs->Mask(), 0x06u);  // safety interlock and controlled air flow
    QCOMPARE(outputs->LedAt(8)->Colour(), QColor(Qt::red));
    QCOMPARE(outputs->Caption(8), u"Fault signal"_s);
    QCOMPARE(window->Form().Control(u"cbBxStatus"_s)->Index, 15);  // purge without start-up signal: "C1: Ventilieren"
    rig->Prompts.ExpectMessage(u"Different Device!"_s);
    QVERIFY(rig->Sim()->InjectFault(u"otherident"_s));
    QTRY_VERIFY_WITH_TIMEOUT(Closed(window), JobWaitMs);
    QVERIFY(rig->Prompts.AllAnswered());
  }

  // The identity is proven on every tenth answer of the process poll; the
  // answers are counted anew once the process page was left, so the first
  // proof after coming back is the tenth answer after it.
  void identityProofCountsAnewAfterLeaving() {
    TProcessPoller::PeriodMs = 10;
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window && window->Poller());
    const Simulator& sim = *rig->Sim();
    // The identity proofs on the wire at each answer, after the window handled it.
    QList<int> proofs;
    connect(window->Poller(), &TProcessPoller::Refreshed, this,
            [&] { proofs << int(Wire(sim).count(u"C239"_s)); });
    QTRY_VERIFY_WITH_TIMEOUT(proofs.size() >= 4, JobWaitMs);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Vtk370::StatisticsPage));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(Vtk370::StatisticsPage) &&
                                 !window->PageBusy(Vtk370::StatisticsPage), JobWaitMs);
    const int before = int(Wire(sim).count(u"C239"_s));
    proofs.clear();
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtBurner"_s));
    QTRY_VERIFY_WITH_TIMEOUT(proofs.size() >= 10, JobWaitMs);
    QCOMPARE(proofs.mid(0, 9), QList<int>(9, before));
    QCOMPARE(proofs.at(9), before + 1);
    QVERIFY(rig->Prompts.Shown().isEmpty());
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

  // The device's PIN record damaged: the copy stands in for the first; with
  // both damaged the write goes no further than the message.
  void pinRecordDamaged_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("written");
    QTest::newRow("first copy") << u"badpincopy"_s << true;
    QTest::newRow("both copies") << u"badpincopy=both"_s << false;
  }
  void pinRecordDamaged() {
    QFETCH(QString, fault);
    QFETCH(bool, written);
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::BurnerPage);
    QVERIFY(window);
    QVERIFY(rig->Sim()->InjectFault(fault));
    rig->Sim()->ClearRadi2Items();
    window->Form().SetText(u"EGrpP11/0"_s, u"20"_s);
    if (written)
      rig->Prompts.ExpectInput(u"PIN"_s, u"1234"_s);
    else
      rig->Prompts.ExpectMessage(u"Password CRC in VTK invalid!"_s);
    QCOMPARE(window->WritePage(Vtk370::BurnerPage), written ? TWriteStart::Started : TWriteStart::Refused);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(Vtk370::BurnerPage), JobWaitMs);
    QVERIFY(rig->Prompts.AllAnswered());
    const int p11 = rig->Eeprom()->EepromAddress(u"EEA_CONST_ANF"_s) + P11Offset;
    QTRY_COMPARE_WITH_TIMEOUT(rig->Memory().Read('R', p11), written ? 20 : 10, JobWaitMs);
    if (!written) QVERIFY(Writes(*rig->Sim()).isEmpty());
  }

  // The RAM copy of the block sound in itself but not the block: the calibration writes nothing.
  void calibrationAgainstRamMismatch() {
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::BurnerPage);
    QVERIFY(window);
    QVERIFY(rig->Sim()->InjectFault(u"rammismatch"_s));
    rig->Sim()->ClearRadi2Items();
    rig->Prompts.ExpectMessage(u"For calibration"_s).ExpectMessage(u"ERROR: RAM-Data <> EE-Data!"_s);
    QTest::mouseClick(window->findChild<QPushButton*>(u"BtnCalib"_s), Qt::LeftButton);
    QVERIFY(rig->Prompts.AllAnswered());
    QVERIFY(Writes(*rig->Sim()).isEmpty());
  }

  // The device reports the block checksum fault 30 (F_Code 60): the variant
  // byte counts only when an EEPROM copy of the block holds it; else no
  // suffixes, and the first read of a parameter page closes the window.
  void variantUnderChecksumFault_data() {
    QTest::addColumn<QList<int>>("changed");  // copies whose variant byte differs (0 first, 1 second)
    QTest::addColumn<bool>("trusted");
    QTest::newRow("first copy holds it") << QList<int>{} << true;
    QTest::newRow("second copy holds it") << QList<int>{0} << true;
    QTest::newRow("neither") << QList<int>{0, 1} << false;
  }
  void variantUnderChecksumFault() {
    QFETCH(QList<int>, changed);
    QFETCH(bool, trusted);
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    const QString scanned = DeviceTable().Entry(1)->Name;
    SimEepromDevice& dev = *rig->Eeprom();
    constexpr int VariantOffset = 22;  // VAR_VTK in the block
    const int copies[] = {dev.EepromAddress(u"EEA_CONST_ANF"_s), dev.EepromAddress(u"EEA_CONST_ANF2"_s)};
    for (const int copy : changed) rig->Memory().SetByte(SimRadi2Memory::Eeprom, copies[copy] + VariantOffset, 0x01);
    constexpr int FCode = 0x50, BlockFault = 60;
    rig->Memory().SetByte(SimRadi2Memory::Ram, FCode, BlockFault);
    QPointer<TEepromWindow> window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QCOMPARE(window->Caption(), trusted ? scanned + u" TC Pb FM/CSA"_s : scanned);
    QVERIFY(rig->Prompts.Shown().isEmpty());
    if (trusted) return;
    rig->Prompts.ExpectMessage(u"Different configuration!"_s);
    QVERIFY(!window->ReadPage(Vtk370::BurnerPage));
    QTRY_VERIFY_WITH_TIMEOUT(Closed(window), JobWaitMs);
    QVERIFY(rig->Prompts.AllAnswered());
  }

  // A block whose checksum byte is wrong: "CRC-Error!", the values shown all the same.
  void badBlockRead() {
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::BurnerPage);
    QVERIFY(window);
    QVERIFY(rig->Sim()->InjectFault(u"badblock=EEA_CONST_ANF"_s));
    window->Form().SetText(u"EGrpP11/0"_s, u"99"_s);
    rig->Prompts.ExpectMessage(u"CRC-Error!"_s);
    QVERIFY(window->ReadPage(Vtk370::BurnerPage));
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(Vtk370::BurnerPage), JobWaitMs);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(TextOf(*window, u"EGrpP11/0"_s), u"10"_s);
  }

  // The port vanishes as the write starts: the failure text, the page free,
  // not one byte taken and no store order.
  void disconnectDuringWrite() {
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::BurnerPage);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    window->Form().SetText(u"EGrpP11/0"_s, u"20"_s);
    rig->Prompts.ExpectInput(u"PIN"_s, u"1234"_s).ExpectMessage(u"Error during data transfer!"_s);
    // The PIN record's reads went through before the write started; the port goes at its first item.
    QCOMPARE(window->WritePage(Vtk370::BurnerPage), TWriteStart::Started);
    QVERIFY(sim.InjectFault(u"disconnect=200"_s));
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && !window->PageBusy(Vtk370::BurnerPage), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(sim.IsConnected(), JobWaitMs);
    const int p11 = rig->Eeprom()->EepromAddress(u"EEA_CONST_ANF"_s) + P11Offset;
    QCOMPARE(rig->Memory().Read('R', p11), 10);
    QVERIFY(!Wire(sim).contains(u"S90=1"_s));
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
