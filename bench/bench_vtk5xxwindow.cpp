// Benchmark of the VTK 5xx window against the simulated VTK 560 at 19200 Bd: from the window's creation until
// its pages are released (every describing block read, the HW values in), in ms, the telegrams it took, the
// block bytes read, and its bound: both directions' bytes on the line (10 bits a byte) and the start chain's
// and the HW read's delays; then a parameter write
// and "Init All" without and with the copies, each in ms and telegrams.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextStream>
#include <algorithm>
#include <memory>

#include "bench/benchrig.h"
#include "core/chipcomcodes.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/servicecommands.h"
#include "devices/infonumber/core/writesequence.h"
#include "devices/infonumber/vtk5xx/vtk5xxstartchain.h"
#include "devices/infonumber/vtk5xx/vtk5xxwindow.h"

namespace {

// The telegrams since the last ClearRequests but the process image polls.
int OwnTelegrams(Simulator& sim) {
  int n = 0;
  for (const QByteArray& t : sim.Requests())
    if (!t.startsWith(QByteArray::fromHex("0441"))) ++n;
  return n;
}

void Line(QTextStream& out, const char* name, bool ok, qint64 ms, int telegrams) {
  if (!ok) {
    out << "BENCH " << name << "_19200bd failed: it did not end well\n";
    return;
  }
  out << "BENCH " << name << "_19200bd " << ms << " ms\n";
  out << "BENCH " << name << "_telegrams " << telegrams << " telegrams\n";
}

// A parameter write at level 10 (the page read first, one row changed), then "Init All" at level 100
// without and with the copies to the KLS module.
void benchVtk5xxWrites(TVtk570BenchRig& rig, TfrmVTKxxx& window, QTextStream& out) {
  auto* rows = qobject_cast<TEditGroup*>(window.Control(QStringLiteral("EGrpParas")));
  auto* read = qobject_cast<QPushButton*>(window.Control(QStringLiteral("BtnParasRead")));
  auto* write = qobject_cast<QPushButton*>(window.Control(QStringLiteral("BtnParasWrite")));
  if (!rows || !read || !write) {
    out << "BENCH infowindow_paramwrite_vtk560_19200bd failed: no parameter page\n";
    return;
  }
  rows->SetEditText(0, QStringLiteral(" "));
  read->click();
  BenchWaitUntil([&] { return !rows->GetEditText(0).trimmed().isEmpty() && !window.Core().AnyJobActive(); }, 20000);
  rig.Sim().SetAccessLevel(10);
  rows->SetEditText(0, QStringLiteral("6"));
  int ended = 0;
  bool ok = false;
  QObject::connect(&window.Writes(), &TWriteSequence::Finished, &window, [&](bool good) {
    ++ended;
    ok = good;
  });
  rig.Sim().ClearRequests();
  QElapsedTimer timer;
  timer.start();
  write->click();
  const bool done = BenchWaitUntil([&] { return ended > 0; }, 30000);
  Line(out, "infowindow_paramwrite_vtk560", done && ok, timer.elapsed(), OwnTelegrams(rig.Sim()));

  rig.Sim().SetAccessLevel(100);
  auto* copy = qobject_cast<QCheckBox*>(window.Control(QStringLiteral("chkBxCopy2KLS")));
  auto* initAll = qobject_cast<QPushButton*>(window.Control(QStringLiteral("BtnInitAll")));
  if (!copy || !initAll) return;
  for (const bool ticked : {false, true}) {
    copy->setChecked(ticked);
    bool passed = false;
    int finished = 0;
    const QMetaObject::Connection c = QObject::connect(
        &window.Service(), &TServiceCommands::Finished, &window, [&](TServiceButton, bool good) {
          ++finished;
          passed = good;
        });
    rig.Sim().ClearRequests();
    timer.restart();
    initAll->click();
    const bool over = BenchWaitUntil([&] { return finished > 0; }, 60000);
    QObject::disconnect(c);
    Line(out, ticked ? "infowindow_initall_copy_vtk560" : "infowindow_initall_vtk560", over && passed,
         timer.elapsed(), OwnTelegrams(rig.Sim()));
  }
}

}  // namespace

void benchVtk5xxWindow(QTextStream& out) {
  TVtk570BenchRig rig(22, {QStringLiteral("vtk560"), 3, QStringLiteral("VTK 560 Fw 03"), QStringLiteral("0103AA560A"),
                           QStringLiteral("frmVTKxxx")});
  const QString failed = rig.Start();
  if (!failed.isEmpty()) {
    out << "BENCH infowindow_open_vtk560_19200bd failed: " << failed << "\n";
    return;
  }
  rig.Sim().ClearRequests();
  TBenchWire wire(rig.Sim(), 19200);
  QElapsedTimer timer;
  timer.start();
  auto window = std::make_unique<TfrmVTKxxx>(rig.Context());
  // The window's own making (its pages, rows and name files) before the chain's first header is due: not the
  // line's time, nor a wait.
  const qint64 built = timer.elapsed();
  const bool released = BenchWaitUntil(
      [&] { return !window->StartChain().Running() && TVtk570BenchRig::Released(*window); }, 20000);
  const qint64 ms = timer.elapsed();
  const int blockBytes = window->StartChain().BlockBytes();
  const int telegrams = rig.Sim().RequestCount();
  if (!released) {
    window->FormClose();
    out << "BENCH infowindow_open_vtk560_19200bd failed: the pages stayed disabled\n";
    return;
  }
  out << "BENCH infowindow_open_vtk560_19200bd " << ms << " ms\n";
  out << "BENCH infowindow_open_vtk560_window_made " << built << " ms\n";
  out << "BENCH infowindow_open_vtk560_telegrams " << telegrams << " telegrams\n";
  out << "BENCH infowindow_open_vtk560_block_bytes " << blockBytes << " bytes\n";
  // The start chain's waits: each block's header its own delay after the last block, each piece its delay after
  // an answer; then the HW list's first read its delay after the chain, each further one its list delay later.
  double headers = 0;
  for (const TVtk5xxChainBlock& b : TVtk5xxStartChain::Blocks(false)) headers += b.DelayMs;
  int pieces = 0, reads = 0;
  for (const QByteArray& t : rig.Sim().Requests()) {
    if (t.size() < 2) continue;
    pieces += quint8(t[1]) == K9_1_BLOCK_READ ? 1 : 0;
    reads += (quint8(t[1]) & 0xF0) == K5_READ ? 1 : 0;
  }
  const TInfoWindowConfig& config = window->Core().Config();
  const TInfoJobSpec* hw = config.JobSpec(infojob::HW);
  const int next = hw && hw->ListReadDelayMs >= 0 ? hw->ListReadDelayMs : config.ListReadDelayMs;
  BenchBoundLines(out, QStringLiteral("infowindow_open_vtk560"), double(ms), wire,
                  {{QStringLiteral("block headers"), headers},
                   {QStringLiteral("pieces"), double(pieces) * TVtk5xxStartChain::PieceDelayMs},
                   {QStringLiteral("HW read start"), reads > 0 ? double(TVtk5xxStartChain::HWReadDelayMs) : 0},
                   {QStringLiteral("HW next reads"), double(std::max(0, reads - 1)) * next}});
  benchVtk5xxWrites(rig, *window, out);
  window->FormClose();
}
