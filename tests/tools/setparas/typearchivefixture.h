#pragma once
// Writes type archives the way the production sites make them: ZIP files
// whose members are deflated and, with a password, carry the traditional
// ZIP encryption.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

using TArchiveMembers = QList<QPair<QString, QByteArray>>;

inline bool WriteTypeArchive(const QString& path, const TArchiveMembers& members, const QString& password) {
  QuaZip zip(path);
  if (!zip.open(QuaZip::mdCreate)) return false;
  const QByteArray secret = password.toUtf8();
  for (const auto& [name, bytes] : members) {
    QuaZipFile file(&zip);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), password.isEmpty() ? nullptr : secret.constData(),
                    crc, Z_DEFLATED))
      return false;
    if (file.write(bytes) != bytes.size()) return false;
    file.close();
    if (file.getZipError() != ZIP_OK) return false;
  }
  zip.close();
  return zip.getZipError() == ZIP_OK;
}
