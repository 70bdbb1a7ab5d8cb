/*
 * Records bus values into chart lines in a loop driven by replies, not by a timer. Start sets up
 * the lines and queues up to three buffers, one each for K1 telegrams, named symbols and eBUS
 * reads; a finished reply comes back through event, adds points to the lines and queues the next
 * request. Failed requests go to a single-shot retry timer, while m_timer only watches for a loop
 * that has fallen silent. IsStopped gates all of this: Queue does nothing and replies are ignored
 * while it is set.
 */
#include "logger/loggerengine.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTimer>
#include <cmath>

#include "bus/busprot.h"
#include "bus/chipcomservices.h"
#include "core/busdevice.h"
#include "core/inifile.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/windowhandles.h"
#include "core/xchgbyte.h"
#include "logger/dlini.h"
#include "logger/legends.h"
#include "shell/devicetable.h"

using namespace Qt::StringLiterals;

// ---- tables and pure rules ----------------------------------------------------------------------------

namespace {
// What a recorded channel takes from its DL.INI keys as they stand; the source adjusts the rest.
TLoggerChannel ChannelOf(const TChannelKeys& k) {
  TLoggerChannel c;
  c.TelAdr = k.TelAdr;
  c.Offset = k.Offset;
  c.Gain = k.Gain;
  c.DataTyp = k.DataTyp;
  c.Min = k.Min;
  c.Max = k.Max;
  c.Mask = k.Mask;
  return c;
}
}  // namespace

// The type name must match exactly, while the ident is only searched for a part. An HLD with
// neither KS00 nor KS01 in its ident is kind 4, and an unknown type is kind 0.
int K1KindOf(const QString& typeName, const QString& ident) {
  if (typeName == u"MRZ"_s) return 1;
  if (typeName == u"HLD"_s) {
    if (ident.contains(u"KS01"_s)) return 2;
    return ident.contains(u"KS00"_s) ? 2 : 4;
  }
  if (typeName == u"HLD_FW3"_s) return 7;
  if (typeName == u"JNP"_s) return 3;
  if (typeName == u"VTK570"_s) return 5;
  return 0;
}

// Kind 0 and a kind that the table does not hold both end in the default process image request.
QByteArray K1Request(int k1Kind) {
  for (const TK1Telegram& t : K1Telegrams) {
    if (t.Kind != k1Kind) continue;
    return k1Kind == 0 ? CComProcessImage() : CComProcessImage(t.Device, t.Layout);
  }
  return CComProcessImage();
}

// The result is the slave address, then the master address. For the telegram addresses 13, 15 and
// 18 the master is always the slave minus 5, and the master passed in is ignored: address 13 with
// slave 246 gives slave 21 and master 16.
TEBusTarget EBusTarget(int telAdr, int slave, int master) {
  if (telAdr == 15 || telAdr == 18) {
    for (const TSlaveRemap& r : EBusSlaveRemap)
      if (r.From == slave) return {r.To, r.To - 5};
    return {slave, slave - 5};
  }
  if (telAdr == 13) {
    const int to = slave == 246 ? 21 : slave;
    return {to, to - 5};
  }
  return {slave, master};
}

// A reply of 10 bytes allows the positions 1 to 8; outside them the result is false and raw stays
// untouched. The data type decides the byte order: the bytes 01 2C are 300 as dtUInt but 11265 as
// dtU2Byte.
bool K1Raw(const QByteArray& reply, const TLoggerChannel& c, int& raw) {
  // Positions count from the length byte; the data end before the CRC.
  const int dataEnd = int(reply.size()) - 2;  // last data position
  const int t = c.TelAdr;
  if (t < 1 || t > dataEnd) return false;
  const int a = quint8(reply[t]);
  // A channel on the last data position has no second byte, so 0 is used and nothing is read from
  // the CRC.
  const int b = t + 1 <= dataEnd ? quint8(reply[t + 1]) : 0;
  switch (c.DataTyp) {
    case dtUInt:
      raw = a * 256 + b;
      break;
    case dtSInt:
      // The cast through 16 bits brings in the sign: FF F6 becomes -10, not 65526.
      raw = qint16(quint16(a * 256 + b));
      break;
    case dtU2Byte:
    case dtUIntNEC:
      raw = b * 256 + a;
      break;
    case dtSIntNEC:
      raw = qint16(quint16(b * 256 + a));
      break;
    case dtUMask:
      // Only the first byte is tested, so mask bits above bit 7 have no effect.
      raw = (a & c.Mask) > 0 ? 1 : 0;
      break;
    default:
      raw = a;
      break;
  }
  return true;
}

// Gain is applied before Offset, and the limits act on the scaled value: raw 300 with Gain 0.1 and
// Offset 0 gives 30. Min is checked last, so it wins should it lie above Max.
double ScaledValue(const TLoggerChannel& c, double raw) {
  double v = raw * c.Gain + c.Offset;
  if (v > c.Max) v = c.Max;
  if (v < c.Min) v = c.Min;
  return v;
}

// The low byte comes first: 2C 01 is 300. FFFF counts as no value and gives false, and raw is then
// unchanged. 8000 becomes 0 for dtUInt only; as dtSInt it stays -32768.
bool EBusRaw(quint8 lo, quint8 hi, int dataTyp, int& raw) {
  const quint16 word = quint16(hi << 8 | lo);
  if (word == 0xFFFF) return false;
  raw = dataTyp == dtSInt ? int(qint16(word)) : int(word);
  if (dataTyp == dtUInt && word == 0x8000) raw = 0;
  return true;
}

