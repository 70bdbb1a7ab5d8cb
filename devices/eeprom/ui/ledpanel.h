#pragma once
// The process page's LEDs and seven-segment digits, built over the form's
// plain controls: "<group>_<n>" of the form is LED n of the LED group
// <group>; a display is a form label whose text the digits show, one
// character each (a display of no digits moves the label itself into the
// row, a decimal point beside a digit). The form stays the model: the LEDs
// are attached in place of the plain ones, the digits follow the labels.

#include <QList>
#include <QString>

class LedGroup;
class TEepromWindow;

struct TLedGroupSpec {
  QString Name;
  int Count = 0;
};
struct TLedDisplaySpec {
  QString Label;
  int Digits = 1;
};
struct TLedPanelSpec {
  QString Page;
  QList<TLedGroupSpec> Groups;
  QList<TLedDisplaySpec> Displays;  // in a row after the groups, in this order
  // The fault LED: red when lit, the window's colour when off (none: empty group).
  QString FaultGroup;
  int FaultLed = -1;
};

// The plain LEDs "<name>_<n>" of the form and their captions give way to the LEDs of group.
void MoveLedsIntoGroup(TEepromWindow& window, LedGroup* group, const QString& name);
// The widgets of a LED digit: "<label>Digit<i>".
QString LedDigitName(const QString& label, int index);
// Builds the row at the top of the page's column.
void BuildLedPanel(TEepromWindow& window, const TLedPanelSpec& spec);
// The process page's display: the panel, its first display showing "00"
// until the first process answer, the digits following the poll's blanking.
void BuildProcessDisplay(TEepromWindow& window, const TLedPanelSpec& spec);
// The digits of the first display flash (or stop).
void SetLedDisplayFlashing(TEepromWindow& window, const TLedPanelSpec& spec, bool on);
// The digits show their labels' texts (empty: blank).
void ShowLedDigits(TEepromWindow& window, const TLedPanelSpec& spec);
// Group titles ("<form>.<group>") and LED captions in the current language;
// an LED the variant hides takes its caption along.
void ShowLedCaptions(TEepromWindow& window, const TLedPanelSpec& spec);
