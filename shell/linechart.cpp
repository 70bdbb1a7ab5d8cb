#include "shell/linechart.h"

#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsItem>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/paramlines.h"

QList<QPointF> ChartPoints(const TChartLine& line, qint64 from, qint64 to, int columns) {
  QList<QPointF> out;
  const std::vector<TSample>& p = line.Points;
  if (p.empty() || to <= from) return out;
  columns = qMax(1, columns);
  auto before = [](const TSample& s, qint64 t) { return s.Ms < t; };
  auto lo = std::lower_bound(p.begin(), p.end(), from, before);
  auto hi = std::upper_bound(p.begin(), p.end(), to, [](qint64 t, const TSample& s) { return t < s.Ms; });
  // One point on each side, so the line reaches the edges.
  if (lo != p.begin()) --lo;
  if (hi != p.end()) ++hi;
  const double perMs = double(columns) / double(to - from);  // pixel columns per ms
  auto column = [&](qint64 ms) {
    return std::clamp<qint64>(qint64(std::floor(double(ms - from) * perMs)), -1, columns);
  };
  // At most the two edge columns and two points per column, and for a step
  // line a corner where a gap of more than a column lies between two points.
  out.reserve(qsizetype(std::min<std::ptrdiff_t>(hi - lo, 2 * (columns + 2))) * (line.Step ? 2 : 1));
  const TSample* previous = nullptr;
  auto add = [&](const TSample& s) {
    if (line.Step && previous && s.Value != previous->Value && double(s.Ms - previous->Ms) * perMs > 1.0)
      out.append(QPointF(double(s.Ms), previous->Value));
    out.append(QPointF(double(s.Ms), s.Value));
    previous = &s;
  };
  for (auto it = lo; it != hi;) {
    const qint64 col = column(it->Ms);
    auto minIt = it, maxIt = it;
    for (; it != hi && column(it->Ms) == col; ++it) {
      if (it->Value < minIt->Value) minIt = it;
      if (it->Value > maxIt->Value) maxIt = it;
    }
    // The column's lowest and highest point in time order: the stroke
    // between them covers everything the column held.
    if (minIt == maxIt || minIt->Value == maxIt->Value) {
      add(*minIt);
    } else {
      add(*std::min(minIt, maxIt));
      add(*std::max(minIt, maxIt));
    }
  }
  return out;
}

namespace {

// The chart's own line items sit above its grid and axes and below its legend.
constexpr qreal kLineLayerZ = 4;

// Per pixel column of a width x height raster, the rows lo..hi that a
// polyline one pixel wide covers (points in raster coordinates, any order of
// x). Columns it misses keep lo > hi; rows outside the raster are cut off.
// Returns the first and last column covered (first > last: none).
std::pair<int, int> CoverColumns(const QPolygonF& line, int width, int height, std::vector<int>& lo,
                                 std::vector<int>& hi) {
  lo.assign(size_t(width), std::numeric_limits<int>::max());
  hi.assign(size_t(width), -1);
  int first = width, last = -1;
  // Bounds that keep every cast defined, whatever the values.
  auto clampX = [&](double x) { return int(std::floor(std::clamp(x, -1.0, double(width)))); };
  auto cover = [&](int column, double y0, double y1) {
    if (y1 < y0) std::swap(y0, y1);
    if (y1 < 0 || y0 >= height) return;
    const int a = std::max(0, int(std::floor(y0))), b = std::min(height - 1, int(std::floor(y1)));
    lo[size_t(column)] = std::min(lo[size_t(column)], a);
    hi[size_t(column)] = std::max(hi[size_t(column)], b);
    first = std::min(first, column);
    last = std::max(last, column);
  };
  const QPointF* previous = nullptr;
  for (const QPointF& p : line) {
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {  // a gap in the line
      previous = nullptr;
      continue;
    }
    const QPointF& q = previous ? *previous : p;
    previous = &p;
    const double x0 = std::min(q.x(), p.x()), x1 = std::max(q.x(), p.x());
    const int c0 = std::max(0, clampX(x0)), c1 = std::min(width - 1, clampX(x1));
    if (x0 == x1) {
      if (c0 == c1) cover(c0, q.y(), p.y());
      continue;
    }
    // Within each column the segment runs between its heights at the
    // column's edges (or its ends).
    const double slope = (p.y() - q.y()) / (p.x() - q.x());
    auto yAt = [&](double x) { return q.y() + (x - q.x()) * slope; };
    for (int c = c0; c <= c1; ++c) cover(c, yAt(std::max(x0, double(c))), yAt(std::min(x1, double(c + 1))));
  }
  return {first, last};
}

}  // namespace

