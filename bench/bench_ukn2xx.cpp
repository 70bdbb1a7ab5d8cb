// Benchmarks of the UKN 2xx window against the simulated UKP 244 at 19200 Bd: from the bus scan until the window
// it opens has its pages' buttons enabled, in ms and telegrams; the HW page's first showing until
// its read through the variant check has ended, in ms, and the telegrams it took; then a calibration from the
// click until its HW write has ended (every prompt answered with its first button: Yes writes every row); then
// the production sequence's repeated read, in reads per second, with its pauses at 0 and at 100 ms.
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QTextStream>
#include <memory>
#include <optional>

#include "bench/benchrig.h"
#include "bench/benchscanwindow.h"
#include "devices/infonumber/core/servicecommands.h"
#include "devices/infonumber/ukn2xx/ukn2xxwindow.h"

void benchUkn2xxWindow(QTextStream& out) {
  // From the scan until the window's pages can be read (they open without a read).
  TScanToReady scan;
  scan.Name = "ukp244_scan_to_enabled_pages_19200bd";
  scan.Telegrams = "ukp244_scan_to_enabled_pages_telegrams";
  scan.Profile = QStringLiteral("ukp244");
  scan.FormName = QStringLiteral("frmUKN2xx");
  scan.Open = [](const TWindowContext& context) { return new TfrmUKN2xx(context); };
  scan.Buttons = {QStringLiteral("BtnHWRead"), QStringLiteral("BtnHistRead")};
  scan.Ready = [](TInfoNumberForm& w) { return w.Control(QStringLiteral("BtnHWRead")) != nullptr; };
  BenchScanToEnabledPages(out, scan);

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

  // The sequence runs to its reads; they are counted over a measured stretch once the first has gone out.
  constexpr int kReadStretchMs = 2000;
  const QByteArray readTelegram = TServiceCommands::Telegram(TServiceButton::ReadInfoNr, 3177);
  for (const char* pause : {"0", "100"}) {
    const QString name = QStringLiteral("ukp244_sequence_reads_per_s_pause_%1").arg(QLatin1String(pause));
    for (const char* edit : {"edtPauseKaltstart", "edtPauseDisplayTest", "edtPauseK5"})
      if (auto* e = qobject_cast<QLineEdit*>(window->Control(QLatin1String(edit)))) e->setText(QLatin1String(pause));
    if (auto* e = qobject_cast<QLineEdit*>(window->Control(QStringLiteral("EdtINr")))) e->setText(QStringLiteral("3177"));
    const auto readsSent = [&] {
      qsizetype n = 0;
      for (const auto& step : window->Sequence().Log()) n += step.Telegram == readTelegram ? 1 : 0;
      return n;
    };
    window->Sequence().StartStop();
    if (!BenchWaitUntil([&] { return readsSent() > 0; }, 20000)) {
      out << "BENCH " << name << " failed: no read went out\n";
      window->Sequence().StartStop();
      continue;
    }
    const qsizetype first = readsSent();
    timer.restart();
    BenchWaitUntil([] { return false; }, kReadStretchMs);
    const double perSecond = double(readsSent() - first) * 1000.0 / double(timer.elapsed());
    window->Sequence().StartStop();
    BenchWaitUntil([&] { return !window->Service().Busy(); }, 20000);
    out << "BENCH " << name << " " << QString::number(perSecond, 'f', 1) << " reads/s\n";
  }
  window->FormClose();
}
