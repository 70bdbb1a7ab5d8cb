// The view rules without a window: range choice, paging and its clamp, the
// whole recording, the left-axis limits through the input box, the line
// width, the cursor read-out, the visible-lines list and its keys, and the
// change of language (chart title, line titles by their raw legend).
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include "core/langtexts.h"
#include "core/workdir.h"
#include "logger/legends.h"
#include "shell/linechart.h"
#include "logger/loggerengine.h"
#include "logger/loggerview.h"
#include "shell/devicetable.h"
#include "shell/langtables.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 Hour = 3'600'000;
constexpr qint64 T0 = 1'765'000'000'000;

struct TViewFixture {
  QTemporaryDir Dir;
  QString SavedWorkDir = WorkDir;
  TDeviceTable Table;
  ScriptedPrompts Prompts;
  TLoggerEngine Engine{Table};
  TLoggerView View{Engine};
  TViewFixture() {
    WorkDir = Dir.path();
    Engine.LoggerState = TLoggerEngine::Stopped;
    Engine.StartTime = T0;
  }
  ~TViewFixture() { WorkDir = SavedWorkDir; }
  // Series1, then lines by title ("." digital with a zero line).
  void Lines(const QStringList& titles, const QStringList& raw = {}) {
    TLineModel& l = Engine.Lines();
    TChartLine s1;
    s1.Tag = LineTagDesign;
    s1.InLegend = false;
    l.Add(s1);
    int base = 0;
    for (int i = 0; i < titles.size(); ++i) {
      TChartLine line;
      line.Title = titles[i];
      line.Tag = titles[i].startsWith(u'.') ? LineTagDigital : LineTagAnalog;
      l.Add(line, i < raw.size() ? raw[i] : QString());
      if (line.Tag == LineTagDigital) {
        TChartLine zero;
        zero.Title = u"ZL "_s + titles[i];
        zero.Tag = base -= 2;
        zero.InLegend = false;
        l.Add(zero);
      }
    }
  }
};

}  // namespace

class TestLoggerView : public QObject {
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

  void rangeChoice_data() {
    QTest::addColumn<qint64>("recorded");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::newRow("24 h of 2 h: the first range") << 2 * Hour << T0 << T0 + 24 * Hour;
    QTest::newRow("24 h of 30 h: the last range") << 30 * Hour << T0 + 6 * Hour << T0 + 30 * Hour;
  }
  void rangeChoice() {
    QFETCH(qint64, recorded);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    TViewFixture f;
    f.Engine.LastTime = T0 + recorded;
    QSignalSpy panels(&f.View, &TLoggerView::StatusPanel);
    QSignalSpy enginePanels(&f.Engine, &TLoggerEngine::StatusPanel);
    QVERIFY(f.View.SelectRange(7));
    QCOMPARE(f.Engine.RangeIndex, 7);
    QCOMPARE(f.View.From, from);
    QCOMPARE(f.View.To, to);
    QCOMPARE(enginePanels.last().at(1).toString(), u"Anzeigebereich 24 h"_s);
    // The checked item again changes nothing.
    QVERIFY(!f.View.SelectRange(7));
  }

