// Manual operation end to end: the window's controls against the simulated device's manual state
// machine. Activation order and delays, the first sequence number, the keep-alive carrying the
// simulated inputs, the renewal, deactivation acknowledged and refused, the flap search's pause as a
// continuation, closing in manual mode, a silent device, the HLD 500 over the UDP bus module; the
// telegram itself is checked byte by byte.
#include <QAbstractButton>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QUdpSocket>

#include "bus/ccomtext.h"
#include "bus/chipcomcrc.h"
#include "core/accesskeys.h"
#include "core/langtexts.h"
#include "core/widgets/radiogroup.h"
#include "devices/infonumber/vtk570hld500/infomodels.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "devices/infonumber/core/manualoperation.h"
#include "devices/infonumber/core/manualpage.h"
#include "devices/infonumber/core/processpage.h"
#include "bus/busprot.h"
#include "tests/devices/infonumber/openedwindowrig.h"
#include "shell/netlink.h"
#include "sim/chipcomdevice.h"
#include "sim/netmodule.h"
#include "sim/simprofile.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 20000;

struct TOpened : TOpenedInfoWindow {
  using TOpenedInfoWindow::TOpenedInfoWindow;
  bool Open(const SimProcessState& state = {}) {
    return StartAndOpen(state) &&
           QTest::qWaitFor([this] { return Form->Pages()->isEnabled() && Form->Process().Images > 0; }, WaitMs);
  }
  QList<TInfoStartRecord> Manual() const { return Starts(Role(inforole::Manual)); }
  QAbstractButton* Button(const char* name) const {
    return qobject_cast<QAbstractButton*>(Form->Control(QString::fromLatin1(name)));
  }
  bool Click(const char* name) {
    QAbstractButton* b = Button(name);
    if (!b || !QTest::qWaitFor([b] { return b->isEnabled(); }, WaitMs)) return false;
    b->click();
    return true;
  }
  int SimMode() const { return Rig->Sim()->ProcessState().Mode; }
  int SimStep() const { return Rig->Sim()->ProcessState().Step; }
  // The requests (byte 8) of the manual telegrams the device received, in order.
  QList<int> DeviceRequests() const { return ManualRequestsSeen(*Rig->Sim()); }
  TManualOperation& Op() { return Form->findChild<TManualPage*>()->Operation(); }
  // Activated, and the window has the device's answer (the keep-alive chain runs).
  bool Activated() {
    return Click("BtnActivateHB") && QTest::qWaitFor(
                                         [this] {
                                           return SimMode() == 3 && Rig->Sim()->AccessLevel() == 5 &&
                                                  Manual().size() >= 2;
                                         },
                                         WaitMs);
  }
};

// A UDP port free at the moment.
quint16 FreeUdpPort() {
  QUdpSocket s;
  s.bind(QHostAddress::LocalHost, 0);
  return s.localPort();
}

QByteArray Crc(QByteArray t) {
  ChipComAppendCrc(nullptr, t);
  return t;
}

}  // namespace

