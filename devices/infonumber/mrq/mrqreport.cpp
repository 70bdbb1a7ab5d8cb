/*
 * Collects the service report's content by asking the report source for captions and rows by
 * control name. MrqReportInput goes through the parameter sections, the two five-group statistics
 * pages and the history, then appends the maker statistics and the HW page if their tabs are
 * shown. Along the way it gathers labels for the column width, some of them from rows that are not
 * printed.
 */
#include "devices/infonumber/mrq/mrqreport.h"

using namespace Qt::StringLiterals;

namespace {

// A statistics page of five groups: two burners' errors, the multi-flame errors, warnings, counters.
TReportStatistics Statistics(IReportSource& s, const QString& page, const QStringList& boxes,
                             const QStringList& groups) {
  // The two lists run in parallel and need five entries each: 0 to 2 are error groups, 3 the
  // warnings, 4 the counters. Only the error groups depend on their box being shown.
  TReportStatistics out;
  out.Caption = s.Caption(page);
  for (int i = 0; i < 3; ++i)
    if (s.ControlShown(boxes[i])) out.Errors << TReportGroup{s.Caption(boxes[i]), s.GroupRows(groups[i])};
  out.WarningsCaption = s.Caption(boxes[3]);
  out.Warnings = s.GroupRows(groups[3]);
  out.CounterCaption = s.Caption(boxes[4]);
  out.Counter = s.GroupRows(groups[4]);
  out.VisibleCountersOnly = true;
  return out;
}

}  // namespace

TReportInput MrqReportInput(IReportSource& s, const QList<TSection>& sections) {
  TReportInput in;
  in.Heading = s.Caption(u"TbShtParas"_s);
  for (const TSection& section : sections) {
    // Only an optional section is dropped with its hidden page, and then its labels do not count
    // for the width either.
    if (section.Optional && !s.PageShown(section.Page)) continue;
    TReportSection out{s.Caption(section.Page), {}};
    for (const TSectionRow& row : section.Rows) {
      out.Rows << s.SectionRow(row);
      in.WidthLabels << out.Rows.last().Label;
    }
    in.Sections << out;
  }
  // The Maker field takes the device statistics of TbShtStat; the maker statistics of
  // TbShtStatPelm go to After further down.
  in.Maker = Statistics(s, u"TbShtStat"_s,
                        {u"GrpBxErrorsZB"_s, u"GrpBxErrorsHB"_s, u"GrpBxErrorsMFUE"_s, u"GrpBxWarnings"_s,
                         u"GrpBxCounter"_s},
                        {u"EGrpErrorsZB"_s, u"EGrpErrorsHB"_s, u"EGrpErrorsMFUE"_s, u"EGrpWarnings"_s,
                         u"EgrpCounter"_s});
  in.Operator = Statistics(s, u"TbShtStatCustom"_s,
                           {u"GrpBxCustomErrorsZB"_s, u"GrpBxCustomErrorsHB"_s, u"GrpBxCustomMFUE"_s,
                            u"GrpBxCustomWarnings"_s, u"GrpBxCustomCounter"_s},
                           {u"EGrpCustomErrorsZB"_s, u"EgrpCustomErrorsHB"_s, u"EGrpCustomMFUE"_s,
                            u"EGrpCustomWarnings"_s, u"EGrpCustomCounter"_s});
  in.HistoryCaption = s.Caption(u"TbShtHistory"_s);
  in.History = s.GroupRows(u"EGrpHistStr"_s);
  // The maker groups' labels count for the width whether their page is shown or not.
  const QList<TReportGroup> maker{{s.Caption(u"GrpBxPelmErrors"_s), s.GroupRows(u"EGrpPelmErrors"_s)},
                                  {s.Caption(u"GrpBxPelmCounter"_s), s.GroupRows(u"EGrpPelmCounter"_s)}};
  for (const TReportGroup& g : maker)
    for (const TReportRow& r : g.Rows) in.WidthLabels << r.Label;
  if (s.PageShown(u"TbShtStatPelm"_s)) in.After << TReportPage{s.Caption(u"TbShtStatPelm"_s), maker};
  // So do the HW page's captions and labels.
  const QList<TReportRow> boxes = s.CheckRows(u"ChkGrpMB0003"_s);
  QList<TReportRow> rows = s.GroupRows(u"EGrpHWParas"_s);
  for (const TReportRow& r : boxes) in.WidthLabels << r.Label;
  for (const TReportRow& r : rows) in.WidthLabels << r.Label;
  if (s.PageShown(u"TbShtHWParas"_s)) {
    // Hidden rows may go only now, after the loop above has counted their labels for the width.
    rows.removeIf([](const TReportRow& r) { return !r.Visible; });
    const TReportRow market = s.SectionRow(TSectionRow{u"CbBxMarkt"_s, -1, u"lblMarkt"_s, QString()});
    // One group without a caption holds the options, then the visible rows, then the market row,
    // whose label is not counted for the width.
    in.After << TReportPage{s.Caption(u"TbShtHWParas"_s), {{QString(), boxes + rows + QList<TReportRow>{market}}}};
  }
  return in;
}