// Paints the chart's lines over its plot area; see the header.
class TChartLayer : public QGraphicsItem {
 public:
  explicit TChartLayer(TLineChart* chart) : QGraphicsItem(chart->chart()), m_chart(chart) {
    setZValue(kLineLayerZ);
  }
  void SetPlot(const QRectF& plot) {
    prepareGeometryChange();
    m_plot = plot;
  }
  // One pixel more on each side: lines along the plot area's edges are shown.
  QRectF boundingRect() const override { return m_plot.adjusted(-1, -1, 1, 1); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  // Line i's points in the chart's coordinates.
  QPolygonF Mapped(int i) const;
  // Line i through the pixel raster, or false when its pen or the device needs
  // the stroker.
  static bool Rasterable(const QPainter* painter, const QPen& pen);

  TLineChart* m_chart;
  QRectF m_plot;
  QImage m_raster;  // kept between paints
  std::vector<int> m_lo, m_hi;
};

QPolygonF TChartLayer::Mapped(int i) const {
  const QList<QPointF>& points = m_chart->m_points[size_t(i)];
  QLineSeries* s = m_chart->m_series[size_t(i)];
  const QValueAxis* axis = s->attachedAxes().contains(m_chart->m_right) ? m_chart->m_right : m_chart->m_left;
  QPolygonF out;
  if (axis->max() <= axis->min()) return out;
  const double sx = m_plot.width() / double(m_chart->m_to - m_chart->m_from);
  const double sy = m_plot.height() / (axis->max() - axis->min());
  out.reserve(points.size());
  for (const QPointF& p : points)
    out.append(QPointF(m_plot.left() + (p.x() - double(m_chart->m_from)) * sx,
                       m_plot.bottom() - (p.y() - axis->min()) * sy));
  return out;
}

bool TChartLayer::Rasterable(const QPainter* painter, const QPen& pen) {
  return painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster &&
         painter->deviceTransform().type() <= QTransform::TxTranslate &&
         !painter->testRenderHint(QPainter::Antialiasing) && pen.style() == Qt::SolidLine &&
         pen.widthF() <= 1 && pen.brush().style() == Qt::SolidPattern && pen.color().alpha() == 255;
}

void TChartLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (!m_chart->m_model || m_plot.isEmpty()) return;
  // The raster: the device pixels of the plot area and its right and bottom edge.
  const QTransform device = painter->deviceTransform();
  const QRectF onDevice = device.mapRect(m_plot);
  const QPoint origin(int(std::floor(onDevice.left())), int(std::floor(onDevice.top())));
  const int width = int(std::floor(onDevice.right())) - origin.x() + 1;
  const int height = int(std::floor(onDevice.bottom())) - origin.y() + 1;
  bool rasterUsed = false;
  auto flush = [&] {
    if (!rasterUsed) return;
    painter->save();
    painter->resetTransform();
    // What is left after the reset is the offset of the widget inside the
    // device it paints on (its place in the window, a grab's or a render's
    // target offset): the raster's origin already holds it.
    const QTransform rest = painter->deviceTransform();
    painter->drawImage(QPointF(origin.x() - rest.dx(), origin.y() - rest.dy()), m_raster);
    painter->restore();
    rasterUsed = false;
  };
  for (int i = 0; i < int(m_chart->m_series.size()) && i < int(m_chart->m_points.size()); ++i) {
    const QLineSeries* s = m_chart->m_series[size_t(i)];
    if (!s || !s->isVisible() || m_chart->m_points[size_t(i)].isEmpty()) continue;
    const QPen pen = s->pen();
    const QPolygonF line = Mapped(i);
    if (line.isEmpty()) continue;
    if (!Rasterable(painter, pen) || width <= 0 || height <= 0) {
      flush();  // lines keep their order
      painter->save();
      painter->setClipRect(m_plot.adjusted(0, 0, 0.5, 0.5), Qt::IntersectClip);
      painter->setPen(pen);
      painter->drawPolyline(line);
      painter->restore();
      continue;
    }
    if (!rasterUsed) {
      if (m_raster.size() != QSize(width, height))
        m_raster = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
      m_raster.fill(Qt::transparent);
      rasterUsed = true;
    }
    QPolygonF onRaster = line;
    onRaster.translate(device.dx() - origin.x(), device.dy() - origin.y());
    const auto [first, last] = CoverColumns(onRaster, width, height, m_lo, m_hi);
    if (first > last) continue;
    const int top = *std::min_element(m_lo.begin() + first, m_lo.begin() + last + 1);
    const int bottom = *std::max_element(m_hi.begin() + first, m_hi.begin() + last + 1);
    const QRgb colour = pen.color().rgba();  // opaque: already premultiplied
    // Row by row, so that the writes run along memory.
    for (int y = top; y <= bottom; ++y) {
      auto* row = reinterpret_cast<QRgb*>(m_raster.scanLine(y));
      const int* lo = m_lo.data();
      const int* hi = m_hi.data();
      for (int x = first; x <= last; ++x) row[x] = lo[x] <= y && y <= hi[x] ? colour : row[x];
    }
  }
  flush();
}

