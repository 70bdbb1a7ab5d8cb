#include "shell/programstyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

TProgramStyle::TProgramStyle(QStyle* base) : QProxyStyle(base) {}

void TProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || !bar || bar->maximum <= bar->minimum || !(bar->state & State_Enabled)) return;
  const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget).adjusted(1, 1, -1, -1);
  if (thumb.width() < 3 || thumb.height() < 3) return;
  const bool held = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
  painter->save();
  painter->setPen(bar->palette.color(QPalette::Shadow));
  painter->setBrush(bar->palette.color(held ? QPalette::Dark : QPalette::Mid));
  painter->drawRect(thumb.adjusted(0, 0, -1, -1));
  painter->restore();
}

void UseProgramStyle() {
  const QStyle* present = QApplication::style();
  if (!present || qobject_cast<const TProgramStyle*>(present)) return;
  // Over a copy of the present style: the application deletes the style it gives up. A style that
  // cannot be copied by its name stays as it is.
  QStyle* base = QStyleFactory::create(present->name());
  if (base) QApplication::setStyle(new TProgramStyle(base));
}
