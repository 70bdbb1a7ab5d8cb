// The chart: the points a line shows in a range (per pixel column lowest and
// highest in time order; step corners across columns), the following rule of the sampling
// tick, a chart over a line model (series per line, zero lines out of
// the legend, right axis 60 times the left), its painting of the lines
// against Qt's own stroking of the same points, and every kind of line where
// the axes map it in the window a technician sees: in an MDI child, nested
// in a dock, moved and resized, rendered at an offset and printed.
#include <QDateTimeAxis>
#include <QDockWidget>
#include <QGroupBox>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <functional>

#include "shell/linechart.h"
#include "shell/linemodel.h"
#include "tests/support/chartprobe.h"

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

// Where the chart is shown and how its picture is taken.
enum class TPlace { MdiChild, NestedDock, MovedAndResized, RenderedAtOffset, Printed, ThroughPicture };

// A main window with a tool bar above its MDI area and the chart in a
// sub-window at (210, 40), or nested in a dock widget's frame.
struct TChartWindow {
  QMainWindow Main;
  TLineChart* Chart = nullptr;
  QMdiSubWindow* Sub = nullptr;

  explicit TChartWindow(TPlace place) {
    Main.addToolBar(u"tools"_s)->addAction(u"Tool"_s);
    auto* area = new QMdiArea;
    Main.setCentralWidget(area);
    Chart = new TLineChart;
    if (place == TPlace::NestedDock) {
      auto* dock = new QDockWidget(u"Dock"_s);
      auto* box = new QGroupBox(u"Frame"_s);
      auto* layout = new QVBoxLayout(box);
      layout->setContentsMargins(17, 13, 11, 9);
      layout->addWidget(Chart);
      dock->setWidget(box);
      Main.addDockWidget(Qt::RightDockWidgetArea, dock);
      Main.resize(1300, 700);
      Main.resizeDocks({dock}, {760}, Qt::Horizontal);
    } else {
      Sub = area->addSubWindow(Chart);
      Main.resize(1000, 700);
      Sub->setGeometry(210, 40, 700, 460);
    }
  }
  bool Show() {
    Main.show();
    return QTest::qWaitForWindowExposed(&Main);
  }
};

