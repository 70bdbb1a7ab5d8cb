#pragma once
// The data logger's window "frmDataLogger": tool bar, chart and status bar
// over a TLoggerEngine, which does the sampling. The window forwards its
// buttons to the engine, shows the engine's lines in a TLoggerChart and
// keeps the chart following the samples on the sampling timer's tick.
//
// One logger window at a time; the main window opens it from its menu.

#include <QWidget>

class QAction;
class QLabel;
class QListWidget;
class QStatusBar;
class QToolBar;
class TDeviceTable;
class TLoggerChart;
class TLoggerEngine;
class TWindowContext;

class TfrmDataLogger : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmDataLogger(TDeviceTable& table, QWidget* parent = nullptr);
  ~TfrmDataLogger() override;

  TLoggerEngine& Engine() { return *m_engine; }
  TLoggerChart* Chart1;
  QToolBar* ToolBar;
  QAction* tbDatenAuswahl;
  QAction* tbStart;
  QAction* tbStop;
  QAction* tbPause;
  QAction* tbAbtastrate;
  QAction* tbFlameMonitor;
  QListWidget* clbAbtastrate;
  QStatusBar* stbDataLogger;
  QLabel* Panels[4];

  void tbDatenAuswahlClick();
  void tbStartClick();
  void tbStopClick();
  void tbPauseClick();
  void tbAbtastrateClick();
  void tbFlameMonitorClick();
  void clbAbtastrateClickCheck(int row);
  // The sampling timer's tick: the chart follows, then the watchdog.
  void SampleTimerTick();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void UpdateStrings();
  void LoadIcons();
  void EnableButtons();
  void ShowAxes();

  TLoggerEngine* m_engine;
  TDeviceTable& m_table;
  bool m_closed = false;
};

class TWindowRegistry;
// Enters "frmDataLogger" in the registry.
void RegisterDataLogger(TWindowRegistry& registry);
