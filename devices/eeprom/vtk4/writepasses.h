#pragma once
// The write passes of the VTK 4xx EEPROM-image windows: a window writes its
// page's lists in its own order, each list's rows that pass a test, and keeps
// the offset and test value the device holds unless it is calibrating.

#include <QString>
#include <functional>
#include <optional>

#include "devices/eeprom/core/eeprombindings.h"

class TEepromWindow;
struct TFormControl;

namespace Vtk4 {

using TRowTest = std::function<bool(const TFormControl& control, const TBoundRow& row)>;

// Writes the rows of a list that pass into the edit image (the first refusal answers).
std::optional<TEepromBindings::TRefusal> Pass(TEepromWindow& window, const QString& list, const TRowTest& take);
// The test of the plain passes: the control is enabled.
bool Enabled(const TFormControl& control, const TBoundRow& row);
// The test of the second fail-safe pass: every row, the HT mode (epSK2Mode)
// only while it can be chosen.
bool UnlessHtModeDisabled(const TFormControl& control, const TBoundRow& row);
// The rows show the edit image's bytes of their binding in the list (what
// the device holds after the copy read).
void ShowDeviceBytes(TEepromWindow& window, const QStringList& rows, const QString& list);

}  // namespace Vtk4
