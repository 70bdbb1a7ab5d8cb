#pragma once
// The flame monitor: the pilot (ZB) and main-burner (HB) flame signals in
// large seven-segment digits, readable from a distance during commissioning,
// optionally with the lowest and highest value seen and a two-channel trend.
//
// It has no bus traffic of its own: the data logger and the device windows
// send WM_FLAME_PILOT and WM_FLAME_MAIN (WParam whole µA, LParam tenths) to
// FlameMonitorHandle, which the window sets when it is made; it reads null
// once the window is gone, so values sent then go nowhere. The main window
// makes it on WM_OPEN_FLAME_MONITOR and closes it on WM_CLOSE_FLAME_MONITOR.
// 3 s after the last value of either burner the big digits fall back to 0.
//
// What is shown follows TFlameMonitorState; the window only forwards the
// messages, the popup menu and its time-out to it and shows the result.

#include <QWidget>

#include "logger/flamemonitorstate.h"

class QAction;
class QFrame;
class QMenu;
class QTimer;
class TMiniTrend;
class TSevenSegmentDisplay;
class TWinMessage;

class TfrmFlameMonitor : public QWidget {
  Q_OBJECT

 public:
  static constexpr int TimeoutMs = 3000;
  static constexpr int DesignWidth = 965;
  static constexpr int DesignHeight = 738;

  explicit TfrmFlameMonitor(QWidget* parent = nullptr);
  ~TfrmFlameMonitor() override;

  const TFlameMonitorState& State() const { return m_state; }
  const TFlameMonitorScale& Scale() const { return m_scale; }

  // One small display of PanelMinMax: whole µA, point, tenths.
  struct TSmallLeds {
    QFrame* Panel = nullptr;
    TSevenSegmentDisplay* Whole = nullptr;
    QFrame* Dot = nullptr;
    TSevenSegmentDisplay* Tenths = nullptr;
  };

  TSevenSegmentDisplay* LEDZBZehnerEiner;
  QFrame* lblZBDot;
  TSevenSegmentDisplay* LEDZBFrac;
  TSevenSegmentDisplay* LEDHBZehnerEiner;
  QFrame* lblHBDot;
  TSevenSegmentDisplay* LEDHBFrac;

  QFrame* PanelMinMax;
  TSmallLeds PanelZBMin, PanelZBMax, PanelHBMin, PanelHBMax;
  TMiniTrend* MiniTrend;

  QMenu* PopupMenu1;
  QAction* mnuZB;
  QAction* mnuHB;
  QAction* mnuMinMax;
  QAction* mnuTrend;
  QTimer* TimeoutTimer;

  void mnuZBClick();
  void mnuHBClick();
  void mnuMinMaxClick();
  void mnuTrendClick();
  // No value for TimeoutMs: the big digits show 0 and 0.
  void TimeoutTimerTimer();

  // The design size.
  QSize sizeHint() const override { return {DesignWidth, DesignHeight}; }

 protected:
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void WMFlame(TBurner burner, const TWinMessage& message);
  // Visibility and places of the panels and the trend after a toggle.
  void Layout();
  // The big digits sized to the window.
  void ScaleLeds();
  // Every display as the state says.
  void ShowState();
  void UpdateStrings();
  TSmallLeds MakeSmallLeds(const QString& name, const QRect& place, const QColor& colour);

  TFlameMonitorState m_state;
  TFlameMonitorScale m_scale;
  TFlamePanelDesign m_panelDesign;
};
