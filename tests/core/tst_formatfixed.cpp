// Number texts: fixed-point with significant digits and decimals, and the
// shortest form, in the user's locale.
#include <QLocale>
#include <QTest>
#include <limits>

#include "core/formatfixed.h"

class TestFormatFixed : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  void fixed_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    // Halves go away from zero, also where the binary value lies just below.
    QTest::newRow("half up") << "C" << 0.125 << 15 << 2 << "0.13";
    QTest::newRow("negative half") << "C" << -0.125 << 15 << 2 << "-0.13";
    QTest::newRow("1.005 as typed") << "C" << 1.005 << 15 << 2 << "1.01";
    QTest::newRow("below half") << "C" << 0.124 << 15 << 2 << "0.12";
    QTest::newRow("carry into integer") << "C" << 9.996 << 15 << 2 << "10.00";
    // Scaled by a single-precision factor: 250 x 0.1f.
    QTest::newRow("float noise") << "C" << 250 * double(0.1f) << 15 << 1 << "25.0";
    QTest::newRow("zeros appended") << "C" << 2.0 << 5 << 2 << "2.00";
    QTest::newRow("no decimals") << "C" << 2.5 << 15 << 0 << "3";
    // First to the significant digits, then to the decimals.
    QTest::newRow("significant digits") << "C" << 1.0 / 3 << 4 << 6 << "0.333300";
    QTest::newRow("digits then decimals") << "C" << 12.34 << 3 << 2 << "12.30";
    QTest::newRow("small rounds up") << "C" << 0.006 << 15 << 2 << "0.01";
    QTest::newRow("small rounds to zero") << "C" << 0.004 << 15 << 2 << "0.00";
    QTest::newRow("no negative zero") << "C" << -0.001 << 15 << 2 << "0.00";
    QTest::newRow("zero") << "C" << 0.0 << 5 << 2 << "0.00";
    QTest::newRow("no group separator") << "C" << 1234567.0 << 15 << 2 << "1234567.00";
    // More integer digits than significant digits: exponent form.
    QTest::newRow("exponent") << "C" << 123456.0 << 5 << 2 << "1.2346E5";
    QTest::newRow("exponent after rounding") << "C" << 99999.9 << 5 << 1 << "1E5";
    QTest::newRow("negative exponent form") << "C" << -123456.0 << 4 << 2 << "-1.235E5";
    QTest::newRow("integer digits = precision") << "C" << 12345.4 << 5 << 2 << "12345.00";
    QTest::newRow("not a number") << "C" << std::numeric_limits<double>::quiet_NaN() << 15 << 2 << "NAN";
    QTest::newRow("infinity") << "C" << -std::numeric_limits<double>::infinity() << 15 << 2 << "-INF";
    // The user's decimal separator.
    QTest::newRow("comma locale") << "de_DE" << 12.5 << 15 << 1 << "12,5";
    QTest::newRow("comma locale, no groups") << "de_DE" << 1234567.0 << 15 << 2 << "1234567,00";
    QTest::newRow("comma locale exponent") << "de_DE" << 123456.0 << 5 << 2 << "1,2346E5";
  }

  void fixed() {
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(int, precision);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(FormatFixed(value, precision, decimals), expected);
  }

  void shortest_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("integer") << "C" << 125.0 << "125";
    QTest::newRow("tenth") << "C" << 0.1 << "0.1";
    QTest::newRow("no trailing zeros") << "C" << 12.5 << "12.5";
    QTest::newRow("negative") << "C" << -2.5 << "-2.5";
    QTest::newRow("zero") << "C" << 0.0 << "0";
    QTest::newRow("15 digits") << "C" << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("float noise kept to 15 digits") << "C" << 250 * double(0.1f) << "25.000000372529";
    QTest::newRow("sum of tenths") << "C" << 0.1 + 0.2 << "0.3";
    QTest::newRow("smallest fixed") << "C" << 0.00001 << "0.00001";
    QTest::newRow("tiny") << "C" << 0.0000012 << "1.2E-6";
    QTest::newRow("15 integer digits") << "C" << 123456789012345.0 << "123456789012345";
    QTest::newRow("huge") << "C" << 123456789012345678.0 << "1.23456789012346E17";
    QTest::newRow("comma locale") << "de_DE" << 12.5 << "12,5";
  }

  void shortest() {
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(FormatShortest(value), expected);
  }
};

QTEST_MAIN(TestFormatFixed)
#include "tst_formatfixed.moc"
