#pragma once
// A single round signal lamp for process views: lit in its colour, dark in a
// dimmed shade of it.

#include <QColor>
#include <QWidget>

class Led : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool Lit READ IsLit WRITE SetLit)
  Q_PROPERTY(QColor Colour READ Colour WRITE SetColour)

 public:
  explicit Led(QWidget* parent = nullptr);

  bool IsLit() const { return m_lit; }
  void SetLit(bool lit);
  QColor Colour() const { return m_colour; }
  void SetColour(const QColor& colour);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_lit = false;
  QColor m_colour = Qt::green;
};
