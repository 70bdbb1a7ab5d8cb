// The chart: the points a line shows in a range (per pixel column lowest and
// highest in time order; step corners across columns), the following rule of the sampling
// tick, a chart over a line model (series per line, zero lines out of
// the legend, right axis 60 times the left), and its painting of the lines
// against Qt's own stroking of the same points.
#include <QDateTimeAxis>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QTest>
#include <QValueAxis>
#include <functional>

#include "shell/linechart.h"
#include "shell/linemodel.h"

using namespace Qt::StringLiterals;

namespace {

TChartLine LineOf(std::initializer_list<std::pair<qint64, double>> points, bool step = false) {
  TChartLine line;
  line.Step = step;
  for (const auto& [ms, v] : points) line.Append(ms, v);
  return line;
}

struct TPen {
  QColor Colour;
  int Width = 1;
  Qt::PenStyle Style = Qt::SolidLine;
  bool Visible = true;
  bool Step = false;
  bool RightAxis = false;
  std::function<double(int)> Value;  // by point index
  int Count = 0;
  qint64 StepMs = 1;
};

// Pixels of colour c in the rectangle, as a set of positions.
QList<QPoint> PixelsOf(const QImage& image, const QColor& c, const QRect& within) {
  QList<QPoint> out;
  for (int y = within.top(); y <= within.bottom(); ++y)
    for (int x = within.left(); x <= within.right(); ++x)
      if (image.pixelColor(x, y).rgb() == c.rgb()) out.append({x, y});
  return out;
}

// The first of a's pixels of colour c with no pixel of that colour in b
// within one pixel; (-1, -1) when there is none.
QPoint Unmatched(const QImage& a, const QImage& b, const QColor& c, const QRect& within) {
  for (const QPoint& p : PixelsOf(a, c, within)) {
    bool near = false;
    for (int dy = -1; dy <= 1 && !near; ++dy)
      for (int dx = -1; dx <= 1 && !near; ++dx)
        near = b.valid(p.x() + dx, p.y() + dy) && b.pixelColor(p.x() + dx, p.y() + dy).rgb() == c.rgb();
    if (!near) return p;
  }
  return {-1, -1};
}

}  // namespace

Q_DECLARE_METATYPE(QList<TPen>)

