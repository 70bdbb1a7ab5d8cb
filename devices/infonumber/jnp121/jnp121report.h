#pragma once
// The JNP 121's report ("Alles speichern"), which the window writes itself as
// a text file: the HW page, the fault history with its operating hours and the
// maker statistics as the window shows them (hidden and disabled rows too). The
// error-99 causes, the JNP history, the extra data and the parameter pages are
// not in it. The body is a pure function of the texts; the save goes through
// the prompt service and is written whole.

#include <QList>
#include <QString>
#include <QStringList>

#include "devices/infonumber/core/statisticsreport.h"

class IReportSource;
class QWidget;

struct TJnpReportInput {
  QString HWCaption;
  QList<TReportRow> HW;
  QString HistoryCaption;
  QString FaultCaption;  // LblStoerung
  QString HoursCaption;  // lblBetriebsstd
  TReportRow Current;    // "aktuell"
  QList<TReportRow> History;
  QStringList HistoryHours;  // the hours' edit texts, padded to the edits' width
  QString StatisticsCaption;
  QString ErrorsCaption;
  QList<TReportRow> Errors;
  QString CounterCaption;
  QList<TReportRow> Counter;
};

// w: the longest label of the fault and warning counts, the counters and the HW rows.
int JnpReportWidth(const TJnpReportInput& in);
// The lines (without line ends): an empty line, the HW page, an empty line, the fault history (labels 15 wide,
// each entry's hours after a ";"), an empty line, the statistics; labels of the HW and statistics rows padded
// to w + 1.
QStringList JnpReportBody(const TJnpReportInput& in);
// What the window shows.
TJnpReportInput JnpReportInput(IReportSource& source);
// "Alles speichern": the save dialog, then the body written whole with CR LF under the name chosen; a failed
// write says why and leaves the old file whole. Nothing when the dialog is cancelled.
void JnpSaveReport(IReportSource& source, QWidget* window);