  void paging_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("pages");
    QTest::addColumn<qint64>("from");
    QTest::newRow("one forward") << int(TLoggerEngine::Stopped) << 1 << T0 + 60'000;
    QTest::newRow("ten forward: clamped to the end") << int(TLoggerEngine::Stopped) << 10 << T0 + 240'000;
    QTest::newRow("one back: clamped to the start") << int(TLoggerEngine::Stopped) << -1 << T0;
    QTest::newRow("paused pages") << int(TLoggerEngine::Paused) << 1 << T0 + 60'000;
    QTest::newRow("running: refused") << int(TLoggerEngine::Running) << 1 << T0;
  }
  // 5 minutes recorded, range 1 min.
  void paging() {
    QFETCH(int, state);
    QFETCH(int, pages);
    QFETCH(qint64, from);
    TViewFixture f;
    f.Engine.LastTime = T0 + 300'000;
    f.Engine.RangeIndex = 2;
    f.View.SetRange(T0, T0 + 60'000);
    f.Engine.LoggerState = state;
    QCOMPARE(f.View.Page(pages), state != TLoggerEngine::Running);
    QCOMPARE(f.View.From, from);
    QCOMPARE(f.View.To - f.View.From, 60'000);
  }

  void pagingKeys() {
    QCOMPARE(TLoggerView::PagesForKey(Qt::Key_Left), -10);
    QCOMPARE(TLoggerView::PagesForKey(Qt::Key_Down), -1);
    QCOMPARE(TLoggerView::PagesForKey(Qt::Key_Up), 1);
    QCOMPARE(TLoggerView::PagesForKey(Qt::Key_Right), 10);
    QCOMPARE(TLoggerView::PagesForKey(Qt::Key_A), 0);
  }

  void wholeRecording() {
    TViewFixture f;
    f.Engine.LastTime = T0 + 5 * Hour;
    f.Engine.LoggerState = TLoggerEngine::Paused;
    QVERIFY(!f.View.WholeRecording());
    f.Engine.LoggerState = TLoggerEngine::Stopped;
    QSignalSpy panels(&f.View, &TLoggerView::StatusPanel);
    QVERIFY(f.View.WholeRecording());
    QCOMPARE(f.View.From, T0);
    QCOMPARE(f.View.To, T0 + 5 * Hour);
    QCOMPARE(panels.last().at(1).toString(), u"Start...Stop"_s);
  }

  void minMax_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::newRow("min above max") << u"5;3"_s << false << -24.0 << 100.0;
    QTest::newRow("equal") << u"3;3"_s << false << -24.0 << 100.0;
    QTest::newRow("letter") << u"a;3"_s << false << -24.0 << 100.0;
    QTest::newRow("decimal") << u"0,5;3"_s << false << -24.0 << 100.0;
    QTest::newRow("no separator") << u"0 50"_s << false << -24.0 << 100.0;
    QTest::newRow("taken") << u"0;50"_s << true << 0.0 << 50.0;
    QTest::newRow("negative, blanks") << u" -10 ; 20 "_s << true << -10.0 << 20.0;
  }
  // Through the input box (preset rounded); a bad row shows IDS_45 and
  // changes nothing; the right axis follows at 60 times.
  void minMax() {
    QFETCH(QString, input);
    QFETCH(bool, taken);
    QFETCH(double, min);
    QFETCH(double, max);
    TViewFixture f;
    f.View.LeftMin = -24.4;
    f.View.LeftMax = 99.6;
    TLineChart chart;
    QObject::connect(&f.View, &TLoggerView::AxesChanged, &chart,
                     [&] { chart.SetLeftRange(f.View.LeftMin, f.View.LeftMax); });
    chart.SetLeftRange(-24, 100);
    QCOMPARE(f.View.MinMaxPreset(), u"-24;100"_s);
    f.Prompts.ExpectInput(u"Min;Max:"_s, input);
    if (!taken) f.Prompts.ExpectMessage(u"Incorrect input!"_s);
    QCOMPARE(f.View.AskMinMax(), taken);
    QVERIFY(f.Prompts.AllAnswered());
    QCOMPARE(chart.LeftAxis()->min(), min);
    QCOMPARE(chart.LeftAxis()->max(), max);
    QCOMPARE(chart.RightAxis()->min(), 60 * min);
    QCOMPARE(chart.RightAxis()->max(), 60 * max);
  }

  void minMaxCancelled() {
    TViewFixture f;
    f.Prompts.ExpectInput(u"Min;Max:"_s, u"0;50"_s, false);
    QVERIFY(!f.View.AskMinMax());
    QCOMPARE(f.View.LeftMax, 100.0);
  }

  // Twice (as at the window's creation) leaves the width as it was.
  void lineWidth() {
    TViewFixture f;
    f.Engine.LineWidth = 2;
    QSignalSpy panels(&f.View, &TLoggerView::StatusPanel);
    f.View.ToggleLineWidth();
    QCOMPARE(f.Engine.LineWidth, 1);
    QCOMPARE(panels.at(0).at(1).toString(), u"Linienstärke  1"_s);
    f.View.ToggleLineWidth();
    QCOMPARE(f.Engine.LineWidth, 2);
  }

  void readout_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("inPlot");
    QTest::addColumn<bool>("cross");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("label");
    const QString text = u"10:20:30  ,  12,3"_s;
    QTest::newRow("running") << int(TLoggerEngine::Running) << true << true << text << QString();
    QTest::newRow("paused: label") << int(TLoggerEngine::Paused) << true << true << text << u'(' + text + u')';
    QTest::newRow("stopped") << int(TLoggerEngine::Stopped) << true << true << text << QString();
    QTest::newRow("outside") << int(TLoggerEngine::Paused) << false << false << QString() << QString();
    QTest::newRow("selecting") << int(TLoggerEngine::Selecting) << true << false << QString() << QString();
  }
  void readout() {
    QFETCH(int, state);
    QFETCH(bool, inPlot);
    QFETCH(bool, cross);
    QFETCH(QString, panel);
    QFETCH(QString, label);
    TViewFixture f;
    f.Lines({u"A"_s});
    f.Engine.LoggerState = state;
    const qint64 x = QDateTime(QDate(2026, 12, 14), QTime(10, 20, 30)).toMSecsSinceEpoch();
    const TLoggerView::TReadout r = f.View.MouseMove(inPlot, x, 12.34);
    QCOMPARE(r.Cross, cross);
    QCOMPARE(r.Panel3, panel);
    QCOMPARE(r.ShowLabel, !label.isEmpty());
    QCOMPARE(r.Label, label);
    // A press inside shows the label in every state.
    QCOMPARE(f.View.MouseDown(inPlot, x, 12.34).ShowLabel, inPlot);
  }

  void listSize_data() {
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("longest");
    QTest::addColumn<QSize>("size");
    QTest::newRow("three") << 3 << 10 << QSize(88, 65);
    QTest::newRow("fifteen: 245") << 15 << 4 << QSize(52, 245);
    QTest::newRow("twenty: whole items within 250") << 20 << 4 << QSize(52, 245);
  }
  void listSize() {
    QFETCH(int, items);
    QFETCH(int, longest);
    QFETCH(QSize, size);
    QCOMPARE(TLoggerView::ListSize(items, longest), size);
  }

  void visibleLines() {
    TViewFixture f;
    f.Lines({u"A"_s});
    QVERIFY(f.View.VisibleLineItems().isEmpty());  // Series1 and one line
    f.Engine.Lines().Clear();
    f.Lines({u"A"_s, u".D"_s, u"B"_s});
    const QList<TLoggerView::TListItem> items = f.View.VisibleLineItems();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[1].Title, u".D"_s);
    QVERIFY(items[1].Checked);
    // Hiding a digital line hides its zero line.
    f.View.SetLineVisible(u".D"_s, false);
    QVERIFY(!f.Engine.Lines().Line(2).Visible);
    QVERIFY(!f.Engine.Lines().Line(3).Visible);
    QVERIFY(f.Engine.Lines().Line(4).Visible);
    QVERIFY(!f.View.VisibleLineItems()[1].Checked);
    // The colour dialog: the line and its zero line.
    f.Prompts.ExpectColour(Qt::magenta);
    QVERIFY(f.View.ChooseColour(u".D"_s));
    QCOMPARE(f.Engine.Lines().Line(3).Colour, QColor(Qt::magenta));
    f.Prompts.ExpectColour(Qt::red, false);
    QVERIFY(!f.View.ChooseColour(u".D"_s));
    QCOMPARE(f.Engine.Lines().Line(2).Colour, QColor(Qt::magenta));
  }

  void styleAndWidth() {
    TViewFixture f;
    f.Lines({u"A"_s, u"B"_s});
    TChartLine& a = f.Engine.Lines().Line(1);
    a.Width = 3;
    QList<Qt::PenStyle> styles;
    for (int i = 0; i < 5; ++i) {
      f.View.NextStyle(u"A"_s);
      styles << a.Style;
    }
    QCOMPARE(styles, (QList<Qt::PenStyle>{Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine,
                                          Qt::SolidLine}));
    QCOMPARE(a.Width, 1);
    QList<int> widths;
    for (int d : {1, 1, 1, 1, -1, -1, -1, -1}) {
      f.View.ChangeWidth(u"A"_s, d);
      widths << a.Width;
    }
    QCOMPARE(widths, (QList<int>{2, 3, 4, 4, 3, 2, 1, 1}));
    QCOMPARE(TLoggerView::ListKey(Qt::Key_Space), TLoggerView::TListKey::Toggle);
    QCOMPARE(TLoggerView::ListKey(Qt::Key_Enter), TLoggerView::TListKey::Colour);
    QCOMPARE(TLoggerView::ListKey(Qt::Key_Return), TLoggerView::TListKey::Colour);
    QCOMPARE(TLoggerView::ListKey(Qt::Key_Backspace), TLoggerView::TListKey::Close);
    QCOMPARE(TLoggerView::ListKey(Qt::Key_Control), TLoggerView::TListKey::Style);
    QCOMPARE(TLoggerView::ListKey(Qt::Key_Plus), TLoggerView::TListKey::Wider);
    QCOMPARE(TLoggerView::ListKey(Qt::Key_Minus), TLoggerView::TListKey::Narrower);
  }

  // A title this logger wrote keeps its date and time as the locale wrote
  // them; only a title that starts with no language's IDS_17 is filtered.
  void titleRule_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("ids17");
    QTest::addColumn<QString>("translated");
    const QString de = u"Datenaufzeichnung"_s;
    const QString en = u"Data recording"_s;
    QTest::newRow("de_DE, German to English") << de + u" 14.12.26 10:00:00"_s << en << en + u" 14.12.26 10:00:00"_s;
    QTest::newRow("de_DE, English to German") << en + u" 14.12.26 10:00:00"_s << de << de + u" 14.12.26 10:00:00"_s;
    QTest::newRow("C, English to German")
        << en + u" 18 Dec 2026 06:42:20 UTC"_s << de << de + u" 18 Dec 2026 06:42:20 UTC"_s;
    QTest::newRow("C, German to English")
        << de + u" 18 Dec 2026 06:42:20 UTC"_s << en << en + u" 18 Dec 2026 06:42:20 UTC"_s;
    QTest::newRow("en_US, English to German")
        << en + u" 12/18/26 6:42:12 AM UTC"_s << de << de + u" 12/18/26 6:42:12 AM UTC"_s;
    QTest::newRow("en_GB, German to English")
        << de + u" 18/12/2026 06:42:12 UTC"_s << en << en + u" 18/12/2026 06:42:12 UTC"_s;
    QTest::newRow("French to Spanish") << u"Enregistrement des données 18/12/2026 06:42:12"_s
                                       << u"Registro de datos"_s << u"Registro de datos 18/12/2026 06:42:12"_s;
    QTest::newRow("same language") << en + u" 18/12/2026 06:42:12"_s << en << en + u" 18/12/2026 06:42:12"_s;
    QTest::newRow("line break") << u"Datenaufzeichnung\r\n 14.12.26"_s << en << en + u" 14.12.26"_s;
    QTest::newRow("made elsewhere") << u"Messung vom 14.12.26 10:00:00"_s << en << en + u" 14.12.26 10:00:00"_s;
    QTest::newRow("made elsewhere, other date") << u"Messung 18/12/2026 06:42:12"_s << de
                                                << de + u" 18122026 06:42:12"_s;
    QTest::newRow("a language's text without its blank") << de + u"18.12.26"_s << en << en + u"18.12.26"_s;
  }
  void titleRule() {
    QFETCH(QString, title);
    QFETCH(QString, ids17);
    QFETCH(QString, translated);
    QCOMPARE(TLoggerView::TranslatedTitle(title, ids17, DataLoggerTextInEveryLanguage(u"IDS_17"_s)), translated);
  }

  // A line made from the legend key cFlamme follows the language; a line
  // without a raw legend (eBUS, read from a file) keeps its title.
  void languageChange() {
    TViewFixture f;
    f.Engine.ChartTitle = u"Datenaufzeichnung 14.12.26 10:00:00"_s;
    f.Lines({TranslateLegend(u"cFlamme"_s), u"Kesseltemperatur"_s}, {u"cFlamme"_s, QString()});
    QCOMPARE(f.Engine.Lines().Line(1).Title, u".Flamme"_s);
    TLangTexts::Instance().SetLanguage(LangEnglish);
    f.View.ChangeLanguage();
    QCOMPARE(f.Engine.Lines().Line(1).Title, u".Flame"_s);
    QCOMPARE(f.Engine.Lines().Line(2).Title, u"ZL .Flame"_s);
    QCOMPARE(f.Engine.Lines().Line(3).Title, u"Kesseltemperatur"_s);
    QCOMPARE(f.Engine.ChartTitle, u"Data recording 14.12.26 10:00:00"_s);
    QCOMPARE(f.Engine.Axes.LeftTitle, u"Temperature [°C]"_s);
  }
};

QTEST_MAIN(TestLoggerView)
#include "tst_loggerview.moc"
