#pragma once
// The program's seven-segment display: a row of digits drawn as bars, for
// values that must be read from a distance (flame signal, process values).
//
// Each digit is a box of (horizontal + 2 × thickness) × (2 × vertical +
// 3 × thickness) pixels; the horizontal bars a (top), g (middle) and d
// (bottom) are `horizontal` long, the vertical bars f, b (upper) and e, c
// (lower) are `vertical` long, all `thickness` thick, and bars never overlap.
// Digits stand `thickness` apart. Lit bars take the lit colour, the others
// the unlit colour; the background is left to the parent.
//
// The text shows digits 0..9, '-' (the middle bar) and ' ' (all bars unlit),
// right-aligned in the digit positions. A text that does not fit, or holds
// any other character, shows a dash in every position: a display never shows
// wrong digits.

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>

class QPainter;

// The bars a character lights: bit 0 a (top), 1 b (upper right), 2 c (lower
// right), 3 d (bottom), 4 e (lower left), 5 f (upper left), 6 g (middle).
// ' ' lights none; any other character answers -1.
int SevenSegmentBars(QChar c);

// The bars for any character a device's own display may show (letters as
// a seven-segment display writes them, backslash and slash as diagonals of
// two vertical bars and the middle one, '_' and '=' too). Upper and lower
// case share one glyph where seven segments cannot tell them apart; a
// character without a glyph lights no bar.
int SevenSegmentGlyph(QChar c);

// Draws one digit box with its top left corner at origin: bars lit from the
// bit set bars (as above) in lit, the others in unlit. Every seven-segment
// widget of the program draws through this.
void PaintSevenSegmentDigit(QPainter& painter, QPoint origin, int bars, int horizontal, int vertical,
                            int thickness, const QColor& lit, const QColor& unlit);

// The size of a display of digits digits with those bar sizes (each taken as
// at least 1; at least one digit).
QSize SevenSegmentSize(int digits, int horizontal, int vertical, int thickness);

// The bar sizes and colours every seven-segment widget of the program keeps,
// and its drawing through PaintSevenSegmentDigit with them. The widgets
// differ only in what they show and in their defaults.
class TSevenSegmentWidget : public QWidget {
  Q_OBJECT

 public:
  int Horizontal() const { return m_horizontal; }
  int Vertical() const { return m_vertical; }
  int Thickness() const { return m_thickness; }
  // Bar sizes in pixels; values below 1 are taken as 1. The widget takes the
  // matching size.
  void SetSegmentSizes(int horizontal, int vertical, int thickness);

  QColor LitColour() const { return m_lit; }
  void SetLitColour(const QColor& colour);
  QColor UnlitColour() const { return m_unlit; }
  void SetUnlitColour(const QColor& colour);

  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  TSevenSegmentWidget(QWidget* parent, int horizontal, int vertical, int thickness, const QColor& lit,
                      const QColor& unlit)
      : QWidget(parent),
        m_horizontal(horizontal),
        m_vertical(vertical),
        m_thickness(thickness),
        m_lit(lit),
        m_unlit(unlit) {}

  // The size of digits digit boxes with the widget's bar sizes.
  QSize DigitsSize(int digits) const { return SevenSegmentSize(digits, m_horizontal, m_vertical, m_thickness); }
  // Draws the index-th digit box (from the left) with bars lit.
  void PaintDigit(QPainter& painter, int index, int bars) const;

 private:
  int m_horizontal;
  int m_vertical;
  int m_thickness;
  QColor m_lit;
  QColor m_unlit;
};

class TSevenSegmentDisplay : public TSevenSegmentWidget {
  Q_OBJECT

 public:
  explicit TSevenSegmentDisplay(int digits = 1, QWidget* parent = nullptr);

  int DigitCount() const { return m_digits; }
  void SetDigitCount(int digits);

  // The text as given, and what each position shows (DigitCount characters).
  QString Text() const { return m_text; }
  QString Shown() const;
  void SetText(const QString& text);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_digits = 1;
  QString m_text;
};
