// The bus module's datagrams and the TCP gateway's frames, formed and read
// without sockets.

#include <QTest>

#include "bus/chipcomcrc.h"
#include "shell/netcodec.h"

Q_DECLARE_METATYPE(TUdpKind)
Q_DECLARE_METATYPE(TTcpCut)

namespace {

QByteArray B(std::initializer_list<int> bytes) {
  QByteArray t;
  for (int b : bytes) t.append(char(b));
  return t;
}

// bytes + their CRC
QByteArray T(std::initializer_list<int> bytes) {
  QByteArray t = B(bytes);
  t.append(char(ChipComCrc(t)));
  return t;
}

// A gateway frame around reply: lead, reply but its last byte, two fillers, the last byte.
QByteArray Frame(const QByteArray& reply, char f1 = 0x11, char f2 = 0x22) {
  QByteArray f(1, char(0x55));
  f.append(reply.left(reply.size() - 1)).append(f1).append(f2).append(reply.back());
  return f;
}

}  // namespace

class TestNetCodec : public QObject {
  Q_OBJECT

 private slots:
  void datagramsToTheModule_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("switchAddressing");
    QTest::addColumn<QByteArray>("telegram");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("connect") << "connect" << false << QByteArray() << B({0x01});
    QTest::newRow("connect, switch") << "connect" << true << QByteArray() << B({0x01, 0x00, 0x12});
    QTest::newRow("keep-alive") << "keep" << false << QByteArray() << B({0x05});
    QTest::newRow("keep-alive, switch") << "keep" << true << QByteArray() << B({0x05, 0x00, 0x12});
    QTest::newRow("abort") << "abort" << false << QByteArray() << B({0x07, 0x00, 0x12});
    QTest::newRow("abort, switch") << "abort" << true << QByteArray() << B({0x07, 0x00, 0x12});
    const QByteArray net = B({0x03, 0x04, 0x51, 0x0C, 0x2C, 0x9A, 0xA1, 0xB2});
    QTest::newRow("telegram") << "telegram" << false << net << net;
    QTest::newRow("telegram, switch: n + 2 bytes")
        << "telegram" << true << net << B({0x03, 0x00, 0x12, 0x04, 0x51, 0x0C, 0x2C, 0x9A, 0xA1, 0xB2});
    QTest::newRow("telegram of 127 bytes")
        << "telegram" << false << QByteArray(127, 'x') << QByteArray(127, 'x');
    QTest::newRow("127 bytes, switch: too long, not cut")
        << "telegram" << true << QByteArray(127, 'x') << QByteArray();
    QTest::newRow("128 bytes: too long") << "telegram" << false << QByteArray(128, 'x') << QByteArray();
  }
  void datagramsToTheModule() {
    QFETCH(QString, kind);
    QFETCH(bool, switchAddressing);
    QFETCH(QByteArray, telegram);
    QFETCH(QByteArray, expected);
    QByteArray d;
    if (kind == "connect") d = UdpConnectDatagram(switchAddressing, 0x0012);
    if (kind == "keep") d = UdpKeepAliveDatagram(switchAddressing, 0x0012);
    if (kind == "abort") d = UdpAbortDatagram(0x0012);
    if (kind == "telegram") d = UdpTelegramDatagram(telegram, switchAddressing, 0x0012);
    QCOMPARE(d, expected);
  }

  void datagramsFromTheModule_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("switchAddressing");
    QTest::addColumn<TUdpKind>("kind");
    QTest::addColumn<QByteArray>("reply");
    const QByteArray data = T({0x03, 0x00, 0x07});
    QTest::newRow("empty") << QByteArray() << false << TUdpKind::Ignored << QByteArray();
    QTest::newRow("[02]") << B({0x02}) << false << TUdpKind::ConnectAck << QByteArray();
    QTest::newRow("[02] in four bytes")
        << B({0x02, 0, 0x12, 9}) << true << TUdpKind::ConnectAck << QByteArray();
    QTest::newRow("[05]") << B({0x05}) << false << TUdpKind::KeepAliveAck << QByteArray();
    QTest::newRow("[07]") << B({0x07, 0x00, 0x12}) << true << TUdpKind::ModuleAbort << QByteArray();
    QTest::newRow("[08]") << B({0x08}) << false << TUdpKind::AbortAck << QByteArray();
    QTest::newRow("short, unknown kind") << B({0x03, 0x81}) << false << TUdpKind::Ignored << QByteArray();
    QTest::newRow("reply") << B({0x03}) + data << false << TUdpKind::Reply << data;
    QTest::newRow("reply, switch") << B({0x03, 0x00, 0x12}) + data << true << TUdpKind::Reply << data;
    QTest::newRow("reply with bytes after it")
        << B({0x03}) + data + B({1, 2}) << false << TUdpKind::Reply << data;
    QTest::newRow("single byte, padded") << B({0x03, 0x81, 0, 0, 0}) << false << TUdpKind::Reply << B({0x81});
    QTest::newRow("single byte, switch")
        << B({0x03, 0x00, 0x12, 0xA0, 0}) << true << TUdpKind::Reply << B({0xA0});
    QTest::newRow("other switch address")
        << B({0x03, 0x00, 0x13}) + data << true << TUdpKind::WrongSwitchAddress << QByteArray();
    QTest::newRow("length beyond the datagram")
        << B({0x03, 0x09, 0x00, 0x07, 0x55}) << false << TUdpKind::Malformed << QByteArray();
    QTest::newRow("length beyond, switch")
        << B({0x03, 0x00, 0x12, 0x05, 0x01, 0x02}) << true << TUdpKind::Malformed << QByteArray();
  }
  void datagramsFromTheModule() {
    QFETCH(QByteArray, datagram);
    QFETCH(bool, switchAddressing);
    QFETCH(TUdpKind, kind);
    QFETCH(QByteArray, reply);
    const TUdpParsed p = ParseUdpDatagram(datagram, switchAddressing, 0x0012);
    QCOMPARE(p.Kind, kind);
    QCOMPARE(p.Reply, reply);
    if (kind == TUdpKind::WrongSwitchAddress) QCOMPARE(p.Address, quint16(0x0013));
    if (kind == TUdpKind::Malformed) QVERIFY(!p.Problem.isEmpty());
  }

  void gatewayFrames_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("expectSingle");
    QTest::addColumn<TTcpCut>("cut");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("used");
    const QByteArray data = T({0x05, 0x00, 0x07, 0x01, 0x02});
    const QByteArray inverted = [] {
      QByteArray t = T({0x02, 0x99});
      t[2] = char(~quint8(t[2]));
      return t;
    }();
    QTest::newRow("telegram") << Frame(data) << false << TTcpCut::Frame << data << 9;
    QTest::newRow("inverted CRC is a reply") << Frame(inverted) << false << TTcpCut::Frame << inverted << 6;
    QTest::newRow("ACK") << Frame(B({0x81})) << true << TTcpCut::Frame << B({0x81}) << 4;
    QTest::newRow("NAK while data expected")
        << Frame(B({0x82}), char(0x90)) << false << TTcpCut::Frame << B({0x82}) << 4;
    QTest::newRow("not ready") << Frame(B({0x00}), char(0x90)) << false << TTcpCut::Frame << B({0x00}) << 4;
    QTest::newRow("first half") << Frame(data).left(4) << false << TTcpCut::NeedMore << QByteArray() << 0;
    QTest::newRow("three bytes") << Frame(B({0x81})).left(3) << true << TTcpCut::NeedMore << QByteArray()
                                 << 0;
    QTest::newRow("two frames: the first")
        << Frame(data) + Frame(B({0x81})) << false << TTcpCut::Frame << data << 9;
    QTest::newRow("ACK and a frame after it")
        << Frame(B({0x81}), 0x02) + Frame(data) << true << TTcpCut::Frame << B({0x81}) << 4;
    QTest::newRow("bad CRC") <<
        [&] {
          QByteArray f = Frame(data);
          f[2] = char(f[2] ^ 0x40);
          return f;
        }() << false << TTcpCut::Invalid
                             << QByteArray() << 0;
  }
  void gatewayFrames() {
    QFETCH(QByteArray, stream);
    QFETCH(bool, expectSingle);
    QFETCH(TTcpCut, cut);
    QFETCH(QByteArray, reply);
    QFETCH(int, used);
    const TTcpFrame f = CutChipComFrame(stream, expectSingle);
    QCOMPARE(f.Cut, cut);
    QCOMPARE(f.Reply, reply);
    QCOMPARE(f.Used, used);
  }
};

QTEST_MAIN(TestNetCodec)
#include "tst_netcodec.moc"
