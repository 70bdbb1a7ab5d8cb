/*
 * Works out what the flame monitor shows, with no widgets involved. TFlameMonitorState takes in
 * values, time-outs and toggles; FlameDigits turns a reading into characters, and
 * FlameMonitorLayout and FlameMonitorSizeStep derive the geometry. These three only read their
 * arguments, so they can be called in any order and again after each change.
 */
#include "logger/flamemonitorstate.h"

#include <algorithm>
#include <cmath>

#include "core/widgets/sevensegment.h"

namespace {

// The value of a reading as the minimum, maximum and trend take it.
float ReadingValue(qint64 whole, qint64 tenths) { return float(tenths) * 0.1f + float(whole); }

// Sizes the step is measured against: the design's width and height for
// the big displays, and the smaller height both burners leave each.
constexpr double DesignWidthOne = 965;
constexpr double DesignHeightOne = 540;
constexpr double DesignWidthBoth = 650;
constexpr double DesignHeightBoth = 700;
constexpr int MaxStep = 20;
constexpr int MinPercent = 5;

// Gaps in pixels: whole display to point to tenths display, and between the
// pilot's displays and the main burner's below them.
constexpr int PointGap = 5;
constexpr int BurnerGap = 10;
constexpr int PanelGap = 10;
constexpr int TrendMargin = 5;

// Limits the result before the cast, because converting a double that does not fit into an int is
// undefined. A window narrower than its panel gives a negative width, here -1 at the lowest, which
// ends in step 1.
int Percent(double have, double design) {
  const double p = std::round(have / design * 100.0);
  return p > 1000 ? 1000 : p < -1 ? -1 : int(p);
}

}  // namespace

QString TFlameDigits::Text() const { return Whole.trimmed() + u'.' + Tenths; }

TFlameDigits FlameDigits(const TFlameReading& reading) {
  // In tenths: only here is the sign of the whole value known for -0.x.
  const bool fits =
      reading.Tenths >= -9 && reading.Tenths <= 9 && reading.Whole > -100 && reading.Whole < 1000;
  // (-1, -5) gives -15, shown as "-1" and "5"; (0, -3) gives -3, shown as "-0" and "3". The limits
  // on the parts also keep the multiplication from overflowing.
  const qint64 tenths = fits ? reading.Whole * 10 + reading.Tenths : 0;
  // The range is judged on the sum: (100, -1) is 999 tenths and still shows as 99.9.
  if (!fits || tenths <= -100 || tenths >= 1000) return {QStringLiteral("--"), QStringLiteral("-")};
  const qint64 magnitude = tenths < 0 ? -tenths : tenths;
  QString whole = QString::number(magnitude / 10);
  if (tenths < 0) whole.prepend(u'-');
  return {whole.rightJustified(2, u' '), QString::number(magnitude % 10)};
}

TFlameMonitorState::TFlameMonitorState() {
  // The main burner's item starts checked and is switched off through its
  // toggle, as a user would.
  m_burners[int(TBurner::Pilot)].Shown = true;
  m_burners[int(TBurner::Main)].Shown = true;
  ToggleMain();
}

bool TFlameMonitorState::OnValue(TBurner burner, qint64 whole, qint64 tenths) {
  TBurnerState& b = m_burners[int(burner)];
  if (!b.Shown) return false;
  b.Value = {whole, tenths};
  const float x = ReadingValue(whole, tenths);
  // From the start values a first 12.3 is below 25.5 and above 0, so it becomes both minimum and
  // maximum; a first 30.0 becomes the maximum alone.
  if (m_minMax) {
    if (x < b.Min) {
      b.MinShown = b.Value;
      b.Min = x;
    }
    if (x > b.Max) {
      b.MaxShown = b.Value;
      b.Max = x;
    }
  } else {
    ResetMinMax();
  }
  if (m_trend) b.Trend = x;
  return true;
}

void TFlameMonitorState::OnTimeout() {
  for (TBurnerState& b : m_burners) {
    // Set directly and not through OnValue, so the 0 does not count as a minimum.
    b.Value = {};
    if (m_trend) b.Trend = 0;
  }
}

void TFlameMonitorState::TogglePilot() {
  TBurnerState& b = m_burners[int(TBurner::Pilot)];
  b.Shown = !b.Shown;
}

void TFlameMonitorState::ToggleMain() {
  TBurnerState& b = m_burners[int(TBurner::Main)];
  b.Shown = !b.Shown;
}

void TFlameMonitorState::ToggleMinMax() {
  m_minMax = !m_minMax;
  if (!m_minMax) ResetMinMax();
}

void TFlameMonitorState::ToggleTrend() { m_trend = !m_trend; }

void TFlameMonitorState::ResetMinMax() {
  for (TBurnerState& b : m_burners) {
    b.Min = FlameMinStart;
    b.Max = FlameMaxStart;
    b.MinShown = {};
    b.MaxShown = {};
  }
}

