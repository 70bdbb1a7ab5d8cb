// Benchmarks of the older-generation VTK 4xx window against the simulated VTK
// 460 of firmware 11 at 2400 Bd: from the bus scan until the window's page
// buttons are enabled (with the telegrams it took), and the fail-safe write of
// one changed value until its re-read is done, beside the wire's lower bound
// for the bytes the program sent.
#include "bench/olderbench.h"
#include "devices/eeprom/vtk/vtk.h"

void benchVtk(QTextStream& out) {
  BenchOlderWindow<Vtk::TfrmVTK>(
      out, {"vtk460-fw11", 13, "vtkold", "vtk", Vtk::FormName, Vtk::FailsafePage, QStringLiteral("RGrpSZAZB")});
}
