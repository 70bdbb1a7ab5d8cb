// Benchmarks of the EEPROM-image machine: loading and binding a window's
// bindings, reading the burner span of the simulated VTK 460 at 2400 Bd, and
// one changed value from the start of its write to the end of the re-read.
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <limits>

#include "bench/benchrig.h"
#include "devices/eeprom/core/eeprombindings.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/core/eepromform.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "devices/eeprom/core/eepromsymbols.h"
#include "sim/eepromdevice.h"
#include "sim/simulator.h"

namespace {

constexpr char kProfile[] = "vtk460-fw13";
// Used twice: it selects the variant for the bindings and the form rules, and it is the ident the
// engine is told to expect, so both must describe the same device.
constexpr char kIdent[] = "0013AA460A";
constexpr char kForm[] = "frmVTKFW12";

}  // namespace

void benchEeprom(QTextStream& out) {
  // The device at 2400 Bd, its symbol file in the working directory.
  constexpr int kBaud = 2400;
  TEepromBenchRig rig(QString::fromLatin1(kProfile), kBaud, 11, QStringLiteral("vtk"));
  if (!rig.Start()) {
    out << "BENCH eeprom failed: " << rig.Error() << "\n";
    return;
  }
  QString error;
  TEepromSymbols symbols;
  symbols.Load(QStringLiteral("VTK"), rig.Profile().Table.BaseName);
  // Read once, outside the timed loop, so the loading figure holds no file access for the bindings
  // text.
  const QByteArray bindText = EepromDataFile(QString::fromLatin1(kForm) + QStringLiteral(".bind"));
  const TVariant variant = VariantOf(QStringLiteral("VTK 460 -Fw13"), QString::fromLatin1(kIdent), TFirmwareDigits::First4);

  // Load, resolve and bind: best of 20.
  qint64 best = std::numeric_limits<qint64>::max();
  // Each run starts with a fresh bindings object, so none gains from the one before. The shortest
  // run counts, in whole microseconds: 1999 ns becomes 1.
  for (int run = 0; run < 20; ++run) {
    QElapsedTimer timer;
    timer.start();
    TEepromBindings b;
    b.Load(bindText, QStringLiteral("bind"), &error);
    b.ResolveBlocks(symbols);
    b.Bind(symbols, variant);
    best = std::min(best, timer.nsecsElapsed() / 1000);
  }
  out << "BENCH eeprom_binding_load " << best << " us\n";

  // Binding needs no line, so the port is opened only now and the figure above is printed even
  // when opening fails.
  if (!rig.Open()) {
    out << "BENCH eeprom_span_read_2400bd failed: port not opened\n";
    return;
  }
  {
    TEepromBindings bindings;
    bindings.Load(bindText, QStringLiteral("bind"), &error);
    bindings.ResolveBlocks(symbols);
    bindings.Bind(symbols, variant);
    TEepromForm form;
    form.LoadLayout(EepromDataFile(QString::fromLatin1(kForm) + QStringLiteral(".layout")), QStringLiteral("layout"), &error);
    form.ApplyRules(variant);
    TEepromImagePair images;
    // The images get one entry for each bound block before the engine is built on them.
    images.SetBlockCount(int(bindings.Blocks().size()));
    // Both delays are static: zero here takes these pauses out of the figures, and it stays in
    // force for later engines in the same process until set again.
    TEepromJobEngine::ReadDelayMs = 0;
    TEepromJobEngine::VerifyDelayMs = 0;
    TEepromJobEngine engine(images, bindings.ResolvedBlocks());
    engine.SetExpectedIdent(QString::fromLatin1(kIdent));
    engine.SetLink(symbols.Device()->BusAddr);
    const auto span = bindings.SpanRange(QStringLiteral("params"), symbols);
    const int page = engine.AddPage({QStringLiteral("burner"), span->first, span->second, span->first, span->second, {0, 1}, {}});
    // Counts the ends of all jobs on this engine and is never reset, while lastOk keeps only the
    // latest result. The read brings it to 1, the write to 2 and the re-read to 3, hence the
    // limits in the two waits below.
    int ended = 0;
    bool lastOk = false;
    QObject::connect(&engine, &TEepromJobEngine::JobEnded, [&](int, TEepromJob, bool ok) {
      ++ended;
      lastOk = ok;
    });
    // Each answered address is shown in the form at once, so the read time includes updating the
    // fields.
    QObject::connect(&engine, &TEepromJobEngine::ItemAnswered, [&](int, char, int address) {
      bindings.ShowAnswered(address, images.DeviceImage, form, TChangeSource::Read);
    });

    QElapsedTimer timer;
    timer.start();
    engine.Read(page);
    const bool read = BenchWaitUntil([&] { return ended >= 1 && !engine.Busy(page); }, 120000) && lastOk;
    const double readMs = double(timer.nsecsElapsed()) / 1e6;
    if (read)
      out << "BENCH eeprom_span_read_2400bd " << QString::number(readMs, 'f', 0) << " ms\n";
    else
      out << "BENCH eeprom_span_read_2400bd failed: the read did not end well\n";

    // Changed only after the read, whose answers fill the form, and before the timer restarts, so
    // the edit itself is not timed.
    form.SetText(QStringLiteral("EGrpFlParasZB/0"), QStringLiteral("6.0"));
    timer.restart();
    // The function passed in fills the edit image from the form. A true result from FormToImage
    // stops it with false, before any block is sealed. Sealing comes after all three lists, so
    // each seal is made over the final bytes.
    const TWriteStart started = engine.Write(page, false, TComposerPolicy{}, [&] {
      for (const QString& list : {QStringLiteral("ZBService"), QStringLiteral("ZBFailsafe"), QStringLiteral("ZBValues")})
        if (bindings.FormToImage(list, form, images.EditImage, true)) return false;
      for (const TBlockSpec& b : bindings.Blocks()) b.Seal(images.EditImage);
      return true;
    });
    // The write ends confirmed (1), then the page is read again (2).
    const bool written = read && started == TWriteStart::Started &&
                         BenchWaitUntil([&] { return ended >= 3 && !engine.Busy(page); }, 120000) && lastOk;
    // A failed read also makes this figure fail, because written starts from read, even though the
    // write was started regardless.
    if (written)
      out << "BENCH eeprom_write_to_reread_2400bd " << QString::number(double(timer.nsecsElapsed()) / 1e6, 'f', 0)
          << " ms\n";
    else
      out << "BENCH eeprom_write_to_reread_2400bd failed: the write did not end well\n";
    // Closed while the counters and images that the connected lambdas refer to still exist.
    engine.Close();
  }
  out.flush();
}
