// The JNP 121's expert and safety pages without a window: the two lists per firmware generation (rows the
// firmware lacks left out, every row bound to a control of the layout), the combos' items, and the rules on
// a bare control set filled with the simulated device's factory values: the cross-checks of both writes,
// the variant rules per variant and the E14, S16 and S22 rules.

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include "core/langtexts.h"
#include "core/viewlistccom.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/core/paramform.h"
#include "devices/infonumber/jnp121/jnp121paramrules.h"
#include "sim/simprofile.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

using TSets = QList<QPair<QString, QString>>;  // "control:row" (or "control") and its text

struct TBareJnp {
  TPageLayout Layout;
  QWidget Parent;
  TControlSet Set;
  TViewListCCom Expert, Safety;
  QStringList Errors;
  std::unique_ptr<TParamControls> Form;
  std::unique_ptr<TJnpParamRules> Rules;
  int Variant = -1;
  QString Item;

  explicit TBareJnp(int gen) {
    if (!Layout.Load(TInfoModel::JNP121, &Errors)) return;
    Set = BuildControlSet(Layout, &Parent, gen, LangGerman);
    TInfoListTables tables;
    if (!tables.Load(TInfoModel::JNP121, &Errors)) return;
    tables.BuildList(Expert, u"ExpertList"_s, gen, Set.Lookup(), &Errors);
    tables.BuildList(Safety, u"SafetyList"_s, gen, Set.Lookup(), &Errors);
    Form = std::make_unique<TParamControls>(&Set, u"JNP 121 Fw 02"_s, gen, LangGerman);
    Rules = std::make_unique<TJnpParamRules>(*Form, gen);
    Rules->VariantChosen = [this](int v, const QString& item) {
      Variant = v;
      Item = item;
    };
    // The simulated device's factory values in the controls, as a read leaves them.
    SimProfile device;
    QString error;
    if (!SimProfile::Prepare(u"jnp121"_s, QString(), gen, {}, &device, &error)) Errors << error;
    for (TViewListCCom* list : {&Expert, &Safety})
      for (const TXChgListItem& e : *list->IdList) list->ApplyRaw(e.InfoNr, device.Numbers.value(quint16(e.InfoNr)).Value);
    Rules->S23Read = Expert.GetValue(4158);
  }
  void Apply(const TSets& sets) {
    for (const auto& [control, text] : sets) {
      const QStringList p = control.split(u':');
      Form->SetText(p[0], p.value(1, u"-1"_s).toInt(), text);
    }
  }
  QStringList Numbers(const TViewListCCom& list) const {
    QStringList n;
    for (int i = 0; i < list.Count(); ++i) n << QString::number(list[i]->InfoNr);
    return n;
  }
  QCheckBox* Box(const char* name) const { return qobject_cast<QCheckBox*>(Set.Control(QLatin1String(name))); }
};

}  // namespace

class TestJnp121Params : public QObject {
  Q_OBJECT

 private slots:
  // Which rows each generation's lists hold, and that every row found its control.
  void listsPerGeneration_data() {
    QTest::addColumn<int>("gen");
    QTest::addColumn<bool>("s30");
    QTest::addColumn<bool>("s24");
    QTest::addColumn<bool>("filter");
    QTest::addRow("1") << 1 << false << true << true;
    QTest::addRow("2") << 2 << true << true << true;
    QTest::addRow("50") << 50 << false << false << false;
    QTest::addRow("53") << 53 << false << false << true;
    QTest::addRow("55") << 55 << false << true << true;
    QTest::addRow("56") << 56 << true << true << true;
    QTest::addRow("65") << 65 << true << true << true;
  }
  void listsPerGeneration() {
    QFETCH(int, gen);
    QFETCH(bool, s30);
    QFETCH(bool, s24);
    QFETCH(bool, filter);
    TBareJnp bare(gen);
    QVERIFY2(bare.Errors.isEmpty(), qPrintable(bare.Errors.join(u'\n')));
    const QStringList expert = bare.Numbers(bare.Expert);
    QCOMPARE(expert.size(), 24);
    QCOMPARE(expert.first(), u"4187"_s);
    QCOMPARE(expert.last(), u"4158"_s);  // the S23 copy, without a control
    QVERIFY(!bare.Expert[23]->Control);
    const QStringList safety = bare.Numbers(bare.Safety);
    QCOMPARE(safety.first(), u"3167"_s);
    QCOMPARE(safety.contains(u"3155"_s), s30);
    QCOMPARE(safety.contains(u"352"_s), s24);
    QCOMPARE(safety.contains(u"4268"_s), filter);
    QCOMPARE(safety.contains(u"4269"_s), filter);
    QCOMPARE(safety.size(), 24 + int(s30) + int(s24) + 2 * int(filter));
    // Each number once, two a telegram.
    QCOMPARE(int(bare.Safety.IdList->size()), safety.size());
    QCOMPARE(bare.Safety.BuildReadTelegram(3167).size(), 6);
    // The scaled rows as the device's raw values show them: E8 without decimals, E26 one above its raw value.
    QCOMPARE(bare.Form->Text(u"EGrpNFSZeiten"_s, 0).trimmed(), u"60"_s);
    QCOMPARE(bare.Form->Text(u"EGrpOptionen"_s, 0).trimmed(), u"1"_s);
    QCOMPARE(bare.Form->Text(u"EGrpFSZeiten"_s, 1).trimmed(), u"0.5"_s);
    QCOMPARE(bare.Form->Index(u"CbBxNFSMeldeMFA"_s), 1);
    if (filter) QCOMPARE(bare.Form->Text(u"EGrpFilter"_s, 0).trimmed(), u"1.50"_s);
  }

