/*
 * Draws the logger's lines as Qt chart series, thinned to the pixel width of the plot. Rebuild
 * creates one series slot for each model line, so a line's index also finds its series; Redraw
 * then refills those series from the model for the range m_from to m_to. ChartPoints does the
 * thinning, and FollowRange works out a window that moves along with the recording.
 */
#include "logger/loggerchart.h"

#include "logger/loggerfiles.h"

#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

// The samples must be in ascending time order, as both binary searches rely on it. A run of
// samples in one pixel column is cut to its lowest and highest, so short spikes stay visible at
// any zoom.
QList<QPointF> ChartPoints(const TLoggerLine& line, qint64 from, qint64 to, int columns) {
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
    // With 1000 columns over 10000 ms, a sample 25 ms after from falls in column 2. Everything
    // before from shares column -1, everything at or after to shares column 1000.
    return std::clamp<qint64>(qint64(std::floor(double(ms - from) * perMs)), -1, columns);
  };
  // At most the two edge columns and two points per column, and for a step
  // line a corner where a gap of more than a column lies between two points.
  out.reserve(qsizetype(std::min<std::ptrdiff_t>(hi - lo, 2 * (columns + 2))) * (line.Step ? 2 : 1));
  const TSample* previous = nullptr;
  auto add = [&](const TSample& s) {
    // Holds the old value up to the moment of the change, so the step is drawn upright and not as
    // a slope.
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
      // This compares iterators, not values, so the earlier sample goes first.
      add(*std::min(minIt, maxIt));
      add(*std::max(minIt, maxIt));
    }
  }
  return out;
}

// A display of 10000 ms gives now - 8000 to now + 2000. The window moves only when now has come
// within timerMs of the axis end; on false the outputs stay untouched.
bool FollowRange(qint64 axisMax, qint64 now, qint64 timerMs, qint64 displayMs, qint64* from, qint64* to) {
  if (axisMax - timerMs > now) return false;
  *from = now - displayMs * 8 / 10;
  *to = now + displayMs * 2 / 10;
  return true;
}

TLoggerChart::TLoggerChart(QWidget* parent) : QChartView(parent) {
  QChart* c = chart();
  c->legend()->setAlignment(Qt::AlignBottom);
  c->setBackgroundRoundness(0);
  m_bottom = new QDateTimeAxis(this);
  m_bottom->setFormat(QStringLiteral("dd.MM.yyyy\nhh:mm:ss"));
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

void TLoggerChart::SetModel(const TLineModel* model) {
  m_model = model;
  Rebuild();
}

void TLoggerChart::Rebuild() {
  QChart* c = chart();
  for (QLineSeries* s : m_series)
    if (s) {
      // removeSeries hands ownership back to the caller, hence the delete.
      c->removeSeries(s);
      delete s;
    }
  m_series.clear();
  if (!m_model) return;
  for (int i = 0; i < m_model->Count(); ++i) {
    const TLoggerLine& line = m_model->Line(i);
    if (line.Tag == LineTagDesign) {
      // The null slot keeps m_series and the model's lines on the same index.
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
    // The series must belong to the chart before an axis can be attached and before its legend
    // marker exists.
    c->addSeries(s);
    s->attachAxis(m_bottom);
    s->attachAxis(line.RightAxis ? m_right : m_left);
    if (!line.InLegend)
      for (QLegendMarker* marker : c->legend()->markers(s)) marker->setVisible(false);
    m_series.push_back(s);
  }
  Redraw();
}

void TLoggerChart::SetRange(qint64 fromMs, qint64 toMs) {
  if (toMs <= fromMs) return;
  m_from = fromMs;
  m_to = toMs;
  m_bottom->setRange(QDateTime::fromMSecsSinceEpoch(fromMs), QDateTime::fromMSecsSinceEpoch(toMs));
  Redraw();
}

int TLoggerChart::Columns() const {
  const int w = int(chart()->plotArea().width());
  // Without a laid-out plot area the widget's width stands in, and at least 1.
  return w > 0 ? w : qMax(1, width());
}

void TLoggerChart::Redraw() {
  ++m_redraws;
  if (!m_model) return;
  const int columns = Columns();
  for (int i = 0; i < int(m_series.size()) && i < m_model->Count(); ++i)
    if (QLineSeries* s = m_series[size_t(i)])
      s->replace(ChartPoints(m_model->Line(i), m_from, m_to, columns));
}

void TLoggerChart::SetLeftRange(double min, double max) {
  m_left->setRange(min, max);
  // The fixed factor of 60 puts both zero points at the same height: -24 to 100 on the left is
  // -1440 to 6000 on the right.
  m_right->setRange(60 * min, 60 * max);
}

void TLoggerChart::SetAxisTitles(const QString& left, const QString& right) {
  m_left->setTitleText(left);
  m_right->setTitleText(right);
}

void TLoggerChart::SetRightVisible(bool visible) { m_right->setVisible(visible); }
void TLoggerChart::SetLeftLabels(bool visible) { m_left->setLabelsVisible(visible); }
void TLoggerChart::SetTitle(const QString& title) { chart()->setTitle(title); }

void TLoggerChart::UseLocaleTimeFormat() {
  // The locale's long time without its time-zone name.
  QString time = QLocale().timeFormat(QLocale::LongFormat);
  time.remove(QLatin1Char('t'));
  m_bottom->setFormat(LogDatePattern() + u'\n' + time.trimmed());
}

QLineSeries* TLoggerChart::Series(int line) const {
  return line >= 0 && line < int(m_series.size()) ? m_series[size_t(line)] : nullptr;
}
