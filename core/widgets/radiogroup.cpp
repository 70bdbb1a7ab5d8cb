#include "core/widgets/radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent) {
  m_group = new QButtonGroup(this);
  m_group->setExclusive(true);
  m_layout = new QVBoxLayout(this);
  connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::userClicked);
}

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : RadioGroup(parent) {
  SetCaption(caption);
  SetItems(items);
}

void RadioGroup::SetItems(const QStringList& items) {
  const int count = int(items.size());
  while (m_buttons.size() > count) {
    QRadioButton* b = m_buttons.takeLast();
    m_group->removeButton(b);
    delete b;
  }
  for (int i = 0; i < count; ++i) {
    if (i < m_buttons.size()) {
      m_buttons[i]->setText(items[i]);
      continue;
    }
    auto* b = new QRadioButton(items[i], this);
    b->setAutoExclusive(false);  // the button group keeps the buttons exclusive
    m_group->addButton(b, i);
    m_layout->addWidget(b);
    m_buttons.append(b);
  }
  m_items = items;
  select(qMin(m_index, count - 1));
}

void RadioGroup::SetItemIndex(int index) {
  index = qBound(-1, index, Count() - 1);
  if (index == m_index) return;
  select(index);
  if (index >= 0) emit Click();
}

QRadioButton* RadioGroup::Button(int index) const {
  return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void RadioGroup::select(int index) {
  m_index = index;
  if (index >= 0) {
    m_buttons[index]->setChecked(true);
    return;
  }
  // An exclusive group refuses to uncheck its last checked button.
  m_group->setExclusive(false);
  for (QRadioButton* b : m_buttons) b->setChecked(false);
  m_group->setExclusive(true);
}

void RadioGroup::userClicked(int id) {
  if (id == m_index) return;
  m_index = id;
  emit Click();
}
