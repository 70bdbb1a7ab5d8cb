// The main window's network link against the simulator's UDP bus module:
// the tool button (or Development > Netzwerk > Connect) asks for the module
// and connects, the protocol in network mode hands each telegram to the main
// window, which sends it over the link, and the reply comes back; the button
// released leaves network mode.
#include <QTest>
#include <QUdpSocket>

#include "bus/protchipcom.h"
#include "core/langtexts.h"
#include "core/windowhandles.h"
#include "shell/netlink.h"
#include "sim/chipcomdevice.h"
#include "sim/netmodule.h"
#include "tests/bus/bustesttools.h"
#include "tests/shell/mainformrig.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

// A UDP port free at the moment.
quint16 FreeUdpPort() {
  QUdpSocket s;
  s.bind(QHostAddress::LocalHost, 0);
  return s.localPort();
}

// The main window started on the simulated ChipCom device (its port open) and
// the simulator's bus module on loopback, the window's link pointed at it;
// every prompt scripted.
struct TModuleRig : TMainFormRig {
  SimUdpBusModule Module;
  ScriptedPrompts Prompts;

  // The main window; null, with error saying why, when a part did not start.
  TMainForm* StartBeside(QString* error) {
    if (!StartSim()) {
      *error = u"the simulator did not start"_s;
      return nullptr;
    }
    WriteIni("Protocol=CCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n");
    TMainForm& form = Start();
    if (!Module.Start(0, error)) return nullptr;
    form.NetLink->UdpRemotePort = Module.Port();
    form.NetLink->UdpLocalPort = FreeUdpPort();
    return &form;
  }
};

}  // namespace

class TestMainFormNet : public QObject {
  Q_OBJECT

 private slots:
  void init() { TLangTexts::Instance().SetLanguage(LangEnglish); }

