#pragma once
// The hourglass for the whole program while something takes a moment (a
// window being made, a file loading, a link being handed over). It is
// restored however the work ends; Restore() gives the normal cursor back
// early, for a message that follows.

#include <QGuiApplication>

class TWaitCursor {
 public:
  TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { Restore(); }
  void Restore() {
    if (m_active) QGuiApplication::restoreOverrideCursor();
    m_active = false;
  }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  bool m_active = true;
};
