#pragma once
// The body of the service report of the info-number windows as a pure
// function of what the window shows: its sections of label/value rows, the
// statistics groups, the fault history and (HLD 500 from generation 3) the
// diagnosis records. The window collects the texts (parameter sections in the
// order of its section descriptions, shown pages only); this layer decides
// the column width and the lines, so both models share one layout.
//
// A line is LabelValueLine: the label padded until it is longer than W, " = ",
// the value; a label longer than W is followed directly by " = ".

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "devices/infonumber/core/statisticsdata.h"

// One row: its label, its value as the line shows it, and whether its row is
// shown in the window.
struct TReportRow {
  QString Label;
  QString Value;
  bool Visible = true;
};
// An edit-group row's value: the edit text padded to the edits' maximum
// length, a blank, the unit.
QString ReportEditValue(const QString& text, int maxLength, const QString& unit);

// A section: an empty line before it (unless it is the first), its caption,
// then its rows.
struct TReportSection {
  QString Caption;
  QList<TReportRow> Rows;
};

// A group of rows under its caption (an empty caption writes no line).
struct TReportGroup {
  QString Caption;
  QList<TReportRow> Rows;
};

// A statistics page: its caption, the error groups (captions and rows; hidden
// groups are not passed), the warnings group's caption and rows, the counter
// group's caption and rows (only the shown ones when VisibleCountersOnly; the
// operator page's always).
struct TReportStatistics {
  QString Caption;
  QString WarningsCaption;
  QList<TReportRow> Warnings;
  QString CounterCaption;
  QList<TReportRow> Counter;
  QList<TReportGroup> Errors = {};
  bool VisibleCountersOnly = false;
};

// A page after the history: an empty line, its caption, its groups.
struct TReportPage {
  QString Caption;
  QList<TReportGroup> Groups;
};

// The fault history rows are padded to this width, whatever W is.
inline constexpr int ReportHistoryWidth = 15;

struct TReportInput {
  // An empty line and this line before the sections, the first of them directly after it (empty: neither).
  QString Heading;
  // Without a heading: an empty line before the first section all the same.
  bool LeadingBlank = false;
  // Parameter, device-name and (HLD 500) test-bench and module sections, in
  // order; hidden optional pages are not passed.
  QList<TReportSection> Sections;
  // Further labels that count for W (VTK 570: the HW captions and labels).
  QStringList WidthLabels;
  // A statistics page with neither caption nor rows is left out (a family that
  // reports its statistics as pages after the history).
  TReportStatistics Maker;     // all rows, hidden or not
  TReportStatistics Operator;  // hidden counter rows are left out
  QString HistoryCaption;
  QList<TReportRow> History;   // value: the fault text as an edit-group row value
  QStringList HistoryHours;    // the operating hours of each history row (none: the rows end with the text)
  QString HistoryHoursSeparator = QStringLiteral(" ");  // between a history row's text and its hours
  QString HistoryHeader;       // a line after the history caption (empty: none)
  // HLD 500 from generation 3: the records read (index = history row); a
  // record whose module fault code is not 0 adds its lines after its row.
  QList<std::optional<TDiagnosisEntry>> Diagnosis;
  QStringList Inputs1Names;  // the eight input names of group 1
  QStringList Inputs2Names;  // the nine of group 2
  QString PowerCaption;        // neither caption nor rows: no power-module section
  QList<TReportRow> Power;
  // Pages after the history (MRQ 7xx: the maker statistics and the HW page); their rows count for W.
  QList<TReportPage> After;
};

// W: 1 + the longest label of the statistics groups, the pages after the history and WidthLabels.
int ReportWidth(const TReportInput& in);
// The eleven lines of one diagnosis record.
QStringList DiagnosisReportLines(const TDiagnosisEntry& e, const QStringList& names1, const QStringList& names2);
// The whole body (the report dialog adds the header).
QStringList ReportBody(const TReportInput& in);
