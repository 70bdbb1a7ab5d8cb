/*
 * Lets parameter rules read and change controls by name: a call looks the name up in the control
 * set and casts the widget to the kind it needs, such as a radio group, combo box or edit group.
 * Index, Enabled and Shown answer -1 or false when no fitting widget is found. Row texts become
 * numbers through ParamNumber, so rules compare rounded whole numbers. The control set is held by
 * pointer and not owned, so it must outlive the object; selections, texts and enabled states live
 * in the widgets.
 */
#include "devices/infonumber/core/paramform.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <cmath>

#include "core/prompt.h"
#include "core/viewlistccom.h"
#include "core/widgets/binding.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"

// 2.5 gives 2 and 3.5 gives 4. Values beyond the int range are clamped before the cast, which
// would otherwise be undefined.
int RoundHalfEven(double v) {
  // The default floating-point rounding mode rounds halves to even.
  const double r = std::nearbyint(v);
  if (r > 2147483647.0) return 2147483647;
  if (r < -2147483648.0) return -2147483647 - 1;
  return int(r);
}

std::optional<int> ParamNumber(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t == QLatin1String("--") || t == QLatin1String("??")) return std::nullopt;
  const std::optional<double> v = NumberOfText(t);
  if (!v) return std::nullopt;
  return RoundHalfEven(*v);
}

std::optional<int> IParamForm::Value(const QString& control, int row) const { return ParamNumber(Text(control, row)); }

// A row that really holds -1 looks the same as a missing one here; a rule that must tell them
// apart needs Value or Missing.
int IParamForm::ValueOr(const QString& control, int row) const { return Value(control, row).value_or(-1); }

QString BuildCorrectionPrompt(const QString& line1, const QString& line2, const QString& line3) {
  return line1 + QStringLiteral("\r\n") + line2 + QStringLiteral("\r\n") + line3;
}

void ParamNotice(const QString& text) { ShowInfo(text); }

bool ParamQuestion(const QString& text) { return AskYesNo(text); }

// ---- over a control set -------------------------------------------------------------------------

TParamControls::TParamControls(const TControlSet* controls, QString caption, int gen, int language)
    : WindowCaption(std::move(caption)), Gen(gen), Lang(language), m_controls(controls) {}

int TParamControls::Index(const QString& combo) const {
  if (auto* radio = qobject_cast<RadioGroup*>(m_controls->Control(combo))) return radio->ItemIndex();
  auto* c = qobject_cast<QComboBox*>(m_controls->Control(combo));
  return c ? c->currentIndex() : -1;
}

QString TParamControls::ItemText(const QString& combo) const {
  if (auto* radio = qobject_cast<RadioGroup*>(m_controls->Control(combo)))
    return radio->Items().value(radio->ItemIndex());
  auto* c = qobject_cast<QComboBox*>(m_controls->Control(combo));
  // The index is tested first because an editable combo can hold text without having a selected
  // item.
  return c && c->currentIndex() >= 0 ? c->currentText() : QString();
}