TFlameMonitorLayout FlameMonitorLayout(const TFlameMonitorState& state, const TFlamePanelDesign& panels) {
  TFlameMonitorLayout l;
  l.PilotShown = state.Burner(TBurner::Pilot).Shown;
  l.MainShown = state.Burner(TBurner::Main).Shown;
  // The trend opens the panel even with both burners hidden; Min/Max needs at least one of them
  // shown.
  l.PanelMinMax = (state.MinMax() && (l.PilotShown || l.MainShown)) || state.Trend();

  l.PilotMinRect = panels.PilotMin;
  l.PilotMaxRect = panels.PilotMax;
  l.MainMinRect = panels.MainMin;
  l.MainMaxRect = panels.MainMax;
  if (state.MinMax()) {
    l.PilotMin = l.PilotMax = l.PilotShown;
    l.MainMin = l.MainMax = l.MainShown;
    if (l.MainShown && !l.PilotShown) {
      l.MainMinRect.moveTopLeft(panels.PilotMin.topLeft());
      l.MainMaxRect.moveTopLeft(panels.PilotMax.topLeft());
    } else {
      // With all panels of height h and the pilot's at 5 and 5 + h, the main burner's go to 15 +
      // 2h and 15 + 3h, 10 pixels below the pilot's.
      l.MainMinRect.moveTop(panels.PilotMin.top() + panels.PilotMax.height() + panels.PilotMin.height() +
                            PanelGap);
      l.MainMaxRect.moveTop(panels.PilotMax.top() + panels.MainMin.height() + panels.PilotMax.height() +
                            PanelGap);
    }
  }

  l.Trend = state.Trend();
  l.TrendTop = TrendMargin;
  if (state.MinMax()) {
    // In the same example the fourth panel ends at 15 + 4h and the trend starts at 20 + 4h. This
    // takes all four heights to be equal.
    const int h = panels.PilotMin.height();
    if (l.PilotShown && l.MainShown)
      l.TrendTop = 4 * h + 2 * PanelGap;
    else if (l.PilotShown || l.MainShown)
      l.TrendTop = 2 * h + PanelGap;
  }
  return l;
}

TFlameMonitorScale FlameMonitorSizeStep(const TFlameMonitorState& state, QSize size, QSize panel) {
  const bool panelShown = !panel.isEmpty();
  const int a = size.width() - (panelShown ? panel.width() : 0);
  const int h = panelShown ? panel.height() : size.height();
  const bool both = state.Burner(TBurner::Pilot).Shown && state.Burner(TBurner::Main).Shown;
  const int p = both ? std::min(Percent(a, DesignWidthBoth), Percent(h, DesignHeightBoth))
                     : std::min(Percent(a, DesignWidthOne), Percent(h, DesignHeightOne));

  TFlameMonitorScale s;
  // A 965 × 738 window with one burner and no panel gives 100 % in width and 137 % in height; the
  // smaller counts, so the step is 20. Below 5 % the division would give 0, hence the fixed 1.
  s.Step = p > 100 ? MaxStep : p < MinPercent ? 1 : p / 5;
  s.Thickness = s.Step;
  // Half-way values round up, so step 1 still gives bars of 10 pixels.
  s.Segment = 10 * (both ? int(std::lround(s.Step / 2.0)) : s.Step);
  const int pointWidth = int(std::lround(s.Step * 1.5));
  const QSize whole = SevenSegmentSize(2, s.Segment, s.Segment, s.Thickness);
  const QSize tenths = SevenSegmentSize(1, s.Segment, s.Segment, s.Thickness);

  auto place = [&](int top, QRect& wholeRect, QRect& dotRect, QRect& tenthsRect) {
    wholeRect = QRect(QPoint(FlameLedLeft, top), whole);
    tenthsRect = QRect(QPoint(wholeRect.right() + 1 + PointGap + pointWidth + PointGap, top), tenths);
    // QRect::bottom() is the last row inside, so + 1 - Step makes the point end on the same row as
    // the tenths display.
    dotRect = QRect(wholeRect.right() + 1 + PointGap, tenthsRect.bottom() + 1 - s.Step, pointWidth, s.Step);
  };
  place(FlameLedTop, s.PilotWhole, s.PilotDot, s.PilotTenths);
  const bool mainAlone = state.Burner(TBurner::Main).Shown && !state.Burner(TBurner::Pilot).Shown;
  // The pilot has to be placed first: with both burners shown, the main burner's top is taken from
  // the pilot's tenths display.
  place(mainAlone ? FlameLedTop : s.PilotTenths.bottom() + 1 + BurnerGap, s.MainWhole, s.MainDot,
        s.MainTenths);
  return s;
}
