// Benchmarks of the info-number windows against the simulated device at
// 19200 Bd: opening a VTK 570 and an MRQ 780 window, from the window's
// creation until its pages are released (the opening hardware read has
// ended), in ms, and the telegrams it took; the MRQ 780's protected HW write
// of one changed row, in ms, telegrams, and its bound: both directions' bytes
// on the line (10 bits a byte) and the protected sequence's waits (the gate,
// programming mode on and off, the writes, the block's checksum and cell);
// the MRQ 780's parameter page read, a write of ten changed parameters (with
// the same bound), in ms, and its parameter file saved and
// loaded on the read window (best of ten, in ms).
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>

#include "bench/benchrig.h"
#include "bench/silentprompts.h"
#include "core/textfile.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/paramfiles.h"
#include "devices/infonumber/core/parampage.h"
#include "devices/infonumber/mrq/mrqwindow.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"

namespace {

// Opens the model's window on the started rig and reports its opening as "infowindow_open_<model>" (unless
// quiet: a bench that only needs the window); null (the failure reported) when the rig or the opening failed.
template <class TWindow>
std::unique_ptr<TWindow> BenchOpening(TVtk570BenchRig& rig, const char* model, QTextStream& out,
                                      bool quiet = false) {
  const QString failed = rig.Start();
  if (!failed.isEmpty()) {
    out << "BENCH infowindow_open_" << model << "_19200bd failed: " << failed << "\n";
    return nullptr;
  }
  rig.Sim().ClearRequests();
  QElapsedTimer timer;
  timer.start();
  auto window = std::make_unique<TWindow>(rig.Context());
  const bool released = TVtk570BenchRig::WaitReleased(*window);
  const qint64 ms = timer.elapsed();
  if (!released) {
    out << "BENCH infowindow_open_" << model << "_19200bd failed: the pages stayed disabled\n";
    window->FormClose();
    return nullptr;
  }
  if (quiet) return window;
  out << "BENCH infowindow_open_" << model << "_19200bd " << ms << " ms\n";
  out << "BENCH infowindow_open_" << model << "_telegrams " << rig.Sim().RequestCount() << " telegrams\n";
  return window;
}

// The telegrams a write sent: the process poll runs beside it, so its image requests
// ([..][40]) are not counted.
template <class Rig>
int WriteTelegrams(Rig& rig) {
  int telegrams = 0;
  for (const QByteArray& t : rig.Sim().Requests())
    if (t.size() > 1 && quint8(t[1]) != 0x40) ++telegrams;
  return telegrams;
}

}  // namespace

void benchInfoWindow(QTextStream& out) {
  TVtk570BenchRig rig(22);
  if (auto window = BenchOpening<TfrmVTK500>(rig, "vtk570", out)) window->FormClose();
}


void benchMrqWindow(QTextStream& out) {
  TVtk570BenchRig rig(22, {QStringLiteral("mrq780"), 1, QStringLiteral("MRQ 780 Fw 01"), QStringLiteral("0101AA700AQ"),
                           QStringLiteral("frmVTK_MRQ700")});
  const std::unique_ptr<TfrmVTK_MRQ700> opened = BenchOpening<TfrmVTK_MRQ700>(rig, "mrq780", out);
  if (!opened) return;
  TfrmVTK_MRQ700& window = *opened;

  // One ignition-lock row changed and written at level 10 (no access road).
  rig.Sim().SetAccessLevel(10);
  auto* rows = qobject_cast<TEditGroup*>(window.Control(QStringLiteral("EGrpHWParas")));
  if (!rows) {
    out << "BENCH infowindow_hwwrite_mrq780_19200bd failed: no HW rows\n";
    window.FormClose();
    return;
  }
  rows->SetEditText(5, QStringLiteral("7"));
  int ended = 0;
  bool ok = false;
  QObject::connect(&window.Writes(), &TWriteSequence::Finished, &window, [&](bool good) {
    ++ended;
    ok = good;
  });
  rig.Sim().ClearRequests();
  TBenchWire wire(rig.Sim(), 19200);
  QElapsedTimer timer;
  timer.start();
  window.WriteClick(infojob::HW);
  const bool done = BenchWaitUntil([&] { return ended > 0; }, 20000);
  const qint64 ms = timer.elapsed();
  const int telegrams = WriteTelegrams(rig);
  const QList<TBenchWait> waits = WriteSequenceWaits(window, infojob::HW, rig.Sim().Requests());
  window.FormClose();
  if (!done || !ok) {
    out << "BENCH infowindow_hwwrite_mrq780_19200bd failed: the write did not end well\n";
    return;
  }
  out << "BENCH infowindow_hwwrite_mrq780_19200bd " << ms << " ms\n";
  out << "BENCH infowindow_hwwrite_mrq780_telegrams " << telegrams << " telegrams\n";
  BenchBoundLines(out, QStringLiteral("infowindow_hwwrite_mrq780"), double(ms), wire, waits);
}

