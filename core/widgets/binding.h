#pragma once
// Showing a value in a control and reading it back, by the control's kind.
// Both kinds of view list and the device windows bind values through these
// functions; what a value means to a device (substitute texts, "not set"
// items, ranges, "no value") stays with the caller.
//
// The controls: an edit (any QLineEdit, so also an edit group's row edit,
// TEditGroup::GetEdit), a label, a check box (any QCheckBox, so also a check
// group's box, TCheckGroup::GetBox, whose change runs the group's click
// reaction), a radio group, a combo box, a list box and an LED. Every function
// takes a null control, or one of a kind it does not serve, as no control:
// it shows nothing and reads std::nullopt.
//
// Numbers are shown with the user's decimal separator and read with either
// "," or "."; an index outside a control's items selects nothing.
//
// Typical use in a window:
//   ShowNumber(group->GetEdit(3), 12.5, 4, 1);        // "12.5"
//   ShowIndex(combo, 2);
//   if (auto v = ReadAs(group->GetEdit(3), TShowAs::Number)) ...

#include <QFlags>
#include <QString>
#include <optional>

class QWidget;

enum class TControl : quint16 {
  None = 0,
  Edit = 0x01,        // QLineEdit
  Label = 0x02,       // QLabel
  CheckBox = 0x04,    // QCheckBox
  RadioGroup = 0x08,  // RadioGroup
  ComboBox = 0x10,    // QComboBox
  ListBox = 0x20,     // QListWidget
  Led = 0x40,         // Led
  Other = 0x80,       // any other widget
};
Q_DECLARE_FLAGS(TControls, TControl)
Q_DECLARE_OPERATORS_FOR_FLAGS(TControls)
inline constexpr TControls AnyControl = TControls::fromInt(0xFF);

// The kind of a control; None for no control.
TControl ControlKind(const QWidget* control);

// --- showing, one function per kind of value -------------------------------

// Edit, label: fixed-point text with precision significant digits and
// decimals digits after the separator (FormatFixed).
void ShowNumber(QWidget* control, double v, int precision, int decimals);
// Edit, label: the text as it is.
void ShowText(QWidget* control, const QString& text);
// Radio group, combo box, list box: selects item index; an index outside its
// items selects none.
void ShowIndex(QWidget* control, int index);
// Check box: checked or not; LED: lit or dark.
void ShowChecked(QWidget* control, bool on);
// The item a choice shows for a device value its list has none for: the
// value, marked as not in the list, in German for language 0 and in English
// for every other.
QString UnlistedItemText(const QString& value, int language);

// --- reading back -------------------------------------------------------------

// Edit, label: the text. Radio group, combo box, list box: the text of the
// selected item, empty when none is selected.
std::optional<QString> ControlText(const QWidget* control);
// Radio group, combo box, list box: the selected item's index, -1 when none.
std::optional<int> ControlIndex(const QWidget* control);
// Check box: checked; LED: lit.
std::optional<bool> ControlChecked(const QWidget* control);

// --- a value by a rule --------------------------------------------------------

// How a value appears in its control: the rules the view lists share.
// round() is to the nearest integer, halves to even.
enum class TShowAs : quint8 {
  Nothing,         // shows nothing, reads nothing
  Number,          // edit, label: ShowNumber; read: the text's number
  Checked,         // check box, LED: on when round(v) = 1; read: 1 or 0
  CheckedExact,    // check box, LED: on when v = 1 exactly; read: 1 or 0
  Index,           // radio group, combo, list: item round(v); read: the index, -1 for none
  IndexTruncated,  // the same with item trunc(v)
  Visible,         // any control: visible when round(v) = 1; reads nothing
};

// The value rules behind ShowAs and ReadAs, for models that keep a control's
// value without a widget:
// the item a value selects (trunc or round, halves to even); -1 when that is
// negative, not finite or beyond any item count;
int IndexOfValue(double v, bool truncate);
// whether a value lights a check box or LED (round(v) = 1, or v = 1 exactly);
bool CheckedOfValue(double v, bool exact);
// the number in a text (blanks around it, "," or "." as separator); nothing
// for an empty text, letters or a number that is not finite.
std::optional<double> NumberOfText(const QString& text);

// Shows v in control by the rule (precision and decimals serve Number only).
void ShowAs(QWidget* control, TShowAs as, double v, int precision = 4, int decimals = 0);
// The control's value by the rule. Nothing for no control, a control the rule
// does not serve, Nothing and Visible, and for a text that is no number (an
// empty text, letters, a number that is not finite).
std::optional<double> ReadAs(const QWidget* control, TShowAs as);

// One display kind of a view list: the rule, and the kinds of control it
// takes; a control of any other kind counts as none.
struct TBinding {
  TShowAs As = TShowAs::Nothing;
  TControls Takes = AnyControl;
};
// control when the binding takes its kind; null otherwise.
QWidget* BoundControl(QWidget* control, const TBinding& binding);

// --- captions and hints ---------------------------------------------------------

// Makes text the control's hint (tool tip; an edit group's edit keeps it as
// its range hint). Nothing for no control.
void SetControlHint(QWidget* control, const QString& text);
// The caption or text a label, button, edit or group box shows; empty for no
// control and other types.
QString ControlCaption(const QWidget* control);
