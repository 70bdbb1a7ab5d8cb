#include "core/widgets/checkgroup.h"

#include <QEvent>
#include <QFontMetrics>
#include <QScrollBar>

namespace {
// Boxes that a 32-bit mask reaches.
constexpr int kMaskBits = 32;
}  // namespace

TChkGroupButton::TChkGroupButton(QWidget* parent) : QCheckBox(parent) {}

TCheckGroup::TCheckGroup(QWidget* parent) : QScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
  m_content = new QWidget;
  setWidget(m_content);
}

TCheckGroup::~TCheckGroup() = default;

void TCheckGroup::SetItems(const QStringList& items) {
  m_items = items;
  Rebuild();
}

void TCheckGroup::SetColumns(int columns) {
  m_columns = columns;
  ScrollToOrigin();
  Arrange();
}

void TCheckGroup::SetDistance(int distance) {
  m_distance = distance;
  ScrollToOrigin();
  Arrange();
}

void TCheckGroup::SetHorDistance(int distance) {
  m_horDistance = distance;
  ScrollToOrigin();
  Arrange();
}

void TCheckGroup::ScrollToOrigin() {
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
}

void TCheckGroup::SetBoxCount(int count) {
  while (m_boxes.size() > count) delete m_boxes.takeLast();
  while (m_boxes.size() < count) {
    auto* box = new TChkGroupButton(m_content);
    box->hide();
    box->setEnabled(m_ownEnabled);
    connect(box, &QCheckBox::toggled, this, [this, box] { BoxClicked(box); });
    m_boxes.append(box);
  }
}

void TCheckGroup::Rebuild() {
  m_suppress = true;
  SetBoxCount(int(m_items.size()));
  for (int i = 0; i < m_boxes.size(); ++i) m_boxes[i]->setText(m_items[i]);
  m_lastIndex = qMin(m_lastIndex, int(m_boxes.size()) - 1);
  if (m_lastIndex >= 0) m_boxes[m_lastIndex]->setChecked(true);
  m_suppress = false;
  Arrange();
}

void TCheckGroup::Arrange() {
  if (m_boxes.isEmpty()) return;
  const QFontMetrics fm(font());
  int w = 0;
  int h = 0;
  for (const TChkGroupButton* box : std::as_const(m_boxes)) {
    const QSize size = fm.size(Qt::TextSingleLine, box->text());
    if (size.width() > w || h == 0) {
      w = qMax(w, size.width());
      h = size.height();
    }
  }
  const int a = qMax(w, m_horDistance) + 50;
  const int columns = qMax(1, m_columns);
  int rows = 0;
  int right = 0;
  int bottom = 0;
  for (int i = 0; i < m_boxes.size(); ++i) {
    TChkGroupButton* box = m_boxes[i];
    const int c = i % columns;
    const int r = i / columns;
    const int captionHeight = fm.size(Qt::TextSingleLine, box->text()).height();
    box->setGeometry(a * c + 8, (captionHeight + m_distance) * r + 5, a, captionHeight);
    box->setVisible(true);
    rows = r + 1;
    right = qMax(right, box->geometry().right() + 1);
    bottom = qMax(bottom, box->geometry().bottom() + 1);
  }
  const int height = h * rows + (rows - 1) * m_distance + 5;
  m_content->resize(right, qMax(bottom, height));
  m_arrangedSize = QSize(right, height);
  resize(width(), height);
  updateGeometry();
}

QSize TCheckGroup::sizeHint() const {
  return m_arrangedSize.isValid() ? m_arrangedSize : QScrollArea::sizeHint();
}

void TCheckGroup::BoxClicked(TChkGroupButton* box) {
  if (m_suppress) return;
  const int index = int(m_boxes.indexOf(box));
  if (index < 0) return;
  m_lastIndex = index;
  emit OnCheckBoxClick(this, index, box->isChecked());
}

void TCheckGroup::changeEvent(QEvent* event) {
  QScrollArea::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    // The boxes follow the group's own enabling (a parent window's is passed
    // on by Qt itself).
    const bool own = !testAttribute(Qt::WA_ForceDisabled);
    if (own != m_ownEnabled) {
      m_ownEnabled = own;
      SetAllEnabled(own);
    }
  } else if (event->type() == QEvent::FontChange) {
    Arrange();
  }
}

bool TCheckGroup::IsChecked(int i) const { return InRange(i) && m_boxes[i]->isChecked(); }

void TCheckGroup::Check(int i) {
  if (InRange(i)) m_boxes[i]->setChecked(true);
}

void TCheckGroup::Uncheck(int i) {
  if (InRange(i)) m_boxes[i]->setChecked(false);
}

void TCheckGroup::ClearAll() {
  for (int i = 0; i < m_boxes.size(); ++i) Uncheck(i);
}

void TCheckGroup::CheckAll() {
  for (int i = 0; i < m_boxes.size(); ++i) Check(i);
}

TChkGroupButton* TCheckGroup::GetBox(int i) const { return InRange(i) ? m_boxes[i] : nullptr; }

bool TCheckGroup::IsBoxEnabled(int i) const { return InRange(i) && m_boxes[i]->isEnabledTo(this); }

void TCheckGroup::SetBoxEnabled(int i, bool enabled) {
  if (InRange(i)) m_boxes[i]->setEnabled(enabled);
}

void TCheckGroup::SetAllEnabled(bool enabled) {
  for (TChkGroupButton* box : std::as_const(m_boxes)) box->setEnabled(enabled);
}

void TCheckGroup::SetBoxVisible(int i, bool visible) {
  if (InRange(i)) m_boxes[i]->setVisible(visible);
}

// The box's own visibility, so that a group on a page not shown yet answers too.
bool TCheckGroup::IsBoxVisible(int i) const { return InRange(i) && !m_boxes[i]->isHidden(); }

void TCheckGroup::SetBoxCaption(int i, const QString& text) {
  if (InRange(i)) m_boxes[i]->setText(text);
}

void TCheckGroup::SetMask(qint64 mask) {
  if (mask < 0) {
    ClearAll();
    return;
  }
  for (int i = 0; i < m_boxes.size() && i < kMaskBits; ++i) {
    if ((mask >> i) & 1) {
      Check(i);
    } else {
      Uncheck(i);
    }
  }
}

quint32 TCheckGroup::GetMask() const {
  quint32 mask = 0;
  for (int i = 0; i < m_boxes.size() && i < kMaskBits; ++i) {
    if (m_boxes[i]->isChecked()) mask |= quint32(1) << i;
  }
  return mask;
}
