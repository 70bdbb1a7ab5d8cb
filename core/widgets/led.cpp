#include "core/widgets/led.h"

#include <QPainter>

Led::Led(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

void Led::SetLit(bool lit) {
  if (lit == m_lit) return;
  m_lit = lit;
  update();
}

void Led::SetColour(const QColor& colour) {
  if (colour == m_colour) return;
  m_colour = colour;
  update();
}

void Led::SetOffColour(const QColor& colour) {
  if (colour == m_offColour) return;
  m_offColour = colour;
  update();
}

QColor Led::ShownColour() const {
  if (m_lit) return m_colour;
  return m_offColour.isValid() ? m_offColour : m_colour.darker(300);
}

QSize Led::sizeHint() const {
  const int d = qMax(12, fontMetrics().height());
  return {d, d};
}

void Led::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int d = qMin(width(), height()) - 2;
  if (d <= 0) return;
  const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
  p.setPen(QPen(palette().color(QPalette::Dark), 1));
  p.setBrush(ShownColour());
  p.drawEllipse(r);
}
