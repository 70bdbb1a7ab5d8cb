// The network links end to end: the real ChipCom and RAdi2 protocols in
// network mode, a stand-in main window that hands WM_SEND_NET_TELEGRAM to the
// link, and the simulator's UDP bus module and TCP gateway on loopback.

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <memory>

#include "bus/portmap.h"
#include "core/busdevice.h"
#include "core/langtexts.h"
#include "core/windowhandles.h"
#include "core/workdir.h"
#include "shell/devicetable.h"
#include "shell/netlink.h"
#include "shell/tynini.h"
#include "sim/chipcomdevice.h"
#include "sim/netmodule.h"
#include "sim/radi2memory.h"
#include "tests/bus/chipcomrig.h"
#include "tests/bus/scomrig.h"
#include "tests/shell/scanrig.h"
#include "tests/support/scriptedprompts.h"

namespace {

// The main window's part in the exchange: WM_SEND_NET_TELEGRAM goes to the link.
class TMainWindowStandIn : public QObject {
 public:
  explicit TMainWindowStandIn(TNetLink& link) : m_link(link) { MainWindowHandle = this; }
  ~TMainWindowStandIn() override { MainWindowHandle = nullptr; }
  bool LeaveNetMode = false;  // the link went down just before the telegram
  QList<QByteArray> Telegrams;

  bool event(QEvent* e) override {
    TWinMessage* m = AsWinMessage(e);
    if (!m) return QObject::event(e);
    if (m->Msg == WM_SEND_NET_TELEGRAM) {
      Telegrams.append(NetTelegram);
      if (LeaveNetMode && ActiveProtocol) ActiveProtocol->NetMode = false;
      m_link.SendNetTelegram();
    }
    return true;
  }

 private:
  TNetLink& m_link;
};

class TPanels final : public IStatusSink {
 public:
  TPanels() { SetStatusSink(this); }
  ~TPanels() override { SetStatusSink(nullptr); }
  void SetStatusText(const QString&) override {}
  void SetPanelText(int panel, const QString& text) override { Panel[panel] = text; }
  QMap<int, QString> Panel;
};

// A UDP port free at the moment.
quint16 FreeUdpPort() {
  QUdpSocket s;
  s.bind(QHostAddress::LocalHost, 0);
  return s.localPort();
}

const QByteArray ReadInfo3116 = Tel({0x04, 0x51, 0x0C, 0x2C});

// Everything one UDP case needs, connected and in network mode.
struct TUdpRig {
  TChipComRig Rig{TLinkKind{}};
  TNetLink Link;
  TMainWindowStandIn Main{Link};
  SimUdpBusModule Module;
  TPanels Panels;

  bool Start(bool switchAddressing, QString* error, bool connect = true) {
    if (!Rig.Start(error)) return false;
    if (!Module.Start(0, error)) return false;
    Module.SwitchAddress = 0x0012;
    Link.UdpRemotePort = Module.Port();
    Link.UdpLocalPort = FreeUdpPort();
    Link.UdpPeriodMs = 200;
    Link.SwitchAddressing = switchAddressing;
    Link.SwitchAddress = 0x0012;
    Link.Panel0Idle = QStringLiteral("VK");
    if (!connect) return true;
    if (!Link.ConnectUdp(QStringLiteral("127.0.0.1"))) return false;
    if (!QTest::qWaitFor([&] { return Rig.Prot->NetMode; }, 5000)) {
      *error = QStringLiteral("no network mode");
      return false;
    }
    return true;
  }
};

}  // namespace

