// The JNP 121's pure tables: the firmware generation and its two levels from the ident, the rule flags the
// control rules see, the caption a variant value gives, and the window's control rules by level, firmware and
// variant.

#include <QTest>

#include "devices/infonumber/core/controlrules.h"
#include "devices/infonumber/core/infodata.h"
#include "devices/infonumber/jnp121/jnp121firmware.h"

using namespace Qt::StringLiterals;

// The tests run from data rows and use no window. Two of them build a TRuleState by hand, with the
// flags made from the generation, to check that the control rules follow the firmware; each test
// makes its own state.
class TestJnp121Tables : public QObject {
  Q_OBJECT

 private slots:
  // The generation is the third and fourth character of the ident, so "0102AA121A" gives 2. The
  // rows sit on both sides of each change: level 1 holds at 1 to 49 and again from 55, level 2 at
  // 2 to 49 and again from 56, as far as the tested values show.
  void firmware_data() {
    QTest::addColumn<QString>("ident");
    QTest::addColumn<int>("generation");
    QTest::addColumn<bool>("level1");
    QTest::addColumn<bool>("level2");
    // "Sim" is as short as "010" but counts as generation 1, so without a device the window has
    // level 1 and not level 2.
    QTest::addRow("offline") << u"Sim"_s << 1 << true << false;
    QTest::addRow("01") << u"0101AA121A"_s << 1 << true << false;
    QTest::addRow("02") << u"0102AA121A"_s << 2 << true << true;
    QTest::addRow("49") << u"0149AA121A"_s << 49 << true << true;
    QTest::addRow("50") << u"0150AA121A"_s << 50 << false << false;
    QTest::addRow("54") << u"0154AA121A"_s << 54 << false << false;
    QTest::addRow("55") << u"0155AA121A"_s << 55 << true << false;
    QTest::addRow("56") << u"0156AA121A"_s << 56 << true << true;
    QTest::addRow("65") << u"0165AA121A"_s << 65 << true << true;
    // An ident that cannot be read gives generation 0, which has neither level. It does not fall
    // back to generation 1 as the offline ident does.
    QTest::addRow("no digits") << u"01xyAA121A"_s << 0 << false << false;
    QTest::addRow("too short") << u"010"_s << 0 << false << false;
  }
  void firmware() {
    QFETCH(QString, ident);
    QFETCH(int, generation);
    QFETCH(bool, level1);
    QFETCH(bool, level2);
    const TJnpFirmware f = JnpFirmware(ident);
    QCOMPARE(f.FwGeneration, generation);
    QCOMPARE(f.FwLevel1, level1);
    QCOMPARE(f.FwLevel2, level2);
    // The control rules see the same levels.
    TRuleState state;
    // The flags are made from the number alone, while JnpFirmware() starts from the ident.
    // Checking both against the same columns keeps the two ways from drifting apart.
    state.Flags = JnpRuleFlags(generation);
    QCOMPARE(TControlRules::Holds(u"fwlevel1"_s, state), level1);
    QCOMPARE(TControlRules::Holds(u"fwlevel2"_s, state), level2);
    // The ampersand means that both conditions must hold. Generation 55 shows the difference:
    // level 1 holds, level 2 does not, so the pair is false.
    QCOMPARE(TControlRules::Holds(u"fwlevel1&fwlevel2"_s, state), level1 && level2);
  }

