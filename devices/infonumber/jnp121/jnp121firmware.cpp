/*
 * Reads the firmware generation out of a device ident, derives the two feature levels from it and
 * names the device variants. JnpFirmware only extracts the number; it and JnpRuleFlags both go
 * through JnpFirmwareOf, so the level ranges stand in one place.
 */
#include "devices/infonumber/jnp121/jnp121firmware.h"

TJnpFirmware JnpFirmwareOf(int gen) {
  TJnpFirmware f;
  f.FwGeneration = gen;
  // Generations 50 to 54 have neither level, 55 has only the first and 56 has both.
  f.FwLevel1 = (gen >= 1 && gen <= 49) || gen >= 55;
  f.FwLevel2 = (gen >= 2 && gen <= 49) || gen >= 56;
  return f;
}

TJnpFirmware JnpFirmware(const QString& ident) {
  if (ident == QLatin1String("Sim")) return JnpFirmwareOf(1);
  const QString two = ident.mid(2, 2);
  // isDigit also accepts digits of other scripts, hence the comparison with '9'.
  if (two.size() != 2 || !two.at(0).isDigit() || !two.at(1).isDigit() || two.at(0).unicode() > '9' ||
      two.at(1).unicode() > '9')
    return JnpFirmwareOf(0);
  return JnpFirmwareOf(two.toInt());
}

QStringList JnpRuleFlags(int generation) {
  const TJnpFirmware f = JnpFirmwareOf(generation);
  QStringList flags;
  if (f.FwLevel1) flags << QStringLiteral("fwlevel1");
  if (f.FwLevel2) flags << QStringLiteral("fwlevel2");
  return flags;
}

QString JnpVariantName(int variant) {
  switch (variant) {
    case 1: return QStringLiteral("Velumar");
    case 2: return QStringLiteral("GP");
    case 3: return QStringLiteral("P");
    default: return {};
  }
}

QString JnpVariantCaption(const QString& name, int value) {
  const QString variant = JnpVariantName(value);
  return variant.isEmpty() ? name + QStringLiteral(" ??") : name + QLatin1Char(' ') + variant;
}
