/*
 * Turns a filled TReportInput into the report's text lines without touching any control.
 * ReportBody measures the label column first, then lets TBody append the sections in a fixed
 * order, with the diagnosis records placed under their history rows. TBody also keeps the blank
 * lines between sections.
 */
#include "devices/infonumber/core/statisticsreport.h"

#include <algorithm>

#include "core/paramlines.h"

// Pads but never cuts: "12" with length 5 and unit "h" gives "12", four blanks, "h", while a
// longer text pushes the unit to the right.
QString ReportEditValue(const QString& text, int maxLength, const QString& unit) {
  return text.leftJustified(maxLength, QLatin1Char(' ')) + QLatin1Char(' ') + unit;
}

// One more than the longest label, so 24 characters give 25. Hidden rows count too. Labels of
// in.Sections and in.Power have an effect only if WidthLabels also holds them.
int ReportWidth(const TReportInput& in) {
  qsizetype longest = 0;
  for (const QList<TReportRow>* rows : {&in.Maker.Warnings, &in.Maker.Counter, &in.Operator.Warnings,
                                        &in.Operator.Counter})
    for (const TReportRow& r : *rows) longest = std::max(longest, r.Label.size());
  for (const TReportStatistics* stats : {&in.Maker, &in.Operator})
    for (const TReportGroup& g : stats->Errors)
      for (const TReportRow& r : g.Rows) longest = std::max(longest, r.Label.size());
  for (const TReportPage& page : in.After)
    for (const TReportGroup& g : page.Groups)
      for (const TReportRow& r : g.Rows) longest = std::max(longest, r.Label.size());
  for (const QString& l : in.WidthLabels) longest = std::max(longest, l.size());
  return int(longest) + 1;
}

QStringList DiagnosisReportLines(const TDiagnosisEntry& e, const QStringList& names1, const QStringList& names2) {
  // A name list that is too short gives an empty name instead of an index out of range.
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

// m_joined is set by Heading and Blank and used up by the next Section, which then adds no blank
// line of its own.
class TBody {
 public:
  explicit TBody(int width) : m_width(width) {}
  // The heading's first section follows it directly.
  void Heading(const QString& heading) {
    m_lines << QString() << heading;
    m_joined = true;
  }
  // An empty line the next section follows directly.
  void Blank() {
    m_lines << QString();
    m_joined = true;
  }
  void Section(const QString& caption) {
    // The very first section gets no blank line either, so the body does not start with one unless
    // Heading or Blank asked for it.
    if (!m_lines.isEmpty() && !m_joined) m_lines << QString();
    m_joined = false;
    m_lines << caption;
  }
  void Rows(const QList<TReportRow>& rows, bool dropHidden) {
    for (const TReportRow& r : rows)
      if (r.Visible || !dropHidden) m_lines << LabelValueLine(r.Label, m_width, r.Value);
  }
  void Group(const TReportGroup& g) {
    if (!g.Caption.isEmpty()) m_lines << g.Caption;
    Rows(g.Rows, false);
  }
  void Statistics(const TReportStatistics& s, bool visibleCountersOnly) {
    // Once any of these is filled, the warnings and counter captions are printed even above empty
    // lists.
    if (s.Caption.isEmpty() && s.Errors.isEmpty() && s.Warnings.isEmpty() && s.Counter.isEmpty()) return;
    Section(s.Caption);
    for (const TReportGroup& g : s.Errors) Group(g);
    m_lines << s.WarningsCaption;
    Rows(s.Warnings, false);
    m_lines << s.CounterCaption;
    Rows(s.Counter, visibleCountersOnly);
  }
  QStringList& Lines() { return m_lines; }

 private:
  int m_width;
  QStringList m_lines;
  bool m_joined = false;
};

}  // namespace

QStringList ReportBody(const TReportInput& in) {
  TBody body(ReportWidth(in));
  if (!in.Heading.isEmpty()) body.Heading(in.Heading);
  else if (in.LeadingBlank) body.Blank();
  for (const TReportSection& s : in.Sections) {
    body.Section(s.Caption);
    body.Rows(s.Rows, false);
  }
  body.Statistics(in.Maker, in.Maker.VisibleCountersOnly);
  // Hidden operator counters are always dropped; for the maker, the input decides.
  body.Statistics(in.Operator, true);
  body.Section(in.HistoryCaption);
  if (!in.HistoryHeader.isEmpty()) body.Lines() << in.HistoryHeader;
  for (qsizetype i = 0; i < in.History.size(); ++i) {
    const TReportRow& r = in.History[i];
    QString line = LabelValueLine(r.Label, ReportHistoryWidth, r.Value);
    // If there are fewer hours than history rows, the separator is still added, followed by
    // nothing.
    if (!in.HistoryHours.isEmpty()) line += in.HistoryHoursSeparator + in.HistoryHours.value(i);
    body.Lines() << line;
    // Record i belongs to history row i. It is printed only if it was read and its fault code is
    // not 0.
    if (i < in.Diagnosis.size() && in.Diagnosis[i] && in.Diagnosis[i]->ModuleFaultCode != 0)
      body.Lines() << DiagnosisReportLines(*in.Diagnosis[i], in.Inputs1Names, in.Inputs2Names);
  }
  if (!in.PowerCaption.isEmpty() || !in.Power.isEmpty()) {
    body.Section(in.PowerCaption);
    body.Rows(in.Power, false);
  }
  for (const TReportPage& page : in.After) {
    body.Section(page.Caption);
    for (const TReportGroup& g : page.Groups) body.Group(g);
  }
  return body.Lines();
}
