// The EEPROM editor's data tables: the program's files load whole (the
// suffix lists for each builder and width, the test-bench commands; nothing
// given twice), and the loaders refuse a line they cannot take with the file
// and line.
#include <QSet>
#include <algorithm>
#include <QTemporaryDir>
#include <QTest>

#include "tools/editor/editorform.h"
#include "tools/editor/editorframe.h"
#include "core/strtools.h"
#include "tools/editor/editortables.h"
#include "tools/editor/editorpvars.h"
#include "tools/editor/editorvariant.h"

using namespace Qt::StringLiterals;

namespace {

// The text as a file in dir; its path.
QString Written(const QTemporaryDir& dir, const QString& text) {
  // The name is fixed, so a second text written to the same directory replaces the first. Opened
  // without text mode, the file keeps a "\r\n" as given. It is closed when the function returns,
  // so a loader sees the whole text; an empty path reports that it could not be opened.
  const QString path = dir.filePath(u"table.txt"_s);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  file.write(text.toUtf8());
  return path;
}

}  // namespace

// Two kinds of test: the program's own tables, forms and lists are loaded from the resources and
// checked for content and agreement with each other, while layoutRefused and refused feed short
// handmade texts to the loaders and compare the error text. The expected counts and entries must
// be changed together with the data files.
class TstEditorTables : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once before all other slots, so the ":/tools/" paths can be opened directly
  // whichever test is run.
  void initTestCase() {
    EditorSuffixes();  // registers the program's data
  }

  // Loads the file afresh and compares it with the table EditorSuffixes() hands out, so the shared
  // table is known to hold the same lists.
  void programSuffixes() {
    QString error;
    const auto table = LoadEditorSuffixes(u":/tools/editorsuffixes.txt"_s, &error);
    QVERIFY2(table, qPrintable(error));
    for (TSuffixBuilder b : {TSuffixBuilder::FS, TSuffixBuilder::NFS, TSuffixBuilder::QuVell}) {
      for (TSuffixWidth w : {TSuffixWidth::TwoByte, TSuffixWidth::OneByte}) {
        QVERIFY(!table->Of(b, w).isEmpty());
        QCOMPARE(EditorSuffixes().Of(b, w), table->Of(b, w));
      }
      // A suffix of both widths would hide a wrong width.
      for (const QString& s : table->Of(b, TSuffixWidth::TwoByte))
        QVERIFY2(!table->Of(b, TSuffixWidth::OneByte).contains(s), qPrintable(s));
    }
  }

  // The count is checked on the fresh list and on the shared one; adding a command means changing
  // both, and the acknowledgement count in programTestAcks too.
  void programTestCommands() {
    QString error;
    const auto list = LoadEditorTestCommands(u":/tools/editortestcmds.txt"_s, &error);
    QVERIFY2(list, qPrintable(error));
    QCOMPARE(list->size(), 25);
    QCOMPARE(EditorTestCommands().size(), 25);
    QCOMPARE(list->first().Text, u"Kaltstart;01C7"_s);
    QCOMPARE(list->at(15).Text, u"zykl. Reset µCA;3069"_s);  // read as UTF-8
  }

  // The acknowledgement list: one entry per command in its order, the general
  // error after "Special Fkt 2*3"; every word by the placeholder rule (the
  // command word's complement, the general error FFFF); none twice.
  void programTestAcks() {
    QString error;
    const auto table = LoadEditorTestTable(u":/tools/editortestcmds.txt"_s, &error);
    QVERIFY2(table, qPrintable(error));
    QCOMPARE(table->Acks.size(), 26);
    QCOMPARE(EditorTestAcks(), table->Acks);
    // The general error has no command of its own. Entries before index 21 belong to the command
    // of the same index, later ones to the command one lower, so 25 commands make 26 entries.
    const int error21 = 21;
    QCOMPARE(table->Acks.at(error21), u"FFFF;Allgemeiner Fehler"_s);
    QCOMPARE(table->Commands.at(error21 - 1).Text.section(u';', 0, 0), u"Special Fkt 2*3"_s);
    QSet<QString> words;
    for (int i = 0; i < table->Acks.size(); ++i) {
      const QString word = table->Acks[i].section(u';', 0, 0);
      words << word;
      if (i == error21) continue;
      // Skips over the general error: entry 20 goes with command 20, entry 22 with command 21.
      const TTestCommand& c = table->Commands.at(i < error21 ? i : i - 1);
      // Kaltstart has the code 01C7, whose complement is FE38. The mask is needed because the
      // complement is taken in 32 bits; the 2 asks for two bytes, that is four digits.
      QCOMPARE(word, IntToHexBytes(~c.Code.toUInt(nullptr, 16) & 0xFFFFu, 2));
      // Some entries have a blank after the semicolon, as entry 22 below does, hence the trimming
      // before the names are compared.
      QCOMPARE(table->Acks[i].section(u';', 1).trimmed(), c.Text.section(u';', 0, 0));
    }
    // As many different words as entries means none occurs twice, so a word read back can choose
    // only one entry.
    QCOMPARE(words.size(), 26);
    QCOMPARE(table->Acks.at(22), u"C53C; Basis Calib CES Start"_s);
    // The checksum presets with their targets.
    QCOMPARE(table->CrcPresets.size(), 4);
    QCOMPARE(EditorCrcPresets().size(), 4);
    // The number before the semicolon stays part of the text shown and is also held as Value; the
    // target is a field of its own and does not appear in the text.
    QCOMPARE(table->CrcPresets[1].Text, u"197;NFS CRC-YJ928"_s);
    QCOMPARE(table->CrcPresets[1].Value, quint8(197));
    QCOMPARE(table->CrcPresets[1].Target, u"EEAEPKCRC"_s);
    QCOMPARE(table->CrcPresets[3].Target, u"EEAEPVCRC"_s);
  }

  // The word read back chooses its entry; a word no entry holds chooses none.
  void ackFound_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("index");
    // The complement of Kaltstart's 01C7, the first entry.
    QTest::newRow("Kaltstart") << u"FE38"_s << 0;
    QTest::newRow("general error") << u"FFFF"_s << 21;
    QTest::newRow("unknown") << u"1234"_s << -1;
    // An empty word must not match anything, in particular not the first entry.
    QTest::newRow("nothing read") << QString() << -1;
  }
  void ackFound() {
    QFETCH(QString, word);
    QFETCH(int, index);
    // Searches the program's own list, so the indexes expected above depend on the order of the
    // data file.
    QCOMPARE(TestAckIndex(EditorTestAcks(), word), index);
  }

  // The layout of the fixed controls: the ten pages in tab order, each name
  // once (pages, frames and controls together), every caption with its text,
  // and the pages the suffix lists serve among them.
  void programLayout() {
    TEditorForm editor;
    QString error;
    QVERIFY2(editor.Load(&error), qPrintable(error));
    const TEepromForm& form = editor.Form();
    QCOMPARE(form.Pages(), QStringList({u"TbShtFS"_s, u"TbShtNFS"_s, u"TbShtStat"_s, u"TbShtFunc"_s, u"TbShtPVars"_s,
                                        u"TbShtMR"_s, u"TbShtKLSID"_s, u"TbShtLogger"_s, u"TbShtMemory"_s,
                                        u"TbShtIon"_s}));
    QCOMPARE(int(form.Pages().size()), EditorPageCount);
    // Ties the constant for the start page to the page order: inserting a page before it without
    // changing EditorStartPage fails here.
    QCOMPARE(editor.Text(form.PageCaptionKey(form.Pages().at(EditorStartPage))), u"Funktionen"_s);
    // Starts with the page names; frames and then controls are added to the same set, so a control
    // named like a frame or page is caught as well.
    QSet<QString> names(form.Pages().begin(), form.Pages().end());
    for (const TFormFrame& f : form.Frames()) {
      QVERIFY2(!names.contains(f.Name), qPrintable(f.Name));
      names.insert(f.Name);
    }
    for (const TFormControl& c : form.Controls()) {
      QVERIFY2(!names.contains(c.Name), qPrintable(c.Name));
      names.insert(c.Name);
      // Edit fields alone may go without a caption text.
      QVERIFY2(c.Kind != TFormKind::Edit || !editor.Text(c.CaptionKey).isEmpty(), qPrintable(c.Name));
    }
    // Controls expected under exactly these names; renaming one in the layout has to be matched
    // here.
    for (const char* control : {"BtnFSRead", "BtnNFSRead", "BtnStatRead", "ChkBxRedundFS", "ChkBxRedundNFS",
                                "ChkBxRedundMR", "RGrpAdr", "RGrpLists", "LstBxVar", "RGrpSpeicher", "CbBxPruefbefehl"})
      QVERIFY2(form.Has(QString::fromLatin1(control)), control);
    // The control is known to exist from the loop above, so the pointer can be followed.
    QVERIFY(!form.Control(u"BtnFSRead"_s)->FileRow);
    // The builders the suffix lists serve fill pages of the layout.
    QVERIFY(form.Pages().contains(u"TbShtFS"_s) && form.Pages().contains(u"TbShtNFS"_s));
    QCOMPARE(form.Control(u"ChkBxRedundFS"_s)->Page, u"TbShtFS"_s);
    QCOMPARE(form.Control(u"ChkBxRedundNFS"_s)->Page, u"TbShtNFS"_s);
  }

  // Every control the reduced editor leaves out or renames is one of the
  // editor's; its own form lacks them (no control left in a dropped frame),
  // carries the new names with the old captions, and offers the seven
  // reduced type choices.
  void reducedLayout() {
    // Checks the variant from both sides: what it lists must be gone from or renamed in the
    // reduced form, and what it does not list must still be there. A new control in the full
    // layout is therefore expected in the reduced one unless the variant names it.
    const TEditorVariant& reduced = QuVellEditorVariant();
    TEditorForm editor, quvell;
    QString error;
    QVERIFY2(editor.Load(&error), qPrintable(error));
    QVERIFY2(quvell.Load(reduced, &error), qPrintable(error));
    // With an empty list the loop below would pass without checking anything. The full editor's
    // variant in turn must leave nothing out.
    QVERIFY(!reduced.LeftOut.empty() && EepromEditorVariant().LeftOut.empty());
    // An entry may name a control or a whole frame, so both lookups are tried in each form.
    for (const char* name : reduced.LeftOut) {
      const QString n = QString::fromLatin1(name);
      QVERIFY2(editor.Form().Has(n) || editor.Form().Frame(n), name);
      QVERIFY2(!quvell.Form().Has(n) && !quvell.Form().Frame(n), name);
    }
    // The old name must exist in the full form and be gone from the reduced one. Equal caption
    // keys show that only the name changed.
    for (const auto& [from, to] : reduced.Renamed) {
      const TFormControl* old = editor.Form().Control(QString::fromLatin1(from));
      const TFormControl* renamed = quvell.Form().Control(QString::fromLatin1(to));
      QVERIFY2(old && renamed && !quvell.Form().Has(QString::fromLatin1(from)), from);
      QCOMPARE(renamed->CaptionKey, old->CaptionKey);
    }
    QCOMPARE(quvell.Text(quvell.Form().Control(u"LblVarList"_s)->CaptionKey), u"P-Variablenliste:"_s);
    // Dropping a frame does not excuse controls that still refer to it; those must be left out
    // too. An empty frame name means the control has none.
    for (const TFormControl& c : quvell.Form().Controls())
      QVERIFY2(c.Frame.isEmpty() || quvell.Form().Frame(c.Frame), qPrintable(c.Name));
    // Nothing else is dropped.
    for (const TFormControl& c : editor.Form().Controls()) {
      const QByteArray name = c.Name.toLatin1();
      // Here name is a QByteArray, so == compares the characters; comparing two const char* would
      // compare addresses.
      const bool left = std::any_of(reduced.LeftOut.begin(), reduced.LeftOut.end(), [&](const char* n) { return name == n; });
      const bool renamed = std::any_of(reduced.Renamed.begin(), reduced.Renamed.end(),
                                       [&](const auto& r) { return name == r.first; });
      QVERIFY2(left || renamed || quvell.Form().Has(c.Name), name.constData());
    }
    // With true the list is the reduced one, and its order is checked along with its content.
    QCOMPARE(PVarTables().Captions(true),
             (QStringList{u"Bit"_s, u"UChar"_s, u"SChar"_s, u"SInt (H,L)"_s, u"UInt (H,L)"_s, u"U2Byte (L,H)"_s,
                          u"U3Byte (L,M,H)"_s}));
    // A type is looked up by its full caption, byte order included, while TypeName is the bare
    // name without it.
    QCOMPARE(PVarTables().Type(u"SInt (H,L)"_s)->TypeName, u"SInt"_s);
    QCOMPARE(PVarTables().Type(u"U3Byte (L,M,H)"_s)->TypeName, u"U3Byte"_s);
  }

  // The layouts come as text so that each row can break a single rule; the texts are the same
  // throughout, with P and BtnRead as their only keys.
  void layoutRefused_data() {
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QString>("texts");
    QTest::addColumn<QString>("error");  // its end
    const QString texts = u"P\tSeite\nBtnRead\t&Auslesen\n"_s;
    QTest::newRow("control twice") << QByteArray("page P P\ncontrol B button P caption=BtnRead\ncontrol B check P\n")
                                   << texts << u":3: control \"B\" twice"_s;
    QTest::newRow("caption without text") << QByteArray("page P P\ncontrol B button P caption=BtnWrite\n") << texts
                                          << u":0: no text for \"BtnWrite\""_s;
    // Pages need a text just as controls do, here under the page's own name.
    QTest::newRow("page without text") << QByteArray("page Q Q\n") << texts << u":0: no text for \"Q\""_s;
    QTest::newRow("unknown kind") << QByteArray("page P P\ncontrol B memo P\n") << texts
                                  << u":2: unknown kind \"memo\""_s;
  }
  void layoutRefused() {
    QFETCH(QByteArray, layout);
    QFETCH(QString, texts);
    QFETCH(QString, error);
    TEditorForm editor;
    // Loads the program's layout first, so that the refused load below has something it could
    // damage.
    QVERIFY(editor.Load());
    QString why;
    QVERIFY(!editor.Load(layout, texts, &why));
    // Only the end is compared, since what comes before the line number is not part of this test.
    QVERIFY2(why.endsWith(error), qPrintable(why));
    QCOMPARE(int(editor.Form().Pages().size()), EditorPageCount);  // what was loaded stays
  }

  void refused_data() {
    QTest::addColumn<bool>("commands");  // else the suffix table
    QTest::addColumn<QString>("text");
    // Starts with the line number, or with a blank when the fault concerns the file as a whole and
    // no line can be named.
    QTest::addColumn<QString>("error");  // after "<file>:"
    const QString whole = u"FS 2B UI\nFS 1B UC\nNFS 2B UI\nNFS 1B UC\n"_s;
    QTest::newRow("unknown builder") << false << u"MR 2B UI\n"_s + whole << u"1: unknown builder \"MR\""_s;
    QTest::newRow("unknown width") << false << whole + u"FS 3B UI\n"_s << u"5: unknown width \"3B\""_s;
    QTest::newRow("no suffix") << false << u"# c\nFS 2B\n"_s + whole
                               << u"2: builder, width and at least one suffix expected"_s;
    QTest::newRow("lower case") << false << u"FS 2B ui\n"_s
                                << u"1: suffix \"ui\" is not two upper-case letters or digits"_s;
    QTest::newRow("three letters") << false << u"FS 2B UIX\n"_s
                                   << u"1: suffix \"UIX\" is not two upper-case letters or digits"_s;
    // The repeated suffix need not follow the first directly; SI stands between the two.
    QTest::newRow("suffix twice") << false << u"FS 2B UI SI UI\n"_s << u"1: suffix UI given twice"_s;
    QTest::newRow("list twice") << false << whole + u"NFS 1B SC\n"_s << u"5: list NFS 1B given twice"_s;
    // All lists but one, so the message can only be about NFS 1B. No line is at fault, hence no
    // number.
    QTest::newRow("list missing") << false << u"FS 2B UI\nFS 1B UC\nNFS 2B UI\nQUVELL 2B UI\nQUVELL 1B UC\n"_s
                                  << u" no list NFS 1B"_s;
    QTest::newRow("command without code") << true << u"Kaltstart\n"_s << u"1: \"<name>;<code>\" expected"_s;
    QTest::newRow("command without name") << true << u";01C7\n"_s << u"1: \"<name>;<code>\" expected"_s;
    QTest::newRow("lower-case code") << true << u"A;01c7\n"_s
                                     << u"1: code \"01c7\" is not four upper-case hex digits"_s;
    // Its digits are upper-case, so it is the length of three that refuses it.
    QTest::newRow("short code") << true << u"A;1C7\n"_s << u"1: code \"1C7\" is not four upper-case hex digits"_s;
    QTest::newRow("name twice") << true << u"A;0001\r\nA;0002\r\n"_s << u"2: command \"A\" given twice"_s;
    // The names differ, so here the code alone makes the second line a duplicate.
    QTest::newRow("code twice") << true << u"A;0001\nB;0001\n"_s << u"2: code 0001 given twice"_s;
    // A file of comments loads no command and is refused instead of giving an empty list.
    QTest::newRow("no commands") << true << u"# none\n"_s << u" no commands"_s;
    QTest::newRow("acknowledgement word") << true << u"A;0001\nack\tfffe;A\n"_s
                                          << u"2: \"ack<TAB><word>;<name>\" with four upper-case hex digits expected"_s;
    // The value is kept as a quint8, as programTestAcks shows, so 255 is the largest one accepted.
    QTest::newRow("preset above 255") << true << u"A;0001\ncrc\t256;X\tEEA_CONST_CRC\n"_s
                                      << u"2: \"crc<TAB><value>;<caption><TAB><target>\" expected"_s;
    QTest::newRow("preset without target") << true << u"A;0001\ncrc\t5;X\n"_s
                                           << u"2: \"crc<TAB><value>;<caption><TAB><target>\" expected"_s;
    // The names A and B differ; the repeated word FFFE is what counts, as TestAckIndex finds an
    // entry by its word.
    QTest::newRow("acknowledgement twice") << true << u"A;0001\nack\tFFFE;A\nack\tFFFE;B\n"_s
                                           << u"3: acknowledgement \"FFFE;B\" given twice"_s;
  }
  // Each row gets its own temporary directory, which is removed when the row ends.
  void refused() {
    QFETCH(bool, commands);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = Written(dir, text);
    QVERIFY(!path.isEmpty());
    QString why;
    // The flag picks the loader; both report a refusal through an empty result and the text in
    // why.
    QVERIFY(commands ? !LoadEditorTestCommands(path, &why) : !LoadEditorSuffixes(path, &why));
    // The whole message is compared, path included, so a loader that names the wrong file or line
    // fails.
    QCOMPARE(why, path + u":"_s + error);
  }
};

// Creates only a QCoreApplication, so the tests run without a display; a test added here must not
// create widgets.
QTEST_GUILESS_MAIN(TstEditorTables)
#include "tst_editortables.moc"
