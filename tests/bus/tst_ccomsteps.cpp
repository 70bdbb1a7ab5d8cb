// The mode and confirmation steps of the tools' writes: the decision on a
// mode query's reply, and the reading of a block service's reply (the one
// every caller uses), against replies framed by an independent bit-serial CRC.

#include <QTest>

#include "bus/ccomconfirm.h"
#include "bus/ccomprogmode.h"
#include "bus/chipcomservices.h"
#include "tests/support/crcoracle.h"

using namespace Qt::StringLiterals;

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
    QTest::addColumn<int>("fsoeStep");  // by the FSoE editor's table: off goes on whatever the level
    using S = TCComModeStep;
    QTest::newRow("on, FF") << Reply("03 FF FF") << int(S::GoOn) << int(S::GoOn);
    QTest::newRow("on, 100") << Reply("03 FF 64") << int(S::AskAccess) << int(S::AskAccess);
    QTest::newRow("on, 0") << Reply("03 FF 00") << int(S::AskAccess) << int(S::AskAccess);
    QTest::newRow("off, FF") << Reply("03 00 FF") << int(S::ProgModeOn) << int(S::ProgModeOn);
    QTest::newRow("off, 10") << Reply("03 00 0A") << int(S::AskAccess) << int(S::ProgModeOn);
    QTest::newRow("refused") << Reply("82") << int(S::Nack) << int(S::Nack);
    QTest::newRow("mode byte 01") << Reply("03 01 FF") << int(S::Invalid) << int(S::Invalid);
    QTest::newRow("one data byte") << Reply("02 FF") << int(S::Invalid) << int(S::Invalid);
    QTest::newRow("extra bytes ignored") << Reply("04 00 FF 00") << int(S::ProgModeOn) << int(S::ProgModeOn);
    QTest::newRow("acknowledgement") << Reply("81") << int(S::Invalid) << int(S::Invalid);
    QTest::newRow("nothing") << QByteArray() << int(S::Invalid) << int(S::Invalid);
    QByteArray bad = Reply("03 FF FF");
    bad.back() = char(bad.back() ^ 1);
    QTest::newRow("bad CRC") << bad << int(S::Invalid) << int(S::Invalid);
  }
  void modeTable() {
    QFETCH(QByteArray, reply);
    QFETCH(int, step);
    QFETCH(int, fsoeStep);
    QCOMPARE(int(CComModeDecide(reply)), step);
    QCOMPARE(int(CComModeDecide(reply, CComFSoEModeTable)), fsoeStep);
  }

  // A table of its own: rows are data.
  void ownTable() {
    const TCComModeRow rows[] = {{-1, 100, TCComModeStep::GoOn}, {-1, -1, TCComModeStep::AskAccess}};
    QCOMPARE(int(CComModeDecide(Reply("03 00 64"), rows)), int(TCComModeStep::GoOn));
    QCOMPARE(int(CComModeDecide(Reply("03 FF 0A"), rows)), int(TCComModeStep::AskAccess));
  }

  // A job the device takes outside programming mode, and a device whose other mode bytes count as off.
  void outsideProgMode_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("step");
    using S = TCComModeStep;
    QTest::newRow("on, enough") << Reply("03 FF 0A") << int(S::OffThenGoOn);
    QTest::newRow("on, too low") << Reply("03 FF 05") << int(S::AskAccess);
    QTest::newRow("off, enough") << Reply("03 00 14") << int(S::OffThenGoOn);
    QTest::newRow("mode byte 05, enough") << Reply("03 05 0A") << int(S::OffThenGoOn);
    QTest::newRow("mode byte 05, too low") << Reply("03 05 00") << int(S::AskAccess);
    QTest::newRow("one data byte") << Reply("02 FF") << int(S::Invalid);
  }
  void outsideProgMode() {
    QFETCH(QByteArray, reply);
    QFETCH(int, step);
    const TCComModeRow rows[] = {{CComProgModeOn, -1, TCComModeStep::OffThenGoOn, 10},
                                 {CComProgModeOn, -1, TCComModeStep::AskAccess},
                                 {CComProgModeOff, -1, TCComModeStep::OffThenGoOn, 10},
                                 {CComProgModeOff, -1, TCComModeStep::AskAccess}};
    QCOMPARE(int(CComModeDecide(reply, rows, true)), step);
    // Without the device's rule another mode byte is no answer at all.
    if (reply.size() > 1 && quint8(reply.at(1)) == 0x05) QCOMPARE(int(CComModeDecide(reply, rows)), int(TCComModeStep::Invalid));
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
    QCOMPARE(int(CComReadConfirmReply(Reply("02 00"), CComBlockCopy).Kind), int(TCComConfirmReading::Done));
    QCOMPARE(int(CComReadConfirmReply(Reply("03 00 5A"), CComBlockCopy).Kind), int(TCComConfirmReading::Done));
    QCOMPARE(int(CComReadConfirmReply(Reply("02 01"), CComBlockCopy).Kind), int(TCComConfirmReading::Busy));
    QCOMPARE(int(CComReadConfirmReply(Reply("02 00"), CComMacService).Kind), int(TCComConfirmReading::Done));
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
    // A device that counts one byte reports it at byte 2.
    QTest::newRow("two bytes, one counted") << Reply("04 00 12 34") << true << true << int(R::Done) << 0xED;
    QTest::newRow("one byte, one counted") << Reply("03 00 5A") << true << true << int(R::Done) << 0xA5;
  }
  void confirmForms() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, withStatus);
    QFETCH(bool, oneByte);
    QFETCH(int, kind);
    QFETCH(int, value);
    const TCComConfirmReading r = CComReadConfirmReply(reply, CComBlockChecksum, oneByte, withStatus);
    QCOMPARE(int(r.Kind), kind);
    if (r.Kind == TCComConfirmReading::Done) QCOMPARE(int(r.Value), value);
  }
  void confirmReplies() {
    QFETCH(QByteArray, reply);
    QFETCH(int, kind);
    const TCComConfirmReading r = CComReadConfirmReply(reply, CComBlockChecksum);
    QCOMPARE(int(r.Kind), kind);
    if (r.Kind != TCComConfirmReading::Done) return;
    QFETCH(int, crc);
    QFETCH(bool, wide);
    QFETCH(int, value);
    QCOMPARE(int(r.Crc), crc);
    QCOMPARE(r.Width == TBlockCrcWidth::Bits16, wide);
    QCOMPARE(int(r.Value), value);
  }

  // Every length of a block service's answer from 0 to 5 bytes, with byte 1 (where there is one) 0, 1 or
  // 2, for each service. The devices' rules: 0x82 refused; fewer than 3 bytes invalid; byte 1 = 1 busy;
  // byte 1 = 0 done, the CRC at byte 2 when the length byte is 3, at bytes 2 and 3 when it is 4 or more;
  // the copy needs no CRC, the others cannot be confirmed without one; any other byte 1 is no answer the
  // service gives.
  void blockAnswers_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("value");  // done with a CRC: the check value; else -1
    // Expected by length (rows) and byte 1 (columns 0, 1, 2).
    const char* const crcService[6][3] = {
        {"invalid", "invalid", "invalid"}, {"invalid", "invalid", "invalid"}, {"invalid", "invalid", "invalid"},
        {"invalid", "busy", "other"},      {"crc8", "busy", "other"},          {"crc16", "busy", "other"},
    };
    const char* const copyService[6][3] = {
        {"invalid", "invalid", "invalid"}, {"invalid", "invalid", "invalid"}, {"invalid", "invalid", "invalid"},
        {"done", "busy", "other"},         {"done", "busy", "other"},          {"done", "busy", "other"},
    };
    const quint16 codes[] = {CComBlockPass, CComBlockChecksum, CComBlockCopy, CComBlockChecksum16};
    for (const quint16 code : codes) {
      const bool copy = code == CComBlockCopy;
      for (int length = 0; length <= 5; ++length) {
        for (int status = 0; status <= 2; ++status) {
          // [length - 1][status][5A][3C]... with its CRC last; below 3 bytes the bare bytes.
          QByteArray reply;
          if (length == 1) reply = QByteArray(1, char(status));
          if (length == 2) reply = QByteArray(1, char(1)) + char(status);
          if (length >= 3) {
            QByteArray body;
            body.append(char(length - 1)).append(char(status));
            const char fill[] = {'\x5A', '\x3C'};
            body.append(fill, length - 3);
            reply = crcoracle::Framed(body);
          }
          const QString kind = QLatin1String(copy ? copyService[length][status] : crcService[length][status]);
          const int value = kind == u"crc8"_s ? 0xFF - 0x5A : kind == u"crc16"_s ? 0xFFFF - 0x5A3C : -1;
          QTest::addRow("%04x, %d bytes, byte 1 = %d", code, length, status) << int(code) << reply << kind << value;
        }
      }
      QTest::addRow("%04x refused", code) << int(code) << crcoracle::Hex("82") << u"refused"_s << -1;
      QTest::addRow("%04x acknowledged", code) << int(code) << crcoracle::Hex("81") << u"invalid"_s << -1;
    }
  }
  void blockAnswers() {
    QFETCH(int, code);
    QFETCH(QByteArray, reply);
    QFETCH(QString, kind);
    QFETCH(int, value);
    const TCComParsed<TCComBlockState> p = ParseBlockServiceReply(reply, quint16(code));
    QString got;
    switch (p.Fault) {
      case TCComFault::Refused:
        got = u"refused"_s;
        break;
      case TCComFault::Short:
      case TCComFault::Malformed:
        got = u"invalid"_s;
        break;
      case TCComFault::Unexpected:
        got = u"other"_s;
        break;
      case TCComFault::None:
        got = p.Value.Busy ? u"busy"_s : !p.Value.HasChecksum ? u"done"_s : p.Value.Wide ? u"crc16"_s : u"crc8"_s;
        break;
    }
    QCOMPARE(got, kind);
    QCOMPARE(p.Ok(), p.Error.isEmpty());
    if (value >= 0) QCOMPARE(int(CComBlockCheckValue(p.Value, false)), value);
    // The confirmation reads the same way.
    const TCComConfirmReading r = CComReadConfirmReply(reply, quint16(code));
    const QString confirmed = r.Kind == TCComConfirmReading::Busy        ? u"busy"_s
                              : r.Kind == TCComConfirmReading::Refused    ? u"refused"_s
                              : r.Kind == TCComConfirmReading::OtherStatus ? u"other"_s
                              : r.Kind == TCComConfirmReading::Done       ? (value >= 0 ? kind : u"done"_s)
                                                                          : u"invalid"_s;
    QCOMPARE(confirmed, kind);
    if (value >= 0) QCOMPARE(int(r.Value), value);
  }

  // A device that counts one byte (the VTK 570) takes it from byte 2, whatever the length byte says.
  void oneByteAtByte2_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("value");
    QTest::newRow("length byte 3") << Reply("03 00 5A") << 0xA5;
    QTest::newRow("length byte 4") << Reply("04 00 5A 3C") << 0xA5;
    QTest::newRow("length byte 5") << Reply("05 00 5A 3C 00") << 0xA5;
  }
  void oneByteAtByte2() {
    QFETCH(QByteArray, reply);
    QFETCH(int, value);
    const TCComParsed<TCComBlockState> p = ParseBlockServiceReply(reply, CComBlockPass);
    QVERIFY(p.Ok());
    QCOMPARE(int(CComBlockCheckValue(p.Value, true)), value);
    QCOMPARE(int(CComReadConfirmReply(reply, CComBlockChecksum, true).Value), value);
  }
};

QTEST_GUILESS_MAIN(TestCComSteps)
#include "tst_ccomsteps.moc"
