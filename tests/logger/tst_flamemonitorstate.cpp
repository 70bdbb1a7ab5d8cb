// What the flame monitor shows, without its window: a short script of
// toggles, values and time-outs per row and what every display shows after
// it; the digits of a reading, negative and out-of-range values included;
// which panels the toggles show and where; and the size step with the big
// displays' places for a window size.
#include <QTest>
#include <cmath>
#include <limits>
#include <tuple>

#include "core/widgets/sevensegment.h"
#include "logger/flamemonitorstate.h"

using namespace Qt::StringLiterals;

namespace {

// Runs a script: "zb", "hb", "minmax", "trend" toggle; "P w l" and "M w l"
// send a pilot or main value; "T" is the time-out. Answers the result of the
// last value (-1: no value sent).
int Run(TFlameMonitorState& state, const QString& script) {
  int last = -1;
  // Empty parts are skipped, so an empty script leaves the state as constructed; the "start"
  // layout row relies on that.
  for (const QString& step : script.split(u';', Qt::SkipEmptyParts)) {
    // A missing or non-numeric number reads as 0, because value() answers an empty string past the
    // end and toLongLong() turns that into 0.
    const QStringList w = step.split(u' ', Qt::SkipEmptyParts);
    const QString op = w.value(0);
    if (op == u"zb"_s)
      state.TogglePilot();
    else if (op == u"hb"_s)
      state.ToggleMain();
    else if (op == u"minmax"_s)
      state.ToggleMinMax();
    else if (op == u"trend"_s)
      state.ToggleTrend();
    else if (op == u"T"_s)
      state.OnTimeout();
    else if (op == u"P"_s || op == u"M"_s)
      last = state.OnValue(op == u"P"_s ? TBurner::Pilot : TBurner::Main, w.value(1).toLongLong(),
                           w.value(2).toLongLong())
                 ? 1
                 : 0;
    else
      qFatal("unknown script step %s", qPrintable(step));
  }
  return last;
}

// The text of a whole reading carries no padding: 8 and 0 give "8.0" here, though the whole digits
// alone are " 8".
QString Shown(const TFlameReading& r) { return FlameDigits(r).Text(); }

// The panels of a test design: each 100 high, the pilot's at 0 and 100.
TFlamePanelDesign Panels() {
  // Main and pilot share the same design place. The layout has to move the main panels down when
  // both burners are shown, and can leave them there when main is alone.
  TFlamePanelDesign p;
  p.PilotMin = QRect(5, 0, 200, 100);
  p.PilotMax = QRect(5, 100, 200, 100);
  p.MainMin = p.PilotMin;
  p.MainMax = p.PilotMax;
  return p;
}

}  // namespace

// Each test function runs once per row of its _data partner and builds a new state, so no row
// depends on an earlier one.
class TestFlameMonitorState : public QObject {
  Q_OBJECT

 private slots:
  // Min starts at 25.5 and Max at 0.0, so the first reading below 25.5 becomes the minimum and the
  // first above 0 the maximum. The value rows below build on these two start values.
  void start() {
    const TFlameMonitorState state;
    QVERIFY(state.Burner(TBurner::Pilot).Shown);
    QVERIFY(!state.Burner(TBurner::Main).Shown);
    QVERIFY(!state.MinMax());
    QVERIFY(!state.Trend());
    QCOMPARE(state.Burner(TBurner::Pilot).Min, 25.5f);
    QCOMPARE(state.Burner(TBurner::Pilot).Max, 0.0f);
  }

  // Min and Max are checked apart from the small displays because the two differ: before any
  // reading Min is 25.5 while its display shows 0.0.
  void values_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("restart");  // the last value: 1 restarts the time-out, 0 leaves it, -1 none sent
    QTest::addColumn<QString>("pilot");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("pilotMinMax");  // small displays "min max"
    QTest::addColumn<QString>("mainMinMax");
    QTest::addColumn<float>("pilotMin");
    QTest::addColumn<float>("pilotMax");
    QTest::addColumn<QString>("trend");  // "pilot main"

