#pragma once
// The type archive: a password-protected ZIP file that holds, per ident
// number, the type description ("<IdentNr>.txt") and the parameter sets
// ("<prefix><set>.pms"). Members are read by their exact name; a name with a
// folder part (a '/', a '\', "..") is never read, so nothing can be put
// outside the folder a member is extracted into.
//
// The password is a secret: it is taken only by the call that reads a member,
// never kept, logged or put into a message.

#include <QByteArray>
#include <QString>
#include <functional>

class TTypeArchive {
 public:
  enum class TResult {
    Ok,
    NoArchive,   // the file is missing or is no ZIP file
    NoMember,    // no member of that exact name (or the name has a folder part)
    Unreadable,  // wrong password, an encryption or compression not read, damaged data
    WriteFailed  // the extracted member could not be stored
  };

  // A member larger than this is taken as damaged: the archive holds short texts.
  static inline qint64 MaxMemberBytes = 4 * 1024 * 1024;

  // Called with the percentage of the member's bytes read so far.
  using TProgress = std::function<void(int percent)>;

  explicit TTypeArchive(QString zipPath) : m_path(std::move(zipPath)) {}

  // True for a plain member name: no folder part, not "." or "..", not empty.
  static bool IsPlainMemberName(const QString& name);

  // Reads the member named exactly name, decrypting it with password.
  TResult ReadMember(const QString& name, const QString& password, QByteArray& bytes,
                     const TProgress& progress = {}) const;
  // Reads the member and writes it whole as folder/name; *path gets that name.
  TResult ExtractMember(const QString& name, const QString& password, const QString& folder,
                        QString* path = nullptr, const TProgress& progress = {}) const;

 private:
  QString m_path;
};
