#pragma once
// The RQX window's aids on its analog page: the filter and hysteresis spins,
// the characteristic chart of the two curves and their linearisation
// between the end rows.
//
// The chart ("ChartPos") shows curve 1 (red) when all five rows of
// "EGrpAnalog" lie in 0..100, and curve 2 (blue) the same way while its
// frame is shown; the first row outside gets the focus and its curve is not
// drawn. It is drawn after every read and file load of the page and after a
// linearisation; linearising a curve spreads rows 1..3 evenly between rows 0
// and 4 (both in 0..100, else the bad one gets the focus and nothing changes).

#include <QString>

class TEepromWindow;

namespace Rqx {

// The page's buttons and the chart (when the window has the analog page).
void BuildAnalogAids(TEepromWindow& window);
void DrawCharacteristics(TEepromWindow& window);
// False when an end row is outside 0..100 (it has the focus then).
bool LinearizeCurve(TEepromWindow& window, const QString& group);
// The 4 mA (false) or 20 mA (true) calibration of the analog input: asked
// first ("Bitte legen Sie  4 mA als Analogsignal an.", OK/Cancel); then code
// 6 or 7, a read of data-RAM address 100 and of Info_Kali as one job of its
// own; CalibrationWaitMs after it ended the result is told by Info_Kali (30
// success, 4 signal too small, 5 too large, any other "Unknown value!").
// Meanwhile the analog and factory pages neither read nor write.
struct TAnalogTimings {
  static inline int CalibrationWaitMs = 200;
};
void CalibrateAnalog(TEepromWindow& window, bool at20mA);
bool AnalogCalibrating(const TEepromWindow& window);
// The calibration buttons by the window's level.
void ApplyAnalogAids(TEepromWindow& window);

}  // namespace Rqx
