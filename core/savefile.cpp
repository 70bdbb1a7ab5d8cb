#include "core/savefile.h"

#include <unistd.h>

#include <QSaveFile>
#include <cerrno>

#include "core/langtexts.h"
#include "core/regularfile.h"

TSaveFile::TSaveFile(const QString& fileName) : m_fileName(fileName) {}

TSaveFile::~TSaveFile() { Cancel(); }

bool TSaveFile::fail(const QString& reason) {
  m_reason = reason.isEmpty() ? QStringLiteral("Unknown error") : reason;
  Cancel();
  return false;
}

void TSaveFile::Cancel() {
  if (!m_file) return;
  m_file->cancelWriting();
  m_file.reset();  // an uncommitted temporary file is removed here
}

bool TSaveFile::Open() {
  Cancel();
  m_reason.clear();
  const TFileKind kind = FileKindOf(m_fileName);
  if (kind != TFileKind::Missing && kind != TFileKind::Regular)
    return fail(QStringLiteral("not a regular file (%1)").arg(FileKindName(kind)));
  auto file = std::make_unique<QSaveFile>(m_fileName);
  // Unbuffered: every write reaches the system at once and its failure is
  // seen here, not lost in a flush inside commit().
  if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail(file->errorString());
  m_file = std::move(file);
  return true;
}

bool TSaveFile::Commit(const QByteArray& bytes) {
  if (!m_file) {
    if (m_reason.isEmpty()) m_reason = QStringLiteral("not open for writing");
    return false;
  }
  m_reason.clear();
  QString reason;
  if (!WriteAllBytes(*m_file, bytes, &reason)) return fail(reason);
  // Some file systems (network, quota) give their answer only here; a
  // file system that cannot sync (EINVAL, EROFS on special mounts) is no
  // failure.
  const int fd = m_file->handle();
  if (fd >= 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return fail(SystemErrorText(errno));
  const bool committed = m_file->commit();
  const QString commitReason = m_file->errorString();
  m_file.reset();
  if (!committed) {
    m_reason = commitReason.isEmpty() ? QStringLiteral("Unknown error") : commitReason;
    return false;
  }
  return true;
}

bool WriteAllBytes(QFileDevice& file, const QByteArray& bytes, QString* reason) {
  const char* data = bytes.constData();
  qint64 left = bytes.size();
  while (left > 0) {
    // A full disk first takes what fits; the next write then fails with
    // the reason.
    const qint64 written = file.write(data, left);
    if (written <= 0) {
      if (reason) *reason = file.errorString().isEmpty() ? QStringLiteral("Unknown error") : file.errorString();
      return false;
    }
    data += written;
    left -= written;
  }
  return true;
}

bool SaveFileWhole(const QString& fileName, const QByteArray& bytes, QString* reason) {
  TSaveFile file(fileName);
  const bool saved = file.Open() && file.Commit(bytes);
  if (reason) *reason = saved ? QString() : file.Reason();
  return saved;
}

QString SaveErrorText(const QString& fileName, const QString& reason) {
  QString text =
      LangText(QStringLiteral("strcErrorCreatingFile"), QStringLiteral("Error while creating file")) +
      QLatin1Char(' ') + fileName;
  if (!reason.isEmpty()) text += QStringLiteral("\r\n") + reason;
  return text;
}
