/*
 * Turns chosen channels into chart lines, records polled values into them and writes them to a
 * backup file and an export text. Setup builds the lines and items, StartPoll maps each item to a
 * byte of the poll's buffer, and Begin opens the backup and sets the axis. From then on each
 * answered byte goes through itemAnswered to AddValue, and each finished poll through SampleDone,
 * which adds the baselines' points and the backup line. Failures meet in stopWith, which ends the
 * recording before it reports. m_recording is the shared switch: the poller takes it as its page
 * being shown, so clearing it also stops the poll.
 */
#include "devices/eeprom/recorder/linerecorder.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QLockFile>
#include <cmath>

#include "core/busdevice.h"
#include "core/formatfixed.h"
#include "core/langtexts.h"
#include "core/savefile.h"
#include "core/textfile.h"
#include "core/viewlist.h"
#include "devices/eeprom/core/processpoller.h"

namespace {

// The axis: 100 s per 500 ms of period (1.1574e-5 days a second, as the axis
// always counted), moving on by 2.5e-5 days per 500 ms.
constexpr double MsPerDay = 86400000.0;
// In milliseconds the span is 100 * 1.1574e-5 * 86400000 = 99999.36, just under 100 s, and the
// step below is 2.5e-5 * 86400000 = 2160.
constexpr double SpanDaysPer500 = 100 * 1.1574e-5;
constexpr double StepDaysPer500 = 2.5e-5;

QDateTime At(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms); }
QString DateText(qint64 ms) { return At(ms).toString(LogDatePattern()); }
QString TimeText(qint64 ms) { return At(ms).toString(QStringLiteral("hh:mm:ss")); }
QString DateTimeText(qint64 ms) { return DateText(ms) + u' ' + TimeText(ms); }

// A case-sensitive substring test. An empty list gives false, so a threshold with no exempting
// captions is always added by Setup, and one with Shorten set and no FullOn texts is always
// shortened.
bool HasAny(const QString& caption, const QStringList& texts) {
  for (const QString& t : texts)
    if (caption.contains(t)) return true;
  return false;
}

}  // namespace

// m_channels is loaded through m_policy because the parameter has already been moved from. This
// relies on m_policy being declared before m_channels in the class.
TLineRecorder::TLineRecorder(TRecorderPolicy policy, QObject* parent)
    : QObject(parent), m_policy(std::move(policy)), m_channels(RecorderChannelsOf(m_policy.ChannelFolder)) {}

// The poller is a child object, deleted only after this object's own members are gone, so it is
// closed first and no late answer can reach handlers that use them. Pending backup lines are
// written by End, not here.
TLineRecorder::~TLineRecorder() {
  if (m_poller) m_poller->Close();
}

std::optional<int> TLineRecorder::ParsePeriod(const QString& text, int current) {
  QString t = text.trimmed();
  if (t.isEmpty()) return current;
  t.replace(u',', u'.');
  bool ok = false;
  const double seconds = QLocale::c().toDouble(t, &ok);
  // The parser can accept texts such as "inf" and "nan", which have no usable period.
  if (!ok || !std::isfinite(seconds)) return std::nullopt;
  const double ms = std::round(seconds * 1000);
  // The clamp works on the double, before the cast, so a huge number cannot overflow int: "0,1"
  // gives 100 and becomes 500, "100" gives 100000 and becomes 65000.
  return int(std::clamp(ms, double(MinPeriodMs), double(MaxPeriodMs)));
}

QString TLineRecorder::PeriodText() const {
  return m_period == MinPeriodMs ? QStringLiteral("0.5") : QString::number(m_period / 1000);
}

// ---- lines ----------------------------------------------------------------------------

QString TLineRecorder::threshold(int channel) const {
  for (const TRecorderThreshold& t : m_policy.Thresholds) {
    if (t.Threshold != channel) continue;
    QString title = RecorderText(m_policy, t.Title);
    // The title loses its last three characters unless the caption contains one of the FullOn
    // texts. This reads m_caption, so the caption must be set before titles are made.
    if (t.Shorten && !HasAny(m_caption, t.FullOn)) title.chop(3);
    return title;
  }
  return {};
}

