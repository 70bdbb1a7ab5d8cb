#pragma once
// What the page builders of the device windows share, so that every window
// reads as a form: a page inside a scroll area (nothing out of reach on a
// small screen), group boxes flowing into as many columns as the page's width
// takes (each box whole, in the order given), rows of buttons that wrap, and
// value boxes as wide as the digits they show.

#include <QLayout>
#include <QList>
#include <QSet>
#include <QStringList>

class QScrollArea;
class QWidget;
class TEditGroup;

// What both flows share: the items they own and a height that follows the
// width, so a scroll area around them scrolls only where they run long. A
// flow places its shown items by place(), which also answers the height.
class TFlowLayout : public QLayout {
 public:
  explicit TFlowLayout(QWidget* parent = nullptr);
  ~TFlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(m_items.size()); }
  QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
  QLayoutItem* takeAt(int index) override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  Qt::Orientations expandingDirections() const override { return {}; }

 protected:
  // Places the items in rect (only when apply); the height they take.
  virtual int place(const QRect& rect, bool apply) const = 0;
  int gap() const { return spacing() < 0 ? 6 : spacing(); }

  QList<QLayoutItem*> m_items;
};

// Lays its items out in columns, top to bottom and then left to right: as
// many columns as the width takes for the widest item, the columns about
// equally high, an item never split. A break makes the next item start a
// column of its own.
class TColumnFlow : public TFlowLayout {
 public:
  using TFlowLayout::TFlowLayout;

  // The next item added starts a new column.
  void AddBreak() { m_breaks.insert(int(m_items.size())); }

  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;

 private:
  int place(const QRect& rect, bool apply) const override;

  QSet<int> m_breaks;
};

// Lays its items out left to right, wrapping to a new row where the width
// ends (buttons of a page or a group).
class TRowFlow : public TFlowLayout {
 public:
  using TFlowLayout::TFlowLayout;

  QSize sizeHint() const override;

 private:
  int place(const QRect& rect, bool apply) const override;
};

// Fills page with a scroll area (resizing its content, no frame) and answers
// the content widget the page's controls go into; the page itself stays what
// its tab shows. The area is named after the page with "Scroll" added.
QWidget* ScrollingContent(QWidget* page);

// The width a line edit of w's font needs to show digits digits (and a sign) whole.
int DigitsWidth(const QWidget* w, int digits);
// The width of a line edit like w that shows a text of textWidth pixels whole.
int EditWidthFor(const QWidget* w, int textWidth);
// The digits a line edit like w is fitted to so that it shows a text of textWidth pixels whole.
int DigitsHolding(const QWidget* w, int textWidth);
// Widens the edits of group, never narrowing them, until the widest of texts (in the group's font)
// shows whole in them.
void WidenToFit(TEditGroup& group, const QStringList& texts);
