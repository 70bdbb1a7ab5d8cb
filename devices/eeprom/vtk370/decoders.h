#pragma once
// What the VTK 370 reports, decoded: its two fault-history rings, the two
// seven-segment status digits and the sums of the fault-counter groups.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TEepromImage;

namespace Vtk370 {

// A ring of ten three-byte records (fault code, operating hour low, high)
// from First to Last, with the 16-bit pointer at PointerHigh:PointerLow on
// the last byte of the newest record (0xFFFF: never written, counts as Last).
struct THistoryRing {
  int First = -1, Last = -1, PointerHigh = -1, PointerLow = -1;
};
struct THistoryRecord {
  int Code = 0;
  int Hours = 0;
  bool operator==(const THistoryRecord&) const = default;
};
inline constexpr int HistoryRows = 10;
inline constexpr int HistoryRecordSize = 3;
// The ten rows, newest in row 0 and the record right after the pointer (the
// oldest) in row 9. nullopt when the pointer does not stand on a record's
// last byte inside the ring (or the ring is not ten records): nothing of the
// image is trusted then.
std::optional<QList<THistoryRecord>> DecodeHistoryRing(const TEepromImage& image, const THistoryRing& ring);
// A little-endian counter of the image (0 when outside).
int CounterAt(const TEepromImage& image, int address, int bytes);

// A segment pattern (a..g in bits 0..6, bit 7 the decimal point) as a character; empty when unknown.
QString SevenSegmentChar(int pattern);
struct TSevenSegment {
  QString Tens, TensDot, Units, UnitsDot;
  bool operator==(const TSevenSegment&) const = default;
};
TSevenSegment SevenSegmentDigits(int tens, int units);

// The sum of a fault group's rows (each to the nearest integer; a blank row counts 0).
long long RowSum(const QStringList& texts);
// A sum combo's items: each row's text padded to the edit length, a blank, the row's caption.
QStringList SumComboItems(const QStringList& texts, const QStringList& captions, int editLength);

}  // namespace Vtk370
