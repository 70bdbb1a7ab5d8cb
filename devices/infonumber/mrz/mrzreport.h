#pragma once
// The MRZ 700/710 service report's body from what the window shows, in five
// sections: the manual-parameter page (the model's combo and the radio group,
// where the page holds them), the HW page, the fault history (a heading line
// with the current operating hours, then each row at width 15 with its hours
// after a ";"), the maker statistics and the operator statistics (each its
// shown error rows and its counters). The column width counts the error,
// counter and HW labels only.

#include "devices/infonumber/core/statisticsreport.h"
#include "devices/infonumber/core/statisticsreportaction.h"

TReportInput MrzReportInput(IReportSource& source, const QList<TSection>& sections);
