#pragma once
// Replacing a file whole: the one way the program writes its files.
//
// The new content goes to a temporary file in the same folder without any
// buffer in between; every write is checked (a short write is continued, so a
// full disk answers with the system's own reason), the data is flushed to the
// disk, and only then is the temporary file renamed over the old one. Any
// failure removes the temporary file and leaves the old file byte for byte as
// it was. Qt's buffered QSaveFile is not enough on its own: a small file fits
// its buffer, the real write happens inside commit(), and Qt 6.4 renames even
// when that write failed (a Tyn.Ini became its first 4 KB, or empty).
//
// Only a regular file is replaced: a name that is a FIFO, a device or a
// directory (also through a symbolic link) is refused; renaming over it would
// replace the node, writing through a link to /dev would write into a device.
//
// The reason of a failure is the system's text ("No space left on device",
// "Disk quota exceeded", "File too large", "Permission denied"); callers
// show it with the file's name.

#include <QByteArray>
#include <QString>
#include <memory>

class QFileDevice;
class QSaveFile;

class TSaveFile {
 public:
  explicit TSaveFile(const QString& fileName);
  ~TSaveFile();  // without a successful Commit the old file stays as it was
  TSaveFile(const TSaveFile&) = delete;
  TSaveFile& operator=(const TSaveFile&) = delete;

  // Creates the temporary file; false (reason in Reason()) when it cannot
  // be, or when the name is there and is not a regular file.
  bool Open();
  // Writes bytes as the whole new content and replaces the old file. True
  // only when every byte reached the disk and the rename succeeded. Once per
  // Open; the temporary file is gone afterwards either way.
  bool Commit(const QByteArray& bytes);
  // Drops the temporary file; the old file stays.
  void Cancel();

  bool IsOpen() const { return m_file != nullptr; }
  QString FileName() const { return m_fileName; }
  // Why the last Open or Commit failed, in the system's words.
  QString Reason() const { return m_reason; }

 private:
  bool fail(const QString& reason);

  QString m_fileName;
  QString m_reason;
  std::unique_ptr<QSaveFile> m_file;
};

// Open and Commit in one. False leaves the old file untouched; *reason then
// says why.
bool SaveFileWhole(const QString& fileName, const QByteArray& bytes, QString* reason = nullptr);

// Writes all of bytes to file, continuing short writes, so that a full disk
// answers with the system's reason. Meant for a file opened Unbuffered (a
// buffer would hide the failure until a later flush). False with *reason
// when a write failed; some bytes may have gone out then.
bool WriteAllBytes(QFileDevice& file, const QByteArray& bytes, QString* reason = nullptr);

// The message for a file that could not be written: "Error while creating
// file <name>" in the user's language, and the reason on the next line.
QString SaveErrorText(const QString& fileName, const QString& reason);