  void comboItems() {
    TBareJnp bare(2);
    const auto count = [&](const char* name) { return qobject_cast<QComboBox*>(bare.Set.Control(QLatin1String(name)))->count(); };
    QCOMPARE(count("CbBxNFSMeldeMFA"), 5);
    QCOMPARE(count("CbBxNFSGeblaeseMFA"), 4);
    QCOMPARE(count("CbBxVariante"), 3);
    auto* variants = qobject_cast<QComboBox*>(bare.Set.Control(u"CbBxVariante"_s));
    QCOMPARE(variants->itemText(0), u"Velumar"_s);
    QCOMPARE(variants->itemText(2), u"P"_s);
    // A device value without an item leaves the combo without a selection.
    bare.Expert.ApplyRaw(2750, 7);
    QCOMPARE(bare.Form->Index(u"CbBxNFSMeldeMFA"_s), -1);
  }

  // The write checks on the factory values changed by the row: the message and focus of the first failing
  // check, or none.
  void crossChecks_data() {
    QTest::addColumn<bool>("expert");
    QTest::addColumn<int>("gen");
    QTest::addColumn<TSets>("sets");
    QTest::addColumn<QString>("message");  // empty: passes
    QTest::addColumn<QString>("focus");
    QTest::addRow("factory expert") << true << 2 << TSets{} << QString() << QString();
    QTest::addRow("E1 60.0 E2 60.4") << true << 2 << TSets{{u"EGrpNFSITW:0"_s, u"60.0"_s}, {u"EGrpNFSITW:1"_s, u"60.4"_s}}
                                     << QString() << QString();
    QTest::addRow("E2 60.6") << true << 2 << TSets{{u"EGrpNFSITW:0"_s, u"60.0"_s}, {u"EGrpNFSITW:1"_s, u"60.6"_s}}
                             << u"E2 > E1!"_s << u"EGrpNFSITW:1"_s;
    QTest::addRow("E1 60.5 counts 60") << true << 2
                                       << TSets{{u"EGrpNFSITW:0"_s, u"60.5"_s}, {u"EGrpNFSITW:1"_s, u"60.6"_s}}
                                       << u"E2 > E1!"_s << u"EGrpNFSITW:1"_s;
    QTest::addRow("E3 > E4") << true << 2 << TSets{{u"EGrpNFSBrenner:0"_s, u"50.0"_s}, {u"EGrpNFSBrenner:1"_s, u"40.0"_s}}
                             << u"E3 > E4!"_s << u"EGrpNFSBrenner:1"_s;
    QTest::addRow("E3 < S23") << true << 2 << TSets{{u"EGrpNFSBrenner:0"_s, u"10.0"_s}} << u"E3 < S23!"_s
                              << u"EGrpNFSBrenner:1"_s;
    QTest::addRow("E15 260 E16 251") << true << 2
                                     << TSets{{u"EGrpNFSSpannung:0"_s, u"260"_s}, {u"EGrpNFSSpannung:1"_s, u"251"_s}}
                                     << u"E16 > E15-10V!"_s << u"EGrpNFSSpannung:1"_s;
    QTest::addRow("E15 260 E16 250") << true << 2
                                     << TSets{{u"EGrpNFSSpannung:0"_s, u"260"_s}, {u"EGrpNFSSpannung:1"_s, u"250"_s},
                                              {u"EGrpNFSSpannung:2"_s, u"255"_s}}
                                     << QString() << QString();
    QTest::addRow("E17 empty") << true << 2 << TSets{{u"EGrpNFSSpannung:2"_s, u""_s}} << u"E16 > E17!"_s
                               << u"EGrpNFSSpannung:2"_s;
    QTest::addRow("E17 > E15") << true << 2 << TSets{{u"EGrpNFSSpannung:2"_s, u"270"_s}} << u"E17 > E15!"_s
                               << u"EGrpNFSSpannung:2"_s;
    QTest::addRow("E18 > E9") << true << 2 << TSets{{u"EGrpNFSITW:2"_s, u"130"_s}} << u"E18 > E9!"_s
                              << u"EGrpNFSITW:2"_s;
    QTest::addRow("factory safety") << false << 2 << TSets{} << QString() << QString();
    QTest::addRow("S30 3.1 S3 3.0") << false << 2 << TSets{{u"EGrpFSZeiten:5"_s, u"3.1"_s}} << u"S30 > S3!"_s
                                    << u"EGrpFSZeiten:2"_s;
    QTest::addRow("S30 3.0 S3 3.0") << false << 2 << TSets{{u"EGrpFSZeiten:5"_s, u"3.0"_s}} << QString() << QString();
    QTest::addRow("S30 silent at 50") << false << 50 << TSets{{u"EGrpFSZeiten:5"_s, u"4.0"_s}} << QString()
                                      << QString();
    QTest::addRow("S11 > S10") << false << 2 << TSets{{u"EGrpFSFlamme:5"_s, u"31.0"_s}} << u"S11 > S10!"_s
                               << u"EGrpFSFlamme:5"_s;
    QTest::addRow("S14 > S13") << false << 2 << TSets{{u"EGrpFSTemps:1"_s, u"101.0"_s}} << u"S14 > S13!"_s
                               << u"EGrpFSTemps:1"_s;
    QTest::addRow("S27 1.40 S28 1.45") << false << 2
                                       << TSets{{u"EGrpFilter:1"_s, u"1.40"_s}, {u"EGrpFilter:0"_s, u"1.45"_s}}
                                       << QString() << QString();
    QTest::addRow("S27 1.60 S28 1.40") << false << 2
                                       << TSets{{u"EGrpFilter:1"_s, u"1.60"_s}, {u"EGrpFilter:0"_s, u"1.40"_s}}
                                       << u"S27 > S28!"_s << u"EGrpFilter:1"_s;
    QTest::addRow("S27 2.50 counts 2") << false << 2
                                       << TSets{{u"EGrpFilter:1"_s, u"2.50"_s}, {u"EGrpFilter:0"_s, u"1.60"_s}}
                                       << QString() << QString();
  }
  void crossChecks() {
    QFETCH(bool, expert);
    QFETCH(int, gen);
    QFETCH(TSets, sets);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TBareJnp bare(gen);
    QVERIFY2(bare.Errors.isEmpty(), qPrintable(bare.Errors.join(u'\n')));
    bare.Rules->SafetyReadEnd(1);
    bare.Apply(sets);
    ScriptedPrompts prompts;
    if (!message.isEmpty()) prompts.ExpectMessage(message);
    const bool passed = RunPlausibility(expert ? bare.Rules->ExpertRows() : bare.Rules->SafetyRows(), *bare.Form);
    QCOMPARE(passed, message.isEmpty());
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(prompts.Shown().size(), message.isEmpty() ? 0 : 1);
    QCOMPARE(bare.Form->LastFocus, focus);
  }

