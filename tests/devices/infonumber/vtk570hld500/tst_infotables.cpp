// The tables of the VTK 570 and HLD 500 windows, checked as data: every list
// row binds to a control of the layout, the lists have their sizes per model
// and firmware generation, pairs and ids keep their rules, every combo has
// its items, the code lookups answer by table, and a bad row is reported with
// its file and line.
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <memory>

#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/core/codetexts.h"
#include "devices/infonumber/vtk570hld500/paircodes.h"
#include "devices/infonumber/core/infolang.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/pagelayout.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

// Checks the text tables behind the device windows, without any device or bus. A typical test
// loads the list rows and the page layout, builds bare controls from the layout, binds the rows to
// those controls and then inspects the result or pushes raw values through it. The parsers are
// also fed faulty text directly, and the code lookups run against a combo of their own. Qt Test
// pairs each test with the function of the same name ending in _data and runs it once per row,
// which is why the model enum has to be a known metatype.
Q_DECLARE_METATYPE(TInfoModel)

namespace {

// One window's tables, built for a generation on bare controls.
struct TBuilt {
  // Loading has to come first: the controls are made from the layout, and the lists are bound to
  // those controls, so the constructor follows this order.
  TInfoListTables Tables;
  TPageLayout Layout;
  // Owns the widgets the rows point to. Members are destroyed in reverse order, so the lists
  // declared further down go first and their control pointers never outlive the widgets.
  std::unique_ptr<QWidget> Parent = std::make_unique<QWidget>();
  TControlSet Controls;
  TInfoLists Lists;
  QStringList Errors;
  // True only if both files loaded and every row was bound. A test checks it before relying on the
  // lists, and prints Errors when it is false.
  bool Ok = false;