  void variantCaption_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("caption");
    QTest::addRow("Velumar") << 1 << u"JNP 121 Fw 02 Velumar"_s;
    QTest::addRow("GP") << 2 << u"JNP 121 Fw 02 GP"_s;
    QTest::addRow("P") << 3 << u"JNP 121 Fw 02 P"_s;
    // Values below 1 and above 3 get question marks in place of a name, so an unexpected number is
    // still visible in the caption.
    QTest::addRow("none") << 0 << u"JNP 121 Fw 02 ??"_s;
    QTest::addRow("above") << 4 << u"JNP 121 Fw 02 ??"_s;
  }
  void variantCaption() {
    QFETCH(int, value);
    QFETCH(QString, caption);
    QCOMPARE(JnpVariantCaption(u"JNP 121 Fw 02"_s, value), caption);
  }

  // The variant condition and the file's conditions parse; an unknown level is refused.
  void variantRules() {
    TControlRules rules;
    QStringList errors;
    // A rule line has four fields split by tabs: set, control, action and condition. The two lines
    // belong to different sets, so the counts below also show that Applying() picks by set.
    QVERIFY(TControlRules::Parse(u"t"_s, u"variant\tA\thide\tvariant:2\nbuttons\tB\tshow\tfwlevel1&online\n"_s,
                                 &rules, &errors));
    // The list is checked before it goes to the refused parse below, where only the return value
    // counts.
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    TRuleState state;
    state.Variant = 2;
    QCOMPARE(rules.Applying(u"variant"_s, state).size(), 1);
    state.Variant = 3;
    QCOMPARE(rules.Applying(u"variant"_s, state).size(), 0);
    TControlRules bad;
    QVERIFY(!TControlRules::Parse(u"t"_s, u"buttons\tB\tshow\tfwlevel3\n"_s, &bad, &errors));
  }

  // What a control ends as (the last row that holds wins).
  void buttonRules_data() {
    // An empty action means that no rule of the set applied to the control. A control with a colon
    // and number is one row of a group; without it, the name is the whole group, so "EGrpOutlets"
    // and "EGrpOutlets:2" are separate targets.
    QTest::addColumn<QString>("set");
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("gen");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("action");
    const QString b = u"buttons"_s, v = u"variant"_s;
    QTest::addRow("offline: no HW read") << b << false << 1 << 0 << u"BtnHWRead"_s << u"disable"_s;
    QTest::addRow("offline: no expert write") << b << false << 1 << 0 << u"BtnParaWrite"_s << u"disable"_s;
    QTest::addRow("offline: the safety write stays") << b << false << 1 << 0 << u"BtnFSWrite"_s << u"enable"_s;
    QTest::addRow("online: the HW write") << b << true << 2 << 0 << u"BtnHWWrite"_s << u"enable"_s;
    QTest::addRow("online: the history clear") << b << true << 2 << 0 << u"BtnHistClear"_s << u"enable"_s;
    // The status colours follow level 2 in these rows: hidden at 1 and 55, shown at 56.
    QTest::addRow("gen 1: no status colours") << b << true << 1 << 0 << u"LEDGreen"_s << u"hide"_s;
    QTest::addRow("gen 55: no status colours") << b << true << 55 << 0 << u"LEDRed"_s << u"hide"_s;
    QTest::addRow("gen 56: status colours") << b << true << 56 << 0 << u"LEDYellow"_s << u"show"_s;
    QTest::addRow("gen 50: no fan speed") << b << true << 50 << 0 << u"EGrpOutlets:2"_s << u"hide"_s;
    QTest::addRow("gen 55: fan speed") << b << true << 55 << 0 << u"EGrpOutlets:2"_s << u"show"_s;
    // This change lies between 52 and 53, while firmware_data() gives both 50 and 54 neither
    // level. The rows guard a border that the two levels do not mark.
    QTest::addRow("gen 52: no air filter") << b << true << 52 << 0 << u"GrpBxLuftfilter"_s << u"hide"_s;
    QTest::addRow("gen 53: air filter") << b << true << 53 << 0 << u"GrpBxLuftfilter"_s << u"show"_s;
    QTest::addRow("gen 2: air filter") << b << true << 2 << 0 << u"GrpBxLuftfilter"_s << u"show"_s;
    // Rows the firmware lacks stay disabled (no row: whatever else enables them).
    QTest::addRow("gen 52: no S24") << b << true << 52 << 0 << u"EGrpFSBrenner:5"_s << u"disable"_s;
    QTest::addRow("gen 55: S24") << b << true << 55 << 0 << u"EGrpFSBrenner:5"_s << QString();
    QTest::addRow("gen 1: no S30") << b << true << 1 << 0 << u"EGrpFSZeiten:5"_s << u"disable"_s;
    // The border for S30 is not the one for S24: at generation 55, S24 has no disabling rule while
    // S30 still has one.
    QTest::addRow("gen 55: no S30") << b << true << 55 << 0 << u"EGrpFSZeiten:5"_s << u"disable"_s;
    QTest::addRow("gen 65: S30") << b << true << 65 << 0 << u"EGrpFSZeiten:5"_s << QString();
    QTest::addRow("gen 2: S30") << b << true << 2 << 0 << u"EGrpFSZeiten:5"_s << QString();
    QTest::addRow("gen 50: no F.4") << b << true << 50 << 0 << u"EGrpPelmErrors:5"_s << u"disable"_s;
    QTest::addRow("gen 56: F.4") << b << true << 56 << 0 << u"EGrpPelmErrors:5"_s << QString();
    // Row 36 gets the E.7 label at generation 2, which has level 2. Generation 55 lacks that
    // level, so no rule applies and the row keeps its own label.
    QTest::addRow("gen 2: E.7") << b << true << 2 << 0 << u"EGrpPelmErrors:36"_s << u"label:EGrpPelmErrors.LastE7"_s;
    QTest::addRow("gen 55: E.9") << b << true << 55 << 0 << u"EGrpPelmErrors:36"_s << QString();
    // From here on the generation stays at 2 and the variant changes, so a different result comes
    // from the variant. Variant 0 is covered too, because it needs labels of its own for the
    // inputs.
    QTest::addRow("no variant: inputs as named") << v << true << 2 << 0 << u"LEDGrpInlets:0"_s
                                                 << u"label:LEDGrpInlets.Input0"_s;
    QTest::addRow("variant 1: air pressure") << v << true << 2 << 1 << u"LEDGrpInlets:0"_s << u"label:strcLDW"_s;
    QTest::addRow("variant 1: Klixon") << v << true << 2 << 1 << u"LEDGrpInlets:2"_s << u"label:strcKlixon"_s;
    QTest::addRow("variant 2: gas pressure") << v << true << 2 << 2 << u"LEDGrpInlets:2"_s << u"label:strcGDW"_s;
    QTest::addRow("variant 3: no third input") << v << true << 2 << 3 << u"LEDGrpInlets:2"_s << u"label:strcDash"_s;
    QTest::addRow("variant 2: no outputs") << v << true << 2 << 2 << u"EGrpOutlets"_s << u"hide"_s;
    QTest::addRow("variant 3: no 0-10 V input") << v << true << 2 << 3 << u"EGrpInlets:2"_s << u"hide"_s;
    QTest::addRow("variant 1: outputs") << v << true << 2 << 1 << u"EGrpOutlets"_s << u"show"_s;
    QTest::addRow("variant 1: flame LED") << v << true << 2 << 1 << u"LEDFlameBr"_s << u"show"_s;
  }
  void buttonRules() {
    QFETCH(QString, set);
    QFETCH(bool, online);
    QFETCH(int, gen);
    QFETCH(int, variant);
    QFETCH(QString, control);
    QFETCH(QString, action);
    // The constructor takes the online state, generation and caption. Variant and flags are set
    // afterwards and must be in place before Applying() evaluates the conditions.
    TRuleState state(online, gen, u"JNP 121"_s);
    state.Variant = variant;
    state.Flags = JnpRuleFlags(gen);
    QString last;
    for (const TControlRule& r : InfoControlRules(TInfoModel::JNP121).Applying(set, state))
      if (r.Control + (r.Part >= 0 ? u":"_s + QString::number(r.Part) : QString()) == control)
        last = r.Action == u"dash"_s || r.Action == u"item"_s ? r.Action + u':' + QString::number(r.Item) : r.Action;
    QCOMPARE(last, action);
  }
};

QTEST_MAIN(TestJnp121Tables)
#include "tst_jnp121tables.moc"
