// The main window's interface management against the simulator: the
// interface menus replace the protocol, a device that answers in the other
// serial protocol makes the window swap protocols on the same port, and the
// wireless adapter's commands (keep-alive test, "Adapter Aus", "Debug
// ON/Off") talk to the adapter without the protocol taking their answers or
// losing its own requests.
#include <QMdiArea>
#include <QTest>

#include "bus/protchipcom.h"
#include "bus/protscom.h"
#include "core/langtexts.h"
#include "core/ticks.h"
#include "tests/bus/bustesttools.h"
#include "tests/shell/mainformrig.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

// Index of the first terminal line containing part; -1 when none.
int LineIndex(const QStringList& lines, const QString& part) {
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i].contains(part)) return i;
  return -1;
}

// A ChipCom mode query, answered by a data telegram.
void MakeModeQuery(TXChgBytes_CCom& buffer, QObject* wnd) {
  buffer.InitRaw(wnd);
  buffer.Request = Tel({0x02, 0x11});
  buffer.ReplyKind = 9;
}

// The wireless link of the ChipCom protocol opened as the set-up dialog opens it.
bool OpenWireless() {
  auto* chip = qobject_cast<TChipComProtocol*>(ActiveProtocol);
  if (!chip) return false;
  CComSettings.Port = AdapterPort;
  CComSettings.Bluetooth = true;
  chip->OpenPort(true, CComSettings);
  return chip->IsOpen() && chip->PollTimer->isActive();
}

}  // namespace

class TestMainFormInterface : public QObject {
  Q_OBJECT

 private slots:
  void init() { TLangTexts::Instance().SetLanguage(LangEnglish); }

