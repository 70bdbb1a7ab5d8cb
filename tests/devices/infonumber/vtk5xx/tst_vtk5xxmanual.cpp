// Manual operation of the VTK 5xx window end to end: the real scan opens the window against the simulated
// VTK 560, whose manual state machine answers the window's telegrams. The telegrams carry the variant's
// device code and the client byte of the link; sequence numbers count on through the keep-alives and wrap;
// the simulation boxes give their own bits; the flap buttons follow the burner status; "Verfahren" sends the
// last telegram again; a flap search and a close during its pause; deactivation ends the chain; the WZE
// offers no manual operation.

#include <QAbstractButton>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>

#include "bus/busprot.h"
#include "core/accesskeys.h"
#include "core/widgets/radiogroup.h"
#include "devices/infonumber/core/manualoperation.h"
#include "devices/infonumber/core/manualpage.h"
#include "devices/infonumber/core/processpage.h"
#include "tests/bus/bustesttools.h"
#include "tests/devices/infonumber/vtk5xx/vtk5xxrig.h"

using namespace Qt::StringLiterals;
using namespace vtk5xxtest;

namespace {

constexpr quint8 Vtk560Code = 5;

struct TManual : TVtk5xxWindow {
  using TVtk5xxWindow::TVtk5xxWindow;
  // Opened with the device's state set, the chain ended, the first image shown.
  bool Open(const SimProcessState& state = {}) {
    if (!OpenWith({})) return false;
    Rig->Sim()->SetProcessState(state);
    return ChainEnded() && QTest::qWaitFor([this] { return Form->Process().Images > 0; }, WaitMs);
  }
  QList<TInfoStartRecord> Manual() const { return Starts(Role(inforole::Manual)); }
  QAbstractButton* Button(const char* name) const {
    return qobject_cast<QAbstractButton*>(Form->Control(QString::fromLatin1(name)));
  }
  RadioGroup* Function() const { return qobject_cast<RadioGroup*>(Form->Control(u"RGrpHBFunktion"_s)); }
  QComboBox* Flap() const { return qobject_cast<QComboBox*>(Form->Control(u"CbBxKlappeJust"_s)); }
  bool Click(const char* name) {
    QAbstractButton* b = Button(name);
    if (!b || !QTest::qWaitFor([b] { return b->isEnabled(); }, WaitMs)) return false;
    b->click();
    return true;
  }
  SimProcessState Sim() const { return Rig->Sim()->ProcessState(); }
  // The device's burner status changed, its manual state kept.
  void SetBurnerStatus(int status) {
    SimProcessState s = Rig->Sim()->ProcessState();
    s.OperatingStatus = quint8(status);
    Rig->Sim()->SetProcessState(s);
  }
  // The requests (byte 8) of the manual telegrams the device received, in order.
  QList<int> DeviceRequests() const { return ManualRequestsSeen(*Rig->Sim()); }
  TManualOperation& Op() { return Form->findChild<TManualPage*>()->Operation(); }
  // Activated and the device in manual mode, the keep-alive chain running.
  bool Activated() {
    return Click("BtnActivateHB") &&
           QTest::qWaitFor([this] { return Sim().Mode == 3 && Rig->Sim()->AccessLevel() == 5 && Manual().size() >= 2; },
                           WaitMs);
  }
  // The image with the device's step shown and the choice open again (step 0).
  bool AtStep(int step) {
    return QTest::qWaitFor([&] { return Sim().Step == step && Form->Process().LastImage[TProcessField::Step] == step; },
                           WaitMs);
  }
  // "Klappe justieren" chosen and the adjustment reached (step 10), the list of flap functions enabled.
  bool Adjusting() {
    if (!QTest::qWaitFor([this] { return Function()->isEnabled() && Function()->Button(1)->isEnabled(); }, WaitMs))
      return false;
    Function()->SetItemIndex(1);
    return Click("TbOK") && AtStep(10) && QTest::qWaitFor([this] { return Flap()->isEnabled(); }, WaitMs);
  }
};

SimProcessState Burner(int status) {
  SimProcessState s;
  s.OperatingStatus = quint8(status);
  s.Step = 255;
  return s;
}

}  // namespace

