#include "core/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <system_error>

namespace {

bool isResource(const QString& path) { return path.startsWith(QLatin1Char(':')); }

TFileKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return TFileKind::Regular;
  if (S_ISDIR(mode)) return TFileKind::Directory;
  if (S_ISFIFO(mode)) return TFileKind::Fifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return TFileKind::Device;
  if (S_ISSOCK(mode)) return TFileKind::Socket;
  return TFileKind::Other;
}

// Logs the refusal and words the reason.
bool refuse(const QString& path, TFileKind kind, QString* reason) {
  const QString what = FileKindName(kind);
  qWarning("%s is a %s, not a regular file: not read", qPrintable(path), qPrintable(what));
  if (reason) *reason = QStringLiteral("not a regular file (%1)").arg(what);
  return false;
}

}  // namespace

QString TooLargeText(qint64 maxBytes) {
  return QStringLiteral("larger than %1 MB, more than such a file can be: not read").arg(maxBytes >> 20);
}

bool IsTooLargeReason(const QString& why) {
  return why.startsWith(QStringLiteral("larger than ")) && why.endsWith(QStringLiteral(": not read"));
}

QString SystemErrorText(int error) {
  return QString::fromLocal8Bit(std::generic_category().message(error));
}

TFileKind FileKindOf(const QString& path) {
  if (path.isEmpty()) return TFileKind::Missing;
  if (isResource(path)) return QFile::exists(path) ? TFileKind::Regular : TFileKind::Missing;
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return TFileKind::Missing;
  return kindOfMode(st.st_mode);
}

QString FileKindName(TFileKind kind) {
  switch (kind) {
    case TFileKind::Missing:
    case TFileKind::Regular:
      return {};
    case TFileKind::Directory:
      return QStringLiteral("directory");
    case TFileKind::Fifo:
      return QStringLiteral("FIFO");
    case TFileKind::Device:
      return QStringLiteral("device");
    case TFileKind::Socket:
      return QStringLiteral("socket");
    case TFileKind::Other:
      break;
  }
  return QStringLiteral("special file");
}

bool CheckRegularFile(const QString& path, QString* reason) {
  const TFileKind kind = FileKindOf(path);
  if (kind == TFileKind::Regular) return true;
  if (kind == TFileKind::Missing) {
    if (reason) *reason = SystemErrorText(ENOENT);
    return false;
  }
  return refuse(path, kind, reason);
}

bool OpenRegularFile(const QString& path, QFile& file, QString* reason, qint64 maxBytes) {
  if (!CheckRegularFile(path, reason)) return false;
  if (isResource(path)) {
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
      if (reason) *reason = file.errorString();
      return false;
    }
  } else {
    // Opened without blocking and checked again on the open descriptor: a
    // FIFO put in the file's place since the check must not block either.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (reason) *reason = SystemErrorText(errno);
      return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      const TFileKind kind = kindOfMode(st.st_mode);
      ::close(fd);
      return refuse(path, kind == TFileKind::Regular ? TFileKind::Other : kind, reason);
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      if (reason) *reason = file.errorString();
      return false;
    }
  }
  // Checked on the open file before reading; a reader checks again for a
  // file that grows meanwhile.
  if (file.size() > maxBytes) {
    if (reason) *reason = TooLargeText(maxBytes);
    file.close();
    return false;
  }
  return true;
}

bool ReadRegularFile(const QString& path, QByteArray& bytes, QString* reason, qint64 maxBytes) {
  bytes.clear();
  QFile file;
  if (!OpenRegularFile(path, file, reason, maxBytes)) return false;
  bytes = file.readAll();
  if (bytes.size() > maxBytes) {
    if (reason) *reason = TooLargeText(maxBytes);
    bytes.clear();
    return false;
  }
  if (file.error() != QFileDevice::NoError) {
    if (reason) *reason = file.errorString();
    bytes.clear();
    return false;
  }
  return true;
}
