// What a hostile file costs before the user hears of it: the reading of a
// parameter file with one line of 10 MB until its refusal, and the placing
// of an edit group whose widest label (a file's) is 1 MB. Best of three runs.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <limits>

#include "core/textfile.h"
#include "core/widgets/editgroup.h"

void benchHostileFiles(QTextStream& out) {
  constexpr int kRuns = 3;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("hostile.EPK"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    out << "BENCH paramfile_10mb_line_refused failed: no file\n";
    return;
  }
  file.write("Service Parameters VTK 460\r\n\r\nP04 = ");
  file.write(QByteArray(10 << 20, '7'));
  file.write("\r\n");
  file.close();
  qint64 best = std::numeric_limits<qint64>::max();
  for (int run = 0; run < kRuns; ++run) {
    QStringList lines;
    QElapsedTimer timer;
    timer.start();
    const bool read = ReadParamTextLines(path, lines);  // the warning goes to the silent prompts
    best = std::min(best, timer.elapsed());
    if (read) {
      out << "BENCH paramfile_10mb_line_refused failed: the file was taken\n";
      return;
    }
  }
  out << "BENCH paramfile_10mb_line_refused " << best << " ms\n";

  constexpr int kRows = 22;
  best = std::numeric_limits<qint64>::max();
  for (int run = 0; run < kRuns; ++run) {
    TEditGroup group;
    group.SetItems(QStringList(kRows, QStringLiteral("Zeile#s")));
    group.SetFitDigits(5);
    QElapsedTimer timer;
    timer.start();
    group.SetLabelText(0, QString(1 << 20, QLatin1Char('L')));
    best = std::min(best, timer.elapsed());
  }
  out << "BENCH editgroup_place_1mb_label_22_rows " << best << " ms\n";
}
