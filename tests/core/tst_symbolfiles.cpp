// Readers of the symbol and list files, fed with bytes: what each format
// yields, and how malformed files are refused or reported.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/symbolfiles.h"

namespace {

// Returns the fixture's bytes. A file that cannot be opened gives an empty array, the same as an
// empty file, so a missing fixture shows up as a failed comparison in the test that uses it.
QByteArray fixture(const QString& name) {
  QFile file(QFINDTESTDATA(QStringLiteral("fixtures/") + name));
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

struct Sym {
  QByteArray Name;
  quint16 Value;
};

// Appends the value low byte first, so 0x0312 becomes the bytes 12 03.
void word(QByteArray& out, quint16 v) {
  out += char(v & 0xFF);
  out += char(v >> 8);
}

// One .SYC section: start, count, four skipped bytes, records, trailer.
QByteArray section(const QList<Sym>& records, const QByteArray& trailer = "T") {
  // The length is passed explicitly because the start sequence holds a zero byte. Without the 4,
  // the array would end after the first two bytes.
  QByteArray out("\x01\x7A\x00\x05", 4);
  word(out, quint16(records.size()));
  out += QByteArray(4, '\0');
  for (const Sym& r : records) {
    out += "\x79\x05";
    // The name length takes a single byte, so a name must stay within 255 bytes. A record is two
    // marker bytes, this length, the name and a two-byte value: TVIST takes 2 + 1 + 5 + 2 = 10
    // bytes.
    out += char(r.Name.size());
    out += r.Name;
    word(out, r.Value);
  }
  // The trailer is a zero byte, a length byte and the text, so the default "T" adds three bytes.
  out += '\0';
  out += char(trailer.size());
  out += trailer;
  return out;
}

// "name=value" per symbol in list order.
QStringList dump(const TSymbsColl& list) {
  QStringList out;
  // Values are written in lower-case hex without padding, so 0x0068 gives "68". Order and
  // duplicates are kept, which lets a single comparison check names, values, sequence and count.
  for (const TSymbs& s : list) out << s.Name + QLatin1Char('=') + QString::number(s.Value, 16);
  return out;
}

// Bytes that give a read error from offset failAt on.
class TFailingDevice : public QIODevice {
 public:
  // With failAt inside the data, the bytes before it are delivered and the next read fails. With
  // failAt above the size, the data simply ends and no read error is raised.
  TFailingDevice(QByteArray bytes, qint64 failAt) : m_bytes(std::move(bytes)), m_failAt(failAt) {}
  bool isSequential() const override { return false; }
  qint64 size() const override { return m_bytes.size(); }
  bool seek(qint64 pos) override {
    // The device keeps its own read position, so a seek has to move both this one and the one in
    // QIODevice. If they drifted apart, readData would deliver bytes from the wrong place.
    m_at = pos;
    return QIODevice::seek(pos);
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    // Testing this before the length is worked out keeps failAt - m_at above zero below. The error
    // text set here is the reason that mapDeviceThatStops expects at the end of the reader's
    // message.
    if (m_at >= m_failAt) {
      setErrorString(QStringLiteral("Input/output error"));
      return -1;
    }
    // A read that would cross failAt is cut short rather than failed. With failAt 40, a request
    // for 64 bytes at position 0 yields 40 bytes, and the next request returns -1. At the end of
    // the data n is 0.
    const qint64 n = std::min({maxSize, m_failAt - m_at, qint64(m_bytes.size()) - m_at});
    memcpy(data, m_bytes.constData() + m_at, size_t(n));
    m_at += n;
    return n;
  }
  // QIODevice declares this pure virtual, so it has to exist for the class to be instantiated. Any
  // write reports failure.
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray m_bytes;
  qint64 m_failAt;
  qint64 m_at = 0;
};

QStringList errors(const TReadResult& r) { return r.Messages(TFileDiag::Error); }
QStringList warnings(const TReadResult& r) { return r.Messages(TFileDiag::Warning); }

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table first, and the
// slot of the same name without the ending then runs once per row. The tests build their own
// lists, so none depends on another having run.
class TestSymbolFiles : public QObject {
  Q_OBJECT

 private slots:
  void fileTypeBySuffix_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    // The enumerators travel as int, which the data table and QCOMPARE can store, compare and
    // print as it is.
    QTest::newRow("SYC") << "/a/0001521.SYC" << int(TSymbolFileType::Syc);
    QTest::newRow("syc") << "0001521.syc" << int(TSymbolFileType::Syc);
    QTest::newRow("SLW") << "x.Slw" << int(TSymbolFileType::Sym);
    QTest::newRow("SYM") << "x.SYM" << int(TSymbolFileType::Sym);
    QTest::newRow("M51") << "x.m51" << int(TSymbolFileType::M51);
    QTest::newRow("MAP") << "x.map" << int(TSymbolFileType::Map);
    // Only the last suffix counts: this name contains ".SYC" but ends in ".bak".
    QTest::newRow("contains only") << "x.SYC.bak" << int(TSymbolFileType::Unknown);
    // A suffix in the folder part must not decide the type, so a search for ".MAP" anywhere in the
    // path would fail this row.
    QTest::newRow("folder named .MAP") << "/a.MAP/x.txt" << int(TSymbolFileType::Unknown);
  }
  void fileTypeBySuffix() {
    QFETCH(QString, name);
    QFETCH(int, type);
    QCOMPARE(int(SymbolFileTypeOf(name)), type);
  }

  // One diagnostic is filled step by step, so each comparison shows what the newly set field
  // changes in the text. With neither line nor offset set, the text is just file and message.
  void diagnosticTexts() {
    TFileDiag d;
    d.File = QStringLiteral("f.MAP");
    d.Text = QStringLiteral("t");
    QCOMPARE(d.ToString(), QStringLiteral("f.MAP: t"));
    d.Line = 7;
    QCOMPARE(d.ToString(), QStringLiteral("f.MAP:7: t"));
    // Line is still 7 here. The expected text shows that an offset takes the place of the line
    // number instead of being added to it.
    d.Offset = 12;
    QCOMPARE(d.ToString(), QStringLiteral("f.MAP: byte 12: t"));
  }

  // ------------------------------------------------------------ .SYC

  void sycSectionsFillTheListsInOrder() {
    // The position of a section selects its list: first RAM, second bits, third SFR, fourth
    // constants, while the fifth and sixth both go to XRAM. The empty second section still uses up
    // its place; otherwise ACC would land in the bit list.
    const QByteArray bytes = section({{"TVIST", 0x68}, {"TVSOLL", 0x6E}}) + section({}) +
                             section({{"ACC", 0xE0}}) + section({{"EEA_A", 0x10}}) +
                             section({{"X1", 0x0312}}) + section({{"X2", 0x0340}});
    TSymbolLists lists;
    const TReadResult r = ReadSycFile(bytes, QStringLiteral("f.SYC"), lists);
    QVERIFY(r.Answer && !r.Refused);
    QVERIFY(r.Diags.isEmpty());
    QCOMPARE(dump(lists.RamList), QStringList({"TVIST=68", "TVSOLL=6e"}));
    QVERIFY(lists.BitList.IsEmpty());
    QCOMPARE(dump(lists.SfrList), QStringList({"ACC=e0"}));
    QCOMPARE(dump(lists.ConstList), QStringList({"EEA_A=10"}));
    QCOMPARE(dump(lists.XramList), QStringList({"X1=312", "X2=340"}));
  }

  // A record without its marker sends the reader back to the next section
  // start, which still fills the same list.
  void sycBrokenMarkerResynchronises() {
    QByteArray broken = section({{"A", 1}, {"B", 2}});
    // Changes the first marker byte of record B from 79 to 78. The record of A differs in its last
    // byte and is not matched. The literals are split before "B" because B is a hex digit and
    // would otherwise be read as part of the \x01 escape.
    broken.replace(QByteArray("\x79\x05\x01"
                              "B",
                              4),
                   QByteArray("\x78\x05\x01"
                              "B",
                              4));
    const QByteArray bytes = broken + section({{"C", 3}}) + section({{"BIT", 9}});
    TSymbolLists lists;
    const TReadResult r = ReadSycFile(bytes, QStringLiteral("f.SYC"), lists);
    QVERIFY(r.Answer && !r.Refused);
    // A was read before the damage and stays, while B is lost. The section with C does not count
    // as the second one; if it did, C would be in the bit list and BIT in the SFR list.
    QCOMPARE(dump(lists.RamList), QStringList({"A=1", "C=3"}));
    QCOMPARE(dump(lists.BitList), QStringList({"BIT=9"}));
  }

  void sycTruncated_data() {
    // Offsets in this array: count at 4, skipped bytes at 6, marker at 10, name length at 12, name
    // at 13, value at 18, trailer at 20 with its length at 21. The expected offset in each row is
    // where the item that cannot be completed begins.
    const QByteArray whole = section({{"TVIST", 0x68}});  // 4 start, 2 count, 4 skipped, 10 record, 3 trailer
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("offset");
    QTest::newRow("count") << whole.left(5) << 4;
    QTest::newRow("skipped bytes") << whole.left(8) << 6;
    // The count promises one record, which needs ten bytes, but only five follow the skipped ones.
    // The offset reported is that of the count, not of the record.
    QTest::newRow("count past the end") << whole.left(15) << 4;
    QByteArray longName = whole;
    longName[12] = char(40);  // the name length runs past the end
    QTest::newRow("name") << longName << 12;
    QByteArray twoRecords = section({{"TVIST", 0x68}, {"B", 1}});
    // The second record starts at 20 and its name "B" is at 23, so its value occupies 24 and 25.
    // Cutting at 25 bytes leaves half of the value.
    QTest::newRow("value") << twoRecords.left(25) << 24;
    // The length byte at 21 announces one byte of trailer text, and that byte is the one cut off.
    QTest::newRow("trailer") << whole.left(whole.size() - 1) << 21;
    QByteArray manyRecords = whole;
    // Both count bytes become FF, which makes 65535 records in a file of 23 bytes. The reader has
    // to refuse at the count.
    manyRecords[4] = char(0xFF);
    manyRecords[5] = char(0xFF);
    QTest::newRow("count larger than the file") << manyRecords << 4;
  }
  void sycTruncated() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, offset);
    TSymbolLists lists;
    // The old entry is there so that the empty list at the end proves that a refusal clears what
    // the caller passed in, not merely that nothing was added.
    lists.RamList.Add(QStringLiteral("OLD"), 1);
    const TReadResult r = ReadSycFile(bytes, QStringLiteral("f.SYC"), lists);
    QVERIFY(r.Refused);
    QVERIFY(!r.Answer);
    QCOMPARE(errors(r), QStringList({QStringLiteral("f.SYC: byte %1: record truncated").arg(offset)}));
    QVERIFY(lists.RamList.IsEmpty());
  }

  // Finding no section is a good answer for this format, unlike the .M51 and .MAP readers, which
  // report a missing table. The third input contains "z", which is the byte 7A of the section
  // start, but no 05 after it.
  void sycWithoutSections() {
    TSymbolLists lists;
    QVERIFY(ReadSycFile(QByteArray(), QStringLiteral("f"), lists).Answer);
    QVERIFY(ReadSycFile(QByteArray("no start byte here"), QStringLiteral("f"), lists).Answer);
    QVERIFY(ReadSycFile(QByteArray("z but no five"), QStringLiteral("f"), lists).Answer);
    QVERIFY(lists.RamList.IsEmpty());
  }

  // ------------------------------------------------------------ .SYM

  void symValues() {
    // Section names and keys ignore letter case, and the first of two equals wins: "tvist=1" and
    // the second RAMLIST section have no effect. 104 is decimal and gives 68 hex, $6E is already
    // hex, and the quotes around 16 are dropped. X=abc is not a number, but it stands in a section
    // that is not read, so the file is not refused.
    const QByteArray text =
        "; comment\r\n[ramlist]\r\nTVIST = 104\r\nTVSOLL=$6E\r\ntvist=1\r\n# also a comment\r\nno "
        "assignment\r\n"
        "[OTHER]\r\nX=abc\r\n[CONSTLIST]\r\nEEA_A=\"16\"\r\n[RAMLIST]\r\nIGNORED=5\r\n";
    TSymbolLists lists;
    const TReadResult r = ReadSymFile(text, QStringLiteral("f.SYM"), lists);
    QVERIFY(r.Answer && !r.Refused);
    QCOMPARE(dump(lists.RamList), QStringList({"TVIST=68", "TVSOLL=6e"}));  // first key and section count
    QCOMPARE(dump(lists.ConstList), QStringList({"EEA_A=10"}));
  }

  void symRefusals_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    // A=1 is valid and comes before the bad line. The test still expects an empty RAM list, so
    // values already read must be dropped as well.
    QTest::newRow("not a number") << QByteArray("[RAMLIST]\nA=1\nB=zwei\n")
                                  << "f.SYM:3: value \"zwei\" of B is not a 16-bit integer";
    QTest::newRow("empty") << QByteArray("[BITLIST]\nA=\n")
                           << "f.SYM:2: value \"\" of A is not a 16-bit integer";
    QTest::newRow("too large") << QByteArray("\n\n[XRAMLIST]\nA=70000\n")
                               << "f.SYM:4: value \"70000\" of A is not a 16-bit integer";
    // Values are unsigned: -1 is refused rather than wrapped round to FFFF.
    QTest::newRow("negative") << QByteArray("[SFRLIST]\nA=-1\n")
                              << "f.SYM:2: value \"-1\" of A is not a 16-bit integer";
    QTest::newRow("bad hex") << QByteArray("[CONSTLIST]\nA=$1G\n")
                             << "f.SYM:2: value \"$1G\" of A is not a 16-bit integer";
  }
  void symRefusals() {
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    TSymbolLists lists;
    // Seeded so that the check at the end shows that a refusal also clears entries present before
    // the call.
    lists.RamList.Add(QStringLiteral("BEFORE"), 1);
    const TReadResult r = ReadSymFile(text, QStringLiteral("f.SYM"), lists);
    QVERIFY(r.Refused);
    QCOMPARE(errors(r), QStringList({message}));
    QVERIFY(lists.RamList.IsEmpty());
  }

  // ------------------------------------------------------------ .M51

  void keilLayoutA() {
    TSymbolLists lists;
    const TReadResult r = ReadM51File(fixture("layout_a.m51"), QStringLiteral("a.M51"), lists);
    QVERIFY(r.Answer && !r.Refused);
    QCOMPARE(dump(lists.RamList),
             QStringList({"TVIST=40", "TVSOLL=42", "NG_IST=90", "A_NAME_LONGER_THAN_24_CH=46"}));
    QCOMPARE(dump(lists.SfrList), QStringList({"ACC=e0"}));
    QCOMPARE(dump(lists.BitList), QStringList({"BRENNER_EIN=0", "PUMPE=b"}));
    QCOMPARE(dump(lists.ConstList), QStringList({"EEA_VARIANTE=10", "FW_1FIRMW_H=3033", "ROM_TABELLE=200"}));
    QCOMPARE(dump(lists.XramList), QStringList({"STOERUNG=fb10"}));
    // QVERIFY leaves the test function when it fails, so the pointer is not dereferenced below if
    // the list was not created. A listing without CC codes leaves it null, as keilLayoutB checks.
    QVERIFY(lists.CcList);
    QCOMPARE(lists.CcList->Title, QStringLiteral("Liste der CC-Codes"));
    QCOMPARE(dump(*lists.CcList), QStringList({"CC_LEISTUNG=7", "CC_STATUS=3"}));
  }

  void keilLayoutB() {
    TSymbolLists lists;
    const TReadResult r = ReadM51File(fixture("layout_b.m51"), QStringLiteral("b.M51"), lists);
    QVERIFY(r.Answer && !r.Refused);
    QCOMPARE(dump(lists.BitList), QStringList({"FLAG1=d"}));
    QCOMPARE(dump(lists.SfrList), QStringList({"P1=90"}));
    QCOMPARE(dump(lists.RamList), QStringList({"F_CODE=30"}));
    QVERIFY(lists.ConstList.IsEmpty());  // TABLE has no "ROM" prefix
    QCOMPARE(dump(lists.XramList), QStringList({"BETRIEBSSTD=fb00"}));
    QVERIFY(!lists.CcList);
  }

  // The layout is taken from the first line with a class, colon and address
  // at column 2 or 4; colons elsewhere do not decide it.
  void keilLayoutDetection_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("ram");
    // The address begins at column 2 in this line and at column 4 in the next, counted from zero.
    // The row names below count the colon from one, so "colon at 3" is the line whose address
    // begins at column 3.
    const QByteArray a = "D:0040H         PUBLIC        TVIST\n";
    const QByteArray b = "  D:0040H         PUBLIC        TVIST\n";
    // The first line also has a class letter, colon and address, but the address starts at column
    // 5. It must neither fix the layout nor yield a symbol; the line after it does both.
    QTest::newRow("A after colon at 5") << "abcD:1234H text\n" + a << true << QStringList({"TVIST=40"});
    QTest::newRow("B") << b << true << QStringList({"TVIST=40"});
    QTest::newRow("colon at 3 only") << QByteArray(" D:0040H         PUBLIC        TVIST\n") << false
                                     << QStringList();
    // The line is well formed, yet without a RAM symbol the answer is false. The file is not
    // refused either, which the test checks separately.
    QTest::newRow("no RAM symbol") << QByteArray("X:FB00H         PUBLIC        X1\n") << false
                                   << QStringList();
  }
  void keilLayoutDetection() {
    QFETCH(QByteArray, text);
    QFETCH(bool, answer);
    QFETCH(QStringList, ram);
    TSymbolLists lists;
    const TReadResult r = ReadM51File(text, QStringLiteral("f.M51"), lists);
    QCOMPARE(r.Answer, answer);
    QVERIFY(!r.Refused);
    QCOMPARE(dump(lists.RamList), ram);
  }

  // Here the false answer comes with an error message that has no line number, since the complaint
  // concerns the whole file.
  void keilWithoutSymbolTable() {
    TSymbolLists lists;
    const TReadResult r = ReadM51File("LINK/LOCATE RUN COMPLETE\n", QStringLiteral("f.M51"), lists);
    QVERIFY(!r.Answer);
    QCOMPARE(errors(r), QStringList({"f.M51: no symbol table found"}));
  }

  void keilRefusals_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    // The first line is valid and fixes the layout, so the second is known to be a symbol line and
    // its bad address is an error, not just text to skip. G is not a hex digit.
    QTest::newRow("address") << QByteArray(
                                    "D:0040H         PUBLIC        A\nD:00G0H         PUBLIC        B\n")
                             << "f.M51:2: malformed address \"00G0\"";
    QTest::newRow("bit number") << QByteArray(
                                       "D:0040H         PUBLIC        A\nB:0021H.x       SYMBOL        B\n")
                                << "f.M51:2: malformed bit address";
  }
  void keilRefusals() {
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    TSymbolLists lists;
    const TReadResult r = ReadM51File(text, QStringLiteral("f.M51"), lists);
    QVERIFY(r.Refused);
    QCOMPARE(errors(r), QStringList({message}));
    // Symbol A from the good first line must be gone too, because a refused file leaves no partial
    // list.
    QVERIFY(lists.RamList.IsEmpty());
  }

  // ------------------------------------------------------------ .MAP

  void nec78k0Map() {
    TSymbolLists lists;
    const TReadResult r = ReadMapFile(fixture("nec78k0.map"), QStringLiteral("n.MAP"), lists);
    QVERIFY(r.Answer && !r.Refused);
    QCOMPARE(dump(lists.RamList), QStringList({"TVIST=40", "TVSOLL=42", "TABGAS=48"}));
    QCOMPARE(dump(lists.SfrList), QStringList({"_A_IF0H=e1", "_A_IF1H=e3", "P1=190"}));
    QCOMPARE(dump(lists.ConstList), QStringList({"NEC=4e", "EEA_VARIANTE=10", "FW_1FIRMW_H=3033",
                                                 "XRAM_PAGE_DEFAULT=fb", "var__KESSEL_st=3", "type__KESSEL=3",
                                                 "type__KESSEL__TEMP=0", "type__KESSEL__DRUCK=2"}));
    // The name ending in _un8 is followed by eight names _b0 to _b7. They all carry the address of
    // the byte, and the bit number appears only in the name.
    QStringList xram = {"STOERUNG=fb10", "FLAGS_un8=fb20"};
    for (int b = 0; b < 8; ++b) xram << QStringLiteral("FLAGS_un8_b%1=fb20").arg(b);
    xram << "WORT_un16=fb22";
    // All sixteen bits carry the address of the word, so bits 8 to 15 also show fb22 and not fb23.
    for (int b = 0; b < 16; ++b) xram << QStringLiteral("WORT_un16_b%1=fb22").arg(b);
    // The member addresses equal the variable's address plus the type constants checked above:
    // TEMP is fb50 + 0 = fb50 and DRUCK is fb50 + 2 = fb52.
    xram << "TEMP_UI=fb30"
         << "A_NAME_THAT_RUNS_PAST_THE_ADDRESS=fb32"
         << "KESSEL_st=fb50"
         << "KESSEL_st__TEMP=fb50"
         << "KESSEL_st__DRUCK=fb52";
    QCOMPARE(dump(lists.XramList), xram);
    // Entries without a hexadecimal address come in one report, each with its line.
    const QStringList report = warnings(r);
    // The size is checked first because a failure ends the test here, before report[0] and
    // report[1] could index past the end.
    QCOMPARE(report.size(), 2);
    QVERIFY(report[0].startsWith(QStringLiteral("n.MAP:22: ?? noHexVal - nSkip:-1 und noch1mal: line=")));
    QVERIFY(report[0].contains(QStringLiteral("BAD_ENTRY")));
    QVERIFY(report[1].startsWith(QStringLiteral("n.MAP:23: ")));
    QVERIFY(report[1].endsWith(QStringLiteral("res_cycl            FB40 !")));
  }

  void rl78MapPageFromStructureFile_data() {
    QTest::addColumn<bool>("withStructFile");
    QTest::addColumn<QStringList>("xram");
    QTest::addColumn<QStringList>("consts");
    // Page 250 is FA in hex, so HIST_BUF at FA10 lies on the XRAM page and goes to that list.
    QTest::newRow("page 250 from the structure file")
        << true << QStringList({"HIST_BUF=fa10"})
        << QStringList({"NEC=4e", "EEA_KUNDE=40", "ROM_TAB=9000", "SHORT=e4"});
    // Without a structure file the page is 251, or FB. FA10 is then off the page and HIST_BUF
    // appears among the constants instead, at its place in map order.
    QTest::newRow("default page 251")
        << false << QStringList()
        << QStringList({"NEC=4e", "HIST_BUF=fa10", "EEA_KUNDE=40", "ROM_TAB=9000", "SHORT=e4"});
  }
  void rl78MapPageFromStructureFile() {
    QFETCH(bool, withStructFile);
    QFETCH(QStringList, xram);
    QFETCH(QStringList, consts);
    TSymbolLists lists;
    // An empty array as the last argument stands for having no structure file, and the default
    // page then applies.
    const TReadResult r = ReadMapFile(fixture("rl78.map"), QStringLiteral("r.MAP"), lists,
                                      withStructFile ? fixture("fixture_z.str") : QByteArray());
    QVERIFY(r.Answer && !r.Refused);
    // An address off the XRAM page is no reason for a warning, so both rows expect no diagnostics
    // at all.
    QVERIFY(r.Diags.isEmpty());
    QCOMPARE(dump(lists.RamList), QStringList({"TVIST=40"}));
    QCOMPARE(dump(lists.SfrList), QStringList({"_A_IF0H=e1", "_A_IF1H=e3", "ACC=1e0"}));
    QCOMPARE(dump(lists.XramList), xram);
    QCOMPARE(dump(lists.ConstList), consts);
  }

  void mapHeaders_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("ram");
    // LOCAL and VALUE are accepted as a header just like ENTRY and ADDRESS. RAM addresses lose
    // their upper byte, so FE10 is listed as 10.
    QTest::newRow("LOCAL header") << QByteArray("  LOCAL   VALUE\n  RAMVAR  FE10\n") << true
                                  << QStringList({"RAMVAR=10"});
    // The header puts names at column 6, counted from zero. XRAMVAR starts at column 5 and ",NAME"
    // at column 4, while 1ST stands in the right column but begins with a digit. No entry is left,
    // so the answer is false.
    QTest::newRow("name must start in the column") << QByteArray(
                                                          "      ENTRY      ADDRESS\n     XRAMVAR     FE10\n "
                                                          "   ,NAME       FE11\n      1ST        FE12\n")
                                                   << false << QStringList();
    // A page value that is not hex does not stop the reading: the entry after the header is still
    // taken, with FE01 giving 1.
    QTest::newRow("XRAM page line with bad text")
        << QByteArray("xram_page_default = zz\nENTRY ADDRESS\nA  FE01\n") << true << QStringList({"A=1"});
  }
  void mapHeaders() {
    QFETCH(QByteArray, text);
    QFETCH(bool, answer);
    QFETCH(QStringList, ram);
    TSymbolLists lists;
    const TReadResult r = ReadMapFile(text, QStringLiteral("f.MAP"), lists);
    QCOMPARE(r.Answer, answer);
    QCOMPARE(dump(lists.RamList), ram);
  }

  // The line has a name and an address, but without a header before it there is no table to read
  // it from.
  void mapWithoutHeader() {
    TSymbolLists lists;
    const TReadResult r = ReadMapFile("  TVIST   FE40\n", QStringLiteral("f.MAP"), lists);
    QVERIFY(!r.Answer);
    QCOMPARE(errors(r), QStringList({"f.MAP: no symbol table header found"}));
  }

  // A map read from a device a piece at a time yields what its bytes yield
  // read at once, wherever the pieces end: inside a CR LF, between the two
  // lines of an entry, in a "res_cycl" line, before a last line without an end.
  void mapReadInPieces_data() {
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<QByteArray>("structure");
    QTest::addColumn<int>("chunk");
    // Puts the awkward cases close together: both kinds of line end, an entry whose address is on
    // the next line, a name with no address after it, a "res_cycl" line, an address that is not
    // hex, and a last line without an end.
    const QByteArray mixed =
        "xram_page_default 00FB\r\n"
        "      ENTRY      ADDRESS\r\n"
        "      TEMP_UI\r\n"
        "                 FB30\r\n"
        "      LONELY\n"
        "      res_cycl   FB40\r\n"
        "      NOHEX      FQ12\r\n"
        "      RAMVAR     FE10\r\n"
        "      LAST       FE12";
    // Pieces of one byte put a boundary at every position, including inside each CR LF. At the
    // other end, 1 << 20 is far larger than the short texts, which then arrive in one piece.
    for (int chunk : {1, 2, 3, 7, 64, 1 << 20}) {
      QTest::addRow("78K0 map, pieces of %d", chunk) << fixture("nec78k0.map") << QByteArray() << chunk;
      QTest::addRow("RL78 map with its structure file, pieces of %d", chunk)
          << fixture("rl78.map") << fixture("fixture_z.str") << chunk;
      QTest::addRow("entries over two lines, pieces of %d", chunk) << mixed << QByteArray() << chunk;
      QTest::addRow("no header, pieces of %d", chunk) << QByteArray("  TVIST   FE40\n") << QByteArray() << chunk;
    }
    QTest::newRow("empty") << QByteArray() << QByteArray() << 16;
  }
  void mapReadInPieces() {
    QFETCH(QByteArray, map);
    QFETCH(QByteArray, structure);
    QFETCH(int, chunk);
    TSymbolLists whole, pieces;
    // The expected result comes from the reader that takes all bytes at once, so this test proves
    // only that both ways agree. The values themselves are checked in nec78k0Map and
    // rl78MapPageFromStructureFile.
    const TReadResult expected = ReadMapFile(map, QStringLiteral("f.MAP"), whole, structure);
    // QBuffer works on the array it is pointed at, so map has to stay alive and unchanged while
    // the device is in use.
    QBuffer device(&map);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const TReadResult r = ReadMapFile(device, QStringLiteral("f.MAP"), pieces, structure, chunk);
    QCOMPARE(r.Answer, expected.Answer);
    QCOMPARE(r.Refused, expected.Refused);
    // Messages contain line numbers, so comparing their text also checks that lines are counted
    // correctly across the ends of pieces.
    for (auto level : {TFileDiag::Note, TFileDiag::Warning, TFileDiag::Error})
      QCOMPARE(r.Messages(level), expected.Messages(level));
    QCOMPARE(dump(pieces.RamList), dump(whole.RamList));
    QCOMPARE(dump(pieces.XramList), dump(whole.XramList));
    QCOMPARE(dump(pieces.SfrList), dump(whole.SfrList));
    QCOMPARE(dump(pieces.ConstList), dump(whole.ConstList));
  }

  // A map that cannot be read to its end is refused with the reason, never
  // taken in part.
  void mapDeviceThatStops_data() {
    QTest::addColumn<qint64>("failAt");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QString>("reason");
    const qint64 size = fixture("nec78k0.map").size();
    // The limit equals the size of the map and is therefore not exceeded, which leaves the read
    // error as the only reason to refuse.
    QTest::newRow("read error in the header") << qint64(40) << size << QStringLiteral("Input/output error");
    QTest::newRow("read error among the entries") << size - 100 << size << QStringLiteral("Input/output error");
    // With failAt one past the end the device raises no error. The limit is one byte below the
    // size, so the refusal must come from the limit.
    QTest::newRow("grown past the limit") << size + 1 << size - 1 << TooLargeText(size - 1);
  }
  void mapDeviceThatStops() {
    QFETCH(qint64, failAt);
    QFETCH(qint64, maxBytes);
    QFETCH(QString, reason);
    TFailingDevice device(fixture("nec78k0.map"), failAt);
    // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, so the reader's
    // requests reach readData directly and the failure comes at the chosen position.
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    TSymbolLists lists;
    const TReadResult r = ReadMapFile(device, QStringLiteral("f.MAP"), lists, QByteArray(), 64, maxBytes);
    QVERIFY(r.Refused);
    const QStringList messages = errors(r);
    QCOMPARE(messages.size(), 1);
    // Only the two ends of the message are fixed. What may stand between the file name and the
    // reason, such as a position, is left open.
    QVERIFY2(messages[0].startsWith(QStringLiteral("f.MAP:")) && messages[0].endsWith(QStringLiteral(": ") + reason),
             qPrintable(messages[0]));
  }

  // ------------------------------------------------------------ structure file

  void structureExpansion() {
    TSymbolLists lists;
    lists.XramList.Add(QStringLiteral("KESSEL_ST"), 0x0340);
    // The member names expected below begin with FLAGS_ST, so the part up to "::" is dropped from
    // the result, although the entry is still found by it.
    lists.XramList.Add(QStringLiteral("mod::FLAGS_ST"), 0x0350);
    lists.XramList.Add(QStringLiteral("BITS_un8_ST"), 0x0360);
    // This entry produces neither members nor a warning, in contrast to BAD_ST on the next line,
    // which is reported.
    lists.XramList.Add(QStringLiteral("LEER_ST"), 0x0370);
    lists.XramList.Add(QStringLiteral("BAD_ST"), 0x0380);
    lists.XramList.Add(QStringLiteral("BOOLX_ST"), 0x0390);
    lists.RamList.Add(QStringLiteral("TAB_ARR"), 0x20);
    lists.RamList.Add(QStringLiteral("WERTE_AU8"), 0x30);
    lists.ConstList.Add(QStringLiteral("EEA_VARIANTE"), 0x10);
    const TReadResult r = ReadStructFile(fixture("fixture_z.str"), QStringLiteral("f_z.str"), lists);
    QVERIFY(r.Answer && !r.Refused);

    // New names go behind the existing ones. The elements of TAB_ARR are two bytes apart and
    // numbered directly, 20 and 22; those of WERTE_AU8 are one byte apart and numbered after a
    // dot, 30 and 31.
    QCOMPARE(dump(lists.RamList), QStringList({"TAB_ARR=20", "WERTE_AU8=30", "TAB_ARR0=20", "TAB_ARR1=22",
                                               "WERTE_AU8.0=30", "WERTE_AU8.1=31"}));
    // Skips the six XRAM entries added at the top, leaving the names that the expansion appended.
    QStringList xram = dump(lists.XramList).mid(6);
    // Members follow each other from the base address 340: TEMP takes two bytes, so DRUCK is at
    // 342. The one-bit fields share byte 343, and the number after the dot is the bit within it.
    QStringList expected = {"KESSEL_ST.TEMP=340",     "KESSEL_ST.DRUCK=342",  "KESSEL_ST.FLAG_A.0=343",
                            "KESSEL_ST.FLAG_B.1=343", "KESSEL_ST.MODE.2=343", "KESSEL_ST.ZAEHLER=343"};
    // Nine one-bit flags: the ninth starts the next byte.
    for (int i = 0; i < 8; ++i) expected << QStringLiteral("FLAGS_ST.F%1.%1=350").arg(i);
    expected << "FLAGS_ST.F8.0=351";
    // A union overlays its members.
    expected << "BITS_un8_ST.B0=360"
             << "BITS_un8_ST.B1=360"
             << "BITS_un8_ST.W=360"
             << "BITS_un8_ST.V=360";
    // Member F could not be assigned and is reported below. It takes up no room, so G gets the
    // base address 390.
    expected << "BOOLX_ST.G=390";
    QCOMPARE(xram, expected);

    // EEA_VARIANTE keeps the value 10 it had before the call; the differing value in the structure
    // file only causes a warning. The page constant fa is 250, the page on which
    // rl78MapPageFromStructureFile relies with the same fixture.
    QCOMPARE(dump(lists.ConstList),
             QStringList({"EEA_VARIANTE=10", "XRAM_PAGE_DEFAULT=fa", "NEUE_KONST=7", "EEA_KUNDE=40"}));
    QCOMPARE(
        warnings(r),
        QStringList({"f_z.str:55: Unterschiedliche Werte für Konstante EEA_VARIANTE in Struct und Map-File",
                     "f_z.str:42: iRamList: BAD_ST:T_BAD fehlerhaft in Struct-file",
                     "f_z.str:45: Variable: BOOLX_ST.F konnte nicht zugewiesen werden"}));
  }

  void structureConstants_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("consts");
    QTest::addColumn<QStringList>("messages");
    // There are three keys but only A has a value, hence "3<>1". The section is then dropped as a
    // whole, so not even A is added, and the warning names the line of the section header.
    QTest::newRow("fewer values than keys")
        << QByteArray("[ROM-KONSTANTEN]\nA=1\nB\nC=\n") << false << QStringList({"OLD=1"})
        << QStringList({"f_z.str:1: ROM-KONSTANTEN fehlerhaft in Struct-file. 3<>1"});
    // A=1 is valid but is not added, since a later value in the section is bad. OLD survives the
    // refusal, whereas the .SYC and .SYM readers clear their lists.
    QTest::newRow("not an integer") << QByteArray("[ROM-KONSTANTEN]\nA=1\nB=x\n") << true
                                    << QStringList({"OLD=1"})
                                    << QStringList({"f_z.str:3: value \"x\" of B is not a 16-bit integer"});
    // A constant that is already present with the same value is neither added twice nor reported.
    QTest::newRow("same value again") << QByteArray("[ROM-KONSTANTEN]\nOLD=1\nA=$20\n") << false
                                      << QStringList({"OLD=1", "A=20"}) << QStringList();
  }
  void structureConstants() {
    QFETCH(QByteArray, text);
    QFETCH(bool, refused);
    QFETCH(QStringList, consts);
    QFETCH(QStringList, messages);
    TSymbolLists lists;
    lists.ConstList.Add(QStringLiteral("OLD"), 1);
    const TReadResult r = ReadStructFile(text, QStringLiteral("f_z.str"), lists);
    QCOMPARE(r.Refused, refused);
    QCOMPARE(dump(lists.ConstList), consts);
    QCOMPARE(refused ? errors(r) : warnings(r), messages);
  }

  // ------------------------------------------------------------ list files

  void processValueLine() {
    TListFileContents c;
    const TReadResult r = ReadListFile(fixture("fixture.pv"), QStringLiteral("f.PV"), TListKind::PV, c);
    QVERIFY(r.Answer);
    QVERIFY(warnings(r).isEmpty());
    // Checked before the elements are used, because a smaller list would make the indexing below
    // run past its end.
    QCOMPARE(int(c.ProcessVars.size()), 4);
    const TProcessVar& tvist = *c.ProcessVars[0];
    QCOMPARE(tvist.Title, QStringLiteral("Vorlauf"));
    QCOMPARE(tvist.Name, QStringLiteral("TVIST"));
    QCOMPARE(tvist.DataTyp, dtSInt);
    QCOMPARE(tvist.Factor, 0.1);
    QCOMPARE(tvist.Offset, 0.0);
    QCOMPARE(tvist.MinValue, -40.0);
    QCOMPARE(tvist.MaxValue, 200.0);
    QCOMPARE(tvist.Extra32, 1000);
    QCOMPARE(int(tvist.Extra8), 0);
    QCOMPARE(c.ProcessVars[1]->UnitText, QString());  // process values take no unit
    QVERIFY(c.ParamSets.empty());
    // A line longer than 257 characters is read to its end.
    QCOMPARE(c.ProcessVars[3]->Name, QStringLiteral("TABGAS"));
    QCOMPARE(c.ProcessVars[3]->Factor, 2.0);
  }

  void parameterFile() {
    TListFileContents c;
    const TReadResult r = ReadListFile(fixture("fixture.p"), QStringLiteral("f.P"), TListKind::P, c);
    QCOMPARE(int(c.ParamSets.size()), 2);
    const TParamSet& kessel = *c.ParamSets[0];
    QCOMPARE(kessel.Name, QStringLiteral("Kessel"));
    QCOMPARE(kessel.EeaStart, QStringLiteral("$0100"));
    QCOMPARE(kessel.Count(), 2);
    const TParamVar& tk = *kessel[0];
    QCOMPARE(tk.Title, QStringLiteral("Kesseltemperatur"));
    QCOMPARE(tk.UnitText, QStringLiteral("\u00b0C"));
    QCOMPARE(tk.Name, QStringLiteral("TK_SOLL"));
    QCOMPARE(tk.DataTyp, dtUInt);
    QCOMPARE(tk.Offset, -10.0);
    QCOMPARE(tk.Factor, 0.5);
    QCOMPARE(tk.MinValue, 20.0);
    QCOMPARE(tk.MaxValue, 90.0);
    QCOMPARE(tk.DefaultValue, 60.0);
    const TParamVar& zeit = *kessel[1];
    QCOMPARE(zeit.DefaultValue, 7.0);
    QCOMPARE(zeit.DataTyp, dtUChar);
    QCOMPARE(zeit.Factor, 1.0);
    QCOMPARE(zeit.MinValue, 0.0);
    QCOMPARE(zeit.MaxValue, 100.0);
    QCOMPARE(c.FormLines, QStringList({"h", "y"}));
    const TParamSet& brenner = *c.ParamSets[1];
    QCOMPARE(brenner.Count(), 1);  // the line with a malformed pair ends there
    // These three values follow from the warnings below: factor 0 was replaced by 1, and the
    // unreadable MIN and MAX leave 0 and 100. The variable itself is kept.
    QCOMPARE(brenner[0]->Factor, 1.0);
    QCOMPARE(brenner[0]->MinValue, 0.0);
    QCOMPARE(brenner[0]->MaxValue, 100.0);
    QCOMPARE(warnings(r),
             QStringList({"f.P:9: factor 0 replaced by 1", "f.P:9: value \"abc\" of MIN is not a number",
                          "f.P:9: value \"1,5\" of MAX is not a number"}));
  }

  void formLinesOnlyInP_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("formLines");
    QTest::addColumn<int>("params");
    // Each line gives two entries, the form text and the V value. "Form" replaces both B=own and
    // B=other, so it also holds for the following line, which has no FORMULAR of its own. No
    // parameters are created.
    QTest::newRow("P") << int(TListKind::P) << QStringList({"Form", "A", "Form", "B"}) << 0;
    // The same text read as PTX gives no form lines, and both lines become parameters of set S.
    QTest::newRow("PTX") << int(TListKind::PTX) << QStringList() << 2;
  }
  void formLinesOnlyInP() {
    QFETCH(int, kind);
    QFETCH(QStringList, formLines);
    QFETCH(int, params);
    TListFileContents c;
    ReadListFile("PARASET=S\nFORMULAR=Form;B=own;V=A\nB=other;V=B\n", QStringLiteral("f"), TListKind(kind),
                 c);
    QCOMPARE(c.FormLines, formLines);
    QCOMPARE(c.ParamSets[0]->Count(), params);
  }

  void listValuesThatAreNoNumbers_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("warning");
    QTest::newRow("plain") << QByteArray("V=X;O=1.5") << 1.5 << "";
    QTest::newRow("exponent") << QByteArray("V=X;O=-2e1") << -20.0 << "";
    // A comma is not taken as a decimal point. The value is not cut to 1 either: the offset stays
    // 0 and the text is reported.
    QTest::newRow("comma") << QByteArray("V=X;O=1,5") << 0.0 << "f.PV:1: value \"1,5\" of O is not a number";
    QTest::newRow("text") << QByteArray("V=X;O=ab") << 0.0 << "f.PV:1: value \"ab\" of O is not a number";
    // 1e999 is well written but too large for a double. It is reported like text instead of being
    // stored as infinity.
    QTest::newRow("infinite") << QByteArray("V=X;O=1e999") << 0.0
                              << "f.PV:1: value \"1e999\" of O is not a number";
  }
  void listValuesThatAreNoNumbers() {
    QFETCH(QByteArray, line);
    QFETCH(double, offset);
    QFETCH(QString, warning);
    TListFileContents c;
    const TReadResult r = ReadListFile(line, QStringLiteral("f.PV"), TListKind::PV, c);
    // A bad value costs only that value; the variable is still created.
    QCOMPARE(int(c.ProcessVars.size()), 1);
    QCOMPARE(c.ProcessVars[0]->Offset, offset);
    // An empty text in the table means that no warning is expected, so it becomes an empty list
    // and not a list with one empty string.
    QCOMPARE(warnings(r), warning.isEmpty() ? QStringList() : QStringList({warning}));
  }

  // ------------------------------------------------------------ files

  void locateIgnoresLetterCase() {
    QTemporaryDir dir;
    QTemporaryDir other;
    QFile file(QDir(dir.path()).filePath(QStringLiteral("0001521.syc")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Holds the spelling used on disk. The lookups ask for ".SYC" and ".Syc", so returning the
    // name as requested would fail the comparison.
    const QString expected = QDir(dir.path()).filePath(QStringLiteral("0001521.syc"));
    // The first folder is empty, so the search has to go on to the second one.
    QCOMPARE(LocateFileNoCase(QStringLiteral("0001521.SYC"), {other.path(), dir.path()}), expected);
    // A name with its own folder is found without a folder list, and letter case is ignored there
    // too.
    QCOMPARE(LocateFileNoCase(QDir(dir.path()).filePath(QStringLiteral("0001521.Syc")), {}), expected);
    QCOMPARE(LocateFileNoCase(QStringLiteral("missing.syc"), {dir.path()}), QString());
    // An empty name must not match the folder itself; it gives an empty result like a missing
    // file.
    QCOMPARE(LocateFileNoCase(QString(), {dir.path()}), QString());
  }
};

// Supplies main() with an application object and runs the slots. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSymbolFiles)
#include "tst_symbolfiles.moc"
