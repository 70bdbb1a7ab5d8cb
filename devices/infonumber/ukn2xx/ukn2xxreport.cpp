/*
 * Collects the report's rows from the source in print order: the HW section, the hours history,
 * then the maker statistics in After.
 */
#include "devices/infonumber/ukn2xx/ukn2xxreport.h"

using namespace Qt::StringLiterals;

TReportInput UknReportInput(IReportSource& s, const QList<TSection>&) {
  TReportInput in;
  in.LeadingBlank = true;
  TReportSection hw{s.Caption(u"TbShtHWParas"_s), {}};
  for (const TReportRow& box : s.CheckRows(u"ChkGrpMB0003"_s)) {
    hw.Rows << box;
    in.WidthLabels << box.Label;
  }
  // This row's label is not added to WidthLabels, unlike those of the other HW rows.
  hw.Rows << s.SectionRow(TSectionRow{u"RGrpPhasensteuerung"_s, -1, u"RGrpPhasensteuerung"_s, QString()});
  for (const TReportRow& row : s.GroupRows(u"EGrpHWParas"_s)) {
    hw.Rows << row;
    in.WidthLabels << row.Label;
  }
  // The list takes a copy, so hw must have all its rows by now.
  in.Sections << hw;
  AddHoursHistory(s, in);
  // Every maker label counts for the width, shown or not.
  for (const QString& group : {u"EGrpPelmErrors"_s, u"EGrpPelmCounter"_s})
    for (const TReportRow& r : s.GroupRows(group)) in.WidthLabels << r.Label;
  in.After << ReportStatisticsPage(s, u"TbShtStatPelm"_s, u"GrpBxPelmErrors"_s, u"EGrpPelmErrors"_s,
                                   u"GrpBxPelmCounter"_s, u"EGrpPelmCounter"_s);
  return in;
}
