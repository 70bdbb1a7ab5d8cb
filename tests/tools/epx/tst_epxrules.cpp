// The image file tool's rules without a device: the data-line form, ranges,
// the default end address, the naming of read addresses over symbol
// fixtures, the checksum rows of a read and of a load, the checks of an EPX
// write and of a KPX text, the KPX build, the save and the retry range, and
// the tool's data tables.
#include <QTemporaryDir>
#include <QTest>

#include "core/busdevice.h"
#include "tests/tools/epx/epxfixtures.h"
#include "tools/epx/epxrules.h"

using namespace Qt::StringLiterals;

// Qt Test keeps table columns in QVariant, so a row type has to be known to the meta-type system.
// The macro has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(TSymbolRows)

namespace {
// Fixed texts make the expected messages exact: the first two are the prefixes for a malformed and
// an out-of-limits entry. The third begins the status line after a transfer and the fourth is the
// hint line, both of which a save leaves out.
const TEpxTexts Texts{u"FMT : "_s, u"RANGE : "_s, u"Daten wurden übertragen!"_s, u"HINT"_s};
using TPairs = QList<std::pair<int, int>>;

QStringList Image(int first, const QList<int>& values) {
  QStringList lines{u"0001999.SYC"_s};
  for (int i = 0; i < values.size(); ++i) lines << EpxDataLine(first + i, values[i], u"n%1"_s.arg(i));
  return lines;
}
}  // namespace

// The alias is needed here: written out, the comma in std::pair<int, int> would split the macro's
// argument in two.
Q_DECLARE_METATYPE(TPairs)

