#pragma once
// Number texts as the windows show them: fixed-point with a given number of
// significant digits and decimals, or the shortest form. Both use the user's
// decimal separator (QLocale()) and never group digits.

#include <QString>

// v rounded to `precision` significant digits (1..17), then shown with
// `decimals` digits after the separator (0..18); both roundings take halves
// away from zero, so 0.125 with 2 decimals is "0.13". A value with more
// integer digits than `precision` is shown in exponent form ("1.2346E10").
// A result of zero never carries a minus sign.
QString FormatFixed(double v, int precision, int decimals);

// v with at most 15 significant digits and no trailing zeros ("12.5", "125",
// "0.1"); exponent form below 0.00001 and from 16 integer digits on.
QString FormatShortest(double v);

// The most characters FormatFixed(v, precision, decimals) takes for any v
// from lo to hi (either order): the longer end, a sign included. A field
// that holds this many characters shows every value of the range whole.
int FixedTextLength(double lo, double hi, int precision, int decimals);
