// The seven-segment display as pixels: which bars of which digit are lit for
// a text, read back from a small image at the middle of each bar; the
// expected bars are spelled out as letters (a top, b upper right, c lower
// right, d bottom, e lower left, f upper left, g middle), not taken from the
// display's own table.
#include <QImage>
#include <QTest>

#include "core/widgets/sevensegment.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int H = 10, V = 8, T = 2;
const QColor Lit(255, 0, 0);
const QColor Unlit(0, 0, 255);
const QColor Background(0, 0, 0);

// The middle of bar letter of digit position i, from the bar sizes alone.
QPoint BarMiddle(int i, char letter) {
  const int x = i * (H + 3 * T);
  switch (letter) {
    case 'a':
      return {x + T + H / 2, T / 2};
    case 'b':
      return {x + T + H + T / 2, T + V / 2};
    case 'c':
      return {x + T + H + T / 2, 2 * T + V + V / 2};
    case 'd':
      return {x + T + H / 2, 2 * T + 2 * V + T / 2};
    case 'e':
      return {x + T / 2, 2 * T + V + V / 2};
    case 'f':
      return {x + T / 2, T + V / 2};
    default:
      return {x + T + H / 2, T + V + T / 2};  // g
  }
}

}  // namespace

class TestSevenSegment : public QObject {
  Q_OBJECT

 private slots:
  void size() {
    QCOMPARE(SevenSegmentSize(1, H, V, T), QSize(H + 2 * T, 2 * V + 3 * T));
    QCOMPARE(SevenSegmentSize(2, 200, 200, 20), QSize(500, 460));
    // Nothing is ever zero or negative.
    QCOMPARE(SevenSegmentSize(0, 0, -3, 0), QSize(3, 5));
  }

  void litBars_data() {
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bars");  // lit letters per position, "|" between positions
    QTest::newRow("8") << 1 << u"8"_s << u"abcdefg"_s;
    QTest::newRow("1") << 1 << u"1"_s << u"bc"_s;
    QTest::newRow("dash") << 1 << u"-"_s << u"g"_s;
    QTest::newRow("blank") << 1 << u" "_s << u""_s;
    QTest::newRow("empty text is blank") << 1 << QString() << u""_s;
    QTest::newRow("0") << 1 << u"0"_s << u"abcdef"_s;
    QTest::newRow("7") << 1 << u"7"_s << u"abc"_s;
    QTest::newRow("two digits 42") << 2 << u"42"_s << u"bcfg|abdeg"_s;
    QTest::newRow("right-aligned 3") << 2 << u"3"_s << u"|abcdg"_s;
    QTest::newRow("minus one") << 2 << u"-1"_s << u"g|bc"_s;
    QTest::newRow("too long: dashes") << 2 << u"123"_s << u"g|g"_s;
    QTest::newRow("other character: dashes") << 2 << u"1a"_s << u"g|g"_s;
  }
  void litBars() {
    QFETCH(int, digits);
    QFETCH(QString, text);
    QFETCH(QString, bars);
    TSevenSegmentDisplay display(digits);
    display.SetSegmentSizes(H, V, T);
    display.SetLitColour(Lit);
    display.SetUnlitColour(Unlit);
    display.SetText(text);
    QCOMPARE(display.size(), SevenSegmentSize(digits, H, V, T));

    QImage image(display.size(), QImage::Format_RGB32);
    image.fill(Background);
    display.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QStringList positions = bars.split(u'|');
    QCOMPARE(positions.size(), digits);
    for (int i = 0; i < digits; ++i)
      for (char letter : QByteArray("abcdefg")) {
        const bool lit = positions.at(i).contains(QLatin1Char(letter));
        QCOMPARE(QColor(image.pixel(BarMiddle(i, letter))), lit ? Lit : Unlit);
      }
    // Between the bars the parent's background stays.
    QCOMPARE(QColor(image.pixel(T + H / 2, T + V / 2)), Background);
  }
};

QTEST_MAIN(TestSevenSegment)
#include "tst_sevensegment.moc"
