// The rules the RQ 40 family's windows share: step counts and percentages,
// caption marks, the operating-mode table and the spin steps. Expected values
// are written out as the device and its users see them, not computed.

#include <QTest>

#include "devices/eeprom/rq/rqfamily.h"

// Checks functions of the Rq namespace against tables of literal inputs and results, with no
// device or protocol involved. Qt Test runs a slot ending in _data first and then its namesake
// once per row, so the column names in addColumn and QFETCH must match. The slots share no state
// and can run in any order. Failed reads and absent results stand in the tables as -1 or an empty
// text and are converted to or from std::optional next to the call.
class TestRqFamily : public QObject {
  Q_OBJECT

 private slots:
  // The text becomes a step count and comes back as the percentage of that count with two
  // decimals. 33.33 % of 2400 is 799.92, which rounds to 800 steps and shows as 33.33 again.
  void roundPercentToSteps_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole step") << "30" << 2400 << "30.00";
    QTest::newRow("800 steps") << "33.33" << 2400 << "33.33";
    // 1200.72 -> 1201, odd above the fine-step limit -> 1202.
    QTest::newRow("odd step moved up") << "50.03" << 2400 << "50.08";
    // Numbers outside 0 to 100 are pulled to the nearer end, while a text that is no number gives
    // an empty result, which stays distinct from 0.00.
    QTest::newRow("above 100") << "150" << 2400 << "100.00";
    QTest::newRow("negative") << "-5" << 2400 << "0.00";
    QTest::newRow("no number") << "abc" << 2400 << "";
    QTest::newRow("comma") << "50,03" << 2400 << "50.08";
    // 767 stays odd, 769 becomes 770 (2400 steps: 31.96 % -> 767, 32.04 % -> 769).
    QTest::newRow("767 stays") << "31.96" << 2400 << "31.96";
    QTest::newRow("769 -> 770") << "32.04" << 2400 << "32.08";
    QTest::newRow("1200 steps") << "50" << 1200 << "50.00";
  }
  void roundPercentToSteps() {
    QFETCH(QString, text);
    QFETCH(int, steps);
    QFETCH(QString, shown);
    QCOMPARE(Rq::RoundPercentToSteps(text, steps), shown);
  }

  // The two bytes join as high * 256 + low: 0x09 and 0x60 give 2304 + 96 = 2400. Each row then
  // states how three functions judge that same count.
  void steps_data() {
    QTest::addColumn<int>("high");  // -1: not answered
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("atCreation");
    QTest::addColumn<int>("afterRestart");  // from 1000; -1: no restart count
    QTest::addColumn<bool>("valid");        // for the manual window
    QTest::newRow("2400") << 0x09 << 0x60 << 2400 << 2400 << true;
    QTest::newRow("1200") << 0x04 << 0xB0 << 1200 << 1200 << true;
    // 2401 is a valid count, yet at creation it falls back to 2400. Of the counts listed here only
    // 1200 and 2400 pass through StepsAtCreation unchanged.
    QTest::newRow("2401") << 0x09 << 0x61 << 2400 << 2401 << true;
    QTest::newRow("5000") << 0x13 << 0x88 << 2400 << 5000 << true;
    // 5000 is still accepted. 5001 and 0 are not, so the restart result keeps the 1000 that was
    // passed in.
    QTest::newRow("5001") << 0x13 << 0x89 << 2400 << 1000 << false;
    QTest::newRow("zero") << 0 << 0 << 2400 << 1000 << false;
    QTest::newRow("high byte failed") << -1 << 0x60 << 2400 << -1 << false;
    QTest::newRow("low byte failed") << 0x04 << -1 << 2400 << -1 << false;
  }
  void steps() {
    QFETCH(int, high);
    QFETCH(int, low);
    QFETCH(int, atCreation);
    QFETCH(int, afterRestart);
    QFETCH(bool, valid);
    auto byte = [](int v) { return v < 0 ? std::nullopt : std::optional<quint8>(quint8(v)); };
    QCOMPARE(Rq::StepsAtCreation(byte(high), byte(low)), atCreation);
    QCOMPARE(Rq::StepsValid(byte(high), byte(low)), valid);
    // StepsAfterRestart takes plain bytes, so a failed read cannot be expressed here: quint8(-1)
    // would arrive as 255. Rows with a failed byte therefore skip the call.
    if (afterRestart >= 0) QCOMPARE(Rq::StepsAfterRestart(1000, quint8(high), quint8(low)), afterRestart);
  }

  // Full travel is 100 % or 90 degrees, so 1200 of 2400 steps is 45 degrees. A full travel of 0
  // gives an empty text instead of a division by zero.
  void percentAndDegrees() {
    QCOMPARE(Rq::PercentOfSteps(1200, 2400), QStringLiteral("50.00"));
    QCOMPARE(Rq::DegreesOfSteps(1200, 2400), QStringLiteral("45.00"));
    QCOMPARE(Rq::PercentOfSteps(800, 2400), QStringLiteral("33.33"));
    QCOMPARE(Rq::PercentOfSteps(1, 0), QString());
  }

  void captionMarks_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("flags");  // -1: the read failed
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("modes");
    QTest::addColumn<int>("fw");  // -1: unknown
    QTest::newRow("plain, bit clear") << "RQ40 -Fw02" << 0x00 << "RQ40 -Fw02" << 12 << 2;
    // Bit 0x04 alone decides about the mark: 0xFB has all the other bits set and changes nothing.
    // The mark goes directly before the -Fw part, so it follows an addition such as ZVN.
    QTest::newRow("plain, bit set") << "RQ40 -Fw02" << 0x04 << "RQ40 4-20mA -Fw02" << 19 << 2;
    QTest::newRow("other bits only") << "RQ40 -Fw02" << 0xFB << "RQ40 -Fw02" << 12 << 2;
    QTest::newRow("read failed") << "RQ40 -Fw02" << -1 << "RQ40 -Fw02" << 12 << 2;
    QTest::newRow("marked already") << "RQ40 4-20mA -Fw02" << 0x04 << "RQ40 4-20mA -Fw02" << 19 << 2;
    QTest::newRow("ZVN") << "RQ40 ZVN -Fw03" << 0x04 << "RQ40 ZVN 4-20mA -Fw03" << 19 << 3;
    QTest::newRow("no firmware digits") << "RQ40 ZVN -Fw" << 0x00 << "RQ40 ZVN -Fw" << 12 << -1;
    // The firmware number needs two digits: Fw02 gives 2, but Fw2 counts as unknown.
    QTest::newRow("one digit") << "RQ40 -Fw2" << 0x00 << "RQ40 -Fw2" << 12 << -1;
  }
  void captionMarks() {
    QFETCH(QString, caption);
    QFETCH(int, flags);
    QFETCH(QString, shown);
    QFETCH(int, modes);
    QFETCH(int, fw);
    const QString c =
        Rq::CaptionWithAnalogMark(caption, flags < 0 ? std::nullopt : std::optional<quint8>(quint8(flags)));
    QCOMPARE(c, shown);
    // The mode count is read from the caption just built, not from the flags, so a caption without
    // the mark yields 12 modes instead of 19.
    QCOMPARE(Rq::ModeCount(c), modes);
    QCOMPARE(Rq::FwNumber(c).value_or(-1), fw);
  }

  // Codes and list indexes differ. Codes up to 12 sit at code - 1, and the rows from 22 on sit at
  // code - 9, so 27 is at index 18, the last of the 19 modes.
  void modes_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("disabled");
    QTest::addColumn<int>("groups");
    using G = Rq::TAnalogGroups;
    QTest::newRow("1") << 1 << 0 << QList<int>{1, 5, 6, 7, 8} << int(G::PriorityTimesCurve1);
    QTest::newRow("3") << 3 << 2 << QList<int>{7, 8} << int(G::PriorityTimesCurve1);
    QTest::newRow("6") << 6 << 5 << QList<int>{} << int(G::PriorityTimesCurve1);
    QTest::newRow("8") << 8 << 7 << QList<int>{5, 6, 7, 8} << int(G::PriorityTimesCurve1);
    QTest::newRow("9") << 9 << 8 << QList<int>{1, 7, 8} << int(G::PriorityTimesCurve1);
    QTest::newRow("12") << 12 << 11 << QList<int>{5, 6, 7, 8} << int(G::PriorityTimesCurve1);
    QTest::newRow("22") << 22 << 13 << QList<int>{1, 5, 6, 7, 8} << int(G::Curve1);
    QTest::newRow("24") << 24 << 15 << QList<int>{1, 7, 8} << int(G::Curve1);
    QTest::newRow("25") << 25 << 16 << QList<int>{1, 5, 6, 7, 8} << int(G::Curves1And2);
    QTest::newRow("27") << 27 << 18 << QList<int>{} << int(G::Curve1);
  }
  void modes() {
    QFETCH(int, code);
    QFETCH(int, index);
    QFETCH(QList<int>, disabled);
    QFETCH(int, groups);
    QCOMPARE(Rq::ModeIndexOfCode(code), index);
    // The reverse lookup must return the same code, otherwise showing a mode and writing it back
    // would change it.
    QCOMPARE(Rq::ModeCodeOfIndex(index), std::optional<int>(code));
    QCOMPARE(Rq::Modes().at(index).DisabledRows, disabled);
    QCOMPARE(int(Rq::Modes().at(index).Groups), groups);
  }

  void unknownModes_data() {
    QTest::addColumn<int>("code");
    // 13 and 20 lie in the gap of the code list and 28 follows its last code. All of these give
    // index 0, the same index as code 1, so the result alone does not reveal an unknown code.
    for (int code : {0, 13, 20, 28, 255}) QTest::addRow("code %d", code) << code;
  }
  void unknownModes() {
    QFETCH(int, code);
    QCOMPARE(Rq::ModeIndexOfCode(code), 0);
  }

  void noModeSelected() {
    // No selection writes no code: the device's byte stays.
    QCOMPARE(Rq::ModeCodeOfIndex(-1), std::nullopt);
    // Index 18 is the last mode, so 19 is the first one past the end.
    QCOMPARE(Rq::ModeCodeOfIndex(19), std::nullopt);
  }

  // The text times scale gives whole ticks, one click moves one tick, and bound is the limit in
  // ticks for that direction. For 0.02 with scale 50 that is tick 1, then 2, shown as 0.04.
  void spinEditStep_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("bound");
    QTest::addColumn<QString>("shown");  // empty: unchanged
    QTest::newRow("filter 0.9 up") << "0.9" << 10 << true << 1 << 10 << "1.0";
    QTest::newRow("filter 1.0 up") << "1.0" << 10 << true << 1 << 10 << "1.0";
    QTest::newRow("filter 0.2 down") << "0.2" << 10 << false << 1 << 1 << "0.1";
    QTest::newRow("filter 0.1 down") << "0.1" << 10 << false << 1 << 1 << "0.1";
    QTest::newRow("typed 1.5 down") << "1.5" << 10 << false << 1 << 1 << "1.4";
    // A typed value may lie beyond the limit. Going up, tick 15 is pulled back to 10, while going
    // down checks just the lower bound and gives 14.
    QTest::newRow("typed 1.5 up") << "1.5" << 10 << true << 1 << 10 << "1.0";
    QTest::newRow("hysteresis 0.02 up") << "0.02" << 50 << true << 2 << 10 << "0.04";
    QTest::newRow("hysteresis 0.20 up") << "0.20" << 50 << true << 2 << 10 << "0.20";
    QTest::newRow("hysteresis 0.04 down") << "0.04" << 50 << false << 2 << 1 << "0.02";
    QTest::newRow("no number") << "x" << 10 << true << 1 << 10 << "";
  }
  void spinEditStep() {
    QFETCH(QString, text);
    QFETCH(int, scale);
    QFETCH(bool, up);
    QFETCH(int, decimals);
    QFETCH(int, bound);
    QFETCH(QString, shown);
    QCOMPARE(Rq::SpinEditStep(text, scale, up, decimals, bound).value_or(QString()), shown);
  }

  // 72660 equals 68000 + 0x1234 (4660), which takes the first argument as the low byte; swapped
  // bytes would make 0x3412, or 13330.
  void parameterSetNumber() { QCOMPARE(Rq::ParameterSetNumber(0x34, 0x12), 72660); }
};

QTEST_GUILESS_MAIN(TestRqFamily)
#include "tst_rqfamily.moc"
