#include "core/widgets/leddigit.h"

#include <QPainter>
#include <algorithm>

#include "core/widgets/sevensegment.h"

LedDigit::LedDigit(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  resize(sizeHint());
}

void LedDigit::SetCharacter(QChar c) {
  if (c == m_character) return;
  m_character = c;
  update();
}

void LedDigit::SetText(const QString& text) { SetCharacter(text.isEmpty() ? QChar() : text.at(0)); }

int LedDigit::Bars() const { return m_character.isNull() ? 0 : SevenSegmentGlyph(m_character); }

void LedDigit::SetLitColour(const QColor& colour) {
  m_lit = colour;
  update();
}

void LedDigit::SetUnlitColour(const QColor& colour) {
  m_unlit = colour;
  update();
}

void LedDigit::SetSegmentSizes(int horizontal, int vertical, int thickness) {
  m_horizontal = std::max(horizontal, 1);
  m_vertical = std::max(vertical, 1);
  m_thickness = std::max(thickness, 1);
  resize(sizeHint());
  updateGeometry();
  update();
}

QSize LedDigit::sizeHint() const { return SevenSegmentSize(1, m_horizontal, m_vertical, m_thickness); }

void LedDigit::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintSevenSegmentDigit(painter, QPoint(0, 0), Bars(), m_horizontal, m_vertical, m_thickness, m_lit, m_unlit);
}
