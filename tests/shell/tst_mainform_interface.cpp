// The main window's interface items against the simulator, end to end
// through the window: the interface menus replace the protocol, a device
// that answers in the other serial protocol makes the window swap protocols
// on the same port, and the adapter items of the Development menu send their
// commands with "Debug ON/Off" following its tick. The link's own rules are
// tested on the link controller (tst_linkcontroller).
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
    QCOMPARE(form.Link->ProtocolText, u"CCom"_s);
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
    QTRY_VERIFY_WITH_TIMEOUT(form.Link->ProtocolText == newText, 15000);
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
    QCOMPARE(form.Item(QStringLiteral("mnuDebugON_OFF"))->isChecked(), ticked);
    QVERIFY(ActiveProtocol->PollTimer->isActive());
  }
};

QTEST_MAIN(TestMainFormInterface)
#include "tst_mainform_interface.moc"
