// The serial set-up dialogs: the port list and port numbers, the baud-rate
// check, the Bluetooth interlock, connecting to a pseudo-terminal path typed
// into the port box, and the three adapter tests, each against the
// simulator as a user drives the dialog.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "bus/comport.h"
#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/protchipcom.h"
#include "bus/protscom.h"
#include "bus/setupdlg.h"
#include "core/accesskeys.h"
#include "core/func.h"
#include "core/langtexts.h"
#include "core/widgets/radiogroup.h"
#include "sim/simulator.h"
#include "tests/bus/bustesttools.h"
#include "tests/support/scriptedprompts.h"

namespace {

constexpr int Connected = 0;  // items of the state group
constexpr int Disconnected = 1;
const QString Ident = QStringLiteral("314159");

// A protocol of either kind with the simulator behind it and its dialog.
class TSetupRig {
 public:
  explicit TSetupRig(bool radi2) : m_radi2(radi2) {}
  ~TSetupRig() {
    Dlg.reset();
    if (ActiveProtocol == Prot) ActiveProtocol = nullptr;
    delete Prot;
  }

  bool Start(SimOptions options, QString* error) {
    options.Device = m_radi2 ? SimDeviceKind::Radi2 : SimDeviceKind::ChipCom;
    Sim = std::make_unique<Simulator>(options);
    if (!Sim->Start(error)) return false;
    if (m_radi2)
      Prot = new TSComProtocol();
    else
      Prot = new TChipComProtocol();
    ActiveProtocol = Prot;
    m_idle = std::make_unique<TIdleRun>();
    if (m_radi2)
      Dlg = std::make_unique<TSComStpDlg>(static_cast<TSComProtocol*>(Prot));
    else
      Dlg = std::make_unique<TCComStpDlg>(static_cast<TChipComProtocol*>(Prot));
    Dlg->ApplyLevel(4);
    Dlg->FormShow();
    return true;
  }

  // Types location into the port box and connects, as a user does.
  void Connect(const QString& location, const QString& baud = QStringLiteral("9600"),
               bool bluetooth = false) {
    Dlg->CbBxComPort->setEditText(location);
    Dlg->comboBaudRate->setEditText(baud);
    if (Dlg->ChkBxBluetooth->isChecked() != bluetooth) Dlg->ChkBxBluetooth->click();
    Dlg->btnConnect->click();
  }

  TPortSettings& Record() { return m_radi2 ? SComSettings : CComSettings; }
  int State() const { return Dlg->RGrpConnectState->ItemIndex(); }

  // A request through the protocol's queue (ChipCom: mode query; RAdi2: a
  // RAM byte); true when answered.
  bool DeviceAnswers() {
    TRecorder wnd;
    std::unique_ptr<TXChgBytes> request;
    if (m_radi2) {
      request = std::make_unique<TXChgBytes>(&wnd);
      request->Wnd = &wnd;
      request->Add('D', 0x30);
    } else {
      auto telegram = std::make_unique<TXChgBytes_CCom>(&wnd);
      telegram->InitRaw(&wnd);
      telegram->Request = Tel({0x02, 0x11});
      telegram->ReplyKind = 9;
      request = std::move(telegram);
    }
    if (!request->Schedule(0) || !Prot->Send(request.get())) return false;
    if (!QTest::qWaitFor([&] { return wnd.Finished(request.get()); }, 10000)) return false;
    return wnd.Count(WM_XCHG_DONE, request.get()) == 1;
  }

  std::unique_ptr<Simulator> Sim;
  TBusProtocol* Prot = nullptr;
  std::unique_ptr<TComStpDlg> Dlg;

 private:
  bool m_radi2;
  std::unique_ptr<TIdleRun> m_idle;
};

}  // namespace

