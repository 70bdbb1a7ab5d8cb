#pragma once
// Files the program reads by a configured or conventional name (the key
// file, Tyn.Ini, symbol, list and parameter files, language tables) are read
// only when they are regular files. A FIFO would block the reading thread for
// ever, a device such as /dev/zero never ends, a directory has no bytes: such
// a name is refused with a warning naming it and what it is, and it is never
// opened. Symbolic links count as what they point to.

#include <QByteArray>
#include <QString>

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
// is missing, not a regular file (warned as above, never opened) or cannot be
// read.
bool ReadRegularFile(const QString& path, QByteArray& bytes, QString* reason = nullptr);

// The system's text for an errno value ("No space left on device").
QString SystemErrorText(int error);
