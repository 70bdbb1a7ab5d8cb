#pragma once
// TfrmVTK, the EEPROM-image window of the older-generation VTK 440/460/460L/480
// burner controls (firmware 12 and lower), the MRQ 778/798 and the VTK 400
// units: the EEPROM-image window of devices/eeprom/ui with the data files of
// the form "frmVTK" and the rules below. Its two parameter blocks stand on
// pages of their own: the service block on the adjustable page, the fail-safe
// block (from address 1 on) on the fixed page.
//
// Variant flags, read from the caption: the model ("440", "460", "480",
// "778", "798"), "460L", "T", "Pb" (" Pb"), "PbAny" ("Pb" anywhere), "KTV",
// "MRQ", and the ones this window decides by:
//   two        "480" or "798" (pilot and main burner)
//   single     "460" or "778" without a second burner
//   plain460   "460" but neither "460L" nor "778"
//   airvalve   "460L", "480", "778" or "798"
//   mrqmodel   "778" or "798"
//   Z          "460L Pb Z", "460 Pb Z" or "460L Z"
//   KTVpilot   "460 KTV", "460L KTV" or "778 KTV" (the pilot-burner current)
//   KTVmain    "480 KTV" or "798 KTV" (the main-burner current)
// Firmware: the ident's first four characters; 0 without an ident.

#include <QString>

#include "devices/eeprom/core/eepromvariants.h"
#include "devices/eeprom/ui/eepromwindow.h"
#include "devices/eeprom/vtk4/olderfiles.h"
#include "devices/eeprom/vtk4/rules.h"

namespace Vtk {

inline const QString FormName = QStringLiteral("frmVTK");
inline const QString ServicePage = QStringLiteral("TbShtService");
inline const QString FailsafePage = QStringLiteral("TbShtFailSafe");
inline const QString StatisticsPage = QStringLiteral("TbShtStatistik");
inline const QString RecorderPage = QStringLiteral("TbShtGraphic");
inline const QString OrderTypePage = QStringLiteral("TbShtParas");

// The window's variant of a caption and ident.
TVariant VariantOfCaption(const QString& caption, const QString& ident);
// The VTK 400 units work without a symbol file: their names map to the model
// they stand for ("MRQ700 CCFF" → "MRQ 798", "VTK400 CBFF" → "VTK 480",
// "VTK400 CBF" → "VTK 460", tested in this order) and their ident is cleared.
void Opening(QString& caption, QString& ident);

// The parameter rules under this window's control names.
const Vtk4::TRuleNames& RuleNames();

// The values forced before a fail-safe write: a hidden P26 unticked, P14 at
// "1 s" on KTV devices, P10 and P11 at one start-up attempt on T devices.
void BeforeFailsafeWrite(TEepromForm& form, const TVariant& variant);

// The rows of the window's service, fail-safe and statistics files (and its report).
const Vtk4::TOlderFiles& Files();

// The window kind: data files, firmware digits, rule hooks.
TEepromWindowKind WindowKind();

class TfrmVTK : public TEepromWindow {
  Q_OBJECT
 public:
  explicit TfrmVTK(const TWindowContext& context, QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* e) override;
};

}  // namespace Vtk