// Rounds to tenths before splitting, so 12.34 gives 12 and 3. A negative value carries its sign in
// both parts: -1.25 gives -1 and -3.
std::pair<int, int> FlameDigits(double v) {
  const long r = std::lround(v * 10.0);
  return {int(r / 10), int(r % 10)};
}

// The share of swap space in use: 1000 total with 250 free gives 75. A file that can't be opened
// counts as 0, so it does not keep a recording from starting.
int MemoryUsePercent() {
  QFile file(u"/proc/meminfo"_s);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  qint64 total = 0, free = 0;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() < 2) continue;
    if (f[0] == "SwapTotal:") total = f[1].toLongLong();
    if (f[0] == "SwapFree:") free = f[1].toLongLong();
  }
  // No swap: nothing can run full.
  if (total <= 0) return 0;
  return 100 - int(std::lround(double(free) / double(total) * 100.0));
}

// ---- the engine ---------------------------------------------------------------------------------------

TLoggerEngine::TLoggerEngine(TDeviceTable& table, QObject* parent)
    : QObject(parent), m_table(table), m_symbolBuffer(std::make_unique<TXChgBytes>(this)) {
  // These three functions can be replaced from outside. Now must stay set, because NowMs calls it
  // without a check; the other two are tested before use and may be empty.
  Now = [] { return QDateTime::currentMSecsSinceEpoch(); };
  MemoryUse = [] { return MemoryUsePercent(); };
  LanguageSuffix = [] { return LangText(u"strsLanguage"_s); };
  m_symbolBuffer->Wnd = this;
  m_timer = new QTimer(this);
  connect(m_timer, &QTimer::timeout, this, &TLoggerEngine::TimerTick);
  // The buffer is fetched through a function at the time the timer fires, since the K1 and eBUS
  // buffers do not exist yet here and are created by Start.
  auto retry = [this](QTimer*& timer, std::function<TXChgBytes*()> buffer) {
    timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, buffer] {
      if (TXChgBytes* b = buffer(); b && !IsStopped) Queue(b, 0);
    });
  };
  retry(m_retryK1, [this] { return m_k1Buffer.get(); });
  retry(m_retrySymbol, [this] { return m_symbolBuffer.get(); });
  retry(m_retryEBus, [this] { return m_ebusBuffer.get(); });
}

// The buffers are taken out of the protocol's queue before they are destroyed, so that it keeps no
// pointer to them. IsStopped is set first, so nothing gets queued again meanwhile.
TLoggerEngine::~TLoggerEngine() {
  IsStopped = true;
  Withdraw(m_k1Buffer.get());
  Withdraw(m_symbolBuffer.get());
  Withdraw(m_ebusBuffer.get());
}

TXChgBytes* TLoggerEngine::SymbolBuffer() const { return m_symbolBuffer.get(); }
TXChgBytes_CCom* TLoggerEngine::K1Buffer() const { return m_k1Buffer.get(); }
TXChgBytes_eBus* TLoggerEngine::EBusBuffer() const { return m_ebusBuffer.get(); }

qint64 TLoggerEngine::NowMs() const { return Now(); }

bool TLoggerEngine::ProtocolOpen() { return ActiveProtocol && ActiveProtocol->IsOpen(); }

// The axes and the order of the process values go by table entry 1, although SetUpChannels walks
// the table from entry 0. The result may be null.
const TDeviceEntry* TLoggerEngine::FirstDevice() const { return m_table.Entry(1); }

QString TLoggerEngine::RateText() const {
  return DataLoggerText(u"IDS_0"_s, u"Abtastrate"_s) + u' ' +
         QString::fromUtf8(RateSettings[size_t(RateIndex)].Name);
}

QString TLoggerEngine::RangeText() const {
  return DataLoggerText(u"IDS_2"_s, u"Anzeigebereich"_s) +
         QString::fromUtf8(RangeSettings[size_t(RangeIndex)].Label);
}

// An index outside the table leaves the old rate in force. SampleInterval is the pause before the
// next request; the timer interval set here serves only the watchdog in TimerTick.
void TLoggerEngine::SetRate(int index) {
  if (index < 0 || index >= int(RateSettings.size())) return;
  RateIndex = index;
  const TRateSetting& r = RateSettings[size_t(index)];
  SampleInterval = r.IntervalMs;
  FlushLines = r.FlushLines();
  m_timer->setInterval(r.TimerMs());
  emit StatusPanel(0, RateText());
}

void TLoggerEngine::SetRange(int index) {
  if (index < 0 || index >= int(RangeSettings.size())) return;
  RangeIndex = index;
  emit StatusPanel(1, RangeText());
}

void TLoggerEngine::Open() {
  ReplyCount = 0;
  LoggerState = Selecting;
  m_lines.Clear();
  TIniFile ini(DlIniPath());
  const TDataLoggerSettings d = ReadDataLoggerSettings(ini);
  SetRate(d.Abtastrate);
  SetRange(d.Bereich);
  m_leftMin = d.Min;
  m_leftMax = d.Max;
  LineWidth = d.LineWidth;
  UseTmpFile = d.TmpFile;
  Video = d.Video;
  TurboFactor = d.TurboFactor;
  StartTime = LastTime = NowMs();
  SetUpAxes(false);
  TChartLine base;
  base.Tag = LineTagDesign;
  base.Visible = false;
  base.InLegend = false;
  m_lines.Add(base);
  emit LinesReset();
}

