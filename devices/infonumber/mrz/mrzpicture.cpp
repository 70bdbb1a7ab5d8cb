#include "devices/infonumber/mrz/mrzpicture.h"

#include <QDir>
#include <QLabel>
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
  QWidget* box = form.Control(u"GrpBxProcess"_s);
  if (!box) return false;
  auto* image = box->findChild<QLabel*>(u"ImageProcess"_s, Qt::FindDirectChildrenOnly);
  if (!image) {
    image = new QLabel(box);
    image->setObjectName(u"ImageProcess"_s);
    image->lower();  // behind the LEDs and boxes
  }
  // Only the fixed name in the working directory.
  const QPixmap picture(QDir(WorkDir).filePath(model.Picture));
  if (picture.isNull()) return false;
  image->setPixmap(picture);
  image->resize(picture.size());
  image->lower();
  return true;
}
