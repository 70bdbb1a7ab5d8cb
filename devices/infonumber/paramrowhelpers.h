#pragma once
// Small builders the parameter rule tables of both models share: how a
// condition reads a combo or an edit row, and the usual shapes of a
// correction row's lines. Internal to the rule files.

#include <QString>
#include <algorithm>
#include <functional>
#include <initializer_list>

#include "devices/infonumber/paramrules.h"

namespace paramrow {

using F = const IParamForm&;
using Row = TPlausibilityRow;

inline QString S(const char* text) { return QString::fromUtf8(text); }
inline QString N(int n) { return QString::number(n); }
inline bool In(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// Item index and number of an edit row (-1 when none / missing).
inline int I(F f, const QString& combo) { return f.Index(combo); }
inline int V(F f, const QString& group, int row = 0) { return f.ValueOr(group, row); }
inline QString T(F f, const QString& combo) { return f.ItemText(combo); }

// A question row: condition, three lines, correction.
inline Row Q(const char* id, std::function<bool(F)> cond, std::function<QString(F)> l1, std::function<QString(F)> l2,
      const char* l3, std::function<void(IParamForm&)> fix) {
  Row r;
  r.Id = QString::fromLatin1(id);
  r.Kind = Row::Question;
  r.Condition = std::move(cond);
  r.Line1 = std::move(l1);
  r.Line2 = std::move(l2);
  const QString third = S(l3);
  r.Line3 = [third](F) { return third; };
  r.Correction = std::move(fix);
  return r;
}

inline Row MissingRow(const char* id, const QString& control, int row, const QString& message) {
  Row r;
  r.Id = QString::fromLatin1(id);
  r.Kind = Row::MissingStop;
  r.Control = control;
  r.Row = row;
  r.Message = message;
  return r;
}

// A check row: a composite check, false when a question of it was answered No.
inline Row CheckRow(const char* id, std::function<bool(IParamForm&)> run) {
  Row r;
  r.Id = QString::fromLatin1(id);
  r.Kind = Row::Check;
  r.Run = std::move(run);
  return r;
}

inline std::function<QString(F)> Fixed(const char* text) {
  const QString t = S(text);
  return [t](F) { return t; };
}
inline std::function<QString(F)> ItemLine(const char* prefix, const QString& combo) {
  const QString p = S(prefix);
  return [p, combo](F f) { return p + T(f, combo); };
}
// "Error: Pxx = " + item + "!"
inline std::function<QString(F)> ErrItem(const char* name, const QString& combo) {
  const QString p = QStringLiteral("Error: ") + S(name) + QStringLiteral(" = ");
  return [p, combo](F f) { return p + T(f, combo) + QLatin1Char('!'); };
}
// "Error: Pxx = " + n + "!"
inline std::function<QString(F)> ErrNumber(const char* name, const QString& group, int row) {
  const QString p = QStringLiteral("Error: ") + S(name) + QStringLiteral(" = ");
  return [p, group, row](F f) { return p + N(V(f, group, row)) + QLatin1Char('!'); };
}
inline std::function<void(IParamForm&)> SetItem(const QString& combo, int item) {
  return [combo, item](IParamForm& f) { f.SetIndex(combo, item); };
}
inline std::function<void(IParamForm&)> SetText(const QString& group, int row, const char* text) {
  const QString t = S(text);
  return [group, row, t](IParamForm& f) { f.SetText(group, row, t); };
}

}  // namespace paramrow