class TestNetLink : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("varnik.bus.warning=false")); }
  void init() {
    TPortMap::Clear();
    DeviceTable().Reset();
    DeviceTable().ScanActive = false;
    DeviceTable().LastIdent.clear();
  }
  void cleanup() {
    TPortMap::Clear();
    DeviceTable().Reset();
  }

  // A ChipCom bus scan through the bus module or the gateway (its frames
  // split in two) enters the device.
  void scanOverTheNetwork_data() {
    QTest::addColumn<bool>("tcp");
    QTest::newRow("UDP bus module, switch address") << false;
    QTest::newRow("TCP gateway, frames split") << true;
  }
  void scanOverTheNetwork() {
    QFETCH(bool, tcp);
    QTemporaryDir work;
    WorkDir = work.path();
    SetProgramDir(work.path());
    TLangTexts::Instance().SetLanguage(LangEnglish);
    TUdpRig u;
    QString error;
    QVERIFY2(u.Start(true, &error, !tcp), qPrintable(error));
    SimTcpGateway gateway;
    SimChipComState* device = &u.Module.Device();
    if (tcp) {
      QVERIFY2(gateway.Start(0, &error), qPrintable(error));
      gateway.SplitFrames = true;
      u.Link.TcpPort = gateway.Port();
      u.Link.ConnectTcp(QStringLiteral("127.0.0.1"));
      QVERIFY(QTest::qWaitFor([&] { return u.Panels.Panel.value(3).startsWith(QStringLiteral("Connected")); },
                              5000));
      device = &gateway.Device();
    }
    const QByteArray ident("0201AA500A");
    for (int i = 0; i < 5; ++i)
      device->SetInfoValue(quint16(537 + i), quint16(quint8(ident[2 * i]) << 8 | quint8(ident[2 * i + 1])));
    device->SetInfoValue(3167, 500);
    TScanHostStub host;
    TScanController scan(&host);
    scan.BusScanClick();
    QVERIFY(QTest::qWaitFor([] { return !DeviceTable().ScanActive; }, 30000));
    QCOMPARE(DeviceTable().DeviceCount(), 1);
    QCOMPARE(DeviceTable().Entry(1)->Name, QStringLiteral("HLD 500 Fw 01"));
    QCOMPARE(u.Rig.Sim().RequestCount(), 0);  // nothing went over the serial line
  }

  // Connect, [02], network mode; a read and a write go through the module to
  // the device, with or without the address switch.
  void udpExchange_data() {
    QTest::addColumn<bool>("switchAddressing");
    QTest::newRow("no switch address") << false;
    QTest::newRow("switch address 0012") << true;
  }
  void udpExchange() {
    QFETCH(bool, switchAddressing);
    TUdpRig u;
    QString error;
    QVERIFY2(u.Start(switchAddressing, &error), qPrintable(error));
    QCOMPARE(u.Module.Received.first(), switchAddressing ? Bytes({0x01, 0x00, 0x12}) : Bytes({0x01}));
    QCOMPARE(u.Panels.Panel.value(0), QStringLiteral("127.0.0.1 connected"));
    // The keep-alive exchange runs.
    QVERIFY(QTest::qWaitFor([&] { return u.Module.KeepAlives > 3; }, 5000));

    u.Module.Device().SetInfoValue(3116, 7);
    auto job = u.Rig.Raw(ReadInfo3116, 9);
    QVERIFY(u.Rig.Run(job.get()));
    QCOMPARE(u.Rig.Wnd.Names(job.get()), QStringList{"DONE"});
    QCOMPARE(job->Reply, Tel({0x03, 0x00, 0x07}));
    const QByteArray net = u.Main.Telegrams.last();
    QCOMPARE(net.size(), 1 + ReadInfo3116.size() + 2);
    const QByteArray sent = u.Module.Received.last();
    if (switchAddressing) {
      QCOMPARE(sent.size(), net.size() + 2);
      QCOMPARE(sent.left(3), Bytes({0x03, 0x00, 0x12}));
      QCOMPARE(sent.mid(3), net.mid(1));
    } else {
      QCOMPARE(sent, net);
    }

    u.Module.Device().SetAccessLevel(10);
    auto write = u.Rig.Raw(Tel({0x03, 0x10, 0xFF}), -1);
    QVERIFY(u.Rig.Run(write.get()));
    QCOMPARE(write->Reply, Bytes({0x81}));
    QVERIFY(u.Module.Device().ProgrammingMode());
  }

  // Replies the link must not take: a foreign switch address (message), a
  // short datagram of an unknown kind, a length beyond the datagram. The
  // request waits for its time-out, and the repeat gets the right reply.
  void udpBadReplies_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("waitsForTimeout");
    QTest::newRow("other switch address") << "address" << true;
    QTest::newRow("length beyond the datagram") << "garbage" << true;
    QTest::newRow("short datagram before the reply") << "short" << false;
    QTest::newRow("late reply") << "late" << false;
  }
  void udpBadReplies() {
    QFETCH(QString, fault);
    QFETCH(bool, waitsForTimeout);
    TUdpRig u;
    QString error;
    QVERIFY2(u.Start(true, &error), qPrintable(error));
    TLogCapture log;
    ScriptedPrompts prompts;
    if (fault == "address") {
      u.Module.WrongAddressReplies = 1;
      prompts.ExpectMessage(QStringLiteral("Fehlerhafte Schalteradresse empfangen"));
    }
    if (fault == "garbage") u.Module.GarbageReplies = 1;
    if (fault == "short") u.Module.ShortReplies = 1;
    if (fault == "late") u.Module.LateReplyMs = 800;
    u.Module.Device().SetInfoValue(3116, 0x0102);
    auto job = u.Rig.Raw(ReadInfo3116, 9);
    QVERIFY(u.Rig.Run(job.get()));
    QCOMPARE(u.Rig.Wnd.Names(job.get()), QStringList{"DONE"});
    QCOMPARE(job->Reply, Tel({0x03, 0x01, 0x02}));
    QCOMPARE(u.Main.Telegrams.size(), waitsForTimeout ? 2 : 1);
    QVERIFY(prompts.AllAnswered());
    if (fault == "garbage") QVERIFY(log.Contains(QStringLiteral("beyond the datagram")));
  }

  // The module falls silent: after five periods the link is dropped with
  // the message and the waiting request fails.
  void udpSilence() {
    TUdpRig u;
    QString error;
    QVERIFY2(u.Start(false, &error), qPrintable(error));
    QSignalSpy dropped(&u.Link, &TNetLink::UdpDropped);
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("Busmodul hat nicht geantwortet!"));
    u.Module.Silent = true;
    auto job = u.Rig.Raw(ReadInfo3116, 9);
    QVERIFY(u.Rig.Run(job.get()));
    QCOMPARE(u.Rig.Wnd.Names(job.get()), QStringList{"FAILED"});
    QCOMPARE(dropped.count(), 1);
    QVERIFY(!u.Link.UdpUp());
    QVERIFY(!u.Rig.Prot->NetMode);
    QCOMPARE(u.Panels.Panel.value(0), QStringLiteral("VK"));
    QVERIFY(prompts.AllAnswered());
  }

  // The link goes down: the module aborts, the user aborts ("Abbruch"), or
  // the tool button is released (nothing is sent then).
  void udpLinkEnds_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    QTest::newRow("module aborts") << "module"
                                   << "Busmodul hat Verbindung abgebrochen!";
    QTest::newRow("Abbruch") << "abort"
                             << "Busmodul hat auf Abbruch geantwortet!";
    QTest::newRow("button released") << "release"
                                     << "";
  }
  void udpLinkEnds() {
    QFETCH(QString, how);
    QFETCH(QString, message);
    TUdpRig u;
    QString error;
    QVERIFY2(u.Start(true, &error), qPrintable(error));
    ScriptedPrompts prompts;
    if (!message.isEmpty()) prompts.ExpectMessage(message);
    const int received = int(u.Module.Received.size());
    if (how == "module") u.Module.SendAbort();
    if (how == "abort") u.Link.AbortUdpClick();
    if (how == "release") QVERIFY(!u.Link.TbUDPConnectClick(false, nullptr));
    QVERIFY(QTest::qWaitFor([&] { return !u.Rig.Prot->NetMode && prompts.AllAnswered(); }, 5000));
    QVERIFY(!u.Link.UdpUp());
    QTest::qWait(50);
    const int keepAlives = u.Module.KeepAlives;
    QTest::qWait(500);
    QCOMPARE(u.Module.KeepAlives, keepAlives);
    if (how == "abort") {
      QCOMPARE(u.Module.Received.size(), received + 1);
      QCOMPARE(u.Module.Received.last(), Bytes({0x07, 0x00, 0x12}));
    } else {
      QCOMPARE(u.Module.Received.size(), received);
    }
  }

  // Datagrams from another port change nothing: no network mode from a
  // foreign [02], no drop from a foreign [07]; the module's own [02] counts.
  void udpForeignSender() {
    TUdpRig u;
    QString error;
    QVERIFY2(u.Start(false, &error, false), qPrintable(error));
    TLogCapture log;
    u.Module.Silent = true;
    QVERIFY(u.Link.ConnectUdp(QStringLiteral("127.0.0.1")));
    QVERIFY(QTest::qWaitFor([&] { return u.Module.Connects + int(u.Module.Received.size()) > 0; }, 5000));
    u.Module.SendToPeer(Bytes({0x02}), true);
    QTest::qWait(200);
    QVERIFY(!u.Rig.Prot->NetMode);
    QVERIFY(log.Contains(QStringLiteral("not the bus module")));
    u.Module.SendToPeer(Bytes({0x02, 0x00, 0x00, 0x00}));
    QVERIFY(QTest::qWaitFor([&] { return u.Rig.Prot->NetMode; }, 5000));
    u.Module.SendToPeer(Bytes({0x07, 0x00, 0x12}), true);
    QTest::qWait(200);
    QVERIFY(u.Rig.Prot->NetMode);
    QVERIFY(u.Link.UdpUp());
  }

  // A telegram to send while the link is not in network mode fails the request.
  void telegramOutsideNetMode() {
    TUdpRig u;
    QString error;
    QVERIFY2(u.Start(false, &error), qPrintable(error));
    u.Main.LeaveNetMode = true;
    auto job = u.Rig.Raw(ReadInfo3116, 9);
    QVERIFY(u.Rig.Run(job.get(), 5000));
    QCOMPARE(u.Rig.Wnd.Names(job.get()), QStringList{"FAILED"});
    QCOMPARE(u.Main.Telegrams.size(), 1);
  }

  // The connect questions, [UDP] read and written back, the switch address checked.
  void udpConnectQuestions_data() {
    QTest::addColumn<QString>("host");   // "<cancel>" cancels
    QTest::addColumn<int>("newModule");  // -1 not asked, else PbYes / PbNo
    QTest::addColumn<QString>("switchText");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("iniHost");
    QTest::addColumn<QString>("iniSwitch");
    QTest::addColumn<int>("address");  // -1: no switch addressing
    QTest::newRow("cancelled") << "<cancel>" << -1 << "" << false << "192.168.7.7"
                               << "0AB" << -1;
    QTest::newRow("empty host") << "" << -1 << "" << false << "192.168.7.7"
                                << "0AB" << -1;
    QTest::newRow("old module") << "127.0.0.1" << int(PbNo) << "" << true << "127.0.0.1"
                                << "0AB" << -1;
    QTest::newRow("new module 12") << "127.0.0.1" << int(PbYes) << "12" << true << "127.0.0.1"
                                   << "12" << 0x12;
    QTest::newRow("new module FFFF") << "127.0.0.1" << int(PbYes) << "ffff" << true << "127.0.0.1"
                                     << "ffff" << 0xFFFF;
    QTest::newRow("five digits") << "127.0.0.1" << int(PbYes) << "10000" << false << "127.0.0.1"
                                 << "0AB" << -1;
    QTest::newRow("not hex") << "127.0.0.1" << int(PbYes) << "1G" << false << "127.0.0.1"
                             << "0AB" << -1;
  }
  void udpConnectQuestions() {
    QFETCH(QString, host);
    QFETCH(int, newModule);
    QFETCH(QString, switchText);
    QFETCH(bool, up);
    QFETCH(QString, iniHost);
    QFETCH(QString, iniSwitch);
    QFETCH(int, address);
    QTemporaryDir dir;
    {
      TTynIni ini(dir.path());
      ini.Settings.RemoteHost = QStringLiteral("192.168.7.7");
      ini.Settings.SchalterAdr = QStringLiteral("0AB");
      ini.Write({TTynKey::RemoteHost, TTynKey::SchalterAdr});
      QVERIFY(ini.Save());
    }
    TUdpRig u;
    QString error;
    QVERIFY2(u.Start(false, &error, false), qPrintable(error));
    u.Link.SwitchAddress = 0x0777;
    if (address >= 0) u.Module.SwitchAddress = quint16(address);
    TTynIni ini(dir.path());
    ScriptedPrompts prompts;
    if (host == "<cancel>")
      prompts.ExpectInput(QStringLiteral("Busmodul IP-Adress:"), QString(), false);
    else
      prompts.ExpectInput(QStringLiteral("Busmodul IP-Adress:"), host);
    if (newModule >= 0) prompts.ExpectMessage(QStringLiteral("Neues Busmodul?"), newModule);
    if (!switchText.isEmpty()) prompts.ExpectInput(QStringLiteral("Bitte eingeben (in hex):"), switchText);
    if (!switchText.isEmpty() && !up)
      prompts.ExpectMessage(switchText + QStringLiteral(" Value out of limits!"));
    QCOMPARE(u.Link.TbUDPConnectClick(true, &ini), up);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(u.Link.UdpUp(), up);
    TTynIni after(dir.path());
    QCOMPARE(after.Settings.RemoteHost, iniHost);
    QCOMPARE(after.Settings.SchalterAdr, iniSwitch);
    if (up) {
      QCOMPARE(u.Link.SwitchAddressing, address >= 0);
      if (address >= 0) QCOMPARE(int(u.Link.SwitchAddress), address);
      QVERIFY(QTest::qWaitFor([&] { return u.Rig.Prot->NetMode; }, 5000));
    } else {
      QCOMPARE(int(u.Link.SwitchAddress), 0x0777);
    }
  }

  // "Falsche Adr" changes the address only, offering the old one in four digits.
  void falscheAdr() {
    TNetLink link;
    link.SwitchAddress = 0x0012;
    ScriptedPrompts prompts;
    prompts.ExpectInput(QStringLiteral("Bitte eingeben (in hex):"), QStringLiteral("0013"));
    link.FalscheAdrClick();
    QVERIFY(link.FalscheAdrChecked);
    QCOMPARE(int(link.SwitchAddress), 0x13);
    QVERIFY(!link.SwitchAddressing);
    QVERIFY(prompts.AllAnswered());
    // Cancelled: the tick still toggles, the address stays.
    prompts.ExpectInput(QStringLiteral("Bitte eingeben (in hex):"), QString(), false);
    link.FalscheAdrClick();
    QVERIFY(!link.FalscheAdrChecked);
    QCOMPARE(int(link.SwitchAddress), 0x13);
  }

  // A local port in use: a clear message, no link.
  void udpPortInUse() {
    TUdpRig u;
    QString error;
    QVERIFY2(u.Start(false, &error, false), qPrintable(error));
    QUdpSocket blocker;
    QVERIFY(blocker.bind(QHostAddress::AnyIPv4, u.Link.UdpLocalPort));
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("UDP port %1").arg(u.Link.UdpLocalPort));
    QVERIFY(!u.Link.ConnectUdp(QStringLiteral("127.0.0.1")));
    QVERIFY(!u.Link.UdpUp());
    QVERIFY(prompts.AllAnswered());
  }

  // ChipCom through the TCP gateway, its frames whole, split in two, or two
  // merged in one segment.
  void tcpChipCom_data() {
    QTest::addColumn<bool>("split");
    QTest::addColumn<int>("merge");
    QTest::newRow("whole frames") << false << 0;
    QTest::newRow("every frame split") << true << 0;
    QTest::newRow("two frames merged") << false << 1;
    QTest::newRow("split and merged") << true << 1;
  }
  void tcpChipCom() {
    QFETCH(bool, split);
    QFETCH(int, merge);
    TChipComRig rig{TLinkKind{}};
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TNetLink link;
    TMainWindowStandIn mainWindow(link);
    TPanels panels;
    SimTcpGateway gateway;
    QVERIFY2(gateway.Start(0, &error), qPrintable(error));
    gateway.SplitFrames = split;
    gateway.MergeFrames = merge;
    link.TcpPort = gateway.Port();
    link.ConnectTcp(QStringLiteral("127.0.0.1"));
    QVERIFY(rig.Prot->NetMode);
    QVERIFY(QTest::qWaitFor(
        [&] { return panels.Panel.value(3) == QStringLiteral("Connected to: 127.0.0.1"); }, 5000));
    gateway.Device().SetInfoValue(3116, 0x0A0B);
    gateway.Device().SetAccessLevel(10);
    for (int round = 0; round < 3; ++round) {
      auto job = rig.Raw(ReadInfo3116, 9);
      QVERIFY(rig.Run(job.get()));
      QCOMPARE(rig.Wnd.Names(job.get()), QStringList{"DONE"});
      QCOMPARE(job->Reply, Tel({0x03, 0x0A, 0x0B}));
      auto write = rig.Raw(Tel({0x03, 0x10, 0xFF}), -1);
      QVERIFY(rig.Run(write.get()));
      QCOMPARE(write->Reply, Bytes({0x81}));
    }
    QVERIFY(gateway.Device().ProgrammingMode());
  }

  // An RAdi2 read and write through the gateway: one byte per item.
  void tcpRadi2() {
    TSComRig rig({false, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TNetLink link;
    TMainWindowStandIn mainWindow(link);
    TPanels panels;
    SimTcpGateway gateway;
    QVERIFY2(gateway.Start(0, &error), qPrintable(error));
    link.TcpPort = gateway.Port();
    link.ConnectTcp(QStringLiteral("127.0.0.1"));
    QVERIFY(QTest::qWaitFor([&] { return !panels.Panel.value(3).isEmpty(); }, 5000));
    gateway.Memory().SetByte(SimRadi2Memory::Eeprom, 300, 0x61);
    gateway.Memory().SetByte(SimRadi2Memory::Eeprom, 1, 0x34);
    auto b = SComBuffer(&rig.Wnd, {"R0001", "R012C", "W07FF=5E"});
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get()), QStringList{"DONE"});
    QCOMPARE(b->Items(0)->Value, quint8(0x34));
    QCOMPARE(b->Items(1)->Value, quint8(0x61));
    QCOMPARE(int(b->Items(1)->Addr), 300);
    QCOMPARE(gateway.Memory().Read('R', 2047), 0x5E);
    QCOMPARE(gateway.Telegrams, 3);
  }

  // No gateway: the panel says so, no box, no network mode. The gateway
  // going away ends network mode.
  void tcpRefusedAndGone() {
    TChipComRig rig{TLinkKind{}};
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TNetLink link;
    TMainWindowStandIn mainWindow(link);
    TPanels panels;
    ScriptedPrompts prompts;  // any box would fail the test
    auto gateway = std::make_unique<SimTcpGateway>();
    QVERIFY2(gateway->Start(0, &error), qPrintable(error));
    const quint16 port = gateway->Port();
    gateway.reset();
    link.TcpPort = port;
    link.ConnectTcp(QStringLiteral("127.0.0.1"));
    QVERIFY(QTest::qWaitFor(
        [&] { return panels.Panel.value(3) == QStringLiteral("Error connecting to : 127.0.0.1"); }, 5000));
    QVERIFY(!rig.Prot->NetMode);

    gateway = std::make_unique<SimTcpGateway>();
    QVERIFY2(gateway->Start(port, &error), qPrintable(error));
    link.ConnectTcp(QStringLiteral("127.0.0.1"));
    QVERIFY(
        QTest::qWaitFor([&] { return panels.Panel.value(3).startsWith(QStringLiteral("Connected")); }, 5000));
    gateway.reset();
    QVERIFY(QTest::qWaitFor([&] { return !rig.Prot->NetMode; }, 5000));
    QCOMPARE(panels.Panel.value(3), QString());
  }

  // Options > Interface > TCP/IP: no host, nothing; a host, connected.
  void tcpMenu() {
    TChipComRig rig{TLinkKind{}};
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TNetLink link;
    SimTcpGateway gateway;
    QVERIFY2(gateway.Start(0, &error), qPrintable(error));
    link.TcpPort = gateway.Port();
    ScriptedPrompts prompts;
    prompts.ExpectInput(QStringLiteral("Address Name:"), QString());
    link.TcpIpClick();
    QVERIFY(!link.TcpActive());
    QVERIFY(!rig.Prot->NetMode);
    prompts.ExpectInput(QStringLiteral("Address Name:"), QStringLiteral("127.0.0.1"));
    link.TcpIpClick();
    QVERIFY(link.TcpActive());
    QVERIFY(rig.Prot->NetMode);
    QCOMPARE(link.TcpHost(), QStringLiteral("127.0.0.1"));
    QVERIFY(prompts.AllAnswered());
  }
};

QTEST_MAIN(TestNetLink)
#include "tst_netlink.moc"
