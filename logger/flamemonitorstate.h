#pragma once
// What the flame monitor shows, without its widgets: the pilot (ZB) and
// main-burner (HB) flame signals as whole micro-amperes and one tenths digit,
// the lowest and highest value seen, the two trend channels, the four menu
// toggles and the geometry that follows from them and the window's size.
//
// Values arrive as (whole, tenths) pairs and mean x = whole + tenths / 10.
// The data logger sends whole µA and the tenths digit 0..9; a device window
// sends a negative current with both parts negative (-1.5 as -1, -5). The
// displays show x itself: a leading minus below 0 (also "-0.3"), the tenths
// digit, and dashes for anything two digit positions cannot hold (x <= -10,
// x >= 100, a tenths part outside -9..9).

#include <QRect>
#include <QSize>
#include <QString>

enum class TBurner { Pilot = 0, Main = 1 };

// Minimum and maximum start here and go back here on a reset. A value of
// MinStart or more never becomes the minimum.
constexpr float FlameMinStart = 25.5f;
constexpr float FlameMaxStart = 0.0f;

// One (whole, tenths) pair as received.
struct TFlameReading {
  qint64 Whole = 0;
  qint64 Tenths = 0;
  bool operator==(const TFlameReading&) const = default;
};

// What a two-digit whole display and a one-digit tenths display show for a
// reading: Whole two characters, right-aligned ("12", " 8", "-1", "--"),
// Tenths one ("3", "-").
struct TFlameDigits {
  QString Whole;
  QString Tenths;
  // "12.3", "8.0", "-0.3", "--.-": the digits with the point, leading blank dropped.
  QString Text() const;
};
TFlameDigits FlameDigits(const TFlameReading& reading);

struct TBurnerState {
  bool Shown = false;
  TFlameReading Value;  // the big display
  float Min = FlameMinStart;
  float Max = FlameMaxStart;
  TFlameReading MinShown;  // the small minimum display
  TFlameReading MaxShown;  // the small maximum display
  double Trend = 0;        // its trend channel
};

class TFlameMonitorState {
 public:
  // As the window starts: the pilot shown, the main burner switched off
  // through its toggle, Min/Max and Trend off.
  TFlameMonitorState();

  const TBurnerState& Burner(TBurner burner) const { return m_burners[int(burner)]; }
  bool MinMax() const { return m_minMax; }
  bool Trend() const { return m_trend; }

  // A value for burner. Ignored (false, the time-out is left as it is) while
  // that burner's display is hidden; otherwise shown, taken into minimum and
  // maximum (or, with Min/Max off, every minimum and maximum reset), put on
  // the burner's trend channel when the trend is on, and true: the time-out
  // starts anew.
  bool OnValue(TBurner burner, qint64 whole, qint64 tenths);
  // No value for a while: both big displays 0 and 0; both trend channels 0
  // when the trend is on.
  void OnTimeout();

  // The menu toggles. Switching Min/Max off resets minima, maxima and the
  // small displays.
  void TogglePilot();
  void ToggleMain();
  void ToggleMinMax();
  void ToggleTrend();

 private:
  void ResetMinMax();

  TBurnerState m_burners[2];
  bool m_minMax = false;
  bool m_trend = false;
};

// ---- geometry ----------------------------------------------------------------------

// The four min/max panels as designed inside PanelMinMax: the pilot's places
// and the main burner's heights.
struct TFlamePanelDesign {
  QRect PilotMin;
  QRect PilotMax;
  QRect MainMin;
  QRect MainMax;
};

struct TFlameMonitorLayout {
  bool PilotShown = false;
  bool MainShown = false;
  bool PanelMinMax = false;
  bool PilotMin = false, PilotMax = false, MainMin = false, MainMax = false;
  QRect PilotMinRect, PilotMaxRect, MainMinRect, MainMaxRect;
  bool Trend = false;
  int TrendTop = 5;
};

// Which of the big displays, PanelMinMax, its four panels and the trend are
// visible, and where the panels and the trend sit.
TFlameMonitorLayout FlameMonitorLayout(const TFlameMonitorState& state, const TFlamePanelDesign& panels);

// Where the big displays go for one size step.
struct TFlameMonitorScale {
  int Step = 1;
  int Thickness = 1;
  int Segment = 10;  // horizontal and vertical bar length
  QRect PilotWhole, PilotDot, PilotTenths;
  QRect MainWhole, MainDot, MainTenths;
  bool operator==(const TFlameMonitorScale&) const = default;
};

// The big displays' top left corner (the pilot's whole display).
constexpr int FlameLedLeft = 10;
constexpr int FlameLedTop = 10;

// The size step (1..20) for the window's client size and, when PanelMinMax
// is visible, its size (else an empty size), with the big displays' places:
// bars of step thickness and 10 × step long (10 × round(step / 2) with both
// burners shown), points step high and round(step × 1.5) wide, 5 pixels
// between a whole display, its point and its tenths display, points aligned
// with the bottom of the tenths display; the main burner 10 pixels below the
// pilot's tenths display, or in the pilot's place when it is shown alone.
TFlameMonitorScale FlameMonitorSizeStep(const TFlameMonitorState& state, QSize size, QSize panel);
