#pragma once
// The MRQ 7xx statistics and history pages on the statistics jobs: four pages
// of the window's page control, each a list job of its own buffer, and the
// resets in the family's 8-byte form, confirmed by an acknowledgement.

#include "devices/infonumber/core/infowindowcore.h"
#include "devices/infonumber/core/statisticsjobs.h"

// The pages (in TStatPage order: operator, maker, history, then the device
// statistics in the fourth place), the reset form and the maker read's reset
// button.
TInfoStatisticsStyle MrqStatisticsStyle();
