// The mode and confirmation steps of the tools' writes: the decision on a
// mode query's reply, and the reading of a block service's reply, against
// replies framed by an independent bit-serial CRC.

#include <QTest>

#include "bus/ccomconfirm.h"
#include "bus/ccomprogmode.h"
#include "tests/support/crcoracle.h"

namespace {

using crcoracle::BitSerialCrc;

// "03 FF 0A" framed with the oracle's CRC; a single byte stays as it is.
QByteArray Reply(const char* hex) {
  const QByteArray t = crcoracle::Hex(hex);
  return t.size() > 1 ? crcoracle::Framed(t) : t;
}

}  // namespace

class TestCComSteps : public QObject {
  Q_OBJECT

 private slots:
  void modeTable_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("step");
    using S = TCComModeStep;
    QTest::newRow("on, FF") << Reply("03 FF FF") << int(S::GoOn);
    QTest::newRow("on, 100") << Reply("03 FF 64") << int(S::AskAccess);
    QTest::newRow("on, 0") << Reply("03 FF 00") << int(S::AskAccess);
    QTest::newRow("off, FF") << Reply("03 00 FF") << int(S::ProgModeOn);
    QTest::newRow("off, 10") << Reply("03 00 0A") << int(S::AskAccess);
    QTest::newRow("refused") << Reply("82") << int(S::Nack);
    QTest::newRow("mode byte 01") << Reply("03 01 FF") << int(S::Invalid);
    QTest::newRow("one data byte") << Reply("02 FF") << int(S::Invalid);
    QTest::newRow("extra bytes ignored") << Reply("04 00 FF 00") << int(S::ProgModeOn);
    QTest::newRow("acknowledgement") << Reply("81") << int(S::Invalid);
    QTest::newRow("nothing") << QByteArray() << int(S::Invalid);
    QByteArray bad = Reply("03 FF FF");
    bad.back() = char(bad.back() ^ 1);
    QTest::newRow("bad CRC") << bad << int(S::Invalid);
  }
  void modeTable() {
    QFETCH(QByteArray, reply);
    QFETCH(int, step);
    QCOMPARE(int(CComModeDecide(reply)), step);
  }

  // A table of its own: rows are data.
  void ownTable() {
    const TCComModeRow rows[] = {{-1, 100, TCComModeStep::GoOn}, {-1, -1, TCComModeStep::AskAccess}};
    QCOMPARE(int(CComModeDecide(Reply("03 00 64"), rows)), int(TCComModeStep::GoOn));
    QCOMPARE(int(CComModeDecide(Reply("03 FF 0A"), rows)), int(TCComModeStep::AskAccess));
  }

  void confirmReplies_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("crc");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("value");
    using R = TCComConfirmReading;
    QTest::newRow("length 3: 8 bits, high byte 0") << Reply("03 00 5A") << int(R::Done) << 0x5A << false << 0xA5;
    QTest::newRow("length 4: 16 bits") << Reply("04 00 12 34") << int(R::Done) << 0x1234 << true << 0xEDCB;
    QTest::newRow("length 4, small CRC") << Reply("04 00 00 5A") << int(R::Done) << 0x5A << true << 0xFFA5;
    QTest::newRow("busy") << Reply("03 01 00") << int(R::Busy) << 0 << false << 0;
    QTest::newRow("busy without CRC byte") << Reply("02 01") << int(R::Busy) << 0 << false << 0;
    QTest::newRow("refused") << Reply("82") << int(R::Refused) << 0 << false << 0;
    QTest::newRow("status 2") << Reply("03 02 00") << int(R::OtherStatus) << 0 << false << 0;
    QTest::newRow("2-byte reply") << Reply("01") + char(BitSerialCrc(QByteArray(1, 1))) << int(R::Short) << 0 << false
                                  << 0;
    QTest::newRow("status 0 without CRC") << Reply("02 00") << int(R::Short) << 0 << false << 0;
    QTest::newRow("acknowledgement") << Reply("81") << int(R::Short) << 0 << false << 0;
    QTest::newRow("nothing") << QByteArray() << int(R::Short) << 0 << false << 0;
    QTest::newRow("length byte wrong") << QByteArray::fromHex("05005A00") << int(R::Malformed) << 0 << false << 0;
  }
  void confirmWithoutCrc() {
    QCOMPARE(int(CComReadConfirmReply(Reply("02 00"), false).Kind), int(TCComConfirmReading::Done));
    QCOMPARE(int(CComReadConfirmReply(Reply("03 00 5A"), false).Kind), int(TCComConfirmReading::Done));
    QCOMPARE(int(CComReadConfirmReply(Reply("02 01"), false).Kind), int(TCComConfirmReading::Busy));
  }
  // The other forms a family may ask: the CRC alone (width by its value) and a device that always counts
  // one byte.
  void confirmForms_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("withStatus");
    QTest::addColumn<bool>("oneByte");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("value");
    using R = TCComConfirmReading;
    QTest::newRow("CRC alone, 16 bits") << Reply("03 12 34") << false << false << int(R::Done) << 0xEDCB;
    QTest::newRow("CRC alone, fits 8 bits") << Reply("03 00 5A") << false << false << int(R::Done) << 0xA5;
    QTest::newRow("CRC alone, one byte") << Reply("02 5A") << false << false << int(R::Short) << 0;
    QTest::newRow("two bytes, one counted") << Reply("04 00 12 34") << true << true << int(R::Done) << 0xCB;
    QTest::newRow("one byte, one counted") << Reply("03 00 5A") << true << true << int(R::Done) << 0xA5;
  }
  void confirmForms() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, withStatus);
    QFETCH(bool, oneByte);
    QFETCH(int, kind);
    QFETCH(int, value);
    const TCComConfirmReading r = CComReadConfirmReply(reply, true, oneByte, withStatus);
    QCOMPARE(int(r.Kind), kind);
    if (r.Kind == TCComConfirmReading::Done) QCOMPARE(int(r.Value), value);
  }
  void confirmReplies() {
    QFETCH(QByteArray, reply);
    QFETCH(int, kind);
    const TCComConfirmReading r = CComReadConfirmReply(reply);
    QCOMPARE(int(r.Kind), kind);
    if (r.Kind != TCComConfirmReading::Done) return;
    QFETCH(int, crc);
    QFETCH(bool, wide);
    QFETCH(int, value);
    QCOMPARE(int(r.Crc), crc);
    QCOMPARE(r.Width == TBlockCrcWidth::Bits16, wide);
    QCOMPARE(int(r.Value), value);
  }
};

QTEST_GUILESS_MAIN(TestCComSteps)
#include "tst_ccomsteps.moc"
