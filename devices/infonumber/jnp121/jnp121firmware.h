#pragma once
// The JNP 121's firmware generation and the two levels its features go by,
// and the names of its device variants.

#include <QString>
#include <QStringList>

struct TJnpFirmware {
  int FwGeneration = 0;
  bool FwLevel1 = false;  // 1..49 and 55 on
  bool FwLevel2 = false;  // 2..49 and 56 on
};

// From the device entry's ident: characters three and four as a decimal
// number ("Sim", the offline window: 1; no two digits: 0).
TJnpFirmware JnpFirmware(const QString& ident);
// The levels of a known generation.
TJnpFirmware JnpFirmwareOf(int generation);
// The levels a generation has, as the control rules name them.
QStringList JnpRuleFlags(int generation);

// The device variant is info number 3167 (the first safety parameter).
inline constexpr quint16 JnpVariantNumber = 3167;
// The variant's name, 1 "Velumar", 2 "GP", 3 "P"; empty outside 1..3.
QString JnpVariantName(int variant);
// The window caption for the entry's name and an identified value: the name
// and the variant's, or the name and " ??" outside 1..3.
QString JnpVariantCaption(const QString& name, int value);
