// The chart: the points a line shows in a range (per pixel column lowest and
// highest in time order; step corners across columns), the following rule of the sampling
// tick, and a chart over a line model (series per line, zero lines out of
// the legend, right axis 60 times the left).
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>

#include "logger/loggerchart.h"
#include "logger/loggerlines.h"

using namespace Qt::StringLiterals;

namespace {

TLoggerLine LineOf(std::initializer_list<std::pair<qint64, double>> points, bool step = false) {
  TLoggerLine line;
  line.Step = step;
  for (const auto& [ms, v] : points) line.Append(ms, v);
  return line;
}

}  // namespace

class TestLoggerChart : public QObject {
  Q_OBJECT

 private slots:
  void chartPoints_data() {
    QTest::addColumn<bool>("step");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<QPointF>>("expected");
    // Points at 0..9 ms, range 2..7 over one column or many.
    QTest::newRow("each point its column")
        << false << 100 << QList<QPointF>{{1, 1}, {2, 4}, {3, 9}, {4, 16}, {5, 5}, {6, 36}, {7, 0}, {8, 64}};
    QTest::newRow("one column: lowest and highest in time order")
        << false << 1 << QList<QPointF>{{1, 1}, {2, 4}, {6, 36}, {7, 0}, {8, 64}};
    QTest::newRow("steps get their corners across columns")
        << true << 100
        << QList<QPointF>{{1, 1},  {2, 1},  {2, 4}, {3, 4}, {3, 9}, {4, 9}, {4, 16}, {5, 16},
                          {5, 5},  {6, 5},  {6, 36}, {7, 36}, {7, 0}, {8, 0}, {8, 64}};
    QTest::newRow("steps within a pixel need no corner")
        << true << 1 << QList<QPointF>{{1, 1}, {2, 4}, {6, 36}, {7, 0}, {8, 64}};
  }
  void chartPoints() {
    QFETCH(bool, step);
    QFETCH(int, columns);
    const TLoggerLine line =
        LineOf({{0, 0}, {1, 1}, {2, 4}, {3, 9}, {4, 16}, {5, 5}, {6, 36}, {7, 0}, {8, 64}, {9, 81}}, step);
    // 1 lies left of the range and 8 right of it: each keeps the line going to the edge.
    QTEST(ChartPoints(line, 2, 7, columns), "expected");
  }

  void emptyAndOutside() {
    QVERIFY(ChartPoints(TLoggerLine{}, 0, 10, 10).isEmpty());
    const TLoggerLine line = LineOf({{100, 1}, {200, 2}});
    // Only the neighbours of an empty range: the line still crosses it.
    QCOMPARE(ChartPoints(line, 120, 180, 10), (QList<QPointF>{{100, 1}, {200, 2}}));
    QCOMPARE(ChartPoints(line, 300, 400, 10), (QList<QPointF>{{200, 2}}));
  }

  void follow_data() {
    QTest::addColumn<qint64>("axisMax");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    // Display range 10 s, timer 1 s.
    QTest::newRow("far ahead: stays") << qint64(20000) << qint64(10000) << false << qint64(0) << qint64(0);
    QTest::newRow("one interval ahead: moves")
        << qint64(11000) << qint64(10000) << true << qint64(2000) << qint64(12000);
    QTest::newRow("behind: moves") << qint64(5000) << qint64(10000) << true << qint64(2000) << qint64(12000);
  }
  void follow() {
    QFETCH(qint64, axisMax);
    QFETCH(qint64, now);
    qint64 from = 0, to = 0;
    QTEST(FollowRange(axisMax, now, 1000, 10000, &from, &to), "moves");
    QTEST(from, "from");
    QTEST(to, "to");
  }

  // Once recording or reading, the time axis follows the locale: its date with
  // a four-digit year and its long time, never a time-zone name.
  void timeAxisFollowsLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("format");
    QTest::newRow("de_DE") << u"de_DE"_s << u"dd.MM.yyyy\nHH:mm:ss"_s;
    QTest::newRow("en_US") << u"en_US"_s << u"M/d/yyyy\nh:mm:ss AP"_s;
  }
  void timeAxisFollowsLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, format);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    TLoggerChart chart;
    const QString design = chart.BottomAxis()->format();
    chart.UseLocaleTimeFormat();
    const QString shown = chart.BottomAxis()->format();
    QLocale::setDefault(before);
    QCOMPARE(design, u"dd.MM.yyyy\nhh:mm:ss"_s);
    QCOMPARE(shown, format);
  }

  void chartOverModel() {
    TLineModel model;
    TLoggerLine base;
    base.Tag = LineTagDesign;
    base.Visible = false;
    base.InLegend = false;
    model.Add(base);
    TLoggerLine analog = LineOf({{1000, 5}, {2000, 6}});
    analog.Title = u"Flammenstrom"_s;
    model.Add(analog, u"cFlammenstrom"_s);
    TLoggerLine zero = LineOf({{1000, -2}, {2000, -2}}, true);
    zero.Title = u"ZL .Flamme"_s;
    zero.Tag = -2;
    zero.InLegend = false;
    model.Add(zero);
    TLoggerChart chart;
    chart.resize(400, 300);
    chart.SetModel(&model);
    QVERIFY(!chart.Series(0));
    QVERIFY(chart.Series(1));
    QCOMPARE(chart.Series(1)->name(), u"Flammenstrom"_s);
    const QList<QLegendMarker*> markers = chart.chart()->legend()->markers(chart.Series(2));
    QVERIFY(!markers.isEmpty());
    QVERIFY(!markers.first()->isVisible());
    chart.SetRange(0, 3000);
    QCOMPARE(chart.Series(1)->count(), 2);
    model.Line(1).Append(2500, 7);
    QCOMPARE(chart.Series(1)->count(), 2);  // no redraw per sample
    chart.Redraw();
    QCOMPARE(chart.Series(1)->count(), 3);
    chart.SetLeftRange(0, 50);
    QCOMPARE(chart.RightAxis()->min(), 0.0);
    QCOMPARE(chart.RightAxis()->max(), 3000.0);
  }
};

QTEST_MAIN(TestLoggerChart)
#include "tst_loggerchart.moc"
