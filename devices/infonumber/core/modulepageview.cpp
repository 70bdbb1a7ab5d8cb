/*
 * Reaches a window's controls by name through the finder it was given and casts them to the widget
 * type the request needs. A name without a matching widget is ignored when writing and gives an
 * empty text or -1 when reading, so pages may lack controls.
 */
#include "devices/infonumber/core/modulepageview.h"

#include <QComboBox>
#include <QLineEdit>

#include "core/widgets/editgroup.h"

// Puts the same text into the edits of a whole group; ModuleJobs uses it to blank a page before a
// read.
void TModulePageView::SetRowsText(const QString& group, const QString& text) {
  if (auto* rows = qobject_cast<TEditGroup*>(m_find(group)))
    for (int i = 0; i < rows->RowCount(); ++i) rows->SetEditText(i, text);
}

QString TModulePageView::Text(const QString& control) const {
  if (auto* edit = qobject_cast<QLineEdit*>(m_find(control))) return edit->text();
  return {};
}

void TModulePageView::SetText(const QString& control, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(m_find(control))) edit->setText(text);
}

void TModulePageView::SetHint(const QString& control, const QString& text) {
  // Device text is never taken for markup.
  if (QWidget* w = m_find(control)) w->setToolTip(text.isEmpty() ? QString() : QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>"));
}

int TModulePageView::ComboIndex(const QString& combo) const {
  if (auto* c = qobject_cast<QComboBox*>(m_find(combo))) return c->currentIndex();
  return -1;
}
