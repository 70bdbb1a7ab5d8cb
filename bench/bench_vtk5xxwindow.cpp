// Benchmark of the VTK 5xx window against the simulated VTK 560 at 19200 Bd: from the window's creation until
// its pages are released (every describing block read, the HW values in), in ms, the telegrams it took, and
// the block bytes read against the least time they need on the line (10 bits a byte).
#include <QElapsedTimer>
#include <QTextStream>
#include <memory>

#include "bench/benchrig.h"
#include "devices/infonumber/vtk5xx/vtk5xxstartchain.h"
#include "devices/infonumber/vtk5xx/vtk5xxwindow.h"

void benchVtk5xxWindow(QTextStream& out) {
  TVtk570BenchRig rig(22, {QStringLiteral("vtk560"), 3, QStringLiteral("VTK 560 Fw 03"), QStringLiteral("0103AA560A"),
                           QStringLiteral("frmVTKxxx")});
  const QString failed = rig.Start();
  if (!failed.isEmpty()) {
    out << "BENCH infowindow_open_vtk560_19200bd failed: " << failed << "\n";
    return;
  }
  rig.Sim().ClearRequests();
  QElapsedTimer timer;
  timer.start();
  auto window = std::make_unique<TfrmVTKxxx>(rig.Context());
  const bool released = BenchWaitUntil(
      [&] { return !window->StartChain().Running() && TVtk570BenchRig::Released(*window); }, 20000);
  const qint64 ms = timer.elapsed();
  const int blockBytes = window->StartChain().BlockBytes();
  const int telegrams = rig.Sim().RequestCount();
  window->FormClose();
  if (!released) {
    out << "BENCH infowindow_open_vtk560_19200bd failed: the pages stayed disabled\n";
    return;
  }
  out << "BENCH infowindow_open_vtk560_19200bd " << ms << " ms\n";
  out << "BENCH infowindow_open_vtk560_telegrams " << telegrams << " telegrams\n";
  out << "BENCH infowindow_open_vtk560_block_bytes " << blockBytes << " bytes\n";
  out << "BENCH infowindow_open_vtk560_wire_blocks " << WireMs(double(blockBytes), 19200) << " ms\n";
}
