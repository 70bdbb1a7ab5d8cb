#pragma once
// Parameter-file lines of edit-group rows, in the line form of the other
// line routines (core/paramlines.h): label padded, " = ", value.

#include <QString>

class TEditGroup;

// The row's edit text padded with blanks to the edits' MaxLength, a blank and
// the row's unit text: the value as a file line or a report shows it.
QString EditGroupRowValue(const TEditGroup* group, int row);
// The row's label padded to width, " = ", the row's value (EditGroupRowValue).
QString EditGroupRowToLine(const TEditGroup* group, int row, int width);
// The line's value cut at its first blank (padding and unit dropped), with
// its decimal separator fixed, into the row's edit; the line's label into
// the row's label. Rows that do not exist are left alone.
void EditGroupRowFromLine(TEditGroup* group, int row, const QString& line);
// As EditGroupRowFromLine, the edit text only.
void EditGroupValueFromLine(TEditGroup* group, int row, const QString& line);
