// The flame-unit windows when things go wrong, end to end on the simulated
// devices: failed and refused reads, the lost line, another device, a bad
// second block, a refused row, and a calibration whose read fails.

#include <QFileInfo>
#include <QTest>

#include "bus/busprot.h"
#include "devices/eeprom/core/processpoller.h"
#include "tests/devices/eeprom/flameunitrig.h"

using namespace flametest;

class TestFlameUnitFaults : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpFlameUnitTests(); }
  void init() { TProcessPoller::PeriodMs = 500; }

  // A silent Z_Ion read: the failure text, the rows unchanged, no 'W'.
  void calibrationReadFails() {
    TFlameRig r = Open(false);
    QVERIFY(r.Window);
    QVERIFY(Quiet(r.Sim()));
    const QString before = Row(r.Window, "EGrpFlParas", 1)->text();
    QVERIFY(r.Sim().InjectFault(u"silence:100000"_s));
    r.Rig->Prompts.ExpectMessage(Calibrate);
    r.Rig->Prompts.ExpectMessage(Failure);
    r.Core().ClickButton(u"BtnCalib"_s);
    QVERIFY(r.Rig->Prompts.AllAnswered());
    QCOMPARE(Row(r.Window, "EGrpFlParas", 1)->text(), before);
    r.Sim().ClearFaults();
    QVERIFY(!r.Core().ParamBusy());
    for (const QString& item : Wire(r.Sim())) QVERIFY2(!item.startsWith(u'W'), qPrintable(item));
  }

  // Failures on both real windows, ending as the template's: a read the
  // device does not answer or refuses, or loses the line in; another device
  // at the write; a bad second block after a read.
  void failures_data() {
    QTest::addColumn<bool>("ukp");
    QTest::addColumn<QString>("fault");
    for (bool ukp : {false, true}) {
      const char* w = ukp ? "UKP" : "UKN";
      for (const char* f : {"silence:100000", "refuse:100000", "disconnect=5000", "otherident", "badblock=EEAEPVCRC"})
        QTest::addRow("%s %s", w, f) << ukp << QString::fromLatin1(f);
    }
  }
  void failures() {
    QFETCH(bool, ukp);
    QFETCH(QString, fault);
    const bool atWrite = fault == u"otherident"_s;
    TFlameRig r = Open(ukp, atWrite);
    QVERIFY(r.Window);
    QVERIFY(Quiet(r.Sim()));
    const int sza = r.Eeprom(AdrSza);
    QVERIFY(r.Sim().InjectFault(fault));
    if (atWrite) {
      if (!ukp) r.Rig->Prompts.ExpectMessage(Question, PbNo);
      r.Rig->Prompts.ExpectMessage(u"Different device"_s);
      Radio(r.Window, u"RGrpSZA"_s)->SetItemIndex(3);
      QCOMPARE(r.Core().WriteParameters(), TWriteStart::Started);
    } else {
      // UKP: the reaction-time row opened by the option before the read.
      if (ukp) Radio(r.Window, u"RGrpOptVerlRZ"_s)->SetItemIndex(1);
      r.Rig->Prompts.ExpectMessage(fault.startsWith(u"badblock"_s) ? u"CRC-Error!"_s : Failure);
      r.Window->Pages()->setCurrentIndex(1);
    }
    QTRY_VERIFY_WITH_TIMEOUT(r.Rig->Prompts.AllAnswered() && !r.Core().Busy(), 2 * JobWaitMs);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(r.Rig->Prompts.Shown().size(), atWrite && !ukp ? 2 : 1);
    QVERIFY(compacttest::NothingQueued(r.Core()));
    // The lost line leaves the window offline; else it can read again.
    QCOMPARE(Button(r.Window, CompactFSRead)->isEnabled(), !fault.startsWith(u"disconnect"_s));
    for (const QString& item : Wire(r.Sim())) QVERIFY2(!item.startsWith(u'W'), qPrintable(item));
    QCOMPARE(r.Eeprom(AdrSza), sza);
    // UKP: whatever the read left of the option (none, or the device's
    // "(0) Aus"), the row follows it: disabled at 1,0.
    if (ukp && !atWrite) {
      QVERIFY(r.Core().Form().Control(u"RGrpOptVerlRZ"_s)->Index != 1);
      QVERIFY(!Row(r.Window, "EGrpPRestFS", 1)->isEnabled());
      QCOMPARE(Row(r.Window, "EGrpPRestFS", 1)->text(), u"1.0"_s);
    }
    r.Sim().ClearFaults();
  }

  // A refused row stops the write there: its range warning, nothing sent.
  void refusedRow_data() {
    QTest::addColumn<bool>("ukp");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warning");
    QTest::newRow("UKN wait time beyond 25.5") << false << u"EGrpPRestFS/2"_s << u"30.0"_s << u" 0.1...25.5  Value out of limits!"_s;
    QTest::newRow("UKP threshold beyond 20") << true << u"EGrpFlParas/0"_s << u"25.0"_s << u" 1.0...20.0  Value out of limits!"_s;
  }
  void refusedRow() {
    QFETCH(bool, ukp);
    QFETCH(QString, row);
    QFETCH(QString, text);
    QFETCH(QString, warning);
    TFlameRig r = Open(ukp);
    QVERIFY(r.Window);
    QVERIFY(Quiet(r.Sim()));
    r.Core().Form().SetText(row, text);
    if (!ukp) r.Rig->Prompts.ExpectMessage(Question, PbNo);
    r.Rig->Prompts.ExpectMessage(warning);
    QVERIFY(r.Core().WriteParameters() != TWriteStart::Started);
    QVERIFY(r.Rig->Prompts.AllAnswered());
    QVERIFY(!r.Core().ParamBusy());
    QTest::qWait(50);
    for (const QString& item : Wire(r.Sim())) QVERIFY2(!item.startsWith(u'W'), qPrintable(item));
  }
  // Over ChipCom, which has no blocking exchange: the window is online and
  // its reads go by memory telegrams, but the calibration's two reads fail
  // at once. It ends with the failure text, the rows unchanged, and no write
  // telegram reaches the device.
  void calibrationOverChipCom() {
    TRigProfile profile;
    profile.Device = TRigDevice::ChipCom;
    DeviceWindowRig rig(profile);
    QString error;
    const std::optional<SimEepromProfile> p = SimEepromProfile::Named(u"ukn110"_s, &error);
    QVERIFY2(p, qPrintable(error));
    const QString symbols = WriteEepromSymbolFile(rig.WorkDirectory(), *p);
    QVERIFY(!symbols.isEmpty());
    QVERIFY2(rig.Start(&error), qPrintable(error));
    RegisterCompactWindows(rig.Registry);
    rig.EnterDevice(u"UKN 110IM -Fw03"_s, u"frmUKN110"_s, u"UKN 110IM"_s, QFileInfo(symbols).completeBaseName());
    TCompactWindow* window = compacttest::WindowOf(rig.OpenDeviceWindow());
    QVERIFY(window);
    TCompactWindowCore& core = window->Core();
    QVERIFY(core.Online());
    QCOMPARE(ActiveProtocol->TelXchg('D', 0, nullptr, 0), -1);
    core.Form().SetText(u"EGrpFlParas/1"_s, u"33"_s);
    core.Form().SetText(u"EGrpFlParas/2"_s, u"44"_s);
    rig.Prompts.ExpectMessage(Calibrate);
    rig.Prompts.ExpectMessage(Failure);
    core.ClickButton(u"BtnCalib"_s);
    QVERIFY(rig.Prompts.AllAnswered());
    QCOMPARE(Row(window, "EGrpFlParas", 1)->text(), u"33"_s);
    QCOMPARE(Row(window, "EGrpFlParas", 2)->text(), u"44"_s);
    QVERIFY(!core.ParamBusy());
    QTest::qWait(50);
    for (const QByteArray& telegram : rig.Sim()->Requests())
      QVERIFY2(telegram.size() < 2 || (quint8(telegram.at(1)) & 0xF0) != 0x30, telegram.toHex(' ').constData());
  }

  // No blocking exchange to be had (the line closed): the calibration ends
  // with the failure text, the rows unchanged, nothing sent.
  void calibrationWithoutExchange() {
    TFlameRig r = Open(true);
    QVERIFY(r.Window);
    QVERIFY(Quiet(r.Sim()));
    const QString before = Row(r.Window, "EGrpFlParas", 2)->text();
    ActiveProtocol->Close();
    r.Rig->Prompts.ExpectMessage(Calibrate);
    r.Rig->Prompts.ExpectMessage(Failure);
    r.Core().ClickButton(u"BtnCalib"_s);
    QVERIFY(r.Rig->Prompts.AllAnswered());
    QCOMPARE(Row(r.Window, "EGrpFlParas", 2)->text(), before);
    QVERIFY(!r.Core().ParamBusy());
    QVERIFY(Wire(r.Sim()).isEmpty());
  }
};

QTEST_MAIN(TestFlameUnitFaults)
#include "tst_flameunitfaults.moc"
