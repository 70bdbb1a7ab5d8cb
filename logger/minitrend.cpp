#include "logger/minitrend.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
constexpr int GridLines = 3;  // 10, 20, 30 µA
constexpr int Margin = 4;
}  // namespace

TMiniTrend::TMiniTrend(QWidget* parent) : QWidget(parent), m_unit(QStringLiteral("µA")) {
  setObjectName(QStringLiteral("MiniTrend"));
  m_channels[0] = {QStringLiteral("ZB"), QColor(Qt::green), 0, QList<double>(SampleCount, 0.0)};
  m_channels[1] = {QStringLiteral("HB"), QColor(Qt::red), 0, QList<double>(SampleCount, 0.0)};
  m_stepTimer = new QTimer(this);
  m_stepTimer->setObjectName(QStringLiteral("StepTimer"));
  m_stepTimer->setInterval(StepMs);
  connect(m_stepTimer, &QTimer::timeout, this, &TMiniTrend::Advance);
}

const TMiniTrend::TChannel* TMiniTrend::channel(int number) const {
  return number >= 1 && number <= ChannelCount ? &m_channels[number - 1] : nullptr;
}

void TMiniTrend::SetValue(int channel, double value) {
  if (channel < 1 || channel > ChannelCount || !std::isfinite(value)) return;
  TChannel& c = m_channels[channel - 1];
  c.Value = value;
  c.Samples.last() = value;
  update();
}

double TMiniTrend::Value(int number) const {
  const TChannel* c = channel(number);
  return c ? c->Value : 0;
}

QString TMiniTrend::ChannelName(int number) const {
  const TChannel* c = channel(number);
  return c ? c->Name : QString();
}

QColor TMiniTrend::ChannelColour(int number) const {
  const TChannel* c = channel(number);
  return c ? c->Colour : QColor();
}

QString TMiniTrend::Legend(int number) const {
  const TChannel* c = channel(number);
  if (!c) return QString();
  return c->Name + u' ' + QString::number(c->Value, 'f', 0) + u' ' + m_unit;
}

QList<double> TMiniTrend::Samples(int number) const {
  const TChannel* c = channel(number);
  return c ? c->Samples : QList<double>();
}

void TMiniTrend::Advance() {
  for (TChannel& c : m_channels) {
    c.Samples.removeFirst();
    c.Samples.append(c.Value);
  }
  update();
}

void TMiniTrend::showEvent(QShowEvent* event) {
  m_stepTimer->start();
  QWidget::showEvent(event);
}

void TMiniTrend::hideEvent(QHideEvent* event) {
  m_stepTimer->stop();
  QWidget::hideEvent(event);
}

void TMiniTrend::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  const QFontMetrics metrics = painter.fontMetrics();
  const int legendHeight = metrics.height() + Margin;
  const QRect plot = rect().adjusted(Margin, legendHeight, -Margin, -Margin);
  if (plot.width() < 2 || plot.height() < 2) return;

  auto yOf = [&](double value) {
    const double clipped = std::clamp(value, ScaleMin, ScaleMax);
    return plot.bottom() - (clipped - ScaleMin) / (ScaleMax - ScaleMin) * plot.height();
  };
  auto xOf = [&](int sample) { return plot.left() + double(sample) * plot.width() / (SampleCount - 1); };

  painter.setPen(QColor(Qt::darkGray));
  painter.drawRect(plot);
  for (int i = 1; i <= GridLines; ++i) {
    const double value = ScaleMin + (ScaleMax - ScaleMin) * i / GridLines;
    const int y = int(yOf(value));
    painter.drawLine(plot.left(), y, plot.right(), y);
    painter.drawText(plot.left() + 2, y + metrics.ascent(), QString::number(std::lround(value)));
  }
  painter.setPen(QColor(Qt::yellow));
  painter.drawLine(plot.right(), plot.top(), plot.right(), plot.bottom());

  int legendX = Margin;
  painter.setRenderHint(QPainter::Antialiasing);
  for (int number = 1; number <= ChannelCount; ++number) {
    const TChannel& c = m_channels[number - 1];
    painter.setPen(c.Colour);
    QPolygonF line;
    for (int i = 0; i < c.Samples.size(); ++i) line << QPointF(xOf(i), yOf(c.Samples.at(i)));
    painter.drawPolyline(line);
    const QString legend = Legend(number);
    painter.drawText(legendX, metrics.ascent() + Margin / 2, legend);
    legendX += metrics.horizontalAdvance(legend) + 3 * Margin;
  }
}
