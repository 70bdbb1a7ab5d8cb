/*
 * Gathers what an info-number window shows into a TReportInput, turns that into report lines and
 * hands them to the report road, or writes given lines to a text file. Collect reads the window
 * through IReportSource, and Body takes the column width and the lines from that one snapshot. The
 * button handler refuses to run until SetReportReady(true) has been called. The free functions
 * after SaveReportTextFile fill the history and build a statistics page from the same source
 * interface.
 */
#include "devices/infonumber/core/statisticsreportaction.h"
#include "devices/infonumber/core/infofamily.h"

#include <utility>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "core/prompt.h"
#include "core/savefile.h"
#include "core/textcodec.h"
#include "core/textfile.h"
#include "shell/windowcontext.h"

TStatisticsReportAction::TStatisticsReportAction(IReportSource* source, QList<TSection> sections)
    : m_source(source), m_sections(std::move(sections)) {}

TReportInput TStatisticsReportAction::Collect() const {
  TReportInput in;
  if (!m_source) return in;
  IReportSource& s = *m_source;
  const auto& rule = InfoFamily(s.ReportModel()).Report;
  // A family with its own Collect rule replaces everything below; nothing from the steps that
  // follow is merged into its result.
  if (rule.Collect) return rule.Collect(s, m_sections);
  const auto caption = [&](const char* control) { return s.Caption(QString::fromLatin1(control)); };
  const auto rows = [&](const char* group) { return s.GroupRows(QString::fromLatin1(group)); };

  for (const TSection& section : m_sections) {
    // Both conditions are needed: a section that is not optional is reported even when its page is
    // hidden. Skipping comes before SectionRow because that call may select a combo box's first
    // item in the window.
    if (section.Optional && !s.PageShown(section.Page)) continue;
    TReportSection out{s.Caption(section.Page), {}};
    for (const TSectionRow& row : section.Rows) out.Rows << s.SectionRow(row);
    in.Sections << out;
  }
  if (rule.ModuleSections) {
    in.Sections << TReportSection{caption("TbShtPruef"), rows("EgrpPruefParas")}
                << TReportSection{caption("GrpBxKLS"), rows("EGrpKLS")}
                << TReportSection{caption("GrpBxPowerMod"), rows("EGrpPowerMod")};
  } else {
    // The hardware page's captions count for the width too.
    in.WidthLabels = s.ItemCaptions(QStringLiteral("ChkGrpMB0003"));
    // Only the labels are passed on, so these rows print no line but can still widen the column: a
    // longest label of 20 characters gives W = 21.
    for (const TReportRow& r : rows("EGrpHWParas")) in.WidthLabels << r.Label;
  }

  // Filled by position, so the order must follow TReportStatistics; the closing false keeps the
  // hidden maker counters in the report.
  in.Maker = {caption("TbShtStat"), caption("GrpBxWarnings"), rows("EGrpWarnings"), caption("GrpBxCounter"),
              rows("EgrpCounter"), {}, false};
  in.Operator = {caption("TbShtStatCustom"), caption("GrpBxCustomWarnings"), rows("EGrpCustomWarnings"),
                 caption("GrpBxCustomCounter"), rows("EGrpCustomCounter"), {}, false};
  in.HistoryCaption = caption("TbShtStatHist");
  in.History = rows("EGrpHistStr");
  // Hours are matched to history rows by index, so both groups must list their rows in the same
  // order.
  in.HistoryHours = s.EditTexts(QStringLiteral("EgrpBetriebsstd"));
  if (s.ReportFirmwareGen() >= InfoFamily(s.ReportModel()).Statistics.DiagnosisFrom) {
    in.Diagnosis = s.DiagnosisRecords();
    in.Inputs1Names = s.ItemCaptions(QStringLiteral("LEDInputs1"));
    in.Inputs2Names = s.ItemCaptions(QStringLiteral("LEDInputs2"));
  }
  in.PowerCaption = rule.PowerCaption.isEmpty() ? caption("TbShtStatPower") : rule.PowerCaption;
  in.Power = rows("EGrpPowerModulCounter");
  return in;
}

QStringList TStatisticsReportAction::Body(int* width) const {
  const TReportInput in = Collect();
  if (width) *width = ReportWidth(in);
  return ReportBody(in);
}

bool TStatisticsReportAction::BtnProtocolSaveClick(IReportRoad& road, QWidget* window) const {
  if (!m_ready) return false;
  int width = 0;
  // Body fills width as well as the lines, so it has to run before SaveReport. The true returned
  // below means the report was handed over, not that a file was saved.
  road.Lines() = Body(&width);
  road.SaveReport(window, width);
  return true;
}

bool SaveReportTextFile(const QStringList& lines) {
  QString name;
  if (!ExecuteSaveDialog(LangText(QStringLiteral("strcParamDateiSpeichern"), QStringLiteral("Save parameter file")),
                         QStringLiteral("Protokoll (*.TXT)|*.TXT"), QStringLiteral("*.TXT"), name) ||
      name.isEmpty())
    return false;
  QString why;
  // The join only separates lines, so the last one gets its own CR LF; an empty list still writes
  // a single CR LF.
  if (!SaveFileWhole(name, EncodeWindows1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")), &why)) {
    ShowError(SaveErrorText(name, why));
    return false;
  }
  return true;
}

void AddHoursHistory(IReportSource& s, TReportInput& in) {
  in.HistoryCaption = s.Caption(QStringLiteral("TbShtHistory"));
  const QList<TReportRow> now = s.GroupRows(QStringLiteral("EGrpHistHoursAkt"));
  // Three fields parted by tabs; without a current-hours row the third is empty and the line ends
  // with the second tab.
  in.HistoryHeader = s.Caption(QStringLiteral("LblStoerung")) + QLatin1Char('\t') +
                     s.Caption(QStringLiteral("lblBetriebsstd")) + QLatin1Char('\t') +
                     (now.isEmpty() ? QString() : LabelValueLine(now[0].Label, ReportHistoryWidth, now[0].Value));
  in.History = s.GroupRows(QStringLiteral("EGrpHistStr"));
  in.HistoryHours = s.PaddedEditTexts(QStringLiteral("EgrpBetriebsstd"));
  in.HistoryHoursSeparator = QStringLiteral(";");
}

TReportPage ReportStatisticsPage(IReportSource& s, const QString& page, const QString& errorsBox,
                                 const QString& errors, const QString& counterBox, const QString& counter) {
  QList<TReportRow> shown = s.GroupRows(errors);
  // Hidden error rows must go here, while the counters are passed on whole with their Visible
  // flags. If no error row is shown, the group stays with its caption and no rows.
  shown.removeIf([](const TReportRow& r) { return !r.Visible; });
  return {s.Caption(page), {{s.Caption(errorsBox), shown}, {s.Caption(counterBox), s.GroupRows(counter)}}};
}
