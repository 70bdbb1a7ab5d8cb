// The UKN 2xx's tables and pure rules: the identity the caption names, the fault-code texts of its column of
// the shared code table, the phase-angle presets, the process image shown from the layout's rows, the report
// body from a fixture of what the window shows, the data files and the core's config.

#include <QTest>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/core/processimage.h"
#include "devices/infonumber/infonumberwindows.h"
#include "devices/infonumber/mrz/mrzcodes.h"
#include "devices/infonumber/ukn2xx/ukn2xxfamily.h"
#include "devices/infonumber/ukn2xx/ukn2xxprocess.h"
#include "devices/infonumber/ukn2xx/ukn2xxreport.h"
#include "tests/support/fakereportsource.h"

using namespace Qt::StringLiterals;

namespace {

using TBytes = QList<QPair<int, int>>;

// A 13-byte reply with the given data bytes; the last byte is a checksum the window never examines.
QByteArray Image(const TBytes& bytes, int length = UknImageBytes) {
  QByteArray t(length, '\0');
  t[0] = char(length - 2);
  t[length - 1] = char(0xA5);
  for (const auto& [at, value] : bytes) t[at] = char(value);
  return t;
}

const TProcessLayout* Layout() { return ProcessLayouts().Find(TInfoModel::UKN2xx, 1); }

TProcessView Show(const QByteArray& reply) {
  TProcessTexts t;
  t.FaultText = [](quint32 code) { return UknFCodeToError(code, LangGerman); };
  t.WarningText = t.FaultText;
  t.StatusTexts = Layout()->ItemsOf(u"cbBxStatus"_s, LangGerman);
  return UknProcessDisplay(DecodeProcessImage(Layout(), reply), *Layout(), t, TProcessInputs{});
}

}  // namespace

