#pragma once
// The rules of the production parameter-set loader, free of windows and of
// the bus: the ident text from the device's ten ident bytes, the names an
// operator may enter, the parameter-set member's prefix, the lines of the
// type description ([EPX]) and of the parameter set (.pms) put into the
// image to write, and the type test that matches the device to the type key.
//
// Archive lines are checked before they touch the image: a name must map into
// its block (the constants into A..Ac-1, the service parameters into
// V+1..Vc-1) and a value must be a byte; anything else refuses the whole load
// with the member's name and line.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "devices/eeprom/core/eepromcomposer.h"

class TEepromImage;

// The ident text: an answer below 48 as its decimal text, 48..57 as its digit,
// larger answers skipped; an unanswered byte (nullopt) as "-1".
QString SetParasIdentText(const QList<std::optional<int>>& answers);

// An ident number or parameter-set number as entered: one or more of
// [0-9A-Za-z_-], so that it names a member and nothing else.
bool IsSetParasFieldValid(const QString& text);

// The data tables (each read once from the program's data files).
struct TSetParasPrefix {
  QString Word;    // the type key contains it
  QString Prefix;  // the member's prefix then
};
struct TSetParasType {
  QString Digits;   // characters 5..7 of the ident
  QString TypeKey;  // the word the type key must contain
  bool NeedsPb = false;
};
// Loaders refuse a file they cannot take whole with "file:line: why" (a row
// given twice, a malformed row, no rows).
std::optional<QList<TSetParasPrefix>> LoadSetParasPrefixes(const QString& fileName, QString* error = nullptr);
std::optional<QList<TSetParasType>> LoadSetParasTypes(const QString& fileName, QString* error = nullptr);
const QList<TSetParasPrefix>& SetParasPrefixes();
const QList<TSetParasType>& SetParasTypes();

// The member prefix for a type key; empty when the key names no family.
QString SetParasMemberPrefix(const QString& typeKey);

// The type test: characters 5..7 of the ident in the type table, the type key
// containing its word, PB ticked where the row asks for it, and KTV ticked
// when character 8 is "2".
bool SetParasTypeFits(const QString& ident, const QString& typeKey, bool pb, bool ktv);

// The block addresses a load works with (EEPROM addresses, RAM mirrors).
struct TSetParasBlocks {
  int A = -1, Ac = -1;    // the constants block and its checksum byte
  int V = -1, Vc = -1;    // the service block and its checksum byte
  int T = -1;             // the variant byte (EEA_VARIANTE + 1)
  int Mb0003 = -1;        // RAM mirror of the constants block's first byte
  int EpvAnf2 = -1;       // RAM mirror of V + 1
};

// Symbol lookups of the device description.
struct TSetParasSymbols {
  std::function<std::optional<int>(const QString&)> Ram;  // RAM list
  std::function<std::optional<int>(const QString&)> Bit;  // bit list
};

// One name=value line of a member, with its line number (from 1).
struct TSetParasLine {
  QString Name;
  QString Value;
  int Line = 0;
};

// The name=value lines of one section of a member's text (section name
// compared regardless of letter case), in file order, duplicates kept.
QList<TSetParasLine> SetParasSectionLines(const QString& text, const QString& section);

enum class TSetParasMember { TypeDescription, ParameterSet };

// Applies the lines in file order. On a refused line the image may hold the
// lines before it (the caller clears it at the next load) and the answer is
// that line's number; nullopt when every line was taken.
std::optional<int> ApplySetParasLines(TSetParasMember member, const QList<TSetParasLine>& lines,
                                      const TSetParasSymbols& symbols, const TSetParasBlocks& blocks,
                                      TEepromImage& image);

// Go's queued writes, in order: 'W' for every byte A..Ac, then V..Vc, then the
// variant byte T and the test-bench checksum byte P, each with its image byte.
QList<TComposedItem> SetParasWriteItems(const TSetParasBlocks& blocks, int testBenchCrc, const TEepromImage& image);

// The read-back verdict: both blocks carry the checksum of their bytes. Each
// mismatch shows "CRC-Error!".
bool SetParasReadBackRight(const TSetParasBlocks& blocks, const TEepromImage& readBack);