void TParamControls::SetIndex(const QString& combo, int index) {
  // A radio group's selection runs its click, as a program's choice of an item does.
  if (auto* radio = qobject_cast<RadioGroup*>(m_controls->Control(combo))) {
    // An index outside the list clears the selection: with three buttons, 3 becomes -1.
    radio->SetItemIndex(index >= 0 && index < radio->Count() ? index : -1);
    return;
  }
  // A rule's choice never runs the combo's own handler: those are bound to the user's activation.
  if (auto* c = qobject_cast<QComboBox*>(m_controls->Control(combo)))
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

void TParamControls::SetPartVisible(const QString& control, int part, bool visible) {
  if (auto* radio = qobject_cast<RadioGroup*>(m_controls->Control(control)))
    if (QRadioButton* button = radio->Button(part)) button->setVisible(visible);
}

QString TParamControls::UnlistedText(int value, int language) {
  return UnlistedItemText(QString::number(value), language);
}

int TParamControls::ShowUnlisted(const QString& combo, int value) {
  auto* c = qobject_cast<QComboBox*>(m_controls->Control(combo));
  if (!c) return -1;
  // The old marked item goes first, so the list holds one at most. With five regular items the new
  // one lands at index 5 again, however often the value changes.
  DropUnlisted(combo);
  // The combo was sized for its list on first show; the marked item is longer.
  c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  c->addItem(UnlistedText(value, Lang), value);
  const int index = c->count() - 1;
  c->setItemData(index, true, UnlistedRole);
  c->setCurrentIndex(index);
  return index;
}

void TParamControls::DropUnlisted(const QString& combo) {
  auto* c = qobject_cast<QComboBox*>(m_controls->Control(combo));
  if (!c) return;
  // Runs from the end so that a removal does not shift the items still to be checked.
  for (int i = c->count() - 1; i >= 0; --i)
    if (c->itemData(i, UnlistedRole).toBool()) {
      // Deselects before removing, since QComboBox would otherwise select a neighbouring item and
      // the rules would read it as a real choice.
      if (c->currentIndex() == i) c->setCurrentIndex(-1);
      c->removeItem(i);
    }
}

bool TParamControls::Enabled(const QString& control, int row) const {
  QWidget* w = m_controls->Control(control);
  if (!w) return false;
  // The control's own state, whatever its page or group box shows; a row also needs its group.
  const bool own = !w->testAttribute(Qt::WA_ForceDisabled);
  if (row >= 0) {
    if (auto* radio = qobject_cast<RadioGroup*>(w)) {
      QRadioButton* button = radio->Button(row);
      return own && button && !button->testAttribute(Qt::WA_ForceDisabled);
    }
    auto* group = qobject_cast<TEditGroup*>(w);
    // A row of a control that has no rows counts as disabled.
    return own && group && group->IsRowEnabled(row);
  }
  return own;
}

// With a row, the control's own state stays as it is, and Enabled wants both: row 2 of a disabled
// group reads as disabled even after it was enabled here.
void TParamControls::SetEnabled(const QString& control, bool enabled, int row) {
  QWidget* w = m_controls->Control(control);
  if (!w) return;
  if (row >= 0) {
    if (auto* group = qobject_cast<TEditGroup*>(w)) group->SetRowEnabled(row, enabled);
    if (auto* radio = qobject_cast<RadioGroup*>(w))
      if (QRadioButton* button = radio->Button(row)) button->setEnabled(enabled);
    return;
  }
  w->setEnabled(enabled);
}

void TParamControls::SetVisible(const QString& control, bool visible) {
  if (QWidget* w = m_controls->Control(control)) w->setVisible(visible);
}

bool TParamControls::Shown(const QString& control) const {
  QWidget* w = m_controls->Control(control);
  if (!w) return false;
  // A page of a tab widget is shown by its tab; the tab widget itself hides every page but the current one.
  for (QWidget* up = w->parentWidget(); up; up = up->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
      // Only a direct page of the nearest tab widget has an index here; a control deeper inside a
      // page gets -1 and is judged by its own hidden flag below.
      const int index = tabs->indexOf(w);
      if (index >= 0) return tabs->isTabVisible(index);
      break;
    }
  return !w->isHidden();
}

void TParamControls::ClearControl(const QString& control) {
  QWidget* w = m_controls->Control(control);
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    DropUnlisted(control);
    combo->setCurrentIndex(-1);
  }
  else if (auto* group = qobject_cast<TEditGroup*>(w))
    group->SetAllEditTexts(QString());
  else
    ShowText(w, QString());
}

// Unlike SetEnabled without a row, this overwrites the separate state of the group's rows, so rows
// disabled one by one before are not remembered.
void TParamControls::EnableAll(const QString& control, bool enabled) {
  QWidget* w = m_controls->Control(control);
  if (!w) return;
  w->setEnabled(enabled);
  if (auto* group = qobject_cast<TEditGroup*>(w)) group->SetAllRowsEnabled(enabled);
}

// A control without text gives an empty string, which Value then reports as missing.
QString TParamControls::Text(const QString& control, int row) const {
  QWidget* w = m_controls->Find(control, row);
  return ControlText(w).value_or(QString());
}

bool TParamControls::Checked(const QString& box, int part) const {
  return ControlChecked(m_controls->Find(box, part)).value_or(false);
}

void TParamControls::SetText(const QString& control, int row, const QString& text) {
  if (row >= 0) {
    if (auto* group = qobject_cast<TEditGroup*>(m_controls->Control(control))) group->SetEditText(row, text);
    return;
  }
  ShowText(m_controls->Control(control), text);
}

QString TParamControls::Caption(const QString& label) const { return ControlCaption(m_controls->Control(label)); }

void TParamControls::Focus(const QString& control, int row) {
  // Recorded before the checks below, so the request is kept even when the widget cannot take the
  // focus; row 3 of a group is noted as its name followed by ":3".
  LastFocus = row >= 0 ? control + QLatin1Char(':') + QString::number(row) : control;
  QWidget* w = m_controls->Find(control, row);
  if (w && w->isEnabled() && w->isVisible()) w->setFocus();
}

void TParamControls::SetLimits(qint32 id, const QString& caption, double min, double max) {
  if (!List) return;
  // Does not stop at the first match: several list items may carry the same number, and each gets
  // the limits.
  for (int i = 0; i < List->Count(); ++i)
    if ((*List)[i] && (*List)[i]->InfoNr == id) List->SetLimits(caption, i, min, max);
}
