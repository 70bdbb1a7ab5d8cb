// The FSoE configuration image on its own: the field table covers both
// blocks, the CRC and what the block stores of it, the rows shown and read
// back, the checks of each row, the project name and the paging through the
// master's slave entries; and the chunks in which the blocks travel.

#include <QTest>
#include <set>

#include "bus/ccomblocks.h"
#include "tests/support/crcoracle.h"
#include "tools/ccom/fsoeimage.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TFSoEPage)

namespace {

QString Hex(QByteArrayView b) { return QString::fromLatin1(b.toByteArray().toHex(' ').toUpper()); }

TFSoEControls Valid(TFSoEPage page) {
  TFSoEImage image;
  return image.Show(page);
}

}  // namespace

class TestFSoEImage : public QObject {
  Q_OBJECT

 private slots:
  // Every byte of both blocks belongs to exactly one field.
  void fieldTableCoversBothBlocks_data() {
    QTest::addColumn<TFSoEPage>("page");
    QTest::addColumn<int>("size");
    QTest::newRow("master") << TFSoEPage::Master << 416;
    QTest::newRow("slave") << TFSoEPage::Slave << 38;
  }
  void fieldTableCoversBothBlocks() {
    QFETCH(TFSoEPage, page);
    QFETCH(int, size);
    QCOMPARE(FSoEBlockSize(page), size);
    std::vector<int> owners(size_t(size), 0);
    for (const TFSoEField& f : FSoEFields(page))
      for (int e = 0; e < f.Count; ++e)
        for (int b = 0; b < f.Size; ++b) {
          const int at = f.Offset + e * f.Stride + b;
          QVERIFY2(at < size, f.Row);
          ++owners[size_t(at)];
        }
    for (int b = 0; b < size; ++b) QVERIFY2(owners[size_t(b)] == 1, qPrintable(u"byte %1"_s.arg(b)));
    QCOMPARE(FSoEImageSize, 454);
  }

  void crc_data() {
    QTest::addColumn<TFSoEPage>("page");
    QTest::addColumn<QByteArray>("head");  // the block's first bytes, zeros after
    QTest::addColumn<int>("crc");
    QTest::addColumn<QString>("stored");
    QTest::newRow("master zeros") << TFSoEPage::Master << QByteArray() << 0x85A8 << u"A7 85"_s;
    QTest::newRow("slave zeros") << TFSoEPage::Slave << QByteArray() << 0x7ECA << u"C9 7E"_s;
    QTest::newRow("CRC 0") << TFSoEPage::Slave << crcoracle::Hex("7D 88") << 0 << u"FF 00"_s;
  }
  void crc() {
    QFETCH(TFSoEPage, page);
    QFETCH(QByteArray, head);
    QFETCH(int, crc);
    QFETCH(QString, stored);
    QByteArray block(FSoEBlockSize(page), '\0');
    block.replace(0, head.size(), head);
    block[block.size() - 1] = char(0x55);  // the stored CRC is not part of the CRC
    const quint16 got = FSoEStoreCrc(page, block);
    QCOMPARE(int(got), crc);
    QCOMPARE(Hex(QByteArrayView(block).last(2)), stored);
    QCOMPARE(FSoEBlockCrc(page, block), got);
  }

  void crcCheckValue() {
    QCOMPARE(FSoEConfigCrc("123456789"), quint16(0xD64E));
    QCOMPARE(FSoEConfigCrc(QByteArrayView()), quint16(0));
  }

  // The block into the rows: little-endian, the 32-bit fields signed, the stored CRC as it stands.
  void show() {
    TFSoEImage image;
    image.Put(TFSoEPage::Master, 0, crcoracle::Hex("01 00 34 12 78 56 34 12 46 53 6F 45"));
    image.Put(TFSoEPage::Master, 28, crcoracle::Hex("02 00 05 00 FF FF FF FF"));
    image.Put(TFSoEPage::Master, 414, crcoracle::Hex("A7 85"));
    image.Put(TFSoEPage::Slave, 4, crcoracle::Hex("FF FF FF 7F 53 E9"));
    image.Put(TFSoEPage::Slave, 28, crcoracle::Hex("01 00 09 00 00 00 00 80 C9 7E 33"));  // 33 lies beyond the block
    const TFSoEControls m = image.Show(TFSoEPage::Master);
    QCOMPARE(m.Rows, (QStringList{u"1"_s, u"4660"_s, u"305419896"_s, u"2"_s, u"34215"_s}));
    QCOMPARE(m.Name, u"FSoE"_s);
    QCOMPARE(m.Index, u"0"_s);
    QCOMPARE(m.SlaveDeviceID, u"5"_s);
    QCOMPARE(m.ProfileTyp, u"-1"_s);
    const TFSoEControls s = image.Show(TFSoEPage::Slave);
    QCOMPARE(s.Rows, (QStringList{u"0"_s, u"0"_s, u"2147483647"_s, u"1"_s, u"9"_s, u"-2147483648"_s, u"32457"_s}));
    QCOMPARE(s.Name, u"Sé"_s);
    QCOMPARE(image.Bytes().size(), 454);
    QCOMPARE(FSoERowLabels(TFSoEPage::Slave).value(6), u"CRC (uInt16)"_s);
  }

