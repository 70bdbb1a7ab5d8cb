/*
 * Derives a device's variant from its caption and ident, and evaluates condition texts against it.
 * VariantOf gathers the firmware number and a set of flags; ConditionHolds splits a condition at
 * "|" and then "&" and lets Atom decide each piece. A malformed piece gives nullopt instead of
 * false, which IsCondition uses to check the syntax alone.
 */
#include "devices/eeprom/core/eepromvariants.h"

#include <QRegularExpression>
#include <QStringList>

int FirmwareOf(const QString& ident, TFirmwareDigits digits) {
  // An ident starting "1234" gives 1234 with First4 and 34 otherwise. Text that is no decimal
  // number counts as firmware 0.
  const QString part = digits == TFirmwareDigits::First4 ? ident.left(4) : ident.mid(2, 2);
  bool ok = false;
  const int v = part.toInt(&ok, 10);
  return ok && v >= 0 ? v : 0;
}

TVariant VariantOf(const QString& caption, const QString& ident, TFirmwareDigits digits) {
  TVariant v;
  v.Firmware = FirmwareOf(ident, digits);
  // The letters count only directly behind the number: "465LT" sets 465, L, 465L and T.
  static const QRegularExpression model(QStringLiteral("(440|460|465|480|778|798)(L?)(T?)"));
  const QRegularExpressionMatch m = model.match(caption);
  if (m.hasMatch()) {
    v.Flags.insert(m.captured(1));
    if (!m.captured(2).isEmpty()) {
      v.Flags.insert(QStringLiteral("L"));
      v.Flags.insert(m.captured(1) + QLatin1Char('L'));
    }
    if (!m.captured(3).isEmpty()) v.Flags.insert(QStringLiteral("T"));
  }
  if (caption.contains(QLatin1String(" Pb"))) v.Flags.insert(QStringLiteral("Pb"));
  if (caption.contains(QLatin1String(" KTV"))) v.Flags.insert(QStringLiteral("KTV"));
  if (caption.contains(QLatin1String(" Z0001"))) v.Flags.insert(QStringLiteral("Z0001"));
  if (caption.contains(QLatin1String("MRQ"))) v.Flags.insert(QStringLiteral("MRQ"));
  return v;
}

namespace {

std::optional<bool> Atom(QString a, const TVariant& v) {
  a = a.trimmed();
  if (a.isEmpty()) return std::nullopt;
  if (a.startsWith(QLatin1Char('!'))) {
    // The rest is trimmed again, so "! L" works, while "!" alone is malformed.
    const std::optional<bool> inner = Atom(a.mid(1), v);
    if (!inner) return std::nullopt;
    return !*inner;
  }
  static const QRegularExpression fw(QStringLiteral("^fw(>=|<=|==|>|<)(\\d+)$"));
  const QRegularExpressionMatch m = fw.match(a);
  if (m.hasMatch()) {
    const int n = m.captured(2).toInt();
    const QString op = m.captured(1);
    if (op == QLatin1String(">=")) return v.Firmware >= n;
    if (op == QLatin1String("<=")) return v.Firmware <= n;
    if (op == QLatin1String("==")) return v.Firmware == n;
    if (op == QLatin1String(">")) return v.Firmware > n;
    return v.Firmware < n;
  }
  static const QRegularExpression flag(QStringLiteral("^[A-Za-z0-9]+$"));
  // Refusing the fw prefix makes a broken comparison such as "fw12" malformed instead of an unset
  // flag.
  if (!flag.match(a).hasMatch() || a.startsWith(QLatin1String("fw"))) return std::nullopt;
  return v.Has(a);
}

}  // namespace

std::optional<bool> ConditionHolds(const QString& condition, const TVariant& variant) {
  const QString c = condition.trimmed();
  if (c.isEmpty() || c == QLatin1String("-")) return true;
  bool any = false;
  for (const QString& term : c.split(QLatin1Char('|'))) {
    bool all = true;
    for (const QString& atom : term.split(QLatin1Char('&'))) {
      const std::optional<bool> r = Atom(atom, variant);
      if (!r) return std::nullopt;
      // No early exit on false: later atoms are still parsed, so whether a condition is malformed
      // does not depend on the variant.
      all = all && *r;
    }
    any = any || all;
  }
  return any;
}

bool IsCondition(const QString& condition) { return ConditionHolds(condition, TVariant{}).has_value(); }