class TestManualOperation : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  void telegrams() {
    QCOMPARE(ManualTelegram(4, 3, 2, 13, 5).toHex(' '), QByteArray("0a 8a 80 02 04 01 03 02 0d 05"));
    QCOMPARE(ManualAccessTelegram(0x1234).toHex(' '), QByteArray("06 12 05 00 12 34"));
    QCOMPARE(ManualReleaseTelegram().toHex(' '), QByteArray("06 12 00 00 00 00"));
    // The manual-mode code is never shown: the terminal's text of the request masks it (and the CRC).
    QCOMPARE(MaskedHexText(Crc(ManualAccessTelegram(TAccessKeys::Instance().ManualModeCode()))),
             u"06 12 05 00 ** ** ** "_s);
  }

  void activationKeepAliveRenewalAndDeactivation() {
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open());
    QVERIFY(w.Activated());
    const QList<TInfoStartRecord> access = w.Starts(w.Role(inforole::ManualAccess));
    QCOMPARE(access.first().DelayMs, 100);
    QCOMPARE(access.first().Telegram, Crc(ManualAccessTelegram(TAccessKeys::Instance().ManualModeCode())));
    const QList<TInfoStartRecord> manual = w.Manual();
    QCOMPARE(manual.first().DelayMs, 200);
    QCOMPARE(manual.first().Telegram, Crc(ManualTelegram(4, 3, 2, 2, 0)));  // the first sequence number is 2
    bool p40 = false;
    for (const TInfoStartRecord& r : w.Starts(w.Role(inforole::PollP40))) p40 = p40 || r.DelayMs == 200;
    QVERIFY(p40);
    // Renewal every 180000 ms once acknowledged; made due now, it renews again.
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(w.Role(inforole::ManualAccess)).last().DelayMs == 180000, WaitMs);
    const int renewals = int(w.Starts(w.Role(inforole::ManualAccess)).size());
    w.Form->Core().StartTransfer(w.Role(inforole::ManualAccess), 0);
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(w.Role(inforole::ManualAccess)).size() >= renewals + 2, WaitMs);
    QCOMPARE(w.Starts(w.Role(inforole::ManualAccess)).last().DelayMs, 180000);
    // Keep-alive 1000 ms after each reply, the next sequence number, request 0.
    QTRY_VERIFY_WITH_TIMEOUT(w.Manual().size() >= 2, WaitMs);
    QCOMPARE(w.Manual().at(1).DelayMs, 1000);
    QCOMPARE(w.Manual().at(1).Telegram, Crc(ManualTelegram(4, 3, 3, 0, 0)));

    // The page follows: manual mode shown, deactivation offered.
    QTRY_VERIFY_WITH_TIMEOUT(w.Button("BtnDeactivateHB")->isEnabled(), WaitMs);
    QVERIFY(!w.Button("BtnActivateHB")->isEnabled());

    // Simulated inputs: the keep-alive carries their byte on.
    auto* function = qobject_cast<RadioGroup*>(w.Form->Control(u"RGrpHBFunktion"_s));
    QTRY_VERIFY_WITH_TIMEOUT(function->isEnabled(), WaitMs);
    function->SetItemIndex(2);
    QVERIFY(w.Click("TbOK"));
    QTRY_COMPARE_WITH_TIMEOUT(w.SimStep(), 4, WaitMs);
    QVERIFY(w.Click("ChkBxHbStart"));
    QVERIFY(w.Click("ChkBxHBFE"));
    QTRY_COMPARE_WITH_TIMEOUT(w.Rig->Sim()->ProcessState().SimulatedInputs, quint8(0x05), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(quint8(w.Manual().last().Telegram[8]) == 0 && quint8(w.Manual().last().Telegram[9]) == 5,
                             WaitMs);

    // A refused deactivation keeps the chain going.
    QVERIFY(w.Rig->Sim()->InjectFault(u"nak@0A8A"_s));
    QVERIFY(w.Click("BtnDeactivateHB"));
    QTRY_VERIFY_WITH_TIMEOUT(w.Rig->Sim()->PendingFaults() == 0, WaitMs);
    const int afterRefusal = int(w.Manual().size());
    QTRY_VERIFY_WITH_TIMEOUT(w.Manual().size() > afterRefusal, WaitMs);
    QCOMPARE(quint8(w.Manual().last().Telegram[8]), manualreq::Nothing);
    QCOMPARE(w.SimMode(), 3);
    QVERIFY(w.Op().Held());

    // An acknowledged one ends it: mode 0, level 0, nothing more sent.
    QVERIFY(w.Click("BtnDeactivateHB"));
    QTRY_VERIFY_WITH_TIMEOUT(w.SimMode() == 0 && w.Rig->Sim()->AccessLevel() == 0, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Op().Held(), WaitMs);
    QCOMPARE(w.Form->Core().Buffer(w.Role(inforole::Manual))->State, xsIdle);
    const int ended = int(w.Manual().size());
    QTest::qWait(TManualOperation::KeepAliveMs + 300);
    QCOMPARE(int(w.Manual().size()), ended);
    QTRY_VERIFY_WITH_TIMEOUT(w.Button("BtnActivateHB")->isEnabled(), WaitMs);
    QVERIFY(w.Rig->Prompts.AllAnswered());
  }

  void flapSearchWaitsAndAClosePutsItBack() {
    SimProcessState s;
    s.OperatingStatus = 11;
    TOpened w(u"vtk570"_s, 2, {{3810, 1}});
    QVERIFY(w.Open(s));
    QVERIFY(w.Activated());
    auto* function = qobject_cast<RadioGroup*>(w.Form->Control(u"RGrpHBFunktion"_s));
    QTRY_VERIFY_WITH_TIMEOUT(function->isEnabled() && function->Button(1)->isEnabled(), WaitMs);
    function->SetItemIndex(1);
    QVERIFY(w.Click("TbOK"));
    QTRY_COMPARE_WITH_TIMEOUT(w.SimStep(), 10, WaitMs);
    auto* choice = qobject_cast<QComboBox*>(w.Form->Control(u"CbBxKlappeJust"_s));
    QTRY_VERIFY_WITH_TIMEOUT(choice->isEnabled(), WaitMs);
    choice->setCurrentIndex(0);  // "AUF-Pos finden"
    QVERIFY(w.Click("TbOK"));
    QTRY_COMPARE_WITH_TIMEOUT(w.SimStep(), 20, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(w.Form->Process().LastImage[TProcessField::Step] == 20, WaitMs);
    // Up in the open position: stop, a pause with the window alive, then the search again.
    w.Rig->Sim()->ClearRequests();
    QVERIFY(w.Click("TbUp"));
    QTRY_VERIFY_WITH_TIMEOUT(w.DeviceRequests().contains(manualreq::FlapStop), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(w.DeviceRequests().contains(manualreq::FindOpen), WaitMs);
    QVERIFY(!w.Button("TbUp")->isChecked());
    const QList<int> order = w.DeviceRequests();
    QVERIFY(order.indexOf(manualreq::FlapStop) < order.indexOf(manualreq::FindOpen));

    // Once more, and the window is closed during the pause: the search is not sent, manual mode is given
    // back before the window goes.
    QTRY_VERIFY_WITH_TIMEOUT(w.Form->Process().LastImage[TProcessField::Step] == 20 && w.Button("TbUp")->isEnabled(),
                             WaitMs);
    w.Rig->Sim()->ClearRequests();
    QVERIFY(w.Click("TbUp"));
    w.Sub->close();
    QVERIFY(!w.Form->Core().Closing());  // waits for the device
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form || w.Form->Core().Closing(), WaitMs);
    QCOMPARE(w.SimMode(), 0);
    QCOMPARE(w.Rig->Sim()->AccessLevel(), 0);
    QVERIFY(!w.DeviceRequests().contains(manualreq::FindOpen));
    QVERIFY(w.DeviceRequests().contains(manualreq::Off));
  }

  void silentDeviceStopsTheChainWithAMessage() {
    TOpened w(u"vtk570"_s, 2, {});
    QVERIFY(w.Open());
    QVERIFY(w.Activated());
    w.Rig->Prompts.ExpectMessage(u"Manual operation: no answer"_s);
    QVERIFY(w.Rig->Sim()->InjectFault(u"silence:50@0A8A"_s));
    QTRY_VERIFY_WITH_TIMEOUT(w.Rig->Prompts.AllAnswered(), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(w.Form->Core().Buffer(w.Role(inforole::Manual))->State, xsIdle, WaitMs);
    w.Rig->Sim()->ClearFaults();
    // The chain stays stopped; the device keeps its mode until its own keep-alive time-out.
    const int stopped = int(w.Manual().size());
    QTest::qWait(TManualOperation::KeepAliveMs + 300);
    QCOMPARE(int(w.Manual().size()), stopped);
  }

  void hldClientByte() {
    TOpened w(u"hld500"_s, 3, {{3829, 1}});
    QVERIFY(w.Open());
    QCOMPARE(w.Form->Process().ManualClient, quint8(3));
    QVERIFY(w.Activated());
    QCOMPARE(w.Manual().first().Telegram, Crc(ManualTelegram(3, 3, 2, 2, 0)));
    QVERIFY(w.Click("BtnDeactivateHB"));
    QTRY_VERIFY_WITH_TIMEOUT(w.SimMode() == 0, WaitMs);
  }

  // Network mode over the simulated UDP bus module: the scan and the window talk to the module's device
  // through the network link; the HLD 500's client byte is 0 until the first image, then 4, and the
  // device takes manual mode 4 from it.
  void hldClientOverTheUdpModule() {
    TOpened w(u"hld500"_s, 3, {{3829, 1}});
    QString error;
    QVERIFY2(w.Rig->Start(&error), qPrintable(error));
    SimUdpBusModule module;
    SimProfile profile;
    QVERIFY2(SimProfile::Prepare(u"hld500"_s, QString(), 3, {{3829, 1}}, &profile, &error), qPrintable(error));
    module.Device() = SimChipComState(profile);
    QVERIFY2(module.Start(0, &error), qPrintable(error));
    TNetLink link;
    link.UdpRemotePort = module.Port();
    link.UdpLocalPort = FreeUdpPort();
    link.UdpPeriodMs = 200;
    w.Rig->Main().SendNetTelegram = [&link] { link.SendNetTelegram(); };
    QVERIFY(link.ConnectUdp(u"127.0.0.1"_s));
    QTRY_VERIFY_WITH_TIMEOUT(ActiveProtocol->NetMode, WaitMs);
    QVERIFY(w.Rig->Scan());
    w.Rig->Sim()->ClearRequests();
    w.Sub = w.Rig->OpenDeviceWindow();
    w.Form = w.Sub ? qobject_cast<TInfoNumberForm*>(w.Sub->widget()) : nullptr;
    QVERIFY(w.Form);
    QCOMPARE(w.Form->Process().ManualClient, quint8(0));
    QTRY_VERIFY_WITH_TIMEOUT(w.Form->Pages()->isEnabled() && w.Form->Process().Images > 0, WaitMs);
    QCOMPARE(w.Form->Process().ManualClient, quint8(4));

    QVERIFY(w.Click("BtnActivateHB"));
    QTRY_VERIFY_WITH_TIMEOUT(module.Device().Process.Mode == 4 && w.Manual().size() >= 2, WaitMs);
    QCOMPARE(module.Device().AccessLevel(), 5);
    QCOMPARE(w.Manual().first().Telegram, Crc(ManualTelegram(3, 4, 2, 2, 0)));
    QVERIFY(w.Click("BtnDeactivateHB"));
    QTRY_VERIFY_WITH_TIMEOUT(module.Device().Process.Mode == 0, WaitMs);
    // Everything went over the network: nothing reached the serial line.
    QCOMPARE(w.Rig->Sim()->RequestCount(), 0);
    link.DisconnectUdp();
    w.Rig->Main().SendNetTelegram = nullptr;
  }

  // Without an open ChipCom protocol the handlers change the controls and the sequence number and send
  // nothing; before the first image the HLD 500's client byte is 0, over the network 4.
  void hldClientBeforeTheFirstImageAndOverTheNetwork() {
    TOpened w(u"hld500"_s, 3, {{3829, 1}});
    QString error;
    QVERIFY(w.Rig->Start(&error));
    QVERIFY(w.Rig->Scan());
    ActiveProtocol->Close();
    w.Rig->Sim()->ClearRequests();
    w.Sub = w.Rig->OpenDeviceWindow();
    w.Form = qobject_cast<TInfoNumberForm*>(w.Sub->widget());
    QVERIFY(w.Form);
    QCOMPARE(w.Form->Process().ManualClient, quint8(0));
    w.Op().BtnActivateHBClick();
    QCOMPARE(w.Form->Core().Buffer(w.Role(inforole::Manual))->Request, Crc(ManualTelegram(3, 0, 2, 2, 0)));
    w.Op().tbResetClick();
    QCOMPARE(w.Form->ManualSequence, quint8(3));
    QVERIFY(w.Manual().isEmpty());
    QCOMPARE(w.Rig->Sim()->RequestCount(), 0);
    // The image decides the client byte by the protocol's network mode.
    ActiveProtocol->NetMode = true;
    QByteArray image(34, '\0');
    image[0] = 33;
    w.Form->Process().ShowImage(image);
    ActiveProtocol->NetMode = false;
    QCOMPARE(w.Form->Process().ManualClient, quint8(4));
    w.Form->Process().ShowImage(image);
    QCOMPARE(w.Form->Process().ManualClient, quint8(3));
  }
};

QTEST_MAIN(TestManualOperation)
#include "tst_manualoperation.moc"
