#include "devices/infonumber/mrz/mrzpicture.h"

#include <QDir>
#include <QPalette>
#include <QPixmap>

#include "core/workdir.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/mrz/mrzfamily.h"
#include "devices/infonumber/mrz/mrzprocess.h"

using namespace Qt::StringLiterals;

bool MrzShowProcessPicture(TInfoNumberForm& form) {
  const TMrzModel model = MrzModelOf(form.Caption(), form.WindowIdent);
  const QHash<QString, bool> leds = MrzVariantLeds(model.Is700, model.Is710);
  for (auto it = leds.cbegin(); it != leds.cend(); ++it) form.ShowControl(it.key(), it.value());
  // The picture is the box's background: the LEDs and boxes stand on it, no control lies under them.
  QWidget* box = form.Control(u"GrpBxProcess"_s);
  if (!box) return false;
  // Only the fixed name in the working directory.
  const QPixmap picture(QDir(WorkDir).filePath(model.Picture));
  if (picture.isNull()) return false;
  QPalette palette = box->palette();
  palette.setBrush(QPalette::Window, QBrush(picture));
  box->setPalette(palette);
  box->setAutoFillBackground(true);
  return true;
}
