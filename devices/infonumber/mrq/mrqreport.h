#pragma once
// The MRQ 7xx service report's body from what the window shows: the
// parameter page's sections under the page's caption, the device statistics
// and the operator statistics (each with its error groups, those the variant
// hides left out, the warnings and the shown counters), the fault history,
// then the maker statistics and the HW page when their tabs are shown. The
// column width counts the parameter labels, the statistics rows, the HW
// option captions and the HW row labels.

#include "devices/infonumber/core/statisticsreport.h"
#include "devices/infonumber/core/statisticsreportaction.h"

TReportInput MrqReportInput(IReportSource& source, const QList<TSection>& sections);
