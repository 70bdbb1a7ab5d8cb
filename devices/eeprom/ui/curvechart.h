#pragma once
// The characteristic chart of the RQ actuator windows: one or two curves of
// position (%) over the analog input (mA), the first red, the second blue,
// on fixed axes of 4..20 mA and 0..100 %.

#include <QChartView>
#include <QList>
#include <QPointF>

class QLineSeries;

class TCurveChart : public QChartView {
  Q_OBJECT
 public:
  explicit TCurveChart(QWidget* parent = nullptr);
  // Both curves replaced; an empty list leaves its curve empty.
  void SetCurves(const QList<QPointF>& first, const QList<QPointF>& second);
  QList<QPointF> Curve(int index) const;

 private:
  QLineSeries* m_series[2] = {nullptr, nullptr};
};
