#include "core/widgets/leddigit.h"

#include <QPainter>

LedDigit::LedDigit(QWidget* parent) : TSevenSegmentWidget(parent, 10, 10, 2, Qt::red, QColor(60, 0, 0)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  resize(sizeHint());
  connect(&m_flash, &QTimer::timeout, this, [this] {
    m_dark = !m_dark;
    update();
  });
}

void LedDigit::SetFlashing(bool on) {
  if (on == Flashing()) return;
  m_dark = false;
  if (on)
    m_flash.start(FlashMs);
  else
    m_flash.stop();
  update();
}

void LedDigit::SetCharacter(QChar c) {
  if (c == m_character) return;
  m_character = c;
  update();
}

void LedDigit::SetText(const QString& text) { SetCharacter(text.isEmpty() ? QChar() : text.at(0)); }

int LedDigit::Bars() const { return m_character.isNull() || m_dark ? 0 : SevenSegmentGlyph(m_character); }

QSize LedDigit::sizeHint() const { return DigitsSize(1); }

void LedDigit::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintDigit(painter, 0, Bars());
}
