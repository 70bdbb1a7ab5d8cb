#pragma once
// The VTK 300 window opened as the program opens it: a simulated VTK 300 by
// profile over a pseudo-terminal, the real scan and the dispatch (the rig of
// the newer VTK 4xx window).

#include <QFile>
#include <QTemporaryDir>

#include "devices/eeprom/vtk300/vtk300.h"
#include "tests/devices/eeprom/vtkfw12rig.h"

namespace vtk300test {

using namespace vtkfw12test;

// Scanned, opened, and the page read once.
inline TEepromWindow* OpenAndRead(DeviceWindowRig& rig, const QString& page) {
  if (!rig.Scan()) return nullptr;
  TEepromWindow* window = WindowOf(rig.OpenDeviceWindow());
  if (!window) return nullptr;
  window->Pages()->setCurrentWidget(window->findChild<QWidget*>(page));
  if (!QTest::qWaitFor([&] { return window->PageReadOnce(page) && !window->PageBusy(page); }, JobWaitMs))
    return nullptr;
  return window;
}

inline QString TextOf(const TEepromWindow& w, const QString& control) {
  const TFormControl* c = w.Form().Control(control);
  return c ? c->Text : QStringLiteral("(none)");
}

inline bool Visible(const TEepromWindow& w, const QString& control) {
  const TFormControl* c = w.Form().Control(control);
  return c && c->Visible;
}

using eepromwindowtest::ProfileFile;

// The write items on the wire.
inline QStringList Writes(const Simulator& sim) {
  QStringList out;
  for (const QString& item : Wire(sim))
    if (item.contains(u'=')) out << item;
  return out;
}

}  // namespace vtk300test
