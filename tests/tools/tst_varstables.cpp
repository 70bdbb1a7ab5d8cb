// The controller-variables dialog's and the SPI test window's tables and
// pure rules: the automatic type choice by name, the byte order of "NEC"
// devices, what each display index reads, the bit address, typed values, the
// ROM ident labels, the constant list's file, the bus error texts and the
// combo boxes' items; every table row names a control or type that exists.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/busdevice.h"
#include "tools/spi/spitables.h"
#include "tools/vars/varstables.h"

using namespace Qt::StringLiterals;

namespace {
// text as a table file in dir; its path.
QString TableFile(const QTemporaryDir& dir, const QByteArray& text) {
  // The name is fixed, so a directory holds one table at a time: a second call with the same dir
  // overwrites the first file. The path stays valid only while the caller's QTemporaryDir lives,
  // because its destructor removes the directory.
  const QString path = dir.filePath(u"t.txt"_s);
  QFile file(path);
  // A short write counts as a failure like a failed open, and both give an empty path, which the
  // callers check before loading. On success the file is flushed and closed when it goes out of
  // scope at the return, so the loader sees the whole text.
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return {};
  return path;
}
}  // namespace

// Checks lookups and conversions by comparing results with fixed expectations; devices are built
// in memory and no bus is opened. Qt Test runs a slot once for each row of the slot with the same
// name plus "_data", so a new case is normally just a new row. A failed QVERIFY or QCOMPARE leaves
// only the current row.
class TstVarsTables : public QObject {
  Q_OBJECT

 private slots:
  // Loads both tables from the Qt resources and pins their row counts, so adding or removing a row
  // there means changing the number here too. The QVERIFY2 after each load also guards the
  // dereferences that follow it.
  void tablesLoad() {
    QString error;
    const auto vars = LoadVarsTables(u":/tools/varsdlg.txt"_s, &error);
    QVERIFY2(vars, qPrintable(error));
    QCOMPARE(vars->Pages.size(), VarsPageCount);
    QCOMPARE(vars->Pages[VpRom].Caption, u"ROM"_s);
    QCOMPARE(vars->Pages[VpConst].DisplayGroup, u"RadioGroup3"_s);
    QCOMPARE(vars->Displays.size(), 9);
    QCOMPARE(vars->IndexTests.size(), 16);
    QCOMPARE(vars->TypeTests.size(), 14);
    QCOMPARE(vars->SfrItems, (QStringList{u"Dezimal"_s, u"Binär"_s, u"Hex"_s}));
    const auto spi = LoadSpiTables(u":/tools/spitables.txt"_s, &error);
    QVERIFY2(spi, qPrintable(error));
    QCOMPARE(spi->Rows.size(), 5);
    QCOMPARE(spi->Items.value(u"CbbxSpiError"_s).size(), 9);
    QCOMPARE(spi->Items.value(u"CbbxSpiState"_s).size(), 5);
    QCOMPARE(spi->Items.value(u"CbbxBusState"_s).size(), 8);
    QCOMPARE(spi->BusErrorTexts.size(), 11);
    // The texts keep their blanks.
    QCOMPARE(spi->Items.value(u"CbbxSpiError"_s)[2], u"SPI Treiber CHECK_1: Fehler eigene SPI                     "_s);
    QCOMPARE(spi->Commands.size(), 4);
  }