  void telegramsGoOverTheUdpLink_data() {
    QTest::addColumn<bool>("fromMenu");  // Netzwerk > Connect instead of the tool button
    QTest::newRow("tool button") << false;
    QTest::newRow("Netzwerk > Connect") << true;
  }
  void telegramsGoOverTheUdpLink() {
    QFETCH(bool, fromMenu);
    TModuleRig rig;
    QString error;
    TMainForm* started = rig.StartBeside(&error);
    QVERIFY2(started, qPrintable(error));
    TMainForm& form = *started;
    QVERIFY(qobject_cast<TChipComProtocol*>(ActiveProtocol));
    QVERIFY(ActiveProtocol->IsOpen());
    QCOMPARE(MainWindowHandle.data(), static_cast<QObject*>(&form));
    rig.TicksToStatus();  // the start-up scan goes over the serial line
    QTRY_VERIFY_WITH_TIMEOUT(!DeviceTable().ScanActive, 15000);

    rig.Prompts.ExpectInput(u"Busmodul IP-Adress:"_s, u"127.0.0.1"_s);
    rig.Prompts.ExpectMessage(u"Neues Busmodul?"_s, PbNo);
    if (fromMenu)
      form.Item(QStringLiteral("mnuIPConnect"))->trigger();
    else
      form.Item(QStringLiteral("TbUDPConnect"))->trigger();
    QVERIFY(rig.Prompts.AllAnswered());
    QVERIFY(form.Item(QStringLiteral("TbUDPConnect"))->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(ActiveProtocol->NetMode, 5000);
    QCOMPARE(rig.Module.Received.value(0), QByteArray::fromHex("01"));
    QTRY_COMPARE(form.PanelText(0), u"127.0.0.1 connected"_s);
    rig.Tick();  // the status tick leaves the link's text alone
    QCOMPARE(form.PanelText(0), u"127.0.0.1 connected"_s);
    QCOMPARE(IniValue(rig.IniPath(), u"UDP"_s, u"RemoteHost"_s), u"127.0.0.1"_s);

    // A request of a device window goes to the module, not over the serial line.
    rig.Module.Device().SetInfoValue(3116, 0x0102);
    rig.Sim->ClearRequests();
    TRecorder wnd;
    TXChgBytes_CCom query(&wnd);
    query.InitRaw(&wnd);
    query.Request = Tel({0x04, 0x51, 0x0C, 0x2C});
    query.ReplyKind = 9;
    QVERIFY(query.Schedule(0));
    QVERIFY(ActiveProtocol->Send(&query));
    QTRY_VERIFY_WITH_TIMEOUT(wnd.Finished(&query), 10000);
    QCOMPARE(wnd.Names(&query), QStringList{u"DONE"_s});
    QCOMPARE(query.Reply, Tel({0x03, 0x01, 0x02}));
    const QByteArray sent = rig.Module.Received.last();
    QCOMPARE(sent.at(0), char(0x03));
    QCOMPARE(sent.mid(1, query.Request.size()), query.Request);
    QCOMPARE(rig.Sim->RequestCount(), 0);

    // Released: the link goes without a word to the module, network mode ends.
    const int datagrams = rig.Module.Received.size();
    form.Item(QStringLiteral("TbUDPConnect"))->trigger();
    QVERIFY(!form.Item(QStringLiteral("TbUDPConnect"))->isChecked());
    QVERIFY(!form.NetLink->UdpUp());
    QVERIFY(!ActiveProtocol->NetMode);
    QCOMPARE(rig.Module.Received.size(), datagrams);
    QVERIFY(rig.Prompts.AllAnswered());
  }

  // The link ends by "Abbruch", by the module or by its silence: the tool
  // button comes up and network mode ends.
  void linkEndsButtonComesUp_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    QTest::newRow("Abbruch") << u"abort"_s << u"Busmodul hat auf Abbruch geantwortet!"_s;
    QTest::newRow("module aborts") << u"module"_s << u"Busmodul hat Verbindung abgebrochen!"_s;
    QTest::newRow("module silent") << u"silent"_s << u"Busmodul hat nicht geantwortet!"_s;
  }
  void linkEndsButtonComesUp() {
    QFETCH(QString, how);
    QFETCH(QString, message);
    TModuleRig rig;
    QString error;
    TMainForm* started = rig.StartBeside(&error);
    QVERIFY2(started, qPrintable(error));
    TMainForm& form = *started;
    form.NetLink->UdpPeriodMs = 100;
    // The module's address switch as the user reads it off the rig.Module.
    rig.Prompts.ExpectInput(u"Busmodul IP-Adress:"_s, u"127.0.0.1"_s);
    rig.Prompts.ExpectMessage(u"Neues Busmodul?"_s, PbYes);
    rig.Prompts.ExpectInput(u"Bitte eingeben (in hex):"_s, QString::number(rig.Module.SwitchAddress, 16));
    form.Item(QStringLiteral("TbUDPConnect"))->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(ActiveProtocol->NetMode, 5000);
    QVERIFY(form.Item(QStringLiteral("TbUDPConnect"))->isChecked());

    rig.Prompts.ExpectMessage(message);
    if (how == u"abort"_s) {
      form.Item(QStringLiteral("mnuAbortUDP"))->trigger();
    } else if (how == u"module"_s) {
      rig.Module.SendAbort();
    } else {
      rig.Module.Silent = true;
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.Prompts.AllAnswered(), 5000);
    if (how == u"abort"_s) QCOMPARE(rig.Module.Received.last().at(0), char(0x07));
    QVERIFY(!form.Item(QStringLiteral("TbUDPConnect"))->isChecked());
    QVERIFY(!form.NetLink->UdpUp());
    QVERIFY(!ActiveProtocol->NetMode);
  }

