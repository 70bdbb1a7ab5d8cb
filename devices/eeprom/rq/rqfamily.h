#pragma once
// The rules the windows of the RQ 40 family share, without a widget: motor
// steps and percentages, the caption marks of the variants, the operating-mode
// table and the small spin steps. The RQ 40 window and its manual-operation
// window use them, and so does the later RQX window.
//
// Steps: the factory block holds the motor steps for 100 % opening (90°) as
// two bytes, high byte first, right after its flag byte. A count is only
// trusted when both bytes were answered and it lies in the range the factory
// row allows; otherwise the window keeps to a known count, so nothing ever
// divides by zero or by a count the device never gave.

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace Rq {

// The steps assumed until the device says otherwise (and offline).
inline constexpr int DefaultStepsFor100 = 2400;
// The largest count the factory row "Openpos" takes.
inline constexpr int MaxStepsFor100 = 5000;
// From this step on the motor moves in double steps: an odd step is rounded up.
inline constexpr int FineStepLimit = 768;
// The caption marks of the variants.
inline constexpr char AnalogMark[] = "4-20mA";
inline constexpr char ZvnMark[] = "ZVN";
// The flag byte's bit of the analog variant.
inline constexpr quint8 AnalogFlag = 0x04;

bool IsAnalog(const QString& caption);
bool IsZvn(const QString& caption);

// The caption after the factory flag byte was read: " 4-20mA" inserted when
// the analog bit is set and the caption has no mark yet (behind "RQ40 ZVN" for
// a ZVN caption, else behind "RQ40"). No byte (a failed read): unchanged.
QString CaptionWithAnalogMark(const QString& caption, std::optional<quint8> flags);

// The firmware number: the caption's last two characters when both are digits.
std::optional<int> FwNumber(const QString& caption);

// The steps read at creation: both bytes answered and 1..DefaultStepsFor100,
// else DefaultStepsFor100.
int StepsAtCreation(std::optional<quint8> high, std::optional<quint8> low);
// The steps after a restart: 1..MaxStepsFor100, else the current count stays.
int StepsAfterRestart(int current, quint8 high, quint8 low);
// Whether a count read from the manual window's two answers can be used.
bool StepsValid(std::optional<quint8> high, std::optional<quint8> low);

// The family's shown numbers (percent, degrees, set points, milliamperes,
// spin values): fixed-point with the given decimals, rounded to four
// significant digits (halves away from zero), the locale's decimal separator.
QString NumberText(double v, int decimals = 2);

// A position in percent rounded to the nearest whole motor step (ties to the
// even step), kept within 0..steps, an odd step from FineStepLimit on moved
// up, and shown again in percent with two decimals. Not a number: empty.
QString RoundPercentToSteps(const QString& text, int stepsFor100);
// A step count in percent and in degrees (90° = 100 %), two decimals.
QString PercentOfSteps(int steps, int stepsFor100);
QString DegreesOfSteps(int steps, int stepsFor100);

// The spin buttons of the filter and hysteresis edits: v := round(value ×
// scale); up: v + 1 below bound, else bound; down: v - 1 above bound, else
// bound; shown as v / scale with the given decimals. Not a number: nullopt
// (the edit stays as it is).
std::optional<QString> SpinEditStep(const QString& text, int scale, bool up, int decimals, int bound);

// The analog input's filter (0.1..1.0 s in 0.1 s) and hysteresis (0.02..0.20
// mA in 0.02 mA) spins. Not a number: nullopt.
std::optional<QString> FilterStep(const QString& text, bool up);
std::optional<QString> HysteresisStep(const QString& text, bool up);

// The parameter-set number: 68000 + the two bytes, low byte first.
int ParameterSetNumber(quint8 low, quint8 high);

// --- operating modes ---------------------------------------------------------
// The analog groups a mode shows (analog variant).
enum class TAnalogGroups { PriorityTimesCurve1, Curve1, Curves1And2 };

struct TMode {
  int Code = 0;
  QList<int> DisabledRows;  // rows of the position and time group
  TAnalogGroups Groups = TAnalogGroups::PriorityTimesCurve1;
};

// The modes in item order: codes 1..12, then 21..27 (analog variant only).
const QList<TMode>& Modes();
// The modes the caption offers (12, or 19 with the analog mark).
int ModeCount(const QString& caption);
// The item of a code read from the device; any other code: item 0.
int ModeIndexOfCode(int code);
// The code of an item; nullopt for no selection or an item out of range.
std::optional<int> ModeCodeOfIndex(int index);

// The same for a window with another list of modes (each mode keeps its rows).
// The RQX window's: codes 1..10, then 21..26 (analog variant only).
const QList<TMode>& RqxModes();
int ModeIndexOfCode(const QList<TMode>& modes, int code);
std::optional<int> ModeCodeOfIndex(const QList<TMode>& modes, int index);

// --- output functions ------------------------------------------------------------
// What an output's function item shows: the minimum and maximum for the free
// switching position, the comparison for a position (items 1..4) or no
// selection (else it goes back to item 0), the fault boxes for the fault
// message item of a window that has them (faultItem; -1: none).
inline constexpr int FreePositionItem = 5;
struct TOutputView {
  bool MinMaxVisible = false;
  bool CompareVisible = false;
  bool CompareReset = false;  // the comparison is set to item 0
  bool FaultVisible = false;
};
TOutputView OutputView(int functionItem, int faultItem);

}  // namespace Rq