// The axes by the first device's family (its display name).
void TLoggerEngine::SetUpAxes(bool atStart) {
  const QString name = FirstDevice() ? FirstDevice()->Name : QString();
  Axes.LeftTitle = DataLoggerText(u"strcAxxis_Temp"_s, u"Temperatur [°C]"_s);
  Axes.RightTitle = DataLoggerText(u"strcAxxis_Speed"_s, u"Drehzahl [U/min]"_s);
  Axes.RightVisible = true;
  Axes.LeftLabels = true;
  Axes.LeftMin = m_leftMin;
  Axes.LeftMax = m_leftMax;
  const qsizetype rq = name.indexOf(u"RQ"_s);
  // "MRQ" contains "RQ" too, so an "RQ" right after an "M" does not count. Only the first "RQ" in
  // the name is looked at.
  const bool isRq = rq >= 0 && !(rq > 0 && name[rq - 1] == u'M');
  const bool isVtk = name.contains(u"VTK"_s);
  // With atStart false the family decides titles, labels and the right axis, and the range from
  // DL.INI stays except for MRZ. With true the code after this block runs instead and gives RQ and
  // VTK ranges of their own.
  if (!atStart) {
    if (isRq) {
      Axes.LeftTitle = DataLoggerText(u"IDS_10"_s, u"Position"_s);
      Axes.RightVisible = false;
    } else if (name.contains(u"HLD"_s)) {
      Axes.RightVisible = false;
    } else if (isVtk || name.contains(u"MRQ"_s)) {
      Axes.LeftTitle = DataLoggerText(u"IDS_12"_s, u"Flammenstrom"_s);
      Axes.RightVisible = false;
    } else if (name.contains(u"MRZ"_s)) {
      Axes.LeftTitle = DataLoggerText(u"strcDigitalSignals"_s, u"Digital signals"_s);
      Axes.LeftLabels = false;
      Axes.RightVisible = false;
      Axes.LeftMin = -60;
      Axes.LeftMax = 10;
    }
    if (name.contains(u"YJ715"_s)) Axes.RightVisible = false;
    return;
  }
  const bool family = isVtk || name.contains(u"MRQ"_s) || name.contains(u"RQ"_s) || name.contains(u"MRZ"_s) ||
                      name.contains(u"HLD"_s);
  Axes.RightVisible = !family;
  if (isRq) {
    Axes.LeftMin = -12;
    Axes.LeftMax = 105;
    Axes.LeftTitle = DataLoggerText(u"IDS_10"_s, u"Position"_s);
  } else if (isVtk) {
    Axes.LeftTitle = DataLoggerText(u"IDS_12"_s, u"Flammenstrom"_s);
    Axes.LeftMax = 30;
    Axes.LeftMin = name.contains(u"570"_s) ? -56 : -32;
  }
}

void TLoggerEngine::UpdateAxisTitles() {
  // SetUpAxes rewrites the ranges as well, so it is run on the side and only its titles and
  // visibility flags are copied onto the saved axes. Otherwise the current ranges would fall back
  // to those of DL.INI.
  const TAxes kept = Axes;
  SetUpAxes(false);
  const TAxes titled = Axes;
  Axes = kept;
  Axes.LeftTitle = titled.LeftTitle;
  Axes.RightTitle = titled.RightTitle;
  Axes.RightVisible = titled.RightVisible;
  Axes.LeftLabels = titled.LeftLabels;
}

void TLoggerEngine::BeginSelection() {
  LoggerState = Selecting;
  m_timer->stop();
  emit StateChanged();
}

void TLoggerEngine::EndSelection() {
  ClearRecording();
  emit StateChanged();
}

// The channel records and m_itemLines hold indices into m_lines, so they have to be emptied
// together with it; an index left over would point to a wrong line or past the end.
void TLoggerEngine::ClearRecording() {
  m_viewList.Clear();
  m_itemLines.clear();
  m_lines.Clear();
  m_k1.clear();
  m_ebus.clear();
  NoValueChannels.clear();
  TChartLine base;
  base.Tag = LineTagDesign;
  base.Visible = false;
  base.InLegend = false;
  m_lines.Add(base);
  emit LinesReset();
}

int TLoggerEngine::AddChannelLine(const QString& title, const QString& raw, bool digital, int colourIndex,
                                  bool dashed, int width, bool ebus, int* base, int* zeroLine) {
  TChartLine line;
  line.Title = title;
  // There are 13 colours, after which they repeat. The K1 and symbol callers ask for a dashed pen
  // from channel 13 on, so channel 13 has the colour of channel 0 but stays distinguishable.
  line.Colour = QColor::fromRgba(LineColours[size_t(colourIndex % 13)]);
  line.Width = width;
  line.Style = dashed ? Qt::DashLine : Qt::SolidLine;
  line.Tag = digital ? LineTagDigital : LineTagAnalog;
  line.Step = digital;
  const int index = m_lines.Add(line, raw);
  *zeroLine = -1;
  if (digital) {
    *base -= 2;
    TChartLine zero;
    zero.Title = ebus ? QString() : u"ZL "_s + title;
    zero.Colour = line.Colour;
    zero.Width = ebus ? LineWidth : 1;
    zero.Style = Qt::DotLine;
    // The tag doubles as the value at which the zero line is drawn; ZeroLinePoints and EBusDone
    // append it as the point's value.
    zero.Tag = *base;
    zero.Step = true;
    zero.InLegend = false;
    *zeroLine = m_lines.Add(zero);
  }
  return index;
}

