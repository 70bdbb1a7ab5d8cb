// The eBUS driver library, loaded as the program loads it, on the simulated eBUS over a pseudo-terminal:
// connecting by port number, master-to-slave, master-to-master and broadcast telegrams, master telegrams
// for the PC through the data callback, arbitration, the AutoSyn generator, the stop counter, and every
// send ending in time when the bus misbehaves.
#include <QTest>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "bus/ebus_dyn.h"
#include "bus/portmap.h"
#include "sim/ebusbus.h"
#include "sim/radi2memory.h"

namespace {

constexpr int kPort = 42;  // the number the bus port is mapped to

struct TCall {
  int32_t Handle, Source, Length;
};

struct TCalls {
  std::mutex Mutex;
  std::condition_variable Changed;
  std::vector<TCall> List;
};

TCalls& Calls() {
  static TCalls calls;
  return calls;
}

extern "C" void EBUS_CALL RecordData(int32_t handle, int32_t source, int32_t length) {
  TCalls& c = Calls();
  std::lock_guard lock(c.Mutex);
  c.List.push_back({handle, source, length});
  c.Changed.notify_all();
}

std::vector<TCall> CallsAfter(size_t count, int timeoutMs) {
  TCalls& c = Calls();
  std::unique_lock lock(c.Mutex);
  c.Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return c.List.size() >= count; });
  return c.List;
}

void ClearCalls() {
  std::lock_guard lock(Calls().Mutex);
  Calls().List.clear();
}

QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

// The memory-service payload: its CRC-8 (polynomial 0x5C) in front.
QByteArray Payload(const QByteArray& body) { return char(simebus::PayloadCrc(body)) + body; }

struct TResult {
  bool Ok = false;
  int Error = 0;
  QByteArray Answer;
};

TResult MasterToSlave(TeBusHandle handle, int slave, int pb, int sb, const QByteArray& data = {}) {
  uint8_t answer[EBUS_ANSWER_SIZE];
  int32_t length = -1;
  TResult r;
  r.Ok = eBusSendDataMasterToSlave(handle, uint8_t(slave), uint8_t(pb), uint8_t(sb),
                                   reinterpret_cast<const uint8_t*>(data.constData()), int32_t(data.size()),
                                   answer, &length) != 0;
  r.Error = eBusGetLastError();
  if (r.Ok) r.Answer = QByteArray(reinterpret_cast<const char*>(answer), length);
  return r;
}

TResult MasterToMaster(TeBusHandle handle, int master, int pb, int sb, const QByteArray& data = {}) {
  TResult r;
  r.Ok = eBusSendDataMasterToMaster(handle, uint8_t(master), uint8_t(pb), uint8_t(sb),
                                    reinterpret_cast<const uint8_t*>(data.constData()),
                                    int32_t(data.size())) != 0;
  r.Error = eBusGetLastError();
  return r;
}

}  // namespace

