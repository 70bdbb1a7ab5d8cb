// The RQ 20 / RQ 50 actuator window: its span rules on the form model
// alone, its data files, and end to end the real scan of the simulated
// actuators ("rq20", "rq50") over RAdi2, the dispatch to "frmRQ20", the
// three views and what the device holds after a write.

#include <QComboBox>
#include <QGroupBox>
#include <QLocale>
#include <QTest>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "core/widgets/led.h"
#include "core/widgets/ledgroup.h"
#include "devices/eeprom/compact/rq20rules.h"
#include "devices/eeprom/core/eeprombindings.h"
#include "devices/eeprom/core/processpoller.h"
#include "tests/devices/eeprom/compactrig.h"

using namespace Qt::StringLiterals;
using namespace compacttest;

namespace {

// Where the profiles lay the block, the counters and the views out.
constexpr int BlockFirst = 0x40, BlockCrc = 0x5A, RunTime = 0x40;
constexpr int PositionsFirst = 0x3E, InputsFirst = 0x50;
const QString Transfer = u"Error during transfer!"_s;

QString LedState(TCompactWindow* w, const QString& name) {
  auto* led = w->findChild<::Led*>(name);
  return led ? (led->IsLit() ? u"on"_s : u"off"_s) : u"none"_s;
}

}  // namespace

