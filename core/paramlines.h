#pragma once
// One control to one line of a parameter or report file and back, and the
// quoted item lists of the language tables.
//
// A line is a label padded with blanks until it is longer than the column
// width, " = " and the value. Callers pass the length of their widest label
// plus one (MaxTextLength), so every label is followed by at least two blanks
// before " = "; reading takes the text before the first " = " less its last
// two characters as the label and everything after it as the value.
//
// A quoted item list is "item","item","item" (the form the language tables
// store combo box and radio group items in).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class RadioGroup;

// A file reaches a window from another machine or another firmware revision:
// what the readers take from it is bounded before any work is done on it.
// No label of a row (a caption, a row label, a statistics label) is near
// this long; a file's label beyond it is refused, not shown.
inline constexpr int MaxFileLabelLength = 255;
// No control holds more than a line edit does.
inline constexpr int MaxFileValueLength = 32767;
// The longest line of a parameter, statistics or report file: a padded label
// (a prefix before it), " = " and a value. A longer line is no line of such a
// file and is refused before it is parsed.
inline constexpr int MaxFileLineLength = 2 * MaxFileLabelLength + MaxFileValueLength;
// How much of a file's text a message quotes.
inline constexpr int QuotedFileTextLength = 40;

// A value or label from a file as a message names it: in double quotes, cut
// to QuotedFileTextLength characters with an ellipsis, so that a refusal
// stays readable (and the box quick) whatever the file holds.
QString QuotedFileText(const QString& text);
// "name:line: why" with line counted from 1 (index from 0); the name is taken
// as it stands, never as a pattern.
QString FileLineText(const QString& name, int index, const QString& why);
// The refusal of the first line of lines longer than maxLength
// ("name:line: the line is N characters long, longer than any line of such a
// file"); empty when every line fits.
QString OverlongLineText(const QStringList& lines, const QString& name, int maxLength = MaxFileLineLength);
// The refusal of a label taken from a file for the row control when it is
// longer than MaxFileLabelLength; empty when it fits.
QString OverlongLabelText(const QString& label, const QString& control);

// The line of label and value: the label padded with blanks until it is
// longer than width (a longer label gets no blank), " = ", the value.
QString LabelValueLine(const QString& label, int width, const QString& value);
// Everything after the first " = " of line. A line without " = " gives the
// text from its third character on.
QString LineValue(const QString& line);
// Everything before the first " = " of line less its last two characters
// (the padding); empty for a line without " = ".
QString LineLabel(const QString& line);

// The check box's caption padded, then " = 1" when ticked, " = 0" when not.
QString CheckBoxToLine(const QCheckBox* box, int width);
// The group's caption (one leading blank removed) padded, " = ", the selected
// item's text. A group without a selection gets item 0 selected first (which
// runs its click handler).
QString RadioGroupToLine(RadioGroup* group, int width);
// The label's caption padded, " = ", the selected item's text. A combo box
// without a selection gets item 0 selected first.
QString ComboBoxToLine(QComboBox* combo, const QLabel* label, int width);
// The label's caption padded, " = ", the edit's text.
QString EditToLine(const QLineEdit* edit, const QLabel* label, int width);

// Ticks the box exactly when the line's value is "1", clears it otherwise.
void CheckBoxFromLine(QCheckBox* box, const QString& line);
// Selects the item whose text equals the line's value, letter case ignored
// (first such item; a change runs the group's click handler). When no item
// matches, the group stays as it was and the answer is false, so a value the
// program does not know is never written on to a device.
bool RadioGroupFromLine(RadioGroup* group, const QString& line);
// The same for a combo box.
bool ComboBoxFromLine(QComboBox* combo, const QString& line);
// The edit's text := the line's whole value with its decimal separator fixed
// (blanks kept); the label's caption := the line's label when a label is given.
void EditFromLine(QLineEdit* edit, QLabel* label, const QString& line);

// With the locale's decimal separator "." the first "," becomes "."; with ","
// the first "." becomes ",". Other texts are returned as they are.
QString FixDecimalSeparator(const QString& text);
// Every character that is neither a digit nor the locale's date separator
// becomes the date separator.
QString FixDateSeparators(const QString& text);
// Every character that is neither a blank, a digit nor the locale's time
// separator becomes the time separator.
QString FixTimeSeparators(const QString& text);
// The locale's separators as the Fix* routines use them.
QChar LocaleDateSeparator();
QChar LocaleTimeSeparator();

// The time of day in the locale's long time format, without the time zone.
QString TimeText(const QTime& time);
QString TimeText(const QDateTime& value);

// The item list text of a language table (quoted, comma-separated, or mixed:
// quoted groups are items and unquoted runs are split at commas) in quoted
// form when it holds exactly count items; otherwise the input unchanged.
QString NormalizeItemList(const QString& list, int count);
// The 0-based index of the item of the quoted list that equals the line's
// value (letter case counts); -1 when none does or list or line is empty.
int ItemListIndexOf(const QString& line, const QString& list);
// The items of the quoted list, in order.
QStringList ItemListToStrings(const QString& list);
