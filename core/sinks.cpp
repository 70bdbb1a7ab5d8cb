#include "core/sinks.h"

namespace {
class SilentStatus final : public IStatusSink {
 public:
  void SetStatusText(const QString&) override {}
  void SetPanelText(int, const QString&) override {}
};
class SilentLog final : public ITerminalLog {
 public:
  void LogLine(const QString&) override {}
  bool IsLogging() const override { return false; }
};
SilentStatus silentStatus;
SilentLog silentLog;
IStatusSink* statusSink = nullptr;
ITerminalLog* terminalLog = nullptr;
}  // namespace

IStatusSink& StatusSink() { return statusSink ? *statusSink : silentStatus; }
void SetStatusSink(IStatusSink* sink) { statusSink = sink; }
ITerminalLog& TerminalLog() { return terminalLog ? *terminalLog : silentLog; }
void SetTerminalLog(ITerminalLog* log) { terminalLog = log; }
