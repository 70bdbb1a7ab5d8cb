/*
 * Builds the report's input step by step from what the report source returns for captions, shown
 * controls and group rows. The sections go in first, AddHoursHistory then works on the same input,
 * and the two statistics pages go into the part that follows. Labels for the column width are
 * gathered on the way. The section list in the signature is not used.
 */
#include "devices/infonumber/mrz/mrzreport.h"

#include "core/paramlines.h"

using namespace Qt::StringLiterals;

TReportInput MrzReportInput(IReportSource& s, const QList<TSection>&) {
  TReportInput in;
  in.LeadingBlank = true;
  // The manual-parameter page: the window shows only the combo of the model its caption names.
  TReportSection manual{s.Caption(u"TbShtHandbetrieb"_s), {}};
  for (const QString& combo : {u"CBBxHandbetrieb700"_s, u"CBBxHandbetrieb710"_s})
    if (s.ControlShown(combo)) manual.Rows << s.SectionRow(TSectionRow{combo, -1, u"lblHBBetriebsart"_s, QString()});
  if (s.ControlShown(u"RGrpHandbetrieb"_s))
    manual.Rows << s.SectionRow(TSectionRow{u"RGrpHandbetrieb"_s, -1, u"RGrpHandbetrieb"_s, QString()});
  // The section is added even when none of the controls is shown, then with its caption and no
  // rows.
  in.Sections << manual;

  const QList<TReportRow> hw = s.GroupRows(u"EGrpHWParas"_s);
  in.Sections << TReportSection{s.Caption(u"TbShtHWParas"_s), hw};
  for (const TReportRow& r : hw) in.WidthLabels << r.Label;

  AddHoursHistory(s, in);

  // Every maker error label counts for the width, shown or not.
  for (const QString& group : {u"EGrpPelmErrors"_s, u"EGrpPelmCounter"_s})
    for (const TReportRow& r : s.GroupRows(group)) in.WidthLabels << r.Label;
  in.After << ReportStatisticsPage(s, u"TbShtStatPelm"_s, u"GrpBxPelmErrors"_s, u"EGrpPelmErrors"_s,
                                   u"GrpBxPelmCounter"_s, u"EGrpPelmCounter"_s)
           << ReportStatisticsPage(s, u"TbShtStatKunde"_s, u"GrpBxCustomErrors"_s, u"EGrpCustomErrors"_s,
                                   u"GrpBxCustomCounter"_s, u"EGrpCustomCounter"_s);
  return in;
}
