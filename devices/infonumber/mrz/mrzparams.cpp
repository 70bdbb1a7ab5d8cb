/*
 * Keeps the manual-mode parameter tied to the one combo that belongs to the window's model, and
 * shows the wiring picture for its selection. After a read the rules clear the combo that does not
 * match the caption; the picture object listens to both combos but follows only the matching one.
 */
#include "devices/infonumber/mrz/mrzparams.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPixmap>

#include "core/workdir.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/mrz/mrzfamily.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCombo700 = u"CBBxHandbetrieb700"_s;
const QString kCombo710 = u"CBBxHandbetrieb710"_s;

}  // namespace

QString MrzWiringPicture(bool is700, int item) {
  static const QString pictures700[] = {u"MM_700_ALL_ON.jpg"_s, u"MM_700_ON_OFF.jpg"_s, u"MM_700_ON_OFF_PURGE.jpg"_s,
                                        u"MM_700_HI_LOW_PURGE.jpg"_s};
  static const QString pictures710[] = {u"MM_710_ALL_ON.jpg"_s, u"MM_710_ON_OFF_PURGE.jpg"_s,
                                        u"MM_710_HI_LOW_PURGE.jpg"_s};
  // An item outside the list falls back to the first picture, so item 3 on a 710 gives
  // MM_710_ALL_ON.jpg.
  if (is700) return item >= 0 && item < 4 ? pictures700[item] : pictures700[0];
  return item >= 0 && item < 3 ? pictures710[item] : pictures710[0];
}

void TMrzParamRules::ReadEndHandlers() {
  // The carriers gave both combos their item; a write must take P43 from the one the user sees.
  if (!Form().CaptionHas(u"700"_s)) Form().SetIndex(kCombo700, -1);
  if (!Form().CaptionHas(u"710"_s)) Form().SetIndex(kCombo710, -1);
}

TMrzWiringPicture::TMrzWiringPicture(TInfoNumberForm& form) : QObject(&form), m_form(form) {
  for (const bool is700 : {true, false})
    if (auto* combo = qobject_cast<QComboBox*>(form.Control(is700 ? kCombo700 : kCombo710)))
      connect(combo, &QComboBox::currentIndexChanged, this, [this, is700](int item) {
        // Only the combo of the window's model shows.
        if (MrzModelOf(m_form.Caption(), QString()).Is700 == is700) comboChanged(is700, item);
      });
  if (QWidget* image = form.Control(u"ImageHB"_s)) image->setVisible(false);
}

void TMrzWiringPicture::comboChanged(bool is700, int item) {
  auto* image = qobject_cast<QLabel*>(m_form.Control(u"ImageHB"_s));
  if (!image) return;
  image->setVisible(item >= 0);
  // Clearing the selection hides the label but keeps its pixmap, so returning to the same item
  // shows it again without loading the file.
  if (item < 0 || item == m_loaded) return;
  // Only the fixed names in the working directory.
  const QPixmap picture(QDir(WorkDir).filePath(MrzWiringPicture(is700, item)));
  // m_loaded keeps its old value here, so selecting the item again later tries the file once more.
  if (picture.isNull()) return;
  image->setScaledContents(true);
  image->setPixmap(picture);
  image->setProperty("picture", MrzWiringPicture(is700, item));
  m_loaded = item;
}