class TestEBusDriver : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    eBusSetLibraryDirectory(QStringLiteral(VARNIK_EBUS32_DIR));
    QVERIFY(eBusLoadLibrary());
    QVERIFY(eBusStopCounterSupported);
  }
  void cleanupTestCase() { QVERIFY(eBusFreeLibrary()); }

  void init() {
    SimEBusOptions options;
    options.ArbitrationWindowMs = 300;  // room for a slow test machine
    options.AckDelayMs = 50;
    m_bus = std::make_unique<SimEBusBus>(options);
    QString error;
    QVERIFY2(m_bus->Start(&error), qPrintable(error));
    QVERIFY(TPortMap::SetLocation(kPort, m_bus->DevicePort()));
    ClearCalls();
  }
  void cleanup() {
    if (m_handle) eBusFreeHandle(m_handle);
    m_handle = 0;
    eBUS_Disconnect();
    eBusSetAutoSYN(0);
    m_bus.reset();
    TPortMap::Remove(kPort);
  }

  // ---- connecting ---------------------------------------------------------------------------------

  void connectKinds_data() {
    QTest::addColumn<bool>("adapter");
    QTest::addColumn<int>("kind");
    QTest::newRow("passive adapter") << false << 20;
    QTest::newRow("active adapter") << true << 10;
  }
  void connectKinds() {
    QFETCH(bool, adapter);
    QFETCH(int, kind);
    QVERIFY(!eBUS_CheckConnection());
    QCOMPARE(eBusAllocHandle(0xFF, &RecordData), 0);
    QCOMPARE(eBusGetLastError(), EBUS_ERR_NOT_CONNECTED);

    QVERIFY(Connect(adapter));
    QCOMPARE(eBUS_GetConnectionType(), kind);
    m_handle = eBusAllocHandle(0xFF, &RecordData);
    QVERIFY(m_handle != 0);
    QCOMPARE(eBusGetLastError(), EBUS_OK);
    QVERIFY(MasterToSlave(m_handle, 0x08, 0x09, 0x03).Ok);

    QVERIFY(eBUS_Disconnect());
    QVERIFY(!eBUS_CheckConnection());
    QCOMPARE(eBUS_GetConnectionType(), 0);
    const TResult r = MasterToSlave(m_handle, 0x08, 0x09, 0x03);
    QVERIFY(!r.Ok);
    QCOMPARE(r.Error, EBUS_ERR_NOT_CONNECTED);
  }

  void connectFailures_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("error");
    QTest::newRow("port without a location") << "unmapped" << EBUS_ERR_PORT;
    QTest::newRow("location that is no terminal") << "file" << EBUS_ERR_PORT;
    QTest::newRow("the library's own dialog") << "dialog" << EBUS_ERR_NOT_SUPPORTED;
  }
  void connectFailures() {
    QFETCH(QString, how);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ttyNotReally"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    if (how == QLatin1String("unmapped")) {
      eBUS_ConnectVxD(250);
    } else if (how == QLatin1String("file")) {
      QVERIFY(TPortMap::SetLocation(251, file));
      eBUS_ConnectAdapter(251);
      TPortMap::Remove(251);
    } else {
      eBUSConnect();
    }
    QCOMPARE(eBusGetLastError(), error);
    QVERIFY(!eBUS_CheckConnection());
    QCOMPARE(eBusAllocHandle(0x00, &RecordData), 0);
  }

  // ---- telegrams ----------------------------------------------------------------------------------

  void masterToSlave_data() {
    QTest::addColumn<int>("pb");
    QTest::addColumn<int>("sb");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("answer");  // "IDENT": the memory image's ident
    QTest::newRow("read D 0x10..0x12") << 0x50 << 0x00 << Payload(Hex("2110")) << Hex("000b1621");
    QTest::newRow("read R 0x0105, 0x0106") << 0x50 << 0x00 << Payload(Hex("06011205")) << Hex("00a9aa");
    QTest::newRow("identification") << 0x07 << 0x04 << QByteArray() << QByteArray("IDENT");
    QTest::newRow("empty answer") << 0x09 << 0x03 << QByteArray() << QByteArray();
  }
  void masterToSlave() {
    QFETCH(int, pb);
    QFETCH(int, sb);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, answer);
    SimRadi2Memory& memory = m_bus->Memory();
    for (int i = 0; i < 3; ++i) QVERIFY(memory.Write('D', 0x10 + i, quint8(0x0B * (i + 1))));
    // Values that need escapes on the wire.
    QVERIFY(memory.Write('R', 0x0105, 0xA9));
    QVERIFY(memory.Write('R', 0x0106, 0xAA));
    if (answer == "IDENT") answer = memory.Ident();
    QVERIFY(Connect(false));
    m_handle = eBusAllocHandle(0x00, &RecordData);

    const TResult r = MasterToSlave(m_handle, 0x08, pb, sb, data);
    QVERIFY(r.Ok);
    QCOMPARE(r.Error, EBUS_OK);
    QCOMPARE(r.Answer.toHex(' '), answer.toHex(' '));
    const SimEBusTelegram t = m_bus->Telegrams().value(0);
    QVERIFY(t.FromPc);
    QVERIFY(t.CrcOk);
    QCOMPARE(t.Master.toHex(' '), (Hex("0008") + char(pb) + char(sb) + char(data.size()) + data).toHex(' '));
  }

  // A bus scan tries the slave addresses of the walk in turn: only the device's own one answers, and its
  // master address is 5 below.
  void scanWalk_data() {
    QTest::addColumn<int>("device");
    QTest::newRow("08") << 0x08;
    QTest::newRow("F8") << 0xF8;
    QTest::newRow("78") << 0x78;
  }
  void scanWalk() {
    QFETCH(int, device);
    m_bus->SetSlaveAddress(quint8(device));
    QVERIFY(Connect(false));
    m_handle = eBusAllocHandle(0x00, &RecordData);
    for (int slave : {0x08, 0xF8, 0x18, 0x38, 0x78}) {
      const TResult r = MasterToSlave(m_handle, slave, 0x07, 0x04);
      QCOMPARE(r.Ok, slave == device);
      QCOMPARE(r.Error, slave == device ? EBUS_OK : EBUS_ERR_NO_ANSWER);
    }
    QVERIFY(MasterToMaster(m_handle, device - 5, 0x50, 0x01, Payload(Hex("0110ee"))).Ok);
    QCOMPARE(m_bus->Memory().Read('S', 0x10), 0xEE);
  }

  // A write to the device's master address: acknowledged on the bus at once; the device's own 50 02 [00]
  // reaches the PC through the data callback and eBusGetDataFromMaster.
  void masterToMasterAndCallback() {
    QVERIFY(Connect(true));
    m_handle = eBusAllocHandle(0xFF, &RecordData);
    const TResult r = MasterToMaster(m_handle, 0x03, 0x50, 0x01, Payload(Hex("12200102")));
    QVERIFY(r.Ok);
    QCOMPARE(m_bus->Memory().Bytes(SimRadi2Memory::Eeprom, 0x20, 2), Hex("0102"));

    const std::vector<TCall> calls = CallsAfter(1, 3000);
    QCOMPARE(calls.size(), size_t(1));
    QCOMPARE(calls[0].Handle, m_handle);
    QCOMPARE(calls[0].Source, 0x03);
    QCOMPARE(calls[0].Length, 1);
    uint8_t source = 0, pb = 0, sb = 0, data[EBUS_ANSWER_SIZE];
    int32_t length = -1;
    QVERIFY(eBusGetDataFromMaster(m_handle, &source, &pb, &sb, data, &length));
    QCOMPARE(source, uint8_t(0x03));
    QCOMPARE(pb, uint8_t(0x50));
    QCOMPARE(sb, uint8_t(0x02));
    QCOMPARE(length, 1);
    QCOMPARE(data[0], uint8_t(0x00));
    QVERIFY(!eBusGetDataFromMaster(m_handle, &source, &pb, &sb, data, &length));
    QCOMPARE(eBusGetLastError(), EBUS_ERR_NO_DATA);
    // The PC acknowledged the device's telegram on the bus.
    // The bus records the telegram when its last byte is through and the
    // PC's answer a moment later: wait for the answer, not only the telegram.
    QVERIFY(m_bus->WaitForTelegrams(2, 1000));
    QTRY_COMPARE_WITH_TIMEOUT(m_bus->Telegrams().value(1).Reply, int(simebus::kAck), 2000);
  }

  // Master telegrams of other masters: only those to a handle's address are taken and acknowledged.
  void masterTelegramsFromOthers_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("freed");
    QTest::addColumn<bool>("taken");
    QTest::newRow("to the PC") << 0x00 << false << true;
    QTest::newRow("to another master") << 0x30 << false << false;
    QTest::newRow("to a freed handle's address") << 0x00 << true << false;
  }
  void masterTelegramsFromOthers() {
    QFETCH(int, target);
    QFETCH(bool, freed);
    QFETCH(bool, taken);
    QVERIFY(Connect(false));
    m_handle = eBusAllocHandle(0x00, &RecordData);
    if (freed) {
      eBusFreeHandle(m_handle);
      QCOMPARE(eBusGetLastError(), EBUS_OK);
      m_handle = 0;
    }
    m_bus->QueueMasterTelegram(0x10, quint8(target), 0x50, 0x02, Hex("00"));
    QVERIFY(m_bus->WaitForTelegrams(1, 3000));
    // The telegram is over once the bus has a SYN again: a second one after it.
    m_bus->QueueMasterTelegram(0x10, simebus::kBroadcast, 0x07, 0x00);
    QVERIFY(m_bus->WaitForTelegrams(2, 3000));
    QCOMPARE(m_bus->Telegrams().value(0).Reply, taken ? int(simebus::kAck) : -1);
    QCOMPARE(CallsAfter(1, taken ? 3000 : 0).size(), size_t(taken ? 1 : 0));
  }

  void broadcast() {
    QVERIFY(Connect(false));
    m_handle = eBusAllocHandle(0x00, &RecordData);
    const QByteArray data = Hex("01aa02");
    QVERIFY(eBusSendBroadcast(m_handle, 0x07, 0x00, reinterpret_cast<const uint8_t*>(data.constData()), 3));
    QVERIFY(m_bus->WaitForTelegrams(1, 1000));
    const SimEBusTelegram t = m_bus->Telegrams().value(0);
    QCOMPARE(t.Target(), simebus::kBroadcast);
    QCOMPARE(t.Data(), data);
    QVERIFY(t.CrcOk);
  }

  // ---- the bus misbehaves --------------------------------------------------------------------------

  void faults_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("slave");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("error");
    QTest::newRow("refused once") << "nack" << 0x08 << true << EBUS_OK;
    QTest::newRow("refused twice") << "nack:2" << 0x08 << false << EBUS_ERR_NACK;
    QTest::newRow("answer CRC wrong once") << "badcrc" << 0x08 << true << EBUS_OK;
    QTest::newRow("answer CRC wrong twice") << "badcrc:2" << 0x08 << false << EBUS_ERR_CRC;
    QTest::newRow("a foreign master first") << "foreign" << 0x08 << true << EBUS_OK;
    QTest::newRow("foreign masters all along") << "foreign:200" << 0x08 << false << EBUS_ERR_ARBITRATION;
    QTest::newRow("address lost in a SYN once") << "collide" << 0x08 << true << EBUS_OK;
    QTest::newRow("address lost in a SYN always") << "collide:1000" << 0x08 << false << EBUS_ERR_COLLISION;
    QTest::newRow("no SYN") << "lostsyn=5000" << 0x08 << false << EBUS_ERR_NO_SYN;
    QTest::newRow("no such slave") << "" << 0x18 << false << EBUS_ERR_NO_ANSWER;
    QTest::newRow("the port vanishes") << "disconnect" << 0x08 << false << EBUS_ERR_PORT;
  }
  void faults() {
    QFETCH(QString, fault);
    QFETCH(int, slave);
    QFETCH(bool, ok);
    QFETCH(int, error);
    QVERIFY(Connect(false));
    m_handle = eBusAllocHandle(0x00, &RecordData);
    if (!fault.isEmpty()) QVERIFY(m_bus->InjectFault(fault));
    const TResult r = MasterToSlave(m_handle, slave, 0x09, 0x03);
    QCOMPARE(r.Ok, ok);
    QCOMPARE(r.Error, error);
    if (fault == QLatin1String("foreign")) {
      const QList<SimEBusTelegram> log = m_bus->Telegrams();
      QCOMPARE(log.value(0).Source(), quint8(0x10));
      QVERIFY(log.value(1).FromPc);
    }
    m_bus->ClearFaults();
    if (error == EBUS_ERR_PORT) {
      QVERIFY(!eBUS_CheckConnection());
      return;
    }
    // The connection goes on.
    QVERIFY(MasterToSlave(m_handle, 0x08, 0x09, 0x03).Ok);
  }

  // The port goes away between two telegrams and comes back under a new name.
  void portVanishesAndComesBack() {
    QVERIFY(Connect(true));
    m_handle = eBusAllocHandle(0x00, &RecordData);
    m_bus->Disconnect();
    QTRY_VERIFY_WITH_TIMEOUT(!eBUS_CheckConnection(), 3000);
    const TResult r = MasterToSlave(m_handle, 0x08, 0x09, 0x03);
    QVERIFY(!r.Ok);
    QCOMPARE(r.Error, EBUS_ERR_NOT_CONNECTED);

    QVERIFY(m_bus->Reopen());
    QVERIFY(TPortMap::SetLocation(kPort, m_bus->DevicePort()));
    QVERIFY(Connect(true));
    QVERIFY(MasterToSlave(m_handle, 0x08, 0x09, 0x03).Ok);
  }

  // Two masters after the same SYN: the PC's address and the other one arbitrate bit by bit, and the
  // loser gets through at a later SYN.
  void arbitration_data() {
    QTest::addColumn<int>("pc");
    QTest::addColumn<int>("other");
    QTest::addColumn<bool>("pcFirst");
    QTest::newRow("PC 00 against 10") << 0x00 << 0x10 << true;
    QTest::newRow("PC FF against 10") << 0xFF << 0x10 << false;
  }
  void arbitration() {
    QFETCH(int, pc);
    QFETCH(int, other);
    QFETCH(bool, pcFirst);
    QVERIFY(Connect(false));
    m_handle = eBusAllocHandle(uint8_t(pc), &RecordData);
    // No SYN for a while, so that both want the bus at the first one after.
    QVERIFY(m_bus->InjectFault(QStringLiteral("lostsyn=600")));
    TResult r;
    std::thread pcSend([&] { r = MasterToSlave(m_handle, 0x08, 0x09, 0x03); });
    m_bus->QueueMasterTelegram(quint8(other), simebus::kBroadcast, 0x07, 0x00);
    pcSend.join();
    QVERIFY(r.Ok);
    QVERIFY(m_bus->WaitForTelegrams(2, 3000));
    const QList<SimEBusTelegram> log = m_bus->Telegrams();
    QCOMPARE(log[0].FromPc, pcFirst);
    QCOMPARE(log[1].FromPc, !pcFirst);
  }

  // The PC's own SYN generator runs only with the passive adapter.
  void autoSyn_data() {
    QTest::addColumn<bool>("adapter");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("ok");
    QTest::newRow("passive, on") << false << true << true;
    QTest::newRow("passive, off") << false << false << false;
    QTest::newRow("active, on") << true << true << false;
  }
  void autoSyn() {
    QFETCH(bool, adapter);
    QFETCH(bool, on);
    QFETCH(bool, ok);
    m_bus->SetSynPeriodMs(0);  // a bus without a generator of its own
    QVERIFY(Connect(adapter));
    m_handle = eBusAllocHandle(0x00, &RecordData);
    eBUSSetAutoSYNTime(30);
    QCOMPARE(eBusGetLastError(), EBUS_OK);
    eBusSetAutoSYN(on ? -1 : 0);
    const TResult r = MasterToSlave(m_handle, 0x08, 0x09, 0x03);
    QCOMPARE(r.Ok, ok);
    QCOMPARE(r.Error, ok ? EBUS_OK : EBUS_ERR_NO_SYN);
    QCOMPARE(m_bus->PcSynCount() > 0, ok);
  }

  void autoSynInterval_data() {
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("error");
    QTest::newRow("29") << 29 << EBUS_ERR_CONFIG;
    QTest::newRow("30") << 30 << EBUS_OK;
    QTest::newRow("500") << 500 << EBUS_OK;
    QTest::newRow("501") << 501 << EBUS_ERR_CONFIG;
  }
  void autoSynInterval() {
    QFETCH(int, ms);
    QFETCH(int, error);
    eBUSSetAutoSYNTime(ms);
    QCOMPARE(eBusGetLastError(), error);
  }

  // The stop counter is read and written in the configuration mode only, from 1 to 25.
  void stopCounter() {
    int32_t counter = -1;
    QVERIFY(!eBUS_SetAdapterConfigMode(-1));  // not connected
    QVERIFY(Connect(true));
    QVERIFY(!eBUS_GetAdapterStopCounter(&counter));
    QCOMPARE(eBusGetLastError(), EBUS_ERR_CONFIG);
    QVERIFY(eBUS_SetAdapterConfigMode(-1));
    QVERIFY(eBUS_GetAdapterStopCounter(&counter));
    QCOMPARE(counter, 1);
    for (int wrong : {0, 26, -1}) QVERIFY(!eBUS_SetAdapterStopCounter(wrong));
    QVERIFY(eBUS_SetAdapterStopCounter(25));
    QVERIFY(eBUS_GetAdapterStopCounter(&counter));
    QCOMPARE(counter, 25);
    QVERIFY(eBUS_SetAdapterStopCounter(1));
    QVERIFY(eBUS_SetAdapterConfigMode(0));
    QVERIFY(!eBUS_SetAdapterStopCounter(3));
  }

  // With a stop counter, the PC lets that many SYNs pass after a telegram of its own (its closing SYN
  // counted) before it arbitrates again.
  void stopCounterWaits_data() {
    QTest::addColumn<int>("counter");
    QTest::newRow("1") << 1;
    QTest::newRow("3") << 3;
    QTest::newRow("25") << 25;
  }
  void stopCounterWaits() {
    QFETCH(int, counter);
    QVERIFY(Connect(true));
    m_handle = eBusAllocHandle(0x00, &RecordData);
    QVERIFY(eBUS_SetAdapterConfigMode(-1));
    QVERIFY(eBUS_SetAdapterStopCounter(counter));
    QVERIFY(eBUS_SetAdapterConfigMode(0));
    QVERIFY(MasterToSlave(m_handle, 0x08, 0x09, 0x03).Ok);
    QVERIFY(MasterToSlave(m_handle, 0x08, 0x09, 0x03).Ok);
    const QList<SimEBusTelegram> log = m_bus->Telegrams();
    QCOMPARE(log.size(), 2);
    QVERIFY2(log[1].SynsBefore >= counter + 1, qPrintable(QString::number(log[1].SynsBefore)));
    QVERIFY(eBUS_SetAdapterConfigMode(-1));
    QVERIFY(eBUS_SetAdapterStopCounter(1));
    QVERIFY(eBUS_SetAdapterConfigMode(0));
  }

  // ---- calls the driver refuses ------------------------------------------------------------------

  void refusedCalls_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("error");
    QTest::newRow("to a master as slave") << "m2s 03" << EBUS_ERR_ARGUMENT;
    QTest::newRow("to the broadcast as slave") << "m2s fe" << EBUS_ERR_ARGUMENT;
    QTest::newRow("to a slave as master") << "m2m 08" << EBUS_ERR_ARGUMENT;
    QTest::newRow("to itself") << "m2m 00" << EBUS_ERR_ARGUMENT;
    QTest::newRow("data longer than a telegram takes") << "long" << EBUS_ERR_ARGUMENT;
    QTest::newRow("unknown handle") << "handle" << EBUS_ERR_HANDLE;
    QTest::newRow("PC address that is no master address") << "alloc 05" << EBUS_ERR_ARGUMENT;
    QTest::newRow("freeing an unknown handle") << "free" << EBUS_ERR_HANDLE;
  }
  void refusedCalls() {
    QFETCH(QString, call);
    QFETCH(int, error);
    QVERIFY(Connect(false));
    m_handle = eBusAllocHandle(0x00, &RecordData);
    bool ok = true;
    if (call == QLatin1String("m2s 03")) ok = MasterToSlave(m_handle, 0x03, 0x07, 0x04).Ok;
    if (call == QLatin1String("m2s fe")) ok = MasterToSlave(m_handle, 0xFE, 0x07, 0x04).Ok;
    if (call == QLatin1String("m2m 08")) ok = MasterToMaster(m_handle, 0x08, 0x50, 0x01).Ok;
    if (call == QLatin1String("m2m 00")) ok = MasterToMaster(m_handle, 0x00, 0x50, 0x01).Ok;
    if (call == QLatin1String("long"))
      ok = MasterToSlave(m_handle, 0x08, 0x07, 0x04, QByteArray(256, 'x')).Ok;
    if (call == QLatin1String("handle")) ok = MasterToSlave(m_handle + 1000, 0x08, 0x07, 0x04).Ok;
    if (call == QLatin1String("alloc 05")) ok = eBusAllocHandle(0x05, &RecordData) != 0;
    if (call == QLatin1String("free")) {
      eBusFreeHandle(m_handle + 1000);
      ok = false;
    }
    QVERIFY(!ok);
    QCOMPARE(eBusGetLastError(), error);
    QCOMPARE(m_bus->Telegrams().size(), 0);
  }

  void versionAndDebugWindow() {
    int32_t library = 0, driver = 0;
    QVERIFY(eBusGetVersion(&library, &driver));
    QCOMPARE(library, 100);
    QCOMPARE(driver, 100);
    eBusDebugWinOn();  // no window of its own: nothing to see, nothing to wait for
  }

 private:
  bool Connect(bool adapter) {
    if (adapter)
      eBUS_ConnectAdapter(kPort);
    else
      eBUS_ConnectVxD(kPort);
    return eBUS_CheckConnection() != 0;
  }

  std::unique_ptr<SimEBusBus> m_bus;
  TeBusHandle m_handle = 0;
};

QTEST_MAIN(TestEBusDriver)
#include "tst_ebusdriver.moc"
