// Benchmarks of the VTK 5xx process page: decoding and the display model per VTK 560 image (µs, mean over
// many images), and the images the window shows per second against the simulated VTK 560 at 19200 Bd (the
// poll re-queued 150 ms after each reply).
#include <QElapsedTimer>
#include <QTextStream>
#include <memory>

#include "bench/benchrig.h"
#include "bench/processbench.h"
#include "devices/infonumber/core/processimage.h"
#include "devices/infonumber/core/processpage.h"
#include "devices/infonumber/vtk5xx/vtk5xxprocess.h"
#include "devices/infonumber/vtk5xx/vtk5xxstartchain.h"
#include "devices/infonumber/vtk5xx/vtk5xxwindow.h"

namespace {

// Needs no simulator or bus line: one buffer is altered in place and run through decoding and
// display again and again, and the mean is printed.
void benchDecodeAndDisplay(QTextStream& out) {
  const TProcessLayout* layout = ProcessLayouts().Find(TInfoModel::VTK5xx, 5);
  if (!layout) {
    out << "BENCH process_decode_display_vtk560 failed: no layout\n";
    return;
  }
  const TProcessTexts texts = BenchProcessTexts(*layout, 0);
  QByteArray image(35, '\0');
  image[0] = 33;
  constexpr int kImages = 20000;
  QElapsedTimer timer;
  // Started after the layout lookup and the texts, so the mean covers only the byte changes, the
  // decoding and the display model.
  timer.start();
  qint64 flames = 0;
  for (int i = 0; i < kImages; ++i) {
    image[1] = char(i);
    // The remainders keep these bytes at 0 to 8 and 0 to 28, while bytes 27 and 28 take the
    // counter high byte first: i = 300 gives 1 and 44.
    image[23] = char(i % 9);
    image[25] = char(i % 29);
    image[27] = char(i >> 8);
    image[28] = char(i);
    const TProcessView v = Vtk5xxProcessDisplay(DecodeProcessImage(layout, image), *layout, texts, {});
    // Summing a field of each view, and reading the sum after the loop, keeps the results in use.
    flames += v.FlamePilot ? v.FlamePilot->first : 0;
  }
  // Nanoseconds to microseconds, then per image: 50 ms in all would give 2.50 us.
  const double us = timer.nsecsElapsed() / 1000.0 / kImages;
  out << "BENCH process_decode_display_vtk560 " << QString::number(us, 'f', 2) << " us\n";
  if (flames < 0) out << "";
}

void benchImagesPerSecond(QTextStream& out) {
  TVtk570BenchRig rig(24, {QStringLiteral("vtk560"), 3, QStringLiteral("VTK 560 Fw 03"), QStringLiteral("0103AA560A"),
                           QStringLiteral("frmVTKxxx")});
  const QString failed = rig.Start();
  if (!failed.isEmpty()) {
    out << "BENCH process_images_per_s_vtk560_19200bd failed: " << failed << "\n";
    return;
  }
  // Declared after the rig, so the window is destroyed before the simulator and line it works on.
  auto window = std::make_unique<TfrmVTKxxx>(rig.Context());
  const bool released = BenchWaitUntil(
      [&] { return !window->StartChain().Running() && TVtk570BenchRig::Released(*window); }, 20000);
  const double perSecond = BenchProcessImagesPerSecond(*window);
  // Closed before the outcome is judged, so the failure path closes it too.
  window->FormClose();
  if (!released || perSecond < 0)
    out << "BENCH process_images_per_s_vtk560_19200bd failed: no images\n";
  else
    out << "BENCH process_images_per_s_vtk560_19200bd " << QString::number(perSecond, 'f', 1) << " images/s\n";
}

}  // namespace

void benchVtk5xxProcess(QTextStream& out) {
  benchDecodeAndDisplay(out);
  benchImagesPerSecond(out);
}
