// The data and rules of TfrmVTK2460 as tables: every layout, binding and text
// row names an existing control, symbol and key; the 440 and the 460 show and
// bind their golden rows; the status display of the earliest firmware.

#include <QSet>
#include <QTest>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/vtk2460/vtk2460.h"
#include "devices/eeprom/vtk4/status.h"
#include "shell/langtables.h"
#include "tests/devices/eeprom/datafilecheck.h"
#include "tests/devices/eeprom/eepromfixture.h"

using namespace Qt::StringLiterals;

namespace {

// Checks the window's data files and rules without a window or a device. The helpers load the text
// table and the layout afresh on each call, so no test sees another's changes. The binding test
// places the rows on a device profile, the display tests apply the variant of a caption to the
// form, and the last two tests call the status and ignition rules directly. Expected lists start
// from the 440 or the 460 and are adjusted for the other model, so an edit to a base list reaches
// both.
const QString Form = u"frmVTK2460"_s;

TLangTable Table() {
  TLangTable table;
  ReadLangTable(u":/lang/eeprom/frmVTK2460.txt"_s, table);
  return table;
}

// The layout comes first because the rules act on the controls it creates. A load error is only
// logged; the caller then sees it as a failed comparison. The identity is left empty, so the
// caption alone selects the variant.
TEepromForm FormFor(const QString& caption) {
  TEepromForm form;
  QString error;
  if (!form.LoadLayout(EepromDataFile(u"frmVTK2460.layout"_s), u"frmVTK2460.layout"_s, &error))
    qWarning("%s", qPrintable(error));
  form.ApplyRules(Vtk2460::VariantOfCaption(caption, QString()));
  return form;
}

// Rows come in the order of the form's controls, so comparing with a golden list checks the order
// as well as the visibility.
QStringList Shown(const TEepromForm& form, const QString& page) {
  QStringList rows;
  for (const TFormControl& c : form.Controls())
    if (c.Page == page && c.Visible) rows << c.Name;
  return rows;
}

}  // namespace

class TestVtk2460Data : public QObject {
  Q_OBJECT

 private slots:
  // Every row of the three files names something that exists, once; the table is German only.
  void tablesAgree() {
    const TLangTable table = Table();
    QCOMPARE(DataFileFaults(Form, table, {}, {LangGerman}), QStringList());
    for (const char* key : {"btnCalib", "btnSaveAll", "BtnFSRead", "BtnFSWrite", "BtnStatisticRead",
                            "BtnStatisticClear"})
      QVERIFY2(table.Find(Form + u'.' + QLatin1String(key)), key);
    for (const TLangRow& row : table.Rows)
      for (int language = LangEnglish; language < LanguageCount; ++language)
        QVERIFY2(row.Texts[language].isEmpty(), qPrintable(row.Key));
    TEepromBindings bindings;
    QString error;
    QVERIFY2(bindings.Load(EepromDataFile(u"frmVTK2460.bind"_s), u"b"_s, &error), qPrintable(error));
    QStringList lists;
    for (const TListSpec& l : bindings.Lists()) lists << l.Name;
    // The order of the lists is compared too, not just their names.
    QCOMPARE(lists, (QStringList{u"FailsafeList"_s, u"StatisticList"_s, u"ProcessList"_s}));
    // P33: five items, the second and the fifth without text
    const QStringList p33 = ItemListToStrings(table.Find(u"frmVTK2460.RGrpHTbetrieb.items"_s)->Texts[LangGerman]);
    QCOMPARE(p33.size(), 5);
    // Blank items keep their place in the list, so the text after the first blank stays at index
    // 2. Dropping the blanks would shift every later index.
    QVERIFY(p33.at(1).isEmpty() && p33.at(4).isEmpty() && !p33.at(2).isEmpty());
    // the status lists hold 22 and 28 items
    const TEepromForm form = FormFor(u"VTK 460 -Fw02"_s);
    // Valid indexes run from 0 to 21 here and from 0 to 27 in the fault box, which leaves room for
    // item 26, expected below for fault 52.
    QCOMPARE(form.Control(u"CbBxBetriebsart"_s)->Items, 22);
    QCOMPARE(form.Control(u"CbBxFCode"_s)->Items, 28);
    QCOMPARE(form.Control(u"CbBxBetriebsart"_s)->LabelName, u"LblBetriebsart"_s);
  }

