#include "core/widgets/ledgroup.h"

#include <QGridLayout>
#include <QLabel>
#include <algorithm>

#include "core/widgets/led.h"

namespace {
constexpr int MaxLeds = 32;
}

LedGroup::LedGroup(int count, QWidget* parent) : QGroupBox(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setVerticalSpacing(1);
  grid->setColumnStretch(1, 1);
  SetCount(count);
}

void LedGroup::SetCount(int count) {
  count = std::clamp(count, 1, MaxLeds);
  auto* grid = static_cast<QGridLayout*>(layout());
  while (m_leds.size() > count) {
    delete m_leds.takeLast();
    delete m_captions.takeLast();
  }
  while (m_leds.size() < count) {
    const int row = int(m_leds.size());
    auto* led = new Led(this);
    auto* label = new QLabel(this);
    grid->addWidget(led, row, 0);
    grid->addWidget(label, row, 1);
    m_leds.append(led);
    m_captions.append(label);
  }
}

Led* LedGroup::LedAt(int index) const { return index >= 0 && index < Count() ? m_leds.at(index) : nullptr; }

QLabel* LedGroup::CaptionLabel(int index) const {
  return index >= 0 && index < Count() ? m_captions.at(index) : nullptr;
}

QString LedGroup::Caption(int index) const {
  const QLabel* label = CaptionLabel(index);
  return label ? label->text() : QString();
}

void LedGroup::SetCaption(int index, const QString& caption) {
  if (QLabel* label = CaptionLabel(index)) label->setText(caption);
}

void LedGroup::SetCaptions(const QStringList& captions) {
  for (int i = 0; i < std::min(int(captions.size()), Count()); ++i) SetCaption(i, captions.at(i));
}

void LedGroup::SetOnColour(int index, const QColor& colour) {
  if (Led* led = LedAt(index)) led->SetColour(colour);
}

void LedGroup::SetOffColour(int index, const QColor& colour) {
  if (Led* led = LedAt(index)) led->SetOffColour(colour);
}

void LedGroup::SetOnColourAll(const QColor& colour) {
  for (Led* led : m_leds) led->SetColour(colour);
}

void LedGroup::SetOffColourAll(const QColor& colour) {
  for (Led* led : m_leds) led->SetOffColour(colour);
}

bool LedGroup::IsLit(int index) const {
  const Led* led = LedAt(index);
  return led && led->IsLit();
}

void LedGroup::SetLit(int index, bool lit) {
  if (Led* led = LedAt(index)) led->SetLit(lit);
}

quint32 LedGroup::Mask() const {
  quint32 mask = 0;
  for (int i = 0; i < Count(); ++i)
    if (m_leds.at(i)->IsLit()) mask |= quint32(1) << i;
  return mask;
}

void LedGroup::SetMask(quint32 mask) {
  for (int i = 0; i < Count(); ++i) m_leds.at(i)->SetLit((mask >> i) & 1);
}
