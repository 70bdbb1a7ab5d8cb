#pragma once
// The rules of the two flame-unit windows (UKN 110, UKP 45x), without a
// widget: they work on the window's form model and hang on the compact
// core's hooks. The two windows differ by their data files and by the flag
// Ukp:
//   - the safety time in start-up (RGrpSZA) sets the ignition time (row 0 of
//     EGrpPRestFS) and the extended reaction time (row 1); UKP also the
//     extended wait time (row 2), and so does its restart option;
//   - UKN: the reaction-time option reruns the safety-time rule; UKP: the
//     option and the safety time in operation enable row 1 (option on) or
//     disable it at 1,0, then rerun the safety-time rule. UKP's row 1 also
//     follows the option as it stands when no selection changed: at build
//     (no option: disabled at 1,0), after every read and file load;
//   - before a write EdtSZA carries the safety time ("2 s" chosen when none
//     is); UKN asks whether the wait time should follow the table;
//   - after a read the safety time is chosen from EpSZA, and the two rows the
//     rule overwrote are shown from the device's bytes again;
//   - the program step shows "Störung" while a fault code is shown;
//   - the calibration reads Z_Ion and Ion_Tst_0 outside the queue into the
//     offset and test rows and writes them; a failed read ends it with the
//     failure text, the rows unchanged and nothing written.
// Times are shown with one decimal and the user's decimal separator.
//
// The times per safety time are data (":/eeprom/compact/flameunit-times.txt").

#include <QList>
#include <QString>

#include "devices/eeprom/compact/compactcore.h"

class TEepromForm;

// One row of the times table.
struct TFlameUnitTimes {
  QString Sza;          // EdtSZA's text; empty for "nothing selected"
  double Ignition = 0;  // row 0
  double Reaction = 0;  // row 1 with the option on
  double WaitRestart = 0;
  double WaitStop = 0;
};

class TFlameUnitRules {
 public:
  explicit TFlameUnitRules(bool ukp) : m_ukp(ukp) {}
  bool Ukp() const { return m_ukp; }

  // The table's row for an item of RGrpSZA (-1 or any other: nothing selected).
  static TFlameUnitTimes TimesFor(int item);
  // The reaction time with the option off.
  static double ReactionOff();
  // A time as the rows show it.
  static QString TimeText(double seconds);
  // RGrpSZA's item for EpSZA's value after a read: 30 -> 1, 50 -> 2, 100 -> 3, else 0.
  static int SafetyItemOf(double epSza);

  // A selection changed: the rule of that group, when it has one.
  void SelectionChanged(TEepromForm& form, const QString& control);
  void RGrpSZAClick(TEepromForm& form);
  void RGrpOptVerlRZClick(TEepromForm& form);
  void SetExtendedReactionTime(TEepromForm& form, double seconds);
  void SetExtendedWaitTime(TEepromForm& form, double withoutRestart, double withRestart);
  // UKP: row 1 enabled with "(1) Ein", else disabled at 1,0; no other row
  // and no selection changes (UKN: nothing).
  void Settle(TEepromForm& form);

  // Before a write; ask answers the UKN question (Yes: true).
  bool PrepareWrite(TEepromForm& form, const std::function<bool(const QString&)>& ask, const QString& question);
  // Process evaluation: cbBxStatus from the fault code and the program step.
  static void EvaluateProcess(TEepromForm& form);

  // The hooks of the window's core.
  static TCompactHooks Hooks(bool ukp);

 private:
  void afterRead(TCompactWindowCore& core);
  void calibrate(TCompactWindowCore& core);
  void reactionRowFollowsOption(TEepromForm& form);

  bool m_ukp = false;
  int m_depth = 0;  // a rule that changes a group runs that group's rule once
};

