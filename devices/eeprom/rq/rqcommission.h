#pragma once
// The commissioning and statistics rules of the RQ 40 family, without a
// widget: the calibration states and how a window reacts to them, the
// 4/20 mA calibration's results, the linearisation of a characteristic curve
// and its chart points, device dates and the statistics' sum lines. The RQ 40
// window uses them, and so does the later RQX window.

#include <QDate>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace Rq {

// --- zero-position calibration ------------------------------------------------
// The device reports its calibration state in "Info_Kali". What a window does
// at each answer of its calibration poll.
struct TCalibReaction {
  bool Ends = false;              // the poll ends (success, cancel or refusal)
  bool Refused = false;           // the device refused: its text is the message
  bool EnableZeroGroup = false;   // the user adjusts the zero position by hand
  bool TakeOverEnabled = true;    // "take over" stays usable
  bool CancelAndFree = false;     // cancel enabled, the window no longer busy
};
// A window's calibration states: those that end the poll, those among them
// that are refusals (their text is the message), and the states with a
// reaction of their own (-1: none).
struct TCalibTable {
  QList<int> Ends;
  QList<int> Refused;
  int ZeroGroup = -1;      // the zero adjustment opens
  int TakingOver = -1;     // "take over" is not offered again
  int ReferenceOpen = -1;  // cancel offered, the window no longer busy
};
// The RQ 40 window's table (ends at 1, 2, 3, 30, 31, 32) and the RQX
// window's (ends at 1, 2, 3, 30, 31); 21 opens the zero adjustment in both.
const TCalibTable& Rq40Calibration();
const TCalibTable& RqxCalibration();
TCalibReaction CalibrationReaction(int state, const TCalibTable& table);
// The RQ 40 window's reaction.
TCalibReaction CalibrationReaction(int state);

// The function code that starts a calibration for a valve group (item 0 or 1).
int CalibrationStartCode(int valveGroup);
// The calibration codes of the six step buttons, "<<<" to ">>>".
inline constexpr int CalibStepCodes[6] = {6, 4, 2, 1, 3, 5};
inline constexpr int CalibTakeOver = 7;
inline constexpr int CalibCancel = 8;

// The language keys of a 4/20 mA calibration's results ("Info_Kali" at its
// end): the window's success state, then the signal too small (4), too
// large (5) and any other state.
struct TAnalogResults {
  int Success = 0;
  QString SuccessKey, TooSmallKey, TooLargeKey, UnknownKey;
};
const TAnalogResults& Rq40AnalogResults();  // 33; the main table's "strcUnknownValue"
const TAnalogResults& RqxAnalogResults();   // 30; the window's "IDS_6", "IDS_7", "IDS_8", "IDS_5"
QString AnalogCalibrationResultKey(int state, const TAnalogResults& results);
// The RQ 40 window's key.
QString AnalogCalibrationResultKey(int state);

// --- characteristic curve ---------------------------------------------------------
inline constexpr int CurveRowCount = 5;

// A row as the curve reads it: a number, or nothing (empty or not a number).
using TCurveRows = QList<std::optional<double>>;

struct TLinearized {
  bool Ok = false;
  int FocusRow = 0;     // on failure: the row that takes the focus
  QStringList Rows;     // on success: the five values, two decimals
};
// The straight line through the first two filled rows (the second one is
// row 4 when that is filled), every row of it checked to lie in 0..100.
// A failure changes nothing.
TLinearized LinearizeCurve(const TCurveRows& rows);

// The chart's points ((4 + 4 r) mA, row %); empty unless every row lies in 0..100.
QList<QPointF> CurvePoints(const TCurveRows& rows);

// --- statistics ------------------------------------------------------------------
// A date of three device bytes as "dd.mm.yy"; a day of 32 or more or a month
// above 12 shows "00.00.00" (the year is not checked).
QString FormatDeviceDate(quint8 day, quint8 month, quint8 year);
// The three bytes a window writes for a date: day, month, year - 2000.
QList<quint8> DeviceDateBytes(const QDate& date);

// A running counter: its rounded EEPROM value plus the low byte the device
// keeps in RAM. Not a number: the text stays.
QString AddCounterLowByte(const QString& shown, quint8 low);

// A sum combo's item 0 without its sum ("15  Summe Warnungen" -> "Summe Warnungen").
QString WithoutSum(const QString& item0);
// The rebuilt sum combo: item 0 the sum, two blanks and the bare item 0, then
// per row its text padded to length, " x " and its label.
struct TSumRow {
  QString Text;
  int Length = 0;
  QString Label;
};
QStringList SumComboItems(const QString& item0, const QList<TSumRow>& rows);
// The sum of the rows' rounded values (rows without a number count 0).
int SumOfRows(const QList<TSumRow>& rows);

// The EEPROM date a maintenance notice's reset writes (21, 22, 23); none for another code.
QString MaintenanceDateSymbol(int faultCode);

// Today's date for the dates a window writes; tests set their own.
struct TClock {
  static inline std::function<QDate()> Today = [] { return QDate::currentDate(); };
};

}  // namespace Rq
