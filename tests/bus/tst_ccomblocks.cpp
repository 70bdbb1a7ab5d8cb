// The K9/K10 block transfer: the chunks a read and a write hand out for a
// script of device replies, with the wait after a partly taken chunk and the
// progress guard, each reply framed by an independent bit-serial CRC.

#include <QTest>

#include "bus/ccomblocks.h"
#include "tests/support/crcoracle.h"

namespace {

using crcoracle::BitSerialCrc;
using crcoracle::DataReply;
using crcoracle::Framed;

// The offset and count of a K9.1 or K10.1 request, checked byte by byte.
QString Chunk(const QByteArray& t, quint16 block, bool write, const QByteArray& image) {
  // The checks run from the outside in, so the first thing wrong is the one named. The word lands
  // where "offset/count" belongs, and the comparison of the chunk list then shows it.
  if (t.size() < 8) return QStringLiteral("short");
  if (quint8(t[1]) != (write ? 0xA1 : 0x91)) return QStringLiteral("service");
  // The block number goes out high byte first: 0x0102 puts 01 in the third byte and 02 in the
  // fourth.
  if (quint8(t[2]) != block >> 8 || quint8(t[3]) != (block & 0xFF)) return QStringLiteral("block");
  const int offset = quint8(t[4]) << 8 | quint8(t[5]), count = quint8(t[6]);
  // The first byte counts what follows it, CRC included. A read of any count has 7 there and is 8
  // bytes long; a write of 16 data bytes has 23 and is 24 bytes long.
  if (quint8(t[0]) != (write ? 7 + count : 7) || t.size() != quint8(t[0]) + 1) return QStringLiteral("length");
  if (quint8(t.back()) != BitSerialCrc(t.left(t.size() - 1))) return QStringLiteral("crc");
  // For a write the image is shorter than the block, so the last chunk must be filled up with
  // zeros. With a block of 40 bytes and 37 given, the chunk 32/8 carries five image bytes and
  // three zeros.
  if (write) {
    QByteArray want = image.mid(offset, count);
    want.append(QByteArray(count - want.size(), '\0'));
    if (t.mid(7, count) != want) return QStringLiteral("data");
  }
  return QStringLiteral("%1/%2").arg(offset).arg(count);
}

}  // namespace

// The info replies are parsed on their own. The transfer is run as a plain dialogue of telegram
// in, reply out, without a port, a timer or a protocol, so the waits are only compared and never
// spent.
class TestCComBlocks : public QObject {
  Q_OBJECT

 private slots:
  void infoReplies_data() {
    QTest::addColumn<bool>("k10");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("telSize");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("progMode");
    // Read high byte first: size 0x0028 = 40, telegram size 0x10 = 16, level 0x0A = 10.
    const QByteArray k9 = QByteArray::fromHex("0028100A");
    QTest::newRow("K9.0") << false << DataReply(k9) << int(TCComFault::None) << 40 << 16 << 10 << 0;
    // 0x01A0 = 416 needs both size bytes; taking the low one alone would give 160.
    QTest::newRow("K9.0 size above 255") << false << DataReply(QByteArray::fromHex("01A0200A"))
                                         << int(TCComFault::None) << 416 << 32 << 10 << 0;
    QTest::newRow("K10.0") << true << DataReply(QByteArray::fromHex("0028100AFF")) << int(TCComFault::None) << 40
                           << 16 << 10 << 0xFF;
    // The size, the telegram size and the level are all a write needs: the mode byte may be missing.
    QTest::newRow("K10.0 without mode") << true << DataReply(k9) << int(TCComFault::None) << 40 << 16 << 10 << 0;
    QTest::newRow("K10.0 short") << true << DataReply(k9.left(3)) << int(TCComFault::Short) << 0 << 0 << 0 << 0;
    QTest::newRow("K9.0 short") << false << DataReply(k9.left(3)) << int(TCComFault::Short) << 0 << 0 << 0 << 0;
    // A refusal is the bare byte 0x82 without length or CRC, so it has to be recognised before the
    // framing is checked, or it would count as malformed.
    QTest::newRow("refused") << false << QByteArray(1, char(0x82)) << int(TCComFault::Refused) << 0 << 0 << 0 << 0;
    QByteArray bad = DataReply(k9);
    // One flipped bit in the last byte, with length and data left intact, so nothing but the CRC
    // can give it away.
    bad.back() = char(bad.back() ^ 0x10);
    QTest::newRow("bad CRC") << false << bad << int(TCComFault::Malformed) << 0 << 0 << 0 << 0;
  }
  void infoReplies() {
    QFETCH(bool, k10);
    QFETCH(QByteArray, reply);
    QFETCH(int, fault);
    const auto p = k10 ? ParseK10InfoReply(reply) : ParseK9InfoReply(reply);
    QCOMPARE(int(p.Fault), fault);
    // The zeros in the rows with a fault are fillers: the values are compared after a good parse
    // and not otherwise.
    if (!p.Ok()) return;
    QFETCH(int, size);
    QFETCH(int, telSize);
    QFETCH(int, level);
    QFETCH(int, progMode);
    QCOMPARE(int(p.Value.Size), size);
    QCOMPARE(int(p.Value.TelSize), telSize);
    QCOMPARE(int(p.Value.Level), level);
    QCOMPARE(int(p.Value.ProgMode), progMode);
  }

