/*
 * Builds and labels the controls of the tool windows by object name and passes the answer to an
 * access request on to the core.
 */
#include "tools/ccom/ccomtoolwindow.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>

#include "core/messages.h"
#include "core/widgets/editgroup.h"
#include "tools/ccom/ccomtoolcore.h"

TEditGroup* ToolRows(QWidget* parent, const char* name, const QStringList& rows, bool readOnly, int length,
                     int fitDigits) {
  auto* g = Named(new TEditGroup(parent), name);
  g->SetFitDigits(fitDigits);
  g->SetItems(rows);
  g->SetpReadOnly(readOnly);
  // The lengths come after SetItems, since they are set row by row and an empty group has no rows
  // to take them.
  SetToolRowLengths(g, length);
  return g;
}

void SetToolRowLengths(TEditGroup* g, int length) {
  // A row's own length bounds what is typed; what the program shows in it is never cut.
  for (int i = 0; i < g->RowCount(); ++i) g->SetRowMaxLength(i, length);
}

void ShowToolTitle(QWidget* window, const QString& title) {
  window->setWindowTitle(title);
  if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
    frame->setWindowTitle(window->windowTitle());
}

// The search goes through all levels of children. When no child has the name, every cast yields
// null and nothing happens.
void SetToolCaption(QWidget* window, const char* name, const QString& text) {
  QObject* o = window->findChild<QObject*>(QLatin1String(name));
  if (auto* b = qobject_cast<QAbstractButton*>(o))
    b->setText(text);
  else if (auto* l = qobject_cast<QLabel*>(o))
    l->setText(text);
  else if (auto* g = qobject_cast<QGroupBox*>(o))
    g->setTitle(text);
}

bool TakeToolMessage(QEvent* e, TCComToolCore& core) {
  TWinMessage* m = AsWinMessage(e);
  if (!m) return false;
  // Only a WParam of 1 counts as a grant; any other value is passed on as a refusal.
  if (m->Msg == WM_ACCESS_RESULT) core.AccessResult(m->WParam == 1);
  return true;
}
