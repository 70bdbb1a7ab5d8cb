#pragma once
// An X server of the test's own: Xvfb on a display number it picks itself, for a test that has to see the
// program on the X11 platform as a user's desktop shows it, where no X server runs (CI) or another one does.
// Made before the application object, it points the platform and DISPLAY at its server; it stops the server
// at its end, and the server takes its socket and lock file with it (the socket folder goes too when the rig
// made it). The server also ends when the test process dies.

#include <sys/types.h>

#include <QSize>
#include <QString>

class TVirtualScreen {
 public:
  // Starts Xvfb with one screen of size (24 bits deep); on success QT_QPA_PLATFORM is "xcb" and DISPLAY names
  // the server. Otherwise the platform is "offscreen" and Error() says why.
  explicit TVirtualScreen(QSize size);
  ~TVirtualScreen();
  TVirtualScreen(const TVirtualScreen&) = delete;
  TVirtualScreen& operator=(const TVirtualScreen&) = delete;

  bool Running() const { return m_pid > 0; }
  QString Error() const { return m_error; }
  // ":N", or empty when the server did not start.
  QString Display() const { return m_display; }

 private:
  void stop();

  pid_t m_pid = -1;
  QString m_display;
  QString m_error;
  bool m_madeSocketDir = false;
};
