#pragma once
// A single round signal lamp for process views: lit in its colour, dark in
// its off colour, or a dimmed shade of the lit colour when none is set.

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
  // An invalid colour (the default) means the dimmed lit colour.
  QColor OffColour() const { return m_offColour; }
  void SetOffColour(const QColor& colour);
  // The colour the lamp shows now.
  QColor ShownColour() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_lit = false;
  QColor m_colour = Qt::green;
  QColor m_offColour;
};
