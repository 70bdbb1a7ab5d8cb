#pragma once
// The UKN 2xx production sequence: a cold start, the level-100 handshake, the
// display test and a read of one info number over and over, with a pause
// after each answer. It runs on the window's service group (the Kxx buttons'
// commands), so it sends only while the group is free and the write sequence
// does not hold the access road; a step that finds the group busy waits for it.
//
// While the sequence runs (chkBxSequence ticked), each answer of the group is
// taken by the command it answers, whoever clicked it:
//   cold start      -> pause "Kaltstart", then the level-100 request;
//   level 100       -> the challenge answered 2 ms later; acknowledged: pause
//                      "Displaytest", then display on; not acknowledged:
//                      "Accesslevel 100 failed" (the sequence stays on: a cold
//                      start clicked by hand runs the chain again);
//   display on      -> pause "K5", then the read of EdtINr;
//   the read        -> its value in EdtResultINr, pause "K5", the read again.
// "Start/Stop Sequenz" stops it: a step already sent still runs, no further
// one follows, a pause under way is dropped. The pauses are timers, so the
// window keeps working during them; they end with the window.
//
// A pause that is no whole number of 0 ms or more stops the sequence there
// (the window shows " Value out of limits!" with the focus on it); an EdtINr
// outside whole 0..65535 sends nothing (the group says so) and ends it too.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QTimer;
class TServiceCommands;
enum class TServiceButton;

class TUknProductionSequence : public QObject {
  Q_OBJECT
 public:
  // A step found the group busy: tried again this much later (tests may shorten it).
  static inline int BusyRetryMs = 100;

  // The pauses' edits, in the order of the chain.
  enum TPause { ColdStartPause, DisplayTestPause, ReadPause };
  // What the window holds: a pause edit's text, the number to read.
  struct TInputs {
    std::function<QString(TPause pause)> Pause;
    std::function<QString()> Number;
  };
  // One telegram the sequence saw go out while it ran, and how long after the answer before it it was due
  // (the pause plus the group's send delay).
  struct TStep {
    QByteArray Telegram;
    int DueMs = 0;
  };

  TUknProductionSequence(TServiceCommands& commands, TInputs inputs, QObject* parent = nullptr);
  ~TUknProductionSequence() override;

  bool Running() const { return m_running; }
  // BtnStartSequenceClick: starts the sequence with a cold start, or stops it.
  void StartStop();
  // BtnProdClick: the level-100 request; its challenge is answered only while the sequence runs.
  bool Prod();
  const QList<TStep>& Log() const { return m_log; }

  // A pause edit's text as milliseconds (a whole number of 0 or more), or -1.
  static int PauseMs(const QString& text);

 signals:
  void RunningChanged(bool running);   // chkBxSequence
  void PauseRefused(TPause pause);     // the message and the focus are the window's

 private:
  void stop();
  void onFinished(TServiceButton button, bool ok);
  // After the pause, step (which answers whether it sent anything).
  void after(TPause pause, std::function<bool()> step);
  void runStep();
  bool read();

  TServiceCommands& m_commands;
  TInputs m_inputs;
  QTimer* m_timer = nullptr;
  std::function<bool()> m_step;
  bool m_running = false;
  int m_pauseMs = 0;  // the pause before the next telegram, for the log
  QList<TStep> m_log;
};
