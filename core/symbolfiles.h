#pragma once
// Readers of the firmware symbol files and their list files. Each reader takes
// the file's bytes and a display name and fills lists, answering what it found
// and every problem with the file name and the line (the byte offset for the
// binary ".SYC"). Readers never show anything and never touch the disk, so
// tests and fuzzers feed them bytes; TBusDevice::Create finds the files,
// reads them and shows the reports.
//
// Text files are read as Windows-1252 with CR LF or LF line ends.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QIODevice;

#include "core/busdevice.h"
#include "core/regularfile.h"
#include "core/symbols.h"

// The symbol lists a symbol-file reader fills.
struct TSymbolLists {
  TSymbsColl BitList{skBit};
  TSymbsColl RamList{skRam};
  TSymbsColl XramList{skXram};
  TSymbsColl SfrList{skSfr};
  TSymbsColl ConstList{skConst};
  std::unique_ptr<TSymbsColl> CcList;  // created on the first CC code

  // Empties every list and drops the CC-code list.
  void Clear();
};

// One finding of a reader.
struct TFileDiag {
  enum Level { Note, Warning, Error };
  Level Severity = Error;
  QString File;
  int Line = 0;        // 1-based; 0 when the finding has no line
  qint64 Offset = -1;  // byte offset in a binary file; -1 when none
  QString Text;

  // "file:line: text", "file: byte n: text" or "file: text".
  QString ToString() const;
};

struct TReadResult {
  // The file is malformed: nothing read from it may be used.
  bool Refused = false;
  // What the reader answers: the RAM list is not empty (".M51", ".MAP"), the
  // file was read (the others).
  bool Answer = false;
  QList<TFileDiag> Diags;

  // The findings of one level, as texts.
  QStringList Messages(TFileDiag::Level level) const;
};

// The kinds of symbol file, told by the file name's suffix (letter case ignored).
enum class TSymbolFileType { Unknown, Syc, Sym, M51, Map };
TSymbolFileType SymbolFileTypeOf(const QString& fileName);

// Binary ".SYC": sections of RAM, bit, SFR, constant and XRAM symbols. A count,
// name, value or trailer that runs past the end refuses the file.
TReadResult ReadSycFile(const QByteArray& bytes, const QString& displayName, TSymbolLists& lists);
// Sectioned text ".SYM"/".SLW": [RAMLIST], [BITLIST], [SFRLIST], [CONSTLIST],
// [XRAMLIST] of name = value (decimal, or hexadecimal after "$"). A value
// that is not a 16-bit integer refuses the file.
TReadResult ReadSymFile(const QByteArray& bytes, const QString& displayName, TSymbolLists& lists);
// Keil linker map ".M51" (symbol table, layouts A and B). A taken line with a
// malformed address refuses the file; a file without a symbol table answers
// false with an error.
TReadResult ReadM51File(const QByteArray& bytes, const QString& displayName, TSymbolLists& lists);
// NEC 78K0 / RL78 linker map ".MAP". structBytes: the structure file, searched
// for the XRAM page when the map has none. Entries whose address is not
// hexadecimal are skipped and listed; a map without a symbol-table header
// answers false with an error.
TReadResult ReadMapFile(const QByteArray& bytes, const QString& displayName, TSymbolLists& lists,
                        const QByteArray& structBytes = QByteArray());
// The same from an open device read a piece of chunkBytes at a time, so a
// large map is never held whole. A read error, or a device that holds more
// than maxBytes, refuses the file with the reason.
TReadResult ReadMapFile(QIODevice& device, const QString& displayName, TSymbolLists& lists,
                        const QByteArray& structBytes = QByteArray(), qint64 chunkBytes = qint64(1) << 20,
                        qint64 maxBytes = MaxSymbolFileBytes);
// Structure file "<base>_z.str": expands structured RAM and XRAM variables
// into member symbols and adds [ROM-KONSTANTEN] to the constants.
TReadResult ReadStructFile(const QByteArray& bytes, const QString& displayName, TSymbolLists& lists);

// The list files of a symbol file: "P" and "PTX" (parameter sets) and "PV"
// (process values).
enum class TListKind { P, PTX, PV };
struct TListFileContents {
  TParamSets ParamSets;
  TProcessVars ProcessVars;
  QStringList FormLines;
};
// Reads list-file lines of pairs key=value separated by ";". A value that is
// no number keeps its default with a warning; a factor 0 keeps 1 with a warning.
TReadResult ReadListFile(const QByteArray& bytes, const QString& displayName, TListKind kind,
                         TListFileContents& contents);

// The path of name (absolute, or relative to one of dirs in turn) whose last
// part matches without regard to letter case; empty when there is none. An
// exact match is preferred.
QString LocateFileNoCase(const QString& name, const QStringList& dirs);
