// The Ovrex valve-control window: its conversions alone (tables of cases),
// its data files, and end to end the real scan of the simulated valve
// controls ("ovrex", "ovrex0") over RAdi2 with their ".SLW" symbol files,
// the dispatch to "frmOvrex", the status view, the write with its restart
// message, the statistics and the files.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "core/busdevice.h"
#include "core/formatfixed.h"
#include "core/langtexts.h"
#include "core/paramlines.h"
#include "devices/eeprom/compact/ovrexrules.h"
#include "devices/eeprom/core/eeprombindings.h"
#include "devices/eeprom/core/processpoller.h"
#include "tests/devices/eeprom/compactrig.h"

using namespace Qt::StringLiterals;
using namespace compacttest;

namespace {

// Where the profiles lay the block and the counters out.
constexpr int Bits = 0x40, Holding = 0x44, BlockCrc = 0x56;
const QString Restart = u"Bitte Ventil neu starten!"_s;

QCheckBox* Box(TCompactWindow* w, const QString& name) { return w->findChild<QCheckBox*>(name); }

}  // namespace

class TestOvrex : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    QLocale::setDefault(QLocale::c());
  }
  void init() { TProcessPoller::PeriodMs = 500; }
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  // The NTC: a higher raw value is colder; raw 0 has no temperature.
  void ntc_data() {
    QTest::addColumn<double>("raw");
    QTest::addColumn<double>("celsius");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("edit");
    QTest::newRow("1") << 1.0 << 400.05 << u"400"_s << u"400.10"_s;
    QTest::newRow("2") << 2.0 << 336.57 << u"337"_s << u"336.60"_s;
    QTest::newRow("128") << 128.0 << 86.88 << u"87"_s << u"86.88"_s;
    QTest::newRow("200") << 200.0 << 49.64 << u"50"_s << u"49.64"_s;
    QTest::newRow("254") << 254.0 << -36.30 << u"-36"_s << u"-36.30"_s;
    QTest::newRow("255 reads 4.99 V") << 255.0 << -46.41 << u"-46"_s << u"-46.41"_s;
    QTest::newRow("0") << 0.0 << qQNaN() << u"--"_s << u"--"_s;
  }
  void ntc() {
    QFETCH(double, raw);
    QFETCH(double, celsius);
    QFETCH(QString, row);
    QFETCH(QString, edit);
    const std::optional<double> t = TOvrexRules::NtcTemperature(raw);
    QCOMPARE(t.has_value(), !std::isnan(celsius));
    if (t) QVERIFY2(std::abs(*t - celsius) < 0.005, qPrintable(QString::number(*t, 'f', 4)));
    QCOMPARE(TOvrexRules::TemperatureText(raw), row);
    // The conversion button: 2 decimals, 4 significant digits.
    TFormModel m(u"frmOvrex"_s);
    m.Form.SetText(u"EGrpPRestFS/16"_s, QString::number(raw));
    TOvrexRules::CalcTemperatures(m.Form);
    QCOMPARE(m.Text(u"EdtAusschalttemp"_s), edit);
  }

  // The mains voltage, by the formula and by the button.
  void mains_data() {
    QTest::addColumn<bool>("coil200");
    QTest::addColumn<double>("volts");
    QTest::addColumn<QString>("shown");
    QTest::newRow("230 V coil") << false << 335.8 << u"336"_s;
    QTest::newRow("200 V coil") << true << 401.6 << u"402"_s;
  }
  void mains() {
    QFETCH(bool, coil200);
    QFETCH(double, volts);
    QFETCH(QString, shown);
    QVERIFY(qFuzzyCompare(TOvrexRules::MainsVoltage(coil200, 200, 0), volts));
    QCOMPARE(QString::number(std::lround(TOvrexRules::MainsVoltage(coil200, 200, 0))), shown);
    TFormModel m(u"frmOvrex"_s);
    m.Form.SetChecked(u"ChkGrpBits.0"_s, coil200, TChangeSource::User);
    m.Form.SetText(u"EGrpPRestFS/3"_s, u"0"_s);
    m.Form.SetText(u"EGrpPRestFS/7"_s, u"200"_s);
    m.Form.SetText(u"EGrpPRestFS/8"_s, u"32"_s);
    TOvrexRules::CalcVoltages(m.Form);
    QCOMPARE(m.Text(u"EdtUMaxEin"_s), coil200 ? u"401.60"_s : u"335.80"_s);
    QCOMPARE(m.Text(u"EdtUMinEin"_s), coil200 ? u"174.80"_s : u"109.00"_s);
  }

  // The half-wave duration: 1 decimal, 4 significant digits, the user's separator.
  void halfWave() {
    QLocale::setDefault(QLocale(u"de_DE"_s));
    QCOMPARE(FormatFixed(TOvrexRules::HalfWave(40, 6), 4, 1), u"11,0"_s);
    QVERIFY(std::abs(TOvrexRules::HalfWave(40, 6) - 11.036) < 1e-9);
  }

  // The operating counter in tenths of an hour.
  void operatingTime_data() {
    QTest::addColumn<int>("tenths");
    QTest::addColumn<QString>("shown");
    QTest::newRow("1234") << 1234 << u"123:24"_s;
    QTest::newRow("5") << 5 << u"00:30"_s;
    QTest::newRow("11") << 11 << u"01:06"_s;
    QTest::newRow("20") << 20 << u"02:00"_s;
  }
  void operatingTime() {
    QFETCH(int, tenths);
    QFETCH(QString, shown);
    QCOMPARE(TOvrexRules::OperatingTime(tenths), shown);
  }

  // The data files: bindings against the profile's symbols, the texts that
  // end in a tab, the LED-series box bound from firmware 1 on.
  void dataFiles() {
    QVERIFY(CompactFormNames().contains(u"frmOvrex"_s));
    QString error;
    const std::optional<SimEepromProfile> profile = SimEepromProfile::Named(u"ovrex"_s, &error);
    QVERIFY2(profile, qPrintable(error));
    QCOMPARE(profile->SymbolFormat, SimSymbolFormat::Slw);
    TCompactData data;
    error = LoadCompactData(u"frmOvrex"_s, *profile, data);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const TCompactHooks& hooks = data.Kind.Hooks;
    QVERIFY(hooks.PollEvaluated && hooks.AfterWrite && hooks.AfterStatisticsRead && hooks.ButtonClicked);
    for (const TBindingRow& r : data.Bindings.Rows()) QCOMPARE(r.Condition == u"fw>=1"_s, r.Control == u"ChkGrpBits.4"_s);
    const TEepromForm& form = data.Form;
    const TCompactDescription* d = &data.Description;
    const TCompactTexts& texts = data.Texts;
    for (const TFormControl& c : form.Controls())
      if (!c.CaptionKey.isEmpty()) QVERIFY2(texts.Has(c.CaptionKey), qPrintable(c.Name));
    for (int i = 0; i < 18; ++i) QVERIFY(texts.Text(u"EGrpPRestFS.%1"_s.arg(i)).endsWith(u'\t'));
    for (int i = 0; i < 10; ++i) QVERIFY(texts.Text(u"EgrpValuesPara.%1"_s.arg(i)).endsWith(u'\t'));
    QCOMPARE(texts.Text(u"EGrpPRestFS.5"_s), u"Integrierbeiwert PI-Regler \t"_s);
    const QStringList faults = ItemListToStrings(texts.Text(u"CbBxFCodePara.items"_s));
    QCOMPARE(faults.size(), 7);
    QCOMPARE(faults.at(1), u"01: Überspannung\t"_s);
    QCOMPARE(faults.at(2), u"02: Unterspannung"_s);
    QCOMPARE(faults.at(6), u"06: Keine Sync-Pulse\t"_s);
    QCOMPARE(texts.Text(u"chkbxCounter"_s), u"Zähler  Reset"_s);
    QCOMPARE(texts.Text(u"BtnCalcTemp"_s), u">> +*"_s);
    QCOMPARE(d->VariantOf(u"0004001"_s).Firmware, 4);
    QCOMPARE(d->VariantOf(u"0000001"_s).Firmware, 0);
  }

  // Scan -> "frmOvrex" on "Parameter" with the process tab hidden; the .SLW
  // kept as the entry's description; the status view; "Haltestrom" written:
  // the restart message, the device's bytes, read back; unchanged and "Yes,
  // all": the message again.
  void endToEnd() {
    TDeviceRig r = OpenDevice(u"ovrex"_s);
    QVERIFY(r.Window);
    QCOMPARE(r.Window->objectName(), u"frmOvrex"_s);
    QCOMPARE(r.Core().Caption(), u"Ovrex -Fw04"_s);
    QVERIFY(!r.Window->Pages()->isTabVisible(0));
    QCOMPARE(r.Window->Pages()->currentIndex(), 1);
    QCOMPARE(r.Window->Pages()->tabText(1), u"Parameter"_s);
    QVERIFY(QFileInfo::exists(r.Rig->WorkDirectory() + u"/0004001.SLW"_s));
    QVERIFY(r.Core().Symbols().Device());
    QCOMPARE(DeviceTable().Entry(1)->BusDevice, r.Core().Symbols().Device());
    QCOMPARE(r.Core().FirmwareNumber(), 4);
    QTRY_VERIFY_WITH_TIMEOUT(r.Core().PageReadOnce(1) && !r.Core().Busy(), JobWaitMs);
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 2)->text(), u"300"_s);
    QVERIFY(Box(r.Window, u"ChkGrpBits.1"_s)->isChecked());
    QVERIFY(Box(r.Window, u"ChkGrpBits.4"_s)->isChecked());
    QVERIFY(Box(r.Window, u"ChkGrpBits.4"_s)->isEnabled());
    // The status view on the parameter page: computed rows once the parameters are known.
    QTRY_COMPARE_WITH_TIMEOUT(Row(r.Window, "EgrpValuesPara", 1)->text(), u"336"_s, JobWaitMs);
    QCOMPARE(Row(r.Window, "EgrpValuesPara", 0)->text(), u"11.0"_s);
    QCOMPARE(Row(r.Window, "EgrpValuesPara", 4)->text(), u"87"_s);
    QCOMPARE(Row(r.Window, "EgrpValuesPara", 7)->text(), u"258"_s);
    QCOMPARE(Row(r.Window, "EgrpValuesPara", 2)->text(), QString());
    QVERIFY(Box(r.Window, u"ChkGrpValvePara.0"_s)->isChecked());
    QCOMPARE(r.Window->findChild<QComboBox*>(u"CbBxFCodePara"_s)->currentText(), u"06: Keine Sync-Pulse\t"_s);
    // A raw board reading of 0 has no temperature.
    r.Rig->Memory().SetSymbol(u"temp_p1_u8"_s, QByteArray(1, 0));
    QTRY_COMPARE_WITH_TIMEOUT(Row(r.Window, "EgrpValuesPara", 4)->text(), u"--"_s, JobWaitMs);

    // The conversion buttons.
    auto* calc = Button(r.Window, u"BtnCalcTemp"_s);
    QVERIFY(calc && calc->isEnabled());
    QCOMPARE(calc->toolTip(), u"Werte umrechnen"_s);
    QTest::mouseClick(calc, Qt::LeftButton);
    QCOMPARE(r.Core().Form().Control(u"EdtAusschalttemp"_s)->Text, u"163.70"_s);
    QCOMPARE(r.Core().Form().Control(u"EdtEinschalttemp"_s)->Text, u"128.70"_s);
    QVERIFY(!r.Core().Form().Control(u"EdtAusschalttemp"_s)->Enabled);

    Row(r.Window, "EGrpPRestFS", 2)->setText(u"350"_s);
    r.Sim().ClearRadi2Items();
    r.Rig->Prompts.ExpectMessage(Restart);
    QTest::mouseClick(Button(r.Window, CompactFSWrite), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(r.Rig->Prompts.AllAnswered() && !r.Core().Busy(), JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(r.Rig->Eeprom()->ClosingItems(), 1, JobWaitMs);
    QCOMPARE(r.Eeprom(Holding) + 256 * r.Eeprom(Holding + 1), 350);
    QCOMPARE(r.Rig->Eeprom()->StoredChecksum(0), r.Rig->Eeprom()->ComputedChecksum(0));
    QCOMPARE(Jobs(r.Sim()).mid(0, 10), Identity());
    Row(r.Window, "EGrpPRestFS", 2)->setText(u"1"_s);
    QVERIFY(r.Core().ReadParameters());
    QVERIFY(Idle(r.Window));
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 2)->text(), u"350"_s);

    r.Rig->Prompts.ExpectMessage(NothingChanged, PbYes);
    r.Rig->Prompts.ExpectMessage(Restart);
    QCOMPARE(r.Core().WriteParameters(), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(r.Rig->Prompts.AllAnswered() && !r.Core().Busy(), JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(r.Rig->Eeprom()->ClosingItems(), 2, JobWaitMs);
  }

  // A second window of the kind, opened after the first closed through the
  // same registry, starts with rules of its own: its mains voltage needs its
  // own parameter read. With that read refused, its polls show "--" where
  // the first window's parameters would give "336".
  void secondWindowOwnRules() {
    TDeviceRig r = OpenDevice(u"ovrex"_s);
    QVERIFY(r.Window);
    QTRY_COMPARE_WITH_TIMEOUT(Row(r.Window, "EgrpValuesPara", 1)->text(), u"336"_s, JobWaitMs);
    auto* first = qobject_cast<QMdiSubWindow*>(r.Window->parentWidget());
    QVERIFY(first);
    QPointer<TCompactWindow> gone(r.Window);
    first->close();
    QTRY_VERIFY_WITH_TIMEOUT(!gone, JobWaitMs);
    QVERIFY(Quiet(r.Sim()));

    r.Rig->Prompts.ExpectMessage(u"Error during translation!"_s);
    QVERIFY(r.Sim().InjectFault(u"refuse:100000"_s));
    TCompactWindow* second = WindowOf(r.Rig->OpenDeviceWindow());
    QVERIFY(second);
    QTRY_VERIFY_WITH_TIMEOUT(r.Rig->Prompts.AllAnswered() && !second->Core().Busy(), 2 * JobWaitMs);
    r.Sim().ClearFaults();
    QTRY_COMPARE_WITH_TIMEOUT(Row(second, "EgrpValuesPara", 1)->text(), u"--"_s, JobWaitMs);
    QCOMPARE(Row(second, "EgrpValuesPara", 7)->text(), u"258"_s);  // the poll's own value came
    // Its own read gives it the voltage.
    QVERIFY(second->Core().ReadParameters());
    QTRY_COMPARE_WITH_TIMEOUT(Row(second, "EgrpValuesPara", 1)->text(), u"336"_s, JobWaitMs);
  }

  // Statistics: the counters, the operating time as "hh:mm" and both
  // temperature extremes; a clear without and with "Zähler  Reset", each
  // resetting the extremes to 255 and 1.
  void statistics() {
    TDeviceRig r = OpenDevice(u"ovrex"_s);
    QVERIFY(r.Window);
    QTRY_VERIFY_WITH_TIMEOUT(r.Core().PageReadOnce(1) && !r.Core().Busy(), JobWaitMs);
    QVERIFY(ReadAtFirstVisit(r, 2));
    QCOMPARE(Row(r.Window, "EGrpStatBrenner", 0)->text(), u"2"_s);
    QCOMPARE(Row(r.Window, "EGrpStatBrenner", 5)->text(), u"1"_s);
    QCOMPARE(Row(r.Window, "EGrpCounter", 0)->text(), u"1000"_s);
    QCOMPARE(Row(r.Window, "EGrpCounter", 1)->text(), u"123:24"_s);
    QCOMPARE(Row(r.Window, "EGrpCounter", 2)->text(), u"3"_s);
    QCOMPARE(Row(r.Window, "EGrpCounter", 5)->text(), u"185"_s);
    QCOMPARE(Row(r.Window, "EGrpCounter", 6)->text(), u"50"_s);
    const QStringList lines = r.Core().StatisticsFileLines(QDateTime::currentDateTime());
    // The statistics file keeps the tabs; labels padded to one more than the longest of both groups.
    const int width = int(u"[°C] Maximale Leiterplattentemperatur"_s.size()) + 1;
    QVERIFY2(lines.contains(u"01: Überspannung\t"_s.leftJustified(width) + u" = 2 "_s), qPrintable(lines.join(u'|')));
    QVERIFY(lines.contains(u"[hh:mm] Netzbetrieb"_s.leftJustified(width) + u" = 123:24 "_s));

    for (const bool wide : {false, true}) {
      QVERIFY(Quiet(r.Sim()));
      Box(r.Window, u"chkbxCounter"_s)->setChecked(wide);
      QCOMPARE(Box(r.Window, u"chkbxCounter"_s)->text(), u"Zähler  Reset"_s);
      QVERIFY(r.Core().ClearStatistics());
      QVERIFY(Idle(r.Window));
      QTRY_VERIFY_WITH_TIMEOUT(r.Sim().Radi2LineQuiet(), JobWaitMs);
      QStringList expected = Identity();
      for (int a = 0x102; a <= (wide ? 0x11D : 0x10D); ++a) expected << u"W%1=0"_s.arg(a);
      expected << u"W%1=255"_s.arg(0x120) << u"W%1=1"_s.arg(0x121);
      QStringList jobs;
      for (const QString& s : Jobs(r.Sim()))
        if (!s.startsWith(u'R')) jobs << s;
      QCOMPARE(jobs, expected);
      QCOMPARE(r.Eeprom(0x10C), 0);
      QCOMPARE(r.Eeprom(0x11A), wide ? 0 : 0xE8);
    }
  }

  // The parameter file keeps the labels' tabs byte for byte; loaded back
  // it restores the rows and boxes.
  void parameterFile() {
    TDeviceRig r = OpenDevice(u"ovrex"_s);
    QVERIFY(r.Window);
    QTRY_VERIFY_WITH_TIMEOUT(r.Core().PageReadOnce(1) && !r.Core().Busy(), JobWaitMs);
    const QString file = r.Rig->WorkDirectory() + u"/ovrex.EPB"_s;
    QVERIFY(r.Core().SaveParameters(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // The longest label is "Proportionalbeiwert PI-Regler \t" (31 characters): padded to 33.
    const int width = 33;
    QVERIFY2(bytes.contains((u"200V-Spule"_s.leftJustified(width) + u" = 0"_s).toLatin1()), bytes.constData());
    QVERIFY2(bytes.contains((u"Anzugszeit\t"_s.leftJustified(width) + u" = 50    "_s).toLatin1()), bytes.constData());
    QVERIFY(bytes.contains((u"Proportionalbeiwert PI-Regler \t"_s.leftJustified(width) + u" = 20    "_s).toLatin1()));
    QVERIFY(bytes.contains("LED-Anzeige Serie"));
    Row(r.Window, "EGrpPRestFS", 0)->setText(u"9"_s);
    Box(r.Window, u"ChkGrpBits.1"_s)->setChecked(false);
    QVERIFY(r.Core().LoadParameters(file));
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 0)->text(), u"50"_s);
    QVERIFY(Box(r.Window, u"ChkGrpBits.1"_s)->isChecked());
    QVERIFY(r.Rig->Prompts.Shown().isEmpty());
  }

  // Firmware 00: the LED-series box is disabled, never shown from a read nor
  // written, and still a line of the file.
  void firmwareZero() {
    TDeviceRig r = OpenDevice(u"ovrex0"_s);
    QVERIFY(r.Window);
    QCOMPARE(r.Core().Caption(), u"Ovrex -Fw00"_s);
    QTRY_VERIFY_WITH_TIMEOUT(r.Core().PageReadOnce(1) && !r.Core().Busy(), JobWaitMs);
    QCOMPARE(r.Core().FirmwareNumber(), 0);
    QCheckBox* serie = Box(r.Window, u"ChkGrpBits.4"_s);
    QVERIFY(!serie->isEnabled());
    QVERIFY(!serie->isChecked());  // the device's bit is set
    const auto rows = r.Core().Bindings().Bound();
    QVERIFY(std::none_of(rows.begin(), rows.end(), [](const TBoundRow& b) { return b.Row.Control == u"ChkGrpBits.4"_s; }));
    QVERIFY(r.Core().ParameterFileLines().at(2 + 4).startsWith(u"LED-Anzeige Serie "_s));
    Box(r.Window, u"ChkGrpBits.1"_s)->setChecked(false);
    r.Rig->Prompts.ExpectMessage(Restart);
    QVERIFY(r.Core().WriteParameters() == TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(r.Rig->Prompts.AllAnswered() && !r.Core().Busy(), JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(r.Rig->Eeprom()->ClosingItems(), 1, JobWaitMs);
    QCOMPARE(r.Eeprom(Bits), 0x10);  // the long pull-in bit cleared, the series bit as it was
    QCOMPARE(r.Rig->Eeprom()->StoredChecksum(0), r.Rig->Eeprom()->ComputedChecksum(0));
    Q_UNUSED(BlockCrc);
  }
};

QTEST_MAIN(TestOvrex)
#include "tst_ovrex.moc"
