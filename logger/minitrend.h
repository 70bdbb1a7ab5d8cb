#pragma once
// A small two-channel trend: channel 1 "ZB" and channel 2 "HB" (red) in µA
// on a fixed scale 0..30 with a grid. Each channel has a current value; every
// step the current values are appended to a fixed number of samples that
// scroll to the left, and the newest sample always follows the current value.
// A yellow time line marks the newest sample; the channel legends show the
// current values as whole numbers.

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QTimer;

class TMiniTrend : public QWidget {
  Q_OBJECT

 public:
  static constexpr int ChannelCount = 2;
  static constexpr int SampleCount = 120;
  // One sample every two seconds: four minutes across the trend.
  static constexpr int StepMs = 2000;
  static constexpr double ScaleMin = 0;
  static constexpr double ScaleMax = 30;

  explicit TMiniTrend(QWidget* parent = nullptr);

  // Channels are numbered 1 and 2; other numbers are ignored (or answer 0).
  void SetValue(int channel, double value);
  double Value(int channel) const;
  QString ChannelName(int channel) const;
  QColor ChannelColour(int channel) const;
  QString Unit() const { return m_unit; }
  // The legend of a channel: name, value as a whole number, unit ("ZB 12 µA").
  QString Legend(int channel) const;
  // The samples of a channel, oldest first (SampleCount of them).
  QList<double> Samples(int channel) const;

  // One step: the samples move left and the current values come in on the right.
  void Advance();

  QTimer* StepTimer() const { return m_stepTimer; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct TChannel {
    QString Name;
    QColor Colour;
    double Value = 0;
    QList<double> Samples;
  };
  const TChannel* channel(int number) const;

  TChannel m_channels[ChannelCount];
  QString m_unit;
  QTimer* m_stepTimer;
};
