/*
 * Runs three editor pages as one object: the view reads the public members again on Changed,
 * redraws the chart on Ticked and rebuilds its lines on LinesRebuilt. Visualise turns SelVars into
 * plans, view items and chart lines and hands their bytes to the process poller; the answers
 * return through onAnswer, which finds the row, box or line by the index lists that Visualise
 * filled. m_cycle counts down to the next Send, while m_loggerTimer serves the cyclic logger and
 * the stream logging in turn. Close sets m_closed, after which sending, polling answers and
 * recording return at once.
 */
#include "tools/editor/editorfunctions.h"

#include <QDateTime>
#include <QPointer>

#include "bus/busprot.h"
#include "bus/protscom.h"
#include "bus/terminal.h"
#include "core/formatfixed.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/textfile.h"
#include "core/windowhandles.h"
#include "devices/eeprom/core/processpoller.h"
#include "logger/loggerview.h"
#include "tools/common/toolcore.h"
#include "tools/editor/editorcore.h"
#include "tools/editor/editorlogger.h"
#include "tools/editor/editorsend.h"

using namespace Qt::StringLiterals;

namespace {

constexpr const char* PvrTitle = "Processvars files";
constexpr const char* XyfTitle = "Entwicklung: Logger";

// Ignores case, unlike SendInit, which wants the exact spelling. No protocol gives false, so
// Visualise then sorts the items outside the reduced editor.
bool IsSCom(const TBusProtocol* p) { return p && p->Name.toUpper() == u"SCOM"_s; }

}  // namespace

TEditorFunctions::TEditorFunctions(TToolCore& tool, TEditorCore& core, QObject* parent)
    : QObject(parent), m_tool(tool), m_core(core) {
  m_cycle.setInterval(CycleTickMs);
  connect(&m_cycle, &QTimer::timeout, this, &TEditorFunctions::CycleTick);
  m_loggerTimer.setInterval(LoggerTickMs);
  connect(&m_loggerTimer, &QTimer::timeout, this, &TEditorFunctions::LoggerTick);
  TProcessPoller& poller = m_core.ProcessPoller();
  poller.SetPeriod(PollMs);
  connect(&poller, &TProcessPoller::ItemAnswered, this, &TEditorFunctions::onAnswer);
  // An order on the Item route of Send gets its answer shown here; the engine also reports other
  // pages, whose answers must not overwrite ReceivedString.
  connect(&m_tool.Engine, &TEepromJobEngine::ValueAnswered, this, [this](int page, char, int, quint8 value) {
    if (page != m_core.EnginePage(TEditorBuffer::Send) || m_closed) return;
    ReceivedString = QString::number(value);
    emit Changed();
  });
  // Line 0: the design line, never fed and not in the legend.
  TChartLine design;
  design.Title = u"Series1"_s;
  design.Colour = Qt::red;
  design.InLegend = false;
  design.Tag = LineTagDesign;
  // Must be the first line added: the rest of the code takes index 0 for the design line and
  // starts the value lines at 1.
  m_lines.Add(design);
}

// Releases StreamWindowHandle, which would otherwise go on pointing at a destroyed object.
TEditorFunctions::~TEditorFunctions() { Close(); }

qint64 TEditorFunctions::now() const { return QDateTime::currentMSecsSinceEpoch(); }

// ---- initialisation bytes and send string ----

bool TEditorFunctions::SendInit(int item) {
  if (m_closed || !ActiveProtocol || ActiveProtocol->Name != u"SCom"_s) return false;
  auto* scom = dynamic_cast<TSComProtocol*>(ActiveProtocol);
  const auto byte = InitByte(item);
  // Nothing is written for an item without an initialisation byte, nor for a protocol that has the
  // name but not the type.
  if (!scom || !byte) return false;
  scom->WriteByte(*byte);
  return true;
}