void benchMrqParameters(QTextStream& out) {
  TSilentPrompts prompts;  // a kept-value notice answered OK
  TVtk570BenchRig rig(24, {QStringLiteral("mrq780"), 1, QStringLiteral("MRQ 780 Fw 01"),
                           QStringLiteral("0101AA700AQ"), QStringLiteral("frmVTK_MRQ700")});
  const std::unique_ptr<TfrmVTK_MRQ700> opened = BenchOpening<TfrmVTK_MRQ700>(rig, "mrq780", out, true);
  if (!opened) return;
  TfrmVTK_MRQ700& window = *opened;
  const auto idle = [&] { return TVtk570BenchRig::Released(window) && !window.Core().AnyJobActive(); };
  const auto rows = [&](const char* name) {
    return qobject_cast<TEditGroup*>(window.Control(QLatin1String(name)));
  };

  QElapsedTimer timer;
  timer.start();
  window.ParameterPage().BtnParasReadClick();
  const bool read = BenchWaitUntil(
      [&] { return idle() && rows("EGrpP21") && !rows("EGrpP21")->GetEditText(0).trimmed().isEmpty(); },
      30000);
  const qint64 readMs = timer.elapsed();
  if (!read) {
    out << "BENCH param_read_mrq780_19200bd failed\n";
    window.FormClose();
    return;
  }
  out << "BENCH param_read_mrq780_19200bd " << readMs << " ms\n";

  // Ten parameters changed at level 10 (no access road): two write telegrams and the block's confirmation.
  rig.Sim().SetAccessLevel(10);
  const std::initializer_list<std::tuple<const char*, int, const char*>> changes = {
      {"EGrpP21", 0, "20"}, {"EGrpP2x", 0, "4"}, {"EGrpP2x", 1, "8"},
      {"EGrpP04", 0, "2"},  {"EGrpP05", 0, "2"}, {"EGrpP25", 0, "4"}};
  for (const auto& [name, row, text] : changes)
    if (TEditGroup* g = rows(name)) g->SetEditText(row, QLatin1String(text));
  for (const auto& [name, item] : {std::pair{"RGrpP15", 1}, {"RGrpP12", 0}, {"RGrpP34", 1}, {"RGrpP13", 0}})
    if (auto* radio = qobject_cast<RadioGroup*>(window.Control(QLatin1String(name))))
      if (QRadioButton* button = radio->Button(item)) button->click();
  int ended = 0;
  bool ok = false;
  QObject::connect(&window.Writes(), &TWriteSequence::Finished, &window, [&](bool good) {
    ++ended;
    ok = good;
  });
  rig.Sim().ClearRequests();
  TBenchWire wire(rig.Sim(), 19200);
  timer.restart();
  window.ParameterPage().BtnParasWriteClick();
  const bool written = BenchWaitUntil([&] { return ended > 0 && idle(); }, 60000) && ok;
  const qint64 writeMs = timer.elapsed();
  if (written) {
    out << "BENCH param_write_mrq780_19200bd " << writeMs << " ms\n";
    out << "BENCH param_write_mrq780_telegrams " << WriteTelegrams(rig) << " telegrams\n";
    // Until the page is idle again: its re-read after the write is in the figure and on the line.
    BenchBoundLines(out, QStringLiteral("param_write_mrq780"), double(writeMs), wire,
                    WriteSequenceWaits(window, infojob::Parameters, rig.Sim().Requests()));
  } else
    out << "BENCH param_write_mrq780_19200bd failed\n";

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("mrq780.EPK"));
  qint64 save = std::numeric_limits<qint64>::max(), load = save;
  QString failed;
  for (int run = 0; run < 10 && failed.isEmpty(); ++run) {
    timer.restart();
    const TParameterFile file(window.FileWindow());
    TextFile f;
    f.OpenWrite(path);
    for (const QString& line : file.EpkLines()) f.WriteLine(line);
    f.Close();
    save = std::min(save, timer.nsecsElapsed());
    timer.restart();
    const TParameterFile reader(window.FileWindow());
    TextFile in;
    in.OpenRead(path);
    QStringList lines;
    QString line;
    while (in.ReadLine(line)) lines << line;
    const TParamFileRead parsed = reader.ReadEpk(path, lines);
    if (parsed.Ok)
      reader.ApplyEpk(parsed);
    else
      failed = parsed.Error;
    load = std::min(load, timer.nsecsElapsed());
  }
  window.FormClose();
  if (!failed.isEmpty()) {
    out << "BENCH epk_load_mrq780 failed: " << failed << "\n";
    return;
  }
  out << "BENCH epk_save_mrq780 " << QString::number(save / 1e6, 'f', 3) << " ms\n";
  out << "BENCH epk_load_mrq780 " << QString::number(load / 1e6, 'f', 3) << " ms\n";
}
