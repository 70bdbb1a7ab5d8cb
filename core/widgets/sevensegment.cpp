#include "core/widgets/sevensegment.h"

#include <QPainter>
#include <QRect>
#include <algorithm>

namespace {

// Bars lit per digit 0..9 (bit 0 a .. bit 6 g).
constexpr int DigitBars[10] = {
    0x3F,  // 0: a b c d e f
    0x06,  // 1: b c
    0x5B,  // 2: a b d e g
    0x4F,  // 3: a b c d g
    0x66,  // 4: b c f g
    0x6D,  // 5: a c d f g
    0x7D,  // 6: a c d e f g
    0x07,  // 7: a b c
    0x7F,  // 8: all
    0x6F,  // 9: a b c d f g
};
constexpr int DashBars = 0x40;

}  // namespace

int SevenSegmentBars(QChar c) {
  if (c >= u'0' && c <= u'9') return DigitBars[c.unicode() - u'0'];
  if (c == u'-') return DashBars;
  if (c == u' ') return 0;
  return -1;
}

QSize SevenSegmentSize(int digits, int horizontal, int vertical, int thickness) {
  digits = std::max(digits, 1);
  horizontal = std::max(horizontal, 1);
  vertical = std::max(vertical, 1);
  thickness = std::max(thickness, 1);
  const int digitWidth = horizontal + 2 * thickness;
  return {digits * digitWidth + (digits - 1) * thickness, 2 * vertical + 3 * thickness};
}

TSevenSegmentDisplay::TSevenSegmentDisplay(int digits, QWidget* parent) : QWidget(parent) {
  m_digits = std::max(digits, 1);
  resize(sizeHint());
}

void TSevenSegmentDisplay::SetDigitCount(int digits) {
  m_digits = std::max(digits, 1);
  resize(sizeHint());
  update();
}

void TSevenSegmentDisplay::SetSegmentSizes(int horizontal, int vertical, int thickness) {
  m_horizontal = std::max(horizontal, 1);
  m_vertical = std::max(vertical, 1);
  m_thickness = std::max(thickness, 1);
  resize(sizeHint());
  updateGeometry();
  update();
}

void TSevenSegmentDisplay::SetLitColour(const QColor& colour) {
  m_lit = colour;
  update();
}

void TSevenSegmentDisplay::SetUnlitColour(const QColor& colour) {
  m_unlit = colour;
  update();
}

void TSevenSegmentDisplay::SetText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  update();
}

QString TSevenSegmentDisplay::Shown() const {
  const bool valid = m_text.size() <= m_digits && std::all_of(m_text.begin(), m_text.end(), [](QChar c) {
                       return SevenSegmentBars(c) >= 0;
                     });
  if (!valid) return QString(m_digits, u'-');
  return QString(m_digits - m_text.size(), u' ') + m_text;
}

QSize TSevenSegmentDisplay::sizeHint() const {
  return SevenSegmentSize(m_digits, m_horizontal, m_vertical, m_thickness);
}

void TSevenSegmentDisplay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int h = m_horizontal, v = m_vertical, t = m_thickness;
  const QString shown = Shown();
  for (int i = 0; i < m_digits; ++i) {
    const int x = i * (h + 3 * t);
    const int bars = SevenSegmentBars(shown.at(i));
    const QRect rects[7] = {
        {x + t, 0, h, t},              // a
        {x + t + h, t, t, v},          // b
        {x + t + h, 2 * t + v, t, v},  // c
        {x + t, 2 * t + 2 * v, h, t},  // d
        {x, 2 * t + v, t, v},          // e
        {x, t, t, v},                  // f
        {x + t, t + v, h, t},          // g
    };
    for (int bar = 0; bar < 7; ++bar) painter.fillRect(rects[bar], (bars >> bar) & 1 ? m_lit : m_unlit);
  }
}
