#pragma once
// The line recorder's page of an EEPROM-image window ("TbShtGraphic"): binds a
// TLineRecorder to the controls the window's layout declares (the channel
// boxes "ChkGrpData_<i>", "ChckBxSelectAll", "ChkBxTempFile", the sample time
// "EGrpSampleRate/0", the groups "GrpBxData" and "GrpBxValues") and to the
// buttons the window made ("BtnGraphicChose", "BtnGraphicStartStop",
// "BtnDataSave", "BtnGraphicSave"), and shows the recording on a TLineChart
// with its crosshair label "lblCrosshair". Everything but drawing and asking
// stays in the recorder.

#include <QLabel>
#include <QObject>
#include <QPointer>

#include "devices/eeprom/recorder/linerecorder.h"
#include "shell/linechart.h"

class QPushButton;
class QTimer;
class TEepromWindow;
struct TEepromWindowKind;

class TRecorderPage : public QObject {
  Q_OBJECT
 public:
  static inline const QString Page = QStringLiteral("TbShtGraphic");

  // Made once the window's widgets are; the page's buttons get their handlers.
  TRecorderPage(TEepromWindow& window, const TRecorderPolicy& policy);
  ~TRecorderPage() override;

  TLineRecorder& Recorder() { return m_recorder; }
  TLineChart* Chart() const { return m_chart; }
  QLabel* CrosshairLabel() const { return m_crosshair; }

  // The handlers of the page's controls.
  void ChooseData();
  void SelectAll(bool on);
  void StartStop();
  bool SaveData();
  bool SavePicture();
  // A mouse position on the chart's viewport.
  void MouseMoved(const QPoint& at);
  // The window's language was switched.
  void LanguageSwitched();
  // The page was shown; with a device, the data choice the first time.
  void Shown();
  // Before the window closes: the recording ends.
  void Close();
  // The window applied its level: start with a device; the export while not recording or choosing.
  void LevelApplied(bool online);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QString boxCaption(int channel) const;
  QPushButton* button(const char* name) const;
  void stopped(const QStringList& messages);
  void showStartButton(bool start);
  void axisTimer();
  void setChoiceShown(bool shown);

  TEepromWindow& m_window;
  TLineRecorder m_recorder;
  QPointer<TLineChart> m_chart;
  QPointer<QLabel> m_crosshair;
  QObject* m_viewport = nullptr;
  QTimer* m_axis = nullptr;
  bool m_choiceShownOnce = false;
  bool m_dataSaveAllowed = true;
};

// The recorder page's share of a window kind, each chained after the kind's
// own hook: its buttons made in the page's button row once the widgets are
// (BtnGraphicSave disabled until there is a recording), the data choice when
// the page is shown, "all signals", a language switch, and the start and data
// buttons by the level. The window makes its TRecorderPage once it is built
// and closes it (Close) before it closes.
void UseRecorderPage(TEepromWindowKind& kind);
// The window's recorder page; null before it is made.
TRecorderPage* RecorderOf(TEepromWindow& window);
