#pragma once
// What the VTK 5xx window makes of the device's blocks and of its two name
// files, without a widget: pure functions a test drives with bytes and lines.
//
// Blocks hold 16-bit numbers low byte first. A number list (parameters, HW,
// test bench) gives one row per number, 0 skipped (and the PIN 3154 in the
// parameter block). A counter list gives one row per pair: the first number
// is the counter's low word and names the row, the second its high word.
// Pairs are counted over the whole block, not per telegram, so a telegram
// size that splits a pair does not shift every later row.
//
// Name files: "Infonummern_varnik.csv" lines "number;name;second name;...",
// "FCodes_varnik.csv" lines "007;text" (the code padded to three digits).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The info number the parameter block lists but the window never shows: the PIN.
inline constexpr quint16 Vtk5xxPinNumber = 3154;

// The numbers of a list block, 0 (and with skipPin the PIN) left out.
QList<quint16> Vtk5xxBlockNumbers(const QByteArray& block, bool skipPin);

struct TVtk5xxCounterPair {
  quint16 Low = 0;   // names the row
  quint16 High = 0;  // 0: the row has no high word
};
// The pairs of a counter block; a pair whose first number is 0 gives no row.
QList<TVtk5xxCounterPair> Vtk5xxCounterPairs(const QByteArray& block);

// The row label of an info number: the second field of the first line
// "number;..." (else the third, else "???") followed by "(number)"; no such
// line: the key "number;". A field counts only when a ";" follows it.
QString Vtk5xxInfoNrName(const QStringList& lines, int number);
// The text of a fault or warning code: 0 empty; the rest of the first line
// "ccc;" after its ";" ("???" when empty) + "(" code ")"; no line: the key "ccc;".
QString Vtk5xxFCodeToError(const QStringList& lines, int code);

// The name files in the work folder.
inline constexpr const char* Vtk5xxNamesFile = "Infonummern_varnik.csv";
inline constexpr const char* Vtk5xxCodesFile = "FCodes_varnik.csv";
// Reads one name file from the work folder line by line, each line filtered
// to the characters a name may hold; a missing or unreadable file shows the
// open routine's message and gives no lines.
QStringList Vtk5xxReadNameFile(const QString& fileName);
