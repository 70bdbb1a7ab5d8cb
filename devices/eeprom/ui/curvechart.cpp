/*
 * Draws two line series over one pair of fixed axes and swaps their points on demand. Chart, axes
 * and series are made once in the constructor and owned by the chart; later calls replace only the
 * points, so the scale doesn't follow the data.
 */
#include "devices/eeprom/ui/curvechart.h"

#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

namespace {
constexpr double MinMilliAmps = 4.0, MaxMilliAmps = 20.0;
constexpr double MinPercent = 0.0, MaxPercent = 100.0;
}  // namespace

TCurveChart::TCurveChart(QWidget* parent) : QChartView(parent) {
  // The view's own chart: a chart set in its place would leave this one to nobody.
  QChart* chart = this->chart();
  chart->legend()->hide();
  auto* x = new QValueAxis(chart);
  x->setRange(MinMilliAmps, MaxMilliAmps);
  x->setTitleText(QStringLiteral("mA"));
  auto* y = new QValueAxis(chart);
  y->setRange(MinPercent, MaxPercent);
  y->setTitleText(QStringLiteral("%"));
  // The axes must belong to the chart, and a series must have been added to it, before attachAxis
  // can join the two.
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  const Qt::GlobalColor colours[2] = {Qt::red, Qt::blue};
  for (int i = 0; i < 2; ++i) {
    m_series[i] = new QLineSeries(chart);
    m_series[i]->setPen(QPen(colours[i], 2));
    chart->addSeries(m_series[i]);
    m_series[i]->attachAxis(x);
    m_series[i]->attachAxis(y);
  }
  setRenderHint(QPainter::Antialiasing);
}

void TCurveChart::SetCurves(const QList<QPointF>& first, const QList<QPointF>& second) {
  m_series[0]->replace(first);
  m_series[1]->replace(second);
}

QList<QPointF> TCurveChart::Curve(int index) const {
  return index >= 0 && index < 2 ? m_series[index]->points() : QList<QPointF>{};
}