  // script: per reply, read: the number of data bytes the device sends (-1:
  // 0x82, -2: a reply without data, -3: one byte more than asked); write: the
  // count the reply says it took (-1: 0x82, -2: a reply of one data byte).
  // chunks: "offset/count+wait" of every telegram handed out, the first one included.
  void transfer_data() {
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("telSize");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QList<int>>("script");
    QTest::addColumn<QString>("chunks");
    QTest::addColumn<int>("end");
    const int done = int(TCComBlockEnd::Done), stall = int(TCComBlockEnd::NoProgress),
              layout = int(TCComBlockEnd::BadLayout), refused = int(TCComBlockEnd::Refused),
              bad = int(TCComBlockEnd::BadReply);
    QTest::newRow("read 40/16") << false << 40 << 16 << 0 << QList<int>{16, 16, 8} << "0/16+0 16/16+0 32/8+0" << done;
    QTest::newRow("write 40/16") << true << 40 << 16 << 0 << QList<int>{16, 16, 8} << "0/16+0 16/16+0 32/8+0" << done;
    // The next chunk starts behind the 10 bytes taken, not behind the 16 sent, and the 6 left over
    // cost a wait of 60 ms, 10 ms for each. After 16 more the offset is 26, which leaves 14.
    QTest::newRow("write 10 of 16 taken") << true << 40 << 16 << 0 << QList<int>{10, 16, 14}
                                          << "0/16+0 10/16+60 26/14+0" << done;
    // A count above what was sent is cut to the 16 sent. Believing the 20 would go on at offset 20
    // and leave four bytes unwritten.
    QTest::newRow("write 20 of 16 claimed") << true << 40 << 16 << 0 << QList<int>{20, 16, 8}
                                            << "0/16+0 16/16+0 32/8+0" << done;
    // Nothing taken means the same chunk again after 16 * 10 = 160 ms. The third reply without
    // progress ends the transfer, so there is no fourth telegram.
    QTest::newRow("write none taken thrice") << true << 40 << 16 << 0 << QList<int>{0, 0, 0}
                                             << "0/16+0 0/16+160 0/16+160" << stall;
    // One reply without progress is no failure: the chunk is repeated and the transfer runs on to
    // its end.
    QTest::newRow("write none taken, then on") << true << 20 << 16 << 0 << QList<int>{0, 16, 4}
                                               << "0/16+0 0/16+160 16/4+0" << done;
    // A read also goes on behind what really arrived, but without the wait a write makes after a
    // partly taken chunk.
    QTest::newRow("read short chunks") << false << 40 << 16 << 0 << QList<int>{10, 16, 14}
                                       << "0/16+0 10/16+0 26/14+0" << done;
    QTest::newRow("read without data thrice") << false << 40 << 16 << 0 << QList<int>{-2, -2, -2}
                                              << "0/16+0 0/16+0 0/16+0" << stall;
    QTest::newRow("read one byte block") << false << 1 << 16 << 0 << QList<int>{1} << "0/1+0" << done;
    QTest::newRow("read refused") << false << 40 << 16 << 0 << QList<int>{16, -1} << "0/16+0 16/16+0" << refused;
    QTest::newRow("write refused") << true << 40 << 16 << 0 << QList<int>{-1} << "0/16+0" << refused;
    // 17 bytes for 16 asked end the read at once; the surplus is not cut off as an overlarge count
    // is for a write.
    QTest::newRow("read more than asked") << false << 40 << 16 << 0 << QList<int>{-3} << "0/16+0" << bad;
    QTest::newRow("write reply too short") << true << 40 << 16 << 0 << QList<int>{-2} << "0/16+0" << bad;
    // A layout that cannot be transferred is turned down before the first telegram, hence the
    // empty script and the empty chunk list.
    QTest::newRow("telegram size 0") << false << 40 << 0 << 0 << QList<int>{} << "" << layout;
    QTest::newRow("size 0") << true << 0 << 16 << 0 << QList<int>{} << "" << layout;
    // The expected size is an upper limit: 417 against 416 is refused, while 38 against 38 below
    // passes. The rows with 0 there and a size of 40 show that 0 sets no limit.
    QTest::newRow("above the expected size") << false << 417 << 32 << 416 << QList<int>{} << "" << layout;
    QTest::newRow("at the expected size") << false << 38 << 38 << 38 << QList<int>{38} << "0/38+0" << done;
  }
  void transfer() {
    QFETCH(bool, write);
    QFETCH(int, size);
    QFETCH(int, telSize);
    QFETCH(int, expected);
    QFETCH(QList<int>, script);
    QFETCH(QString, chunks);
    QFETCH(int, end);
    const quint16 block = 0x0102;
    QByteArray image(size, '\0');
    // Each byte follows from its position, so a chunk taken from the wrong offset shows up as
    // wrong data.
    for (int i = 0; i < size; ++i) image[i] = char('A' + i % 26);
    const QByteArray name = image.left(size - 3);  // the write pads the last bytes with zeros
    TCComBlockLayout l;
    l.Size = quint16(size);
    l.TelSize = quint8(telSize);
    TCComBlockTransfer x;
    TCComBlockStep s = write ? x.StartWrite(block, l, name, expected) : x.StartRead(block, l, expected);
    QStringList seen;
    int replies = 0;
    while (s.Send) {
      seen << Chunk(s.Telegram, block, write, name) + QStringLiteral("+%1").arg(s.DelayMs);
      // Checked before the script is indexed: a transfer that never stops would otherwise read
      // past its end.
      QVERIFY2(replies < script.size(), "more telegrams than the script answers");
      const int step = script[replies++];
      QByteArray reply;
      if (step == -1) {
        reply = QByteArray(1, char(0x82));
      } else if (write) {
        // A write reply carries two data bytes, the second being the count taken; the row with a
        // single byte lacks that count.
        reply = step == -2 ? DataReply(QByteArray(1, '\0')) : DataReply(QByteArray::fromHex("00") + char(step));
      } else {
        // Offset and count still describe the telegram just sent, because Take has not yet seen
        // its reply. Asking for one byte more than Count is what makes the reply too long.
        const int n = step == -2 ? 0 : step == -3 ? x.Count() + 1 : step;
        reply = DataReply(image.mid(x.Offset(), n).leftJustified(n, '\0'));
      }
      // Take returns the next step, so the loop ends when a step has nothing to send.
      s = x.Take(reply);
    }
    QCOMPARE(seen.join(QLatin1Char(' ')), chunks);
    // Together with the check in the loop this makes the replies match the script exactly: a
    // transfer that stops early leaves some unused.
    QCOMPARE(replies, int(script.size()));
    QCOMPARE(int(s.End), end);
    // An error text is there exactly when the end is not Done.
    QCOMPARE(s.Error.isEmpty(), end == int(TCComBlockEnd::Done));
    QVERIFY(!x.Running());
    if (!write && end == int(TCComBlockEnd::Done)) QCOMPARE(x.Collected(), image);
  }
};

// No window is needed here, so the test runs with a core application and without a display.
QTEST_GUILESS_MAIN(TestCComBlocks)
#include "tst_ccomblocks.moc"
