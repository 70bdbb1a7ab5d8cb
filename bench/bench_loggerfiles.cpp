// The data logger's protocol file of two days at one row a second: 172,800
// rows of 8 channels (two of them two-state) saved as a LOG file, read back
// into a new line model, and the chart's redraw of the whole recording read.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>

#include "core/workdir.h"
#include "shell/linechart.h"
#include "logger/loggerengine.h"
#include "logger/loggerfiles.h"
#include "shell/devicetable.h"

// Fills the engine's line model by hand instead of recording, saves it, reads that file back
// through the same engine and redraws the result. No path returns early, so the process-wide work
// directory and default locale are put back at the end.
void benchLoggerFiles(QTextStream& out) {
  constexpr int kChannels = 8;
  constexpr int kRows = 172800;
  constexpr qint64 kStart = 1'700'000'000'000;
  QTemporaryDir dir;
  const QString savedWorkDir = WorkDir;
  const QLocale savedLocale;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  WorkDir = dir.path();
  {
    TDeviceTable table;
    TLoggerEngine engine(table);
    TLoggerFiles files(engine);
    engine.ChartTitle = QStringLiteral("Datenaufzeichnung 14.11.23 22:13:20");
    engine.SampleInterval = 1000;
    TLineModel& lines = engine.Lines();
    TChartLine base;
    base.Tag = LineTagDesign;
    base.InLegend = false;
    lines.Add(base);
    // Goes down by 2 per two-state channel, giving each its own band below zero: channel 3 gets
    // -2, channel 7 gets -4.
    int band = 0;
    std::vector<int> channel;
    for (int c = 0; c < kChannels; ++c) {
      TChartLine line;
      const bool digital = c % 4 == 3;
      line.Title = digital ? QStringLiteral(".Kanal %1").arg(c) : QStringLiteral("Kanal %1").arg(c);
      line.Tag = digital ? LineTagDigital : LineTagAnalog;
      line.Step = digital;
      // The index has to be kept because zero lines shift the later ones: channels 0 to 3 sit at 1
      // to 4, channel 4 at 6.
      channel.push_back(lines.Add(line));
      if (digital) {
        TChartLine zero;
        zero.Title = QStringLiteral("ZL ") + line.Title;
        zero.Tag = band -= 2;
        zero.InLegend = false;
        // Must directly follow its channel's line, since the filling loop finds the band's base at
        // index + 1.
        lines.Add(zero);
      }
    }
    for (int p = 0; p < kRows; ++p) {
      const qint64 ms = kStart + qint64(p) * 1000;
      lines.Line(0).Append(ms, 0);
      for (int c = 0; c < kChannels; ++c) {
        const int at = channel[size_t(c)];
        // A two-state channel alternates between its base and base + 1 every 60 rows: channel 3
        // holds -2 for rows 0 to 59, then -1.
        if (lines.Line(at).Tag == LineTagDigital)
          lines.Line(at).Append(ms, lines.Line(at + 1).Tag + (p / 60) % 2);
        else
          lines.Line(at).Append(ms, double((p * (c + 3)) % 997) / 10.0);
      }
    }
    const QString log = QDir(dir.path()).filePath(QStringLiteral("bench.LOG"));
    QElapsedTimer timer;
    timer.start();
    const bool saved = files.WriteProtocolFile(log, false);
    out << "BENCH logger_save_log_172800x8 " << double(timer.nsecsElapsed()) / 1e6 << " ms\n";
    out << "BENCH logger_log_file_size " << QString::number(double(QFileInfo(log).size()) / (1024.0 * 1024.0), 'f', 1)
        << " MB\n";
    engine.IsStopped = true;
    timer.restart();
    // A failed save skips the read; the time printed next then means nothing, and the failure line
    // follows it.
    const bool read = saved && files.ReadLogFile(log);
    out << "BENCH logger_read_log_172800x8 " << double(timer.nsecsElapsed()) / 1e6 << " ms\n";
    if (!read) out << "BENCH logger_read_log_failed 1 count\n";

    TLineChart chart;
    chart.resize(1200, 700);
    chart.SetModel(&engine.Lines());
    timer.restart();
    chart.Rebuild();
    chart.SetRange(engine.StartTime, engine.LastTime);
    out << "BENCH logger_redraw_after_read " << double(timer.nsecsElapsed()) / 1e6 << " ms\n";
  }
  // Restored only after the block has destroyed the engine and chart.
  WorkDir = savedWorkDir;
  QLocale::setDefault(savedLocale);
}
