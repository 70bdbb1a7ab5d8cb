// Benchmark of building the ten info-number lists of one window from their
// tables (list files read and parsed, rows bound to the controls), per model
// at its highest generation; best of ten runs. The controls exist already, as
// they do when a window creates its lists.
#include <QElapsedTimer>
#include <QTextStream>
#include <QWidget>
#include <algorithm>
#include <limits>

#include "core/langtexts.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/pagelayout.h"

void benchInfoLists(QTextStream& out) {
  for (const auto& [model, gen, name] : {std::tuple{TInfoModel::VTK570, 2, "vtk570"},
                                         std::tuple{TInfoModel::HLD500, 2, "hld500"}}) {
    TPageLayout layout;
    QStringList errors;
    if (!layout.Load(model, &errors)) {
      out << "BENCH infolists_build_" << name << " failed: " << errors.join(QStringLiteral("; ")) << "\n";
      continue;
    }
    QWidget parent;
    const TControlSet controls = BuildControlSet(layout, &parent, gen, LangGerman);
    qint64 best = std::numeric_limits<qint64>::max();
    bool good = true;
    for (int run = 0; run < 10; ++run) {
      QElapsedTimer timer;
      timer.start();
      TInfoListTables tables;
      TInfoLists lists;
      good = tables.Load(model, &errors) && tables.Build(lists, gen, controls.Lookup(), &errors) && good;
      best = std::min(best, timer.nsecsElapsed() / 1000);
    }
    if (!good)
      out << "BENCH infolists_build_" << name << " failed: " << errors.join(QStringLiteral("; ")) << "\n";
    else
      out << "BENCH infolists_build_" << name << ' ' << best << " us\n";
  }
}
