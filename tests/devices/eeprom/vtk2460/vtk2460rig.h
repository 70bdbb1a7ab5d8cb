#pragma once
// TfrmVTK2460 opened as the program opens it: the rig of the older-generation
// window (a simulated VTK 440/460 of the earliest firmware by profile over a
// pseudo-terminal, its symbol file in the rig's WorkDir, the real scan and
// dispatch) with the pages of this window.

#include "devices/eeprom/vtk2460/vtk2460.h"
#include "tests/devices/eeprom/vtkrig.h"

namespace vtk2460test {

using namespace vtktest;

inline const QString Process = Vtk2460::ProcessPage;
inline const QString Failsafe = Vtk2460::FailsafePage;
inline const QString Statistics = Vtk2460::StatisticsPage;

inline void Click(TEepromWindow& window, const QString& button) {
  QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
}

// The EEPROM the tests compare before and after a job.
inline QByteArray Eeprom(DeviceWindowRig& rig) { return rig.Memory().Bytes(SimRadi2Memory::Eeprom, 0, 512); }

}  // namespace vtk2460test
