#include "bus/devicesymbols.h"

#include "core/busdevice.h"

namespace {
std::optional<QHash<QString, int>>& testSymbols() {
  static std::optional<QHash<QString, int>> symbols;
  return symbols;
}
}  // namespace

std::optional<int> CurrentDeviceSymbol(const QString& name) {
  if (const auto& symbols = testSymbols()) {
    const auto it = symbols->constFind(name);
    if (it == symbols->constEnd()) return std::nullopt;
    return *it;
  }
  if (!CurrentBusDevice) return std::nullopt;
  const int value = CurrentBusDevice->ConstList.IndexValue(name);
  if (value < 0) return std::nullopt;
  return value;
}

void SetCurrentDeviceSymbolsForTest(const std::optional<QHash<QString, int>>& symbols) {
  testSymbols() = symbols;
}