void TEditorFunctions::SetCyclic(bool checked) {
  // Checking only sets the flag; the countdown starts with the next Send.
  m_cyclic = checked;
  if (!checked) m_cycle.stop();
}

bool TEditorFunctions::Send() {
  if (m_closed || !ActiveProtocol) return false;
  std::optional<int> interval;
  if (m_cyclic) {
    // Read before the string is sent, so a bad interval ends the cycle with nothing gone out.
    interval = SendInterval(Interval);
    if (!interval) {
      m_cycle.stop();
      ShowError(QString::fromLatin1(SendOutOfLimitsText));
      return false;
    }
  }
  TSendOrder order = ParseSendString(SendString, ActiveProtocol->Name);
  // The reduced editor sends only over eBUS; the timer goes on as usual.
  if (m_core.Variant().SendOnlyOverEbus && ActiveProtocol->Name.toUpper() != u"EBUS"_s &&
      order.Route != TSendRoute::Refused)
    order.Route = TSendRoute::Nothing;
  // Stays false on the Nothing route, which still falls through to the countdown below: a cyclic
  // send goes on although this call reports false.
  bool sent = false;
  switch (order.Route) {
    case TSendRoute::Refused:
      m_cycle.stop();
      ShowError(QString::fromLatin1(SendOutOfLimitsText));
      return false;
    case TSendRoute::Nothing: break;
    case TSendRoute::Item:
      sent = m_tool.Engine.Items(m_core.EnginePage(TEditorBuffer::Send),
                                 {TComposedItem{order.Letter, order.Address, order.Value, true}});
      break;
    case TSendRoute::Exchange:
      exchange(order.Letter, order.Address, order.Value);
      // Close may have run while the exchange pumped events; going on would start the countdown
      // again on a closed object.
      if (m_closed) return false;
      sent = true;
      break;
    case TSendRoute::RawByte:
      if (auto* scom = dynamic_cast<TSComProtocol*>(ActiveProtocol)) {
        scom->WriteByte(order.Value);
        sent = true;
      }
      break;
  }
  if (m_cyclic) {
    // Each send reloads the countdown with the full interval. A timer already running is not
    // started again, so its ticks keep their rhythm.
    Time = QString::number(*interval);
    if (!m_cycle.isActive()) m_cycle.start(CycleTickMs);
  } else {
    m_cycle.stop();
  }
  emit Changed();
  return sent;
}

void TEditorFunctions::exchange(char letter, quint16 address, quint8 value) {
  // The exchange pumps events: the window may close or the protocol change meanwhile.
  const QPointer<TEditorFunctions> self(this);
  TBusProtocol* const protocol = ActiveProtocol;
  // A cyclic tick can start a second exchange inside the first. If the outer one took serial 1 and
  // the inner one 2, the outer finds 2 on return and drops its answer, so the later order's result
  // stays shown.
  const int serial = ++m_exchangeSerial;
  const std::optional<quint8> answer = m_tool.Reader.Exchange(letter, address, value);
  // self is tested first, because no member may be read once the object is gone.
  if (!self || m_closed || ActiveProtocol != protocol || serial != m_exchangeSerial) return;
  ReceivedString = answer ? QString::number(*answer) : u"-1"_s;
}

void TEditorFunctions::CycleTick() {
  if (m_closed) return;
  bool send = false;
  const auto next = CountdownTick(Time, &send);
  // A Time text that gives no next count ends the countdown; Time itself is left as it stands.
  if (!next) {
    m_cycle.stop();
    return;
  }
  // Stored before Send, which sets Time back to the full interval; the other order would overwrite
  // that reload with the old count.
  Time = QString::number(*next);
  emit Changed();
  if (send) Send();
}

// ---- the P-variable list ----

void TEditorFunctions::ChooseSymbol(const QString& symbolLine, bool autoType) {
  Comment = symbolLine;
  if (autoType) {
    const QString caption = AutoTypeCaption(symbolLine);
    // A symbol line that yields no caption leaves the type chosen before.
    if (!caption.isEmpty()) TypeCaption = caption;
  }
  emit Changed();
}

