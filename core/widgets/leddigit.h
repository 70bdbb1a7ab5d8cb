#pragma once
// One character of a device's own two-digit display, drawn with the
// program's seven-segment drawing: any character the device sends (digits,
// letters, '-', backslash and slash of the programming mode) or blank.

#include <QColor>
#include <QString>
#include <QWidget>

class LedDigit : public QWidget {
  Q_OBJECT

 public:
  explicit LedDigit(QWidget* parent = nullptr);

  // The character shown; a null character shows blank.
  QChar Character() const { return m_character; }
  void SetCharacter(QChar c);
  // The text as a device window sets it: its first character, or blank when
  // it is empty.
  QString Text() const { return m_character.isNull() ? QString() : QString(m_character); }
  void SetText(const QString& text);
  void Clear() { SetCharacter(QChar()); }
  // The bars lit now (bit 0 a .. bit 6 g).
  int Bars() const;

  QColor LitColour() const { return m_lit; }
  void SetLitColour(const QColor& colour);
  QColor UnlitColour() const { return m_unlit; }
  void SetUnlitColour(const QColor& colour);
  // Bar sizes in pixels; values below 1 are taken as 1.
  void SetSegmentSizes(int horizontal, int vertical, int thickness);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QChar m_character;
  int m_horizontal = 10;
  int m_vertical = 10;
  int m_thickness = 2;
  QColor m_lit = Qt::red;
  QColor m_unlit = QColor(60, 0, 0);
};
