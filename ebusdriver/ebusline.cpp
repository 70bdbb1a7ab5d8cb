#include "ebusdriver/ebusline.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

TeBusLine::TeBusLine() {
  if (pipe(m_wake) == 0) {
    for (int fd : m_wake) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  } else {
    m_wake[0] = m_wake[1] = -1;
  }
}

TeBusLine::~TeBusLine() {
  Close();
  for (int fd : m_wake)
    if (fd >= 0) ::close(fd);
}

bool TeBusLine::Open(const std::string& path, std::string* why) {
  Close();
  if (path.empty() || path[0] != '/') {
    if (why) *why = "no device path";
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (why) *why = strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !isatty(fd)) {
    ::close(fd);
    if (why) *why = "not a serial device";
    return false;
  }
  termios t;
  if (tcgetattr(fd, &t) == 0) {
    cfmakeraw(&t);
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B2400);
    cfsetospeed(&t, B2400);
    // A pseudo-terminal may refuse a part of this; its bytes flow anyway.
    tcsetattr(fd, TCSANOW, &t);
  }
  tcflush(fd, TCIFLUSH);
  m_fd = fd;
  m_have = m_next = 0;
  // A wake-up left from before belongs to nobody now.
  uint8_t drain[64];
  while (m_wake[0] >= 0 && ::read(m_wake[0], drain, sizeof drain) > 0) {
  }
  return true;
}

void TeBusLine::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_have = m_next = 0;
}

int TeBusLine::ReadByte(Clock::time_point deadline) {
  for (;;) {
    if (m_next < m_have) return m_buffer[m_next++];
    if (m_fd < 0) return kGone;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    const int n = ::poll(p, m_wake[0] >= 0 ? 2 : 1, int(std::clamp<long long>(left, 0, 1000)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return kGone;
    }
    if (n == 0) {
      if (Clock::now() >= deadline) return kTimeout;
      continue;
    }
    if (m_wake[0] >= 0 && (p[1].revents & POLLIN)) {
      uint8_t drain[64];
      while (::read(m_wake[0], drain, sizeof drain) > 0) {
      }
      return kWoken;
    }
    if (p[0].revents & POLLIN) {
      const ssize_t got = ::read(m_fd, m_buffer, sizeof m_buffer);
      if (got > 0) {
        m_have = size_t(got);
        m_next = 0;
        continue;
      }
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      return kGone;  // end of file or a read error: the device went away
    }
    if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return kGone;
  }
}

bool TeBusLine::Write(const uint8_t* bytes, size_t count) {
  size_t done = 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(500);
  while (done < count) {
    if (m_fd < 0) return false;
    const ssize_t n = ::write(m_fd, bytes + done, count - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && Clock::now() < deadline) {
      pollfd p{m_fd, POLLOUT, 0};
      ::poll(&p, 1, 20);
      continue;
    }
    return false;
  }
  return true;
}

void TeBusLine::Wake() {
  if (m_wake[1] >= 0) {
    const uint8_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &one, 1);
  }
}
