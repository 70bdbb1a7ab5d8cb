// The simulated eBUS on its own, driven by a bare client on its pseudo-terminal: its framing against
// telegrams recorded on a real bus, the slave device's answers, the write acknowledgement, arbitration,
// the PC as SYN generator and the faults.
#include <QTest>

#include "sim/ebusbus.h"
#include "sim/radi2memory.h"
#include "tests/sim/rawport.h"

namespace {

QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

QByteArray Payload(const QByteArray& body) { return char(simebus::PayloadCrc(body)) + body; }

// QQ ZZ PB SB NN data.
QByteArray Master(int qq, int zz, int pb, int sb, const QByteArray& data = {}) {
  QByteArray m;
  for (int b : {qq, zz, pb, sb, int(data.size())}) m.append(char(b));
  return m + data;
}

// A bus client as simple as can be: it waits for a SYN and writes its whole telegram at once. SYNs that
// waited on the line while it was not reading are passed over: no other byte of a telegram is ever AA.
class TClient {
 public:
  explicit TClient(const QString& path) : m_port(path) {}
  TRawPort& Port() { return m_port; }

  // count bytes that are not SYN.
  QByteArray Read(int count, int timeoutMs = 3000) {
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (out.size() < count && t.elapsed() < timeoutMs) {
      const QByteArray b = m_port.Read(1, int(qMax<qint64>(1, timeoutMs - t.elapsed())));
      if (!b.isEmpty() && quint8(b[0]) != simebus::kSyn) out += b;
    }
    return out;
  }
  int ReadByte() {
    const QByteArray b = Read(1);
    return b.isEmpty() ? -1 : quint8(b[0]);
  }
  // Whatever waited on the line.
  void Skip() { m_port.Read(4096, 5); }

  bool WaitSyn(int timeoutMs = 2000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
      const QByteArray b = m_port.Read(1, 100);
      if (b == QByteArray(1, char(simebus::kSyn))) return true;
    }
    return false;
  }

  // After a SYN: the framed master part out, its echo back. False when the echo differs.
  bool SendMaster(const QByteArray& symbols) {
    if (!WaitSyn()) return false;
    return Reply(simebus::Framed(symbols));
  }

  // One telegram part NN data CRC off the wire: its symbols and whether the CRC was right.
  bool ReadPart(QByteArray* symbols, bool* crcOk) {
    QByteArray raw;
    QByteArray out;
    int need = -1;
    bool escape = false;
    for (;;) {
      const int next = ReadByte();
      if (next < 0) return false;
      const quint8 byte = quint8(next);
      const bool crcField = out.size() == need;
      if (!crcField) raw.append(char(byte));
      quint8 s = byte;
      if (escape) {
        escape = false;
        s = byte == 0 ? simebus::kEscape : simebus::kSyn;
      } else if (byte == simebus::kEscape) {
        escape = true;
        continue;
      }
      if (crcField) {
        *symbols = out;
        *crcOk = s == simebus::Crc(raw);
        return true;
      }
      out.append(char(s));
      if (out.size() == 1) need = 1 + quint8(out[0]);
    }
  }

  // Writes bytes and takes their echo (a SYN's echo cannot be told from others and is passed over).
  bool Reply(const QByteArray& bytes) {
    m_port.Write(bytes);
    QByteArray expected = bytes;
    expected.replace(char(simebus::kSyn), QByteArray());
    return Read(int(expected.size())) == expected;
  }

 private:
  TRawPort m_port;
};

}  // namespace

