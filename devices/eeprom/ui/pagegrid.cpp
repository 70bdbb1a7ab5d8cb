/*
 * Stacks a page into one scrolling column: the page's own rows, the flow of titled frames, a
 * stretch and the button row. Each frame gets a box and a form layout together when it is first
 * asked for, and the Add methods pick the layout by frame name, the empty name meaning the page
 * itself. DerivedPageTitle works on the model alone and needs no grid.
 */
#include "devices/eeprom/ui/pagegrid.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/widgets/formpage.h"
#include "devices/eeprom/core/eepromform.h"

TPageGrid::TPageGrid(QWidget* sheet) : m_content(ScrollingContent(sheet)) {
  auto* column = new QVBoxLayout(m_content);
  m_form = new QFormLayout;
  m_form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  m_form->setRowWrapPolicy(QFormLayout::DontWrapRows);
  column->addLayout(m_form);
  m_frames = new TColumnFlow;
  column->addLayout(m_frames);
  // Takes up the spare height, so the buttons stay at the bottom of a short page.
  column->addStretch(1);
  m_buttons = new QHBoxLayout;
  column->addLayout(m_buttons);
}

QGroupBox* TPageGrid::Frame(const QString& frameName) {
  if (frameName.isEmpty()) return nullptr;
  // A reference into the hash: an unknown name is entered as null and filled in below. Nothing may
  // be added to m_boxes while it is in use; m_forms is a separate hash.
  QGroupBox*& box = m_boxes[frameName];
  if (!box) {
    box = new QGroupBox(m_content);
    box->setObjectName(frameName);
    auto* form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    m_forms.insert(frameName, form);
    m_frames->addWidget(box);
  }
  return box;
}

QWidget* TPageGrid::Owner(const QString& frameName) {
  QGroupBox* box = Frame(frameName);
  return box ? static_cast<QWidget*>(box) : m_content;
}

QFormLayout* TPageGrid::formOf(const QString& frameName) {
  return Frame(frameName) ? m_forms.value(frameName) : m_form;
}

void TPageGrid::AddRow(const QString& frameName, QWidget* caption, QWidget* field) {
  // MoveLedsIntoGroup finds a lamp's caption by this buddy.
  if (auto* label = qobject_cast<QLabel*>(caption)) label->setBuddy(field);
  formOf(frameName)->addRow(caption, field);
}

void TPageGrid::AddWide(const QString& frameName, QWidget* w) { formOf(frameName)->addRow(w); }

QString DerivedPageTitle(const TEepromForm& form, const QString& page, const QString& frame,
                         const std::function<QString(const QString& key)>& text) {
  for (const TFormControl& c : form.Controls()) {
    if (c.Page != page || (!frame.isEmpty() && c.Frame != frame) || c.CaptionKey.isEmpty()) continue;
    // " Type : " becomes "Type :", loses its colon and is trimmed again to "Type". A caption of
    // just ":" ends up empty, and the search goes on with the next control.
    QString t = text(c.CaptionKey).trimmed();
    if (t.endsWith(QLatin1Char(':'))) t.chop(1);
    if (!t.trimmed().isEmpty()) return t.trimmed();
  }
  return QString();
}
