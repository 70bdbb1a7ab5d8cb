#pragma once
// The rules of the RQ 40 manual-operation window, without a widget: the step
// set point and its percent and degree texts, the step buttons' grid, the
// check of the three drive positions, the positions read back, the analog
// input's milliampere edit and the drive command's two bytes.
//
// A full travel (100 %, 90°) is only worked with when it is valid (1..5000
// steps from two answered reads, Rq::StepsValid); otherwise the texts show
// "--" and the window keeps its operating controls disabled.

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace Rq {

// The texts of a set point: steps, percent, degrees ("--" without a valid full travel).
struct TSetPointTexts {
  QString Steps;
  QString Percent;
  QString Degrees;
};

// A set point clamped to 0..fullTravel, as the edits show it.
TSetPointTexts SetPointTexts(int steps, int fullTravel);
// The steps a typed percent (or degree) text gives: rounded to the nearest
// step (ties to even), an odd step above FineStepLimit raised by one, then
// clamped to 0..fullTravel. Not a number: 0. No valid full travel: nullopt.
std::optional<int> SetPointSteps(const QString& text, bool degrees, int fullTravel);
// The step buttons: 1 step up to FineStepLimit, 2 above it; nullopt when
// the step would leave 0..fullTravel (the button does nothing).
std::optional<int> StepUp(int steps, int n, int fullTravel);
std::optional<int> StepDown(int steps, int n);

// The three positions in percent (open, intermediate, low), as typed: each a
// number in 0..100, the low and the intermediate position below the open one.
bool PositionsValid(const QString& open, const QString& intermediate, const QString& low);
// The six bytes read from the open position on (open, low, intermediate;
// each high byte first, in hundredths of a percent), as the rows show them.
struct TPositionTexts {
  QString Open;
  QString Intermediate;
  QString Low;
};
TPositionTexts PositionsOfBytes(const QList<quint8>& bytes);
// A position text as the device stores it (hundredths of a percent); nullopt
// for no number.
std::optional<int> PositionHundredths(const QString& text);

// The milliampere edit: within 0..20, rounded to tenths, in tenths (0..200).
// Not a number: nullopt (the window shows the conversion message, sends nothing).
std::optional<int> AnalogTenths(const QString& text);
QString AnalogText(int tenths);
enum class TAnalogButton { Down01, Up01, Down1, Up1 };
int AnalogStep(int tenths, TAnalogButton button);

// The drive command's two bytes, in sending order: the low byte for XEXT+1,
// then the high byte with bit 7 set for XEXT (written last: it starts the drive).
struct TDriveBytes {
  quint8 Low = 0;
  quint8 FlaggedHigh = 0x80;
};
TDriveBytes DriveBytes(int steps);

}  // namespace Rq
