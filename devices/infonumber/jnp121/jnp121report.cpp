/*
 * Builds a text report from what a window shows and saves it. JnpReportInput copies captions and
 * rows out of the source, JnpReportBody turns that copy into lines, and JnpSaveReport passes the
 * lines to the shared save routine. Because the body sees only the copy, it can be built without a
 * window.
 */
#include "devices/infonumber/jnp121/jnp121report.h"

#include <algorithm>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "core/prompt.h"
#include "core/savefile.h"
#include "core/textcodec.h"
#include "core/textfile.h"
#include "devices/infonumber/core/statisticsreportaction.h"

using namespace Qt::StringLiterals;

int JnpReportWidth(const TJnpReportInput& in) {
  // Held as qsizetype because std::max needs both arguments of one type; without any rows the
  // width stays 0.
  qsizetype w = 0;
  for (const QList<TReportRow>* rows : {&in.Errors, &in.Counter, &in.HW})
    for (const TReportRow& r : *rows) w = std::max(w, r.Label.size());
  return int(w);
}

QStringList JnpReportBody(const TJnpReportInput& in) {
  const int w = JnpReportWidth(in);
  QStringList lines;
  const auto rows = [&](const QList<TReportRow>& list) {
    for (const TReportRow& r : list) lines << LabelValueLine(r.Label, w, r.Value);
  };
  lines << QString() << in.HWCaption;
  rows(in.HW);
  lines << QString() << in.HistoryCaption;
  // The current entry shares the line with the two captions, separated by tabs.
  lines << in.FaultCaption + u'\t' + in.HoursCaption + u'\t' +
               LabelValueLine(in.Current.Label, ReportHistoryWidth, in.Current.Value);
  // Hours are matched to entries by index. value(i) gives an empty string past the end, so an
  // entry without hours still gets its ";".
  for (qsizetype i = 0; i < in.History.size(); ++i)
    lines << LabelValueLine(in.History[i].Label, ReportHistoryWidth, in.History[i].Value) + u';' +
                 in.HistoryHours.value(i);
  lines << QString() << in.StatisticsCaption << in.ErrorsCaption;
  rows(in.Errors);
  lines << in.CounterCaption;
  rows(in.Counter);
  return lines;
}

TJnpReportInput JnpReportInput(IReportSource& s) {
  TJnpReportInput in;
  in.HWCaption = s.Caption(u"TbShtHWParas"_s);
  in.HW = s.GroupRows(u"EGrpHWParas"_s);
  in.HistoryCaption = s.Caption(u"TbShtHistory"_s);
  in.FaultCaption = s.Caption(u"LblStoerung"_s);
  in.HoursCaption = s.Caption(u"lblBetriebsstd"_s);
  // An empty group yields a default row here, so the line of the current entry is still written.
  in.Current = s.GroupRows(u"EGrpHistHoursAkt"_s).value(0);
  in.History = s.GroupRows(u"EGrpHistStr"_s);
  in.HistoryHours = s.PaddedEditTexts(u"EgrpBetriebsstd"_s);
  in.StatisticsCaption = s.Caption(u"TbShtStatPelm"_s);
  in.ErrorsCaption = s.Caption(u"GrpBxPelmErrors"_s);
  in.Errors = s.GroupRows(u"EGrpPelmErrors"_s);
  in.CounterCaption = s.Caption(u"GrpBxPelmCounter"_s);
  in.Counter = s.GroupRows(u"EGrpPelmCounter"_s);
  return in;
}

void JnpSaveReport(IReportSource& source, QWidget* window) {
  (void)window;
  SaveReportTextFile(JnpReportBody(JnpReportInput(source)));
}
