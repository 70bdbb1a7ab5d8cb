// The JNP 121's process image as the page shows it: the two layouts (8-bit flame signal and the rest from
// byte 12, or 16-bit flame signal and the rest from byte 13) chosen by firmware level, low-byte-first fields,
// the status byte by generation, the display digits, the program step, the fan speed by level,
// short replies and the watchdog's blank.

#include <QTest>

#include "devices/infonumber/core/processimage.h"
#include "devices/infonumber/jnp121/jnp121process.h"

using namespace Qt::StringLiterals;

namespace {

// A reply telegram: the length byte, the data bytes, a checksum.
QByteArray Reply(const QByteArray& data) {
  return char(data.size() + 1) + data + char(0x5A);
}

// The step texts as the page's combo holds them.
QStringList StepTexts() {
  const TProcessLayout* l = ProcessLayouts().Find(TInfoModel::JNP121, 1);
  return l ? l->ItemsOf(u"cbBxStatus"_s, 0) : QStringList();
}

TProcessTexts Texts() {
  TProcessTexts t;
  t.FaultText = [](quint32 code) { return u"F%1"_s.arg(code); };
  t.WarningText = [](quint32 code) { return u"W%1"_s.arg(code); };
  t.StatusTexts = StepTexts();
  return t;
}

// Expectations "kind:control=value": T a text ("-" for none shown), L an LED (0/1), V a visibility (0/1),
// G an LED group's mask.
void Check(const TProcessView& v, const QStringList& expect) {
  for (const QString& e : expect) {
    const QString kind = e.left(1);
    const qsizetype eq = e.indexOf(u'=', 2);
    const QString control = e.mid(2, eq - 2), value = e.mid(eq + 1);
    if (kind == u"T"_s) {
      if (value == u"-"_s) {
        QVERIFY2(!v.Texts.contains(control), qPrintable(control));
      } else {
        QVERIFY2(v.Texts.contains(control), qPrintable(control));
        QCOMPARE(v.Texts.value(control), value);
      }
    } else if (kind == u"L"_s) {
      QVERIFY2(v.Leds.contains(control), qPrintable(control));
      QCOMPARE(v.Leds.value(control), value == u"1"_s);
    } else if (kind == u"V"_s) {
      QVERIFY2(v.Controls.Visible.contains(control), qPrintable(control));
      QCOMPARE(v.Controls.Visible.value(control), value == u"1"_s);
    } else if (kind == u"G"_s) {
      QCOMPARE(v.Groups.value(control), value.toUInt(nullptr, 0));
    } else {
      QFAIL(qPrintable(u"bad expectation "_s + e));
    }
  }
}

}  // namespace

class TestJnp121Process : public QObject {
  Q_OBJECT

 private slots:
  void layouts_data() {
    QTest::addColumn<int>("generation");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("length");
    QTest::addRow("Fw 01: 8-bit flame") << 1 << 1 << 20;
    QTest::addRow("Fw 02: 16-bit flame") << 2 << 2 << 21;
    QTest::addRow("Fw 55") << 55 << 1 << 20;
    QTest::addRow("Fw 56") << 56 << 2 << 21;
  }
  void layouts() {
    QFETCH(int, generation);
    QFETCH(int, layout);
    QFETCH(int, length);
    QCOMPARE(JnpProcessLayout(generation), layout);
    const TProcessLayout* l = ProcessLayouts().Find(TInfoModel::JNP121, layout);
    QVERIFY(l);
    QCOMPARE(l->Length(), length);
    QCOMPARE(l->ItemsOf(u"cbBxStatus"_s, 0).size(), 15);
    QCOMPARE(l->ItemsOf(u"cbBxStatus"_s, 1).value(10), u"10: Postpurge"_s);
  }

