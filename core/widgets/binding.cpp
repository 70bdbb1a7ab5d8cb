#include "core/widgets/binding.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <cmath>

#include "core/formatfixed.h"
#include "core/paramlines.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/led.h"
#include "core/widgets/radiogroup.h"

std::optional<double> NumberOfText(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  const double v = QLocale().toDouble(FixDecimalSeparator(t), &ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

int IndexOfValue(double v, bool truncate) {
  const double r = truncate ? std::trunc(v) : std::nearbyint(v);
  // Written so that a NaN fails the test as well.
  if (!(r >= 0 && r < 2147483647.0)) return -1;
  return int(r);
}

bool CheckedOfValue(double v, bool exact) { return exact ? v == 1.0 : std::nearbyint(v) == 1.0; }

namespace {

// The selected row of a list box; -1 when none (a current row need not be selected).
int ListRow(const QListWidget* list) {
  const int row = list->currentRow();
  if (row < 0 || row >= list->count()) return -1;
  const QListWidgetItem* item = list->item(row);
  return item && item->isSelected() ? row : -1;
}

}  // namespace

TControl ControlKind(const QWidget* c) {
  if (!c) return TControl::None;
  // RadioGroup is a group box and Led a plain widget: test the own types first.
  if (qobject_cast<const RadioGroup*>(c)) return TControl::RadioGroup;
  if (qobject_cast<const Led*>(c)) return TControl::Led;
  if (qobject_cast<const QLineEdit*>(c)) return TControl::Edit;
  if (qobject_cast<const QLabel*>(c)) return TControl::Label;
  if (qobject_cast<const QCheckBox*>(c)) return TControl::CheckBox;
  if (qobject_cast<const QComboBox*>(c)) return TControl::ComboBox;
  if (qobject_cast<const QListWidget*>(c)) return TControl::ListBox;
  return TControl::Other;
}

void ShowText(QWidget* c, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(c))
    edit->setText(text);
  else if (auto* label = qobject_cast<QLabel*>(c))
    label->setText(text);
}

void ShowNumber(QWidget* c, double v, int precision, int decimals) {
  if (qobject_cast<QLineEdit*>(c) || qobject_cast<QLabel*>(c))
    ShowText(c, FormatFixed(v, precision, decimals));
}

void ShowIndex(QWidget* c, int index) {
  switch (ControlKind(c)) {
    case TControl::RadioGroup: {
      auto* group = static_cast<RadioGroup*>(c);
      group->SetItemIndex(index >= 0 && index < group->Count() ? index : -1);
      break;
    }
    case TControl::ComboBox: {
      auto* combo = static_cast<QComboBox*>(c);
      combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
      break;
    }
    case TControl::ListBox: {
      auto* list = static_cast<QListWidget*>(c);
      if (index >= 0 && index < list->count()) {
        list->setCurrentRow(index);
      } else {
        list->setCurrentRow(-1);
        list->clearSelection();
      }
      break;
    }
    default:
      break;
  }
}

void ShowChecked(QWidget* c, bool on) {
  if (auto* box = qobject_cast<QCheckBox*>(c))
    box->setChecked(on);
  else if (auto* led = qobject_cast<Led*>(c))
    led->SetLit(on);
}

std::optional<QString> ControlText(const QWidget* c) {
  switch (ControlKind(c)) {
    case TControl::Edit:
      return static_cast<const QLineEdit*>(c)->text();
    case TControl::Label:
      return static_cast<const QLabel*>(c)->text();
    case TControl::RadioGroup: {
      const auto* group = static_cast<const RadioGroup*>(c);
      const int index = group->ItemIndex();
      return index >= 0 && index < group->Count() ? group->Items().at(index) : QString();
    }
    case TControl::ComboBox:
      return static_cast<const QComboBox*>(c)->currentText();
    case TControl::ListBox: {
      const auto* list = static_cast<const QListWidget*>(c);
      const int row = ListRow(list);
      return row >= 0 ? list->item(row)->text() : QString();
    }
    default:
      return std::nullopt;
  }
}

std::optional<int> ControlIndex(const QWidget* c) {
  switch (ControlKind(c)) {
    case TControl::RadioGroup:
      return qMax(-1, static_cast<const RadioGroup*>(c)->ItemIndex());
    case TControl::ComboBox:
      return qMax(-1, static_cast<const QComboBox*>(c)->currentIndex());
    case TControl::ListBox:
      return ListRow(static_cast<const QListWidget*>(c));
    default:
      return std::nullopt;
  }
}

std::optional<bool> ControlChecked(const QWidget* c) {
  if (const auto* box = qobject_cast<const QCheckBox*>(c)) return box->isChecked();
  if (const auto* led = qobject_cast<const Led*>(c)) return led->IsLit();
  return std::nullopt;
}

void ShowAs(QWidget* c, TShowAs as, double v, int precision, int decimals) {
  if (!c) return;
  switch (as) {
    case TShowAs::Nothing:
      break;
    case TShowAs::Number:
      ShowNumber(c, v, precision, decimals);
      break;
    case TShowAs::Checked:
      ShowChecked(c, CheckedOfValue(v, false));
      break;
    case TShowAs::CheckedExact:
      ShowChecked(c, CheckedOfValue(v, true));
      break;
    case TShowAs::Index:
      ShowIndex(c, IndexOfValue(v, false));
      break;
    case TShowAs::IndexTruncated:
      ShowIndex(c, IndexOfValue(v, true));
      break;
    case TShowAs::Visible:
      c->setVisible(CheckedOfValue(v, false));
      break;
  }
}

std::optional<double> ReadAs(const QWidget* c, TShowAs as) {
  switch (as) {
    case TShowAs::Number: {
      const std::optional<QString> text =
          qobject_cast<const QLineEdit*>(c) || qobject_cast<const QLabel*>(c) ? ControlText(c) : std::nullopt;
      return text ? NumberOfText(*text) : std::nullopt;
    }
    case TShowAs::Checked:
    case TShowAs::CheckedExact:
      if (const std::optional<bool> on = ControlChecked(c)) return *on ? 1.0 : 0.0;
      return std::nullopt;
    case TShowAs::Index:
    case TShowAs::IndexTruncated:
      if (const std::optional<int> index = ControlIndex(c)) return double(*index);
      return std::nullopt;
    case TShowAs::Nothing:
    case TShowAs::Visible:
      return std::nullopt;
  }
  return std::nullopt;
}

QWidget* BoundControl(QWidget* c, const TBinding& binding) {
  if (!c) return nullptr;
  return binding.Takes.testFlag(ControlKind(c)) ? c : nullptr;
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

QString UnlistedItemText(const QString& value, int language) {
  return language == 0 ? QStringLiteral("%1 (nicht in der Liste)").arg(value)
                       : QStringLiteral("%1 (not in the list)").arg(value);
}
