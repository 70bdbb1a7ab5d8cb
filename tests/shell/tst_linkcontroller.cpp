// The link's life cycle without a main window: the link controller started
// from Tyn.Ini (read once) against the simulator, the interface menus and
// the protocol swap taking their defaults from what the file said at start,
// the status tick's offline state, the wireless adapter's commands around
// the protocol's own requests, the eBUS trigger, and the settings written
// back at close. The window's side is a recording host; the bus scan is the
// program's own.
#include <QDir>
#include <QTest>

#include "bus/ebus_dyn.h"
#include "bus/ebusstpdlg.h"
#include "bus/protchipcom.h"
#include "bus/protebus.h"
#include "bus/protscom.h"
#include "core/busdevice.h"
#include "core/langtexts.h"
#include "core/ticks.h"
#include "sim/ebusbus.h"
#include "sim/radi2memory.h"
#include "tests/bus/bustesttools.h"
#include "tests/shell/linkrig.h"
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
bool OpenWireless(TLinkController& link) {
  auto* chip = qobject_cast<TChipComProtocol*>(ActiveProtocol);
  if (!chip) return false;
  TPortSettings& settings = link.Settings().CCom;
  settings.Port = AdapterPort;
  settings.Bluetooth = true;
  chip->OpenPort(true, settings);
  return chip->IsOpen() && chip->PollTimer->isActive();
}

// The user at the next eBUS set-up dialog: Connect, then Close.
class TEBusSetupUser : public QObject {
 public:
  TEBusSetupUser() {
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<TeBusStpDlg*>(QApplication::activeModalWidget());
      if (!dialog || dialog == m_last) return;
      m_last = dialog;
      dialog->btnConnect->click();
      dialog->btnClose->click();
    });
    m_timer.start();
  }

 private:
  QTimer m_timer;
  QPointer<TeBusStpDlg> m_last;
};

}  // namespace

