// Benchmark of the service report's body: an HLD 500 from generation 3 with
// a full warning list (255 rows on both statistics pages), its parameter
// sections and ten history entries that each carry diagnosis lines; the body
// built from the window's texts, best of twenty runs, in ms.
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <limits>

#include "devices/infonumber/core/statisticsreport.h"

namespace {

// Builds the input from fixed formulas, without a window or a device, so each call gives the same
// texts and the line count stays comparable between runs.
TReportInput FullHldInput() {
  TReportInput in;
  for (int s = 0; s < 8; ++s) {
    TReportSection section{QStringLiteral("Abschnitt %1").arg(s), {}};
    // The number in brackets runs on across the sections: section 2, row 3 is P23, and the last
    // one is P79.
    for (int r = 0; r < 10; ++r)
      section.Rows << TReportRow{QStringLiteral("Parameter %1 (P%2)").arg(r).arg(s * 10 + r),
                                 ReportEditValue(QString::number(r * 7), 7, QStringLiteral("s")), true};
    in.Sections << section;
  }
  QList<TReportRow> warnings, counters;
  // One arg call replaces both %1 marks, so code 5 reads "5 Warnung Nummer 5".
  for (int c = 1; c <= 255; ++c)
    warnings << TReportRow{QStringLiteral("%1 Warnung Nummer %1").arg(c), ReportEditValue(QString::number(c), 7, {}), true};
  // The last field is false for counters 0, 3, 6 and so on up to 18, which makes 7 of the 21 rows.
  for (int c = 0; c < 21; ++c)
    counters << TReportRow{QStringLiteral("[n] Zähler %1").arg(c), ReportEditValue(QString::number(c * 100), 7, {}), c % 3 != 0};
  in.Maker = {QStringLiteral("Statistik"), QStringLiteral("Fehler/Warnungen"), warnings, QStringLiteral("Zähler"), counters};
  in.Operator = {QStringLiteral("Betreiber"), QStringLiteral("Fehler/Warnungen"), warnings, QStringLiteral("Zähler"), counters};
  in.HistoryCaption = QStringLiteral("Fehlerhistorie");
  TDiagnosisEntry e;
  e.ModuleFaultCode = 0x0203;
  e.Step = 7;
  e.States1.fill(TDiagnosisState::Error);
  e.States2.fill(TDiagnosisState::Ok);
  // The first row is labelled "Letzte:" and the others "2:" to "10:". Rows, hours and diagnoses
  // are appended together, so the three lists keep equal length and matching indexes.
  for (int i = 0; i < 10; ++i) {
    in.History << TReportRow{i == 0 ? QStringLiteral("Letzte:") : QStringLiteral("%1:").arg(i + 1),
                             ReportEditValue(QStringLiteral("F%1 Fehler").arg(i), 20, {}), true};
    in.HistoryHours << QString::number(1000 + i);
    in.Diagnosis << e;
  }
  for (int i = 0; i < 8; ++i) in.Inputs1Names << QStringLiteral("(%1) Eingang").arg(i + 1);
  for (int i = 0; i < 9; ++i) in.Inputs2Names << QStringLiteral("(%1) Eingang").arg(i + 48);
  in.PowerCaption = QStringLiteral("Powermodul");
  in.Power = counters.mid(0, 14);
  return in;
}

}  // namespace

void benchStatisticsReport(QTextStream& out) {
  const TReportInput in = FullHldInput();
  // Starts at the largest value so that the first run replaces it.
  qint64 best = std::numeric_limits<qint64>::max();
  qsizetype lines = 0;
  for (int run = 0; run < 20; ++run) {
    QElapsedTimer timer;
    timer.start();
    // The input is built before the loop and only read here, so the timer covers the body alone
    // and the line count is the same in every run.
    lines = ReportBody(in).size();
    best = std::min(best, timer.nsecsElapsed());
  }
  out << "BENCH report_body_hld500_255_warnings " << QString::number(best / 1e6, 'f', 3) << " ms\n";
  out << "BENCH report_body_hld500_255_warnings_lines " << lines << " lines\n";
}