  // The rows a variant enables (E14 on "main fan active", no S16 or S22 ticked).
  void variantRules_data() {
    QTest::addColumn<int>("item");  // -1: none
    QTest::addColumn<QString>("s0");
    QTest::addColumn<QString>("enabled");  // ITW, expert fan, E10, S8, S10, S16, safety fan, filter
    QTest::addRow("Velumar") << 0 << u"1"_s << u"11010011"_s;
    QTest::addRow("GP") << 1 << u"2"_s << u"00110000"_s;
    QTest::addRow("P") << 2 << u"3"_s << u"00101100"_s;
    QTest::addRow("none") << -1 << u"1"_s << u"11111111"_s;
  }
  void variantRules() {
    QFETCH(int, item);
    QFETCH(QString, s0);
    QFETCH(QString, enabled);
    TBareJnp bare(2);
    IParamForm& f = *bare.Form;
    f.SetIndex(u"CbBxVariante"_s, item);
    bare.Rules->CbBxVarianteChange();
    QCOMPARE(bare.Variant, item + 1);
    QCOMPARE(bare.Item, item < 0 ? QString() : f.ItemText(u"CbBxVariante"_s));
    QCOMPARE(f.Text(u"EGrpFSVariante"_s, 0), s0);
    const QList<bool> got{f.Enabled(u"EGrpNFSITW"_s, 0),     f.Enabled(u"EGrpNFSBrenner"_s, 6),
                          f.Enabled(u"EGrpNFSZeiten"_s, 2),  f.Enabled(u"EGrpFSFlamme"_s, 2),
                          f.Enabled(u"EGrpFSFlamme"_s, 4),   f.Enabled(u"ChkBxS16"_s),
                          f.Enabled(u"EGrpFSBrenner"_s, 0),  f.Enabled(u"EGrpFilter"_s, 1)};
    QString shown;
    for (bool on : got) shown += on ? u'1' : u'0';
    QCOMPARE(shown, enabled);
    // S9 goes with S8, S11 with S10; E11 and E12 follow E14 (item 1 in the factory values) whatever the variant.
    QCOMPARE(f.Enabled(u"EGrpFSFlamme"_s, 3), f.Enabled(u"EGrpFSFlamme"_s, 2));
    QCOMPARE(f.Enabled(u"EGrpFSFlamme"_s, 5), f.Enabled(u"EGrpFSFlamme"_s, 4));
    QVERIFY(f.Enabled(u"EGrpNFSZeiten"_s, 3) && f.Enabled(u"EGrpNFSZeiten"_s, 4));
  }