class TestEBusBus : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    SimEBusOptions options;
    options.ArbitrationWindowMs = 500;  // a test client is slow to answer a SYN
    options.AckDelayMs = 50;
    m_bus = std::make_unique<SimEBusBus>(options);
    QString error;
    QVERIFY2(m_bus->Start(&error), qPrintable(error));
    m_client = std::make_unique<TClient>(m_bus->DevicePort());
    QVERIFY(m_client->Port().IsOpen());
  }
  void cleanup() {
    m_client.reset();
    m_bus.reset();
  }

  // Telegrams recorded on a real bus: the CRC runs over the escaped bytes and is escaped itself.
  void crc_data() {
    QTest::addColumn<QByteArray>("symbols");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("master part") << Hex("1008b5100900006effffff060000")
                                 << Hex("1008b5100900006effffff0600007c");
    QTest::newRow("master part, other source")
        << Hex("3108b5100900006effffff060000") << Hex("3108b5100900006effffff06000029");
    QTest::newRow("slave answer") << Hex("0101") << Hex("01019a");
    QTest::newRow("identification request") << Hex("3108b5090125") << Hex("3108b509012549");
    QTest::newRow("answer with an escaped CRC")
        << Hex("09313030303234363031") << Hex("09313030303234363031a900");
    QTest::newRow("escapes in the data")
        << Hex("0003a9aa") << Hex("0003a900a901") + char(simebus::Crc(Hex("0003a900a901")));
  }
  void crc() {
    QFETCH(QByteArray, symbols);
    QFETCH(QByteArray, wire);
    QCOMPARE(simebus::Framed(symbols).toHex(' '), wire.toHex(' '));
  }

  void payloadCrc() { QCOMPARE(int(simebus::PayloadCrc("abc")), 0x77); }

  // Requests to the slave address and what comes back: ACK or NACK, then the answer.
  void masterSlave_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("request");  // QQ ZZ PB SB NN data
    QTest::addColumn<int>("ack");
    QTest::addColumn<QByteArray>("answer");  // NN data; the ident stands for "IDENT"
    const QByteArray read3 = Master(0x00, 0x08, 0x50, 0x00, Payload(Hex("2110")));
    QTest::newRow("read D 0x10..0x12") << "" << read3 << 0x00 << Hex("04000b1621");
    QTest::newRow("read R 0x0105, 0x0106 on page 1")
        << "" << Master(0x00, 0x08, 0x50, 0x00, Payload(Hex("06011205"))) << 0x00 << Hex("03005566");
    QTest::newRow("wrong payload CRC")
        << "" << Master(0x00, 0x08, 0x50, 0x00, Hex("002110")) << 0x00 << Hex("0101");
    QTest::newRow("unknown memory class")
        << "" << Master(0x00, 0x08, 0x50, 0x00, Payload(Hex("0910"))) << 0x00 << Hex("0102");
    QTest::newRow("identification") << "" << Master(0xFF, 0x08, 0x07, 0x04) << 0x00 << QByteArray("IDENT");
    QTest::newRow("09 03 empty") << "" << Master(0x00, 0x08, 0x09, 0x03) << 0x00 << Hex("00");
    QTest::newRow("other command empty") << "" << Master(0x00, 0x08, 0x07, 0x05) << 0x00 << Hex("00");
    QTest::newRow("nack") << "nack" << read3 << 0xFF << QByteArray();
    QTest::newRow("short") << "short" << read3 << 0x00 << Hex("03000b16");
    QTest::newRow("status") << "status=7" << read3 << 0x00 << Hex("04070b1621");
  }
  void masterSlave() {
    QFETCH(QString, fault);
    QFETCH(QByteArray, request);
    QFETCH(int, ack);
    QFETCH(QByteArray, answer);
    SimRadi2Memory& memory = m_bus->Memory();
    for (int i = 0; i < 3; ++i) QVERIFY(memory.Write('D', 0x10 + i, quint8(0x0B * (i + 1))));
    QVERIFY(memory.Write('R', 0x0105, 0x55));
    QVERIFY(memory.Write('R', 0x0106, 0x66));
    if (answer == "IDENT") answer = char(memory.Ident().size()) + memory.Ident();
    if (!fault.isEmpty()) QVERIFY(m_bus->InjectFault(fault));

    QVERIFY(m_client->SendMaster(request));
    QCOMPARE(m_client->ReadByte(), ack);
    if (ack == simebus::kAck) {
      QByteArray got;
      bool crcOk = false;
      QVERIFY(m_client->ReadPart(&got, &crcOk));
      QVERIFY(crcOk);
      QCOMPARE(got.toHex(' '), answer.toHex(' '));
      QVERIFY(m_client->Reply(QByteArray(1, char(simebus::kAck))));
    }
    QVERIFY(m_client->Reply(QByteArray(1, char(simebus::kSyn))));
    QVERIFY(m_bus->WaitForTelegrams(1, 1000));
    const SimEBusTelegram t = m_bus->Telegrams().value(0);
    QVERIFY(t.FromPc);
    QCOMPARE(t.Master.toHex(' '), request.toHex(' '));
    QCOMPARE(t.Reply, ack);
  }

  // A refused answer is sent once more; a wrong CRC of the master part is refused.
  void answerCrc() {
    QVERIFY(m_bus->InjectFault(QStringLiteral("badcrc")));
    QVERIFY(m_client->SendMaster(Master(0x00, 0x08, 0x09, 0x03)));
    QCOMPARE(m_client->ReadByte(), int(simebus::kAck));
    QByteArray got;
    bool crcOk = true;
    QVERIFY(m_client->ReadPart(&got, &crcOk));
    QVERIFY(!crcOk);
    QVERIFY(m_client->Reply(QByteArray(1, char(simebus::kNack))));
    QVERIFY(m_client->ReadPart(&got, &crcOk));
    QVERIFY(crcOk);
    QCOMPARE(got, Hex("00"));
    QVERIFY(m_client->Reply(Hex("00aa")));

    // The master part with its CRC damaged.
    QByteArray wire = simebus::Framed(Master(0x00, 0x08, 0x09, 0x03));
    wire.back() = char(quint8(wire.back()) ^ 0x01);
    QVERIFY(m_client->WaitSyn());
    QVERIFY(m_client->Reply(wire));
    QCOMPARE(m_client->ReadByte(), int(simebus::kNack));
  }

  // A write to the device's master address: ACK, the memory changes, and the device acknowledges it with
  // a master telegram 50 02 of its own to the master that wrote.
  void writeAcknowledged_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("status");  // -1: no 50 02
    QTest::addColumn<bool>("written");
    const QByteArray w = Payload(Hex("12200102"));
    QTest::newRow("written") << "" << w << 0x03 << 0 << true;
    QTest::newRow("page 1") << "" << Payload(Hex("050102055a")) << 0x03 << 0 << true;
    QTest::newRow("wrong payload CRC") << "" << Hex("0012200102") << 0x03 << 1 << false;
    QTest::newRow("no 50 02") << "noack" << w << 0x03 << -1 << true;
    QTest::newRow("50 02 with data 1") << "ackdata" << w << 0x03 << 1 << true;
    QTest::newRow("50 02 from a foreign master") << "foreignack=0x13" << w << 0x13 << 0 << true;
  }
  void writeAcknowledged() {
    QFETCH(QString, fault);
    QFETCH(QByteArray, payload);
    QFETCH(int, source);
    QFETCH(int, status);
    QFETCH(bool, written);
    if (!fault.isEmpty()) QVERIFY(m_bus->InjectFault(fault));
    SimRadi2Memory& memory = m_bus->Memory();
    const bool page1 = payload.mid(1, 2) == Hex("0501");
    const QByteArray before = memory.Bytes(SimRadi2Memory::Eeprom, page1 ? 0x0105 : 0x20, 2);
    QVERIFY(m_client->SendMaster(Master(0xFF, 0x03, 0x50, 0x01, payload)));
    QCOMPARE(m_client->ReadByte(), int(simebus::kAck));
    QVERIFY(m_client->Reply(QByteArray(1, char(simebus::kSyn))));

    const QByteArray after = memory.Bytes(SimRadi2Memory::Eeprom, page1 ? 0x0105 : 0x20, 2);
    if (!written)
      QCOMPARE(after, before);
    else if (page1)
      QCOMPARE(int(quint8(after[0])), 0x5A);
    else
      QCOMPARE(after, Hex("0102"));
    if (status < 0) {
      QVERIFY(!m_bus->WaitForTelegrams(2, 600));
      return;
    }
    QVERIFY(m_bus->WaitForTelegrams(2, 3000));
    const SimEBusTelegram ack = m_bus->Telegrams().value(1);
    QVERIFY(!ack.FromPc);
    QCOMPARE(ack.Master.toHex(' '), Master(source, 0xFF, 0x50, 0x02, QByteArray(1, char(status))).toHex(' '));
  }

  // The device's 50 02 waits for the ACK of the master it is addressed to, and is sent once more after a
  // NACK.
  void acknowledgementNeedsAck() {
    QVERIFY(m_client->SendMaster(Master(0x00, 0x03, 0x50, 0x01, Payload(Hex("0110ee")))));
    QCOMPARE(m_client->ReadByte(), int(simebus::kAck));
    QVERIFY(m_client->Reply(QByteArray(1, char(simebus::kSyn))));
    for (int round = 0; round < 2; ++round) {
      const QByteArray wire = simebus::Framed(Master(0x03, 0x00, 0x50, 0x02, Hex("00")));
      QCOMPARE(m_client->Read(int(wire.size())).toHex(' '), wire.toHex(' '));
      QVERIFY(m_client->Reply(QByteArray(1, char(round == 0 ? simebus::kNack : simebus::kAck))));
    }
    QCOMPARE(m_bus->Memory().Read('S', 0x10), 0xEE);
    const QList<SimEBusTelegram> log = m_bus->Telegrams();
    QCOMPARE(log.size(), 3);
    QCOMPARE(log[1].Reply, int(simebus::kNack));
    QCOMPARE(log[2].Reply, int(simebus::kAck));
  }

  // Two masters after the same SYN: bit by bit from the least significant one, a 0 wins.
  void arbitration_data() {
    QTest::addColumn<int>("ours");
    QTest::addColumn<int>("theirs");
    QTest::addColumn<bool>("weWin");
    QTest::newRow("00 beats 10") << 0x00 << 0x10 << true;
    QTest::newRow("FF loses to 10") << 0xFF << 0x10 << false;
    QTest::newRow("30 loses to 10") << 0x30 << 0x10 << false;
    QTest::newRow("10 beats 31") << 0x10 << 0x31 << true;
  }
  void arbitration() {
    QFETCH(int, ours);
    QFETCH(int, theirs);
    QFETCH(bool, weWin);
    m_client->Skip();
    m_bus->QueueMasterTelegram(quint8(theirs), simebus::kBroadcast, 0x07, 0x00);
    QVERIFY(m_client->WaitSyn());
    QVERIFY(m_client->Port().Write(QByteArray(1, char(ours))));
    QCOMPARE(m_client->ReadByte(), weWin ? ours : theirs);
    if (weWin) {
      QVERIFY(m_client->Reply(simebus::Framed(Master(ours, 0xFE, 0x07, 0x00)).mid(1)));
      QVERIFY(m_client->Reply(QByteArray(1, char(simebus::kSyn))));
    }
    // The loser gets the bus at a later SYN.
    QVERIFY(m_bus->WaitForTelegrams(weWin ? 2 : 1, 3000));
    const QList<SimEBusTelegram> log = m_bus->Telegrams();
    QCOMPARE(log.last().Source(), quint8(theirs));
    QCOMPARE(log.first().FromPc, weWin);
  }

  // A foreign master that starts before the PC can: the PC's address byte is lost in its telegram.
  void foreignMasterFirst() {
    QVERIFY(m_bus->InjectFault(QStringLiteral("foreign=0x10")));
    QCOMPARE(m_client->ReadByte(), 0x10);
    m_client->Port().Write(Hex("00"));  // in the middle of its telegram: lost
    const QByteArray rest = simebus::Framed(Master(0x10, 0xFE, 0x07, 0x00)).mid(1) + char(simebus::kSyn);
    QCOMPARE(m_client->Port().Read(int(rest.size())).toHex(' '), rest.toHex(' '));
    QCOMPARE(m_bus->PendingFaults(), 0);
  }

  // Without a generator of its own the bus has no SYN until the PC sends one; every byte comes back.
  void pcGeneratesSyn() {
    m_bus->SetSynPeriodMs(0);
    QVERIFY(!m_bus->SynGeneratorActive());
    m_client->Port().Drain(200);
    m_client->Port().Write(Hex("aa"));
    QCOMPARE(m_client->Port().Read(1), Hex("aa"));
    QCOMPARE(m_bus->PcSynCount(), 1);
    QVERIFY(m_client->Reply(simebus::Framed(Master(0x00, 0x08, 0x09, 0x03))));
    QCOMPARE(m_client->ReadByte(), int(simebus::kAck));
    QByteArray answer;
    bool crcOk = false;
    QVERIFY(m_client->ReadPart(&answer, &crcOk));
    QVERIFY(m_client->Reply(Hex("00")));
    m_client->Port().Write(Hex("aa"));  // ends the exchange: not a generated SYN
    QCOMPARE(m_client->Port().Read(1), Hex("aa"));
    QCOMPARE(m_bus->PcSynCount(), 1);

    // With a generator, it keeps quiet while the PC generates.
    m_bus->SetSynPeriodMs(40);
    m_client->Port().Write(Hex("aa"));
    QCOMPARE(m_client->Port().Read(1), Hex("aa"));
    QCOMPARE(m_bus->PcSynCount(), 2);
    QVERIFY(!m_bus->SynGeneratorActive());
  }

  // The port vanishes at the next telegram to the device and comes back later.
  void disconnectFault() {
    QVERIFY(m_bus->InjectFault(QStringLiteral("disconnect=300")));
    QVERIFY(m_client->WaitSyn());
    m_client->Port().Write(simebus::Framed(Master(0x00, 0x08, 0x07, 0x04)));
    QTRY_VERIFY_WITH_TIMEOUT(!m_bus->IsConnected(), 2000);
    m_client->Port().Read(16, 300);
    QVERIFY(m_client->Port().HungUp());
    QTRY_VERIFY_WITH_TIMEOUT(m_bus->IsConnected(), 3000);
    TClient again(m_bus->DevicePort());
    QVERIFY(again.WaitSyn());
  }

  void faultSpecs_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("pending");
    QTest::newRow("nack") << "nack" << true << 1;
    QTest::newRow("badcrc 3") << "badcrc:3" << true << 3;
    QTest::newRow("status with value and count") << "status=0x20:2" << true << 2;
    QTest::newRow("foreign 2") << "foreign=0x31:2" << true << 2;
    QTest::newRow("lostsyn") << "lostsyn=5000" << true << 1;
    QTest::newRow("foreign needs a master address") << "foreign=0x08" << false << 0;
    QTest::newRow("nack takes no value") << "nack=3" << false << 0;
    QTest::newRow("lostsyn takes no count") << "lostsyn:2" << false << 0;
    QTest::newRow("unknown") << "silence" << false << 0;
    QTest::newRow("status out of a byte") << "status=300" << false << 0;
  }
  void faultSpecs() {
    QFETCH(QString, spec);
    QFETCH(bool, valid);
    QFETCH(int, pending);
    QCOMPARE(m_bus->InjectFault(spec), valid);
    QCOMPARE(m_bus->PendingFaults(), pending);
    QVERIFY(m_bus->InjectFault(QStringLiteral("clear")));
    QCOMPARE(m_bus->PendingFaults(), 0);
  }

 private:
  std::unique_ptr<SimEBusBus> m_bus;
  std::unique_ptr<TClient> m_client;
};

QTEST_MAIN(TestEBusBus)
#include "tst_ebusbus.moc"
