// The data and the pure rules of TfrmVTK465_FW2 as tables: every layout,
// binding and text row names an existing control, symbol and key; each
// variant binds the statistics rows of its own page (golden lists); P37's
// byte and range flag, the transformer, the P20 rule and the process status.

#include <QTest>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/vtk4/rules.h"
#include "devices/eeprom/vtk465fw2/vtk465fw2.h"
#include "shell/langtables.h"
#include "tests/devices/eeprom/datafilecheck.h"
#include "tests/devices/eeprom/eepromfixture.h"

using namespace Qt::StringLiterals;

namespace {

// Prefix of the language table keys and of the bind and layout file names, so a change here moves
// lookups and file loads together.
const QString Form = u"frmVTK465_FW2"_s;

TLangTable Table() {
  TLangTable table;
  ReadLangTable(u":/lang/eeprom/frmVTK465_FW2.txt"_s, table);
  return table;
}

// A key that isn't found gives an empty list instead of a failure. The callers that index the
// result therefore compare its size first or rely on another test having done so.
QStringList Items(const TLangTable& table, const QString& control, int language) {
  const TLangRow* row = table.Find(Form + u'.' + control + u".items"_s);
  return row ? ItemListToStrings(row->Texts[language]) : QStringList();
}

// Builds names in the control/row form of the bindings: "EGrpIDNr" with {0, 1} gives "EGrpIDNr/0"
// and "EGrpIDNr/1", in the order passed.
QStringList Rows(QString prefix, const QList<int>& rows) {
  QStringList out;
  for (int r : rows) out << prefix + u'/' + QString::number(r);
  return out;
}

}  // namespace

// Qt Test runs the private slots and feeds each from the slot of the same name with "_data"
// appended, so the two must be renamed together. A QFETCH must match its column in both name and
// type. A failed QCOMPARE or QVERIFY leaves the slot at once, which lets later lines rely on what
// earlier ones checked.
class TestVtk465fw2Data : public QObject {
  Q_OBJECT

 private slots:
  // Every row of the three files names something that exists, once.
  void tablesAgree() {
    const TLangTable table = Table();
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
    // faults themselves.
    QCOMPARE(DataFileFaults(Form, table, {u"S5Step"_s}), QStringList());
    QCOMPARE(Items(table, u"CbBxBetriebsart"_s, LangGerman).size(), 13);
    QCOMPARE(Items(table, u"CbBxBetriebsart"_s, LangGerman).at(10), u"P0: Vorspülen"_s);
    for (const QString& list : {u"CBBxFCode"_s, u"CBBxFCodeT"_s})
      for (int language : {LangGerman, LangEnglish, LangUsEnglish}) {
        // The fault code is the index into these lists: 82 items cover codes 0 to 81, and an
        // inserted or dropped line would shift every code after it. The size check comes first
        // because at() needs a valid index.
        const QStringList items = Items(table, list, language);
        QCOMPARE(items.size(), 82);
        QCOMPARE(items.at(65).left(2), u"A1"_s);
        QCOMPARE(items.at(80), u"80"_s);
        QCOMPARE(items.at(81), QString());
      }
    // The two lists differ in places: code 5 is "d0" here and "c0" in the T list. The process
    // status rows for fault 5 depend on this difference.
    QCOMPARE(Items(table, u"CBBxFCode"_s, LangGerman).at(5).left(2), u"d0"_s);
    QCOMPARE(Items(table, u"CBBxFCodeT"_s, LangGerman).at(5).left(2), u"c0"_s);
    QCOMPARE(Items(table, u"CBBxFCodeT"_s, LangGerman).at(73).left(2), u"dP"_s);
    // Five items make 4 the last valid index, the display item that the transformer test expects
    // for the device's 8.
    for (int language : {LangGerman, LangEnglish, LangUsEnglish})
      QCOMPARE(Items(table, u"cbBxTrafoAnzeige"_s, language).size(), 5);
    QVERIFY(table.Find(Form + u".strcFCode51_FW16"_s));
  }

