#pragma once
// The EEPROM editor's statistics as pure functions: the ranges its two resets
// clear, the lines of the statistics file, and the decoding of the system
// statistics (lockout words, the fault ring, its pointer, the reset counter).
//
// A reset's bounds come from present symbols, or from the first and last row
// of its group when the device names none of the symbols that bound it; a
// bound that neither gives refuses the reset (nothing would otherwise stop a
// missing symbol from counting as address 0 and clearing the blocks below).

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "tools/editor/pagebuilders.h"

struct TSysStatTable;

// An EEPROM symbol's address; nullopt when the description lacks it.
using TEepromLookup = std::function<std::optional<int>(const QString& name)>;

struct TStatRange {
  int First = 0;
  int Last = -1;
};
// The fault-code range ("&Reset Statistik"; fcodeNot: "FCode_Not && Wrong_adr
// löschen" checked) or the counter range ("Reset &Counter"). nullopt, with the
// symbols that would bound it in *missing, when it cannot be set.
// The reduced editor bounds its counters only by EEA_FC_01/EEA_FC_11 + 2 and EEA_BAUSTAND - 1
// (the rows when it names neither).
std::optional<TStatRange> StatisticsResetRange(const TEepromLookup& eeprom, bool counters, bool fcodeNot,
                                               const TBuiltPage& page, QString* missing = nullptr,
                                               bool reduced = false);

// The statistics file: an empty line, then the list layout (caption, date and
// time lines, then "value<TAB>label" per row) or the spreadsheet layout (a
// heading line and one data line, every field followed by a TAB). Values
// padded with spaces to 10 characters.
QStringList StatisticsFileLines(bool spreadsheet, const QString& caption, const QDateTime& when,
                                const QStringList& statLabels, const QStringList& statValues,
                                const QStringList& counterLabels, const QStringList& counterValues);

// The rows of the system parameters by their offset from EEA_LOCKOUT_SYSTEM.
inline constexpr int SysLockoutRow = 0, SysLockout2Row = 4, SysRingRow = 13, SysRingWords = 10, SysPtrRow = 33,
                     SysResCntRow = 34;
// The result row that shows ring word k for pointer ptr: (p - 1 - k) mod 10,
// p = ptr div 2 (1 below 2); never negative, also for a pointer beyond the ring.
int SysRingResultRow(int ptr, int k);

struct TSysDecoded {
  QStringList Results;  // the ten ring words, PTR, RES_CNT (decimal)
  QStringList Memo;     // the lockout words' and ring words' faults, a line each
};
// bytes: the system parameter rows' bytes, by row (missing ones count as 0).
TSysDecoded DecodeSysStat(const QList<quint8>& bytes, const TSysStatTable& table);
