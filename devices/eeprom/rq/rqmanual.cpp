/*
 * The arithmetic behind manual operation: set points, single steps, positions and the analog
 * value, turned from text to device units and back. Each function depends on its arguments alone.
 * Where no usable value or move exists the optional results are empty, so a caller must check them
 * before sending anything.
 */
#include "devices/eeprom/rq/rqmanual.h"

#include <cmath>

#include "core/widgets/binding.h"
#include "devices/eeprom/rq/rqfamily.h"

namespace Rq {

namespace {

constexpr int MaxTenths = 200;  // 20 mA
constexpr int DriveFlag = 0x80;
const QString NoValue = QStringLiteral("--");

bool FullTravelValid(int fullTravel) { return fullTravel >= 1 && fullTravel <= MaxStepsFor100; }

}  // namespace

TSetPointTexts SetPointTexts(int steps, int fullTravel) {
  if (!FullTravelValid(fullTravel)) return {NoValue, NoValue, NoValue};
  const int s = qBound(0, steps, fullTravel);
  return {QString::number(s), PercentOfSteps(s, fullTravel), DegreesOfSteps(s, fullTravel)};
}

// An unusable full travel gives no result, but text that is no number counts as 0. With 2400
// steps, 28.85 degrees is 769.33, rounded to 769 and raised to 770.
std::optional<int> SetPointSteps(const QString& text, bool degrees, int fullTravel) {
  if (!FullTravelValid(fullTravel)) return std::nullopt;
  const std::optional<double> number = NumberOfText(text);
  if (!number) return 0;
  const float value = float(*number);
  int steps = int(std::nearbyint(double(value) / (degrees ? 90.0 : 100.0) * fullTravel));  // ties to even
  if (steps > FineStepLimit && steps % 2 == 1) ++steps;
  return qBound(0, steps, fullTravel);
}

// From 768 a single step goes to 770, while StepDown from 768 goes to 767, back into the fine
// range. A step past the end is refused, not shortened.
std::optional<int> StepUp(int steps, int n, int fullTravel) {
  if (steps >= FineStepLimit && n == 1) n = 2;
  if (steps + n > fullTravel) return std::nullopt;
  return steps + n;
}

std::optional<int> StepDown(int steps, int n) {
  if (steps > FineStepLimit && n == 1) n = 2;
  if (steps < n) return std::nullopt;
  return steps - n;
}

bool PositionsValid(const QString& open, const QString& intermediate, const QString& low) {
  const std::optional<double> o = NumberOfText(open), i = NumberOfText(intermediate), l = NumberOfText(low);
  if (!o || !i || !l) return false;
  for (double v : {*o, *i, *l})
    if (v < 0 || v > 100) return false;
  // Compared in single precision, so values that differ only beyond it count as equal and are
  // rejected.
  return float(*l) < float(*o) && float(*i) < float(*o);
}

TPositionTexts PositionsOfBytes(const QList<quint8>& b) {
  if (b.size() < 6) return {};
  auto text = [&](int i) { return NumberText((b.at(i) * 256 + b.at(i + 1)) / 100.0); };
  // Three pairs, high byte first, in hundredths: 0x13, 0x88 is 5000, or 50 %. The last pair comes
  // second in the result.
  return {text(0), text(4), text(2)};
}

std::optional<int> PositionHundredths(const QString& text) {
  const std::optional<double> number = NumberOfText(text);
  if (!number) return std::nullopt;
  return int(std::nearbyint(double(float(*number)) * 100.0));
}

std::optional<int> AnalogTenths(const QString& text) {
  const std::optional<double> number = NumberOfText(text);
  if (!number) return std::nullopt;
  const double mA = *number <= 0 ? 0.0 : qMin(*number, 20.0);
  return int(std::nearbyint(mA * 10.0));
}

QString AnalogText(int tenths) { return NumberText(tenths / 10.0, 1); }

// Large steps stop at the ends: 195 up by 10 gives 200, and 4 down by 10 gives 0.
int AnalogStep(int t, TAnalogButton button) {
  switch (button) {
    case TAnalogButton::Down01:
      return t > 0 ? t - 1 : t;
    case TAnalogButton::Up01:
      return t < MaxTenths ? t + 1 : t;
    case TAnalogButton::Up1:
      if (t >= MaxTenths) return t;
      return t > MaxTenths - 10 ? MaxTenths : t + 10;
    case TAnalogButton::Down1:
      if (t <= 0) return t;
      return t < 10 ? 0 : t - 10;
  }
  return t;
}

TDriveBytes DriveBytes(int steps) {
  // Fifteen bits leave the top bit of the high byte free for the flag: 800 (0x0320) becomes 0x20
  // and 0x83.
  const int s = qBound(0, steps, 0x7FFF);
  return {quint8(s & 0xFF), quint8((s >> 8) | DriveFlag)};
}

}  // namespace Rq
