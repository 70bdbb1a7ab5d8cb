/*
 * Translates between parameter values and the window's items, and replaces entries outside the
 * permitted values. The TC and P24 pairs must stay inverse, or reading a setting and writing it
 * back would change it. An empty replacement means the entry stays as typed.
 */
#include "devices/eeprom/vtk370/rules.h"

#include <QtMath>

namespace Vtk370 {

TTcTimes TcTimesOfItem(int item) {
  const int t = (10 * item + 7) / 2;
  return {t, t, 3};
}

// Item 1 gives the times 8, 8 and 3; their sum 19 is raised to 20, and 20 / 10 - 1 leads back to
// 1.
int TcItemOfTimes(const TTcTimes& times) {
  int sum = times.Waiting + times.Testing + times.Opening;
  if (sum % 10 > 0) ++sum;
  return sum / 10 - 1;
}

int P24ItemOfField(int field) {
  switch (field) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    default: return 0;
  }
}

int FieldOfP24Item(int item) {
  switch (item) {
    case 1: return 1;
    case 3: return 2;
    case 2: return 3;
    default: return 0;
  }
}

// 34 becomes 30 and 35 becomes 40.
std::optional<int> P29Replacement(int seconds) {
  const int r = seconds % 10;
  if (r == 0) return std::nullopt;
  return r < 5 ? seconds - r : seconds - r + 10;
}

std::optional<QString> BurnerRowReplacement(int row, double seconds) {
  struct TAllowed {
    int Row;
    QList<int> Values;
    const char* Replacement;
  };
  static const TAllowed Rows[] = {
      {3, {2, 3, 5, 10}, "2"}, {4, {0, 2, 5, 10, 20}, "0"}, {5, {0, 2, 3, 5, 10}, "0"}, {6, {0, 2, 5, 10, 20}, "0"}};
  for (const TAllowed& a : Rows) {
    if (a.Row != row) continue;
    // Both sides are raised by 1 because qFuzzyCompare is relative and would not match near 0.
    for (int v : a.Values)
      if (qFuzzyCompare(seconds + 1.0, double(v) + 1.0)) return std::nullopt;
    return QString::fromLatin1(a.Replacement);
  }
  return std::nullopt;
}

double P09Offset(bool ktv, int firmware) { return ktv || firmware < 3 ? -0.8 : -0.7; }

int P07Maximum(const QString& caption) { return caption.contains(QLatin1String("FM/CSA")) ? 1 : 4; }

// 10.4 and 5.5 round to 10 and 6, which gives 15 * 6 = 90, or 30 with bit 3 set.
int CycleTime(double p21, double p12, int variantFlags) {
  return (qRound(p21) + qRound(p12) - 1) * ((variantFlags & 8) ? 2 : 6);
}

}  // namespace Vtk370
