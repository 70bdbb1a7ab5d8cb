#pragma once
// The test-bench data of a device, free of windows and of the bus: the
// packings of the RAdi2 block's fields (build level, variant, serial number,
// ident and parameter-set words), the rows of the info-number path and of the
// symbol-addressed path, the test-bench checksum of the info-number path, the
// items of the statistics clear and the resets, and the two data tables (the
// customer list, the info-number rows).
//
// A text is packed only when the decoder gives it back unchanged: a build
// level, serial number or variant that the device could not show again is
// refused, so a write never stores something else than the user typed.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "devices/eeprom/core/eepromcomposer.h"

class TEepromImage;

// A text of the test-bench window by key, German as given, through the language tables.
QString TestBenchText(const char* key, const char* german);

// ---- the RAdi2 block's fields ------------------------------------------------

// "C2307": a capital letter, the number 00..63, a two-digit year. The year
// sits in five bits shifted by five: only 95..99 and 00..26 fit.
std::optional<std::array<quint8, 2>> PackBuildLevel(const QString& text);
QString BuildLevelText(quint8 b0, quint8 b1);

// Two numbers 0..255: four characters split 2 + 2, six characters 3 + 3.
std::optional<std::array<quint8, 2>> PackVariant(const QString& text);
QString VariantText(quint8 b0, quint8 b1);

// The serial number: up to 340,000 stored as it is; above 84,000,000 stored
// as the difference with bit 23 set. Only what reads back the same is taken:
// 0..340,000 and 84,340,001..92,388,607.
inline constexpr qint64 SerialPlainMax = 340000;
inline constexpr qint64 SerialOffset = 84000000;
inline constexpr qint64 SerialOffsetMin = SerialOffset + SerialPlainMax + 1;
inline constexpr qint64 SerialOffsetMax = SerialOffset + 0x7FFFFF;
std::optional<std::array<quint8, 3>> PackSerial(const QString& text);
qint64 SerialValue(quint8 b0, quint8 b1, quint8 b2);

// The ident number: a word 0..65535, low byte first.
std::optional<quint16> PackIdentNumber(const QString& text);
// The parameter-set word: 0..65535, or 0..32767 with bit 15 set for msb.
std::optional<quint16> PackParameterSetWord(const QString& text, bool msb);

// What the ident variant shows of the parameter-set word.
struct TParaWordView {
  bool Msb = false;       // bit 15 set: the leading part of the ident number
  int Shown = 0;          // the value in the parameter-set edit
  QString IdentLabel;     // the caption of the ident number's label
};
// entryIdent: the ident of device-table entry 1 ("110" in it: the 8436 series).
TParaWordView ParaWordView(quint16 word, const QString& entryIdent);
// The caption of the parameter-set label while msb is ticked or not.
QString ParaNrLabel(bool msb);

// The block of a VTK 370 firmware 03 lies 250 bytes below its symbols.
inline constexpr int Vtk370Fw03Shift = 250;
bool IsVtk370Fw03(std::optional<int> firmwareHigh, std::optional<int> firmwareLow);

// ---- the items of the clear and the resets -----------------------------------

// The reset options, in the order they run.
enum class TResetOption { Statistics, FaultHistory, KlsId, KessBits };
inline constexpr int ResetOptionCount = 4;

// The symbols an action needs (EEPROM addresses; Kess: RAM addresses).
QStringList ResetSymbols(TResetOption option);
QStringList ClearStatisticsSymbols();

// The addresses of the symbols, by name; a missing one is absent.
using TSymbolAddresses = QHash<QString, int>;

// 'W' 0 over EEA_WRONG_ADR .. EEA_N_ZUE + 2.
QList<TComposedItem> ClearStatisticsItems(const TSymbolAddresses& a);
// The queued items of one option (none for the Kess bits, which run outside the queue).
QList<TComposedItem> ResetItems(TResetOption option, const TSymbolAddresses& a);
// The names an option lacks in a (empty: all there, and each span runs forward).
QStringList MissingSymbols(const QStringList& names, const TSymbolAddresses& a);

// ---- the info-number path -----------------------------------------------------

enum class TCComRowForm { Value, DwordLow, DwordHigh, DotDate, WeekYear, Time, Char, LowByte, None };

struct TCComRow {
  quint16 Number = 0;
  QString Row;  // the row it is shown in; empty: read for the checksum only
  TCComRowForm Form = TCComRowForm::None;
  bool Secret = false;  // shown masked, never written anywhere
  bool Final = false;   // shown only once the whole list is read
};

// Refused: a line without number, row and form, an unknown form, a number or
// a row given twice (a double word's halves share a row), no row at all.
std::optional<QList<TCComRow>> LoadCComRows(const QString& fileName, QString* error = nullptr);
// The program's table, in reading order (empty if its data file were broken).
const QList<TCComRow>& TestBenchCComRows();
// The row names, each once, in the order the edit group shows them.
QStringList TestBenchRowNames();

// The texts of the rows from the values read (by info number); a row whose
// numbers are not all there stays out. The final rows (parameter set, build
// level) are only given with complete.
QHash<QString, QString> CComRowTexts(const QList<TCComRow>& rows, const QHash<int, quint16>& values, bool complete);

// The test-bench checksum over 4005..4019, each low byte first.
inline constexpr int CComChecksumFirst = 4005;
inline constexpr int CComChecksumLast = 4019;
inline constexpr int CComChecksumNumber = 4020;
std::optional<quint8> CComTestBenchChecksum(const QHash<int, quint16>& values);
bool CComTestBenchChecksumRight(const QHash<int, quint16>& values);

// ---- the symbol-addressed path -----------------------------------------------

// The symbols of that path, in the order of its rows.
QStringList SymbolPathSymbols();
// The first and last address the read takes (nullopt when a symbol is missing
// or the span runs backwards).
std::optional<std::pair<int, int>> SymbolPathSpan(const TSymbolAddresses& a);
// The rows from the bytes read.
QHash<QString, QString> SymbolPathRows(const TSymbolAddresses& a, const TEepromImage& image);

// ---- the customer list --------------------------------------------------------

// Refused: an empty line's name, a name given twice, no "Standard" first.
std::optional<QStringList> LoadCustomers(const QString& fileName, QString* error = nullptr);
const QStringList& TestBenchCustomers();
