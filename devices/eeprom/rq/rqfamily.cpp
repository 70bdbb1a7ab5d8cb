/*
 * Pure calculations on captions, step counts, shown numbers and mode tables, with no widget and no
 * state that changes after its first use. Device bytes are first joined into a step count and
 * checked against a range; the conversions then take that count as an argument and return an empty
 * text if it is not positive. Input text goes through NumberOfText, and results go out through
 * NumberText, so they share one format. The mode functions rest on the order of one table, whose
 * index is the item in the list.
 */
#include "devices/eeprom/rq/rqfamily.h"

#include <cmath>

#include "core/formatfixed.h"
#include "core/widgets/binding.h"

namespace Rq {

namespace {

// Where the analog mark goes: behind "RQ40 ZVN" or behind "RQ40".
constexpr int AnalogMarkAtZvn = 8;
constexpr int AnalogMarkAt = 4;
constexpr int ParameterSetBase = 68000;
constexpr int ShownDigits = 4;
constexpr int FilterScale = 10, HysteresisScale = 50;
constexpr int SpinLow = 1, SpinHigh = 10;

int StepsFromBytes(quint8 high, quint8 low) { return high * 256 + low; }

}  // namespace

bool IsAnalog(const QString& caption) { return caption.contains(QLatin1String(AnalogMark)); }
bool IsZvn(const QString& caption) { return caption.contains(QLatin1String(ZvnMark)); }

// Safe to repeat, since a caption that has the mark is returned as it is. "RQ40 12" with the bit
// set becomes "RQ40 4-20mA 12"; the qMin puts the mark at the end of a caption shorter than the
// insert position.
QString CaptionWithAnalogMark(const QString& caption, std::optional<quint8> flags) {
  if (!flags || !(*flags & AnalogFlag) || IsAnalog(caption)) return caption;
  QString c = caption;
  const int at = IsZvn(caption) ? AnalogMarkAtZvn : AnalogMarkAt;
  c.insert(qMin(at, int(c.size())), QLatin1Char(' ') + QLatin1String(AnalogMark));
  return c;
}

std::optional<int> FwNumber(const QString& caption) {
  if (caption.size() < 2) return std::nullopt;
  const QString digits = caption.right(2);
  if (!digits.at(0).isDigit() || !digits.at(1).isDigit()) return std::nullopt;
  return digits.toInt();
}

int StepsAtCreation(std::optional<quint8> high, std::optional<quint8> low) {
  if (!high || !low) return DefaultStepsFor100;
  const int steps = StepsFromBytes(*high, *low);
  // Bytes 0x09 and 0x60 give 9 * 256 + 96 = 2400, the largest count accepted here; 0 or 2401 falls
  // back to the default.
  return steps >= 1 && steps <= DefaultStepsFor100 ? steps : DefaultStepsFor100;
}

// Unlike at creation there is already a count in use, so an implausible answer keeps it instead of
// going back to the default.
int StepsAfterRestart(int current, quint8 high, quint8 low) {
  const int steps = StepsFromBytes(high, low);
  return steps >= 1 && steps <= MaxStepsFor100 ? steps : current;
}

bool StepsValid(std::optional<quint8> high, std::optional<quint8> low) {
  if (!high || !low) return false;
  const int steps = StepsFromBytes(*high, *low);
  return steps >= 1 && steps <= MaxStepsFor100;
}

QString NumberText(double v, int decimals) { return FormatFixed(v, ShownDigits, decimals); }

// With 2400 steps, 33.3 % is 799.2, rounded to 799; that is odd and above the fine range, so it
// becomes 800 and is shown as 33.33.
QString RoundPercentToSteps(const QString& text, int stepsFor100) {
  const std::optional<double> number = NumberOfText(text);
  if (!number || stepsFor100 <= 0) return {};
  // The position as the device's single-precision number.
  const float x = float(*number);
  double s = std::nearbyint(double(stepsFor100) * double(x) / 100.0);  // ties to even
  // Limited while still a double, because converting a value beyond the range of int is undefined.
  if (s > stepsFor100) s = stepsFor100;
  if (s < 0) s = 0;
  int steps = int(s);
  if (steps >= FineStepLimit && steps % 2 == 1) ++steps;
  return NumberText(double(float(steps) / float(stepsFor100) * 100.0f));
}

QString PercentOfSteps(int steps, int stepsFor100) {
  if (stepsFor100 <= 0) return {};
  return NumberText(double(steps) * 100.0 / stepsFor100);
}

QString DegreesOfSteps(int steps, int stepsFor100) {
  if (stepsFor100 <= 0) return {};
  return NumberText(double(steps) * 90.0 / stepsFor100);
}

// Works in whole units of 1/scale, so repeated clicks add up no rounding errors. Filter 0.5 is 5
// units, one up gives 6, shown as 0.6. A value already past the bound is pulled back to it: 1.5 up
// gives 1.0.
std::optional<QString> SpinEditStep(const QString& text, int scale, bool up, int decimals, int bound) {
  const std::optional<double> number = NumberOfText(text);
  if (!number || scale <= 0) return std::nullopt;
  int v = int(std::nearbyint(*number * scale));  // ties to even
  if (up)
    v = v < bound ? v + 1 : bound;
  else
    v = v > bound ? v - 1 : bound;
  return NumberText(double(v) / scale, decimals);
}

std::optional<QString> FilterStep(const QString& text, bool up) {
  return SpinEditStep(text, FilterScale, up, 1, up ? SpinHigh : SpinLow);
}

std::optional<QString> HysteresisStep(const QString& text, bool up) {
  // Units of 0.02 mA: the bounds 1 and 10 stand for 0.02 and 0.20, and 0.04 goes up to 0.06.
  return SpinEditStep(text, HysteresisScale, up, 2, up ? SpinHigh : SpinLow);
}

// Bytes 5 (low) and 1 (high) give 68000 + 5 + 256 = 68261.
int ParameterSetNumber(quint8 low, quint8 high) { return ParameterSetBase + low + 256 * high; }

const QList<TMode>& Modes() {
  using G = TAnalogGroups;
  const QList<int> row1AndT3ToT6{1, 5, 6, 7, 8}, t5t6{7, 8}, t3ToT6{5, 6, 7, 8}, row1AndT5T6{1, 7, 8};
  // Built once, so the returned reference stays valid. The twelve plain modes must stay in front,
  // because ModeCount offers a caption without the analog mark just the first twelve items.
  static const QList<TMode> modes{
      {1, row1AndT3ToT6, G::PriorityTimesCurve1}, {2, t5t6, G::PriorityTimesCurve1},
      {3, t5t6, G::PriorityTimesCurve1},          {4, t5t6, G::PriorityTimesCurve1},
      {5, row1AndT3ToT6, G::PriorityTimesCurve1}, {6, {}, G::PriorityTimesCurve1},
      {7, t3ToT6, G::PriorityTimesCurve1},        {8, t3ToT6, G::PriorityTimesCurve1},
      {9, row1AndT5T6, G::PriorityTimesCurve1},   {10, t5t6, G::PriorityTimesCurve1},
      {11, {}, G::PriorityTimesCurve1},           {12, t3ToT6, G::PriorityTimesCurve1},
      {21, row1AndT3ToT6, G::Curve1},             {22, row1AndT3ToT6, G::Curve1},
      {23, row1AndT3ToT6, G::Curve1},             {24, row1AndT5T6, G::Curve1},
      {25, row1AndT3ToT6, G::Curves1And2},        {26, row1AndT3ToT6, G::Curves1And2},
      {27, {}, G::Curve1},
  };
  return modes;
}

int ModeCount(const QString& caption) {
  constexpr int PlainModes = 12;
  return IsAnalog(caption) ? int(Modes().size()) : PlainModes;
}

int ModeIndexOfCode(int code) { return ModeIndexOfCode(Modes(), code); }

std::optional<int> ModeCodeOfIndex(int index) { return ModeCodeOfIndex(Modes(), index); }

const QList<TMode>& RqxModes() {
  // Filtered from Modes, so a change to a mode's rows or groups there applies here too. The items
  // shift: code 21 is item 12 in Modes but item 10 here.
  static const QList<TMode> modes = [] {
    constexpr int PlainLast = 10, AnalogFirst = 21, AnalogLast = 26;
    QList<TMode> out;
    for (const TMode& m : Modes())
      if (m.Code <= PlainLast || (m.Code >= AnalogFirst && m.Code <= AnalogLast)) out << m;
    return out;
  }();
  return modes;
}

int ModeIndexOfCode(const QList<TMode>& modes, int code) {
  for (int i = 0; i < modes.size(); ++i)
    if (modes.at(i).Code == code) return i;
  // An unknown code cannot be told apart from the first mode by the result.
  return 0;
}

std::optional<int> ModeCodeOfIndex(const QList<TMode>& modes, int index) {
  if (index < 0 || index >= modes.size()) return std::nullopt;
  return modes.at(index).Code;
}

TOutputView OutputView(int functionItem, int faultItem) {
  TOutputView v;
  v.MinMaxVisible = functionItem == FreePositionItem;
  v.CompareVisible = functionItem < 0 || (functionItem >= 1 && functionItem <= 4);
  // Items such as 0 or 5 hide the comparison and reset it; no selection (-1) keeps it visible and
  // untouched.
  v.CompareReset = !v.CompareVisible;
  // The first test matters when both are -1: no selection must not count as the fault item of a
  // window that has none.
  v.FaultVisible = faultItem >= 0 && functionItem == faultItem;
  return v;
}

}  // namespace Rq
