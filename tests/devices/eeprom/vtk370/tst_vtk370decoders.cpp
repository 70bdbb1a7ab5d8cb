// The VTK 370's history rings, status digits and fault-group sums against
// small images laid out as the device keeps them.

#include <QTest>

#include "devices/eeprom/core/eepromimage.h"
#include "devices/eeprom/vtk370/decoders.h"

using namespace Qt::StringLiterals;
using namespace Vtk370;

namespace {

constexpr int Anf = 0x300;
// Ten records of three bytes fill offsets 0 to 29; the two pointer bytes lie outside the ring.
const THistoryRing Ring{Anf, Anf + 29, 0x340, 0x341};

// Record k (0..9 in the ring) holds code k + 1 and hour 100 k + 1.
TEepromImage FullRing(int pointer) {
  TEepromImage image;
  // Codes are unique and the hour follows from the code, so a test can tell the order of the
  // records and whether code and hour stayed together.
  for (int k = 0; k < 10; ++k) {
    image.Set(Anf + 3 * k, quint8(k + 1));
    // The hour is stored low byte first. Record 9 has hour 901, 0x385, stored as 0x85 and then
    // 0x03; from record 3 on the high byte is not zero.
    image.Set(Anf + 3 * k + 1, quint8((100 * k + 1) & 0xFF));
    image.Set(Anf + 3 * k + 2, quint8((100 * k + 1) >> 8));
  }
  image.Set(Ring.PointerHigh, quint8(pointer >> 8));
  image.Set(Ring.PointerLow, quint8(pointer & 0xFF));
  return image;
}

QList<int> Codes(const QList<THistoryRecord>& rows) {
  QList<int> codes;
  for (const THistoryRecord& r : rows) codes << r.Code;
  return codes;
}

}  // namespace

class TestVtk370Decoders : public QObject {
  Q_OBJECT

 private slots:
  // The pointer names the last byte of the newest record. Anf + 14 ends record 4, so decoding runs
  // from code 5 down to 1, then wraps to 10 and ends at 6. The unwritten value 0xFFFF reads like a
  // pointer to the ring's last byte.
  void ring_data() {
    QTest::addColumn<int>("pointer");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<int>>("codes");
    // Newest in row 0; the record right after the pointer, the oldest, in row 9.
    QTest::newRow("never written") << 0xFFFF << true << QList<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    QTest::newRow("one record since the start") << Anf + 2 << true << QList<int>{1, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    QTest::newRow("wrapped") << Anf + 14 << true << QList<int>{5, 4, 3, 2, 1, 10, 9, 8, 7, 6};
    QTest::newRow("at the end") << Anf + 29 << true << QList<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    // Offset 3 is the first byte of record 1, while a valid offset leaves 2 when divided by 3.
    QTest::newRow("inside a record") << Anf + 3 << false << QList<int>{};
    // This pointer and Anf + 32 both fit the three-byte step, so only the range check can reject
    // them.
    QTest::newRow("before the ring") << Anf - 1 << false << QList<int>{};
    QTest::newRow("behind the ring") << Anf + 32 << false << QList<int>{};
  }
  void ring() {
    QFETCH(int, pointer);
    QFETCH(bool, valid);
    const std::optional<QList<THistoryRecord>> rows = DecodeHistoryRing(FullRing(pointer), Ring);
    QCOMPARE(rows.has_value(), valid);
    // A rejected pointer gives no list at all, which differs from a list of blank records.
    if (!rows) return;
    QTEST(Codes(*rows), "codes");
    // The hour goes with its record.
    for (const THistoryRecord& r : *rows) QCOMPARE(r.Hours, 100 * (r.Code - 1) + 1);
  }

  // With only the pointer bytes set, the ring still yields ten rows, each with code 0: blank
  // records are kept, not dropped.
  void emptyRing() {
    TEepromImage image;
    image.Set(Ring.PointerHigh, 0xFF);
    image.Set(Ring.PointerLow, 0xFF);
    const auto rows = DecodeHistoryRing(image, Ring);
    QVERIFY(rows);
    QCOMPARE(Codes(*rows), QList<int>(10, 0));
  }

  // Bit 7 is the dot and the lower seven bits are the segments: 0xBF is 0x3F, the shape of 0, plus
  // 0x80. A pattern that matches no character gives an empty text, as 1 does here.
  void sevenSegment_data() {
    QTest::addColumn<int>("tens");
    QTest::addColumn<int>("units");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("0 with dot, dot only") << 0xBF << 0x80 << QStringList{u"0"_s, u"."_s, QString(), u"."_s};
    QTest::newRow("C1") << 57 << 6 << QStringList{u"C"_s, QString(), u"1"_s, QString()};
    QTest::newRow("P9") << 115 << 111 << QStringList{u"P"_s, QString(), u"9"_s, QString()};
    QTest::newRow("unknown pattern") << 1 << 64 << QStringList{QString(), QString(), u"-"_s, QString()};
  }
  void sevenSegment() {
    QFETCH(int, tens);
    QFETCH(int, units);
    const TSevenSegment s = SevenSegmentDigits(tens, units);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QTEST((QStringList{s.Tens, s.TensDot, s.Units, s.UnitsDot}), "shown");
  }

  void sums() {
    // Each cell is rounded before adding and an empty one counts as nothing: 1 + 2 + 0 + 0 + 2.
    // Rounding halves up would give 6.
    QCOMPARE(RowSum({u"1"_s, u"2"_s, QString(), u"0.5"_s, u"1.5"_s}), 5);  // halves to even: 0 and 2
    // Sums and names pair up by position. With width 4 each sum is padded to four characters and a
    // space follows, so both names start in the same column.
    QCOMPARE(SumComboItems({u"12"_s, u"3"_s}, {u"Summe DL"_s, u"d0"_s}, 4),
             (QStringList{u"12   Summe DL"_s, u"3    d0"_s}));
  }
};

// The decoders work on plain images, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestVtk370Decoders)
#include "tst_vtk370decoders.moc"
