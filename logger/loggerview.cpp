/*
 * Turns the user's choices about the chart into changes of the engine's axes, range index and
 * lines, and announces each change by a signal for the window to follow. The time window shown is
 * held here in From and To, while the recording's bounds and the lines are read from the engine on
 * every call. Calls for a single line find it by its title, write its pen or visibility straight
 * into the model, then call Touch and emit LinesChanged. A line's zero line carries the same title
 * behind "ZL ", and that name is the only link between the two.
 */
#include "logger/loggerview.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <array>
#include <cmath>

#include "core/paramlines.h"
#include "core/prompt.h"
#include "logger/legends.h"

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<Qt::PenStyle, 5> PenStyles{Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                                Qt::DashDotDotLine};

QString Joined(const QString& time, const QString& value) { return time + u"  ,  "_s + value; }

}  // namespace

TLoggerView::TLoggerView(TLoggerEngine& engine, QObject* parent) : QObject(parent), m_engine(engine) {}

void TLoggerView::SetRange(qint64 from, qint64 to) {
  From = from;
  To = to;
  emit RangeChanged();
}

// With start 0 and a range of 60000, last = 90000 gives 30000 to 90000, while last = 60000 still
// gives 0 to 60000 because the comparison is strict.
void TLoggerView::RangeFor(qint64 start, qint64 last, qint64 rangeMs, qint64* from, qint64* to) {
  if (last - start > rangeMs) {
    *from = last - rangeMs;
    *to = last;
  } else {
    *from = start;
    *to = start + rangeMs;
  }
}

bool TLoggerView::SelectRange(int index) {
  if (index < 0 || index >= int(PlotSettings.size()) || index == m_engine.RangeIndex) return false;
  // The engine takes the index first, since the window below is computed from its display range.
  m_engine.SetRange(index);
  qint64 from = 0, to = 0;
  RangeFor(m_engine.StartTime, m_engine.LastTime, m_engine.DisplayRangeMs(), &from, &to);
  SetRange(from, to);
  return true;
}

bool TLoggerView::Page(int pages) {
  if (m_engine.LoggerState == TLoggerEngine::Running) return false;
  const qint64 range = m_engine.DisplayRangeMs();
  const qint64 low = m_engine.StartTime;
  // A recording shorter than the range would put the upper bound below StartTime; qMax keeps the
  // bounds in the order qBound needs. With data from 0 to 90000 and a range of 60000, high is
  // 30000, so one page on from 0 stops at 30000.
  const qint64 high = qMax(low, m_engine.LastTime - range);
  const qint64 from = qBound(low, From + pages * range, high);
  SetRange(from, from + range);
  return true;
}

int TLoggerView::PagesForKey(int key) {
  switch (key) {
    case Qt::Key_Left: return -BigPage;
    case Qt::Key_Down: return -1;
    case Qt::Key_Up: return 1;
    case Qt::Key_Right: return BigPage;
    default: return 0;
  }
}

bool TLoggerView::WholeRecording() {
  if (m_engine.LoggerState != TLoggerEngine::Stopped) return false;
  emit StatusPanel(1, DataLoggerText(u"IDS_48"_s, u"Start...Stop"_s));
  SetRange(m_engine.StartTime, m_engine.LastTime);
  return true;
}

// Rounding makes the preset readable by ParseMinMax, which takes whole numbers only: -24 and 100
// become "-24;100".
QString TLoggerView::MinMaxPreset() const {
  return QString::number(qRound(LeftMin)) + u';' + QString::number(qRound(LeftMax));
}

// The text is split at its first semicolon, so a second one ends up in the right part and makes
// toInt fail. " -10 ; 50" gives -10 and 50, while "5;5" and "1.5;3" are refused.
std::optional<std::pair<int, int>> ParseMinMax(const QString& text) {
  const qsizetype semi = text.indexOf(u';');
  if (semi < 0) return std::nullopt;
  bool okMin = false, okMax = false;
  const int min = text.left(semi).trimmed().toInt(&okMin);
  const int max = text.mid(semi + 1).trimmed().toInt(&okMax);
  if (!okMin || !okMax || min >= max) return std::nullopt;
  return std::pair{min, max};
}

bool TLoggerView::ApplyMinMax(const QString& text) {
  const auto limits = ParseMinMax(text);
  if (!limits) return false;
  const auto [min, max] = *limits;
  // The limits are held both here and in the engine's Axes, so the two pairs must change together
  // before the signal goes out.
  LeftMin = min;
  LeftMax = max;
  m_engine.Axes.LeftMin = min;
  m_engine.Axes.LeftMax = max;
  emit AxesChanged();
  return true;
}

