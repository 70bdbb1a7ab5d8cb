#pragma once
// The time chart of the data logger and the line recorders: shows the lines of a TLineModel over a date-time
// axis and owns no data of its own. Each line keeps only what the current
// range needs: the points inside it (and one on each side), reduced per pixel
// column to its lowest and highest point, and for a two-state line the corner
// points of its steps. A redraw replaces every line's points at once; it runs
// when the range changes and on the sampling tick, never per sample.
//
// Each line has a series in the chart for its name, pen, visibility, legend
// marker and axis, but the series holds no points: the chart's own line items
// outline every stroke for hit-testing whenever points or axes change, which
// costs more than the painting. The chart paints the reduced points itself,
// one layer above the grid where the series would be: on a raster device at
// one pixel per unit, a solid opaque line one pixel wide becomes per pixel
// column the run of rows its polyline covers, written straight into an image;
// any other line, device or transform (wider or dashed pens, printing,
// high-density screens) is stroked as a polyline with its pen.
//
// The right axis always spans 60 times the left one.

#include <QChartView>
#include <QList>
#include <QPointF>
#include <vector>

#include "shell/linemodel.h"

class QDateTimeAxis;
class QGraphicsItem;
class QLineSeries;
class QValueAxis;

// The points of line inside from..to (ms) for a plot columns pixels wide,
// and one on each side: per pixel column its lowest and highest point in time
// order (one when they are equal), so that a series never holds more than
// about two points per column whatever the recording's length. A step line
// gets a corner point where more than a column lies between two points
// (closer ones are one pixel apart anyway). x is ms since the epoch.
QList<QPointF> ChartPoints(const TChartLine& line, qint64 from, qint64 to, int columns);

// The bottom axis's format before a recording starts or a file is read: day,
// month and four-digit year joined by the locale's date separator (the one the
// recording's dates show), the time of day below.
QString DesignTimeFormat();

// The following rule of the sampling tick: when the axis' maximum less one
// timer interval is not later than now, the range becomes now - 80 % ..
// now + 20 % of the display range. True when it moved.
bool FollowRange(qint64 axisMax, qint64 now, qint64 timerMs, qint64 displayMs, qint64* from, qint64* to);

class TLineChart : public QChartView {
  Q_OBJECT
 public:
  explicit TLineChart(QWidget* parent = nullptr);

  void SetModel(const TLineModel* model);
  // The lines were added or removed: series made anew, then a redraw.
  void Rebuild();
  // Bottom axis from..to (ms) and a redraw.
  void SetRange(qint64 fromMs, qint64 toMs);
  qint64 RangeFrom() const { return m_from; }
  qint64 RangeTo() const { return m_to; }
  // The points of every series replaced for the current range.
  void Redraw();
  // Left axis min..max, right axis 60 times both.
  void SetLeftRange(double min, double max);
  void SetAxisTitles(const QString& left, const QString& right);
  void SetRightVisible(bool visible);
  void SetLeftLabels(bool visible);
  void SetTitle(const QString& title);
  // The chart's background (the chart's own until set).
  void SetBackground(const QColor& colour);
  // The bottom axis shows its times in the locale's date and long time (with
  // a four-digit year) once a recording starts or a file is read; until then
  // it keeps its design format.
  void UseLocaleTimeFormat();

  // The series of line i (null for the design lines): name, pen, visibility
  // and legend marker, no points.
  QLineSeries* Series(int line) const;
  // The points line i shows in the current range (x ms since the epoch);
  // empty for the design lines.
  QList<QPointF> Points(int line) const;
  QValueAxis* LeftAxis() const { return m_left; }
  QValueAxis* RightAxis() const { return m_right; }
  QDateTimeAxis* BottomAxis() const { return m_bottom; }
  // The time (ms since the epoch) and the left axis' value at a point of the
  // viewport, by the mapping the lines are painted with; and whether the
  // point lies inside the plot area.
  QPointF ValueAt(const QPointF& viewportPos) const;
  bool InPlot(const QPointF& viewportPos) const;
  // Pixel columns of the plot area (at least 1).
  int Columns() const;
  // Redraws done (for tests and the benchmark).
  int RedrawCount() const { return m_redraws; }

 private:
  friend class TChartLayer;
  const TLineModel* m_model = nullptr;
  std::vector<QLineSeries*> m_series;  // by line; null for lines without a pen series
  std::vector<QList<QPointF>> m_points;  // by line, what Redraw reduced
  QGraphicsItem* m_layer = nullptr;     // paints m_points over the plot area
  QDateTimeAxis* m_bottom = nullptr;
  QValueAxis* m_left = nullptr;
  QValueAxis* m_right = nullptr;
  qint64 m_from = 0;
  qint64 m_to = 0;
  int m_redraws = 0;
};
