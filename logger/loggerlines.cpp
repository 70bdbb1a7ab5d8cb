/*
 * Keeps the lines and their raw legends under the same index, and counts additions and clearing in
 * a generation number.
 */
#include "logger/loggerlines.h"

#include <limits>

int TLineModel::Add(TLoggerLine line, const QString& rawLegend) {
  m_lines.push_back(std::move(line));
  while (m_raw.size() < int(m_lines.size()) - 1) m_raw.append(QString());
  m_raw.append(rawLegend);
  ++m_generation;
  return int(m_lines.size()) - 1;
}

void TLineModel::Clear() {
  m_lines.clear();
  m_raw.clear();
  ++m_generation;
}

bool TLineModel::TimeSpan(qint64& first, qint64& last) const {
  first = std::numeric_limits<qint64>::max();
  last = std::numeric_limits<qint64>::min();
  for (const TLoggerLine& line : m_lines) {
    // Lines without points are skipped; of the others only the end points are read, so Points must
    // ascend in time.
    if (line.Points.empty()) continue;
    first = qMin(first, line.Points.front().Ms);
    last = qMax(last, line.Points.back().Ms);
  }
  // Without a point first stays at the maximum and last at the minimum, which gives false.
  return first <= last;
}