bool TLoggerView::AskMinMax() {
  QString text = MinMaxPreset();
  // Cancelling ends without a message; only a text that ApplyMinMax refuses brings up the error.
  if (!Prompt().InputText(DataLoggerText(u"IDS_44"_s, u"Grenzen der Y-Achse"_s), u"Min;Max:"_s, text)) return false;
  if (ApplyMinMax(text)) return true;
  ShowError(DataLoggerText(u"IDS_45"_s, u"Incorrect input!"_s));
  return false;
}

void TLoggerView::ToggleLineWidth() {
  // Any width other than 1 goes back to 1, not just 2.
  m_engine.LineWidth = m_engine.LineWidth == 1 ? 2 : 1;
  emit StatusPanel(2, DataLoggerText(u"IDS_47"_s, u"Linienstärke "_s) + u' ' + QString::number(m_engine.LineWidth));
  emit StatusPanel(2, QString::number(m_engine.ReplyCount));
}

TLoggerView::TReadout TLoggerView::MouseMove(bool inPlot, qint64 x, double y) const {
  TReadout r;
  const int state = m_engine.LoggerState;
  // The range test rests on the numeric order of the states from Running to Stopped.
  if (state < TLoggerEngine::Running || state > TLoggerEngine::Stopped || !inPlot) return r;
  r.Cross = true;
  if (m_engine.Lines().Count() == 0) return r;
  const QString time = TimeText(QDateTime::fromMSecsSinceEpoch(x));
  // Rounded to one decimal before formatting: 21.46 becomes 214.6, then 215, then 21.5.
  const QString value = QLocale().toString(std::round(y * 10) / 10);
  r.Panel3 = Joined(time, value);
  // While running or stopped a move fills panel 3 only; the label follows the mouse just in the
  // paused state.
  if (state == TLoggerEngine::Paused) {
    r.ShowLabel = true;
    r.Label = u'(' + Joined(time, value) + u')';
  }
  return r;
}

// Unlike MouseMove this asks for no particular state and leaves Panel3 empty, so a click gives the
// label whenever there are lines.
TLoggerView::TReadout TLoggerView::MouseDown(bool inPlot, qint64 x, double y) const {
  TReadout r;
  if (!inPlot || m_engine.Lines().Count() == 0) return r;
  r.Cross = true;
  const QString time = TimeText(QDateTime::fromMSecsSinceEpoch(x));
  const QString value = QLocale().toString(std::round(y * 10) / 10);
  r.ShowLabel = true;
  r.Label = u'(' + Joined(time, value) + u')';
  return r;
}

QList<TLoggerView::TListItem> TLoggerView::VisibleLineItems() const {
  QList<TListItem> items;
  const TLineModel& lines = m_engine.Lines();
  if (lines.Count() <= 2) return items;
  for (int i = 1; i < lines.Count(); ++i)
    if (lines.Line(i).InLegend) items.append({lines.Line(i).Title, lines.Line(i).Visible});
  return items;
}

QSize TLoggerView::ListSize(int items, int longestTitle) {
  // Fifteen items need 20 + 15 * 15 = 245 and fit; a sixteenth would need 260, so longer lists get
  // the height of fifteen.
  int shown = items;
  while (shown > 0 && ListFrameHeight + ListItemHeight * shown > ListMaxHeight) --shown;
  return QSize(6 * longestTitle + 28, ListFrameHeight + ListItemHeight * shown);
}

QSize TLoggerView::ListSize(const QStringList& titles) {
  int longest = 0;
  for (const QString& t : titles) longest = qMax(longest, int(t.size()));
  return ListSize(int(titles.size()), longest);
}

// With equal titles the first legend line from index 1 on is taken. The pointer leads into the
// engine's model and must not be kept once the lines are cleared or replaced.
TChartLine* TLoggerView::LineByTitle(const QString& title) {
  TLineModel& lines = m_engine.Lines();
  for (int i = 1; i < lines.Count(); ++i)
    if (lines.Line(i).InLegend && lines.Line(i).Title == title) return &lines.Line(i);
  return nullptr;
}

void TLoggerView::SetLineVisible(const QString& title, bool visible) {
  TLineModel& lines = m_engine.Lines();
  const QString zero = u"ZL "_s + title;
  for (int i = 0; i < lines.Count(); ++i)
    if (lines.Line(i).Title == title || lines.Line(i).Title == zero) lines.Line(i).Visible = visible;
  lines.Touch();
  emit LinesChanged();
}

bool TLoggerView::ChooseColour(const QString& title) {
  TChartLine* line = LineByTitle(title);
  if (!line) return false;
  QColor colour = line->Colour;
  if (!Prompt().ColorDialog(colour)) return false;
  // After the dialog the lines are searched again by title instead of using the earlier pointer,
  // which also reaches the zero line.
  TLineModel& lines = m_engine.Lines();
  const QString zero = u"ZL "_s + title;
  for (int i = 0; i < lines.Count(); ++i)
    if (lines.Line(i).Title == title || lines.Line(i).Title == zero) lines.Line(i).Colour = colour;
  lines.Touch();
  emit LinesChanged();
  return true;
}

