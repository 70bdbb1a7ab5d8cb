#pragma once
// The parameter rules of the VTK 4xx burner controls, shared by their
// EEPROM-image windows: what follows the start-up safety time and the
// ignition transformer, the coupling of the main burner's restart behaviour
// to the pilot burner's, and the values forced before a write.
//
// The value rules are pure functions over tables. The form rules apply them
// to a window's form model (TEepromForm) under the control names these
// windows share; a control the form lacks is left alone, so a window without
// (say) a main burner runs the same rules.

#include <QChar>
#include <QString>

#include "devices/eeprom/core/eepromvariants.h"

class TEepromForm;

namespace Vtk4 {

// --- the controls the rules work on ------------------------------------------
inline const QString P12 = QStringLiteral("RGrpP12ZB");        // restart behaviour (pilot)
inline const QString P13 = QStringLiteral("RGrpP13HB");        // restart behaviour (main burner)
inline const QString P16 = QStringLiteral("RGrpP16HB");        // pilot supervision
inline const QString P22 = QStringLiteral("RGrpP22ZB");        // start-up safety time
inline const QString P24 = QStringLiteral("RGrpP24HB");        // start-up safety time, main burner
inline const QString P14 = QStringLiteral("RGrpP14ZB");        // safety time in operation
inline const QString Ignition = QStringLiteral("EGrpParasZB/0");
inline const QString P20 = QStringLiteral("EGrpParasZB/2");
inline const QString Cycle = QStringLiteral("EGrpParasZB/3");
inline const QString P20Main = QStringLiteral("EGrpP25HB/1");
inline const QString Transformer = QStringLiteral("CbBxTrafo");             // the device's value 0..8
inline const QString TransformerDisplay = QStringLiteral("CbBxTrafoAnzeige");  // what the user picks
inline const QString OptTh2 = QStringLiteral("ChkBxOptTh2");

// The controls the form rules work on, as a window names them; the defaults
// are the names above. A name the window lacks (or leaves empty) is left alone.
struct TRuleNames {
  QString P12 = Vtk4::P12;
  QString P13 = Vtk4::P13;
  QString P16 = Vtk4::P16;
  QString P22 = Vtk4::P22;
  QString Ignition = Vtk4::Ignition;
  QString Cycle = Vtk4::Cycle;
  QString Transformer = Vtk4::Transformer;
  QString TransformerDisplay = Vtk4::TransformerDisplay;
};
inline const TRuleNames DefaultNames{};
// The names of a window whose rules are the safety time's alone (no pilot
// supervision, transformer or cycle time): P22 and the ignition time row.
TRuleNames SafetyTimeNames(const QString& p22, const QString& ignition);

// --- value rules ------------------------------------------------------------
// The safety time in seconds of a P22/P24 item: 0, 1, 2 give 3, 5, 10; no
// choice (or anything else) counts as 3.
int SafetyTimeSeconds(int item);
// The ignition time shown for a P22 item: "1.8", "3.0" or "6.0" with the
// given decimal separator; empty for no choice.
QString IgnitionTimeText(int item, QChar decimalSeparator);
// The display item of a device transformer value: 0..3 as they are, 4..8 as
// item 4; -1 for none or anything else.
int TransformerDisplayOf(int deviceValue);
// The device value of a display item: 0..3 as they are, above 3 the value 8;
// -1 for none.
int TransformerDeviceOf(int displayItem);
// Whether a minimum burn time (seconds, taken to the nearest integer) must be
// set to 0: it does not exceed the safety time.
bool MinBurnTimeCleared(double seconds, int safetySeconds);
// KTV devices below firmware 14 keep P14 at "1 s".
bool ForcesP14(const TVariant& variant);

// --- form rules -------------------------------------------------------------
// P16: "(0)" disables P13, which takes P12's choice; "(1)" enables it; no
// choice changes nothing.
void ApplyPilotSupervision(TEepromForm& form, const TRuleNames& names = DefaultNames);
// P12 changed: a disabled P13 follows it.
void ApplyRestartCoupling(TEepromForm& form, const TRuleNames& names = DefaultNames);
// P22 or the transformer changed: the ignition time follows the safety time,
// the cycle time IgnitionCycleTime (a row stays when there is no value).
void ApplySafetyTime(TEepromForm& form, const TRuleNames& names = DefaultNames);
// The user picked a transformer: the device value follows, then the safety-time rule.
void ApplyTransformerDisplay(TEepromForm& form, const TRuleNames& names = DefaultNames);
// A read set the device value: the display follows.
void ShowTransformerOfDevice(TEepromForm& form, const TRuleNames& names = DefaultNames);
// A minimum burn time row set to "0" when it does not exceed the safety
// time of the P22 control; a row without a number counts as -1 (is cleared)
// when emptyCleared, else stays. A hidden row stays.
void ApplyMinBurnTime(TEepromForm& form, const QString& row, const QString& p22, bool emptyCleared);

// Runs the rule a changed control starts (the window's selection hook).
void SelectionChanged(TEepromForm& form, const QString& control, const TRuleNames& names = DefaultNames);

// Before a burner-page write, in this order: the transformer's device value
// from the display, P20 against P22 (when the row is shown), P14 on KTV
// devices below firmware 14, the P16 rule.
void BeforeBurnerWrite(TEepromForm& form, const TVariant& variant);
// Before a main-burner write: OptTh2 ticked, the main burner's P20 against
// P24, and P13 enabled, so that its choice is written (the write runs the P16
// rule again after the service list, which may disable it once more).
void BeforeMainBurnerWrite(TEepromForm& form);

// --- the supervision rules of the VTK 465 ------------------------------------
// The air-flow supervisions P06 (purge) and P07 (operation) exclude the
// proof-of-closure supervision P09, and the pre-run P39 counts only while
// P40 or P41 asks for it. A name the window lacks is left alone.
struct TSupervisionNames {
  QString P06;
  QString P07;
  QString P09;
  QString P40;
  QString P41;
  QString P39;  // the pre-run's edit row
};
// P40 or P41 clicked: P39 enabled exactly when either is on (item 1).
void ApplyPreRun(TEepromForm& form, const TSupervisionNames& names);
// P09 clicked: on (1) sets P06 and P07 to off (0) and disables them; off enables them.
void ApplyOcs(TEepromForm& form, const TSupervisionNames& names);
// P06 or P07 clicked (only while it is shown): on disables P09; off with the
// other one off too enables it.
void ApplyAirFlow(TEepromForm& form, const TSupervisionNames& names, const QString& clicked);

}  // namespace Vtk4
