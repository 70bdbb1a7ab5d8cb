#pragma once
// The one shared report list: a device window fills it with its report body
// and sends WM_SAVE_REPORT to the main window; the report dialog converts it,
// saves it, puts its header lines in front for printing, and empties it when
// it closes.

#include <QStringList>

QStringList& ReportLines();

// The header the report dialog puts in front of the body for printing.
inline constexpr int ReportHeaderLineCount = 19;

// Removes the first count lines of the list, never more than it holds.
// Answers how many were removed.
int RemoveLeadingLines(QStringList& lines, int count);
