#include "shell/menutable.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>

#include "core/langtexts.h"
#include "shell/mainform.h"

TMenuTable& TMenuTable::Instance() {
  static TMenuTable table;
  return table;
}

void TMenuTable::Add(const TMenuRow& row) { m_rows.append(row); }

namespace {

// Puts action into the menu or tool bar, in front of before when it is there.
void Place(QWidget* holder, QAction* action, QAction* before) {
  if (before && holder->actions().contains(before))
    holder->insertAction(before, action);
  else
    holder->addAction(action);
}

}  // namespace

void TMenuSet::Build(TMainForm& form, const QList<TMenuRow>& rows) {
  QMenuBar* bar = form.menuBar();
  QHash<QString, QActionGroup*> groups;
  QSet<QString> neverShown;  // menus that are never shown
  for (const TMenuRow& row : rows) {
    QWidget* holder = nullptr;
    if (row.Parent.isEmpty())
      holder = bar;
    else if (QMenu* menu = m_menus.value(row.Parent))
      holder = menu;
    else if (QToolBar* toolBar = m_bars.value(row.Parent))
      holder = toolBar;
    if (!holder && row.Kind != TMenuKind::ToolBar) continue;
    QAction* before = row.Before.isEmpty() ? nullptr : m_items.value(row.Before);

    QAction* action = nullptr;
    switch (row.Kind) {
      case TMenuKind::ToolBar: {
        QToolBar* toolBar = form.addToolBar(row.Caption);
        toolBar->setObjectName(row.Name);
        toolBar->setMovable(false);
        m_bars.insert(row.Name, toolBar);
        break;
      }
      case TMenuKind::Separator:
        action = new QAction(&form);
        action->setSeparator(true);
        Place(holder, action, before);
        action = nullptr;
        break;
      case TMenuKind::Menu: {
        // The window owns it, so that nothing a menu clears takes it along.
        auto* menu = new QMenu(row.Caption, &form);
        menu->setObjectName(row.Name);
        Place(holder, menu->menuAction(), before);
        m_menus.insert(row.Name, menu);
        if (row.Show == TMenuShow::Never) neverShown.insert(row.Name);
        action = menu->menuAction();
        break;
      }
      case TMenuKind::Item: {
        action = new QAction(row.Caption, &form);
        action->setObjectName(row.Name);
        if (!row.Shortcut.isEmpty()) action->setShortcut(QKeySequence(row.Shortcut));
        action->setCheckable(row.Checkable);
        action->setChecked(row.Checked);
        action->setData(row.Data);
        if (!row.Group.isEmpty()) {
          QActionGroup*& group = groups[row.Group];
          if (!group) {
            group = new QActionGroup(&form);
            group->setExclusive(true);
          }
          group->addAction(action);
        }
        Place(holder, action, before);
        // The items of a menu that is never shown act through their keys.
        if (neverShown.contains(row.Parent)) form.addAction(action);
        if (row.Handler) {
          const auto handler = row.Handler;
          QObject::connect(action, &QAction::triggered, &form,
                           [&form, handler](bool checked) { handler(form, checked); });
        }
        break;
      }
    }
    if (action) {
      action->setEnabled(row.Enabled);
      action->setVisible(row.Show == TMenuShow::Always);
      if (!row.Name.isEmpty()) m_items.insert(row.Name, action);
    }
    m_rows.append(row);
    m_rowActions.append(action);
  }
}

void TMenuSet::UpdateCaptions() {
  for (qsizetype i = 0; i < m_rows.size(); ++i) {
    const TMenuRow& row = m_rows[i];
    if (QAction* action = m_rowActions[i]; action && !row.TextKey.isEmpty() && !row.CaptionFromIni)
      action->setText(LangText(row.TextKey, row.Caption));
  }
}

void TMenuSet::ApplyIni(const TTynIni& tyn) {
  for (qsizetype i = 0; i < m_rows.size(); ++i) {
    const TMenuRow& row = m_rows[i];
    QAction* action = m_rowActions[i];
    if (!action) continue;
    const QString value = tyn.ValueText(row.ShowKey);
    if (row.CaptionFromIni) action->setText(value);
    if (row.Show != TMenuShow::ByIniKey) continue;
    const bool boolean = TTynIni::Info(row.ShowKey).Type == TTynIni::Kind::Boolean;
    action->setVisible(boolean ? value == QLatin1String("1") : !value.isEmpty());
  }
}

void TMenuSet::ShowLinkState(bool open) {
  for (qsizetype i = 0; i < m_rows.size(); ++i) {
    QAction* action = m_rowActions[i];
    if (!action) continue;
    switch (m_rows[i].Link) {
      case TMenuLink::EnabledWhileOpen:
        action->setEnabled(open);
        break;
      case TMenuLink::EnabledWhileOffline:
        if (!open && action->isVisible()) action->setEnabled(true);
        break;
      case TMenuLink::None:
        break;
    }
  }
}
