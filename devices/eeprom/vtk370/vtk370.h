#pragma once
// TfrmVTK300KS, the EEPROM-image window of the VTK 370 burner control with
// air-flap control: the EEPROM-image window of devices/eeprom/ui with the data
// files of the form "frmVTK300KS" and the guards, rules and decoders of this
// folder. The burner and air-control pages edit one block; every read and
// write first proves that the same device in the same configuration is
// attached (checks.h), a write passes the device's own rules and its PIN and
// ends with the modification date and the parameter-store order.
//
// Variant flags, from the caption the variant read extended: "TC", "KTV",
// "Pb", "FMCSA"; the firmware from the ident's third and fourth characters.

#include <QString>

#include "devices/eeprom/core/eepromvariants.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Vtk370 {

inline const QString FormName = QStringLiteral("frmVTK300KS");
inline const QString BurnerPage = QStringLiteral("TbShtFailSafe");
inline const QString AirPage = QStringLiteral("TBShtAir");
inline const QString StatisticsPage = QStringLiteral("TbShtStatistik");
inline const QString OperatorPage = QStringLiteral("TBShtStatKunde");
inline const QString HistoryPage = QStringLiteral("TbShtHistory");
inline const QString PelmHistoryPage = QStringLiteral("TbShtPelmHist");

// Waits the window takes; tests may shorten them.
struct TWaits {
  static inline int ReReadAfterWriteMs = 500;  // a written page is read again
  static inline int ConfigurationMs = 150;     // before the configuration is read
  // Before the operator statistics are cleared: four short waits, and a long
  // one while the device's reset-cycle count (RES_CYCL_CNT) is at most 20.
  static inline int OperatorStepMs = 150;
  static inline int OperatorCycleMs = 2100;
};

TVariant VariantOfCaption(const QString& caption, const QString& ident);
// The fault texts as shown: the table's items with the one text whose
// quotation marks an item list cannot carry.
QStringList FaultItems(QStringList items);

// The additional fault history's text file ("Fehlerprotokoll"), as its button saves it.
bool SavePelmHistory(TEepromWindow& window, const QString& fileName);

// The window kind: data files, firmware digits, guards and rules.
TEepromWindowKind WindowKind();

class TfrmVTK300KS : public TEepromWindow {
  Q_OBJECT
 public:
  explicit TfrmVTK300KS(const TWindowContext& context, QWidget* parent = nullptr);
};

}  // namespace Vtk370
