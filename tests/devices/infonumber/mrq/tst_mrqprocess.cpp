// The MRQ 7xx's process page: the layout's rows on the page's LEDs, the program-status texts in both
// languages, one image decoded and shown (the LED masks, the purge input by the reply's length, the flame
// signals, the fault, warning and status texts), and the page on the simulated MRQ: an image on the right
// LEDs, the watchdog blanking it, the variant's indicators.

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "core/langtexts.h"
#include "core/widgets/led.h"
#include "core/widgets/ledgroup.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/core/processimage.h"
#include "devices/infonumber/core/processpage.h"
#include "devices/infonumber/mrq/mrqcodes.h"
#include "devices/infonumber/mrq/mrqprocess.h"
#include "tests/devices/infonumber/mrq/mrqrig.h"

using namespace Qt::StringLiterals;
using namespace mrqtest;

namespace {

using TBytes = QList<QPair<int, int>>;

// A reply telegram of count bytes before its checksum; the checksum byte is set so that reading it shows.
QByteArray Image(int count, const TBytes& bytes) {
  QByteArray t(count + 1, '\0');
  t[0] = char(count);
  t[count] = char(0xFF);
  for (const auto& [at, value] : bytes) t[at] = char(value);
  return t;
}

const TProcessLayout* Layout() { return ProcessLayouts().Find(TInfoModel::MRQ700, 1); }

TProcessTexts Texts(int language) {
  TProcessTexts t;
  t.FaultText = [language](quint32 code) { return MrqFCodeToError(code, language); };
  t.WarningText = t.FaultText;
  t.StatusTexts = Layout()->ItemsOf(u"cbBxStatus"_s, language == LangGerman ? 0 : 1);
  return t;
}

// What a view sets, flat: masks as numbers, LEDs "on"/"off", texts as they are.
QHash<QString, QString> Shown(const TProcessView& v) {
  QHash<QString, QString> out;
  for (auto it = v.Groups.cbegin(); it != v.Groups.cend(); ++it) out[it.key()] = QString::number(it.value());
  for (auto it = v.Leds.cbegin(); it != v.Leds.cend(); ++it) out[it.key()] = it.value() ? u"on"_s : u"off"_s;
  for (auto it = v.Texts.cbegin(); it != v.Texts.cend(); ++it) out[it.key()] = it.value();
  return out;
}

}  // namespace

