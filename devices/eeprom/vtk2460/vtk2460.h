#pragma once
// TfrmVTK2460, the EEPROM-image window of the VTK 440 and VTK 460 of the
// earliest firmware (idents "0001440" and "0002460"): the EEPROM-image window
// of devices/eeprom/ui with the data files of the form "frmVTK2460" and the
// rules below. Its firmware keeps every parameter in the fail-safe block, so
// the window has three pages: process values, the fixed parameters (all of
// the device's) and the statistics. Its texts are German only.
//
// Variant flags, read from the caption: "440" and "460". The window has no
// firmware number.
//
// Its write builds the block's first byte (the option bits) from the controls
// alone: the byte is cleared in the edit image before every bound control,
// enabled or not, goes in, so a bit no control sets is written as 0.

#include <QString>

#include "devices/eeprom/core/eepromvariants.h"
#include "devices/eeprom/ui/eepromwindow.h"
#include "devices/eeprom/vtk4/olderfiles.h"
#include "devices/eeprom/vtk4/rules.h"
#include "devices/eeprom/vtk4/status.h"

namespace Vtk2460 {

inline const QString FormName = QStringLiteral("frmVTK2460");
inline const QString ProcessPage = QStringLiteral("TbShtBurner");
inline const QString FailsafePage = QStringLiteral("TbShtFailSafe");
inline const QString StatisticsPage = QStringLiteral("TbShtStatistik");

// The window's variant of a caption: the flags "440" and "460" only.
TVariant VariantOfCaption(const QString& caption, const QString& ident);

// The parameter rules under this window's control names (P22 and the ignition time).
const Vtk4::TRuleNames& RuleNames();

// The rows of the window's fail-safe and statistics files (and its report).
const Vtk4::TOlderFiles& Files();

// The status boxes' items of a program step and fault code (-1: none;
// Vtk4::OlderUnchanged: the program box stays as it was).
struct TStatusItems {
  int Program = Vtk4::OlderUnchanged;
  int Fault = -1;
};
TStatusItems StatusItems(int step, int faultCode);

// The window kind: data files, rule hooks.
TEepromWindowKind WindowKind();

class TfrmVTK2460 : public TEepromWindow {
  Q_OBJECT
 public:
  explicit TfrmVTK2460(const TWindowContext& context, QWidget* parent = nullptr);
};

}  // namespace Vtk2460