class TestUknTables : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitInfoNumberResources(); }

  void expectedVariant_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("variant");
    QTest::addRow("UKP 244") << u"UKP 244 Fw 01"_s << QByteArray::fromHex("002C");
    QTest::addRow("UKP 258") << u"UKP 258 Fw 03"_s << QByteArray::fromHex("003A");
    // Without the two digits the check has nothing to compare: every HW job ends there.
    QTest::addRow("no digits") << u"UKP 2"_s << QByteArray();
    QTest::addRow("other model") << u"UKN2xx"_s << QByteArray();
  }
  void expectedVariant() {
    QFETCH(QString, caption);
    QFETCH(QByteArray, variant);
    QCOMPARE(UknExpectedVariant(caption), variant);
    QCOMPARE(InfoFamily(TInfoModel::UKN2xx).CaptionIdentity(caption), variant);
  }

  // FCodeToError from the unit's column of the shared table; the MRZ keeps its own texts.
  void faultTexts_data() {
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mrz");
    QTest::addRow("0") << 0u << u"--"_s << u"--"_s;
    QTest::addRow("1") << 1u << u"01: Fremdlicht Brenner 1"_s << u"01: Fremdlicht Brenner 1"_s;
    QTest::addRow("20") << 20u << u"20"_s << u"Standby Profibus"_s;
    QTest::addRow("21") << 21u << u"21"_s << u"Pb: Profibus not ready"_s;
    QTest::addRow("27") << 27u << u"27"_s << u"27"_s;
    QTest::addRow("32") << 32u << u"32: Über- Unterspannung"_s << u"32: Unterspannung"_s;
    QTest::addRow("34") << 34u << u"34"_s << u"34: Internes Netzteil defekt"_s;
    QTest::addRow("99") << 99u << u"99: Fehler Betriebssystem"_s << u"99: Fehler Betriebssystem"_s;
    QTest::addRow("100") << 100u << QString() << QString();
  }
  void faultTexts() {
    QFETCH(quint32, code);
    QFETCH(QString, text);
    QFETCH(QString, mrz);
    QCOMPARE(UknFCodeToError(code, LangGerman), text);
    QCOMPARE(UknFCodeToError(code, LangEnglish), text);
    QCOMPARE(MrzFCodeToError(code, LangGerman), mrz);
  }

  void phasePresets_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("off");
    QTest::addRow("kapazitiv") << 1 << u"10"_s << u"90"_s;
    QTest::addRow("induktiv") << 0 << u"90"_s << u"80"_s;
    QTest::addRow("none") << -1 << u"90"_s << u"80"_s;
  }
  void phasePresets() {
    QFETCH(int, item);
    QFETCH(QString, on);
    QFETCH(QString, off);
    QCOMPARE(UknPhasePreset(item), (QPair<QString, QString>{on, off}));
  }

  // One image shown: the LEDs by the layout's rows, the flame values, the texts and the program status.
  void processImage_data() {
    QTest::addColumn<TBytes>("bytes");
    QTest::addColumn<quint32>("inlets");
    QTest::addColumn<quint32>("outlets");
    QTest::addColumn<quint32>("messages");
    QTest::addColumn<bool>("flame");
    QTest::addColumn<QString>("status");  // "-": EdtGFA untouched
    QTest::addRow("under-voltage only") << TBytes{{1, 0x80}} << 0x40u << 0u << 0u << false << u"-"_s;
    QTest::addRow("flame only") << TBytes{{1, 0x40}} << 0u << 0u << 0u << true << u"-"_s;
    QTest::addRow("inputs 0 to 5") << TBytes{{1, 0x3F}} << 0x3Fu << 0u << 0u << false << u"-"_s;
    QTest::addRow("ignition and fault") << TBytes{{2, 0x18}} << 0u << 0x08u << 1u << false << u"-"_s;
    QTest::addRow("A3") << TBytes{{9, 'A'}, {10, 3}} << 0u << 0u << 0u << false << u"A3: Flammenstabilisierung"_s;
    QTest::addRow("P0") << TBytes{{9, 'P'}, {10, 0}} << 0u << 0u << 0u << false << u"P0: Spülung"_s;
    QTest::addRow("03") << TBytes{{9, '0'}, {10, 3}} << 0u << 0u << 0u << false << u"03: Flammenstabilisierung"_s;
    QTest::addRow("0 and 12: no item") << TBytes{{9, '0'}, {10, 12}} << 0u << 0u << 0u << false << u"-"_s;
  }
  void processImage() {
    QFETCH(TBytes, bytes);
    QFETCH(quint32, inlets);
    QFETCH(quint32, outlets);
    QFETCH(quint32, messages);
    QFETCH(bool, flame);
    QFETCH(QString, status);
    QVERIFY(Layout());
    const TProcessView v = Show(Image(bytes));
    QCOMPARE(v.Groups.value(u"LEDGrpInlets"_s), inlets);
    QCOMPARE(v.Groups.value(u"LEDGrpOutlets"_s), outlets);
    QCOMPARE(v.Groups.value(u"LEDGrpMessages"_s), messages);
    QCOMPARE(v.Leds.value(u"LEDFlameZB"_s), flame);
    QCOMPARE(v.Texts.contains(u"EdtGFA"_s), status != u"-"_s);
    if (status != u"-"_s) QCOMPARE(v.Texts.value(u"EdtGFA"_s), status);
  }

  // The values, texts, digits and the device lamp of a whole image; byte 12 is never looked at; a shorter
  // reply shows nothing.
  void processValues() {
    const TProcessView v =
        Show(Image({{3, 123}, {4, 20}, {5, 32}, {6, 21}, {7, '4'}, {8, '2'}, {11, 0x01}, {12, 0x00}}));
    QCOMPARE(v.Texts.value(u"EGrpValues:0"_s), u"12.3"_s);
    QCOMPARE(v.Texts.value(u"EGrpValues:1"_s), u"2.0"_s);
    QCOMPARE(v.Texts.value(u"EdtFCodeStr"_s), u"32: Über- Unterspannung"_s);
    QCOMPARE(v.Texts.value(u"EdtWCodeStr"_s), u"21"_s);
    QCOMPARE(v.Texts.value(u"LEDZehner"_s), u"4"_s);
    QCOMPARE(v.Texts.value(u"LEDEiner"_s), u"2"_s);
    QCOMPARE(v.Leds.value(u"LEDDeviceON"_s), true);
    const TProcessView shortOne = Show(Image({{1, 0xFF}}, UknImageBytes - 1));
    QVERIFY(shortOne.Groups.isEmpty() && shortOne.Texts.isEmpty() && shortOne.Leds.isEmpty());
    // The watchdog: every LED dark, the texts empty, the manual-operation lamp off.
    const TProcessView blank = UknProcessBlank(*Layout());
    QCOMPARE(blank.Groups.value(u"LEDGrpInlets"_s, 1u), 0u);
    QCOMPARE(blank.Leds.value(u"LEDManualOperation"_s, true), false);
    QCOMPARE(blank.Leds.value(u"LEDDeviceON"_s, true), false);
    QCOMPARE(blank.Texts.value(u"EdtGFA"_s, u"x"_s), QString());
    QCOMPARE(blank.Texts.value(u"EGrpValues:1"_s, u"x"_s), QString());
  }

  // The report: an empty line, the HW page (boxes, phase control, rows), the history with its heading line and
  // each row's hours after a ";", the maker statistics with their shown error rows and the counters. The width
  // counts every maker label (a hidden one too), the boxes' captions and the HW labels.
  void reportBody_data() {
    QTest::addColumn<bool>("longMakerRow");
    QTest::addColumn<int>("width");
    QTest::addRow("a hidden maker row the longest") << true << 38;
    QTest::addRow("a box caption the longest") << false << 33;
  }
  void reportBody() {
    QFETCH(bool, longMakerRow);
    QFETCH(int, width);
    TFakeReportSource f(TInfoModel::UKN2xx);
    AddHoursHistoryAndMaker(f);
    if (!longMakerRow) f.Groups.insert(u"EGrpPelmErrors"_s, ReportRows({{"01: Fremdlicht", "3"}}));
    f.Captions.insert(u"TbShtHWParas"_s, u"HW-Parameter"_s);
    f.Checks.insert(u"ChkGrpMB0003"_s, ReportRows({{"Schalter Wiederanlauf vorhanden", "1"},
                                                   {"Poti Abschaltsschwelle vorhanden", "0"}}));
    f.SectionRows.insert(u"RGrpPhasensteuerung"_s, TReportRow{u"Phasensteuerung"_s, u"Ein"_s, true});
    f.Groups.insert(u"EGrpHWParas"_s, ReportRows({{"Geräteausführung", "44 "}, {"Sicherheitszeit im Anlauf", "5.0 "}}));
    const TReportInput in = UknReportInput(f, {});
    QCOMPARE(ReportWidth(in), width);
    const auto L = [](const char* label, int w, const char* value) {
      return LabelValueLine(QString::fromUtf8(label), w, QString::fromUtf8(value));
    };
    const int w = width;
    QStringList golden{QString(),
                       u"HW-Parameter"_s,
                       L("Schalter Wiederanlauf vorhanden", w, "1"),
                       L("Poti Abschaltsschwelle vorhanden", w, "0"),
                       L("Phasensteuerung", w, "Ein"),
                       L("Geräteausführung", w, "44 "),
                       L("Sicherheitszeit im Anlauf", w, "5.0 ")};
    golden << HoursHistoryAndMakerLines(w);
    QCOMPARE(ReportBody(in), golden);
  }

  // The data files load without a complaint; every LED row names an LED of the page's groups.
  void dataFiles() {
    QStringList errors;
    const TPageLayout& layout = LoadedOnce<TPageLayout>(TInfoModel::UKN2xx, &errors);
    const TInfoListTables& lists = LoadedOnce<TInfoListTables>(TInfoModel::UKN2xx, &errors);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    Q_UNUSED(lists);
    QWidget parent;
    const TControlSet set = BuildControlSet(layout, &parent, 1, LangGerman);
    for (const TProcessLed& led : Layout()->Leds) QVERIFY2(set.Control(led.Led), qPrintable(led.Led));
    for (const TProcessGroupLed& g : Layout()->GroupLeds) QVERIFY2(set.Control(g.Group), qPrintable(g.Group));
    const TInfoFamily* f = InfoFamilies().Find(TInfoModel::UKN2xx);
    QVERIFY(f);
    QCOMPARE(f->FormName, u"frmUKN2xx"_s);
  }

  void config() {
    const TInfoWindowConfig c = UknWindowConfig();
    QCOMPARE(c.Roles.value(c.RoleIndex(QLatin1String(inforole::Process))).Telegram, QByteArray::fromHex("04410101"));
    QCOMPARE(c.ProtocolTest, TInfoProtocolTest::None);
    QCOMPARE(c.Gate.Steps, QList<QList<quint16>>{{ukn::VariantNumber}});
    QVERIFY(c.Gate.BlocksOnMismatch);
    QCOMPARE(c.Poll.MinLength, 13);
    QCOMPARE(c.Poll.WatchdogMs, 1000);
    QCOMPARE(c.Poll.FailureRestartMs, 200);
    const QList<int> order{infojob::HW, infojob::MakerStatistics, infojob::History};
    QCOMPARE(c.ResumeOrder, order);
  }
};

QTEST_MAIN(TestUknTables)
#include "tst_ukn2xxtables.moc"
