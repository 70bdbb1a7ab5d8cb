/*
 * Measures the widgets of a shown window and turns each broken layout rule into one line of text,
 * without changing any widget. CheckPage collects the visible controls once and runs its rules
 * over that list, with extra searches for group boxes, edits and combo boxes that may sit inside a
 * control. Rectangles are mostly compared in window coordinates, since the widgets have different
 * parents. The window must be shown and laid out first, because hidden widgets are skipped and
 * sizes are taken as they stand.
 */
#include "tests/support/layoutcheck.h"

#include <QAbstractItemView>

namespace layoutcheck {

// An unnamed label reading Speed becomes QLabel "Speed". The text is cut at 30 characters to keep
// a fault on one short line.
QString NameOf(const QWidget* w) {
  QString name = w->objectName();
  if (name.isEmpty()) name = QString::fromLatin1(w->metaObject()->className());
  if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty())
    name += QStringLiteral(" \"%1\"").arg(label->text().left(30));
  if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty())
    name += QStringLiteral(" \"%1\"").arg(button->text().left(30));
  return name;
}

bool IsContainer(const QWidget* w) {
  if (qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabWidget*>(w) ||
      qobject_cast<const QStackedWidget*>(w) || qobject_cast<const QScrollArea*>(w) ||
      qobject_cast<const QSplitter*>(w))
    return true;
  // The exact class is compared because a cast would also accept subclasses: a QLabel is a QFrame,
  // yet it must be checked as a control. A subclass without its own meta-object counts as its base
  // here.
  const QMetaObject* m = w->metaObject();
  return m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject;
}

// Recursion stops at the first widget that is no container, so the inner parts of a control are
// not listed. Results are appended to out, which is not cleared.
void Controls(QWidget* root, QList<QWidget*>* out) {
  for (QWidget* child : root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // A hidden child is dropped with everything below it, which leaves out the tab pages that are
    // not current. Child windows have a layout of their own.
    if (!child->isVisible() || child->isWindow()) continue;
    // A scroll area's own scroll bars are no controls of the page.
    if (qobject_cast<QScrollBar*>(child)) continue;
    if (IsContainer(child))
      Controls(child, out);
    else
      out->append(child);
  }
}

QWidget* Frame(QWidget* w, QWidget* page) {
  // A scroll area holds its viewport, and the viewport holds the content widget, so the area is
  // two parents above p. Comparing with area->widget() makes sure that p is that content. The walk
  // goes outwards, so the nearest area wins.
  for (QWidget* p = w->parentWidget(); p && p != page; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
        area && area->widget() == p)
      return p;
  return page;
}

// The widget named by in must be w itself or an ancestor of it, as mapTo requires. QRect edges are
// inclusive: at x 10 with width 100, right() is 109.
QRect RectIn(const QWidget* w, const QWidget* in) { return QRect(w->mapTo(in, QPoint(0, 0)), w->size()); }

QRect ShownRect(QWidget* w, QWidget* page) {
  const QRect r = RectIn(w, page->window());
  QWidget* frame = Frame(w, page);
  if (frame == page || !frame->parentWidget()) return r;
  // The content's parent is the viewport. A control scrolled fully out of it gives an empty
  // rectangle, which the overlap rule skips.
  return r.intersected(RectIn(frame->parentWidget(), page->window()));
}

int TextWidth(const QWidget* w, const QString& text) {
  const QFontMetrics fm(w->font());
  int width = 0;
  // Lines are measured one by one because a line break starts a new line and adds nothing to the
  // width.
  for (const QString& line : text.split(QLatin1Char('\n'))) width = qMax(width, fm.horizontalAdvance(line));
  return width;
}

// A widget without the property gives an invalid variant, which reads as false.
bool Elides(const QWidget* w) { return w->property("elides").toBool(); }

QSet<QString> ObjectNames(const QWidget* window) {
  QSet<QString> names;
  // Plain objects such as layouts and actions count too, not just widgets. The search leaves out
  // the window itself, so its name is added afterwards.
  for (const QObject* o : window->findChildren<QObject*>())
    if (!o->objectName().isEmpty()) names.insert(o->objectName());
  if (!window->objectName().isEmpty()) names.insert(window->objectName());
  return names;
}

