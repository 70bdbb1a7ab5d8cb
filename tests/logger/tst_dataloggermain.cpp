// The data logger in the running program: the real main window with Tyn.Ini
// [Extras] DL=1 scans the simulated VTK 570, F4 opens the logger, the
// selection dialog is driven as a new user would, Start samples the process
// image, the logger's flame button opens the flame monitor, which shows the
// flame current, and closing the logger closes the monitor. Then the files:
// 20 cycles with the backup on fill DL.tmp at Stop, the save button writes a
// LOG file with its picture, and reading it back shows the same lines; the
// program's end while sampling leaves every row in DL.tmp. The chart, in
// the main window grabbed whole, draws each line at its value and its
// time, and the cursor reads back the value of the line under it.
#include <QAbstractAxis>
#include <QAction>
#include <QChart>
#include <QFile>
#include <QSignalSpy>
#include <QMdiArea>
#include <QLabel>
#include <QLineSeries>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QValueAxis>

#include "core/langtexts.h"
#include "shell/linechart.h"
#include "core/widgets/sevensegment.h"
#include "core/windowhandles.h"
#include "logger/datalogger.h"
#include "logger/dataselect.h"
#include "logger/flamemonitor.h"
#include "logger/legends.h"
#include "logger/loggerengine.h"
#include "logger/loggerfiles.h"
#include "logger/loggerwindows.h"
#include "shell/windowregistry.h"
#include "tests/shell/mainformrig.h"
#include "tests/support/chartprobe.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

// The real main window on the simulated VTK 570 with the logger allowed; the
// DL.INI records the flame current and the flame bit of the first device.
struct TMainLoggerRig {
  TMainFormRig Rig;
  ScriptedPrompts Prompts;
  TMainForm* Form = nullptr;
  TfrmDataLogger* Logger = nullptr;

  // Started, shown and scanned; dataLogger: more [DataLogger] lines;
  // language: Tyn.Ini's, 1 German, 2 English.
  void StartScanned(const char* dataLogger, int language = 1) {
    QVERIFY(Rig.StartSim());
    Rig.LanguageMenu = true;
    Rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n", "[Extras]\r\nDL=1\r\n",
                 language);
    QVERIFY(WriteText(QDir(Rig.Dir()).filePath(u"DL.INI"_s),
                      QByteArray("[DataLogger]\r\nAbtastrate=0\r\n") + dataLogger +
                          "[VTK570]\r\nDatenAuswahlCount=-1\r\nDatenK1=2\r\n"
                          "Legend0=cFlammenstrom\r\nTelAdr0=25\r\nDataTyp0=UInt\r\nGain0=0.001\r\n"
                          "Legend1=cFlamme\r\nTelAdr1=1\r\nDataTyp1=UMask\r\nMask1=16\r\n"));
    Form = &Rig.Start();
    Form->resize(1200, 900);
    Form->show();
    Rig.TicksToStatus();
    QVERIFY(WaitUntil([] { return DeviceTable().DeviceCount() == 1 && !DeviceTable().ScanActive; }, 20000));
  }

  // F4 opens the logger, and its selection dialog is driven as a new user
  // would: the first device's lines chosen, set, and the dialog left.
  void OpenLoggerWithFlame() {
    Form->mnuBusGraphicClick();
    Logger = qobject_cast<TfrmDataLogger*>(Form->FindForm(u"frmDataLogger"_s));
    QVERIFY(Logger);
    TfrmDataSelect::SetRunner([](TfrmDataSelect& d) {
      d.TreeViewClients->setCurrentItem(d.TreeViewClients->topLevelItem(0)->child(0));
      d.BtnSetData->click();
      d.BtnCancel->click();
    });
    Logger->tbDatenAuswahl->trigger();
  }

  // Start, three samples of the flame current, Stop.
  void RecordAFew() {
    TLoggerEngine& e = Logger->Engine();
    Logger->tbStart->trigger();
    QCOMPARE(e.LoggerState, int(TLoggerEngine::Running));
    QVERIFY(WaitUntil([&] { return e.Lines().Line(1).Points.size() >= 3; }, 20000));
    Logger->tbStop->trigger();
  }

  // Scanned in language, the logger opened and its flame lines chosen, a few
  // samples recorded and stopped.
  void RecordedAndStopped(int language = 1) {
    StartScanned("", language);
    if (QTest::currentTestFailed()) return;
    OpenLoggerWithFlame();
    if (QTest::currentTestFailed()) return;
    RecordAFew();
  }

  // The language menu's item, as the user picks it.
  void SwitchLanguage(int language) {
    QAction* item = Form->LanguageItem(language);
    QVERIFY(item);
    item->trigger();
    QCOMPARE(TLangTexts::Instance().Language(), language - 1);
  }
  QString Path(const QString& name) const { return QDir(Rig.Dir()).filePath(name); }
  void SaveLog(const QString& path) {
    Prompts.ExpectMessage(DataLoggerText(u"IDS_30"_s), PbYes)
        .ExpectSaveFile(path)
        .ExpectMessage(u"Relative Zeit"_s, PbNo);
    Logger->tbSaveLogFile->trigger();
    QVERIFY(Prompts.AllAnswered());
  }
  void ReadLog(const QString& path) {
    Prompts.ExpectOpenFile(path);
    Logger->TBOpenGraphic->trigger();
    QVERIFY(Prompts.AllAnswered());
  }
};

