// Benchmark of the parameter files of the info-number windows, per model: a
// save (lines from the controls, written through the shared text file and
// committed) and a load (the file read, both passes); best of ten runs.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>
#include <algorithm>
#include <limits>

#include "core/langtexts.h"
#include "core/textfile.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/core/paramfiles.h"

// Builds the page layout and control set of each of two models, hands them to the parameter file
// code through a TParamFileWindow, and times a save and a load of one file in a temporary
// directory. Each of the ten rounds saves first, because the load then reads back the file that
// the same round has just written. The fastest save and the fastest load are kept separately, so
// they may come from different rounds. The directory and its files go when the function returns.
void benchParamFiles(QTextStream& out) {
  QTemporaryDir dir;
  for (const auto& [model, name, caption] :
       {std::tuple{TInfoModel::VTK570, "vtk570", "VTK 570 W C1 F1 Fw02"},
        std::tuple{TInfoModel::HLD500, "hld500", "HLD 500 W C1 F1 H1 Fw03"}}) {
    QWidget parent;
    TPageLayout layout;
    QStringList errors;
    layout.Load(model, &errors);
    const TControlSet controls = BuildControlSet(layout, &parent, 3, LangGerman);
    TParamFileWindow window;
    window.Model = model;
    // The lambda holds a reference to the control set, which is declared before the window and so
    // outlives it.
    window.Find = [&controls](const QString& control) { return controls.Control(control); };
    window.Caption = QString::fromLatin1(caption);
    window.Language = LangGerman;
    window.PageShown = [](const QString&) { return true; };
    const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".EPK"));
    // Both minima start at the largest qint64, so the first round replaces them.
    qint64 save = std::numeric_limits<qint64>::max(), load = save;
    for (int run = 0; run < 10; ++run) {
      QElapsedTimer timer;
      timer.start();
      const TParameterFile file(window);
      TextFile f;
      f.OpenWrite(path);
      for (const QString& line : file.EpkLines()) f.WriteLine(line);
      // Closing belongs to the timed save, and must come before the load opens the same path.
      f.Close();
      save = std::min(save, timer.nsecsElapsed());
      timer.restart();
      const TParameterFile reader(window);
      TextFile in;
      in.OpenRead(path);
      QStringList lines;
      QString line;
      while (in.ReadLine(line)) lines << line;
      const TParamFileRead read = reader.ReadEpk(path, lines);
      reader.ApplyEpk(read);
      load = std::min(load, timer.nsecsElapsed());
      if (!read.Ok) out << "BENCH epk_load_" << name << " failed: " << read.Error << "\n";
    }
    // Nanoseconds divided by 1e6 give milliseconds: 2,500,000 ns prints as 2.500.
    out << "BENCH epk_save_" << name << ' ' << QString::number(save / 1e6, 'f', 3) << " ms\n";
    out << "BENCH epk_load_" << name << ' ' << QString::number(load / 1e6, 'f', 3) << " ms\n";
  }
}