// The lines and requests of every selected channel; false with the first
// bad DL.INI value in *error.
bool TLoggerEngine::SetUpChannels(QString* error) {
  TIniFile ini(DlIniPath());
  if (ini.ReadFailed()) {
    *error = ini.ErrorString();
    return false;
  }
  // A channel is logged when the legend the selection dialog showed it by
  // carries the "+", for every source alike.
  const QString suffix = LanguageSuffix ? LanguageSuffix() : QString();
  auto shownLegend = [&](const TDeviceEntry& entry, int channel) {
    return ReadShownLegend(ini, entry.TypeName, entry.TypeName2, channel, suffix);
  };
  // Running channel number: every selected channel counts, whether it gets a
  // line or not, so that the channels after one that drops out keep their
  // colours and pens.
  int s = 0;
  int base = 0;  // digital band base
  const std::shared_ptr<TBusDevice> savedDevice = CurrentBusDevice;
  // Every error exit after this point has to go through fail, as CurrentBusDevice is switched for
  // each symbol device and must be put back.
  auto fail = [&](const QString& why) {
    *error = why;
    CurrentBusDevice = savedDevice;
    return false;
  };
  for (int e = 0; e < TDeviceTable::Size; ++e) {
    const TDeviceEntry* entry = m_table.Entry(e);
    if (!entry || entry->Name.isEmpty() || entry->TypeName.isEmpty()) continue;
    const QString section = entry->TypeName;
    const TChannelCount count = ReadChannelCount(ini, section);
    if (!count.Error.isEmpty()) return fail(count.Error);
    if (count.K1) {
      K1Kind = K1KindOf(entry->TypeName, entry->Ident);
      for (int i = 0; i < count.Count; ++i) {
        const QString legend = shownLegend(*entry, i);
        if (!IsSelectedLegend(legend)) continue;
        const TChannelKeys k = ReadChannelKeys(ini, section, i, TChannelSource::K1);
        if (!k.Ok()) return fail(k.Error);
        const int channel = s++;
        const QString raw = WithoutPlus(legend);
        const QString title = TranslateLegend(raw);
        // The running number was already taken above, so a channel that drops out here is only
        // named in NoValueChannels and gets neither line nor record.
        if (k.TelAdr <= 0 || int(m_k1.size()) >= MaxRecords) {
          NoValueChannels << title;
          continue;
        }
        const bool digital =
            IsDigitalLegend(title) || k.DataTyp == dtBit || (K1Kind != 0 && k.DataTyp == dtUMask);
        TLoggerChannel c = ChannelOf(k);
        c.Line = AddChannelLine(title, raw, digital, channel, channel >= 13, LineWidth, false, &base,
                                &c.ZeroLine);
        // State 0 lies at base, since ScaledValue adds Offset: with base -2 and Gain 1, raw 0
        // gives -2 and raw 1 gives -1.
        if (digital) c.Offset = c.Min = base;
        m_k1.push_back(c);
      }
    } else if (count.Count > 0 && entry->BusDevice) {
      CurrentBusDevice = entry->BusDevice;
      for (int i = 0; i < count.Count; ++i) {
        const QString legend = shownLegend(*entry, i);
        if (!IsSelectedLegend(legend)) continue;
        const TChannelKeys k = ReadChannelKeys(ini, section, i, TChannelSource::Symbol);
        if (!k.Ok()) return fail(k.Error);
        const int channel = s++;
        const QString raw = WithoutPlus(legend);
        const QString title = TranslateLegend(raw);
        auto item = std::make_unique<TGraphItem>(TGraphItemArgs{.Name = k.Varname});
        // The declared type is the item's own before its name is resolved: a
        // bit symbol declared "Bit" resolves silently, one declared otherwise
        // is told once that it becomes a bit.
        item->DataTyp = k.DataTyp;
        if (k.DataTyp == dtUMask) item->DataSelMask = quint16(k.Mask);
        if (!item->Resolve(entry->BusDevice, false)) {
          NoValueChannels << title;
          continue;
        }
        const bool digital = IsDigitalLegend(title) || k.DataTyp == dtBit;
        int zero = -1;
        const int line = AddChannelLine(title, raw, digital, channel, channel >= 13,
                                        channel >= 13 ? 1 : LineWidth, false, &base, &zero);
        item->Colour = m_lines.Line(line).Colour;
        if (digital) {
          // Two states in the band base..base + 1; a Gain not above 0 turns
          // them round (a set bit at base).
          item->Offset = k.Gain > 0 ? base : base + 1;
          if (k.Gain <= 0) item->Factor = k.Gain;
          item->MinValue = base;
          item->MaxValue = base + 1;
        } else {
          item->Offset = k.Offset;
          item->Factor = k.Gain;
          // A Min of 0 counts as not set, and Offset becomes the lower limit. A Max of 100 leaves
          // the item's own maximum alone.
          item->MinValue = k.Min != 0 ? k.Min : k.Offset;
          if (k.Max != 100) item->MaxValue = k.Max;
        }
        // The item is moved away here, so all its settings must be made before. Both lists grow in
        // step: entry n of m_itemLines is the line of item n in m_viewList.
        m_viewList.Add(std::move(item));
        m_itemLines.push_back(line);
      }
    } else if (count.Count > 0) {
      for (int i = 0; i < count.Count; ++i) {
        const QString legend = shownLegend(*entry, i);
        if (!IsSelectedLegend(legend)) continue;
        const TChannelKeys k = ReadChannelKeys(ini, section, i, TChannelSource::EBus);
        if (!k.Ok()) return fail(k.Error);
        ++s;
        const QString title = WithoutPlus(legend);
        if (k.TelAdr <= 0 || int(m_ebus.size()) >= MaxRecords) {
          NoValueChannels << title;
          continue;
        }
        const TEBusTarget target = EBusTarget(k.TelAdr, entry->SlaveAdr, entry->MasterAdr);
        const bool digital = IsDigitalLegend(title);
        TLoggerChannel c = ChannelOf(k);
        // An eBUS channel has no use for a bit mask, so Mask carries the master address from here
        // on; PrepareEBus reads it back as DstMaster.
        c.Mask = target.Master;
        c.SlaveAdr = target.Slave;
        // The colour follows the channel's place within its device, not the running number, and
        // the pen is solid throughout.
        c.Line = AddChannelLine(title, QString(), digital, i, false, LineWidth, true, &base, &c.ZeroLine);
        if (digital) c.Offset = c.Min = base;
        m_ebus.push_back(c);
      }
    }
  }
  CurrentBusDevice = savedDevice;
  // The process values a VTK 4xx or MRQ shows in a fixed order; the others leave.
  const QString first = FirstDevice() ? FirstDevice()->Name : QString();
  if (m_viewList.Count() > 0 && (first.contains(u"VTK 4"_s) || first.contains(u"MRQ"_s))) {
    // Remembers which line belongs to which item before the order changes. Afterwards the saved
    // pointers are only compared, never followed, as an item that left the list may be gone.
    std::vector<std::pair<TViewItem*, int>> before;
    for (int i = 0; i < m_viewList.Count(); ++i) before.emplace_back(m_viewList[i], m_itemLines[size_t(i)]);
    TViewList::OrderProcessValues(m_viewList);
    std::vector<int> kept;
    for (int i = 0; i < m_viewList.Count(); ++i)
      for (const auto& [item, line] : before)
        if (item == m_viewList[i]) kept.push_back(line);
    for (const auto& [item, line] : before)
      if (std::find(kept.begin(), kept.end(), line) == kept.end()) {
        NoValueChannels << m_lines.Line(line).Title;
        // The line is hidden and not removed, because removing it would shift the indices that the
        // other channels hold.
        m_lines.Line(line).InLegend = false;
        m_lines.Line(line).Visible = false;
      }
    m_itemLines = kept;
  }
  return true;
}

