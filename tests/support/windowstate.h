#pragma once
// The state of every control of a window as a user meets it, one line each, keyed by its path of names: what
// it shows (a choice with its items, a box ticked or not, a page's tabs), whether it is enabled and whether it
// is shown; the caption first. Two states of one window compare line by line.
//
// Two ways to look: the whole state, texts included, or with every text that holds a letter left out (a
// language's words), so that two states taken in two languages still compare in what a switch must keep: what
// is chosen among how many items, ticked, enabled, shown, and every value (a text without a letter: a number, a
// date, a code). Shown is either shown in the window as it stands, or shown on its own page, so that a control
// on a page behind another tab counts as shown when its page would show it.
//
// Header-only; it looks at widgets only, so any window can be compared.

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>

namespace windowstate {

enum class TTexts { Whole, ValuesOnly };
enum class TShown { InWindow, OnItsPage };

// A text as the look takes it: a text with a letter stands for a word of the language, which ValuesOnly leaves out.
inline QString Seen(const QString& text, TTexts texts) {
  if (texts == TTexts::Whole || std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); }))
    return text;
  return QStringLiteral("<text>");
}

// The innermost tab page holding w, else the window.
inline QWidget* PageHolding(QWidget* w, QWidget* window) {
  for (QWidget* p = w; p && p != window; p = p->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
        tabs && tabs->indexOf(p) >= 0)
      return p;
  return window;
}

inline QStringList WindowState(QWidget* window, TTexts texts = TTexts::Whole, TShown shown = TShown::InWindow) {
  const auto key = [window](QWidget* w) {
    QStringList names;
    for (QWidget* p = w; p && p != window; p = p->parentWidget()) {
      QString name = p->objectName();
      if (name.isEmpty()) {
        const QWidget* parent = p->parentWidget();
        const QList<QWidget*> siblings =
            parent ? parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly) : QList<QWidget*>{};
        name = QStringLiteral("%1#%2").arg(QString::fromLatin1(p->metaObject()->className())).arg(siblings.indexOf(p));
      }
      names.prepend(name);
    }
    return names.join(u'/');
  };
  QStringList out{QStringLiteral("caption: ") + Seen(window->windowTitle(), texts)};
  // What a combo box makes of its own to show its list (made when first needed) and a tab bar's scroll buttons
  // (which follow the width of the tab texts) are no controls of the window: the tab widget's line holds its tabs.
  const auto qtOwn = [window](const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
      if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QTabBar*>(p)) return true;
    return false;
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (qtOwn(w)) continue;
    QString shows;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      shows = Seen(edit->text(), texts) + (edit->isReadOnly() ? QStringLiteral(" (read-only)") : QString());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      QStringList items;
      for (int i = 0; i < combo->count(); ++i) items << Seen(combo->itemText(i), texts);
      shows = QStringLiteral("item %1 of [%2]").arg(combo->currentIndex()).arg(items.join(u'|'));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      shows = Seen(button->text(), texts) +
              (button->isCheckable() ? (button->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]")) : QString());
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      shows = Seen(label->text(), texts);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      QStringList pages;
      for (int i = 0; i < tabs->count(); ++i)
        pages << Seen(tabs->tabText(i), texts) + (tabs->isTabVisible(i) ? QString() : QStringLiteral(" (hidden)")) +
                     (tabs->isTabEnabled(i) ? QString() : QStringLiteral(" (disabled)"));
      shows = pages.join(u'|');
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
      shows = Seen(box->title(), texts);
    } else if (w->objectName().isEmpty()) {
      continue;
    }
    const bool visible = w->isVisibleTo(shown == TShown::OnItsPage ? PageHolding(w, window) : window);
    out << QStringLiteral("%1: %2%3%4").arg(key(w), shows, w->isEnabled() ? QString() : QStringLiteral(" (disabled)"),
                                           visible ? QString() : QStringLiteral(" (hidden)"));
  }
  return out;
}

// The lines of two states of one window that differ, for a test's message; empty when none.
inline QString StateDifferences(const QStringList& before, const QStringList& after) {
  QStringList out;
  if (before.size() != after.size()) out << QStringLiteral("%1 controls, then %2").arg(before.size()).arg(after.size());
  for (int i = 0; i < before.size() && i < after.size(); ++i)
    if (before.at(i) != after.at(i)) out << QStringLiteral("\"%1\" became \"%2\"").arg(before.at(i), after.at(i));
  return out.mid(0, 12).join(u'\n');
}

}  // namespace windowstate