  // Development > Netzwerk > "Connect" while the link is up connects again:
  // the questions are asked and the module gets a new connect datagram. A
  // cancelled or empty host question brings the button up and leaves no link
  // behind it; the button always shows whether a link is up.
  void menuConnectWhileTheLinkIsUp_data() {
    QTest::addColumn<QString>("host");  // "-": the question cancelled
    QTest::addColumn<bool>("up");
    QTest::newRow("questions answered") << u"127.0.0.1"_s << true;
    QTest::newRow("host cancelled") << u"-"_s << false;
    QTest::newRow("host empty") << u" "_s << false;
  }
  void menuConnectWhileTheLinkIsUp() {
    QFETCH(QString, host);
    QFETCH(bool, up);
    TModuleRig rig;
    QString error;
    TMainForm* started = rig.StartBeside(&error);
    QVERIFY2(started, qPrintable(error));
    TMainForm& form = *started;
    QAction* button = form.Item(QStringLiteral("TbUDPConnect"));
    rig.Prompts.ExpectInput(u"Busmodul IP-Adress:"_s, u"127.0.0.1"_s);
    rig.Prompts.ExpectMessage(u"Neues Busmodul?"_s, PbNo);
    form.Item(QStringLiteral("mnuIPConnect"))->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(ActiveProtocol->NetMode, 5000);
    QVERIFY(button->isChecked());
    QTRY_COMPARE(rig.Module.Received.count(QByteArray::fromHex("01")), 1);

    if (host == u"-"_s) {
      rig.Prompts.ExpectInput(u"Busmodul IP-Adress:"_s, QString(), false);
    } else {
      rig.Prompts.ExpectInput(u"Busmodul IP-Adress:"_s, host);
      if (up) rig.Prompts.ExpectMessage(u"Neues Busmodul?"_s, PbNo);
    }
    form.Item(QStringLiteral("mnuIPConnect"))->trigger();
    QVERIFY(rig.Prompts.AllAnswered());
    QCOMPARE(button->isChecked(), up);
    QCOMPARE(form.NetLink->UdpUp(), up);
    if (up) {
      QTRY_COMPARE_WITH_TIMEOUT(rig.Module.Received.count(QByteArray::fromHex("01")), 2, 5000);
      QTRY_VERIFY_WITH_TIMEOUT(ActiveProtocol->NetMode, 5000);
      QCOMPARE(form.PanelText(0), u"127.0.0.1 connected"_s);
    } else {
      QVERIFY(!ActiveProtocol->NetMode);
      QCOMPARE(rig.Module.Received.count(QByteArray::fromHex("01")), 1);
      QCOMPARE(form.PanelText(0), u"XX"_s);
    }
  }

  // Closing the program with the link up keeps the user's logo in Tyn.Ini,
  // not the link's status text, and the next start shows the logo.
  void closeWithTheLinkUpKeepsTheLogo() {
    TModuleRig rig;
    QString error;
    TMainForm* started = rig.StartBeside(&error);
    QVERIFY2(started, qPrintable(error));
    TMainForm& form = *started;
    QCOMPARE(form.PanelText(0), u"XX"_s);
    rig.Prompts.ExpectInput(u"Busmodul IP-Adress:"_s, u"127.0.0.1"_s);
    rig.Prompts.ExpectMessage(u"Neues Busmodul?"_s, PbNo);
    form.Item(QStringLiteral("TbUDPConnect"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(form.PanelText(0), u"127.0.0.1 connected"_s, 5000);
    const int datagrams = rig.Module.Received.size();

    form.close();
    QCOMPARE(IniValue(rig.IniPath(), u"Statusbar"_s, u"Logo"_s), u"XX"_s);
    QCOMPARE(IniValue(rig.IniPath(), u"UDP"_s, u"RemoteHost"_s), u"127.0.0.1"_s);
    QCOMPARE(rig.Module.Received.size(), datagrams);  // the link goes without a word
    rig.Form.reset();
    TMainForm& next = rig.Start();
    QCOMPARE(next.PanelText(0), u"XX"_s);
    QVERIFY(rig.Prompts.AllAnswered());
  }

  // "Falsche Adr" ticks and unticks with the link's state and asks for the
  // switch address.
  void falscheAdrTick() {
    TMainFormRig rig;
    rig.WriteIni("Protocol=Fenk\r\n");
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    prompts.ExpectInput(u"Bitte eingeben (in hex):"_s, u"12"_s);
    form.Item(QStringLiteral("mnuFalscheAdr"))->trigger();
    QVERIFY(form.Item(QStringLiteral("mnuFalscheAdr"))->isChecked());
    QCOMPARE(form.NetLink->SwitchAddress, quint16(0x12));
    prompts.ExpectInput(u"Bitte eingeben (in hex):"_s, QString(), false);
    form.Item(QStringLiteral("mnuFalscheAdr"))->trigger();
    QVERIFY(!form.Item(QStringLiteral("mnuFalscheAdr"))->isChecked());
    QCOMPARE(form.NetLink->SwitchAddress, quint16(0x12));
    QVERIFY(prompts.AllAnswered());
  }
};

QTEST_MAIN(TestMainFormNet)
#include "tst_mainform_net.moc"
