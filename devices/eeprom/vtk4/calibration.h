#pragma once
// The flame-amplifier calibration of the VTK 4xx EEPROM-image windows: after
// the user was told to disconnect the flame input, the device's Z_Ion and
// Ion_Tst_0 are read one by one into the window's offset and test-value rows,
// then the page that holds them is written. A read that fails ends it with
// the transfer-error text before anything is written (a value the device did
// not give is never written). Where the window asks before the write is one
// of its parameters.

#include <QString>

class QPushButton;
class TEepromWindow;

namespace Vtk4 {

struct TCalibration {
  QString Page;          // the page whose write takes the measured values
  QString OffsetRow;     // the rows they go into
  QString TestValueRow;
  bool AskFirst = false;  // "Transfer data now." before the write
};

// True when the page's write started.
bool Calibrate(TEepromWindow& window, const TCalibration& calibration);
// Whether the window is writing a calibration (its measured rows stand).
bool Calibrating(const TEepromWindow& window);

// The calibration button "btnCalib", made beside the page's last button row
// (the one beside button), named and captioned by the window's text key.
QPushButton* AddCalibrationButton(TEepromWindow& window, const QString& besideButton, const TCalibration& calibration);

}  // namespace Vtk4
