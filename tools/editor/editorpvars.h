#pragma once
// The EEPROM editor's P-variables without widgets (and, in the same table,
// the master addresses of its bus address choice): the lines of the list
// ("<name>;<comment>;<type caption>;<offset>;<gain>;<precision>,<decimals>"),
// their *.PVR files, the type captions with their data types and plot ranges
// and the automatic type choice (tools/data/editorpvars.txt), and what a
// visualisation makes of each line: a row or a box on "Prozesswerte" and a
// line on the logger chart.
//
// A bit line is plotted on a level of its own below zero: the k-th one of
// the list between -2k and -2k + 1, as a step line. A bit name with
// "_un8_b<n>" or "_un16_b<n>" reads that bit of a byte or of a low-byte-first
// word; the marker without a valid bit number leaves the box unbound and
// makes no line.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/mucvar.h"

struct TPVarType {
  QString Caption;   // the choice's text ("SInt (HL)")
  QString TypeName;  // the data type's name ("SInt")
  double PlotMin = 0;
  double PlotMax = 0;
};
struct TPVarAuto {
  QString Part;
  QString Caption;
};
struct TPVarTables {
  QList<TPVarType> Types;
  QList<TPVarType> Reduced;  // the reduced editor's choices (their captions name the byte order otherwise)
  QList<TPVarAuto> Autos;
  QList<quint8> Addresses;  // the bus address choice's master addresses
  // Either form's type of a caption.
  const TPVarType* Type(const QString& caption) const;
  QStringList Captions(bool reduced = false) const;
};
// Refused: an unknown kind, a caption, name part or address given twice, a
// type name the data types lack, a range that is no pair of numbers with min
// below max, an automatic choice of a caption the list lacks, an address that
// is not two hex digits, no "Bit" type.
std::optional<TPVarTables> LoadPVarTables(const QString& fileName, QString* error = nullptr);
// The program's tables (empty if its data file were broken).
const TPVarTables& PVarTables();

// The choice's caption for a chosen symbol line; empty: the choice stays.
QString AutoTypeCaption(const QString& line);

// The thirteen line colours; line i takes colour i mod 13.
QColor PVarColour(int index);
inline constexpr int PVarColourCount = 13;

struct TPVarLine {
  QString Name;
  QString Comment;
  QString Type;  // a type caption
  double Offset = 0;
  double Gain = 1;
  int Precision = 6;
  int Decimals = 0;
  // The list's text; offset and gain in the user's decimal form.
  QString Text() const;
  // Six fields, a known caption, numbers where numbers belong; nullopt with
  // why in *error otherwise.
  static std::optional<TPVarLine> Parse(const QString& text, QString* error = nullptr);
};
// The line the "&Wert einfügen" button adds: the symbol up to its "/", the
// comment, type and the edits' texts as they stand. Nullopt (nothing added)
// without a symbol or when a number edit holds no number.
std::optional<QString> PVarLineText(const QString& symbolLine, const QString& comment, const QString& type,
                                    const QString& offset, const QString& gain, const QString& precision);
// A *.PVR file's lines taken whole: nullopt with "<file>:<line>: <why>" in
// *error at the first line that is refused (blank lines are skipped).
std::optional<QStringList> ParsePVarFile(const QString& fileName, const QStringList& lines, QString* error);

// What a visualisation makes of one line.
struct TPVarPlan {
  TPVarLine Line;
  bool Bit = false;    // a box (else a row)
  bool Bound = true;   // the box is read (a marker without a bit number: not)
  TDataTyp DataTyp = dtUChar;
  quint16 Mask = 0;    // with the masked types: the one bit; 0 otherwise
  double Factor = 1;   // of the line's point
  double Offset = 0;
  double PlotMin = 0;
  double PlotMax = 0;
  QColor Colour;
  bool Step = false;
};
// The plans of the lines in their order (line i with colour i mod 13); a
// line that does not parse gets none. Both editors bind a bit line the same
// way: a "_un8_b<n>"/"_un16_b<n>" name (the only bit names a linker map
// gives) with that bit's mask, any other name as a bit. A row's line is
// plotted within its type's range, widened to hold every value the
// variable's gain and offset make of that range.
QList<TPVarPlan> PlanPVars(const QStringList& lines);
// The bit of a "_un8_b<n>"/"_un16_b<n>" name: the type and the mask; nullopt
// for a name without either marker, {dtBit, 0} for a marker without a valid
// bit number.
struct TBitBinding {
  TDataTyp DataTyp = dtBit;
  quint16 Mask = 0;
};
std::optional<TBitBinding> BitBinding(const QString& name);

// The sizes of the "Prozesswerte" page after a visualisation: the boxes in
// five columns, three when a caption is longer than 29 characters; both
// groups a little higher than their rows need (room for a scroll bar).
inline constexpr int BitColumnsWide = 5;
inline constexpr int BitColumnsNarrow = 3;
inline constexpr int BitCaptionLongest = 29;
inline constexpr int BitBoxesExtraHeight = 10;
inline constexpr int ByteRowsExtraHeight = 50;
inline constexpr int ByteRowColumns = 3;
inline constexpr int ByteRowLabelWidth = 150;
int BitColumns(const QStringList& captions);
