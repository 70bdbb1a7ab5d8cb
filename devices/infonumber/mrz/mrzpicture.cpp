#include "devices/infonumber/mrz/mrzpicture.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <algorithm>

#include "core/widgets/led.h"
#include "core/workdir.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/mrz/mrzfamily.h"
#include "devices/infonumber/mrz/mrzprocess.h"

using namespace Qt::StringLiterals;

bool MrzShowProcessPicture(TInfoNumberForm& form) {
  const TMrzModel model = MrzModelOf(form.Caption(), form.WindowIdent);
  const QHash<QString, bool> leds = MrzVariantLeds(model.Is700, model.Is710);
  for (auto it = leds.cbegin(); it != leds.cend(); ++it) form.ShowControl(it.key(), it.value());
  QWidget* box = form.Control(u"GrpBxProcess"_s);
  if (!box) return false;
  // A lamp's text goes with the lamp, and a unit's box with the last of its lamps (unit 9 on an MRZ 710).
  for (QLabel* label : box->findChildren<QLabel*>())
    if (QWidget* lamp = label->buddy(); lamp && leds.contains(lamp->objectName()))
      label->setVisible(leds.value(lamp->objectName()));
  for (QGroupBox* unit : box->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
    const QList<Led*> lamps = unit->findChildren<Led*>();
    unit->setVisible(std::any_of(lamps.cbegin(), lamps.cend(), [](const Led* lamp) { return !lamp->isHidden(); }));
  }
  // The picture is the box's background: the LEDs and boxes stand on it, no control lies under them.
  // Only the fixed name in the working directory.
  const QPixmap picture(QDir(WorkDir).filePath(model.Picture));
  if (picture.isNull()) return false;
  QPalette palette = box->palette();
  palette.setBrush(QPalette::Window, QBrush(picture));
  box->setPalette(palette);
  box->setAutoFillBackground(true);
  return true;
}