class TestRq20 : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    QLocale::setDefault(QLocale::c());
  }
  void init() { TProcessPoller::PeriodMs = 500; }
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  // The span and the rows it gives, under both separators: a positions
  // reply (or none), then an inputs and a values reply.
  void span_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("positions");
    QTest::addColumn<QStringList>("werk");  // "AUF (90°)", "ZU(0°)"
    QTest::addColumn<QString>("soll");      // "Soll normiert"
    QTest::addColumn<int>("span");
    QTest::addColumn<QStringList>("inputs");  // "[%] Sollwert", "[°] Sollwert", "[%] Istwert", "[°] Istwert"
    QTest::addColumn<QStringList>("degrees");  // "[°] AUF-Position", "[°] ZU-Position", "[°] Hysterese"
    QTest::addColumn<QStringList>("control");  // "Regeldifferenz", "[%] ...", "[°] ..."
    for (const QString& loc : {u"de_DE"_s, u"C"_s}) {
      auto t = [&](QStringList l) {
        if (loc == u"de_DE"_s) for (QString& s : l) s.replace(u'.', u',');
        return l;
      };
      const QByteArray name = loc.toLatin1();
      QTest::addRow("S 800 %s", name.constData())
          << loc << true << QStringList{u"900"_s, u"100"_s} << u"500"_s << 800 << t({u"50.00"_s, u"45.00"_s, u"45.00"_s, u"40.50"_s})
          << t({u"81.00"_s, u"9.00"_s, u"0.90"_s}) << t({u"40"_s, u"5.00"_s, u"4.50"_s});
      // Before the first positions reply S is 1 and the unread factory rows count -1.
      QTest::addRow("S 1 before the first reply %s", name.constData())
          << loc << false << QStringList{QString(), QString()} << u"5"_s << 1 << t({u"600.00"_s, u"540.00"_s, u"46100.00"_s, u"41490.00"_s})
          << QStringList{QString(), QString(), QString()} << t({u"-455"_s, u"-45500.00"_s, u"-40950.00"_s});
      // Equal factory positions: no span, "--" everywhere it would divide.
      QTest::addRow("S 0 %s", name.constData())
          << loc << true << QStringList{u"100"_s, u"100"_s} << u"500"_s << 1 << QStringList(4, u"--"_s)
          << QStringList(3, u"--"_s) << QStringList{u"40"_s, u"--"_s, u"--"_s};
      // A row showing "--" counts -1.
      QTest::addRow("a \"--\" row %s", name.constData())
          << loc << true << QStringList{u"900"_s, u"100"_s} << u"--"_s << 800 << t({u"-12.63"_s, u"-11.36"_s, u"45.00"_s, u"40.50"_s})
          << t({u"81.00"_s, u"9.00"_s, u"0.90"_s}) << t({u"-461"_s, u"-57.63"_s, u"-51.86"_s});
    }
  }
  void span() {
    QFETCH(QString, locale);
    QFETCH(bool, positions);
    QFETCH(QStringList, werk);
    QFETCH(QString, soll);
    QFETCH(int, span);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, degrees);
    QFETCH(QStringList, control);
    QLocale::setDefault(QLocale(locale));
    TFormModel m(u"frmRQ20"_s);
    TRq20Rules rules;
    QCOMPARE(rules.PotiSpan(), 1);
    m.Form.SetText(u"EGrpPosWerk/0"_s, werk.at(0));
    m.Form.SetText(u"EGrpPosWerk/1"_s, werk.at(1));
    m.Form.SetText(u"EGrpPosKunde/0"_s, u"820"_s);
    m.Form.SetText(u"EGrpPosKunde/2"_s, u"180"_s);
    m.Form.SetText(u"EGrpHysterese/0"_s, u"8"_s);
    m.Form.SetText(u"EGrpSoll2/0"_s, soll);
    m.Form.SetText(u"EGrpIst2/0"_s, u"460"_s);
    if (positions) rules.EvaluatePositions(m.Form);
    QCOMPARE(rules.PotiSpan(), span);
    rules.EvaluateInputs(m.Form);
    rules.EvaluateValues(m.Form);
    QCOMPARE((QStringList{m.Text(u"EGrpValues/0"_s), m.Text(u"EGrpValues/1"_s), m.Text(u"EGrpValues/2"_s), m.Text(u"EGrpValues/3"_s)}), inputs);
    QCOMPARE((QStringList{m.Text(u"EGrpPosKunde/1"_s), m.Text(u"EGrpPosKunde/3"_s), m.Text(u"EGrpHysterese/1"_s)}), degrees);
    QCOMPARE(m.Text(u"EGrpValues/4"_s), degrees.at(2));
    // The values page shows what the inputs page shows.
    QCOMPARE((QStringList{m.Text(u"EGrpSoll2/2"_s), m.Text(u"EGrpSoll2/3"_s), m.Text(u"EGrpIst2/1"_s), m.Text(u"EGrpIst2/2"_s)}), inputs);
    QCOMPARE((QStringList{m.Text(u"EGrpRegeldiff/0"_s), m.Text(u"EGrpRegeldiff/1"_s), m.Text(u"EGrpRegeldiff/2"_s)}), control);
  }

  // A span that goes keeps the last valid one; the next good reply brings the rows back.
  void spanKeptWhileInvalid() {
    TFormModel m(u"frmRQ20"_s);
    TRq20Rules rules;
    m.Form.SetText(u"EGrpPosWerk/0"_s, u"900"_s);
    m.Form.SetText(u"EGrpPosWerk/1"_s, u"100"_s);
    rules.EvaluatePositions(m.Form);
    m.Form.SetText(u"EGrpPosWerk/0"_s, u"50"_s);
    rules.EvaluatePositions(m.Form);
    QCOMPARE(rules.PotiSpan(), 800);
    QVERIFY(!rules.SpanValid());
    m.Form.SetText(u"EGrpSoll2/0"_s, u"500"_s);
    rules.EvaluateInputs(m.Form);
    QCOMPARE(m.Text(u"EGrpValues/0"_s), u"--"_s);
    m.Form.SetText(u"EGrpPosWerk/0"_s, u"500"_s);
    rules.EvaluatePositions(m.Form);
    rules.EvaluateInputs(m.Form);
    QCOMPARE(rules.PotiSpan(), 400);
    QCOMPARE(m.Text(u"EGrpValues/0"_s), u"100.00"_s);
  }

  // The data files: every binding names a control of the layout and a
  // symbol of the profile; the fault list and the RQ 50's row.
  void dataFiles() {
    QVERIFY(CompactFormNames().contains(u"frmRQ20"_s));
    QString error;
    const std::optional<SimEepromProfile> profile = SimEepromProfile::Named(u"rq20"_s, &error);
    QVERIFY2(profile, qPrintable(error));
    TCompactData data;
    error = LoadCompactData(u"frmRQ20"_s, *profile, data);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(data.Kind.Hooks.PollEvaluated);
    const TEepromForm& form = data.Form;
    const TCompactDescription* d = &data.Description;
    const TCompactTexts& texts = data.Texts;
    for (const TFormControl& c : form.Controls()) {
      QVERIFY2(texts.Has(c.CaptionKey), qPrintable(c.Name));
      if (c.Kind == TFormKind::Combo) QCOMPARE(ItemListToStrings(texts.Text(c.Name + u".items"_s)).size(), c.Items);
    }
    for (const TFormFrame& f : form.Frames()) QVERIFY2(texts.Has(f.CaptionKey), qPrintable(f.Name));
    for (const QString& page : form.Pages()) QVERIFY2(texts.Has(form.PageCaptionKey(page)), qPrintable(page));
    const QStringList items = ItemListToStrings(texts.Text(u"CbBxFCode.items"_s));
    QCOMPARE(items.size(), 34);
    QCOMPARE(items.value(30), u"30: CRC-Fehler Einstellbare Parameter"_s);
    QCOMPARE(texts.Text(u"failure"_s), Transfer);
    QCOMPARE(texts.Text(u"EGrpPRestFS.13"_s), u"Hysterese EIN Werk "_s);
    QCOMPARE(texts.Text(u"EGrpSoll2.3"_s), u" [°] Soll"_s);
    QCOMPARE(texts.Text(u"LEDGrpOutlets.0"_s), u"Kirro AUF"_s);
    QCOMPARE(d->VariantOf(u"0001050"_s).Has(u"RQ50"_s), true);
    QCOMPARE(d->VariantOf(u"0001020"_s).Has(u"RQ50"_s), false);
  }

  // The rotation switch: lit on an RQ 50, unbound and dark on an RQ 20; the
  // LEDs stand in their groups with the captions of the layout.
  void rotation_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("bound");
    QTest::newRow("RQ 20") << u"rq20"_s << u"RQ20 -Fw01"_s << false;
    QTest::newRow("RQ 50") << u"rq50"_s << u"RQ50 -Fw01"_s << true;
  }
  void rotation() {
    QFETCH(QString, device);
    QFETCH(QString, caption);
    QFETCH(bool, bound);
    TDeviceRig r = OpenDevice(device);
    QVERIFY(r.Window);
    QCOMPARE(r.Window->objectName(), u"frmRQ20"_s);
    QCOMPARE(r.Core().Caption(), caption);
    const auto rows = r.Core().Bindings().Bound();
    const bool rotationBound =
        std::any_of(rows.begin(), rows.end(), [](const TBoundRow& b) { return b.Row.Control == u"LEDGrpDipSwitch.4"_s; });
    QCOMPARE(rotationBound, bound);
    QTRY_COMPARE_WITH_TIMEOUT(LedState(r.Window, u"LEDGrpDipSwitch.0"_s), u"on"_s, JobWaitMs);
    QCOMPARE(LedState(r.Window, u"LEDGrpDipSwitch.4"_s), bound ? u"on"_s : u"off"_s);
    auto* dip = r.Window->findChild<LedGroup*>(u"LEDGrpDipSwitch"_s);
    QVERIFY(dip);
    QCOMPARE(dip->Count(), 5);
    QCOMPARE(dip->Caption(4), u"Normale-Drehrichtung"_s);
    auto* inputs = r.Window->findChild<QGroupBox*>(u"GrpBxInputs"_s);
    QVERIFY(inputs && inputs->isAncestorOf(dip));
    QCOMPARE(inputs->title(), u" Eingangssignale "_s);
  }

  // Scan -> "frmRQ20" on "Eingänge": positions first, then the inputs;
  // percent and degrees under a "," locale; "Stellbereiche" adds the values
  // and the differences; leaving both view pages withdraws all three polls;
  // "s Motorlaufzeit" written and read back.
  void endToEnd() {
    QLocale::setDefault(QLocale(u"de_DE"_s));
    TDeviceRig r = OpenDevice(u"rq20"_s);
    QVERIFY(r.Window);
    QCOMPARE(r.Window->Pages()->tabText(0), u"Eingänge"_s);
    QCOMPARE(r.Window->Pages()->tabText(1), u"Stellbereiche"_s);
    QCOMPARE(r.Window->Pages()->tabText(2), u"Parameter"_s);
    QCOMPARE(r.Window->Pages()->currentIndex(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(Row(r.Window, "EGrpValues", 0)->text(), u"50,00"_s, JobWaitMs);
    QCOMPARE(Row(r.Window, "EGrpValues", 1)->text(), u"45,00"_s);
    QCOMPARE(Row(r.Window, "EGrpValues", 2)->text(), u"45,00"_s);
    QCOMPARE(Row(r.Window, "EGrpValues", 3)->text(), u"40,50"_s);
    QCOMPARE(r.Core().Form().Control(u"EGrpValues/4"_s)->Text, u"0,90"_s);
    const QStringList wire = Wire(r.Sim());
    const qsizetype positions = wire.indexOf(u"D%1"_s.arg(PositionsFirst)), inputs = wire.indexOf(u"D%1"_s.arg(InputsFirst));
    QVERIFY(positions >= 0 && inputs >= 0);
    QVERIFY2(positions < inputs, qPrintable(wire.join(u' ')));
    QCOMPARE(r.Window->findChild<QComboBox*>(u"CbBxFCode"_s)->currentText(), u"30: CRC-Fehler Einstellbare Parameter"_s);
    QCOMPARE(LedState(r.Window, u"LEDGrpTasten.0"_s), u"on"_s);
    QCOMPARE(LedState(r.Window, u"LEDGrpTasten.1"_s), u"off"_s);
    QCOMPARE(LedState(r.Window, u"LEDGrpTasten.3"_s), u"on"_s);
    QCOMPARE(LedState(r.Window, u"LEDGrpInputs.1"_s), u"on"_s);
    QCOMPARE(LedState(r.Window, u"LEDGrpOutlets.0"_s), u"on"_s);
    QCOMPARE(LedState(r.Window, u"LEDGrpOutlets.2"_s), u"on"_s);
    // A code beyond the list selects none.
    r.Rig->Memory().SetSymbol(u"F_Code"_s, QByteArray(1, 34));
    QTRY_COMPARE_WITH_TIMEOUT(r.Window->findChild<QComboBox*>(u"CbBxFCode"_s)->currentIndex(), -1, JobWaitMs);

    r.Window->Pages()->setCurrentIndex(1);
    QTRY_COMPARE_WITH_TIMEOUT(Row(r.Window, "EGrpRegeldiff", 2)->text(), u"4,50"_s, JobWaitMs);
    QCOMPARE(Row(r.Window, "EGrpRegeldiff", 0)->text(), u"40"_s);
    QCOMPARE(Row(r.Window, "EGrpRegeldiff", 1)->text(), u"5,00"_s);
    QCOMPARE(Row(r.Window, "EGrpSoll2", 1)->text(), u"50"_s);  // Soll_pro 500 x 0.1
    QCOMPARE(Row(r.Window, "EGrpIst1", 1)->text(), u"77"_s);
    QCOMPARE(Row(r.Window, "EGrpPosKunde", 1)->text(), u"81,00"_s);
    QCOMPARE(Row(r.Window, "EGrpPosKunde", 3)->text(), u"9,00"_s);
    QCOMPARE(Row(r.Window, "EGrpHysterese", 1)->text(), u"0,90"_s);

    // The parameter page: no view polls; its first visit reads the block.
    QVERIFY(ReadAtFirstVisit(r, 2));
    for (const char* poll : {"Positions", "Inputs", "Values"})
      QTRY_VERIFY2_WITH_TIMEOUT(!r.Core().Poller(QString::fromLatin1(poll))->Queued(), poll, JobWaitMs);
    QVERIFY(Quiet(r.Sim()));
    QTest::qWait(600);
    QVERIFY(Wire(r.Sim()).isEmpty());
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 0)->text(), u"30"_s);
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 10)->text(), u"900"_s);
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 2)->text(), u"3900"_s);
    Row(r.Window, "EGrpPRestFS", 0)->setText(u"45"_s);
    QTest::mouseClick(Button(r.Window, CompactFSWrite), Qt::LeftButton);
    QVERIFY(Idle(r.Window));
    QTRY_COMPARE_WITH_TIMEOUT(r.Rig->Eeprom()->ClosingItems(), 1, JobWaitMs);
    QCOMPARE(r.Eeprom(RunTime), 45);
    QCOMPARE(r.Rig->Eeprom()->StoredChecksum(0), r.Rig->Eeprom()->ComputedChecksum(0));
    // The RQ's identity: 239..242 and 245..247, then the byte and its checksum.
    const QStringList written{u"W%1=45"_s.arg(RunTime), u"W%1=%2"_s.arg(BlockCrc).arg(r.Eeprom(BlockCrc)), u"S0=0"_s};
    QCOMPARE(Jobs(r.Sim()), Range('C', 239, 242) + Range('C', 245, 247) + written);
    Row(r.Window, "EGrpPRestFS", 0)->setText(u"1"_s);
    QVERIFY(r.Core().ReadParameters());
    QVERIFY(Idle(r.Window));
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 0)->text(), u"45"_s);
    QVERIFY(r.Rig->Prompts.Shown().isEmpty());
  }

  // The parameter file: the 16 rows, labels padded to two more than the
  // longest; loaded back; an RQ 50's file is another device's.
  void parameterFile() {
    TDeviceRig r = OpenDevice(u"rq20"_s);
    QVERIFY(r.Window);
    QVERIFY(ReadAtFirstVisit(r, 2));
    const QStringList lines = r.Core().ParameterFileLines();
    QCOMPARE(lines.size(), 2 + 16);
    QCOMPARE(lines.at(0), u"Parameter RQ20 -Fw01"_s);
    const int width = int(u"Ausgang Kalibrationswert 20mA"_s.size()) + 2;
    // Each value padded to its row's length: a byte's three characters, a 16-bit value's five.
    QCOMPARE(lines.at(2), u"s Motorlaufzeit"_s.leftJustified(width) + u" = 30  "_s);
    QCOMPARE(lines.at(3), u"Eingang Kalibrationswert 0mA"_s.leftJustified(width) + u" = 100   "_s);
    QCOMPARE(lines.at(2 + 13).left(width), u"Hysterese EIN Werk "_s.leftJustified(width));
    const QString file = r.Rig->WorkDirectory() + u"/rq20.EPB"_s;
    QVERIFY(r.Core().SaveParameters(file));
    Row(r.Window, "EGrpPRestFS", 11)->setText(u"7"_s);
    QVERIFY(r.Core().LoadParameters(file));
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 11)->text(), u"100"_s);

    QStringList other = lines;
    other[0] = u"Parameter RQ50 -Fw01"_s;
    QFile f(r.Rig->WorkDirectory() + u"/rq50.EPB"_s);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(other.join(u'\n').toUtf8());
    f.close();
    Row(r.Window, "EGrpPRestFS", 11)->setText(u"7"_s);
    r.Rig->Prompts.ExpectMessage(u"rq50.EPB:1: Different device"_s);
    QVERIFY(!r.Core().LoadParameters(f.fileName()));
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 11)->text(), u"7"_s);
    QVERIFY(r.Rig->Prompts.AllAnswered());
  }

  // The statistics: read from EEA_FC_30 to EEA_res_cnt + 2; the clear from
  // EEA_FCODE_NOT + 2 to the byte before EEA_PRUEF_LOW.
  void statistics() {
    TDeviceRig r = OpenDevice(u"rq20"_s);
    QVERIFY(r.Window);
    r.Window->Pages()->setCurrentIndex(2);
    QVERIFY(Idle(r.Window));
    QVERIFY(Quiet(r.Sim()));
    QVERIFY(ReadAtFirstVisit(r, 3));
    QTRY_VERIFY_WITH_TIMEOUT(r.Sim().Radi2LineQuiet(), JobWaitMs);
    QCOMPARE(Jobs(r.Sim()), Range('R', 0x102, 0x126));
    QCOMPARE(Row(r.Window, "EGrpStatBrenner", 0)->text(), u"2"_s);
    QCOMPARE(Row(r.Window, "EGrpStatBrenner", 6)->text(), u"1"_s);
    QCOMPARE(Row(r.Window, "EGrpCounter", 0)->text(), u"1500"_s);
    QCOMPARE(Row(r.Window, "EGrpCounter", 6)->text(), u"321"_s);
    r.Sim().ClearRadi2Items();
    QVERIFY(r.Core().ClearStatistics());
    QVERIFY(Idle(r.Window));
    QTRY_VERIFY_WITH_TIMEOUT(r.Sim().Radi2LineQuiet(), JobWaitMs);
    QStringList zeros;
    for (int a = 0x102; a <= 0x10F; ++a) zeros << u"W%1=0"_s.arg(a);
    QCOMPARE(Jobs(r.Sim()), Range('C', 239, 242) + Range('C', 245, 247) + zeros);
    QCOMPARE(r.Eeprom(0x104), 0);
    QCOMPARE(r.Eeprom(0x112), 0xDC);  // power-ons kept
  }
};

QTEST_MAIN(TestRq20)
#include "tst_rq20.moc"
