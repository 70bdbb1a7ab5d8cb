#pragma once
// Files the program reads by a configured or conventional name (the key
// file, Tyn.Ini, symbol, list and parameter files, language tables) are read
// only when they are regular files. A FIFO would block the reading thread for
// ever, a device such as /dev/zero never ends, a directory has no bytes: such
// a name is refused with a warning naming it and what it is, and it is never
// opened. Symbolic links count as what they point to.

#include <QByteArray>
#include <QString>

class QFile;

// The largest file a reader takes. Real files are below 10 MB; anything far
// beyond is a wrong file (a disk image, a log of years) that would only fill
// the memory. Such a file is refused before a byte is read.
//  - text, ini, parameter, protocol, EEPROM-image, key and language files:
inline constexpr qint64 MaxUserFileBytes = qint64(64) << 20;
//  - firmware symbol files (maps, structure and list files), which the
//    linker writes and which grow with every symbol:
inline constexpr qint64 MaxSymbolFileBytes = qint64(256) << 20;

enum class TFileKind { Missing, Regular, Directory, Fifo, Device, Socket, Other };

// What path is, after symbolic links. Resource paths (":/...") are regular.
TFileKind FileKindOf(const QString& path);
// "directory", "FIFO", "device", "socket", "special file"; empty for a
// regular or missing file.
QString FileKindName(TFileKind kind);

// True when path is a regular file. When it is there but is something else,
// a warning "<path> is a FIFO, not a regular file: not read" is logged and
// *reason says "not a regular file (FIFO)". A missing file answers false
// without a warning (*reason: "No such file or directory").
bool CheckRegularFile(const QString& path, QString* reason = nullptr);

// The whole content of the regular file path. False, with the reason, when it
// is missing, not a regular file (warned as above, never opened), larger than
// maxBytes (TooLargeText, nothing read) or cannot be read.
bool ReadRegularFile(const QString& path, QByteArray& bytes, QString* reason = nullptr,
                     qint64 maxBytes = MaxUserFileBytes);
// Opens the regular file path for reading as ReadRegularFile does (never a
// FIFO, device or directory, nothing over maxBytes) but reads nothing, for
// readers that take a large file a piece at a time. False with the reason.
bool OpenRegularFile(const QString& path, QFile& file, QString* reason = nullptr,
                     qint64 maxBytes = MaxUserFileBytes);
// "larger than 64 MB, more than such a file can be: not read".
QString TooLargeText(qint64 maxBytes);
// True when why is the refusal of a file over its limit.
bool IsTooLargeReason(const QString& why);

// The system's text for an errno value ("No space left on device").
QString SystemErrorText(int error);
