#pragma once
// The VTK 370 window opened as the program opens it: the simulated VTK 370 by
// profile over a pseudo-terminal, the real scan and the dispatch (the rig of
// the newer VTK 4xx window), with the window's own waits taken out.

#include <QPointer>

#include "devices/eeprom/vtk370/checks.h"
#include "devices/eeprom/vtk370/vtk370.h"
#include "tests/devices/eeprom/vtkfw12rig.h"

namespace vtk370test {

using namespace vtkfw12test;

inline constexpr char Profile[] = "vtk370-fw03";

// Once per test program: the rig's settings, one try per synchronous read, no waits of the window's own.
inline void SetUpVtk370Tests() {
  vtkfw12test::SetUpTestCase();
  Vtk370::TRetry::Tries = 1;
  Vtk370::TRetry::WaitMs = 0;
  Vtk370::TWaits::ConfigurationMs = 0;
  Vtk370::TWaits::ReReadAfterWriteMs = 0;
  Vtk370::TWaits::OperatorStepMs = 0;
  Vtk370::TWaits::OperatorCycleMs = 0;
}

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

// Scanned, opened, the page shown (which reads nothing of a page read only by
// its button: null when it did) and read by its button.
inline TEepromWindow* OpenAndReadByButton(DeviceWindowRig& rig, const QString& page, const QString& button) {
  if (!rig.Scan()) return nullptr;
  TEepromWindow* window = WindowOf(rig.OpenDeviceWindow());
  if (!window) return nullptr;
  window->Pages()->setCurrentWidget(window->findChild<QWidget*>(page));
  auto* read = window->findChild<QPushButton*>(button);
  if (window->PageBusy(page) || !read || !read->isEnabled()) return nullptr;
  QTest::mouseClick(read, Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return !window->PageBusy(page); }, JobWaitMs)) return nullptr;
  return window;
}

inline QString TextOf(TEepromWindow& w, const QString& control) {
  const TFormControl* c = w.Form().Control(control);
  return c ? c->Text : QStringLiteral("(none)");
}

// The write items on the wire.
inline QStringList Writes(const Simulator& sim) {
  QStringList out;
  for (const QString& item : Wire(sim))
    if (item.contains(u'=')) out << item;
  return out;
}

inline bool Closed(const QPointer<TEepromWindow>& w) { return w.isNull() || !w->isVisible(); }

}  // namespace vtk370test
