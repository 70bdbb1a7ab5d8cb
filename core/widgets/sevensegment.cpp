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

// Bars per letter a..z, the seven-segment way of writing them (0: none).
constexpr int LetterBars[26] = {
    0x77,  // A: a b c e f g
    0x7C,  // b: c d e f g
    0x39,  // C: a d e f
    0x5E,  // d: b c d e g
    0x79,  // E: a d e f g
    0x71,  // F: a e f g
    0x3D,  // G: a c d e f
    0x76,  // H: b c e f g
    0x30,  // I: e f
    0x1E,  // J: b c d e
    0x75,  // K: a c e f g
    0x38,  // L: d e f
    0x15,  // M: a c e
    0x54,  // n: c e g
    0x5C,  // o: c d e g
    0x73,  // P: a b e f g
    0x67,  // q: a b c f g
    0x50,  // r: e g
    0x6D,  // S: a c d f g
    0x78,  // t: d e f g
    0x3E,  // U: b c d e f
    0x1C,  // v: c d e
    0x2A,  // W: b d f
    0x76,  // X: b c e f g
    0x6E,  // y: b c d f g
    0x5B,  // Z: a b d e g
};

// Lower case letters that have a glyph of their own.
int LowerCaseBars(QChar c) {
  switch (c.unicode()) {
    case u'c':
      return 0x58;  // d e g
    case u'h':
      return 0x74;  // c e f g
    case u'i':
      return 0x10;  // e
    case u'u':
      return 0x1C;  // c d e
    default:
      return -1;
  }
}

}  // namespace

int SevenSegmentBars(QChar c) {
  if (c >= u'0' && c <= u'9') return DigitBars[c.unicode() - u'0'];
  if (c == u'-') return DashBars;
  if (c == u' ') return 0;
  return -1;
}

int SevenSegmentGlyph(QChar c) {
  const int digit = SevenSegmentBars(c);
  if (digit >= 0) return digit;
  const int lower = LowerCaseBars(c);
  if (lower >= 0) return lower;
  const QChar upper = c.toUpper();
  if (upper >= u'A' && upper <= u'Z') return LetterBars[upper.unicode() - u'A'];
  switch (c.unicode()) {
    case u'\\':
      return 0x64;  // f g c
    case u'/':
      return 0x52;  // b g e
    case u'_':
      return 0x08;  // d
    case u'=':
      return 0x48;  // g d
    case u'\'':
      return 0x20;  // f
    case u'"':
      return 0x22;  // f b
    default:
      return 0;
  }
}

void PaintSevenSegmentDigit(QPainter& painter, QPoint origin, int bars, int horizontal, int vertical,
                            int thickness, const QColor& lit, const QColor& unlit) {
  const int x = origin.x(), y = origin.y();
  const int h = horizontal, v = vertical, t = thickness;
  const QRect rects[7] = {
      {x + t, y, h, t},                  // a
      {x + t + h, y + t, t, v},          // b
      {x + t + h, y + 2 * t + v, t, v},  // c
      {x + t, y + 2 * t + 2 * v, h, t},  // d
      {x, y + 2 * t + v, t, v},          // e
      {x, y + t, t, v},                  // f
      {x + t, y + t + v, h, t},          // g
  };
  for (int bar = 0; bar < 7; ++bar) painter.fillRect(rects[bar], (bars >> bar) & 1 ? lit : unlit);
}

QSize SevenSegmentSize(int digits, int horizontal, int vertical, int thickness) {
  digits = std::max(digits, 1);
  horizontal = std::max(horizontal, 1);
  vertical = std::max(vertical, 1);
  thickness = std::max(thickness, 1);
  const int digitWidth = horizontal + 2 * thickness;
  return {digits * digitWidth + (digits - 1) * thickness, 2 * vertical + 3 * thickness};
}

void TSevenSegmentWidget::SetSegmentSizes(int horizontal, int vertical, int thickness) {
  m_horizontal = std::max(horizontal, 1);
  m_vertical = std::max(vertical, 1);
  m_thickness = std::max(thickness, 1);
  resize(sizeHint());
  updateGeometry();
  update();
}

void TSevenSegmentWidget::SetLitColour(const QColor& colour) {
  m_lit = colour;
  update();
}

void TSevenSegmentWidget::SetUnlitColour(const QColor& colour) {
  m_unlit = colour;
  update();
}

void TSevenSegmentWidget::PaintDigit(QPainter& painter, int index, int bars) const {
  const int h = m_horizontal, v = m_vertical, t = m_thickness;
  PaintSevenSegmentDigit(painter, QPoint(index * (h + 3 * t), 0), bars, h, v, t, m_lit, m_unlit);
}

TSevenSegmentDisplay::TSevenSegmentDisplay(int digits, QWidget* parent)
    : TSevenSegmentWidget(parent, 20, 20, 4, Qt::green, Qt::black) {
  m_digits = std::max(digits, 1);
  resize(sizeHint());
}

void TSevenSegmentDisplay::SetDigitCount(int digits) {
  m_digits = std::max(digits, 1);
  resize(sizeHint());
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

QSize TSevenSegmentDisplay::sizeHint() const { return DigitsSize(m_digits); }

void TSevenSegmentDisplay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QString shown = Shown();
  for (int i = 0; i < m_digits; ++i) PaintDigit(painter, i, SevenSegmentBars(shown.at(i)));
}