bool TLoggerEngine::Start() {
  LoggerState = Running;
  ReplyCount = 0;
  // Requests of an earlier run are withdrawn before the lists that their replies refer to are
  // emptied.
  Withdraw(m_k1Buffer.get());
  Withdraw(m_symbolBuffer.get());
  Withdraw(m_ebusBuffer.get());
  const qint64 now = NowMs();
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(now);
  ChartTitle = DataLoggerText(u"IDS_17"_s, u"Datenaufzeichnung"_s) + u' ' +
               QLocale().toString(when.date(), QLocale::ShortFormat) + u' ' +
               QLocale().toString(when.time(), QLocale::LongFormat);
  ClearRecording();
  m_symbolBuffer->Clear();
  SetUpAxes(true);
  if (Axes.RightVisible) {
    TChartLine right;
    right.Tag = LineTagDesign;
    right.Visible = false;
    right.InLegend = false;
    right.RightAxis = true;
    m_lines.Add(right);
  }
  {
    // LineWidth has to be read before SetUpChannels, which builds the pens from it.
    TIniFile ini(DlIniPath());
    const TDataLoggerSettings d = ReadDataLoggerSettings(ini);
    LineWidth = d.LineWidth;
    UseTmpFile = d.TmpFile;
  }
  QString error;
  if (!SetUpChannels(&error)) {
    // Channels set up before the bad value are thrown away, so no half-built recording remains.
    // The engine is stopped before the error is shown.
    ClearRecording();
    Stop();
    ShowError(error);
    return false;
  }
  emit LinesReset();
  if (!NoValueChannels.isEmpty())
    emit StatusPanel(
        3, DataLoggerText(u"strcNoValueChannels"_s, u"Ohne Werte:"_s) + u' ' + NoValueChannels.join(u", "_s));
  const bool any = !m_k1.empty() || m_viewList.Count() > 0 || !m_ebus.empty();
  if (any && RecordingStarting) {
    QString why;
    // The callback can refuse the start. It is asked only when there is something to record, and
    // an empty reason means that no message is shown.
    if (!RecordingStarting(&why)) {
      Stop();
      if (!why.isEmpty()) ShowError(why);
      return false;
    }
  }
  // The clock is read again because the set-up and the callback took time; the axis should begin
  // where the recording does.
  StartTime = LastTime = m_lastCycle = NowMs();
  Axes.BottomMin = StartTime;
  Axes.BottomMax = StartTime + DisplayRangeMs();
  emit StatusPanel(1, RangeText());
  if (!any) {
    Stop();
    ShowMessage(DataLoggerText(u"IDS_24"_s, u"No values selected!!"_s));
    return false;
  }
  if (MemoryUse && MemoryUse() > MemoryLimitPercent) {
    Stop();
    emit StatusPanel(0, DataLoggerText(u"strcPageFileFull"_s, u"Page file too full, recording stopped"_s));
    return false;
  }
  // Must come before the first Queue, which returns at once while IsStopped is set.
  IsStopped = false;
  WatchdogTicks = 0;
  if (!m_k1.empty()) {
    if (!m_k1Buffer) m_k1Buffer = std::make_unique<TXChgBytes_CCom>(this);
    m_k1Buffer->InitRaw(this);
    // The buffer is kept from run to run, but K1Kind may have changed with the devices, so the
    // request is built anew each time.
    m_k1Buffer->Request = K1Request(K1Kind);
    Queue(m_k1Buffer.get(), 0);
  }
  if (m_viewList.Count() > 0) {
    m_viewList.createXChgBytes(m_symbolBuffer.get());
    const QString name = ActiveProtocol ? ActiveProtocol->Name.toUpper() : QString();
    if (name == u"FENK"_s || name == u"EBUS"_s) m_symbolBuffer->SortItems();
    Queue(m_symbolBuffer.get(), 0);
  }
  if (!m_ebus.empty()) {
    eBusFailures = 0;
    if (!m_ebusBuffer) {
      m_ebusBuffer = std::make_unique<TXChgBytes_eBus>(this);
      m_ebusBuffer->Add(xcReadRam, 0, 0);
      m_ebusBuffer->IsRaw = true;
      m_ebusBuffer->Wnd = this;
    }
    PrepareEBus(0, 0);
  }
  m_timer->start();
  emit StateChanged();
  return true;
}