QString DesignTimeFormat() {
  // Day, month and four-digit year joined by the separator the recording's
  // own dates take from the locale once it starts; the time below them.
  QChar date = QLatin1Char('/');
  for (const QChar c : LogDatePattern()) {
    if (c != u'd' && c != u'M' && c != u'y') {
      date = c;
      break;
    }
  }
  const QChar time = LocaleTimeSeparator();
  return QStringLiteral("dd") + date + QStringLiteral("MM") + date + QStringLiteral("yyyy\nhh") + time +
         QStringLiteral("mm") + time + QStringLiteral("ss");
}

bool FollowRange(qint64 axisMax, qint64 now, qint64 timerMs, qint64 displayMs, qint64* from, qint64* to) {
  if (axisMax - timerMs > now) return false;
  *from = now - displayMs * 8 / 10;
  *to = now + displayMs * 2 / 10;
  return true;
}

TLineChart::TLineChart(QWidget* parent) : QChartView(parent) {
  QChart* c = chart();
  auto* layer = new TChartLayer(this);
  m_layer = layer;
  connect(c, &QChart::plotAreaChanged, this, [layer](const QRectF& plot) { layer->SetPlot(plot); });
  layer->SetPlot(c->plotArea());
  c->legend()->setAlignment(Qt::AlignBottom);
  c->setBackgroundRoundness(0);
  m_bottom = new QDateTimeAxis(this);
  m_bottom->setFormat(DesignTimeFormat());
  m_left = new QValueAxis(this);
  m_left->setMinorTickCount(4);
  m_right = new QValueAxis(this);
  c->addAxis(m_bottom, Qt::AlignBottom);
  c->addAxis(m_left, Qt::AlignLeft);
  c->addAxis(m_right, Qt::AlignRight);
  SetLeftRange(-24, 100);
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  m_from = now;
  m_to = now + 10000;
  m_bottom->setRange(QDateTime::fromMSecsSinceEpoch(m_from), QDateTime::fromMSecsSinceEpoch(m_to));
}

void TLineChart::SetModel(const TLineModel* model) {
  m_model = model;
  Rebuild();
}