// An empty result from threshold() means the channel is no threshold, and the box's caption is
// used, live if a callback is given and otherwise the one from the channel data.
QString TLineRecorder::titleOf(int channel, const TBoxCaption& boxCaption) const {
  const QString title = threshold(channel);
  if (!title.isEmpty()) return title;
  return boxCaption ? boxCaption(channel) : m_channels.value(channel).Box;
}

void TLineRecorder::AddRecorderChannel(int channel, bool dotted, const TBoxCaption& boxCaption) {
  const TRecorderChannel& c = m_channels.at(channel);
  TChartLine line;
  line.Title = titleOf(channel, boxCaption);
  line.Colour = c.Colour;
  line.Style = dotted ? Qt::DotLine : Qt::SolidLine;
  line.Width = c.Bit ? 2 : 1;
  line.Tag = c.Bit ? LineTagDigital : LineTagAnalog;
  line.Step = c.Bit;
  TItem item;
  item.Channel = channel;
  // The item keeps its line's index because baselines are lines without items, so the two
  // numberings drift apart after the first two-state channel.
  item.Line = m_model.Add(line, QString::number(channel));
  // The limits of a graph item, with a two-state band below zero.
  if (c.Offset < 0) item.Min = c.Offset;
  m_items.push_back(item);
  if (!c.Bit) return;
  TChartLine base;
  base.Colour = c.Colour;
  base.Style = Qt::DotLine;
  base.Step = true;
  // The tag doubles as the baseline's height: SampleDone appends it as the value of each point.
  // With an offset of -4 the baseline lies at -4 and its trace moves between -4 and -3.
  base.Tag = int(c.Offset);
  base.InLegend = false;
  m_model.Add(base);
}

bool TLineRecorder::Setup(const QList<int>& ticked, const QString& caption, const TBoxCaption& boxCaption) {
  QList<int> order;
  QList<int> currents;
  for (const TRecorderThreshold& t : m_policy.Thresholds) {
    currents << t.Current;
    if (!ticked.contains(t.Current)) continue;
    order << t.Current;
    // The threshold follows its current directly and needs no tick of its own.
    if (!HasAny(caption, t.Without)) order << t.Threshold;
  }
  for (int i = 0; i < m_channels.size(); ++i)
    if (ticked.contains(i) && !currents.contains(i) && !m_channels[i].Box.isEmpty()) order << i;
  // Tested before anything is cleared, so an empty choice leaves the former lines and items
  // intact.
  if (order.isEmpty()) return false;
  // Set before the channels are added, since their threshold titles depend on it.
  m_caption = caption;
  m_model.Clear();
  m_items.clear();
  TChartLine base;  // the readout's time base
  base.Title = QStringLiteral("Series1");
  base.Colour = Qt::red;
  base.Tag = LineTagDesign;
  base.Visible = false;
  base.InLegend = false;
  m_model.Add(base);
  for (int channel : order) {
    const bool isThreshold = std::any_of(m_policy.Thresholds.begin(), m_policy.Thresholds.end(),
                                         [channel](const TRecorderThreshold& t) { return t.Threshold == channel; });
    AddRecorderChannel(channel, isThreshold, boxCaption);
  }
  return true;
}

// Goes through the items, so baselines and the time base keep the titles they have.
void TLineRecorder::Retitle(const TBoxCaption& boxCaption) {
  for (const TItem& item : m_items) m_model.Line(item.Line).Title = titleOf(item.Channel, boxCaption);
  m_model.Touch();
}

// ---- axis -----------------------------------------------------------------------------

qint64 TLineRecorder::AxisSpanMs() const {
  // The integer division counts whole 500 ms units: a period of 1000 gives 2 and a span of 199999
  // ms, and 1300 gives the same. A period below 500 would give a span and step of 0.
  return std::llround(double(m_period / 500) * SpanDaysPer500 * MsPerDay);
}

qint64 TLineRecorder::AxisStepMs() const { return std::llround(double(m_period / 500) * StepDaysPer500 * MsPerDay); }

