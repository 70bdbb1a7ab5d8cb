#pragma once
// The UKN 2xx's Kxx group: the info-number windows' device commands in the
// 8-byte K8 form (InitFS and InitHW re-seal the parameter and the HW block by
// one service each and write the check value into 3153 and 3175), the warm
// start, the hardware reset and the test mode, whose warm start follows only
// its acknowledgement.

#include <span>

#include "devices/infonumber/core/servicecommands.h"

std::span<const TServiceCommandRow> UknServiceRows();