// All eBUS channels share one buffer, so only one is asked at a time, and m_ebusRecord notes
// which. The address goes out low byte first, followed by the count of 2: address 300 is sent as
// 2C 01 02. Tag keeps the full address, by which EBusDone finds the channel again.
void TLoggerEngine::PrepareEBus(int record, int delayMs) {
  m_ebusRecord = record;
  const TLoggerChannel& c = m_ebus[size_t(record)];
  TXChgBytes_eBus& b = *m_ebusBuffer;
  b.Kind = ebMasterSlave;
  b.DstMaster = quint8(c.Mask);
  b.DstSlave = quint8(c.SlaveAdr);
  b.PB = 0x09;
  b.SB = 0x02;
  b.TxCount = 3;
  b.TxData[0] = quint8(c.TelAdr & 0xFF);
  b.TxData[1] = quint8((c.TelAdr >> 8) & 0xFF);
  b.TxData[2] = 2;
  b.Tag = quint32(c.TelAdr);
  // EBusDone judges the answer by this count, so the count of the previous reply must not remain.
  b.RxCount = 0;
  Queue(m_ebusBuffer.get(), delayMs);
}

// A buffer still under way is cancelled and taken out first, so that it never stands in the queue
// twice. With no protocol, or when Send refuses, the retry timer takes over.
void TLoggerEngine::Queue(TXChgBytes* buffer, int delayMs) {
  if (!buffer || IsStopped) return;
  if (buffer->State != xsIdle) {
    buffer->Cancel();
    if (ActiveProtocol) ActiveProtocol->RemoveService(buffer);
  }
  buffer->Schedule(delayMs);
  if (!ActiveProtocol || !ActiveProtocol->Send(buffer)) RetryLater(buffer);
}

// Starting a timer that is already running restarts it, so each buffer has at most one retry
// pending.
void TLoggerEngine::RetryLater(TXChgBytes* buffer) {
  QTimer* timer = buffer == m_k1Buffer.get()       ? m_retryK1
                  : buffer == m_symbolBuffer.get() ? m_retrySymbol
                                                   : m_retryEBus;
  timer->start(FailureRetryMs);
}

// Null is allowed, since the K1 and eBUS buffers exist only after a run that needed them. Without
// a protocol the buffer unlinks itself from the queue directly.
void TLoggerEngine::Withdraw(TXChgBytes* buffer) {
  if (!buffer) return;
  buffer->Cancel();
  if (ActiveProtocol)
    ActiveProtocol->RemoveService(buffer);
  else
    UnlinkFromQueue(buffer);
}

// Works as a toggle between Running and Paused; in other states it only emits StateChanged.
// Resuming clears IsStopped before queueing, and the eBUS buffer goes on with the channel it was
// last prepared for.
void TLoggerEngine::Pause() {
  if (LoggerState == Paused) {
    LoggerState = Running;
    IsStopped = false;
    WatchdogTicks = 0;
    if (m_viewList.Count() > 0) Queue(m_symbolBuffer.get(), 10);
    if (m_ebusBuffer && !m_ebus.empty()) Queue(m_ebusBuffer.get(), 10);
    if (m_k1Buffer && !m_k1.empty()) Queue(m_k1Buffer.get(), 10);
    m_timer->start();
  } else if (LoggerState == Running) {
    if (RecordingEnding) RecordingEnding();
    LoggerState = Paused;
    WatchdogTicks = 0;
    IsStopped = true;
    for (QTimer* t : {m_retryK1, m_retrySymbol, m_retryEBus}) t->stop();
    Withdraw(m_ebusBuffer.get());
    Withdraw(m_symbolBuffer.get());
    Withdraw(m_k1Buffer.get());
    m_timer->stop();
  }
  emit StateChanged();
}