bool TEditorFunctions::AddSelected(const QString& symbolLine) {
  const auto line = PVarLineText(symbolLine, Comment, TypeCaption, Offset, Gain, Precision);
  if (!line) return false;
  SelVars << *line;
  emit Changed();
  return true;
}

void TEditorFunctions::DeleteSelVar(int index) {
  // Also catches the -1 of a list without a selection.
  if (index < 0 || index >= SelVars.size()) return;
  SelVars.removeAt(index);
  emit Changed();
}

bool TEditorFunctions::SaveList() {
  QString name;
  if (!ExecuteSaveDialog(QString::fromLatin1(PvrTitle), u"Processvars files(*.PVR)|*.PVR"_s, u"*.PVR"_s, name))
    return false;
  if (!OpenTextFileWrite(name)) return false;
  for (const QString& line : std::as_const(SelVars)) SharedTextFile().WriteLine(line);
  return CloseTextFile();
}

bool TEditorFunctions::LoadList() {
  QString name;
  if (!ExecuteOpenDialog(QString::fromLatin1(PvrTitle), u"Processvars(*.PVR)|*.PVR"_s, u"*.PVR"_s, name))
    return false;
  QStringList lines;
  if (!ReadTextFileLines(name, lines)) return false;
  QString error;
  // Parsed into a value of its own, so that a refused file leaves SelVars untouched.
  const auto parsed = ParsePVarFile(name, lines, &error);
  if (!parsed) {
    ShowError(error);
    return false;
  }
  SelVars = *parsed;
  emit Changed();
  return true;
}

// ---- visualisation and poll ----

