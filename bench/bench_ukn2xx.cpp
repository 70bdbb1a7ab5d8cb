// Benchmarks of the UKN 2xx window against the simulated UKP 244 at 19200 Bd: the HW page's first showing until
// its read through the variant check has ended, in ms, and the telegrams it took; then a calibration from the
// click until its HW write has ended (every prompt answered with its first button: Yes writes every row).
#include <QElapsedTimer>
#include <QTabWidget>
#include <QPushButton>
#include <QTextStream>
#include <memory>
#include <optional>

#include "bench/benchrig.h"
#include "devices/infonumber/ukn2xx/ukn2xxwindow.h"

void benchUkn2xxWindow(QTextStream& out) {
  TVtk570BenchRig rig(22, {QStringLiteral("ukp244"), 1, QStringLiteral("UKP 244 Fw 01"), QStringLiteral("0101AA200A"),
                           QStringLiteral("frmUKN2xx")});
  const QString failed = rig.Start();
  if (!failed.isEmpty()) {
    out << "BENCH ukp244_hw_page_read_19200bd failed: " << failed << "\n";
    return;
  }
  auto window = std::make_unique<TfrmUKN2xx>(rig.Context());
  rig.Sim().ClearRequests();
  QElapsedTimer timer;
  timer.start();
  window->Pages()->setCurrentIndex(1);
  const bool read = BenchWaitUntil([&] { return window->PageRead[1] && !window->Core().AnyJobActive(); }, 20000);
  const qint64 ms = timer.elapsed();
  if (!read) {
    out << "BENCH ukp244_hw_page_read_19200bd failed: the read never ended\n";
    window->FormClose();
    return;
  }
  out << "BENCH ukp244_hw_page_read_19200bd " << ms << " ms\n";
  out << "BENCH ukp244_hw_page_read_telegrams " << rig.Sim().RequestCount() << " telegrams\n";

  rig.Sim().SetAccessLevel(10);
  rig.Sim().ClearRequests();
  std::optional<bool> finished;
  QObject::connect(&window->Writes(), &TWriteSequence::Finished, window.get(), [&finished](bool ok) {
    if (!finished) finished = ok;
  });
  timer.restart();
  if (auto* calib = qobject_cast<QPushButton*>(window->Control(QStringLiteral("BtnCalib")))) calib->click();
  const bool written = BenchWaitUntil([&] { return finished.has_value(); }, 20000) && *finished;
  const qint64 calibMs = timer.elapsed();
  if (!written) {
    out << "BENCH ukp244_calibration_write_19200bd failed: the write did not succeed\n";
    window->FormClose();
    return;
  }
  out << "BENCH ukp244_calibration_write_19200bd " << calibMs << " ms\n";
  out << "BENCH ukp244_calibration_write_telegrams " << rig.Sim().RequestCount() << " telegrams\n";
  window->FormClose();
}
