// The line recorder without a window: the channel tables of both windows, the
// sample time, the lines a choice gives, the moving axis, the exported text,
// the backup file in its two forms and batches, and the crosshair readout.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "core/busdevice.h"
#include "core/langtexts.h"
#include "core/workdir.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/core/eepromform.h"
#include "devices/eeprom/core/eepromsymbols.h"
#include "devices/eeprom/recorder/linerecorder.h"
#include "devices/eeprom/vtk/vtkrecorder.h"
#include "devices/eeprom/vtk465/vtk465recorder.h"
#include "shell/langtables.h"
#include "sim/eepromdevice.h"

using namespace Qt::StringLiterals;

namespace {

// Only the exact name "vtk465" selects the second policy; any other string gets the Vtk one, so a
// new data row must spell the window name exactly.
const TRecorderPolicy& PolicyOf(const QString& window) {
  return window == u"vtk465" ? Vtk465::RecorderPolicy() : Vtk::RecorderPolicy();
}

// The box captions as TfrmVTK's language table has them; TfrmVTK465's boxes by name.
TLineRecorder::TBoxCaption CaptionsOf(const TLineRecorder& r) {
  // The callback holds the recorder by reference, so it may only be used while that recorder
  // lives. The caption is looked up on each call, which lets retitle() pass the same kind of
  // callback after a language switch.
  return [&r](int channel) {
    const QString box = r.Channels().value(channel).Box;
    return r.Policy().Form == u"frmVTK" ? LangText(u"frmVTK."_s + box, box) : box;
  };
}

QStringList Titles(const TLineModel& m) {
  QStringList out;
  for (int i = 0; i < m.Count(); ++i) out << m.Line(i).Title;
  return out;
}

QList<int> Tags(const TLineModel& m) {
  QList<int> out;
  for (int i = 0; i < m.Count(); ++i) out << m.Line(i).Tag;
  return out;
}

// A file that cannot be opened gives an empty list, the same as an empty file. The backup tests
// therefore compare the header line or a line count, which a missing file cannot satisfy.
QStringList FileLines(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromLatin1(f.readAll()).split(u"\r\n"_s);
  // The CR LF that ends the last line leaves an empty piece after the split. Dropping it makes
  // size() the number of lines written.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Formats in local time, as T0 is built from a local date and time, so the expected texts do not
// depend on the machine's time zone.
QString DateTimeOf(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toString(LogDatePattern() + u" hh:mm:ss"_s); }
QString DateSemicolonTime(qint64 ms) {
  const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms);
  return t.toString(LogDatePattern()) + u';' + t.toString(u"hh:mm:ss"_s);
}

// crosshair() expects exactly this time of day back as "10:20:30", so changing it means changing
// that text too.
const qint64 T0 = QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)).toMSecsSinceEpoch();

}  // namespace

