#include "devices/infonumber/mrz/mrzreport.h"

#include "core/paramlines.h"

using namespace Qt::StringLiterals;

namespace {

QList<TReportRow> Shown(QList<TReportRow> rows) {
  rows.removeIf([](const TReportRow& r) { return !r.Visible; });
  return rows;
}

// A statistics page: its shown error rows and all its counters, each under its group's caption.
TReportPage StatisticsPage(IReportSource& s, const QString& page, const QString& errorsBox, const QString& errors,
                           const QString& counterBox, const QString& counter) {
  return {s.Caption(page),
          {{s.Caption(errorsBox), Shown(s.GroupRows(errors))}, {s.Caption(counterBox), s.GroupRows(counter)}}};
}

}  // namespace

TReportInput MrzReportInput(IReportSource& s, const QList<TSection>&) {
  TReportInput in;
  in.LeadingBlank = true;
  // The manual-parameter page: the window shows only the combo of the model its caption names.
  TReportSection manual{s.Caption(u"TbShtHandbetrieb"_s), {}};
  for (const QString& combo : {u"CBBxHandbetrieb700"_s, u"CBBxHandbetrieb710"_s})
    if (s.ControlShown(combo)) manual.Rows << s.SectionRow(TSectionRow{combo, -1, u"lblHBBetriebsart"_s, QString()});
  if (s.ControlShown(u"RGrpHandbetrieb"_s))
    manual.Rows << s.SectionRow(TSectionRow{u"RGrpHandbetrieb"_s, -1, u"RGrpHandbetrieb"_s, QString()});
  in.Sections << manual;

  const QList<TReportRow> hw = s.GroupRows(u"EGrpHWParas"_s);
  in.Sections << TReportSection{s.Caption(u"TbShtHWParas"_s), hw};
  for (const TReportRow& r : hw) in.WidthLabels << r.Label;

  in.HistoryCaption = s.Caption(u"TbShtHistory"_s);
  const QList<TReportRow> now = s.GroupRows(u"EGrpHistHoursAkt"_s);
  in.HistoryHeader = s.Caption(u"LblStoerung"_s) + u'\t' + s.Caption(u"lblBetriebsstd"_s) + u'\t' +
                     (now.isEmpty() ? QString() : LabelValueLine(now[0].Label, ReportHistoryWidth, now[0].Value));
  in.History = s.GroupRows(u"EGrpHistStr"_s);
  in.HistoryHours = s.PaddedEditTexts(u"EgrpBetriebsstd"_s);
  in.HistoryHoursSeparator = u";"_s;

  // Every maker error label counts for the width, shown or not.
  for (const QString& group : {u"EGrpPelmErrors"_s, u"EGrpPelmCounter"_s})
    for (const TReportRow& r : s.GroupRows(group)) in.WidthLabels << r.Label;
  in.After << StatisticsPage(s, u"TbShtStatPelm"_s, u"GrpBxPelmErrors"_s, u"EGrpPelmErrors"_s,
                             u"GrpBxPelmCounter"_s, u"EGrpPelmCounter"_s)
           << StatisticsPage(s, u"TbShtStatKunde"_s, u"GrpBxCustomErrors"_s, u"EGrpCustomErrors"_s,
                             u"GrpBxCustomCounter"_s, u"EGrpCustomCounter"_s);
  return in;
}