  // The column "why" holds a piece of the expected error message, so rewording a message in the
  // loader breaks its row here.
  void brokenTablesAreRefused_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("why");
    QTest::newRow("unknown kind") << QByteArray("colour;1;2\n") << u"unknown kind"_s;
    // The first page row carries number 1 where 0 is due, which makes the order wrong at once.
    QTest::newRow("tab out of order") << QByteArray("page;1;x;-;-;-;-;-;-\n") << u"out of order"_s;
    QTest::newRow("unknown list") << QByteArray("page;0;x;l;heap;n;v;-;-\n") << u"unknown symbol list"_s;
    QTest::newRow("unknown type") << QByteArray("display;0;U8;UChar;Byte\n") << u"unknown data type"_s;
    // The display row is valid and defines index 0 only; the refusal has to come from the second
    // line, which points at index 3.
    QTest::newRow("index the groups lack") << QByteArray("display;0;U8;UChar;UChar\nindex;ends;_x;3\n")
                                           << u"display index"_s;
    QTest::newRow("neither ends nor contains") << QByteArray("type;starts;_x;UChar\n") << u"expected"_s;
  }
  void brokenTablesAreRefused() {
    QFETCH(QByteArray, text);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString path = TableFile(dir, text);
    QVERIFY(!path.isEmpty());
    QString error;
    QVERIFY(!LoadVarsTables(path, &error));
    QVERIFY2(error.contains(why), qPrintable(error));
  }

  // These rows need only be refused; no message is compared.
  void spiTablesRefuse_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("items of no row") << QByteArray("item;CbbxNone;x\n");
    // The "*" row stands first because the table must begin with it. Without it this text would be
    // refused for that reason and not for the repeated code 20.
    QTest::newRow("code twice") << QByteArray("buserror;*;\nbuserror;20;a\nbuserror;20;b\n");
    QTest::newRow("any other not first") << QByteArray("buserror;20;a\n");
    QTest::newRow("value no byte") << QByteArray("command;BtnX;v_u8;300\n");
  }
  void spiTablesRefuse() {
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    const QString path = TableFile(dir, text);
    QVERIFY(!path.isEmpty());
    QVERIFY(!LoadSpiTables(path));
  }

  // The index is the display choice and does not depend on the byte order; the two type columns
  // are the results without and with NEC order.
  void nameTests_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("necType");
    QTest::newRow("plain") << u"counter"_s << 0 << int(dtUChar) << int(dtUChar);
    QTest::newRow("_s8") << u"temp_s8"_s << 1 << int(dtSChar) << int(dtSChar);
    // The suffix counts only if its first occurrence is also the end of the name. Here "_s8" is
    // first found at position 1, while the one at the end starts at 4, so the name falls back to
    // index 0 and dtUChar.
    QTest::newRow("_s8 twice, not at its first place") << u"x_s8_s8"_s << 0 << int(dtUChar) << int(dtUChar);
    QTest::newRow("_u8 twice") << u"a_u8_u8"_s << 0 << int(dtUChar) << int(dtUChar);
    QTest::newRow("_u8 not at the end") << u"a_u8b"_s << 0 << int(dtUChar) << int(dtUChar);
    QTest::newRow("_un8_b3") << u"flags_un8_b3"_s << 0 << int(dtUChar) << int(dtUChar);
    // A bit of a 16-bit word selects the two-byte display 5, yet its data type stays the single
    // byte dtUChar, with NEC order as well.
    QTest::newRow("_un16_b11") << u"flags_un16_b11"_s << 5 << int(dtUChar) << int(dtUChar);
    QTest::newRow("_un16") << u"word_un16"_s << 5 << int(dtUInt) << int(dtUIntNEC);
    QTest::newRow("_s16") << u"temp_s16"_s << 5 << int(dtSInt) << int(dtSIntNEC);
    QTest::newRow("_u16") << u"level_u16"_s << 5 << int(dtUInt) << int(dtUIntNEC);
    QTest::newRow("pointer _pb8") << u"p_pb8"_s << 5 << int(dtUInt) << int(dtUIntNEC);
    // The 32-bit suffixes choose a four-byte display (7 or 8), but the type taken from the name
    // remains the 16-bit one.
    QTest::newRow("_u32") << u"hours_u32"_s << 7 << int(dtUInt) << int(dtUIntNEC);
    QTest::newRow("_s32") << u"delta_s32"_s << 8 << int(dtUInt) << int(dtUIntNEC);
  }
  void nameTests() {
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(int, type);
    QFETCH(int, necType);
    QCOMPARE(DisplayIndexFromName(name), index);
    QCOMPARE(int(DataTypeFromName(name, false)), type);
    QCOMPARE(int(DataTypeFromName(name, true)), necType);
  }

  // The value -1 stands for a constant list without a "NEC" entry.
  void necSwitch_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("nec");
    QTest::newRow("78") << 78 << true;
    QTest::newRow("77") << 77 << false;
    QTest::newRow("none") << -1 << false;
  }
  void necSwitch() {
    QFETCH(int, value);
    QFETCH(bool, nec);
    auto device = TBusDevice::Create(u"Lab"_s, u"0001AA999A"_s);
    // Emptied first, so that only the entry added below can decide the result.
    device->ConstList.Clear();
    if (value >= 0) device->ConstList.Add(u"NEC"_s, quint16(value));
    QCOMPARE(IsNecDevice(device.get()), nec);
    QVERIFY(!IsNecDevice(nullptr));
  }

  // The byte count belongs to the type that the display index selects, so a change of type for an
  // index also changes how much is read.
  void displayTypes_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("bytes");
    QTest::newRow("U8") << 0 << int(dtUChar) << 1;
    QTest::newRow("Bin") << 2 << int(dtUChar) << 1;
    QTest::newRow("SI16") << 3 << int(dtSInt) << 2;
    QTest::newRow("Stat-2") << 5 << int(dtU2Byte) << 2;
    QTest::newRow("Stat-3") << 6 << int(dtU3Byte) << 3;
    QTest::newRow("UI32 reads four") << 7 << int(dtUI32) << 4;
    QTest::newRow("SI32") << 8 << int(dtSI32) << 4;
  }
  void displayTypes() {
    QFETCH(int, index);
    QFETCH(int, type);
    QFETCH(int, bytes);
    QCOMPARE(int(DisplayDataType(index)), type);
    QCOMPARE(DataTypeInfo(DisplayDataType(index)).Bytes, bytes);
  }

  void uint32ShowsItsLastTwoBytes() {
    // Read as UI32 (four bytes), shown by table B as the word of the last two.
    TmueC_Var v(QString(), QString(), u"hours_u32"_s, DataTypeFromName(u"hours_u32"_s, false), 0, 1);
    const quint8 bytes[] = {0x03, 0x04};
    // The name gives dtUInt without NEC order, so the high byte comes first: 0x03 * 256 + 0x04 =
    // 772 = 0x0304.
    QCOMPARE(v.DecodeValue(bytes), 0x0304);
  }

  // Bits are numbered through from byte 32: the byte is 32 + value / 8 and the bit is value % 8.
  // For 11 that gives 33 and 3; 127 is the last bit of byte 47.
  void bitAddress_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << u"32.0"_s;
    QTest::newRow("11") << 11 << u"33.3"_s;
    QTest::newRow("127") << 127 << u"47.7"_s;
  }
  void bitAddress() {
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(BitAddressText(value), text);
  }

  // Hexadecimal needs the "$" prefix, and at least one digit after it. The value 0 in the refused
  // rows is a filler that is not compared.
  void typedValues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    QTest::newRow("decimal") << u"300"_s << true << qint64(300);
    QTest::newRow("negative") << u"-1"_s << true << qint64(-1);
    QTest::newRow("hex") << u"$1F"_s << true << qint64(0x1F);
    QTest::newRow("hex lower case") << u"$ff"_s << true << qint64(255);
    QTest::newRow("blanks around") << u" 7 "_s << true << qint64(7);
    QTest::newRow("fraction") << u"1.5"_s << false << qint64(0);
    QTest::newRow("empty") << QString() << false << qint64(0);
    QTest::newRow("dollar alone") << u"$"_s << false << qint64(0);
    QTest::newRow("hex without dollar") << u"1F"_s << false << qint64(0);
    QTest::newRow("text") << u"abc"_s << false << qint64(0);
  }
  void typedValues() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    const auto v = ParseVarsValue(text);
    QCOMPARE(v.has_value(), ok);
    // The comparison above has already ended the row on a mismatch, so v holds a value whenever ok
    // is true.
    if (ok) QCOMPARE(*v, value);
  }

  // The block is 17 bytes: the ident at 0 to 9, day, month and year at 11 to 13, and the checksum
  // at 15 and 16, high byte first. The zeros at 10 and 14 must not show up in any of the texts.
  void romIdent() {
    const QByteArray block = QByteArray("0001AA999A") + char(0) + char(9) + char(5) + char(12) + char(0) +
                             char(0x0A) + char(0xF3);
    TRomIdent rom;
    // The bytes go in one at a time with their position. The cast keeps 0xF3 at 243 where char is
    // signed.
    for (int i = 0; i < block.size(); ++i) rom.Take(i, quint8(block[i]));
    QCOMPARE(rom.Fw, u"0001AA999A"_s);
    QCOMPARE(rom.Date, u"09.05.12"_s);
    QCOMPARE(rom.Crc, u"0AF3"_s);
  }

  // The last line ends with CR LF too, and an empty list gives an empty file content, not a lone
  // line end.
  void constListFile() {
    QCOMPARE(ConstListFileBytes({u"EEA_A/16"_s, u"NEC/78"_s}), QByteArray("EEA_A/16\r\nNEC/78\r\n"));
    QCOMPARE(ConstListFileBytes({}), QByteArray());
  }

  void shownBytes_data() {
    QTest::addColumn<int>("representation");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("decimal") << 0 << 0xA5 << u"P1"_s << u"165"_s;
    QTest::newRow("binary") << 1 << 0xA5 << u"P1"_s << u"10100101"_s;
    // With a bit suffix the binary form shows that bit alone: 0x08 has bit 3 set, so ".3" yields 1
    // in the last place and not 00001000.
    QTest::newRow("binary of a bit suffix") << 1 << 0x08 << u"P1B3.3"_s << u"00000001"_s;
    QTest::newRow("hex") << 2 << 0x0A << u"P1"_s << u"$0A"_s;
  }
  void shownBytes() {
    QFETCH(int, representation);
    QFETCH(int, byte);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QCOMPARE(SfrText(representation, quint8(byte), name), text);
  }

  // A byte of -1 means that no bit is expected at all; the bit column is then ignored.
  void nameBits_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("byte");  // -1: no bit
    QTest::addColumn<int>("bit");
    QTest::newRow("_un8_b3") << u"f_un8_b3"_s << 0 << 3;
    QTest::newRow("_un8_b without number") << u"f_un8_b"_s << -1 << 0;
    QTest::newRow("_un8_b9 beyond the byte") << u"f_un8_b9"_s << -1 << 0;
    QTest::newRow("_un16_b5") << u"f_un16_b5"_s << 0 << 5;
    // Bit 11 lies past the first eight, so it becomes byte 11 / 8 = 1 and bit 11 % 8 = 3.
    QTest::newRow("_un16_b11 in the second byte") << u"f_un16_b11"_s << 1 << 3;
    QTest::newRow("_b.2") << u"state_b.2"_s << 0 << 2;
    QTest::newRow("none") << u"level_u8"_s << -1 << 0;
  }
  void nameBits() {
    QFETCH(QString, name);
    QFETCH(int, byte);
    QFETCH(int, bit);
    const auto b = VarsNameBit(name);
    QCOMPARE(b.has_value(), byte >= 0);
    if (b) {
      QCOMPARE(b->Byte, byte);
      QCOMPARE(b->Bit, bit);
    }
  }

  // The item is a position in BusErrorTexts, where 0 is the empty text for codes without an entry
  // of their own, such as 93. The texts are compared exactly, including the trailing blank at code
  // 90.
  void busErrors_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << 0 << QString();
    QTest::newRow("20") << 20 << 1 << u"Buskommunikation Sammelfehler"_s;
    QTest::newRow("90") << 90 << 2 << u"falsche Adresse eingestellt "_s;
    QTest::newRow("91") << 91 << 3 << u"Ungültige oder keine Adresse im Netzwerknamen vergeben"_s;
    QTest::newRow("92") << 92 << 4 << u"Ungültige Adresse am Drehcodierschalter eingestellt"_s;
    QTest::newRow("93") << 93 << 0 << QString();
    QTest::newRow("201") << 201 << 5 << u"SPI Kommunikation hat unplanmäßig Zustand RUN verlassen'"_s;
    QTest::newRow("204") << 204 << 8 << u"Timeout beim Parametrieren der HLD"_s;
    QTest::newRow("210") << 210 << 9 << u"Konfigurationsfehler"_s;
    QTest::newRow("211") << 211 << 10 << u"Programablauffehler"_s;
  }
  void busErrors() {
    QFETCH(int, code);
    QFETCH(int, item);
    QFETCH(QString, text);
    QCOMPARE(BusErrorIndex(code), item);
    QCOMPARE(SpiTables().BusErrorTexts[item], text);
  }

  // Valid values run from 0 to count - 1. Anything above gives -1, which a QComboBox takes as no
  // selection.
  void comboValues_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("item");
    QTest::newRow("first") << 0 << 5 << 0;
    QTest::newRow("last") << 4 << 5 << 4;
    QTest::newRow("the count") << 5 << 5 << -1;
    QTest::newRow("beyond") << 200 << 8 << -1;
  }
  void comboValues() {
    QFETCH(int, value);
    QFETCH(int, count);
    QFETCH(int, item);
    QCOMPARE(ComboIndexOfValue(value, count), item);
  }

  // The commands of the SPI window write with the variable's own letter.
  void writeLetterByMemoryClass_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<char>("letter");
    QTest::newRow("RAM") << u"ramVar_u8"_s << 'S';
    QTest::newRow("XRAM") << u"com_spi_anf_u8"_s << 'Y';
    QTest::newRow("bit") << u"bitVar"_s << 'S';
    QTest::newRow("SFR") << u"P1"_s << 'P';
    QTest::newRow("EEPROM constant") << u"EEA_VALUE"_s << 'W';
  }
  // The device is filled by hand with one name per list, and Resolve has to succeed before
  // WriteCmd is compared.
  void writeLetterByMemoryClass() {
    QFETCH(QString, name);
    QFETCH(char, letter);
    auto device = TBusDevice::Create(u"Lab"_s, u"0001AA999A"_s);
    device->RamList.Add(u"ramVar_u8"_s, 0x40);
    device->XramList.Add(u"com_spi_anf_u8"_s, 0xFB35);
    device->BitList.Add(u"bitVar"_s, 11);
    device->SfrList.Add(u"P1"_s, 0x90);
    // The same number 0x90 as P1 above, yet the letters differ ('W' and 'P'), so the letter must
    // follow from the list that holds the name and not from the address.
    device->ConstList.Add(u"EEA_VALUE"_s, 0x90);
    TmueC_Var v(QString(), QString(), name, name == u"bitVar"_s ? dtBit : dtUChar, 0, 1);
    QVERIFY(v.Resolve(device));
    QCOMPARE(v.WriteCmd, letter);
  }

  // Positions 1 and 4 carry the same text on purpose of the table; dropping the repeated entry
  // would shift the items after it away from their values.
  void spiErrorFourShowsTheTextOfOne() {
    const QStringList items = SpiTables().Items.value(u"CbbxSpiError"_s);
    QCOMPARE(items[4], items[1]);
  }
};

// The guiless main creates a QCoreApplication, so no test here may construct a widget.
QTEST_GUILESS_MAIN(TstVarsTables)
#include "tst_varstables.moc"
