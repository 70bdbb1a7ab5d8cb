/*
 * Reads one named member of a ZIP file into memory under a size limit and, on request, stores it
 * in a folder. Extraction goes through the same read, so the name check, the limit and the
 * integrity check apply to it as well. The archive is opened anew at each read, and no state is
 * kept between calls except its path.
 */
#include "tools/setparas/typearchive.h"

#include <QDir>
#include <QFileInfo>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include "core/savefile.h"

// A colon can name a drive or a stream on Windows, and a zero character would cut the name short
// in calls that take C strings.
bool TTypeArchive::IsPlainMemberName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
    return false;
  return !name.contains(QChar(0));
}

TTypeArchive::TResult TTypeArchive::ReadMember(const QString& name, const QString& password, QByteArray& bytes,
                                               const TProgress& progress) const {
  // Cleared first, and again on later failures, so any result but Ok leaves bytes empty.
  bytes.clear();
  if (!IsPlainMemberName(name)) return TResult::NoMember;
  if (!QFileInfo(m_path).isFile()) return TResult::NoArchive;
  QuaZip zip(m_path);
  if (!zip.open(QuaZip::mdUnzip)) return TResult::NoArchive;
  if (!zip.setCurrentFile(name, QuaZip::csSensitive)) return TResult::NoMember;
  QuaZipFileInfo64 info;
  if (!zip.getCurrentFileInfo(&info) || info.name != name) return TResult::NoMember;
  // The declared size refuses an oversized member before any data is unpacked; the loop below
  // counts again, because the data may not match that figure.
  if (qint64(info.uncompressedSize) > MaxMemberBytes) return TResult::Unreadable;
  QuaZipFile file(&zip);
  // Only an encrypted member takes the password; a plain one is read as it is.
  const QByteArray secret = password.toUtf8();
  const bool opened = info.isEncrypted() ? file.open(QIODevice::ReadOnly, secret.constData())
                                         : file.open(QIODevice::ReadOnly);
  if (!opened) return TResult::Unreadable;
  // At least 1, so that data arriving for a member declared as empty does not divide by zero.
  const qint64 total = qMax<qint64>(1, qint64(info.uncompressedSize));
  if (progress) progress(0);
  char chunk[16384];
  for (;;) {
    const qint64 n = file.read(chunk, sizeof chunk);
    if (n < 0) {
      bytes.clear();
      return TResult::Unreadable;
    }
    if (n == 0) break;
    bytes.append(chunk, n);
    if (bytes.size() > MaxMemberBytes) {
      bytes.clear();
      return TResult::Unreadable;
    }
    // 16384 bytes of 40000 report 40; the cap holds when more arrives than was declared.
    if (progress) progress(int(qMin<qint64>(100, bytes.size() * 100 / total)));
  }
  // The member must be closed before the error is asked for, since the checksum is compared on
  // closing.
  file.close();
  // A wrong password shows as inflate errors or as a checksum that does not match.
  if (file.getZipError() != UNZ_OK || bytes.size() != qint64(info.uncompressedSize)) {
    bytes.clear();
    return TResult::Unreadable;
  }
  if (progress) progress(100);
  return TResult::Ok;
}

// The file is written after the whole member has passed its checks, so a failed read creates
// nothing. ReadMember has also refused names with a folder part, which keeps the target inside
// folder.
TTypeArchive::TResult TTypeArchive::ExtractMember(const QString& name, const QString& password,
                                                  const QString& folder, QString* path,
                                                  const TProgress& progress) const {
  QByteArray bytes;
  const TResult result = ReadMember(name, password, bytes, progress);
  if (result != TResult::Ok) return result;
  const QString target = QDir(folder).filePath(name);
  if (!SaveFileWhole(target, bytes)) return TResult::WriteFailed;
  if (path) *path = target;
  return TResult::Ok;
}
