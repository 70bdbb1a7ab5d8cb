#pragma once
// The JNP 121's service group "Kxx": its rows of the frame's device service commands.

#include <QList>
#include <QStringList>
#include <span>

#include "devices/infonumber/core/servicecommands.h"

namespace jnp121 {
// The re-seal services and the cells their check values go into.
inline constexpr quint16 InitFSCode = 0x078C;
inline constexpr quint16 InitHWCode = 0x37E5;
inline constexpr quint16 InitHWCell = 3175;
}  // namespace jnp121

std::span<const TServiceCommandRow> JnpServiceRows();
