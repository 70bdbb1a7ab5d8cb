#pragma once
// The lines of a time chart without any chart object: what the chart shows
// and what the data logger's backup and LOG/CSV files and visible-lines list,
// and the device windows' line recorders, write and offer.
//
// In the data logger line 0 is the time base: one point (time, 0) per finished request, no pen,
// Tag 2. Line 1 is the right-axis design line when the right axis is used
// (Tag 2). Every channel adds its line after them; a two-state channel also
// a dotted zero line (Tag = its band base, -2, -4, ...) that the legend does
// not list. RawLegends keeps, per line index, the untranslated legend the
// line's title was made from (empty for lines without one), so that the
// titles can follow a change of language.
//
// Times are milliseconds since the epoch.

#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

// The locale's short date pattern with a four-digit year: the chart's time
// axis and the data logger's files write dates with it.
QString LogDatePattern();

struct TSample {
  qint64 Ms = 0;
  double Value = 0;
};

// Tag values of the lines.
inline constexpr int LineTagDesign = 2;
inline constexpr int LineTagAnalog = 0;
inline constexpr int LineTagDigital = -1;
// Zero lines carry their band base, below -1.
inline bool IsZeroLineTag(int tag) { return tag < -1; }

struct TChartLine {
  QString Title;
  QColor Colour;
  Qt::PenStyle Style = Qt::SolidLine;
  int Width = 1;
  int Tag = LineTagAnalog;
  bool InLegend = true;
  bool Visible = true;  // the pen is shown
  bool Step = false;    // drawn as a step line (corner points)
  bool RightAxis = false;
  std::vector<TSample> Points;

  void Append(qint64 ms, double value) { Points.push_back({ms, value}); }
};

class TLineModel {
 public:
  int Count() const { return int(m_lines.size()); }
  TChartLine& Line(int i) { return m_lines[size_t(i)]; }
  const TChartLine& Line(int i) const { return m_lines[size_t(i)]; }
  // Appends a line with its untranslated legend (may be empty); its index.
  int Add(TChartLine line, const QString& rawLegend = QString());
  // Every line and legend gone.
  void Clear();
  // RawLegends entry of line i; empty when none.
  QString RawLegend(int i) const { return i >= 0 && i < m_raw.size() ? m_raw[i] : QString(); }
  const QStringList& RawLegends() const { return m_raw; }
  // Earliest and latest time of any point; false when there is none.
  bool TimeSpan(qint64& first, qint64& last) const;
  // Changes with every Add, Clear and appended batch (the chart redraws only
  // when it moved).
  quint64 Generation() const { return m_generation; }
  void Touch() { ++m_generation; }

 private:
  std::vector<TChartLine> m_lines;
  QStringList m_raw;
  quint64 m_generation = 0;
};