void TLoggerView::NextStyle(const QString& title) {
  TChartLine* line = LineByTitle(title);
  if (!line) return;
  line->Width = 1;
  // The search stops at the size of the table when the style is not in it: at is then 5 and (5 +
  // 1) % 5 picks the dash line. From the last style, at = 4 wraps round to solid.
  size_t at = 0;
  while (at < PenStyles.size() && PenStyles[at] != line->Style) ++at;
  line->Style = PenStyles[(at + 1) % PenStyles.size()];
  m_engine.Lines().Touch();
  emit LinesChanged();
}

// Only the line found is changed, as in NextStyle; its zero line keeps its own pen.
void TLoggerView::ChangeWidth(const QString& title, int delta) {
  TChartLine* line = LineByTitle(title);
  if (!line) return;
  line->Width = qBound(1, line->Width + delta, MaxPenWidth);
  m_engine.Lines().Touch();
  emit LinesChanged();
}

TLoggerView::TListKey TLoggerView::ListKey(int key) {
  switch (key) {
    case Qt::Key_Space: return TListKey::Toggle;
    case Qt::Key_Return:
    case Qt::Key_Enter: return TListKey::Colour;
    case Qt::Key_Backspace: return TListKey::Close;
    case Qt::Key_Control: return TListKey::Style;
    case Qt::Key_Plus: return TListKey::Wider;
    case Qt::Key_Minus: return TListKey::Narrower;
    default: return TListKey::None;
  }
}

QString TLoggerView::TranslatedTitle(const QString& title, const QString& ids17, const QStringList& knownPrefixes) {
  QString plain = title;
  plain.remove(u'\r');
  plain.remove(u'\n');
  // A title this logger wrote is a language's IDS_17, a blank and the date and
  // time in the locale's formats: only the prefix changes, so a date such as
  // "18 Dec 2026" or "12/18/26" stays whole. The longest prefix wins, so that
  // one language's text that starts another's is replaced whole.
  qsizetype prefix = 0;
  for (const QString& known : knownPrefixes)
    if (known.size() > prefix && plain.startsWith(known + u' ')) prefix = known.size();
  // The rest starts at the blank behind the prefix, so "Datenaufzeichnung 18.12.2026" with ids17
  // "Log" becomes "Log 18.12.2026".
  if (prefix > 0) return ids17 + plain.mid(prefix);
  // A title from elsewhere (line 1 of a LOG file another program made): only
  // its digits, blanks, "." and ":" are kept, a blank in the second place
  // dropped.
  QString kept;
  // isDigit also accepts digits of other scripts; the limit of 128 leaves 0 to 9. "Run - 5.1"
  // keeps two blanks and "5.1", and the step below drops the second blank.
  for (const QChar c : plain)
    if ((c.isDigit() && c.unicode() < 128) || c == u' ' || c == u'.' || c == u':') kept += c;
  if (kept.size() > 1 && kept[1] == u' ') kept.remove(1, 1);
  return ids17 + kept;
}

void TLoggerView::ChangeLanguage() {
  m_engine.UpdateAxisTitles();
  RightVisible = m_engine.Axes.RightVisible;
  emit AxesChanged();
  emit StatusPanel(0, m_engine.RateText());
  emit StatusPanel(1, m_engine.RangeText());
  emit StatusPanel(2, DataLoggerText(u"IDS_47"_s, u"Linienstärke "_s) + u' ' + QString::number(m_engine.LineWidth));
  emit StatusPanel(2, QString::number(m_engine.ReplyCount));
  // An empty title has to stay empty, as TranslatedTitle would turn it into the bare ids17 text.
  if (!m_engine.ChartTitle.isEmpty()) {
    const QString key = u"IDS_17"_s, german = u"Datenaufzeichnung"_s;
    m_engine.ChartTitle = TranslatedTitle(m_engine.ChartTitle, DataLoggerText(key, german),
                                          DataLoggerTextInEveryLanguage(key, german));
  }
  // Lines made from a legend follow the language; eBUS lines and lines read
  // from a file have none and keep their titles. A zero line keeps the
  // "ZL " name of its line.
  TLineModel& lines = m_engine.Lines();
  for (int i = 1; i < lines.Count(); ++i) {
    TChartLine& line = lines.Line(i);
    const QString raw = lines.RawLegend(i);
    if (!line.InLegend || raw.isEmpty()) continue;
    // The old title is saved because the zero line is still named after it. Only the line directly
    // behind is checked, and it must be renamed along, or SetLineVisible and ChooseColour would no
    // longer find it.
    const QString old = line.Title;
    line.Title = TranslateLegend(raw);
    if (i + 1 < lines.Count() && lines.Line(i + 1).Title == u"ZL "_s + old)
      lines.Line(i + 1).Title = u"ZL "_s + line.Title;
  }
  lines.Touch();
  emit LinesChanged();
}