class TestLineChart : public QObject {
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
    const TChartLine line =
        LineOf({{0, 0}, {1, 1}, {2, 4}, {3, 9}, {4, 16}, {5, 5}, {6, 36}, {7, 0}, {8, 64}, {9, 81}}, step);
    // 1 lies left of the range and 8 right of it: each keeps the line going to the edge.
    QTEST(ChartPoints(line, 2, 7, columns), "expected");
  }

  void emptyAndOutside() {
    QVERIFY(ChartPoints(TChartLine{}, 0, 10, 10).isEmpty());
    const TChartLine line = LineOf({{100, 1}, {200, 2}});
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
    TLineChart chart;
    const QString design = chart.BottomAxis()->format();
    chart.UseLocaleTimeFormat();
    const QString shown = chart.BottomAxis()->format();
    QLocale::setDefault(before);
    QCOMPARE(design, u"dd.MM.yyyy\nhh:mm:ss"_s);
    QCOMPARE(shown, format);
  }

  void chartOverModel() {
    TLineModel model;
    TChartLine base;
    base.Tag = LineTagDesign;
    base.Visible = false;
    base.InLegend = false;
    model.Add(base);
    TChartLine analog = LineOf({{1000, 5}, {2000, 6}});
    analog.Title = u"Flammenstrom"_s;
    model.Add(analog, u"cFlammenstrom"_s);
    TChartLine zero = LineOf({{1000, -2}, {2000, -2}}, true);
    zero.Title = u"ZL .Flamme"_s;
    zero.Tag = -2;
    zero.InLegend = false;
    model.Add(zero);
    TLineChart chart;
    chart.resize(400, 300);
    chart.SetModel(&model);
    QVERIFY(!chart.Series(0));
    QVERIFY(chart.Series(1));
    QCOMPARE(chart.Series(1)->name(), u"Flammenstrom"_s);
    const QList<QLegendMarker*> markers = chart.chart()->legend()->markers(chart.Series(2));
    QVERIFY(!markers.isEmpty());
    QVERIFY(!markers.first()->isVisible());
    chart.SetRange(0, 3000);
    QCOMPARE(chart.Points(1).size(), 2);
    model.Line(1).Append(2500, 7);
    QCOMPARE(chart.Points(1).size(), 2);  // no redraw per sample
    chart.Redraw();
    QCOMPARE(chart.Points(1).size(), 3);
    chart.SetLeftRange(0, 50);
    QCOMPARE(chart.RightAxis()->min(), 0.0);
    QCOMPARE(chart.RightAxis()->max(), 3000.0);
  }

  // What the chart paints of its lines is what Qt strokes of the same points
  // with the same pens, within a pixel: dense and sparse lines, steps, values
  // beyond the axes, the right axis, wide and dashed pens between thin ones,
  // hidden lines, and the order in which lines cover each other.
  void paintedAsStroked_data() {
    QTest::addColumn<QList<TPen>>("pens");
    const QColor red(255, 0, 0), green(0, 170, 0), magenta(200, 0, 200);
    auto saw = [](int period, double height) {
      return [=](int i) { return double(i % period) * height / period; };
    };
    QTest::newRow("dense lines over each other")
        << QList<TPen>{{red, 1, Qt::SolidLine, true, false, false, saw(97, 90), 40000, 7},
                       {green, 1, Qt::SolidLine, true, false, false, saw(13, 40), 40000, 7}};
    QTest::newRow("sparse diagonal and steps")
        << QList<TPen>{{red, 1, Qt::SolidLine, true, false, false, saw(5, 80), 7, 50000},
                       {green, 1, Qt::SolidLine, true, true, false, saw(3, 60), 12, 29000}};
    QTest::newRow("beyond the axes and on the right axis")
        << QList<TPen>{{red, 1, Qt::SolidLine, true, false, false, [](int i) { return i % 2 ? 500.0 : -300.0; }, 40, 9000},
                       {green, 1, Qt::SolidLine, true, false, true, saw(11, 5000), 300, 1000}};
    QTest::newRow("wide and dashed pens between thin ones")
        << QList<TPen>{{red, 1, Qt::SolidLine, true, false, false, saw(17, 90), 3000, 100},
                       {magenta, 3, Qt::SolidLine, true, false, false, saw(23, 70), 60, 5000},
                       {green, 1, Qt::DashLine, true, false, false, saw(7, 50), 30, 10000}};
    QTest::newRow("hidden line")
        << QList<TPen>{{red, 1, Qt::SolidLine, false, false, false, saw(17, 90), 3000, 100},
                       {green, 1, Qt::SolidLine, true, false, false, saw(9, 30), 3000, 100}};
  }
  void paintedAsStroked() {
    QFETCH(QList<TPen>, pens);
    TLineModel model;
    for (const TPen& pen : pens) {
      TChartLine line;
      line.Colour = pen.Colour;
      line.Width = pen.Width;
      line.Style = pen.Style;
      line.Step = pen.Step;
      line.RightAxis = pen.RightAxis;
      for (int i = 0; i < pen.Count; ++i) line.Append(qint64(i) * pen.StepMs, pen.Value(i));
      model.Add(line);
    }
    TLineChart chart;
    chart.resize(640, 400);
    chart.SetModel(&model);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    auto paint = [&](int only) {  // -1: the lines the row shows
      for (int i = 0; i < pens.size(); ++i) model.Line(i).Visible = only < 0 ? pens[i].Visible : i == only;
      chart.Rebuild();
      chart.SetRange(0, 300000);
      return chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage all = paint(-1);
    const QRectF plot = chart.chart()->plotArea();
    const QRect within = plot.toAlignedRect().adjusted(-1, -1, 1, 1);
    QList<QImage> alone;
    for (int i = 0; i < pens.size(); ++i) {
      alone.append(paint(i));
      QCOMPARE(chart.chart()->plotArea(), plot);
      // Qt's stroke of the same points over a blank image, mapped by the chart.
      QImage stroked(all.size(), QImage::Format_RGB32);
      stroked.fill(Qt::white);
      {
        QPainter p(&stroked);
        p.setClipRect(plot.adjusted(0, 0, 0.5, 0.5));
        QPolygonF line;
        for (const QPointF& v : chart.Points(i)) line.append(chart.chart()->mapToPosition(v, chart.Series(i)));
        p.setPen(QPen(pens[i].Colour, pens[i].Width, pens[i].Style));
        p.drawPolyline(line);
      }
      QVERIFY(!PixelsOf(alone[i], pens[i].Colour, within).isEmpty());
      QCOMPARE(Unmatched(alone[i], stroked, pens[i].Colour, within), QPoint(-1, -1));
      QCOMPARE(Unmatched(stroked, alone[i], pens[i].Colour, within), QPoint(-1, -1));
    }
    // Together, each pixel shows the last shown line that covers it alone;
    // hidden lines cover nothing.
    for (int y = within.top(); y <= within.bottom(); ++y)
      for (int x = within.left(); x <= within.right(); ++x) {
        const QRgb shown = all.pixel(x, y);
        int top = -1;
        for (int i = 0; i < pens.size(); ++i)
          if (pens[i].Visible && alone[i].pixel(x, y) == pens[i].Colour.rgb()) top = i;
        if (top >= 0) {
          QCOMPARE(QColor(shown), pens[top].Colour);
        } else {
          for (const TPen& pen : pens) QVERIFY(shown != pen.Colour.rgb());
        }
      }
  }
};

QTEST_MAIN(TestLineChart)
#include "tst_linechart.moc"
