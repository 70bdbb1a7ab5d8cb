#pragma once
// The older-generation VTK window opened as the program opens it: the rig of
// the newer window (a simulated VTK 4xx by profile over a pseudo-terminal,
// its symbol file in the rig's WorkDir, the real scan and dispatch) with the
// pages of this window.

#include <QCheckBox>

#include "devices/eeprom/vtk/vtk.h"
#include "tests/devices/eeprom/vtkfw12rig.h"

namespace vtktest {

using vtkfw12test::JobWaitMs;
using vtkfw12test::SetUpTest;
using vtkfw12test::SetUpTestCase;
using vtkfw12test::StartedRig;
using vtkfw12test::WindowOf;
using vtkfw12test::Wire;

inline bool PageDone(TEepromWindow& window, const QString& page) {
  return QTest::qWaitFor([&] { return window.PageReadOnce(page) && !window.PageBusy(page); }, JobWaitMs);
}

// Scanned, opened, and the page shown and read once.
inline TEepromWindow* OpenAndRead(DeviceWindowRig& rig, const QString& page) {
  if (!rig.Scan()) return nullptr;
  TEepromWindow* window = WindowOf(rig.OpenDeviceWindow());
  if (!window) return nullptr;
  window->Pages()->setCurrentWidget(window->findChild<QWidget*>(page));
  return PageDone(*window, page) ? window : nullptr;
}

inline QStringList Items(const QString& letter, int first, int last) {
  QStringList out;
  for (int a = first; a <= last; ++a) out << letter + QString::number(a);
  return out;
}

}  // namespace vtktest
