#pragma once
// A titled column of labelled LEDs that shows one status byte (or a few
// more bits): LED i is lit exactly when bit i of the value is set. Each LED
// has its own caption and its own on and off colour.

#include <QColor>
#include <QGroupBox>
#include <QList>
#include <QStringList>

class Led;
class QLabel;

class LedGroup : public QGroupBox {
  Q_OBJECT

 public:
  // count LEDs (1 to 32; 8 for a status byte, 9 where a window adds one).
  explicit LedGroup(int count = 8, QWidget* parent = nullptr);

  int Count() const { return int(m_leds.size()); }
  void SetCount(int count);

  // The LED or its caption; nullptr out of range.
  Led* LedAt(int index) const;
  QLabel* CaptionLabel(int index) const;

  QString Caption(int index) const;
  void SetCaption(int index, const QString& caption);
  // Captions from the first LED on; extra captions are ignored.
  void SetCaptions(const QStringList& captions);

  void SetOnColour(int index, const QColor& colour);
  void SetOffColour(int index, const QColor& colour);
  // Every LED at once.
  void SetOnColourAll(const QColor& colour);
  void SetOffColourAll(const QColor& colour);

  bool IsLit(int index) const;
  void SetLit(int index, bool lit);
  // LED i lit exactly when bit i is set; bits beyond Count() are ignored.
  quint32 Mask() const;
  void SetMask(quint32 mask);
  // Every LED off.
  void Clear() { SetMask(0); }

 private:
  QList<Led*> m_leds;
  QList<QLabel*> m_captions;
};