  // Low byte first is the sign column's "ul"/"sl", on a two-byte field only; an unknown sign is refused with its line.
  void byteOrderRows_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("good");
    QTest::addRow("low first on a word") << u"jnp121\t1\tfield\tFaultCode\t1\t2\tul"_s << true;
    QTest::addRow("low first on a byte") << u"jnp121\t1\tfield\tFaultCode\t1\t1\tul"_s << false;
    QTest::addRow("unknown sign") << u"jnp121\t1\tfield\tFaultCode\t1\t2\tux"_s << false;
  }
  void byteOrderRows() {
    QFETCH(QString, row);
    QFETCH(bool, good);
    TProcessLayouts layouts;
    QStringList errors;
    QCOMPARE(TProcessLayouts::Parse(u"layouts.txt"_s, row + u'\n', &layouts, &errors), good);
    if (!good) QVERIFY2(errors.value(0).startsWith(u"layouts.txt:1: "_s), qPrintable(errors.join(u'\n')));
  }

  void display_data() {
    QTest::addColumn<int>("generation");
    QTest::addColumn<QByteArray>("data");  // the data bytes, from byte 1 on
    QTest::addColumn<QStringList>("expect");
    // Bytes 1-11 as both layouts start: fault 0x0102 and warning 3 low byte first, -12.5 °C, outputs bits 0
    // and 5, inputs bits 2 (flame) and 7, power 72.5 %, PWM 8.0 %, then the flame byte(s).
    const QByteArray head = QByteArray::fromHex("0201" "0300" "83ff" "21" "84" "91" "10");
    QTest::addRow("Fw 01, device on, auto mode, step 1")
        << 1 << head + QByteArray::fromHex("2a" "37" "64" "81" "41" "33" "01" "19" "00")
        << QStringList{u"T:EdtFCodeStr=F258"_s,    u"T:EdtWCodeStr=W3"_s,    u"T:EGrpInlets:1=-12.5"_s,
                       u"G:LEDGrpOutlets=0x09"_s,  u"G:LEDGrpInlets=0x20"_s, u"L:LEDFlameBr=1"_s,
                       u"T:EGrpOutlets:0=72.5"_s,  u"T:EGrpOutlets:1=8.0"_s, u"T:EGrpInlets:0=4.2"_s,
                       u"T:EGrpInlets:2=55"_s,     u"T:EGrpInlets:3=100"_s,  u"V:LblDeviceOFF=0"_s,
                       u"V:LEDGreen=0"_s,          u"L:LEDAutoOperation=1"_s, u"L:LEDManualOperation=0"_s,
                       u"T:LEDBuchstabe=A"_s,      u"T:LEDEiner=3"_s,        u"T:EdtGFA=1: Ruhestellung"_s,
                       u"T:EGrpOutlets:2=1500"_s};
    QTest::addRow("Fw 20, 0x25: off, green, mode 5, step 10, display 255")
        << 20 << head + QByteArray::fromHex("1001" "00" "00" "25" "ff" "ff" "0a" "00" "00")
        << QStringList{u"T:EGrpInlets:0=27.2"_s,     u"V:LblDeviceOFF=1"_s,     u"V:LEDGreen=1"_s,
                       u"L:LEDGreen=1"_s,            u"L:LEDRed=0"_s,           u"L:LEDYellow=0"_s,
                       u"L:LEDAutoOperation=0"_s,    u"L:LEDAutoVentilieren=0"_s, u"T:LEDBuchstabe=C"_s,
                       u"T:LEDEiner=]"_s,            u"T:EdtGFA=10: Nachbelüften"_s};
    QTest::addRow("Fw 02, 0xA2: green, manual mode")
        << 2 << head + QByteArray::fromHex("0000" "00" "00" "a2" "20" "20" "02" "01" "00")
        << QStringList{u"L:LEDGreen=1"_s, u"L:LEDManualOperation=1"_s, u"V:LblDeviceOFF=0"_s,
                       u"T:EdtGFA=2: Vorbelüften Test"_s, u"T:EGrpOutlets:2=60"_s};
    QTest::addRow("Fw 55, 0xA2: a 7-bit mode, no colour")
        << 55 << head + QByteArray::fromHex("00" "00" "00" "a2" "20" "20" "03" "02" "00")
        << QStringList{u"V:LEDGreen=0"_s, u"L:LEDGreen=0"_s, u"L:LEDManualOperation=0"_s,
                       u"T:EdtGFA=3: Vorbelüften"_s, u"T:EGrpOutlets:2=120"_s};
    QTest::addRow("Fw 55, 0x84: mode 4")
        << 55 << head + QByteArray::fromHex("00" "00" "00" "84" "20" "20" "00" "00" "00")
        << QStringList{u"L:LEDAutoVentilieren=1"_s, u"T:EdtGFA=0: Standby"_s};
    QTest::addRow("Fw 50: no fan speed")
        << 50 << head + QByteArray::fromHex("00" "00" "00" "80" "20" "20" "0e" "05" "00")
        << QStringList{u"T:EGrpOutlets:2=-"_s, u"T:EdtGFA=14: Trudel"_s};
    QTest::addRow("step without a text")
        << 1 << head + QByteArray::fromHex("00" "00" "00" "80" "20" "20" "63" "00" "00")
        << QStringList{u"T:EdtGFA="_s};
    // 18 bytes with the 16-bit layout: the status and letter digit arrive, the rest shows blank.
    QTest::addRow("short Fw 02 image")
        << 2 << head + QByteArray::fromHex("1001" "00" "00" "80" "41")
        << QStringList{u"T:EGrpInlets:0=27.2"_s, u"L:LEDAutoOperation=0"_s, u"V:LblDeviceOFF=0"_s,
                       u"T:LEDBuchstabe=A"_s,    u"T:LEDEiner="_s,          u"T:EdtGFA="_s,
                       u"T:EGrpOutlets:2="_s};
    // 17 bytes or fewer: not shown at all.
    QTest::addRow("17 bytes") << 1 << head + QByteArray::fromHex("0000" "00" "00" "80")
                              << QStringList{u"T:EdtFCodeStr=-"_s, u"T:EGrpInlets:0=-"_s};
  }
  void display() {
    QFETCH(int, generation);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, expect);
    const TProcessLayout* l = ProcessLayouts().Find(TInfoModel::JNP121, JnpProcessLayout(generation));
    QVERIFY(l);
    TProcessInputs in;
    in.Model = TInfoModel::JNP121;
    in.Gen = generation;
    Check(JnpProcessDisplay(DecodeProcessImage(l, Reply(data)), *l, Texts(), in), expect);
  }

  // With "RawDataK1" ticked the first 18 data bytes show as decimals, row by row; unticked, none.
  void rawData() {
    const TProcessLayout* l = ProcessLayouts().Find(TInfoModel::JNP121, 2);
    QVERIFY(l);
    QCOMPARE(l->RestCount, 18);
    QCOMPARE(l->RawGroup, u"EgrpRawdata"_s);
    QByteArray data;
    for (int i = 1; i <= 19; ++i) data += char(i * 10);
    TProcessInputs in;
    in.Gen = 2;
    const TProcessImage image = DecodeProcessImage(l, Reply(data));
    QVERIFY(JnpProcessDisplay(image, *l, Texts(), in).RawRows.isEmpty());
    in.RawData = true;
    const QStringList rows = JnpProcessDisplay(image, *l, Texts(), in).RawRows;
    QCOMPARE(rows.size(), 18);
    QCOMPARE(rows.first(), u"10"_s);
    QCOMPARE(rows.last(), u"180"_s);
  }

  // The watchdog darkens both LED groups, the flame, status and mode LEDs, and empties the inputs, digits,
  // step and code texts; the outputs' values and "device off" stay as they are.
  void blank() {
    const TProcessLayout* l = ProcessLayouts().Find(TInfoModel::JNP121, 1);
    QVERIFY(l);
    const TProcessView v = JnpProcessBlank(*l);
    QCOMPARE(v.Groups.value(u"LEDGrpOutlets"_s, 1), 0u);
    QCOMPARE(v.Groups.value(u"LEDGrpInlets"_s, 1), 0u);
    for (const char* led : {"LEDFlameBr", "LEDGreen", "LEDRed", "LEDYellow", "LEDAutoOperation",
                            "LEDManualOperation", "LEDVentilieren", "LEDAutoVentilieren"}) {
      QVERIFY2(v.Leds.contains(QString::fromLatin1(led)), led);
      QVERIFY(!v.Leds.value(QString::fromLatin1(led)));
    }
    for (const char* text : {"EGrpInlets:0", "EGrpInlets:1", "EGrpInlets:2", "EGrpInlets:3", "LEDEiner",
                             "LEDBuchstabe", "EdtGFA", "EdtFCodeStr", "EdtWCodeStr"}) {
      QVERIFY2(v.Texts.contains(QString::fromLatin1(text)), text);
      QVERIFY(v.Texts.value(QString::fromLatin1(text)).isEmpty());
    }
    QVERIFY(!v.Texts.contains(u"EGrpOutlets:0"_s));
    QVERIFY(!v.Controls.Visible.contains(u"LblDeviceOFF"_s));
  }
};

QTEST_GUILESS_MAIN(TestJnp121Process)
#include "tst_jnp121process.moc"
