// The EEPROM editor's data tables: the program's files load whole (the
// suffix lists for each builder and width, the test-bench commands; nothing
// given twice), and the loaders refuse a line they cannot take with the file
// and line.
#include <QTemporaryDir>
#include <QTest>

#include "tools/editor/editortables.h"

using namespace Qt::StringLiterals;

namespace {

// The text as a file in dir; its path.
QString Written(const QTemporaryDir& dir, const QString& text) {
  const QString path = dir.filePath(u"table.txt"_s);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  file.write(text.toUtf8());
  return path;
}

}  // namespace

class TstEditorTables : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    EditorSuffixes();  // registers the program's data
  }

  void programSuffixes() {
    QString error;
    const auto table = LoadEditorSuffixes(u":/tools/editorsuffixes.txt"_s, &error);
    QVERIFY2(table, qPrintable(error));
    for (TSuffixBuilder b : {TSuffixBuilder::FS, TSuffixBuilder::NFS}) {
      for (TSuffixWidth w : {TSuffixWidth::TwoByte, TSuffixWidth::OneByte}) {
        QVERIFY(!table->Of(b, w).isEmpty());
        QCOMPARE(EditorSuffixes().Of(b, w), table->Of(b, w));
      }
      // A suffix of both widths would hide a wrong width.
      for (const QString& s : table->Of(b, TSuffixWidth::TwoByte))
        QVERIFY2(!table->Of(b, TSuffixWidth::OneByte).contains(s), qPrintable(s));
    }
  }

  void programTestCommands() {
    QString error;
    const auto list = LoadEditorTestCommands(u":/tools/editortestcmds.txt"_s, &error);
    QVERIFY2(list, qPrintable(error));
    QCOMPARE(list->size(), 25);
    QCOMPARE(EditorTestCommands().size(), 25);
    QCOMPARE(list->first().Text, u"Kaltstart;01C7"_s);
    QCOMPARE(list->at(15).Text, u"zykl. Reset µCA;3069"_s);  // read as UTF-8
  }

  void refused_data() {
    QTest::addColumn<bool>("commands");  // else the suffix table
    QTest::addColumn<QString>("text");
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
    QTest::newRow("suffix twice") << false << u"FS 2B UI SI UI\n"_s << u"1: suffix UI given twice"_s;
    QTest::newRow("list twice") << false << whole + u"NFS 1B SC\n"_s << u"5: list NFS 1B given twice"_s;
    QTest::newRow("list missing") << false << u"FS 2B UI\nFS 1B UC\nNFS 2B UI\n"_s << u" no list NFS 1B"_s;
    QTest::newRow("command without code") << true << u"Kaltstart\n"_s << u"1: \"<name>;<code>\" expected"_s;
    QTest::newRow("command without name") << true << u";01C7\n"_s << u"1: \"<name>;<code>\" expected"_s;
    QTest::newRow("lower-case code") << true << u"A;01c7\n"_s
                                     << u"1: code \"01c7\" is not four upper-case hex digits"_s;
    QTest::newRow("short code") << true << u"A;1C7\n"_s << u"1: code \"1C7\" is not four upper-case hex digits"_s;
    QTest::newRow("name twice") << true << u"A;0001\r\nA;0002\r\n"_s << u"2: command \"A\" given twice"_s;
    QTest::newRow("code twice") << true << u"A;0001\nB;0001\n"_s << u"2: code 0001 given twice"_s;
    QTest::newRow("no commands") << true << u"# none\n"_s << u" no commands"_s;
  }
  void refused() {
    QFETCH(bool, commands);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = Written(dir, text);
    QVERIFY(!path.isEmpty());
    QString why;
    QVERIFY(commands ? !LoadEditorTestCommands(path, &why) : !LoadEditorSuffixes(path, &why));
    QCOMPARE(why, path + u":"_s + error);
  }
};

QTEST_GUILESS_MAIN(TstEditorTables)
#include "tst_editortables.moc"