class TstEpxRules : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs the slot of the same name without _data once per row. A line is the address
  // right-aligned to three places, three blanks, the value right-aligned to three places, two
  // blanks and the name.
  void dataLine_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line");
    QTest::newRow("four digits widen") << 1024 << 5 << u"EEA_X"_s << u"1024     5  EEA_X"_s;
    QTest::newRow("one digit") << 5 << 200 << u"fsPara1"_s << u"  5   200  fsPara1"_s;
    // The two blanks before the name stay even when the name is empty.
    QTest::newRow("no name") << 0 << 0 << QString() << u"  0     0  "_s;
    QTest::newRow("highest") << 16383 << 255 << u"x"_s << u"16383   255  x"_s;
  }
  void dataLine() {
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(QString, name);
    QFETCH(QString, line);
    QCOMPARE(EpxDataLine(address, value, name), line);
    // The value is found back after the first three blanks, the address before them.
    QCOMPARE(EpxInteger(EpxLineValue(line)), value);
    // Both fields come back with their padding, "  5" for address 5, so the number conversion has
    // to accept leading blanks.
    QCOMPARE(EpxInteger(EpxLineAddress(line)), address);
  }

  void lineParts_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("value");
    // Four blanks follow the address: the first three are the separator, the fourth belongs to the
    // three-character value field. The field is returned as text, so an edit like 7x survives for
    // the later number check.
    QTest::newRow("edited value") << u" 12    7x  name"_s << u" 12"_s << u" 7x"_s;
    // A single blank is no separator, so neither part is found and both come back empty.
    QTest::newRow("no gap") << u"12 5"_s << QString() << QString();
    QTest::newRow("checksum line") << u" xx   123"_s << u" xx"_s << u"123"_s;
  }
  void lineParts() {
    QFETCH(QString, line);
    QFETCH(QString, address);
    QFETCH(QString, value);
    QCOMPARE(EpxLineAddress(line), address);
    QCOMPARE(EpxLineValue(line), value);
  }

  // A refused text is marked by last = -1; its first is a filler that is not compared.
  void range_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");  // -1: refused
    QTest::newRow("whole") << u"0;511"_s << 0 << 511;
    QTest::newRow("blanks") << u" 3 ; 9 "_s << 3 << 9;
    QTest::newRow("one byte") << u"0;0"_s << 0 << 0;
    // 16383 is the highest address accepted, and a range may consist of that one byte, because
    // both ends are inclusive.
    QTest::newRow("last address") << u"16383;16383"_s << 16383 << 16383;
    QTest::newRow("past the image") << u"0;16384"_s << 0 << -1;
    QTest::newRow("negative") << u"-1;5"_s << 0 << -1;
    QTest::newRow("reversed") << u"9;3"_s << 0 << -1;
    QTest::newRow("no separator") << u"0 511"_s << 0 << -1;
    QTest::newRow("not a number") << u"0;x"_s << 0 << -1;
    QTest::newRow("empty end") << u"0;"_s << 0 << -1;
  }
  void range() {
    QFETCH(QString, text);
    QFETCH(int, first);
    QFETCH(int, last);
    const auto r = ParseEpxRange(text);
    QCOMPARE(r.has_value(), last >= 0);
    if (r) QCOMPARE(*r, std::pair(first, last));
  }

  // Some checksum addresses have a fixed end, and several may share one: 502, 503 and 514 all give
  // 511, even though 514 lies above it. An address without such an entry gives the next one, 300
  // to 301, so a missing symbol, taken as 0, gives 1.
  void defaultEnd_data() {
    QTest::addColumn<int>("pruefCrc");
    QTest::addColumn<int>("end");
    QTest::newRow("503") << 503 << 511;
    QTest::newRow("502") << 502 << 511;
    QTest::newRow("514") << 514 << 511;
    QTest::newRow("255") << 255 << 255;
    QTest::newRow("254") << 254 << 255;
    QTest::newRow("300") << 300 << 301;
    QTest::newRow("no symbol") << 0 << 1;
  }
  void defaultEnd() {
    QFETCH(int, pruefCrc);
    QFETCH(int, end);
    QCOMPARE(EpxDefaultEnd(pruefCrc), end);
  }

  void defaultRangeOfDevice() {
    QTemporaryDir dir;
    // Without a device the checksum address counts as 0, hence the same end 1 as in the "no
    // symbol" row above.
    QCOMPARE(EpxDefaultRange(nullptr), u"0;1"_s);
    auto device = EpxFixtureDevice(dir, {{u"EEA_PRUEF_CRC"_s, 503}});
    QVERIFY(device && device->Found);
    QCOMPARE(EpxDefaultRange(device.get()), u"0;511"_s);
    QCOMPARE(EpxSymbolLine(device.get()), u"0312447.SYC"_s);
    QCOMPARE(EpxSymbolLine(nullptr), u"??.syc"_s);
  }

  // The column row is the checksum row the address belongs to, -1 for none. In the FS and NFS
  // blocks a checksum address yields its row and an empty name, while the test-bench checksum
  // yields both.
  void readName_data() {
    QTest::addColumn<TSymbolRows>("consts");
    QTest::addColumn<TSymbolRows>("ram");
    QTest::addColumn<TSymbolRows>("xram");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    const TSymbolRows fs{{u"EEA_CONST_ANF"_s, 0x10}, {u"EEA_CONST_CRC"_s, 0x1A}, {u"EEA_WRONG_ADR"_s, 0x100},
                         {u"EEAEPKANF"_s, 0x50},     {u"EEAEPKCRC"_s, 0x57},     {u"EEA_PRUEF_CRC"_s, 0x1F7},
                         {u"EEA_N_START"_s, 0x10E}};
    const TSymbolRows fsRam{{u"MB_0003"_s, 0x20}, {u"fsPara1"_s, 0x22}, {u"iraEpkAnf"_s, 0x70}, {u"nfsMode"_s, 0x71}};
    // The name comes from the RAM symbol at the same offset in the mirror: 0x12 is 2 past
    // EEA_CONST_ANF at 0x10, and MB_0003 at 0x20 plus 2 is 0x22, fsPara1.
    QTest::newRow("FS block by its RAM mirror") << fs << fsRam << TSymbolRows{} << 0x12 << u"fsPara1"_s << -1;
    QTest::newRow("FS checksum row") << fs << fsRam << TSymbolRows{} << 0x1A << QString() << 0;
    // Same way with the second pair of starts: 0x51 - 0x50 = 1, and iraEpkAnf at 0x70 plus 1 is
    // 0x71, nfsMode.
    QTest::newRow("NFS block by its mirror") << fs << fsRam << TSymbolRows{} << 0x51 << u"nfsMode"_s << -1;
    QTest::newRow("NFS checksum row") << fs << fsRam << TSymbolRows{} << 0x57 << QString() << 1;
    QTest::newRow("from the wrong-address on by constants")
        << fs << fsRam << TSymbolRows{} << 0x10E << u"EEA_N_START"_s << -1;
    QTest::newRow("test-bench checksum row") << fs << fsRam << TSymbolRows{} << 0x1F7 << u"EEA_PRUEF_CRC"_s << 3;
    // The constants here differ from fs only in what matters: EEA_CONST_ANF is still present, yet
    // the RAM mirror is not used once EEA_WRONG_ADR is missing.
    QTest::newRow("without EEA_WRONG_ADR all by constants")
        << TSymbolRows{{u"EEA_CONST_ANF"_s, 0x10}, {u"EEA_X"_s, 0x12}} << fsRam << TSymbolRows{} << 0x12 << u"EEA_X"_s
        << -1;
    // In this layout EEA_CONST_CRC is an ordinary name: 0x1A gives the name and no checksum row,
    // unlike the same address in the FS case above.
    QTest::newRow("HW parameter layout: EEA names only, no rows")
        << TSymbolRows{{u"var__HW_Para_st"_s, 1}, {u"EEA_CONST_CRC"_s, 0x1A}, {u"EEA_A"_s, 0x30}, {u"B"_s, 0x30}}
        << fsRam << TSymbolRows{} << 0x1A << u"EEA_CONST_CRC"_s << -1;
    // Two constants share 0x30; the one starting with EEA has to win although the other is listed
    // first.
    QTest::newRow("NEC layout: EEA names only")
        << TSymbolRows{{u"NEC"_s, 78}, {u"X_A"_s, 0x30}, {u"EEA_A"_s, 0x30}} << fsRam << TSymbolRows{} << 0x30
        << u"EEA_A"_s << -1;
    // 0x90 lies below EEA_WRONG_ADR, where constants are otherwise not the source of names, so
    // this symbol is an exception.
    QTest::newRow("calibration pointer by constants")
        << TSymbolRows{{u"EEA_WRONG_ADR"_s, 0x100}, {u"EEA_Kalib_Pointer"_s, 0x90}} << fsRam << TSymbolRows{} << 0x90
        << u"EEA_Kalib_Pointer"_s << -1;
    // Three blocks with two mirrors: FS2A and FS2B both map onto the one starting at ram_FS2_Anf.
    // For example 0x103 is offset 3, giving 0xFB03, hwPara3, and 0x201 is offset 1, giving 0xFB41,
    // fs2Para1.
    const TSymbolRows split{{u"EEA_FS1A_HW_ANF"_s, 0x100}, {u"EEA_FS1A_HW_CRC"_s, 0x10F},
                            {u"EEA_FS2A_ANF"_s, 0x200},    {u"EEA_FS2A_CRC"_s, 0x20F},
                            {u"EEA_FS2B_ANF"_s, 0x300},    {u"EEA_FS2B_CRC"_s, 0x30F},
                            {u"EEA_Z"_s, 0x400}};
    const TSymbolRows splitXram{{u"ram_FS1_HW_Anf"_s, 0xFB00}, {u"hwPara3"_s, 0xFB03}, {u"ram_FS2_Anf"_s, 0xFB40},
                                {u"fs2Para1"_s, 0xFB41}};
    QTest::newRow("split block FS1A by XRAM mirror") << split << TSymbolRows{} << splitXram << 0x103 << u"hwPara3"_s << -1;
    QTest::newRow("split block FS2A by XRAM mirror") << split << TSymbolRows{} << splitXram << 0x201 << u"fs2Para1"_s << -1;
    QTest::newRow("split block FS2B: its mirror start in any letter case")
        << split << TSymbolRows{} << splitXram << 0x300 << u"ram_FS2_Anf"_s << -1;
    QTest::newRow("split block outside the blocks: EEA name")
        << split << TSymbolRows{} << splitXram << 0x400 << u"EEA_Z"_s << -1;
  }
  void readName() {
    QFETCH(TSymbolRows, consts);
    QFETCH(TSymbolRows, ram);
    QFETCH(TSymbolRows, xram);
    QFETCH(int, address);
    QFETCH(QString, name);
    QFETCH(int, row);
    // Declared before the device, so the directory is removed only after the device has been
    // destroyed.
    QTemporaryDir dir;
    auto device = EpxFixtureDevice(dir, consts, ram, xram);
    QVERIFY(device && device->Found);
    const TEpxName n = EpxReadName(device.get(), address);
    QCOMPARE(n.Name, name);
    QCOMPARE(n.CrcRow, row);
  }

  void noSymbolFileNamesNothing() {
    QCOMPARE(EpxReadName(nullptr, 5).Name, QString());
    QCOMPARE(EpxWriteName(nullptr, 5), QString());
  }

  void loadCrcRows_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("rows");  // "row=value"
    // Unlike in Image(), line index and address are equal here, which lets a row such as fs[10] be
    // read either way.
    QStringList image{u"x.syc"_s};
    for (int i = 1; i < 40; ++i) image << EpxDataLine(i, i, QString());
    QStringList fs = image;
    fs[10] = EpxDataLine(10, 77, u"EEA_CONST_CRC"_s);
    QTest::newRow("FS row from line 10") << fs << QStringList{u"0=77"_s};
    QStringList late = image;
    late[30] = EpxDataLine(30, 66, u"EEA_CONST_CRC"_s);
    QTest::newRow("line 30 leaves FS") << late << QStringList{};
    QStringList several = image;
    several[3] = EpxDataLine(3, 11, u"ee_const_crc"_s);
    several[5] = EpxDataLine(5, 12, u"EEAEPKCRC"_s);
    several[35] = EpxDataLine(35, 13, u"EEA_PRUEF_CRC"_s);
    several[36] = EpxDataLine(36, 14, u"EEAEPICRC"_s);
    several[37] = EpxDataLine(37, 15, u"EEAEPIFCRC"_s);
    several[38] = EpxDataLine(38, 16, u"MAINPARACRC"_s);
    QTest::newRow("every row, any case")
        << several << QStringList{u"0=11"_s, u"1=12"_s, u"2=16"_s, u"3=13"_s, u"4=14"_s, u"5=15"_s};
    QStringList twice = image;
    twice[4] = EpxDataLine(4, 1, u"KES_DAT_CRC"_s);
    twice[8] = EpxDataLine(8, 2, u"EEAEPKCRC"_s);
    QTest::newRow("a later line overrides") << twice << QStringList{u"1=2"_s};
    QStringList zero = image;
    zero[0] = u"EEA_CONST_CRC.syc"_s;
    QTest::newRow("line 0 is the symbol line") << zero << QStringList{};
  }
  void loadCrcRows() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, rows);
    const QHash<int, QString> got = EpxLoadCrcRows(lines);
    QStringList flat;
    // A QHash has no fixed order, so the rows are collected by ascending number to make the
    // comparison stable.
    for (int r = 0; r < EpxCrcRowCount; ++r)
      if (got.contains(r)) flat << u"%1=%2"_s.arg(r).arg(got[r]);
    QCOMPARE(flat, rows);
  }

  void writePlan_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("range");
    QTest::addColumn<TPairs>("items");
    QTest::addColumn<QString>("error");
    const QStringList image = Image(10, {1, 2, 3, 4, 5});
    QTest::newRow("whole") << image << u"10;14"_s << TPairs{{10, 1}, {11, 2}, {12, 3}, {13, 4}, {14, 5}} << QString();
    QTest::newRow("middle") << image << u"11;12"_s << TPairs{{11, 2}, {12, 3}} << QString();
    QStringList bad = image;
    bad[3] = u" 12   abc  x"_s;
    QTest::newRow("not an integer") << bad << u"10;14"_s << TPairs{} << u"FMT : 2 : abc"_s;
    QStringList big = image;
    big[4] = u" 13   256  x"_s;
    QTest::newRow("above 255") << big << u"10;14"_s << TPairs{} << u"RANGE : 3 : 256"_s;
    QStringList deleted = image;
    deleted.removeAt(2);
    // Without address 11 the second data line shows 12 where 11 is due. The plan is refused
    // instead of writing the value of 12 to address 11.
    QTest::newRow("a deleted line shifts nothing") << deleted << u"10;13"_s << TPairs{} << u"FMT : 1 :  12"_s;
    QStringList inserted = image;
    inserted.insert(2, EpxDataLine(99, 9, QString()));
    QTest::newRow("an inserted line") << inserted << u"10;12"_s << TPairs{} << u"FMT : 1 :  99"_s;
    // The lines end at 14, so a range up to 20 is refused as a whole; the part that is shown is
    // not planned either.
    QTest::newRow("past the last line") << image << u"12;20"_s << TPairs{} << u" Value out of limits!"_s;
    QTest::newRow("start not shown") << image << u"40;40"_s << TPairs{} << u" Value out of limits!"_s;
  }
  void writePlan() {
    QFETCH(QStringList, lines);
    QFETCH(QString, range);
    QFETCH(TPairs, items);
    QFETCH(QString, error);
    const auto r = ParseEpxRange(range);
    // Stops the test for a row with an unusable range, since the optional is dereferenced next.
    QVERIFY(r);
    const TEpxWrites w = EpxWritePlan(lines, r->first, r->second, Texts);
    QCOMPARE(w.Error, error);
    QCOMPARE(w.Items, items);
  }

  void buildKpx() {
    const QStringList image = Image(500, {1, 2, 3});
    const TKpxBuild b = BuildKpx(image, u"5"_s, u"503"_s, u"1"_s, Texts);
    QCOMPARE(b.Error, QString());
    const int sum = EpxValuesChecksum({1, 2, 3});
    QCOMPARE(b.Lines, (QStringList{u"0001999.SYC"_s, u"StartAdr=  5"_s, u"EndAdr=503"_s, u"CRC=1"_s, image[1],
                                   image[2], image[3], u" xx   "_s + QString::number(sum).rightJustified(3, u' '),
                                   u"HINT"_s}));
    // The built text passes its own check once saved (the hint line goes).
    const TKpxPlan p = CheckKpx(EpxSaveLines(b.Lines, Texts), Texts);
    QVERIFY2(p.Ok(), qPrintable(p.Error));
    QCOMPARE(p.Start, 5);
    QCOMPARE(p.End, 503);
    QCOMPARE(p.Crc, 1);
    // The addresses come from the data lines, not from counting up from the window's start at 5.
    QCOMPARE(p.Items, (TPairs{{500, 1}, {501, 2}, {502, 3}}));
    QStringList bad = image;
    bad[2] = u"501   x  y"_s;
    // Values are checked before the window: 500 lies outside 0 to 0, yet the bad value is what
    // gets reported. The number counts data lines from 0, and the text is the full three-character
    // field.
    QCOMPARE(BuildKpx(bad, u"0"_s, u"0"_s, u"0"_s, Texts).Error, u"FMT : 1 : x  "_s);
    // What its own transfer would refuse is not built: the window must hold every data line's
    // address, the header lines must be numbers.
    const TKpxBuild defaults = BuildKpx(image, u"0"_s, u"0"_s, u"0"_s, Texts);
    QCOMPARE(defaults.Error, u"RANGE : 4 : 500"_s);
    QVERIFY(defaults.Lines.isEmpty());
    QCOMPARE(BuildKpx(image, u"5x"_s, u"503"_s, u"0"_s, Texts).Error, u"FMT : 1 : StartAdr= 5x"_s);
    QCOMPARE(BuildKpx(image, u"500"_s, u"503"_s, u"ja"_s, Texts).Error, u"FMT : 3 : CRC=ja"_s);
  }

  void checkKpx_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("fileCrc");
    const QStringList image = Image(500, {1, 2, 3});
    // The starting text has the symbol line at 0, the header at 1 to 3, the data at 4 to 6 and the
    // checksum line at 7. The rows below change one line each, and the number in the error is that
    // index.
    const QStringList good = EpxSaveLines(BuildKpx(image, u"500"_s, u"503"_s, u"1"_s, Texts).Lines, Texts);
    QTest::newRow("good") << good << QString() << false;
    QStringList sum = good;
    sum.last() = u" xx     0"_s;
    // A wrong checksum line sets its own flag and leaves the error text empty, so a caller has to
    // look at both.
    QTest::newRow("file checksum") << sum << QString() << true;
    QStringList address = good;
    address[5] = EpxDataLine(499, 2, QString());
    QTest::newRow("address below the window") << address << u"RANGE : 5 : 499"_s << false;
    // Built with the highest valid end and altered afterwards, because BuildKpx would refuse 16384
    // itself.
    QStringList outside = EpxSaveLines(BuildKpx(Image(16383, {1}), u"0"_s, u"16383"_s, u"0"_s, Texts).Lines, Texts);
    outside[2] = u"EndAdr=16384"_s;
    QTest::newRow("window past the image") << outside << u"RANGE : 2 : EndAdr=16384"_s << false;
    QStringList negative = good;
    negative[4] = u" -1     1  n0"_s;
    // -1 is a valid integer, so it fails as out of range and not as a format error.
    QTest::newRow("negative address") << negative << u"RANGE : 4 :  -1"_s << false;
    QStringList header = good;
    header[1] = u"Start=500"_s;
    QTest::newRow("wrong header") << header << u"FMT : 1 : Start=500"_s << false;
    QStringList crc = good;
    crc[3] = u"CRC=ja"_s;
    QTest::newRow("checksum wish not a number") << crc << u"FMT : 3 : CRC=ja"_s << false;
    QStringList value = good;
    value[6] = EpxDataLine(502, 300, QString());
    // The changed value no longer belongs to the stored checksum, but the faulty line is what is
    // reported and the checksum flag stays false.
    QTest::newRow("value above 255") << value << u"RANGE : 6 : 300"_s << false;
    // With no data or checksum line left, the error names the last line present, although CRC=1 is
    // well formed in itself.
    QTest::newRow("too short") << good.mid(0, 4) << u"FMT : 3 : CRC=1"_s << false;
  }
  void checkKpx() {
    QFETCH(QStringList, lines);
    QFETCH(QString, error);
    QFETCH(bool, fileCrc);
    const TKpxPlan p = CheckKpx(lines, Texts);
    QCOMPARE(p.Error, error);
    QCOMPARE(p.FileCrcError, fileCrc);
    // A refused text must leave no items behind, so a transfer cannot start with part of it.
    if (!p.Ok()) QVERIFY(p.Items.isEmpty());
  }

  // The column written is how many leading lines are kept. The status line is recognised by its
  // beginning, since a time follows the fixed text.
  void saveLines_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("written");
    const QStringList image = Image(0, {1, 2});
    QTest::newRow("after a read: status line left out") << (image + QStringList{u"Daten wurden übertragen! 00:00:01"_s}) << 3;
    QTest::newRow("a loaded file: every line") << image << 3;
    QTest::newRow("a built KPX: hint line left out") << (image + QStringList{u" xx   123"_s, u"HINT"_s}) << 4;
    QTest::newRow("a loaded KPX keeps its checksum line") << (image + QStringList{u" xx   123"_s}) << 4;
  }
  void saveLines() {
    QFETCH(QStringList, lines);
    QFETCH(int, written);
    QCOMPARE(EpxSaveLines(lines, Texts), lines.mid(0, written));
  }

  // A retry starts again at the failed item itself and runs to the last index, count - 1, both
  // ends inclusive. A failed index of -1 means the position is not known and repeats everything.
  void retryRange_data() {
    QTest::addColumn<int>("failed");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("index 5 of 10") << 5 << 10 << 5 << 9;
    QTest::newRow("the first") << 0 << 10 << 0 << 9;
    QTest::newRow("unknown: all") << -1 << 10 << 0 << 9;
    QTest::newRow("the last") << 9 << 10 << 9 << 9;
  }
  void retryRange() {
    QFETCH(int, failed);
    QFETCH(int, count);
    QFETCH(int, first);
    QFETCH(int, last);
    QCOMPARE(EpxRetryRange(failed, count), std::pair(first, last));
  }

  void tables() {
    const TEpxTables& t = EpxTables();
    QCOMPARE(t.RangeEnds.size(), 6);
    QCOMPARE(t.ReadRows.size(), EpxCrcRowCount);
    // More names than checksum rows, because several names can lead to the same row, as
    // KES_DAT_CRC and EEAEPKCRC do.
    QCOMPARE(t.LoadRows.size(), 8);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"t.txt"_s);
    // Writes the text to one reused file and expects the load to fail with a matching reason. A
    // QVERIFY in here returns from the lambda only, so the later calls still run after a failure.
    auto refuses = [&](const QByteArray& text, const QString& why) {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(text);
      f.close();
      QString error;
      QVERIFY(!LoadEpxTables(file, &error));
      QVERIFY2(error.contains(why), qPrintable(error));
    };
    // A repeated key is refused even with a different end, and the error carries the file name and
    // the line counted from 1.
    refuses("range 503 511\nrange 503 512\n", u"t.txt:2: range 503 given twice"_s);
    // Symbol names are compared without regard to case, so the second spelling counts as a repeat.
    refuses("read EEAEPKCRC 1\nread eeaepkcrc 2\n", u":2: read eeaepkcrc given twice"_s);
    refuses("load MAINPARACRC 2 -\nload mainparacrc 2 -\n", u":2: load mainparacrc given twice"_s);
    refuses("read EEAEPKCRC 6\n", u"row 0..5"_s);
    refuses("other 1 2\n", u"unknown kind"_s);
  }
};

// Runs the slots under a QCoreApplication, so no display is needed. The include after it supplies
// the moc code that Q_OBJECT requires for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TstEpxRules)
#include "tst_epxrules.moc"
