#pragma once
// The VTK 570 and HLD 500 windows as data for their core: buffer roles with
// their telegrams at creation, the jobs with their lists, levels and entry
// controls, the resume order, the failure table, the process poll and the
// identity chain of the read gate.

#include "devices/infonumber/core/infodata.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/infowindowcore.h"
#include "devices/infonumber/core/writesequence.h"

// The window's config for a model and firmware generation.
TInfoWindowConfig InfoWindowConfig(TInfoModel model, int gen);
// The protected write's blocks and policies for a model and firmware generation.
TWriteSequenceSpec PairWriteSequenceSpec(TInfoModel model, int gen);
