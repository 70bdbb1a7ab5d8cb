#pragma once
// The line recorder of the older-generation VTK windows without any widget:
// the chosen channels as lines of a TLineModel, their sampling, the moving
// time axis, the backup file, the exported text and the crosshair readout.
// A page class binds it to the page's controls and a TLineChart.
//
// Lines, in this order: line 0 the readout's time base ("Series1", no pen, no
// points); then per chosen channel, flame currents first: the current (tag 0)
// and, unless the caption exempts it, its dotted threshold (tag 0); then per
// other ticked box in index order its two-state trace (tag -1, drawn as
// steps) and its dotted baseline (tag = the channel's offset, not in the
// legend). Items, one per recorded channel (not per baseline), take the
// answered values; a two-state value is the offset or offset + 1.
//
// Sampling is a TProcessPoller of its own over the items' variables: the
// period is the sample period, a failed sample comes again after
// FailureDelayMs without a message. Each complete sample gives the baselines
// their point, adds the backup line and asks for a redraw (Sampled). A poll
// that cannot be sent or another protocol's answer stops the recording
// (Stopped with the messages), as a backup line that cannot be appended does.
//
// The backup file belongs to one recording at a time: a recording holds a
// lock on it (beside it, "<file>.lock") until it ends, and a second one that
// asks for the same file - another window, another instance of the program -
// is refused with the file's name, nothing started.
//
// Times are milliseconds since the epoch.

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/mucvar.h"
#include "core/xchgbyte.h"
#include "devices/eeprom/recorder/recorderchannels.h"
#include "shell/linemodel.h"

class QLockFile;
class TBusDevice;
class TProcessPoller;

class TLineRecorder : public QObject {
  Q_OBJECT
 public:
  static constexpr int MinPeriodMs = 500;
  static constexpr int MaxPeriodMs = 65000;
  static constexpr int InitialPeriodMs = 1000;
  // The axis timer's interval and the failed sample's delay (ms); tests may shorten them.
  static inline int AxisTimerMs = 1000;
  static inline int FailureDelayMs = 1000;
  // Backup lines written at once; tests may lower it.
  static inline int BatchLines = 50;

  // One recorded channel.
  struct TItem {
    int Channel = 0;
    int Line = 0;  // its line in the model
    double Min = 0;
    double Max = 127;
    double Last = 0;
  };
  // The caption a channel's box shows now.
  using TBoxCaption = std::function<QString(int channel)>;

  explicit TLineRecorder(TRecorderPolicy policy, QObject* parent = nullptr);
  ~TLineRecorder() override;

  const TRecorderPolicy& Policy() const { return m_policy; }
  const RecorderChannels& Channels() const { return m_channels; }
  // For tests without the data files.
  void SetChannels(RecorderChannels channels) { m_channels = std::move(channels); }

  // The period of a sample-time text in seconds ("0,5" or "0.5"): rounded to
  // whole ms and held in MinPeriodMs..MaxPeriodMs; empty: current. No value
  // for a text that is no number.
  static std::optional<int> ParsePeriod(const QString& text, int current);
  int Period() const { return m_period; }
  void SetPeriod(int ms) { m_period = ms; }
  // The sample time as the choice shows it: "0.5" at 500 ms, else whole seconds.
  QString PeriodText() const;

  // The lines and items of the ticked boxes (channel indices) for a window of
  // that caption; false when nothing is ticked (nothing changes then).
  bool Setup(const QList<int>& ticked, const QString& caption, const TBoxCaption& boxCaption);
  // The titles of the lines made anew in the current language.
  void Retitle(const TBoxCaption& boxCaption);
  const TLineModel& Model() const { return m_model; }
  const std::vector<TItem>& Items() const { return m_items; }
  const QString& Caption() const { return m_caption; }

  // The bottom axis: span and step of the period, its present range.
  qint64 AxisSpanMs() const;
  qint64 AxisStepMs() const;
  qint64 AxisFrom() const { return m_axisFrom; }
  qint64 AxisTo() const { return m_axisTo; }
  // The axis timer's rule: when its end less a step is not later than now,
  // both ends move on by a step. True when it moved.
  bool AxisTick(qint64 nowMs);

  // Recording without a device (the poll calls them too). Begin creates the
  // backup file anew with its first line when backupFile is not empty; false
  // with the reason when it cannot, or when another recording holds that file
  // (nothing started then).
  bool Begin(qint64 nowMs, const QString& backupFile, QString* reason = nullptr);
  // An answered value of item i at ms, clipped to the item's limits.
  void AddValue(int item, double value, qint64 ms);
  // A sample complete at ms: the baselines' points and the backup line
  // (appended in batches of BatchLines). False with the reason when a batch
  // could not be appended (its lines stay pending).
  bool SampleDone(qint64 ms, QString* reason = nullptr);
  // Recording ends: the poll withdrawn, the pending backup lines written, the backup let go.
  bool End(QString* reason = nullptr);
  bool Recording() const { return m_recording; }
  qint64 StartMs() const { return m_startMs; }
  const QStringList& PendingLines() const { return m_pending; }
  QString BackupFile() const { return m_backupFile; }

  // The backup's first line and one sample's line.
  QString BackupHeader() const;
  QString BackupLine(qint64 ms) const;
  // The exported text file's lines.
  QStringList ExportLines(const QString& chartTitle) const;
  // The readout of a point of the plot area.
  QString CrosshairText(qint64 ms, double value, const TBoxCaption& boxCaption) const;

  // The poll over the device's symbols: the items' variables resolved and read
  // through link. False when a variable is not in the symbols (none is polled then).
  bool StartPoll(const std::shared_ptr<TBusDevice>& device, const TBusAddrPtr& link, qint64 nowMs,
                 const QString& backupFile, QString* reason = nullptr);
  TProcessPoller* Poller() const { return m_poller; }
  // The messages of a stop the recorder made itself, one box each; the window's own texts.
  std::function<QStringList(bool otherProtocol)> StopMessages;

 signals:
  // A sample was complete: the chart redraws.
  void Sampled();
  // The recording stopped by itself (a backup or the bus failed); messages say why.
  void Stopped(const QStringList& messages);

 private:
  QString threshold(int channel) const;
  QString titleOf(int channel, const TBoxCaption& boxCaption) const;
  // One channel's line (its baseline after a trace) and item.
  void AddRecorderChannel(int channel, bool dotted, const TBoxCaption& boxCaption);
  void itemAnswered(int item);
  void pollFailed();
  void stopWith(const QStringList& messages);
  QStringList stopMessages(bool otherProtocol) const;

  TRecorderPolicy m_policy;
  RecorderChannels m_channels;
  int m_period = InitialPeriodMs;
  QString m_caption;
  TLineModel m_model;
  std::vector<TItem> m_items;
  qint64 m_axisFrom = 0;
  qint64 m_axisTo = 0;
  qint64 m_startMs = 0;
  bool m_recording = false;
  QString m_backupFile;
  std::unique_ptr<QLockFile> m_backupLock;  // held while this recording keeps the backup
  QStringList m_pending;
  TProcessPoller* m_poller = nullptr;
  std::vector<TmueC_Var> m_vars;   // by item
  std::vector<int> m_lastItemOf;   // by item: its last byte's item in the poll's buffer
};
