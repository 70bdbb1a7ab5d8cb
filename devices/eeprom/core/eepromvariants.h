#pragma once
// Variants of the EEPROM-image devices, read from the window caption (the
// display name the scan built) and the device ident, and the conditions the
// data files write against them.
//
// Flags: the model number ("440", "460", "480", "778", "798"), "L" right after
// it ("460L" also sets "L"), "T" right after the model number or its L (a T
// anywhere else - as in " KTV" - is no variant letter), "Pb", "KTV", "Z0001",
// "MRQ". Firmware comes from the ident: characters 1-4 or 3-4 as a number.
//
// Conditions: terms joined by '|' (any), each term atoms joined by '&' (all),
// an atom a flag name, "!" before it for its absence, or "fw" with one of
// >= <= > < == and a number. "-" and an empty text always hold.
//   "480|798"   "!440"   "fw>=12"   "!KTV|KTV&480"

#include <QSet>
#include <QString>
#include <optional>

struct TVariant {
  QSet<QString> Flags;
  int Firmware = 0;

  bool Has(const QString& flag) const { return Flags.contains(flag); }
};

enum class TFirmwareDigits { First4, Chars3To4 };

// The flags of a caption and the firmware of an ident.
TVariant VariantOf(const QString& caption, const QString& ident, TFirmwareDigits digits);
// The firmware number of an ident; 0 when those characters are no number.
int FirmwareOf(const QString& ident, TFirmwareDigits digits);

// Whether condition holds for variant; nullopt for a malformed condition.
std::optional<bool> ConditionHolds(const QString& condition, const TVariant& variant);
// Whether the text is a well-formed condition (the table tests check every row).
bool IsCondition(const QString& condition);
