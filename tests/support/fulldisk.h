#pragma once
// A full disk for tests: a per-file size limit for this process (works for
// root too), and a small tmpfs filled to the brim (needs the right to mount;
// otherwise it reports why not, and the test skips).

#include <sys/mount.h>
#include <sys/resource.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>

// Lets writes of this process fail beyond limit bytes per file, the way a
// full disk does (EFBIG, "File too large"), for the lifetime of the object.
// SIGXFSZ is ignored meanwhile, so the write fails instead of the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit r = m_old;
    r.rlim_cur = limit;
    m_set = setrlimit(RLIMIT_FSIZE, &r) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool IsSet() const { return m_set; }

 private:
  rlimit m_old{};
  bool m_set = false;
  void (*m_oldHandler)(int) = nullptr;
};

// A tmpfs of a few pages mounted on a temporary folder for the lifetime of
// the object. Put the old files in first, then Fill() takes every byte left.
class FullTmpfs {
 public:
  explicit FullTmpfs(int kilobytes = 64) {
    if (!m_dir.isValid()) {
      m_error = QStringLiteral("no temporary folder");
      return;
    }
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0)
      m_error = QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno));
    else
      m_mounted = true;
  }
  ~FullTmpfs() {
    if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
  }
  FullTmpfs(const FullTmpfs&) = delete;
  FullTmpfs& operator=(const FullTmpfs&) = delete;

  bool IsMounted() const { return m_mounted; }
  QString Error() const { return m_error; }
  QString Path() const { return m_dir.path(); }
  QString FilePath(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

  // Writes a filler file until the file system answers "No space left on
  // device"; true when it did.
  bool Fill() {
    QFile filler(FilePath(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray chunk(512, 'f');
    for (int i = 0; i < 1000000; ++i) {
      if (filler.write(chunk) != chunk.size()) return true;
    }
    return false;
  }

 private:
  QTemporaryDir m_dir;
  bool m_mounted = false;
  QString m_error;
};