class TestMrqProcess : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    SetUpInfoWindowTests();
    TInfoNumberForm::HWReadDelayMs = 2;
  }

  // Every group row drives an LED the layout's group has; every LED row and blank row names a control of the
  // layout; the status texts have the same keys in both languages.
  void layoutRows() {
    const TProcessLayout* l = Layout();
    QVERIFY(l);
    TPageLayout page;
    QStringList errors;
    QVERIFY(page.Load(TInfoModel::MRQ700, &errors));
    QWidget parent;
    const TControlSet set = BuildControlSet(page, &parent, 1, LangGerman);
    QCOMPARE(l->GroupLeds.size(), 26);
    for (const TProcessGroupLed& g : l->GroupLeds) {
      auto* group = qobject_cast<LedGroup*>(set.Control(g.Group));
      QVERIFY2(group && g.Index < group->Count(), qPrintable(g.Group + QString::number(g.Index)));
    }
    QCOMPARE(qobject_cast<LedGroup*>(set.Control(u"LEDGrpInlets"_s))->Count(), 14);
    QCOMPARE(qobject_cast<LedGroup*>(set.Control(u"LEDGrpOutlets"_s))->Count(), 7);
    QCOMPARE(qobject_cast<LedGroup*>(set.Control(u"LEDGrpMessages"_s))->Count(), 4);
    for (const TProcessLed& led : l->Leds) QVERIFY2(qobject_cast<Led*>(set.Control(led.Led)), qPrintable(led.Led));
    for (const TProcessBlank& b : l->Blank) {
      const QStringList part = b.Control.split(u':');
      QVERIFY2(set.Find(part[0], part.size() > 1 ? part[1].toInt() : -1), qPrintable(b.Control));
    }
    const QStringList de = l->ItemsOf(u"cbBxStatus"_s, 0), en = l->ItemsOf(u"cbBxStatus"_s, 1);
    QCOMPARE(de.size(), 20);
    QCOMPARE(en.size(), de.size());
    for (int i = 0; i < de.size(); ++i) QCOMPARE(en[i].left(3), de[i].contains(u':') ? de[i].left(3) : en[i].left(3));
    QCOMPARE(de.value(9), u"Störung"_s);
    QCOMPARE(en.value(9), u"Fault"_s);
  }

  // One image: what it shows in a control (absent: the view leaves the control as it is).
  void display_data() {
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    const int de = LangGerman, en = LangEnglish;
    const QString absent = u"<absent>"_s;
    QTest::addRow("purge from byte 1 at 14 bytes") << Image(14, {{1, 0x04}}) << de << u"LEDGrpInlets"_s << u"8"_s;
    QTest::addRow("14 bytes: byte 14 is the checksum") << Image(14, {}) << de << u"LEDGrpInlets"_s << u"0"_s;
    QTest::addRow("purge from byte 14 at 15 bytes") << Image(15, {{14, 0x04}}) << de << u"LEDGrpInlets"_s << u"8"_s;
    QTest::addRow("15 bytes: byte 1 bit 2 no purge") << Image(15, {{1, 0x04}}) << de << u"LEDGrpInlets"_s << u"0"_s;
    QTest::addRow("air read back: input 11") << Image(14, {{1, 0x08}}) << de << u"LEDGrpInlets"_s << u"2048"_s;
    QTest::addRow("air read back: output 3") << Image(14, {{1, 0x08}}) << de << u"LEDGrpOutlets"_s << u"8"_s;
    QTest::addRow("thermostat 1, mains") << Image(14, {{2, 0x22}}) << de << u"LEDGrpInlets"_s
                                         << QString::number(1 << 1 | 1 << 13);
    QTest::addRow("fault message, ignition") << Image(14, {{4, 0x03}}) << de << u"LEDGrpMessages"_s << u"8"_s;
    QTest::addRow("ignition output") << Image(14, {{4, 0x03}}) << de << u"LEDGrpOutlets"_s << u"1"_s;
    QTest::addRow("standby and burner 1") << Image(14, {{3, 0x90}}) << de << u"LEDGrpMessages"_s << u"3"_s;
    QTest::addRow("flame LED burner 2") << Image(14, {{2, 0x80}}) << de << u"LEDFlameHB"_s << u"on"_s;
    QTest::addRow("manual operation") << Image(14, {{13, 0x04}}) << de << u"LEDManualOperation"_s << u"on"_s;
    QTest::addRow("flame 123") << Image(14, {{5, 123}}) << de << u"EGrpValues:0"_s << u"12.3"_s;
    QTest::addRow("flame 2 zero") << Image(14, {}) << de << u"EGrpValues:1"_s << u"0.0"_s;
    QTest::addRow("fault 0") << Image(14, {}) << de << u"EdtFCodeStr"_s << u"--"_s;
    QTest::addRow("fault 9 has no item") << Image(14, {{7, 9}}) << de << u"EdtFCodeStr"_s << QString();
    QTest::addRow("fault 121") << Image(14, {{7, 121}}) << de << u"EdtFCodeStr"_s << u"P1: Fremdlicht beim Spülen"_s;
    QTest::addRow("warning 51") << Image(14, {{8, 51}}) << de << u"EdtWCodeStr"_s << u"51: Sicherheitsabschaltung (51)"_s;
    QTest::addRow("digits") << Image(14, {{9, 'A'}, {10, '3'}}) << de << u"LEDZehner"_s << u"A"_s;
    QTest::addRow("status 0 and 4") << Image(14, {{11, '0'}, {12, 4}}) << de << u"EdtGFA"_s << u"04: Betrieb"_s;
    QTest::addRow("status 0 and 4 English") << Image(14, {{11, '0'}, {12, 4}}) << en << u"EdtGFA"_s
                                            << u"04: Operation burner 1"_s;
    QTest::addRow("status A and 3") << Image(14, {{11, 'A'}, {12, 3}}) << de << u"EdtGFA"_s
                                    << u"A3: Flammenstabilisierung"_s;
    QTest::addRow("status P and 0") << Image(14, {{11, 'P'}, {12, 0}}) << en << u"EdtGFA"_s << u"P0: Purge"_s;
    QTest::addRow("status A and 9 keeps the text") << Image(14, {{11, 'A'}, {12, 9}}) << de << u"EdtGFA"_s << absent;
    QTest::addRow("status digit above 9 as its character")
        << Image(14, {{11, 'A'}, {12, '0'}}) << de << u"EdtGFA"_s << u"A0: Kühlung"_s;
    QTest::addRow("13 bytes show nothing") << Image(13, {{5, 123}}) << de << u"EGrpValues:0"_s << absent;
  }
  void display() {
    QFETCH(QByteArray, image);
    QFETCH(int, language);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    const TProcessView v =
        MrqProcessDisplay(DecodeProcessImage(Layout(), image), *Layout(), Texts(language), TProcessInputs{});
    QCOMPARE(Shown(v).value(control, u"<absent>"_s), shown);
  }

  // The watchdog's view: every LED off, the groups dark, the texts and flame rows empty.
  void blank() {
    const QHash<QString, QString> v = Shown(MrqProcessBlank(*Layout()));
    for (const char* name : {"LEDGrpInlets", "LEDGrpOutlets", "LEDGrpMessages"}) QCOMPARE(v.value(QLatin1String(name)), u"0"_s);
    for (const char* name : {"LEDFlameZB", "LEDFlameHB", "LEDDeviceON", "LEDManualOperation"})
      QCOMPARE(v.value(QLatin1String(name)), u"off"_s);
    for (const char* name : {"EGrpValues:0", "EGrpValues:1", "LEDZehner", "LEDEiner", "EdtGFA", "EdtFCodeStr",
                             "EdtWCodeStr"})
      QCOMPARE(v.value(QLatin1String(name), u"<absent>"_s), QString());
  }

  // On the simulated MRQ 780: the device's image on the page, then the watchdog blanks it.
  void pageOnTheDevice() {
    TMrqWindow w;
    QVERIFY(w.Ready());
    // Burner 1 in operation with its flame at 12.3 µA, status "04".
    w.Rig->Sim()->SetProcessImage(0x40, 1, 0, QByteArray::fromHex("017290007B00000030343004" "02"));
    auto* inlets = qobject_cast<LedGroup*>(w.Form->Control(u"LEDGrpInlets"_s));
    auto* messages = qobject_cast<LedGroup*>(w.Form->Control(u"LEDGrpMessages"_s));
    auto* status = qobject_cast<QLineEdit*>(w.Form->Control(u"EdtGFA"_s));
    QVERIFY(inlets && messages && status);
    QTRY_COMPARE_WITH_TIMEOUT(w.Row(u"EGrpValues"_s, 0), u"12.3"_s, WaitMs);
    QCOMPARE(inlets->Mask(), quint32(1 << 0 | 1 << 1 | 1 << 6 | 1 << 13));
    QCOMPARE(messages->Mask(), quint32(1 << 0 | 1 << 1));
    QCOMPARE(status->text(), u"04: Operation burner 1"_s);
    QVERIFY(qobject_cast<Led*>(w.Form->Control(u"LEDFlameZB"_s))->IsLit());
    QVERIFY(qobject_cast<Led*>(w.Form->Control(u"LEDDeviceON"_s))->IsLit());
    w.Form->Core().WatchdogFired();
    QCOMPARE(inlets->Mask(), 0u);
    QCOMPARE(messages->Mask(), 0u);
    QCOMPARE(status->text(), QString());
    QCOMPARE(w.Row(u"EGrpValues"_s, 0), QString());
    QVERIFY(!qobject_cast<Led*>(w.Form->Control(u"LEDFlameZB"_s))->IsLit());
  }

  // The variant's indicators once the HW list is read: hidden LEDs of the model, the read-back inputs and
  // outputs 4 to 6 always shown.
  void indicators_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("shown");
    QTest::addRow("MRQ 748") << u"mrq748"_s
                             << QStringList{u"LEDGrpInlets:5"_s, u"LEDGrpInlets:9"_s, u"LEDGrpInlets:10"_s,
                                            u"LEDGrpMessages:2"_s, u"LEDFlameHB"_s}
                             << QStringList{u"LEDGrpOutlets:4"_s, u"LEDGrpInlets:11"_s, u"LEDFlameZB"_s};
    QTest::addRow("MRQ 760") << u"mrq760"_s
                             << QStringList{u"LEDGrpInlets:5"_s, u"LEDGrpMessages:2"_s, u"LEDFlameHB"_s}
                             << QStringList{u"LEDGrpInlets:9"_s, u"LEDGrpInlets:10"_s, u"LEDGrpOutlets:4"_s};
    QTest::addRow("MRQ 780") << u"mrq780"_s << QStringList{u"LEDGrpInlets:9"_s, u"LEDGrpInlets:10"_s}
                             << QStringList{u"LEDGrpInlets:5"_s, u"LEDGrpMessages:2"_s, u"LEDFlameHB"_s};
  }
  void indicators() {
    QFETCH(QString, device);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, shown);
    TMrqWindow w(device);
    QVERIFY(w.Ready());
    const auto find = [&w](const QString& name) {
      const QStringList p = name.split(u':');
      return w.Form->Control(p[0], p.size() > 1 ? p[1].toInt() : -1);
    };
    for (const QString& name : hidden) QVERIFY2(find(name) && find(name)->isHidden(), qPrintable(name));
    for (const QString& name : shown) QVERIFY2(find(name) && !find(name)->isHidden(), qPrintable(name));
  }
};

QTEST_MAIN(TestMrqProcess)
#include "tst_mrqprocess.moc"
