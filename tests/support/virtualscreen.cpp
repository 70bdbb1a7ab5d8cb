#include "tests/support/virtualscreen.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Where every X server on the machine keeps its socket.
const char* const SocketDir = "/tmp/.X11-unix";
// How long the server is given to come up on a loaded machine.
constexpr int StartWaitMs = 30000;

// What is left to read on fd without waiting.
QByteArray ReadAvailable(int fd) {
  QByteArray text;
  char buffer[1024];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, n);
  }
  return text;
}

}  // namespace

TVirtualScreen::TVirtualScreen(QSize size) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  struct stat st {};
  m_madeSocketDir = stat(SocketDir, &st) != 0;
  // The server writes its display number to one pipe once it takes clients; what it says on the other is the
  // reason when it does not come up.
  int number[2], said[2];
  if (pipe2(number, O_CLOEXEC) != 0 || pipe2(said, O_CLOEXEC | O_NONBLOCK) != 0) {
    m_error = QStringLiteral("no pipe for Xvfb: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    return;
  }
  const QByteArray screen =
      QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) + "x24";
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // The server ends with the test, however the test ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    dup2(number[1], 3);
    dup2(said[1], 2);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    // -noreset: the server stays as it is between the test's connections.
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.constData(), "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    dprintf(2, "cannot run Xvfb: %s\n", strerror(errno));
    _exit(127);
  }
  close(number[1]);
  close(said[1]);
  if (pid < 0) {
    m_error = QStringLiteral("Xvfb could not be started: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    close(number[0]);
    close(said[0]);
    return;
  }
  m_pid = pid;
  QByteArray display;
  pollfd wait{number[0], POLLIN, 0};
  while (!display.endsWith('\n') && poll(&wait, 1, StartWaitMs) > 0) {
    char c = 0;
    if (read(number[0], &c, 1) != 1) break;
    display.append(c);
  }
  close(number[0]);
  display = display.trimmed();
  if (display.isEmpty()) {
    stop();
    const QByteArray why = ReadAvailable(said[0]).trimmed();
    m_error = QStringLiteral("Xvfb did not start%1")
                  .arg(why.isEmpty() ? QString() : u": "_s + QString::fromLocal8Bit(why));
    close(said[0]);
    return;
  }
  close(said[0]);
  m_display = u":"_s + QString::fromLatin1(display);
  qputenv("DISPLAY", m_display.toLatin1());
  qputenv("QT_QPA_PLATFORM", "xcb");
  qunsetenv("WAYLAND_DISPLAY");
}

TVirtualScreen::~TVirtualScreen() { stop(); }

void TVirtualScreen::stop() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  int status = 0;
  while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  m_pid = -1;
  // A server that ended well took its lock file and socket with it; those of one that did not go here.
  if (!m_display.isEmpty()) {
    const QString number = m_display.mid(1);
    QFile::remove(u"/tmp/.X"_s + number + u"-lock"_s);
    QFile::remove(QString::fromLatin1(SocketDir) + u"/X"_s + number);
  }
  if (m_madeSocketDir) rmdir(SocketDir);
}
