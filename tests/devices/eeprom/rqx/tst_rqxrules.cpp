// The RQX window's rules without a window: modes and pictures, the analog
// groups of a mode, output functions, the drive code's full travel, the
// manual position's step grid and drive bytes, the simulated analog input,
// the filter and hysteresis spins, the linearisation between the end rows,
// the number entry, and the window's calibration states and 4/20 mA results
// beside the RQ 40 window's.

#include <QTest>

#include "core/langtexts.h"
#include "devices/eeprom/core/eepromheaders.h"
#include "devices/eeprom/rq/rqcommission.h"
#include "devices/eeprom/rq/rqfamily.h"
#include "devices/eeprom/rqx/rqxrules.h"

using namespace Qt::StringLiterals;
using Rqx::TResolution;

// The resolution column of stepGrid_data travels through Qt's meta-type system, from
// QTest::addColumn to QFETCH, which is why the enum is declared to it. The macro specialises a Qt
// template and so has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(TResolution)

namespace {
// The full travel in steps for the grid tests, equal to what drive code 0 gives. One percent is 24
// steps, so one step is about 0.04 %, and two decimals in a percent text are enough to tell
// neighbouring steps apart.
constexpr int Full = 2400;
}

// Calls the rule functions directly, with no window and no simulated device. Qt Test runs
// initTestCase first, then each remaining slot; a slot with a partner ending in _data is run once
// per row of that table, and QFETCH picks the columns by name and type. The rows are thus the
// specification and the slot bodies only the comparison: a changed rule normally means a changed
// or added row. Apart from the language set at the start, no slot leaves state for another, so
// their order is free.
class TestRqxRules : public QObject {
  Q_OBJECT

 private slots:
  // The language belongs to a shared instance and holds for the whole run. It is set before the
  // first test because fileHeader compares refusals with their English wording.
  void initTestCase() { TLangTexts::Instance().SetLanguage(LangEnglish); }

