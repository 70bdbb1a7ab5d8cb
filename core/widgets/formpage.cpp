#include "core/widgets/formpage.h"

#include <QEvent>
#include <QFontMetrics>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "core/widgets/editgroup.h"

namespace {

// The height an item takes at width w.
int ItemHeight(const QLayoutItem* item, int w) {
  return item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
}

}  // namespace

// ---- TFlowLayout ---------------------------------------------------------------------------------

TFlowLayout::TFlowLayout(QWidget* parent) : QLayout(parent) {}

TFlowLayout::~TFlowLayout() { qDeleteAll(m_items); }

void TFlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* TFlowLayout::takeAt(int index) {
  return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize TFlowLayout::minimumSize() const {
  // As wide as the widest item: never less than one item a row or column.
  int w = 0;
  for (const QLayoutItem* item : m_items)
    if (!item->isEmpty()) w = qMax(w, qMax(item->minimumSize().width(), item->sizeHint().width()));
  const QMargins m = contentsMargins();
  return {w + m.left() + m.right(), 0};
}

int TFlowLayout::heightForWidth(int width) const { return place(QRect(0, 0, width, 0), false); }

void TFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  place(rect, true);
}

// ---- TColumnFlow ----------------------------------------------------------------------------------

QLayoutItem* TColumnFlow::takeAt(int index) {
  if (index < 0 || index >= m_items.size()) return nullptr;
  QSet<int> breaks;
  for (int b : std::as_const(m_breaks)) breaks.insert(b > index ? b - 1 : b);
  m_breaks = breaks;
  return m_items.takeAt(index);
}

QSize TColumnFlow::sizeHint() const {
  // One column: as wide as the widest item, as high as all of them.
  int w = 0;
  for (const QLayoutItem* item : m_items)
    if (!item->isEmpty()) w = qMax(w, item->sizeHint().width());
  const QMargins m = contentsMargins();
  return {w + m.left() + m.right(), heightForWidth(w + m.left() + m.right())};
}

int TColumnFlow::place(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.marginsRemoved(m);
  const int gap = this->gap();
  QList<int> shown;
  int widest = 0;
  for (int i = 0; i < m_items.size(); ++i)
    if (!m_items[i]->isEmpty()) {
      shown << i;
      widest = qMax(widest, m_items[i]->sizeHint().width());
    }
  if (shown.isEmpty()) return m.top() + m.bottom();
  int breaks = 1;
  for (int i : shown)
    if (m_breaks.contains(i) && i != shown.first()) ++breaks;
  // As many columns as the width takes, never fewer than the breaks ask for.
  const int fit = qMax(1, (area.width() + gap) / (widest + gap));
  const int columns = qMax(fit, breaks);
  const int columnWidth = qMax(widest, (area.width() - (columns - 1) * gap) / columns);
  int total = 0;
  for (int i : shown) total += ItemHeight(m_items[i], columnWidth) + gap;
  const int target = (total + columns - 1) / columns;
  int column = 0, y = 0, tallest = 0;
  int left = int(shown.size());
  for (int i : shown) {
    const int h = ItemHeight(m_items[i], columnWidth);
    const bool forced = m_breaks.contains(i) && y > 0;
    // A new column when this one is full enough and columns remain for the rest.
    const bool full = y > 0 && y + h / 2 > target && column + 1 < columns && left > 0;
    if (forced || full) {
      ++column;
      y = 0;
    }
    if (apply)
      m_items[i]->setGeometry(QRect(area.x() + column * (columnWidth + gap), area.y() + y, columnWidth, h));
    y += h + gap;
    tallest = qMax(tallest, y - gap);
    --left;
  }
  return tallest + m.top() + m.bottom();
}

// ---- TRowFlow -------------------------------------------------------------------------------------

QSize TRowFlow::sizeHint() const {
  // All in one row, but no wider than three of the widest: a long row wraps.
  int w = 0, widest = 0;
  const int gap = this->gap();
  for (const QLayoutItem* item : m_items)
    if (!item->isEmpty()) {
      w += item->sizeHint().width() + (w ? gap : 0);
      widest = qMax(widest, item->sizeHint().width());
    }
  const QMargins m = contentsMargins();
  w = qMin(w, 3 * widest + 2 * gap) + m.left() + m.right();
  return {w, heightForWidth(w)};
}

int TRowFlow::place(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.marginsRemoved(m);
  const int gap = this->gap();
  int x = area.x(), y = area.y(), rowHeight = 0;
  for (QLayoutItem* item : m_items) {
    if (item->isEmpty()) continue;
    const QSize s = item->sizeHint();
    if (x > area.x() && x + s.width() > area.right() + 1) {
      x = area.x();
      y += rowHeight + gap;
      rowHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), s));
    x += s.width() + gap;
    rowHeight = qMax(rowHeight, s.height());
  }
  return y + rowHeight - area.y() + m.top() + m.bottom();
}

// ---- pages ----------------------------------------------------------------------------------------

namespace {

// Asks for the whole size of its content, where a plain scroll area asks for a few dozen lines at most: a
// window opens at the size its pages need, and scrolls only where the room given is smaller.
class TPageScrollArea : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  QSize sizeHint() const override {
    const int frame = 2 * frameWidth();
    return widget() ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
  }

 protected:
  // Qt lays a widget out anew only while it is shown. When a device's answer hides a row of a page whose tab
  // is not shown, the area still resizes the content to its new height at once, and the content's controls kept
  // the places they had at the old one (buttons below the page's end): so the content is placed again at the
  // size it has whenever it asks for a new layout.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool filtered = QScrollArea::eventFilter(watched, event);
    if (widget() && watched == widget() && event->type() == QEvent::LayoutRequest)
      if (QLayout* layout = widget()->layout()) {
        layout->activate();
        layout->setGeometry(widget()->contentsRect());
      }
    return filtered;
  }
};

}  // namespace

QWidget* ScrollingContent(QWidget* page) {
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* area = new TPageScrollArea(page);
  area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  auto* content = new QWidget;
  content->setObjectName(page->objectName() + QStringLiteral("Content"));
  area->setWidget(content);
  outer->addWidget(area);
  return content;
}

int DigitsWidth(const QWidget* w, int digits) {
  const QFontMetrics fm(w->font());
  return EditWidthFor(w, fm.horizontalAdvance(QString(qMax(1, digits) + 1, QLatin1Char('0'))));
}

int DigitsHolding(const QWidget* w, int textWidth) {
  // A few pixels beyond the text: the edit keeps its text clear of the frame.
  const int need = EditWidthFor(w, textWidth + 4);
  int digits = 1;
  while (DigitsWidth(w, digits) < need) ++digits;
  return digits;
}

void WidenToFit(TEditGroup& group, const QStringList& texts) {
  const QFontMetrics fm(group.font());
  int widest = 0;
  for (const QString& text : texts) widest = std::max(widest, fm.horizontalAdvance(text));
  group.SetFitDigits(std::max(group.FitDigits(), DigitsHolding(&group, widest)));
}

int EditWidthFor(const QWidget* w, int textWidth) {
  const QFontMetrics fm(w->font());
  QStyleOptionFrame option;
  option.initFrom(w);
  // What a line edit adds around its text: the frame and the text margins.
  return w->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(textWidth + 4, fm.height()), w).width();
}
