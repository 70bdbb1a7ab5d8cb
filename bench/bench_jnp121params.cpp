// Benchmark of the JNP 121's safety page against the simulated device at 19200 Bd: the safety list read,
// then a full safety write (nothing changed, "Yes": every number as read) at level 20 through programming
// mode, block 3's CRC and its check value, in ms, telegrams, and its bound: both directions' bytes on the
// line (10 bits a byte) and the protected sequence's waits (gate, mode query, programming mode on and off,
// the writes and their stagger, the block's checksum start and polls, its cell).
#include <QPushButton>
#include <QTextStream>
#include <memory>

#include "bench/benchrig.h"
#include "bench/silentprompts.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/jnp121/jnp121family.h"
#include "devices/infonumber/jnp121/jnp121params.h"
#include "devices/infonumber/jnp121/jnp121window.h"

void benchJnp121SafetyWrite(QTextStream& out) {
  TVtk570BenchRig rig(22, Jnp121BenchDevice());
  const QString failed = rig.Start();
  if (!failed.isEmpty()) {
    out << "BENCH jnp121_safetywrite_19200bd failed: " << failed << "\n";
    return;
  }
  TSilentPrompts prompts;  // "No data changed. Transfer all data?" is answered Yes
  auto window = std::make_unique<TfrmJNP121>(rig.Context());
  // Both pages are read once (the safety page's first read reads the expert page too).
  window->PageRead[1] = window->PageRead[2] = true;
  auto* s1 = qobject_cast<TEditGroup*>(window->Control(QStringLiteral("EGrpFSZeiten")));
  const bool ready = BenchWaitUntil([&] { return window->Variant != 0 && !window->Core().AnyJobActive(); }, 20000);
  auto* readButton = qobject_cast<QPushButton*>(window->Control(QStringLiteral("BtnFSRead")));
  if (ready && readButton) readButton->click();
  const bool read = ready && s1 && BenchWaitUntil([&] {
    return !window->Core().AnyJobActive() && s1->GetEditText(0).trimmed() != QString();
  }, 20000);
  if (!read) {
    out << "BENCH jnp121_safetywrite_19200bd failed: the safety page was not read\n";
    window->FormClose();
    return;
  }
  rig.Sim().SetAccessLevel(20);
  BenchTimedWrite(out, QStringLiteral("jnp121_safetywrite"), *window, jnp121::SafetyJob, rig.Sim(),
                  [&] { window->Params().BtnFSWriteClick(); }, 60000);
}
