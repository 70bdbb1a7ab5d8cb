// The eBUS set-up dialog: what its controls take from and give to the
// settings, the ranges of its input boxes, its buttons by connection kind,
// and the master-address table. The library-backed buttons run against the
// driver library and the simulated bus in tst_ebusprotsetup.

#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "bus/ebus_dyn.h"
#include "bus/ebusstpdlg.h"
#include "core/widgets/radiogroup.h"
#include "tests/support/scriptedprompts.h"

namespace {

// A protocol that reports a connection of kind without a library behind it.
struct TFakeConnection {
  explicit TFakeConnection(bool open, int kind, bool stopCounterFunctions) {
    Prot.ConnKind = kind;
    Prot.Handle = open ? 1 : 0;
    eBusStopCounterSupported = stopCounterFunctions;
    ActiveProtocol = &Prot;
  }
  ~TFakeConnection() {
    Prot.Handle = 0;
    eBusStopCounterSupported = false;
    ActiveProtocol = nullptr;
  }
  TeBusProtocol Prot;
};

}  // namespace

class TestEBusStpDlg : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    eBusSettings = TeBusSettings();
    eBusAutoSynTime = 0;
  }

  void formShow_data() {
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("portIndex");
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<int>("adrIndex");
    QTest::newRow("start values") << 1 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("COM8, active, $FF") << 8 << 1 << 255 << 7 << 1 << 1;
    QTest::newRow("USB, another address") << 3 << 3 << 12 << 2 << 3 << 2;
    QTest::newRow("port beyond the group, type other") << 12 << -1 << 0x30 << -1 << -1 << 2;
  }
  void formShow() {
    QFETCH(int, port);
    QFETCH(int, type);
    QFETCH(int, address);
    QFETCH(int, portIndex);
    QFETCH(int, typeIndex);
    QFETCH(int, adrIndex);
    eBusSettings.Port = port;
    eBusSettings.ConnectionType = type;
    eBusSettings.PCAddress = address;
    TeBusStpPresenter p(nullptr);
    p.FormShow();
    QCOMPARE(p.PortIndex, portIndex);
    QCOMPARE(p.ConnectionTypeIndex, typeIndex);
    QCOMPARE(p.AdrIndex, adrIndex);
    // Hiding without a change gives the same settings back.
    p.FormHide();
    QCOMPARE(eBusSettings.Port, port);
    QCOMPARE(eBusSettings.ConnectionType, type);
    QCOMPARE(eBusSettings.PCAddress, address);
  }

  void readControls_data() {
    QTest::addColumn<int>("adrIndex");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("address");
    // The copy starts with the address 0x30.
    QTest::newRow("$00") << 0 << false << QString() << true << 0;
    QTest::newRow("$FF") << 1 << false << QString() << true << 255;
    QTest::newRow("sonst 12") << 2 << true << "12" << true << 12;
    QTest::newRow("sonst $1F") << 2 << true << "$1F" << true << 0x1F;
    QTest::newRow("sonst 255") << 2 << true << " 255 " << true << 255;
    QTest::newRow("sonst not a number") << 2 << true << "zwölf" << true << 0x30;
    QTest::newRow("sonst 256 is no byte") << 2 << true << "256" << true << 0x30;
    QTest::newRow("sonst negative") << 2 << true << "-1" << true << 0x30;
    QTest::newRow("sonst cancelled") << 2 << true << "12" << false << 0x30;
  }
  void readControls() {
    QFETCH(int, adrIndex);
    QFETCH(bool, asked);
    QFETCH(QString, entry);
    QFETCH(bool, ok);
    QFETCH(int, address);
    ScriptedPrompts prompts;
    if (asked) prompts.ExpectInput(QStringLiteral("eBus-Master-Adresse"), entry, ok);
    TeBusStpPresenter p(nullptr);
    p.Copy.PCAddress = 0x30;
    p.AdrIndex = adrIndex;
    p.PortIndex = 4;
    p.ConnectionTypeIndex = 1;
    p.ReadControls(true);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(p.Copy.PCAddress, address);
    QCOMPARE(p.Copy.Port, 5);
    QCOMPARE(p.Copy.ConnectionType, 1);
  }

  // Closing the dialog stores the choice without asking.
  void hideStoresWithoutAsking() {
    ScriptedPrompts prompts;  // any prompt fails the test
    eBusSettings.PCAddress = 12;
    TeBusStpPresenter p(nullptr);
    p.FormShow();
    QCOMPARE(p.AdrIndex, 2);
    p.PortIndex = 5;
    p.FormHide();
    QCOMPARE(eBusSettings.PCAddress, 12);
    QCOMPARE(eBusSettings.Port, 6);
    p.AdrIndex = 1;
    p.FormHide();
    QCOMPARE(eBusSettings.PCAddress, 255);
  }

  void repeatCount_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("repeatCount");
    QTest::newRow("12") << "12" << true << 12;
    QTest::newRow("1") << "1" << true << 1;
    QTest::newRow("25") << "25" << true << 25;
    QTest::newRow("30 is ignored") << "30" << true << 4;
    QTest::newRow("0 is ignored") << "0" << true << 4;
    QTest::newRow("not a number") << "viele" << true << 4;
    QTest::newRow("cancelled") << "12" << false << 4;
  }
  void repeatCount() {
    QFETCH(QString, entry);
    QFETCH(bool, ok);
    QFETCH(int, repeatCount);
    ScriptedPrompts prompts;
    prompts.ExpectInput(QStringLiteral("Anzahl Wiederholversuche [1..25] ="), entry, ok);
    eBusSettings.RepeatCount = 4;
    TeBusStpPresenter p(nullptr);
    p.FormShow();
    p.AutoRepeatClick();
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(p.Copy.RepeatCount, repeatCount);
    p.FormHide();
    QCOMPARE(eBusSettings.RepeatCount, repeatCount);
  }

  void updateState_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("stopCounterFunctions");
    QTest::addColumn<QString>("kindText");
    QTest::addColumn<bool>("stopCounterEnabled");
    QTest::addColumn<bool>("autoSynEnabled");
    QTest::newRow("closed") << false << 20 << true << "VXD-Treiber (Win-9x)" << false << false;
    QTest::newRow("adapter") << true << 10 << true << "Adapter (direkt)" << true << false;
    QTest::newRow("passive") << true << 20 << true << "VXD-Treiber (Win-9x)" << false << true;
    QTest::newRow("modem") << true << 30 << true << "Adapter (Modem)" << true << false;
    QTest::newRow("USB") << true << 50 << true << "USB Adapter" << false << false;
    QTest::newRow("adapter, library without stop counter")
        << true << 10 << false << "Adapter (direkt)" << false << false;
    QTest::newRow("passive, library without stop counter")
        << true << 20 << false << "VXD-Treiber (Win-9x)" << false << false;
    QTest::newRow("no port") << true << 0 << true << "No-Port" << false << false;
  }
  void updateState() {
    QFETCH(bool, open);
    QFETCH(int, kind);
    QFETCH(bool, stopCounterFunctions);
    QFETCH(QString, kindText);
    QFETCH(bool, stopCounterEnabled);
    QFETCH(bool, autoSynEnabled);
    TFakeConnection connection(open, kind, stopCounterFunctions);
    TeBusStpPresenter p(&connection.Prot);
    p.UpdateState();
    QCOMPARE(p.ConnectEnabled, !open);
    QCOMPARE(p.DisconnectEnabled, open);
    QCOMPARE(p.Focus, open ? TeBusStpPresenter::FocusDisconnect : TeBusStpPresenter::FocusConnect);
    QCOMPARE(p.ConnectStateIndex, open ? 0 : 1);
    QCOMPARE(p.ConnectStateText0, kindText);
    QCOMPARE(p.StopCounterEnabled, stopCounterEnabled);
    QCOMPARE(p.AutoSynEnabled, autoSynEnabled);
  }

  void autoSynCaption_data() {
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("caption");
    QTest::newRow("off") << 0 << "AutoS&yn";
    QTest::newRow("on") << 100 << "AutoS&yn = 100mSec";
  }
  void autoSynCaption() {
    QFETCH(int, interval);
    QFETCH(QString, caption);
    eBusAutoSynTime = interval;
    TeBusStpPresenter p(nullptr);
    p.UpdateState();
    QCOMPARE(p.AutoSynCaption, caption);
  }

  // Only the passive adapter lets the PC generate SYN.
  void autoSynNeedsPassiveAdapter() {
    TFakeConnection connection(true, 10, true);
    ScriptedPrompts prompts;
    prompts.ExpectMessage(
        QStringLiteral("Der PC kann nur mit dem passiven eBus-Adapter als AutoSyn-Generator fungieren !"));
    TeBusStpPresenter p(&connection.Prot);
    p.AutoSynClick();
    QVERIFY(prompts.AllAnswered());
    QVERIFY(!eBusSetAutoSyn(100));  // kind 10: refused
    QCOMPARE(eBusAutoSynTime, 0);
  }

  void versionText_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("text");
    QTest::newRow("123") << 123 << "1.23";
    QTest::newRow("20") << 20 << "2.0";
    QTest::newRow("7") << 7 << "7.";
  }
  void versionText() {
    QFETCH(int, version);
    QFETCH(QString, text);
    QCOMPARE(TeBusStpPresenter::VersionText(version), text);
  }

  void addressTable_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("master");
    QTest::addColumn<QString>("slave");
    QTest::addColumn<QString>("function");
    const char* const rows[25][3] = {
        {"$00 = 0", "$05 = 5", "PC / Modem"},
        {"$10 = 16", "$15 = 21", "Heizungsregler #0"},
        {"$30 = 48", "$35 = 53", "Heizungsregler #1"},
        {"$70 = 112", "$75 = 117", "Heizungsregler #2"},
        {"$F0 = 240", "$F5 = 245", "Heizungsregler #3"},
        {"$01 = 1", "$06 = 6", "Handprogrammiergerät"},
        {"$11 = 17", "$16 = 22", "Businterface"},
        {"$31 = 49", "$36 = 54", "Businterface"},
        {"$71 = 113", "$76 = 118", ""},
        {"$F1 = 241", "$F6 = 246", "Wärmesteuerung"},
        {"$03 = 3", "$08 = 8", "Brennersteuerung #1"},
        {"$13 = 19", "$18 = 24", "Brennersteuerung #2"},
        {"$33 = 51", "$38 = 56", "Brennersteuerung #3"},
        {"$73 = 115", "$78 = 120", "Brennersteuerung #4"},
        {"$F3 = 243", "$F8 = 248", "Brennersteuerung #5"},
        {"$07 = 7", "$0C = 12", ""},
        {"$17 = 23", "$1C = 28", "Heizungsregler #4*"},
        {"$37 = 55", "$3C = 60", "Heizungsregler #5*"},
        {"$77 = 119", "$7C = 124", "Heizungsregler #6*"},
        {"$F7 = 247", "$FC = 252", "Heizungsregler #7*"},
        {"$0F = 15", "$14 = 20", "Funkuhrmodul"},
        {"$1F = 31", "$24 = 36", ""},
        {"$3F = 63", "$44 = 68", ""},
        {"$7F = 127", "$84 = 132", ""},
        {"$FF = 255", "$04 = 4", "PC / Modem"},
    };
    for (int i = 0; i < 25; ++i)
      QTest::addRow("row %d", i + 1) << i + 1 << rows[i][0] << rows[i][1] << QString::fromUtf8(rows[i][2]);
  }
  void addressTable() {
    QFETCH(int, row);
    QFETCH(QString, master);
    QFETCH(QString, slave);
    QFETCH(QString, function);
    TeBusAdr table;
    table.FormShow();
    QCOMPARE(table.Grid->rowCount(), 26);
    QCOMPARE(table.Grid->columnCount(), 4);
    QCOMPARE(table.Grid->item(0, 1)->text(), QStringLiteral("MasterAdresse"));
    QCOMPARE(table.Grid->item(0, 2)->text(), QStringLiteral("SlaveAdresse"));
    QCOMPARE(table.Grid->item(0, 3)->text(), QStringLiteral("Funktion"));
    QCOMPARE(table.Grid->item(row, 0)->text(), QStringLiteral("Master #") + QString::number(row));
    QCOMPARE(table.Grid->item(row, 1)->text(), master);
    QCOMPARE(table.Grid->item(row, 2)->text(), slave);
    QCOMPARE(table.Grid->item(row, 3)->text(), function);
  }

  // The dialog shows what its presenter holds and hands the user's choices
  // over, without being shown.
  void dialogControls() {
    eBusSettings.Port = 3;
    eBusSettings.ConnectionType = 1;
    eBusSettings.PCAddress = 255;
    eBusSettings.RepeatCount = 5;
    TeBusProtocol prot;
    ActiveProtocol = &prot;
    TeBusStpDlg dlg(&prot);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("eBus einstellen"));
    QVERIFY(!dlg.RGrpComPort->isEnabled());
    QVERIFY(!dlg.RGrpConnectState->isEnabled());
    QVERIFY(!dlg.btnStopCounter->isEnabled());
    QVERIFY(!dlg.btnAutoSyn->isEnabled());
    QVERIFY(dlg.RGrpConnectionType->Button(2)->isHidden());  // the modem connection
    dlg.ApplyLevel(4);
    QVERIFY(dlg.RGrpComPort->isEnabled());
    dlg.FormShow();
    QCOMPARE(dlg.RGrpComPort->ItemIndex(), 2);
    QCOMPARE(dlg.RGrpConnectionType->ItemIndex(), 1);
    QCOMPARE(dlg.RGrpAdr->ItemIndex(), 1);
    QCOMPARE(dlg.RGrpConnectState->ItemIndex(), 1);
    QCOMPARE(dlg.RGrpConnectState->Items().first(), QStringLiteral("No-Port"));
    QVERIFY(dlg.btnConnect->isEnabled());
    QVERIFY(!dlg.btnTrennen->isEnabled());

    ScriptedPrompts prompts;
    prompts.ExpectInput(QStringLiteral("Anzahl Wiederholversuche"), QStringLiteral("7"));
    dlg.btnAutoRepeat->click();
    QVERIFY(prompts.AllAnswered());
    dlg.RGrpComPort->SetItemIndex(5);
    dlg.RGrpAdr->SetItemIndex(0);
    dlg.reject();  // closing hands the copy over
    QCOMPARE(eBusSettings.RepeatCount, 7);
    QCOMPARE(eBusSettings.Port, 6);
    QCOMPARE(eBusSettings.PCAddress, 0);
    ActiveProtocol = nullptr;
  }

  // '?' opens the master-address table.
  void questionMarkOpensAddressTable() {
    TeBusStpDlg dlg(nullptr);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Question, Qt::NoModifier, QStringLiteral("?"));
    QApplication::sendEvent(&dlg, &key);
    const QList<TeBusAdr*> tables = dlg.findChildren<TeBusAdr*>();
    QCOMPARE(tables.size(), 1);
    QCOMPARE(tables.first()->windowTitle(), QStringLiteral("Zuordnung MasterAdressen"));
    QCOMPARE(tables.first()->Grid->item(25, 1)->text(), QStringLiteral("$FF = 255"));
    tables.first()->close();
  }
};

QTEST_MAIN(TestEBusStpDlg)
#include "tst_ebusstpdlg.moc"
