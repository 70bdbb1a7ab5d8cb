// Benchmarks of the JNP 121 window against the simulated device at 19200 Bd: from the window's creation
// until its variant is named in the caption, in ms and telegrams; the protected HW write of one changed
// value at level 100, in ms, telegrams, and the least time the request bytes need on the line (10 bits a
// byte).
#include <QElapsedTimer>
#include <QTextStream>
#include <memory>

#include "bench/benchrig.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/jnp121/jnp121window.h"

void benchJnp121Window(QTextStream& out) {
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
  BenchTimedWrite(out, QStringLiteral("jnp121_hwwrite"), *window, rig.Sim(),
                  [&] { window->WriteClick(infojob::HW); }, 20000);
}
