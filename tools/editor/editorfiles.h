#pragma once
// The EEPROM editor's developer parameter files (*.EBP of the FS page, *.EKP
// of the NFS page, *.EMR of the master-reset page) as pure line builders and
// parsers. A file holds: the window's caption with the date and time; an
// empty line; on FS and NFS the byte row of the first bit group
// ("FS-Byte=5         "); then one "label=value" line per row, values padded
// with spaces to 10 characters.
//
// Loading parses the whole file before anything is set. The first two lines
// are skipped; a later non-empty line without "=", or whose value (without
// its padding) is no number refuses the whole file at that line; so does a
// byte line whose label is longer than a label may be (MaxFileLabelLength).
// The n-th row carrying a label takes the n-th line of that exact label (rows
// may share one); lines beyond the rows of their label are ignored. A line
// whose label no row carries (a file of another firmware revision) is skipped
// and its label reported; a row without a line keeps its value, a file that
// ends early loads what it has.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class TDevFileKind { EBP, EKP, EMR };

struct TDevFileSpec {
  const char* Title;       // the dialogs' title
  const char* Filter;      // "text|pattern"
  const char* SaveExt;     // default extension of the save dialog
  const char* OpenExt;     // of the open dialog
  const char* ByteLabel;   // the byte row's label; null: no byte line
};
const TDevFileSpec& DevFileSpec(TDevFileKind kind);

// A value padded with spaces to 10 characters (longer ones stay whole).
QString DevFilePadded(const QString& value);

// The file's lines. byteText is ignored for a kind without a byte line.
QStringList DevFileLines(TDevFileKind kind, const QString& caption, const QDateTime& when, const QString& byteText,
                         const QStringList& labels, const QStringList& values);

struct TDevFileValues {
  std::optional<QString> ByteText;     // the byte row's value, when the file has it
  QList<std::optional<QString>> Rows;  // by row: the value, or none (the row keeps its own)
  int ErrorLine = 0;                   // 1-based line that refused the file; 0: loaded
  QStringList Skipped;                 // the labels no row carries, in file order, each once
};
TDevFileValues ParseDevFile(TDevFileKind kind, const QStringList& lines, const QStringList& labels);
