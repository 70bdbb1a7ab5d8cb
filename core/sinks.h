#pragma once
// Where core and bus code report to the user without knowing the shell: the
// status bar (the main window installs itself) and the telegram terminal's
// log. Both default to doing nothing.

#include <QString>

class IStatusSink {
 public:
  virtual ~IStatusSink() = default;
  // The message panel's status text.
  virtual void SetStatusText(const QString& text) = 0;
  // One panel of the status bar by its number.
  virtual void SetPanelText(int panel, const QString& text) = 0;
};

class ITerminalLog {
 public:
  virtual ~ITerminalLog() = default;
  // One line of the telegram log ("Tx= ...", "Rx= ...").
  virtual void LogLine(const QString& line) = 0;
  // True while anyone reads the log; callers skip formatting otherwise.
  virtual bool IsLogging() const = 0;
};

IStatusSink& StatusSink();
void SetStatusSink(IStatusSink* sink);      // not owned; null restores the silent one

ITerminalLog& TerminalLog();
void SetTerminalLog(ITerminalLog* log);     // not owned; null restores the silent one
