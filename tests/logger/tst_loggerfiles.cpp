// The logger's files without a device: the backup rows and their flushing,
// the protocol files (separator, picture name, a row per time-base point,
// the column rule, relative times, a failed commit, a file read back and
// saved again), the reader's rules on hand-made files
// (an old file with an old date pattern, a CSV, an empty file) and the
// replay's waits. Lines are set up by hand in the engine's line model; the
// clock is injected; locales are pinned.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/inifile.h"
#include "core/langtexts.h"
#include "core/regularfile.h"
#include "core/savefile.h"
#include "core/textfile.h"
#include "core/workdir.h"
#include "logger/dlini.h"
#include "logger/legends.h"
#include "logger/loggerengine.h"
#include "logger/loggerfiles.h"
#include "shell/devicetable.h"
#include "shell/langtables.h"
#include "tests/support/fulldisk.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

QString Fixture(const QString& name) { return QStringLiteral(VARNIK_LOGGER_FIXTURES) + u'/' + name; }

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 At(int h, int m, int s, int ms) {
  return QDateTime(QDate(2026, 12, 14), QTime(h, m, s, ms)).toMSecsSinceEpoch();
}

// An engine with hand-made lines: Series1, the right-axis line, an analog
// line "A", a digital line ".D" with its zero line (base -2), a line left
// out of the legend, an analog line "B".
struct TFilesFixture {
  QTemporaryDir Dir;
  QString SavedWorkDir = WorkDir;
  TDeviceTable Table;
  ScriptedPrompts Prompts;
  TLoggerEngine Engine{Table};
  TLoggerFiles Files{Engine};
  qint64 Clock = At(10, 0, 0, 250);

  TFilesFixture() {
    WorkDir = Dir.path();
    Engine.Now = [this] { return Clock; };
    Engine.ChartTitle = u"Datenaufzeichnung 14.12.26 10:00:00"_s;
    Engine.IsStopped = false;
    Engine.LoggerState = TLoggerEngine::Running;
    Engine.UseTmpFile = true;
    Engine.FlushLines = 100;
    TLineModel& l = Engine.Lines();
    TChartLine design;
    design.Tag = LineTagDesign;
    design.InLegend = false;
    l.Add(design);
    l.Add(design);
    TChartLine a;
    a.Title = u"A"_s;
    l.Add(a);
    TChartLine d;
    d.Title = u".D"_s;
    d.Tag = LineTagDigital;
    l.Add(d);
    TChartLine zero;
    zero.Title = u"ZL .D"_s;
    zero.Tag = -2;
    zero.InLegend = false;
    l.Add(zero);
    TChartLine hidden;
    hidden.Title = u"H"_s;
    hidden.InLegend = false;
    l.Add(hidden);
    TChartLine b;
    b.Title = u"B"_s;
    l.Add(b);
    Files.ChartPicture = [] { return QByteArray("\x89PNG picture"); };
  }
  ~TFilesFixture() { WorkDir = SavedWorkDir; }
  // One sample cycle at ms: Series1 and the values of A, .D (state) and B.
  void Cycle(qint64 ms, double a, int state, double b, bool cycle = true) {
    TLineModel& l = Engine.Lines();
    l.Line(0).Append(ms, 0);
    l.Line(2).Append(ms, a);
    l.Line(3).Append(ms, state - 2);
    l.Line(4).Append(ms, -2);
    l.Line(6).Append(ms, b);
    if (cycle) Files.WriteLogLine();
  }
};

}  // namespace

