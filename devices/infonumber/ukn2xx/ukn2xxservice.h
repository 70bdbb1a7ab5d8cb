#pragma once
// The UKN 2xx's Kxx group: the info-number windows' device commands in the
// 8-byte K8 form (InitFS and InitHW re-seal the parameter and the HW block by
// one service each and write the check value into 3153 and 3175), the warm
// start, the hardware reset, the test mode, whose warm start follows only
// its acknowledgement, and the outputs: one word v whose bits 0 to 3 are "V2",
// "V1", "SK-Rel" and "Störung" and bit 8 "Zündung" (the five boxes of the one
// ChkGrpOutputs), sent high byte first, and the ignition with the flame
// ("Fl. auf Zü", x 1 while "OFF/ON" is ticked).

#include <span>

#include "devices/infonumber/core/servicecommands.h"

std::span<const TServiceCommandRow> UknServiceRows();