QString FirstLine(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(f.readLine()).remove(u'\r').remove(u'\n');
}

}  // namespace

class TestDataLoggerMain : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    RegisterLoggerWindows(TWindowRegistry::Instance());
    m_locale = QLocale();
  }
  void cleanup() {
    TfrmDataSelect::SetRunner({});
    QLocale::setDefault(m_locale);
  }

  void f4ToFlameMonitor() {
    TMainLoggerRig rig;
    rig.StartScanned("");
    if (QTest::currentTestFailed()) return;
    TMainForm& form = *rig.Form;
    ScriptedPrompts& prompts = rig.Prompts;
    QCOMPARE(DeviceTable().Entry(1)->TypeName, u"VTK570"_s);

    rig.OpenLoggerWithFlame();
    if (QTest::currentTestFailed()) return;
    TfrmDataLogger* logger = rig.Logger;
    logger->tbStart->trigger();
    TLoggerEngine& e = logger->Engine();
    QCOMPARE(e.LoggerState, int(TLoggerEngine::Running));
    QVERIFY(WaitUntil([&] { return e.Lines().Line(1).Points.size() >= 2; }, 20000));
    QCOMPARE(e.Lines().Line(1).Points.back().Value, 12.7);

    logger->tbFlameMonitor->trigger();
    auto* monitor = qobject_cast<TfrmFlameMonitor*>(form.FindForm(u"frmFlameMonitor"_s));
    QVERIFY(monitor);
    const size_t seen = e.Lines().Line(1).Points.size();
    QVERIFY(WaitUntil([&] { return e.Lines().Line(1).Points.size() > seen; }, 20000));
    QCOMPARE(monitor->LEDZBZehnerEiner->Shown().trimmed() + u'.' + monitor->LEDZBFrac->Shown(), u"12.7"_s);

    // Closing with recorded lines offers to save them.
    prompts.ExpectMessage(u"Protokolldatei"_s, PbNo);
    qobject_cast<QMdiSubWindow*>(logger->parentWidget())->close();
    QVERIFY(WaitUntil([&] { return !form.FindForm(u"frmFlameMonitor"_s); }, 5000));
    QVERIFY(FlameMonitorHandle.isNull());
    QVERIFY(prompts.AllAnswered());
  }

  // In a main window of 1024 x 700 the logger opens as a window of its own inside the area, its chart high
  // enough that no axis cuts its labels short.
  void f4OpensReadable() {
    TMainLoggerRig rig;
    rig.StartScanned("");
    if (QTest::currentTestFailed()) return;
    rig.Form->resize(1024, 700);
    QCoreApplication::processEvents();
    rig.Form->mnuBusGraphicClick();
    auto* logger = qobject_cast<TfrmDataLogger*>(rig.Form->FindForm(u"frmDataLogger"_s));
    QVERIFY(logger);
    auto* sub = qobject_cast<QMdiSubWindow*>(logger->parentWidget());
    QVERIFY(sub);
    QCoreApplication::processEvents();
    QVERIFY(!sub->isMaximized());
    const QRect area = rig.Form->MdiArea->viewport()->rect();
    QVERIFY2(area.contains(sub->geometry()), qPrintable(u"%1x%2 at %3,%4 in %5x%6"_s.arg(sub->width())
                                                            .arg(sub->height()).arg(sub->x()).arg(sub->y())
                                                            .arg(area.width()).arg(area.height())));
    QVERIFY2(logger->Chart1->height() >= 300, qPrintable(QString::number(logger->Chart1->height())));
    for (QAbstractAxis* axis : logger->Chart1->chart()->axes())
      if (axis->isVisible() && axis->labelsVisible())
        QVERIFY2(!axis->labelsTruncated(), qPrintable(axis->titleText()));
    sub->close();
  }

  void f4RecordSaveRead() {
    TMainLoggerRig rig;
    rig.StartScanned("tmpFile=1\r\n");
    if (QTest::currentTestFailed()) return;
    ScriptedPrompts& prompts = rig.Prompts;
    rig.OpenLoggerWithFlame();
    if (QTest::currentTestFailed()) return;
    TfrmDataLogger* logger = rig.Logger;
    // The fastest rate: its rows go out 600 at a time, and at Stop.
    logger->clbAbtastrateClickCheck(int(RateSettings.size()) - 1);
    logger->tbStart->trigger();
    TLoggerEngine& e = logger->Engine();
    QCOMPARE(e.LoggerState, int(TLoggerEngine::Running));
    QVERIFY(WaitUntil([&] { return e.Lines().Line(0).Points.size() >= 20; }, 20000));
    logger->tbStop->trigger();
    const qsizetype cycles = qsizetype(e.Lines().Line(0).Points.size());
    QFile tmp(QDir(rig.Rig.Dir()).filePath(u"DL.tmp"_s));
    QVERIFY(tmp.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = tmp.readAll().split('\n');
    QCOMPARE(rows.size(), 3 + cycles + 1);  // and the empty rest after the last line end
    QCOMPARE(rows[2], QByteArray("\t\tFlammenstrom\t.Flamme\t\r"));
    QVERIFY(rows[3].endsWith("\t12,7\t1\t\r") || rows[3].endsWith("\t12.7\t1\t\r"));

    const QString log = QDir(rig.Rig.Dir()).filePath(u"main.LOG"_s);
    prompts.ExpectMessage(u"Protokolldatei"_s, PbYes).ExpectSaveFile(log).ExpectMessage(u"Relative Zeit"_s, PbNo);
    logger->tbSaveLogFile->trigger();
    QVERIFY(QFile::exists(log));
    QVERIFY(QFile::exists(QDir(rig.Rig.Dir()).filePath(u"main.png"_s)));
    prompts.ExpectOpenFile(log);
    logger->TBOpenGraphic->trigger();
    QCOMPARE(e.Lines().Line(2).Title, u"Flammenstrom"_s);
    QCOMPARE(e.Lines().Line(2).Points.size(), size_t(cycles));
    QCOMPARE(e.Lines().Line(2).Points.back().Value, 12.7);
    // Lines read from a file are not offered for saving at closing.
    qobject_cast<QMdiSubWindow*>(logger->parentWidget())->close();
    QVERIFY(prompts.AllAnswered());
  }

  // The program ends while the logger samples (File > Exit, the recording
  // not saved): the rows collected so far are in DL.tmp.
  void programEndKeepsTheBackup() {
    TMainLoggerRig rig;
    rig.StartScanned("tmpFile=1\r\n");
    if (QTest::currentTestFailed()) return;
    rig.OpenLoggerWithFlame();
    if (QTest::currentTestFailed()) return;
    TLoggerEngine& e = rig.Logger->Engine();
    qsizetype cycles = -1;
    connect(&e, &TLoggerEngine::StateChanged, &e, [&] {
      if (e.LoggerState == TLoggerEngine::Stopped && cycles < 0) cycles = qsizetype(e.Lines().Line(0).Points.size());
    });
    rig.Logger->clbAbtastrateClickCheck(int(RateSettings.size()) - 1);
    rig.Logger->tbStart->trigger();
    QCOMPARE(e.LoggerState, int(TLoggerEngine::Running));
    QVERIFY(WaitUntil([&] { return e.Lines().Line(0).Points.size() >= 10; }, 20000));
    rig.Prompts.ExpectMessage(u"Protokolldatei"_s, PbNo);
    rig.Form->mnuFileExitClick();
    QVERIFY(rig.Prompts.AllAnswered());
    QVERIFY(!rig.Form->isVisible());
    QVERIFY(cycles >= 10);
    QFile tmp(QDir(rig.Rig.Dir()).filePath(u"DL.tmp"_s));
    QVERIFY(tmp.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = tmp.readAll().split('\n');
    QCOMPARE(rows.size(), 3 + cycles + 1);  // and the empty rest after the last line end
    QVERIFY(rows[3 + cycles - 1].endsWith("\t12,7\t1\t\r") || rows[3 + cycles - 1].endsWith("\t12.7\t1\t\r"));
  }
  // Sampled and stopped: in the main window as a user sees it (the logger a
  // child of its MDI area, below the tool bar) the flame current stands at
  // 12.7 on the left axis from its first sample on, and every other line at
  // its value; the mouse on the flame current's pixel reads 12.7 back.
  void chartShowsTheValues() {
    TMainLoggerRig rig;
    rig.RecordedAndStopped();
    if (QTest::currentTestFailed()) return;
    TfrmDataLogger* logger = rig.Logger;
    TLoggerEngine& e = logger->Engine();
    QCOMPARE(e.LoggerState, int(TLoggerEngine::Stopped));
    TLineChart& chart = *logger->Chart1;
    chart.Redraw();
    QCOMPARE(chart.Series(1)->name(), e.Lines().Line(1).Title);
    QCOMPARE(chart.Points(1).first().y(), 12.7);
    QVERIFY(logger->window() == rig.Form);
    QVERIFY(chart.viewport()->mapTo(rig.Form, QPoint(0, 0)) != QPoint(0, 0));

    const QImage picture = rig.Form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QTransform toPicture = chartprobe::InWindow(chart);
    const QString fault = chartprobe::ShowsValue(picture, chart, toPicture, 1, 12.7);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QColor flame = chart.Series(1)->pen().color();
    const QPointF first = chart.Points(1).first(), last = chart.Points(1).last();

    // The cursor on the flame current's pixel halfway along it.
    const QPointF half = chartprobe::ValuePlace(chart, toPicture, 1, (first.x() + last.x()) / 2, 12.7);
    const QRect plot = chartprobe::PlotPlace(chart, toPicture).toAlignedRect();
    const int x = int(half.x());
    int y = -1;
    for (int cy = plot.top(); cy <= plot.bottom() && y < 0; ++cy)
      if (chartprobe::Is(picture, x, cy, flame)) y = cy;
    QVERIFY2(y >= 0, "no pixel of the flame current halfway along it");
    const QPointF onViewport = QPointF(x + 0.5, y + 0.5) - QPointF(chart.viewport()->mapTo(rig.Form, QPoint(0, 0)));
    QMouseEvent move(QEvent::MouseMove, onViewport, chart.viewport()->mapToGlobal(onViewport), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chart.viewport(), &move);
    const QString shown = logger->Panels[3]->text();
    bool ok = false;
    const double value = QLocale().toDouble(shown.section(u"  ,  "_s, 1), &ok);
    QVERIFY2(ok, qPrintable(shown));
    const QValueAxis* left = chart.LeftAxis();
    const double perPixel = (left->max() - left->min()) / chart.chart()->plotArea().height();
    QVERIFY2(std::abs(value - 12.7) <= 1.5 * perPixel + 0.05, qPrintable(shown));
    rig.Prompts.ExpectMessage(u"Protokolldatei"_s, PbNo);
    qobject_cast<QMdiSubWindow*>(logger->parentWidget())->close();
    QVERIFY(rig.Prompts.AllAnswered());
  }

  // Recorded, stopped, the language switched and back, saved: the chart
  // title swaps its first words only, so the date and time the locale wrote
  // stay whole on the chart and in line 1 of the LOG file; read back in the
  // other language, the file's title follows the next switch the same way.
  // A title made elsewhere (no language's "Data recording" in front) keeps
  // its digits, blanks, "." and ":".
  void chartTitleOverLanguageSwitch_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("first");  // the program's language at Start
    QTest::addColumn<int>("other");  // the one switched to and back from
    QTest::addColumn<QString>("firstPrefix");
    QTest::addColumn<QString>("otherPrefix");
    const QString de = u"Datenaufzeichnung"_s;
    const QString en = u"Data recording"_s;
    for (const char* locale : {"C", "en_US", "en_GB", "de_DE"}) {
      QTest::addRow("%s, English to German and back", locale) << QString::fromLatin1(locale) << 2 << 1 << en << de;
      QTest::addRow("%s, German to English and back", locale) << QString::fromLatin1(locale) << 1 << 2 << de << en;
    }
  }
  void chartTitleOverLanguageSwitch() {
    QFETCH(QString, locale);
    QFETCH(int, first);
    QFETCH(int, other);
    QFETCH(QString, firstPrefix);
    QFETCH(QString, otherPrefix);
    QLocale::setDefault(QLocale(locale));
    TMainLoggerRig rig;
    rig.RecordedAndStopped(first);
    if (QTest::currentTestFailed()) return;
    TfrmDataLogger* logger = rig.Logger;
    TLoggerEngine& e = logger->Engine();

    // The title at Start: the language's words, the locale's date and time.
    const QString started = e.ChartTitle;
    QVERIFY2(started.startsWith(firstPrefix + u' '), qPrintable(started));
    const QString when = started.mid(firstPrefix.size() + 1);
    const QString format = QLocale().dateFormat(QLocale::ShortFormat) + u' ' + QLocale().timeFormat(QLocale::LongFormat);
    QVERIFY2(QLocale().toDateTime(when, format).isValid(), qPrintable(when + u" / "_s + format));

    rig.SwitchLanguage(other);
    QCOMPARE(e.ChartTitle, otherPrefix + u' ' + when);
    QCOMPARE(logger->Chart1->chart()->title(), e.ChartTitle);
    rig.SwitchLanguage(first);
    QCOMPARE(e.ChartTitle, started);
    QCOMPARE(logger->Chart1->chart()->title(), started);
    const QString log = rig.Path(u"title.LOG"_s);
    rig.SaveLog(log);
    QCOMPARE(FirstLine(log), started);

    // Read back in the other language, then switched once more.
    rig.SwitchLanguage(other);
    rig.ReadLog(log);
    QCOMPARE(e.ChartTitle, started);
    QCOMPARE(logger->Chart1->chart()->title(), started);
    rig.SwitchLanguage(first);
    QCOMPARE(e.ChartTitle, started);
    rig.SwitchLanguage(other);
    QCOMPARE(e.ChartTitle, otherPrefix + u' ' + when);
    const QString again = rig.Path(u"again.LOG"_s);
    rig.SaveLog(again);
    QCOMPARE(FirstLine(again), otherPrefix + u' ' + when);
    qobject_cast<QMdiSubWindow*>(logger->parentWidget())->close();
    QVERIFY(rig.Prompts.AllAnswered());
  }
  void chartTitleMadeElsewhere() {
    QLocale::setDefault(QLocale(u"de_DE"_s));
    TMainLoggerRig rig;
    rig.StartScanned("", 1);
    if (QTest::currentTestFailed()) return;
    rig.Form->mnuBusGraphicClick();
    rig.Logger = qobject_cast<TfrmDataLogger*>(rig.Form->FindForm(u"frmDataLogger"_s));
    QVERIFY(rig.Logger);
    const QString log = rig.Path(u"elsewhere.LOG"_s);
    QVERIFY(WriteText(log, "Messung vom 18.12.26 10:00:00\r\ndd.MM.yyyy\r\n\t\tFlammenstrom\t\r\n"
                           "18.12.2026  \t10:00:00\t12,7\t\r\n18.12.2026  \t10:00:01\t12,8\t\r\n"));
    rig.ReadLog(log);
    TLoggerEngine& e = rig.Logger->Engine();
    QCOMPARE(e.ChartTitle, u"Messung vom 18.12.26 10:00:00"_s);
    rig.SwitchLanguage(2);
    QCOMPARE(e.ChartTitle, u"Data recording 18.12.26 10:00:00"_s);
    QCOMPARE(rig.Logger->Chart1->chart()->title(), e.ChartTitle);
    const QString saved = rig.Path(u"saved.LOG"_s);
    rig.SaveLog(saved);
    QCOMPARE(FirstLine(saved), u"Data recording 18.12.26 10:00:00"_s);
    qobject_cast<QMdiSubWindow*>(rig.Logger->parentWidget())->close();
    QVERIFY(rig.Prompts.AllAnswered());
  }

 private:
  QLocale m_locale;
};

QTEST_MAIN(TestDataLoggerMain)
#include "tst_dataloggermain.moc"
