// The rules of the editor's memory and ion pages: the dump's letter and
// addresses (XRAM page lowering, limits), its lines and EEPROM names by the
// mirrored blocks, the checksum over dumped lines (on a buffer of its own),
// the ChipCom checksum of a typed telegram, the ion calibration bytes.

#include <QTemporaryDir>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "core/busdevice.h"
#include "core/func.h"
#include "core/strtools.h"
#include "devices/eeprom/core/eepromsymbols.h"
#include "tests/tools/editorfixtures.h"
#include "tools/editor/editormemory.h"

using namespace Qt::StringLiterals;

// Makes the enum known to Qt's meta-type system, through which the test table stores and fetches
// its columns.
Q_DECLARE_METATYPE(TDumpArea)

class TstEditorMemory : public QObject {
  Q_OBJECT

 private slots:
  void dumpRange_data() {
    QTest::addColumn<TDumpArea>("area");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("lower");  // false: the reduced editor
    QTest::addColumn<QString>("items");  // "<letter> <first>..<last>", empty: refused
    // Page 32 starts at 32 * 256 = 8192, so 8200 becomes 8 and 8210 becomes 18.
    QTest::newRow("RAM above 8191 with page 32") << TDumpArea::Ram << 8200 << 8210 << true << u"D 8..18"_s;
    QTest::newRow("stack") << TDumpArea::Stack << 8192 << 8192 << true << u"D 0..0"_s;
    // Each end is lowered by itself: 100 lies below 8192 and stays, while 8300 becomes 108.
    QTest::newRow("XRAM") << TDumpArea::Xram << 100 << 8300 << true << u"X 100..108"_s;
    QTest::newRow("EEPROM not lowered") << TDumpArea::Eeprom << 8200 << 8210 << true << u"R 8200..8210"_s;
    QTest::newRow("ROM") << TDumpArea::Rom << 0 << 255 << true << u"C 0..255"_s;
    QTest::newRow("RAM in the reduced editor") << TDumpArea::Ram << 8200 << 8210 << false << u"D 8200..8210"_s;
    // Equal ends are accepted, as the stack row shows with 8192..8192; an end one below the start
    // is refused.
    QTest::newRow("end before start") << TDumpArea::Eeprom << 10 << 9 << true << QString();
    QTest::newRow("beyond 65535") << TDumpArea::Rom << 0 << 65536 << true << QString();
    QTest::newRow("negative") << TDumpArea::Rom << -1 << 5 << true << QString();
  }
  void dumpRange() {
    QFETCH(TDumpArea, area);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, lower);
    QFETCH(QString, items);
    // A refused range comes back without a value and is turned into the empty string of the table.
    const auto r = DumpRange(area, start, end, 32, lower);
    QCOMPARE(r ? u"%1 %2..%3"_s.arg(QChar::fromLatin1(r->Letter)).arg(r->First).arg(r->Last) : QString(), items);
  }

  void dumpRowsAndLines() {
    // A start that is no number falls back to 0 and an empty end to 255.
    QCOMPARE(DumpRows(u"x"_s, u""_s), std::pair(0, 255));
    QCOMPARE(DumpRows(u"10.4"_s, u"20"_s), std::pair(10, 20));
    // A ROM line has two fields and drops the name. The other letters keep the third field, so an
    // empty name still leaves the trailing tab.
    QCOMPARE(DumpLine('C', 5, 7, u"ignored"_s), u"5\t7"_s);
    QCOMPARE(DumpLine('R', 5, 7, u"fsPara1"_s), u"5\t7\tfsPara1"_s);
    QCOMPARE(DumpLine('D', 5, 7, QString()), u"5\t7\t"_s);
  }

  // The blocks in their order decide (rules 1 to 4); outside them the EEPROM name (rule 5).
  void eepromNames_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("FS") << 0x12 << u"ram 34"_s;         // 0x12 + 0x10
    QTest::newRow("FS copy") << 0x31 << u"ram 65"_s;    // 0x31 + 0x10
    QTest::newRow("service") << 0x52 << u"ram 182"_s;   // 0x52 + 0x64
    QTest::newRow("service copy") << 0x61 << u"ram 197"_s;
    // 0x50 is the last address of the third block and the first of the fourth. The earlier block
    // gives 0x50 + 0x10 = 96; the later one would give 180.
    QTest::newRow("first block wins") << 0x50 << u"ram 96"_s;
    QTest::newRow("outside") << 0x70 << u"eea 112"_s;
  }
  void eepromNames() {
    QFETCH(int, address);
    QFETCH(QString, name);
    // Each block holds its first address, its last address, which still belongs to it, and the
    // offset added to reach the RAM address.
    const QList<TDumpNameBlock> blocks{{0x10, 0x1A, 0x10}, {0x30, 0x3A, 0x10}, {0x40, 0x50, 0x10}, {0x50, 0x57, 0x64},
                                       {0x60, 0x67, 0x64}};
    // Both lookups echo the address they receive, so the result shows which one was chosen and
    // whether the offset was applied.
    QCOMPARE(EepromDumpName(address, blocks, [](int a) { return u"ram %1"_s.arg(a); },
                            [](int a) { return u"eea %1"_s.arg(a); }),
             name);
  }

  // The blocks of a description: FS and its copy over MB_0003; the service
  // blocks only without iraEpkAnf, over iraEpvAnf2 less one, the copy as long
  // as the first; a block with a missing symbol is none.
  void nameBlocks() {
    QTemporaryDir dir;
    const QString file = WriteEditorLabSymbols(dir.path());
    QVERIFY(!file.isEmpty());
    TEepromSymbols symbols;
    symbols.Adopt(TBusDevice::Create(u"Entwicklung"_s, file));
    // A reference to the device the symbols hold, so the list changes below take effect in the
    // next DumpNameBlocks call.
    TBusDevice& d = *symbols.Device();
    const int mb = *symbols.RamAddress(u"MB_0003"_s);
    const int fs = *symbols.EepromAddress(u"EEA_CONST_ANF"_s);
    QList<TDumpNameBlock> blocks = DumpNameBlocks(symbols);
    QCOMPARE(blocks.size(), 2);
    QCOMPARE(blocks[0].First, fs);
    // The offset carries the block's first EEPROM address exactly onto MB_0003.
    QCOMPARE(blocks[0].Offset, mb - fs);
    d.ConstList.Add(u"EEAEPVANF"_s, 0x100);
    d.ConstList.Add(u"EEAEPVCRC"_s, 0x107);
    d.ConstList.Add(u"EEAEPVANF2"_s, 0x110);
    QCOMPARE(DumpNameBlocks(symbols).size(), 2);  // iraEpkAnf present: no service blocks
    // Clearing the RAM list removes MB_0003 and iraEpkAnf together, so the FS blocks go and the
    // service blocks come. The count is 2 both times, which is why the addresses are checked as
    // well.
    d.RamList.Clear();
    d.RamList.Add(u"iraEpvAnf2"_s, 0x80);
    blocks = DumpNameBlocks(symbols);  // no MB_0003 now: no FS blocks
    QCOMPARE(blocks.size(), 2);
    QCOMPARE(blocks[0].First, 0x100);
    QCOMPARE(blocks[0].Last, 0x107);
    // 0x80 - 0x100 - 1 = -129, so address 0x100 is named by RAM address 0x7F.
    QCOMPARE(blocks[0].Offset, 0x80 - 0x100 - 1);
    QCOMPARE(blocks[1].First, 0x110);
    // No constant gives the copy's end. It takes the first block's length: 0x107 - 0x100 = 7, and
    // 0x110 + 7 = 0x117.
    QCOMPARE(blocks[1].Last, 0x117);
    QCOMPARE(blocks[1].Offset, 0x80 - 0x110 - 1);
  }

  void checksum_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("eeprom");
    QTest::addColumn<bool>("reduced");  // the reduced editor's form
    QTest::addColumn<int>("crc");  // -1: refused
    QTest::addColumn<QString>("error");
    const QStringList dump{u"0\t1\ta"_s, u"1\t2\t"_s, u"2\t3\t"_s, u"3\t0\t"_s};
    // The values of addresses 0 to 2. The target address 3 holds the checksum's place and is not
    // summed itself.
    const quint8 bytes[] = {1, 2, 3};
    // The expected value comes from BlockChecksum, so the rows test how lines are found, parsed
    // and spanned, not the checksum algorithm.
    const int stored = BlockChecksum(bytes, 3, 0, 3, false);
    QTest::newRow("EEPROM 0..3") << dump << 0 << 3 << true << false << stored << QString();
    QTest::newRow("RAM 0..3: the complement") << dump << 0 << 3 << false << false << (255 - stored) << QString();
    QTest::newRow("pasted lines") << QStringList{u"0:1"_s, u"1:2"_s, u"2:3"_s, u"3:0"_s} << 0 << 3 << true << false << stored
                                  << QString();
    // The start is searched by its address, not by position, so the line for address 7 in front is
    // passed over.
    QTest::newRow("from a later line") << (QStringList{u"7\t9\t"_s} + dump) << 0 << 3 << true << false << stored << QString();
    QTest::newRow("span above 1023") << dump << 0 << 1024 << true << false << -1 << u"Intervall: 0-1023"_s;
    QTest::newRow("target before start") << dump << 3 << 2 << true << false << -1 << u"Intervall: 0-1023"_s;
    // Without its last line the dump ends at address 2. The target's line must be present although
    // its value is not summed.
    QTest::newRow("line missing") << dump.mid(0, 3) << 0 << 3 << true << false << -1 << u"Bereichsüberschreitung!"_s;
    QTest::newRow("start not dumped") << dump << 9 << 10 << true << false << -1 << u"Bereichsüberschreitung!"_s;
    const QStringList reduced{u"4\t0\t"_s, u"5\t1\t"_s, u"6\t2\t"_s, u"7\t3\t"_s, u"8\t0\t"_s};
    const quint8 three[] = {1, 2, 3};
    QTest::newRow("reduced 5..8, RAM, no complement")
        << reduced << 5 << 8 << false << true << BlockChecksum(three, 3, 0, 3, false) << QString();
    // The span is only 1019 here, so the reduced form limits the target address itself to 1023.
    QTest::newRow("reduced target 1024") << reduced << 5 << 1024 << false << true << -1 << u"Intervall: 0-1023"_s;
    // The reduced form does not convert "address:value" lines, so the start address is not found.
    QTest::newRow("reduced: a pasted line stays") << QStringList{u"0:1"_s, u"1:2"_s} << 0 << 1 << true << true << -1
                                                 << u"Bereichsüberschreitung!"_s;
    QTest::newRow("value no number") << QStringList{u"0\tx\t"_s, u"1\t2\t"_s} << 0 << 1 << true << false << -1
                                     << u"Bereichsüberschreitung!"_s;
  }
  void checksum() {
    QFETCH(QStringList, lines);
    QFETCH(int, start);
    QFETCH(int, target);
    QFETCH(bool, eeprom);
    QFETCH(bool, reduced);
    QFETCH(int, crc);
    QFETCH(QString, error);
    const TDumpChecksum r =
        DumpChecksum(lines, start, target, eeprom, reduced ? TDumpChecksumForm::Reduced : TDumpChecksumForm::Editor);
    QCOMPARE(r.Crc.value_or(-1), crc);
    QCOMPARE(r.Error, error);
  }

  // The checksum call changes the caller's list: a pasted "address:value" line becomes a dump line
  // with tabs and an empty name. With start equal to target there is nothing to sum, yet the line
  // is still converted.
  void pastedLineRewritten() {
    QStringList lines{u"10:20"_s};
    DumpChecksum(lines, 10, 10, true);
    QCOMPARE(lines.first(), u"10\t20\t"_s);
  }

  void ccomChecksum_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");  // empty: nothing
    // Digits are taken in pairs, so the lone 0 at the end is left out and the checksum covers 03
    // 50.
    QTest::newRow("single last digit dropped") << u"03 50 0"_s << QByteArray("\x03\x50", 2);
    QTest::newRow("no spaces") << u"0350"_s << QByteArray("\x03\x50", 2);
    QTest::newRow("one digit") << u"3"_s << QByteArray();
    QTest::newRow("no hex") << u"zz"_s << QByteArray();
  }
  void ccomChecksum() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // The expected text is built from ChipComCrc, so these rows test the parsing of the typed
    // text; without a whole byte the result stays empty.
    const QString expected = bytes.isEmpty() ? QString() : IntToHexBytes(ChipComCrc(bytes), 1);
    QCOMPARE(CComChecksumText(text), expected);
  }

  // The value and its complement to 255, written twice: 100 gives 255 - 100 = 155. Zero is a valid
  // value and gives 255.
  void ionCalibration() {
    QCOMPARE(IonCalibration(100), (QList<int>{100, 155, 100, 155}));
    QCOMPARE(IonCalibration(0), (QList<int>{0, 255, 0, 255}));
  }
};

QTEST_MAIN(TstEditorMemory)
#include "tst_editormemory.moc"
