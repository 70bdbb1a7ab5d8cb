// The RQ 40 manual-operation rules: the step grid, the set-point conversions,
// the position check, the positions read back, the milliampere edit and the
// drive command's bytes. Expected values are written out, not computed.

#include <QTest>

#include "devices/eeprom/rq/rqmanual.h"

// Checks the arithmetic behind manual operation, from typed texts and button clicks to step
// counts, tenths of a milliampere and the bytes of a drive command. The slots work in _data and
// test pairs, apart from positionsOfBytes, and keep no state between rows. Where a function may
// decline to answer, the tables write -1 and the test maps the empty std::optional to it.
class TestRqManual : public QObject {
  Q_OBJECT

 private slots:
  void stepGrid_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("result");  // -1: the button does nothing
    // Up to 768 the grid has single steps, above it just even ones. An odd result moves on in the
    // direction of travel: 768 + 1 = 769 becomes 770, and 770 - 1 = 769 becomes 768. Rounding the
    // other way would leave the button stuck.
    QTest::newRow("767 >") << 767 << true << 1 << 768;
    QTest::newRow("768 >") << 768 << true << 1 << 770;
    QTest::newRow("768 <") << 768 << false << 1 << 767;
    QTest::newRow("770 <") << 770 << false << 1 << 768;
    // A click that would pass an end is refused, not shortened: 2390 + 40 = 2430 exceeds 2400,
    // while 2390 + 10 lands exactly on it. The n counts steps, not grid positions.
    QTest::newRow("2390 >>>") << 2390 << true << 40 << -1;
    QTest::newRow("2390 >>") << 2390 << true << 10 << 2400;
    QTest::newRow("5 <<") << 5 << false << 10 << -1;
    QTest::newRow("10 <<") << 10 << false << 10 << 0;
  }
  void stepGrid() {
    QFETCH(int, steps);
    QFETCH(bool, up);
    QFETCH(int, n);
    QFETCH(int, result);
    // StepDown needs no full travel because its limit is 0.
    const std::optional<int> r = up ? Rq::StepUp(steps, n, 2400) : Rq::StepDown(steps, n);
    QCOMPARE(r.value_or(-1), result);
  }

  void conversions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("degrees");
    QTest::addColumn<int>("fullTravel");
    QTest::addColumn<int>("steps");  // -1: no valid full travel
    QTest::newRow("50 %") << "50" << false << 2400 << 1200;
    QTest::newRow("45 degrees") << "45" << true << 2400 << 1200;
    QTest::newRow("33.33 %") << "33.33" << false << 2400 << 800;
    // 33.375 % of 2400 is 801, which is odd and above 768, so the set point obeys the same grid as
    // the buttons.
    QTest::newRow("801 -> 802") << "33.375" << false << 2400 << 802;
    QTest::newRow("above 100 %") << "120" << false << 2400 << 2400;
    // A text that is no number gives set point 0, not an empty result; an empty result marks a
    // full travel outside the valid range, as with 0 and 5001.
    QTest::newRow("no number") << "abc" << false << 2400 << 0;
    QTest::newRow("no full travel") << "50" << false << 0 << -1;
    QTest::newRow("full travel too large") << "50" << false << 5001 << -1;
  }
  void conversions() {
    QFETCH(QString, text);
    QFETCH(bool, degrees);
    QFETCH(int, fullTravel);
    QFETCH(int, steps);
    QCOMPARE(Rq::SetPointSteps(text, degrees, fullTravel).value_or(-1), steps);
  }

  void setPointTexts_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("fullTravel");
    QTest::addColumn<QStringList>("texts");  // steps, percent, degrees
    QTest::newRow("half") << 1200 << 2400 << QStringList{"1200", "50.00", "45.00"};
    // The count is clamped to 0 and the full travel before the texts are made, so all three
    // describe the same position.
    QTest::newRow("clamped") << 2500 << 2400 << QStringList{"2400", "100.00", "90.00"};
    QTest::newRow("negative") << -3 << 2400 << QStringList{"0", "0.00", "0.00"};
    QTest::newRow("no full travel") << 1200 << 0 << QStringList{"--", "--", "--"};
  }
  void setPointTexts() {
    QFETCH(int, steps);
    QFETCH(int, fullTravel);
    QFETCH(QStringList, texts);
    const Rq::TSetPointTexts t = Rq::SetPointTexts(steps, fullTravel);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    QCOMPARE((QStringList{t.Steps, t.Percent, t.Degrees}), texts);
  }

  void positionCheck_data() {
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("intermediate");
    QTest::addColumn<QString>("low");
    QTest::addColumn<bool>("valid");
    QTest::newRow("100/50/0") << "100" << "50" << "0" << true;
    // Open must be greater than intermediate, so equal values fail. The next row shows that
    // intermediate may lie below low.
    QTest::newRow("50/50/0") << "50" << "50" << "0" << false;
    QTest::newRow("80/20/30") << "80" << "20" << "30" << true;
    QTest::newRow("--") << "--" << "20" << "10" << false;
    QTest::newRow("above 100") << "100.01" << "20" << "10" << false;
    QTest::newRow("negative") << "100" << "-1" << "0" << false;
  }
  void positionCheck() {
    QFETCH(QString, open);
    QFETCH(QString, intermediate);
    QFETCH(QString, low);
    QFETCH(bool, valid);
    QCOMPARE(Rq::PositionsValid(open, intermediate, low), valid);
  }

  void positionsOfBytes() {
    // The pairs hold hundredths of a percent, high byte first, in the order open, low,
    // intermediate: 0x2710 is 10000, or 100.00. PositionsValid takes intermediate before low, so
    // the two orders must not be mixed up.
    const Rq::TPositionTexts t = Rq::PositionsOfBytes({0x27, 0x10, 0x03, 0xE8, 0x13, 0x88});
    QCOMPARE(t.Open, QStringLiteral("100.00"));
    QCOMPARE(t.Low, QStringLiteral("10.00"));
    QCOMPARE(t.Intermediate, QStringLiteral("50.00"));
    QCOMPARE(Rq::PositionHundredths(QStringLiteral("50.08")), std::optional<int>(5008));
    QCOMPARE(Rq::PositionHundredths(QStringLiteral("--")), std::nullopt);
  }

  void analog_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("button");  // -1: none (the set point)
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("tenths");  // -1: nothing sent
    // Values are kept as whole tenths within 0 to 200. Typed numbers outside are clamped, and
    // 12.34 loses its second decimal to become 123.
    QTest::newRow("25 mA") << "25" << -1 << "20.0" << 200;
    QTest::newRow("-3 mA") << "-3" << -1 << "0.0" << 0;
    QTest::newRow("12.34 mA") << "12.34" << -1 << "12.3" << 123;
    // Unlike the step buttons, a click past the end goes to the end: 195 + 10 = 205 becomes 200.
    QTest::newRow(">> at 19.5") << "19.5" << int(Rq::TAnalogButton::Up1) << "20.0" << 200;
    QTest::newRow(">> at 10") << "10" << int(Rq::TAnalogButton::Up1) << "11.0" << 110;
    QTest::newRow("<< at 0.5") << "0.5" << int(Rq::TAnalogButton::Down1) << "0.0" << 0;
    QTest::newRow("< at 0") << "0" << int(Rq::TAnalogButton::Down01) << "0.0" << 0;
    QTest::newRow("> at 20") << "20" << int(Rq::TAnalogButton::Up01) << "20.0" << 200;
    QTest::newRow("no number") << "x" << -1 << "" << -1;
  }
  void analog() {
    QFETCH(QString, text);
    QFETCH(int, button);
    QFETCH(QString, shown);
    QFETCH(int, tenths);
    const std::optional<int> t = Rq::AnalogTenths(text);
    if (tenths < 0) {
      QCOMPARE(t, std::nullopt);
      return;
    }
    // QVERIFY leaves the slot on failure, so an empty optional is never dereferenced below.
    QVERIFY(t);
    const int v = button < 0 ? *t : Rq::AnalogStep(*t, Rq::TAnalogButton(button));
    QCOMPARE(v, tenths);
    QCOMPARE(Rq::AnalogText(v), shown);
  }

  void driveBytes_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("flaggedHigh");
    // 2400 is 0x0960, so the low byte is 0x60 and the high byte 0x09 with bit 7 set is 0x89. The
    // flag is present even for 0 steps, and the high byte of 5000 steps, 0x13, leaves that bit
    // free.
    QTest::newRow("2400") << 2400 << 0x60 << 0x89;
    QTest::newRow("0") << 0 << 0x00 << 0x80;
    QTest::newRow("1200") << 1200 << 0xB0 << 0x84;
  }
  void driveBytes() {
    QFETCH(int, steps);
    QFETCH(int, low);
    QFETCH(int, flaggedHigh);
    const Rq::TDriveBytes b = Rq::DriveBytes(steps);
    QCOMPARE(int(b.Low), low);
    QCOMPARE(int(b.FlaggedHigh), flaggedHigh);
  }
};

QTEST_GUILESS_MAIN(TestRqManual)
#include "tst_rqmanual.moc"
