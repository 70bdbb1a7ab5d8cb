#pragma once
// The data logger's window "frmDataLogger": tool bar, chart and status bar
// over a TLoggerEngine, which does the sampling. The window forwards its
// buttons to the engine, shows the engine's lines in a TLineChart and
// keeps the chart following the samples on the sampling timer's tick. The
// files (TLoggerFiles) and the view rules (TLoggerView) are widget-free; the
// window maps mouse, keys and buttons to them and shows what they decide.
//
// One logger window at a time; the main window opens it from its menu.

#include <QWidget>

class QAction;
class QKeyEvent;
class QLabel;
class QListWidget;
class QProgressBar;
class QStatusBar;
class QToolBar;
class TDeviceTable;
class TLineChart;
class TLoggerEngine;
class TLoggerFiles;
class TLoggerView;
class TWindowContext;

class TfrmDataLogger : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmDataLogger(TDeviceTable& table, QWidget* parent = nullptr);
  ~TfrmDataLogger() override;

  // The size the window opens in: its chart and axis labels readable.
  static constexpr int DesignWidth = 800;
  static constexpr int DesignHeight = 500;
  QSize sizeHint() const override { return {DesignWidth, DesignHeight}; }

  TLoggerEngine& Engine() { return *m_engine; }
  TLoggerFiles& Files() { return *m_files; }
  TLoggerView& View() { return *m_view; }
  TLineChart* Chart1;
  QToolBar* ToolBar;
  QAction* tbDatenAuswahl;
  QAction* tbStart;
  QAction* tbStop;
  QAction* tbPause;
  QAction* tbAbtastrate;
  QAction* tbFlameMonitor;
  QAction* tbPreview;
  QAction* tbFirstPage;
  QAction* tbPrevPage;
  QAction* tbNextPage;
  QAction* tbLastPage;
  QAction* tbBereich;
  QAction* tbStartStop;
  QAction* tbMinMax;
  QAction* tbVisibleLines;
  QAction* tbBrush;
  QAction* tbSaveChart;
  QAction* tbSaveLogFile;
  QAction* TBOpenGraphic;
  QAction* tbVideo;
  QListWidget* clbAbtastrate;
  QListWidget* clbBereich;
  QListWidget* clbVisibleLines;
  QLabel* lblCrossHair;
  QProgressBar* PrgBarDL;
  QStatusBar* stbDataLogger;
  QLabel* Panels[4];

  void tbDatenAuswahlClick();
  void tbStartClick();
  void tbStopClick();
  void tbPauseClick();
  void tbAbtastrateClick();
  void tbFlameMonitorClick();
  void clbAbtastrateClickCheck(int row);
  void tbPreviewClick();
  void tbBereichClick();
  void clbBereichClickCheck(int row);
  void tbStartStopClick();
  void tbMinMaxClick();
  void tbVisibleLinesClick();
  void tbSaveLogFileClick();
  void TBOpenGraphicClick();
  void tbVideoClick();
  // Paging by display ranges (-10, -1, +1, +10).
  void Page(int pages);
  // The sampling timer's tick: the chart follows, then the watchdog.
  void SampleTimerTick();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void UpdateStrings();
  void LoadIcons();
  void EnableButtons();
  void ShowAxes();
  void ChangeLanguage();
  void ChartMouse(QEvent* e);
  void CloseLists();
  // A list over the chart's top edge, at most 250 px high, whole items.
  void PlaceList(QListWidget* list, QAction* button);
  bool VisibleLinesKey(QKeyEvent* e);
  void FileRead();

  TLoggerEngine* m_engine;
  TLoggerFiles* m_files;
  TLoggerView* m_view;
  TDeviceTable& m_table;
  bool m_closed = false;
};

class TWindowRegistry;
// Enters "frmDataLogger" in the registry.
void RegisterDataLogger(TWindowRegistry& registry);
