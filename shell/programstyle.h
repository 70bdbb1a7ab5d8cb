#pragma once
// The program's look over the platform's own style: the platform's style
// draws everything, and the thumb of every scroll bar is drawn over it as a
// darker, framed block. Qt's default style on a desktop without its own
// (Fusion) draws the thumb almost in the colour of the window, lighter than
// the groove, so that on a page only a little longer than its view the short
// rest of the groove looks like the thumb at the other end: the bar seems to
// say "bottom" over the page's top.

#include <QProxyStyle>

class TProgramStyle : public QProxyStyle {
  Q_OBJECT
 public:
  // Over base, which it takes.
  explicit TProgramStyle(QStyle* base);

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
};

// Makes TProgramStyle the application's style, once; later calls keep it.
void UseProgramStyle();
