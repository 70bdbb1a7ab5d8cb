// DL.INI and the legends: the key table's defaults, the counts, the refusal
// of values that are no numbers (with their line), the [DataLogger] limits,
// TranslateLegend and the legend table itself.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/inifile.h"
#include "core/langtexts.h"
#include "logger/dlini.h"
#include "logger/legends.h"
#include "logger/loggerwindows.h"
#include "shell/langtables.h"

using namespace Qt::StringLiterals;

namespace {

// Gives the path of a DL.INI holding the bytes exactly as passed, or an empty string when the file
// can't be opened. No text mode is set, so the \r\n in the rows is what lands on disk. The QFile
// closes when the function returns, so the content is complete before a TIniFile is built on the
// path. The file goes away with the directory, so the caller has to keep its QTemporaryDir alive
// while it reads.
QString WriteIni(const QTemporaryDir& dir, const QByteArray& text) {
  const QString path = dir.filePath(u"DL.INI"_s);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  f.write(text);
  return path;
}

}  // namespace

// Table-driven checks that need no device and no window. A test with a partner ending in _data
// runs once for each of its rows, and the column names there must match the names in QFETCH and
// QTEST.
class TestDlIni : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the tests. The legend translations come from these tables, so both loads have
  // to precede the first TranslateLegend call.
  void initTestCase() {
    LoadLangTables();
    LoadLoggerTexts();
  }
  // Runs before every test and again before each data row. The language is one setting shared by
  // the whole process, so without this a row that ends in English would change the result of the
  // next one.
  void init() { TLangTexts::Instance().SetLanguage(LangGerman); }

  void translateLegend_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("legend");
    QTest::addColumn<QString>("shown");
    QTest::newRow("key, German") << int(LangGerman) << u"cFlammenstrom"_s << u"Flammenstrom"_s;
    // The lookup ignores case. The trailing plus is set aside for it and put back afterwards.
    QTest::newRow("key lower case, plus kept")
        << int(LangGerman) << u"cflammenstrom+"_s << u"Flammenstrom+"_s;
    QTest::newRow("table spelling differs")
        << int(LangEnglish) << u"cAbgasTemp"_s << u"Flue gas temperature"_s;
    QTest::newRow("upper case key") << int(LangEnglish) << u"cSTBTEST"_s << u".STL test"_s;
    // The four characters #$0A are cut out wherever they stand. From cFl#$0Aamme that leaves
    // cFlamme, which translates to .Flamme, and the group is then appended.
    QTest::newRow("hash group moves to the end") << int(LangGerman) << u"cFl#$0Aamme"_s << u".Flamme#$0A"_s;
    // With both extras the order at the end is fixed: text, then the hash group, then the plus.
    QTest::newRow("hash group and plus") << int(LangEnglish) << u"cFlamme#$0A+"_s << u".Flame#$0A+"_s;
    QTest::newRow("empty") << int(LangGerman) << QString() << QString();
    // A key that isn't in the table comes back whole, with its plus, instead of as an empty text.
    QTest::newRow("unknown key stays") << int(LangGerman) << u"cNoSuchKey+"_s << u"cNoSuchKey+"_s;
    QTest::newRow("plain text stays") << int(LangEnglish) << u"Kesseltemp"_s << u"Kesseltemp"_s;
    QTest::newRow("only a plus") << int(LangGerman) << u"+"_s << u"+"_s;
    // The Japanese column of this table is empty, which legendTable checks, so the German text
    // stands in.
    QTest::newRow("Japanese shows German") << int(LangJapanese) << u"cZuendung"_s << u".Zündung"_s;
    QTest::newRow("French own text") << int(LangFrench) << u"cStoerung"_s << u".Défaut"_s;
  }
  void translateLegend() {
    QFETCH(int, language);
    QFETCH(QString, legend);
    QFETCH(QString, shown);
    TLangTexts::Instance().SetLanguage(language);
    QCOMPARE(TranslateLegend(legend), shown);
  }

  // 122 keys; 36 measured values, 86 two-state signals that begin with "."
  // in every language with a text, the measured ones never.
  void legendTable() {
    QCOMPARE(LegendKeys().size(), 122);
    TLangTable table;
    QString file;
    // The loader's list holds several tables, so the one with the legends is picked by the end of
    // its name.
    for (const QString& f : LoggerLangTableFiles())
      if (f.endsWith(u"dataselect.txt"_s)) file = f;
    QVERIFY(ReadLangTable(file, table));
    QVERIFY2(table.Errors.isEmpty(), qPrintable(table.Errors.join(u'\n')));
    int analog = 0, digital = 0;
    for (const QString& key : LegendKeys()) {
      // The table stores a legend key behind the form's name and "str", so cFlamme is looked up as
      // frmDataSelect.strcFlamme.
      const TLangRow* row = table.Find(u"frmDataSelect.str"_s + key);
      QVERIFY(row);
      // The German text decides the kind of the signal, and the other languages are then held to
      // the same choice. A translation that lost or gained the leading dot would fail here.
      const bool dot = row->Texts[LangGerman].startsWith(u'.');
      (dot ? digital : analog)++;
      // Stops before LangJapanese, which relies on the Japanese constant coming after the other
      // languages. That column is checked separately, as it has to be empty.
      for (int language = 0; language < LangJapanese; ++language) {
        QVERIFY2(!row->Texts[language].isEmpty(), qPrintable(key));
        QCOMPARE(row->Texts[language].startsWith(u'.'), dot);
      }
      QVERIFY2(row->Texts[LangJapanese].isEmpty(), qPrintable(key));
      QCOMPARE(row->Texts[LangUsEnglish], row->Texts[LangEnglish]);
    }
    // Each key was counted in exactly one of the two tallies, so together they make up the 122.
    QCOMPARE(analog, 36);
    QCOMPARE(digital, 86);
  }

  // Sample keys with their exact wording in two languages, where legendTable only checks that
  // texts exist and how they begin. Some differ in more than the word: input E1 reads .I1 in
  // English and output A1 reads .O1.
  void tellingRows_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");
    QTest::newRow("flame current") << u"cFlammenstrom"_s << u"Flammenstrom"_s << u"Flame current"_s;
    QTest::newRow("pilot") << u"cFlammenstromZB"_s << u"Flammenstrom ZB"_s << u"Flame current PB"_s;
    QTest::newRow("main") << u"cFlammenstromHB"_s << u"Flammenstrom HB"_s << u"Flame current MB"_s;
    QTest::newRow("flame") << u"cFlamme"_s << u".Flamme"_s << u".Flame"_s;
    QTest::newRow("ignition") << u"cZuendung"_s << u".Zündung"_s << u".Ignition"_s;
    QTest::newRow("gas valve") << u"cGasventilV1"_s << u".Gasventil V1"_s << u".Gas valve V1"_s;
    QTest::newRow("fault") << u"cStoerung"_s << u".Störung"_s << u".Fault"_s;
    QTest::newRow("standby") << u"cBetriebsbereit"_s << u".Betriebsbereit"_s << u".Standby"_s;
    QTest::newRow("E1") << u"cE1"_s << u".E1"_s << u".I1"_s;
    QTest::newRow("A1") << u"cA1"_s << u".A1"_s << u".O1"_s;
    QTest::newRow("boiler") << u"cKesselIstwert"_s << u"Kessel-Istwert"_s << u"Boiler current value"_s;
    QTest::newRow("valve") << u"cPWMModulationsventil"_s << u"% Modulation Ventil"_s
                           << u"% Modulation valve"_s;
    QTest::newRow("STB") << u"cSTBTEST"_s << u".STB Test"_s << u".STL test"_s;
    QTest::newRow("step") << u"cStepGFA"_s << u"Step GFA"_s << u"Step Control"_s;
  }
  void tellingRows() {
    QFETCH(QString, key);
    QFETCH(QString, german);
    QFETCH(QString, english);
    // German is in force here because init set it. The same key is asked again after the switch,
    // so the language has to be read at each call and not remembered from the first.
    QCOMPARE(TranslateLegend(key), german);
    TLangTexts::Instance().SetLanguage(LangEnglish);
    QCOMPARE(TranslateLegend(key), english);
  }

  // The source and the data type travel as int and are cast in the test body. A row with an error
  // still lists all values, because a refused value leaves its default in place.
  void channelKeys_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("telAdr");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("mask");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("gain");
    const int k1 = int(TChannelSource::K1), ebus = int(TChannelSource::EBus);
    QTest::newRow("all defaults") << QByteArray("[T]\r\nLegend0=x+\r\n") << k1 << QString() << 0
                                  << int(dtSChar) << 0 << 100 << 255 << 0.0 << 1.0;
    // A key that is present but has nothing after the equals sign counts as absent and raises no
    // error.
    QTest::newRow("empty values are defaults")
        << QByteArray("[T]\r\nTelAdr0=\r\nMin0=\r\nGain0=\r\n") << k1 << QString() << 0 << int(dtSChar) << 0
        << 100 << 255 << 0.0 << 1.0;
    // Covers the accepted number forms: $10 is hexadecimal and gives 16, and a fraction may use a
    // point (1.5) or a comma (0,001).
    QTest::newRow("all given") << QByteArray(
                                      "[T]\r\nTelAdr0=25\r\nDataTyp0=uint\r\nMin0=-5\r\nMax0=50\r\n"
                                      "Mask0=$10\r\nOffset0=1.5\r\nGain0=0,001\r\n")
                               << k1 << QString() << 25 << int(dtUInt) << -5 << 50 << 16 << 1.5 << 0.001;
    // Unlike a bad number, an unknown type name is replaced by the default without an error.
    QTest::newRow("unknown type is SChar") << QByteArray("[T]\r\nDataTyp0=Float\r\n") << k1 << QString() << 0
                                           << int(dtSChar) << 0 << 100 << 255 << 0.0 << 1.0;
    // The reported line is the one in the file, with section header and comment counted: [T] is 1,
    // Legend0 is 2, the note is 3, Gain0 is 4.
    QTest::newRow("Gain0=x names its line")
        << QByteArray("[T]\r\nLegend0=a+\r\n; note\r\nGain0=x\r\n") << k1 << u"DL.INI:4: Gain0"_s << 0
        << int(dtSChar) << 0 << 100 << 255 << 0.0 << 1.0;
    // The leading 2 isn't salvaged from 2a; the whole value is refused and the address stays 0.
    QTest::newRow("TelAdr not a number")
        << QByteArray("[T]\r\nTelAdr0=2a\r\n") << k1 << u"DL.INI:2: TelAdr0"_s << 0 << int(dtSChar) << 0
        << 100 << 255 << 0.0 << 1.0;
    // For an eBUS channel the address is taken from Varname, so that key must hold a number here.
    QTest::newRow("eBUS Varname is the address") << QByteArray("[T]\r\nVarname0=15\r\n") << ebus << QString()
                                                 << 15 << int(dtSChar) << 0 << 100 << 255 << 0.0 << 1.0;
    QTest::newRow("eBUS Varname not a number")
        << QByteArray("[T]\r\nVarname0=Temp\r\n") << ebus << u"DL.INI:2: Varname0"_s << 0 << int(dtSChar) << 0
        << 100 << 255 << 0.0 << 1.0;
    QTest::newRow("Max not a number")
        << QByteArray("[T]\r\n\r\nMax0=hundert\r\n") << k1 << u"DL.INI:3: Max0"_s << 0 << int(dtSChar) << 0
        << 100 << 255 << 0.0 << 1.0;
  }
  void channelKeys() {
    QFETCH(QByteArray, ini);
    QFETCH(int, source);
    QFETCH(QString, error);
    QTemporaryDir dir;
    // Declared after the directory, so the ini object is destroyed before its file is removed.
    TIniFile file(WriteIni(dir, ini));
    const TChannelKeys k = ReadChannelKeys(file, u"T"_s, 0, TChannelSource(source));
    QCOMPARE(k.Error, error);
    QTEST(k.TelAdr, "telAdr");
    QTEST(int(k.DataTyp), "type");
    QTEST(k.Min, "min");
    QTEST(k.Max, "max");
    QTEST(k.Mask, "mask");
    QTEST(k.Offset, "offset");
    QTEST(k.Gain, "gain");
  }

  void channelCount_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("k1");
    QTest::addColumn<QString>("error");
    QTest::newRow("absent") << QByteArray("[T]\r\n") << 0 << false << QString();
    QTest::newRow("symbol or eBUS") << QByteArray("[T]\r\nDatenAuswahlCount=4\r\n") << 4 << false
                                    << QString();
    // A count of -1 isn't a number of channels; it marks a K1 section, whose real count stands in
    // DatenK1.
    QTest::newRow("K1 count in DatenK1")
        << QByteArray("[T]\r\nDatenAuswahlCount=-1\r\nDatenK1=5\r\n") << 5 << true << QString();
    QTest::newRow("K1 without DatenK1")
        << QByteArray("[T]\r\nDatenAuswahlCount=-1\r\n") << 0 << true << QString();
    QTest::newRow("count not a number")
        << QByteArray("[T]\r\nDatenAuswahlCount=vier\r\n") << 0 << false << u"DL.INI:2: DatenAuswahlCount"_s;
    // The limit itself is still accepted; 1001 in the next row is the first value refused.
    QTest::newRow("count at the limit") << QByteArray("[T]\r\nDatenAuswahlCount=1000\r\n") << 1000 << false
                                        << QString();
    // A count that is too large becomes 0 and is not cut down to 1000. The message quotes the
    // value, which the one for a non-number doesn't.
    QTest::newRow("count past the limit")
        << QByteArray("[T]\r\nDatenAuswahlCount=1001\r\n") << 0 << false
        << u"DL.INI:2: DatenAuswahlCount=1001: not a channel count of 0..1000"_s;
    // The section is still reported as K1 although its count is refused, and the error points to
    // the DatenK1 line.
    QTest::newRow("K1 count past the limit")
        << QByteArray("[T]\r\nDatenAuswahlCount=-1\r\nDatenK1=1001\r\n") << 0 << true
        << u"DL.INI:3: DatenK1=1001: not a channel count of 0..1000"_s;
  }
  void channelCount() {
    QFETCH(QByteArray, ini);
    QTemporaryDir dir;
    TIniFile file(WriteIni(dir, ini));
    const TChannelCount c = ReadChannelCount(file, u"T"_s);
    QTEST(c.Count, "count");
    QTEST(c.K1, "k1");
    QTEST(c.Error, "error");
  }

  void dataLoggerSection_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("turbo");
    QTest::addColumn<bool>("tmpFile");
    QTest::newRow("defaults") << QByteArray() << 2 << 1 << 1 << true;
    QTest::newRow("in range") << QByteArray(
                                     "[DataLogger]\r\nAbtastrate=10\r\nBereich=7\r\nTurboFactor=10\r\n"
                                     "tmpFile=0\r\n")
                              << 10 << 7 << 10 << false;
    // A value out of range doesn't fall back to the default: a missing Abtastrate gives 2, but 11
    // and -1 both give 0.
    QTest::newRow("Auto is not restored")
        << QByteArray("[DataLogger]\r\nAbtastrate=11\r\n") << 0 << 1 << 1 << true;
    QTest::newRow("negative rate") << QByteArray("[DataLogger]\r\nAbtastrate=-1\r\n") << 0 << 1 << 1 << true;
    // Bereich behaves the same way: 7 is accepted, 8 gives 0, and a missing key gives 1.
    QTest::newRow("range 8") << QByteArray("[DataLogger]\r\nBereich=8\r\n") << 2 << 0 << 1 << true;
    // For TurboFactor, zero and negative values give 1, which is also the default.
    QTest::newRow("turbo 0") << QByteArray("[DataLogger]\r\nTurboFactor=0\r\n") << 2 << 1 << 1 << true;
    QTest::newRow("turbo negative") << QByteArray("[DataLogger]\r\nTurboFactor=-3\r\n") << 2 << 1 << 1
                                    << true;
  }
  void dataLoggerSection() {
    QFETCH(QByteArray, ini);
    QTemporaryDir dir;
    TIniFile file(WriteIni(dir, ini));
    const TDataLoggerSettings d = ReadDataLoggerSettings(file);
    QTEST(d.Abtastrate, "rate");
    QTEST(d.Bereich, "range");
    QTEST(d.TurboFactor, "turbo");
    QTEST(d.TmpFile, "tmpFile");
    // No row sets these two, so they must show their defaults whatever else the section holds.
    QCOMPARE(d.Min, -24);
    QCOMPARE(d.Max, 100);
  }

  // The first name is the device, the second the alternative section. PXR45 and QY124 take the
  // alternative, while the similar PXR4 keeps its own name, so a partial match isn't enough.
  void legendSection() {
    QCOMPARE(LegendSection(u"PXR45"_s, u"PXR45_L"_s), u"PXR45_L"_s);
    QCOMPARE(LegendSection(u"QY124"_s, u"Q"_s), u"Q"_s);
    QCOMPARE(LegendSection(u"PXR4"_s, u"X"_s), u"PXR4"_s);
  }
};

// Runs on a QCoreApplication, so no display is needed. A test that creates widgets could not be
// added here without changing this macro.
QTEST_GUILESS_MAIN(TestDlIni)
#include "tst_dlini.moc"
