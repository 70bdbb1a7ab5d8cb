// Benchmarks of the VTK 440/460 window of the earliest firmware against the
// simulated VTK 460 of firmware 02 at 2400 Bd: from the bus scan until the
// window's page buttons are enabled (with the telegrams it took), and the
// fail-safe write of one changed value until its re-read is done, beside the
// wire's lower bound for the bytes the program sent.
#include "bench/olderbench.h"
#include "devices/eeprom/vtk2460/vtk2460.h"

void benchVtk2460(QTextStream& out) {
  BenchOlderWindow<Vtk2460::TfrmVTK2460>(out, {"vtk2460", 14, "vtk2460", "vtk2460", Vtk2460::FormName,
                                               Vtk2460::FailsafePage, QStringLiteral("RGrpSZAZB")});
}
