#pragma once
// The RQX actuator window's own rules, without a widget: its modes and their
// pictures, the analog groups a mode code shows, the drive code's full
// travel, the manual position's step grid and drive bytes, the simulated
// analog input, the filter and hysteresis spins, the linearisation of a
// curve between its end rows, and the number entry of its edits. What the
// RQ 40 window shares lives in the family core (devices/eeprom/rq/).

#include <QChar>
#include <QString>
#include <optional>

#include "devices/eeprom/rq/rqcommission.h"
#include "devices/eeprom/rq/rqfamily.h"
#include "devices/eeprom/rq/rqmanual.h"

namespace Rqx {

// --- modes ------------------------------------------------------------------------
// The modes the caption offers: 10, or 16 with the analog mark.
int ModeCount(const QString& caption);
// A missing mode picture is told for the first five modes; for the others it
// is ignored (there is no picture for every mode).
bool MissingPictureTold(int modeIndex);

// The analog page's groups by the mode code read with it: the priority and
// the run times below code 20, the second curve for 25 and 26.
struct TAnalogGroupsShown {
  bool PriorityAndTimes = false;
  bool SecondCurve = false;
};
TAnalogGroupsShown AnalogGroupsOfCode(int modeCode);

// --- full travel -------------------------------------------------------------------
// The steps for 100 % by the drive code (the status poll's low four bits):
// 0 → 2400, 1 → 320, 2 → 500, 15 → "Openpos" (2400 when 0 or beyond the
// factory row's range); any other code keeps the current count.
int StepsOfDriveCode(int driveCode, int openpos, int current);

// --- direct position -------------------------------------------------------------
enum class TResolution { Fine, Medium, Coarse };
// One press of the step buttons: 1 (fine; 2 from FineStepLimit on going up,
// above it going down), 10 (medium) or 40 (coarse) steps; up stops at the
// full travel, down at 0.
int StepOnce(int steps, TResolution resolution, bool up, int stepsFor100);
// The same on the percent edit: its text to the nearest step (ties to even),
// one press, back to percent with two decimals. Not a number: nullopt.
std::optional<QString> StepPercentText(const QString& text, TResolution resolution, bool up, int stepsFor100);

// "Drive to position": the percent clamped to 0..100 and rounded to
// hundredths, then to the nearest step; the edit shows that step again in
// percent; the bytes go out low byte first. Not a number: nullopt.
struct TPositionCommand {
  int Steps = 0;
  QString Text;
  Rq::TDriveBytes Bytes;
};
std::optional<TPositionCommand> PositionCommand(const QString& text, int stepsFor100);

// --- simulated analog input ----------------------------------------------------------
// The set point in tenths of a milliampere, 0..250 (25.0 mA).
inline constexpr int MaxAnalogTenths = 250;
// The spin buttons: an empty edit counts as 25.0 going up and 0 going down;
// one tenth per press within 0..25.0. Not a number: nullopt.
std::optional<QString> AnalogSetPointStep(const QString& text, bool up, QChar decimalSeparator);
// The value sent: the text in tenths, clamped to 0..250. Empty or not a number: nullopt.
std::optional<int> AnalogSetPointTenths(const QString& text);

// --- analog page -------------------------------------------------------------------
// The filter (0.1..1.0 s) and hysteresis (0.02..0.20 mA) spins, the family's.
using Rq::FilterStep;
using Rq::HysteresisStep;
// Rows 0 and 4 must lie in 0..100 (else the bad one takes the focus and
// nothing changes); rows 1..3 are spread evenly between them. Rows holds
// the five values; the window leaves the edits of rows 0 and 4 as typed.
Rq::TLinearized LinearizeEnds(const Rq::TCurveRows& rows);

// --- number entry --------------------------------------------------------------------
// A typed character of the number edits: digits pass, "," and "." become the
// decimal separator unless the text (without its selection) has one; every
// other character is dropped (nullopt). Editing keys never reach this.
std::optional<QChar> NumberChar(QChar typed, const QString& textWithoutSelection, QChar decimalSeparator);

// --- statistics file -----------------------------------------------------------------
// A statistics row as a line: its text padded with blanks to its edit's
// length and cut to StatisticFieldWidth, " x ", its label.
inline constexpr int StatisticFieldWidth = 8;
QString StatisticLine(const QString& text, int editLength, const QString& label);
// The line read back: the text before the first "x" less the blank before
// it, the label from two characters after it. No "x": nullopt (the file is
// refused whole).
struct TStatisticRow {
  QString Text;
  QString Label;
};
std::optional<TStatisticRow> StatisticRowOfLine(const QString& line);

}  // namespace Rqx
