#include "shell/windowregistry.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

#include "core/prompt.h"
#include "shell/scancontroller.h"

QWidget* FindMdiForm(const QMdiArea* area, const QString& name) {
  if (!area) return nullptr;
  for (QMdiSubWindow* child : area->subWindowList()) {
    QWidget* form = child->widget();
    if (form && form->objectName().compare(name, Qt::CaseInsensitive) == 0) return form;
  }
  return nullptr;
}

bool BringMdiFormToFront(QMdiArea* area, const QString& name) {
  QWidget* form = FindMdiForm(area, name);
  if (!form) return false;
  auto* child = qobject_cast<QMdiSubWindow*>(form->parentWidget());
  if (!child) return false;
  if (child->isMinimized()) child->showNormal();
  area->setActiveSubWindow(child);
  child->raise();
  return true;
}

QMdiSubWindow* AddMdiChild(QMdiArea* area, QWidget* widget) {
  if (!area || !widget) return nullptr;
  QMdiSubWindow* child = area->addSubWindow(widget);
  child->setAttribute(Qt::WA_DeleteOnClose);
  widget->setAttribute(Qt::WA_DeleteOnClose);
  child->show();
  area->setActiveSubWindow(child);
  return child;
}

QSize OpeningSize(const QSize& wanted, const QSize& room) {
  // A window that needs more than the area in either direction gets all of it: its pages then flow
  // into the width and scroll only where they stay larger.
  if (wanted.width() > room.width() || wanted.height() > room.height()) return room;
  return wanted;
}

QSize VisibleRoom(const QMdiArea* area, const QMdiSubWindow* except) {
  const QSize full = area->maximumViewportSize();
  QRect others;
  for (const QMdiSubWindow* child : area->subWindowList())
    if (child != except && child->isVisible()) others |= child->geometry();
  if (!others.isValid()) return full;
  // One bar takes room from the other direction, which may then need its bar too.
  const int barWidth = area->verticalScrollBar()->sizeHint().width();
  const int barHeight = area->horizontalScrollBar()->sizeHint().height();
  bool wide = false;
  bool tall = false;
  for (int pass = 0; pass < 2; ++pass) {
    const QRect view(0, 0, full.width() - (tall ? barWidth : 0), full.height() - (wide ? barHeight : 0));
    wide = others.left() < view.left() || others.right() > view.right();
    tall = others.top() < view.top() || others.bottom() > view.bottom();
  }
  return {full.width() - (tall ? barWidth : 0), full.height() - (wide ? barHeight : 0)};
}

TWindowRegistry& TWindowRegistry::Instance() {
  static TWindowRegistry registry;
  return registry;
}

int TWindowRegistry::indexOf(const QString& formName) const {
  for (int i = 0; i < m_entries.size(); ++i)
    if (m_entries.at(i).FormName.compare(formName, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TWindowRegistry::Register(const QString& formName, TWindowCreator creator) {
  const int i = indexOf(formName);
  if (i >= 0)
    m_entries[i].Creator = std::move(creator);
  else
    m_entries.append({formName, std::move(creator)});
}

void TWindowRegistry::Unregister(const QString& formName) {
  const int i = indexOf(formName);
  if (i >= 0) m_entries.removeAt(i);
}

void TWindowRegistry::Clear() { m_entries.clear(); }

bool TWindowRegistry::IsRegistered(const QString& formName) const { return indexOf(formName) >= 0; }

QStringList TWindowRegistry::FormNames() const {
  QStringList names;
  for (const TEntry& e : m_entries) names.append(e.FormName);
  return names;
}

QMdiSubWindow* TWindowRegistry::Create(QMdiArea* area, const TWindowContext& context) const {
  const QString& formName = context.FormName();
  const QString& deviceName = context.DeviceName();
  const int i = indexOf(formName);
  QWidget* content = i >= 0 && area ? m_entries.at(i).Creator(context) : nullptr;
  if (!content) {
    ShowMessage(ScanText("strcNoDeviceWindow", "There is no window \"%1\" for the device \"%2\".")
                    .arg(formName, deviceName));
    return nullptr;
  }
  // Both carry the form name: the sub-window for the registry's callers, the
  // form itself for the main window's search by form name.
  content->setObjectName(formName);
  QMdiSubWindow* window = area->addSubWindow(content);
  window->setObjectName(formName);
  window->setAttribute(Qt::WA_DeleteOnClose);
  if (content->windowTitle().isEmpty()) window->setWindowTitle(deviceName);
  // The part of the area in view, less the scroll bars that the other windows need: a window opened into
  // it raises no bar of its own.
  const QSize room = VisibleRoom(area, window);
  if (content->minimumSize() == content->maximumSize()) {
    // A form of a fixed size keeps its frame: neither resized nor maximised.
    window->setWindowFlags(window->windowFlags() & ~Qt::WindowMaximizeButtonHint);
    window->resize(window->minimumSizeHint());
  } else {
    window->resize(OpeningSize(window->sizeHint(), room).expandedTo(window->minimumSizeHint()));
  }
  window->show();
  // Wherever the area placed it, the window lies whole inside the area when it fits.
  const QRect frame = window->geometry();
  window->move(qBound(0, frame.x(), qMax(0, room.width() - frame.width())),
               qBound(0, frame.y(), qMax(0, room.height() - frame.height())));
  area->setActiveSubWindow(window);
  return window;
}
