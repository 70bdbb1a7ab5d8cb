#pragma once
// The hourglass for the whole program while something takes a moment (a
// window being made, a file loading, a link being handed over). It is
// restored however the work ends; Restore() gives the normal cursor back
// early, for a message that follows. Without a GUI application (a command
// line tool, a fuzz target) it does nothing.

#include <QCursor>
#include <QGuiApplication>

// Files from this size on are read under the hourglass: taking them apart
// can take a second or more.
inline constexpr qsizetype BusyFileBytes = qsizetype(1) << 20;

class TWaitCursor {
 public:
  TWaitCursor() : m_active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (m_active) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TWaitCursor() { Restore(); }
  void Restore() {
    if (m_active) QGuiApplication::restoreOverrideCursor();
    m_active = false;
  }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  bool m_active;
};
