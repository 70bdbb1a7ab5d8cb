#pragma once
// TfrmVTKFW12, the EEPROM-image window of the VTK 440/460/460L/480 and MRQ
// 778/798 burner controls from firmware 13 on: the EEPROM-image window of
// devices/eeprom/ui with the data files of the form "frmVTKFW12" and the rules
// below. The window class only shows and forwards; the rules are here.
//
// Variant flags, read from the caption the scan built: the model ("440",
// "460", "480", "778", "798"), "460L", "T" (the letter right after the model
// or its L), "Pb", "KTV", "Z" (a "Z" anywhere), "MRQ", and "Zcompound" for the
// names holding "460L Pb Z", "460 Pb Z" or "460L Z".
//
// At creation a VTK 460's Opt460L bit is read from the device (one 'D' read of
// byte 32 + b div 8): the caption's eighth character "L" follows the device,
// so the layout, bindings and statistics follow its own setting. A failed
// read changes nothing.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "devices/eeprom/core/eepromvariants.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Vtkfw12 {

inline const QString FormName = QStringLiteral("frmVTKFW12");

// The window's variant of a caption and ident (firmware: the ident's first four characters).
TVariant VariantOfCaption(const QString& caption, const QString& ident);
// The caption after the Opt460L read: an eighth character "L" removed, then
// inserted when the bit is set. No byte (a failed read): unchanged.
QString CaptionWithOpt460L(const QString& caption, std::optional<quint8> byte, int bit);

// The items of a radio group the variant does not offer: "2".."4" of P10 and
// P11 on T devices, "D1" and "D4" of P33 except on MRQ devices, item 3 of P30
// on the VTK 460L.
QList<int> HiddenItems(const TVariant& variant, const QString& control);
// Whether the report button is usable: always offline; online once the
// burner and statistics pages were read and, with the main-burner page shown,
// the main-burner and air-valve pages too; without it, the air-valve page
// read or not shown.
struct TPagesRead {
  bool Burner = false, MainBurner = false, AirValve = false, Statistics = false;
};
bool SaveAllEnabled(bool online, const TPagesRead& read, bool mainBurnerShown, bool airValveShown);

// The rows set at the factory, shown in blue.
QStringList FactoryRows();

// The window kind: data files, firmware digits, rule hooks.
TEepromWindowKind WindowKind();

// The window: the EEPROM-image window with this kind; it only shows and forwards.
class TfrmVTKFW12 : public TEepromWindow {
  Q_OBJECT
 public:
  explicit TfrmVTKFW12(const TWindowContext& context, QWidget* parent = nullptr);
};

// The calibration (the burner page's calibration button): Z_Ion and Ion_Tst_0
// read from the device into the offset and test-value rows, then, after the
// question, the burner page written. A read that fails ends it with the
// transfer-error text before anything is written. True when the write started.
bool Calibrate(TEepromWindow& window);

}  // namespace Vtkfw12