// Qt Test runs initTestCase() once and init() before each test function and each of its data rows.
// The tests share process-wide state, namely the language, the language tables, BatchLines,
// WorkDir and CurrentBusDevice, so a test that changes one of them must leave it fit for the next.
class TestLineRecorder : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    // The default locale is process-wide; fixing it keeps the tests independent of the settings of
    // the machine they run on.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    TLangTable table;
    // value(0) gives an empty name when no frmVTK table is listed. A check that fails here stops
    // the whole run, since the later tests compare captions from this table.
    QVERIFY(ReadLangTable(EepromLangTableFiles().filter(u"frmVTK."_s).value(0), table));
    AddLangTable(table);
  }
  void init() {
    // seriesOrder() and retitle() switch to German, and a failed check returns from the test at
    // once. Setting the language here rather than at their end covers both cases.
    TLangTexts::Instance().SetLanguage(LangEnglish);
    // A static of the recorder, so it holds for every instance; backup() and backupFails() count
    // their samples from it.
    TLineRecorder::BatchLines = 50;
  }

  // Both tables: their rows, a box per choice and a symbol per row, no name twice.
  void channelTables_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("rows");
    // Rows with a box are fewer than all rows: 19 against 17 and 16 against 15, which leaves two
    // and one rows that have no box.
    QTest::addColumn<int>("boxes");
    QTest::newRow("TfrmVTK") << u"vtk"_s << 19 << 17;
    QTest::newRow("TfrmVTK465") << u"vtk465"_s << 16 << 15;
  }
  void channelTables() {
    QFETCH(QString, folder);
    QFETCH(int, rows);
    QFETCH(int, boxes);
    QString error;
    const auto parsed = ParseRecorderChannels(EepromDataFile(folder + u"/recorder.txt"_s), folder, &error);
    QVERIFY2(parsed, qPrintable(error));
    QCOMPARE(parsed->size(), rows);
    QSet<QString> names, boxNames;
    for (int i = 0; i < parsed->size(); ++i) {
      const TRecorderChannel& c = parsed->at(i);
      QVERIFY2(!names.contains(c.Name), qPrintable(c.Name));
      names.insert(c.Name);
      if (c.Box.isEmpty()) continue;
      // The number in a box name is the row's index in the table. A ticked channel 5 is thus row 5
      // and ChkGrpData_5, and a row inserted in the middle would shift every later box.
      QCOMPARE(c.Box, u"ChkGrpData_%1"_s.arg(i));
      boxNames.insert(c.Box);
    }
    QCOMPARE(boxNames.size(), boxes);
    // the thresholds are analog channels without a box, each named by the policy
    for (const TRecorderThreshold& t : PolicyOf(folder).Thresholds) {
      QVERIFY(parsed->at(t.Threshold).Box.isEmpty());
      // The current of a threshold pair must be an analog channel that can be ticked, because
      // ticking it is what brings the threshold line along.
      QVERIFY(!parsed->at(t.Current).Bit);
      QVERIFY(!parsed->at(t.Current).Box.isEmpty());
    }
  }

  // TfrmVTK's boxes are in its layout and language table; each channel is a symbol of its profiles.
  void vtkChannelsExist_data() {
    QTest::addColumn<QString>("profile");
    QTest::newRow("vtk460-fw11") << u"vtk460-fw11"_s;
    QTest::newRow("vtk480-ktv-fw12") << u"vtk480-ktv-fw12"_s;
    QTest::newRow("mrq798-fw12") << u"mrq798-fw12"_s;
  }
  void vtkChannelsExist() {
    QFETCH(QString, profile);
    const RecorderChannels& channels = RecorderChannelsOf(u"vtk"_s);
    QCOMPARE(channels.size(), 19);
    TEepromForm form;
    QString error;
    QVERIFY2(form.LoadLayout(EepromDataFile(u"frmVTK.layout"_s), u"frmVTK.layout"_s, &error), qPrintable(error));
    TLangTable table;
    ReadLangTable(u":/lang/eeprom/frmVTK.txt"_s, table);
    for (const TRecorderChannel& c : channels) {
      if (c.Box.isEmpty()) continue;
      QVERIFY2(form.Has(c.Box), qPrintable(c.Box));
      QVERIFY2(table.Find(u"frmVTK."_s + c.Box), qPrintable(c.Box));
    }
    for (const char* key : {"IDS_153", "IDS_156", "IDS_157", "IDS_163", "IDS_170", "IDS_171", "GrpBxValues"})
      QVERIFY2(table.Find(u"frmVTK."_s + QLatin1String(key)), key);
    const std::optional<SimEepromProfile> p = SimEepromProfile::Named(profile, &error);
    QVERIFY2(p, qPrintable(error));
    QTemporaryDir dir;
    // WorkDir is a global, pointed at the temporary directory only while the symbol file is
    // written and loaded.
    const QString saved = WorkDir;
    WorkDir = dir.path();
    TEepromSymbols symbols;
    if (!WriteEepromSymbolFile(dir.path(), *p).isEmpty()) symbols.Load(u"VTK"_s, p->Table.BaseName);
    // Restored before the next check, because a failing QVERIFY leaves the function and would
    // leave later tests with a directory that is deleted.
    WorkDir = saved;
    QVERIFY(symbols.Loaded());
    // each resolves as the recorder resolves it
    for (const TRecorderChannel& c : channels) {
      TmueC_Var var(QString(), QString(), c.Name, c.Bit ? dtBit : dtUChar, c.Offset, c.Factor);
      QVERIFY2(var.Resolve(symbols.Device()), qPrintable(c.Name));
    }
    // The global outlives the local symbols and the temporary directory, so it is cleared by hand.
    CurrentBusDevice.reset();
  }

  void periodParse_data() {
    // The text is in seconds, the result in milliseconds. "1,2345" is 1234.5 ms and rounds to
    // 1235, while "0.2" is raised to 500 and "70" is cut to 65000.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("period");  // -1: refused
    QTest::newRow("comma") << u"0,5"_s << 500;
    QTest::newRow("point") << u"0.5"_s << 500;
    QTest::newRow("below the least") << u"0.2"_s << 500;
    QTest::newRow("above the most") << u"70"_s << 65000;
    QTest::newRow("rounded") << u"1,2345"_s << 1235;
    QTest::newRow("empty keeps") << u""_s << 3000;
    QTest::newRow("no number") << u"x"_s << -1;
  }
  void periodParse() {
    QFETCH(QString, text);
    QFETCH(int, period);
    // The 3000 is the period in force, which an empty text keeps. A refused text gives no value,
    // shown here as -1.
    QCOMPARE(TLineRecorder::ParsePeriod(text, 3000).value_or(-1), period);
  }

  // The lines a choice gives, in their order: titles and tags.
  void seriesOrder_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("language");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<int>>("tags");
    // The order of ticking does not matter: 2, 13, 0, 5 gives the flame signals first, each
    // followed by its threshold, then the traces by channel number. Each trace has an untitled
    // baseline tagged -2 * (channel + 1), so channel 0 has -2 and channel 2 has -6.
    QTest::newRow("VTK 480, both flames") << u"vtk"_s << u"VTK 480 -Fw12"_s << int(LangEnglish)
                                          << QList<int>{2, 13, 0, 5}
                                          << QStringList{u"Series1"_s, u"Flame signal PB"_s,
                                                         u"Switch-off threshold PB"_s, u"Flame signal MB"_s,
                                                         u"Switch-off threshold MB"_s, u"Safety interlock"_s,
                                                         QString(), u"Fault"_s, QString()}
                                          << QList<int>{2, 0, 0, 0, 0, -1, -2, -1, -6};
    QTest::newRow("VTK 460 KTV: no threshold") << u"vtk"_s << u"VTK 460 KTV -Fw11"_s << int(LangEnglish)
                                               << QList<int>{5, 4}
                                               << QStringList{u"Series1"_s, u"Flame signal PB"_s, u"Gas valve V1"_s,
                                                              QString()}
                                               << QList<int>{2, 0, -1, -10};
    QTest::newRow("VTK 480 KTV: no main threshold")
        << u"vtk"_s << u"VTK 480 KTV -Fw12"_s << int(LangEnglish) << QList<int>{13, 5}
        << QStringList{u"Series1"_s, u"Flame signal PB"_s, u"Switch-off threshold PB"_s, u"Flame signal MB"_s}
        << QList<int>{2, 0, 0, 0};
    QTest::newRow("single burner: no \" ZB\"") << u"vtk"_s << u"VTK 460 -Fw11"_s << int(LangGerman)
                                                << QList<int>{5}
                                                << QStringList{u"Series1"_s, u"Flammensignal ZB"_s,
                                                               u"Abschaltschwelle"_s}
                                                << QList<int>{2, 0, 0};
    // The threshold title stays German here although the language is English, and the other titles
    // are the bare box names.
    QTest::newRow("TfrmVTK465") << u"vtk465"_s << u"VTK 465 -Fw01"_s << int(LangEnglish) << QList<int>{0, 5}
                                << QStringList{u"Series1"_s, u"ChkGrpData_5"_s, u"Abschaltschwelle"_s,
                                               u"ChkGrpData_0"_s, QString()}
                                << QList<int>{2, 0, 0, -1, -2};
  }
  void seriesOrder() {
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(int, language);
    QFETCH(QList<int>, ticked);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, tags);
    TLangTexts::Instance().SetLanguage(language);
    TLineRecorder r(PolicyOf(window));
    QVERIFY(r.Setup(ticked, caption, CaptionsOf(r)));
    QCOMPARE(Titles(r.Model()), titles);
    QCOMPARE(Tags(r.Model()), tags);
    for (int i = 1; i < r.Model().Count(); ++i) {
      const TChartLine& line = r.Model().Line(i);
      // thresholds and baselines dotted, traces drawn as steps, baselines out of the legend
      const bool threshold = line.Tag == 0 && line.Title.contains(u"threshold"_s, Qt::CaseInsensitive);
      // A threshold has tag 0 like its current, so only the title tells them apart. The flag above
      // knows the English title; the German "Abschaltschwelle" is matched by its start.
      QCOMPARE(line.Style == Qt::DotLine, threshold || line.Tag < -1 || line.Title.startsWith(u"Abschalt"_s));
      QCOMPARE(line.Step, line.Tag < 0);
      QCOMPARE(line.InLegend, line.Tag >= -1);
    }
    QCOMPARE(int(r.Items().size()), int(std::count_if(tags.begin() + 1, tags.end(), [](int t) { return t >= -1; })));
    // nothing ticked: nothing changes
    QVERIFY(!r.Setup({}, caption, CaptionsOf(r)));
    QCOMPARE(Titles(r.Model()), titles);
  }

  void axis_data() {
    QTest::addColumn<int>("period");
    // The span is about 200 sample periods and the step about 4.32, so both grow in proportion to
    // the period.
    QTest::addColumn<double>("spanS");
    QTest::addColumn<double>("stepS");
    QTest::newRow("1000 ms") << 1000 << 200.0 << 4.32;
    QTest::newRow("500 ms") << 500 << 100.0 << 2.16;
    QTest::newRow("1500 ms: whole 500 ms steps") << 1500 << 300.0 << 6.48;
  }
  void axis() {
    QFETCH(int, period);
    QFETCH(double, spanS);
    QFETCH(double, stepS);
    TLineRecorder r(Vtk::RecorderPolicy());
    r.SetPeriod(period);
    QVERIFY(qAbs(r.AxisSpanMs() / 1000.0 - spanS) < 0.01 * spanS);
    QVERIFY(qAbs(r.AxisStepMs() / 1000.0 - stepS) < 0.01);
    QVERIFY(r.Setup({0}, u"VTK 460"_s, {}));
    // An empty file name starts a recording without a backup file.
    QVERIFY(r.Begin(T0, {}));
    QCOMPARE(r.AxisFrom(), T0);
    QCOMPARE(r.AxisTo(), T0 + r.AxisSpanMs());
    // it moves once its end less a step is reached
    QVERIFY(!r.AxisTick(r.AxisTo() - r.AxisStepMs() - 1));
    // Kept before the tick, which moves both ends. With 1000 ms the axis runs from 0 to about 200
    // s; a tick at about 195.68 s shifts it to about 4.32 to 204.32 s.
    const qint64 to = r.AxisTo();
    QVERIFY(r.AxisTick(to - r.AxisStepMs()));
    QCOMPARE(r.AxisTo(), to + r.AxisStepMs());
    QCOMPARE(r.AxisFrom(), T0 + r.AxisStepMs());
  }

  // Traces as 0/1, currents and thresholds with one decimal, baselines without a column.
  void exportColumns_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("head");
    QTest::addColumn<bool>("dateSemicolon");
    // TfrmVTK puts an empty line where TfrmVTK465 writes the caption and the title given to
    // ExportLines().
    QTest::newRow("TfrmVTK") << u"vtk"_s
                             << QStringList{QString(), u"Time\tFlame signal PB\tSwitch-off threshold PB\tSafety interlock\t"_s}
                             << false;
    QTest::newRow("TfrmVTK465") << u"vtk465"_s
                                << QStringList{u"Graphic Data VTK 480 -Fw12 the title"_s,
                                               u"Date;Time\tChkGrpData_5\tAbschaltschwelle\tChkGrpData_0\t"_s}
                                << true;
  }
  void exportColumns() {
    QFETCH(QString, window);
    QFETCH(QStringList, head);
    QFETCH(bool, dateSemicolon);
    TLineRecorder r(PolicyOf(window));
    // AddValue() counts items, not channels. Ticking 0 and 5 makes item 0 the current of channel
    // 5, item 1 its threshold and item 2 the trace of channel 0.
    QVERIFY(r.Setup({0, 5}, u"VTK 480 -Fw12"_s, CaptionsOf(r)));
    QVERIFY(r.Begin(T0, {}));
    const qint64 t1 = T0 + 1000, t2 = T0 + 2000;
    // items: current, threshold, trace
    r.AddValue(0, 12.34, t1);
    r.AddValue(1, 3, t1);
    // A trace value is its height in the chart: for channel 0, set lies at -1 and clear on the
    // baseline at -2. The export turns these into 1 and 0.
    r.AddValue(2, -1, t1);  // set
    QVERIFY(r.SampleDone(t1));
    r.AddValue(0, 99999, t2);  // clipped to the item's limits
    r.AddValue(1, 3, t2);
    r.AddValue(2, -2, t2);  // clear
    QVERIFY(r.SampleDone(t2));
    auto time = [&](qint64 ms) { return dateSemicolon ? DateSemicolonTime(ms) : DateTimeOf(ms); };
    // Every value is followed by a tab, the last one too, as in the head line. The 99999 comes out
    // as 127.0.
    const QStringList rows{time(t1) + u"\t12.3\t3.0\t1\t"_s, time(t2) + u"\t127.0\t3.0\t0\t"_s};
    QCOMPARE(r.ExportLines(u"the title"_s), head + rows);
  }

  // Both backup forms; batches of 50, the rest at the stop, emptied at the next start.
  void backup_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("line");  // the sample's values after its time
    QTest::addColumn<bool>("dateSemicolon");
    // Unlike the export, the backup writes the threshold as 3, not 3.0, and the two windows differ
    // in separators as well as in the time.
    QTest::newRow("TfrmVTK") << u"vtk"_s << u"Time Flame signal PB Switch-off threshold PB Safety interlock"_s
                             << u"  4.5  3  1"_s << false;
    QTest::newRow("TfrmVTK465") << u"vtk465"_s << u"Date;Time\t ChkGrpData_5 Abschaltschwelle ChkGrpData_0 "_s
                                << u"\t4.5\t3\t1"_s << true;
  }
  void backup() {
    QFETCH(QString, window);
    QFETCH(QString, header);
    QFETCH(QString, line);
    QFETCH(bool, dateSemicolon);
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(PolicyOf(window).BackupName);
    TLineRecorder r(PolicyOf(window));
    QVERIFY(r.Setup({0, 5}, u"VTK 480 -Fw12"_s, CaptionsOf(r)));
    QVERIFY(r.Begin(T0, file));
    // The header is on disk as soon as Begin() returns, before any sample.
    QCOMPARE(FileLines(file), QStringList{header});
    auto sample = [&](int n) {
      const qint64 t = T0 + 1000 * n;
      r.AddValue(0, 4.5, t);
      r.AddValue(1, 3, t);
      r.AddValue(2, -1, t);
      return r.SampleDone(t);
    };
    // 49 samples are accepted but stay in memory, so the file still holds only its header. The
    // 50th writes all of them at once.
    for (int n = 1; n < TLineRecorder::BatchLines; ++n) QVERIFY(sample(n));
    QCOMPARE(FileLines(file).size(), 1);
    QVERIFY(sample(TLineRecorder::BatchLines));
    QStringList lines = FileLines(file);
    QCOMPARE(lines.size(), 1 + TLineRecorder::BatchLines);
    const qint64 t1 = T0 + 1000;
    QCOMPARE(lines.at(1), (dateSemicolon ? DateSemicolonTime(t1) : DateTimeOf(t1)) + line);
    for (int n = 1; n <= 3; ++n) QVERIFY(sample(TLineRecorder::BatchLines + n));
    QCOMPARE(FileLines(file).size(), 1 + TLineRecorder::BatchLines);
    QVERIFY(r.End());
    QCOMPARE(FileLines(file).size(), 1 + TLineRecorder::BatchLines + 3);
    // the next recording starts its file anew, with nothing of the last one
    QVERIFY(r.Begin(T0 + 100000, file));
    // Sample 200 lies at T0 + 200 s, after the second start at T0 + 100 s.
    QVERIFY(sample(200));
    QVERIFY(r.End());
    lines = FileLines(file);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), header);
  }

  // A batch that cannot be appended: false with the reason, the lines kept for the next attempt.
  void backupFails() {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(u"Protocol.tmp"_s);
    TLineRecorder r(Vtk::RecorderPolicy());
    QVERIFY(r.Setup({0}, u"VTK 460"_s, {}));
    QVERIFY(r.Begin(T0, file));
    // Begin() has already made the file, so it must go before a directory can take its name. The
    // directory then makes the append fail.
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir(dir.path()).mkdir(u"Protocol.tmp"_s));  // no longer a file
    // SampleDone() without any AddValue() still adds a line, so 49 calls fill the batch up to one
    // short.
    for (int n = 1; n < TLineRecorder::BatchLines; ++n) QVERIFY(r.SampleDone(T0 + n));
    QString reason;
    // The 50th line triggers the write that fails; all 50 lines must still be pending afterwards.
    QVERIFY(!r.SampleDone(T0 + 100, &reason));
    QVERIFY(!reason.isEmpty());
    QCOMPARE(r.PendingLines().size(), TLineRecorder::BatchLines);
    // a start whose file cannot be made starts nothing
    TLineRecorder other(Vtk::RecorderPolicy());
    QVERIFY(other.Setup({0}, u"VTK 460"_s, {}));
    // The path is still the directory, so the file cannot be created and the recorder must not
    // count as recording.
    QVERIFY(!other.Begin(T0, file, &reason));
    QVERIFY(!other.Recording());
  }

  void crosshair_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    // Below zero the expected texts fit rounding to the nearest whole number: odd is set, even is
    // clear. -2.7 becomes -3, "On", and -4.2 becomes -4, "Off". For TfrmVTK465, -3 lies in the
    // band of channel 1 and -8 on the baseline of channel 3.
    QTest::newRow("TfrmVTK above zero") << u"vtk"_s << 12.34 << u"12.3"_s;
    QTest::newRow("TfrmVTK zero") << u"vtk"_s << 0.0 << u"0.0"_s;
    QTest::newRow("TfrmVTK trace set") << u"vtk"_s << -2.7 << u"On"_s;
    QTest::newRow("TfrmVTK trace clear") << u"vtk"_s << -4.2 << u"Off"_s;
    QTest::newRow("TfrmVTK465 above zero") << u"vtk465"_s << 7.06 << u"7.1"_s;
    QTest::newRow("TfrmVTK465 in a band, set") << u"vtk465"_s << -3.2 << u"ChkGrpData_1: On"_s;
    QTest::newRow("TfrmVTK465 in a band, clear") << u"vtk465"_s << -8.0 << u"ChkGrpData_3: Off"_s;
  }
  void crosshair() {
    QFETCH(QString, window);
    QFETCH(double, value);
    QFETCH(QString, shown);
    // Neither Setup() nor Begin() is called: the readout needs only the time, the value and the
    // policy's channels.
    TLineRecorder r(PolicyOf(window));
    QCOMPARE(r.CrosshairText(T0, value, CaptionsOf(r)), u"(10:20:30 , "_s + shown + u')');
  }

  // The titles follow a language switch.
  void retitle() {
    TLineRecorder r(Vtk::RecorderPolicy());
    QVERIFY(r.Setup({5, 0}, u"VTK 460"_s, CaptionsOf(r)));
    TLangTexts::Instance().SetLanguage(LangGerman);
    // Switching the language alone does not count on the model following; the recorder is handed
    // the captions again and renames its lines in place. "Series1" and the untitled baseline stay
    // as they were.
    r.Retitle(CaptionsOf(r));
    // The parentheses keep the commas inside the braces from being read as separators between
    // macro arguments.
    QCOMPARE(Titles(r.Model()), (QStringList{u"Series1"_s, u"Flammensignal ZB"_s, u"Abschaltschwelle"_s,
                                             u"Sicherheitskette"_s, QString()}));
  }
};

// The class is declared in this source file, so the generated moc code has to be included after
// it.
QTEST_MAIN(TestLineRecorder)
#include "tst_linerecorder.moc"