// Builds the style option by hand, since the edit's own method for it is protected, and asks the
// style for the contents rectangle. With contents 100 wide and text margins of 3 on both sides,
// the room is 100 - 6 - 4 = 90.
int EditRoom(const QLineEdit* edit) {
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.rect = edit->rect();
  // An edit without a frame must pass 0, or the style would take off a border that is not drawn.
  option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
  const QMargins margins = edit->textMargins();
  // QLineEdit keeps two pixels free on each side of its text.
  return contents.width() - margins.left() - margins.right() - 2 * 2;
}

int ComboRoom(const QComboBox* combo) {
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  option.frame = combo->hasFrame();
  // The style's edit field already leaves out the arrow and the frame, so nothing more is
  // subtracted.
  return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
}

bool TableItem(const QWidget* w) {
  // Classes are matched by name, up to the window's edge, so the check needs no headers of the
  // group classes.
  for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
    if (p->inherits("RadioGroup") || p->inherits("TCheckGroup")) return true;
  return false;
}

bool LedHasText(const Led* led) {
  if (const auto* group = qobject_cast<const LedGroup*>(led->parentWidget())) {
    for (int i = 0; i < group->Count(); ++i)
      if (group->LedAt(i) == led) return !group->Caption(i).trimmed().isEmpty();
  }
  const QWidget* top = led->window();
  // A buddy link runs from label to lamp only, so the labels of the whole window have to be
  // searched.
  for (const QLabel* label : top->findChildren<QLabel*>())
    if (label->buddy() == led && !label->text().trimmed().isEmpty()) return true;
  return false;
}

bool CaptionsNothing(const QLabel* label, QWidget* page) {
  // An explicit buddy settles the question, and the name rules below are for labels without one.
  if (label->buddy()) return !label->buddy()->isVisible();
  const QString name = label->objectName();
  if (page->findChild<LedDigit*>(name + QStringLiteral("Digit0"))) return true;
  // SpeedLabel is taken as the caption of Speed. A label named just Label leaves no control name
  // to search for, and labels with other names are not judged.
  if (!name.endsWith(QStringLiteral("Label")) || name.size() == 5) return false;
  // The search covers the whole window, so a control that exists on a page not shown is found but
  // counts as not visible.
  const QWidget* control = page->window()->findChild<QWidget*>(name.chopped(5));
  return !control || !control->isVisible();
}

