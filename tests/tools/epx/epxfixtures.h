#pragma once
// Symbol files of the image file tool's tests: the firmware ident constants
// of the shared fixture table with the test's own constants, RAM and XRAM
// symbols, written as a ".SYC" file and loaded as a device description.

#include <QTemporaryDir>
#include <memory>

#include "core/busdevice.h"
#include "sim/symbolfixtures.h"

using TSymbolRows = QList<std::pair<QString, int>>;

inline std::shared_ptr<TBusDevice> EpxFixtureDevice(const QTemporaryDir& dir, const TSymbolRows& consts,
                                                    const TSymbolRows& ram = {}, const TSymbolRows& xram = {}) {
  SimSymbolTable table = StandardSymbolTable();
  table.Ram.clear();
  table.Bit.clear();
  table.Sfr.clear();
  table.Xram.clear();
  QList<SimSymbol> kept;
  for (const SimSymbol& s : table.Const)
    if (s.Name.startsWith(QLatin1String("FW_")) || s.Name == QLatin1String("XRAM_PAGE_DEFAULT")) kept << s;
  table.Const = kept;
  for (const auto& [name, value] : consts) table.Const << SimSymbol{name, quint16(value)};
  for (const auto& [name, value] : ram) table.Ram << SimSymbol{name, quint16(value)};
  for (const auto& [name, value] : xram) table.Xram << SimSymbol{name, quint16(value)};
  const QString path = WriteSymbolFixtureFile(dir.path(), table, SimSymbolFormat::Syc);
  if (path.isEmpty()) return nullptr;
  return TBusDevice::Create(QStringLiteral("Entwicklung"), path);
}