  // Rows the firmware lacks stay disabled whatever the variant.
  void firmwareRowsStayDisabled() {
    TBareJnp bare(50);
    bare.Form->SetIndex(u"CbBxVariante"_s, 0);
    bare.Rules->CbBxVarianteChange();
    QVERIFY(!bare.Form->Enabled(u"EGrpFSZeiten"_s, 5));
    QVERIFY(!bare.Form->Enabled(u"EGrpFSBrenner"_s, 5));
    QVERIFY(!bare.Form->Enabled(u"EGrpFilter"_s, 0));
    QVERIFY(bare.Form->Enabled(u"EGrpFSBrenner"_s, 4));
  }

  void boxRules() {
    TBareJnp bare(2);
    IParamForm& f = *bare.Form;
    // E14: E11 and E12 only with "1: Hauptgebläse aktiv".
    for (int item : {0, 2, 3, -1, 1}) {
      f.SetIndex(u"CbBxNFSGeblaeseMFA"_s, item);
      bare.Rules->CbBxNFSGeblaeseMFAChange();
      QCOMPARE(f.Enabled(u"EGrpNFSZeiten"_s, 3), item == 1);
      QCOMPARE(f.Enabled(u"EGrpNFSZeiten"_s, 4), item == 1);
    }
    // S16 ticked: no temperatures; S22 ticked: no S7.
    bare.Box("ChkBxS16")->setChecked(true);
    bare.Rules->ChkBxS16Click();
    QVERIFY(!f.Enabled(u"EGrpFSTemps"_s, 0) && !f.Enabled(u"EGrpFSTemps"_s, 2));
    bare.Box("ChkBxS16")->setChecked(false);
    bare.Rules->ChkBxS16Click();
    QVERIFY(f.Enabled(u"EGrpFSTemps"_s, 0) && f.Enabled(u"EGrpFSTemps"_s, 2));
    bare.Box("ChkBxS22")->setChecked(true);
    bare.Rules->ChkBxS22Click();
    QVERIFY(!f.Enabled(u"EGrpFSFlamme"_s, 1));
    QVERIFY(f.Enabled(u"EGrpFSFlamme"_s, 0));
    // A safety read that sets the boxes runs both rules after the variant's.
    bare.Safety.ApplyRaw(4193, 1);
    bare.Rules->SafetyReadEnd(3);
    QCOMPARE(f.Index(u"CbBxVariante"_s), 2);
    QVERIFY(!f.Enabled(u"EGrpFSTemps"_s, 1));
    QVERIFY(!f.Enabled(u"EGrpFSFlamme"_s, 1));
    // S0 outside 1..3: no item, every row enabled.
    bare.Rules->SafetyReadEnd(7);
    QCOMPARE(f.Index(u"CbBxVariante"_s), -1);
    QCOMPARE(bare.Variant, 0);
  }
};

QTEST_MAIN(TestJnp121Params)
#include "tst_jnp121params.moc"