// Moves by one step per call at most. With a period of 1000 the step is 4320, so an axis of 0 to
// 199999 first moves at 195679, to 4320 to 204319.
bool TLineRecorder::AxisTick(qint64 nowMs) {
  const qint64 d = AxisStepMs();
  if (m_axisTo - d > nowMs) return false;
  m_axisFrom += d;
  m_axisTo += d;
  return true;
}

// ---- recording ------------------------------------------------------------------------

bool TLineRecorder::Begin(qint64 nowMs, const QString& backupFile, QString* reason) {
  m_pending.clear();
  m_backupFile.clear();
  // An earlier lock of this recorder is released first, or it would refuse its own restart on the
  // same file.
  m_backupLock.reset();
  if (!backupFile.isEmpty()) {
    // Two recordings appending to one file would mix or wipe each other's samples.
    auto lock = std::make_unique<QLockFile>(backupFile + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);  // held for the whole recording; only a lock of a program gone is stale
    if (!lock->tryLock(0)) {
      if (reason)
        *reason = lock->error() == QLockFile::LockFailedError
                      ? LangText(QStringLiteral("strcBackupInUse"), QStringLiteral("The file is in use by another recording."))
                      : QStringLiteral("the lock beside it could not be made");
      return false;
    }
    // The old file is removed only once the lock is held, so a running recording's backup is never
    // deleted. On an early return the local lock object goes out of scope and frees the lock.
    QFile old(backupFile);
    if (old.exists() && !old.remove()) {
      if (reason) *reason = old.errorString();
      return false;
    }
    // The header is built from the model's lines, so Setup has to come before Begin.
    if (!AppendTextLines(backupFile, {BackupHeader()}, reason)) return false;
    m_backupFile = backupFile;
    m_backupLock = std::move(lock);
  }
  m_startMs = nowMs;
  m_axisFrom = nowMs;
  m_axisTo = nowMs + AxisSpanMs();
  m_recording = true;
  return true;
}

void TLineRecorder::AddValue(int item, double value, qint64 ms) {
  if (item < 0 || item >= int(m_items.size())) return;
  TItem& it = m_items[size_t(item)];
  // Last holds the clipped value, and BackupLine reads it when the sample is complete.
  it.Last = std::clamp(value, it.Min, it.Max);
  m_model.Line(it.Line).Append(ms, it.Last);
}

bool TLineRecorder::SampleDone(qint64 ms, QString* reason) {
  for (int i = 0; i < m_model.Count(); ++i)
    if (IsZeroLineTag(m_model.Line(i).Tag)) m_model.Line(i).Append(ms, m_model.Line(i).Tag);
  m_model.Touch();
  if (m_backupFile.isEmpty()) return true;
  m_pending << BackupLine(ms);
  if (m_pending.size() < BatchLines) return true;
  // After a failed append the lines stay in m_pending, and the End that follows through stopWith
  // tries them once more.
  if (!AppendTextLines(m_backupFile, m_pending, reason)) return false;
  m_pending.clear();
  return true;
}

bool TLineRecorder::End(QString* reason) {
  // Cleared first: when End runs inside the poller's Refreshed signal, the poller asks again
  // whether it is shown, gets false and sends no further poll.
  m_recording = false;
  if (m_poller) m_poller->Hide();
  const bool written = m_backupFile.isEmpty() || m_pending.isEmpty() || AppendTextLines(m_backupFile, m_pending, reason);
  if (written) m_pending.clear();
  // Released after the last append, so another recording cannot remove the file while lines are
  // still being written, and released even when that append failed.
  m_backupLock.reset();
  return written;
}

// ---- files ----------------------------------------------------------------------------

QString TLineRecorder::BackupHeader() const {
  const bool tabs = m_policy.Backup == TRecorderBackup::DateTimeTabs;
  QString out = tabs ? QStringLiteral("Date;Time\t") : QStringLiteral("Time");
  for (int i = 1; i < m_model.Count(); ++i) {
    const TChartLine& line = m_model.Line(i);
    if (tabs || !IsZeroLineTag(line.Tag)) out += u' ' + line.Title;
  }
  return out;
}

