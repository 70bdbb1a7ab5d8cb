/*
 * Carries values between named model controls and their widgets. Attach records a widget under its
 * control's name and connects the change signal of its type; that signal ends in userChanged,
 * which writes the value into the model and then shows every attached control again. The Show
 * methods go the other way and set a widget only where it differs from the model. m_showing breaks
 * the circle: while it is set, userChanged returns at once, so what the binder shows is not taken
 * for the user's input.
 */
#include "devices/eeprom/ui/formbinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "core/langtexts.h"
#include "core/widgets/binding.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"

// Splits at the first slash, and all that follows must be a number. "EGrpP1x/" or "EGrpP1x/1/2"
// therefore comes back whole with row -1.
std::pair<QString, int> TFormBinder::GroupRow(const QString& name) {
  const int slash = int(name.indexOf(QLatin1Char('/')));
  if (slash < 0) return {name, -1};
  bool ok = false;
  const int row = name.mid(slash + 1).toInt(&ok);
  return ok ? std::pair{name.left(slash), row} : std::pair{name, -1};
}

TEditGroup* TFormBinder::NewGroup(QWidget* owner, const QString& name, int fitDigits, int rows) {
  auto* group = new TEditGroup(owner);
  group->setObjectName(name);
  group->SetFitDigits(fitDigits);
  group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  group->SetItems(QStringList(rows, QStringLiteral("#")));
  return group;
}

// A null widget or a name the model lacks is ignored. Attaching a name again replaces its entry,
// but the earlier widget stays connected until it is deleted. The connections hold this, so the
// binder must live as long as the widgets can signal.
void TFormBinder::Attach(const QString& name, QWidget* widget, TEditGroup* group, int row, QWidget* frame) {
  if (!widget || !m_form.Has(name)) return;
  m_attached.insert(name, TAttached{widget, group, row, frame});
  if (auto* radio = qobject_cast<RadioGroup*>(widget))
    QObject::connect(radio, &RadioGroup::Click, radio, [this, name] { userChanged(name); });
  else if (auto* combo = qobject_cast<QComboBox*>(widget))
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [this, name] { userChanged(name); });
  else if (auto* box = qobject_cast<QCheckBox*>(widget))
    QObject::connect(box, &QCheckBox::toggled, box, [this, name] { userChanged(name); });
  else if (auto* list = qobject_cast<QListWidget*>(widget))
    QObject::connect(list, &QListWidget::currentRowChanged, list, [this, name] { userChanged(name); });
  else if (auto* edit = qobject_cast<QLineEdit*>(widget))
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this, name] { userChanged(name); });
}

QWidget* TFormBinder::Widget(const QString& name) const {
  const auto it = m_attached.constFind(name);
  // The entry holds a QPointer, so a widget deleted elsewhere gives null, just like an unknown
  // name.
  return it == m_attached.constEnd() ? nullptr : it->Widget.data();
}

void TFormBinder::userChanged(const QString& name) {
  if (m_showing) return;
  const TFormControl* c = m_form.Control(name);
  QWidget* w = Widget(name);
  if (!c || !w) return;
  switch (c->Kind) {
    case TFormKind::Radio:
    case TFormKind::Combo:
    case TFormKind::List:
      // A widget that yields no index is stored as -1.
      m_form.SetIndex(name, ControlIndex(w).value_or(-1), TChangeSource::User);
      break;
    case TFormKind::Check:
    case TFormKind::Led:
      m_form.SetChecked(name, ControlChecked(w).value_or(false), TChangeSource::User);
      break;
    case TFormKind::Edit:
    case TFormKind::Label:
      m_form.SetText(name, ControlText(w).value_or(QString()));
      break;
    case TFormKind::Button:
      break;
  }
  // A rule hook may have changed other controls.
  ShowAll();
}

