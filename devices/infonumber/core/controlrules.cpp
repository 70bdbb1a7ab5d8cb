/*
 * Turns the rows of a model's rule file into TControlRule entries and picks those that hold for a
 * window's present state. Load reads the text and hands it to Parse, which checks each row's
 * wording before it is stored; Applying later evaluates the stored conditions through Holds.
 * Because the condition is kept as text, its grammar stands twice, in Parse's expression and in
 * HoldsOne, and the two must be changed together. InfoControlRules keeps one parsed set per model
 * for the life of the program.
 */
#include "devices/infonumber/core/controlrules.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>

#include "core/langtexts.h"

// ---- rules ----------------------------------------------------------------------------------------

namespace {

// Tests one condition without "&". An unknown wording is false, and so is a value condition when
// the state has no Value function, so such a row does not apply.
bool HoldsOne(const QString& when, const TRuleState& s) {
  if (when == QLatin1String("always")) return true;
  if (when == QLatin1String("online")) return s.Online;
  if (when == QLatin1String("offline")) return !s.Online;
  if (when.startsWith(QLatin1String("gen>="))) return s.Gen >= when.mid(5).toInt();
  if (when.startsWith(QLatin1String("gen<"))) return s.Gen < when.mid(4).toInt();
  if (when.startsWith(QLatin1String("!caption:"))) return !s.Caption.contains(when.mid(9));
  if (when.startsWith(QLatin1String("caption:"))) return s.Caption.contains(when.mid(8));
  if (when.startsWith(QLatin1String("variant:"))) return s.Variant == when.mid(8).toInt();
  // The whole word is looked up in Flags, so "fwlevel2" does not hold merely because "fwlevel1" is
  // set.
  if (when.startsWith(QLatin1String("fwlevel"))) return s.Flags.contains(when);
  if (when.startsWith(QLatin1String("value:")) && s.Value) {
    const qsizetype op = when.indexOf(QRegularExpression(QStringLiteral("[=>]")));
    if (op < 0) return false;
    // For "value:12>-3" the operator is at position 8: mid(6, 2) gives number 12 and the rest
    // gives -3. Rounding comes before the comparison, so a value of 2.5 becomes 3 and meets "=3"
    // but not ">3".
    const long value = std::lround(s.Value(when.mid(6, op - 6).toInt()));
    const long than = when.mid(op + 1).toLong();
    return when.at(op) == u'=' ? value == than : value > than;
  }
  return false;
}

}  // namespace

bool TControlRules::Holds(const QString& when, const TRuleState& s) {
  // Every part must hold. An empty condition splits into one empty part, which HoldsOne rejects,
  // so it is false rather than always true.
  const QStringList all = when.split(u'&');
  return std::all_of(all.cbegin(), all.cend(), [&s](const QString& one) { return HoldsOne(one, s); });
}

bool TControlRules::Parse(const QString& name, const QString& content, TControlRules* rules, QStringList* errors) {
  // A caption text can hold neither "&" nor white space: "&" would be taken for the joint between
  // two conditions.
  static const QRegularExpression when(
      QStringLiteral("^(always|online|offline|gen>=\\d+|gen<\\d+|!?caption:[^&\\s]+|value:\\d+[=>]-?\\d+|"
                     "variant:\\d+|fwlevel[12])"
                     "(&(always|online|offline|gen>=\\d+|gen<\\d+|!?caption:[^&\\s]+|value:\\d+[=>]-?\\d+|"
                     "variant:\\d+|fwlevel[12]))*$"));
  static const QRegularExpression control(QStringLiteral("^(\\w+)(?::(\\d+))?$"));
  // Group 1 is the whole action, group 2 the number after "dash:", group 3 the number after
  // "item:". At most one of the last two is filled, which is how the kind is told apart below.
  static const QRegularExpression action(
      QStringLiteral("^(enable|disable|show|hide|dash:(\\d+)|item:(\\d+)|label:[\\w.]+)$"));
  // A bad row is skipped and reading goes on, so the good rows are in rules even when the result
  // is false. Rows are appended without clearing, so parsing into a filled object adds to it.
  bool good = true;
  for (const TDataLine& line : DataLines(content)) {
    const TRowReport fail(name, line, errors, &good);
    if (!fail.HasFields(4)) continue;
    TControlRule r;
    r.Set = line.Fields[0];
    if (r.Set != QLatin1String("buttons") && r.Set != QLatin1String("variant")) {
      fail(QStringLiteral("unknown set \"%1\"").arg(r.Set));
      continue;
    }
    const QRegularExpressionMatch c = control.match(line.Fields[1]);
    const QRegularExpressionMatch a = action.match(line.Fields[2]);
    if (!c.hasMatch()) {
      fail(QStringLiteral("bad control \"%1\"").arg(line.Fields[1]));
      continue;
    }
    if (!a.hasMatch()) {
      fail(QStringLiteral("bad action \"%1\"").arg(line.Fields[2]));
      continue;
    }
    if (!when.match(line.Fields[3]).hasMatch()) {
      fail(QStringLiteral("bad condition \"%1\"").arg(line.Fields[3]));
      continue;
    }
    r.Control = c.captured(1);
    // "group:3" gives part 3; a bare "group" gives -1, the control itself.
    r.Part = c.captured(2).isEmpty() ? -1 : c.captured(2).toInt();
    if (!a.captured(2).isEmpty()) {
      r.Action = QStringLiteral("dash");
      r.Item = a.captured(2).toInt();
    } else if (!a.captured(3).isEmpty()) {
      r.Action = QStringLiteral("item");
      r.Item = a.captured(3).toInt();
    } else {
      // A label action keeps its full text, such as "label:KEY", because RuleLabelKey cuts the key
      // out of Action later.
      r.Action = a.captured(1);
    }
    r.When = line.Fields[3];
    r.Where = fail.Where();
    rules->Rules.append(r);
  }
  return good;
}

bool TControlRules::Load(TInfoModel model, QStringList* errors) {
  const QString name = QStringLiteral("buttons_%1.txt").arg(InfoModelKey(model));
  QString content, error;
  if (!ReadInfoData(name, &content, &error)) {
    if (errors) errors->append(error);
    return false;
  }
  return Parse(name, content, this, errors);
}

QList<TControlRule> TControlRules::Applying(const QString& set, const TRuleState& state) const {
  QList<TControlRule> out;
  for (const TControlRule& r : Rules)
    if (r.Set == set && Holds(r.When, state)) out.append(r);
  return out;
}

const TControlRules& InfoControlRules(TInfoModel model) {
  static std::map<int, TControlRules> loaded;
  auto it = loaded.find(int(model));
  // The entry is made before loading, so a model whose file can't be read keeps an empty set and
  // is not tried again. Map entries stay in place when others are added, so references handed out
  // earlier remain valid.
  if (it == loaded.end()) {
    it = loaded.emplace(int(model), TControlRules{}).first;
    it->second.Load(model, nullptr);
  }
  return it->second;
}

int InfoWindowLanguage(int language) {
  if (language == LangGerman || language == LangJapanese) return LangGerman;
  return LangEnglish;
}

int InfoItemListLanguage(int language) { return InfoWindowLanguage(language); }