QString TLineRecorder::BackupLine(qint64 ms) const {
  const bool tabs = m_policy.Backup == TRecorderBackup::DateTimeTabs;
  QString out = tabs ? DateText(ms) + u';' + TimeText(ms) : DateTimeText(ms);
  for (const TItem& item : m_items) {
    // Subtracting the offset brings a two-state value back from its band: -3 with offset -4 is
    // written as 1, and -4 as 0.
    const TRecorderChannel& c = m_channels.at(item.Channel);
    // A two-state item writes 0 or 1.
    const double v = c.Offset < 0 && c.Factor == 1 ? item.Last - c.Offset : item.Last;
    out += (tabs ? QStringLiteral("\t") : QStringLiteral("  ")) + FormatShortest(v);
  }
  return out;
}

QStringList TLineRecorder::ExportLines(const QString& chartTitle) const {
  const bool headed = m_policy.Export == TRecorderExport::Headed;
  QStringList out;
  out << (headed ? QStringLiteral("Graphic Data ") + m_caption + u' ' + chartTitle : QString());
  QString titles = headed ? QStringLiteral("Date;Time\t") : QStringLiteral("Time\t");
  size_t rows = 0;
  for (int i = 1; i < m_model.Count(); ++i) {
    const TChartLine& line = m_model.Line(i);
    if (IsZeroLineTag(line.Tag)) continue;
    titles += line.Title + u'\t';
    // The longest line sets the number of rows, as lines may hold different numbers of points.
    rows = std::max(rows, line.Points.size());
  }
  out << titles;
  for (size_t r = 0; r < rows; ++r) {
    QString row;
    if (m_model.Count() > 1 && r < m_model.Line(1).Points.size()) {
      const qint64 ms = m_model.Line(1).Points[r].Ms;
      row += (headed ? DateText(ms) + u';' + TimeText(ms) : DateTimeText(ms)) + u'\t';
    }
    for (int i = 1; i < m_model.Count(); ++i) {
      const TChartLine& line = m_model.Line(i);
      if (IsZeroLineTag(line.Tag) || r >= line.Points.size()) continue;
      const double y = line.Points[r].Value;
      // An odd value means on: -3 % 2 is -1, which is not 0, so it gives 1, while -4 gives 0. This
      // holds only as long as two-state offsets are even.
      if (line.Tag == LineTagDigital)
        row += (std::llround(y) % 2 != 0 ? u'1' : u'0');
      else
        row += FormatFixed(y, 4, 1);
      row += u'\t';
    }
    out << row;
  }
  return out;
}

QString TLineRecorder::CrosshairText(qint64 ms, double value, const TBoxCaption& boxCaption) const {
  QString shown;
  // Analog lines lie at zero or above and two-state bands below, so the sign alone picks the kind
  // of readout.
  if (value >= 0) {
    shown = FormatFixed(value, 5, 1);
  } else {
    // The pointer rarely hits a state exactly, so the nearer one counts: -3.2 rounds to -3 and
    // reads on, -3.6 rounds to -4 and reads off.
    const bool on = std::llround(value) % 2 != 0;
    const QString state = RecorderText(m_policy, on ? m_policy.OnText : m_policy.OffText);
    if (m_policy.Crosshair == TRecorderCrosshair::OnOffKeys) {
      shown = state;
    } else {
      QString box;
      for (int i = 0; i < m_channels.size() && box.isEmpty(); ++i) {
        const TRecorderChannel& c = m_channels[i];
        if (c.Bit && value >= c.Offset && value <= c.Offset + 1) box = boxCaption ? boxCaption(i) : c.Box;
      }
      shown = box + QStringLiteral(": ") + state;
    }
  }
  return u'(' + TimeText(ms) + QStringLiteral(" , ") + shown + u')';
}

// ---- the poll -------------------------------------------------------------------------