  // The ChipCom menu while RAdi2 is active: RAdi2 goes, ChipCom comes with
  // the [Interface] settings, the set-up dialog opens its port and a scan
  // follows.
  void chipComMenuReplacesRAdi2() {
    TMainFormRig rig;
    QVERIFY(rig.StartSim());
    rig.WriteIni("Protocol=SCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\nParity=E\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    QVERIFY(qobject_cast<TSComProtocol*>(ActiveProtocol));
    QVERIFY(ActiveProtocol->IsOpen());
    rig.TicksToStatus();
    const int scans = form.BusScanClicks();

    TSetupUser user(rig.Link(), false);
    form.mnuChipComClick();
    QCOMPARE(user.Dialogs, 1);
    QVERIFY(user.WasOpenAfterConnect);
    auto* chip = qobject_cast<TChipComProtocol*>(ActiveProtocol);
    QVERIFY(chip);
    QVERIFY(chip->IsOpen());
    QCOMPARE(CComSettings.Baudrate, 19200u);
    QCOMPARE(CComSettings.Parity, 'E');
    QCOMPARE(form.ProtocolText, u"CCom"_s);
    QCOMPARE(form.PanelText(1), u"CCom"_s);
    QCOMPARE(form.PanelText(2), u"COM7"_s);
    QCOMPARE(form.BusScanClicks(), scans + 1);
    QCOMPARE(chip->TerminalHandle.data(), static_cast<QObject*>(rig.Terminal()));
    QVERIFY(prompts.AllAnswered());

    form.close();
    QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"Protocol"_s), u"CCom"_s);
  }

  // A device that answers the start-up scan in the other serial protocol:
  // "Different protocol", the other protocol on the same port, the terminal
  // attached to it, a new scan.
  void swapsToTheOtherProtocol_data() {
    QTest::addColumn<QByteArray>("protocol");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("newPanel");
    QTest::addColumn<bool>("entered");  // the scan after the swap enters the device
    QTest::newRow("RAdi2 request answered by a ChipCom device")
        << QByteArray("SCom") << QString() << u"CCom"_s << u"CCom"_s << true;
    QTest::newRow("ChipCom request answered in RAdi2")
        << QByteArray("CCom") << u"other"_s << u"SCom"_s << u"RAdi2"_s << false;
  }
  void swapsToTheOtherProtocol() {
    QFETCH(QByteArray, protocol);
    QFETCH(QString, fault);
    QFETCH(QString, newText);
    QFETCH(QString, newPanel);
    QFETCH(bool, entered);
    TMainFormRig rig;
    QVERIFY(rig.StartSim());
    // [Interface] names another port: the swap keeps the port in use.
    rig.WriteIni("Protocol=" + protocol + "\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    QVERIFY(ActiveProtocol && ActiveProtocol->IsOpen());
    QVERIFY(QFile::remove(rig.IniPath()));
    rig.WriteIni("Protocol=" + protocol + "\r\nInst=1\r\nPort=3\r\nBaudrate=19200\r\nEcho=0\r\n");
    if (!fault.isEmpty()) QVERIFY(rig.Sim->InjectFault(fault));
    TBusProtocol* old = ActiveProtocol;

    // The connection step's scan asks the device; its request is the main
    // window's. The failed request ends the scan before the window hears of
    // the other protocol.
    prompts.ExpectMessage(u"No device found!"_s);
    prompts.ExpectMessage(u"Different protocol"_s);
    rig.TicksToStatus();
    QCOMPARE(form.BusScanClicks(), 1);
    QVERIFY(DeviceTable().ScanActive);
    TSComTerminal* terminal = rig.Terminal();
    QVERIFY(terminal);
    QTRY_VERIFY_WITH_TIMEOUT(form.ProtocolText == newText, 15000);
    QVERIFY(prompts.AllAnswered());
    QVERIFY(ActiveProtocol && ActiveProtocol != old);
    QVERIFY(ActiveProtocol->IsOpen());
    QCOMPARE(ActiveProtocol->Name, newText);
    QCOMPARE(form.PanelText(1), newPanel);
    QCOMPARE(form.PanelText(2), u"COM7"_s);
    QCOMPARE(form.BusScanClicks(), 2);
    QCOMPARE(ActiveProtocol->TerminalHandle.data(), static_cast<QObject*>(terminal));
    // The terminal and the bus-structure window of the scans, each once.
    QCOMPARE(form.MdiArea->subWindowList().size(), 2);
    QVERIFY(form.FindForm(u"frmBusstruct"_s));
    if (entered) {
      QTRY_VERIFY_WITH_TIMEOUT(!DeviceTable().ScanActive, 15000);
      QCOMPARE(DeviceTable().DeviceCount(), 1);
      QVERIFY(prompts.AllAnswered());
    }
  }

  // The keep-alive timer runs only while the adapter is polled and nothing
  // falls due for four minutes; its tick tests the adapter and the terminal
  // shows the command and the answer.
  void keepAliveOnIdleWirelessLink() {
    TMainFormRig rig;
    QVERIFY(rig.StartSim(SimDeviceKind::ChipCom, true));
    rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=8\r\nBluetooth=1\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    QVERIFY(!ActiveProtocol->IsOpen());  // the adapter is never opened unasked
    QVERIFY(OpenWireless());
    form.mnuTerminalClick();
    QVERIFY(rig.Terminal());

    QVERIFY(WaitUntil([&] { return form.TimerKM351->isActive(); }));
    QCOMPARE(form.TimerKM351->interval(), KeepAliveIntervalMs);
    TRecorder wnd;
    TXChgBytes_CCom later(&wnd);
    MakeModeQuery(later, &wnd);
    QVERIFY(later.Schedule(KeepAliveQuietMs - 1000));
    QVERIFY(ActiveProtocol->Send(&later));
    QVERIFY(WaitUntil([&] { return !form.TimerKM351->isActive(); }));
    ActiveProtocol->RemoveService(&later);
    QVERIFY(WaitUntil([&] { return form.TimerKM351->isActive(); }));

    rig.Sim->ClearAdapterCommands();
    form.TimerKM351Timer();
    QCOMPARE(rig.Sim->AdapterCommands(), QList<QByteArray>{QByteArray::fromHex("FFF000")});
    const QStringList lines = rig.Terminal()->Lines().Lines;
    const int sent = LineIndex(lines, u":Adapter Test SendStr: "_s);
    QVERIFY2(sent >= 0, qPrintable(lines.join(u'\n')));
    QVERIFY(lines[sent].endsWith(u":Adapter Test SendStr: FF F0 00 "_s));
    const int read = LineIndex(lines, u"Adapter Test ReadStr: FF F0 0B 00 "_s);
    QVERIFY2(read > sent, qPrintable(lines.join(u'\n')));
    QVERIFY(ActiveProtocol->PollTimer->isActive());
    QVERIFY(prompts.AllAnswered());
  }

  // The adapter commands of the Development menu.
  void adapterCommands_data() {
    QTest::addColumn<int>("debugClicks");  // 0: "Adapter Aus"
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("sendLine");
    QTest::addColumn<QString>("readLine");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("Adapter Aus") << 0 << QByteArray::fromHex("FFFF00")
                                 << u"Adapter Ausschalten SendStr: FF FF 00 "_s
                                 << u"Adapter Ausschalten ReadStr: FF FF 01 00 "_s << true;
    QTest::newRow("Debug ON/Off, ticked")
        << 1 << QByteArray::fromHex("FFF100") << u"Adapter Debug ON SendStr: FF F1 00 "_s
        << u"Adapter Debug ReadStr: FF F1 01 00 "_s << false;
    QTest::newRow("Debug ON/Off, not ticked")
        << 2 << QByteArray::fromHex("FFF200") << u"Adapter Debug OFF SendStr: FF F2 00 "_s
        << u"Adapter Debug ReadStr: FF F2 01 00 "_s << true;
  }
  void adapterCommands() {
    QFETCH(int, debugClicks);
    QFETCH(QByteArray, command);
    QFETCH(QString, sendLine);
    QFETCH(QString, readLine);
    QFETCH(bool, ticked);
    TMainFormRig rig;
    QVERIFY(rig.StartSim(SimDeviceKind::ChipCom, true));
    rig.WriteIni("Protocol=CCom\r\nPort=8\r\nBluetooth=1\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    QVERIFY(OpenWireless());
    form.mnuTerminalClick();
    if (debugClicks == 0) {
      form.mnuBTClick();
    } else {
      for (int i = 0; i < debugClicks; ++i) {
        rig.Terminal()->miLoeschenClick();
        rig.Sim->ClearAdapterCommands();
        form.mnuDebugON_OFFClick();
      }
    }
    QCOMPARE(rig.Sim->AdapterCommands().value(rig.Sim->AdapterCommands().size() - 1), command);
    const QStringList lines = rig.Terminal()->Lines().Lines;
    const int sent = LineIndex(lines, sendLine);
    QVERIFY2(sent >= 0, qPrintable(lines.join(u'\n')));
    QVERIFY2(LineIndex(lines, readLine) > sent, qPrintable(lines.join(u'\n')));
    QCOMPARE(form.mnuDebugON_OFF->isChecked(), ticked);
    QVERIFY(ActiveProtocol->PollTimer->isActive());
  }

  // While an adapter command waits for its answer nothing is dispatched: a
  // request queued meanwhile goes out afterwards and gets its own answer.
  void adapterCommandHoldsDispatch() {
    TMainFormRig rig;
    QVERIFY(rig.StartSim(SimDeviceKind::ChipCom, true));
    rig.WriteIni("Protocol=CCom\r\nPort=8\r\nBluetooth=1\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    QVERIFY(OpenWireless());
    form.mnuTerminalClick();
    rig.Sim->ClearRequests();

    TRecorder wnd;
    TXChgBytes_CCom query(&wnd);
    MakeModeQuery(query, &wnd);
    bool queuedDuringWait = false;
    QTimer::singleShot(50, &form, [&] {
      queuedDuringWait = form.AdapterCommandRunning();
      QVERIFY(query.Schedule(0));
      QVERIFY(ActiveProtocol->Send(&query));
    });
    form.TimerKM351Timer();
    QVERIFY(queuedDuringWait);
    QCOMPARE(rig.Sim->RequestCount(), 0);
    QCOMPARE(query.State, xsQueued);
    const QStringList lines = rig.Terminal()->Lines().Lines;
    QVERIFY2(LineIndex(lines, u"Adapter Test ReadStr: FF F0 0B 00 "_s) >= 0, qPrintable(lines.join(u'\n')));

    QVERIFY(WaitUntil([&] { return wnd.Finished(&query); }));
    QCOMPARE(wnd.Names(&query), QStringList{u"DONE"_s});
    QCOMPARE(query.Reply.size(), 4);
    QCOMPARE(rig.Sim->RequestCount(), 1);
  }

  // A command asked for while a request is in transfer waits for it.
  void adapterCommandWaitsForTransfer() {
    TMainFormRig rig;
    QVERIFY(rig.StartSim(SimDeviceKind::ChipCom, true));
    rig.WriteIni("Protocol=CCom\r\nPort=8\r\nBluetooth=1\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    QVERIFY(OpenWireless());
    form.mnuTerminalClick();

    QVERIFY(rig.Sim->InjectFault(u"late=400"_s));
    TRecorder wnd;
    TXChgBytes_CCom query(&wnd);
    MakeModeQuery(query, &wnd);
    QVERIFY(query.Schedule(0));
    QVERIFY(ActiveProtocol->Send(&query));
    QTRY_VERIFY(ActiveProtocol->actService == &query);
    rig.Sim->ClearAdapterCommands();
    form.mnuBTClick();
    QVERIFY(form.AdapterCommandPending());
    QVERIFY(rig.Sim->AdapterCommands().isEmpty());

    QVERIFY(WaitUntil([&] { return wnd.Finished(&query); }));
    QCOMPARE(wnd.Names(&query), QStringList{u"DONE"_s});
    QVERIFY(WaitUntil([&] { return !form.AdapterCommandPending() && !form.AdapterCommandRunning(); }));
    QCOMPARE(rig.Sim->AdapterCommands(), QList<QByteArray>{QByteArray::fromHex("FFFF00")});
    QVERIFY(rig.TerminalHas(u"Adapter Ausschalten ReadStr: FF FF 01 00 "_s));
  }
};

QTEST_MAIN(TestMainFormInterface)
#include "tst_mainform_interface.moc"
