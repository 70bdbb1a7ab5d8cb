#pragma once
// How view items show values in their controls and read them back. Both
// kinds of view list share these rules: a number text uses the user's decimal
// separator (either separator is accepted when reading), an index outside a
// control's items selects nothing, and a control of an unexpected type is
// treated as no control at all.

#include <QString>

class QComboBox;
class QListWidget;
class QWidget;
class RadioGroup;

// The number in a control's text (blanks around it allowed; "," or "." as the
// decimal separator). False for an empty text, a text that is no number and
// a number that is not finite.
bool NumberFromControlText(const QString& text, double& value);

// The item index a value selects: v truncated (truncate) or rounded to the
// nearest integer, halves to even; -1 when that is not 0..count-1.
int IndexFromValue(double v, int count, bool truncate = false);
// True when v rounded to the nearest integer (halves to even) is exactly 1.
bool RoundsToOne(double v);

// Selects item index of the control; an index outside its items selects none.
void SelectComboIndex(QComboBox* combo, int index);
void SelectListIndex(QListWidget* list, int index);
void SelectRadioIndex(RadioGroup* group, int index);
// The selected item's index; -1 when none.
int ListIndex(const QListWidget* list);

// Makes text the control's hint (tool tip; an edit-group edit keeps it as its
// range hint). Nothing for no control.
void SetControlHint(QWidget* control, const QString& text);
// The caption or text a label, button, edit or group box shows; empty for no
// control and other types.
QString ControlCaption(const QWidget* control);
