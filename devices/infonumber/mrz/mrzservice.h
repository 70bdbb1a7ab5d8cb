#pragma once
// The MRZ's Kxx group: the info-number windows' device commands in the 8-byte
// K8 form (InitFS and InitHW re-seal the manual-mode parameter and the HW
// block by one service each and write the check value into 3153 and 3175),
// and the coordinator's own: the warm start, the hardware reset, the outputs
// of its four output groups in one telegram, and the test mode, whose warm
// start follows only its acknowledgement.

#include <span>

#include "devices/infonumber/core/servicecommands.h"

std::span<const TServiceCommandRow> MrzServiceRows();
