#pragma once
// TfrmVTK300, the EEPROM-image window of the VTK 300 burner control of air
// heaters (thermostat, STB, STW, wind vane), also built for oil burners: the
// EEPROM-image window of devices/eeprom/ui with the data files of the form
// "frmVTK300" and the rules below. The fixed parameters and the adjustable
// block are read and written in one buffer; from firmware 2 on the device's
// status byte and its complement follow the adjustable block. A write ends
// with the closing item and is not read back.
//
// Variant flags: "Oil" when the caption holds it; the firmware from the
// ident's third and fourth characters. Above firmware 3 the window reads the
// device's F_Code (31: the fixed parameters are corrupt, the window stays
// offline) and its first fail-safe byte at creation: the oil bit renames the
// caption and the window's device-table entry, the no-STB bit hides the
// STB/STW rows.

#include <QString>
#include <optional>

#include "devices/eeprom/core/eepromvariants.h"
#include "devices/eeprom/ui/eepromwindow.h"
#include "devices/eeprom/vtk4/olderfiles.h"

namespace Vtk300 {

inline const QString FormName = QStringLiteral("frmVTK300");
inline const QString ProcessPage = QStringLiteral("TbShtBurner");
inline const QString FailSafePage = QStringLiteral("TbShtFailSafe");
inline const QString StatisticsPage = QStringLiteral("TbShtStatistik");

// The F_Code of corrupt fixed parameters.
constexpr int FixedParametersCrcFault = 31;

TVariant VariantOfCaption(const QString& caption, const QString& ident);

// The device's status byte: bit 7 on/off; the mode is the highest of bits
// 0..3 (item 0 Auto, 1 heating, 2 ventilation, 3 Auto/ventilation; -1 none).
struct TStatus {
  bool On = false;
  int Mode = -1;
  bool operator==(const TStatus&) const = default;
};
TStatus DecodeStatus(quint8 byte);
// 128 when on, plus the mode's bit (no mode: Auto's).
quint8 EncodeStatus(const TStatus& status);

// The item of the operating-mode box for OPSTATUS: below 128 "OFF", 129, 130,
// 132, 136 their modes, anything else "???".
int OperatingModeItem(int opStatus);

// The caption after the first fail-safe byte was read: with the oil bit a
// caption without "Oil" becomes "VTK 300 Oil -Fw<firmware>"; without it a
// caption with "Oil" becomes "VTK 300 -Fw<firmware>". No byte: unchanged.
QString CaptionOfOilBit(const QString& caption, int firmware, std::optional<bool> oil);
// The device-table type name of a caption.
QString EntryTypeName(const QString& caption);

// Hides or shows the rows of STB and STW: the temperature, STB and STW, the
// STW hysteresis, the faults 01, 06 and 12.
void SetStbRowsHidden(TEepromWindow& window, bool hidden);

// The fail-safe file (*.EPB) and the statistics file (*.STA), line by line.
const Vtk4::TOlderFiles& Files();

TEepromWindowKind WindowKind();

class TfrmVTK300 : public TEepromWindow {
  Q_OBJECT
 public:
  explicit TfrmVTK300(const TWindowContext& context, QWidget* parent = nullptr);
};

}  // namespace Vtk300