// Can be called in any state, and Start uses it on its failure paths too. RecordingEnding is
// called each time, so it has to cope with no recording having begun.
void TLoggerEngine::Stop() {
  if (RecordingEnding) RecordingEnding();
  LoggerState = Stopped;
  m_timer->stop();
  WatchdogTicks = 0;
  IsStopped = true;
  for (QTimer* t : {m_retryK1, m_retrySymbol, m_retryEBus}) t->stop();
  Withdraw(m_ebusBuffer.get());
  Withdraw(m_symbolBuffer.get());
  Withdraw(m_k1Buffer.get());
  emit StateChanged();
}

void TLoggerEngine::Close() {
  Stop();
  TIniFile ini(DlIniPath());
  const QString s = QString::fromLatin1(DataLoggerSection);
  ini.WriteInteger(s, u"Abtastrate"_s, RateIndex);
  ini.WriteInteger(s, u"Bereich"_s, RangeIndex);
  ini.WriteInteger(s, u"LineWidth"_s, LineWidth);
  // The range is stored as whole numbers, and the conversion cuts towards zero: 99.9 is saved as
  // 99. Open reads these keys back.
  ini.WriteInteger(s, u"Min"_s, int(Axes.LeftMin));
  ini.WriteInteger(s, u"Max"_s, int(Axes.LeftMax));
  SaveDlIni(ini);
  SendMessage(MainWindowHandle.data(), WM_CLOSE_FLAME_MONITOR, qintptr(1), qintptr(0));
}

// Finished cycles and eBUS replies set WatchdogTicks back to 0, so the limit is reached only after
// a silence of WatchdogLimit ticks. The eBUS and symbol requests are then queued anew.
void TLoggerEngine::TimerTick() {
  if (LoggerState != Running) return;
  if (++WatchdogTicks < WatchdogLimit) return;
  WatchdogTicks = 0;
  if (m_ebusBuffer && !m_ebus.empty()) Queue(m_ebusBuffer.get(), 10);
  if (m_viewList.Count() > 0) Queue(m_symbolBuffer.get(), 10);
}

bool TLoggerEngine::event(QEvent* e) {
  if (TWinMessage* m = AsWinMessage(e)) {
    // The cast gives null when the object is gone or of another type; the handlers check for that.
    auto* buffer = qobject_cast<TXChgBytes*>(m->LObject.data());
    switch (m->Msg) {
      case WM_XCHG_ITEM_DONE:
        WMXChgItemDone(buffer, int(m->WParam));
        return true;
      case WM_XCHG_DONE:
        WMXChgDone(buffer);
        return true;
      case WM_XCHG_FAILED:
        WMXChgFailed(buffer);
        return true;
      case WM_XCHG_OTHER_PROTOCOL:
        if (buffer && buffer == m_k1Buffer.get()) WMXChgFailed(buffer);
        return true;
      default:
        return true;
    }
  }
  return QObject::event(e);
}

void TLoggerEngine::SendFlame(int msg, double value) {
  const auto [whole, tenths] = FlameDigits(value);
  SendMessage(FlameMonitorHandle.data(), msg, qintptr(whole), qintptr(tenths));
}

void TLoggerEngine::WMXChgItemDone(TXChgBytes* buffer, int item) {
  if (IsStopped || !buffer || buffer != m_symbolBuffer.get()) return;
  ++ReplyCount;
  // Distribute comes first because the loop stores LastValue. One item may match several entries
  // of the view list, so the search goes on behind each hit.
  m_viewList.Distribute(buffer, item);
  const qint64 now = NowMs();
  for (int at = m_viewList.FindMatch(buffer, item, 0); at >= 0;
       at = m_viewList.FindMatch(buffer, item, at + 1))
    if (at < int(m_itemLines.size()))
      m_lines.Line(m_itemLines[size_t(at)]).Append(now, m_viewList[at]->LastValue);
  SendFlame(WM_FLAME_PILOT, m_viewList.ValueByName(u"Z_ION_DMUEA"_s));
  SendFlame(WM_FLAME_MAIN, m_viewList.ValueByName(u"H_ION_DMUEA"_s));
}

void TLoggerEngine::ZeroLinePoints(qint64 now) {
  for (int i = 0; i < m_lines.Count(); ++i)
    if (IsZeroLineTag(m_lines.Line(i).Tag)) m_lines.Line(i).Append(now, m_lines.Line(i).Tag);
}

// The panel shows the measured time since the last cycle, not the rate that was set: 1250 ms
// appears as "1.250s". Touch comes last, when all points of the cycle are in place.
void TLoggerEngine::CycleStep() {
  const qint64 now = NowMs();
  emit StatusPanel(0, DataLoggerText(u"IDS_0"_s, u"Abtastrate"_s) + u' ' +
                          QString::number(double(now - m_lastCycle) / 1000.0, 'f', 3) + u's');
  m_lastCycle = now;
  if (CycleCompleted) CycleCompleted();
  ZeroLinePoints(now);
  WatchdogTicks = 0;
  m_lines.Touch();
}