bool TLineRecorder::StartPoll(const std::shared_ptr<TBusDevice>& device, const TBusAddrPtr& link, qint64 nowMs,
                              const QString& backupFile, QString* reason) {
  // Created once and reused by later recordings, so the signals are connected a single time.
  if (!m_poller) {
    m_poller = new TProcessPoller([this] { return m_recording; }, this);
    connect(m_poller, &TProcessPoller::ItemAnswered, this, &TLineRecorder::itemAnswered);
    connect(m_poller, &TProcessPoller::Refreshed, this, [this] {
      QString why;
      if (!SampleDone(QDateTime::currentMSecsSinceEpoch(), &why)) {
        stopWith({SaveErrorText(m_backupFile, why)});
        return;
      }
      emit Sampled();
    });
    connect(m_poller, &TProcessPoller::Failed, this, &TLineRecorder::pollFailed);
    connect(m_poller, &TProcessPoller::OtherProtocol, this, [this] { stopWith(stopMessages(true)); });
  }
  // Takes a former poll out of the queue before its buffer is emptied and refilled.
  m_poller->Hide();
  TXChgBytes& buffer = m_poller->Buffer();
  buffer.Clear();
  m_vars.clear();
  m_lastItemOf.clear();
  // m_vars and m_lastItemOf grow together in the order of m_items, so one index serves all three.
  // Running Setup during a recording would break that match.
  for (const TItem& item : m_items) {
    const TRecorderChannel& c = m_channels.at(item.Channel);
    TmueC_Var var(QString(), QString(), c.Name, c.Bit ? dtBit : dtUChar, c.Offset, c.Factor);
    if (!var.Resolve(device) || !device) {
      if (reason) *reason = QStringLiteral("Variable %1 unknown").arg(c.Name);
      buffer.Clear();
      return false;
    }
    AddVarItems(var, var.ReadCmd, &buffer);
    // The variable's bytes, whether added now or by a variable before it (two bits of one byte).
    int last = -1;
    for (int k = 0; k < buffer.Count() && last < 0; ++k)
      if (buffer.Items(k)->Cmd == var.ReadCmd && buffer.Items(k)->Addr == var.LastAddr) last = k;
    // No item reads the last byte yet, so the variable's bytes are added one by one from Addr to
    // LastAddr, and the final one marks the value as complete.
    if (last < 0) {
      buffer.Add(var.ReadCmd, var.Addr, 0, link);
      for (quint16 a = var.Addr + 1; a <= var.LastAddr; ++a) buffer.Add(var.ReadCmd, a, 0, link);
      last = buffer.Count() - 1;
    }
    m_vars.push_back(var);
    m_lastItemOf.push_back(last);
  }
  // The period is copied into the poller here, so a later SetPeriod on the recorder changes the
  // axis but not the running poll.
  m_poller->SetPeriod(m_period);
  m_poller->SetFailureDelay(FailureDelayMs);
  QString why;
  // Comes before Show because the poller drops answers while m_recording is false.
  if (!Begin(nowMs, backupFile, &why)) {
    if (reason) *reason = SaveErrorText(backupFile, why);
    return false;
  }
  m_poller->Show();
  // Show returns nothing, so Queued tells whether the poll went out; it stays false when no
  // protocol is open or the buffer is empty.
  if (!m_poller->Queued()) {
    m_recording = false;
    if (reason) *reason = stopMessages(false).join(QStringLiteral("\r\n"));
    return false;
  }
  return true;
}

void TLineRecorder::itemAnswered(int item) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  for (size_t i = 0; i < m_lastItemOf.size(); ++i) {
    // The loop goes on after a match, as two bits of one byte share an item and both take their
    // value from the same answer.
    if (m_lastItemOf[i] != item) continue;
    bool ok = false;
    const double v = m_vars[i].toValue(&m_poller->Buffer(), item, &ok);
    // An answer that cannot be converted adds no point and leaves the item's last value standing.
    if (ok) AddValue(int(i), v, now);
  }
}

// The poller tries to send again before it emits Failed, so Queued already shows whether the retry
// was accepted.
void TLineRecorder::pollFailed() {
  // A failed sample comes again by itself; one that cannot be sent (the port
  // is gone) ends the recording.
  if (m_recording && !m_poller->Queued()) stopWith(stopMessages(false));
}

QStringList TLineRecorder::stopMessages(bool otherProtocol) const {
  return StopMessages ? StopMessages(otherProtocol) : QStringList();
}

void TLineRecorder::stopWith(const QStringList& messages) {
  // A second cause arriving after the stop is ignored, so Stopped is emitted once per recording.
  // It follows End, so its handlers find Recording() false.
  if (!m_recording) return;
  End();
  emit Stopped(messages);
}