// Takes the rightmost edge of everything that shares w's row and subtracts it from the right edge
// of the frame. With edges at 449 and 599, 150 pixels are free. The result can be zero or negative
// when the row is full.
int RowRoom(QWidget* w, const QList<QWidget*>& controls, QWidget* page) {
  const QRect f = RectIn(w, page->window());
  QWidget* outer = w;
  // When w sits inside a listed control, such as an edit group, that control stands for it on the
  // page.
  for (QWidget* c : controls)
    if (c->isAncestorOf(w)) outer = c;
  QWidget* framed = outer;
  // The last match is the outermost group. Its frame is used because the frame inside the group is
  // only as wide as its rows and would show no room.
  for (QWidget* p = w->parentWidget(); p && p != page; p = p->parentWidget())
    if (p->inherits("TEditGroup") || p->inherits("TCheckGroup")) framed = p;
  // Siblings inside a group are missing from controls, so they are added for the row's own edits
  // and labels to count.
  QList<QWidget*> others = controls;
  for (QWidget* sibling : w->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (sibling->isVisible()) others << sibling;
  int used = f.right();
  for (QWidget* c : std::as_const(others)) {
    // Controls that contain w are left out here because they span its row by nature; the right
    // edge of outer is added after the loop.
    if (c == outer || c->isAncestorOf(w)) continue;
    const QRect r = RectIn(c, page->window());
    // Sharing a single pixel line is enough: for a field from y 100 to 119, a control starting at
    // 119 counts and one at 120 does not.
    if (r.top() <= f.bottom() && r.bottom() >= f.top()) used = qMax(used, r.right());
  }
  used = qMax(used, RectIn(outer, page->window()).right());
  return RectIn(Frame(framed, page), page->window()).right() - used;
}

QStringList CheckPage(QWidget* page, const QWidget* window, const QString& where) {
  QStringList faults;
  const auto fault = [&](const char* rule, const QString& what) {
    // All three texts go in with one call, so a percent sign and digit inside a widget's text are
    // not taken for a placeholder.
    faults << QStringLiteral("%1: %2: %3").arg(QLatin1String(rule), where, what);
  };
  QList<QWidget*> controls;
  Controls(page, &controls);
  const QSet<QString> names = ObjectNames(window);

  // inside
  for (QWidget* c : controls) {
    QWidget* frame = Frame(c, page);
    const QRect r = RectIn(c, frame);
    // The frame of a scrolled control is the full content widget, so being scrolled out of sight
    // is no fault here.
    if (!frame->rect().contains(r))
      fault("inside", QStringLiteral("%1 at %2,%3 %4x%5 outside %6 (%7x%8)")
                          .arg(NameOf(c)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                          .arg(NameOf(frame)).arg(frame->width()).arg(frame->height()));
  }
  for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
    if (!area->isVisible() || !area->widget()) continue;
    const bool noBars = area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                        area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
    // If either bar may appear, the area is left out of this test.
    if (!noBars) continue;
    // What such an area shows must fit it: nothing can be scrolled to.
    QRect used;
    for (QWidget* child : area->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child->isVisible()) used |= child->geometry();
    // right() + 1 is the width needed, and one pixel too many is tolerated: in a viewport 200
    // wide, a right edge of 200 passes and 201 is a fault.
    if (used.right() >= area->viewport()->width() + 1 || used.bottom() >= area->viewport()->height() + 1)
      fault("inside", QStringLiteral("%1 shows %2x%3 of %4x%5").arg(NameOf(area))
                          .arg(area->viewport()->width()).arg(area->viewport()->height())
                          .arg(used.right() + 1).arg(used.bottom() + 1));
  }

  // overlap
  for (int i = 0; i < controls.size(); ++i)
    for (int j = i + 1; j < controls.size(); ++j) {
      QWidget* a = controls[i];
      QWidget* b = controls[j];
      if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
      // Each rectangle loses a pixel on every side, so touching borders do not count. Two controls
      // sharing two pixel columns pass, while three shared columns are a fault if they share rows
      // as well.
      const QRect ra = ShownRect(a, page).adjusted(1, 1, -1, -1);
      const QRect rb = ShownRect(b, page).adjusted(1, 1, -1, -1);
      if (!ra.isEmpty() && !rb.isEmpty() && ra.intersects(rb)) fault("overlap", NameOf(a) + QStringLiteral(" and ") + NameOf(b));
    }

  // fits
  for (QWidget* c : controls) {
    if (Elides(c)) continue;
    if (auto* label = qobject_cast<QLabel*>(c)) {
      // Wrapped text can use more lines, and a picture has no text width to compare.
      if (label->text().isEmpty() || label->wordWrap() || label->pixmap().isNull() == false) continue;
      // Markup would be counted as if it were shown, so the measured width would say nothing about
      // rich text.
      if (label->textFormat() == Qt::RichText ||
          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        continue;
      // The margin applies on both sides and the indent once. An unset indent is -1 and is taken
      // as 0: contents 120 wide with margin 2 leave 116.
      const int room = label->contentsRect().width() - 2 * qMax(0, label->margin()) - qMax(0, label->indent());
      if (TextWidth(label, label->text()) > room)
        fault("fits", QStringLiteral("%1 needs %2, has %3").arg(NameOf(label)).arg(TextWidth(label, label->text()))
                          .arg(room));
    } else if (auto* button = qobject_cast<QAbstractButton*>(c)) {
      if (button->text().isEmpty() || qobject_cast<QTabBar*>(button->parentWidget())) continue;
      // The size hint covers the style's padding, the icon or the check mark as well as the text,
      // so plain text width would ask too little. Buttons inside a tab bar belong to the bar and
      // are skipped above.
      if (button->sizeHint().width() > button->width())
        fault("fits", QStringLiteral("%1 needs %2, has %3").arg(NameOf(button)).arg(button->sizeHint().width())
                          .arg(button->width()));
    }
  }
  for (QGroupBox* box : page->findChildren<QGroupBox*>()) {
    if (!box->isVisible() || box->title().isEmpty() || Elides(box)) continue;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The style gives the place where the title starts, and the text gives its width: a title
    // starting at 9 and 100 wide needs a box of at least 109.
    if (label.left() + TextWidth(box, box->title()) > box->width())
      fault("fits", QStringLiteral("group %1 \"%2\" needs %3, has %4").arg(box->objectName(), box->title())
                        .arg(label.left() + TextWidth(box, box->title())).arg(box->width()));
  }

  // title
  const auto titled = [&](const QString& kind, const QString& title, const QString& of) {
    if (names.contains(title.trimmed()))
      fault("title", QStringLiteral("%1 %2 titled with the object name \"%3\"").arg(kind, of, title));
  };
  QList<QTabWidget*> tabs = page->findChildren<QTabWidget*>();
  // findChildren does not return the page itself, which may be the tab widget.
  if (auto* own = qobject_cast<QTabWidget*>(page)) tabs.prepend(own);
  for (QTabWidget* t : tabs) {
    if (!t->isVisible()) continue;
    for (int i = 0; i < t->count(); ++i) {
      // Titles of tabs that are not current are read too, since the bar shows them; only tabs
      // switched off are passed over.
      if (!t->isTabVisible(i)) continue;
      const QString of = t->widget(i) ? t->widget(i)->objectName() : QString::number(i);
      if (t->tabText(i).trimmed().isEmpty()) fault("title", QStringLiteral("tab %1 untitled").arg(of));
      titled(QStringLiteral("tab"), t->tabText(i), of);
    }
  }
  for (QGroupBox* box : page->findChildren<QGroupBox*>())
    if (box->isVisible()) titled(QStringLiteral("group"), box->title(), box->objectName());

  // caption
  for (QWidget* c : controls) {
    auto* label = qobject_cast<QLabel*>(c);
    QWidget* field = label ? label->buddy() : nullptr;
    // A hidden field is left to the orphan rule and an empty caption to the blank rule, so neither
    // is reported twice.
    if (!field || !field->isVisible() || label->text().trimmed().isEmpty()) continue;
    const QRect l = RectIn(label, page->window());
    const QRect f = RectIn(field, page->window());
    // The label's middle must lie within the field's height, which allows for labels and fields of
    // different heights.
    const bool sameRow = l.center().y() >= f.top() && l.center().y() <= f.bottom() && l.right() <= f.left() + 1;
    // The gap may be no more than the label's own height, and the two must overlap sideways. For a
    // label 20 high ending at y 99, a field starting at 119 passes and one at 120 does not.
    const bool above = l.bottom() <= f.top() + 1 && f.top() - l.bottom() <= l.height() && l.left() < f.right() &&
                       f.left() < l.right();
    if (!sameRow && !above)
      fault("caption", QStringLiteral("%1 at %2,%3 is not beside or above %4 at %5,%6")
                           .arg(NameOf(label)).arg(l.x()).arg(l.y()).arg(NameOf(field)).arg(f.x()).arg(f.y()));
  }
  // value
  for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
    // Other echo modes do not draw the text itself, so its width would mean nothing.
    if (!edit->isVisible() || edit->text().isEmpty() || Elides(edit) || edit->echoMode() != QLineEdit::Normal) continue;
    // A free text that cannot fit may show that it continues: its whole text as the field's tool tip.
    if (edit->isReadOnly() && edit->toolTip() == edit->text()) continue;
    // A combo box's own edit is measured as the combo box.
    if (qobject_cast<QComboBox*>(edit->parentWidget())) continue;
    const int need = QFontMetrics(edit->font()).horizontalAdvance(edit->text());
    if (need > EditRoom(edit))
      fault("value", QStringLiteral("%1 \"%2\" needs %3, has %4").arg(NameOf(edit), edit->text()).arg(need)
                         .arg(EditRoom(edit)));
  }
  for (QComboBox* combo : page->findChildren<QComboBox*>()) {
    if (!combo->isVisible() || combo->currentText().isEmpty() || Elides(combo)) continue;
    // Only the current entry is measured; longer entries in the list are not looked at.
    const int need = QFontMetrics(combo->font()).horizontalAdvance(combo->currentText());
    if (need > ComboRoom(combo))
      fault("value", QStringLiteral("%1 \"%2\" needs %3, has %4").arg(NameOf(combo), combo->currentText())
                         .arg(need).arg(ComboRoom(combo)));
  }

  // blank
  for (QWidget* c : controls) {
    if (auto* button = qobject_cast<QAbstractButton*>(c)) {
      if (qobject_cast<QTabBar*>(button->parentWidget()) || TableItem(button)) continue;
      if (button->text().trimmed().isEmpty() && button->icon().isNull())
        fault("blank", QStringLiteral("button %1 without text").arg(NameOf(button)));
    } else if (auto* label = qobject_cast<QLabel*>(c)) {
      // A caption says what its field is; a label that shows a value may be empty until it is read, and an
      // edit group's row may leave its label to the group beside it.
      if (label->buddy() && label->buddy()->isVisible() && label->text().trimmed().isEmpty() &&
          !label->inherits("TEditGroupLabel"))
        fault("blank", QStringLiteral("caption %1 of %2 without text").arg(NameOf(label), NameOf(label->buddy())));
    } else if (auto* led = qobject_cast<Led*>(c)) {
      if (!LedHasText(led)) fault("blank", QStringLiteral("lamp %1 without text beside it").arg(NameOf(led)));
    }
  }

  // orphan
  for (QWidget* c : controls) {
    auto* label = qobject_cast<QLabel*>(c);
    // Pictures are not captions, and an empty label has nothing to caption with.
    if (!label || label->text().trimmed().isEmpty() || !label->pixmap().isNull()) continue;
    if (CaptionsNothing(label, page)) fault("orphan", NameOf(label) + QStringLiteral(" captions nothing"));
  }

  // whole
  for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
    if (!edit->isVisible() || !edit->isReadOnly() || edit->text().isEmpty() || Elides(edit)) continue;
    // Takes up the read-only fields that the value rule lets pass because of their tool tip.
    if (edit->toolTip() != edit->text() || qobject_cast<QComboBox*>(edit->parentWidget())) continue;
    const int need = QFontMetrics(edit->font()).horizontalAdvance(edit->text());
    const int room = EditRoom(edit);
    // A cut text is a fault only when the missing part would fit. With 80 of 120 pixels shown, 40
    // are missing: 50 free on the row is a fault, 30 is not. The row is searched only for texts
    // that are cut.
    if (need > room && need - room <= RowRoom(edit, controls, page))
      fault("whole", QStringLiteral("%1 \"%2\" shows %3 of %4 with room beside it").arg(NameOf(edit), edit->text())
                         .arg(room).arg(need));
  }

  // digits
  QHash<QWidget*, QList<LedDigit*>> displays;
  // Digits with the same parent form one display. An entry is created only together with its first
  // digit, so first() below has something to return.
  for (QWidget* c : controls)
    if (auto* digit = qobject_cast<LedDigit*>(c)) displays[digit->parentWidget()] << digit;
  for (const QList<LedDigit*>& digits : std::as_const(displays)) {
    int top = RectIn(digits.first(), page->window()).top(), bottom = RectIn(digits.first(), page->window()).bottom();
    for (LedDigit* d : digits) {
      // The lowest top and the highest bottom bound the lines that all digits share. Digits at 10
      // to 39 and 12 to 41 share 12 to 39; another at 50 to 79 gives top 50 and bottom 39, which
      // is a fault.
      top = qMax(top, RectIn(d, page->window()).top());
      bottom = qMin(bottom, RectIn(d, page->window()).bottom());
    }
    if (bottom < top) {
      QStringList names;
      for (LedDigit* d : digits) names << NameOf(d);
      fault("digits", names.join(QStringLiteral(", ")) + QStringLiteral(" stand in more than one row"));
    }
  }
  return faults;
}

