#pragma once
// The VTK 5xx's K8 group and statistics tab as rows of the shared classes:
// its service commands (a refused programming mode goes down the access
// road, the test mode is not followed by a warm start, the outputs in the
// three-mask form), and its statistics pages (read once when first shown,
// the history clear empties the history groups).

#include <QList>
#include <span>

#include "devices/infonumber/core/servicecommands.h"
#include "devices/infonumber/core/statisticsjobs.h"

std::span<const TServiceCommandRow> Vtk5xxServiceRows();
TInfoStatisticsStyle Vtk5xxStatisticsStyle();
