/*
 * Goes through the rules in list order and turns each into at most one kind of change on one
 * control, so where two rules set the same property the later one wins. A rule is first resolved
 * to a widget, then tried as a label text, an item choice, an edit-group row, a dash, and last as
 * enable or show. The first kind that fits ends the rule. Changes to a whole control pass through
 * the target's callbacks if set, changes to a part never do.
 */
#include "devices/infonumber/core/ruleapply.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

#include "core/widgets/editgroup.h"
#include "core/widgets/led.h"
#include "core/widgets/ledgroup.h"
#include "core/widgets/radiogroup.h"
#include "devices/infonumber/core/infolang.h"

void ApplyControlRules(const QList<TControlRule>& rules, const TRuleTarget& t) {
  const auto enable = [&t](const QString& name, bool on) {
    if (t.Enable) {
      t.Enable(name, on);
    } else if (QWidget* w = t.Controls->Control(name)) {
      w->setEnabled(on);
    }
  };
  const auto show = [&t](const QString& name, bool on) {
    if (t.Show) {
      t.Show(name, on);
    } else if (QWidget* w = t.Controls->Control(name)) {
      w->setVisible(on);
    }
  };
  for (const TControlRule& r : rules) {
    QWidget* w = t.Controls->Find(r.Control, r.Part);
    if (!w) continue;
    // A label key makes the rule a pure text change. With a Part of 0 or more an LED caption or
    // row label inside the group gets the text; otherwise the found widget must itself be a label
    // or a button.
    if (const QString key = RuleLabelKey(r); !key.isEmpty()) {
      const QString text = InfoText(InfoLangTable(t.Model), key, t.Language);
      if (auto* leds = qobject_cast<LedGroup*>(t.Controls->Control(r.Control)); leds && r.Part >= 0)
        leds->SetCaption(r.Part, text);
      else if (auto* rows = qobject_cast<TEditGroup*>(t.Controls->Control(r.Control)); rows && r.Part >= 0)
        rows->SetLabelText(r.Part, text);
      else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
      else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
      continue;
    }
    // An Item past the end clears a combo's selection: with 3 items, Item 2 selects the last one
    // and Item 3 gives -1.
    if (r.Action == QLatin1String("item")) {
      if (auto* radio = qobject_cast<RadioGroup*>(w))
        radio->SetItemIndex(r.Item);
      else if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setCurrentIndex(r.Item < combo->count() ? r.Item : -1);
      continue;
    }
    // Must stand before the general part branch, which would show or hide only the widget found
    // for the part, not the whole row. Enabling a row still falls through to that branch.
    if (auto* rows = qobject_cast<TEditGroup*>(t.Controls->Control(r.Control));
        rows && r.Part >= 0 && (r.Action == QLatin1String("show") || r.Action == QLatin1String("hide"))) {
      rows->SetRowHidden(r.Part, r.Action == QLatin1String("hide"));
      continue;
    }
    if (r.Action == QLatin1String("dash")) {
      // Insert and remove keep the item count, so the other indexes stay valid. Both can move the
      // selection, so it is put back: with item 2 selected and Item 2 dashed, the insert moves it
      // to 3, item 3 is removed, and index 2 then shows "--".
      if (auto* combo = qobject_cast<QComboBox*>(w); combo && r.Item < combo->count()) {
        const int kept = combo->currentIndex();
        combo->insertItem(r.Item, QStringLiteral("--"));
        combo->removeItem(r.Item + 1);
        combo->setCurrentIndex(kept);
      }
    } else if (r.Part >= 0) {
      if (r.Action == QLatin1String("enable") || r.Action == QLatin1String("disable")) {
        w->setEnabled(r.Action == QLatin1String("enable"));
      } else {
        w->setVisible(r.Action == QLatin1String("show"));
        // One LED of a group goes with its caption.
        if (auto* leds = qobject_cast<LedGroup*>(t.Controls->Control(r.Control)))
          if (QWidget* caption = leds->CaptionLabel(r.Part)) caption->setVisible(r.Action == QLatin1String("show"));
      }
    } else if (r.Action == QLatin1String("enable") || r.Action == QLatin1String("disable")) {
      enable(r.Control, r.Action == QLatin1String("enable"));
    } else {
      show(r.Control, r.Action == QLatin1String("show"));
    }
  }
}
