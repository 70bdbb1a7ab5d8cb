// Benchmark of the VTK 5xx window's block jobs against the simulated VTK 560 at 19200 Bd: the fault history
// (ten 20-byte records of block 4) and the customer-name write (block 5 with K10 under the protected
// sequence), each in ms and telegrams, against their bound: the bytes of both directions on the line (10 bits
// a byte) and the waits the jobs prescribe (the read's start and piece delays; the name's header delay and the
// protected sequence's waits).
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <algorithm>
#include <memory>

#include "bench/benchrig.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/vtk5xx/vtk5xxblockread.h"
#include "devices/infonumber/vtk5xx/vtk5xxhistory.h"
#include "devices/infonumber/vtk5xx/vtk5xxname.h"
#include "devices/infonumber/vtk5xx/vtk5xxstartchain.h"
#include "devices/infonumber/vtk5xx/vtk5xxwindow.h"

void benchVtk5xxHistory(QTextStream& out) {
  TVtk570BenchRig rig(22, {QStringLiteral("vtk560"), 3, QStringLiteral("VTK 560 Fw 03"), QStringLiteral("0103AA560A"),
                           QStringLiteral("frmVTKxxx")});
  const QString failed = rig.Start();
  if (!failed.isEmpty()) {
    out << "BENCH vtk5xx_history_19200bd failed: " << failed << "\n";
    return;
  }
  auto window = std::make_unique<TfrmVTKxxx>(rig.Context());
  if (!BenchWaitUntil([&] { return !window->StartChain().Running() && TVtk570BenchRig::Released(*window); },
                      20000)) {
    window->FormClose();
    out << "BENCH vtk5xx_history_19200bd failed: the pages stayed disabled\n";
    return;
  }
  BenchWaitUntil([&] { return !window->Core().AnyJobActive(); }, 20000);

  int ended = 0;
  bool ok = false;
  QObject::connect(&window->History(), &TVtk5xxHistory::Finished, window.get(), [&](bool good) {
    ++ended;
    ok = good;
  });
  rig.Sim().ClearRequests();
  TBenchWire wire(rig.Sim(), 19200);
  QElapsedTimer timer;
  timer.start();
  if (auto* b = qobject_cast<QPushButton*>(window->Control(QStringLiteral("BtnHistRead")))) b->click();
  if (BenchWaitUntil([&] { return ended > 0; }, 30000) && ok) {
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    out << "BENCH vtk5xx_history_19200bd " << QString::number(ms, 'f', 0) << " ms\n";
    out << "BENCH vtk5xx_history_telegrams " << window->History().Read().Telegrams() << " telegrams\n";
    // The read starts its delay after the click; each piece after the header goes its own delay later.
    const int telegrams = window->History().Read().Telegrams();
    BenchBoundLines(out, QStringLiteral("vtk5xx_history"), ms, wire,
                    {{QStringLiteral("read start"), double(TVtk5xxHistory::ReadDelayMs)},
                     {QStringLiteral("pieces"), double(std::max(0, telegrams - 1)) * TVtk5xxBlockRead::PieceDelayMs}});
  } else {
    out << "BENCH vtk5xx_history_19200bd failed: the read did not end well\n";
  }

  rig.Sim().SetAccessLevel(10);
  ended = 0;
  QObject::connect(&window->CustomerName(), &TVtk5xxName::WriteFinished, window.get(), [&](bool good) {
    ++ended;
    ok = good;
  });
  if (auto* edit = qobject_cast<QLineEdit*>(window->Control(QStringLiteral("EdtKdName"))))
    edit->setText(QStringLiteral("Halle 3"));
  rig.Sim().ClearRequests();
  wire.Restart();
  timer.restart();
  if (auto* b = qobject_cast<QPushButton*>(window->Control(QStringLiteral("BtnKDNameWrite")))) b->click();
  if (BenchWaitUntil([&] { return ended > 0; }, 30000) && ok) {
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    int telegrams = 0;
    for (const QByteArray& t : rig.Sim().Requests())
      if (!t.startsWith(QByteArray::fromHex("0441"))) ++telegrams;
    out << "BENCH vtk5xx_namewrite_19200bd " << QString::number(ms, 'f', 0) << " ms\n";
    out << "BENCH vtk5xx_namewrite_telegrams " << telegrams << " telegrams\n";
    // The block's header is asked first; its chunks follow one another at once.
    QList<TBenchWait> waits{{QStringLiteral("block header"), double(TVtk5xxName::WriteHeaderDelayMs)}};
    waits << WriteSequenceWaits(*window, infojob::DeviceName, rig.Sim().Requests());
    BenchBoundLines(out, QStringLiteral("vtk5xx_namewrite"), ms, wire, waits);
  } else {
    out << "BENCH vtk5xx_namewrite_19200bd failed: the write did not end well\n";
  }
  window->FormClose();
}
