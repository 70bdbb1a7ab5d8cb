/*
 * Holds the logger page's arithmetic and file text as functions without state; the caller owns the
 * axis limits and the chart lines.
 */
#include "tools/editor/editorlogger.h"

#include <QDateTime>

#include "logger/loggerfiles.h"
#include "shell/linemodel.h"

bool ScrollAxis(qint64 now, bool streamFormat, bool compressed, qint64& min, qint64& max) {
  const qint64 step = streamFormat ? StreamStepMs : LoggerStepMs;
  // A cyclic end at 180000 moves to 195000 once now reaches 165000; a call moves one step at most.
  if (now < max - step) return false;
  max += step;
  if (!compressed) min += step;
  return true;
}

QStringList XyfLines(const TLineModel& lines, bool oneStamp) {
  const QChar tab = u'\t';
  const QString pattern = LogDatePattern();
  // Two tabs place the first title above its value, the third field after date and time.
  QString header(2, tab);
  size_t rows = 0;
  for (int j = 1; j < lines.Count(); ++j) {
    header += lines.Line(j).Title + QString(3, tab);
    rows = std::max(rows, lines.Line(j).Points.size());
  }
  QStringList out{header};
  for (size_t i = 0; i < rows; ++i) {
    QString row;
    for (int j = 1; j < lines.Count(); ++j) {
      const auto& points = lines.Line(j).Points;
      // A shorter line is padded with empty fields.
      if (i >= points.size()) {
        row += QString(3, tab);
        continue;
      }
      if (j == 1 || !oneStamp) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(points[i].Ms);
        row += at.date().toString(pattern) + tab + LogTimeText(at.time().msecsSinceStartOfDay(), true) + tab;
      }
      row += LogValueText(points[i].Value) + tab;
    }
    out << row;
  }
  return out;
}

std::optional<int> StreamValueCountOf(const QString& text) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  if (!ok || n < 1 || n > MaxStreamValues) return std::nullopt;
  return n;
}

// lineCount includes the design line: with 3, numbers 1 and 2 pass.
int StreamLine(int number, int lineCount) { return number >= 1 && number < lineCount ? number : -1; }
