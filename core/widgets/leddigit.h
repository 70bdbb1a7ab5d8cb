#pragma once
// One character of a device's own two-digit display, drawn with the
// program's seven-segment drawing: any character the device sends (digits,
// letters, '-', backslash and slash of the programming mode) or blank. It
// can flash (off by default): the character and blank in turn.

#include <QString>
#include <QTimer>

#include "core/widgets/sevensegment.h"

class LedDigit : public TSevenSegmentWidget {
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
  // The bars lit now (bit 0 a .. bit 6 g; none in a flash's dark half).
  int Bars() const;
  // Flashing: the character shown and hidden every FlashMs.
  static inline int FlashMs = 500;
  void SetFlashing(bool on);
  bool Flashing() const { return m_flash.isActive(); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QChar m_character;
  QTimer m_flash;
  bool m_dark = false;  // the dark half of a flash
};
