#pragma once
// Where a time chart's lines stand in the picture a technician sees: the
// chart's own axis mapping (Qt Charts' mapping through the line's series)
// carried into the coordinates of the chart's top-level window, and the
// pixels of a line's colour in a grab of that window. A check returns an
// empty text when the line stands where the axes map it, else what it found.

#include <QChart>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QPen>
#include <QString>
#include <QTransform>
#include <cmath>
#include <optional>

#include "shell/linechart.h"

namespace chartprobe {

// How the chart's viewport is carried into the picture: its place in the
// top-level window, or a render's own offset and scale.
inline QTransform InWindow(const TLineChart& chart) {
  const QPoint at = chart.viewport()->mapTo(chart.window(), QPoint(0, 0));
  return QTransform::fromTranslate(at.x(), at.y());
}

// A point of the chart's item coordinates in the picture.
inline QPointF Place(const TLineChart& chart, const QTransform& toPicture, const QPointF& onChart) {
  return toPicture.map(chart.viewportTransform().map(chart.chart()->mapToScene(onChart)));
}

// Time ms and value of line's axis in the picture.
inline QPointF ValuePlace(const TLineChart& chart, const QTransform& toPicture, int line, double ms, double value) {
  return Place(chart, toPicture, chart.chart()->mapToPosition(QPointF(ms, value), chart.Series(line)));
}

inline QRectF PlotPlace(const TLineChart& chart, const QTransform& toPicture) {
  const QRectF plot = chart.chart()->plotArea();
  return QRectF(Place(chart, toPicture, plot.topLeft()), Place(chart, toPicture, plot.bottomRight()));
}

inline bool Is(const QImage& picture, int x, int y, const QColor& colour) {
  return picture.valid(x, y) && picture.pixelColor(x, y).rgb() == colour.rgb();
}

// The pixel of colour nearest to (x, y) within columns x - 3 .. x + 3 (a
// dash's gap may lie at x), by its distance in rows; none when there is
// none within the plot.
inline std::optional<QPoint> Nearest(const QImage& picture, const QRect& plot, int x, int y, const QColor& colour) {
  std::optional<QPoint> best;
  for (int cx = std::max(plot.left(), x - 3); cx <= std::min(plot.right(), x + 3); ++cx)
    for (int cy = plot.top(); cy <= plot.bottom(); ++cy)
      if (Is(picture, cx, cy, colour) && (!best || std::abs(cy - y) < std::abs(best->y() - y))) best = QPoint(cx, cy);
  return best;
}

// Line `line` of the chart, in colour, stands at value at time ms: a pixel
// of its colour within 2 px of the place the axes give.
inline QString At(const QImage& picture, const TLineChart& chart, const QTransform& toPicture, int line,
                  const QColor& colour, double ms, double value) {
  const QPointF want = ValuePlace(chart, toPicture, line, ms, value);
  const QRect plot = PlotPlace(chart, toPicture).toAlignedRect().adjusted(-1, -1, 1, 1);
  const int x = int(std::floor(want.x())), y = int(std::floor(want.y()));
  const std::optional<QPoint> got = Nearest(picture, plot, x, y, colour);
  if (got && std::abs(got->y() - y) <= 2) return {};
  return QStringLiteral("line %1 at %2: expected at (%3, %4), nearest pixel of its colour %5")
      .arg(line)
      .arg(value)
      .arg(x)
      .arg(y)
      .arg(got ? QStringLiteral("at (%1, %2)").arg(got->x()).arg(got->y()) : QStringLiteral("none in the plot"));
}

// Line `line` starts at its first sample's time ms with value: along the
// rows of its height, its first pixel within the plot lies within 2 px of
// the time's column.
inline QString StartsAt(const QImage& picture, const TLineChart& chart, const QTransform& toPicture, int line,
                        const QColor& colour, double ms, double value) {
  const QPointF want = ValuePlace(chart, toPicture, line, ms, value);
  const QRect plot = PlotPlace(chart, toPicture).toAlignedRect().adjusted(-1, -1, 1, 1);
  const int x = int(std::floor(want.x())), y = int(std::floor(want.y()));
  int first = -1;
  for (int cx = plot.left(); cx <= plot.right() && first < 0; ++cx)
    for (int cy = std::max(plot.top(), y - 2); cy <= std::min(plot.bottom(), y + 2); ++cy)
      if (Is(picture, cx, cy, colour)) {
        first = cx;
        break;
      }
  if (first >= 0 && std::abs(first - x) <= 2) return {};
  return QStringLiteral("line %1 at %2: expected to start at x %3, first pixel of its colour in its rows %4")
      .arg(line)
      .arg(value)
      .arg(x)
      .arg(first >= 0 ? QStringLiteral("at x %1").arg(first) : QStringLiteral("none"));
}

// No pixel of colour outside the plot area (two pixels around it kept for
// lines along its edges) and the legend anywhere in the picture.
inline QString InsidePlot(const QImage& picture, const TLineChart& chart, const QTransform& toPicture,
                          const QColor& colour) {
  const QRect plot = PlotPlace(chart, toPicture).toAlignedRect().adjusted(-2, -2, 2, 2);
  const QChart* c = chart.chart();
  const QRectF legendOnChart = c->mapRectFromItem(c->legend(), c->legend()->boundingRect());
  const QRect legend = QRectF(Place(chart, toPicture, legendOnChart.topLeft()),
                              Place(chart, toPicture, legendOnChart.bottomRight()))
                           .toAlignedRect();
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (Is(picture, x, y, colour) && !plot.contains(x, y) && !legend.contains(x, y))
        return QStringLiteral("a pixel of the line's colour at (%1, %2), outside the plot (%3, %4)..(%5, %6)")
            .arg(x)
            .arg(y)
            .arg(plot.left())
            .arg(plot.top())
            .arg(plot.right())
            .arg(plot.bottom());
  return {};
}

// Every shown line of the chart as it was last reduced: its last point in
// the range at its value, and its first point, when the range holds it, as
// its start.
inline QString EveryLine(const QImage& picture, const TLineChart& chart, const QTransform& toPicture) {
  for (int i = 0; i < 256; ++i) {  // beyond the chart's lines there is no series
    const QLineSeries* series = chart.Series(i);
    if (!series || !series->isVisible()) continue;
    const QList<QPointF> points = chart.Points(i);
    const QColor colour = series->pen().color();
    const double from = double(chart.RangeFrom()), to = double(chart.RangeTo());
    QString fault;
    for (auto p = points.rbegin(); p != points.rend(); ++p)
      if (p->x() >= from && p->x() <= to) {
        fault = At(picture, chart, toPicture, i, colour, p->x(), p->y());
        break;
      }
    if (fault.isEmpty() && !points.isEmpty() && points.first().x() >= from && points.first().x() <= to)
      fault = StartsAt(picture, chart, toPicture, i, colour, points.first().x(), points.first().y());
    if (!fault.isEmpty()) return series->name() + QStringLiteral(": ") + fault;
  }
  return {};
}

// A line of a known value in the window the user sees: it starts at its first sample's time and stands at its
// last sample at value, and every other shown line stands where the axes say too.
inline QString ShowsValue(const QImage& picture, const TLineChart& chart, const QTransform& toPicture, int line,
                          double value) {
  const QColor colour = chart.Series(line)->pen().color();
  const QPointF first = chart.Points(line).first(), last = chart.Points(line).last();
  QString fault = StartsAt(picture, chart, toPicture, line, colour, first.x(), value);
  if (fault.isEmpty()) fault = At(picture, chart, toPicture, line, colour, last.x(), value);
  if (fault.isEmpty()) fault = EveryLine(picture, chart, toPicture);
  return fault;
}

}  // namespace chartprobe
