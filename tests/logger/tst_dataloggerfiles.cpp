// The logger's files and view controls end to end on the simulated VTK 570:
// the real scan, the logger window from its registry, the selection dialog
// driven as a user would; Start with the backup on → DL.tmp holds title,
// empty line, heading and a row per cycle once sampling ends (Stop, Pause,
// closing; a full disk then); Stop → the protocol file saved as LOG and CSV
// with its picture (every row DL.tmp holds), read back and replayed, and
// read back and saved again three times over; a save that cannot be
// written; a channel ticked under its English legend is logged; paging,
// whole recording, Min;Max, visible lines and the print preview through the
// buttons, keys and prompts a user meets; DL.tmp that cannot be made.
#include <QAction>
#include <QDateTimeAxis>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QValueAxis>

#include "core/langtexts.h"
#include "logger/datalogger.h"
#include "logger/dataselect.h"
#include "logger/legends.h"
#include "shell/linechart.h"
#include "logger/loggerengine.h"
#include "logger/loggerfiles.h"
#include "logger/loggerview.h"
#include "logger/loggerwindows.h"
#include "shell/langtables.h"
#include "sim/simprofile.h"
#include "tests/support/devicewindowrig.h"
#include "tests/support/fulldisk.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 20000;
constexpr int Cycles = 20;

const QByteArray DlIni =
    "[DataLogger]\r\nAbtastrate=0\r\nBereich=1\r\ntmpFile=1\r\nVideo=1\r\nTurboFactor=10\r\n"
    "[VTK570]\r\nDatenAuswahlCount=-1\r\nDatenK1=4\r\n"
    "Legend0=cFlammenstrom\r\nTelAdr0=25\r\nDataTyp0=UInt\r\nGain0=0.001\r\nMax0=100\r\n"
    "Legend1=cTemperatur\r\nTelAdr1=3\r\nDataTyp1=UInt\r\nGain1=0.1\r\n"
    "Legend2=cGeblaesedrehz\r\nTelAdr2=5\r\nDataTyp2=UInt\r\nMax2=10000\r\n"
    "Legend3=cFlamme\r\nTelAdr3=1\r\nDataTyp3=UMask\r\nMask3=16\r\n";

TRigProfile Vtk570() {
  TRigProfile profile;
  profile.Device = TRigDevice::ChipCom;
  profile.ProfilePath = SimProfile::BuiltinPath(u"vtk570"_s);
  return profile;
}

QStringList FileLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromLatin1(f.readAll());
  if (text.endsWith(u"\r\n"_s)) text.chop(2);
  return text.split(u"\r\n"_s);
}

struct TFilesRig {
  DeviceWindowRig Rig{Vtk570()};
  QByteArray Ini = DlIni;
  TfrmDataLogger* Logger = nullptr;
  QMdiSubWindow* Sub = nullptr;

  ~TFilesRig() { TfrmDataSelect::SetRunner({}); }

  QString Path(const QString& name) const { return QDir(Rig.WorkDirectory()).filePath(name); }

  bool Open(QString* error) {
    if (!Rig.Start(error) || !Rig.Scan()) return false;
    QFile ini(Path(u"DL.INI"_s));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.write(Ini);
    ini.close();
    RegisterLoggerWindows(Rig.Registry);
    Sub = Rig.OpenToolWindow(u"frmDataLogger"_s, u"Datalogger"_s);
    Logger = Sub ? qobject_cast<TfrmDataLogger*>(Sub->widget()) : nullptr;
    if (Logger) Logger->resize(900, 600);
    return Logger != nullptr;
  }

  void SelectAll() {
    TfrmDataSelect::SetRunner([](TfrmDataSelect& d) {
      d.TreeViewClients->setCurrentItem(d.TreeViewClients->topLevelItem(0)->child(0));
      d.BtnSetData->click();
      d.BtnCancel->click();
    });
    Logger->tbDatenAuswahl->trigger();
  }