void TLineChart::Rebuild() {
  QChart* c = chart();
  for (QLineSeries* s : m_series)
    if (s) {
      c->removeSeries(s);
      delete s;
    }
  m_series.clear();
  m_points.clear();
  m_layer->update();
  if (!m_model) return;
  for (int i = 0; i < m_model->Count(); ++i) {
    const TChartLine& line = m_model->Line(i);
    if (line.Tag == LineTagDesign) {
      m_series.push_back(nullptr);
      continue;
    }
    auto* s = new QLineSeries;
    s->setName(line.Title);
    QPen pen(line.Colour);
    pen.setWidth(line.Width);
    pen.setStyle(line.Style);
    s->setPen(pen);
    s->setVisible(line.Visible);
    c->addSeries(s);
    s->attachAxis(m_bottom);
    s->attachAxis(line.RightAxis ? m_right : m_left);
    if (!line.InLegend)
      for (QLegendMarker* marker : c->legend()->markers(s)) marker->setVisible(false);
    m_series.push_back(s);
  }
  Redraw();
}

void TLineChart::SetRange(qint64 fromMs, qint64 toMs) {
  if (toMs <= fromMs) return;
  m_from = fromMs;
  m_to = toMs;
  m_bottom->setRange(QDateTime::fromMSecsSinceEpoch(fromMs), QDateTime::fromMSecsSinceEpoch(toMs));
  Redraw();
}

// The inverse of the layer's mapping of a line's points.
QPointF TLineChart::ValueAt(const QPointF& viewportPos) const {
  const QRectF plot = chart()->plotArea();
  if (plot.width() <= 0 || plot.height() <= 0) return {};
  const QPointF p = chart()->mapFromScene(viewportTransform().inverted().map(viewportPos));
  const double ms = double(m_from) + (p.x() - plot.left()) * double(m_to - m_from) / plot.width();
  const double value = m_left->min() + (plot.bottom() - p.y()) * (m_left->max() - m_left->min()) / plot.height();
  return {ms, value};
}

bool TLineChart::InPlot(const QPointF& viewportPos) const {
  return chart()->plotArea().contains(chart()->mapFromScene(viewportTransform().inverted().map(viewportPos)));
}

int TLineChart::Columns() const {
  const int w = int(chart()->plotArea().width());
  return w > 0 ? w : qMax(1, width());
}

void TLineChart::Redraw() {
  ++m_redraws;
  if (!m_model) return;
  const int columns = Columns();
  m_points.resize(m_series.size());
  for (int i = 0; i < int(m_series.size()) && i < m_model->Count(); ++i)
    if (m_series[size_t(i)]) m_points[size_t(i)] = ChartPoints(m_model->Line(i), m_from, m_to, columns);
  m_layer->update();
}

void TLineChart::SetLeftRange(double min, double max) {
  m_left->setRange(min, max);
  m_right->setRange(60 * min, 60 * max);
  m_layer->update();
}

void TLineChart::SetAxisTitles(const QString& left, const QString& right) {
  m_left->setTitleText(left);
  m_right->setTitleText(right);
}

void TLineChart::SetRightVisible(bool visible) { m_right->setVisible(visible); }
void TLineChart::SetLeftLabels(bool visible) { m_left->setLabelsVisible(visible); }
void TLineChart::SetTitle(const QString& title) { chart()->setTitle(title); }
void TLineChart::SetBackground(const QColor& colour) { chart()->setBackgroundBrush(colour); }

void TLineChart::UseLocaleTimeFormat() {
  // The locale's long time without its time-zone name.
  QString time = QLocale().timeFormat(QLocale::LongFormat);
  time.remove(QLatin1Char('t'));
  m_bottom->setFormat(LogDatePattern() + u'\n' + time.trimmed());
}

QLineSeries* TLineChart::Series(int line) const {
  return line >= 0 && line < int(m_series.size()) ? m_series[size_t(line)] : nullptr;
}

QList<QPointF> TLineChart::Points(int line) const {
  return line >= 0 && line < int(m_points.size()) ? m_points[size_t(line)] : QList<QPointF>();
}
