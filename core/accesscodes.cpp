#include "core/accesscodes.h"

#include "core/accesskeys.h"

namespace {

// Placeholder defaults: NOT any real device's codes. They only let the
// program and the simulator agree without a key file.
std::optional<quint16> PlaceholderCode(int level) {
  switch (level) {
    case 10:
      return quint16(0x3E71);
    case 20:
      return quint16(0x64A2);
    case 40:
      return quint16(0x1BD5);
    case 100:
      return quint16(0xC708);
    default:
      return std::nullopt;
  }
}

}  // namespace

QString FixedAccessCodeName(int level) { return QStringLiteral("FixedCodeLevel%1").arg(level); }

std::optional<quint16> FixedAccessCode(int level) {
  TAccessKeys& keys = TAccessKeys::Instance();
  if (level == 5 || level == 255) return keys.ManualModeCode();
  const std::optional<quint16> fallback = PlaceholderCode(level);
  if (!fallback) return std::nullopt;
  const std::optional<quint32> v = keys.Number(FixedAccessCodeName(level));
  if (v && *v <= 0xFFFF) return quint16(*v);
  // A value that is missing keeps the default silently; a malformed one is
  // reported by name only.
  if (!keys.Value(FixedAccessCodeName(level)).isEmpty())
    qWarning("Key %s is not a 16-bit number; its default is used", qPrintable(FixedAccessCodeName(level)));
  return fallback;
}
