#include "core/formatfixed.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// A non-negative decimal number as a digit string d1 d2 d3 ... with the
// decimal point after `point` digits (point may be zero or negative: 0.0012
// is digits "12", point -2).
struct Decimal {
  std::string digits;
  int point = 1;
};

// The 17 significant digits of |v|, enough to tell every double apart and to
// let the roundings below see the value the user typed rather than its binary
// neighbour (1.005 is stored as 1.00499999999999989...).
Decimal ToDecimal(double v) {
  Decimal d;
  if (v == 0) {
    d.digits = "0";
    return d;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.16e", std::fabs(v));
  std::string s(buf);
  const size_t e = s.find('e');
  d.digits = s.substr(0, 1) + s.substr(2, e - 2);
  d.point = std::stoi(s.substr(e + 1)) + 1;
  return d;
}

bool IsZero(const Decimal& d) { return d.digits.find_first_not_of('0') == std::string::npos; }

// Keeps the first `keep` digits, rounding half away from zero (the digit
// string is the magnitude, so rounding its last kept digit up is "away").
void RoundTo(Decimal& d, int keep) {
  if (keep < 0) {
    d.digits = "0";
    d.point = 1;
    return;
  }
  if (keep >= int(d.digits.size())) return;
  const bool up = d.digits[size_t(keep)] >= '5';
  d.digits.resize(size_t(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[size_t(i)] == '9') d.digits[size_t(i--)] = '0';
    if (i >= 0) {
      ++d.digits[size_t(i)];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    }
  }
  if (d.digits.empty()) {
    d.digits = "0";
    d.point = 1;
  }
}

QString FormattedDecimalSeparator() { return QLocale().decimalPoint(); }

QString NonFinite(double v) {
  if (std::isnan(v)) return QStringLiteral("NAN");
  return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// d.ddd E exp with the trailing zeros of the mantissa dropped.
QString ExponentForm(bool negative, Decimal d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  QString s = negative ? QStringLiteral("-") : QString();
  s += QLatin1Char(d.digits[0]);
  if (d.digits.size() > 1) s += FormattedDecimalSeparator() + QString::fromLatin1(d.digits.substr(1));
  s += QLatin1Char('E') + QString::number(d.point - 1);
  return s;
}

// The digits as fixed-point text with exactly `decimals` digits after the separator.
QString FixedForm(bool negative, const Decimal& d, int decimals) {
  auto digitAt = [&d](int i) { return i >= 0 && i < int(d.digits.size()) ? d.digits[size_t(i)] : '0'; };
  QString s = negative && !IsZero(d) ? QStringLiteral("-") : QString();
  if (d.point <= 0) {
    s += QLatin1Char('0');
  } else {
    for (int i = 0; i < d.point; ++i) s += QLatin1Char(digitAt(i));
  }
  if (decimals > 0) {
    s += FormattedDecimalSeparator();
    for (int i = 0; i < decimals; ++i) s += QLatin1Char(digitAt(d.point + i));
  }
  return s;
}

}  // namespace

QString FormatFixed(double v, int precision, int decimals) {
  if (!std::isfinite(v)) return NonFinite(v);
  precision = qBound(1, precision, 17);
  decimals = qBound(0, decimals, 18);
  Decimal d = ToDecimal(v);
  RoundTo(d, precision);
  if (IsZero(d)) return FixedForm(false, Decimal{}, decimals);
  if (d.point > precision) return ExponentForm(v < 0, d);
  RoundTo(d, d.point + decimals);
  return FixedForm(v < 0, d, decimals);
}

QString FormatShortest(double v) {
  if (!std::isfinite(v)) return NonFinite(v);
  Decimal d = ToDecimal(v);
  RoundTo(d, 15);
  if (IsZero(d)) return QStringLiteral("0");
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  if (d.point > 15 || d.point < -4) return ExponentForm(v < 0, d);
  return FixedForm(v < 0, d, qMax(0, int(d.digits.size()) - d.point));
}

int FixedTextLength(double lo, double hi, int precision, int decimals) {
  // The texts grow with the magnitude, so the ends are the longest; zero is
  // the shortest and needs no look.
  return int(qMax(FormatFixed(lo, precision, decimals).size(), FormatFixed(hi, precision, decimals).size()));
}
