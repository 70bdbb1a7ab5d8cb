/*
 * Holds the arithmetic and text rules of the RQX window as free functions without state, so the
 * results depend on the arguments alone. Positions are worked out in whole motor steps and turned
 * back into percent, which makes the edit show a value the drive can really take. Input that is no
 * number comes back as nullopt, and the caller then has nothing to show or send.
 */
#include "devices/eeprom/rqx/rqxrules.h"

#include <cmath>

#include "core/widgets/binding.h"
#include "devices/eeprom/rq/rqfamily.h"

namespace Rqx {

namespace {

constexpr int PlainModes = 10;
constexpr int ToldPictures = 5;
constexpr int AnalogModesFrom = 20;
constexpr int SecondCurveCodes[] = {25, 26};
constexpr int FineStep = 1, DoubleStep = 2, MediumStep = 10, CoarseStep = 40;
constexpr int HundredthsOfFull = 10000;

// A percent text in whole steps, ties to even.
std::optional<int> StepsOfPercent(const QString& text, int stepsFor100) {
  // Half a step goes to the even neighbour: 12.5 % of 500 steps is 62.5 and gives 62.
  const std::optional<double> v = NumberOfText(text);
  if (!v || stepsFor100 <= 0) return std::nullopt;
  return int(std::nearbyint(*v / 100.0 * stepsFor100));
}

QString PercentText(int steps, int stepsFor100) {
  return Rq::NumberText(double(steps) * 100.0 / stepsFor100);
}

bool InPercent(const std::optional<double>& v) { return v && *v >= 0.0 && *v <= 100.0; }

}  // namespace

int ModeCount(const QString& caption) { return Rq::IsAnalog(caption) ? int(Rq::RqxModes().size()) : PlainModes; }

bool MissingPictureTold(int modeIndex) { return modeIndex >= 0 && modeIndex < ToldPictures; }

TAnalogGroupsShown AnalogGroupsOfCode(int modeCode) {
  TAnalogGroupsShown g;
  // Code 25 hides the priority and times and shows the second curve; code 20 shows neither group.
  g.PriorityAndTimes = modeCode < AnalogModesFrom;
  g.SecondCurve = modeCode == SecondCurveCodes[0] || modeCode == SecondCurveCodes[1];
  return g;
}

int StepsOfDriveCode(int driveCode, int openpos, int current) {
  switch (driveCode) {
    case 0: return Rq::DefaultStepsFor100;
    case 1: return 320;
    case 2: return 500;
    case 15: return openpos > 0 && openpos <= Rq::MaxStepsFor100 ? openpos : Rq::DefaultStepsFor100;
    default: return current;
  }
}

int StepOnce(int steps, TResolution resolution, bool up, int stepsFor100) {
  int n = resolution == TResolution::Medium ? MediumStep : resolution == TResolution::Coarse ? CoarseStep : FineStep;
  // The two comparisons differ so that up and down mirror each other: from the limit L one press
  // up gives L + 2 and one down returns to L, while down from L gives L - 1.
  if (resolution == TResolution::Fine && (up ? steps >= Rq::FineStepLimit : steps > Rq::FineStepLimit))
    n = DoubleStep;
  // A press that would overshoot lands on the end: with 2400 steps a coarse press up from 2390
  // gives 2400, and one down from 30 gives 0.
  if (up) return steps + n < stepsFor100 ? steps + n : stepsFor100;
  return steps < n ? 0 : steps - n;
}

std::optional<QString> StepPercentText(const QString& text, TResolution resolution, bool up, int stepsFor100) {
  const std::optional<int> s = StepsOfPercent(text, stepsFor100);
  if (!s) return std::nullopt;
  // The typed value is put on the step grid before the press counts: 50 % of 500 steps is 250, a
  // medium press up makes 260, shown as 52 %.
  return PercentText(StepOnce(*s, resolution, up, stepsFor100), stepsFor100);
}

std::optional<TPositionCommand> PositionCommand(const QString& text, int stepsFor100) {
  const std::optional<double> v = NumberOfText(text);
  if (!v || stepsFor100 <= 0) return std::nullopt;
  // Rounding to hundredths comes first and can move the step. With 320 steps, 33.333 becomes 3333,
  // then 106.656 and so step 107, which the edit shows as 33.44.
  const int p = qBound(0, int(std::nearbyint(*v * 100.0)), HundredthsOfFull);
  TPositionCommand c;
  c.Steps = int(std::nearbyint(p / 100.0 / 100.0 * stepsFor100));
  c.Text = PercentText(c.Steps, stepsFor100);
  c.Bytes = Rq::DriveBytes(c.Steps);
  return c;
}

std::optional<QString> AnalogSetPointStep(const QString& text, bool up, QChar decimalSeparator) {
  QString t = text.trimmed();
  if (t.isEmpty()) t = up ? QStringLiteral("25") + decimalSeparator + QLatin1Char('0') : QStringLiteral("0");
  const std::optional<double> v = NumberOfText(t);
  if (!v) return std::nullopt;
  int tenths = int(std::nearbyint(*v * 10.0));
  if (up)
    tenths = tenths >= MaxAnalogTenths ? MaxAnalogTenths : tenths + 1;
  else
    tenths = tenths <= 0 ? 0 : tenths - 1;
  return Rq::NumberText(tenths / 10.0, 1);
}

std::optional<int> AnalogSetPointTenths(const QString& text) {
  const std::optional<double> v = NumberOfText(text);
  if (!v) return std::nullopt;
  return qBound(0, int(std::nearbyint(*v * 10.0)), MaxAnalogTenths);
}

Rq::TLinearized LinearizeEnds(const Rq::TCurveRows& rows) {
  Rq::TLinearized out;
  constexpr int Last = Rq::CurveRowCount - 1;
  // The size is checked first because at() must not be given an index outside the list.
  if (rows.size() != Rq::CurveRowCount) return out;
  if (!InPercent(rows.at(0))) return out;
  if (!InPercent(rows.at(Last))) {
    out.FocusRow = Last;
    return out;
  }
  const double first = *rows.at(0);
  // The step is held in single precision: its rounding shows in the rows' last digits.
  const float d = float((*rows.at(Last) - first) / Last);
  out.Rows << QString::number(first, 'g', 15);
  // From 10 to 20.4 the step 2.6 is held as 2.59999990..., so row 1 reads 12.5999999046326. A
  // double step would change these texts.
  for (int i = 1; i < Last; ++i) out.Rows << QString::number(first + i * double(d), 'g', 15);
  out.Rows << QString::number(*rows.at(Last), 'g', 15);
  out.Ok = true;
  return out;
}

std::optional<QChar> NumberChar(QChar typed, const QString& textWithoutSelection, QChar decimalSeparator) {
  // isDigit also accepts the digits of other scripts; the limit keeps 0 to 9.
  if (typed.isDigit() && typed.unicode() < 0x80) return typed;
  if (typed == QLatin1Char(',') || typed == QLatin1Char('.')) {
    // A separator inside the selection does not count, since the typed character replaces it.
    if (textWithoutSelection.contains(decimalSeparator)) return std::nullopt;
    return decimalSeparator;
  }
  return std::nullopt;
}

QString StatisticLine(const QString& text, int editLength, const QString& label) {
  return text.leftJustified(qMax(0, editLength), QLatin1Char(' ')).left(StatisticFieldWidth) +
         QLatin1String(" x ") + label;
}

std::optional<TStatisticRow> StatisticRowOfLine(const QString& line) {
  // The first "x" divides the line, so a label may contain further ones, but a text with an "x" in
  // it would be split too early.
  const qsizetype x = line.indexOf(QLatin1Char('x'));
  if (x < 0) return std::nullopt;
  TStatisticRow row;
  row.Text = line.left(x);
  // Just the one blank of " x " goes; the blanks that padded the text stay in it.
  row.Text.chop(1);
  row.Label = line.mid(x + 2);
  return row;
}

}  // namespace Rqx