void TEditorFunctions::Visualise() {
  if (m_closed) return;
  TProcessPoller& poller = m_core.ProcessPoller();
  if (!SelVars.isEmpty()) {
    // These lists belong together and are rebuilt together: m_planLines gets one entry per plan,
    // m_itemPlans and m_itemRows one per item added to m_list. A missing entry would shift the
    // answers onto wrong rows.
    m_list.Clear();
    m_plans = PlanPVars(SelVars);
    m_planLines.clear();
    m_itemPlans.clear();
    m_itemRows.clear();
    RowLabels.clear();
    RowTexts.clear();
    BoxCaptions.clear();
    Boxes.clear();
    // A copy, since Clear removes the line and it must return at index 0.
    const TChartLine design = m_lines.Line(0);
    m_lines.Clear();
    m_lines.Add(design);
    const auto device = m_tool.Device();
    for (int i = 0; i < m_plans.size(); ++i) {
      const TPVarPlan& p = m_plans[i];
      int place = 0;
      if (p.Bit) {
        // Boxes are coded below -1, because -1 marks a chart item. The first box gets -(0 + 2) =
        // -2, the second -3; onAnswer turns -3 back into index 3 - 2 = 1.
        place = -(int(BoxCaptions.size()) + 2);
        BoxCaptions << p.Line.Comment;
        Boxes << false;
      } else {
        place = int(RowLabels.size());
        RowLabels << p.Line.Comment;
        RowTexts << QString();
      }
      if (!p.Bound) {
        // An unbound plan keeps its row or box, but gets no item and no chart line, so no answer
        // ever fills it.
        m_planLines << -1;
        continue;
      }
      // The row's or box's item.
      auto shown = std::make_unique<TViewItem>(TViewItemArgs{
          .Name = p.Line.Name,
          .DataTyp = p.DataTyp,
          .Offset = p.Bit ? 0.0 : p.Line.Offset,
          .Factor = p.Bit ? 1.0 : p.Line.Gain,
          .ViewKind = quint8(p.Bit ? vkCheckBox : vkEdit),
          .Precision = p.Bit ? 4 : p.Line.Precision,
          .Decimals = p.Bit ? 0 : p.Line.Decimals,
          .Device = device});
      shown->DataSelMask = p.Mask;
      m_list.Add(std::move(shown));
      m_itemPlans << i;
      m_itemRows << place;
      // The chart line's item.
      TChartLine line;
      line.Title = p.Line.Comment;
      line.Colour = p.Colour;
      line.Step = p.Step;
      line.Tag = p.Step ? LineTagDigital : LineTagAnalog;
      // Add gives the line's index. With the design line at 0, an unbound first plan and a bound
      // second one leave m_planLines as -1, 1.
      m_planLines << m_lines.Add(line);
      auto graph = std::make_unique<TGraphItem>(TGraphItemArgs{.Name = p.Line.Name, .Colour = p.Colour});
      graph->Device = device;
      graph->DataTyp = p.DataTyp;
      graph->DataSelMask = p.Mask;
      // The chart item scales by the plan's Factor and Offset, the row by the line's own Gain and
      // Offset, so the two can hold different numbers for one answer.
      graph->Factor = p.Factor;
      graph->Offset = p.Offset;
      graph->MinValue = p.PlotMin;
      graph->MaxValue = p.PlotMax;
      m_list.Add(std::move(graph));
      m_itemPlans << i;
      // Both items name the same plan: a bound first plan with a row leaves m_itemPlans as 0, 0
      // and m_itemRows as 0, -1.
      m_itemRows << -1;
    }
  }
  if (!SelVars.isEmpty()) emit LinesRebuilt();
  // The poll's items follow the list, also an empty one.
  poller.Hide();
  poller.ReplaceItems([this](TXChgBytes& buffer) {
    if (m_list.Count() > 0) m_list.createXChgBytes(&buffer);
    // The reduced editor sorts only on eBUS and thus not without a protocol; the full editor sorts
    // on everything but SCom.
    const bool sorted = m_core.Variant().ReducedPVars ? ActiveProtocol && ActiveProtocol->Name.toUpper() == u"EBUS"_s
                                                      : !IsSCom(ActiveProtocol);
    if (sorted) buffer.SortItems();
  });
  // The poll was hidden for the exchange of items and resumes only where its answers are wanted.
  if (m_core.ShownPage() == EpPVars || m_core.LoggerRunning()) poller.Show();
  emit Changed();
}

void TEditorFunctions::SetAsap(bool checked) { m_core.ProcessPoller().SetPeriod(checked ? AsapPollMs : PollMs); }

void TEditorFunctions::onAnswer(int item) {
  if (m_closed) return;
  const TXChgBytes& buffer = m_core.ProcessPoller().Buffer();
  // Must come before the loop, which reads the LastValue that this call brings up to date.
  m_list.Distribute(&buffer, item);
  // One time for the whole answer, so that all points it adds share the same stamp.
  const qint64 at = now();
  bool any = false;
  // One answer can serve several view items, at least the row and the chart item of a plan, so the
  // search goes on behind each match.
  for (int v = m_list.FindMatch(&buffer, item, 0); v >= 0; v = m_list.FindMatch(&buffer, item, v + 1)) {
    if (v >= m_itemPlans.size()) continue;
    const TViewItem* vi = m_list[v];
    const TPVarPlan& p = m_plans[m_itemPlans[v]];
    const int place = m_itemRows[v];
    if (place >= 0) {
      RowTexts[place] = FormatFixed(vi->LastValue, p.Line.Precision, p.Line.Decimals);
    } else if (place <= -2) {
      // Box items were made with factor 1 and offset 0, so the comparison with 1 is not shifted by
      // the line's gain.
      Boxes[-place - 2] = qRound(vi->LastValue) == 1;
    } else if (const int line = m_planLines.value(m_itemPlans[v], -1); line > 0) {
      // Only lines above 0 get here. After StartStream has emptied m_planLines the lookup gives
      // -1, which keeps poll answers off the stream's lines.
      m_lines.Line(line).Append(at, vi->LastValue);
      any = true;
    }
  }
  if (any) {
    // Counts answers that reached the chart, not points: one answer on two lines adds 1.
    ++m_answers;
    m_lines.Touch();
  }
  emit Changed();
}

