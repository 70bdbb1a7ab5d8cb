#include "core/itemtexts.h"

int LeadingItemNumber(const QString& text) {
  const QString t = text.trimmed();
  qsizetype end = 0;
  while (end < t.size() && t.at(end).isDigit() && t.at(end).unicode() < 128) ++end;
  // A decimal fraction ("0.5 s") is no item number; nor are more digits than an int holds.
  if (end == 0 || end > 9) return -1;
  if (end < t.size() && (t.at(end).isDigit() || t.at(end) == QLatin1Char('.') || t.at(end) == QLatin1Char(',')))
    return -1;
  return t.left(end).toInt();
}

int ItemIndexOfText(const QString& text, const QList<QStringList>& lists, Qt::CaseSensitivity cs) {
  const QString wanted = text.trimmed();
  for (const QStringList& items : lists)
    for (qsizetype i = 0; i < items.size(); ++i)
      if (items.at(i).trimmed().compare(wanted, cs) == 0) return int(i);
  const int number = LeadingItemNumber(wanted);
  if (number < 0) return -1;
  for (const QStringList& items : lists) {
    if (items.isEmpty()) continue;
    int found = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
      if (LeadingItemNumber(items.at(i)) != number) continue;
      if (found >= 0) return -1;  // two items carry it: neither is meant
      found = int(i);
    }
    return found;
  }
  return -1;
}
