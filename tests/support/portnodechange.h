#pragma once
// What can happen to the device node behind an open port's location, played
// on the simulator's link (a symlink to its pseudo-terminal) while the
// device itself stays reachable: the adapter re-enumerated under another
// name, another adapter plugged in under the same name, or the same node
// merely linked anew.

#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QString>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

enum class TNodeChange {
  Renamed,   // the name is gone; the same node answers under another one
  Replaced,  // the name leads to another node now
  Relinked,  // the name was made anew and leads to the same node
};
Q_DECLARE_METATYPE(TNodeChange)

// A pseudo-terminal no device answers on, as a freshly plugged adapter
// would be.
class TSparePty {
 public:
  TSparePty() {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
      Path = QString::fromLocal8Bit(::ptsname(m_master));
  }
  ~TSparePty() {
    if (m_master >= 0) ::close(m_master);
  }
  TSparePty(const TSparePty&) = delete;
  TSparePty& operator=(const TSparePty&) = delete;

  QString Path;  // empty when no pseudo-terminal could be made

 private:
  int m_master = -1;
};

// Applies change to the symlink link; spare is the other node for Replaced.
// False when the file system refused.
inline bool ChangePortNode(const QString& link, TNodeChange change, const TSparePty& spare) {
  const QString target = QFile::symLinkTarget(link);
  if (target.isEmpty() || !QFile::remove(link)) return false;
  switch (change) {
    case TNodeChange::Renamed:
      return QFile::link(target, link + QStringLiteral("-renamed"));
    case TNodeChange::Replaced:
      return !spare.Path.isEmpty() && QFile::link(spare.Path, link);
    case TNodeChange::Relinked:
      return QFile::link(target, link);
  }
  return false;
}