// ---- logger page ----

void TEditorFunctions::ApplyLineWidth() {
  for (int i = 1; i < m_lines.Count(); ++i)
    if (m_lines.Line(i).InLegend) m_lines.Line(i).Width = ThickLines ? 2 : 1;
  m_lines.Touch();
}

void TEditorFunctions::StartStop() {
  if (m_closed || !StartStopEnabled) return;
  if (!m_running) {
    // Only the view starts anew; points recorded earlier stay on their lines until ClearGraph or a
    // rebuild of the lines.
    AxisMin = now();
    AxisMax = AxisMin + LoggerViewMs;
    // The stream logging may have left its format on, which would make ScrollAxis use the short
    // step.
    StreamFormat = false;
    LeftMin = -20;
    LeftMax = 100;
    ApplyLineWidth();
    m_running = true;
    m_recorded = true;
    m_paused = false;
    m_core.SetLoggerRunning(true);
  } else {
    m_running = false;
    m_paused = false;
    m_core.SetLoggerRunning(false);
  }
  if (m_running)
    m_loggerTimer.start(LoggerTickMs);
  else
    m_loggerTimer.stop();
  emit Changed();
}

void TEditorFunctions::Pause() {
  if (m_closed || !m_running) return;
  // m_running stays true, so SaveEnabled remains false during a pause, and the timer is left
  // alone.
  m_paused = !m_paused;
  // Paused: the poll ends after the one under way; the view keeps scrolling.
  m_core.SetLoggerRunning(!m_paused, false);
  emit Changed();
}

void TEditorFunctions::LoggerTick() {
  if (m_closed) return;
  // Ticked follows even when the axis stands still, because new points may have come since the
  // last redraw.
  if (ScrollAxis(now(), StreamFormat, Compressed, AxisMin, AxisMax)) emit Changed();
  emit Ticked();
}

bool TEditorFunctions::AskMinMax() {
  // The box opens with whole numbers, at first "-20;100"; confirming it unchanged therefore rounds
  // fractional limits.
  QString text = u"%1;%2"_s.arg(qRound(LeftMin)).arg(qRound(LeftMax));
  if (!Prompt().InputText(u"Grenzen der Y-Achse"_s, u"Min;Max:"_s, text)) return false;
  const auto limits = ParseMinMax(text);
  if (!limits) {
    ShowError(QString::fromLatin1(IncorrectInputText));
    return false;
  }
  LeftMin = limits->first;
  LeftMax = limits->second;
  emit Changed();
  return true;
}

void TEditorFunctions::ClearGraph() {
  // Empties the lines but keeps them, so the indices in m_planLines hold and a running recording
  // goes on.
  for (int i = 0; i < m_lines.Count(); ++i) m_lines.Line(i).Points.clear();
  m_lines.Touch();
  emit Changed();
}

bool TEditorFunctions::DisplayAll() {
  if (m_lines.Count() < 2 || m_lines.Line(1).Points.empty()) return false;
  AxisMin = m_lines.Line(1).Points.front().Ms;
  AxisMax = m_lines.Line(1).Points.back().Ms;
  emit Changed();
  return true;
}

bool TEditorFunctions::SaveData() {
  // With the design line alone there is nothing to save, and no question is asked.
  if (m_lines.Count() < 2) return false;
  if (!AskYesNo(QString::fromUtf8(XyfQuestion))) return false;
  QString name;
  if (!ExecuteSaveDialog(QString::fromLatin1(XyfTitle), u"LoggerFile(*.XYF)|*.XYF"_s, u".XYF"_s, name)) return false;
  if (!OpenTextFileWrite(name)) return false;
  bool ok = true;
  // WriteLine stands before the && so that it is called for every row; once false, ok stays false.
  for (const QString& line : XyfLines(m_lines, OneStamp)) ok = SharedTextFile().WriteLine(line) && ok;
  if (!ok) {
    SharedTextFile().Discard();
    ShowError(QString::fromLatin1(WriteErrorText));
    return false;
  }
  // Closing can fail as well, so success is reported only after it.
  if (!CloseTextFile()) {
    ShowError(QString::fromLatin1(WriteErrorText));
    return false;
  }
  return true;
}