class TestSetupDlg : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;

 private slots:
  void initTestCase() {
    // Pseudo-terminals refuse the modem lines; those warnings are expected here.
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.bus.warning=false"));
    TAccessKeys::Instance().SetValue(QString::fromLatin1(TAccessKeys::WirelessIdentName), Ident);
    TLangTexts::Instance().SetLanguage(LangGerman);
  }
  void init() {
    TPortMap::Clear();
    SetSerialPortListForTest(QStringList{});  // no system ports: only what a test maps
    InvalidatePortPresence();
    CComSettings = TPortSettings();
    SComSettings = TPortSettings();
  }
  void cleanup() {
    SetSerialPortListForTest(std::nullopt);
    TPortMap::Clear();
    SetCComSetupDialog(nullptr);
    SetSComSetupDialog(nullptr);
  }

  // ---- port box ---------------------------------------------------------------------------

  void portFromItem_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    QTest::newRow("COM12") << "COM12" << 12;
    QTest::newRow("item with its location") << "COM12 (/dev/ttyUSB0)" << 12;
    QTest::newRow("letter case") << "com3" << 3;
    QTest::newRow("empty selection") << "" << 1;
    QTest::newRow("no digits") << "COM" << 1;
    QTest::newRow("no port has number 0") << "COM0" << 0;
    QTest::newRow("beyond the port numbers") << "COM300" << 0;
  }
  void portFromItem() {
    QFETCH(QString, text);
    QFETCH(int, port);
    QCOMPARE(TComStpDlg::PortFromItem(text), port);
  }

  void portList_data() {
    QTest::addColumn<QList<int>>("present");  // mapped to existing device files
    QTest::addColumn<QList<int>>("missing");  // mapped to paths that do not exist
    QTest::addColumn<QStringList>("items");
    QTest::newRow("map order") << QList<int>{9, 3, 12} << QList<int>{5}
                               << QStringList{"COM3 (@3)", "COM9 (@9)", "COM12 (@12)"};
    QTest::newRow("only absent ports") << QList<int>{} << QList<int>{2} << PortNameTable;
    QTest::newRow("none") << QList<int>{} << QList<int>{} << PortNameTable;
  }
  void portList() {
    QFETCH(QList<int>, present);
    QFETCH(QList<int>, missing);
    QFETCH(QStringList, items);
    QTemporaryDir dir;
    for (int n : present) {
      const QString path = dir.filePath(QStringLiteral("tty%1").arg(n));
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      QVERIFY(TPortMap::SetLocation(n, path));
      items.replaceInStrings(QStringLiteral("@%1)").arg(n), path + QLatin1Char(')'));
    }
    for (int n : missing) QVERIFY(TPortMap::SetLocation(n, dir.filePath(QStringLiteral("gone%1").arg(n))));
    QCOMPARE(TComStpDlg::PortItems(), items);

    // The dialog lists them too and shows the record's port when listed.
    CComSettings.Port = present.isEmpty() ? 7 : quint8(present.first());
    TCComStpDlg dlg(nullptr);
    dlg.FormShow();
    QCOMPARE(dlg.CbBxComPort->count(), items.size());
    QCOMPARE(TComStpDlg::PortFromItem(dlg.CbBxComPort->currentText()), int(CComSettings.Port));
  }

  // ---- controls without a connection -------------------------------------------------------------

  void levelAndTexts() {
    CComSettings.Baudrate = 4800;
    CComSettings.DTR = false;
    CComSettings.RTS = true;
    TCComStpDlg dlg(nullptr);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("COM-Port ChipCom"));
    dlg.FormShow();
    // Without the level the rate and lines stay as they are and there is no Bluetooth.
    QVERIFY(!dlg.comboBaudRate->isEnabled());
    QVERIFY(!dlg.cbxDTR->isEnabled());
    QVERIFY(dlg.ChkBxBluetooth->isHidden());
    dlg.ApplyLevel(4);
    QVERIFY(dlg.comboBaudRate->isEnabled() && dlg.cbxDTR->isEnabled() && dlg.cbxRTS->isEnabled());
    QVERIFY(!dlg.ChkBxBluetooth->isHidden());

    QCOMPARE(dlg.comboBaudRate->currentText(), QStringLiteral("4800"));
    QVERIFY(!dlg.cbxDTR->isChecked() && dlg.cbxRTS->isChecked() && dlg.cbxHardWareEcho->isChecked());
    QCOMPARE(dlg.RGrpConnectState->ItemIndex(), Disconnected);
    QVERIFY(dlg.btnConnect->isEnabled() && dlg.BtnFindCom->isEnabled());
    QVERIFY(!dlg.btnTrennen->isEnabled() && !dlg.btnOptoTest->isEnabled());
    QCOMPARE(dlg.btnConnect->text(), QStringLiteral("&Verbinden"));
    QCOMPARE(dlg.RGrpConnectState->Items(), (QStringList{"verbunden", "getrennt"}));
    QCOMPARE(dlg.btnConnect->toolTip(), QStringLiteral("Unterstütze Geräte:\n\rMRQ760,MRQ780"));
    QCOMPARE(dlg.comboBaudRate->count(), 5);

    TLangTexts::Instance().SetLanguage(LangEnglish);
    QCOMPARE(dlg.btnConnect->text(), QStringLiteral("Connect"));
    QCOMPARE(dlg.RGrpConnectState->Items(), (QStringList{"connected", "disconnected"}));
    QVERIFY(dlg.btnConnect->toolTip().startsWith(QStringLiteral("Supported devices:")));
    TLangTexts::Instance().SetLanguage(LangGerman);

    TSComStpDlg radi2(nullptr);
    QCOMPARE(radi2.windowTitle(), QStringLiteral("COM-Port RAdi2"));
    QVERIFY(radi2.btnConnect->toolTip().endsWith(QStringLiteral("VTK4xx,MRQ778,MRQ798,RQ40,VTK370")));
    QVERIFY(radi2.comboBaudRate->findText(QStringLiteral("19200")) >= 0);
    QCOMPARE(dlg.comboBaudRate->findText(QStringLiteral("19200")), -1);
  }

  // Ticking Bluetooth clears Hardware-Echo and USB and disables both; the
  // click handlers run for the program's own ticks as for the user's.
  void bluetoothInterlock_data() {
    QTest::addColumn<bool>("echo");
    QTest::addColumn<bool>("usb");
    QTest::addColumn<bool>("bluetooth");  // ticked before the click
    QTest::addColumn<bool>("echoAfter");
    QTest::addColumn<bool>("usbAfter");
    QTest::newRow("tick, echo on") << true << true << false << false << false;
    QTest::newRow("tick, echo off") << false << false << false << false << false;
    QTest::newRow("clear") << false << false << true << true << false;
  }
  void bluetoothInterlock() {
    QFETCH(bool, echo);
    QFETCH(bool, usb);
    QFETCH(bool, bluetooth);
    QFETCH(bool, echoAfter);
    QFETCH(bool, usbAfter);
    CComSettings.Echo = echo;
    CComSettings.USB = usb;
    CComSettings.Bluetooth = bluetooth;
    TCComStpDlg dlg(nullptr);
    dlg.ApplyLevel(4);
    dlg.FormShow();
    QCOMPARE(dlg.cbxHardWareEcho->isEnabled(), !bluetooth);
    dlg.ChkBxBluetooth->click();
    QCOMPARE(dlg.ChkBxBluetooth->isChecked(), !bluetooth);
    QCOMPARE(dlg.cbxHardWareEcho->isChecked(), echoAfter);
    QCOMPARE(dlg.ChkBxUSB->isChecked(), usbAfter);
    QCOMPARE(dlg.cbxHardWareEcho->isEnabled(), bluetooth);
    QCOMPARE(dlg.ChkBxUSB->isEnabled(), bluetooth);
    // While Bluetooth is ticked, Hardware-Echo does not stay ticked.
    dlg.cbxHardWareEcho->setChecked(true);
    dlg.cbxHardWareEchoClick();
    QCOMPARE(dlg.cbxHardWareEcho->isChecked(), bluetooth);
  }

  // ---- connecting ---------------------------------------------------------------------------------

  void connectTypedPath_data() {
    QTest::addColumn<bool>("radi2");
    QTest::newRow("ChipCom") << false;
    QTest::newRow("RAdi2") << true;
  }
  void connectTypedPath() {
    QFETCH(bool, radi2);
    ScriptedPrompts prompts;
    TSetupRig rig(radi2);
    SimOptions options;
    options.Echo = true;  // as the record's default says
    QString error;
    QVERIFY2(rig.Start(options, &error), qPrintable(error));
    TPortMap::SetLocation(1, QStringLiteral("/dev/ttyS0-not-here"));  // number 1 is taken
    const TPortSettings before = rig.Record();

    const QString path = rig.Sim->DevicePort();
    rig.Connect(path);
    QVERIFY(rig.Prot->IsOpen());
    QCOMPARE(rig.State(), Connected);
    // The typed location got the lowest free number, and only Connect wrote the record.
    QCOMPARE(TPortMap::PortOf(path), 2);
    QCOMPARE(int(rig.Record().Port), 2);
    QCOMPARE(rig.Record().Baudrate, 9600u);
    QCOMPARE(rig.Record().Echo, before.Echo);
    QCOMPARE(rig.Prot->GetPortName(), QStringLiteral("COM2"));
    QVERIFY(!rig.Dlg->btnConnect->isEnabled() && rig.Dlg->btnTrennen->isEnabled());
    QVERIFY(rig.Dlg->btnOptoTest->isEnabled());
    QVERIFY(rig.DeviceAnswers());

    // The lines follow their boxes at once (a pseudo-terminal only warns).
    rig.Dlg->cbxRTS->click();
    QVERIFY(rig.Dlg->Copy().RTS);
    QVERIFY(!rig.Record().RTS);

    rig.Dlg->btnTrennen->click();
    QVERIFY(!rig.Prot->IsOpen());
    QCOMPARE(rig.State(), Disconnected);
    QVERIFY(rig.Dlg->btnConnect->isEnabled() && !rig.Dlg->btnTrennen->isEnabled());

    // Shown again, the box offers the port under its number and selects it.
    rig.Dlg->FormShow();
    QCOMPARE(rig.Dlg->CbBxComPort->currentText(), QStringLiteral("COM2 (") + path + QLatin1Char(')'));
    rig.Dlg->btnConnect->click();
    QVERIFY(rig.Prot->IsOpen());
    QVERIFY(prompts.AllAnswered());
  }

  void connectRefused_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("bluetooth");
    QTest::addColumn<QString>("message");
    QTest::newRow("typed path that is no device") << "@/no-such-tty" << false << "Can not open Com-1";
    QTest::newRow("typed file that is no device") << "@/plain-file" << false << "Can not open Com-1";
    QTest::newRow("unknown number") << "COM7" << false << "Can not open Com-7";
    QTest::newRow("impossible number") << "COM0 (/dev/x)" << false << "Can not open Com-0";
    QTest::newRow("adapter port that does not open") << "@/no-such-tty" << true << "Can not open Com-1";
  }
  void connectRefused() {
    QFETCH(QString, port);
    QFETCH(bool, bluetooth);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain-file")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    port.replace(QLatin1Char('@'), dir.path());
    ScriptedPrompts prompts;
    prompts.ExpectMessage(message);
    TSetupRig rig(false);
    QString error;
    QVERIFY2(rig.Start(SimOptions(), &error), qPrintable(error));
    rig.Connect(port, QStringLiteral("9600"), bluetooth);
    QVERIFY(prompts.AllAnswered());
    QVERIFY(!rig.Prot->IsOpen());
    QCOMPARE(rig.State(), Disconnected);
    QVERIFY(rig.Dlg->btnConnect->isEnabled());
    // A location that proved to be no port is not kept for Tyn.Ini.
    QVERIFY(TPortMap::Entries().isEmpty());
  }

  void baudRate_data() {
    QTest::addColumn<QString>("baud");
    QTest::addColumn<bool>("taken");
    QTest::newRow("2400") << "2400" << true;
    QTest::newRow("187500 is offered but refused") << "187500" << false;
    QTest::newRow("115200 kept whole") << "115200" << true;
    QTest::newRow("typed rate outside the table") << "31250" << false;
  }
  void baudRate() {
    QFETCH(QString, baud);
    QFETCH(bool, taken);
    ScriptedPrompts prompts;
    if (!taken) prompts.ExpectMessage(QStringLiteral("ungültige Baudrate !"));
    TSetupRig rig(false);
    QString error;
    QVERIFY2(rig.Start(SimOptions(), &error), qPrintable(error));
    rig.Connect(rig.Sim->DevicePort(), baud);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(rig.Prot->IsOpen(), taken);
    if (taken) {
      QCOMPARE(rig.Record().Baudrate, baud.toUInt());
      QCOMPARE(static_cast<TChipComProtocol*>(rig.Prot)->ComPort->BaudRate(), baud.toInt());
    } else {
      // The box shows the port's rate again; nothing else changed.
      QCOMPARE(rig.Dlg->comboBaudRate->currentText(), QStringLiteral("2400"));
      QCOMPARE(rig.Record().Baudrate, 2400u);
      QCOMPARE(rig.State(), Disconnected);
      QVERIFY(TPortMap::Entries().isEmpty());
    }
  }

  // ShowSetupLevel opens the dialog modally at the level; it connects and closes.
  void showSetupLevel_data() { connectTypedPath_data(); }
  void showSetupLevel() {
    QFETCH(bool, radi2);
    ScriptedPrompts prompts;
    TSetupRig rig(radi2);
    QString error;
    QVERIFY2(rig.Start(SimOptions(), &error), qPrintable(error));
    rig.Dlg.reset();
    InstallSerialSetupDialogs();
    QString caption;
    bool leveled = false;
    QTimer::singleShot(0, this, [&] {
      auto* dlg = qobject_cast<TComStpDlg*>(QApplication::activeModalWidget());
      if (!dlg) return;
      caption = dlg->windowTitle();
      leveled = dlg->comboBaudRate->isEnabled() && !dlg->ChkBxBluetooth->isHidden() &&
                dlg->RGrpConnectState->ItemIndex() == Disconnected;
      dlg->CbBxComPort->setEditText(rig.Sim->DevicePort());
      dlg->btnConnect->click();
      dlg->BtnClose->click();
    });
    rig.Prot->ShowSetupLevel(4);
    QCOMPARE(caption, radi2 ? QStringLiteral("COM-Port RAdi2") : QStringLiteral("COM-Port ChipCom"));
    QVERIFY(leveled);
    QVERIFY(rig.Prot->IsOpen());
    QCOMPARE(int(rig.Record().Port), TPortMap::PortOf(rig.Sim->DevicePort()));
    QVERIFY(prompts.AllAnswered());
  }

  // ---- adapter tests -----------------------------------------------------------------------------

  // 0xEF goes straight onto the line: exactly that byte back within 100 ms
  // is the adapter with nothing behind it.
  void wiredChipComAdapter_data() {
    QTest::addColumn<bool>("echo");
    QTest::addColumn<bool>("device");
    QTest::addColumn<bool>("ok");
    QTest::newRow("adapter alone") << true << false << true;
    QTest::newRow("no answer") << false << false << false;
    QTest::newRow("still on the device") << true << true << false;
  }
  void wiredChipComAdapter() {
    QFETCH(bool, echo);
    QFETCH(bool, device);
    QFETCH(bool, ok);
    TLogCapture log;
    ScriptedPrompts prompts;
    TSetupRig rig(false);
    SimOptions options;
    options.Echo = echo;
    options.Baud = 19200;
    QString error;
    QVERIFY2(rig.Start(options, &error), qPrintable(error));
    rig.Sim->SetDevicePresent(device);
    rig.Connect(rig.Sim->DevicePort());
    QVERIFY(rig.Prot->IsOpen());
    rig.Sim->ClearReceivedBytes();

    // The echo must be back within the test's 100 ms. A loaded machine may
    // hold the simulator's echo past that, which the program rightly calls a
    // failure; only such an attempt, in which nothing came back in time, is
    // made again.
    constexpr int Attempts = 5;
    int attempts = 0;
    QString said;
    do {
      if (attempts > 0) {
        QVERIFY2(log.Contains(QStringLiteral("Adapter Test:  0")), qPrintable(said));
        rig.Sim->ClearReceivedBytes();
        QTest::qWait(300);  // the late echo reaches the protocol, not the next attempt
      }
      ++attempts;
      prompts.ExpectMessage(QStringLiteral("Remove Adapter from device!"));
      prompts.ExpectMessage(QStringLiteral("Adapter Test "));
      rig.Dlg->btnOptoTest->click();
      QVERIFY(prompts.AllAnswered());
      said = prompts.Shown().last().section(QStringLiteral(": "), 1);
    } while (ok && said != QStringLiteral("Adapter Test OK!") && attempts < Attempts);
    QCOMPARE(said, ok ? QStringLiteral("Adapter Test OK!") : QStringLiteral("Adapter Test failed!"));
    QCOMPARE(rig.Sim->ReceivedBytes(), Bytes({0xEF}));
    QVERIFY(log.Contains(ok ? QStringLiteral("Adapter Test: EF  1") : QStringLiteral("Adapter Test: ")));
    // The connection is as it was: the protocol reads its port again.
    QVERIFY(rig.Prot->IsOpen());
    if (device) QVERIFY(rig.DeviceAnswers());
  }

  // The echo is switched off, and the blocking exchange ':' 0xEF must read 0xEF.
  void wiredRAdi2Adapter_data() {
    QTest::addColumn<bool>("echo");
    QTest::addColumn<bool>("ok");
    QTest::newRow("adapter alone") << true << true;
    QTest::newRow("no answer") << false << false;
  }
  void wiredRAdi2Adapter() {
    QFETCH(bool, echo);
    QFETCH(bool, ok);
    ScriptedPrompts prompts;
    TSetupRig rig(true);
    SimOptions options;
    options.Echo = echo;
    options.Baud = 19200;
    QString error;
    QVERIFY2(rig.Start(options, &error), qPrintable(error));
    rig.Sim->SetDevicePresent(false);
    rig.Connect(rig.Sim->DevicePort());
    QVERIFY(rig.Prot->IsOpen());
    auto* scom = static_cast<TSComProtocol*>(rig.Prot);
    QVERIFY(scom->HwEcho);  // the box was ticked
    rig.Sim->ClearReceivedBytes();

    prompts.ExpectMessage(QStringLiteral("Remove Adapter from device!"));
    prompts.ExpectMessage(ok ? QStringLiteral("Adapter Test OK!") : QStringLiteral("Adapter Test failed!"));
    rig.Dlg->btnOptoTest->click();
    QVERIFY(prompts.AllAnswered());
    QVERIFY(rig.Sim->ReceivedBytes().startsWith(Bytes({0xEF})));
    QVERIFY(scom->HwEcho);  // restored
    QVERIFY(rig.Prot->IsOpen());
  }

  // Connecting with Bluetooth runs the wireless test: FF F0 00, the answer
  // read after 500 ms must hold FF F0 0B 00 and the six ident digits.
  void wirelessAdapter_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("adapterVersion");
    QTest::newRow("version 2") << 2 << Ident << 0 << true << 2;
    QTest::newRow("version 1") << 1 << Ident << 0 << true << 1;
    QTest::newRow("wrong identification") << 2 << "271828" << 0 << false << 0;
    QTest::newRow("late answer") << 2 << Ident << 800 << false << 0;
  }
  void wirelessAdapter() {
    QFETCH(int, version);
    QFETCH(QString, ident);
    QFETCH(int, lateMs);
    QFETCH(bool, ok);
    QFETCH(int, adapterVersion);
    TLogCapture log;
    ScriptedPrompts prompts;
    TSetupRig rig(false);
    SimOptions options;
    options.Adapter = true;
    options.Baud = 19200;
    options.TurnaroundMs = lateMs;
    QString error;
    QVERIFY2(rig.Start(options, &error), qPrintable(error));
    rig.Sim->SetAdapterVersion(version);
    rig.Sim->SetAdapterIdent(ident);

    prompts.ExpectMessage(ok ? QStringLiteral("Adapter Test OK!") : QStringLiteral("Adapter Test failed!"));
    rig.Connect(rig.Sim->AdapterPort(), QStringLiteral("19200"), true);
    QVERIFY(prompts.AllAnswered());
    QVERIFY(rig.Prot->IsOpen());
    QCOMPARE(rig.State(), Connected);
    QVERIFY(rig.Record().Bluetooth);
    QVERIFY(!rig.Record().Echo && !rig.Record().USB);
    QCOMPARE(rig.Prot->AdapterVersion, adapterVersion);
    QCOMPARE(rig.Sim->AdapterCommands().value(0), Bytes({0xFF, 0xF0, 0x00}));
    QVERIFY(log.Contains(QStringLiteral("Adapter Test SendStr: FF F0 00 ")));
    if (!lateMs) QVERIFY(log.Contains(QStringLiteral("Adapter Test ReadStr: FF F0 0B 00 ")));
    QVERIFY(rig.Prot->PollTimer->isActive());
    if (ok) QVERIFY(rig.DeviceAnswers());

    // Run again by the button: the same result, the link unchanged. (A late
    // answer of the first run would still be on its way.)
    if (lateMs) return;
    prompts.ExpectMessage(ok ? QStringLiteral("Adapter Test OK!") : QStringLiteral("Adapter Test failed!"));
    QCOMPARE(rig.Dlg->btnOptoTestClick(), ok);
    QVERIFY(rig.Prot->IsOpen() && rig.Prot->PollTimer->isActive());
  }
};

QTEST_MAIN(TestSetupDlg)
#include "tst_setupdlg.moc"
