// The check value a device expects in a block's check cell: the complement of
// the block CRC within the CRC's width, the width given by the reply or by the
// value.
#include <QTest>

#include "core/blockconfirm.h"

class TestBlockConfirm : public QObject {
  Q_OBJECT

 private slots:
  void value_data() {
    QTest::addColumn<int>("crc");
    QTest::addColumn<QString>("width");  // "8", "16", or "value": decided by the value's size
    QTest::addColumn<int>("expected");
    QTest::newRow("value 0") << 0x0000 << "value" << 0x00FF;
    QTest::newRow("value 0x5A") << 0x005A << "value" << 0x00A5;
    QTest::newRow("value 0xFF") << 0x00FF << "value" << 0x0000;
    QTest::newRow("value 0x100: 16 bits") << 0x0100 << "value" << 0xFEFF;
    QTest::newRow("value 0x1234") << 0x1234 << "value" << 0xEDCB;
    QTest::newRow("value 0xFFFF") << 0xFFFF << "value" << 0x0000;
    QTest::newRow("8-bit 0") << 0x0000 << "8" << 0x00FF;
    QTest::newRow("8-bit 0xFF") << 0x00FF << "8" << 0x0000;
    QTest::newRow("8-bit: only the low byte counts") << 0x1234 << "8" << 0x00CB;
    QTest::newRow("8-bit 0xFFFF") << 0xFFFF << "8" << 0x0000;
    QTest::newRow("16-bit 0") << 0x0000 << "16" << 0xFFFF;
    QTest::newRow("16-bit 0xFF: the reply's width wins") << 0x00FF << "16" << 0xFF00;
    QTest::newRow("16-bit 0x100") << 0x0100 << "16" << 0xFEFF;
    QTest::newRow("16-bit 0xFFFF") << 0xFFFF << "16" << 0x0000;
  }
  void value() {
    QFETCH(int, crc);
    QFETCH(QString, width);
    QFETCH(int, expected);
    const quint16 got = width == QLatin1String("value") ? BlockConfirmValue(quint16(crc))
                        : width == QLatin1String("8")   ? BlockConfirmValue(quint16(crc), TBlockCrcWidth::Bits8)
                                                        : BlockConfirmValue(quint16(crc), TBlockCrcWidth::Bits16);
    QCOMPARE(got, quint16(expected));
  }

  // Over every value: CRC plus check value fill the width the value needs.
  void valueAndCheckFillTheWidth() {
    for (int crc = 0; crc <= 0xFFFF; ++crc) {
      const int mask = crc <= 0xFF ? 0xFF : 0xFFFF;
      if (crc + BlockConfirmValue(quint16(crc)) != mask) QFAIL(qPrintable(QString::number(crc, 16)));
    }
  }
};

QTEST_GUILESS_MAIN(TestBlockConfirm)
#include "tst_blockconfirm.moc"
