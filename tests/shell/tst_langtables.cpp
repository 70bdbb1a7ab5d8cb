// The text tables as data: how a table line is read, that every compiled-in
// table is complete (German everywhere, the main window's keys all there, the
// translations written), that every key the shell looks up exists, and what
// a language switch shows.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include "core/langtexts.h"
#include "shell/langtables.h"

using namespace Qt::StringLiterals;

namespace {

// Checks the text tables at three levels: single lines given to ParseLangTable, the compiled-in
// tables as a whole, and the text LangText returns after a language switch. The helpers read the
// tables afresh for the content checks, while switchedText loads them into the TLangTexts
// singleton. That singleton's language is shared state, so it is saved before each test and put
// back after it. Languages count from 1 in the test rows and from 0 in the code.
QList<TLangTable> CompiledTables() {
  QList<TLangTable> tables;
  for (const QString& fileName : LangTableFiles()) {
    TLangTable table;
    // A file that cannot be read adds no table, so callers need a floor on the count;
    // everyRowHasGerman asks for at least two.
    if (ReadLangTable(fileName, table)) tables << table;
  }
  return tables;
}

// The read's result is not looked at here: a table left empty shows up in mainTableComplete, where
// the counts would be 0.
TLangTable MainTable() {
  TLangTable table;
  ReadLangTable(u":/lang/main.txt"_s, table);
  return table;
}

// Keys are told by prefix or by suffix, with letter case counting. Some of them also begin with
// str, so mainTableComplete has to ask this before it tests for that prefix.
bool IsFileDialogKey(const QString& key) {
  return key.startsWith(u"strcDefaultExt"_s) || key.startsWith(u"strcFilter"_s) ||
         key.endsWith(u"DateiOeffnen"_s) || key.endsWith(u"DateiSpeichern"_s);
}

}  // namespace

