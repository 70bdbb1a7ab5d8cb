#pragma once
// The rules of the RQ 20 / RQ 50 actuator window, without a widget: they
// work on the window's form model and hang on the compact core's poll hook.
// Three views feed them:
//   - positions: the factory span S = round("AUF (90°)" - "ZU(0°)") becomes
//     PotiSpan, and the customer positions and the hysteresis are shown in
//     degrees;
//   - inputs: the set and actual value in percent and degrees;
//   - values: the same on the positions page, and the control difference.
// Inputs are the rows as they stand, read as an edit group reads them ("--",
// "??", blank or no number: -1). Results have 2 decimals and 5 significant
// digits; "Regeldifferenz" none.
//
// PotiSpan is 1 until the first positions reply. A reply that gives S <= 0
// (the factory positions equal, reversed or unread) leaves PotiSpan as it
// was and shows "--" in every percent and degree row until a reply gives a
// span again: there is no span to divide by.

#include <QString>

#include "devices/eeprom/compact/compactcore.h"

class TEepromForm;

class TRq20Rules {
 public:
  int PotiSpan() const { return m_span; }
  // The last positions reply gave a span (or none came yet).
  bool SpanValid() const { return m_valid; }

  void EvaluatePositions(TEepromForm& form);
  void EvaluateInputs(TEepromForm& form);
  void EvaluateValues(TEepromForm& form);

  // A row's text as a number (-1 for "--", "??", blank or no number).
  static double RowValue(const TEepromForm& form, const QString& row);
  // A computed value as the rows show it.
  static QString ValueText(double v);

  static TCompactHooks Hooks();

 private:
  // s and a of a view: (value - Z) / S.
  double ratio(const TEepromForm& form, const QString& row) const;

  int m_span = 1;
  bool m_valid = true;
};