  // Each profile binds every row of its variant inside its block; the
  // statistics rows of the shown page only, the bus-module counters with
  // "Pb" (golden lists).
  void boundRows_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("statistics");
    QTest::addColumn<bool>("ready");  // mk_Ready bound
    // Shared by the two variants without T. The T row spells out its own controls, whose second
    // group has four rows where this one has seven.
    const QStringList common = Rows(u"EGrpBrenner2"_s, {0, 1, 2, 3}) + Rows(u"EGrpDDW2"_s, {0, 1, 2, 3, 4, 5, 6});
    const QStringList counters = Rows(u"EGrpCounter2"_s, {0, 1, 2, 3, 4, 5, 6, 7, 8}) + Rows(u"EGrpIDNr"_s, {0, 1});
    QTest::newRow("465") << u"vtk465-fw03"_s << u"VTK 465 -Fw03"_s
                         << common + Rows(u"EGrpWarnings2"_s, {0, 1, 2, 3}) + counters << true;
    // With "Pb" in the caption the warning rows run to 6 instead of 3.
    QTest::newRow("465 Pb") << u"vtk465-fw05"_s << u"VTK 465 Pb -Fw05"_s
                            << common + Rows(u"EGrpWarnings2"_s, {0, 1, 2, 3, 4, 5, 6}) + counters << false;
    QTest::newRow("465T") << u"vtk465t-pb-fw05"_s << u"VTK 465T -Fw05"_s
                          << Rows(u"EGrpBrenner2T"_s, {0, 1, 2, 3}) + Rows(u"EGrpDDW2T"_s, {0, 1, 2, 3}) +
                                 Rows(u"EGrpWarnings2T"_s, {0, 1, 2, 3}) +
                                 Rows(u"EGrpCounter2T"_s, {0, 1, 2, 3, 4, 5, 6, 7, 8}) + Rows(u"EGrpIDNrT"_s, {0, 1})
                          << false;
  }
  void boundRows() {
    QFETCH(QString, profile);
    QFETCH(QString, caption);
    QFETCH(QStringList, statistics);
    QFETCH(bool, ready);
    // The variant comes from the row's caption together with the identification handed to the
    // callback. The caption is captured by reference and outlives both the call and the binding.
    const TProfileBinding b = BindProfile(profile, Form + u".bind"_s, [&caption](const QString& ident) {
      return VariantOf(caption, ident, TFirmwareDigits::First4);
    });
    // The binding's own reports are checked before its rows, so a profile that fails to bind shows
    // its reason and not just a differing list.
    QVERIFY2(b.Error.isEmpty(), qPrintable(b.Error));
    QVERIFY(b.Missing.isEmpty());
    QVERIFY(b.Resolved);
    QVERIFY2(b.LeftOut.isEmpty(), qPrintable(b.LeftOut.join(u'\n')));
    QStringList stats;
    bool readyBound = false;
    int parameterRows = 0;
    for (const TBoundRow& r : b.Bindings.Bound()) {
      if (r.Row.List == u"StatisticList"_s) stats << r.Row.Control;
      if (r.Row.Symbol == u"mk_Ready"_s) readyBound = true;
      if (r.Row.List.startsWith(u"Automat"_s) || r.Row.List.startsWith(u"LV"_s)) ++parameterRows;
    }
    // The comparison includes the order, so moving statistics rows in the bind data fails here
    // even if the same rows are bound.
    QCOMPARE(stats, statistics);
    QCOMPARE(readyBound, ready);
    QCOMPARE(parameterRows, 31);  // every parameter row of both pages, in every variant
  }

  // P37 typed in seconds: the byte and the range flag, or refused.
  void p37_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("raw");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("shown");  // the byte shown again
    // Below 10 s the byte counts tenths, so 9.9 becomes 99 without the flag; from 10 s it counts
    // whole seconds with the flag set. The byte alone is ambiguous: 10 means 10 s with the flag
    // but 1.0 s without it.
    QTest::newRow("9.9") << u"9.9"_s << true << 99 << false << u"9.9"_s;
    QTest::newRow("10") << u"10"_s << true << 10 << true << u"10"_s;
    QTest::newRow("250") << u"250"_s << true << 250 << true << u"250"_s;
    QTest::newRow("10.5") << u"10.5"_s << true << 10 << true << u"10"_s;
    QTest::newRow("0") << u"0"_s << true << 0 << false << u"0.0"_s;
    // 9.95 s is 99.5 tenths, which rounds to 100. That is 10 s, so the value crosses into the
    // whole-second range and is stored as 10 with the flag.
    QTest::newRow("9.95 halves to even") << u"9.95"_s << true << 10 << true << u"10"_s;
    QTest::newRow("255") << u"255"_s << false << 0 << false << QString();
    QTest::newRow("abc") << u"abc"_s << false << 0 << false << QString();
    QTest::newRow("empty") << QString() << false << 0 << false << QString();
    QTest::newRow("negative") << u"-1"_s << false << 0 << false << QString();
  }
  void p37() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(int, raw);
    QFETCH(bool, flag);
    QFETCH(QString, shown);
    const std::optional<Vtk465fw2::TP37> p = Vtk465fw2::P37OfText(text);
    QCOMPARE(p.has_value(), accepted);
    // Refused input has no value to dereference; the remaining columns of those rows are only
    // fillers.
    if (!p) return;
    QCOMPARE(p->Raw, raw);
    QCOMPARE(p->WholeSeconds, flag);
    QCOMPARE(Vtk465fw2::P37Text(p->Raw, p->WholeSeconds), shown);
  }

  // The transformer: the device's 8 shows display item 4, which writes 8.
  void transformer() {
    QCOMPARE(Vtk4::TransformerDisplayOf(8), 4);
    QCOMPARE(Vtk4::TransformerDeviceOf(4), 8);
  }

  // The P20 rule under this window's names: with P22 "5 s" a row of 5 or
  // less, or one without a number, becomes "0".
  void p20Rule_data() {
    // The P22 column is the item index: 0 is 3 s, 1 is 5 s and 2 is 10 s. The limit itself counts
    // as too short, so 10 against 10 s becomes "0", while 6 against 5 s stays.
    QTest::addColumn<int>("p22");
    QTest::addColumn<QString>("p20");
    QTest::addColumn<QString>("written");
    QTest::newRow("5 s, 5") << 1 << u"5"_s << u"0"_s;
    QTest::newRow("5 s, empty") << 1 << QString() << u"0"_s;
    QTest::newRow("5 s, x") << 1 << u"x"_s << u"0"_s;
    QTest::newRow("5 s, 6") << 1 << u"6"_s << u"6"_s;
    QTest::newRow("10 s, 10") << 2 << u"10"_s << u"0"_s;
    QTest::newRow("3 s, 4") << 0 << u"4"_s << u"4"_s;
  }
  void p20Rule() {
    QFETCH(int, p22);
    QFETCH(QString, p20);
    QFETCH(QString, written);
    TEepromForm form;
    QString error;
    QVERIFY2(form.LoadLayout(EepromDataFile(Form + u".layout"_s), u"layout"_s, &error), qPrintable(error));
    // Both controls must be filled before the rule runs, since it takes the limit from the P22
    // group and rewrites the P20 row in place.
    form.SetIndex(u"RGrpP22"_s, p22, TChangeSource::Read);
    form.SetText(u"EGrpP2x/2"_s, p20);
    Vtk4::ApplyMinBurnTime(form, u"EGrpP2x/2"_s, u"RGrpP22"_s, true);
    QCOMPARE(form.Control(u"EGrpP2x/2"_s)->Text, written);
  }

  // The program box and the two-character display of a step and fault code.
  void processStatus_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("ocs");
    QTest::addColumn<int>("program");
    QTest::addColumn<QString>("led");
    QTest::addColumn<bool>("flashing");
    // A fault code takes precedence over the step: step 4 alone selects item 4, but with fault 52
    // the warning item is selected and the display flashes.
    QTest::newRow("F 52") << 4 << 52 << false << int(Vtk465fw2::ItemWarning) << u"52"_s << true;
    QTest::newRow("F 3") << 2 << 3 << false << int(Vtk465fw2::ItemAlarm) << u"03"_s << true;
    QTest::newRow("F 5, OCS on") << 0 << 5 << true << int(Vtk465fw2::ItemAlarm) << u"c0"_s << true;
    QTest::newRow("F 5, OCS off") << 0 << 5 << false << int(Vtk465fw2::ItemAlarm) << u"d0"_s << true;
    QTest::newRow("F 65") << 0 << 65 << false << int(Vtk465fw2::ItemAlarm) << u"A1"_s << true;
    // The offset rule would give 73 - 59 = 14, past the 13 program items, so this step needs an
    // item of its own.
    QTest::newRow("S 73") << 73 << 0 << false << int(Vtk465fw2::ItemPurge) << u"P0"_s << false;
    QTest::newRow("S 140") << 140 << 0 << false << int(Vtk465fw2::ItemAlarm) << u"St"_s << false;
    // the rule S - 59 holds: step 66 is item 7 ("A2")
    QTest::newRow("S 66") << 66 << 0 << false << 7 << u"A2"_s << false;
    QTest::newRow("S 4") << 4 << 0 << false << 4 << u"04"_s << false;
    // Here 70 - 59 = 11 would be a valid index, yet no item is expected: the offset rule must not
    // be applied to every step.
    QTest::newRow("S 70, no item") << 70 << 0 << false << -1 << QString() << false;
    // Code 90 lies past the last index, 81, so the display falls back to a steady "St", as for
    // step 140, instead of reading outside the list.
    QTest::newRow("F 90 beyond the list") << 4 << 90 << false << int(Vtk465fw2::ItemAlarm) << u"St"_s << false;
  }
  void processStatus() {
    QFETCH(int, step);
    QFETCH(int, fault);
    QFETCH(bool, ocs);
    QFETCH(int, program);
    QFETCH(QString, led);
    QFETCH(bool, flashing);
    const TLangTable table = Table();
    // Both fault lists are passed and the OCS flag picks between them, giving "c0" or "d0" for
    // fault 5. The expected display texts are the leading two characters of the German items.
    const Vtk465fw2::TProcessStatus s = Vtk465fw2::ProcessStatus(
        step, fault, ocs, Items(table, u"CbBxBetriebsart"_s, LangGerman), Items(table, u"CBBxFCode"_s, LangGerman),
        Items(table, u"CBBxFCodeT"_s, LangGerman));
    QCOMPARE(s.ProgramItem, program);
    QCOMPARE(s.Led, led);
    QCOMPARE(s.Flashing, flashing);
    if (fault == 65) QCOMPARE(Items(table, u"CBBxFCode"_s, LangGerman).at(fault), u"A1: Fremdlicht"_s);
  }

  // From firmware 4 the ready LED is lit exactly while no fault code is present.
  void readyLed_data() {
    // A warning puts the LED out just as an alarm does, although the program box tells the two
    // apart.
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("lit");
    QTest::newRow("none") << 0 << true;
    QTest::newRow("fault 3") << 3 << false;
    QTest::newRow("warning 52") << 52 << false;
  }
  void readyLed() {
    QFETCH(int, fault);
    QFETCH(bool, lit);
    QCOMPARE(Vtk465fw2::ReadyOfFaultCode(fault), lit);
  }
};

// The test class is declared in this source file, so its generated meta-object code has to be
// included below, after the class definition.
QTEST_MAIN(TestVtk465fw2Data)
#include "tst_vtk465fw2data.moc"