  // Start at the fastest rate, whose rows go to DL.tmp 600 at a time, and
  // sample for cycles cycles; the count when sampling ended is kept.
  bool Sample(int cycles = Cycles) {
    TLoggerEngine& e = Logger->Engine();
    QObject::connect(&e, &TLoggerEngine::StateChanged, &e, [this, &e] {
      if (e.LoggerState != TLoggerEngine::Running && CyclesAtEnd < 0)
        CyclesAtEnd = qsizetype(e.Lines().Line(0).Points.size());
    });
    Logger->clbAbtastrateClickCheck(int(RateSettings.size()) - 1);
    Logger->tbStart->trigger();
    if (e.LoggerState != TLoggerEngine::Running) return false;
    CyclesAtEnd = -1;
    return QTest::qWaitFor([&] { return e.Lines().Line(0).Points.size() >= size_t(cycles); }, WaitMs);
  }
  // Sample, then Stop: every row is in DL.tmp though fewer than the rate's
  // FlushLines were collected.
  bool Record() {
    const bool done = Sample();
    Logger->tbStop->trigger();
    return done;
  }
  qsizetype CyclesAtEnd = -1;

  // The protocol file through its button, with absolute times.
  void Save(const QString& path) {
    Rig.Prompts.ExpectMessage(DataLoggerText(u"IDS_30"_s), PbYes)
        .ExpectSaveFile(path)
        .ExpectMessage(u"Relative Zeit"_s, PbNo);
    Logger->tbSaveLogFile->trigger();
  }
  // A LOG file read back through its button.
  void Read(const QString& path) {
    Rig.Prompts.ExpectOpenFile(path);
    Logger->TBOpenGraphic->trigger();
  }
};

QStringList Csv(QStringList lines) {
  for (QString& line : lines) line.replace(u'\t', u';');
  return lines;
}

}  // namespace

