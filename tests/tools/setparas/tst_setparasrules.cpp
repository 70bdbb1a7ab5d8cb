// The load rules of the production parameter-set loader: the ident text, the
// fields an operator may enter, the member prefix, the archive lines put into
// the image (and the ones refused), the type test and its data tables.

#include <QTemporaryDir>
#include <QtTest>

#include "core/func.h"
#include "devices/eeprom/core/eepromimage.h"
#include "tests/support/scriptedprompts.h"
#include "tools/setparas/setparasrules.h"

namespace {

using TAnswers = QList<std::optional<int>>;

// A small device: constants block A=0x100..Ac=0x10F mirrored from RAM 0x40,
// service block V=0x200..Vc=0x20F mirrored (from V+1) from RAM 0x80, the
// variant byte T=0x305.
const TSetParasBlocks kBlocks{0x100, 0x10F, 0x200, 0x20F, 0x305, 0x40, 0x80};
// RAM addresses chosen around the block limits. C_LAST is 0x4E - 0x40 = 14 bytes into the
// constants, at 0x10E; C_CRC is one further, on the checksum at 0x10F; C_BELOW lies one before the
// block. S_LAST maps to 0x20E and S_CRC to 0x20F.
const QHash<QString, int> kRam{{"C_FIRST", 0x40}, {"C_FIFTH", 0x44}, {"C_LAST", 0x4E}, {"C_CRC", 0x4F},
                               {"S_FIRST", 0x80}, {"S_LAST", 0x8D}, {"S_CRC", 0x8E},  {"C_BELOW", 0x3F}};
// The expected bits agree with the low three bits of these numbers: 0x13 & 7 = 3 gives 0x08 and
// 0x29 & 7 = 1 gives 0x02. Both land in the first byte of their block.
const QHash<QString, int> kBits{{"K_OPT_3", 0x13}, {"S_OPT_1", 0x29}};

// The returned lookups keep a reference to the hash, not a copy. That works because kRam and kBits
// live as long as the program; a temporary hash passed here would dangle.
TSetParasSymbols Symbols() {
  auto lookup = [](const QHash<QString, int>& list) {
    return [&list](const QString& name) -> std::optional<int> {
      const auto it = list.constFind(name);
      // An unknown name gives nullopt rather than 0, so that it cannot be mistaken for a real
      // address.
      return it == list.cend() ? std::nullopt : std::optional<int>(*it);
    };
  };
  return {lookup(kRam), lookup(kBits)};
}

}  // namespace

class TstSetParasRules : public QObject {
  Q_OBJECT

 private slots:
  // The answers are character codes. Codes 48 to 57 become their digit, smaller ones are appended
  // as decimal numbers, larger ones are dropped and a missing answer adds "-1". So '7', 4, 47, '0'
  // gives "7" + "4" + "47" + "0" = "74470".
  void identText_data() {
    QTest::addColumn<TAnswers>("answers");
    QTest::addColumn<QString>("text");
    QTest::newRow("digits") << TAnswers{'7', '4', '6', '0', '1', '2', '3', '4', '5', '6'} << "7460123456";
    QTest::newRow("below 48 as number") << TAnswers{'7', 4, 47, '0'} << "74470";
    QTest::newRow("above 57 skipped") << TAnswers{'7', 58, 'A', 255, '1'} << "71";
    QTest::newRow("unanswered") << TAnswers{'7', std::nullopt, '1'} << "7-11";
    QTest::newRow("none") << TAnswers{} << "";
  }
  void identText() {
    QFETCH(TAnswers, answers);
    QFETCH(QString, text);
    QCOMPARE(SetParasIdentText(answers), text);
  }