// The picture of the chart as the place takes it, and how the chart's
// viewport is carried into it.
QImage PictureOf(TLineChart& chart, TPlace place, QTransform& toPicture) {
  const QPoint viewport = chart.viewport()->mapTo(&chart, QPoint(0, 0));
  switch (place) {
    case TPlace::RenderedAtOffset: {
      QImage image(chart.size() + QSize(60, 40), QImage::Format_RGB32);
      image.fill(Qt::white);
      chart.QWidget::render(&image, QPoint(37, 23));
      toPicture = QTransform::fromTranslate(37 + viewport.x(), 23 + viewport.y());
      return image;
    }
    case TPlace::Printed: {  // as the print preview draws the chart: scaled into the page's rectangle
      QImage image(chart.viewport()->size() * 2 + QSize(60, 40), QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      chart.QGraphicsView::render(&painter, QRectF(QPointF(30, 20), QSizeF(chart.viewport()->size() * 2)));
      toPicture = QTransform(2, 0, 0, 2, 30, 20);
      return image;
    }
    case TPlace::ThroughPicture: {  // recorded by a paint engine of its own, then played back
      QPicture picture;
      {
        QPainter painter(&picture);
        chart.QWidget::render(&painter, QPoint());
      }
      QImage image(chart.size() + QSize(60, 40), QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.drawPicture(25, 15, picture);
      toPicture = QTransform::fromTranslate(25 + viewport.x(), 15 + viewport.y());
      return image;
    }
    default:
      toPicture = chartprobe::InWindow(chart);
      return chart.window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
}

constexpr qint64 kT0 = 1'700'000'000'000;

// A line of value (or values by time) from the first sample on, one sample a second.
TChartLine Line(const QColor& colour, int width, Qt::PenStyle style, qint64 first, qint64 last,
                const std::function<double(qint64)>& value, bool step = false, bool right = false) {
  TChartLine line;
  line.Title = colour.name();
  line.Colour = colour;
  line.Width = width;
  line.Style = style;
  line.Step = step;
  line.RightAxis = right;
  for (qint64 ms = first; ms <= last; ms += 1000) line.Append(ms, value(ms));
  return line;
}

}  // namespace

Q_DECLARE_METATYPE(QList<TPen>)
Q_DECLARE_METATYPE(TPlace)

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

  // The time axis writes its dates with the locale's date separator from the
  // first paint on; once recording or reading it follows the locale wholly:
  // its date with a four-digit year and its long time, never a time-zone name.
  void timeAxisFollowsLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("design");
    QTest::addColumn<QString>("format");
    QTest::newRow("de_DE") << u"de_DE"_s << u"18.12.2026\n14:05:09"_s << u"dd.MM.yyyy\nHH:mm:ss"_s;
    QTest::newRow("en_US") << u"en_US"_s << u"18/12/2026\n14:05:09"_s << u"M/d/yyyy\nh:mm:ss AP"_s;
    QTest::newRow("C") << u"C"_s << u"18 12 2026\n14:05:09"_s << u"d MM yyyy\nHH:mm:ss"_s;
    QTest::newRow("nl_NL") << u"nl_NL"_s << u"18-12-2026\n14:05:09"_s << u"dd-MM-yyyy\nHH:mm:ss"_s;
  }
  void timeAxisFollowsLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, design);
    QFETCH(QString, format);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    TLineChart chart;
    const QDateTime when(QDate(2026, 12, 18), QTime(14, 5, 9));
    const QString first = when.toString(chart.BottomAxis()->format());
    chart.UseLocaleTimeFormat();
    const QString shown = chart.BottomAxis()->format();
    QLocale::setDefault(before);
    QCOMPARE(first, design);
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
  // Every kind of line stands at its value on its axis and begins at its
  // first sample's time, within 2 px of where the chart's axes map them, in
  // the picture the user sees; and nothing of it lies outside the plot.
  void linesWhereTheAxesSay_data() {
    QTest::addColumn<TPlace>("place");
    QTest::newRow("in an MDI child of a main window") << TPlace::MdiChild;
    QTest::newRow("nested in a dock widget's frame") << TPlace::NestedDock;
    QTest::newRow("after the sub-window moved and grew") << TPlace::MovedAndResized;
    QTest::newRow("rendered at an offset") << TPlace::RenderedAtOffset;
    QTest::newRow("printed, scaled into the page") << TPlace::Printed;
    QTest::newRow("through a recorded picture") << TPlace::ThroughPicture;
  }
  void linesWhereTheAxesSay() {
    QFETCH(TPlace, place);
    struct TProbe {
      qint64 Ms;
      double Value;
    };
    struct TKind {
      TChartLine Line;
      QList<TProbe> Probes;  // the first is the first sample
    };
    const qint64 first = kT0 + 10000, last = kT0 + 50000, step = kT0 + 30000;
    auto flat = [](double v) { return [v](qint64) { return v; }; };
    const QList<TKind> kinds = {
        {Line(QColor(255, 0, 0), 1, Qt::SolidLine, first, last, flat(12.7)), {{first, 12.7}, {kT0 + 30000, 12.7}}},
        {Line(QColor(0, 160, 0), 1, Qt::DotLine, first, last, flat(-2)), {{first, -2}, {kT0 + 30000, -2}}},
        {Line(QColor(0, 0, 255), 1, Qt::DashLine, first, last, flat(-40)), {{first, -40}, {kT0 + 30000, -40}}},
        {Line(QColor(200, 0, 200), 2, Qt::SolidLine, first, last, flat(20.0)), {{first, 20.0}, {kT0 + 30000, 20.0}}},
        // A two-state band: a step line from -30 up to -20.
        {Line(QColor(0, 150, 150), 1, Qt::SolidLine, first, last,
              [=](qint64 ms) { return ms < step ? -30.0 : -20.0; }, true),
         {{first, -30}, {kT0 + 20000, -30}, {kT0 + 40000, -20}}},
        // A rising straight line.
        {Line(QColor(120, 60, 0), 1, Qt::SolidLine, first, last,
              [=](qint64 ms) { return -50.0 + double(ms - first) / 4000.0; }),
         {{first, -50}, {kT0 + 30000, -45}}},
        // The right axis, 60 times the left: 1 px solid and 2 px dashed.
        {Line(QColor(230, 120, 0), 1, Qt::SolidLine, first, last, flat(-600), false, true),
         {{first, -600}, {kT0 + 30000, -600}}},
        {Line(QColor(0, 90, 200), 2, Qt::DashLine, first, last, flat(1500), false, true),
         {{first, 1500}, {kT0 + 30000, 1500}}},
    };
    TLineModel model;
    for (const TKind& k : kinds) model.Add(k.Line);
    TChartWindow window(place);
    TLineChart& chart = *window.Chart;
    chart.SetLeftRange(-56, 30);
    chart.SetModel(&model);
    chart.SetRange(kT0, kT0 + 60000);
    QVERIFY(window.Show());
    if (place == TPlace::MovedAndResized) {
      window.Main.move(window.Main.pos() + QPoint(40, 30));
      window.Sub->setGeometry(60, 90, 760, 520);
      window.Main.resize(1100, 760);
      QTRY_COMPARE_WITH_TIMEOUT(window.Main.size(), QSize(1100, 760), 5000);
      chart.Redraw();
    }
    QTRY_VERIFY_WITH_TIMEOUT(chart.chart()->plotArea().width() > 300, 5000);
    QTransform toPicture;
    const QImage picture = PictureOf(chart, place, toPicture);
    for (int i = 0; i < kinds.size(); ++i) {
      const QColor colour = kinds[i].Line.Colour;
      const TProbe start = kinds[i].Probes.first();
      const QString starts = chartprobe::StartsAt(picture, chart, toPicture, i, colour, double(start.Ms), start.Value);
      QVERIFY2(starts.isEmpty(), qPrintable(starts));
      for (const TProbe& p : kinds[i].Probes.mid(1)) {
        const QString at = chartprobe::At(picture, chart, toPicture, i, colour, double(p.Ms), p.Value);
        QVERIFY2(at.isEmpty(), qPrintable(at));
      }
      const QString inside = chartprobe::InsidePlot(picture, chart, toPicture, colour);
      QVERIFY2(inside.isEmpty(), qPrintable(u"line %1: "_s.arg(i) + inside));
    }
  }

  // Lines the axes cannot hold, a single point, an empty line and a
  // recording longer than the range paint inside the plot only, never over
  // the frame, the legend or the window around it; what lies in range
  // stands at its value.
  void badLinesStayInThePlot() {
    const QColor beyond(255, 0, 0), single(0, 160, 0), empty(0, 0, 255), longer(200, 0, 200), wide(0, 150, 150);
    TLineModel model;
    model.Add(Line(beyond, 1, Qt::SolidLine, kT0 - 5000, kT0 + 65000,
                   [](qint64 ms) { return (ms / 1000) % 2 ? 500.0 : -300.0; }));
    model.Add(Line(single, 1, Qt::SolidLine, kT0 + 20000, kT0 + 20000, [](qint64) { return 5.0; }));
    model.Add(Line(empty, 1, Qt::SolidLine, 1, 0, [](qint64) { return 0.0; }));
    model.Add(Line(longer, 1, Qt::SolidLine, kT0 - 3600000, kT0 + 7200000, [](qint64) { return -10.0; }));
    model.Add(Line(wide, 2, Qt::SolidLine, kT0 - 5000, kT0 + 65000, [](qint64 ms) { return (ms / 1000) % 2 ? 900.0 : -900.0; }));
    TChartWindow window(TPlace::MdiChild);
    TLineChart& chart = *window.Chart;
    chart.SetLeftRange(-56, 30);
    chart.SetModel(&model);
    chart.SetRange(kT0, kT0 + 60000);
    QVERIFY(window.Show());
    QTRY_VERIFY_WITH_TIMEOUT(chart.chart()->plotArea().width() > 300, 5000);
    QTransform toPicture;
    const QImage picture = PictureOf(chart, TPlace::MdiChild, toPicture);
    for (const QColor& colour : {beyond, single, empty, longer, wide}) {
      const QString inside = chartprobe::InsidePlot(picture, chart, toPicture, colour);
      QVERIFY2(inside.isEmpty(), qPrintable(colour.name() + u": "_s + inside));
    }
    QVERIFY(chartprobe::At(picture, chart, toPicture, 1, single, double(kT0 + 20000), 5.0).isEmpty());
    const QString longerAt = chartprobe::At(picture, chart, toPicture, 3, longer, double(kT0 + 30000), -10.0);
    QVERIFY2(longerAt.isEmpty(), qPrintable(longerAt));
  }

  // The read-out under the mouse is the inverse of where the lines are
  // painted: the pixel of a line reads back its value and its time.
  void readsBackUnderTheCursor() {
    TLineModel model;
    model.Add(Line(QColor(255, 0, 0), 1, Qt::SolidLine, kT0 + 10000, kT0 + 50000, [](qint64) { return 12.7; }));
    TChartWindow window(TPlace::MdiChild);
    TLineChart& chart = *window.Chart;
    chart.SetLeftRange(-56, 30);
    chart.SetModel(&model);
    chart.SetRange(kT0, kT0 + 60000);
    QVERIFY(window.Show());
    QTRY_VERIFY_WITH_TIMEOUT(chart.chart()->plotArea().width() > 300, 5000);
    const QImage picture = window.Main.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint viewport = chart.viewport()->mapTo(&window.Main, QPoint(0, 0));
    const QRectF plot = chartprobe::PlotPlace(chart, chartprobe::InWindow(chart));
    const int x = int(plot.center().x());
    int y = -1;
    for (int cy = int(plot.top()); cy <= int(plot.bottom()) && y < 0; ++cy)
      if (chartprobe::Is(picture, x, cy, QColor(255, 0, 0))) y = cy;
    QVERIFY(y >= 0);
    // The pixel's centre, in the viewport.
    const QPointF under(x - viewport.x() + 0.5, y - viewport.y() + 0.5);
    QVERIFY(chart.InPlot(under));
    const QPointF read = chart.ValueAt(under);
    const double perPixel = 86.0 / chart.chart()->plotArea().height();
    QVERIFY2(std::abs(read.y() - 12.7) <= 1.5 * perPixel, qPrintable(QString::number(read.y())));
    const double msPerPixel = 60000.0 / chart.chart()->plotArea().width();
    QVERIFY2(std::abs(read.x() - (double(kT0) + 30000.0)) <= 1.5 * msPerPixel, qPrintable(QString::number(read.x() - kT0)));
    QVERIFY(!chart.InPlot(QPointF(2, 2)));
  }
};

QTEST_MAIN(TestLineChart)
#include "tst_linechart.moc"