QStringList CheckHidden(QWidget* page, const QStringList& hidden, const QString& where) {
  QStringList faults;
  // Several widgets may carry the same name and each visible one is reported. A name that matches
  // no widget adds no fault.
  for (const QString& name : hidden)
    for (QWidget* w : page->findChildren<QWidget*>(name))
      if (w->isVisible()) faults << QStringLiteral("hidden: %1: %2 is shown").arg(where, NameOf(w));
  return faults;
}

QStringList CheckTabBars(QWidget* window, const QString& where) {
  QStringList faults;
  QList<QWidget*> controls;
  Controls(window, &controls);
  for (QTabBar* bar : window->findChildren<QTabBar*>()) {
    if (!bar->isVisible()) continue;
    // The same one-pixel shrink as in the overlap rule lets a control touch the edge of the tabs.
    const QRect r = RectIn(bar, window).adjusted(1, 1, -1, -1);
    for (QWidget* c : controls) {
      // The bar is itself in the list of controls, and widgets inside it or around it necessarily
      // share its area.
      if (c == bar || bar->isAncestorOf(c) || c->isAncestorOf(bar)) continue;
      if (RectIn(c, window).adjusted(1, 1, -1, -1).intersects(r))
        faults << QStringLiteral("tabbar: %1: %2 lies over the tabs of %3")
                      .arg(where, NameOf(c), NameOf(bar->parentWidget() ? bar->parentWidget() : bar));
    }
  }
  return faults;
}

}  // namespace layoutcheck
