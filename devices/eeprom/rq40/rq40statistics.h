#pragma once
// The RQ 40 window's statistics pages and the process page's fault reset.
//
// Both statistics reads end with the four running counters' low bytes the
// device keeps in RAM ('D' "cycle_Lowb", "nOpen_Lowb", 'X' "nSWR1_Lowb",
// "nSWR2_Lowb", named in the page rows of the binding file); after a good
// read they are added to counter rows 0..3, the warning and fault sums are
// rebuilt in their combos and the customer page shows the acknowledgement
// and reset dates. A failed read changes none of it.
//
// The customer reset (after its question) sends the identity items, function
// code 14 and today's date into "EEA_USER_DATE", then reads the page again.
// The fault reset sends function code 5; for a maintenance notice (21, 22,
// 23) today's date follows into its acknowledgement date, and only then the
// identity items stand before it (the EEPROM changes).

#include <QString>

class TEepromWindow;

namespace Rq40 {

inline const QString StatisticsPage = QStringLiteral("TbShtStatistik");
inline const QString CustomerPage = QStringLiteral("TbShtStatKunde");

// The combos, the reset buttons and their command pages (Built).
void BuildStatistics(TEepromWindow& window);
// Before a statistics page's read: the low bytes of the last read forgotten.
void StatisticsReadStarts(TEepromWindow& window, const QString& page);
// After a statistics page's good read: low bytes, sums, dates.
void StatisticsRead(TEepromWindow& window, const QString& page);
// The reset buttons follow the level and their jobs.
void ApplyStatisticsButtons(TEepromWindow& window);
// The buttons' texts in the current language.
void StatisticsLanguage(TEepromWindow& window);

// The buttons' actions (what a click does).
void ResetCustomerStatistics(TEepromWindow& window);
void ResetFault(TEepromWindow& window);

}  // namespace Rq40
