#pragma once
// TfrmVTK465, the EEPROM-image window of the VTK 465 burner control of
// firmware 01 (ident "0001461"): the EEPROM-image window of devices/eeprom/ui
// with the data files of the form "frmVTK465" and the rules below. Its pages
// and jobs are those of TfrmVTK: process values, the service block on the
// adjustable page, the fail-safe block on the fixed page, the statistics, the
// line recorder and the order-type page.
//
// Where it differs from TfrmVTK:
//   - the service read also takes the P22 byte of the fail-safe block;
//   - the HT mode P33 is a coded byte (epSK2Mode): the device's 0, 2, 3 show
//     items 0, 1, 2 (any other value item 0); items 1 and 2 write 2 and 3,
//     anything else 0;
//   - the T variant (the letter right after the model number) hides P20, P37,
//     P38 and P10, P06, P07, P40, P41, P36, P39 and writes them as 0 (P10 as
//     one start attempt); P09 stands in P10's place;
//   - its files check the file kind's text and the whole window caption;
//   - its own process decoding (ProcessStatus).
// Firmware: the ident's third and fourth characters.

#include <QString>
#include <span>

#include "devices/eeprom/core/eepromvariants.h"
#include "devices/eeprom/ui/eepromwindow.h"
#include "devices/eeprom/vtk4/olderfiles.h"
#include "devices/eeprom/vtk4/ordertype.h"
#include "devices/eeprom/vtk4/rules.h"

namespace Vtk465 {

inline const QString FormName = QStringLiteral("frmVTK465");
inline const QString DescriptionName = QStringLiteral("VTK-465");
inline const QString ProcessPage = QStringLiteral("TbShtBurner");
inline const QString ServicePage = QStringLiteral("TbShtService");
inline const QString FailsafePage = QStringLiteral("TbShtFailSafe");
inline const QString StatisticsPage = QStringLiteral("TbShtStatistik");
inline const QString OrderPage = QStringLiteral("TbShtParas");
inline const QString HtMode = QStringLiteral("RGrpHTbetrieb");
inline const QString HtSymbol = QStringLiteral("epSK2Mode");

// The HT mode's item of the device's byte, and the byte an item writes.
int HtItemOfByte(int value);
int HtByteOfItem(int item);

// The program state and fault items of the status bytes (-1: none).
struct TStatusItems {
  int Program = -1;
  int Fault = -1;
};
TStatusItems ProcessStatus(int step, int faultCode);

// The parameter rules under this window's control names.
const Vtk4::TRuleNames& RuleNames();
const Vtk4::TSupervisionNames& SupervisionNames();

// The values the T variant writes for the rows it hides (before a page's write).
void ForceHiddenValues(TEepromForm& form, const TVariant& variant, const QString& page);

// The rows of the window's service, fail-safe and statistics files (and its report).
const Vtk4::TOlderFiles& Files();
// The order-type page's rows: the fixed parameters, then the adjustable ones.
std::span<const Vtk4::TOrderRow> OrderTypeRows();
// Fills the order-type page from the window's controls.
void OrderTypePage(TEepromWindow& window);

// The window kind: data files, firmware digits, rule hooks.
TEepromWindowKind WindowKind();

class TfrmVTK465 : public TEepromWindow {
  Q_OBJECT
 public:
  explicit TfrmVTK465(const TWindowContext& context, QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* e) override;
};

}  // namespace Vtk465