class TestVtk5xxManual : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  // "Aktivieren": access 100 ms, request 2 200 ms, the flap read 200 ms; the telegrams carry the VTK 560's
  // code and client 3; every telegram after it, keep-alives too, the next sequence number, 255 followed by 0.
  // The simulation boxes give their bits and the keep-alive carries the mask on; "Deaktivieren"
  // acknowledged ends the chain with the device back in mode 0. The terminal never shows the code.
  void activationSequenceSimulationAndDeactivation() {
    TManual w;
    QVERIFY(w.Open(Burner(0)));
    QCOMPARE(w.Form->findChildren<TManualPage*>().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(w.Button("BtnActivateHB")->isEnabled(), WaitMs);
    QVERIFY(!w.Button("BtnDeactivateHB")->isEnabled());
    QVERIFY(!w.Form->Control(u"GrpBxHBButtons"_s)->isVisibleTo(w.Form));
    w.Form->ManualSequence = 253;
    TLogCapture log;
    QVERIFY(w.Activated());
    const QList<TInfoStartRecord> access = w.Starts(w.Role(inforole::ManualAccess));
    QCOMPARE(access.first().DelayMs, 100);
    QCOMPARE(access.first().Telegram, Crc(ManualAccessTelegram(TAccessKeys::Instance().ManualModeCode())));
    QCOMPARE(w.Manual().first().DelayMs, 200);
    QCOMPARE(w.Manual().first().Telegram, Crc(ManualTelegram(Vtk560Code, 3, 254, manualreq::On, 0)));
    bool flap = false;
    for (const TInfoStartRecord& r : w.Starts(w.Role(vtk5xxrole::FlapQuery))) flap = flap || r.DelayMs == 200;
    QVERIFY(flap);
    const QString code =
        QString::fromLatin1(ManualAccessTelegram(TAccessKeys::Instance().ManualModeCode()).mid(4, 2).toHex(' ').toUpper());
    QVERIFY(log.Contains(u"06 12 05 00 ** ** "_s));
    for (const QString& line : std::as_const(log.Lines)) QVERIFY2(!line.contains(u"06 12 05 00 "_s + code), qPrintable(line));

    QTRY_VERIFY_WITH_TIMEOUT(w.Manual().size() >= 4, WaitMs);
    const QList<TInfoStartRecord> chain = w.Manual();
    for (int i = 1; i < 4; ++i) {
      QCOMPARE(chain.at(i).DelayMs, TManualOperation::KeepAliveMs);
      QCOMPARE(quint8(chain.at(i).Telegram[7]), quint8(254 + i));  // 255, 0, 1
      QCOMPARE(quint8(chain.at(i).Telegram[8]), manualreq::Nothing);
    }

    // The page follows the device: deactivation offered, the function group shown, the choice open.
    QTRY_VERIFY_WITH_TIMEOUT(w.Button("BtnDeactivateHB")->isEnabled(), WaitMs);
    QVERIFY(!w.Button("BtnActivateHB")->isEnabled());
    QVERIFY(w.Form->Control(u"GrpBxHBButtons"_s)->isVisibleTo(w.Form));
    QTRY_VERIFY_WITH_TIMEOUT(w.Function()->isEnabled(), WaitMs);
    // "Eingänge simulieren": the eight boxes at step 4; the start box (bit 1) and the second start (bit 4).
    w.Function()->SetItemIndex(2);
    QVERIFY(w.Click("TbOK"));
    QVERIFY(w.AtStep(4));
    QTRY_VERIFY_WITH_TIMEOUT(w.Form->Control(u"ChkBxHBDalvit"_s)->isVisibleTo(w.Form), WaitMs);
    QVERIFY(w.Form->Control(u"ChkBxClose"_s)->isVisibleTo(w.Form));
    QVERIFY(w.Click("ChkBxStart"));
    QVERIFY(w.Click("ChkBxStartHB"));
    QTRY_COMPARE_WITH_TIMEOUT(w.Sim().SimulatedInputs, quint8(0x12), WaitMs);
    // The last simulation request and the keep-alive that answers it.
    qsizetype at = w.Manual().size() - 1;
    while (at >= 0 && quint8(w.Manual().at(at).Telegram[8]) != manualreq::Simulate) --at;
    QVERIFY(at >= 0);
    const TInfoStartRecord simulate = w.Manual().at(at);
    QCOMPARE(quint8(simulate.Telegram[9]), quint8(0x12));
    QCOMPARE(simulate.DelayMs, 100);
    QTRY_VERIFY_WITH_TIMEOUT(w.Manual().size() > at + 1, WaitMs);
    const QByteArray keepAlive = w.Manual().at(at + 1).Telegram;
    QCOMPARE(keepAlive, Crc(ManualTelegram(Vtk560Code, 3, quint8(simulate.Telegram[7]) + 1, 0, 0x12)));
    // "Zurück": the boxes unticked and hidden, request 3, the choice open again.
    QVERIFY(w.Click("TbBack"));
    QVERIFY(w.AtStep(0));
    QVERIFY(!qobject_cast<QAbstractButton*>(w.Form->Control(u"ChkBxStart"_s))->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form->Control(u"ChkBxHBDalvit"_s)->isVisibleTo(w.Form), WaitMs);

    QVERIFY(w.Click("BtnDeactivateHB"));
    QTRY_VERIFY_WITH_TIMEOUT(w.Sim().Mode == 0 && w.Rig->Sim()->AccessLevel() == 0, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Op().Held(), WaitMs);
    const int ended = int(w.Manual().size());
    QTest::qWait(TManualOperation::KeepAliveMs + QuietMs);
    QCOMPARE(int(w.Manual().size()), ended);
    QTRY_VERIFY_WITH_TIMEOUT(w.Button("BtnActivateHB")->isEnabled(), WaitMs);
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // "Auf" in the start-up control: only with the flap present and a burner status that lets the flap move
  // (5, 11, 15); the buttons are offered only while the burner runs (11).
  void flapButtonsFollowTheBurnerStatus_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sends");
    QTest::addColumn<bool>("offered");
    QTest::addRow("status 7: nothing") << 7 << false << false;
    QTest::addRow("status 5: moves, not offered") << 5 << true << false;
    QTest::addRow("status 11: moves and offered") << 11 << true << true;
  }
  void flapButtonsFollowTheBurnerStatus() {
    QFETCH(int, status);
    QFETCH(bool, sends);
    QFETCH(bool, offered);
    TManual w;
    QVERIFY(w.Open(Burner(status)));
    w.Rig->Sim()->SetInfoValue(3810, 1);
    QVERIFY(w.Activated());
    QTRY_VERIFY_WITH_TIMEOUT(w.Form->Process().FlapAvailable && w.Function()->isEnabled(), WaitMs);
    QCOMPARE(w.Function()->ItemIndex(), 0);
    QVERIFY(w.Click("TbOK"));  // start-up control: request 4
    QTRY_VERIFY_WITH_TIMEOUT(w.Sim().Step == 1 && !w.Function()->isEnabled(), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(w.Button("TbUp")->isEnabled(), offered, WaitMs);
    w.Rig->Sim()->ClearRequests();
    w.Button("TbUp")->setChecked(true);
    w.Op().TbUpClick();
    QTest::qWait(QuietMs);
    QCOMPARE(w.DeviceRequests().contains(manualreq::FlapOpen), sends);
    w.Button("TbUp")->setChecked(false);
    w.Op().TbUpClick();
    QTest::qWait(QuietMs);
    QCOMPARE(w.DeviceRequests().contains(manualreq::FlapStop), sends);
    QVERIFY(w.Click("BtnDeactivateHB"));
    QTRY_COMPARE_WITH_TIMEOUT(w.Sim().Mode, 0, WaitMs);
  }

  // "Verfahren": the telegram in the buffer goes again as it is, its old sequence number included; both flap
  // buttons are then offered.
  void moveRepeatsTheLastTelegram() {
    TManual w;
    QVERIFY(w.Open(Burner(11)));
    w.Rig->Sim()->SetInfoValue(3810, 2);
    QVERIFY(w.Activated());
    QVERIFY(w.Adjusting());
    w.Flap()->setCurrentIndex(3);
    const int before = int(w.Manual().size());
    const quint8 sequence = w.Form->ManualSequence;
    w.Op().TbOKClick();
    QCOMPARE(int(w.Manual().size()), before + 1);
    const TInfoStartRecord again = w.Manual().last();
    QCOMPARE(again.DelayMs, 300);
    QCOMPARE(again.Telegram, w.Manual().at(before - 1).Telegram);
    QCOMPARE(w.Form->ManualSequence, sequence);
    QCOMPARE(w.Op().UpTag, 1);
    QTRY_VERIFY_WITH_TIMEOUT(w.Button("TbUp")->isEnabled() && w.Button("TbDown")->isEnabled(), WaitMs);
    // Up while moving: request 5, then 8 when released.
    w.Rig->Sim()->ClearRequests();
    QVERIFY(w.Click("TbUp"));
    QTRY_VERIFY_WITH_TIMEOUT(w.DeviceRequests().contains(manualreq::FlapOpen), WaitMs);
    QVERIFY(w.Click("TbUp"));
    QTRY_VERIFY_WITH_TIMEOUT(w.DeviceRequests().contains(manualreq::FlapStop), WaitMs);
    QVERIFY(w.Click("BtnDeactivateHB"));
    QTRY_COMPARE_WITH_TIMEOUT(w.Sim().Mode, 0, WaitMs);
  }

  // The search of the open position: "Auf" at the open position stops, waits with the window alive, then
  // searches again. Closed during the pause: no search, manual mode given back before the window goes.
  void flapSearchAndACloseDuringIt() {
    TManual w;
    QVERIFY(w.Open(Burner(11)));
    w.Rig->Sim()->SetInfoValue(3810, 1);
    QVERIFY(w.Activated());
    QVERIFY(w.Adjusting());
    w.Flap()->setCurrentIndex(0);  // "AUF-Pos finden"
    QVERIFY(w.Click("TbOK"));
    QVERIFY(w.AtStep(20));
    w.Rig->Sim()->ClearRequests();
    QVERIFY(w.Click("TbUp"));
    QTRY_VERIFY_WITH_TIMEOUT(w.DeviceRequests().contains(manualreq::FindOpen), WaitMs);
    const QList<int> order = w.DeviceRequests();
    QVERIFY(order.indexOf(manualreq::FlapStop) >= 0);
    QVERIFY(order.indexOf(manualreq::FlapStop) < order.indexOf(manualreq::FindOpen));
    QVERIFY(!w.Button("TbUp")->isChecked());

    QVERIFY(w.AtStep(20));
    QTRY_VERIFY_WITH_TIMEOUT(w.Button("TbUp")->isEnabled(), WaitMs);
    w.Rig->Sim()->ClearRequests();
    QVERIFY(w.Click("TbUp"));
    w.Sub->close();
    QVERIFY(w.Form && !w.Form->Core().Closing());  // waits for the device
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form || w.Form->Core().Closing(), WaitMs);
    QCOMPARE(w.Sim().Mode, 0);
    QCOMPARE(w.Rig->Sim()->AccessLevel(), 0);
    QVERIFY(w.DeviceRequests().contains(manualreq::Off));
    QVERIFY(!w.DeviceRequests().contains(manualreq::FindOpen));
  }

  // A device that stops answering the manual telegrams: the chain ends with the message, nothing more is sent.
  void silentDeviceStopsTheChainWithAMessage() {
    TManual w;
    QVERIFY(w.Open(Burner(0)));
    QVERIFY(w.Activated());
    w.Rig->Prompts.ExpectMessage(u"Manual operation: no answer"_s);
    QVERIFY(w.Rig->Sim()->InjectFault(u"silence:50@0A8A"_s));
    QTRY_VERIFY_WITH_TIMEOUT(w.Rig->Prompts.AllAnswered(), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(w.Form->Core().Buffer(w.Role(inforole::Manual))->State, xsIdle, WaitMs);
    w.Rig->Sim()->ClearFaults();
    const int stopped = int(w.Manual().size());
    QTest::qWait(TManualOperation::KeepAliveMs + QuietMs);
    QCOMPARE(int(w.Manual().size()), stopped);
  }

  // The WZE has no manual operation: no page, the buttons off and the group hidden.
  void wzeOffersNone() {
    TManual w(u"wze001"_s, 1);
    SimProcessState s;
    s.OperatingStatus = 11;
    QVERIFY(w.Open(s));
    QVERIFY(!w.Form->findChild<TManualPage*>());
    QVERIFY(!w.Button("BtnActivateHB")->isEnabled());
    QVERIFY(!w.Button("BtnDeactivateHB")->isEnabled());
    QVERIFY(!w.Form->Control(u"GrpBxHBButtons"_s)->isVisibleTo(w.Form));
    w.Button("BtnActivateHB")->click();
    QTest::qWait(QuietMs);
    QVERIFY(w.Manual().isEmpty());
    QVERIFY(w.DeviceRequests().isEmpty());
  }
};

QTEST_MAIN(TestVtk5xxManual)
#include "tst_vtk5xxmanual.moc"
