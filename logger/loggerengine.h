#pragma once
// The data logger's acquisition, without widgets: it reads the selected
// channels from DL.INI at Start, asks the devices for them through the
// active protocol and keeps the answers as points of its lines
// (shell/linemodel.h). The window shows the lines and forwards its
// buttons and its timer; tests drive the same object.
//
// Three sources, chosen per device entry of the device table:
//   process image (K1)  one ChipCom telegram answers every channel of the
//                       device; re-sent SampleInterval - 100 ms after each
//                       answer
//   symbol channels     a view list of the device's process variables read
//                       byte by byte (RAdi2); re-sent after SampleInterval
//   eBUS channels       one raw request per channel (09 02 [address lo, hi]
//                       02), the next 1 ms after each answer; a cycle ends
//                       after the last channel and starts again after
//                       SampleInterval
// Sampling is paced by the answers; the sampling timer only keeps the chart
// following and restarts stalled requests (WatchdogTicks). A request the
// protocol refuses (closed, queue full) and a failed one are tried again
// after FailureRetryMs by the engine's own timer, never sampled.
//
// Flame signals go to FlameMonitorHandle (WM_FLAME_PILOT, WM_FLAME_MAIN:
// whole µA and the tenths digit of the value rounded to tenths, halves away
// from zero).
//
// Hooks for the files: RecordingStarting runs when the lines of a start are
// set up and may refuse the start (with a reason to show); CycleCompleted
// runs once per finished sample cycle; RecordingEnding runs first on every way
// out of sampling (Pause, Stop, and so closing the window and the program's
// end), so that nothing sampled stays only in memory.

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/viewlist.h"
#include "shell/linemodel.h"

class QTimer;
class TDeviceTable;
struct TDeviceEntry;
class TXChgBytes;
class TXChgBytes_CCom;
class TXChgBytes_eBus;

// One sampling rate.
struct TRateSetting {
  const char* Name;
  int IntervalMs;
  // Lines buffered before each append to the backup file.
  constexpr int FlushLines() const {
    if (IntervalMs < 500) return 600;
    const int n = int((1000.0 / IntervalMs * 60.0) + 0.5);
    return n < 1 ? 1 : n;
  }
  // The sampling timer's interval: 1 ms ("Auto") ticks every 500 ms.
  constexpr int TimerMs() const { return IntervalMs == 1 ? 500 : IntervalMs; }
};
inline constexpr std::array<TRateSetting, 12> RateSettings{{
    {"500 ms", 500},
    {"1 s", 1000},
    {"1,5 s", 1500},
    {"2,5 s", 2500},
    {"5 s", 5000},
    {"10 s", 10000},
    {"30 s", 30000},
    {"1 min", 60000},
    {"5 min", 300000},
    {"10 min", 600000},
    {"30 min", 1800000},
    {"Auto", 1},
}};

// One display range of the time axis.
struct TRangeSetting {
  const char* Item;  // list item
  int Seconds;
  const char* Label;  // in the status text, after IDS_2
};
inline constexpr std::array<TRangeSetting, 8> RangeSettings{{
    {"10 s", 10, " 10 s"},
    {"30 s", 30, " 30 s"},
    {"1 min", 60, " 1 min"},
    {"5 min", 300, " 5 min"},
    {"10 min", 600, " 10 min"},
    {"30 min", 1800, " 30 min"},
    {"1 h", 3600, " 1 h"},
    {"24h", 86400, " 24 h"},
}};

// The process-image telegram per K1Kind: device code and layout of
// K1_1_PROCESS_IMAGE; kind 0 is K1_0_PROCESS_IMAGE.
struct TK1Telegram {
  int Kind;
  quint8 Device;
  quint8 Layout;
};
inline constexpr std::array<TK1Telegram, 7> K1Telegrams{{
    {0, 1, 0},
    {1, 2, 1},
    {2, 3, 1},
    {4, 3, 2},
    {7, 3, 3},
    {3, 1, 1},
    {5, 4, 1},
}};
// K1Kind of a device by its type key and ident.
int K1KindOf(const QString& typeName, const QString& ident);
// The whole K1 request telegram (CRC included) of a kind.
QByteArray K1Request(int k1Kind);

