// The editor's block bounds as a table against the laboratory device's
// symbols with symbols added per case: later rows win, "Redund" picks the
// copy where the row knows one, a missing bound gives no block.

#include <QTemporaryDir>
#include <QTest>

#include "core/busdevice.h"
#include "devices/eeprom/core/eepromsymbols.h"
#include "tests/tools/editorfixtures.h"
#include "tools/editor/editorbounds.h"

using namespace Qt::StringLiterals;

// Looks up the first and the checksum address of an editor page's block by symbol name and
// compares them with the row. Each row builds its own symbol set from the shared laboratory file,
// adds its extra symbols and asks EditorBlockBounds once, so no row sees another's additions. An
// expected first address of -1 means that no block may come back.
Q_DECLARE_METATYPE(TBoundsPage)

class TstEditorBounds : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_file;

 private slots:
  void initTestCase() {
    m_file = WriteEditorLabSymbols(m_dir.path());
    QVERIFY(!m_file.isEmpty());
  }

  void bounds_data() {
    QTest::addColumn<QStringList>("added");  // "EEPROM:NAME=ADDRESS", "RAM:...", "XRAM:..."
    QTest::addColumn<TBoundsPage>("page");
    QTest::addColumn<bool>("redund");
    QTest::addColumn<int>("first");  // -1: no block
    QTest::addColumn<int>("crc");
    QTest::newRow("FS") << QStringList() << TBoundsPage::FS << false << 0x010 << 0x01A;
    QTest::newRow("FS copy") << QStringList() << TBoundsPage::FS << true << 0x030 << 0x03A;
    QTest::newRow("FS: the HW block wins, Redund ignored")
        << QStringList{u"EEPROM:EEA_FS1A_HW_ANF=0x200"_s, u"EEPROM:EEA_FS1A_HW_CRC=0x20F"_s} << TBoundsPage::FS
        << true << 0x200 << 0x20F;
    QTest::newRow("FS: the S block after the HW block")
        << QStringList{u"EEPROM:EEA_FS1A_HW_ANF=0x200"_s, u"EEPROM:EEA_FS1A_HW_CRC=0x20F"_s,
                       u"EEPROM:EEA_S_PARA_ANF=0x300"_s, u"EEPROM:EEA_S_CRC_U8=0x30A"_s}
        << TBoundsPage::FS << false << 0x300 << 0x30A;
    // The start symbol alone selects the S block. As EEA_S_CRC_U8 is missing, the result is empty
    // and does not fall back to the block at 0x010.
    QTest::newRow("FS: a winning row with a missing bound gives no block")
        << QStringList{u"EEPROM:EEA_S_PARA_ANF=0x300"_s} << TBoundsPage::FS << false << -1 << -1;
    QTest::newRow("NFS: the iraEpkAnf form") << QStringList() << TBoundsPage::NFS << false << 0x050 << 0x057;
    QTest::newRow("NFS copy") << QStringList() << TBoundsPage::NFS << true << 0x060 << 0x067;
    QTest::newRow("NFS: the FS2A block wins")
        << QStringList{u"EEPROM:EEA_FS2A_ANF=0x400"_s, u"EEPROM:EEA_FS2A_CRC=0x404"_s} << TBoundsPage::NFS << true
        << 0x400 << 0x404;
    QTest::newRow("MR copy") << QStringList() << TBoundsPage::MR << true << 0x078 << 0x07D;
    QTest::newRow("HW block absent") << QStringList() << TBoundsPage::HW << false << -1 << -1;
    QTest::newRow("KLS-ID copy") << QStringList() << TBoundsPage::KlsId << true << 0x084 << 0x086;
    // The added names would give 0x0A0 and 0x0A2, but the laboratory device's own copy symbols
    // still win, as in the row before.
    QTest::newRow("KLS-ID copy, older names")
        << QStringList{u"EEPROM:INT_EEA_ID_NR_KLS2=0x0A0"_s, u"EEPROM:INT_EEA_ID_CRC_KLS2=0x0A2"_s}
        << TBoundsPage::KlsId << true << 0x084 << 0x086;
    QTest::newRow("beyond the device windows' EEPROM")
        << QStringList{u"EEPROM:EEA_FS2A_ANF=0x1000"_s, u"EEPROM:EEA_FS2A_CRC=0x1010"_s} << TBoundsPage::NFS
        << false << 0x1000 << 0x1010;
  }

  void bounds() {
    QFETCH(QStringList, added);
    QFETCH(TBoundsPage, page);
    QFETCH(bool, redund);
    QFETCH(int, first);
    QFETCH(int, crc);
    TEepromSymbols symbols;
    symbols.Adopt(TBusDevice::Create(u"Entwicklung"_s, m_file));
    // At 16384 bytes the last row's block, 0x1000 to 0x1010 or 4096 to 4112, lies inside the
    // EEPROM.
    symbols.SetEepromSize(16384);
    for (const QString& a : added) {
      // "EEPROM:EEA_FS2A_ANF=0x400" gives the kind EEPROM, the name EEA_FS2A_ANF and the value
      // 1024; base 0 lets toUInt read the 0x prefix.
      const QString kind = a.section(u':', 0, 0);
      const QString name = a.section(u':', 1).section(u'=', 0, 0);
      const quint16 value = quint16(a.section(u'=', 1).toUInt(nullptr, 0));
      // The symbols go into the adopted device itself. A kind other than RAM or XRAM ends up in
      // ConstList, which is how the EEPROM rows get there.
      TBusDevice& d = *symbols.Device();
      (kind == u"RAM"_s ? d.RamList : kind == u"XRAM"_s ? d.XramList : d.ConstList).Add(name, value);
    }
    const std::optional<TBlockBounds> b = EditorBlockBounds(symbols, page, redund);
    QCOMPARE(b.has_value(), first >= 0);
    // A row that expects no block ends here, since the optional holds nothing to dereference.
    if (!b) return;
    QCOMPARE(b->First, first);
    QCOMPARE(b->Crc, crc);
  }
};

QTEST_MAIN(TstEditorBounds)
#include "tst_editorbounds.moc"
