#pragma once
// TfrmVTK465 opened as the program opens it: the rig of the older-generation
// window (a simulated VTK 465 of firmware 01 by profile over a
// pseudo-terminal, its symbol file in the rig's WorkDir, the real scan and
// dispatch) with the pages of this window.

#include "devices/eeprom/vtk465/vtk465.h"
#include "tests/devices/eeprom/vtkrig.h"

namespace vtk465test {

using namespace vtktest;

inline const QString Plain = u"vtk465-fw01"_s;
inline const QString T = u"vtk465t-fw01"_s;
inline const QString Process = Vtk465::ProcessPage;
inline const QString Service = Vtk465::ServicePage;
inline const QString Failsafe = Vtk465::FailsafePage;
inline const QString Statistics = Vtk465::StatisticsPage;

inline void Click(TEepromWindow& window, const QString& button) {
  QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
}

inline RadioGroup* Radio(TEepromWindow& window, const QString& name) { return window.findChild<RadioGroup*>(name); }

inline QString Text(TEepromWindow& window, const QString& control) { return window.Form().Control(control)->Text; }

// The EEPROM address of a profile symbol.
inline int Address(DeviceWindowRig& rig, const QString& symbol) { return rig.Eeprom()->EepromAddress(symbol); }

// The wire's write items ("W<address>=<value>").
inline QStringList Writes(const Simulator& sim) {
  QStringList writes;
  for (const QString& item : Wire(sim))
    if (item.startsWith(u'W')) writes << item;
  return writes;
}

}  // namespace vtk465test