    QTest::newRow("pilot value") << u"P 12 3"_s << 1 << u"12.3"_s << u"0.0"_s << u"0.0 0.0"_s << u"0.0 0.0"_s
                                 << 25.5f << 0.0f << u"0 0"_s;
    // The result is 0 although the pilot value before it was taken, because Run answers for the
    // last value sent.
    QTest::newRow("main value while Hauptbrenner unchecked: nothing, no restart")
        << u"P 12 3;M 7 5"_s << 0 << u"12.3"_s << u"0.0"_s << u"0.0 0.0"_s << u"0.0 0.0"_s << 25.5f << 0.0f
        << u"0 0"_s;
    QTest::newRow("pilot value while pilot unchecked: nothing")
        << u"zb;P 12 3"_s << 0 << u"0.0"_s << u"0.0"_s << u"0.0 0.0"_s << u"0.0 0.0"_s << 25.5f << 0.0f
        << u"0 0"_s;
    QTest::newRow("main value with Hauptbrenner checked")
        << u"hb;M 7 5"_s << 1 << u"0.0"_s << u"7.5"_s << u"0.0 0.0"_s << u"0.0 0.0"_s << 25.5f << 0.0f
        << u"0 0"_s;
    // 12.3 sets both ends, 8.0 then lowers the minimum and 15.1 raises the maximum.
    QTest::newRow("min/max 12.3, 8.0, 15.1") << u"minmax;P 12 3;P 8 0;P 15 1"_s << 1 << u"15.1"_s << u"0.0"_s
                                             << u"8.0 15.1"_s << u"0.0 0.0"_s << 8.0f << 15.1f << u"0 0"_s;
    // 30.0 is not below the starting 25.5, so Min stays there and its small display stays at 0.0,
    // while the maximum goes from 0.0 to 30.0.
    QTest::newRow("30.0 first leaves the minimum")
        << u"minmax;P 30 0"_s << 1 << u"30.0"_s << u"0.0"_s << u"0.0 30.0"_s << u"0.0 0.0"_s << 25.5f << 30.0f
        << u"0 0"_s;
    // The comparison is strict: 25.5 is not less than 25.5, so the minimum's display stays at 0.0
    // although the maximum takes the value.
    QTest::newRow("25.5 never becomes the minimum")
        << u"minmax;P 25 5"_s << 1 << u"25.5"_s << u"0.0"_s << u"0.0 25.5"_s << u"0.0 0.0"_s << 25.5f << 25.5f
        << u"0 0"_s;
    QTest::newRow("min/max per burner") << u"hb;minmax;P 12 3;M 4 1;M 6 0"_s << 1 << u"12.3"_s << u"6.0"_s
                                        << u"12.3 12.3"_s << u"4.1 6.0"_s << 12.3f << 12.3f << u"0 0"_s;
    // The two toggles bring Min and Max back to 25.5 and 0.0 and clear the small displays; the big
    // display keeps 8.0, the last value.
    QTest::newRow("min/max off and on starts again")
        << u"minmax;P 12 3;P 8 0;minmax;minmax"_s << 1 << u"8.0"_s << u"0.0"_s << u"0.0 0.0"_s << u"0.0 0.0"_s
        << 25.5f << 0.0f << u"0 0"_s;
    // Had the old extremes survived the toggles, the minimum would still be 12.3 here.
    QTest::newRow("min/max off and on, then 20.0 is both")
        << u"minmax;P 12 3;minmax;minmax;P 20 0"_s << 1 << u"20.0"_s << u"0.0"_s << u"20.0 20.0"_s
        << u"0.0 0.0"_s << 20.0f << 20.0f << u"0 0"_s;
    QTest::newRow("min/max off: every value clears the small displays")
        << u"hb;P 12 3;M 4 1"_s << 1 << u"12.3"_s << u"4.1"_s << u"0.0 0.0"_s << u"0.0 0.0"_s << 25.5f << 0.0f
        << u"0 0"_s;
    QTest::newRow("trend takes the values") << u"hb;trend;P 12 3;M 4 1"_s << 1 << u"12.3"_s << u"4.1"_s
                                            << u"0.0 0.0"_s << u"0.0 0.0"_s << 25.5f << 0.0f << u"12.3 4.1"_s;
    // 15.0 reaches the big display but not the trend channel, which stays at the 12.3 taken while
    // the trend was on.
    QTest::newRow("trend off: channels keep their values")
        << u"trend;P 12 3;trend;P 15 0"_s << 1 << u"15.0"_s << u"0.0"_s << u"0.0 0.0"_s << u"0.0 0.0"_s
        << 25.5f << 0.0f << u"12.3 0"_s;
    // The time-out zeroes both burners' big displays and trend channels, not just those of the
    // burner that sent last.
    QTest::newRow("time-out: 0 and 0, trend 0") << u"hb;trend;P 12 3;M 4 1;T"_s << 1 << u"0.0"_s << u"0.0"_s
                                                << u"0.0 0.0"_s << u"0.0 0.0"_s << 25.5f << 0.0f << u"0 0"_s;
    // The zero of a time-out is not treated as a reading; otherwise the minimum would drop from
    // 12.3 to 0.0.
    QTest::newRow("time-out keeps min/max") << u"minmax;P 12 3;T"_s << 1 << u"0.0"_s << u"0.0"_s
                                            << u"12.3 12.3"_s << u"0.0 0.0"_s << 12.3f << 12.3f << u"0 0"_s;
    // Both parts carry the sign: -1 and -5 tenths make -1.5. It lies below 25.5 and becomes the
    // minimum, but not above 0, so the maximum stays 0.0.
    QTest::newRow("negative -1.5") << u"minmax;P -1 -5"_s << 1 << u"-1.5"_s << u"0.0"_s << u"-1.5 0.0"_s
                                   << u"0.0 0.0"_s << -1.5f << 0.0f << u"0 0"_s;
    // An integer has no minus zero, so the sign of -0.3 comes from the tenths alone and has to
    // survive into both the display and the trend.
    QTest::newRow("negative -0.3") << u"trend;P 0 -3"_s << 1 << u"-0.3"_s << u"0.0"_s << u"0.0 0.0"_s
                                   << u"0.0 0.0"_s << 25.5f << 0.0f << u"-0.3 0"_s;
    // Dashes are a matter of display: the maximum still holds 123.4 and the time-out is restarted.
    // The minimum stays at 25.5.
    QTest::newRow("123.4: dashes, still a value")
        << u"minmax;P 123 4"_s << 1 << u"--.-"_s << u"0.0"_s << u"0.0 --.-"_s << u"0.0 0.0"_s << 25.5f
        << 123.4f << u"0 0"_s;
  }
  void values() {
    QFETCH(QString, script);
    QFETCH(int, restart);
    QFETCH(QString, pilot);
    QFETCH(QString, main);
    QFETCH(QString, pilotMinMax);
    QFETCH(QString, mainMinMax);
    QFETCH(float, pilotMin);
    QFETCH(float, pilotMax);
    QFETCH(QString, trend);
    TFlameMonitorState state;
    // The script runs inside the comparison, so p and m below show the state after its last step.
    QCOMPARE(Run(state, script), restart);
    const TBurnerState& p = state.Burner(TBurner::Pilot);
    const TBurnerState& m = state.Burner(TBurner::Main);
    QCOMPARE(Shown(p.Value), pilot);
    QCOMPARE(Shown(m.Value), main);
    QCOMPARE(Shown(p.MinShown) + u' ' + Shown(p.MaxShown), pilotMinMax);
    QCOMPARE(Shown(m.MinShown) + u' ' + Shown(m.MaxShown), mainMinMax);
    QCOMPARE(p.Min, pilotMin);
    QCOMPARE(p.Max, pilotMax);
    // The trend values are compared as text with QString::number's six significant digits, which
    // hides float rounding and gives "0" for zero.
    QCOMPARE(QString::number(float(p.Trend)) + u' ' + QString::number(float(m.Trend)), trend);
  }

  // Two whole positions hold 0..99 or a minus and one digit; the tenths
  // digit is the tenths of x; anything else is dashes.
  void digits_data() {
    QTest::addColumn<qint64>("whole");
    QTest::addColumn<qint64>("tenths");
    QTest::addColumn<QString>("wholeShown");
    QTest::addColumn<QString>("tenthsShown");
    QTest::newRow("12/3") << qint64(12) << qint64(3) << u"12"_s << u"3"_s;
    // Padding with a blank keeps a single digit in the right-hand position of the two.
    QTest::newRow("8/0 right-aligned") << qint64(8) << qint64(0) << u" 8"_s << u"0"_s;
    QTest::newRow("0/0") << qint64(0) << qint64(0) << u" 0"_s << u"0"_s;
    QTest::newRow("99/9 largest") << qint64(99) << qint64(9) << u"99"_s << u"9"_s;
    QTest::newRow("100/0 too large") << qint64(100) << qint64(0) << u"--"_s << u"-"_s;
    QTest::newRow("123/4 too large") << qint64(123) << qint64(4) << u"--"_s << u"-"_s;
    QTest::newRow("-1/-5") << qint64(-1) << qint64(-5) << u"-1"_s << u"5"_s;
    // The minus takes the left position and the zero stays visible, so -0.3 does not look like
    // 0.3.
    QTest::newRow("0/-3 minus zero") << qint64(0) << qint64(-3) << u"-0"_s << u"3"_s;
    // The minus uses one of the two positions, so the range is lopsided: down to -9.9 but up to
    // 99.9.
    QTest::newRow("-9/-9 smallest") << qint64(-9) << qint64(-9) << u"-9"_s << u"9"_s;
    QTest::newRow("-10/0 too small") << qint64(-10) << qint64(0) << u"--"_s << u"-"_s;
    // Ten tenths are not carried into the whole part: 5 and 10 give dashes, not 6.0.
    QTest::newRow("tenths 10") << qint64(5) << qint64(10) << u"--"_s << u"-"_s;
    QTest::newRow("tenths -10") << qint64(5) << qint64(-10) << u"--"_s << u"-"_s;
    // The parts are added before the digits are taken: 1 - 0.5 = 0.5, so no minus appears.
    QTest::newRow("mixed signs 1/-5 is 0.5") << qint64(1) << qint64(-5) << u" 0"_s << u"5"_s;
    // Whole times ten would overflow qint64 here, yet the result must be dashes. The next row does
    // the same at the lower end, where even negating the number overflows.
    QTest::newRow("huge whole") << std::numeric_limits<qint64>::max() << qint64(9) << u"--"_s << u"-"_s;
    QTest::newRow("huge negative") << std::numeric_limits<qint64>::min() << qint64(0) << u"--"_s << u"-"_s;
  }
  void digits() {
    QFETCH(qint64, whole);
    QFETCH(qint64, tenths);
    QFETCH(QString, wholeShown);
    QFETCH(QString, tenthsShown);
    const TFlameDigits d = FlameDigits({whole, tenths});
    QCOMPARE(d.Whole, wholeShown);
    QCOMPARE(d.Tenths, tenthsShown);
    // Whatever comes, the displays get texts they can show.
    TSevenSegmentDisplay two(2), one(1);
    two.SetText(d.Whole);
    one.SetText(d.Tenths);
    QCOMPARE(two.Shown(), wholeShown);
    QCOMPARE(one.Shown(), tenthsShown);
  }

  // The tops are expected even where a panel is hidden, so these rows also fix where hidden panels
  // are left.
  void layout_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<QString>("panels");  // visible min/max panels: Z pilot, H main
    QTest::addColumn<int>("mainMinTop");
    QTest::addColumn<int>("mainMaxTop");
    QTest::addColumn<bool>("trend");
    QTest::addColumn<int>("trendTop");
    QTest::newRow("start") << u""_s << false << u""_s << 0 << 100 << false << 5;
    // The pilot's panels end at 200 and a gap of 10 follows, so main would start at 210 and its
    // maximum 100 lower, at 310. With main hidden, the trend takes that 210.
    QTest::newRow("min/max, pilot") << u"minmax"_s << true << u"Z"_s << 210 << 310 << false << 210;
    // Main's maximum covers 310 to 410; with the gap of 10 the trend starts at 420.
    QTest::newRow("min/max, both") << u"hb;minmax"_s << true << u"ZH"_s << 210 << 310 << false << 420;
    QTest::newRow("min/max, main alone in the pilot's place")
        << u"hb;zb;minmax"_s << true << u"H"_s << 0 << 100 << false << 210;
    // Min/max is on, yet without a burner there is nothing to show and the panel stays closed.
    // Main still sits at 210: it moves up to the pilot's place when main is shown without the
    // pilot, not merely when the pilot is hidden.
    QTest::newRow("min/max, no burner: no panel")
        << u"zb;minmax"_s << false << u""_s << 210 << 310 << false << 5;
    // The trend opens the panel by itself and, with no min/max panels above it, starts at the top
    // margin of 5.
    QTest::newRow("trend alone") << u"trend"_s << true << u""_s << 0 << 100 << true << 5;
    QTest::newRow("trend below both") << u"hb;minmax;trend"_s << true << u"ZH"_s << 210 << 310 << true << 420;
    QTest::newRow("trend below one") << u"minmax;trend"_s << true << u"Z"_s << 210 << 310 << true << 210;
    // Hidden min/max panels take no room, so the trend is at 5 even though min/max is on.
    QTest::newRow("trend, no burner") << u"zb;minmax;trend"_s << true << u""_s << 210 << 310 << true << 5;
    // Turning min/max off also puts the main panels back to their design tops 0 and 100, and the
    // trend moves up from 420 to 5.
    QTest::newRow("min/max off again")
        << u"hb;minmax;trend;minmax"_s << true << u""_s << 0 << 100 << true << 5;
  }
  void layout() {
    QFETCH(QString, script);
    QFETCH(bool, panel);
    QFETCH(QString, panels);
    QFETCH(int, mainMinTop);
    QFETCH(int, mainMaxTop);
    QFETCH(bool, trend);
    QFETCH(int, trendTop);
    TFlameMonitorState state;
    Run(state, script);
    const TFlameMonitorLayout l = FlameMonitorLayout(state, Panels());
    QCOMPARE(l.PanelMinMax, panel);
    QCOMPARE(l.PilotMin, panels.contains(u'Z'));
    QCOMPARE(l.PilotMax, panels.contains(u'Z'));
    QCOMPARE(l.MainMin, panels.contains(u'H'));
    QCOMPARE(l.MainMax, panels.contains(u'H'));
    // The pilot's panels stay at their design place in every row; just main and the trend move.
    QCOMPARE(l.PilotMinRect, Panels().PilotMin);
    QCOMPARE(l.PilotMaxRect, Panels().PilotMax);
    QCOMPARE(l.MainMinRect, QRect(5, mainMinTop, 200, 100));
    QCOMPARE(l.MainMaxRect, QRect(5, mainMaxTop, 200, 100));
    QCOMPARE(l.Trend, trend);
    QCOMPARE(l.TrendTop, trendTop);
    QCOMPARE(l.PilotShown, state.Burner(TBurner::Pilot).Shown);
    QCOMPARE(l.MainShown, state.Burner(TBurner::Main).Shown);
  }

  // The step is the unit the displays are scaled by: 20 at the design size, and within 1 to 20 for
  // every size below. Thickness equals the step; a segment is ten steps long with one burner and
  // about half that with both.
  void sizeStep_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("segment");
    QTest::addColumn<int>("mainTop");  // -1: below the pilot's tenths display
    QTest::newRow("design size, pilot only") << u""_s << QSize(965, 738) << QSize() << 20 << 200 << -1;
    // 965 / 20 is 48.25 pixels a step, and 482 of them make 9.99 steps. The expected 10 shows that
    // the result is not simply cut off.
    QTest::newRow("half the width") << u""_s << QSize(482, 738) << QSize() << 10 << 100 << -1;
    QTest::newRow("height limits") << u""_s << QSize(965, 270) << QSize() << 10 << 100 << -1;
    QTest::newRow("both burners") << u"hb"_s << QSize(965, 738) << QSize() << 20 << 100 << -1;
    QTest::newRow("both burners, half the width") << u"hb"_s << QSize(325, 700) << QSize() << 10 << 50 << -1;
    // Half of step 9 is 4.5, rounded up to 5, and ten times that gives a segment of 50; plain 9 *
    // 5 would be 45.
    QTest::newRow("both, step 9: half a step rounds up")
        << u"hb"_s << QSize(293, 700) << QSize() << 9 << 50 << -1;
    // Main alone gets the full segment of 200 and the pilot's top of 10, not the place below a
    // hidden pilot display.
    QTest::newRow("main alone at the pilot's top")
        << u"hb;zb"_s << QSize(965, 738) << QSize() << 20 << 200 << 10;
    // The panel's width comes off the window first: 1175 - 210 = 965, again the design width and
    // step 20.
    QTest::newRow("panel shown: its width off, its height")
        << u"minmax"_s << QSize(965 + 210, 900) << QSize(210, 738) << 20 << 200 << -1;
    QTest::newRow("panel shown, half the width")
        << u"minmax"_s << QSize(482 + 210, 738) << QSize(210, 738) << 10 << 100 << -1;
    QTest::newRow("10 x 10 pixels") << u""_s << QSize(10, 10) << QSize() << 1 << 10 << -1;
    QTest::newRow("10 x 10 pixels, both") << u"hb"_s << QSize(10, 10) << QSize() << 1 << 10 << -1;
    QTest::newRow("nothing") << u""_s << QSize(0, 0) << QSize() << 1 << 10 << -1;
    // 100 - 210 leaves a negative width; the step stops at 1 instead of going to zero or below.
    QTest::newRow("narrower than the panel")
        << u"trend"_s << QSize(100, 738) << QSize(210, 738) << 1 << 10 << -1;
    QTest::newRow("huge") << u"hb"_s << QSize(1000000, 1000000) << QSize() << 20 << 100 << -1;
  }
  void sizeStep() {
    QFETCH(QString, script);
    QFETCH(QSize, size);
    QFETCH(QSize, panel);
    QFETCH(int, step);
    QFETCH(int, segment);
    QFETCH(int, mainTop);
    TFlameMonitorState state;
    Run(state, script);
    const TFlameMonitorScale s = FlameMonitorSizeStep(state, size, panel);
    QCOMPARE(s.Step, step);
    QCOMPARE(s.Thickness, step);
    QCOMPARE(s.Segment, segment);

    // The expected sizes come from the display's own size function, so the places are checked
    // against the room a display really takes.
    const QSize whole = SevenSegmentSize(2, segment, segment, step);
    const QSize tenths = SevenSegmentSize(1, segment, segment, step);
    // lround takes halves away from zero: step 1 gives a point 2 wide, step 9 gives 14.
    const int pointWidth = int(std::lround(step * 1.5));
    QCOMPARE(s.PilotWhole, QRect(QPoint(FlameLedLeft, FlameLedTop), whole));
    // QRect::bottom() is the last row inside the rectangle, so + 1 reaches the edge and the 10 is
    // the gap. right() below works the same way, with a gap of 5.
    const int mainWholeTop = mainTop >= 0 ? mainTop : s.PilotTenths.bottom() + 1 + 10;
    QCOMPARE(s.MainWhole, QRect(QPoint(FlameLedLeft, mainWholeTop), whole));
    for (const auto& [w, dot, t] : {std::tuple{s.PilotWhole, s.PilotDot, s.PilotTenths},
                                    std::tuple{s.MainWhole, s.MainDot, s.MainTenths}}) {
      QCOMPARE(dot.size(), QSize(pointWidth, step));
      QCOMPARE(dot.left(), w.right() + 1 + 5);
      QCOMPARE(t.left(), dot.right() + 1 + 5);
      QCOMPARE(t.top(), w.top());
      QCOMPARE(t.size(), tenths);
      // The point stands on the lower edge of the tenths digit, whatever the step.
      QCOMPARE(dot.bottom(), t.bottom());
    }
  }
};

QTEST_MAIN(TestFlameMonitorState)
#include "tst_flamemonitorstate.moc"
