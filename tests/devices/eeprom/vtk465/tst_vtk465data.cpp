// The data and rules of TfrmVTK465 as tables: every layout, binding and text
// row names an existing control, symbol and key; the 465 and the 465T bind
// their golden rows, the P22 byte's address among them; the HT coding, the
// status rule, the T variant's forced values, the supervision interlocks, the
// order-type rows and the statistics file.

#include <QSet>
#include <QTest>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/vtk465/vtk465.h"
#include "shell/langtables.h"
#include "sim/eepromdevice.h"
#include "tests/devices/eeprom/datafilecheck.h"
#include "tests/devices/eeprom/eepromfixture.h"

using namespace Qt::StringLiterals;

using TClicks = QList<std::pair<QString, int>>;

namespace {

// Checks the tables and rules behind the VTK465 window on bare forms, without opening the window.
// Helpers load the language table and build a form from the layout with the rules for the given
// caption; the tests then set controls in code and compare indexes, texts and flags with fixed
// expectations. FormFor installs no selection handler, so a value set directly does not run the
// interlocks; Select installs one for the test that needs them. The language is shared state:
// initTestCase switches the program's texts to English and registers the table, while Items reads
// German unless told otherwise.
const QString Form = u"frmVTK465"_s;

TLangTable Table() {
  TLangTable table;
  ReadLangTable(u":/lang/eeprom/frmVTK465.txt"_s, table);
  return table;
}

// Looks up a control's item list under a key such as "frmVTK465.CbBxFCode.items". The static table
// is read once, on the first call, and lives until the program ends, so the row pointer stays
// valid. A key without a row gives an empty list, which shows up as a wrong size in the caller's
// comparison.
QStringList Items(const QString& control, int language = LangGerman) {
  static const TLangTable table = Table();
  const TLangRow* row = table.Find(Form + u'.' + control + u".items"_s);
  return row ? ItemListToStrings(row->Texts[language]) : QStringList();
}

// The caption alone picks the variant here, because the identity passed to VariantOf is empty. A
// layout that fails to load gives just a warning, and the form is still returned, so the cause of
// a later failed comparison may stand in the log above it.
TEepromForm FormFor(const QString& caption) {
  TEepromForm form;
  QString error;
  if (!form.LoadLayout(EepromDataFile(u"frmVTK465.layout"_s), u"frmVTK465.layout"_s, &error))
    qWarning("%s", qPrintable(error));
  form.ApplyRules(VariantOf(caption, QString(), TFirmwareDigits::Chars3To4));
  return form;
}

// Keeps the order of Controls(), so a comparison with its result checks the sequence of the rows
// on the page as well as their visibility.
QStringList Shown(const TEepromForm& form, const QString& page) {
  QStringList rows;
  for (const TFormControl& c : form.Controls())
    if (c.Page == page && c.Visible) rows << c.Name;
  return rows;
}

// The rules the window runs on a selection, on a bare form.
void Select(TEepromForm& form, const QString& control, int index) {
  // The handler must be in place before SetIndex below, or the selection would change without its
  // rule running. It holds the form by reference and stays installed after Select returns, so it
  // must not outlive the form; the next Select replaces it with an equal one.
  form.SelectionChanged = [&form](const QString& name, TChangeSource) {
    const Vtk4::TSupervisionNames& n = Vtk465::SupervisionNames();
    if (name == n.P40 || name == n.P41) Vtk4::ApplyPreRun(form, n);
    if (name == n.P09) Vtk4::ApplyOcs(form, n);
    if (name == n.P06 || name == n.P07) Vtk4::ApplyAirFlow(form, n, name);
  };
  form.SetIndex(control, index, TChangeSource::User);
}

}  // namespace

