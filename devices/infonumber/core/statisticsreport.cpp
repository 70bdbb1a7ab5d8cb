#include "devices/infonumber/core/statisticsreport.h"

#include <algorithm>

#include "core/paramlines.h"

QString ReportEditValue(const QString& text, int maxLength, const QString& unit) {
  return text.leftJustified(maxLength, QLatin1Char(' ')) + QLatin1Char(' ') + unit;
}

int ReportWidth(const TReportInput& in) {
  qsizetype longest = 0;
  for (const QList<TReportRow>* rows : {&in.Maker.Warnings, &in.Maker.Counter, &in.Operator.Warnings,
                                        &in.Operator.Counter})
    for (const TReportRow& r : *rows) longest = std::max(longest, r.Label.size());
  for (const QString& l : in.WidthLabels) longest = std::max(longest, l.size());
  return int(longest) + 1;
}

QStringList DiagnosisReportLines(const TDiagnosisEntry& e, const QStringList& names1, const QStringList& names2) {
  const auto name = [](const QStringList& names, int i) { return i < names.size() ? names[i] : QString(); };
  const QString assign = QStringLiteral(" = ");
  QStringList lines;
  for (int k = 0; k < DiagnosisInputs1; ++k)
    lines << name(names1, k) + assign + DiagnosisStateText(e.States1[size_t(k)]) + QLatin1Char(' ') +
                 name(names2, k) + assign + DiagnosisStateText(e.States2[size_t(k)]);
  lines << name(names2, 8) + assign + DiagnosisStateText(e.States2[8]);
  lines << QStringLiteral("Step: %1").arg(e.Step);
  lines << QStringLiteral("Errorcode: %1").arg(e.ModuleFaultCode);
  return lines;
}

namespace {

class TBody {
 public:
  explicit TBody(int width) : m_width(width) {}
  void Section(const QString& caption) {
    if (!m_lines.isEmpty()) m_lines << QString();
    m_lines << caption;
  }
  void Rows(const QList<TReportRow>& rows, bool dropHidden) {
    for (const TReportRow& r : rows)
      if (r.Visible || !dropHidden) m_lines << LabelValueLine(r.Label, m_width, r.Value);
  }
  void Statistics(const TReportStatistics& s, bool dropHiddenCounters) {
    Section(s.Caption);
    m_lines << s.WarningsCaption;
    Rows(s.Warnings, false);
    m_lines << s.CounterCaption;
    Rows(s.Counter, dropHiddenCounters);
  }
  QStringList& Lines() { return m_lines; }

 private:
  int m_width;
  QStringList m_lines;
};

}  // namespace

QStringList ReportBody(const TReportInput& in) {
  TBody body(ReportWidth(in));
  for (const TReportSection& s : in.Sections) {
    body.Section(s.Caption);
    body.Rows(s.Rows, false);
  }
  body.Statistics(in.Maker, false);
  body.Statistics(in.Operator, true);
  body.Section(in.HistoryCaption);
  for (qsizetype i = 0; i < in.History.size(); ++i) {
    const TReportRow& r = in.History[i];
    body.Lines() << LabelValueLine(r.Label, ReportHistoryWidth, r.Value) + QLatin1Char(' ') +
                        in.HistoryHours.value(i);
    if (i < in.Diagnosis.size() && in.Diagnosis[i] && in.Diagnosis[i]->ModuleFaultCode != 0)
      body.Lines() << DiagnosisReportLines(*in.Diagnosis[i], in.Inputs1Names, in.Inputs2Names);
  }
  body.Section(in.PowerCaption);
  body.Rows(in.Power, false);
  return body.Lines();
}
