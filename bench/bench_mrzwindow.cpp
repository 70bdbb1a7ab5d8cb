// Benchmarks of the MRZ 700/710 window against the simulated MRZ 700 at 19200 Bd: from the window's creation
// until its pages are released (the opening HW read has ended), in ms, and the telegrams it took; then the
// process images the shown process page takes per second.
#include <QElapsedTimer>
#include <QTextStream>
#include <memory>

#include "bench/benchrig.h"
#include "devices/infonumber/core/processpage.h"
#include "devices/infonumber/mrz/mrzwindow.h"

void benchMrzWindow(QTextStream& out) {
  TVtk570BenchRig rig(22, {QStringLiteral("mrz700"), 1, QStringLiteral("MRZ 700 Fw 01"), QStringLiteral("0101AA710A"),
                           QStringLiteral("frmMRZ")});
  const QString failed = rig.Start();
  if (!failed.isEmpty()) {
    out << "BENCH mrz700_open_to_enabled_pages_19200bd failed: " << failed << "\n";
    return;
  }
  rig.Sim().ClearRequests();
  QElapsedTimer timer;
  timer.start();
  auto window = std::make_unique<TfrmMRZ>(rig.Context());
  const bool released = TVtk570BenchRig::WaitReleased(*window);
  const qint64 ms = timer.elapsed();
  if (!released) {
    out << "BENCH mrz700_open_to_enabled_pages_19200bd failed: the pages stayed disabled\n";
    window->FormClose();
    return;
  }
  out << "BENCH mrz700_open_to_enabled_pages_19200bd " << ms << " ms\n";
  out << "BENCH mrz700_open_to_enabled_pages_telegrams " << rig.Sim().RequestCount() << " telegrams\n";

  // The process page shown: the images it takes in three seconds.
  constexpr int windowMs = 3000;
  window->FormShow();
  BenchWaitUntil([&] { return window->Process().Images > 0; }, 5000);
  const int first = window->Process().Images;
  timer.restart();
  BenchWaitUntil([&] { return timer.elapsed() >= windowMs; }, windowMs + 1000);
  const int images = window->Process().Images - first;
  out << "BENCH mrz700_process_images_19200bd " << QString::number(images * 1000.0 / double(timer.elapsed()), 'f', 1)
      << " images/s\n";
  window->FormClose();
}