  // Codes 1..10 and 21..26 both ways; any other code reads as item 0; the
  // rows each mode disables; whose picture is missed aloud.
  void modes_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("disabled");
    QTest::addColumn<bool>("pictureTold");
    // Sets of row numbers that several modes share. The names are just labels for the lists beside
    // them; what is compared is the exact list, its order included.
    const QList<int> r1t3t6{1, 5, 6, 7, 8}, t5t6{7, 8}, t3t6{5, 6, 7, 8}, r1t5t6{1, 7, 8};
    const QList<std::pair<int, QList<int>>> modes{{1, r1t3t6},  {2, t5t6},   {3, t5t6},   {4, t5t6},
                                                  {5, r1t3t6},  {6, {}},     {7, t3t6},   {8, t3t6},
                                                  {9, r1t5t6},  {10, t5t6},  {21, r1t3t6}, {22, r1t3t6},
                                                  {23, r1t3t6}, {24, r1t5t6}, {25, r1t3t6}, {26, r1t3t6}};
    // The position in the list above is the expected index, so the order of the pairs matters:
    // code 10 is index 9, code 21 follows as index 10 and code 26 ends at 15. The last column
    // expects a message for a missing picture at indexes 0 to 4, which are codes 1 to 5.
    for (int i = 0; i < modes.size(); ++i)
      QTest::addRow("code %d", modes.at(i).first) << modes.at(i).first << i << modes.at(i).second << (i < 5);
  }
  void modes() {
    QFETCH(int, code);
    QFETCH(int, index);
    QFETCH(QList<int>, disabled);
    QFETCH(bool, pictureTold);
    const QList<Rq::TMode>& modes = Rq::RqxModes();
    QCOMPARE(Rq::ModeIndexOfCode(modes, code), index);
    // The reverse lookup returns an optional, and QCOMPARE wants the same type on both sides,
    // hence the wrapped code. Both directions together show that no two of the listed codes share
    // an index.
    QCOMPARE(Rq::ModeCodeOfIndex(modes, index), std::optional<int>(code));
    QCOMPARE(modes.at(index).DisabledRows, disabled);
    QCOMPARE(Rqx::MissingPictureTold(index), pictureTold);
  }
  void modeEdges() {
    const QList<Rq::TMode>& modes = Rq::RqxModes();
    QCOMPARE(modes.size(), 16);
    // Values below, between and above the two code ranges. They yield index 0, which is also the
    // index of code 1, so a caller can't tell an unknown code from code 1 by the index alone.
    for (int code : {0, 11, 12, 20, 27, 255}) QCOMPARE(Rq::ModeIndexOfCode(modes, code), 0);
    QCOMPARE(Rq::ModeCodeOfIndex(modes, -1), std::nullopt);
    // The list has 16 entries, so 15 is the last valid index and 16 the first beyond it. The
    // reverse lookup answers with no value here instead of falling back to an item as the lookup
    // by code does.
    QCOMPARE(Rq::ModeCodeOfIndex(modes, 16), std::nullopt);
    // The count follows the caption: 10 modes without "4-20mA", which are the codes 1 to 10, and
    // all 16 with it.
    QCOMPARE(Rqx::ModeCount(u"RQ40 -Fw01"_s), 10);
    QCOMPARE(Rqx::ModeCount(u"RQ40 4-20mA -Fw01"_s), 16);
    QVERIFY(!Rqx::MissingPictureTold(-1));
  }

  // The rows sit on both sides of each change: 19 still shows priority and times, 21 no longer
  // does; 24 has no second curve, 25 has one. Code 19 is no mode of the list, so the function
  // judges the number itself and not its presence there.
  void analogGroups_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("priority");
    QTest::addColumn<bool>("second");
    QTest::newRow("10") << 10 << true << false;
    QTest::newRow("19") << 19 << true << false;
    QTest::newRow("21") << 21 << false << false;
    QTest::newRow("24") << 24 << false << false;
    QTest::newRow("25") << 25 << false << true;
    QTest::newRow("26") << 26 << false << true;
  }
  void analogGroups() {
    QFETCH(int, code);
    QFETCH(bool, priority);
    QFETCH(bool, second);
    const Rqx::TAnalogGroupsShown g = Rqx::AnalogGroupsOfCode(code);
    QCOMPARE(g.PriorityAndTimes, priority);
    QCOMPARE(g.SecondCurve, second);
  }

  // The RQX outputs have the fault message (item 6) with its boxes.
  void outputFunctions_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("minMax");
    QTest::addColumn<bool>("compare");
    QTest::addColumn<bool>("fault");
    QTest::newRow("no selection") << -1 << false << true << false;
    QTest::newRow("no function") << 0 << false << false << false;
    QTest::newRow("closed") << 1 << false << true << false;
    QTest::newRow("open") << 4 << false << true << false;
    QTest::newRow("free position") << 5 << true << false << false;
    QTest::newRow("fault message") << 6 << false << false << true;
  }
  void outputFunctions() {
    QFETCH(int, item);
    QFETCH(bool, minMax);
    QFETCH(bool, compare);
    QFETCH(bool, fault);
    // The second argument is the item that means "fault message" in the window concerned, 6 for
    // the RQX.
    const Rq::TOutputView v = Rq::OutputView(item, 6);
    QCOMPARE(v.MinMaxVisible, minMax);
    QCOMPARE(v.CompareVisible, compare);
    // Whenever the compare boxes are hidden they are to be reset too, so that no hidden choice
    // stays set.
    QCOMPARE(v.CompareReset, !compare);
    QCOMPARE(v.FaultVisible, fault);
    // In the "no selection" row both arguments are -1. Comparing item and fault item for equality
    // alone would show the boxes there, so a negative fault item has to mean "none".
    QVERIFY(!Rq::OutputView(item, -1).FaultVisible);  // the RQ 40 window has no fault boxes
  }

  void driveCodes_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("openpos");
    QTest::addColumn<int>("steps");
    QTest::newRow("0") << 0 << 0 << 2400;
    QTest::newRow("1") << 1 << 0 << 320;
    QTest::newRow("2") << 2 << 0 << 500;
    QTest::newRow("15, Openpos 1000") << 15 << 1000 << 1000;
    // Code 15 takes the travel from Openpos, but 0 and 6000 are not usable as a travel and give
    // 2400 instead.
    QTest::newRow("15, Openpos 0") << 15 << 0 << 2400;
    QTest::newRow("15, Openpos beyond its row") << 15 << 6000 << 2400;
    QTest::newRow("3 keeps") << 3 << 0 << 777;
  }
  void driveCodes() {
    QFETCH(int, code);
    QFETCH(int, openpos);
    QFETCH(int, steps);
    // 777 stands for the travel known so far. No other row expects it, so seeing it come back for
    // code 3 proves that an unlisted code keeps the old value, and seeing another number proves
    // that the code replaced it.
    QCOMPARE(Rqx::StepsOfDriveCode(code, openpos, 777), steps);
  }

  // Drive code 1: a step position of 160 is half open, 45°.
  void positionTexts() {
    // Full is passed as the travel known so far and must not win: code 1 gives 320, against which
    // 160 steps are half. Measured against 2400 they would be 6.67 %.
    const int full = Rqx::StepsOfDriveCode(1, 0, Full);
    QCOMPARE(Rq::PercentOfSteps(160, full), u"50.00"_s);
    QCOMPARE(Rq::DegreesOfSteps(160, full), u"45.00"_s);
  }

  void stepGrid_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<TResolution>("resolution");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("result");
    // The fine rows surround step 768, where the stride changes: 767 and 768 are one step apart in
    // both directions, while 768 goes up to 770 and 769 goes down to 767.
    QTest::newRow("767 up") << 767 << TResolution::Fine << true << 768;
    QTest::newRow("768 up") << 768 << TResolution::Fine << true << 770;
    QTest::newRow("769 down") << 769 << TResolution::Fine << false << 767;
    QTest::newRow("768 down") << 768 << TResolution::Fine << false << 767;
    QTest::newRow("0 down") << 0 << TResolution::Fine << false << 0;
    QTest::newRow("medium up") << 100 << TResolution::Medium << true << 110;
    QTest::newRow("medium below its step") << 5 << TResolution::Medium << false << 0;
    // Medium moves 10 steps and coarse 40, and the result is held within the travel: 2390 + 40 =
    // 2430 becomes 2400, and 5 - 10 becomes 0 in the row above.
    QTest::newRow("coarse at the end") << 2390 << TResolution::Coarse << true << 2400;
    QTest::newRow("fine at the end") << 2399 << TResolution::Fine << true << 2400;
    QTest::newRow("coarse down") << 100 << TResolution::Coarse << false << 60;
  }
  void stepGrid() {
    QFETCH(int, steps);
    QFETCH(TResolution, resolution);
    QFETCH(bool, up);
    QFETCH(int, result);
    QCOMPARE(Rqx::StepOnce(steps, resolution, up, Full), result);
    // The same step once more by way of the text the user sees: percent to steps, one step, back
    // to percent. For 100 steps, medium, up, "4.17" has to become "4.58", the text of step 110.
    // Rounding in the text must not shift the starting step.
    QCOMPARE(Rqx::StepPercentText(Rq::PercentOfSteps(steps, Full), resolution, up, Full),
             std::optional<QString>(Rq::PercentOfSteps(result, Full)));
  }
  void stepNotNumber() { QCOMPARE(Rqx::StepPercentText(u"x"_s, TResolution::Fine, true, Full), std::nullopt); }

  void positionCommand_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("full");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // 2400 is 0x0960: the low byte is 0x60, and the high byte 0x09 goes out with its top bit set,
    // as 0x89. That bit is set for short travels as well, so a high byte of 0 appears as 0x80.
    QTest::newRow("100 %") << u"100"_s << 2400 << u"100.00"_s << 0x60 << 0x89;
    QTest::newRow("150 % clamped") << u"150"_s << 2400 << u"100.00"_s << 0x60 << 0x89;
    QTest::newRow("below 0") << u"-3"_s << 2400 << u"0.00"_s << 0x00 << 0x80;
    QTest::newRow("half of 320") << u"50,00"_s << 320 << u"50.00"_s << 160 << 0x80;
    // 33.33 % of 500 steps is 166.65, which rounds to step 167. The text shown is then worked out
    // from that step, 167 / 500 = 33.40 %, so the edit shows the position really sent and not the
    // one typed.
    QTest::newRow("to the nearest step") << u"33.33"_s << 500 << u"33.40"_s << 167 << 0x80;
  }
  void positionCommand() {
    QFETCH(QString, text);
    QFETCH(int, full);
    QFETCH(QString, shown);
    QFETCH(int, low);
    QFETCH(int, high);
    const std::optional<Rqx::TPositionCommand> c = Rqx::PositionCommand(text, full);
    QVERIFY(c);
    QCOMPARE(c->Text, shown);
    QCOMPARE(int(c->Bytes.Low), low);
    QCOMPARE(int(c->Bytes.FlaggedHigh), high);
    QVERIFY(!Rqx::PositionCommand(u"abc"_s, full));
  }

  void analogSetPoint_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("stepped");
    // An empty edit steps to an end of the range: up gives the top, 25.0, and down gives 0.0.
    QTest::newRow("empty up") << QString() << true << u"25.0"_s;
    QTest::newRow("empty down") << QString() << false << u"0.0"_s;
    QTest::newRow("top up") << u"25.0"_s << true << u"25.0"_s;
    QTest::newRow("above the top") << u"30"_s << true << u"25.0"_s;
    QTest::newRow("zero down") << u"0"_s << false << u"0.0"_s;
    // The comma is read as a decimal separator although the point is passed in; the argument
    // decides how the result is written.
    QTest::newRow("a tenth up") << u"12,3"_s << true << u"12.4"_s;
  }
  void analogSetPoint() {
    QFETCH(QString, text);
    QFETCH(bool, up);
    QFETCH(QString, stepped);
    QCOMPARE(Rqx::AnalogSetPointStep(text, up, u'.'), std::optional<QString>(stepped));
  }
  void analogSetPointSent() {
    QCOMPARE(Rqx::AnalogSetPointTenths(u"25.0"_s), std::optional<int>(250));
    QCOMPARE(Rqx::AnalogSetPointTenths(u"30"_s), std::optional<int>(250));
    QCOMPARE(Rqx::AnalogSetPointTenths(u"-1"_s), std::optional<int>(0));
    // 4.04 is 40.4 tenths and is sent as 40; what lies beyond the first decimal is lost.
    QCOMPARE(Rqx::AnalogSetPointTenths(u"4,04"_s), std::optional<int>(40));
    // An empty text has no value to send, unlike the stepping above, which accepts it.
    QCOMPARE(Rqx::AnalogSetPointTenths(QString()), std::nullopt);
    QCOMPARE(Rqx::AnalogSetPointStep(u"x"_s, true, u'.'), std::nullopt);
  }

  void filterAndHysteresis_data() {
    QTest::addColumn<bool>("filter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("stepped");
    QTest::newRow("filter at the top") << true << u"1.0"_s << true << u"1.0"_s;
    QTest::newRow("filter at the bottom") << true << u"0.1"_s << false << u"0.1"_s;
    QTest::newRow("filter below its range") << true << u"0"_s << false << u"0.1"_s;
    QTest::newRow("filter up") << true << u"0.5"_s << true << u"0.6"_s;
    QTest::newRow("hysteresis at the bottom") << false << u"0.02"_s << false << u"0.02"_s;
    QTest::newRow("hysteresis at the top") << false << u"0.20"_s << true << u"0.20"_s;
    QTest::newRow("hysteresis up") << false << u"0.1"_s << true << u"0.12"_s;
    // Above the range the step down is a plain 0.02, so 0.48 is still too high, while a step up
    // pulls the value to the top, 0.20. The upper limit is applied when stepping up, not when
    // stepping down.
    QTest::newRow("hysteresis above its range, down") << false << u"0.5"_s << false << u"0.48"_s;
    QTest::newRow("hysteresis above its range, up") << false << u"0.5"_s << true << u"0.20"_s;
  }
  void filterAndHysteresis() {
    QFETCH(bool, filter);
    QFETCH(QString, text);
    QFETCH(bool, up);
    QFETCH(QString, stepped);
    // Both rules take the same arguments and return the same type, which is what lets one variable
    // hold either. Filter steps are 0.1 within 0.1 to 1.0, hysteresis steps 0.02 within 0.02 to
    // 0.20.
    const auto step = filter ? Rqx::FilterStep : Rqx::HysteresisStep;
    QCOMPARE(step(text, up), std::optional<QString>(stepped));
    QCOMPARE(step(u"--"_s, up), std::nullopt);
  }

  void linearize_data() {
    QTest::addColumn<Rq::TCurveRows>("rows");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("focus");
    QTest::addColumn<QStringList>("middle");
    const std::optional<double> none;
    QTest::newRow("0 to 100") << Rq::TCurveRows{0, none, none, none, 100} << true << 0
                              << QStringList{u"25"_s, u"50"_s, u"75"_s};
    // A quarter of the distance between the end rows is added per row: (90 - 10) / 4 = 20 gives
    // 30, 50 and 70. The old middle values 1, 2 and 3 have no influence.
    QTest::newRow("10 to 90, middle rows replaced") << Rq::TCurveRows{10, 1, 2, 3, 90} << true << 0
                                                    << QStringList{u"30"_s, u"50"_s, u"70"_s};
    QTest::newRow("falling") << Rq::TCurveRows{100, none, none, none, 0} << true << 0
                             << QStringList{u"75"_s, u"50"_s, u"25"_s};
    QTest::newRow("row 4 at 120") << Rq::TCurveRows{0, none, none, none, 120} << false << 4 << QStringList{};
    QTest::newRow("row 0 empty") << Rq::TCurveRows{none, 10, 20, 30, 40} << false << 0 << QStringList{};
    QTest::newRow("row 0 below 0") << Rq::TCurveRows{-1, none, none, none, 40} << false << 0 << QStringList{};
  }
  void linearize() {
    QFETCH(Rq::TCurveRows, rows);
    QFETCH(bool, ok);
    QFETCH(int, focus);
    QFETCH(QStringList, middle);
    const Rq::TLinearized l = Rqx::LinearizeEnds(rows);
    QCOMPARE(l.Ok, ok);
    if (!ok) {
      // A refusal names the end row at fault, 0 or 4, for the focus, and hands back no rows, so
      // there is no half-filled curve to take over.
      QCOMPARE(l.FocusRow, focus);
      QVERIFY(l.Rows.isEmpty());
      return;
    }
    QCOMPARE(l.Rows.size(), 5);
    QCOMPARE(l.Rows.mid(1, 3), middle);
  }

  // Digits and one separator; '%', '&', ''' and '(' no longer slip through.
  void numberEntry_data() {
    QTest::addColumn<QChar>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");  // empty: dropped
    QTest::newRow("digit") << QChar(u'7') << u"12"_s << u"7"_s;
    QTest::newRow("point becomes the separator") << QChar(u'.') << u"12"_s << u","_s;
    QTest::newRow("comma") << QChar(u',') << u"12"_s << u","_s;
    QTest::newRow("a second separator") << QChar(u'.') << u"1,2"_s << QString();
    QTest::newRow("percent") << QChar(u'%') << u"1"_s << QString();
    QTest::newRow("ampersand") << QChar(u'&') << u"1"_s << QString();
    QTest::newRow("apostrophe") << QChar(u'\'') << u"1"_s << QString();
    QTest::newRow("parenthesis") << QChar(u'(') << u"1"_s << QString();
    QTest::newRow("letter") << QChar(u'a') << u"1"_s << QString();
    QTest::newRow("minus") << QChar(u'-') << u""_s << QString();
    // U+0663 is a decimal digit to Unicode, and QChar::isDigit accepts it. The entry has to
    // compare with '0' to '9' instead.
    QTest::newRow("another script's digit") << QChar(0x0663) << u"1"_s << QString();
  }
  void numberEntry() {
    QFETCH(QChar, typed);
    QFETCH(QString, text);
    QFETCH(QString, result);
    const std::optional<QChar> c = Rqx::NumberChar(typed, text, u',');
    // A dropped character is turned into an empty string for the comparison. An accepted one
    // always gives a string of length one, so the two can't be confused.
    QCOMPARE(c ? QString(*c) : QString(), result);
  }

  // The calibration states of both windows.
  void calibration_data() {
    QTest::addColumn<bool>("rqx");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("zeroGroup");
    QTest::addColumn<bool>("takeOver");
    QTest::addColumn<bool>("free");
    for (bool rqx : {false, true}) {
      const char* w = rqx ? "RQX" : "RQ 40";
      QTest::addRow("%s 20", w) << rqx << 20 << false << false << false << true << false;
      QTest::addRow("%s 21", w) << rqx << 21 << false << false << true << true << false;
      // The windows differ in three of these states: 22 leaves the take-over button enabled for
      // the RQX alone, 25 cancels and frees for the RQ 40 alone, and 32 ends with a refusal for
      // the RQ 40 while the RQX carries on.
      QTest::addRow("%s 22", w) << rqx << 22 << false << false << false << rqx << false;
      QTest::addRow("%s 25", w) << rqx << 25 << false << false << false << true << !rqx;
      QTest::addRow("%s 30", w) << rqx << 30 << true << false << false << true << false;
      QTest::addRow("%s 31", w) << rqx << 31 << true << false << false << true << false;
      QTest::addRow("%s 1", w) << rqx << 1 << true << true << false << true << false;
      QTest::addRow("%s 3", w) << rqx << 3 << true << true << false << true << false;
      QTest::addRow("%s 32", w) << rqx << 32 << !rqx << !rqx << false << true << false;
    }
  }
  void calibration() {
    QFETCH(bool, rqx);
    QFETCH(int, state);
    QFETCH(bool, ends);
    QFETCH(bool, refused);
    QFETCH(bool, zeroGroup);
    QFETCH(bool, takeOver);
    QFETCH(bool, free);
    const Rq::TCalibReaction r =
        Rq::CalibrationReaction(state, rqx ? Rq::RqxCalibration() : Rq::Rq40Calibration());
    QCOMPARE(r.Ends, ends);
    QCOMPARE(r.Refused, refused);
    QCOMPARE(r.EnableZeroGroup, zeroGroup);
    // Once the calibration has ended, the button's state is not checked; the value in the rows
    // that end has no effect.
    if (!ends) QCOMPARE(r.TakeOverEnabled, takeOver);
    QCOMPARE(r.CancelAndFree, free);
  }

  void analogResults_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("rqx");
    QTest::addColumn<QString>("rq40");
    QTest::newRow("30") << 30 << u"IDS_6"_s << u"strcUnknownValue"_s;
    QTest::newRow("33") << 33 << u"IDS_5"_s << u"strcKalibrationErfolgreich"_s;
    QTest::newRow("4") << 4 << u"IDS_7"_s << u"strcAbbruchKalibration1"_s;
    QTest::newRow("5") << 5 << u"IDS_8"_s << u"strcAbbruchKalibration2"_s;
    // An unlisted state falls back to a key of its window's own table, IDS_5 for the RQX and
    // strcUnknownValue for the RQ 40. Keys are compared, not texts, so the language plays no part.
    QTest::newRow("99") << 99 << u"IDS_5"_s << u"strcUnknownValue"_s;
  }
  void analogResults() {
    QFETCH(int, state);
    QFETCH(QString, rqx);
    QFETCH(QString, rq40);
    QCOMPARE(Rq::AnalogCalibrationResultKey(state, Rq::RqxAnalogResults()), rqx);
    QCOMPARE(Rq::AnalogCalibrationResultKey(state, Rq::Rq40AnalogResults()), rq40);
  }

  // Statistics lines both ways.
  void statisticLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("readText");
    // The number's field is as wide as the length given, but at most eight characters: "12" with
    // length 10 is filled up to eight, and with length 4 up to four. Then come " x " and the
    // label.
    QTest::newRow("padded") << u"12"_s << 10 << u"12       x Anzahl Netz Ein"_s << u"12      "_s;
    QTest::newRow("short edit") << u"12"_s << 4 << u"12   x Anzahl Netz Ein"_s << u"12  "_s;
    QTest::newRow("cut to eight") << u"1234567890"_s << 10 << u"12345678 x Anzahl Netz Ein"_s << u"12345678"_s;
    QTest::newRow("empty row") << QString() << 0 << u" x Anzahl Netz Ein"_s << QString();
  }
  void statisticLines() {
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, line);
    QFETCH(QString, readText);
    QCOMPARE(Rqx::StatisticLine(text, length, u"Anzahl Netz Ein"_s), line);
    const std::optional<Rqx::TStatisticRow> row = Rqx::StatisticRowOfLine(line);
    QVERIFY(row);
    // Reading back keeps the padding, so the text returned is the field as written, trailing
    // blanks included, and not always the text that went in.
    QCOMPARE(row->Text, readText);
    QCOMPARE(row->Label, u"Anzahl Netz Ein"_s);
    // Without the " x " between number and label a line is no statistics row and gives no value.
    QVERIFY(!Rqx::StatisticRowOfLine(u"12 Anzahl"_s));
  }

  // The first line of the window's four files: its header word, then the
  // caption's first four characters and the firmware after "-Fw" exactly.
  void fileHeader_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refusal");
    const QString device = u"Different device! Scan,please"_s, wrong = u"Wrong format of file"_s;
    QTest::newRow("service file") << u"Service Parameters RQ40 -Fw01"_s << u"Service Parameters"_s << QString();
    // The caption here has "4-20mA" and the device's has not; the first four characters and the
    // firmware agree, which is enough.
    QTest::newRow("analog file of the analog caption")
        << u"Analog Parameters RQ40 4-20mA -Fw01"_s << u"Analog Parameters"_s << QString();
    QTest::newRow("statistics with its date")
        << u"Statistic Data RQ40 -Fw01 15.12.26 12:01"_s << u"Statistic Data"_s << QString();
    QTest::newRow("statistics of firmware 02")
        << u"Statistic Data RQ40 -Fw02 11.01.21 12:01"_s << u"Statistic Data"_s << device;
    QTest::newRow("another prefix") << u"Failsafe Parameters RQ20 -Fw01"_s << u"Failsafe Parameters"_s << device;
    QTest::newRow("no header word") << u"Parameter RQ40 -Fw01"_s << u"Service Parameters"_s << wrong;
    // With no "-Fw" in the line there is no firmware to compare in that form, and the file is
    // accepted.
    QTest::newRow("older file without -Fw") << u"Service Parameters RQ40 01"_s << u"Service Parameters"_s << QString();
  }
  void fileHeader() {
    QFETCH(QString, line);
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    // One fixed device for all rows, caption "RQ40 -Fw01" and firmware 1. The rows vary the file's
    // line and the header word expected for its kind.
    THeaderFacts facts;
    facts.Caption = u"RQ40 -Fw01"_s;
    facts.TypeText = u"RQ40"_s;
    facts.KindText = kind;
    facts.Firmware = 1;
    facts.CurrentLanguage = 1;
    facts.KindFirmware = true;
    const THeaderCheck check = CheckHeader(THeaderPolicy::RqOlder, line, facts);
    // No refusal means the file is accepted and reads as an empty string here, the form the rows
    // use for it.
    QCOMPARE(check.Refusal.value_or(QString()), refusal);
  }
};

QTEST_MAIN(TestRqxRules)
#include "tst_rqxrules.moc"
