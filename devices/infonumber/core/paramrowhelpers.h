#pragma once
// Small builders the parameter rule tables of both models share: how a
// condition reads a combo or an edit row, and the usual shapes of a
// correction row's lines. Internal to the rule files.

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>

#include "devices/infonumber/core/paramrules.h"

namespace paramrow {

using F = const IParamForm&;
using Row = TPlausibilityRow;

// The controls of the parameters both models have.
inline const QString P10 = QStringLiteral("CbbxP10");
inline const QString P12 = QStringLiteral("CbbxP12");
inline const QString P13 = QStringLiteral("CbbxP13");
inline const QString P15 = QStringLiteral("CbbxP15");
inline const QString P19 = QStringLiteral("CbbxP19");
inline const QString P30 = QStringLiteral("EGrpP30");
inline const QString P32 = QStringLiteral("CbbxP32");
inline const QString P34 = QStringLiteral("EGrpP34");
inline const QString P35 = QStringLiteral("CbbxP35");
inline const QString P37 = QStringLiteral("EGRpP37");
inline const QString P38 = QStringLiteral("CbbxP38");
inline const QString P40 = QStringLiteral("CbbxP40");
inline const QString P41 = QStringLiteral("CbbxP41");
inline const QString P51 = QStringLiteral("CbbxP51");
inline const QString P67 = QStringLiteral("CbbxP67");
inline const QString P69 = QStringLiteral("CbbxP69");
inline const QString P70 = QStringLiteral("CbbxP70");
inline const QString P71 = QStringLiteral("CbbxP71");
inline const QString P72 = QStringLiteral("CbbxP72");
inline const QString P73 = QStringLiteral("CbbxP73");
inline const QString P75 = QStringLiteral("CbbxP75");
inline const QString P80 = QStringLiteral("CbBxP80");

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

inline std::function<void(IParamForm&)> SetItem(const QString& combo, int item) {
  return [combo, item](IParamForm& f) { f.SetIndex(combo, item); };
}
inline std::function<void(IParamForm&)> SetText(const QString& group, int row, const char* text) {
  const QString t = S(text);
  return [group, row, t](IParamForm& f) { f.SetText(group, row, t); };
}

// A model's change handlers by combo. The table is the one list of them: the
// combos the window binds are its keys, in its order.
template <class R>
using Handlers = QList<std::pair<QString, void (R::*)()>>;

template <class R>
QStringList CombosOf(const Handlers<R>& handlers) {
  QStringList combos;
  for (const auto& entry : handlers) combos << entry.first;
  return combos;
}

template <class R>
void RunHandler(R& rules, const Handlers<R>& handlers, const QString& combo) {
  for (const auto& [name, handler] : handlers)
    if (name == combo) return (rules.*handler)();
}

}  // namespace paramrow
