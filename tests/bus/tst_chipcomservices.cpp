// The ChipCom services by name: every builder against the layout written out
// byte by byte with the CRC of a bit-serial register, and the reply parsers
// against good, short, over-long and broken replies.

#include <QTest>

#include "bus/chipcomservices.h"
#include "tests/support/crcoracle.h"

namespace {

using crcoracle::BitSerialCrc;
using crcoracle::Framed;
using crcoracle::Hex;

QByteArray Numbers(int from, int count) {
  QByteArray t;
  for (int i = 0; i < count; ++i) t.append(char((from + i) >> 8)).append(char((from + i) & 0xFF));
  return t;
}

}  // namespace

class TestChipComServices : public QObject {
  Q_OBJECT

 private slots:
  void names() {
    QCOMPARE(K1_0_PROCESS_IMAGE, quint8(0x40));
    QCOMPARE(K1_1_PROCESS_IMAGE, quint8(0x41));
    QCOMPARE(K2_0_PROG_MODE, quint8(0x10));
    QCOMPARE(K2_1_GET_MODE, quint8(0x11));
    QCOMPARE(K2_2_REQUEST_ACCESS, quint8(0x12));
    QCOMPARE(K2_3_ACCESS_RESPONSE, quint8(0x13));
    QCOMPARE(K5_READ, quint8(0x50));
    QCOMPARE(K6_WRITE, quint8(0x60));
    QCOMPARE(K8_COMMAND, quint8(0x80));
    QCOMPARE(K8_SERVICE_82, quint8(0x82));
    QCOMPARE(K8_SERVICE, quint8(0x84));
    QCOMPARE(K8_MANUAL, quint8(0x8A));
    QCOMPARE(K9_0_BLOCK_INFO, quint8(0x90));
    QCOMPARE(K9_1_BLOCK_READ, quint8(0x91));
    QCOMPARE(K10_0_BLOCK_INFO, quint8(0xA0));
    QCOMPARE(K10_1_BLOCK_WRITE, quint8(0xA1));
    QCOMPARE(CCOM_ACK, quint8(0x81));
    QCOMPARE(CCOM_NACK, quint8(0x82));
    QCOMPARE(CCOM_BUSY, quint8(0x9E));
    QCOMPARE(CCOM_WRONG_TEL_VERSION, quint8(0x9F));
    QCOMPARE(CCOM_ACCESS_NOT_ALLOWED, quint8(0xA0));
    QVERIFY(ReplyKindAck < 0);
    QVERIFY(ReplyKindData >= 0 && ReplyKindPoll >= 0);
  }

