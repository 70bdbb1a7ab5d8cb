#pragma once
// A bare raw client for the simulator's pseudo-terminals: writes bytes, reads what arrives. It shares no
// code with the program's serial layer, so tests of the simulator check the simulator alone.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

class TRawPort {
 public:
  TRawPort() = default;
  explicit TRawPort(const QString& path) { Open(path); }
  ~TRawPort() { Close(); }
  TRawPort(const TRawPort&) = delete;
  TRawPort& operator=(const TRawPort&) = delete;

  bool Open(const QString& path) {
    Close();
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) return false;
    termios t;
    if (tcgetattr(m_fd, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(m_fd, TCSANOW, &t);
    }
    return true;
  }
  void Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }
  bool IsOpen() const { return m_fd >= 0; }

  bool Write(const QByteArray& bytes) {
    return m_fd >= 0 && ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
  }

  // Reads until count bytes have come or timeoutMs has passed; answers what came.
  QByteArray Read(int count, int timeoutMs = 3000) {
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (out.size() < count && m_fd >= 0) {
      const qint64 left = timeoutMs - timer.elapsed();
      if (left <= 0) break;
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, int(left)) <= 0) continue;
      if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
        m_hungUp = true;
        break;
      }
      char buffer[512];
      const size_t want = size_t(qMin<qsizetype>(count - out.size(), qsizetype(sizeof buffer)));
      const ssize_t n = ::read(m_fd, buffer, want);
      if (n > 0) out.append(buffer, n);
    }
    return out;
  }

  // Everything that arrives within quietMs after the last byte (for checking that nothing more comes).
  QByteArray Drain(int quietMs) {
    QByteArray out;
    for (;;) {
      const QByteArray more = Read(4096, quietMs);
      if (more.isEmpty()) return out;
      out += more;
    }
  }

  // True once the other side has gone (reads end in an error or a hang-up).
  bool HungUp() {
    if (m_hungUp) return true;
    if (m_fd < 0) return false;
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) m_hungUp = true;
    return m_hungUp;
  }

 private:
  int m_fd = -1;
  bool m_hungUp = false;
};