class TestDataLoggerFiles : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    LoadLangTables();
    LoadLoggerTexts();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }
  void init() { TLangTexts::Instance().SetLanguage(LangGerman); }

  void recordSaveReadReplay() {
    TFilesRig r;
    QString error;
    QVERIFY2(r.Open(&error), qPrintable(error));
    TfrmDataLogger& w = *r.Logger;
    TLoggerEngine& e = w.Engine();
    QVERIFY(w.tbVideo->isVisible());
    QVERIFY(!w.tbBrush->isVisible());
    QVERIFY(!w.tbSaveChart->isVisible());
    QVERIFY(w.TBOpenGraphic->isEnabled());
    QVERIFY(!w.tbSaveLogFile->isEnabled());
    r.SelectAll();
    QVERIFY(r.Record());
    QCOMPARE(e.LoggerState, int(TLoggerEngine::Stopped));
    QVERIFY(w.tbSaveLogFile->isEnabled());
    QVERIFY(w.tbStartStop->isEnabled());
    QVERIFY(w.tbPreview->isEnabled());

    // DL.tmp: title, empty line, heading, one row per cycle.
    const QStringList tmp = FileLines(TLoggerFiles::TmpFileName());
    const size_t cycles = e.Lines().Line(0).Points.size();
    QCOMPARE(tmp.size(), 3 + qsizetype(cycles));
    QCOMPARE(tmp[0], e.ChartTitle);
    QCOMPARE(tmp[1], QString());
    QCOMPARE(tmp[2], u"\t\tFlammenstrom\tTemperatur\tGebläsedrehzahl\t.Flamme\t"_s);
    QVERIFY2(tmp[3].endsWith(u"\t12,7\t20,0\t300,0\t1\t"_s), qPrintable(tmp[3]));

    // Save as LOG, then as CSV: the file and its picture.
    const QString log = r.Path(u"run.LOG"_s);
    r.Rig.Prompts.ExpectMessage(u"Protokolldatei"_s, PbYes)
        .ExpectSaveFile(log)
        .ExpectMessage(u"Relative Zeit"_s, PbNo);
    w.tbSaveLogFile->trigger();
    QVERIFY(r.Rig.Prompts.AllAnswered());
    const QStringList saved = FileLines(log);
    QCOMPARE(saved[1], u"dd.MM.yyyy"_s);
    // Every row DL.tmp holds, the last one too, with its time and values.
    QCOMPARE(saved.mid(3), tmp.mid(3));
    QVERIFY(saved[3].endsWith(u"\t12,7\t20,0\t300,0\t1\t"_s));
    QFile png(r.Path(u"run.png"_s));
    QVERIFY(png.open(QIODevice::ReadOnly));
    QVERIFY(png.read(8).startsWith("\x89PNG"));
    const QString csv = r.Path(u"run.CSV"_s);
    r.Rig.Prompts.ExpectMessage(u"Protokolldatei"_s, PbYes)
        .ExpectSaveFile(csv)
        .ExpectMessage(u"Relative Zeit"_s, PbYes);
    w.tbSaveLogFile->trigger();
    const QStringList csvLines = FileLines(csv);
    QCOMPARE(csvLines[2], u";;Flammenstrom;Temperatur;Gebläsedrehzahl;.Flamme;"_s);
    QVERIFY2(csvLines[3].startsWith(u"30.12.1899  ;00:00:00,000;12,7;"_s), qPrintable(csvLines[3]));

    // Read the LOG back: the same lines and values.
    r.Rig.Prompts.ExpectOpenFile(log);
    w.TBOpenGraphic->trigger();
    QVERIFY(r.Rig.Prompts.AllAnswered());
    QCOMPARE(e.LoggerState, int(TLoggerEngine::Stopped));
    QVERIFY(!w.tbStart->isEnabled());
    QVERIFY(w.tbSaveLogFile->isEnabled());
    const TLineModel& l = e.Lines();
    QCOMPARE(l.Count(), 7);  // Series1, Series2, four columns, the flame's zero line
    QCOMPARE(l.Line(2).Title, u"Flammenstrom"_s);
    QCOMPARE(l.Line(5).Title, u".Flamme"_s);
    QCOMPARE(l.Line(2).Points.size(), cycles);
    QCOMPARE(l.Line(2).Points.back().Value, 12.7);
    QCOMPARE(l.Line(4).Points.back().Value, 300.0);
    QCOMPARE(l.Line(5).Points.back().Value, -1.0);
    QCOMPARE(w.Chart1->Series(2)->name(), u"Flammenstrom"_s);
    QCOMPARE(w.Chart1->RangeFrom(), e.StartTime);  // the whole recording
    QCOMPARE(w.Chart1->RangeTo(), e.LastTime);

    // The cursor read-out: time and value in panel 3, the label while the button is down.
    const QPoint centre = w.Chart1->chart()->plotArea().center().toPoint();
    QTest::mouseMove(w.Chart1->viewport(), centre);
    QVERIFY2(w.Panels[3]->text().contains(u"  ,  "_s), qPrintable(w.Panels[3]->text()));
    QCOMPARE(w.Chart1->viewport()->cursor().shape(), Qt::CrossCursor);
    QTest::mousePress(w.Chart1->viewport(), Qt::LeftButton, {}, centre);
    QVERIFY(w.lblCrossHair->isVisible());
    QVERIFY(w.lblCrossHair->text().startsWith(u'('));
    QTest::mouseRelease(w.Chart1->viewport(), Qt::LeftButton, {}, centre);
    QVERIFY(!w.lblCrossHair->isVisible());

    // Paging stays within the data; the whole recording again.
    w.tbNextPage->trigger();
    QCOMPARE(w.Chart1->RangeFrom(), e.StartTime);
    QCOMPARE(w.Chart1->RangeTo() - w.Chart1->RangeFrom(), e.DisplayRangeMs());
    QTest::keyClick(&w, Qt::Key_Left);
    QCOMPARE(w.Chart1->RangeFrom(), e.StartTime);
    w.tbStartStop->trigger();
    QCOMPARE(w.Panels[1]->text(), u"Start...Stop"_s);

    // Min;Max through the input box.
    r.Rig.Prompts.ExpectInput(u"Min;Max:"_s, u"0;50"_s);
    w.tbMinMax->trigger();
    QCOMPARE(w.Chart1->LeftAxis()->min(), 0.0);
    QCOMPARE(w.Chart1->LeftAxis()->max(), 50.0);
    r.Rig.Prompts.ExpectInput(u"Min;Max:"_s, u"5;3"_s).ExpectMessage(u"Incorrect input!"_s);
    w.tbMinMax->trigger();
    QCOMPARE(w.Chart1->LeftAxis()->max(), 50.0);

    // Visible lines: Space hides the flame and its zero line; + widens;
    // Backspace closes; a chart click closes the range list.
    w.tbVisibleLines->trigger();
    QVERIFY(w.clbVisibleLines->isVisible());
    QCOMPARE(w.clbVisibleLines->count(), 4);
    QVERIFY(w.clbVisibleLines->height() <= TLoggerView::ListMaxHeight);
    w.clbVisibleLines->setCurrentRow(3);
    QTest::keyClick(w.clbVisibleLines, Qt::Key_Space);
    QVERIFY(!l.Line(5).Visible);
    QVERIFY(!l.Line(6).Visible);
    QVERIFY(!w.Chart1->Series(5)->isVisible());
    QTest::keyClick(w.clbVisibleLines, Qt::Key_Plus);
    QCOMPARE(l.Line(5).Width, 2);
    r.Rig.Prompts.ExpectColour(Qt::blue);
    QTest::keyClick(w.clbVisibleLines, Qt::Key_Return);
    QCOMPARE(l.Line(6).Colour, QColor(Qt::blue));
    QTest::keyClick(w.clbVisibleLines, Qt::Key_Backspace);
    QVERIFY(!w.clbVisibleLines->isVisible());
    QVERIFY(!w.tbVisibleLines->isChecked());
    w.tbBereich->trigger();
    QVERIFY(w.clbBereich->isVisible());
    QTest::mouseClick(w.Chart1->viewport(), Qt::LeftButton, {}, w.Chart1->viewport()->rect().center());
    QVERIFY(!w.clbBereich->isVisible());
    QVERIFY(!w.tbBereich->isChecked());

    // The print preview draws the chart on one page.
    r.Rig.Prompts.ExpectPreview(false);
    w.tbPreview->trigger();
    QCOMPARE(r.Rig.Prompts.PreviewPages(), 1);

    // Replay at TurboFactor 10: the recorded gaps a tenth as long.
    QSignalSpy finished(&w.Files(), &TLoggerFiles::ReplayFinished);
    r.Rig.Prompts.ExpectOpenFile(log);
    w.tbVideo->trigger();
    QVERIFY(finished.wait(WaitMs));
    QCOMPARE(w.Files().ReplayWaits.size(), qsizetype(cycles));
    QCOMPARE(l.Line(2).Points.size(), cycles);
    QVERIFY(w.TBOpenGraphic->isEnabled());
    QVERIFY(r.Rig.Prompts.AllAnswered());
    // Lines read from a file are not offered for saving at closing.
    r.Sub->close();
    QVERIFY(r.Rig.Prompts.AllAnswered());
  }

  // A process-image channel is logged when the selection dialog shows it
  // ticked, under its English legend where DL.INI has one: in the lines,
  // DL.tmp, the LOG and the CSV file. The temperature is always ticked.
  void languageLegend_data() {
    QTest::addColumn<QByteArray>("legends");  // channel 0, the flame current
    QTest::addColumn<bool>("tick");           // the user ticks channel 0
    QTest::addColumn<QString>("shown");       // channel 0 in the dialog
    QTest::addColumn<bool>("shownTicked");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("fields");  // the end of every row
    QTest::newRow("ticked in the dialog under its English legend")
        << QByteArray("Legend0=cFlammenstrom\r\nLegend0ENG=Flame X\r\n") << true << u"Flame X"_s << false
        << QStringList{u"Flame X"_s, u"Temperature"_s} << u"\t12,7\t20,0\t"_s;
    QTest::newRow("its English legend ticked in DL.INI")
        << QByteArray("Legend0=cFlammenstrom\r\nLegend0ENG=Flame X+\r\n") << false << u"Flame X"_s << true
        << QStringList{u"Flame X"_s, u"Temperature"_s} << u"\t12,7\t20,0\t"_s;
    QTest::newRow("the plain legend ticked, the English one not")
        << QByteArray("Legend0=cFlammenstrom+\r\nLegend0ENG=Flame X\r\n") << false << u"Flame X"_s << false
        << QStringList{u"Temperature"_s} << u"\t20,0\t"_s;
    QTest::newRow("plain legends only")
        << QByteArray("Legend0=cFlammenstrom+\r\n") << false << u"Flame current"_s << true
        << QStringList{u"Flame current"_s, u"Temperature"_s} << u"\t12,7\t20,0\t"_s;
  }
  void languageLegend() {
    QFETCH(QByteArray, legends);
    QFETCH(bool, tick);
    QFETCH(QString, shown);
    QFETCH(bool, shownTicked);
    QFETCH(QStringList, columns);
    QFETCH(QString, fields);
    TLangTexts::Instance().SetLanguage(LangEnglish);
    TFilesRig r;
    r.Ini = "[DataLogger]\r\nAbtastrate=0\r\ntmpFile=1\r\n"
            "[VTK570]\r\nDatenAuswahlCount=-1\r\nDatenK1=2\r\n" +
            legends +
            "TelAdr0=25\r\nDataTyp0=UInt\r\nGain0=0.001\r\nMax0=100\r\n"
            "Legend1=cTemperatur+\r\nTelAdr1=3\r\nDataTyp1=UInt\r\nGain1=0.1\r\n";
    QString error;
    QVERIFY2(r.Open(&error), qPrintable(error));
    TfrmDataLogger& w = *r.Logger;
    QString seen;
    bool seenTicked = false;
    TfrmDataSelect::SetRunner([&](TfrmDataSelect& d) {
      d.TreeViewClients->setCurrentItem(d.TreeViewClients->topLevelItem(0)->child(0));
      QListWidgetItem* item = d.ChkLstBxData->item(0);
      if (!item) return;
      seen = item->text();
      seenTicked = item->checkState() == Qt::Checked;
      if (tick) item->setCheckState(Qt::Checked);
      d.BtnCancel->click();
    });
    w.tbDatenAuswahl->trigger();
    QCOMPARE(seen, shown);
    QCOMPARE(seenTicked, shownTicked);
    QVERIFY(r.Record());
    TLoggerEngine& e = w.Engine();
    QStringList titles;
    for (const TLogColumn& c : LogColumns(e.Lines())) titles << e.Lines().Line(c.Line).Title;
    QCOMPARE(titles, columns);
    if (columns.contains(u"Flame X"_s)) {
      QCOMPARE(e.Lines().Line(1).Points.size(), e.Lines().Line(0).Points.size());
      QCOMPARE(e.Lines().Line(1).Points.back().Value, 12.7);
    }

    const QString heading = u"\t\t"_s + columns.join(u'\t') + u'\t';
    const QStringList tmp = FileLines(TLoggerFiles::TmpFileName());
    QCOMPARE(tmp.size(), 3 + r.CyclesAtEnd);
    QCOMPARE(tmp[2], heading);
    QVERIFY2(tmp.back().endsWith(fields), qPrintable(tmp.back()));
    const QString log = r.Path(u"legend.LOG"_s), csv = r.Path(u"legend.CSV"_s);
    r.Save(log);
    r.Save(csv);
    QVERIFY(r.Rig.Prompts.AllAnswered());
    QCOMPARE(FileLines(log).mid(2), tmp.mid(2));
    QCOMPARE(FileLines(csv).mid(2), Csv(tmp.mid(2)));
  }

  // A LOG read back and saved again as LOG and as CSV, three times in a row,
  // keeps every row with its time and values, also when the rate set now
  // would save whole seconds.
  void readSavedAgain_data() {
    QTest::addColumn<int>("rate");
    QTest::newRow("at the recording's rate") << int(RateSettings.size()) - 1;
    QTest::newRow("at 1,5 s") << 2;
  }
  void readSavedAgain() {
    QFETCH(int, rate);
    TFilesRig r;
    QString error;
    QVERIFY2(r.Open(&error), qPrintable(error));
    TfrmDataLogger& w = *r.Logger;
    r.SelectAll();
    QVERIFY(r.Record());
    QString log = r.Path(u"run0.LOG"_s);
    r.Save(log);
    const QStringList original = FileLines(log);
    QCOMPARE(original.mid(3), FileLines(TLoggerFiles::TmpFileName()).mid(3));
    w.clbAbtastrateClickCheck(rate);
    for (int round = 1; round <= 3; ++round) {
      r.Read(log);
      QCOMPARE(w.Engine().Lines().Line(0).Points.size(), size_t(original.size() - 3));
      log = r.Path(u"run%1.LOG"_s.arg(round));
      const QString csv = r.Path(u"run%1.CSV"_s.arg(round));
      r.Save(log);
      r.Save(csv);
      QVERIFY(r.Rig.Prompts.AllAnswered());
      QCOMPARE(FileLines(log), original);
      QCOMPARE(FileLines(csv), Csv(original));
    }
  }

  // A save into a folder that cannot be written says so; DL.tmp and the
  // recording stay whole, and the next save has every row.
  void saveRefused() {
    TFilesRig r;
    QString error;
    QVERIFY2(r.Open(&error), qPrintable(error));
    TfrmDataLogger& w = *r.Logger;
    r.SelectAll();
    QVERIFY(r.Record());
    const QStringList tmp = FileLines(TLoggerFiles::TmpFileName());
    const size_t points = w.Engine().Lines().Line(0).Points.size();
    // DL.INI is a file: no folder can be made under it.
    const QString refused = r.Path(u"DL.INI/run.LOG"_s);
    r.Rig.Prompts.ExpectMessage(DataLoggerText(u"IDS_30"_s), PbYes)
        .ExpectSaveFile(refused)
        .ExpectMessage(u"Relative Zeit"_s, PbNo)
        .ExpectMessage(refused);
    w.tbSaveLogFile->trigger();
    QVERIFY(r.Rig.Prompts.AllAnswered());
    QVERIFY(!QFile::exists(refused));
    QCOMPARE(FileLines(TLoggerFiles::TmpFileName()), tmp);
    QCOMPARE(w.Engine().Lines().Line(0).Points.size(), points);
    QVERIFY(w.tbSaveLogFile->isEnabled());
    const QString log = r.Path(u"run.LOG"_s);
    r.Save(log);
    QVERIFY(r.Rig.Prompts.AllAnswered());
    QCOMPARE(FileLines(log).mid(3), tmp.mid(3));
  }

  // DL.tmp that cannot be made refuses the start with the reason.
  void backupRefused() {
    TFilesRig r;
    QString error;
    QVERIFY2(r.Open(&error), qPrintable(error));
    TfrmDataLogger& w = *r.Logger;
    QVERIFY(QDir(r.Rig.WorkDirectory()).mkdir(u"DL.tmp"_s));
    r.SelectAll();
    r.Rig.Prompts.ExpectMessage(u"DL.tmp"_s);
    w.tbStart->trigger();
    QVERIFY(r.Rig.Prompts.AllAnswered());
    QCOMPARE(w.Engine().LoggerState, int(TLoggerEngine::Stopped));
    QVERIFY(w.Engine().IsStopped);
    QVERIFY(w.tbStart->isEnabled());
  }

  // Every way out of sampling first appends the rows collected so far, far
  // fewer than the FlushLines of the rate: DL.tmp holds one row per cycle.
  void backupAtEveryWayOut_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("Stop") << u"stop"_s;
    QTest::newRow("Pause") << u"pause"_s;
    QTest::newRow("closing the window") << u"close"_s;
  }
  void backupAtEveryWayOut() {
    QFETCH(QString, way);
    TFilesRig r;
    QString error;
    QVERIFY2(r.Open(&error), qPrintable(error));
    r.SelectAll();
    QVERIFY(r.Sample());
    QVERIFY(Cycles < r.Logger->Engine().FlushLines);
    if (way == u"stop"_s) {
      r.Logger->tbStop->trigger();
    } else if (way == u"pause"_s) {
      r.Logger->tbPause->trigger();
      QCOMPARE(r.Logger->Engine().LoggerState, int(TLoggerEngine::Paused));
    } else {
      r.Rig.Prompts.ExpectMessage(u"Protokolldatei"_s, PbNo);
      r.Sub->close();
      QVERIFY(r.Rig.Prompts.AllAnswered());
    }
    QVERIFY(r.CyclesAtEnd >= Cycles);
    const QStringList tmp = FileLines(TLoggerFiles::TmpFileName());
    QCOMPARE(tmp.size(), 3 + r.CyclesAtEnd);
    QVERIFY2(tmp.back().endsWith(u"\t12,7\t20,0\t300,0\t1\t"_s), qPrintable(tmp.back()));
  }

  // A full disk when Stop appends the rows: the message once, DL.tmp as it
  // was (whole lines), the rows kept for the next attempt and the protocol
  // file still offered.
  void backupFullAtStop() {
    TFilesRig r;
    QString error;
    QVERIFY2(r.Open(&error), qPrintable(error));
    TfrmDataLogger& w = *r.Logger;
    r.SelectAll();
    QVERIFY(r.Sample());
    const QString tmpName = TLoggerFiles::TmpFileName();
    const QByteArray before = [&] {
      QFile f(tmpName);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(before.endsWith("\r\n"));
    QSignalSpy warnings(&w.Files(), &TLoggerFiles::Warning);
    {
      const FileSizeLimit limit(rlim_t(before.size()));
      QVERIFY(limit.IsSet());
      w.tbStop->trigger();
      QCOMPARE(warnings.size(), 1);
      QVERIFY2(w.Panels[3]->text().contains(u"DL.tmp"_s), qPrintable(w.Panels[3]->text()));
      QCOMPARE(w.Files().LogLines.size(), r.CyclesAtEnd);
      // Another way out meets the same disk: nothing said again.
      w.Engine().Stop();
      QCOMPARE(warnings.size(), 1);
    }
    QFile tmp(tmpName);
    QVERIFY(tmp.open(QIODevice::ReadOnly));
    QCOMPARE(tmp.readAll(), before);
    QVERIFY(w.tbSaveLogFile->isEnabled());
    const QString log = r.Path(u"full.LOG"_s);
    r.Rig.Prompts.ExpectMessage(u"Protokolldatei"_s, PbYes)
        .ExpectSaveFile(log)
        .ExpectMessage(u"Relative Zeit"_s, PbNo);
    w.tbSaveLogFile->trigger();
    QVERIFY(r.Rig.Prompts.AllAnswered());
    QCOMPARE(FileLines(log).size(), 3 + r.CyclesAtEnd);
    // Room again: the next way out appends the kept rows.
    w.Engine().Stop();
    QCOMPARE(FileLines(tmpName).size(), 3 + r.CyclesAtEnd);
    QVERIFY(w.Files().LogLines.isEmpty());
  }

  // Closing with recorded lines: Yes saves with relative times.
  void closeSaves() {
    TFilesRig r;
    QString error;
    QVERIFY2(r.Open(&error), qPrintable(error));
    r.SelectAll();
    QVERIFY(r.Record());
    // The language changes: a line made from a legend key follows, the chart title too.
    TLangTexts::Instance().SetLanguage(LangEnglish);
    QCOMPARE(r.Logger->Engine().Lines().Line(4).Title, u".Flame"_s);
    QCOMPARE(r.Logger->Chart1->Series(4)->name(), u".Flame"_s);
    QVERIFY(r.Logger->Engine().ChartTitle.startsWith(u"Data recording "_s));
    const QString log = r.Path(u"closed.LOG"_s);
    r.Rig.Prompts.ExpectMessage(u"protocol file"_s, PbYes)
        .ExpectSaveFile(log)
        .ExpectMessage(u"Relative Zeit"_s, PbYes);
    r.Sub->close();
    QVERIFY(r.Rig.Prompts.AllAnswered());
    const QStringList saved = FileLines(log);
    QVERIFY(saved.size() > 3);
    QCOMPARE(saved[2], u"\t\tFlame current\tTemperature\tFan speed\t.Flame\t"_s);
    QVERIFY2(saved[3].startsWith(u"30.12.1899  \t00:00:00,000\t12,7\t"_s), qPrintable(saved[3]));
  }
};

QTEST_MAIN(TestDataLoggerFiles)
#include "tst_dataloggerfiles.moc"
