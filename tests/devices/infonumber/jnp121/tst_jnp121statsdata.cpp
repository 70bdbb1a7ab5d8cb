// The JNP 121's fault texts, statistics lists, statistics row rules, test-bench rows and report body as pure
// functions of their tables: no window, no device.

#include <QSet>
#include <QTest>

#include "core/langtexts.h"
#include "devices/infonumber/core/codetexts.h"
#include "devices/infonumber/core/controlrules.h"
#include "devices/infonumber/core/infolang.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/jnp121/jnp121codes.h"
#include "devices/infonumber/jnp121/jnp121firmware.h"
#include "devices/infonumber/jnp121/jnp121report.h"
#include "devices/infonumber/jnp121/jnp121statistics.h"

using namespace Qt::StringLiterals;

namespace {

// The rows of a group a list has at a generation.
QList<int> RowsOf(const QString& key, const QString& group, int gen) {
  // Rows come back in table order, and a part met a second time is dropped, so parts 0, 0, 1 give
  // {0, 1}. The order matters because statisticsRows() compares the result with an ascending list.
  QStringList errors;
  bool ok = false;
  const TInfoListTables& tables = LoadedOnce<TInfoListTables>(TInfoModel::JNP121, &errors, &ok);
  QList<int> out;
  // Several table rows may carry the same part of one group. Without the contains() check, the
  // extra data's 28 numbers would not reduce to the eight rows statisticsRows() expects.
  for (const TInfoListRow& r : tables.RowsOf(key, gen))
    if (r.Control == group && !out.contains(r.Part)) out << r.Part;
  return out;
}

// The label text holds one label per line. split() keeps empty parts by default, so an index in
// the result equals the row number that the rules and the statistics use. An empty text would give
// one empty label, not an empty list, which the size checks in ruleRowsNameTheirLabels() would
// catch.
QStringList Labels(const QString& key, int language) {
  return InfoText(InfoLangTable(TInfoModel::JNP121), key, language).split(u'\n');
}

// Builds the expected rows by leaving out what a generation lacks: Without(26, {22, 23, 24, 25})
// is 0 to 21 and Without(5, {}) is 0 to 4. Numbers outside the range have no effect.
QList<int> Without(int count, const QList<int>& missing) {
  QList<int> rows;
  for (int i = 0; i < count; ++i)
    if (!missing.contains(i)) rows << i;
  return rows;
}

}  // namespace

// Qt Test runs each private slot as a test, and where a slot with the same name plus _data exists,
// it runs first and the test repeats for each row added there. The names and types in QFETCH must
// match those given to addColumn, or the test aborts. The tests share no members, so their order
// does not matter.
class TestJnp121StatsData : public QObject {
  Q_OBJECT

 private slots:
  // 74 items in each language, item 0 empty, every item with a text; the variant tables name items of table A.
  void codeTable() {
    QStringList errors;
    TCodeTexts texts;
    // A failed load stops the test here and prints the collected messages, so the pointer checks
    // below work on a loaded set.
    QVERIFY2(texts.Load(TInfoModel::JNP121, &errors), qPrintable(errors.join(u'\n')));
    const TCodeTable* a = texts.Table(u'A');
    QVERIFY(a);
    for (int language : {int(LangGerman), int(LangEnglish)}) {
      const QStringList items = a->ComboItems(language);
      QCOMPARE(items.size(), 74);
      QCOMPARE(items.first(), QString());
      // The loop starts at 1 because item 0 is the empty choice. Trimming makes a text of spaces
      // count as missing, and the index is the failure message.
      for (int i = 1; i < items.size(); ++i) QVERIFY2(!items[i].trimmed().isEmpty(), qPrintable(QString::number(i)));
    }
    for (QChar t : {u'B', u'C'}) {
      QVERIFY(texts.Table(t));
      for (const TCodeItem& item : texts.Table(t)->Items) {
        // An item of tables B and C is a reference, an equals sign followed by an item number of
        // table A: "=73" gives 73. toInt() returns 0 for text that is not a number, so "=x" fails
        // the lower bound just as "=0" does, and "=74" fails the upper one because table A ends at
        // index 73.
        const int target = item.German.mid(1).toInt();
        QVERIFY2(item.German.startsWith(u'=') && target >= 1 && target <= 73, qPrintable(item.Where));
      }
    }
  }

