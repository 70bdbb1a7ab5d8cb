#pragma once
// The MRQ 7xx's K8 group: its device commands in the 8-byte K8 form. InitFS
// and InitHW re-seal the parameter and the HW block by one service each; the
// device answers the block's CRC and the group writes its check value into
// the block's cell (3153, 3175), leaving programming mode as the user set it
// with BtnProgModeON_Off. The single write of the info-number box goes out
// without programming mode. Every answer is evaluated by the group's chain.

#include <span>

#include "devices/infonumber/core/servicecommands.h"

namespace mrq {
// The codes of the re-seal services (K8_SERVICE).
inline constexpr quint16 InitFSCode = 0x078C;
inline constexpr quint16 InitHWCode = 0x37E5;
}  // namespace mrq

std::span<const TServiceCommandRow> MrqServiceRows();
