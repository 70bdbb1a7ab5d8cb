// Benchmarks of the info-number windows against the simulated device at
// 19200 Bd: opening a VTK 570 and an MRQ 780 window, from the window's
// creation until its pages are released (the opening hardware read has
// ended), in ms, and the telegrams it took; the MRQ 780's protected HW write
// of one changed row, in ms, telegrams, and the least time the request bytes
// need on the line (10 bits a byte).
#include <QElapsedTimer>
#include <QTextStream>
#include <memory>

#include "bench/benchrig.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/mrq/mrqwindow.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"

namespace {

// Opens the model's window on the started rig and reports its opening as "infowindow_open_<model>"; null (the
// failure reported) when the rig or the opening failed.
template <class TWindow>
std::unique_ptr<TWindow> BenchOpening(TVtk570BenchRig& rig, const char* model, QTextStream& out) {
  const QString failed = rig.Start();
  if (!failed.isEmpty()) {
    out << "BENCH infowindow_open_" << model << "_19200bd failed: " << failed << "\n";
    return nullptr;
  }
  rig.Sim().ClearRequests();
  QElapsedTimer timer;
  timer.start();
  auto window = std::make_unique<TWindow>(rig.Context());
  const bool released = TVtk570BenchRig::WaitReleased(*window);
  const qint64 ms = timer.elapsed();
  if (!released) {
    out << "BENCH infowindow_open_" << model << "_19200bd failed: the pages stayed disabled\n";
    window->FormClose();
    return nullptr;
  }
  out << "BENCH infowindow_open_" << model << "_19200bd " << ms << " ms\n";
  out << "BENCH infowindow_open_" << model << "_telegrams " << rig.Sim().RequestCount() << " telegrams\n";
  return window;
}

}  // namespace

void benchInfoWindow(QTextStream& out) {
  TVtk570BenchRig rig(22);
  if (auto window = BenchOpening<TfrmVTK500>(rig, "vtk570", out)) window->FormClose();
}

void benchMrqWindow(QTextStream& out) {
  TVtk570BenchRig rig(22, {QStringLiteral("mrq780"), 1, QStringLiteral("MRQ 780 Fw 01"), QStringLiteral("0101AA700AQ"),
                           QStringLiteral("frmVTK_MRQ700")});
  const std::unique_ptr<TfrmVTK_MRQ700> opened = BenchOpening<TfrmVTK_MRQ700>(rig, "mrq780", out);
  if (!opened) return;
  TfrmVTK_MRQ700& window = *opened;

  // One ignition-lock row changed and written at level 10 (no access road).
  rig.Sim().SetAccessLevel(10);
  auto* rows = qobject_cast<TEditGroup*>(window.Control(QStringLiteral("EGrpHWParas")));
  if (!rows) {
    out << "BENCH infowindow_hwwrite_mrq780_19200bd failed: no HW rows\n";
    window.FormClose();
    return;
  }
  rows->SetEditText(5, QStringLiteral("7"));
  int ended = 0;
  bool ok = false;
  QObject::connect(&window.Writes(), &TWriteSequence::Finished, &window, [&](bool good) {
    ++ended;
    ok = good;
  });
  rig.Sim().ClearRequests();
  QElapsedTimer timer;
  timer.start();
  window.WriteClick(infojob::HW);
  const bool done = BenchWaitUntil([&] { return ended > 0; }, 20000);
  const qint64 ms = timer.elapsed();
  // The process poll runs beside the write: only the write's own telegrams count.
  int telegrams = 0;
  qint64 bytes = 0;
  for (const QByteArray& t : rig.Sim().Requests())
    if (t.size() > 1 && quint8(t[1]) != 0x40) {
      ++telegrams;
      bytes += t.size();
    }
  window.FormClose();
  if (!done || !ok) {
    out << "BENCH infowindow_hwwrite_mrq780_19200bd failed: the write did not end well\n";
    return;
  }
  out << "BENCH infowindow_hwwrite_mrq780_19200bd " << ms << " ms\n";
  out << "BENCH infowindow_hwwrite_mrq780_telegrams " << telegrams << " telegrams\n";
  out << "BENCH infowindow_hwwrite_mrq780_wire_requests " << WireMs(double(bytes), 19200) << " ms\n";
}
