// The eBUS set-up dialog with the driver library and the simulated bus:
// connect, disconnect, versions, the adapter's stop counter and the PC's
// AutoSyn generator, all answered by scripted prompts; and what opening
// says when the library is missing or lacks a function.

#include <QTest>

#include "bus/ebusstpdlg.h"
#include "tests/bus/ebusrig.h"
#include "tests/support/scriptedprompts.h"

#ifndef VARNIK_EBUS32_PARTIAL_DIR
#error "the eBUS tests need the directory of the partial test libraries (VARNIK_EBUS32_PARTIAL_DIR)"
#endif

namespace {

qint32 AdapterStopCounter() {
  qint32 counter = -1;
  if (!eBUS_SetAdapterConfigMode(-1)) return -1;
  if (!eBUS_GetAdapterStopCounter(&counter)) counter = -1;
  eBUS_SetAdapterConfigMode(0);
  return counter;
}

}  // namespace

class TestEBusProtSetup : public QObject {
  Q_OBJECT

 private slots:
  // The loader's warnings about the missing library are expected here.
  void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("varnik.*.warning=false")); }
  void init() { eBusAutoSynTime = 0; }
  void cleanup() {
    ActiveProtocol = nullptr;
    eBusAutoSynTime = 0;
  }

  void loadMessages_data() {
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("message");
    const QString partial = QStringLiteral(VARNIK_EBUS32_PARTIAL_DIR);
    QTest::newRow("no library") << QStringLiteral("/nonexistent") << "LoadLibrary(eBus32.dll) failed!";
    QTest::newRow("no function") << partial + "0"
                                 << "Function \"eBusAllocHandle\" not found";
    QTest::newRow("9 functions") << partial + "9"
                                 << "Function \"eBus_CheckConnection\" not found";
    QTest::newRow("14 functions") << partial + "14"
                                  << "Function \"eBusConnect\" not found";
    QTest::newRow("required and 2 optional functions") << partial + "17" << QString();
  }
  void loadMessages() {
    QFETCH(QString, directory);
    QFETCH(QString, message);
    ScriptedPrompts prompts;
    if (!message.isEmpty()) prompts.ExpectMessage(message);
    eBusSetLibraryDirectory(directory);
    {
      TeBusProtocol prot;
      ActiveProtocol = &prot;
      QVERIFY(!prot.Open());
      QVERIFY(!prot.IsOpen());
      QCOMPARE(eBusLibraryLoaded(), message.isEmpty());
      QVERIFY(!eBusStopCounterSupported);
      QVERIFY(prompts.AllAnswered());
      ActiveProtocol = nullptr;
    }
    QVERIFY(!eBusLibraryLoaded());  // the protocol's end unloads it
    eBusSetLibraryDirectory(QString());
  }

  // A library that does not load disables the version and debug buttons.
  void failedLoadDisablesButtons() {
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("LoadLibrary(eBus32.dll) failed!"));
    prompts.ExpectMessage(QStringLiteral("LoadLibrary(eBus32.dll) failed!"));
    eBusSetLibraryDirectory(QStringLiteral("/nonexistent"));
    TeBusProtocol prot;
    TeBusStpPresenter p(&prot);
    p.VersionClick();
    p.DebugWinClick();
    QVERIFY(!p.VersionEnabled);
    QVERIFY(!p.DebugWinEnabled);
    QVERIFY(prompts.AllAnswered());
    eBusSetLibraryDirectory(QString());
  }

  void connectAndDisconnect_data() {
    QTest::addColumn<int>("connectionType");
    QTest::addColumn<QString>("kindText");
    QTest::addColumn<bool>("stopCounter");
    QTest::addColumn<bool>("autoSyn");
    QTest::newRow("active adapter") << ConnectAdapter << "Adapter (direkt)" << true << false;
    QTest::newRow("passive adapter") << ConnectPassive << "VXD-Treiber (Win-9x)" << false << true;
  }
  void connectAndDisconnect() {
    QFETCH(int, connectionType);
    QFETCH(QString, kindText);
    QFETCH(bool, stopCounter);
    QFETCH(bool, autoSyn);
    TeBusRig rig(connectionType);
    QString error;
    QVERIFY2(rig.Start(&error, false), qPrintable(error));
    ScriptedPrompts prompts;
    prompts.ExpectInput(QStringLiteral("eBus-Master-Adresse"), QStringLiteral("$10"));
    TeBusStpPresenter p(rig.Prot);
    p.ApplyLevel(4);
    p.FormShow();
    QVERIFY(p.ConnectEnabled);
    QCOMPARE(p.PortIndex, -1);  // COM9 lies beyond the group and stays
    p.AdrIndex = 2;             // "sonst": the PC address is asked for
    p.ConnectClick();
    QVERIFY(prompts.AllAnswered());
    QVERIFY(rig.Prot->IsOpen());
    QCOMPARE(rig.Prot->PCAddress, quint8(0x10));
    QCOMPARE(eBusSettings.PCAddress, 0x10);
    QCOMPARE(eBusSettings.Port, EBusComPort);
    QVERIFY(!p.ConnectEnabled);
    QVERIFY(p.DisconnectEnabled);
    QCOMPARE(p.ConnectStateIndex, 0);
    QCOMPARE(p.ConnectStateText0, kindText);
    QCOMPARE(p.StopCounterEnabled, stopCounter);
    QCOMPARE(p.AutoSynEnabled, autoSyn);

    // The connection works with the address chosen.
    rig.Memory().SetBytes(SimRadi2Memory::Ram, 0x10, HexBytes("42"));
    auto b = rig.Buffer({"D0010"});
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(b->GetValue(0), 0x42);
    QCOMPARE(rig.FromPc(0x50, 0x00).last().Source(), quint8(0x10));

    p.DisconnectClick();
    QVERIFY(!rig.Prot->IsOpen());
    QVERIFY(!eBusLibraryLoaded());
    QVERIFY(p.ConnectEnabled);
    QVERIFY(!p.DisconnectEnabled);
    QCOMPARE(p.ConnectStateIndex, 1);
    QVERIFY(!p.StopCounterEnabled);
    QVERIFY(!p.AutoSynEnabled);
  }

  void version_data() {
    QTest::addColumn<int>("connectionType");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("kindText");
    QTest::newRow("connected, active adapter") << ConnectAdapter << true << "Adapter (direkt)";
    QTest::newRow("not connected") << ConnectAdapter << false << "No-Port";
  }
  void version() {
    QFETCH(int, connectionType);
    QFETCH(bool, open);
    QFETCH(QString, kindText);
    TeBusRig rig(connectionType);
    QString error;
    QVERIFY2(rig.Start(&error, open), qPrintable(error));
    ScriptedPrompts prompts;
    prompts.ExpectMessage(
        QStringLiteral("eBus DLL Version 1.00\nVxD-Treiber Version 1.00\nVerbindungstyp: ") + kindText +
        QLatin1Char('\n'));
    TeBusStpPresenter p(rig.Prot);
    p.FormShow();
    p.VersionClick();
    p.DebugWinClick();  // this library has no window: nothing to see
    QVERIFY(prompts.AllAnswered());
    QVERIFY(p.VersionEnabled);
    // Closing the dialog unloads a library that the protocol does not use.
    p.FormClose();
    QCOMPARE(eBusLibraryLoaded(), open);
  }

  void stopCounter_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("expected");  // the adapter's and the copy's stop counter afterwards
    // The protocol connected with the stop counter 4.
    QTest::newRow("7") << "7" << true << 7;
    QTest::newRow("25") << "25" << true << 25;
    QTest::newRow("30 is ignored") << "30" << true << 4;
    QTest::newRow("0 is ignored") << "0" << true << 4;
    QTest::newRow("not a number") << "sieben" << true << 4;
    QTest::newRow("cancelled") << "7" << false << 4;
  }
  void stopCounter() {
    QFETCH(QString, entry);
    QFETCH(bool, ok);
    QFETCH(int, expected);
    TeBusRig rig(ConnectAdapter);
    QString error;
    QVERIFY2(rig.Start(&error, false), qPrintable(error));
    eBusSettings.StopCounter = 4;
    QVERIFY(rig.Prot->Open());
    ScriptedPrompts prompts;
    prompts.ExpectInput(QStringLiteral("Sperrzähler [1..25] ="), entry, ok);
    TeBusStpPresenter p(rig.Prot);
    p.FormShow();
    QVERIFY(p.StopCounterEnabled);
    p.StopCounterClick();
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(p.Copy.StopCounter, expected);
    // The adapter left its configuration mode.
    qint32 counter = 0;
    QVERIFY(!eBUS_GetAdapterStopCounter(&counter));
    QCOMPARE(AdapterStopCounter(), expected);
    p.FormHide();
    QCOMPARE(eBusSettings.StopCounter, expected);
  }

  void autoSyn_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");  // empty: no second click
    QTest::addColumn<int>("question");    // answer to "switch off?"; 0: not asked
    QTest::addColumn<int>("interval");    // eBusAutoSynTime afterwards
    QTest::newRow("100 on") << "100" << QString() << 0 << 100;
    QTest::newRow("30 on") << "30" << QString() << 0 << 30;
    QTest::newRow("500 on") << "500" << QString() << 0 << 500;
    QTest::newRow("29 while off: nothing") << "29" << QString() << 0 << 0;
    QTest::newRow("501 while off: nothing") << "501" << QString() << 0 << 0;
    QTest::newRow("on, then not a number: switched off") << "100"
                                                         << "aus" << int(PbYes) << 0;
    QTest::newRow("on, then 600: kept on") << "100"
                                           << "600" << int(PbNo) << 100;
    QTest::newRow("on, then 200") << "100"
                                  << "200" << 0 << 200;
  }
  void autoSyn() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, question);
    QFETCH(int, interval);
    // The bus's own generator waits longer than the PC's longest interval,
    // so that the PC's SYN comes first once its generator runs.
    SimEBusOptions options;
    options.SynPeriodMs = 700;
    TeBusRig rig(ConnectPassive, options);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(rig.Sim().SynGeneratorActive());
    ScriptedPrompts prompts;
    prompts.ExpectInput(QStringLiteral("AutoSyn-Zeit [30..500] mSec ="), first);
    if (!second.isEmpty()) prompts.ExpectInput(QStringLiteral("AutoSyn-Zeit [30..500] mSec ="), second);
    if (question)
      prompts.ExpectMessage(QStringLiteral("Soll der VxD-AutoSyn-Generator abgeschaltet werden ?"), question);
    TeBusStpPresenter p(rig.Prot);
    p.FormShow();
    QVERIFY(p.AutoSynEnabled);
    p.AutoSynClick();
    if (!second.isEmpty()) p.AutoSynClick();
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(eBusAutoSynTime, interval);
    QCOMPARE(eBusSettings.AutoSyn, interval);
    QCOMPARE(p.AutoSynCaption,
             interval ? QStringLiteral("AutoS&yn = %1mSec").arg(interval) : QStringLiteral("AutoS&yn"));
    p.FormHide();  // closing the dialog keeps the interval
    QCOMPARE(eBusSettings.AutoSyn, interval);

    // The PC generates the SYN while its generator is on; then the bus's
    // generator stays off.
    if (interval)
      QVERIFY(
          WaitUntil([&] { return rig.Sim().PcSynCount() > 3 && !rig.Sim().SynGeneratorActive(); }, 10000));
    else if (second.isEmpty())
      QCOMPARE(rig.Sim().PcSynCount(), 0);
    else  // switched off: the bus's generator takes over again
      QVERIFY(WaitUntil([&] { return rig.Sim().SynGeneratorActive(); }, 10000));
    // Reads go on either way.
    auto b = rig.Buffer({"D0010"});
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get()), QStringList{"DONE"});
  }
};

QTEST_MAIN(TestEBusProtSetup)
#include "tst_ebusprotsetup.moc"
