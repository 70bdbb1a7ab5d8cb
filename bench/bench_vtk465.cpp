// Benchmarks of the VTK 465 window of firmware 01 against the simulated VTK
// 465 at 2400 Bd: from the bus scan until the window's page buttons are
// enabled (with the telegrams it took), and the fail-safe write of one changed
// value with its copy read until its re-read is done, beside the wire's lower
// bound for the bytes the program sent.
#include "bench/olderbench.h"
#include "devices/eeprom/vtk465/vtk465.h"

void benchVtk465(QTextStream& out) {
  BenchOlderWindow<Vtk465::TfrmVTK465>(out, {"vtk465-fw01", 16, "vtk465", "vtk465", Vtk465::FormName,
                                             Vtk465::FailsafePage, QStringLiteral("RGrpSZAZB")});
}
