#pragma once
// The texts of the parameter rule rows come from the window's language table
// (keys "Plausibility.<row>.Line<n>", "ParamMissing", "ParamOk"): one text for
// every language unless the table gives an English one. A line with a value
// in it is a template whose "%1" (and "%2") take the item or number. Internal
// to the rule files.

#include <QString>
#include <functional>

#include "devices/infonumber/core/infodata.h"
#include "devices/infonumber/core/paramrowhelpers.h"

namespace paramrow {

// The text of key in the model's table for language (German when the table
// has no text of that language). A key the table lacks gives an empty text,
// which the rule-row tests would show at once.
QString RuleText(TInfoModel model, const char* key, int language = 0);

inline Row Q(const char* id, std::function<bool(F)> cond, std::function<QString(F)> l1,
             std::function<QString(F)> l2, const QString& l3, std::function<void(IParamForm&)> fix) {
  Row r = Q(id, std::move(cond), std::move(l1), std::move(l2), "", std::move(fix));
  r.Line3 = [l3](F) { return l3; };
  return r;
}
inline std::function<QString(F)> Fixed(const QString& text) {
  return [text](F) { return text; };
}
// The template with the combo's item text.
inline std::function<QString(F)> ItemArg(const QString& pattern, const QString& combo) {
  return [pattern, combo](F f) { return pattern.arg(T(f, combo)); };
}
// The template with the edit row's number (-1 when missing).
inline std::function<QString(F)> NumberArg(const QString& pattern, const QString& group, int row) {
  return [pattern, group, row](F f) { return pattern.arg(N(V(f, group, row))); };
}

}  // namespace paramrow