  void builders_data() {
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("expected");
    const quint16 one[] = {3154};
    const quint16 two[] = {0x0219, 0x021A};
    std::vector<quint16> fifteen;
    for (int i = 0; i < 15; ++i) fifteen.push_back(quint16(1000 + i));
    const TCComInfoValue pin[] = {{3154, 7351}};
    const TCComInfoValue pairs[] = {{0x0C51, 0xFFEE}, {0x0C52, 0x0001}};
    QTest::newRow("process image") << CComProcessImage() << Framed("04 40 01 00");
    QTest::newRow("process image, device code and layout") << CComProcessImage(3, 2) << Framed("04 41 03 02");
    QTest::newRow("programming mode on") << CComProgMode(true) << Framed("03 10 FF");
    QTest::newRow("programming mode off") << CComProgMode(false) << Framed("03 10 00");
    QTest::newRow("mode query") << CComGetMode() << Framed("02 11");
    QTest::newRow("access by PIN") << CComRequestAccess(0x0A, 1234) << Framed("06 12 0A 00 04 D2");
    QTest::newRow("access release") << CComRequestAccess(0, 0) << Framed("06 12 00 00 00 00");
    QTest::newRow("challenge answer") << CComAccessResponse(0xBEEF) << Framed("04 13 BE EF");
    QTest::newRow("read one") << CComRead(one) << Framed("04 51 0C 52");
    QTest::newRow("read two") << CComRead(two) << Framed("06 52 02 19 02 1A");
    QTest::newRow("read fifteen") << CComRead(fifteen)
                                  << Framed(QByteArray("20 5F " + Numbers(1000, 15).toHex(' ')).constData());
    QTest::newRow("write one") << CComWrite(pin) << Framed("06 61 0C 52 1C B7");
    QTest::newRow("write two") << CComWrite(pairs) << Framed("0A 62 0C 51 FF EE 0C 52 00 01");
    QTest::newRow("K8 command") << CComK8(K8_COMMAND, 0x0B52, Hex("00 00")) << Framed("06 80 0B 52 00 00");
    QTest::newRow("K8 eight-byte form")
        << CComK8(K8_COMMAND, 0x01C7, Hex("00 00 00 00")) << Framed("08 80 01 C7 00 00 00 00");
    QTest::newRow("K8 service 82") << CComK8(K8_SERVICE_82, CComParameterChecksum, Hex("00 00"))
                                   << Framed("06 82 36 22 00 00");
    QTest::newRow("K8 manual") << CComK8(K8_MANUAL, 0x8001, Hex("12 34 02 00"))
                               << Framed("08 8A 80 01 12 34 02 00");
    QTest::newRow("K8 without data") << CComK8(K8_SERVICE, 0x8004) << Framed("04 84 80 04");
    QTest::newRow("block checksum start")
        << CComBlockService(CComBlockChecksum, 3, false) << Framed("06 84 80 04 03 00");
    QTest::newRow("block checksum poll")
        << CComBlockService(CComBlockChecksum, 3, true) << Framed("06 84 80 04 03 01");
    QTest::newRow("block copy") << CComBlockService(CComBlockCopy, 1, false) << Framed("06 84 80 06 01 00");
    QTest::newRow("block pass") << CComBlockService(CComBlockPass, 11, true) << Framed("06 84 80 03 0B 01");
    QTest::newRow("block info read") << CComBlockInfoRead(3) << Framed("04 90 00 03");
    QTest::newRow("block read, 16-bit block and offset")
        << CComBlockRead(0x0102, 0x0304, 20) << Framed("07 91 01 02 03 04 14");
    QTest::newRow("block info write") << CComBlockInfoWrite(0x1234) << Framed("04 A0 12 34");
    QTest::newRow("block write") << CComBlockWrite(5, 0x0100, Hex("AA BB CC"))
                                 << Framed("0A A1 00 05 01 00 03 AA BB CC");
    QTest::newRow("block write, longest")
        << CComBlockWrite(1, 0, QByteArray(248, 'x'))
        << Framed(QByteArray("FF A1 00 01 00 00 F8 " + QByteArray(248, 'x').toHex(' ')).constData());
    QTest::newRow("memory read, EEPROM") << CComK15Read(3, 3, 0x1234) << Framed("07 F2 03 03 00 12 34");
    QTest::newRow("memory read, logical") << CComK15Read(-1, 1, 0xABCDEF) << Framed("07 F0 00 01 AB CD EF");
    QTest::newRow("memory write, flash")
        << CComK15Write(4, 0x010203, Hex("01 2C")) << Framed("09 F3 04 02 01 02 03 01 2C");
    QTest::newRow("memory write, logical") << CComK15Write(-1, 0x20, Hex("7F")) << Framed("08 F1 00 01 00 00 20 7F");
    // What no layout carries: empty, which no protocol sends.
    std::vector<quint16> sixteen(16, 1);
    const std::vector<TCComInfoValue> sixteenPairs(16);
    QTest::newRow("read none") << CComRead({}) << QByteArray();
    QTest::newRow("read sixteen") << CComRead(sixteen) << QByteArray();
    QTest::newRow("write none") << CComWrite({}) << QByteArray();
    QTest::newRow("write sixteen") << CComWrite(sixteenPairs) << QByteArray();
    QTest::newRow("K8 of another type") << CComK8(0x85, 0x8004) << QByteArray();
    QTest::newRow("K8 beyond one length byte")
        << CComK8(K8_COMMAND, 1, QByteArray(252, '\0')) << QByteArray();
    QTest::newRow("memory read of 16") << CComK15Read(1, 16, 0) << QByteArray();
    QTest::newRow("memory read beyond 24 bits") << CComK15Read(1, 1, 0x1000000) << QByteArray();
    QTest::newRow("memory read of area 5") << CComK15Read(5, 1, 0) << QByteArray();
    QTest::newRow("memory write of 6") << CComK15Write(1, 0, QByteArray(6, '\0')) << QByteArray();
    QTest::newRow("memory write, logical of 2") << CComK15Write(-1, 0, Hex("01 02")) << QByteArray();
    QTest::newRow("block write of nothing") << CComBlockWrite(1, 0, {}) << QByteArray();
    QTest::newRow("block write beyond one length byte")
        << CComBlockWrite(1, 0, QByteArray(249, 'x')) << QByteArray();
  }
  void builders() {
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, expected);
    QCOMPARE(built.toHex(' '), expected.toHex(' '));
    if (!expected.isEmpty()) QCOMPARE(int(quint8(built[0])), built.size() - 1);
  }

  void recognition() {
    QVERIFY(CComIsProgMode(CComProgMode(true), true));
    QVERIFY(!CComIsProgMode(CComProgMode(true), false));
    QVERIFY(CComIsProgMode(Hex("03 10 00"), false));
    QVERIFY(!CComIsProgMode(Hex("04 10 00 00"), false));
    QVERIFY(!CComIsProgMode(Hex("03 11 00"), false));
    QCOMPARE(CComService(CComGetMode()), K2_1_GET_MODE);
    QCOMPARE(CComService(Hex("02")), quint8(0));
  }

  void reply_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing") << QByteArray() << int(TCComReply::Empty) << QByteArray() << "";
    QTest::newRow("ack") << Hex("81") << int(TCComReply::Ack) << QByteArray() << "";
    QTest::newRow("nack") << Hex("82") << int(TCComReply::Nak) << QByteArray() << "";
    QTest::newRow("busy") << Hex("9E") << int(TCComReply::Status) << QByteArray() << "";
    QTest::newRow("data") << Framed("03 FF 0A") << int(TCComReply::Telegram) << Hex("FF 0A") << "";
    QTest::newRow("length byte only and CRC")
        << Framed("01") << int(TCComReply::Telegram) << QByteArray() << "";
    QTest::newRow("length byte beyond the telegram")
        << Framed("05 FF 0A") << int(TCComReply::Invalid) << QByteArray()
        << "length byte 5 beyond the reply of 4 bytes";
    QTest::newRow("longer than its length byte")
        << Framed("02 FF 0A") << int(TCComReply::Invalid) << QByteArray()
        << "reply of 4 bytes longer than its length byte 2";
    QTest::newRow("length byte 0") << Hex("00 00") << int(TCComReply::Invalid) << QByteArray()
                                   << "length byte 0 in a reply of 2 bytes";
    QTest::newRow("wrong CRC") << Hex("03 FF 0A 00") << int(TCComReply::Invalid) << QByteArray()
                               << "reply with a wrong CRC";
  }
  void reply() {
    QFETCH(QByteArray, reply);
    QFETCH(int, kind);
    QFETCH(QByteArray, data);
    QFETCH(QString, error);
    const TCComReply r = ParseCComReply(reply);
    QCOMPARE(int(r.Kind), kind);
    QCOMPARE(r.Data.toHex(' '), data.toHex(' '));
    QCOMPARE(r.Error, error);
  }

  // Each service's parser: a value only from a whole, well-formed reply.
  void parsers_data() {
    QTest::addColumn<QString>("parser");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("value");
    using F = TCComFault;
    QTest::newRow("mode: programming, level 10") << "mode" << Framed("03 FF 0A") << int(F::None) << "on 10";
    QTest::newRow("mode: off, level 0") << "mode" << Framed("03 00 00") << int(F::None) << "off 0";
    QTest::newRow("mode: one byte short") << "mode" << Framed("02 FF") << int(F::Short) << "";
    QTest::newRow("mode: nack") << "mode" << Hex("82") << int(F::Refused) << "";
    QTest::newRow("mode: ack instead of data") << "mode" << Hex("81") << int(F::Short) << "";
    QTest::newRow("mode: nothing") << "mode" << QByteArray() << int(F::Short) << "";
    QTest::newRow("mode: length byte beyond") << "mode" << Hex("07 FF 0A 00") << int(F::Malformed) << "";
    QTest::newRow("mode: over-long") << "mode" << (Framed("03 FF 0A") + Hex("00")) << int(F::Malformed) << "";
    QTest::newRow("challenge") << "challenge" << Framed("03 12 34") << int(F::None) << "4660";
    QTest::newRow("challenge: one byte") << "challenge" << Framed("02 5A") << int(F::Short) << "";
    QTest::newRow("K8 result") << "k8" << Framed("03 A5 5A") << int(F::None) << "42330";
    QTest::newRow("K8 result: nack") << "k8" << Hex("82") << int(F::Refused) << "";
    QTest::newRow("block: busy") << "block" << Framed("03 01 00") << int(F::None) << "busy";
    QTest::newRow("block: 8-bit checksum") << "block" << Framed("03 00 7F") << int(F::None) << "127/8";
    QTest::newRow("block: 16-bit checksum") << "block" << Framed("04 00 12 34") << int(F::None) << "4660/16";
    QTest::newRow("block: state only") << "block" << Framed("02 00") << int(F::Short) << "";
    QTest::newRow("block: empty telegram") << "block" << Framed("01") << int(F::Short) << "";
    QTest::newRow("block: unknown state") << "block" << Framed("03 07 00") << int(F::Unexpected) << "";
    QTest::newRow("block: nack") << "block" << Hex("82") << int(F::Refused) << "";
    QTest::newRow("read: two values") << "read2" << Framed("05 00 07 FF FE") << int(F::None) << "7 65534";
    QTest::newRow("read: one value short") << "read2" << Framed("03 00 07") << int(F::Short) << "";
    QTest::newRow("read: a value too many")
        << "read2" << Framed("07 00 07 FF FE 00 01") << int(F::Unexpected) << "";
    QTest::newRow("read: odd byte") << "read2" << Framed("06 00 07 FF FE 00") << int(F::Unexpected) << "";
    QTest::newRow("block info") << "info" << Framed("05 00 40 10 00") << int(F::None) << "64 16";
    QTest::newRow("block info: short") << "info" << Framed("04 00 40 10") << int(F::Short) << "";
    QTest::newRow("block read") << "piece3" << Framed("04 01 02 03") << int(F::None) << "010203";
    QTest::newRow("block read: short") << "piece3" << Framed("03 01 02") << int(F::Short) << "";
    QTest::newRow("memory read") << "k15read" << Framed("05 0A 0B 0C 00") << int(F::None) << "0a0b0c/0";
    QTest::newRow("memory read: status only") << "k15read" << Framed("02 01") << int(F::None) << "/1";
    QTest::newRow("memory read: nothing") << "k15read" << Framed("01") << int(F::Short) << "";
    QTest::newRow("memory read: cut short") << "k15read" << Hex("05 0A 0B") << int(F::Malformed) << "";
    QTest::newRow("memory write") << "k15write" << Framed("02 03") << int(F::None) << "/3";
    QTest::newRow("memory write: nack") << "k15write" << Hex("82") << int(F::Refused) << "";
  }
  void parsers() {
    QFETCH(QString, parser);
    QFETCH(QByteArray, reply);
    QFETCH(int, fault);
    QFETCH(QString, value);
    TCComFault got = TCComFault::None;
    QString shown;
    QString error;
    if (parser == QLatin1String("mode")) {
      const auto p = ParseGetModeReply(reply);
      got = p.Fault;
      error = p.Error;
      if (p.Ok())
        shown = QStringLiteral("%1 %2").arg(p.Value.ProgrammingMode ? "on" : "off").arg(p.Value.Level);
    } else if (parser == QLatin1String("challenge") || parser == QLatin1String("k8")) {
      const auto p = parser == QLatin1String("k8") ? ParseK8Result(reply) : ParseChallengeReply(reply);
      got = p.Fault;
      error = p.Error;
      if (p.Ok()) shown = QString::number(p.Value);
    } else if (parser == QLatin1String("block")) {
      const auto p = ParseBlockServiceReply(reply, CComBlockChecksum);
      got = p.Fault;
      error = p.Error;
      if (p.Ok())
        shown = p.Value.Busy ? QStringLiteral("busy")
                             : QStringLiteral("%1/%2").arg(p.Value.Checksum).arg(p.Value.Wide ? 16 : 8);
    } else if (parser == QLatin1String("read2")) {
      const auto p = ParseReadReply(reply, 2);
      got = p.Fault;
      error = p.Error;
      if (p.Ok()) shown = QStringLiteral("%1 %2").arg(p.Value[0]).arg(p.Value[1]);
    } else if (parser == QLatin1String("info")) {
      const auto p = ParseBlockInfoReply(reply);
      got = p.Fault;
      error = p.Error;
      if (p.Ok()) shown = QStringLiteral("%1 %2").arg(p.Value.Size).arg(p.Value.PieceSize);
    } else if (parser == QLatin1String("piece3")) {
      const auto p = ParseBlockReadReply(reply, 3);
      got = p.Fault;
      error = p.Error;
      if (p.Ok()) shown = QString::fromLatin1(p.Value.toHex());
    }
    if (parser.startsWith(QLatin1String("k15"))) {
      const auto p = ParseK15Reply(reply, parser == QLatin1String("k15read"));
      got = p.Fault;
      error = p.Error;
      if (p.Ok()) shown = QString::fromLatin1(p.Value.Data.toHex()) + u'/' + QString::number(p.Value.Status);
    }
    QCOMPARE(int(got), fault);
    QCOMPARE(shown, value);
    // A failure always says why; a value never comes with a reason.
    QCOMPARE(error.isEmpty(), fault == int(TCComFault::None));
  }
};

QTEST_GUILESS_MAIN(TestChipComServices)
#include "tst_chipcomservices.moc"
