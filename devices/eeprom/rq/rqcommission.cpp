/*
 * Turns device states, curve rows and statistics texts into what a window shows; the only data
 * kept between calls are constant tables built on first use. A polled state goes through
 * CalibrationReaction with the window's table, the result of an analog calibration through
 * AnalogCalibrationResultKey, and both have a short form bound to the RQ 40 table. Curve rows pass
 * LinearizeCurve or CurvePoints, which refuse a list that is not CurveRowCount long. The sum
 * helpers work on display text, so SumComboItems can be given its own earlier item 0 again.
 */
#include "devices/eeprom/rq/rqcommission.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/widgets/binding.h"
#include "devices/eeprom/rq/rqfamily.h"

namespace Rq {

namespace {

constexpr int CalibZeroGroupState = 21;
constexpr int DateDayLimit = 32;
constexpr int DateMonthLimit = 12;
constexpr int CenturyBase = 2000;

bool InPercent(double v) { return v >= 0.0 && v <= 100.0; }
// An empty row becomes -1, so the tests for ">= 0" in LinearizeCurve treat a negative entry like
// an empty one.
double Filled(const std::optional<double>& v) { return v.value_or(-1.0); }

}  // namespace

const TCalibTable& Rq40Calibration() {
  static const TCalibTable table{{1, 2, 3, 30, 31, 32}, {1, 2, 3, 32}, CalibZeroGroupState, 22, 25};
  return table;
}

const TCalibTable& RqxCalibration() {
  static const TCalibTable table{{1, 2, 3, 30, 31}, {1, 2, 3}, CalibZeroGroupState, -1, -1};
  return table;
}

TCalibReaction CalibrationReaction(int state, const TCalibTable& table) {
  TCalibReaction r;
  r.Ends = table.Ends.contains(state);
  r.Refused = table.Refused.contains(state);
  // A final state leaves the other fields at their defaults; Refused is already set because
  // refusals are a subset of Ends.
  if (r.Ends) return r;
  r.EnableZeroGroup = state == table.ZeroGroup;
  // With -1 in the table no state byte matches, so take-over stays enabled throughout, as in the
  // RQX table.
  r.TakeOverEnabled = state != table.TakingOver;
  r.CancelAndFree = state == table.ReferenceOpen;
  return r;
}

TCalibReaction CalibrationReaction(int state) { return CalibrationReaction(state, Rq40Calibration()); }

int CalibrationStartCode(int valveGroup) { return valveGroup == 1 ? 8 : 3; }

const TAnalogResults& Rq40AnalogResults() {
  static const TAnalogResults results{33, QStringLiteral("strcKalibrationErfolgreich"),
                                      QStringLiteral("strcAbbruchKalibration1"),
                                      QStringLiteral("strcAbbruchKalibration2"), QStringLiteral("strcUnknownValue")};
  return results;
}

const TAnalogResults& RqxAnalogResults() {
  static const TAnalogResults results{30, QStringLiteral("IDS_6"), QStringLiteral("IDS_7"), QStringLiteral("IDS_8"),
                                      QStringLiteral("IDS_5")};
  return results;
}

QString AnalogCalibrationResultKey(int state, const TAnalogResults& results) {
  constexpr int TooSmall = 4, TooLarge = 5;
  if (state == results.Success) return results.SuccessKey;
  if (state == TooSmall) return results.TooSmallKey;
  if (state == TooLarge) return results.TooLargeKey;
  return results.UnknownKey;
}

QString AnalogCalibrationResultKey(int state) { return AnalogCalibrationResultKey(state, Rq40AnalogResults()); }

TLinearized LinearizeCurve(const TCurveRows& rows) {
  TLinearized out;
  if (rows.size() != CurveRowCount) return out;
  int i = -1;
  // The last row is left out because the line needs a second filled row below the first.
  for (int r = 0; r < CurveRowCount - 1 && i < 0; ++r)
    if (Filled(rows.at(r)) >= 0) i = r;
  int e = -1;
  for (int r = i + 1; i >= 0 && r < CurveRowCount && e < 0; ++r)
    if (Filled(rows.at(r)) >= 0) e = r;
  // The widest span wins: with rows 0, 2 and 4 filled the line runs through 0 and 4, and row 2 is
  // recomputed.
  if (e >= 0 && e != CurveRowCount - 1 && Filled(rows.at(CurveRowCount - 1)) >= 0) e = CurveRowCount - 1;
  if (i < 0 || e < 0) return out;
  const double c = Filled(rows.at(i)), d = Filled(rows.at(e));
  if (!InPercent(c)) {
    out.FocusRow = i;
    return out;
  }
  if (!InPercent(d)) {
    out.FocusRow = e;
    return out;
  }
  // Rows 1 = 20 and 3 = 60 give m = 20 and b = 60 - 3 * 20 = 0, hence 0, 20, 40, 60, 80.
  const double m = (d - c) / (e - i);
  double b = d - e * m;
  // With row 0 as the start, b should equal c; rounding in the subtraction can leave it slightly
  // below, for instance just under 0.
  if (i == 0 && b < c) b = c;
  QStringList values;
  for (int r = 0; r < CurveRowCount; ++r) {
    const double v = b + r * m;
    // Every row is checked: a line leaving 0..100 anywhere is refused, not clamped.
    if (!InPercent(std::round(v * 100.0) / 100.0)) {
      out.FocusRow = r;
      return out;
    }
    // The check above works on two decimals, so a rounding remainder such as 100.0000001 passes it
    // and is cut off here.
    values << NumberText(qBound(0.0, v, 100.0));
  }
  out.Ok = true;
  out.Rows = values;
  return out;
}

QList<QPointF> CurvePoints(const TCurveRows& rows) {
  QList<QPointF> points;
  if (rows.size() != CurveRowCount) return points;
  for (int r = 0; r < CurveRowCount; ++r) {
    // One empty or out-of-range row drops the whole chart, not just its point.
    if (!rows.at(r) || !InPercent(*rows.at(r))) return {};
    points << QPointF(4.0 + 4.0 * r, *rows.at(r));
  }
  return points;
}

QString FormatDeviceDate(quint8 day, quint8 month, quint8 year) {
  // Only upper limits are tested, so zero bytes pass and are printed as "00".
  if (day >= DateDayLimit || month > DateMonthLimit) return QStringLiteral("00.00.00");
  auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  return two(day) + QLatin1Char('.') + two(month) + QLatin1Char('.') + two(year);
}

QList<quint8> DeviceDateBytes(const QDate& date) {
  const int year = date.year() > CenturyBase ? date.year() - CenturyBase : date.year();
  return {quint8(date.day()), quint8(date.month()), quint8(year & 0xFF)};
}

QString AddCounterLowByte(const QString& shown, quint8 low) {
  const std::optional<double> v = NumberOfText(shown);
  if (!v) return shown;
  return QString::number(qRound64(*v) + low);
}

QString WithoutSum(const QString& item0) {
  // The first double blank ends the sum: in "15  Summe" it is at 2 and the text starts at 4.
  // Without one the item is taken as bare already.
  const int at = item0.indexOf(QLatin1String("  "));
  return at < 0 ? item0 : item0.mid(at + 2);
}

int SumOfRows(const QList<TSumRow>& rows) {
  qint64 sum = 0;
  for (const TSumRow& r : rows) sum += qRound64(NumberOfText(r.Text).value_or(0.0));
  // The sum runs in 64 bits and is limited to 0..INT_MAX, so large counters cannot overflow the
  // int.
  return int(qBound(qint64(0), sum, qint64(std::numeric_limits<int>::max())));
}

QStringList SumComboItems(const QString& item0, const QList<TSumRow>& rows) {
  QStringList items{QString::number(SumOfRows(rows)) + QLatin1String("  ") + WithoutSum(item0)};
  // leftJustified only pads; a text longer than Length is kept whole.
  for (const TSumRow& r : rows)
    items << r.Text.leftJustified(qMax(0, r.Length), QLatin1Char(' ')) + QLatin1String(" x ") + r.Label;
  return items;
}

QString MaintenanceDateSymbol(int faultCode) {
  switch (faultCode) {
    case 21: return QStringLiteral("EEA_CYCLE_DATE");
    case 22: return QStringLiteral("EEA_OPEN_DATE");
    case 23: return QStringLiteral("EEA_SWR_DATE");
    default: return {};
  }
}

}  // namespace Rq
