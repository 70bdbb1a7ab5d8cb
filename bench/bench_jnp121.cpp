// Benchmarks of the JNP 121 window against the simulated device at 19200 Bd: from the bus scan until the
// window it opens has named its variant and enabled its pages' buttons, in ms and telegrams; from the
// window's creation until its variant is named in the caption, in ms and telegrams; the protected HW write of one changed
// value at level 100, in ms, telegrams, and its bound: both directions' bytes on the line (10 bits a byte)
// and the protected sequence's waits (gate, mode query, programming mode on and off, the write, the block's
// checksum start and polls, its cell).
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <memory>

#include "bench/benchrig.h"
#include "bench/benchscanwindow.h"
#include "bench/quietscanhost.h"
#include "bench/silentprompts.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/jnp121/jnp121window.h"
#include "shell/devicetable.h"
#include "shell/scancontroller.h"
#include "shell/windowcontext.h"
#include "sim/simulator.h"

namespace {

// The scan finds the JNP 121 (firmware 02) alone on the line; the window it opens is ready once its variant
// is named, its pages' read buttons are enabled and no job runs.
void scanToEnabledPages(QTextStream& out) {
  TScanToReady bench;
  bench.Name = "jnp121_scan_to_enabled_pages_19200bd";
  bench.Telegrams = "jnp121_scan_to_enabled_pages_telegrams";
  bench.Profile = QStringLiteral("jnp121");
  bench.Firmware = 2;
  bench.FormName = QStringLiteral("frmJNP121");
  bench.Open = [](const TWindowContext& context) { return new TfrmJNP121(context); };
  bench.Buttons = {QStringLiteral("BtnParaRead"), QStringLiteral("BtnFSRead"), QStringLiteral("BtnHWRead"),
                   QStringLiteral("BtnHistRead")};
  bench.Ready = [](TInfoNumberForm& w) {
    return w.Control(QStringLiteral("BtnParaRead")) && static_cast<TfrmJNP121&>(w).Variant != 0;
  };
  BenchScanToEnabledPages(out, bench);
}

}  // namespace

void benchJnp121Window(QTextStream& out) {
  scanToEnabledPages(out);
  TVtk570BenchRig rig(22, Jnp121BenchDevice());
  const QString failed = rig.Start();
  if (!failed.isEmpty()) {
    out << "BENCH jnp121_open_to_variant_19200bd failed: " << failed << "\n";
    return;
  }
  rig.Sim().ClearRequests();
  QElapsedTimer timer;
  timer.start();
  auto window = std::make_unique<TfrmJNP121>(rig.Context());
  const bool named = BenchWaitUntil([&] { return window->Variant != 0 && !window->Core().AnyJobActive(); }, 20000);
  qint64 ms = timer.elapsed();
  if (!named) {
    out << "BENCH jnp121_open_to_variant_19200bd failed: no variant\n";
    window->FormClose();
    return;
  }
  out << "BENCH jnp121_open_to_variant_19200bd " << ms << " ms\n";
  out << "BENCH jnp121_open_to_variant_telegrams " << rig.Sim().RequestCount() << " telegrams\n";

  rig.Sim().SetAccessLevel(100);
  auto* rows = qobject_cast<TEditGroup*>(window->Control(QStringLiteral("EGrpHWParas")));
  if (!rows) {
    out << "BENCH jnp121_hwwrite_19200bd failed: no HW rows\n";
    window->FormClose();
    return;
  }
  rows->SetEditText(0, QStringLiteral("121"));
  rows->SetEditText(1, QStringLiteral("64"));
  BenchTimedWrite(out, QStringLiteral("jnp121_hwwrite"), *window, infojob::HW, rig.Sim(),
                  [&] { window->WriteClick(infojob::HW); }, 20000);
}