  // Each profile's rows bind inside the fail-safe block (read from 0, written and summed from
  // EEA_CONST_ANF); the golden bound rows of each model.
  void profilesBindGoldenRows_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("failsafe");
    QTest::addColumn<QStringList>("statistics");
    QTest::addColumn<QStringList>("process");
    // Each entry is "control=symbol" in binding order. The 440 is the base, and the 460 adds its
    // rows to a copy.
    const QStringList fs440{u"RGrpP12=optRestart"_s,          u"RGrpSZAZB=epSZA"_s,        u"RGrpSZB=epSZB"_s,
                            u"EGrpZuendzeit/0=epZuend"_s,     u"EGrpZuendzeit/1=epIonNull"_s,
                            u"EGrpZuendzeit/2=epIonTst0"_s,   u"EgrpP1x/0=epZ_IonOffdmueA"_s,
                            u"EgrpP1x/1=epFlaStab"_s};
    QStringList fs460 = fs440;
    fs460.insert(1, u"RGrpP15=optFlStBy"_s);
    // Index 7 counts after the insertion at 1: the three ignition rows now end at 6, so this row
    // lands between EGrpZuendzeit/2 and EgrpP1x/0.
    fs460.insert(7, u"RGrpHTbetrieb=epSK2Mode"_s);
    const QStringList zb{u"EGrpStatZB/0=EEA_FC_01"_s, u"EGrpStatZB/1=EEA_FC_02"_s, u"EGrpStatZB/2=EEA_FC_03"_s,
                         u"EGrpStatZB/3=EEA_FC_04"_s};
    const QStringList counters{u"EGrpStatF5x/1=EEA_FC_53"_s, u"EGrpStatistic/0=EEA_N_PON"_s,
                               u"EGrpStatistic/1=EEA_N_ZUE"_s, u"EGrpStatistic/2=EEA_H_PON"_s,
                               u"EGrpStatistic/3=EEA_H_BON"_s};
    const QStringList proc440{u"ChkGrpInlets_0=SK1"_s,   u"ChkGrpInlets_1=eFE"_s,        u"ChkGrpInlets_2=tFE"_s,
                              u"ChkGrpInlets_4=Z_FL"_s,  u"ChkGrpInlets_5=Th"_s,         u"ChkGrpOutlets_0=Zuend"_s,
                              u"ChkGrpOutlets_1=V1ZG"_s, u"ChkGrpOutlets_3=mk_ZG"_s,     u"ChkGrpOutlets_4=mS_Relais"_s,
                              u"EGrpSetpoints/0=Z_Ion_dmueA"_s, u"F_Code=F_Code"_s};
    QStringList proc460 = proc440;
    // These positions also depend on each other. Index 5 is behind ChkGrpInlets_5, 10 is then
    // behind ChkGrpOutlets_4, and 12 falls between EGrpSetpoints/0 and F_Code. Binding order is
    // therefore not the number order of the controls.
    proc460.insert(5, u"ChkGrpInlets_3=SK2"_s);
    proc460.insert(10, u"ChkGrpOutlets_2=V2HG"_s);
    proc460.insert(12, u"S5Step=S5Step"_s);
    QTest::newRow("vtk2460") << u"vtk2460"_s << u"VTK 460 -Fw02"_s << fs460
                             << zb + QStringList{u"EGrpStatF5x/0=EEA_FC_51"_s} + counters << proc460;
    QTest::newRow("vtk1440") << u"vtk1440"_s << u"VTK 440 -Fw01"_s << fs440
                             << zb + QStringList{u"EGrpStatF5x/0=EEA_FC_50"_s} + counters << proc440;
  }
  void profilesBindGoldenRows() {
    QFETCH(QString, profile);
    QFETCH(QString, caption);
    QFETCH(QStringList, failsafe);
    QFETCH(QStringList, statistics);
    QFETCH(QStringList, process);
    const TProfileBinding b = BindProfile(profile, u"frmVTK2460.bind"_s, [&caption](const QString& ident) {
      return Vtk2460::VariantOfCaption(caption, ident);
    });
    // The load error is checked first, since each failed check ends the test and the later results
    // mean little without loaded bindings.
    QVERIFY2(b.Error.isEmpty(), qPrintable(b.Error));
    QCOMPARE(b.Missing, QStringList());
    QVERIFY(b.Resolved);
    QVERIFY2(b.LeftOut.isEmpty(), qPrintable(b.LeftOut.join(u'\n')));
    const TBlockSpec& fs = b.Bindings.Blocks().at(b.Bindings.BlockIndex(u"failsafe"_s));
    // Address 0 is read for display but lies outside both the written range and the sum; these
    // three values have to move together if the block's start changes.
    QCOMPARE(fs.ReadFromAddr, 0);
    QCOMPARE(fs.FirstAddr, 1);
    QCOMPARE(fs.ChecksumFromAddr, 1);
    QHash<QString, QStringList> bound;
    // Appending keeps the binding order within each list. The hash order does not matter because
    // lists are fetched by name, and an absent list gives an empty one that fails the comparison.
    for (const TBoundRow& r : b.Bindings.Bound()) bound[r.Row.List] << r.Row.Control + u'=' + r.Row.Symbol;
    QCOMPARE(bound.value(u"FailsafeList"_s), failsafe);
    QCOMPARE(bound.value(u"StatisticList"_s), statistics);
    QCOMPARE(bound.value(u"ProcessList"_s), process);
  }

  // Caption -> the rows each page shows (golden lists).
  void shownRows_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("process");
    QTest::addColumn<QStringList>("failsafe");
    const QStringList in{u"ChkGrpInlets_0"_s, u"ChkGrpInlets_1"_s, u"ChkGrpInlets_2"_s, u"ChkGrpInlets_3"_s,
                         u"ChkGrpInlets_4"_s, u"ChkGrpInlets_5"_s};
    const QStringList out{u"ChkGrpOutlets_0"_s, u"ChkGrpOutlets_1"_s, u"ChkGrpOutlets_2"_s, u"ChkGrpOutlets_3"_s,
                          u"ChkGrpOutlets_4"_s};
    const QStringList fs{u"RGrpP12"_s,         u"RGrpP15"_s,         u"RGrpSZAZB"_s,       u"RGrpSZB"_s,
                         u"EGrpZuendzeit/0"_s, u"EGrpZuendzeit/1"_s, u"EGrpZuendzeit/2"_s, u"RGrpHTbetrieb"_s,
                         u"EgrpP1x/0"_s,       u"EgrpP1x/1"_s};
    // Copies are trimmed, so the 460 lists stay whole. The removed rows are those whose symbols
    // the 440 does not bind above: SK2, V2HG, optFlStBy and epSK2Mode. The step box goes likewise,
    // with S5Step.
    QStringList in440 = in, out440 = out, fs440 = fs;
    in440.removeAll(u"ChkGrpInlets_3"_s);
    out440.removeAll(u"ChkGrpOutlets_2"_s);
    fs440.removeAll(u"RGrpP15"_s);
    fs440.removeAll(u"RGrpHTbetrieb"_s);
    QTest::newRow("460") << u"VTK 460 -Fw02"_s
                         << in + out + QStringList{u"EGrpSetpoints/0"_s, u"CbBxBetriebsart"_s, u"CbBxFCode"_s} << fs;
    QTest::newRow("440") << u"VTK 440 -Fw01"_s
                         << in440 + out440 + QStringList{u"EGrpSetpoints/0"_s, u"CbBxFCode"_s} << fs440;
  }
  void shownRows() {
    QFETCH(QString, caption);
    QFETCH(QStringList, process);
    QFETCH(QStringList, failsafe);
    const TEepromForm form = FormFor(caption);
    QCOMPARE(Shown(form, Vtk2460::ProcessPage), process);
    QCOMPARE(Shown(form, Vtk2460::FailsafePage), failsafe);
    // Ten for both models, matching the bound rows: four EGrpStatZB, two EGrpStatF5x and four
    // EGrpStatistic.
    QCOMPARE(Shown(form, Vtk2460::StatisticsPage).size(), 10);
    // the ignition group only displays
    for (int row = 0; row < 3; ++row) QVERIFY(!form.Control(u"EGrpZuendzeit/%1"_s.arg(row))->Enabled);
  }

  // The variant flags: the model only; no firmware number.
  void variants_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("flags");
    QTest::newRow("460") << u"VTK 460 -Fw02"_s << QStringList{u"460"_s};
    QTest::newRow("440") << u"VTK 440 -Fw01"_s << QStringList{u"440"_s};
    QTest::newRow("offline 460") << u"VTK 460"_s << QStringList{u"460"_s};
  }
  void variants() {
    QFETCH(QString, caption);
    QFETCH(QStringList, flags);
    // The same identity goes in for every row, the 440 included, which shows that the model flag
    // follows the caption and not the identity.
    const TVariant v = Vtk2460::VariantOfCaption(caption, u"0002460"_s);
    QStringList got = v.Flags.values();
    // Sorting makes the comparison independent of the order in which the flags are returned.
    got.sort();
    QCOMPARE(got, flags);
    // Zero is expected even for captions that carry "-Fw02" or "-Fw01".
    QCOMPARE(v.Firmware, 0);
  }

  // The status display: step and fault code to the two boxes' items, without purge and air-valve codes.
  void status_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("faultItem");
    // Steps 0 to 8 without a fault map to the program item of the same number.
    for (int s = 0; s <= 8; ++s) QTest::addRow("S %d", s) << s << 0 << s << 0;
    // At step 130 the fault code decides the program item: 0 leaves it unchanged, 10 means
    // switched off, 11 and 52 are warnings, and the other codes tried are alarms.
    QTest::newRow("S 130 F 0 unchanged") << 130 << 0 << int(Vtk4::OlderUnchanged) << 0;
    QTest::newRow("S 130 F 10 switched off") << 130 << 10 << int(Vtk4::ItemSwitchedOff) << 10;
    QTest::newRow("S 130 F 11 warning") << 130 << 11 << int(Vtk4::ItemWarning) << 11;
    QTest::newRow("S 130 F 52 warning") << 130 << 52 << int(Vtk4::ItemWarning) << 26;
    QTest::newRow("S 130 F 7 alarm") << 130 << 7 << int(Vtk4::ItemAlarm) << 7;
    // Low codes equal their item index, higher ones do not: 31 gives 23 and 52 gives 26. A code
    // without an item gives -1 while the program item still reports the alarm.
    QTest::newRow("F 31 item 23") << 130 << 31 << int(Vtk4::ItemAlarm) << 23;
    QTest::newRow("F 66 no fault item") << 130 << 66 << int(Vtk4::ItemAlarm) << -1;
    QTest::newRow("F 33 no fault item") << 130 << 33 << int(Vtk4::ItemAlarm) << -1;
    // In the TfrmVTK test, step 66 leads to item 11 or 18 depending on the purge input; here it
    // has no item of its own.
    QTest::newRow("S 66 no purge step: unchanged") << 66 << 0 << int(Vtk4::OlderUnchanged) << 0;
    QTest::newRow("S 20 unchanged") << 20 << 0 << int(Vtk4::OlderUnchanged) << 0;
  }
  void status() {
    QFETCH(int, step);
    QFETCH(int, fault);
    QFETCH(int, program);
    QFETCH(int, faultItem);
    const Vtk2460::TStatusItems items = Vtk2460::StatusItems(step, fault);
    QCOMPARE(items.Program, program);
    QCOMPARE(items.Fault, faultItem);
  }

  // P22 sets the ignition time under this window's names.
  void p22SetsIgnitionTime_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("ignition");
    // The expected time is 0.6 of the seconds in the row name: 3 s gives 1.8, 5 s gives 3.0 and 10
    // s gives 6.0.
    QTest::newRow("3 s") << 0 << u"1.8"_s;
    QTest::newRow("5 s") << 1 << u"3.0"_s;
    QTest::newRow("10 s") << 2 << u"6.0"_s;
  }
  void p22SetsIgnitionTime() {
    QFETCH(int, item);
    QFETCH(QString, ignition);
    // A default-constructed QLocale holds the current default. English is set meanwhile so that
    // the time is written with a decimal point.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English));
    TEepromForm form = FormFor(u"VTK 460 -Fw02"_s);
    form.SetIndex(Vtk2460::RuleNames().P22, item, TChangeSource::User);
    // The rule is told only which control changed, not the new item, so the index has to be set in
    // the form beforehand.
    Vtk4::SelectionChanged(form, Vtk2460::RuleNames().P22, Vtk2460::RuleNames());
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // English set for later tests.
    QLocale::setDefault(saved);
    QCOMPARE(form.Control(u"EGrpZuendzeit/0"_s)->Text, ignition);
  }
};

// The class is defined in this source file, so its moc output has to be included below it.
QTEST_MAIN(TestVtk2460Data)
#include "tst_vtk2460data.moc"