  // Only letters, digits, _ and - pass. Ident and set number go into archive member names, so
  // separators, dots and drive colons have to be refused, and so does an empty field.
  void fields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("digits") << "7460123" << true;
    QTest::newRow("letters, _ and -") << "Ab_12-x" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("climbs") << "../7460123" << false;
    QTest::newRow("folder") << "sub/7460123" << false;
    QTest::newRow("backslash") << "sub\\7460" << false;
    QTest::newRow("absolute") << "/etc" << false;
    QTest::newRow("drive") << "C:x" << false;
    QTest::newRow("blank") << "74 60" << false;
    QTest::newRow("dot") << "7460.txt" << false;
  }
  void fields() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsSetParasFieldValid(text), valid);
  }

  // The prefix and the set number name the parameter-set member: "VTK_P" with 12 gives
  // VTK_P12.pms. "VTK465" also contains "VTK", so the longer word has to win wherever it stands in
  // the key.
  void prefix_data() {
    QTest::addColumn<QString>("typeKey");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("VTK") << "VTK460 B2" << "VTK_P";
    QTest::newRow("MRQ") << "MRQ798" << "MRQ_P";
    QTest::newRow("VTK465 wins") << "VTK465 PB" << "VTK465_P";
    QTest::newRow("VTK465 after VTK") << "VTK 460/VTK465" << "VTK465_P";
    QTest::newRow("both families: VTK") << "VTK460 MRQ" << "VTK_P";
    QTest::newRow("no family") << "ABC123" << "";
    QTest::newRow("letter case counts") << "vtk460" << "";
  }
  void prefix() {
    QFETCH(QString, typeKey);
    QFETCH(QString, prefix);
    QCOMPARE(SetParasMemberPrefix(typeKey), prefix);
  }

  // The refused line is counted from 1 in the whole member text, with section headers and blank
  // lines included.
  void apply_data() {
    QTest::addColumn<int>("member");  // TSetParasMember
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");  // address, value pairs that must differ from 0
    QTest::addColumn<int>("refusedLine");      // 0: taken whole
    const int epx = int(TSetParasMember::TypeDescription);
    const int pms = int(TSetParasMember::ParameterSet);
    // A constant goes to A plus its distance from the RAM mirror: C_FIFTH is 0x44 - 0x40 = 4, so
    // it lands at 0x104.
    QTest::newRow("constants through the mirror")
        << epx << "[EPX]\nC_FIRST=1\nC_FIFTH=200\nC_LAST=255\n" << QList<int>{0x100, 1, 0x104, 200, 0x10E, 255} << 0;
    // The variant name has no entry in the symbol lists and is matched regardless of letter case.
    QTest::newRow("variant byte") << epx << "[EPX]\neea_variante=7\n" << QList<int>{0x305, 7} << 0;
    QTest::newRow("option bit set") << epx << "[EPX]\nK_OPT_3=1\n" << QList<int>{0x100, 0x08} << 0;
    QTest::newRow("option 0 sets nothing") << epx << "[EPX]\nK_OPT_3=0\n" << QList<int>{} << 0;
    // Options are only ever added: the 5 sets bit 3, and the later 0 leaves it set.
    QTest::newRow("option 0 clears nothing")
        << epx << "[EPX]\nK_OPT_3=5\nK_OPT_3=0\n" << QList<int>{0x100, 0x08} << 0;
    // An option is only tested for being non-zero, so 300 is accepted here, while the same number
    // is refused for a byte value.
    QTest::newRow("option any integer") << epx << "[EPX]\nK_OPT_3=300\n" << QList<int>{0x100, 0x08} << 0;
    QTest::newRow("unknown name ignored") << epx << "[EPX]\nNOBODY=9\n" << QList<int>{} << 0;
    QTest::newRow("other sections ignored")
        << epx << "[HARDWARE]\nC_FIRST=9\n[EPX]\nC_LAST=3\n[X]\nC_FIFTH=4\n" << QList<int>{0x10E, 3} << 0;
    QTest::newRow("value 300 refused") << epx << "[EPX]\nC_FIRST=1\nC_FIFTH=300\n" << QList<int>{} << 3;
    QTest::newRow("negative refused") << epx << "[EPX]\nC_FIFTH=-1\n" << QList<int>{} << 2;
    // The checksum byte is not open to the archive: C_CRC maps to 0x10F, which is Ac.
    QTest::newRow("onto the checksum refused") << epx << "[EPX]\nC_CRC=1\n" << QList<int>{} << 2;
    QTest::newRow("below the block refused") << epx << "\n[EPX]\nC_BELOW=1\n" << QList<int>{} << 3;
    // Taken as a constant, S_FIRST would land at 0x100 + (0x80 - 0x40) = 0x140, beyond the block.
    QTest::newRow("service name in constants refused") << epx << "[EPX]\nS_FIRST=1\n" << QList<int>{} << 2;
    QTest::newRow("not an integer") << epx << "[EPX]\nC_FIRST=0x10\n" << QList<int>{} << 2;
    QTest::newRow("malformed line") << epx << "[EPX]\nC_FIRST\n" << QList<int>{} << 2;
    // The service mirror starts one byte into the block, because V itself holds the option bits:
    // S_FIRST goes to 0x200 + 1 + 0 = 0x201.
    QTest::newRow("service through its mirror")
        << pms << "[VTK_P12]\nS_FIRST=11\nS_LAST=12\n" << QList<int>{0x201, 11, 0x20E, 12} << 0;
    QTest::newRow("service option into V") << pms << "[VTK_P12]\nS_OPT_1=1\n" << QList<int>{0x200, 0x02} << 0;
    // A line without "=" is normally refused, as "malformed line" shows. This one passes, and the
    // line after it is still applied.
    QTest::newRow("electrode line taken as 0") << pms << "[VTK_P12]\n1ELEKTRODEN\nS_FIRST=3\n"
                                               << QList<int>{0x201, 3} << 0;
    QTest::newRow("no variant in a set") << pms << "[VTK_P12]\nEEA_VARIANTE=3\n" << QList<int>{} << 0;
    QTest::newRow("service checksum refused") << pms << "[VTK_P12]\nS_CRC=1\n" << QList<int>{} << 2;
    // C_FIRST lies 0x40 below the service mirror and would land at 0x1C1, before V.
    QTest::newRow("constants name in a set refused") << pms << "[VTK_P12]\nC_FIRST=1\n" << QList<int>{} << 2;
  }
  void apply() {
    QFETCH(int, member);
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    QFETCH(int, refusedLine);
    const bool constants = member == int(TSetParasMember::TypeDescription);
    const QList<TSetParasLine> lines =
        SetParasSectionLines(text, constants ? QStringLiteral("EPX") : QStringLiteral("VTK_P12"));
    TEepromImage image;
    const std::optional<int> refused =
        ApplySetParasLines(TSetParasMember(member), lines, Symbols(), kBlocks, image);
    // Line numbers start at 1, so 0 can stand for "nothing refused".
    QCOMPARE(refused.value_or(0), refusedLine);
    // After a refusal the image content is not checked; the rows promise nothing about what was
    // already put in.
    if (refused) return;
    QHash<int, int> want;
    for (int i = 0; i + 1 < expected.size(); i += 2) want[expected[i]] = expected[i + 1];
    // Every address is compared, so a byte written to a wrong place fails the row too. Unset bytes
    // count as 0.
    for (int address = 0; address < TEepromImage::Size; ++address)
      QVERIFY2(image.At(address).value_or(0) == want.value(address, 0), qPrintable(QString::number(address, 16)));
  }

  // The digits after the first four choose the table row: 74604651 has 465, which asks for a key
  // with 460 and for PB. An eighth digit of 2 on a 465 asks for KTV as well.
  void typeTest_data() {
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("typeKey");
    QTest::addColumn<bool>("pb");
    QTest::addColumn<bool>("ktv");
    QTest::addColumn<bool>("fits");
    QTest::newRow("460") << "74604601" << "VTK460" << false << false << true;
    QTest::newRow("460 other key") << "74604601" << "VTK480" << false << false << false;
    // The digits in the ident and in the key need not be equal: 461 is paired with 465.
    QTest::newRow("461 as 465") << "74604611" << "VTK465" << false << false << true;
    QTest::newRow("465 needs PB") << "74604651" << "VTK460" << false << false << false;
    QTest::newRow("465 with PB") << "74604651" << "VTK460" << true << false << true;
    QTest::newRow("465 KTV: all three") << "74604652" << "VTK460" << true << true << true;
    QTest::newRow("465 KTV without KTV") << "74604652" << "VTK460" << true << false << false;
    QTest::newRow("465 KTV without PB") << "74604652" << "VTK460" << false << true << false;
    QTest::newRow("465 KTV key 465") << "74604652" << "VTK465" << true << true << false;
    QTest::newRow("466") << "74604661" << "VTK465" << true << false << true;
    QTest::newRow("485") << "74604851" << "VTK480" << true << false << true;
    QTest::newRow("798") << "74607981" << "MRQ798" << false << false << true;
    QTest::newRow("778") << "74607781" << "MRQ778" << false << false << true;
    QTest::newRow("not listed") << "74604701" << "VTK470" << true << true << false;
    // Six characters leave only two digits after the first four, so no row can match, whatever the
    // boxes say.
    QTest::newRow("too short") << "746046" << "VTK460" << true << true << false;
  }
  void typeTest() {
    QFETCH(QString, ident);
    QFETCH(QString, typeKey);
    QFETCH(bool, pb);
    QFETCH(bool, ktv);
    QFETCH(bool, fits);
    QCOMPARE(SetParasTypeFits(ident, typeKey, pb, ktv), fits);
  }

  // The queued writes: the constants block, the service block, T, P; each with its image byte.
  void writeItems() {
    TEepromImage image;
    // Multiplying by 7 gives neighbouring addresses different values, so a value taken from the
    // wrong address is noticed: 0x305 holds 35 and 0x30A holds 70.
    for (int a = 0; a < 0x400; ++a) image.Set(a, quint8(a * 7));
    // P is passed separately, because the block layout has no field for it.
    const QList<TComposedItem> items = SetParasWriteItems(kBlocks, 0x30A, image);
    QList<int> order;
    for (const TComposedItem& item : items) {
      QCOMPARE(item.Cmd, 'W');
      QCOMPARE(int(item.Value), int(quint8(item.Addr * 7)));
      order << item.Addr;
    }
    QList<int> want;
    // Both ranges include their checksum byte, which makes 16 + 16 + 2 = 34 items. The order
    // matters as well: T and P come last.
    for (int a = 0x100; a <= 0x10F; ++a) want << a;
    for (int a = 0x200; a <= 0x20F; ++a) want << a;
    want << 0x305 << 0x30A;
    QCOMPARE(order, want);
  }

  // The two blocks are judged separately and each wrong one shows its own message, so two bad
  // checksums give two messages.
  void readBackVerdict_data() {
    QTest::addColumn<bool>("constantsSealed");
    QTest::addColumn<bool>("serviceSealed");
    QTest::addColumn<int>("crcErrors");
    QTest::newRow("both right") << true << true << 0;
    QTest::newRow("constants wrong") << false << true << 1;
    QTest::newRow("service wrong") << true << false << 1;
    QTest::newRow("both wrong") << false << false << 2;
  }
  void readBackVerdict() {
    QFETCH(bool, constantsSealed);
    QFETCH(bool, serviceSealed);
    QFETCH(int, crcErrors);
    TEepromImage image;
    for (int a = 0x100; a < 0x210; ++a) image.Set(a, quint8(a * 13 + 1));
    // Sums the bytes from first up to, but not including, crc and stores the result at crc. Adding
    // 1 gives a wrong checksum for any sum, even when 255 wraps to 0. The data must therefore be
    // filled in before sealing.
    auto seal = [&image](int first, int crc, bool right) {
      quint8 sum = quint8(BlockChecksum(image.Data(), TEepromImage::Size, first, crc, false));
      image.Set(crc, right ? sum : quint8(sum + 1));
    };
    seal(0x100, 0x10F, constantsSealed);
    seal(0x200, 0x20F, serviceSealed);
    ScriptedPrompts prompts;
    // The expected messages are queued before the call; AllAnswered() then fails if one of them
    // did not appear.
    for (int i = 0; i < crcErrors; ++i) prompts.ExpectMessage(QStringLiteral("CRC-Error!"));
    QCOMPARE(SetParasReadBackRight(kBlocks, image), crcErrors == 0);
    QVERIFY(prompts.AllAnswered());
  }

  // Pins the row counts of the shipped tables, so adding or removing a row means changing the
  // number here.
  void tablesLoad() {
    QCOMPARE(SetParasTypes().size(), 9);
    QCOMPARE(SetParasPrefixes().size(), 3);
  }

  void tablesRefuse_data() {
    QTest::addColumn<bool>("types");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("why");
    QTest::newRow("types twice") << true << QByteArray("460 460 -\n460 465 PB\n") << ":2: digits 460 given twice";
    QTest::newRow("types PB column") << true << QByteArray("460 460 yes\n") << ":1: ";
    QTest::newRow("types digits") << true << QByteArray("# c\n46 460 -\n") << ":2: \"46\" is not three digits";
    QTest::newRow("types empty") << true << QByteArray("# nothing\n") << ": no rows";
    QTest::newRow("prefix twice") << false << QByteArray("VTK VTK_P\nVTK X\n") << ":2: word \"VTK\" given twice";
    QTest::newRow("prefix columns") << false << QByteArray("VTK\n") << ":1: ";
  }
  void tablesRefuse() {
    QFETCH(bool, types);
    QFETCH(QByteArray, text);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("table.txt"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing flushes the text to disk before the loader opens the file by name.
    file.close();
    QString error;
    const bool loaded = types ? LoadSetParasTypes(fileName, &error).has_value()
                              : LoadSetParasPrefixes(fileName, &error).has_value();
    QVERIFY(!loaded);
    QVERIFY2(error.startsWith(fileName) && error.contains(why), qPrintable(error));
  }
};

// Runs on a QCoreApplication without a window system, so tests in this class must not create
// widgets.
QTEST_GUILESS_MAIN(TstSetParasRules)
#include "tst_setparasrules.moc"
