#pragma once
// The editor's "Funktionen", "Prozesswerte" and "Logger" pages without
// widgets: the initialisation bytes, the send string (once or cyclically),
// the P-variable list and its *.PVR files, the visualisation of the list as
// rows, boxes and chart lines fed by the editor's process poll, the cyclic
// logger and the stream logging of the terminal's values.
//
// The send string goes out by the active protocol (editorsend.h): on eBUS as
// the one item of SendXChg, whose answer is shown; on the serial byte
// protocol through the blocking single exchange (the answer or -1 shown) or
// as a raw byte. A window closed or a protocol swapped during the exchange
// ends it with nothing shown. Offline nothing is sent.
//
// The visualisation makes, for every line of the list, a row (value shown
// with the line's precision) or a box (its bit), and a chart line the poll's
// answers append to; line 0 of the chart is the design line that is never
// fed. The poll's items follow the list; unless the protocol is the serial
// byte protocol they are sorted. The poll repeats 1 ms ("Service asap") or
// 1000 ms after each answer while "Prozesswerte" shows or the logger runs.
//
// The logger: start (a three-minute view from now, the poll running), pause
// (the poll ends after the one under way, the view keeps scrolling), stop;
// scrolling in 15 s steps (1 s while the stream logging shows); the left
// axis' limits by "Min;Max"; the recorded points saved as a *.XYF file,
// written whole. The stream logging takes the terminal's stream values
// ("Wert <k>") while this object is the program's stream window.

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "core/viewlist.h"
#include "shell/linemodel.h"
#include "tools/editor/editorpvars.h"

class TEditorCore;
class TToolCore;

class TEditorFunctions : public QObject {
  Q_OBJECT
 public:
  // Timer periods (ms); tests shorten them.
  static inline int CycleTickMs = 1000;
  static inline int LoggerTickMs = 1000;
  static inline int StreamTickMs = 1500;
  static inline int AsapPollMs = 1;
  static inline int PollMs = 1000;

  TEditorFunctions(TToolCore& tool, TEditorCore& core, QObject* parent = nullptr);
  ~TEditorFunctions() override;

  // ---- "Funktionen": initialisation bytes and send string ----
  // The raw byte of item 0..2, only on the protocol named exactly "SCom".
  bool SendInit(int item);
  QString SendString = QStringLiteral("R,0,0");
  QString ReceivedString;
  QString Interval = QStringLiteral("1");
  QString Time = QStringLiteral("0");
  // "zyklisch senden": unchecking stops the countdown.
  void SetCyclic(bool checked);
  bool Cyclic() const { return m_cyclic; }
  bool CycleRunning() const { return m_cycle.isActive(); }
  // "Über&tragen": false when nothing went out (offline, refused, closed).
  bool Send();
  // One second of the countdown (the timer's tick).
  void CycleTick();

  // ---- the P-variable list ----
  // A symbol line chosen: the comment, and with autoType the type caption.
  QString Comment;
  QString TypeCaption = QStringLiteral("UChar");
  QString Offset = QStringLiteral("0");
  QString Gain = QStringLiteral("1");
  QString Precision = QStringLiteral("6,0");
  void ChooseSymbol(const QString& symbolLine, bool autoType);
  // "&Wert einfügen": false (nothing added) without a symbol line or with an edit that is no number.
  bool AddSelected(const QString& symbolLine);
  QStringList SelVars;
  void DeleteSelVar(int index);
  void ClearSelVars() { SelVars.clear(); }
  // *.PVR: saved whole after the save dialog; loaded whole after the open
  // dialog or refused with "<file>:<line>: <why>", the list unchanged.
  bool SaveList();
  bool LoadList();

  // ---- visualisation and poll ----
  void Visualise();
  // "Service asap": the poll repeats 1 ms after each answer, else 1000 ms.
  void SetAsap(bool checked);
  const QList<TPVarPlan>& Plans() const { return m_plans; }
  QStringList RowLabels, RowTexts;
  QStringList BoxCaptions;
  QList<bool> Boxes;
  TLineModel& Lines() { return m_lines; }
  const TLineModel& Lines() const { return m_lines; }
  // The chart line of plan i (-1: none).
  int LineOf(int plan) const { return m_planLines.value(plan, -1); }
  // Answers put on the chart (tests, the benchmark).
  int Answers() const { return m_answers; }

  // ---- logger page ----
  qint64 AxisMin = 0, AxisMax = 0;
  double LeftMin = -20, LeftMax = 100;
  bool Compressed = false;   // "Anzeige gestaucht"
  bool OneStamp = false;     // "XY (1 Zeitstempel)"
  bool LegendBottom = false;
  bool ThickLines = false;
  bool StreamFormat = false;  // the axis shows milliseconds (stream logging)
  bool StartStopEnabled = true;
  bool LoggerRunning() const { return m_running; }
  bool LoggerTimerActive() const { return m_loggerTimer.isActive(); }
  // "Save Data": disabled until a recording was started, then while one runs.
  bool SaveEnabled() const { return m_recorded && !m_running && !m_streamRunning; }
  void StartStop();
  void Pause();
  bool Paused() const { return m_paused; }
  void LoggerTick();
  // "Min/Max": the input box; "Incorrect input!" for a reversed or non-numeric pair.
  bool AskMinMax();
  void ClearGraph();
  // The view from the first to the last point of line 1 (nothing without points).
  bool DisplayAll();
  // The pen width of the lines in the legend: 2 with thick lines, else 1.
  void ApplyLineWidth();
  // "Save Data": the question, the save dialog, the *.XYF file written whole.
  bool SaveData();

  // ---- stream logging ----
  // "Ovrex-Logging": the cyclic logger off, this the stream window, the
  // count asked for (1..16, else " Value out of limits!" and 2), lines "Wert <k>", started.
  void StartStream();
  void StartStopStream();
  bool StreamRunning() const { return m_streamRunning; }
  // A stream value numbered number (from 1): onto its line while running.
  void StreamValue(int value, int number);

  // Closing: timers stopped, the stream window released, nothing sent afterwards.
  void Close();

  static constexpr const char* IncorrectInputText = "Incorrect input!";
  static constexpr const char* XyfQuestion = "Soll die XY-Protokolldatei des Datenloggers gespeichert werden?";
  static constexpr const char* WriteErrorText = "Error while writing file!";

 signals:
  void Changed();
  // The chart's lines were made anew (a visualisation, the stream's lines).
  void LinesRebuilt();
  // The logger's tick: the chart is redrawn here, never per answer.
  void Ticked();

 protected:
  bool event(QEvent* e) override;

 private:
  void onAnswer(int item);
  void exchange(char letter, quint16 address, quint8 value);
  qint64 now() const;

  TToolCore& m_tool;
  TEditorCore& m_core;
  TViewList m_list;
  QList<TPVarPlan> m_plans;
  QList<int> m_planLines;   // by plan: chart line (-1 none)
  QList<int> m_itemPlans;   // by view item: its plan
  QList<int> m_itemRows;    // by view item: row (-1) or, for boxes, -(box + 2)
  TLineModel m_lines;
  QTimer m_cycle;
  QTimer m_loggerTimer;
  bool m_cyclic = false;
  bool m_running = false;
  bool m_paused = false;
  bool m_streamRunning = false;
  bool m_recorded = false;
  bool m_closed = false;
  int m_answers = 0;
  int m_exchangeSerial = 0;
};