  // Each row against its field: rejected rows are named and leave the image as it was.
  void rowChecks_data() {
    QTest::addColumn<TFSoEPage>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bad");  // the row named; empty: taken
    QTest::addColumn<QString>("bytes");  // taken: the field's bytes
    const auto m = TFSoEPage::Master, s = TFSoEPage::Slave;
    QTest::newRow("16 bits top") << m << 0 << u"65535"_s << QString() << u"FF FF"_s;
    QTest::newRow("16 bits over") << m << 0 << u"65536"_s << u"Config_Type (uInt16)"_s << QString();
    QTest::newRow("16 bits negative") << m << 1 << u"-1"_s << u"OwnDeviceID (uInt16)"_s << QString();
    QTest::newRow("empty") << m << 1 << QString() << u"OwnDeviceID (uInt16)"_s << QString();
    QTest::newRow("not a number") << s << 4 << u"x1"_s << u"MasterDeviceID (uInt16)"_s << QString();
    QTest::newRow("rounded") << m << 0 << u"2.6"_s << QString() << u"03 00"_s;
    QTest::newRow("32 bits signed top") << m << 2 << u"2147483647"_s << QString() << u"FF FF FF 7F"_s;
    QTest::newRow("32 bits signed bottom") << s << 5 << u"-2147483648"_s << QString() << u"00 00 00 80"_s;
    QTest::newRow("32 bits over") << m << 2 << u"2147483648"_s << u"ConfigID (uInt32)"_s << QString();
    QTest::newRow("32 bits under") << s << 2 << u"-2147483649"_s << u"ConfigID (uInt32)"_s << QString();
    QTest::newRow("nSlaves 64") << m << 3 << u"64"_s << QString() << u"40 00"_s;
    QTest::newRow("nSlaves 65") << m << 3 << u"65"_s << u"nSlaves (uInt16)"_s << QString();
    QTest::newRow("nMaster 65") << s << 3 << u"65"_s << QString() << u"41 00"_s;
    QTest::newRow("CRC row not read") << m << 4 << u"garbage"_s << QString() << u"00 00"_s;
  }
  void rowChecks() {
    QFETCH(TFSoEPage, page);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, bad);
    QFETCH(QString, bytes);
    TFSoEImage image;
    TFSoEControls c = image.Show(page);
    c.Rows[row] = text;
    const QByteArray before = image.Bytes();
    QString named;
    const bool ok = image.FromControls(page, c, &named);
    QCOMPARE(ok, bad.isEmpty());
    QCOMPARE(named, bad);
    if (!ok) {
      QCOMPARE(image.Bytes(), before);
      return;
    }
    int n = 0;
    for (const TFSoEField& f : FSoEFields(page))
      if ((f.Kind == TFSoEFieldKind::Row || f.Kind == TFSoEFieldKind::Crc) && n++ == row)
        QCOMPARE(Hex(QByteArrayView(image.Block(page)).sliced(f.Offset, f.Size)), bytes);
  }

  // The project name: its first 20 characters in the 8-bit code page, zero bytes after.
  void projectName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bytes");  // empty: refused
    QTest::newRow("short") << u"AB"_s << u"41 42 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"_s;
    QTest::newRow("code page") << u"é€"_s << u"E9 80 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"_s;
    QTest::newRow("cut at 20") << u"ABCDEFGHIJKLMNOPQRSTUV"_s
                               << u"41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 54"_s;
    QTest::newRow("outside the code page") << u"FSoE Ω"_s << QString();
    QTest::newRow("zero character") << u"A\0B"_s << QString();
  }
  void projectName() {
    QFETCH(QString, text);
    QFETCH(QString, bytes);
    TFSoEImage image;
    TFSoEControls c = image.Show(TFSoEPage::Slave);
    c.Name = text;
    QString named;
    bool badName = false;
    QCOMPARE(image.FromControls(TFSoEPage::Slave, c, &named, &badName), !bytes.isEmpty());
    if (bytes.isEmpty()) {
      QVERIFY(badName);
      QCOMPARE(named, u"Projektname [20]"_s);
      return;
    }
    QCOMPARE(Hex(QByteArrayView(image.Block(TFSoEPage::Slave)).sliced(8, 20)), bytes);
    QCOMPARE(image.Show(TFSoEPage::Slave).Name, text.left(20));
  }

  // Paging stores the shown entry first, so that edits of several entries survive; it stops at 0 and 63.
  void paging() {
    TFSoEImage image;
    TFSoEControls c = image.Show(TFSoEPage::Master);
    QString bad;
    QVERIFY(image.Page(c, -1, &bad));
    QCOMPARE(c.Index, u"0"_s);
    c.SlaveDeviceID = u"11"_s;
    c.ProfileTyp = u"-2"_s;
    QVERIFY(image.Page(c, +1, &bad));
    QCOMPARE(c.Index, u"1"_s);
    QCOMPARE(c.SlaveDeviceID, u"0"_s);
    c.SlaveDeviceID = u"12"_s;
    for (int i = 0; i < 70; ++i) QVERIFY(image.Page(c, +1, &bad));
    QCOMPARE(c.Index, u"63"_s);
    c.SlaveDeviceID = u"99"_s;
    QVERIFY(image.Page(c, +1, &bad));
    QCOMPARE(c.Index, u"63"_s);
    QCOMPARE(c.SlaveDeviceID, u"99"_s);
    const QByteArray m = image.Block(TFSoEPage::Master);
    QCOMPARE(Hex(QByteArrayView(m).sliced(30, 12)), u"0B 00 FE FF FF FF 0C 00 00 00 00 00"_s);
    QCOMPARE(Hex(QByteArrayView(m).sliced(30 + 6 * 63, 6)), u"63 00 00 00 00 00"_s);
    // A bad entry stays shown and named; the index does not move.
    c.ProfileTyp = u"4294967295"_s;
    QVERIFY(!image.Page(c, -1, &bad));
    QCOMPARE(bad, u"ProfileTyp (uInt32)"_s);
    QCOMPARE(c.Index, u"63"_s);
    // The write takes the entry shown too.
    c.ProfileTyp = u"5"_s;
    QVERIFY(image.FromControls(TFSoEPage::Master, c, &bad));
    QCOMPARE(Hex(QByteArrayView(image.Block(TFSoEPage::Master)).sliced(30 + 6 * 63, 6)), u"63 00 05 00 00 00"_s);
    QCOMPARE(Valid(TFSoEPage::Master).Index, u"0"_s);
  }

  // The blocks travel in chunks of the telegram size: offset/count of each read request.
  void chunks_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("telSize");
    QTest::addColumn<int>("telegrams");
    QTest::addColumn<QString>("last");
    QTest::newRow("master") << 416 << 32 << 13 << u"384/32"_s;
    QTest::newRow("slave") << 38 << 32 << 2 << u"32/6"_s;
  }
  void chunks() {
    QFETCH(int, size);
    QFETCH(int, telSize);
    QFETCH(int, telegrams);
    QFETCH(QString, last);
    TCComBlockTransfer t;
    TCComBlockLayout l;
    l.Size = quint16(size);
    l.TelSize = quint8(telSize);
    TCComBlockStep step = t.StartRead(21, l, size);
    QString chunk;
    while (step.Send) {
      chunk = u"%1/%2"_s.arg(t.Offset()).arg(t.Count());
      step = t.Take(crcoracle::DataReply(QByteArray(t.Count(), 'x')));
    }
    QCOMPARE(int(step.End), int(TCComBlockEnd::Done));
    QCOMPARE(t.Telegrams(), telegrams);
    QCOMPARE(chunk, last);
    QCOMPARE(t.Collected().size(), size);
    // A block above the expected size is refused before anything goes out.
    l.Size = quint16(size + 1);
    QCOMPARE(int(t.StartRead(21, l, size).End), int(TCComBlockEnd::BadLayout));
  }
};

QTEST_APPLESS_MAIN(TestFSoEImage)
#include "tst_fsoeimage.moc"
