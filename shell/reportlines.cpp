#include "shell/reportlines.h"

#include <algorithm>

QStringList& ReportLines() {
  static QStringList lines;
  return lines;
}

int RemoveLeadingLines(QStringList& lines, int count) {
  const int n = std::clamp(count, 0, int(lines.size()));
  lines.remove(0, n);
  return n;
}