// eBUS slaves whose data addresses 15 and 18 are read from another slave.
struct TSlaveRemap {
  int From;
  int To;
};
inline constexpr std::array<TSlaveRemap, 8> EBusSlaveRemap{{
    {28, 83},
    {36, 87},
    {60, 84},
    {63, 88},
    {117, 81},
    {124, 85},
    {245, 82},
    {252, 86},
}};
// Slave and master address for data address telAdr of a device at slave
// (master address master).
struct TEBusTarget {
  int Slave;
  int Master;
};
TEBusTarget EBusTarget(int telAdr, int slave, int master);

// The 13 line colours, by running channel number modulo 13.
inline constexpr std::array<QRgb, 13> LineColours{{
    0xFF008000,
    0xFFFF0000,
    0xFF0000FF,
    0xFFFFFF00,
    0xFF000000,
    0xFF808080,
    0xFF00FF00,
    0xFF000080,
    0xFF808000,
    0xFF00FFFF,
    0xFF800080,
    0xFFFF00FF,
    0xFF800000,
}};

// One K1 or eBUS channel.
struct TLoggerChannel {
  int TelAdr = 0;  // K1: position in the reply; eBUS: data address
  int Line = -1;   // its line
  int ZeroLine = -1;
  double Offset = 0;
  double Gain = 1;
  int DataTyp = 1;
  int Min = 0;
  int Max = 100;
  int Mask = 255;  // K1: bit mask of UMask; eBUS: target master address
  int SlaveAdr = 0;
};

// A K1 channel's raw value from a process-image reply (length byte at
// position 0, CRC last): false when the channel's first byte is the CRC or
// beyond; a second byte beyond the data reads 0.
bool K1Raw(const QByteArray& reply, const TLoggerChannel& channel, int& raw);
// Raw × Gain + Offset, limited to at most Max, then at least Min.
double ScaledValue(const TLoggerChannel& channel, double raw);
// An eBUS answer's value: false (no point) for 0xFFFF; 0x8000 of "UInt" is 0.
bool EBusRaw(quint8 lo, quint8 hi, int dataTyp, int& raw);
// The flame message parameters: whole µA and tenths digit of v rounded to
// tenths, halves away from zero.
std::pair<int, int> FlameDigits(double v);

// The swap use in percent from /proc/meminfo; 0 without swap or data.
int MemoryUsePercent();

class TLoggerEngine : public QObject {
  Q_OBJECT
 public:
  // K1 and eBUS records each.
  static constexpr int MaxRecords = 26;
  static constexpr int MaxChannels = 25;
  static constexpr int FailureRetryMs = 1000;
  static constexpr int WatchdogLimit = 10;
  static constexpr int MemoryLimitPercent = 91;

  enum TState { Selecting = 0, Running = 1, Paused = 2, Stopped = 3 };

  explicit TLoggerEngine(TDeviceTable& table, QObject* parent = nullptr);
  ~TLoggerEngine() override;

  // ---- injected ----
  std::function<qint64()> Now;     // ms since the epoch
  std::function<int()> MemoryUse;  // swap use in percent
  std::function<QString()> LanguageSuffix;
  // Files: may refuse the start (the text is shown).
  std::function<bool(QString* why)> RecordingStarting;
  std::function<void()> CycleCompleted;
  std::function<void()> RecordingEnding;

  // ---- window ----
  // Reads [DataLogger]: rate, range, axis limits, line width, backup, video,
  // turbo factor; the axis set-up by the first device.
  void Open();
  // The selection dialog is about to open / has closed.
  void BeginSelection();
  void EndSelection();
  // A protocol exists and is open.
  static bool ProtocolOpen();
  // Start; false when it ended without sampling (no channel, a bad DL.INI
  // value, a refusal of the files, the memory check).
  bool Start();
  void Pause();
  void Stop();
  // Stop, [DataLogger] written back, WM_CLOSE_FLAME_MONITOR.
  void Close();
  void SetRate(int index);
  void SetRange(int index);
  // The axis titles (and which axes show) of the first device's family in
  // the current language; the limits stay.
  void UpdateAxisTitles();
  // The sampling timer's tick (watchdog; the window scrolls the chart).
  void TimerTick();

