// The LED digit and the LED group of the process views. The digit is read
// back as pixels at the middle of each bar, the expected bars spelled out as
// letters (a top, b upper right, c lower right, d bottom, e lower left,
// f upper left, g middle); the group by its LEDs' lit state and colours.
#include <QImage>
#include <QLabel>
#include <QTest>

#include "core/widgets/led.h"
#include "core/widgets/leddigit.h"
#include "core/widgets/ledgroup.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int H = 10, V = 8, T = 2;
const QColor Lit(255, 0, 0);
const QColor Unlit(0, 0, 255);

QPoint BarMiddle(char letter) {
  switch (letter) {
    case 'a':
      return {T + H / 2, T / 2};
    case 'b':
      return {T + H + T / 2, T + V / 2};
    case 'c':
      return {T + H + T / 2, 2 * T + V + V / 2};
    case 'd':
      return {T + H / 2, 2 * T + 2 * V + T / 2};
    case 'e':
      return {T / 2, 2 * T + V + V / 2};
    case 'f':
      return {T / 2, T + V / 2};
    default:
      return {T + H / 2, T + V + T / 2};  // g
  }
}

}  // namespace

class TestLedWidgets : public QObject {
  Q_OBJECT

 private slots:
  void digitBars_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bars");
    QTest::newRow("8") << u"8"_s << u"abcdefg"_s;
    QTest::newRow("0") << u"0"_s << u"abcdef"_s;
    QTest::newRow("dash") << u"-"_s << u"g"_s;
    QTest::newRow("backslash") << u"\\"_s << u"fgc"_s;
    QTest::newRow("slash") << u"/"_s << u"bge"_s;
    QTest::newRow("H") << u"H"_s << u"bcefg"_s;
    QTest::newRow("d") << u"d"_s << u"bcdeg"_s;
    QTest::newRow("P") << u"P"_s << u"abefg"_s;
    QTest::newRow("o") << u"o"_s << u"cdeg"_s;
    QTest::newRow("c lower") << u"c"_s << u"deg"_s;
    QTest::newRow("C upper") << u"C"_s << u"adef"_s;
    QTest::newRow("t") << u"t"_s << u"defg"_s;
    QTest::newRow("only the first character") << u"7x"_s << u"abc"_s;
    QTest::newRow("blank") << u" "_s << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("no glyph") << u"#"_s << QString();
  }
  void digitBars() {
    QFETCH(QString, text);
    QFETCH(QString, bars);
    LedDigit digit;
    digit.SetSegmentSizes(H, V, T);
    digit.SetLitColour(Lit);
    digit.SetUnlitColour(Unlit);
    digit.SetText(text);
    QCOMPARE(digit.Text(), text.left(1));
    QImage image(digit.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    digit.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    for (char letter : QByteArray("abcdefg"))
      QCOMPARE(QColor(image.pixel(BarMiddle(letter))), bars.contains(QLatin1Char(letter)) ? Lit : Unlit);
  }

  void groupMask_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<quint32>("shown");
    QTest::newRow("status byte") << 8 << 0xA5u << 0xA5u;
    QTest::newRow("all off") << 8 << 0u << 0u;
    QTest::newRow("bits beyond the LEDs") << 8 << 0x3FFu << 0xFFu;
    QTest::newRow("nine LEDs") << 9 << 0x1FFu << 0x1FFu;
    QTest::newRow("four LEDs") << 4 << 0xF5u << 0x5u;
  }
  void groupMask() {
    QFETCH(int, count);
    QFETCH(quint32, mask);
    QFETCH(quint32, shown);
    LedGroup group(count);
    QCOMPARE(group.Count(), count);
    group.SetMask(mask);
    QCOMPARE(group.Mask(), shown);
    for (int i = 0; i < count; ++i) QCOMPARE(group.IsLit(i), bool((shown >> i) & 1));
    group.Clear();
    QCOMPARE(group.Mask(), 0u);
  }

  void groupCaptionsAndColours() {
    LedGroup group(8);
    group.setTitle(u"S7"_s);
    group.SetCaptions({u"S7.0 V1"_s, u".1 V2"_s});
    QCOMPARE(group.Caption(0), u"S7.0 V1"_s);
    QCOMPARE(group.Caption(1), u".1 V2"_s);
    QCOMPARE(group.Caption(2), QString());
    group.SetCaption(7, u".7 Regler Freigabe"_s);
    QCOMPARE(group.CaptionLabel(7)->text(), u".7 Regler Freigabe"_s);

    // Each LED has its own colours; the others keep theirs.
    group.SetOnColourAll(Qt::green);
    group.SetOnColour(5, Qt::red);
    group.SetOffColour(5, Qt::white);
    group.SetMask(1u << 5);
    QCOMPARE(group.LedAt(5)->ShownColour(), QColor(Qt::red));
    QCOMPARE(group.LedAt(4)->Colour(), QColor(Qt::green));
    group.SetMask(0);
    QCOMPARE(group.LedAt(5)->ShownColour(), QColor(Qt::white));
    QCOMPARE(group.LedAt(4)->ShownColour(), QColor(Qt::green).darker(300));

    // Out of range is harmless.
    QVERIFY(!group.LedAt(8));
    QVERIFY(!group.LedAt(-1));
    group.SetLit(8, true);
    group.SetCaption(-1, u"x"_s);
    QVERIFY(!group.IsLit(8));

    // Shrinking and growing keep the first LEDs.
    group.SetMask(0x3);
    group.SetCount(2);
    QCOMPARE(group.Count(), 2);
    QCOMPARE(group.Mask(), 0x3u);
    group.SetCount(9);
    QCOMPARE(group.Count(), 9);
    QCOMPARE(group.Caption(0), u"S7.0 V1"_s);
  }
};

QTEST_MAIN(TestLedWidgets)
#include "tst_ledwidgets.moc"
