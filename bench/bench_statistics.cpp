// Benchmark of the maker statistics read of a VTK 570 window at 19200 Bd
// whose device reports every warning code (255 warning rows besides the
// counters): from the read button until the list is complete, in ms, and the
// telegrams it took.
#include <QElapsedTimer>
#include <QTextStream>

#include "bench/benchrig.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"

void benchStatisticsRead(QTextStream& out) {
  const QString name = QStringLiteral("statistics_read_255_warnings_19200bd");
  TVtk570BenchRig rig(23);
  const QString failed = rig.Start();
  if (!failed.isEmpty()) {
    out << "BENCH " << name << " failed: " << failed << "\n";
    return;
  }
  // 32 bytes of set bits: codes 1 to 255.
  rig.Sim().SetDataBlock(3, QByteArray(32, char(0xFF)), 16);
  TfrmVTK500 window(rig.Context());
  const bool ready = TVtk570BenchRig::WaitReleased(window) &&
                     BenchWaitUntil([&] { return !window.Statistics().WarningListRunning(); }, 20000);
  if (!ready || window.Statistics().WarningCodes().size() != 255) {
    out << "BENCH " << name << " failed: the warning list was not read\n";
    window.FormClose();
    return;
  }
  rig.Sim().ClearRequests();
  QElapsedTimer timer;
  timer.start();
  const bool started = window.Statistics().Read(TStatPage::Maker);
  const bool done = started && BenchWaitUntil([&] { return !window.Core().AnyJobActive(); }, 120000);
  const qint64 ms = timer.elapsed();
  const int telegrams = rig.Sim().RequestCount();
  const bool ok = done && window.Statistics().ReadSucceeded(TStatPage::Maker);
  window.FormClose();
  if (!ok) {
    out << "BENCH " << name << " failed: the read did not end well\n";
    return;
  }
  out << "BENCH " << name << " " << ms << " ms\n";
  out << "BENCH statistics_read_255_warnings_telegrams " << telegrams << " telegrams\n";
}