void TLoggerEngine::WMXChgDone(TXChgBytes* buffer) {
  if (IsStopped || !buffer) return;
  if (buffer != m_k1Buffer.get() && buffer != m_symbolBuffer.get() && buffer != m_ebusBuffer.get()) return;
  // The time base gets one point per answered request, at the very time its
  // values get theirs: a saved file's row takes each column's latest point
  // not later than the row's time, so a value a moment later would land one
  // row late and the last cycle's values in none.
  const qint64 now = NowMs();
  if (buffer == m_ebusBuffer.get()) {
    EBusDone(now);
  } else if (buffer == m_symbolBuffer.get()) {
    m_lines.Line(0).Append(now, 0);
    LastTime = now;
    CycleStep();
    // The next request is scheduled only after this reply, so a slow bus lengthens the cycle and
    // requests do not pile up.
    Queue(buffer, SampleInterval);
    ++ReplyCount;
    emit StatusPanel(2, QString::number(ReplyCount));
  } else {
    K1Done(now);
  }
}

void TLoggerEngine::K1Done(qint64 now) {
  const QByteArray& reply = m_k1Buffer->Reply;
  // Only whole telegrams reach here; a refusal (a single byte) is a failure
  // and no time-base point: a row there would only repeat the last values.
  if (ParseCComReply(reply).Kind != TCComReply::Telegram) {
    WMXChgFailed(m_k1Buffer.get());
    return;
  }
  m_lines.Line(0).Append(now, 0);
  for (const TLoggerChannel& c : m_k1) {
    int raw = 0;
    // A position outside the reply gives this channel no point; the others still get theirs.
    if (!K1Raw(reply, c, raw)) continue;
    if (K1Kind == 3 && c.TelAdr == 11)
      SendMessage(FlameMonitorHandle.data(), WM_FLAME_PILOT, qintptr(raw / 10), qintptr(raw % 10));
    // The raw number is split before scaling: 12345 is sent as 12 and 3. For kind 3 above, 123
    // gives the same pair.
    if (K1Kind == 5 && c.TelAdr == 25)
      SendMessage(FlameMonitorHandle.data(), WM_FLAME_PILOT, qintptr(raw / 1000),
                  qintptr((raw % 1000) / 100));
    m_lines.Line(c.Line).Append(now, ScaledValue(c, raw));
  }
  LastTime = now;
  ++ReplyCount;
  emit StatusPanel(2, QString::number(ReplyCount));
  CycleStep();
  // The pause is shortened by 100 ms but never negative: 1000 becomes 900, and 50 becomes 0.
  Queue(m_k1Buffer.get(), qMax(0, SampleInterval - 100));
}

void TLoggerEngine::EBusDone(qint64 now) {
  WatchdogTicks = 0;
  TXChgBytes_eBus& b = *m_ebusBuffer;
  // Fewer than two data bytes is no answer to a two-byte read: a failure, no
  // time-base point.
  if (b.RxCount < 2) {
    WMXChgFailed(&b);
    return;
  }
  m_lines.Line(0).Append(now, 0);
  eBusFailures = 0;
  int matched = -1;
  // The channel is found from the address and slave that the buffer itself carries, not from
  // m_ebusRecord.
  for (int r = 0; r < int(m_ebus.size()); ++r)
    if (m_ebus[size_t(r)].TelAdr == int(b.Tag) && m_ebus[size_t(r)].SlaveAdr == b.DstSlave) {
      matched = r;
      break;
    }
  if (matched < 0) {
    // No channel fits this reply, so the buffer is sent again as it stands after 1 ms.
    Queue(&b, 1);
    return;
  }
  const TLoggerChannel& c = m_ebus[size_t(matched)];
  int raw = 0;
  // A word without a value leaves a gap in this line only; the cycle moves on all the same.
  if (EBusRaw(b.RxData[0], b.RxData[1], c.DataTyp, raw)) {
    m_lines.Line(c.Line).Append(now, ScaledValue(c, raw));
    if (c.DataTyp == dtBit && c.ZeroLine >= 0)
      m_lines.Line(c.ZeroLine).Append(now, m_lines.Line(c.ZeroLine).Tag);
  }
  EBusAdvance(matched);
}

// With three channels, 0 leads to 1 and 1 to 2, each after 1 ms. After channel 2 the cycle is
// complete, and the next one starts at channel 0 after SampleInterval.
void TLoggerEngine::EBusAdvance(int matched) {
  LastTime = NowMs();
  if (matched + 1 >= int(m_ebus.size())) {
    CycleStep();
    PrepareEBus(0, SampleInterval);
  } else {
    PrepareEBus(matched + 1, 1);
  }
}

// An eBUS channel gets two retries before it is passed over, so one silent device does not hold up
// the rest. K1 and symbol requests carry all their channels at once and are retried without limit.
void TLoggerEngine::WMXChgFailed(TXChgBytes* buffer) {
  if (IsStopped || !buffer) return;
  if (buffer == m_ebusBuffer.get()) {
    if (eBusFailures < 2) {
      ++eBusFailures;
      Withdraw(buffer);
      RetryLater(buffer);
      return;
    }
    // The third failure in a row: this channel gives no value, the cycle goes on.
    eBusFailures = 0;
    // There is no valid reply to match here, so the channel prepared last tells where to go on.
    EBusAdvance(m_ebusRecord);
  } else if (buffer == m_symbolBuffer.get() || buffer == m_k1Buffer.get()) {
    Withdraw(buffer);
    RetryLater(buffer);
  }
}
