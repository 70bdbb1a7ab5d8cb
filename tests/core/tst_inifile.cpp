// INI files: values read as the old Windows ini class read them, edits that
// leave the rest of the file byte for byte as it was, both file encodings, and
// saves that fail without harming the old file.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "core/inifile.h"
#include "core/textcodec.h"
#include "tests/support/filebytes.h"
#include "tests/support/fulldisk.h"

using namespace Qt::StringLiterals;

namespace {
// A Tyn.Ini as the old program left it: Windows-1252, CR LF, comments, blank
// lines and spacing of its own.
const QByteArray kTynIni =
    "; Tyn.Ini\r\n"
    "[Statusbar]\r\n"
    "Logo=TL\r\n"
    "\r\n"
    "[Interface]\r\n"
    "Port = 2\r\n"
    "Baudrate=2400\r\n"
    "# set by the installer\r\n"
    "\r\n"
    "[ParaFile]\r\n"
    "Customer=M\xFCller \x80 \x81\r\n";

// The test rows carry these as int. Only DiskFull leaves the old file in place, so it is the one
// scenario whose bytes can be compared after the failed save.
enum Scenario { DiskFull, TargetBecameDirectory, FolderRemoved };
}  // namespace

// QTest calls the slot named X_data first and then runs X once for each row it added; slots
// without such a partner run once. Tests that need a file make their own QTemporaryDir, so no row
// sees what another wrote, and kTynIni is const and only copied from.
class TestIniFile : public QObject {
  Q_OBJECT
 private slots:
  // Two separate findings are expected beside the text: utf8 is true when the bytes hold valid
  // multi-byte sequences or start with a BOM and stay valid, while bom only tells whether the
  // three marker bytes were there. Bytes that break a UTF-8 rule turn the whole text into
  // Windows-1252, one character per byte.
  void decodesFileText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("bom");
    QTest::newRow("plain ascii is windows-1252")
        << QByteArray("[A]\r\nx=1") << u"[A]\r\nx=1"_s << false << false;
    QTest::newRow("windows-1252 umlaut") << QByteArray("M\xFCller") << u"Müller"_s << false << false;
    // These bytes tell Windows-1252 from Latin-1, where 80 to 9F are control characters: here 80
    // has to become the euro sign and 8A the letter Š.
    QTest::newRow("windows-1252 own table")
        << QByteArray("\x80\x84\x93\x9F\x8A") << u"€„“ŸŠ"_s << false << false;
    // Windows-1252 assigns no character to 81, 8D and 9D. They become the code points of the same
    // number, so that saving can turn them back into the same bytes.
    QTest::newRow("undefined bytes kept")
        << QByteArray("\x81\x8D\x9D") << u"\u0081\u008D\u009D"_s << false << false;
    QTest::newRow("utf-8 umlaut") << QByteArray("M\xC3\xBCller") << u"Müller"_s << true << false;
    QTest::newRow("utf-8 four bytes") << QByteArray("\xF0\x9F\x94\xA5!") << u"🔥!"_s << true << false;
    // The text after the marker is plain ASCII, which without a BOM counts as Windows-1252; here
    // the BOM alone makes it UTF-8.
    QTest::newRow("bom dropped") << QByteArray("\xEF\xBB\xBF[A]") << u"[A]"_s << true << true;
    // FC can't occur in UTF-8, so the BOM is dropped and reported, yet the rest is read as
    // Windows-1252.
    QTest::newRow("bom before windows-1252") << QByteArray("\xEF\xBB\xBF\xFC") << u"ü"_s << false << true;
    // C0 AF would be a two-byte form of the slash, 2F, which UTF-8 forbids because a shorter form
    // exists. Each byte is then read on its own.
    QTest::newRow("overlong is not utf-8") << QByteArray("\xC0\xAF") << u"À¯"_s << false << false;
    // ED A0 80 would give U+D800, half of a surrogate pair and no character by itself.
    QTest::newRow("surrogate is not utf-8") << QByteArray("\xED\xA0\x80") << u"í\u00A0€"_s << false << false;
    // E2 announces three bytes (E2 82 AC is the euro sign), but the text ends after two, so they
    // become â and a low quotation mark.
    QTest::newRow("cut-off sequence") << QByteArray("a\xE2\x82") << u"aâ‚"_s << false << false;
    // F4 90 80 80 works out to U+110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << u"ô\u0090€€"_s << false << false;
  }
  void decodesFileText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, utf8);
    QFETCH(bool, bom);
    // Both flags start as the opposite of what is expected, so a decoder that leaves one of them
    // unset fails the row.
    bool wasUtf8 = !utf8;
    bool hadBom = !bom;
    QCOMPARE(DecodeFileText(bytes, &wasUtf8, &hadBom), text);
    QCOMPARE(wasUtf8, utf8);
    QCOMPARE(hadBom, bom);
    // The flags are optional, and leaving them out must not change the text.
    QCOMPARE(DecodeFileText(bytes), text);
  }

  void encodesWindows1252_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break, \x80 and the 5 would be read as one number. Other literals in these tables are split
    // before d or e for the same reason.
    QTest::newRow("umlauts and euro") << u"Müßig €5"_s
                                      << QByteArray(
                                             "M\xFC\xDFig \x80"
                                             "5");
    QTest::newRow("undefined byte back") << u"\u0081"_s << QByteArray("\x81");
    // Byte 80 belongs to the euro sign, so U+0080 has no byte left and becomes a question mark,
    // whereas U+0081 goes back to the unassigned byte 81.
    QTest::newRow("control without byte") << u"\u0080"_s << QByteArray("?");
    // Only ó (F3) and d exist in Windows-1252; Ł and ź are each replaced by one question mark.
    QTest::newRow("polish letters") << u"Łódź"_s
                                    << QByteArray(
                                           "?\xF3"
                                           "d?");
    // The emoji takes two QChars in a QString but has to give one question mark, so the encoder
    // must treat a surrogate pair as one character.
    QTest::newRow("outside the basic plane") << u"🔥x"_s << QByteArray("?x");
  }
  void encodesWindows1252() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(EncodeWindows1252(text), bytes);
  }

  // Covers the table in both directions. Byte 80 follows 7F here, a continuation byte with no lead
  // byte before it, so the text can't pass as UTF-8; utf8 starts as true to show that the decoder
  // clears it.
  void everyWindows1252ByteRoundTrips() {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    bool utf8 = true;
    const QString text = DecodeFileText(all, &utf8);
    QVERIFY(!utf8);
    // One UTF-16 unit per byte: nothing is dropped, merged or widened into a pair.
    QCOMPARE(text.size(), 256);
    QCOMPARE(EncodeWindows1252(text), all);
  }

  // Most rows ask for the section or key in another letter case than the file has. Writing under
  // that other spelling must not change the spelling in the file either.
  void unchangedFileSavesByteIdentical_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("windows-1252 with comments") << kTynIni << "parafile"
                                                << "CUSTOMER" << u"Müller € \u0081"_s;
    QTest::newRow("utf-8 with bom") << QByteArray(
                                           "\xEF\xBB\xBF[A]\r\nName=Gr\xC3\xBC\xC3\x9F"
                                           "e\r\n")
                                    << "A"
                                    << "name" << u"Grüße"_s;
    QTest::newRow("utf-8 without bom") << QByteArray(
                                              "[A]\r\nName=\xC5\x81\xC3\xB3"
                                              "d\xC5\xBA\r\n")
                                       << "A"
                                       << "Name" << u"Łódź"_s;
    // Saving without a change must not add the missing line end; only an edit does that, as a row
    // of editChangesOnlyItsLines shows.
    QTest::newRow("no final line end") << QByteArray("[A]\r\nx=1") << "a"
                                       << "X"
                                       << "1";
    // The header still opens section A despite the note behind it, and the blanks around Key and v
    // are not part of either. The lines that are neither header nor key, and the key ahead of any
    // section, have to survive the save as they are.
    QTest::newRow("odd lines") << QByteArray(
                                      "orphan=1\r\n[A] ; note\r\n  Key  =  v  \r\nno equals sign\r\n"
                                      "[broken\r\n=no key\r\n\t\r\n")
                               << "A"
                               << "key"
                               << "v";
    // [a] is the same name as [A], so x reads as 1 from the first one. The second block stays in
    // the file untouched.
    QTest::newRow("duplicate section, first counts")
        << QByteArray("[A]\r\nx=1\r\n[B]\r\n[a]\r\nx=2\r\ny=3\r\n") << "A"
        << "x"
        << "1";
  }
  void unchangedFileSavesByteIdentical() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath("x.ini");
    QVERIFY(WriteBytes(path, bytes));
    TIniFile ini(path);
    QVERIFY(ini.Exists());
    // No row holds the text "default", so a failed lookup can't pass for a value that was found.
    QCOMPARE(ini.ReadString(section, key, "default"), value);
    ini.WriteString(section, key, value);  // the same value changes nothing
    QVERIFY2(ini.Save(), qPrintable(ini.ErrorString()));
    QCOMPARE(ReadBytes(path), bytes);
  }

  // The op column picks the call: write, delete or erase. Rows whose before and after are equal
  // expect the write to be refused.
  void editChangesOnlyItsLines_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    // The array is taken by value, so kTynIni itself stays as it is. replace() changes every
    // match, so the searched text must occur just once: "Port = 2" does.
    auto edited = [](QByteArray bytes, const QByteArray& from, const QByteArray& to) {
      return bytes.replace(from, to);
    };
    // Only the digit changes: the file keeps its own spelling of Port and the blanks around the
    // equals sign.
    QTest::newRow("value, other letter case") << kTynIni << "write"
                                              << "INTERFACE"
                                              << "port"
                                              << "3" << edited(kTynIni, "Port = 2", "Port = 3");
    QTest::newRow("umlaut into windows-1252")
        << kTynIni << "write"
        << "ParaFile"
        << "Customer" << u"Weiß"_s << edited(kTynIni, "M\xFCller \x80 \x81", "Wei\xDF");
    // The new line goes after the section's last line that isn't blank, here the comment, so the
    // blank line still parts it from [ParaFile].
    QTest::newRow("new key before trailing blanks")
        << kTynIni << "write"
        << "Interface"
        << "Echo"
        << "1" << edited(kTynIni, "installer\r\n\r\n", "installer\r\nEcho=1\r\n\r\n");
    QTest::newRow("new key in last section") << kTynIni << "write"
                                             << "parafile"
                                             << "Info1"
                                             << "x" << kTynIni + "Info1=x\r\n";
    QTest::newRow("new section at end") << kTynIni << "write"
                                        << "Web"
                                        << "Home"
                                        << "h" << kTynIni + "[Web]\r\nHome=h\r\n";
    QTest::newRow("delete key") << kTynIni << "delete"
                                << "interface"
                                << "BAUDRATE"
                                << "" << edited(kTynIni, "Baudrate=2400\r\n", "");
    // Everything from the header up to the next header goes, comment and trailing blank line
    // included. The blank line before [Interface] belongs to [Statusbar] and stays.
    QTest::newRow("erase section") << kTynIni << "erase"
                                   << "INTERFACE"
                                   << ""
                                   << ""
                                   << edited(kTynIni,
                                             "[Interface]\r\nPort = 2\r\nBaudrate=2400\r\n"
                                             "# set by the installer\r\n\r\n",
                                             "");
    // CR and LF each become one blank, hence two blanks after A and one before x. Written as they
    // are, they would start a new section and a new key on the next load.
    QTest::newRow("line break in value stays one line")
        << kTynIni << "write"
        << "Statusbar"
        << "Logo" << u"A\r\n[Evil]\nx=1"_s << edited(kTynIni, "Logo=TL", "Logo=A  [Evil] x=1");
    // The line a=b=1 would read back as key a with the value b=1, so the write is refused and the
    // file stays as it was.
    QTest::newRow("key with '=' refused") << kTynIni << "write"
                                          << "Statusbar"
                                          << "a=b"
                                          << "1" << kTynIni;
    // In the header [A]x] the first bracket would already end the name, leaving section A instead.
    QTest::newRow("section with ']' refused") << kTynIni << "write"
                                              << "A]x"
                                              << "k"
                                              << "1" << kTynIni;
    // Ł and ź have no Windows-1252 byte, so the whole file changes encoding, not just the new
    // line: FC becomes C3 BC, 80 becomes E2 82 AC and 81 becomes C2 81. No BOM is added.
    QTest::newRow("text beyond windows-1252 makes it utf-8")
        << kTynIni << "write"
        << "ParaFile"
        << "Info1" << u"Łódź"_s
        << edited(kTynIni, "M\xFCller \x80 \x81", "M\xC3\xBCller \xE2\x82\xAC \xC2\x81") +
               "Info1=\xC5\x81\xC3\xB3"
               "d\xC5\xBA\r\n";
    // Weiß would fit Windows-1252, but the encoding found on loading is kept, so ß is written as
    // C3 9F and not as DF.
    QTest::newRow("utf-8 file stays utf-8")
        << QByteArray(
               "[A]\r\nName=Gr\xC3\xBC\xC3\x9F"
               "e\r\n")
        << "write"
        << "a"
        << "NAME" << u"Weiß"_s << QByteArray("[A]\r\nName=Wei\xC3\x9F\r\n");
    QTest::newRow("bom kept") << QByteArray("\xEF\xBB\xBF[A]\r\nx=1\r\n") << "write"
                              << "A"
                              << "y" << u"ä"_s << QByteArray("\xEF\xBB\xBF[A]\r\nx=1\r\ny=\xC3\xA4\r\n");
    // An edit gives every line CR LF, also the lines it didn't touch.
    QTest::newRow("LF file written with CR LF") << QByteArray("[A]\nx=1\n") << "write"
                                                << "A"
                                                << "y"
                                                << "2" << QByteArray("[A]\r\nx=1\r\ny=2\r\n");
    // The old last line has to get its line end first, or the result would be x=1y=2.
    QTest::newRow("no final line end, key appended") << QByteArray("[A]\r\nx=1") << "write"
                                                     << "A"
                                                     << "y"
                                                     << "2" << QByteArray("[A]\r\nx=1\r\ny=2\r\n");
  }
  void editChangesOnlyItsLines() {
    QFETCH(QByteArray, before);
    QFETCH(QString, op);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath("x.ini");
    QVERIFY(WriteBytes(path, before));
    TIniFile ini(path);
    if (op == "write") {
      // This has to come before the call that warns. It also makes the test fail if no such
      // warning arrives, so a refusal can't go by silently.
      if (before == after) QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write"));
      ini.WriteString(section, key, value);
    } else if (op == "delete") {
      ini.DeleteKey(section, key);
      // Checked before Save: the edit must show in memory at once.
      QVERIFY(!ini.ValueExists(section, key));
    } else {
      // Whatever op is neither write nor delete lands here; the table uses only erase.
      ini.EraseSection(section);
      QVERIFY(!ini.SectionExists(section));
    }
    QVERIFY2(ini.Save(), qPrintable(ini.ErrorString()));
    QCOMPARE(ReadBytes(path), after);
    // What was written reads back the same after a fresh load.
    TIniFile again(path);
    // Compares the sections and pairs held in memory with those parsed from the saved bytes. This
    // catches a value that is changed on its way to the file but kept in its old form in memory,
    // such as one with line breaks.
    QCOMPARE(again.ReadSections(), ini.ReadSections());
    for (const QString& s : ini.ReadSections()) QCOMPARE(again.ReadSectionPairs(s), ini.ReadSectionPairs(s));
  }

  // One raw value is read in four ways. A result equal to the default (77, true or -1) stands for
  // text that the reader can't convert, so $1F gives 31 as integer but -1 as float.
  void readsValuesAsTheOldClass_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("integer");    // default 77
    QTest::addColumn<bool>("boolean");   // default true
    QTest::addColumn<double>("number");  // default -1
    QTest::newRow("blanks trimmed") << QByteArray(" \t 42 \t") << "42" << 42 << true << 42.0;
    QTest::newRow("zero") << QByteArray("0") << "0" << 0 << false << 0.0;
    QTest::newRow("signs") << QByteArray("-17") << "-17" << -17 << true << -17.0;
    QTest::newRow("plus") << QByteArray("+5") << "+5" << 5 << true << 5.0;
    QTest::newRow("dollar hex") << QByteArray("$1F") << "$1F" << 31 << true << -1.0;
    QTest::newRow("0x hex") << QByteArray("0x1f") << "0x1f" << 31 << true << -1.0;
    // The boolean follows the integer reading: 0 in either notation is false, other integers are
    // true, and text that is no integer gives the default.
    QTest::newRow("hex zero is false") << QByteArray("$0") << "$0" << 0 << false << -1.0;
    // Eight hex digits fill all 32 bits and are read as two's complement, which gives -1. The next
    // row needs a 33rd bit and falls back to the default.
    QTest::newRow("hex all ones") << QByteArray("$FFFFFFFF") << "$FFFFFFFF" << -1 << true << -1.0;
    QTest::newRow("negative hex") << QByteArray("-$10") << "-$10" << -16 << true << -1.0;
    QTest::newRow("hex too wide") << QByteArray("$100000000") << "$100000000" << 77 << true << -1.0;
    QTest::newRow("largest") << QByteArray("2147483647") << "2147483647" << 2147483647 << true
                             << 2147483647.0;
    // 2147483648 doesn't fit an int, so the literal is built as long long, negated and then
    // narrowed.
    QTest::newRow("smallest") << QByteArray("-2147483648") << "-2147483648" << int(-2147483648LL) << true
                              << -2147483648.0;
    QTest::newRow("overflow") << QByteArray("2147483648") << "2147483648" << 77 << true << 2147483648.0;
    QTest::newRow("trailing text") << QByteArray("12abc") << "12abc" << 77 << true << -1.0;
    QTest::newRow("inline comment is value") << QByteArray("5 ; five") << "5 ; five" << 77 << true << -1.0;
    // A key that is there with nothing after the equals sign reads as empty text. Only the
    // conversions to numbers and boolean fall back to the default.
    QTest::newRow("empty is not the default") << QByteArray("") << "" << 77 << true << -1.0;
    QTest::newRow("word true") << QByteArray("true") << "true" << 77 << true << -1.0;
    QTest::newRow("decimal point") << QByteArray("1.5") << "1.5" << 77 << true << 1.5;
    // Point and comma both serve as the decimal sign, but not together: 1.000,5 further down is no
    // number.
    QTest::newRow("decimal comma") << QByteArray("-1,25") << "-1,25" << 77 << true << -1.25;
    QTest::newRow("exponent") << QByteArray("2.5E3") << "2.5E3" << 77 << true << 2500.0;
    QTest::newRow("thousands separator") << QByteArray("1.000,5") << "1.000,5" << 77 << true << -1.0;
    // The blanks inside the quotes stay, so only what lies outside them is trimmed. A matching
    // pair of single quotes goes too, and before the conversion, so '7' reads as 7.
    QTest::newRow("double quotes removed") << QByteArray("\" a b \"") << " a b " << 77 << true << -1.0;
    QTest::newRow("quoted number") << QByteArray("'7'") << "7" << 7 << true << 7.0;
    QTest::newRow("unmatched quote kept") << QByteArray("\"a") << "\"a" << 77 << true << -1.0;
    QTest::newRow("second '=' is value") << QByteArray("a=b") << "a=b" << 77 << true << -1.0;
    // QString::trimmed() would take U+00A0 away as white space; the reader must not.
    QTest::newRow("no-break space kept")
        << QByteArray("\xA0x\xA0") << u"\u00A0x\u00A0"_s << 77 << true << -1.0;
  }
  void readsValuesAsTheOldClass() {
    QFETCH(QByteArray, raw);
    QFETCH(QString, text);
    QFETCH(int, integer);
    QFETCH(bool, boolean);
    QFETCH(double, number);
    QTemporaryDir dir;
    const QString path = dir.filePath("x.ini");
    QVERIFY(WriteBytes(path, "[S]\r\nK=" + raw + "\r\n"));
    const TIniFile ini(path);
    QCOMPARE(ini.ReadString("S", "K", "default"), text);
    QCOMPARE(ini.ReadInteger("S", "K", 77), integer);
    QCOMPARE(ini.ReadBool("S", "K", true), boolean);
    QCOMPARE(ini.ReadFloat("S", "K", -1.0), number);
    // The same text held in memory (a member read from an archive) reads alike; no file stands behind it.
    const TIniFile held = TIniFile::FromText(QString::fromLatin1("[S]\r\nK=" + raw + "\r\n"));
    // held was decoded as Latin-1, which gives the same text as the file's own decoding here: the
    // rows are ASCII except for A0, and that is U+00A0 in both tables.
    QCOMPARE(held.ReadString("S", "K", "default"), text);
    QCOMPARE(held.ReadInteger("S", "K", 77), integer);
    QCOMPARE(held.ReadBool("S", "K", true), boolean);
    QCOMPARE(held.ReadFloat("S", "K", -1.0), number);
    QVERIFY(!held.Exists());
  }

  void lookupsIgnoreLetterCase_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("as written") << "Interface"
                                << "Port"
                                << "2";
    QTest::newRow("upper and lower") << "INTERFACE"
                                     << "port"
                                     << "2";
    // Blanks around the names passed in are ignored as well, not only those in the file.
    QTest::newRow("blanks around names") << " interface "
                                         << " PORT"
                                         << "2";
    // Ignoring case has to work beyond ASCII: the file holds Ä as C4, and the lookup asks for ä.
    QTest::newRow("umlauts") << u"änderung"_s << u"SCHLÜSSEL"_s << u"Größe"_s;
  }
  void lookupsIgnoreLetterCase() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath("x.ini");
    QVERIFY(WriteBytes(path,
                       "[Interface]\r\nPort=2\r\n[\xC4NDERUNG]\r\nSchl\xFCssel=Gr\xF6\xDF"
                       "e\r\n"));
    TIniFile ini(path);
    QCOMPARE(ini.ReadString(section, key), value);
    QVERIFY(ini.SectionExists(section));
    QVERIFY(ini.ValueExists(section, key));
    // Both sections hold one key, so a count of 1 before and after the write shows that the
    // existing line was found and changed.
    QCOMPARE(ini.ReadSection(section).size(), 1);
    ini.WriteString(section, key, "new");
    QCOMPARE(ini.ReadSection(section).size(), 1);  // the existing key, not a second one
    QCOMPARE(ini.ReadString(section, key), QString("new"));
  }

  // Names come back in file order with the spelling of their first appearance. ALPHA=dup is
  // dropped as a repeat of Alpha, the comment and the line without an equals sign give no key, and
  // the keys of the second [rom-konstanten] are not merged into the first. Mid is listed although
  // its value is empty.
  void sectionListsKeepFileOrder() {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.ini");
    QVERIFY(
        WriteBytes(path,
                   "[ROM-KONSTANTEN]\r\nzeta=1\r\n; c\r\nAlpha = two words \r\nMid=\r\nnoise\r\nALPHA=dup\r\n"
                   "[Other]\r\nx=1\r\n[rom-konstanten]\r\nlate=9\r\n"));
    const TIniFile ini(path);
    QCOMPARE(ini.ReadSections(), (QStringList{"ROM-KONSTANTEN", "Other"}));
    QCOMPARE(ini.ReadSection("rom-konstanten"), (QStringList{"zeta", "Alpha", "Mid"}));
    const QList<QPair<QString, QString>> pairs{{"zeta", "1"}, {"Alpha", "two words"}, {"Mid", ""}};
    QCOMPARE(ini.ReadSectionPairs("Rom-Konstanten"), pairs);
  }

  void missingFileOrSectionReadsEmpty_data() {
    QTest::addColumn<QByteArray>("bytes");  // null: no file
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing file") << QByteArray() << false;
    // QByteArray("") is empty but not null, so isNull() in the test tells an empty file, which is
    // written, from no file at all.
    QTest::newRow("empty file") << QByteArray("") << true;
    QTest::newRow("missing section") << QByteArray("[Other]\r\nKey=1\r\n") << true;
    QTest::newRow("section without keys")
        << QByteArray("[S]\r\n; only a comment\r\n[Other]\r\nKey=1\r\n") << true;
  }
  void missingFileOrSectionReadsEmpty() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    const QString path = dir.filePath("x.ini");
    if (!bytes.isNull()) QVERIFY(WriteBytes(path, bytes));
    TIniFile ini(path);
    QCOMPARE(ini.Exists(), exists);
    // Reload returns whether there was a file to read. The checks below therefore run on the
    // second load.
    QCOMPARE(ini.Reload(), exists);
    QVERIFY(ini.ReadSection("S").isEmpty());
    QVERIFY(ini.ReadSectionPairs("S").isEmpty());
    QVERIFY(!ini.SectionExists("S"));
    QVERIFY(!ini.ValueExists("S", "Key"));
    QCOMPARE(ini.ReadString("S", "Key", "def"), QString("def"));
    QCOMPARE(ini.ReadInteger("S", "Key", -5), -5);
    QCOMPARE(ini.ReadBool("S", "Key", true), true);
    QCOMPARE(ini.ReadFloat("S", "Key", 2.5), 2.5);
    // Removing what isn't there must do no harm, with or without a file.
    ini.DeleteKey("S", "Key");
    ini.EraseSection("S");
    QCOMPARE(QFileInfo::exists(path), exists);  // reading never creates the file
  }

  // The line a key's value stands on, counted as the file counts its lines.
  void lineOfKey_data() {
    // Lines count from 1, with comments, blank lines and headers included: comment 1, [Statusbar]
    // 2, Logo 3, blank 4, [Interface] 5, Port 6. A key that isn't found gives 0.
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("line");
    QTest::newRow("after a comment and a blank line") << "Interface" << "Port" << 6;
    QTest::newRow("letter case ignored") << "interface" << "BAUDRATE" << 7;
    QTest::newRow("first section") << "Statusbar" << "Logo" << 3;
    QTest::newRow("missing key") << "Interface" << "Parity" << 0;
    QTest::newRow("missing section") << "Nothing" << "Port" << 0;
  }
  void lineOfKey() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QTemporaryDir dir;
    const QString path = dir.filePath("x.ini");
    QVERIFY(WriteBytes(path, "; Tyn.Ini\r\n[Statusbar]\r\nLogo=TL\r\n\r\n[Interface]\r\nPort = 2\r\nBaudrate=2400\r\n"));
    TIniFile ini(path);
    // QTEST fetches the expected value from the line column itself, so it needs no QFETCH.
    QTEST(ini.LineOf(section, key), "line");
  }

  // Sections and keys are written in the order of their first write. All the text fits
  // Windows-1252, so ü is saved as the single byte FC; booleans become 1 and 0.
  void newFileIsWindows1252() {
    QTemporaryDir dir;
    const QString path = dir.filePath("new.ini");
    TIniFile ini(path);
    QVERIFY(!ini.Exists());
    ini.WriteString("ParaFile", "Customer", u"Müller"_s);
    ini.WriteInteger("Interface", "Port", -3);
    ini.WriteBool("Interface", "USB", true);
    ini.WriteBool("Interface", "DTR", false);
    ini.WriteFloat("Interface", "Factor", 0.25);
    QVERIFY(!QFileInfo::exists(path));  // nothing is written before Save
    QVERIFY2(ini.Save(), qPrintable(ini.ErrorString()));
    QVERIFY(ini.Exists());
    QCOMPARE(ReadBytes(path), QByteArray("[ParaFile]\r\nCustomer=M\xFCller\r\n"
                                         "[Interface]\r\nPort=-3\r\nUSB=1\r\nDTR=0\r\nFactor=0.25\r\n"));
    const TIniFile again(path);
    QCOMPARE(again.ReadString("parafile", "customer"), u"Müller"_s);
    QCOMPARE(again.ReadInteger("Interface", "Port"), -3);
    QCOMPARE(again.ReadBool("Interface", "USB"), true);
    // The default is true here, so false can only come from the stored 0.
    QCOMPARE(again.ReadBool("Interface", "DTR", true), false);
    QCOMPARE(again.ReadFloat("Interface", "Factor"), 0.25);
  }

  // Where file names are case-sensitive, opening Tyn.Ini directly would miss tyn.ini. The object
  // has to take over the name found on disk, or Save would put a second file beside the first.
  void fileNameInOtherLetterCaseIsTheSameFile() {
    QTemporaryDir dir;
    QVERIFY(WriteBytes(dir.filePath("tyn.ini"), "[Language]\r\nLang=1\r\n"));
    TIniFile ini(dir.filePath("Tyn.Ini"));
    QVERIFY(ini.Exists());
    QCOMPARE(QFileInfo(ini.FileName()).fileName(), QString("tyn.ini"));
    QCOMPARE(ini.ReadInteger("Language", "Lang"), 1);
    ini.WriteInteger("Language", "Lang", 2);
    QVERIFY(ini.Save());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"tyn.ini"});
    QCOMPARE(ReadBytes(dir.filePath("tyn.ini")), QByteArray("[Language]\r\nLang=2\r\n"));
  }

  // About 249,000 bytes of short keys plus one value of 100,000 characters. The 5000 numbered keys
  // and Long make 5001, and index 4999 is Key4999 because numbering starts at 0.
  void largeFileHasNoSizeLimit() {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.ini");
    const QByteArray longValue(100000, 'v');
    QByteArray bytes = "[Big]\r\n";
    for (int i = 0; i < 5000; ++i)
      bytes += "Key" + QByteArray::number(i) + "=" + QByteArray(40, 'a') + "\r\n";
    bytes += "Long=" + longValue + "\r\n";
    QVERIFY(WriteBytes(path, bytes));
    TIniFile ini(path);
    QCOMPARE(ini.ReadSection("big").size(), 5001);
    QCOMPARE(ini.ReadSection("big").at(4999), QString("Key4999"));
    QCOMPARE(ini.ReadString("big", "long"), QString::fromLatin1(longValue));
    QCOMPARE(ini.ReadSectionPairs("big").last().second.size(), longValue.size());
    QVERIFY(ini.Save());
    QCOMPARE(ReadBytes(path), bytes);
  }

  void failedSaveKeepsOldFile_data() {
    QTest::addColumn<int>("scenario");
    QTest::newRow("disk full while writing") << int(DiskFull);
    QTest::newRow("target is now a non-empty folder") << int(TargetBecameDirectory);
    QTest::newRow("folder removed") << int(FolderRemoved);
  }
  void failedSaveKeepsOldFile() {
    QFETCH(int, scenario);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    const QString folder = dir.filePath("sub");
    const QString path = folder + "/x.ini";
    QVERIFY(WriteBytes(path, kTynIni));
    TIniFile ini(path);
    ini.WriteString("Interface", "Port", "9");
    // 64 KiB of text takes the new content well past the 16 KiB limit set below, while the old
    // file is far smaller than that.
    ini.WriteString("ParaFile", "Info1", QString(64 * 1024, u'x'));

    // Starts as true, so the test fails if no scenario runs Save.
    bool saved = true;
    switch (scenario) {
      // The braces end the life of limit before the second Save further down, which has to
      // succeed.
      case DiskFull: {
        // A file size limit makes every write past it fail, as a full disk
        // does, even for root.
        const FileSizeLimit limit(16 * 1024);
        // Without a working limit the save would go through and the scenario would test nothing.
        QVERIFY(limit.IsSet());
        saved = ini.Save();
        break;
      }
      case TargetBecameDirectory:
        QVERIFY(QFile::remove(path));
        // The folder inside makes x.ini a non-empty directory, which a rename can't replace with a
        // file. It must still be there after the save.
        QVERIFY(QDir(folder).mkpath("x.ini/inside"));
        saved = ini.Save();
        QVERIFY(QFileInfo(path + "/inside").isDir());
        break;
      case FolderRemoved:
        QVERIFY(QDir(folder).removeRecursively());
        saved = ini.Save();
        // The save must not bring back the folder that was removed.
        QVERIFY(!QFileInfo::exists(folder));
        break;
    }
    QVERIFY(!saved);
    QVERIFY(!ini.ErrorString().isEmpty());
    if (scenario == DiskFull) {
      QCOMPARE(ReadBytes(path), kTynIni);
      // Hidden files are listed too, so a temporary file whose name starts with a dot would show
      // up.
      QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"x.ini"});  // no leftovers
      // The edits are still there and go out once the disk has room again.
      QVERIFY2(ini.Save(), qPrintable(ini.ErrorString()));
      // A new object reads the value from disk, not from the edits that ini holds in memory.
      QCOMPARE(TIniFile(path).ReadInteger("Interface", "Port"), 9);
    }
  }
};

// The moc include after this is needed because the Q_OBJECT class is declared in a .cpp file and
// not in a header.
QTEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