class TestLangTables : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each data row too, so each row starts from a language that cleanup can restore
  // even after a failed check.
  void init() { m_language = TLangTexts::Instance().Language(); }
  void cleanup() { TLangTexts::Instance().SetLanguage(m_language); }

  void parseLine_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("language");  // 1 to 8
    QTest::addColumn<QString>("text");

    QTest::newRow("eight columns") << u"k\tde\ten\tus\tfr\tes\tit\tcs\tja"_s << u"k"_s << 8 << u"ja"_s;
    // Two texts are given and the fourth is asked for: a missing column reads as empty and is no
    // error.
    QTest::newRow("trailing columns left out") << u"k\tde\ten"_s << u"k"_s << 4 << QString();
    // The empty English column keeps its place, so us is still text 3 and does not move up to 2.
    QTest::newRow("empty middle column") << u"k\tde\t\tus"_s << u"k"_s << 3 << u"us"_s;
    QTest::newRow("line break escape") << u"k\tZeile 1\\nZeile 2"_s << u"k"_s << 1 << u"Zeile 1\nZeile 2"_s;
    // In the table a doubled backslash stands for one, and a backslash before a letter that forms
    // no escape, here x, stays as it is.
    QTest::newRow("backslash kept") << u"k\tC:\\\\Tyn\\x"_s << u"k"_s << 1 << u"C:\\Tyn\\x"_s;
    QTest::newRow("comment and blank skipped") << u"# k\tno\n\nk\tja"_s << u"k"_s << 1 << u"ja"_s;
    // The carriage return belongs to the line end; left in, the text would be y followed by a CR.
    QTest::newRow("CR LF line ends") << u"a\tx\r\nk\ty\r\n"_s << u"k"_s << 1 << u"y"_s;
    QTest::newRow("leading blank of a text kept")
        << u"k\t already exists!"_s << u"k"_s << 1 << u" already exists!"_s;
  }
  void parseLine() {
    QFETCH(QString, content);
    QFETCH(QString, key);
    QFETCH(int, language);
    QFETCH(QString, text);
    const TLangTable table = ParseLangTable(u"t"_s, content);
    QVERIFY2(table.Errors.isEmpty(), qPrintable(table.Errors.join(u'\n')));
    // Find returns a pointer, null for an unknown key, so it is checked before use.
    const TLangRow* row = table.Find(key);
    QVERIFY(row);
    QCOMPARE(row->Texts[language - 1], text);
  }

  // A message begins with table name and line number, counted from 1. The whole error list is
  // compared, so each content must give exactly this one error.
  void parseErrors_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("error");
    QTest::newRow("nine texts") << u"k\t1\t2\t3\t4\t5\t6\t7\t8\t9"_s << u"t:1: more than 8 texts"_s;
    QTest::newRow("key twice") << u"k\ta\nk\tb"_s << u"t:2: key k given twice"_s;
    QTest::newRow("no key") << u"x\ta\n\tb"_s << u"t:2: no key"_s;
  }
  void parseErrors() {
    QFETCH(QString, content);
    QFETCH(QString, error);
    const TLangTable table = ParseLangTable(u"t"_s, content);
    QCOMPARE(table.Errors, QStringList{error});
  }

  void escapeRoundTrip() {
    // Holds the characters that need escaping: a raw tab would start a new column, a raw line
    // break a new row. The second check sends the escaped text through the parser to show that it
    // stays one text.
    const QString text = u"a\\b\nc\td\re"_s;
    QCOMPARE(UnescapeLangText(EscapeLangText(text)), text);
    const TLangTable table = ParseLangTable(u"t"_s, u"k\t"_s + EscapeLangText(text));
    QCOMPARE(table.Rows.value(0).Texts[0], text);
  }

  // Every row of every table has its German text, so no language ever shows
  // an empty text; and no table has a broken line.
  void everyRowHasGerman() {
    const QList<TLangTable> tables = CompiledTables();
    QVERIFY(tables.size() >= 2);
    for (const TLangTable& table : tables) {
      QVERIFY2(table.Errors.isEmpty(), qPrintable(table.Errors.join(u'\n')));
      // Without this an empty table would pass, since the loop below would have no row to check.
      QVERIFY2(!table.Rows.isEmpty(), qPrintable(table.Name));
      for (const TLangRow& row : table.Rows)
        QVERIFY2(!row.Texts[LangGerman].isEmpty(), qPrintable(table.Name + u": "_s + row.Key));
    }
  }

  // Every key looked up by a literal in the shell's code is in a table.
  void everyKeyUsedIsInATable() {
    QSet<QString> keys;
    for (const TLangTable& table : CompiledTables())
      for (const TLangRow& row : table.Rows) keys.insert(row.Key);
    // The path is fixed when the test is built, so the shell's sources must still be there when it
    // runs. Subfolders are not searched.
    const QDir shell(QStringLiteral(VARNIK_SHELL_SOURCE_DIR));
    const QStringList sources = shell.entryList({u"*.cpp"_s, u"*.h"_s}, QDir::Files);
    QVERIFY(sources.size() > 5);
    // Captures the quoted text right after LangText(, with or without a string wrapper:
    // LangText(u"mnuFile"_s gives mnuFile. Keys passed in a variable are not seen.
    static const QRegularExpression use(
        QStringLiteral("LangText\\(\\s*(?:QStringLiteral|QLatin1String|u)?\\(?\\s*\"([^\"]+)\""));
    int found = 0;
    QStringList missing;
    for (const QString& name : sources) {
      QFile file(shell.filePath(name));
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QString code = QString::fromUtf8(file.readAll());
      for (auto it = use.globalMatch(code); it.hasNext();) {
        const QString key = it.next().captured(1);
        ++found;
        if (!keys.contains(key)) missing << name + u": "_s + key;
      }
    }
    // Guards the pattern itself: if it stopped matching, nothing would be missing and the test
    // would pass.
    QVERIFY(found > 20);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
  }

  void mainTableComplete() {
    const TLangTable table = MainTable();
    int messages = 0, fileDialog = 0, ids = 0;
    for (const TLangRow& row : table.Rows) {
      if (row.Key.startsWith(u"IDS_"_s))
        ++ids;
      else if (IsFileDialogKey(row.Key))
        ++fileDialog;
      else if (row.Key.startsWith(u"str"_s))
        ++messages;
    }
    // Exact counts, so adding or removing a key of one of these kinds means changing its number
    // here. Keys with other prefixes, such as mnuFile, are not counted.
    QCOMPARE(messages, 43);
    QCOMPARE(fileDialog, 38);
    QCOMPARE(ids, 16);
    QVERIFY(!table.Find(u"IDS_6"_s));
  }

  // A key with an English text has its own text in languages 2 to 7 (US
  // English the English one); language 8 always shows German.
  void translationsWritten() {
    // Binding to the member Rows keeps the temporary table alive for the whole loop.
    for (const TLangRow& row : MainTable().Rows) {
      if (row.Texts[LangEnglish].isEmpty()) continue;
      QCOMPARE(row.Texts[LangUsEnglish].isEmpty(), false);
      // The language code is the exception because it differs by design: US English has ENU.
      if (row.Key != u"strsLanguage"_s) QCOMPARE(row.Texts[LangUsEnglish], row.Texts[LangEnglish]);
      for (int language : {LangFrench, LangSpanish, LangItalian, LangCzech})
        QVERIFY2(!row.Texts[language].isEmpty(),
                 qPrintable(row.Key + u" "_s + QString::number(language + 1)));
      // The Japanese column must stay empty, since the lookup then falls back to German, as the
      // DEU row of switchedText shows.
      QVERIFY2(row.Texts[LangJapanese].isEmpty(), qPrintable(row.Key));
    }
  }

  void switchedText_data() {
    QTest::addColumn<int>("language");  // 1 to 8
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("French own text") << 4 << u"strcConfigInterface"_s
                                     << u"Veuillez configurer l’interface..."_s;
    // The key's one text stands in the German column though it is worded in English, and French
    // falls back to it.
    QTest::newRow("French, German-only key")
        << 4 << u"strcNoDeviceFound"_s << u"No device found!\nPlease check connection!"_s;
    QTest::newRow("US English code") << 3 << u"strsLanguage"_s << u"ENU"_s;
    QTest::newRow("Czech code") << 7 << u"strsLanguage"_s << u"CSY"_s;
    QTest::newRow("Japanese is German") << 8 << u"strsLanguage"_s << u"DEU"_s;
    QTest::newRow("Japanese message German")
        << 8 << u"strcConfigInterface"_s << u"Bitte konfigurieren Sie die Schnittstelle..."_s;
    QTest::newRow("German on") << 1 << u"IDS_8"_s << u"Ein"_s;
    QTest::newRow("English off") << 2 << u"IDS_9"_s << u"Off"_s;
    QTest::newRow("IDS fragment in Italian") << 6 << u"IDS_2"_s << u"The file "_s;
    QTest::newRow("slip kept: occured") << 2 << u"strcFehlerAufgetreten"_s << u"occured"_s;
    QTest::newRow("slip kept: resettet") << 3 << u"strcFehlerBeseitigt"_s << u"resettet"_s;
    QTest::newRow("slip kept: German LOG_CSV filter")
        << 1 << u"strcFilterLOG_CSV"_s << u"LOG-Datei (*.LOG)*.CSV)|*.LOG;*.CSV"_s;
    QTest::newRow("extension the same in Spanish") << 5 << u"strcDefaultExtTXT"_s << u"*.TXT"_s;
    QTest::newRow("two-line German") << 1 << u"strcNeustart"_s
                                     << u"Daten werden erst bei Neustart wirksam.\nNeustart ausführen?"_s;
    QTest::newRow("one-text caption in French") << 4 << u"mnuFile"_s << u"&File"_s;
  }
  void switchedText() {
    QFETCH(int, language);
    QFETCH(QString, key);
    QFETCH(QString, text);
    LoadLangTables();
    // Set up after the tables are loaded, so that only signals from the switch are counted.
    QSignalSpy changed(&TLangTexts::Instance(), &TLangTexts::LanguageChanged);
    TLangTexts::Instance().SetLanguage(language - 1);
    QCOMPARE(changed.size(), 1);
    // The second argument is a text no row expects, so a key that is not found shows up as a
    // mismatch.
    QCOMPARE(LangText(key, u"(missing)"_s), text);
  }

 private:
  int m_language = LangEnglish;
};

QTEST_MAIN(TestLangTables)
#include "tst_langtables.moc"
