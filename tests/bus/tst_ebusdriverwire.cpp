// The eBUS framing of the driver library: CRC and escapes against telegrams recorded on a real bus, the
// address classes, and taking escaped bytes apart again.
#include <QTest>

#include "ebusdriver/ebuswire.h"

namespace {

std::vector<uint8_t> Bytes(const QByteArray& b) { return {b.begin(), b.end()}; }
QByteArray Bytes(const std::vector<uint8_t>& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}
QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

}  // namespace

class TestEBusDriverWire : public QObject {
  Q_OBJECT
 private slots:
  // The CRC runs over the bytes as they go over the wire, escapes included, and is escaped itself.
  void framed_data() {
    QTest::addColumn<QByteArray>("symbols");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("master part") << Hex("1008b5100900006effffff060000")
                                 << Hex("1008b5100900006effffff0600007c");
    QTest::newRow("master part, other source")
        << Hex("3108b5100900006effffff060000") << Hex("3108b5100900006effffff06000029");
    QTest::newRow("slave answer") << Hex("0101") << Hex("01019a");
    QTest::newRow("short request") << Hex("3108b5090125") << Hex("3108b509012549");
    QTest::newRow("answer whose CRC is A9") << Hex("09313030303234363031") << Hex("09313030303234363031a900");
    QTest::newRow("A9 and AA in the data") << Hex("0002a9aa") << Hex("0002a900a901");  // CRC added below
    QTest::newRow("nothing") << QByteArray() << Hex("00");
  }
  void framed() {
    QFETCH(QByteArray, symbols);
    QFETCH(QByteArray, wire);
    if (QTest::currentDataTag() == QByteArray("A9 and AA in the data"))
      wire.append(char(ebuswire::Crc(Bytes(wire))));
    QCOMPARE(Bytes(ebuswire::Framed(Bytes(symbols))).toHex(' '), wire.toHex(' '));

    // And back: the symbols, then the CRC over the raw bytes before it.
    ebuswire::TUnescaper unescape;
    QByteArray back;
    for (char c : wire) {
      const int s = unescape.Push(uint8_t(c));
      QVERIFY(s != ebuswire::TUnescaper::kBad);
      if (s >= 0) back.append(char(s));
    }
    QVERIFY(!unescape.Pending());
    QCOMPARE(back.chopped(1), symbols);
  }

  void crcOfText() {
    QCOMPARE(int(ebuswire::Crc(Bytes(QByteArray("abc")))), 0xC3);
    QCOMPARE(int(ebuswire::Crc(Bytes(QByteArray("123456789")))), 0x1C);
  }

  void badEscape() {
    ebuswire::TUnescaper unescape;
    QCOMPARE(unescape.Push(0xA9), int(ebuswire::TUnescaper::kMore));
    QCOMPARE(unescape.Push(0x02), int(ebuswire::TUnescaper::kBad));
    QCOMPARE(unescape.Push(0x02), 0x02);
  }

  void addresses_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("master");
    QTest::addColumn<bool>("slave");
    QTest::newRow("00") << 0x00 << true << false;
    QTest::newRow("FF") << 0xFF << true << false;
    QTest::newRow("F7") << 0xF7 << true << false;
    QTest::newRow("03 device master") << 0x03 << true << false;
    QTest::newRow("08 device slave") << 0x08 << false << true;
    QTest::newRow("04 slave of FF") << 0x04 << false << true;
    QTest::newRow("FE broadcast") << 0xFE << false << false;
    QTest::newRow("AA SYN") << 0xAA << false << false;
    QTest::newRow("A9 escape") << 0xA9 << false << false;
    QTest::newRow("05") << 0x05 << false << true;
  }
  void addresses() {
    QFETCH(int, address);
    QFETCH(bool, master);
    QFETCH(bool, slave);
    QCOMPARE(ebuswire::IsMasterAddress(uint8_t(address)), master);
    QCOMPARE(ebuswire::IsSlaveAddress(uint8_t(address)), slave);
  }

  void twentyFiveMasters() {
    int masters = 0;
    for (int a = 0; a < 256; ++a) masters += ebuswire::IsMasterAddress(uint8_t(a)) ? 1 : 0;
    QCOMPARE(masters, 25);
  }
};

QTEST_MAIN(TestEBusDriverWire)
#include "tst_ebusdriverwire.moc"
