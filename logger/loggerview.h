#pragma once
// How the user looks at the data logger's lines, without widgets: the
// display range and the paging through a recording, the whole recording,
// the left-axis limits, the line width, the cursor read-out, the list of
// visible lines with per-line colour, width, style and visibility, and the
// change of language. The window maps mouse and keys to these calls and
// shows what they decide (axis ranges, status panels, label, cursor).
//
// Times are ms since the epoch, as in the line model.

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "logger/loggerengine.h"

// The display ranges of the time axis, by RangeIndex.
using TPlotSetting = TRangeSetting;
inline constexpr const auto& PlotSettings = RangeSettings;

// "<min>;<max>": two whole numbers with min below max; nullopt otherwise.
std::optional<std::pair<int, int>> ParseMinMax(const QString& text);

class TLoggerView : public QObject {
  Q_OBJECT
 public:
  // Pages of the four paging buttons and keys.
  static constexpr int BigPage = 10;
  // The drop-down lists: height per item, frame, at most this high.
  static constexpr int ListItemHeight = 15;
  static constexpr int ListFrameHeight = 20;
  static constexpr int ListMaxHeight = 250;
  static constexpr int MaxPenWidth = 4;
  // The right axis spans this times the left one.
  static constexpr int RightAxisFactor = 60;

  explicit TLoggerView(TLoggerEngine& engine, QObject* parent = nullptr);

  // ---- axes (what the chart shows) ----
  qint64 From = 0;
  qint64 To = 0;
  double LeftMin = -24;
  double LeftMax = 100;
  bool RightVisible = true;
  void SetRange(qint64 from, qint64 to);
  // The range for a recording start..last: its last range when it is longer,
  // else its first.
  static void RangeFor(qint64 start, qint64 last, qint64 rangeMs, qint64* from, qint64* to);

  // ---- range, paging, whole recording ----
  // Another range becomes RangeIndex; false for the current one.
  bool SelectRange(int index);
  // By pages display ranges, kept within the data; false while running.
  bool Page(int pages);
  // The window's paging keys (Left, Down, Up, Right); 0 for other keys.
  static int PagesForKey(int key);
  // Start .. Last, in state 3 only.
  bool WholeRecording();

  // ---- left axis ----
  // "min;max" of the current limits, rounded.
  QString MinMaxPreset() const;
  // Two whole numbers with min below max: the axes take them; false
  // changes nothing.
  bool ApplyMinMax(const QString& text);
  // The input box, then ApplyMinMax or IDS_45. True when the axes changed.
  bool AskMinMax();

  // ---- line width ----
  void ToggleLineWidth();

  // ---- cursor read-out ----
  struct TReadout {
    bool Cross = false;      // cross-hair cursor, else the default one
    bool ShowLabel = false;  // lblCrossHair
    QString Panel3;          // empty: panel 3 stays
    QString Label;
  };
  // The mouse at time x, value y of line 0; inPlot: inside the plot area.
  TReadout MouseMove(bool inPlot, qint64 x, double y) const;
  TReadout MouseDown(bool inPlot, qint64 x, double y) const;

  // ---- visible lines ----
  struct TListItem {
    QString Title;
    bool Checked = false;
  };
  // The lines from index 1 on shown in the legend; empty with two lines or fewer.
  QList<TListItem> VisibleLineItems() const;
  // Height 20 + 15 per item, whole items, at most 250; width 6 per
  // character of the longest title + 28.
  static QSize ListSize(const QStringList& titles);
  static QSize ListSize(int items, int longestTitle);
  void SetLineVisible(const QString& title, bool visible);
  // The colour dialog for the line; its "ZL " line follows. True on OK.
  bool ChooseColour(const QString& title);
  // Width 1 and the next pen style: solid, dash, dot, dash-dot, dash-dot-dot.
  void NextStyle(const QString& title);
  // Pen width + delta within 1..4.
  void ChangeWidth(const QString& title, int delta);
  enum class TListKey { None, Toggle, Colour, Close, Style, Wider, Narrower };
  static TListKey ListKey(int key);

  // ---- language ----
  // The chart title in the language whose IDS_17 is ids17. A title that
  // starts with one of knownPrefixes (IDS_17 in every language) and a blank
  // gets ids17 for that prefix and keeps the rest as it stands; any other
  // keeps its digits, blanks, "." and ":", drops a blank in second place and
  // gets ids17 in front. Line breaks are dropped either way.
  static QString TranslatedTitle(const QString& title, const QString& ids17, const QStringList& knownPrefixes);
  // Axis titles, status panels, chart title and the line titles that have
  // an untranslated legend.
  void ChangeLanguage();

 signals:
  void StatusPanel(int panel, const QString& text);
  void RangeChanged();
  void AxesChanged();
  // Titles, pens or visibility of lines changed.
  void LinesChanged();

 private:
  TChartLine* LineByTitle(const QString& title);

  TLoggerEngine& m_engine;
};