// ---- stream logging ----

void TEditorFunctions::StartStream() {
  if (m_closed) return;
  // Has to precede the next line: with StartStopEnabled already false, StartStop would return at
  // once and the cyclic logger would keep running.
  if (m_running) StartStop();
  StartStopEnabled = false;
  StreamWindowHandle = this;
  AxisMin = now();
  AxisMax = AxisMin + StreamViewMs;
  StreamFormat = true;
  LeftMin = 0;
  LeftMax = 1000;
  QString text = QString::number(DefaultStreamValues);
  // Stays in force when the input box is cancelled or its text refused; the stream starts in
  // either case.
  int count = DefaultStreamValues;
  if (Prompt().InputText(u"Ov-rex-Analyse"_s, u"Anzahl Werte eingeben:"_s, text)) {
    if (const auto n = StreamValueCountOf(text))
      count = *n;
    else
      ShowError(QString::fromLatin1(SendOutOfLimitsText));
  }
  StreamValueCount = count;
  const TChartLine design = m_lines.Line(0);
  m_lines.Clear();
  m_lines.Add(design);
  // The old indices would now point at the stream's lines.
  m_planLines.clear();
  for (int k = 1; k <= count; ++k) {
    TChartLine line;
    line.Title = u"Wert %1"_s.arg(k);
    line.Colour = PVarColour(k - 1);
    m_lines.Add(line);
  }
  emit LinesRebuilt();
  // StartStopStream toggles, so this makes it a start even if a stream was already running.
  m_streamRunning = false;
  StartStopStream();
}

void TEditorFunctions::StartStopStream() {
  if (m_closed) return;
  m_streamRunning = !m_streamRunning;
  if (m_streamRunning) {
    m_recorded = true;
    // The view covers the 6 s before now: at 10000 it runs from 4000 to 10000. The next value
    // already lies at the end and moves the axis on.
    AxisMax = now();
    AxisMin = AxisMax - StreamViewMs;
    StreamFormat = true;
    m_loggerTimer.start(StreamTickMs);
  } else {
    m_loggerTimer.stop();
  }
  emit Changed();
}

void TEditorFunctions::StreamValue(int value, int number) {
  // Stopping the stream stops the timer, so values that arrive afterwards are dropped.
  if (m_closed || StreamWindowHandle != this || !m_loggerTimer.isActive()) return;
  const int line = StreamLine(number, m_lines.Count());
  if (line < 0) return;
  const qint64 at = now();
  m_lines.Line(line).Append(at, value);
  m_lines.Touch();
  // A timer tick comes every 1500 ms but moves the axis by 1000 ms, so the timer alone would fall
  // behind; a value at the end adds a step.
  if (at >= AxisMax) LoggerTick();
  emit Changed();
}

bool TEditorFunctions::event(QEvent* e) {
  if (TWinMessage* m = AsWinMessage(e); m && m->Msg == WM_STREAM_VALUE) {
    // WParam carries the value and LParam its number, counted from 1.
    StreamValue(int(m->WParam), int(m->LParam));
    return true;
  }
  return QObject::event(e);
}

void TEditorFunctions::Close() {
  // May run twice, first by a caller and then from the destructor.
  if (m_closed) return;
  m_closed = true;
  m_cycle.stop();
  m_loggerTimer.stop();
  // Another object may have become the stream window since; its registration must stay.
  if (StreamWindowHandle == this) StreamWindowHandle = nullptr;
}
