/*
 * Turns raw bytes, segment patterns and row texts into what the window shows: ordered fault
 * records, counters, display characters and sums. DecodeHistoryRing checks the ring's length, its
 * place in the image and the pointer before it reads a record, and its later dereferences and row
 * indexes depend on those checks. The functions keep no state between calls.
 */
#include "devices/eeprom/vtk370/decoders.h"

#include <cmath>

#include "core/widgets/binding.h"
#include "devices/eeprom/core/eepromimage.h"

namespace Vtk370 {

namespace {

constexpr int NeverWritten = 0xFFFF;

int Hours(const TEepromImage& image, int low) { return int(image.Le(low, 2).value_or(0)); }

}  // namespace

std::optional<QList<THistoryRecord>> DecodeHistoryRing(const TEepromImage& image, const THistoryRing& ring) {
  if (ring.Last - ring.First + 1 != HistoryRows * HistoryRecordSize || !image.Contains(ring.First, 30)) return {};
  const std::optional<quint8> high = image.At(ring.PointerHigh), low = image.At(ring.PointerLow);
  if (!high || !low) return {};
  int p = (*high << 8) | *low;
  // Last ends the tenth record, so an unwritten ring passes the next check and is listed from its
  // end backwards.
  if (p == NeverWritten) p = ring.Last;
  if (p < ring.First || p > ring.Last || (p - ring.First) % HistoryRecordSize != HistoryRecordSize - 1) return {};
  // With First 100, Last 129 and p 105, the first loop puts the records at 103 and 100 into rows 0
  // and 1. The second puts the record at 106 into row 9 and works up to row 2 for the one at 127.
  QList<THistoryRecord> rows(HistoryRows);
  // Newest first, down to the ring's start.
  for (int i = p; i - 2 >= ring.First; i -= HistoryRecordSize)
    rows[(p - i) / HistoryRecordSize] = {*image.At(i - 2), Hours(image, i - 1)};
  // Then the older records after the pointer: the one right after it is the oldest.
  for (int i = p + 1; i + 2 <= ring.Last; i += HistoryRecordSize)
    rows[HistoryRows - 1 - (i - p + 1) / HistoryRecordSize] = {*image.At(i), Hours(image, i + 1)};
  return rows;
}

int CounterAt(const TEepromImage& image, int address, int bytes) { return int(image.Le(address, bytes).value_or(0)); }

QString SevenSegmentChar(int pattern) {
  struct TSegment {
    int Pattern;
    char Char;
  };
  static constexpr TSegment Table[] = {{6, '1'},   {7, '7'},   {28, 'u'},  {56, 'L'},  {57, 'C'},  {63, '0'},
                                       {64, '-'},  {79, '3'},  {80, 'r'},  {82, '/'},  {88, 'c'},  {91, '2'},
                                       {92, 'o'},  {94, 'd'},  {102, '4'}, {109, '5'}, {111, '9'}, {113, 'F'},
                                       {115, 'P'}, {118, 'H'}, {119, 'A'}, {121, 'E'}, {124, 'b'}, {125, '6'},
                                       {127, '8'}};
  // Bit 7 is dropped before the lookup, so 134 is found as 6 and gives "1"; SevenSegmentDigits
  // reports the point separately.
  const int segments = pattern & 0x7F;
  for (const TSegment& s : Table)
    if (s.Pattern == segments) return QString(QLatin1Char(s.Char));
  return {};
}

TSevenSegment SevenSegmentDigits(int tens, int units) {
  const auto dot = [](int p) { return p >= 128 ? QStringLiteral(".") : QString(); };
  return {SevenSegmentChar(tens), dot(tens), SevenSegmentChar(units), dot(units)};
}

// Rounding comes before adding: 1.4 and 1.4 give 2, not 3.
long long RowSum(const QStringList& texts) {
  long long sum = 0;
  for (const QString& t : texts)
    // Halves to the even number, as every value of the window.
    if (const std::optional<double> v = NumberOfText(t)) sum += (long long)std::nearbyint(*v);
  return sum;
}

QStringList SumComboItems(const QStringList& texts, const QStringList& captions, int editLength) {
  QStringList items;
  // leftJustified does not cut, so a text longer than editLength pushes its caption to the right.
  // A missing caption becomes empty.
  for (int i = 0; i < texts.size(); ++i)
    items << texts.at(i).leftJustified(editLength) + QLatin1Char(' ') + captions.value(i);
  return items;
}

}  // namespace Vtk370