  // The default language is German, so item texts read from these controls are compared with
  // German strings.
  TBuilt(TInfoModel model, int gen, int language = LangGerman) {
    Ok = Tables.Load(model, &Errors) && Layout.Load(model, &Errors);
    Controls = BuildControlSet(Layout, Parent.get(), gen, language);
    // Build stands on the left of the && so that it runs even after a failed load. Its messages
    // then join those of the loaders in Errors, while Ok still stays false.
    Ok = Tables.Build(Lists, gen, Controls.Lookup(), &Errors) && Ok;
  }
};

// Formats bytes as upper-case pairs separated by blanks, so an expected telegram can be written as
// readable text, for example "06 52 0C 5E".
QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')).toUpper(); }

// The item counts of the combos the lists bind, as the device tables give them.
const QHash<QString, int>& ComboCounts(TInfoModel model) {
  // Built once on first use and returned by reference. The keys matter as much as the counts:
  // combos() demands that they are exactly the combos named by the list rows, so a combo added to
  // a list needs an entry here too.
  static const QHash<QString, int> vtk{
      {u"CbbxNetzspg"_s, 4}, {u"CbbxKlappe"_s, 3}, {u"CbBxMarkt"_s, 5}, {u"CbbxFlaVerst"_s, 2},
      {u"CbbxP78"_s, 4},     {u"CbbxP79"_s, 2},    {u"CbbxP07"_s, 3},   {u"CbbxP04"_s, 3},
      {u"CbbxP10"_s, 3},     {u"CbbxP12"_s, 3},    {u"CbbxP13"_s, 3},   {u"CbbxP15"_s, 3},
      {u"CbbxP40"_s, 5},     {u"CbbxP41"_s, 4},    {u"CbbxP43"_s, 2},   {u"CbBxP33"_s, 5},
      {u"CbbxP35"_s, 3},     {u"CbbxP38"_s, 4},    {u"CbbxP32"_s, 3},   {u"CbbxP51"_s, 5},
      {u"CbbxP52"_s, 3},     {u"CbbxP67"_s, 2},    {u"CbBxP80"_s, 3},   {u"CbbxP75"_s, 6},
  };
  // CbbxP53 stands here with 3 items, which holds for generation 3. Generation 4 has 5, and
  // combosByGeneration() checks that case.
  static const QHash<QString, int> hld{
      {u"CbbxNetzspg"_s, 4}, {u"CbbxKlappe"_s, 3}, {u"CbBxMarkt"_s, 5}, {u"CbbxP10"_s, 3}, {u"CbbxP12"_s, 3},
      {u"CbbxP13"_s, 3},     {u"CbbxP15"_s, 3},    {u"CbbxP20"_s, 4},   {u"CbbxP22"_s, 3}, {u"CbbxP27"_s, 2},
      {u"CbbxP29"_s, 2},     {u"CbbxP31"_s, 3},    {u"CbbxP32"_s, 3},   {u"CbbxP35"_s, 3}, {u"CbbxP38"_s, 4},
      {u"CbbxP40"_s, 5},     {u"CbbxP41"_s, 4},    {u"CbbxP46"_s, 2},   {u"CbbxP51"_s, 5}, {u"CbbxP53"_s, 3},
      {u"CbbxP54"_s, 2},     {u"CbbxP67"_s, 2},    {u"CbbxP69"_s, 7},   {u"CbbxP70"_s, 7}, {u"CbbxP71"_s, 8},
      {u"CbbxP72"_s, 8},     {u"CbbxP73"_s, 7},    {u"CbbxP75"_s, 6},   {u"CbBxP80"_s, 3}, {u"cbbxP81"_s, 2},
      {u"cbbxP84"_s, 3},     {u"cbbxP85"_s, 3},    {u"cbbxP86"_s, 3},
  };
  // Any model other than the VTK 570 gets the HLD 500 table.
  return model == TInfoModel::VTK570 ? vtk : hld;
}

// Gives 8 rows, three generations of the VTK 570 and five of the HLD 500. It adds the columns
// itself, so a _data function calls it once and adds no "model" or "gen" column of its own.
void AddModelGenRows() {
  QTest::addColumn<TInfoModel>("model");
  QTest::addColumn<int>("gen");
  for (int gen : {0, 1, 2}) QTest::addRow("VTK 570 gen %d", gen) << TInfoModel::VTK570 << gen;
  for (int gen : {0, 1, 2, 3, 4}) QTest::addRow("HLD 500 gen %d", gen) << TInfoModel::HLD500 << gen;
}

}  // namespace

