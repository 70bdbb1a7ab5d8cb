// Loading the eBUS driver library: where it is looked for, the messages for a missing library and a
// missing function, the optional functions, unloading, and the connection-kind texts.
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "bus/busprot.h"
#include "bus/ebus_dyn.h"
#include "tests/support/scriptedprompts.h"

namespace {

// The least a protocol must be to be the active one.
class TNamedProtocol : public TBusProtocol {
 public:
  explicit TNamedProtocol(const QString& name) : TBusProtocol(name, nullptr) {}
  bool Open() override { return false; }
  bool IsOpen() const override { return false; }
  QString GetPortName() const override { return {}; }
  void run() override {}
  qint32 TelXchg(char, quint16, TXChgBytes*, quint8) override { return -1; }
  void ShowSetup() override {}
  void ShowSetupLevel(int) override {}
};

bool AllRequiredNull() {
  return !eBusAllocHandle && !eBusFreeHandle && !eBusSendDataMasterToSlave && !eBusSendDataMasterToMaster &&
         !eBusGetLastError && !eBusGetDataFromMaster && !eBusSendBroadcast && !eBusGetVersion &&
         !eBusDebugWinOn && !eBUS_CheckConnection && !eBUS_GetConnectionType && !eBUS_Disconnect &&
         !eBUS_ConnectVxD && !eBUS_ConnectAdapter && !eBUSConnect;
}

bool AllRequiredSet() {
  return eBusAllocHandle && eBusFreeHandle && eBusSendDataMasterToSlave && eBusSendDataMasterToMaster &&
         eBusGetLastError && eBusGetDataFromMaster && eBusSendBroadcast && eBusGetVersion && eBusDebugWinOn &&
         eBUS_CheckConnection && eBUS_GetConnectionType && eBUS_Disconnect && eBUS_ConnectVxD &&
         eBUS_ConnectAdapter && eBUSConnect;
}

QString Partial(int count) { return QStringLiteral(VARNIK_EBUS32_PARTIAL_DIR) + QString::number(count); }

}  // namespace

class TestEBusDriverLoad : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() {
    QVERIFY(eBusFreeLibrary());
    eBusSetLibraryDirectory(QString());
  }

  // Only the program's own directory, by absolute path.
  void libraryPath() {
    eBusSetLibraryDirectory(QString());
    const QFileInfo path(eBusLibraryPath());
    QVERIFY(path.isAbsolute());
    QCOMPARE(path.absolutePath(), QFileInfo(QCoreApplication::applicationDirPath()).absoluteFilePath());
    QVERIFY(path.fileName().contains(QLatin1String("eBus32")));
    // Relative hooks become absolute too.
    eBusSetLibraryDirectory(QStringLiteral("."));
    QVERIFY(QFileInfo(eBusLibraryPath()).isAbsolute());
  }

  void load_data() {
    QTest::addColumn<QString>("directory");  // "empty": a directory without the library
    QTest::addColumn<QString>("message");    // empty: loads
    QTest::addColumn<bool>("stopCounter");
    QTest::newRow("no library") << "empty"
                                << "LoadLibrary(eBus32.dll) failed!" << false;
    QTest::newRow("nothing exported") << Partial(0) << "Function \"eBusAllocHandle\" not found" << false;
    QTest::newRow("the first nine") << Partial(9) << "Function \"eBus_CheckConnection\" not found" << false;
    QTest::newRow("all but the dialog") << Partial(14) << "Function \"eBusConnect\" not found" << false;
    QTest::newRow("two of the adapter functions") << Partial(17) << "" << false;
    QTest::newRow("the driver") << QStringLiteral(VARNIK_EBUS32_DIR) << "" << true;
  }
  void load() {
    QFETCH(QString, directory);
    QFETCH(QString, message);
    QFETCH(bool, stopCounter);
    QTemporaryDir empty;
    eBusSetLibraryDirectory(directory == QLatin1String("empty") ? empty.path() : directory);
    ScriptedPrompts prompts;
    if (!message.isEmpty()) prompts.ExpectMessage(message);
    QCOMPARE(eBusLoadLibrary(), message.isEmpty());
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(prompts.Shown().size(), message.isEmpty() ? 0 : 1);
    QCOMPARE(eBusLibraryLoaded(), message.isEmpty());
    QCOMPARE(eBusStopCounterSupported, stopCounter);
    if (!message.isEmpty()) {
      QVERIFY(AllRequiredNull());
      return;
    }
    QVERIFY(AllRequiredSet());
    QVERIFY(eBUS_SetAdapterConfigMode && eBUS_GetAdapterStopCounter);
    QCOMPARE(eBUS_SetAdapterStopCounter != nullptr, stopCounter);
    // The optional ones are taken in order while they are found.
    QCOMPARE(eBusSetAutoSYN != nullptr, stopCounter);
    QCOMPARE(eBUSSetAutoSYNTime != nullptr, stopCounter);
    QVERIFY(eBusFreeLibrary());
    QVERIFY(!eBusLibraryLoaded());
    QVERIFY(AllRequiredNull());
    QVERIFY(!eBusStopCounterSupported && !eBUS_SetAdapterConfigMode);
  }

  // A library already loaded is kept, wherever the hook points meanwhile.
  void loadedOnce() {
    eBusSetLibraryDirectory(QStringLiteral(VARNIK_EBUS32_DIR));
    QVERIFY(eBusLoadLibrary());
    const TeBusGetVersionProc first = eBusGetVersion;
    ScriptedPrompts prompts;  // no message expected
    eBusSetLibraryDirectory(Partial(0));
    QVERIFY(eBusLoadLibrary());
    QVERIFY(eBusGetVersion == first);
    QVERIFY(eBusFreeLibrary());
    QVERIFY(eBusFreeLibrary());  // nothing loaded: nothing to do
    QVERIFY(prompts.Shown().isEmpty());
  }

  void connectionText_data() {
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("10") << "eBus" << 10 << "Adapter (direkt)";
    QTest::newRow("20") << "eBus" << 20 << "VXD-Treiber (Win-9x)";
    QTest::newRow("30") << "eBus" << 30 << "Adapter (Modem)";
    QTest::newRow("40") << "eBus" << 40 << "PeerToPeer";
    QTest::newRow("50") << "eBus" << 50 << "USB Adapter";
    QTest::newRow("0") << "eBus" << 0 << "No-Port";
    QTest::newRow("other protocol") << "CCom" << 10 << "- ? -";
    QTest::newRow("no protocol") << "" << 20 << "- ? -";
  }
  void connectionText() {
    QFETCH(QString, protocol);
    QFETCH(int, kind);
    QFETCH(QString, text);
    std::unique_ptr<TNamedProtocol> active;
    if (!protocol.isEmpty()) active = std::make_unique<TNamedProtocol>(protocol);
    TBusProtocol* previous = ActiveProtocol;
    ActiveProtocol = active.get();
    QCOMPARE(eBusConnectionText(kind), text);
    ActiveProtocol = previous;
  }
};

QTEST_MAIN(TestEBusDriverLoad)
#include "tst_ebusdriverload.moc"
