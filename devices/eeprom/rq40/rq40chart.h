#pragma once
// The RQ 40 window's characteristic chart on the mode page (analog variant):
// the curves of "EgrpAnalog" (red) and, while its frame is shown,
// "EgrpAnalog2" (blue), each drawn only when all five rows lie in 0..100.
// The chart takes the mode picture's place when a curve row is entered or
// clicked, after a linearisation and while "ChkBxShowdiagram" is checked;
// the picture comes back when a position, time, mode or priority control is
// entered and the box is not checked. Edits of the curve rows redraw it.
//
// Linearisation ("BtnLinear1", "BtnLinear2"): the rows become the straight
// line through the first two filled rows (Rq::LinearizeCurve), rounded to
// motor steps; a failure focuses the row at fault and changes nothing.

#include <QString>

class TEepromWindow;

namespace Rq40 {

void BuildChart(TEepromWindow& window);
void DrawCharacteristics(TEepromWindow& window);
// The chart in the picture's place, redrawn.
void ShowCurve(TEepromWindow& window);
// Picture or chart, as the box says.
void CurveView(TEepromWindow& window);
// With "ChkBxShowdiagram" checked the chart is drawn anew (a mode change).
void RedrawShownChart(TEepromWindow& window);
// False when the rows allow no line (the row at fault has the focus).
bool Linearize(TEepromWindow& window, const QString& group);
void ChartLanguage(TEepromWindow& window);

}  // namespace Rq40