// Qt Test runs the private slots in their declared order, initTestCase first, and calls a slot's
// _data partner before it to fill the rows. The names and types given to QFETCH must match the
// columns added there.
class TestVtk465Data : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    AddLangTable(Table());
  }

  // Every row of the three files names something that exists, once; the status
  // lists hold 12 program items and 4 empty ones, 25 fault items; the recorder
  // 15 boxes with their texts.
  void tablesAgree() {
    const TLangTable table = Table();
    // A failed QCOMPARE leaves the test function, so the item and caption checks below run only
    // when no fault was reported for the data files.
    QCOMPARE(DataFileFaults(Form, table), QStringList());
    const QStringList program = Items(u"CbBxBetriebsart"_s);
    QCOMPARE(program.size(), 16);
    QCOMPARE(program.mid(12), (QStringList{QString(), QString(), QString(), QString()}));
    // Item 11 is the last one with a text; the status test expects step 200 to land on it.
    QCOMPARE(program.at(11), u"Störung"_s);
    QCOMPARE(Items(u"CbBxFCode"_s).size(), 25);
    // Index 24 is the last of the 25 fault items, the one the status test expects for the codes 74
    // and 138.
    QCOMPARE(Items(u"CbBxFCode"_s, LangEnglish).at(24), u"10: Too many remote resets"_s);
    QCOMPARE(Items(u"CBxVTKTyp"_s).size(), 17);
    QCOMPARE(Items(u"RGrpHTbetrieb"_s).size(), 3);
    const TEepromForm form = FormFor(u"VTK 465 -Fw01"_s);
    QStringList boxes;
    // Collects the boxes in layout order with their English captions, so a swapped pair fails just
    // as a wrong text does.
    for (const TFormControl& c : form.Controls())
      if (c.Name.startsWith(u"ChkGrpData_"_s)) boxes << table.Find(c.CaptionKey)->Texts[LangEnglish];
    QCOMPARE(boxes, (QStringList{u"Safety interlock"_s, u"Ignition transformer"_s, u"Alarm"_s, u"Remote reset"_s,
                                 u"Gas valve V1"_s, u"Flame signal"_s, u"Gas valve V2"_s, u"Burner ON"_s,
                                 u"Operation"_s, u"DDW/POC"_s, u"Purge"_s, u"Ext. Air valve"_s, u"Air valve"_s,
                                 u"StandBy"_s, u"Digital input"_s}));
  }

  // Both profiles bind every row inside its block; the fail-safe block is read
  // from 0 and sealed and written from EEA_CONST_ANF; the service read's P22
  // byte lies where the fail-safe list's base puts epSZA: MB_0003's copy
  // starts at EEA_CONST_ANF, which is 1.
  void profilesBindGoldenRows_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("caption");
    QTest::newRow("465") << u"vtk465-fw01"_s << u"VTK 465 -Fw01"_s;
    QTest::newRow("465T") << u"vtk465t-fw01"_s << u"VTK 465T -Fw01"_s;
  }
  // The expected lists are the same for both profiles. Rows that the 465T hides, such as
  // RGrpStartV01, are therefore still bound, which is why its hidden controls need defined values
  // before a write.
  void profilesBindGoldenRows() {
    QFETCH(QString, profile);
    QFETCH(QString, caption);
    const TProfileBinding b = BindProfile(profile, u"frmVTK465.bind"_s, [&caption](const QString& ident) {
      return VariantOf(caption, ident, TFirmwareDigits::Chars3To4);
    });
    QVERIFY2(b.Error.isEmpty(), qPrintable(b.Error));
    QCOMPARE(b.Missing, QStringList());
    QVERIFY(b.Resolved);
    QVERIFY2(b.LeftOut.isEmpty(), qPrintable(b.LeftOut.join(u'\n')));
    const TBlockSpec& fs = b.Bindings.Blocks().at(b.Bindings.BlockIndex(u"failsafe"_s));
    QCOMPARE(fs.ReadFromAddr, 0);
    QCOMPARE(fs.FirstAddr, 1);
    QCOMPARE(fs.ChecksumFromAddr, 1);
    const SimSymbolTable table = SimEepromProfile::Named(profile, nullptr)->Table;
    // The block address of a symbol is its distance from MB_0003 plus 1, since the copy of MB_0003
    // sits at address 1. A symbol 5 bytes behind MB_0003 would thus lie at 6.
    const int p22 = table.PlaceOf(u"epSZA"_s)->Address - table.PlaceOf(u"MB_0003"_s)->Address + 1;
    // First and last address are equal, so the span covers a single byte.
    QCOMPARE(b.Spans.value(u"p22"_s), (std::pair<int, int>{p22, p22}));
    // The write span starts at 1 while the read span starts at 0: byte 0 is fetched with the block
    // but is not part of what is written.
    QCOMPARE(b.Spans.value(u"fswrite"_s).first, 1);
    QCOMPARE(b.Spans.value(u"failsafe"_s).first, 0);
    QHash<QString, QStringList> bound;
    // Groups the bound rows by list as "control=symbol" and keeps their order, so the comparisons
    // below also fix the order within each list. A list that has no rows comes back empty from
    // value() and fails there.
    for (const TBoundRow& r : b.Bindings.Bound()) bound[r.Row.List] << r.Row.Control + u'=' + r.Row.Symbol;
    QCOMPARE(bound.value(u"ServiceList"_s),
             (QStringList{u"RGrpOptFlStBy=optFLStBy"_s, u"RGrpOptRestart=optRestart"_s,
                          u"RGrpOptLVAnlau=optLVAnlau"_s, u"RGrpOptLVStE=optLVStE"_s, u"RGrpLV01=MB_0004"_s}));
    QCOMPARE(bound.value(u"ServiceValuesList"_s),
             (QStringList{u"RGrpePHandNolimit=epHandNoLimit"_s, u"EGrpP1x/0=epZ_IonOffdmueA"_s,
                          u"EGrpP1x/1=epMinBrOn"_s, u"EGrpP1x/2=epMinBrOff"_s, u"EGrpP1x/3=epFlaStab"_s,
                          u"EGrpP1x/4=epLVVor"_s, u"EGrpP1x/5=epLVNach"_s}));
    // Fourteen rows, against the fifteen the plain variant shows on its fail-safe page; the one
    // left over is RGrpHTbetrieb.
    QCOMPARE(bound.value(u"FailsafeList"_s),
             (QStringList{u"RGrpStartV01=MB_0003"_s, u"RGrpOptDWPurge=OptDWPurge"_s, u"RGrpOptDWBetr=OptDWBetr"_s,
                          u"RGrpOptOCS=optOCS"_s, u"RGrpOptPZNR=OptPZNR"_s, u"RGrpOptPZNSA=OptPZNSA"_s,
                          u"RGrpSZAZB=epSZA"_s, u"RGrpSZB=epSZB"_s, u"EGrpZuendzeit/0=epZuend"_s,
                          u"EGrpFS/0=epVGNach"_s, u"EGrpFS/1=epPZNR"_s, u"EGrpFS/2=epZuendSp"_s,
                          u"EGrpFS/3=epIonNull"_s, u"EGrpFS/4=epIonTst0"_s}));
    QCOMPARE(bound.value(u"StatisticList"_s).size(), 19);
    QCOMPARE(bound.value(u"ProcessList"_s).size(), 19);
    // the HT mode is no binding: the window codes its byte
    QVERIFY(!bound.value(u"FailsafeList"_s).join(u' ').contains(u"epSK2Mode"_s));
  }

  // Caption -> the parameter rows each page shows.
  void shownRows_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("service");
    QTest::addColumn<QStringList>("failsafe");
    const QStringList radios{u"RGrpOptFlStBy"_s, u"RGrpOptRestart"_s, u"RGrpOptLVAnlau"_s, u"RGrpOptLVStE"_s,
                             u"RGrpLV01"_s, u"RGrpePHandNolimit"_s};
    // Listed in the order of the layout, because Shown does not sort.
    const QStringList fs{u"RGrpStartV01"_s,   u"RGrpOptDWPurge"_s, u"RGrpOptDWBetr"_s,   u"RGrpOptOCS"_s,
                         u"RGrpHTbetrieb"_s,  u"RGrpOptPZNSA"_s,   u"RGrpOptPZNR"_s,     u"RGrpSZAZB"_s,
                         u"RGrpSZB"_s,        u"EGrpZuendzeit/0"_s, u"EGrpFS/0"_s,       u"EGrpFS/1"_s,
                         u"EGrpFS/2"_s,       u"EGrpFS/3"_s,        u"EGrpFS/4"_s};
    QStringList p1x;
    for (int r = 0; r < 6; ++r) p1x << u"EGrpP1x/%1"_s.arg(r);
    QTest::newRow("465") << u"VTK 465 -Fw01"_s << radios + p1x << fs;
    // T: P09 first, in P10's place
    QTest::newRow("465T") << u"VTK 465T -Fw01"_s
                          << radios + QStringList{u"EGrpP1x/0"_s, u"EGrpP1x/2"_s, u"EGrpP1x/3"_s}
                          << QStringList{u"RGrpOptOCS"_s, u"RGrpHTbetrieb"_s, u"RGrpSZAZB"_s, u"RGrpSZB"_s,
                                         u"EGrpZuendzeit/0"_s, u"EGrpFS/2"_s, u"EGrpFS/3"_s, u"EGrpFS/4"_s};
  }
  void shownRows() {
    QFETCH(QString, caption);
    QFETCH(QStringList, service);
    QFETCH(QStringList, failsafe);
    const TEepromForm form = FormFor(caption);
    QCOMPARE(Shown(form, Vtk465::ServicePage), service);
    QStringList fs = Shown(form, Vtk465::FailsafePage);
    QCOMPARE(fs, failsafe);
    // the measured rows and the ignition time only display
    for (const char* row : {"EGrpZuendzeit/0", "EGrpFS/2", "EGrpFS/3", "EGrpFS/4"})
      QVERIFY2(!form.Control(QString::fromLatin1(row))->Enabled, row);
    // The same 19 as the bound rows of StatisticList and the data rows of the statistics file; a
    // row added to one has to be added to the others.
    QCOMPARE(Shown(form, Vtk465::StatisticsPage).size(), 19);
  }

  // The HT mode both ways: the device's byte to the item, the item to the byte.
  void htCoding_data() {
    // The column "written" differs from "value" for a byte that is no mode: 1, 4 and 255 all
    // become item 0, and item 0 is coded as 0. Reading such a byte and writing the item back
    // therefore replaces it with 0. The two modes sit one below their byte, 2 at item 1 and 3 at
    // item 2.
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("written");
    QTest::newRow("0") << 0 << 0 << 0;
    QTest::newRow("1 is no mode") << 1 << 0 << 0;
    QTest::newRow("2: D2") << 2 << 1 << 2;
    QTest::newRow("3: D3") << 3 << 2 << 3;
    QTest::newRow("4 is no mode") << 4 << 0 << 0;
    QTest::newRow("255") << 255 << 0 << 0;
  }
  void htCoding() {
    QFETCH(int, value);
    QFETCH(int, item);
    QFETCH(int, written);
    QCOMPARE(Vtk465::HtItemOfByte(value), item);
    // Takes the expected item rather than the result of the line above, so each direction is
    // tested by itself.
    QCOMPARE(Vtk465::HtByteOfItem(item), written);
  }

  // The status rule: the program state from S5Step, the fault from F_Code in the table's order.
  void status_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("faultItem");
    QTest::newRow("S 4") << 4 << 0 << 4 << 0;
    // the rule S - 59 holds: 66 is item 7 "A2: Sicherheitszeit im Anlauf"
    QTest::newRow("S 66") << 66 << 0 << 7 << 0;
    // 64 - 59 = 5, a second point on the same rule.
    QTest::newRow("S 64") << 64 << 0 << 5 << 0;
    // The subtraction would give 10 for 69, but this step has no item and must yield -1. Item 10
    // belongs to step 73, where the subtraction would give 14, so the rule holds for part of the
    // range only.
    QTest::newRow("S 69 none") << 69 << 0 << -1 << 0;
    QTest::newRow("S 73 purge") << 73 << 0 << 10 << 0;
    QTest::newRow("S 200 alarm") << 200 << 0 << 11 << 0;
    QTest::newRow("F 66 A2") << 0 << 66 << 0 << 6;
    // Several codes may share one item: 7 and 130 both lead to 11, as 138 and 74 both lead to 24.
    // The item numbers do not follow the size of the code, so they cannot be calculated from it.
    QTest::newRow("F 7 d3/c3") << 0 << 7 << 0 << 11;
    QTest::newRow("F 130 d3/c3") << 0 << 130 << 0 << 11;
    QTest::newRow("F 197 30") << 0 << 197 << 0 << 14;
    QTest::newRow("F 201 33") << 0 << 201 << 0 << 18;
    QTest::newRow("F 31") << 0 << 31 << 0 << 15;
    QTest::newRow("F 56") << 0 << 56 << 0 << 23;
    QTest::newRow("F 138 10") << 0 << 138 << 0 << 24;
    QTest::newRow("F 74 10") << 0 << 74 << 0 << 24;
    // A code that matches no item gives -1, which is distinct from item 0, the result for fault
    // code 0.
    QTest::newRow("F 40 none") << 0 << 40 << 0 << -1;
  }
  void status() {
    QFETCH(int, step);
    QFETCH(int, fault);
    QFETCH(int, program);
    QFETCH(int, faultItem);
    const Vtk465::TStatusItems items = Vtk465::ProcessStatus(step, fault);
    QCOMPARE(items.Program, program);
    QCOMPARE(items.Fault, faultItem);
    // The indexes alone would still pass if the rows of the text table were moved. Comparing the
    // German text for some codes ties each of those indexes to its meaning; the conditions keep
    // the rows that expect -1 away from at().
    const QStringList faults = Items(u"CbBxFCode"_s);
    if (fault == 66) QCOMPARE(faults.at(faultItem), u"A2: Anlauf ohne Flammenmeldung"_s);
    if (fault == 7 || fault == 130) QCOMPARE(faults.at(faultItem), u"d3/c3: Kein Luftdruck/OCS in Stab.-Zeit"_s);
    // The blank at the end belongs to the text in the table and has to match.
    if (fault == 197) QCOMPARE(faults.at(faultItem), u"30: CRC-Fehler einstellbare Parameter "_s);
    if (fault == 138) QCOMPARE(faults.at(faultItem), u"10: Mehrfache Fernentriegelung"_s);
    if (step == 66) QCOMPARE(Items(u"CbBxBetriebsart"_s).at(program), u"A2: Sicherheitszeit im Anlauf"_s);
  }

  // The T variant's forced values before a write; the plain variant keeps its own.
  void tForcedValues_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<QStringList>("values");
    const QStringList fs{u"RGrpStartV01"_s, u"RGrpOptDWPurge"_s, u"RGrpOptDWBetr"_s, u"RGrpOptPZNR"_s,
                         u"RGrpOptPZNSA"_s, u"EGrpFS/0"_s,       u"EGrpFS/1"_s,      u"RGrpOptOCS"_s};
    // EGrpP1x/0 is the one control of this list that the 465T shows. Its 5.0 must survive, which
    // proves that the forcing leaves a visible row alone; RGrpOptOCS plays the same part in the
    // fixed list.
    const QStringList svc{u"EGrpP1x/1"_s, u"EGrpP1x/4"_s, u"EGrpP1x/5"_s, u"EGrpP1x/0"_s};
    QTest::newRow("465T fixed") << u"VTK 465T -Fw01"_s << Vtk465::FailsafePage << fs
                                << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"1"_s};
    QTest::newRow("465T adjustable") << u"VTK 465T -Fw01"_s << Vtk465::ServicePage << svc
                                     << QStringList{u"0"_s, u"0"_s, u"0"_s, u"5.0"_s};
    // The values put in by the test come back unchanged: index 3 for the radio group with four
    // items, 1 for those with two, and the two edit texts 5 and 9.
    QTest::newRow("465 fixed") << u"VTK 465 -Fw01"_s << Vtk465::FailsafePage << fs
                               << QStringList{u"3"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"5"_s, u"9"_s, u"1"_s};
  }
  void tForcedValues() {
    QFETCH(QString, caption);
    QFETCH(QString, page);
    QFETCH(QStringList, controls);
    QFETCH(QStringList, values);
    TEepromForm form = FormFor(caption);
    // Each radio group is put on its last item and each edit on a non-zero text, so that a forced
    // 0 can be told from a value that was there before.
    for (const QString& c : controls) {
      if (form.Control(c)->Kind == TFormKind::Radio)
        form.SetIndex(c, form.Control(c)->Items - 1, TChangeSource::User);
      else
        form.SetText(c, c == u"EGrpP1x/0"_s ? u"5.0"_s : c.startsWith(u"EGrpFS"_s) ? u"5"_s : u"9"_s);
    }
    // Overwrites the 5 from the loop, so that EGrpFS/0 and EGrpFS/1 hold different values and a
    // mix-up of the two would show.
    form.SetText(u"EGrpFS/1"_s, u"9"_s);
    Vtk465::ForceHiddenValues(form, VariantOf(caption, QString(), TFirmwareDigits::Chars3To4), page);
    QStringList got;
    for (const QString& c : controls) {
      const TFormControl* control = form.Control(c);
      got << (control->Kind == TFormKind::Radio ? QString::number(control->Index) : control->Text);
    }
    QCOMPARE(got, values);
  }

  // P09 against P06 and P07, P40/P41 for P39.
  void interlocks_data() {
    // The clicks are applied in order to one form, since the outcome depends on the sequence. An
    // item of -1 means that the group was not touched by a click or by a rule.
    QTest::addColumn<TClicks>("clicks");
    QTest::addColumn<QStringList>("enabled");   // of P06, P07, P09, P39
    QTest::addColumn<QList<int>>("items");      // of P06, P07, P09
    // P06 and P07 taken off enable P09 again as their own rule says
    QTest::newRow("P09 on: P06, P07 off and disabled")
        << TClicks{{u"RGrpOptDWPurge"_s, 1}, {u"RGrpOptDWBetr"_s, 1}, {u"RGrpOptOCS"_s, 1}}
        << QStringList{u"no"_s, u"no"_s, u"yes"_s, u"no"_s} << QList<int>{0, 0, 1};
    // P06 and P07 end at 0 although they were not clicked: switching P09 on moved them from -1 to
    // 0, and switching it off enables them without restoring a choice.
    QTest::newRow("P09 off again: both enabled")
        << TClicks{{u"RGrpOptOCS"_s, 1}, {u"RGrpOptOCS"_s, 0}} << QStringList{u"yes"_s, u"yes"_s, u"yes"_s, u"no"_s}
        << QList<int>{0, 0, 0};
    // Setting P09 to 0 leaves P06 at -1, so the rule forces the other two groups only when P09 is
    // switched on.
    QTest::newRow("P07 on disables P09")
        << TClicks{{u"RGrpOptOCS"_s, 0}, {u"RGrpOptDWBetr"_s, 1}} << QStringList{u"yes"_s, u"yes"_s, u"no"_s, u"no"_s}
        << QList<int>{-1, 1, 0};
    // One of P06 and P07 being on is enough to lock P09; it is released when both are off, as the
    // next row shows.
    QTest::newRow("P07 off with P06 on keeps P09 disabled")
        << TClicks{{u"RGrpOptDWPurge"_s, 1}, {u"RGrpOptDWBetr"_s, 1}, {u"RGrpOptDWBetr"_s, 0}}
        << QStringList{u"yes"_s, u"yes"_s, u"no"_s, u"no"_s} << QList<int>{1, 0, -1};
    QTest::newRow("P06 and P07 off enable P09")
        << TClicks{{u"RGrpOptDWPurge"_s, 1}, {u"RGrpOptDWBetr"_s, 0}, {u"RGrpOptDWPurge"_s, 0}}
        << QStringList{u"yes"_s, u"yes"_s, u"yes"_s, u"no"_s} << QList<int>{0, 0, -1};
    // P40 is set to 0 first, so P39 is enabled by P41 alone. The next row shows it disabled again
    // once P40 goes back to 0 and P41 has no choice.
    QTest::newRow("P41 on enables P39") << TClicks{{u"RGrpOptPZNSA"_s, 0}, {u"RGrpOptPZNR"_s, 1}}
                                        << QStringList{u"yes"_s, u"yes"_s, u"yes"_s, u"yes"_s} << QList<int>{-1, -1, -1};
    QTest::newRow("P40 on, then off") << TClicks{{u"RGrpOptPZNSA"_s, 1}, {u"RGrpOptPZNSA"_s, 0}}
                                      << QStringList{u"yes"_s, u"yes"_s, u"yes"_s, u"no"_s} << QList<int>{-1, -1, -1};
  }
  void interlocks() {
    QFETCH(TClicks, clicks);
    QFETCH(QStringList, enabled);
    QFETCH(QList<int>, items);
    TEepromForm form = FormFor(u"VTK 465 -Fw01"_s);
    // Starts P39 as disabled, so a "yes" can come only from the P40/P41 rule, and rows without
    // such a click must keep "no".
    form.Control(u"EGrpFS/1"_s)->Enabled = false;
    for (const auto& [control, index] : clicks) Select(form, control, index);
    QStringList got;
    for (const char* c : {"RGrpOptDWPurge", "RGrpOptDWBetr", "RGrpOptOCS", "EGrpFS/1"})
      got << (form.Control(QString::fromLatin1(c))->Enabled ? u"yes"_s : u"no"_s);
    QCOMPARE(got, enabled);
    QList<int> chosen;
    for (const char* c : {"RGrpOptDWPurge", "RGrpOptDWBetr", "RGrpOptOCS"})
      chosen << form.Control(QString::fromLatin1(c))->Index;
    QCOMPARE(chosen, items);
  }

  // The order-type rows of a 465T: the hidden P06, P07, P10, P40 and P41 have
  // no value ("--", the row disabled); the shown ones their values.
  void orderTypeRows_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("disabled");
    QTest::newRow("465T") << u"VTK 465T -Fw01"_s
                          << QStringList{u"--"_s, u"--"_s, u"1"_s,   u"--"_s, u"2"_s, u"10 s"_s,
                                         u"2"_s,  u"0"_s,  u"0"_s,   u"--"_s, u"--"_s}
                          << QStringList{u"EGrpFSParas/0"_s, u"EGrpFSParas/1"_s, u"EGrpFSParas/3"_s,
                                         u"EGrpFSParas/9"_s, u"EGrpFSParas/10"_s};
    // The text is not simply the item index: P06 at index 1 reads "1", but P10 at index 3 reads
    // "4".
    QTest::newRow("465") << u"VTK 465 -Fw01"_s
                         << QStringList{u"1"_s, u"1"_s, u"1"_s, u"4"_s, u"2"_s, u"10 s"_s,
                                        u"2"_s, u"0"_s, u"0"_s, u"1"_s, u"1"_s}
                         << QStringList{};
  }
  void orderTypeRows() {
    QFETCH(QString, caption);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, disabled);
    TEepromForm form = FormFor(caption);
    // Hidden groups get a choice as well. A "--" for the 465T therefore comes from the row being
    // hidden and not from a missing selection.
    for (const TFormControl& c : form.Controls())
      if (c.Page == Vtk465::FailsafePage && c.Kind == TFormKind::Radio) form.SetIndex(c.Name, c.Items - 1, TChangeSource::User);
    form.SetText(u"EGrpFS/0"_s, u"0"_s);
    form.SetText(u"EGrpFS/1"_s, u"0"_s);
    // Supplies the German item lists, whatever language the program's texts are set to.
    const auto itemsOf = [](const TFormControl& c) { return Items(c.Name); };
    Vtk4::FillOrderRows(form, Vtk465::OrderTypeRows(), itemsOf, true);
    QStringList got, off;
    for (int r = 0; r < 11; ++r) {
      const TFormControl* c = form.Control(u"EGrpFSParas/%1"_s.arg(r));
      got << c->Text;
      if (!c->Enabled) off << c->Name;
    }
    QCOMPARE(got, rows);
    QCOMPARE(off, disabled);
    // the adjustable page not read: no values there
    QCOMPARE(form.Control(u"EGrpNFSParas/0"_s)->Text, Vtk4::NoOrderValue);
    QVERIFY(!form.Control(u"EGrpNFSParas/0"_s)->Enabled);
    // the type: the caption before " -Fw"
    const int type = Vtk4::OrderTypeItem(Items(u"CBxVTKTyp"_s), Vtk4::OrderTypeText(caption));
    // value() returns an empty string when the type was not found, so an index of -1 fails the
    // comparison instead of stopping the program.
    QCOMPARE(Items(u"CBxVTKTyp"_s).value(type), Vtk4::OrderTypeText(caption));
  }

  // The statistics file: the header, an empty line, 19 rows (value to 8 characters, " x ", label).
  void statisticsFile() {
    TEepromForm form = FormFor(u"VTK 465 -Fw01"_s);
    form.SetText(u"EGrpStatZB/0"_s, u"3"_s);
    form.SetText(u"EGrpStatistic/1"_s, u"12345"_s);
    // The first callback falls back to the key itself when a text is not found, so a missing entry
    // would appear by name in the lines. The second supplies the item lists of a control.
    TParamFileTexts texts{[](const QString& key) { return LangText(key, key); },
                          [](const TFormControl& c) { return Items(c.Name); }};
    const QStringList lines =
        Vtk4::WriteStatisticLines(form, Vtk465::Files(), u"VTK 465 -Fw01"_s, u"15.12.2026 10:00"_s, texts);
    QCOMPARE(lines.size(), 2 + 19);
    QCOMPARE(lines.at(0), u"Statistic Data VTK 465 -Fw01 15.12.2026 10:00"_s);
    QCOMPARE(lines.at(1), QString());
    // The value is padded to 8 characters and followed by " x ", so "3" has seven blanks of
    // padding plus the one of the separator before the x.
    QCOMPARE(lines.at(2), u"3        x 01/A1: Flame simulation"_s);
    // Two heading lines and 4 + 5 + 4 rows come before EGrpStatistic/0 at index 15, which puts
    // EGrpStatistic/1 at 16.
    QCOMPARE(lines.at(2 + 4 + 5 + 4 + 1), u"12345    x Amount start-ups"_s);
    // read back into another form: values and labels
    TEepromForm other = FormFor(u"VTK 465 -Fw01"_s);
    QStringList changed = lines;
    // Changes both the value and the label, to show that loading takes the label from the file too
    // instead of keeping the form's own caption.
    changed[2] = u"44       x 01/A1: Flame simulation of 2025"_s;
    const THeaderFacts facts = Vtk4::OlderHeaderFacts(Vtk4::TOlderFileKind::Statistics, u"VTK 465 -Fw01"_s,
                                                      u"VTK 465 -Fw01"_s, 1);
    // An empty optional means that the file was accepted without a message.
    QCOMPARE(Vtk4::LoadOlderFile(other, Vtk465::Files(), Vtk4::TOlderFileKind::Statistics, changed, u"s.STA"_s, facts,
                                 THeaderMessages(), texts),
             std::nullopt);
    // Trimmed because the value comes from a padded field; the comparison should not depend on
    // blanks kept from it.
    QCOMPARE(other.Control(u"EGrpStatZB/0"_s)->Text.trimmed(), u"44"_s);
    QCOMPARE(other.Control(u"EGrpStatZB/0"_s)->CaptionText, u"01/A1: Flame simulation of 2025"_s);
    QCOMPARE(other.Control(u"EGrpStatistic/1"_s)->Text.trimmed(), u"12345"_s);
  }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it for the test to link.
QTEST_MAIN(TestVtk465Data)
#include "tst_vtk465data.moc"