  // ---- state ----
  TLineModel& Lines() { return m_lines; }
  const TLineModel& Lines() const { return m_lines; }
  int LoggerState = Selecting;
  bool IsStopped = true;
  int RateIndex = 0;
  int RangeIndex = 0;
  int SampleInterval = 500;
  int FlushLines = 120;
  int LineWidth = 1;
  bool UseTmpFile = true;
  bool Video = false;
  int TurboFactor = 1;
  int K1Kind = 0;
  int WatchdogTicks = 0;
  int eBusFailures = 0;
  int ReplyCount = 0;
  qint64 StartTime = 0;
  qint64 LastTime = 0;
  qint64 DisplayRangeMs() const { return qint64(RangeSettings[size_t(RangeIndex)].Seconds) * 1000; }
  QString ChartTitle;
  // The axes as the first device wants them.
  struct TAxes {
    QString LeftTitle;
    QString RightTitle;
    bool RightVisible = true;
    bool LeftLabels = true;
    double LeftMin = -24;
    double LeftMax = 100;
    qint64 BottomMin = 0;
    qint64 BottomMax = 0;
  } Axes;
  // Channels started without a line: they could never get a value.
  QStringList NoValueChannels;

  const std::vector<TLoggerChannel>& K1Channels() const { return m_k1; }
  const std::vector<TLoggerChannel>& EBusChannels() const { return m_ebus; }
  TViewList& ViewList() { return m_viewList; }
  TXChgBytes* SymbolBuffer() const;
  TXChgBytes_CCom* K1Buffer() const;
  TXChgBytes_eBus* EBusBuffer() const;
  QTimer* SampleTimer() const { return m_timer; }

  // The status bar texts by panel (0 rate/cycle, 1 range, 2 replies).
  QString RateText() const;
  QString RangeText() const;

  // ---- reply handlers (window messages; tests may call them) ----
  void WMXChgItemDone(TXChgBytes* buffer, int item);
  void WMXChgDone(TXChgBytes* buffer);
  void WMXChgFailed(TXChgBytes* buffer);

 signals:
  void StatusPanel(int panel, const QString& text);
  // The lines or their number changed (a redraw is due on the next tick).
  void LinesReset();
  void StateChanged();

 protected:
  bool event(QEvent* e) override;

 private:
  void SetUpAxes(bool atStart);
  const TDeviceEntry* FirstDevice() const;
  // Adds a channel's line (and the zero line of a digital one); line index.
  int AddChannelLine(const QString& title, const QString& raw, bool digital, int colourIndex, bool dashed,
                     int width, bool ebus, int* base, int* zeroLine);
  bool SetUpChannels(QString* error);
  void ClearRecording();
  void CycleStep();
  void ZeroLinePoints(qint64 now);
  // Queues buffer after delayMs; a refusal retries by the engine's timer.
  void Queue(TXChgBytes* buffer, int delayMs);
  void Withdraw(TXChgBytes* buffer);
  void RetryLater(TXChgBytes* buffer);
  void K1Done(qint64 now);
  void EBusDone(qint64 now);
  void EBusAdvance(int matched);
  void PrepareEBus(int record, int delayMs);
  void SendFlame(int msg, double value);
  qint64 NowMs() const;

  TDeviceTable& m_table;
  TLineModel m_lines;
  TViewList m_viewList;
  std::vector<int> m_itemLines;  // view-list item -> line
  std::vector<TLoggerChannel> m_k1;
  std::vector<TLoggerChannel> m_ebus;
  int m_ebusRecord = 0;
  std::unique_ptr<TXChgBytes> m_symbolBuffer;
  std::unique_ptr<TXChgBytes_CCom> m_k1Buffer;
  std::unique_ptr<TXChgBytes_eBus> m_ebusBuffer;
  QTimer* m_timer = nullptr;
  QTimer* m_retryK1 = nullptr;
  QTimer* m_retrySymbol = nullptr;
  QTimer* m_retryEBus = nullptr;
  qint64 m_lastCycle = 0;
  int m_leftMin = -24;
  int m_leftMax = 100;
};