void TFormBinder::showValue(const QString& name, const TAttached& a) {
  const TFormControl* c = m_form.Control(name);
  if (!c || !a.Widget) return;
  switch (c->Kind) {
    case TFormKind::Radio:
    case TFormKind::Combo:
    case TFormKind::List: {
      // Comes before the comparison, since it may rebuild the radio items and so change the index
      // the widget reports.
      const int index = showUnlisted(*c, a.Widget);
      if (ControlIndex(a.Widget) != index) ShowIndex(a.Widget, index);
      break;
    }
    case TFormKind::Check:
    case TFormKind::Led:
      if (ControlChecked(a.Widget) != c->Checked) ShowChecked(a.Widget, c->Checked);
      break;
    case TFormKind::Edit:
    case TFormKind::Label:
      // Every keystroke ends in ShowAll. Setting an equal text again would put a line edit's
      // cursor at its end while the user types.
      if (ControlText(a.Widget) != c->Text) ShowText(a.Widget, c->Text);
      break;
    case TFormKind::Button:  // a button holds no value
      break;
  }
}

int TFormBinder::showUnlisted(const TFormControl& c, QWidget* w) {
  // The item of an earlier unlisted value goes, unless the items were set anew meanwhile.
  // A combo or list box shows none: the windows' combos of this kind are
  // displays (a fault code beyond the list selects none).
  auto* radio = qobject_cast<RadioGroup*>(w);
  if (!radio) return c.Index;
  // take also removes the entry; it is entered again below only if a marked item is still needed.
  const QString before = m_unlisted.take(c.Name);
  // A window may hide a radio item by itself, beyond the layout's rules.
  const QRadioButton* item = radio->Button(c.Index);
  // Hidden items count as unlisted only when a value was read, as the marked item's text is made
  // from that value.
  const bool unlisted = c.Unlisted() || (!c.ReadValue.isEmpty() && item && item->isHidden());
  const QString now = unlisted ? UnlistedItemText(c.ReadValue, TLangTexts::Instance().Language()) : QString();
  QStringList items = radio->Items();
  // With c.Items at 3, a fourth item equal to the earlier mark is removed, while a list set anew
  // with 3 items is left whole.
  if (!before.isEmpty() && items.size() > c.Items && items.last() == before) items.removeLast();
  if (!now.isEmpty()) items << now;
  // An unchanged mark was taken off and put back in the copy, so the lists are equal and the radio
  // buttons are not rebuilt.
  if (items != radio->Items()) radio->SetItems(items);
  if (now.isEmpty()) return c.Index;
  m_unlisted.insert(c.Name, now);
  // The mark stands last: three own items and the mark give index 3. Only the widget gets this
  // index; the model keeps its own.
  return radio->Count() - 1;
}

void TFormBinder::showState(const QString& name, const TAttached& a) {
  const TFormControl* c = m_form.Control(name);
  if (!c || !a.Widget) return;
  // A row is hidden and enabled through its group alone, so the edit is not switched behind the
  // group's back.
  if (a.Group) {
    a.Group->SetRowHidden(a.Row, !c->Visible);
    a.Group->SetRowEnabled(a.Row, c->Enabled);
    return;
  }
  a.Widget->setVisible(c->Visible);
  if (a.Frame) a.Frame->setVisible(c->Visible);
  a.Widget->setEnabled(c->Enabled);
}

void TFormBinder::Show(const QString& name) {
  const auto it = m_attached.constFind(name);
  if (it == m_attached.constEnd()) return;
  // The earlier value is put back instead of false, so a nested Show does not end the protection
  // of the call around it.
  const bool was = m_showing;
  m_showing = true;
  showValue(name, *it);
  m_showing = was;
}

void TFormBinder::Show(const QStringList& names) {
  for (const QString& n : names) Show(n);
}

void TFormBinder::ShowAll() {
  const bool was = m_showing;
  m_showing = true;
  // The hash has no fixed order, so no control may rely on another having been shown before it.
  for (auto it = m_attached.constBegin(); it != m_attached.constEnd(); ++it) {
    showState(it.key(), *it);
    showValue(it.key(), *it);
  }
  m_showing = was;
}

// Needs no m_showing, since visibility and enabling change no value.
void TFormBinder::ShowStates() {
  for (auto it = m_attached.constBegin(); it != m_attached.constEnd(); ++it) showState(it.key(), *it);
}

bool TFormBinder::Focus(const QString& name) {
  QWidget* w = Widget(name);
  // isVisibleTo asks whether the widget would show once its window does, so this works before the
  // window is on screen; a widget on a tab that is not in front is refused.
  if (!w || !w->isVisibleTo(w->window()) || !w->isEnabled()) return false;
  w->setFocus();
  return true;
}
