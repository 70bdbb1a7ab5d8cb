// The JNP 121's pure tables: the firmware generation and its two levels from the ident, the rule flags the
// control rules see, and the caption a variant value gives.

#include <QTest>

#include "devices/infonumber/core/controlrules.h"
#include "devices/infonumber/jnp121/jnp121firmware.h"

using namespace Qt::StringLiterals;

class TestJnp121Tables : public QObject {
  Q_OBJECT

 private slots:
  void firmware_data() {
    QTest::addColumn<QString>("ident");
    QTest::addColumn<int>("generation");
    QTest::addColumn<bool>("level1");
    QTest::addColumn<bool>("level2");
    QTest::addRow("offline") << u"Sim"_s << 1 << true << false;
    QTest::addRow("01") << u"0101AA121A"_s << 1 << true << false;
    QTest::addRow("02") << u"0102AA121A"_s << 2 << true << true;
    QTest::addRow("49") << u"0149AA121A"_s << 49 << true << true;
    QTest::addRow("50") << u"0150AA121A"_s << 50 << false << false;
    QTest::addRow("54") << u"0154AA121A"_s << 54 << false << false;
    QTest::addRow("55") << u"0155AA121A"_s << 55 << true << false;
    QTest::addRow("56") << u"0156AA121A"_s << 56 << true << true;
    QTest::addRow("65") << u"0165AA121A"_s << 65 << true << true;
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
    state.Flags = JnpRuleFlags(generation);
    QCOMPARE(TControlRules::Holds(u"fwlevel1"_s, state), level1);
    QCOMPARE(TControlRules::Holds(u"fwlevel2"_s, state), level2);
    QCOMPARE(TControlRules::Holds(u"fwlevel1&fwlevel2"_s, state), level1 && level2);
  }

  void variantCaption_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("caption");
    QTest::addRow("Velumar") << 1 << u"JNP 121 Fw 02 Velumar"_s;
    QTest::addRow("GP") << 2 << u"JNP 121 Fw 02 GP"_s;
    QTest::addRow("P") << 3 << u"JNP 121 Fw 02 P"_s;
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
    QVERIFY(TControlRules::Parse(u"t"_s, u"variant\tA\thide\tvariant:2\nbuttons\tB\tshow\tfwlevel1&online\n"_s,
                                 &rules, &errors));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    TRuleState state;
    state.Variant = 2;
    QCOMPARE(rules.Applying(u"variant"_s, state).size(), 1);
    state.Variant = 3;
    QCOMPARE(rules.Applying(u"variant"_s, state).size(), 0);
    TControlRules bad;
    QVERIFY(!TControlRules::Parse(u"t"_s, u"buttons\tB\tshow\tfwlevel3\n"_s, &bad, &errors));
  }
};

QTEST_MAIN(TestJnp121Tables)
#include "tst_jnp121tables.moc"
