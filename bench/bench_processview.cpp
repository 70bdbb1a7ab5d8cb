// Benchmarks of the process page: decoding and the display model per image
// (µs, mean over many images), and the process images a VTK 570 window shows
// per second against the simulated device at 19200 Bd (the poll re-queued
// 150 ms after each reply).
#include <QElapsedTimer>
#include <QTextStream>

#include "bench/benchrig.h"
#include "bench/processbench.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "devices/infonumber/vtk570hld500/processpicture.h"
#include "devices/infonumber/core/processimage.h"
#include "devices/infonumber/core/processpage.h"

namespace {

// Runs decoding and display as one step over 20,000 synthetic images, without a window or a line,
// so the mean holds no transfer time.
void benchDecodeAndDisplay(QTextStream& out) {
  const TProcessLayout* layout = ProcessLayouts().Find(TInfoModel::VTK570, 1);
  if (!layout) {
    out << "BENCH process_decode_display_vtk570 failed: no layout\n";
    return;
  }
  const TProcessTexts texts = BenchProcessTexts(*layout, 1);
  TProcessInputs in;
  in.Caption = QStringLiteral("VTK 570 W C1 F1 Fw02");
  in.Gen = 2;
  QByteArray image(31, '\0');
  image[0] = 30;
  constexpr int kImages = 20000;
  QElapsedTimer timer;
  timer.start();
  int lit = 0;
  for (int i = 0; i < kImages; ++i) {
    // The changing bytes make successive images differ: image 300 puts 44 into byte 1, 0 into byte
    // 18 and 1 into byte 25.
    image[1] = char(i);
    image[18] = char(i % 3);
    image[25] = char(i >> 8);
    const TProcessView v = ProcessDisplay(DecodeProcessImage(layout, image), *layout, texts, in);
    // The blink phase of one view is the input of the next, so the images have to be processed in
    // order.
    in.BlinkPhase = v.BlinkPhase;
    lit += v.Leds.value(QStringLiteral("LEDV1")) ? 1 : 0;
  }
  // 40,000,000 ns over 20,000 images would print as 2.00 us.
  const double us = timer.nsecsElapsed() / 1000.0 / kImages;
  out << "BENCH process_decode_display_vtk570 " << QString::number(us, 'f', 2) << " us\n";
  // The count starts at 0 and only grows, so this writes nothing; it just keeps the result of the
  // loop in use.
  if (lit < 0) out << "";
}

void benchImagesPerSecond(QTextStream& out) {
  TVtk570BenchRig rig(23);
  const QString failed = rig.Start();
  if (!failed.isEmpty()) {
    out << "BENCH process_images_per_s_19200bd failed: " << failed << "\n";
    return;
  }
  TfrmVTK500 window(rig.Context());
  const bool released = TVtk570BenchRig::WaitReleased(window);
  // Measured even if the window was not released in time, but the figure is then discarded. A
  // negative rate also means failure.
  const double perSecond = BenchProcessImagesPerSecond(window);
  window.FormClose();
  if (!released || perSecond < 0)
    out << "BENCH process_images_per_s_19200bd failed: no images\n";
  else
    out << "BENCH process_images_per_s_19200bd " << QString::number(perSecond, 'f', 1) << " images/s\n";
}

}  // namespace

// The calculation alone comes first, then the rate with the simulated line included.
void benchProcessView(QTextStream& out) {
  benchDecodeAndDisplay(out);
  benchImagesPerSecond(out);
}