class TestLinkController : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    eBusSetLibraryDirectory(QDir(QStringLiteral(VARNIK_TEST_BUILD_DIR)).absoluteFilePath(u"../../app"_s));
  }
  void init() { TLangTexts::Instance().SetLanguage(LangEnglish); }

  // ---- rules without a protocol ----

  void keepAliveGate_data() {
    QTest::addColumn<bool>("poll");
    QTest::addColumn<int>("inTransfer");  // -1: none, else its due offset in ms
    QTest::addColumn<int>("head");        // -1: empty queue, else its due offset in ms
    QTest::addColumn<bool>("open");
    QTest::newRow("idle link, empty queue") << true << -1 << -1 << true;
    QTest::newRow("head due in 240000 ms") << true << -1 << 240000 << true;
    QTest::newRow("head due in 239999 ms") << true << -1 << 239999 << false;
    QTest::newRow("head due now") << true << -1 << 0 << false;
    QTest::newRow("in transfer, due in 240000 ms") << true << 240000 << 0 << true;
    QTest::newRow("in transfer, due in 239999 ms") << true << 239999 << -1 << false;
    QTest::newRow("adapter not polled") << false << -1 << -1 << false;
  }
  void keepAliveGate() {
    QFETCH(bool, poll);
    QFETCH(int, inTransfer);
    QFETCH(int, head);
    QFETCH(bool, open);
    const qint64 now = 5'000'000'000LL;  // far beyond 32 bits of milliseconds
    TXChgBytes transfer;
    TXChgBytes queued;
    transfer.DueTick = now + inTransfer;
    queued.DueTick = now + head;
    QCOMPARE(KeepAliveGateOpen(poll, inTransfer < 0 ? nullptr : &transfer, head < 0 ? nullptr : &queued, now),
             open);
  }

  void swapPortNumber_data() {
    QTest::addColumn<QString>("portText");
    QTest::addColumn<int>("port");
    QTest::newRow("COM7") << u"COM7"_s << 7;
    QTest::newRow("blank after COM") << u"COM 12"_s << 12;
    QTest::newRow("highest") << u"COM255"_s << 255;
    QTest::newRow("beyond a byte") << u"COM256"_s << 0;
    QTest::newRow("zero") << u"COM0"_s << 0;
    QTest::newRow("no number") << u"COMx"_s << 0;
    QTest::newRow("sign") << u"COM-1"_s << 0;
    QTest::newRow("nothing after COM") << u"COM"_s << 0;
    QTest::newRow("empty") << QString() << 0;
  }
  void swapPortNumber() {
    QFETCH(QString, portText);
    QFETCH(int, port);
    QCOMPARE(SwapPortNumber(portText), port);
  }

  // ---- start-up and the status tick ----

  // Tyn.Ini decides the protocol, whether its port opens at start, and the
  // one settings record it connects with; the status tick shows the link.
  void startFromIni_data() {
    QTest::addColumn<QByteArray>("interface");
    QTest::addColumn<QString>("protocol");  // the protocol made; empty: none
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("inst");
    QTest::newRow("ChipCom set up")
        << QByteArray("Protocol=CCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n") << u"CCom"_s
        << true << true;
    QTest::newRow("RAdi2 set up") << QByteArray(
                                         "Protocol=scom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n")
                                  << u"SCom"_s << true << true;
    QTest::newRow("port not listed") << QByteArray("Protocol=CCom\r\nInst=1\r\nPort=9\r\nBaudrate=19200\r\n")
                                     << u"CCom"_s << false << false;
    QTest::newRow("wireless adapter flag")
        << QByteArray("Protocol=CCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nBluetooth=1\r\n") << u"CCom"_s
        << false << false;
    QTest::newRow("Fenk") << QByteArray("Protocol=fEnK\r\nInst=1\r\nPort=7\r\n") << QString() << false
                          << true;
    QTest::newRow("eBUS waits for the connection step")
        << QByteArray("Protocol=ebus\r\nInst=1\r\nPort=5\r\n") << QString() << false << true;
  }
  void startFromIni() {
    QFETCH(QByteArray, interface);
    QFETCH(QString, protocol);
    QFETCH(bool, open);
    QFETCH(bool, inst);
    TLinkRig rig;
    QVERIFY(rig.StartSim());
    rig.WriteIni(interface);
    ScriptedPrompts prompts;
    TLinkController& link = rig.Start();
    QCOMPARE(ActiveProtocol ? ActiveProtocol->Name : QString(), protocol);
    QCOMPARE(ActiveProtocol && ActiveProtocol->IsOpen(), open);
    QCOMPARE(link.InstFlag, inst);
    if (!protocol.isEmpty()) {
      const TPortSettings& settings = link.Settings().Serial(protocol == u"CCom"_s);
      QCOMPARE(settings.Baudrate, 19200u);
      QCOMPARE(&settings, protocol == u"CCom"_s ? &CComSettings : &SComSettings);
    }

    link.StatusTick();
    QCOMPARE(rig.Host.Offline, !open);
    QCOMPARE(rig.Host.LinkOpen, open);
    QCOMPARE(rig.Host.Panels[1], open ? QString() : u"Offline"_s);
    QCOMPARE(rig.Host.Panels[2], open ? u"COM7"_s : QString());
    QVERIFY(prompts.AllAnswered());
  }

  // ---- the interface menus and the swap: Tyn.Ini is read once ----

  // The ChipCom menu while RAdi2 is active creates ChipCom with what
  // [Interface] said at start, even when the file says otherwise by now; the
  // set-up dialog opens its port and a scan follows.
  void interfaceMenuTakesTheStartSettings() {
    TLinkRig rig;
    QVERIFY(rig.StartSim());
    rig.WriteIni("Protocol=SCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\nParity=E\r\n");
    ScriptedPrompts prompts;
    TLinkController& link = rig.Start();
    QVERIFY(ActiveProtocol && ActiveProtocol->IsOpen());
    rig.Host.OpenTerminal();
    rig.WriteIni("Protocol=SCom\r\nInst=1\r\nPort=3\r\nBaudrate=4800\r\nEcho=0\r\nParity=O\r\n");

    TSetupUser user(rig.Link(), false);
    link.SerialInterfaceMenu(true);
    QCOMPARE(user.Dialogs, 1);
    QVERIFY(user.WasOpenAfterConnect);
    auto* chip = qobject_cast<TChipComProtocol*>(ActiveProtocol);
    QVERIFY(chip && chip->IsOpen());
    QCOMPARE(link.Settings().CCom.Baudrate, 19200u);
    QCOMPARE(link.Settings().CCom.Parity, 'E');
    QCOMPARE(link.ProtocolText, u"CCom"_s);
    QCOMPARE(rig.Host.Panels[1], u"CCom"_s);
    QCOMPARE(rig.Host.Panels[2], u"COM7"_s);
    QCOMPARE(rig.Host.ScanClicks, 1);
    QCOMPARE(chip->TerminalHandle.data(), static_cast<QObject*>(rig.Host.Terminal.get()));
    QVERIFY(prompts.AllAnswered());
  }

  // A device that answers the scan in the other serial protocol: the other
  // protocol on the same port, with the start's settings and the wireless
  // flag of the protocol that went, the terminal attached, a new scan.
  void swapsOnTheSamePort() {
    TLinkRig rig;
    QVERIFY(rig.StartSim());
    rig.WriteIni("Protocol=SCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\nParity=O\r\n");
    ScriptedPrompts prompts;
    TLinkController& link = rig.Start();
    QVERIFY(ActiveProtocol && ActiveProtocol->IsOpen());
    rig.Host.OpenTerminal();
    // What the file says by now is not read again.
    rig.WriteIni("Protocol=SCom\r\nInst=1\r\nPort=3\r\nBaudrate=4800\r\nEcho=0\r\n");
    TBusProtocol* old = ActiveProtocol;

    prompts.ExpectMessage(u"No device found!"_s);
    prompts.ExpectMessage(u"Different protocol"_s);
    rig.Host.ClickBusScan();
    QVERIFY(DeviceTable().ScanActive);
    QTRY_VERIFY_WITH_TIMEOUT(link.ProtocolText == u"CCom"_s, 15000);
    QVERIFY(prompts.AllAnswered());
    QVERIFY(ActiveProtocol && ActiveProtocol != old);
    QVERIFY(qobject_cast<TChipComProtocol*>(ActiveProtocol));
    QVERIFY(ActiveProtocol->IsOpen());
    QCOMPARE(int(link.Settings().CCom.Port), DevicePort);
    QCOMPARE(link.Settings().CCom.Baudrate, 19200u);
    QCOMPARE(link.Settings().CCom.Parity, 'O');
    QVERIFY(!link.Settings().CCom.Bluetooth);
    QCOMPARE(rig.Host.Panels[1], u"CCom"_s);
    QCOMPARE(rig.Host.Panels[2], u"COM7"_s);
    QCOMPARE(rig.Host.ScanClicks, 2);
    QCOMPARE(ActiveProtocol->TerminalHandle.data(), static_cast<QObject*>(rig.Host.Terminal.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!DeviceTable().ScanActive, 15000);
    QCOMPARE(DeviceTable().DeviceCount(), 1);
    QVERIFY(prompts.AllAnswered());
  }

  // ---- the wireless adapter ----

  // The keep-alive timer runs only while the adapter is polled and nothing
  // falls due for four minutes; its tick tests the adapter and the terminal
  // shows the command and the answer.
  void keepAliveOnIdleWirelessLink() {
    TLinkRig rig;
    QVERIFY(rig.StartSim(SimDeviceKind::ChipCom, true));
    rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=8\r\nBluetooth=1\r\n");
    ScriptedPrompts prompts;
    TLinkController& link = rig.Start();
    QVERIFY(!ActiveProtocol->IsOpen());  // the adapter is never opened unasked
    QVERIFY(OpenWireless(link));
    rig.Host.OpenTerminal();
    QVERIFY(rig.Host.Terminal);

    QTimer* keepAlive = link.KeepAliveTimer();
    QVERIFY(WaitUntil([&] { return keepAlive->isActive(); }));
    QCOMPARE(keepAlive->interval(), KeepAliveIntervalMs);
    TRecorder wnd;
    TXChgBytes_CCom later(&wnd);
    MakeModeQuery(later, &wnd);
    QVERIFY(later.Schedule(KeepAliveQuietMs - 1000));
    QVERIFY(ActiveProtocol->Send(&later));
    QVERIFY(WaitUntil([&] { return !keepAlive->isActive(); }));
    ActiveProtocol->RemoveService(&later);
    QVERIFY(WaitUntil([&] { return keepAlive->isActive(); }));

    rig.Sim->ClearAdapterCommands();
    link.KeepAliveTick();
    QCOMPARE(rig.Sim->AdapterCommands(), QList<QByteArray>{QByteArray::fromHex("FFF000")});
    const QStringList lines = rig.Host.Terminal->Lines().Lines;
    const int sent = LineIndex(lines, u":Adapter Test SendStr: "_s);
    QVERIFY2(sent >= 0, qPrintable(lines.join(u'\n')));
    QVERIFY(lines[sent].endsWith(u":Adapter Test SendStr: FF F0 00 "_s));
    const int read = LineIndex(lines, u"Adapter Test ReadStr: FF F0 0B 00 "_s);
    QVERIFY2(read > sent, qPrintable(lines.join(u'\n')));
    QVERIFY(ActiveProtocol->PollTimer->isActive());
    QVERIFY(prompts.AllAnswered());
  }

  // While an adapter command waits for its answer nothing is dispatched: a
  // request queued meanwhile goes out afterwards and gets its own answer.
  void adapterCommandHoldsDispatch() {
    TLinkRig rig;
    QVERIFY(rig.StartSim(SimDeviceKind::ChipCom, true));
    rig.WriteIni("Protocol=CCom\r\nPort=8\r\nBluetooth=1\r\n");
    ScriptedPrompts prompts;
    TLinkController& link = rig.Start();
    QVERIFY(OpenWireless(link));
    rig.Host.OpenTerminal();
    rig.Sim->ClearRequests();

    TRecorder wnd;
    TXChgBytes_CCom query(&wnd);
    MakeModeQuery(query, &wnd);
    bool queuedDuringWait = false;
    QTimer::singleShot(50, &link, [&] {
      queuedDuringWait = link.AdapterCommandRunning();
      QVERIFY(query.Schedule(0));
      QVERIFY(ActiveProtocol->Send(&query));
    });
    link.KeepAliveTick();
    QVERIFY(queuedDuringWait);
    QCOMPARE(rig.Sim->RequestCount(), 0);
    QCOMPARE(query.State, xsQueued);
    const QStringList lines = rig.Host.Terminal->Lines().Lines;
    QVERIFY2(LineIndex(lines, u"Adapter Test ReadStr: FF F0 0B 00 "_s) >= 0, qPrintable(lines.join(u'\n')));

    QVERIFY(WaitUntil([&] { return wnd.Finished(&query); }));
    QCOMPARE(wnd.Names(&query), QStringList{u"DONE"_s});
    QCOMPARE(query.Reply.size(), 4);
    QCOMPARE(rig.Sim->RequestCount(), 1);
  }

  // A command asked for while a request is in transfer waits for it.
  void adapterCommandWaitsForTransfer() {
    TLinkRig rig;
    QVERIFY(rig.StartSim(SimDeviceKind::ChipCom, true));
    rig.WriteIni("Protocol=CCom\r\nPort=8\r\nBluetooth=1\r\n");
    ScriptedPrompts prompts;
    TLinkController& link = rig.Start();
    QVERIFY(OpenWireless(link));
    rig.Host.OpenTerminal();

    QVERIFY(rig.Sim->InjectFault(u"late=400"_s));
    TRecorder wnd;
    TXChgBytes_CCom query(&wnd);
    MakeModeQuery(query, &wnd);
    QVERIFY(query.Schedule(0));
    QVERIFY(ActiveProtocol->Send(&query));
    QTRY_VERIFY(ActiveProtocol->actService == &query);
    rig.Sim->ClearAdapterCommands();
    link.AdapterOff();
    QVERIFY(link.AdapterCommandPending());
    QVERIFY(rig.Sim->AdapterCommands().isEmpty());

    QVERIFY(WaitUntil([&] { return wnd.Finished(&query); }));
    QCOMPARE(wnd.Names(&query), QStringList{u"DONE"_s});
    QVERIFY(WaitUntil([&] { return !link.AdapterCommandPending() && !link.AdapterCommandRunning(); }));
    QCOMPARE(rig.Sim->AdapterCommands(), QList<QByteArray>{QByteArray::fromHex("FFFF00")});
    QVERIFY(rig.TerminalHas(u"Adapter Ausschalten ReadStr: FF FF 01 00 "_s));
  }

  // ---- eBUS ----

  // The eBUS trigger: ticked, it keeps the keep-alive timer running on the
  // eBUS link; its tick reads "tCycl_talk_ebus" of the current device and
  // queues the next read that value x 900 ms later.
  void eBusTrigger() {
    TLinkRig rig;
    SimEBusOptions options;
    options.LinkPath = rig.Dir() + u"/ebus-port"_s;
    SimEBusBus bus(options);
    QString error;
    QVERIFY2(bus.Start(&error), qPrintable(error));
    constexpr int address = 0x0120;
    bus.Memory().SetByte(SimRadi2Memory::Xram, address, 3);
    rig.WriteIni("Protocol=ebus\r\nPort=5\r\nPC_Adr=255\r\nConnectionType=1\r\n",
                 "COM5=" + options.LinkPath.toUtf8() + "\r\n");
    ScriptedPrompts prompts;
    TLinkController& link = rig.Start();
    QCOMPARE(link.Settings().eBus.Port, 5);
    QCOMPARE(link.Settings().eBus.PCAddress, 255);
    prompts.ExpectMessage(u"Connect with eBUS adapter?"_s, PbYes);
    TEBusSetupUser user;
    link.AutoConnect();
    QVERIFY(ActiveProtocol && ActiveProtocol->IsOpen());
    QVERIFY(link.TriggerBuffer());
    QTimer* keepAlive = link.KeepAliveTimer();

    // Without the symbol nothing is queued.
    link.SetEBusTrigger(true);
    QVERIFY(keepAlive->isActive());
    link.KeepAliveTick();
    QCOMPARE(link.TriggerBuffer()->State, xsIdle);

    auto device = TBusDevice::Create(u"trigger"_s, u"0001AA521A"_s);
    device->XramList.Add(u"tCycl_talk_ebus"_s, address);
    CurrentBusDevice = device;
    // The idle turns leave the timer running while the trigger is ticked.
    WaitInEventLoop(200);
    QVERIFY(keepAlive->isActive());
    link.KeepAliveTick();
    QVERIFY(!keepAlive->isActive());
    TXChgBytes* trigger = link.TriggerBuffer();
    QVERIFY(trigger->State != xsIdle);
    QVERIFY(WaitUntil([&] { return trigger->State == xsQueued && trigger->GetValue(0) == 3; }));
    const qint64 dueIn = trigger->DueTick - TickCount();
    QVERIFY2(dueIn > 1000 && dueIn <= 2700, qPrintable(QString::number(dueIn)));

    // Unticked, a finished read is not queued again.
    link.SetEBusTrigger(false);
    QVERIFY(WaitUntil([&] { return trigger->State == xsIdle; }, 5000));
    CurrentBusDevice.reset();
    QVERIFY(prompts.AllAnswered());
  }

  // ---- closing ----

  // The keys written at close follow the protocol that ran, with what the
  // set-up dialogs changed in the settings record.
  void closeWritesProtocolKeys_data() {
    QTest::addColumn<QByteArray>("protocol");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("baudrate");
    QTest::addColumn<QString>("parity");
    QTest::newRow("ChipCom") << QByteArray("CCom") << u"CCom"_s << u"9600"_s << u"E"_s;
    QTest::newRow("RAdi2") << QByteArray("scom") << u"SCom"_s << u"4800"_s << u"O"_s;
    QTest::newRow("offline") << QByteArray("Fenk") << u"Fenk"_s << u"<none>"_s << u"<none>"_s;
  }
  void closeWritesProtocolKeys() {
    QFETCH(QByteArray, protocol);
    QFETCH(QString, written);
    QFETCH(QString, baudrate);
    QFETCH(QString, parity);
    TLinkRig rig;
    rig.WriteIni("Protocol=" + protocol + "\r\nPort=9\r\n", "[Extras]\r\nPBMaster=keep\r\n");
    ScriptedPrompts prompts;
    TLinkController& link = rig.Start();
    // What the set-up dialogs would have changed during the run.
    link.Settings().CCom.Baudrate = 9600;
    link.Settings().CCom.Parity = 'E';
    link.Settings().CCom.USB = true;
    link.Settings().SCom.Baudrate = 4800;
    link.Settings().SCom.Parity = 'O';
    link.Settings().SCom.DTR = false;
    rig.Host.IsClosing = true;
    link.BeginClose();
    link.Close(u"ZZ"_s);
    QVERIFY(!ActiveProtocol);
    QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"Protocol"_s), written);
    QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"Baudrate"_s), baudrate);
    QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"Parity"_s), parity);
    QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"PC_Adr"_s), u"<none>"_s);
    QCOMPARE(IniValue(rig.IniPath(), u"Extras"_s, u"PBMaster"_s), u"keep"_s);
    QCOMPARE(IniValue(rig.IniPath(), u"Ports"_s, u"COM7"_s), rig.Link());
    QCOMPARE(IniValue(rig.IniPath(), u"Language"_s, u"Lang"_s), u"2"_s);
    QCOMPARE(IniValue(rig.IniPath(), u"Statusbar"_s, u"Logo"_s), u"ZZ"_s);
    if (written == u"CCom"_s) QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"USB"_s), u"1"_s);
    if (written == u"SCom"_s) QCOMPARE(IniValue(rig.IniPath(), u"Interface"_s, u"DTR"_s), u"0"_s);
    if (written != u"Fenk"_s) QCOMPARE(rig.Host.Panels[3], u"Protocol.Free"_s);
    QVERIFY(prompts.AllAnswered());
  }
};

QTEST_MAIN(TestLinkController)
#include "tst_linkcontroller.moc"
