// Benchmark of opening a VTK 570 window against the simulated device at
// 19200 Bd: from the window's creation until its pages are released (the
// opening hardware read has ended), in ms, and the telegrams it took.
#include <QElapsedTimer>
#include <QTextStream>

#include "bench/benchrig.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"

void benchInfoWindow(QTextStream& out) {
  TVtk570BenchRig rig(22);
  const QString failed = rig.Start();
  if (!failed.isEmpty()) {
    out << "BENCH infowindow_open_vtk570_19200bd failed: " << failed << "\n";
    return;
  }
  rig.Sim().ClearRequests();
  QElapsedTimer timer;
  timer.start();
  TfrmVTK500 window(rig.Context());
  const bool released = TVtk570BenchRig::WaitReleased(window);
  const qint64 ms = timer.elapsed();
  const int telegrams = rig.Sim().RequestCount();
  window.FormClose();
  if (!released) {
    out << "BENCH infowindow_open_vtk570_19200bd failed: the pages stayed disabled\n";
  } else {
    out << "BENCH infowindow_open_vtk570_19200bd " << ms << " ms\n";
    out << "BENCH infowindow_open_vtk570_telegrams " << telegrams << " telegrams\n";
  }
}