  // Every code of the device's table selects its item; 550 and 577 by the variant.
  void codeItems_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("item");
    // Each pair is a code and its item in table A. The items do not rise with the codes: 534 gives
    // 33 and 2401 gives 4. Together with the four variant rows below, the pairs reach each item
    // from 1 to 73 once, except 17, which no row here expects.
    const int pairs[][2] = {
        {87, 1},    {89, 2},    {96, 3},    {99, 5},    {227, 69},  {255, 6},   {257, 7},   {258, 8},
        {513, 9},   {514, 10},  {532, 11},  {533, 12},  {534, 33},  {535, 59},  {542, 13},  {543, 14},
        {544, 15},  {545, 50},  {546, 51},  {547, 16},  {548, 70},  {549, 56},  {552, 18},  {553, 19},
        {554, 20},  {555, 21},  {556, 22},  {557, 23},  {558, 24},  {559, 67},  {560, 65},  {572, 25},
        {573, 26},  {574, 27},  {575, 28},  {576, 29},  {578, 31},  {579, 32},  {580, 71},  {581, 34},
        {582, 35},  {583, 36},  {584, 53},  {600, 66},  {601, 68},  {607, 37},  {712, 38},  {713, 39},
        {714, 40},  {732, 41},  {742, 42},  {762, 54},  {763, 55},  {769, 43},  {1025, 44}, {1310, 45},
        {1311, 46}, {1379, 47}, {1635, 48}, {1793, 49}, {2081, 52}, {2082, 58}, {2401, 4},  {2561, 60},
        {2562, 61}, {2563, 63}, {2564, 62}, {2565, 64}};
    // These codes run with variant 2, and the code itself serves as the row name in the test
    // output.
    for (const auto& [code, item] : pairs) QTest::addRow("%d", code) << code << 2 << item;
    QTest::addRow("550 variant 1") << 550 << 1 << 57;
    QTest::addRow("550 variant 2") << 550 << 2 << 72;
    QTest::addRow("577 variant 1") << 577 << 1 << 30;
    QTest::addRow("577 variant 2") << 577 << 2 << 73;
    // An item of -1 means that no text belongs to the code. Codes 550 and 577 give it for a
    // variant outside the two they know, the same answer as the unknown code 4711.
    QTest::addRow("577 variant 3") << 577 << 3 << -1;
    QTest::addRow("550 no variant") << 550 << 0 << -1;
    QTest::addRow("4711") << 4711 << 2 << -1;
  }
  void codeItems() {
    QFETCH(int, code);
    QFETCH(int, variant);
    QFETCH(int, item);
    // The column is an int because QFETCH needs the declared type. The cast to quint32 happens
    // only at the call.
    QCOMPARE(JnpFaultItem(quint32(code), variant), item);
  }

  // Covers the ways a text can come about: code 0 gives dashes, a code without an item gives the
  // English "Unknown Error" text with its number even in German, and the others give the table
  // text. Since 577 with variant 3 has item -1 in codeItems_data(), it takes the unknown path too.
  void faultTexts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("level2");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addRow("0") << 0 << 2 << true << int(LangGerman) << u"--"_s;
    QTest::addRow("4711") << 4711 << 2 << true << int(LangGerman) << u"Unknown Error: 4711"_s;
    // The level 2 flag changes the letter code at the end of this text: E.7 with the flag, E.9
    // without. The English row checks that the change is not tied to the German wording.
    QTest::addRow("2565 level 2") << 2565 << 2 << true << int(LangGerman)
                                  << u"Verriegelung Sicherung defekt/Gebläserelais-Kontakt-Check E.7"_s;
    QTest::addRow("2565") << 2565 << 2 << false << int(LangGerman)
                          << u"Verriegelung Sicherung defekt/Gebläserelais-Kontakt-Check E.9"_s;
    QTest::addRow("2565 English level 2") << 2565 << 2 << true << int(LangEnglish)
                                          << u"Lockout Fuse defect or Fan relay contact check E.7"_s;
    QTest::addRow("577 variant 1") << 577 << 1 << true << int(LangGerman) << u"Verriegelung Luftfilter-Kontrolle A.3"_s;
    QTest::addRow("577 variant 2") << 577 << 2 << true << int(LangGerman)
                                   << u"Verriegelung LDW-Arbeitskontakt-Kontrolle A.3"_s;
    QTest::addRow("577 variant 3") << 577 << 3 << true << int(LangGerman) << u"Unknown Error: 577"_s;
    QTest::addRow("550 variant 2 English") << 550 << 2 << false << int(LangEnglish)
                                           << u"Blockade APS-working-check A.3"_s;
    // The trailing space belongs to the expected text. The comparison is exact, so trimming the
    // texts would break this row.
    QTest::addRow("578 English") << 578 << 2 << false << int(LangEnglish) << u"Lockout Fan standstill check A.4 "_s;
  }
  void faultTexts() {
    QFETCH(int, code);
    QFETCH(int, variant);
    QFETCH(bool, level2);
    QFETCH(int, language);
    QFETCH(QString, text);
    QCOMPARE(JnpFCodeToError(quint32(code), variant, level2, language), text);
  }

  // The maker list's rows by generation; a row the firmware lacks is not read.
  void statisticsRows_data() {
    QTest::addColumn<int>("gen");
    QTest::addColumn<QList<int>>("errors");
    QTest::addColumn<QList<int>>("causes");
    // Generations 2 and 56 have the full lists, and 1 and 55 lack the same two error rows. Between
    // them, 52 lacks seven rows and 53 only four, because rows 22, 24 and 25 come back at 53 while
    // 23 stays out. The cause rows 22 to 25 are missing at both.
    QTest::addRow("02") << 2 << Without(37, {}) << Without(26, {});
    QTest::addRow("01") << 1 << Without(37, {5, 14}) << Without(26, {});
    QTest::addRow("52") << 52 << Without(37, {5, 9, 14, 22, 23, 24, 25}) << Without(26, {22, 23, 24, 25});
    QTest::addRow("53") << 53 << Without(37, {5, 9, 14, 23}) << Without(26, {22, 23, 24, 25});
    QTest::addRow("55") << 55 << Without(37, {5, 14}) << Without(26, {});
    QTest::addRow("56") << 56 << Without(37, {}) << Without(26, {});
  }
  void statisticsRows() {
    QFETCH(int, gen);
    QFETCH(QList<int>, errors);
    QFETCH(QList<int>, causes);
    QCOMPARE(RowsOf(u"TotalWarnings"_s, u"EGrpPelmErrors"_s, gen), errors);
    QCOMPARE(RowsOf(u"TotalWarnings"_s, u"EGrpFCode99"_s, gen), causes);
    // These lists have the same expectation at each tested generation, so a generation condition
    // put on one of their rows by mistake shows up here.
    QCOMPARE(RowsOf(u"TotalCounters"_s, u"EGrpPelmCounter"_s, gen), Without(5, {}));
    // Ten entries in each history, five JNP counters, the extra data's 28 numbers.
    QCOMPARE(RowsOf(u"HistoryList"_s, u"EgrpBetriebsstd"_s, gen), Without(10, {}));
    QCOMPARE(RowsOf(u"JnpHistoryList"_s, u"EGrpCounterJNP"_s, gen), Without(5, {}));
    QCOMPARE(RowsOf(u"ExtraDataList"_s, u"EgrpPruefdata"_s, gen), Without(8, {}));
  }

  // Each rule on a statistics row names the row whose label holds the letter code it is found by, in both
  // languages; the labels and the error-99 causes are complete.
  void ruleRowsNameTheirLabels() {
    // Maps a zero-based statistics row to the letter code its label must hold. Neighbouring rows
    // can share a code, as 16 and 17 do with A.3, so the code alone does not identify the row. A
    // rule for a row not listed here fails the test, so a new rule needs an entry too.
    const QHash<int, QString> codes{{5, u"F.4"_s},  {8, u"C.3"_s},  {9, u"C.4"_s},  {11, u"P.1"_s}, {12, u"P.2"_s},
                                    {13, u"A.1"_s}, {14, u"A.2"_s}, {15, u"A.2"_s}, {16, u"A.3"_s}, {17, u"A.3"_s},
                                    {18, u"A.4"_s}, {19, u"A.5"_s}, {20, u"A.5"_s}, {21, u"A.6"_s}, {22, u"A.7"_s},
                                    {23, u"A.8"_s}, {24, u"A.8"_s}, {25, u"A.9"_s}, {36, u"E.9"_s}};
    for (int language : {int(LangGerman), int(LangEnglish)}) {
      const QStringList labels = Labels(u"EGrpPelmErrors.items"_s, language);
      QCOMPARE(labels.size(), 37);
      QCOMPARE(Labels(u"EGrpFCode99.items"_s, language).size(), 26);
      // Counts the rules checked in this language. Without the check after the loop, a renamed
      // group would skip each rule and the test would pass without testing anything.
      int seen = 0;
      for (const TControlRule& r : InfoControlRules(TInfoModel::JNP121).Rules) {
        if (r.Control != u"EGrpPelmErrors"_s) continue;
        ++seen;
        QVERIFY2(codes.contains(r.Part), qPrintable(r.Where));
        // value() gives an empty string for a row beyond the list, so a rule with a part that is
        // too large fails here instead of reading out of range.
        QVERIFY2(labels.value(r.Part).contains(codes[r.Part]), qPrintable(r.Where));
        // The first row with the code is the one found, or the row right after it.
        const int first = int(labels.indexOf(labels.value(r.Part)));
        // The whole label is compared, not just its code. Rows 16 and 17 can therefore both pass
        // with A.3 if their labels differ, while a label that already occurs in an earlier row
        // fails.
        QVERIFY2(first == r.Part, qPrintable(r.Where));
      }
      QVERIFY(seen > 0);
    }
  }

  // The row after the first A.3 row is named by fault text 30 (variant 0, 1) or 73 (2, 3); the first is enabled
  // only for 2 and 3.
  void a3Rows_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("firstEnabled");
    for (int language : {int(LangGerman), int(LangEnglish)}) {
      // addRow() takes a printf-style format, so the language goes in as a plain C string. It also
      // keeps the row names of the two languages apart.
      const char* l = language == LangGerman ? "German" : "English";
      QTest::addRow("%s none", l) << 0 << language << 30 << false;
      QTest::addRow("%s Velumar", l) << 1 << language << 30 << false;
      QTest::addRow("%s GP", l) << 2 << language << 73 << true;
      QTest::addRow("%s P", l) << 3 << language << 73 << true;
    }
  }
  void a3Rows() {
    QFETCH(int, variant);
    QFETCH(int, language);
    QFETCH(int, item);
    QFETCH(bool, firstEnabled);
    // The state stands for an online device of generation 2. The variant and the flags are set
    // separately, and the flags must come from the same generation, or rules with a level
    // condition would be judged against the wrong firmware.
    TRuleState state{true, 2, u"JNP 121 Fw 02"_s};
    state.Variant = variant;
    state.Flags = JnpRuleFlags(2);
    QString label;
    // Starts as true, so the false expected for variants 0 and 1 can only come from a rule that
    // disables the row.
    bool enabled = true;
    for (const TControlRule& r : InfoControlRules(TInfoModel::JNP121).Applying(u"variant"_s, state)) {
      if (r.Control != u"EGrpPelmErrors"_s) continue;
      // A rule for row 17 without a label key leaves the label found so far. Where several rules
      // give one, the last wins, and if none does, the label stays empty and the comparison below
      // fails.
      if (r.Part == 17 && !RuleLabelKey(r).isEmpty())
        label = InfoText(InfoLangTable(TInfoModel::JNP121), RuleLabelKey(r), language);
      if (r.Part == 16) enabled = r.Action == u"enable"_s;
    }
    QCOMPARE(label, JnpFaultItemText(item, language));
    QCOMPARE(enabled, firstEnabled);
  }

  void derivedRows_data() {
    QTest::addColumn<QList<int>>("values");  // 4005, 4006, 4008, 4009, 4011, 4012
    QTest::addColumn<QStringList>("rows");
    // Words 4005 and 4006 form a signed 32-bit value, so two times 0xFFFF is -1. The bytes of
    // 0x0C05 give 12 and 5 around a point, and those of 0x1A17 give 26 and 23 around a slash. The
    // number 10203 splits from the right into 0203, 01, 0 and 0, with zero padding only in the
    // last two groups.
    QTest::addRow("record") << QList<int>{0xFFFF, 0xFFFF, 0x0C05, 0x1A17, 10203, 0}
                            << QStringList{u"-1"_s, u"12.5"_s, u"26/23"_s, u"0 0 01 0203"_s};
    // Shows which word is the high one: 4006 gives 1 * 65536 + 2 = 65538, and 4012 gives 3475 *
    // 65536 + 32767 = 227770367, written as 2 27 77 0367. The bytes of 0xFFFF are read unsigned.
    QTest::addRow("high words") << QList<int>{0x0002, 0x0001, 0, 0xFFFF, 0x7FFF, 0x0D93}
                                << QStringList{u"65538"_s, u"0.0"_s, u"255/255"_s, u"2 27 77 0367"_s};
  }
  void derivedRows() {
    QFETCH(QList<int>, values);
    QFETCH(QStringList, rows);
    const QList<int> numbers{4005, 4006, 4008, 4009, 4011, 4012};
    // The callback stands in for the device and looks up a value by its number. A number outside
    // the list has index -1, for which value() returns 0, so a wrong number shows up as a wrong
    // row and not as a crash.
    QCOMPARE(JnpTestBenchDerivedRows([&](int n) { return double(values.value(numbers.indexOf(n))); }), rows);
  }

  // The body: the HW page, the history with its hours, the statistics; labels of the HW and statistics rows
  // padded to the longest label of those rows plus one, hidden rows written as well.
  void reportBody_data() {
    QTest::addColumn<QString>("errorValue");
    QTest::addColumn<bool>("hidden");
    QTest::addRow("read") << u"3 "_s << false;
    // A value of two spaces must be written as it stands. Only the first error row is hidden, and
    // its line is expected in the same place as when it is visible.
    QTest::addRow("blank statistics, hidden row") << u"  "_s << true;
  }
  void reportBody() {
    QFETCH(QString, errorValue);
    QFETCH(bool, hidden);
    TJnpReportInput in;
    in.HWCaption = u"HW-Parameter"_s;
    in.HW = {{u"Kalibrierwert ION-FlVSt"_s, u"64 "_s, true}};
    in.HistoryCaption = u"Fehlerhistorie"_s;
    in.FaultCaption = u"Störung"_s;
    in.HoursCaption = u"Betriebsstunden"_s;
    in.Current = {u"aktuell"_s, u"197608 "_s, true};
    in.History = {{u"Letzte:"_s, u"EEP Fehler E.9 "_s, true}, {u"2:"_s, u"-- "_s, true}};
    in.HistoryHours = {u"131572    "_s, u"0         "_s};
    in.StatisticsCaption = u"Statistik"_s;
    in.ErrorsCaption = u"Fehler und Warnungen"_s;
    in.Errors = {{u"Verriegelung Klixon C.3"_s, errorValue, !hidden}, {u"Blockade STM C.1"_s, errorValue, true}};
    in.CounterCaption = u"Zähler"_s;
    in.Counter = {{u"Anzahl Brennerstart "_s, u"45 "_s, true}};
    // Before the equals sign, the HW and statistics labels fill 24 characters plus a space. The
    // history lines fill 16 plus a space, so they do not follow the report width. Hours follow a
    // semicolon, and trailing spaces of the values are kept. The empty strings are the blank lines
    // in front of each section.
    const QStringList want{
        QString(),
        u"HW-Parameter"_s,
        u"Kalibrierwert ION-FlVSt  = 64 "_s,
        QString(),
        u"Fehlerhistorie"_s,
        u"Störung\tBetriebsstunden\taktuell          = 197608 "_s,
        u"Letzte:          = EEP Fehler E.9 ;131572    "_s,
        u"2:               = -- ;0         "_s,
        QString(),
        u"Statistik"_s,
        u"Fehler und Warnungen"_s,
        u"Verriegelung Klixon C.3  = "_s + errorValue,
        u"Blockade STM C.1         = "_s + errorValue,
        u"Zähler"_s,
        u"Anzahl Brennerstart      = 45 "_s,
    };
    // The width is the bare longest label: "Kalibrierwert ION-FlVSt" and "Verriegelung Klixon C.3"
    // both have 23 characters. The extra space is added only when the body is written.
    QCOMPARE(JnpReportWidth(in), 23);
    QCOMPARE(JnpReportBody(in), want);
  }
};

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included below
// it, or the meta-object would be missing at link time.
QTEST_MAIN(TestJnp121StatsData)
#include "tst_jnp121statsdata.moc"
