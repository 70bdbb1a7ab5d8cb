#pragma once
// The UKN 2xx report ("Alles speichern") from what the window shows, saved by
// the window itself as a text file: an empty line, the HW page (a line per
// box of ChkGrpMB0003, the phase control, a line per row of EGrpHWParas), the
// fault history as the MRZ reports it (a heading line with the current hours,
// each row with its hours after a ";"), then the maker statistics (the error
// rows and the counters under their groups' captions). The column width counts
// the maker rows, the boxes and the HW labels.

#include "devices/infonumber/core/statisticsreportaction.h"

TReportInput UknReportInput(IReportSource& source, const QList<TSection>& sections);