// The class holds no tables or controls; the tests build what they need as locals, so no edited
// text or selection carries over from one data row to the next. The program language is the shared
// state that the two functions below set.
class TestInfoTables : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TLangTexts::Instance().SetLanguage(LangGerman); }
  // Qt Test calls this after every data row, also after a failed one, so each row starts in
  // German.
  void cleanup() { TLangTexts::Instance().SetLanguage(LangGerman); }

  // ---- the files ------------------------------------------------------------------------------

  void filesLoad_data() {
    QTest::addColumn<TInfoModel>("model");
    QTest::newRow("VTK 570") << TInfoModel::VTK570;
    QTest::newRow("HLD 500") << TInfoModel::HLD500;
  }
  void filesLoad() {
    QFETCH(TInfoModel, model);
    QStringList errors;
    TInfoListTables tables;
    TPageLayout layout;
    TCodeTexts codes;
    QVERIFY(tables.Load(model, &errors));
    QVERIFY(layout.Load(model, &errors));
    QVERIFY(codes.Load(model, &errors));
    // The loaders append to one shared list. It is compared as a whole, so a message left behind
    // by a loader that still returned true fails the test as well.
    QCOMPARE(errors, QStringList());
    QCOMPARE(InfoLangTable(model).Errors, QStringList());
    // Every key the layout names is in the language table.
    for (const TLayoutLine& l : layout.Lines) {
      for (const QString& key : {l.CaptionKey, l.ItemsKey}) {
        // An empty key means the line has no such text. Item keys starting with "codes:" are not
        // keys of the language table, so looking them up there would report a false error.
        if (key.isEmpty() || key.startsWith(u"codes:"_s)) continue;
        QVERIFY2(InfoLangTable(model).Find(key), qPrintable(l.Where + u": no text "_s + key));
      }
    }
  }

  // Bad rows are reported with their file and line.
  void badRows_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("reason");
    // A complete row of 13 tab-separated fields. The cases below change one field of it by index,
    // counted from 0, so field 4 is the value kind, 6 the factor, 10 the limits and 12 the
    // generations.
    const QString good = u"HWList\t3167\tEGrpHWParas\t0\tcvWord\tckEdit\t1\t0\t0\t4\t0..1000\t\"\"\t0"_s;
    const auto with = [&](int field, const QString& value) {
      QStringList f = good.split(u'\t');
      f[field] = value;
      return f.join(u'\t');
    };
    QTest::newRow("too few fields") << u"HWList\t3167"_s << u"13 fields expected"_s;
    QTest::newRow("unknown list") << with(0, u"NoList"_s) << u"unknown list"_s;
    // One more than 65535, the largest number 16 bits can hold.
    QTest::newRow("id above 16 bits") << with(1, u"65536"_s) << u"info number"_s;
    QTest::newRow("unknown value kind") << with(4, u"cvLong"_s) << u"unknown value kind"_s;
    QTest::newRow("zero factor") << with(6, u"0"_s) << u"factor"_s;
    QTest::newRow("fraction over zero") << with(6, u"1/0"_s) << u"factor"_s;
    QTest::newRow("limits upside down") << with(10, u"5..1"_s) << u"limits"_s;
    QTest::newRow("caption unquoted") << with(11, u"0..1000"_s) << u"double quotes"_s;
    // The quoted empty caption of the good row still counts as a caption. Once the limits are "-",
    // it has nothing to belong to.
    QTest::newRow("caption without limits") << with(10, u"-"_s) << u"caption without limits"_s;
    QTest::newRow("generations upside down") << with(12, u"3-1"_s) << u"generations"_s;
    // The row is the only one in the text, so there is no cvWord row before it that could supply
    // the low word.
    QTest::newRow("high word first")
        << with(4, u"cvLongHigh"_s) << u"must follow the cvWord row"_s;
    QTest::newRow("none with a control") << with(5, u"none"_s) << u"display kind"_s;
  }
  void badRows() {
    QFETCH(QString, row);
    QFETCH(QString, reason);
    QList<TInfoListRow> rows;
    QStringList errors;
    QVERIFY(!TInfoListTables::ParseRows(u"test.txt"_s, u"# comment\n\n"_s + row + u"\n"_s, &rows, &errors));
    // Exactly one message: a bad field must not set off further complaints about the same row.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(u"test.txt:3: "_s), qPrintable(errors[0]));
    QVERIFY2(errors[0].contains(reason), qPrintable(errors[0]));
    QVERIFY(rows.isEmpty());
  }

  // A row naming a control the layout lacks fails the build with its place.
  void unknownControl() {
    TInfoListTables tables;
    QStringList errors;
    // The row goes straight into Rows, without Load, and is itself valid. Parsing must succeed
    // here so that the failure below can only come from binding the control.
    QVERIFY(TInfoListTables::ParseRows(
        u"x.txt"_s, u"HWList\t3166\tNoSuchBox\t-\tcvBit0\tckCheckBox\t1\t0\t0\t4\t-\t-\t0\n"_s, &tables.Rows,
        &errors));
    TInfoLists lists;
    // The lookup finds nothing, whatever name it is asked for, so the test needs no layout and no
    // widgets.
    QVERIFY(!tables.Build(lists, 0, [](const QString&, int) { return nullptr; }, &errors));
    QCOMPARE(errors, QStringList{u"x.txt:1: no control NoSuchBox"_s});
  }

  // A layout row naming a control or a column the builder does not know is refused when the layout
  // loads, with its place; the good rows stand.
  void badLayoutRows_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown kind") << u"P\t-\t-\tX\tslider\t-\t-\t0"_s << u"unknown kind"_s;
    QTest::newRow("unknown group") << u"P\t-\tGrpBxNone\tX\tedit\t-\t-\t0"_s << u"GrpBxNone is no groupbox"_s;
    // The ninth column is optional and names the field a label belongs to. Here the name matches
    // no earlier line; in the next case it matches a line, but that line is a page.
    QTest::newRow("unknown field") << u"P\t-\t-\tLblX\tlabel\tLblX.Caption\t-\t0\tEdtNone"_s
                                   << u"EdtNone is no field"_s;
    QTest::newRow("field of a page") << u"P\t-\t-\tLblX\tlabel\tLblX.Caption\t-\t0\tP"_s
                                     << u"P is no field"_s;
    // EdtA does exist in the good rows, so the refusal is about the kind of the naming line and
    // not about the name.
    QTest::newRow("field on no label") << u"P\t-\t-\tEdtX\tedit\t-\t-\t0\tEdtA"_s
                                       << u"only a label names"_s;
    QTest::newRow("a check box's field no LED") << u"P\t-\t-\tChkX\tcheckbox\t-\t-\t0\tEdtA"_s
                                                << u"EdtA is no field"_s;
    QTest::newRow("a column more") << u"P\t-\t-\tLblX\tlabel\t-\t-\t0\tEdtA\tmore"_s
                                   << u"8 fields expected, 10 found"_s;
  }
  void badLayoutRows() {
    QFETCH(QString, row);
    QFETCH(QString, reason);
    const QString good = u"-\t-\t-\tPages\tpagecontrol\t-\t-\t0\nP\t-\t-\tP\tpage\t-\t-\t0\n"
                         u"P\t-\t-\tEdtA\tedit\t-\t-\t0\n"_s;
    TPageLayout layout;
    QStringList errors;
    QVERIFY(!TPageLayout::Parse(u"layout.txt"_s, good + row + u"\n"_s, &layout, &errors));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(u"layout.txt:4: "_s), qPrintable(errors[0]));
    QVERIFY2(errors[0].contains(reason), qPrintable(errors[0]));
    // The three good lines stay in the layout and the bad one is not added, even though Parse
    // returned false.
    QCOMPARE(layout.Lines.size(), 3);
  }

  // ---- the lists per model and generation ------------------------------------------------------

  void rowCounts_data() {
    AddModelGenRows();
  }
  void rowCounts() {
    QFETCH(TInfoModel, model);
    QFETCH(int, gen);
    TBuilt b(model, gen);
    QVERIFY2(b.Ok, qPrintable(b.Errors.join(u'\n')));
    const bool vtk = model == TInfoModel::VTK570;
    // HLD 500 fixed warning rows: 62, less 2 of generation 1 and 8 of generation 2.
    const int warnings = vtk || gen >= 3 ? 0 : gen == 0 ? 52 : gen == 1 ? 54 : 62;
    // One entry per list, in the order of the TInfoList values, because the loop below uses the
    // same index for both. A new list must be added at its own place. Example for the two lists
    // with warnings: HLD 500 generation 1 has 42 + 54 = 96 rows, the VTK 570 has 38.
    const QList<int> expected = {
        vtk ? 8 : gen >= 3 ? 8 : 7,
        // The VTK 570 parameter table has 43 rows (its summary says 42).
        vtk ? 43 : gen >= 3 ? 56 : gen == 2 ? 47 : 45,
        vtk ? (gen >= 1 ? 32 : 22) : gen >= 3 ? 2 : gen >= 1 ? 32 : 22,
        vtk ? 19 : 17,
        3,
        3,
        10,
        (vtk ? 38 : 42) + warnings,
        (vtk ? 38 : 42) + warnings,
        28,
    };
    for (int i = 0; i < InfoListCount; ++i)
      QVERIFY2(b.Lists[TInfoList(i)].Count() == expected[i],
               qPrintable(u"%1: %2 rows, %3 expected"_s.arg(InfoListName(TInfoList(i)))
                              .arg(b.Lists[TInfoList(i)].Count())
                              .arg(expected[i])));
    // Id lists and two ids per telegram; statistics lists only with warning rows.
    for (int i = 0; i < InfoListCount; ++i) {
      const TViewListCCom& list = b.Lists[TInfoList(i)];
      const bool stat = TInfoList(i) == TInfoList::TotalStat || TInfoList(i) == TInfoList::OperatorStat;
      // A statistics list without fixed warning rows is left open after the build, because its
      // warning rows are still to be added. It has no id list yet and keeps 15 ids per read and 7
      // per write; a finished list has 2 for both.
      const bool finished = !stat || warnings > 0;
      QCOMPARE(list.IdList.has_value(), finished);
      QCOMPARE(list.IdsPerRead, finished ? 2 : 15);
      QCOMPARE(list.IdsPerWrite, finished ? 2 : 7);
    }
  }

  // Every row names a control of the layout; no control is bound twice except
  // by a pair; each high word follows its low word; ids are unique per list.
  void structure_data() { AddModelGenRows(); }
  void structure() {
    QFETCH(TInfoModel, model);
    QFETCH(int, gen);
    TBuilt b(model, gen);
    QVERIFY2(b.Ok, qPrintable(b.Errors.join(u'\n')));
    // Kept across all lists, unlike the ids below, which start afresh for each list. The same info
    // number may therefore appear in two lists, but two lists may not share a control.
    QHash<QWidget*, QString> boundBy;
    for (int i = 0; i < InfoListCount; ++i) {
      const TViewListCCom& list = b.Lists[TInfoList(i)];
      QSet<qint32> ids;
      for (int k = 0; k < list.Count(); ++k) {
        const TViewItemCCom* item = list[k];
        const QString what = u"%1 row %2 (%3)"_s.arg(InfoListName(TInfoList(i))).arg(k).arg(item->InfoNr);
        QVERIFY2(!ids.contains(item->InfoNr), qPrintable(what + u": id twice"_s));
        ids.insert(item->InfoNr);
        if (item->ValueKind == cvLongHigh) {
          QVERIFY2(k > 0 && list[k - 1]->ValueKind == cvWord && list[k - 1]->Control == item->Control,
                   qPrintable(what + u": high word without its low word"_s));
          // Leaves before the control is recorded. The low word has already entered the shared
          // control, so going on would report every 32-bit pair as a double binding.
          continue;
        }
        // Rows without a control hold a value that is not shown, so there is nothing to bind
        // twice.
        if (!item->Control) continue;
        QVERIFY2(!boundBy.contains(item->Control),
                 qPrintable(what + u": control bound by "_s + boundBy.value(item->Control)));
        boundBy.insert(item->Control, what);
      }
    }
    // The rows' controls exist from their generation on.
    for (const TInfoListRow& row : b.Tables.Rows) {
      if (row.Control.isEmpty()) continue;
      const TLayoutLine* line = b.Layout.Find(row.Control);
      QVERIFY2(line, qPrintable(row.Where + u": no control "_s + row.Control));
      // This loop covers the rows of all generations, not just those built for gen. A row starting
      // at generation 1 whose control starts at 3 would find no control in generations 1 and 2.
      QVERIFY2(line->FirstGen <= row.FirstGen, qPrintable(row.Where + u": control of a later generation"_s));
    }
  }

  // Every combo the lists bind has its German items (and English where given)
  // in the numbers the device tables give.
  void combos_data() {
    QTest::addColumn<TInfoModel>("model");
    QTest::newRow("VTK 570") << TInfoModel::VTK570;
    QTest::newRow("HLD 500") << TInfoModel::HLD500;
  }
  void combos() {
    QFETCH(TInfoModel, model);
    // Generation 3 fits the 3 items ComboCounts() gives for CbbxP53.
    TBuilt b(model, 3);
    QVERIFY(b.Ok);
    QSet<QString> bound;
    for (const TInfoListRow& row : b.Tables.Rows)
      if (row.DisplayKind == ckComboBox) bound.insert(row.Control);
    // Comparing the sets works both ways: a combo bound without an expected count fails, and so
    // does a count whose combo is no longer bound.
    QCOMPARE(bound, QSet<QString>(ComboCounts(model).keyBegin(), ComboCounts(model).keyEnd()));
    for (const QString& name : bound) {
      const TLayoutLine* line = b.Layout.Find(name);
      QVERIFY(line && line->Kind == u"combo"_s);
      for (int language : {int(LangGerman), int(LangEnglish)}) {
        // The items come from the language table and not from the built widget, so both languages
        // are checked with one set of controls.
        const QStringList items = InfoItems(InfoLangTable(model), line->ItemsKey, language, true);
        QVERIFY2(items.size() == ComboCounts(model).value(name),
                 qPrintable(u"%1 (%2): %3 items"_s.arg(name).arg(language).arg(items.size())));
        for (const QString& item : items) QVERIFY(!item.isEmpty());
      }
    }
    // The code combos are bound by no list row, so they are missing from ComboCounts() and are
    // counted on the widgets themselves.
    const int codeItems = model == TInfoModel::VTK570 ? 86 : 68;
    QCOMPARE(qobject_cast<QComboBox*>(b.Controls.Control(u"CbBxFCode"_s))->count(), codeItems);
    const QString second = model == TInfoModel::VTK570 ? u"CbBxPelmFCode"_s : u"CbBxECode"_s;
    QCOMPARE(qobject_cast<QComboBox*>(b.Controls.Control(second))->count(), model == TInfoModel::VTK570 ? 103 : 105);
  }

  void combosByGeneration() {
    for (int gen : {3, 4}) {
      TBuilt b(TInfoModel::HLD500, gen);
      auto* combo = qobject_cast<QComboBox*>(b.Controls.Control(u"CbbxP53"_s));
      QVERIFY(combo);
      QCOMPARE(combo->count(), gen == 3 ? 3 : 5);
      // Index 4 is the fifth item, which exists only in the longer list of generation 4.
      if (gen == 4) QCOMPARE(combo->itemText(4), u"5 Vp1+Vp2+Vp3, Druckabbau V3"_s);
    }
  }

  // ---- behaviour of the rows -------------------------------------------------------------------

  void hwReadStartsWithTwoIds() {
    TBuilt b(TInfoModel::VTK570, 1);
    const TViewListCCom& hw = b.Lists.HWList;
    // The first byte is the length without the CRC, 6 here; the info numbers follow with the high
    // byte first: 0x0C5E is 3166 and 0x0EF3 is 3827.
    QCOMPARE(Hex(hw.BuildReadTelegram(hw.FirstId())), u"06 52 0C 5E 0E F3"_s);  // 3166, 3827
    // The next read starts after the last number of the previous one, in list order and not in
    // numeric order: 3957 is followed by 3167.
    QCOMPARE(hw.NextId(3827), 3957);
    QCOMPARE(Hex(hw.BuildReadTelegram(3957)), u"06 52 0F 75 0C 5F"_s);  // 3957, 3167
  }

  void tenthsShowWhole() {
    TBuilt b(TInfoModel::VTK570, 0);
    TViewListCCom& list = b.Lists.ParameterList;
    auto* edit = qobject_cast<QLineEdit*>(b.Controls.Find(u"EgrpP93_97"_s, 1));  // 3128
    QVERIFY(edit);
    // The raw value is in tenths: 27 stands for 2.7 and is shown rounded as 3.
    list.ApplyRaw(3128, 27);
    QCOMPARE(edit->text(), u"3"_s);
    list.ReadControls();
    // Reading the control back starts from the shown text, so 3 becomes 30 and not the original
    // 27. The value to write is found in the id list entry, not in the row.
    for (const TXChgListItem& entry : *list.IdList)
      if (entry.InfoNr == 3128) QCOMPARE(entry.WriteValue, 30);
  }

  void moduleIdLimits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("within");
    QTest::newRow("65535") << u"65535"_s << true;
    QTest::newRow("65536") << u"65536"_s << false;
  }
  void moduleIdLimits() {
    QFETCH(QString, text);
    QFETCH(bool, within);
    TBuilt b(TInfoModel::VTK570, 0);
    auto* edit = qobject_cast<QLineEdit*>(b.Controls.Find(u"EGrpKLS"_s, 0));
    QVERIFY(edit);
    edit->setText(text);
    TViewListCCom& list = b.Lists.KLSIdList;
    // Must come before CheckLimits, which judges the value last read from the control and not the
    // text just set.
    list.ReadControls();
    // Has to exist before the check, because a value out of limits brings up a message box that
    // would otherwise wait for a user.
    ScriptedPrompts prompts;
    if (!within) prompts.ExpectMessage(u" Value out of limits!"_s);
    QCOMPARE(list[0]->CheckLimits(), within);
    // Proves that the expected message really appeared; the return value alone would not show
    // that.
    QVERIFY(prompts.AllAnswered());
  }

  void minutesRoundTrip() {
    TBuilt b(TInfoModel::HLD500, 3);
    TViewListCCom& list = b.Lists.ParameterList;
    auto* edit = qobject_cast<QLineEdit*>(b.Controls.Find(u"EGrpP47"_s, 0));
    QVERIFY(edit);
    const int index = list.IndexOfId(3815);
    // One minute is 600 raw units, so 60 minutes give 36000. That is above 32767, so the upper
    // part of the range would turn negative if the word were taken as signed.
    for (int minutes = 1; minutes <= 60; ++minutes) {
      list.ApplyRaw(3815, minutes * 600);
      QCOMPARE(edit->text(), QString::number(minutes));
      QCOMPARE(list[index]->ReadControl(), minutes * 600);
      QVERIFY(list[index]->CheckLimits());
    }
  }

  void safetyLinkSignal() {
    TBuilt b(TInfoModel::HLD500, 3);
    // The raw value counts from 0 while the item texts number from 1, so raw 1 selects the item
    // marked (2).
    b.Lists.ParameterList.ApplyRaw(4314, 1);
    QCOMPARE(qobject_cast<QComboBox*>(b.Controls.Control(u"cbbxP84"_s))->currentText(), u"(2) Über Klemme 4"_s);
  }

  // ---- code texts ------------------------------------------------------------------------------

  void codeLookups_data() {
    QTest::addColumn<int>("lookup");
    QTest::addColumn<uint>("code");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");
    // The lookups travel as plain int, so the enum needs no metatype declaration; the test casts
    // them back.
    const int vf = int(TCodeLookup::VtkFault), vw = int(TCodeLookup::VtkWarning),
              vp = int(TCodeLookup::VtkPelmFault), hf = int(TCodeLookup::HldFault),
              hw = int(TCodeLookup::HldWarning);
    QTest::newRow("VTK flame simulation") << vf << 0x0A01u << 6 << u"Fremdlicht 01"_s << u"Flame simulation 01"_s;
    // The same code as in the row above, but in another lookup: it leads to a different item, and
    // the English text equals the German one.
    QTest::newRow("VTK detailed") << vp << 0x0A01u << 12 << u"Störung Fremdlicht"_s << u"Störung Fremdlicht"_s;
    QTest::newRow("VTK 0x0063") << vf << 0x0063u << 66 << u"Interner Fehler 99"_s << u"Internal error 99"_s;
    QTest::newRow("VTK 0x00FF") << vf << 0x00FFu << 66 << u"Interner Fehler 99"_s << u"Internal error 99"_s;
    QTest::newRow("VTK 0x1063") << vf << 0x1063u << 66 << u"Interner Fehler 99"_s << u"Internal error 99"_s;
    // Same text as the three rows above but item 69 instead of 66, so comparing the text alone
    // would not notice a wrong entry.
    QTest::newRow("VTK 0x0F50") << vf << 0x0F50u << 69 << u"Interner Fehler 99"_s << u"Internal error 99"_s;
    QTest::newRow("VTK warning 232") << vw << 232u << 28 << u"Luftmangel während Vorspülung dP"_s
                                     << u"Air deficiency during pre-purge dP"_s;
    QTest::newRow("HLD 0x0A21") << hf << 0x0A21u << 6 << u"Netzspannung 32"_s << u"Mains voltage 32"_s;
    QTest::newRow("HLD 0x0920") << hf << 0x0920u << 41 << u"Netzspannung 32"_s << u"Mains voltage 32"_s;
    QTest::newRow("HLD warning 123") << hw << 123u << 62 << u"d1 Luftmangel"_s << u"d1 Air deficiency"_s;
    QTest::newRow("HLD warning 125") << hw << 125u << 64 << u"d1 Luftmangel"_s << u"d1 Air deficiency"_s;
    for (int lookup : {vf, vw, vp, hf, hw}) {
      QTest::addRow("0 in lookup %d", lookup) << lookup << 0u << -1 << u"--"_s << u"--"_s;
      // The VTK 570 warning lookup takes one byte.
      const uint unknown = lookup == vw ? 200u : 1234u;
      QTest::addRow("%u in lookup %d", unknown, lookup)
          << lookup << unknown << -1 << QString::number(unknown) << QString::number(unknown);
    }
  }
  void codeLookups() {
    QFETCH(int, lookup);
    QFETCH(uint, code);
    QFETCH(int, item);
    QFETCH(QString, german);
    QFETCH(QString, english);
    const TCodeLookup which = TCodeLookup(lookup);
    const TCodeText de = LookupCode(which, code, LangGerman);
    QCOMPARE(de.Item, item);
    QCOMPARE(de.Text, german);
    QCOMPARE(LookupCode(which, code, LangEnglish).Text, english);

    // The combo: selects the item; 0 and unknown codes keep the selection, but
    // 0 clears it in the HLD 500 fault lookup.
    const bool vtk = which == TCodeLookup::VtkFault || which == TCodeLookup::VtkWarning ||
                     which == TCodeLookup::VtkPelmFault;
    for (int language : {int(LangGerman), int(LangEnglish)}) {
      QComboBox combo;
      // The combo must be filled from the table that belongs to the lookup, since the item number
      // is used as an index into it.
      combo.addItems(InfoCodeTexts(vtk ? TInfoModel::VTK570 : TInfoModel::HLD500)
                         .Table(CodeTableOf(which))
                         ->ComboItems(language));
      // A start that no expected item equals. Index 3 afterwards means the selection was kept, -1
      // that it was cleared, and any other value that an item was selected.
      combo.setCurrentIndex(3);
      // ShowCode is given no language and the program language stays German, so the English text
      // expected in the second pass can only come from the items in the combo.
      const QString shown = ShowCode(&combo, which, code);
      QCOMPARE(shown, language == LangGerman ? german : english);
      // Code 0 gives -1 in the HLD 500 fault lookup and 3 in the others; 1234 gives 3 even in the
      // HLD 500 fault lookup, because only 0 clears.
      const int selected = item >= 0 ? item : code == 0 && which == TCodeLookup::HldFault ? -1 : 3;
      QCOMPARE(combo.currentIndex(), selected);
    }
  }
};

// The tests create widgets, which need the application object this macro sets up. The moc file is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestInfoTables)
#include "tst_infotables.moc"
