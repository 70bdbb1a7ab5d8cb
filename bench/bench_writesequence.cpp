// Benchmark of a protected HW write on a VTK 570 window against the simulated device at 19200 Bd: from the
// write button until the sequence has ended (identity gate, mode query, programming mode on, the write, the
// block checksum with its busy polls, the check cell, the copy service, programming mode off), in ms, and
// the telegrams it took.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTextStream>

#include "bench/benchrig.h"
#include "devices/infonumber/vtk570hld500/infomodels.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"

void benchWriteSequence(QTextStream& out) {
  const char* name = "writesequence_hw_vtk570_19200bd";
  TVtk570BenchRig rig(23);
  const QString failed = rig.Start();
  if (!failed.isEmpty()) {
    out << "BENCH " << name << " failed: " << failed << "\n";
    return;
  }
  TfrmVTK500 window(rig.Context());
  bool ended = false, ok = false;
  QObject::connect(&window.Writes(), &TWriteSequence::Finished, [&](bool good) {
    ended = true;
    ok = good;
  });
  const bool opened = TVtk570BenchRig::WaitReleased(window);
  auto* market = qobject_cast<QComboBox*>(window.Control(QStringLiteral("CbBxMarkt")));
  auto* defaults = qobject_cast<QCheckBox*>(window.Control(QStringLiteral("chkbxDefaultparas")));
  if (!opened || !market || market->count() < 4) {
    out << "BENCH " << name << " failed: the window did not open\n";
  } else {
    rig.Sim().SetAccessLevel(40);
    market->setCurrentIndex(market->currentIndex() == 3 ? 2 : 3);
    if (defaults) defaults->setChecked(false);
    rig.Sim().ClearRequests();
    QElapsedTimer timer;
    timer.start();
    window.WriteClick(infojob::HW);
    BenchWaitUntil([&] { return ended; }, 30000);
    const qint64 ms = timer.elapsed();
    if (!ok) {
      out << "BENCH " << name << " failed: the write did not end well\n";
    } else {
      out << "BENCH " << name << " " << ms << " ms\n";
      out << "BENCH writesequence_hw_vtk570_telegrams " << rig.Sim().RequestCount() << " telegrams\n";
    }
  }
  window.FormClose();
}