class TestLoggerFiles : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    LoadLangTables();
    LoadLoggerTexts();
  }
  void init() {
    TLangTexts::Instance().SetLanguage(LangGerman);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }

  // ---- rows ----

  void rowFormat_data() {
    QTest::addColumn<double>("a");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("fields");
    QTest::newRow("one decimal") << 12.34 << 1 << u"12,3\t1\t5,0\t"_s;
    QTest::newRow("rounded half away") << -3.25 << 0 << u"-3,3\t0\t5,0\t"_s;
    QTest::newRow("five significant digits") << 12345.67 << 0 << u"12346,0\t0\t5,0\t"_s;
    QTest::newRow("rounding to five digits") << 9999.96 << 1 << u"10000,0\t1\t5,0\t"_s;
    QTest::newRow("exponent form") << 123456.7 << 1 << u"1,2346E+05\t1\t5,0\t"_s;
    QTest::newRow("small") << 0.04 << 0 << u"0,0\t0\t5,0\t"_s;
  }
  // Hidden, design and zero lines add nothing; a digital line writes its state.
  void rowFormat() {
    QFETCH(double, a);
    QFETCH(int, state);
    QFETCH(QString, fields);
    TFilesFixture f;
    f.Cycle(f.Clock, a, state, 5);
    QCOMPARE(f.Files.LogLines, QStringList{u"14.12.2026  \t10:00:00,250\t"_s + fields});
  }

  void rowFormatUsLocale() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TFilesFixture f;
    f.Cycle(f.Clock, 1234.56, 1, 5);
    QCOMPARE(f.Files.LogLines, QStringList{u"12/14/2026  \t10:00:00,250\t1234.6\t1\t5.0\t"_s});
  }

  // A line without a point yet gives an empty field, the row is kept; a
  // stopped engine writes none.
  void rowWithoutValue() {
    TFilesFixture f;
    f.Engine.Lines().Line(0).Append(f.Clock, 0);
    f.Engine.Lines().Line(6).Append(f.Clock, 1);
    f.Files.WriteLogLine();
    QCOMPARE(f.Files.LogLines, QStringList{u"14.12.2026  \t10:00:00,250\t\t\t1,0\t"_s});
    f.Files.LogLines.clear();
    f.Engine.IsStopped = true;
    f.Cycle(f.Clock, 1, 1, 1);
    QVERIFY(f.Files.LogLines.isEmpty());
    f.Engine.IsStopped = false;
    f.Engine.UseTmpFile = false;
    f.Cycle(f.Clock, 1, 1, 1);
    QVERIFY(f.Files.LogLines.isEmpty());
  }

  // The heading at the start, the rows appended every FlushLines cycles.
  void backupFlush() {
    TFilesFixture f;
    f.Engine.FlushLines = 3;
    QString why;
    QVERIFY(f.Files.RecordingStarting(&why));
    QCOMPARE(ReadAll(TLoggerFiles::TmpFileName()),
             QByteArray("Datenaufzeichnung 14.12.26 10:00:00\r\n\r\n\t\tA\t.D\tB\t\r\n"));
    f.Cycle(At(10, 0, 0, 0), 1, 0, 2);
    f.Cycle(At(10, 0, 0, 500), 1.5, 1, 2);
    QCOMPARE(f.Files.LogLines.size(), 2);
    f.Cycle(At(10, 0, 1, 0), 2, 0, 2);
    QVERIFY(f.Files.LogLines.isEmpty());
    const QList<QByteArray> lines = ReadAll(TLoggerFiles::TmpFileName()).split('\n');
    QCOMPARE(lines.size(), 7);  // 3 + 3 rows + the empty rest after the last line end
    QCOMPARE(lines[4], QByteArray("14.12.2026  \t10:00:00,500\t1,5\t1\t2,0\t\r"));
  }

  // DL.tmp that cannot be made refuses the start with the reason; rows that
  // cannot be appended stay, a warning is given once, 1000 rows are dropped.
  void backupFailing() {
    TFilesFixture f;
    f.Engine.FlushLines = 10;
    QVERIFY(QDir(f.Dir.path()).mkdir(u"DL.tmp"_s));
    QString why;
    QVERIFY(!f.Files.RecordingStarting(&why));
    QVERIFY2(why.contains(u"DL.tmp"_s), qPrintable(why));
    QSignalSpy warnings(&f.Files, &TLoggerFiles::Warning);
    for (int i = 0; i < 25; ++i) f.Cycle(At(10, 0, i, 0), i, i % 2, 0);
    QCOMPARE(f.Files.LogLines.size(), 25);
    QCOMPARE(warnings.size(), 1);
    QVERIFY(f.Files.BackupFailing());
    for (int i = 25; i < TLoggerFiles::MaxLogLines; ++i) f.Cycle(At(10, 0, 0, 0) + i * 1000, i, 0, 0);
    QCOMPARE(f.Files.LogLines.size(), 0);
    QCOMPARE(warnings.size(), 1);
    // Writable again: the next flush goes out and the warning may come again.
    QVERIFY(QDir(f.Dir.path()).rmdir(u"DL.tmp"_s));
    for (int i = 0; i < 10; ++i) f.Cycle(At(11, 0, i, 0), i, 0, 0);
    QVERIFY(f.Files.LogLines.isEmpty());
    QVERIFY(!f.Files.BackupFailing());
  }

  // The pattern has numbers only, so that the dates can be read back.
  void datePattern_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << u"dd.MM.yyyy"_s;
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << u"M/d/yyyy"_s;
    QTest::newRow("C: month name") << QLocale::c() << u"d MM yyyy"_s;
  }
  void datePattern() {
    QFETCH(QLocale, locale);
    QFETCH(QString, pattern);
    QLocale::setDefault(locale);
    QCOMPARE(LogDatePattern(), pattern);
  }

  void timeText_data() {
    QTest::addColumn<int>("ms");
    QTest::addColumn<bool>("withMs");
    QTest::addColumn<QString>("text");
    QTest::newRow("ms") << ((9 * 60 + 5) * 60 + 3) * 1000 + 7 << true << u"09:05:03,007"_s;
    QTest::newRow("seconds") << ((23 * 60 + 59) * 60 + 59) * 1000 + 999 << false << u"23:59:59"_s;
  }
  void timeText() {
    QFETCH(int, ms);
    QFETCH(bool, withMs);
    QFETCH(QString, text);
    QCOMPARE(LogTimeText(ms, withMs), text);
  }

  // ---- protocol files ----

  void pictureName_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("picture");
    QTest::newRow("csv") << u"/d/x.csv"_s << u"/d/x.png"_s;
    QTest::newRow("LOG") << u"/d/x.LOG"_s << u"/d/x.png"_s;
    QTest::newRow("no extension") << u"/d/data"_s << u"/d/data.png"_s;
    QTest::newRow("long extension") << u"/d/run.log1"_s << u"/d/run.png"_s;
    QTest::newRow("two dots") << u"/d/a.b.LOG"_s << u"/d/a.b.png"_s;
  }
  void pictureName() {
    QFETCH(QString, file);
    QFETCH(QString, picture);
    QCOMPARE(TLoggerFiles::PictureName(file), picture);
  }

  void protocolFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QStringList>("expected");
    const QString head = u"Datenaufzeichnung 14.12.26 10:00:00"_s;
    QTest::newRow("LOG, 500 ms")
        << u"x.LOG"_s << false << 500
        << QStringList{head, u"dd.MM.yyyy"_s, u"\t\tA\t.D\tB\t"_s,
                       u"14.12.2026  \t10:00:00,000\t1,0\t0\t7,0\t"_s,
                       u"14.12.2026  \t10:00:00,500\t1,0\t1\t7,0\t"_s,
                       u"14.12.2026  \t10:00:01,000\t3,0\t1\t8,0\t"_s,
                       u"14.12.2026  \t10:00:01,500\t3,0\t1\t9,0\t"_s};
    QTest::newRow("csv, 1 s, relative")
        << u"x.csv"_s << true << 1000
        << QStringList{head, u"dd.MM.yyyy"_s, u";;A;.D;B;"_s, u"30.12.1899  ;00:00:00;1,0;0;7,0;"_s,
                       u"30.12.1899  ;00:00:00;1,0;1;7,0;"_s, u"30.12.1899  ;00:00:01;3,0;1;8,0;"_s,
                       u"30.12.1899  ;00:00:01;3,0;1;9,0;"_s};
  }
  // N points of Series1 give N rows, the last one too; each column shows its
  // latest point not later than the row (staggered points); the picture
  // beside it.
  void protocolFile() {
    QFETCH(QString, name);
    QFETCH(bool, relative);
    QFETCH(int, interval);
    QFETCH(QStringList, expected);
    TFilesFixture f;
    f.Engine.SampleInterval = interval;
    TLineModel& l = f.Engine.Lines();
    for (int i = 0; i < 4; ++i) l.Line(0).Append(At(10, 0, 0, 0) + i * 500, 0);
    l.Line(2).Append(At(10, 0, 0, 0), 1);
    l.Line(2).Append(At(10, 0, 0, 900), 3);  // staggered: shown from 1,000 on
    l.Line(3).Append(At(10, 0, 0, 0), -2);
    l.Line(3).Append(At(10, 0, 0, 500), -1);
    l.Line(6).Append(At(9, 59, 59, 0), 7);  // before the first row
    l.Line(6).Append(At(10, 0, 1, 0), 8);
    l.Line(6).Append(At(10, 0, 1, 400), 9);
    const QString path = f.Dir.filePath(name);
    QVERIFY(f.Files.WriteProtocolFile(path, relative));
    QString text = QString::fromLatin1(ReadAll(path));
    QVERIFY(text.endsWith(u"\r\n"_s));
    text.chop(2);
    QCOMPARE(text.split(u"\r\n"_s), expected);
    QCOMPARE(ReadAll(f.Dir.filePath(u"x.png"_s)), QByteArray("\x89PNG picture"));
  }

  // The whole dialogue: No, Cancel, then Yes with a name.
  void saveDialogue() {
    TFilesFixture f;
    f.Cycle(At(10, 0, 0, 0), 1, 0, 2, false);
    f.Cycle(At(10, 0, 0, 500), 1, 0, 2, false);
    f.Prompts.ExpectMessage(u"Protokolldatei"_s, PbNo);
    QVERIFY(!f.Files.SaveLogFile());
    f.Prompts.ExpectMessage(u"Protokolldatei"_s, PbYes).ExpectSaveFile(QString());
    QVERIFY(!f.Files.SaveLogFile());
    const QString path = f.Dir.filePath(u"run"_s);
    f.Prompts.ExpectMessage(u"Protokolldatei"_s, PbYes)
        .ExpectSaveFile(path)
        .ExpectMessage(u"Relative Zeit in Datei?"_s, PbNo);
    QVERIFY(f.Files.SaveLogFile());
    QVERIFY(f.Prompts.AllAnswered());
    QCOMPARE(f.Prompts.LastFileRequest().Title, u"Graphik-Datei speichern"_s);
    QVERIFY(QFile::exists(path + u".LOG"_s));
    QVERIFY(QFile::exists(f.Dir.filePath(u"run.png"_s)));
    QVERIFY(QDir(f.Dir.path()).entryList(QDir::Files).size() == 2);
  }

  // A commit that fails shows IDS_35 and leaves the old file whole.
  void saveFails() {
    TFilesFixture f;
    for (int i = 0; i < 200; ++i) f.Cycle(At(10, 0, 0, 0) + i * 500, i, i % 2, 2, false);
    const QString path = f.Dir.filePath(u"old.LOG"_s);
    QVERIFY(SaveFileWhole(path, "old content\r\n"));
    f.Prompts.ExpectMessage(u"already exists"_s, PbYes).ExpectMessage(u"Error while writing file!"_s);
    {
      const FileSizeLimit limit(1000);
      QVERIFY(limit.IsSet());
      QVERIFY(!f.Files.WriteProtocolFile(path, false));
    }
    QVERIFY(f.Prompts.AllAnswered());
    QCOMPARE(ReadAll(path), QByteArray("old content\r\n"));
    QVERIFY(!QFile::exists(f.Dir.filePath(u"old.png"_s)));
  }

  // A file with whole-second times, read back and saved again as LOG and as
  // CSV three times in a row at a rate of 500 ms: every row, its time as the
  // file wrote it (no milliseconds made up) and its values.
  void readSavedAgain() {
    TFilesFixture f;
    f.Engine.IsStopped = true;
    f.Engine.LoggerState = TLoggerEngine::Stopped;
    f.Engine.SampleInterval = 500;
    const QByteArray original =
        "Datenaufzeichnung 14.12.26 10:00:00\r\ndd.MM.yyyy\r\n\t\tA\t.D\t\r\n"
        "14.12.2026  \t10:00:00\t1,5\t0\t\r\n"
        "14.12.2026  \t10:00:01\t2,5\t1\t\r\n"
        "14.12.2026  \t10:00:02\t-3,0\t1\t\r\n";
    QString log = f.Dir.filePath(u"run0.LOG"_s);
    QVERIFY(SaveFileWhole(log, original));
    for (int round = 1; round <= 3; ++round) {
      QVERIFY(f.Files.ReadLogFile(log));
      log = f.Dir.filePath(u"run%1.LOG"_s.arg(round));
      const QString csv = f.Dir.filePath(u"run%1.CSV"_s.arg(round));
      QVERIFY(f.Files.WriteProtocolFile(log, false));
      QVERIFY(f.Files.WriteProtocolFile(csv, false));
      QCOMPARE(ReadAll(log), original);
      QCOMPARE(ReadAll(csv), QByteArray(original).replace('\t', ';'));
    }
    QVERIFY(f.Prompts.AllAnswered());
  }

  // ---- reading ----

  // The old program's file: heading " ; ", old date pattern with two-digit
  // years, a digital column, a bad value (line cut), a bad date (line
  // skipped), an empty line. (A row with more fields than the heading is
  // not taken: see hostile.)
  void readOldFile() {
    TFilesFixture f;
    f.Engine.IsStopped = true;
    f.Engine.LoggerState = TLoggerEngine::Stopped;
    f.Engine.LineWidth = 2;
    f.Prompts.ExpectMessage(u"old.LOG:6, old.LOG:7"_s);
    QSignalSpy replaced(&f.Files, &TLoggerFiles::LinesReplaced);
    QVERIFY(f.Files.ReadLogFile(Fixture(u"old.LOG"_s)));
    QVERIFY(f.Prompts.AllAnswered());
    QCOMPARE(replaced.size(), 1);
    const TLineModel& l = f.Engine.Lines();
    QCOMPARE(l.Count(), 6);  // Series1, Series2, three columns, one zero line
    QCOMPARE(l.Line(2).Title, u"Flammenstrom"_s);
    QCOMPARE(l.Line(2).Width, 2);
    QCOMPARE(l.Line(3).Title, u".Ventil 1"_s);
    QCOMPARE(l.Line(3).Tag, LineTagDigital);
    QVERIFY(l.Line(3).Step);
    QCOMPARE(l.Line(4).Tag, -2);
    QVERIFY(!l.Line(4).InLegend);
    QCOMPARE(l.Line(4).Style, Qt::DotLine);
    QCOMPARE(l.Line(5).Title, u"Temperatur"_s);
    QCOMPARE(l.Line(5).Colour, QColor::fromRgba(LineColours[2]));
    QCOMPARE(f.Engine.ChartTitle, u"Datenaufzeichnung 14.12.26 10:00:00"_s);
    QCOMPARE(f.Engine.LoggerState, int(TLoggerEngine::Stopped));
    QCOMPARE(f.Engine.StartTime, At(10, 0, 0, 0));
    QCOMPARE(f.Engine.LastTime, At(10, 0, 2, 0));
    auto values = [&](int line) {
      QList<QPair<qint64, double>> v;
      for (const TSample& s : l.Line(line).Points) v.append({s.Ms - At(10, 0, 0, 0), s.Value});
      return v;
    };
    using V = QList<QPair<qint64, double>>;
    QCOMPARE(values(0), (V{{0, 1.5}, {500, 2.5}, {1000, 3.5}, {2000, 5.5}}));
    QCOMPARE(values(2), (V{{0, 1.5}, {500, 2.5}, {1000, 3.5}, {2000, 5.5}}));
    QCOMPARE(values(3), (V{{0, -1}, {500, -2}, {2000, -1}}));
    QCOMPARE(values(4), (V{{0, -2}, {500, -2}, {2000, -2}}));
    QCOMPARE(values(5), (V{{0, 20}, {500, 21}, {2000, 24}}));
  }

  void readEmptyFields_data() {
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QList<int>>("points");  // per column A, .D, B
    QTest::newRow("first") << u"\t1\t2,0\t"_s << QList<int>{0, 1, 1};
    QTest::newRow("two-state") << u"1,5\t\t2,0\t"_s << QList<int>{1, 0, 1};
    QTest::newRow("last two") << u"1,5\t\t\t"_s << QList<int>{1, 0, 0};
  }
  // An empty field, as the backup writes one for a line without a value, is
  // no point for its column; the row and the other columns are kept, the
  // time base gets its point, and nothing is reported.
  void readEmptyFields() {
    QFETCH(QString, fields);
    QFETCH(QList<int>, points);
    TLogFile file;
    QVERIFY(ParseLogFile({u"Titel"_s, QString(), u"\t\tA\t.D\tB\t"_s, u"14.12.2026  \t10:00:00,250\t"_s + fields},
                         u"x.LOG"_s, 1, file));
    QCOMPARE(file.Problems, QStringList());
    QCOMPARE(file.Rows.size(), size_t(1));
    ApplyLogRow(file.Lines, file.Rows[0]);
    // Series1, Series2, A, .D with its zero line, B.
    QCOMPARE(file.Lines.Count(), 6);
    QCOMPARE(file.Lines.Line(0).Points.size(), size_t(1));
    const QList<int> counted{int(file.Lines.Line(2).Points.size()), int(file.Lines.Line(3).Points.size()),
                             int(file.Lines.Line(5).Points.size())};
    QCOMPARE(counted, points);
  }

  void refused_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("csv") << Fixture(u"table.CSV"_s) << u"table.CSV:3: keine Überschrift"_s;
    QTest::newRow("empty") << Fixture(u"empty.LOG"_s) << u"empty.LOG:1: keine Überschrift"_s;
  }
  // A refused file changes neither lines nor state.
  void refused() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    TFilesFixture f;
    f.Engine.IsStopped = true;
    f.Engine.LoggerState = TLoggerEngine::Selecting;
    f.Cycle(At(10, 0, 0, 0), 1, 0, 2, false);
    const quint64 generation = f.Engine.Lines().Generation();
    f.Prompts.ExpectMessage(message);
    QVERIFY(!f.Files.ReadLogFile(file));
    QVERIFY(f.Prompts.AllAnswered());
    QCOMPARE(f.Engine.Lines().Count(), 7);
    QCOMPARE(f.Engine.Lines().Generation(), generation);
    QCOMPARE(f.Engine.LoggerState, int(TLoggerEngine::Selecting));
  }

  // Files made to exhaust the memory: refused with the name, the line and
  // why before anything is made for them (nothing changes), or, for a row
  // with more fields than the heading, that row left out and named.
  void hostile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("bytes");  // grown to this size (0: as written)
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("taken");
    const QByteArray top = "Titel\r\n\r\n";
    const QByteArray row = "14.12.2026  \t10:00:00,000\t1,5\t";
    QTest::newRow("heading of a million TABs")
        << top + QByteArray(1'000'000, '\t') + "\r\n" + row + "\r\n" << qint64(0)
        << u"x.LOG:3: 999998 Spalten, mehr als die 1000 Kanäle des Loggers"_s << false;
    QTest::newRow("one column past the limit")
        << top + "\t\t" + QByteArray(1001 * 2, 'a').replace("aa", "a\t") + "\r\n" + row + "\r\n" << qint64(0)
        << u"x.LOG:3: 1001 Spalten, mehr als die 1000 Kanäle"_s << false;
    QTest::newRow("row with more fields than the heading")
        << top + "\t\tA\t\r\n" + row + "\r\n" + row + "2,5\t3,5\t\r\n" << qint64(0)
        << u"x.LOG:5: mehr Felder als die Überschrift Spalten hat"_s << true;
    QTest::newRow("file over its limit") << top + "\t\tA\t\r\n" + row + "\r\n" << MaxUserFileBytes + 1
                                         << u"x.LOG\r\nlarger than 64 MB"_s << false;
  }
  void hostile() {
    QFETCH(QByteArray, content);
    QFETCH(qint64, bytes);
    QFETCH(QString, message);
    QFETCH(bool, taken);
    TFilesFixture f;
    f.Engine.IsStopped = true;
    f.Engine.LoggerState = TLoggerEngine::Selecting;
    f.Cycle(At(10, 0, 0, 0), 1, 0, 2, false);
    const QString path = f.Dir.filePath(u"x.LOG"_s);
    QVERIFY(SaveFileWhole(path, content));
    if (bytes > 0) QVERIFY(QFile::resize(path, bytes));  // sparse: no disk used
    const quint64 generation = f.Engine.Lines().Generation();
    f.Prompts.ExpectMessage(message);
    QCOMPARE(f.Files.ReadLogFile(path), taken);
    QVERIFY(f.Prompts.AllAnswered());
    if (taken) {
      QCOMPARE(f.Engine.Lines().Count(), 3);  // Series1, Series2, A
      QCOMPARE(f.Engine.Lines().Line(2).Points.size(), size_t(1));
      return;
    }
    QCOMPARE(f.Engine.Lines().Count(), 7);
    QCOMPARE(f.Engine.Lines().Generation(), generation);
    QCOMPARE(f.Engine.LoggerState, int(TLoggerEngine::Selecting));
  }

  // Nothing is read or replayed while sampling runs or pauses.
  void noReadWhileRecording_data() {
    QTest::addColumn<int>("state");
    QTest::newRow("running") << int(TLoggerEngine::Running);
    QTest::newRow("paused") << int(TLoggerEngine::Paused);
  }
  void noReadWhileRecording() {
    QFETCH(int, state);
    TFilesFixture f;
    f.Engine.LoggerState = state;
    f.Engine.IsStopped = state == TLoggerEngine::Paused;
    QVERIFY(!f.Files.ReadLogFile(Fixture(u"old.LOG"_s)));
    QVERIFY(!f.Files.StartReplay(Fixture(u"old.LOG"_s)));
    QCOMPARE(f.Engine.Lines().Count(), 7);
  }

  // Without a time base the file holds its three lines and no picture follows.
  void saveWithoutTimeBase() {
    TFilesFixture f;
    const QString path = f.Dir.filePath(u"empty.LOG"_s);
    QVERIFY(f.Files.WriteProtocolFile(path, false));
    QCOMPARE(ReadAll(path).count("\r\n"), 3);
    QVERIFY(!QFile::exists(f.Dir.filePath(u"empty.png"_s)));
  }

  void datePatterns_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDate>("date");
    QTest::newRow("four-digit") << u"14.12.2026"_s << u"dd.MM.yyyy"_s << QDate(2026, 12, 14);
    QTest::newRow("old letters, two-digit year") << u"14.12.26"_s << u"dd.mm.yy"_s << QDate(2026, 12, 14);
    QTest::newRow("US order") << u"12/4/2026"_s << u"M/d/yyyy"_s << QDate(2026, 12, 4);
    QTest::newRow("trailing separator") << u"14.12.2026."_s << u"dd.MM.yyyy"_s << QDate(2026, 12, 14);
    QTest::newRow("other separators") << u"14-12-2026"_s << u"dd.MM.yyyy"_s << QDate(2026, 12, 14);
    QTest::newRow("bad month") << u"14.13.2026"_s << u"dd.MM.yyyy"_s << QDate();
    QTest::newRow("letters") << u"14.xx.2026"_s << u"dd.MM.yyyy"_s << QDate();
    QTest::newRow("long digit run") << u"14.12.20261234567890123"_s << u"dd.MM.yyyy"_s << QDate();
  }
  void datePatterns() {
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QDate, date);
    QCOMPARE(ParseLogDate(text, QtDatePattern(pattern)), date);
  }

  // DL.tmp: an empty second line reads the dates with the locale's pattern;
  // the values come back as written, within the format's precision.
  void backupReadBack_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("C") << QLocale::c();
  }
  void backupReadBack() {
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    TFilesFixture f;
    QString why;
    QVERIFY(f.Files.RecordingStarting(&why));
    f.Cycle(At(10, 0, 0, 0), 21.04, 1, -5);
    f.Cycle(At(10, 0, 0, 500), 22.06, 0, -6);
    f.Engine.Stop();  // appends the two rows
    QVERIFY(f.Files.ReadLogFile(TLoggerFiles::TmpFileName()));
    const TLineModel& l = f.Engine.Lines();
    QCOMPARE(l.Line(2).Title, u"A"_s);
    QCOMPARE(l.Line(2).Points.size(), size_t(2));
    QCOMPARE(l.Line(2).Points[1].Ms, At(10, 0, 0, 500));
    QCOMPARE(l.Line(2).Points[1].Value, 22.1);
    QCOMPARE(l.Line(3).Points[0].Value, -1.0);  // state 1 on base -2
    QCOMPARE(l.Line(5).Points[1].Value, -6.0);
  }

  // ---- replay ----

  // Rows 500 ms apart with TurboFactor 10 wait 50 ms each; the rows'
  // points are added one by one.
  void replayWaits() {
    TFilesFixture f;
    f.Engine.IsStopped = true;
    f.Engine.LoggerState = TLoggerEngine::Stopped;
    f.Engine.TurboFactor = 10;
    f.Prompts.ExpectMessage(u"old.LOG:6"_s);
    QSignalSpy steps(&f.Files, &TLoggerFiles::ReplayStepped);
    QSignalSpy finished(&f.Files, &TLoggerFiles::ReplayFinished);
    QVERIFY(f.Files.StartReplay(Fixture(u"old.LOG"_s)));
    QVERIFY(f.Files.Replaying());
    QCOMPARE(f.Engine.Lines().Line(2).Points.size(), size_t(0));
    QVERIFY(finished.wait(5000));
    QCOMPARE(f.Files.ReplayWaits, (QList<int>{0, 50, 50, 100}));
    QCOMPARE(steps.size(), 4);
    QCOMPARE(f.Engine.Lines().Line(2).Points.size(), size_t(4));
    QCOMPARE(f.Engine.StartTime, At(10, 0, 0, 0));
    QCOMPARE(f.Engine.LastTime, At(10, 0, 2, 0));
    QCOMPARE(f.Engine.LoggerState, int(TLoggerEngine::Stopped));
  }

  // A new read ends a replay; TurboFactor 0 from DL.INI counts as 1.
  void replayStopped() {
    TFilesFixture f;
    f.Engine.IsStopped = true;
    f.Engine.LoggerState = TLoggerEngine::Stopped;
    {
      TIniFile ini(DlIniPath());
      ini.WriteInteger(u"DataLogger"_s, u"TurboFactor"_s, 0);
      QVERIFY(ini.Save());
    }
    {
      TIniFile ini(DlIniPath());
      QCOMPARE(ReadDataLoggerSettings(ini).TurboFactor, 1);
    }
    f.Engine.TurboFactor = 0;
    f.Prompts.ExpectMessage(u"old.LOG:6"_s).ExpectMessage(u"old.LOG:6"_s);
    QVERIFY(f.Files.StartReplay(Fixture(u"old.LOG"_s)));
    QCOMPARE(f.Files.ReplayWaits, QList<int>{0});
    QVERIFY(QTest::qWaitFor([&] { return f.Files.ReplayWaits.size() >= 2; }));
    QCOMPARE(f.Files.ReplayWaits[1], 500);
    QVERIFY(f.Files.ReadLogFile(Fixture(u"old.LOG"_s)));
    QVERIFY(!f.Files.Replaying());
    QCOMPARE(f.Engine.Lines().Line(2).Points.size(), size_t(4));
  }
};

QTEST_MAIN(TestLoggerFiles)
#include "tst_loggerfiles.moc"
