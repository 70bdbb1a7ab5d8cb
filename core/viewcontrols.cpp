#include "core/viewcontrols.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <cmath>

#include "core/paramlines.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"

bool NumberFromControlText(const QString& text, double& value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  bool ok = false;
  const double v = QLocale().toDouble(FixDecimalSeparator(t), &ok);
  if (!ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

int IndexFromValue(double v, int count, bool truncate) {
  const double r = truncate ? std::trunc(v) : std::nearbyint(v);
  // Written so that a NaN fails the test as well.
  if (!(r >= 0 && r < count)) return -1;
  return int(r);
}

bool RoundsToOne(double v) { return std::nearbyint(v) == 1.0; }

void SelectComboIndex(QComboBox* combo, int index) {
  if (!combo) return;
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void SelectListIndex(QListWidget* list, int index) {
  if (!list) return;
  if (index >= 0 && index < list->count()) {
    list->setCurrentRow(index);
    return;
  }
  list->setCurrentRow(-1);
  list->clearSelection();
}

void SelectRadioIndex(RadioGroup* group, int index) {
  if (!group) return;
  group->SetItemIndex(index >= 0 && index < group->Count() ? index : -1);
}

int ListIndex(const QListWidget* list) {
  if (!list) return -1;
  const int row = list->currentRow();
  if (row < 0 || row >= list->count()) return -1;
  const QListWidgetItem* item = list->item(row);
  return item && item->isSelected() ? row : -1;
}

void SetControlHint(QWidget* control, const QString& text) {
  if (!control) return;
  if (auto* edit = qobject_cast<TEditGroupButton*>(control)) {
    edit->SetHint(text);
    return;
  }
  control->setToolTip(text);
}

QString ControlCaption(const QWidget* control) {
  if (!control) return {};
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
  return {};
}
