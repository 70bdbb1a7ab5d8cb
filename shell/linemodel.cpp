#include "shell/linemodel.h"

#include <QLocale>
#include <limits>

using namespace Qt::StringLiterals;

int TLineModel::Add(TChartLine line, const QString& rawLegend) {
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
  for (const TChartLine& line : m_lines) {
    if (line.Points.empty()) continue;
    first = qMin(first, line.Points.front().Ms);
    last = qMax(last, line.Points.back().Ms);
  }
  return first <= last;
}

QString LogDatePattern() {
  // Numbers only, so that the reader can take the dates back: month names
  // become month numbers, weekday names and quoted text are left out, the
  // year has four digits.
  const QString locale = QLocale().dateFormat(QLocale::ShortFormat);
  QString p;
  for (qsizetype i = 0; i < locale.size();) {
    const QChar c = locale[i];
    if (c == u'\'') {
      const qsizetype end = locale.indexOf(u'\'', i + 1);
      i = end < 0 ? locale.size() : end + 1;
      continue;
    }
    qsizetype n = 1;
    while (i + n < locale.size() && locale[i + n] == c) ++n;
    i += n;
    if (c == u'd' && n > 2) {  // a weekday name and what separates it
      while (i < locale.size() && !locale[i].isLetter() && locale[i] != u'\'') ++i;
      continue;
    }
    if (c == u'M')
      p += n > 2 ? u"MM"_s : QString(n, c);
    else if (c == u'y')
      p += u"yyyy"_s;
    else
      p += QString(n, c);
  }
  return p.trimmed();
}
