#include "sim/simpty.h"

#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>

bool SimPty::Open(QString* error) {
  Close();
  struct termios raw;
  memset(&raw, 0, sizeof raw);
  cfmakeraw(&raw);
  raw.c_cflag |= CLOCAL | CREAD;
  char name[256] = {0};
  if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
    if (error) *error = QStringLiteral("openpty failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    m_master = m_slave = -1;
    return false;
  }
  fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
  fcntl(m_master, F_SETFD, FD_CLOEXEC);
  fcntl(m_slave, F_SETFD, FD_CLOEXEC);
  m_path = QString::fromLocal8Bit(name);
  return true;
}

void SimPty::Close() {
  if (m_master >= 0) ::close(m_master);
  if (m_slave >= 0) ::close(m_slave);
  m_master = m_slave = -1;
  m_path.clear();
}

bool SimPlaceLink(const QString& link, const QString& target, QString* error) {
  const QByteArray l = QFile::encodeName(link);
  struct stat st;
  if (lstat(l.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    if (error) *error = QStringLiteral("%1 exists and is not a symlink; not replaced").arg(link);
    return false;
  }
  const QByteArray tmp = l + ".tmp" + QByteArray::number(getpid());
  ::unlink(tmp.constData());
  if (symlink(QFile::encodeName(target).constData(), tmp.constData()) != 0 ||
      rename(tmp.constData(), l.constData()) != 0) {
    if (error)
      *error =
          QStringLiteral("cannot place the link %1: %2").arg(link, QString::fromLocal8Bit(strerror(errno)));
    ::unlink(tmp.constData());
    return false;
  }
  return true;
}

void SimRemoveLink(const QString& link) {
  if (link.isEmpty()) return;
  const QByteArray l = QFile::encodeName(link);
  struct stat st;
  if (lstat(l.constData(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(l.constData());
}
