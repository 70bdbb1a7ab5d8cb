// The data logger's chart over a long recording: 8 lines of two days at one
// point a second, appended through the line store, then redraws of the last
// 24 hours and of the whole recording and 20 scroll steps of one 24-hour
// range. Each redraw takes the points inside the range and reduces them to
// first, lowest, highest and last per pixel column.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <vector>

#include "bench/benchrig.h"
#include "shell/linechart.h"
#include "shell/linemodel.h"

namespace {

double ResidentMb() { return BenchResidentMb(); }

struct TTimes {
  double Median = 0;
  double Max = 0;
};

TTimes Stats(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

}  // namespace

void benchLoggerChart(QTextStream& out) {
  constexpr int kLines = 8;
  constexpr int kPoints = 172800;
  constexpr qint64 kStart = 1'700'000'000'000;
  const double before = ResidentMb();
  TLineModel model;
  {
    TChartLine base;
    base.Tag = LineTagDesign;
    base.InLegend = false;
    model.Add(base);
  }
  for (int l = 0; l < kLines; ++l) {
    TChartLine line;
    line.Title = QStringLiteral("Kanal %1").arg(l);
    line.Colour = Qt::blue;
    line.Step = l % 2 == 1;
    model.Add(line);
  }
  QElapsedTimer timer;
  timer.start();
  for (int p = 0; p < kPoints; ++p)
    for (int l = 1; l <= kLines; ++l)
      model.Line(l).Append(kStart + qint64(p) * 1000, double((p * (l + 3)) % 97));
  const double appendUs = double(timer.nsecsElapsed()) / 1000.0 / (double(kPoints) * kLines);
  out << "BENCH logger_append_point " << QString::number(appendUs, 'f', 4) << " us\n";
  out << "BENCH logger_resident_before " << QString::number(before, 'f', 1) << " MB\n";
  out << "BENCH logger_resident_after " << QString::number(ResidentMb(), 'f', 1) << " MB\n";
  // What the store itself holds (the resident figures include what earlier benchmarks left to the heap).
  size_t bytes = 0;
  for (int l = 0; l < model.Count(); ++l) bytes += model.Line(l).Points.capacity() * sizeof(TSample);
  out << "BENCH logger_store_points " << QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1)
      << " MB\n";

  TLineChart chart;
  chart.resize(1200, 700);
  chart.SetModel(&model);
  const qint64 end = kStart + qint64(kPoints) * 1000;
  const qint64 day = 86400 * 1000LL;
  auto measure = [&](auto&& step, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      timer.restart();
      step(i);
      ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return Stats(ms);
  };
  const TTimes last24 = measure([&](int) { chart.SetRange(end - day, end); }, 5);
  out << "BENCH logger_redraw_24h_median " << QString::number(last24.Median, 'f', 1) << " ms\n";
  out << "BENCH logger_redraw_24h_max " << QString::number(last24.Max, 'f', 1) << " ms\n";
  const TTimes whole = measure([&](int) { chart.SetRange(kStart, end); }, 5);
  out << "BENCH logger_redraw_whole_median " << QString::number(whole.Median, 'f', 1) << " ms\n";
  out << "BENCH logger_redraw_whole_max " << QString::number(whole.Max, 'f', 1) << " ms\n";
  const TTimes scroll =
      measure([&](int i) { chart.SetRange(kStart + i * day / 20, kStart + i * day / 20 + day); }, 20);
  out << "BENCH logger_scroll_24h_median " << QString::number(scroll.Median, 'f', 1) << " ms\n";
  out << "BENCH logger_scroll_24h_max " << QString::number(scroll.Max, 'f', 1) << " ms\n";
  out.flush();

  // The same chart as a user sees it: shown, and every repaint really
  // painted. One repaint is the range set (reduction and hand-over), the
  // layout that follows, and the rendering of the visible widget into an
  // image. Alternating between two ranges, so that each repaint has new
  // points to draw.
  chart.show();
  QCoreApplication::processEvents();
  QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
  auto paint = [&](qint64 from, qint64 to) {
    chart.SetRange(from, to);
    QCoreApplication::processEvents();
    QPainter painter(&image);
    chart.render(&painter);
  };
  auto paintTimes = [&](qint64 from, qint64 to) {
    return measure([&](int i) { paint(from + (i % 2) * 1000, to + (i % 2) * 1000); }, 20);
  };
  paint(end - day, end);  // the first show's one-off layout is not a repaint
  const TTimes paint24 = paintTimes(end - day, end);
  out << "BENCH logger_paint_24h_median " << QString::number(paint24.Median, 'f', 1) << " ms\n";
  out << "BENCH logger_paint_24h_max " << QString::number(paint24.Max, 'f', 1) << " ms\n";
  const TTimes paintWhole = paintTimes(kStart, end);
  out << "BENCH logger_paint_whole_median " << QString::number(paintWhole.Median, 'f', 1) << " ms\n";
  out << "BENCH logger_paint_whole_max " << QString::number(paintWhole.Max, 'f', 1) << " ms\n";
  size_t shown = 0;
  for (int l = 0; l < model.Count(); ++l) shown = std::max(shown, size_t(chart.Points(l).size()));
  out << "BENCH logger_paint_points_per_column " << QString::number(double(shown) / chart.Columns(), 'f', 2)
      << " points\n";
  out.flush();
}
