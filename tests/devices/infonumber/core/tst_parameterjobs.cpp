// The parameter page's read end and write preparation without a window: the real parameter list of each
// model bound to the bare control set, values applied as a read would, then the carriers both ways, the
// device values kept as read, the refusal of a control without a value, the limits, the question when
// nothing changed and the thermocouple maxima that are never written.
#include <QComboBox>
#include <QTest>
#include <QWidget>

#include "core/viewlistccom.h"
#include "devices/infonumber/vtk570hld500/hldparamrules.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/parameterjobs.h"
#include "devices/infonumber/core/paramform.h"
#include "devices/infonumber/core/paramrules.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

// Puts one model's real parameter list, rules and jobs on bare controls under a plain parent
// widget. Tests use it in a fixed sequence: Read() plays the device's reply into the list,
// ReadComplete() shows it on the controls, the test edits a control, and PrepareWrite() decides
// what would go out.
struct TRig {
  // Each step feeds the next: the loaded layout yields the controls, their lookup lets the tables
  // bind the list entries, and the form gets its list before the rules and jobs are built on it.
  // Keep this order when adding a step.
  TRig(TInfoModel model, const QString& caption, int gen = 3) : Model(model) {
    QStringList errors;
    Layout.Load(model, &errors);
    Controls = BuildControlSet(Layout, &Parent, gen, 0);
    TInfoListTables tables;
    tables.Load(model, &errors);
    tables.Build(Lists, gen, Controls.Lookup(), &errors);
    Form = std::make_unique<TParamControls>(&Controls, caption, gen, 0);
    Form->List = &List();
    Rules = MakeParamRules(model, *Form);
    Jobs = std::make_unique<ParameterJobs>(model, *Form, *Rules, List(), ParameterBindings(model, gen));
  }
  TViewListCCom& List() { return Lists.ParameterList; }
  // A read: the standard set's values as the device's, then the ones given.
  void Read(const QList<std::pair<qint32, qint32>>& raws) {
    // The standard set travels from the controls through the carriers into each entry's
    // WriteValue, and the loop feeds that back as if the device had reported it. The given pairs
    // are applied last, so a pair such as {3118, 4} replaces the standard value for that id, while
    // the other entries keep theirs.
    ScriptedPrompts quiet;
    Rules->LoadStandardParameters();
    Jobs->ControlsToCarriers();
    List().ReadControls();
    for (const TXChgListItem& e : *List().IdList) List().ApplyRaw(e.InfoNr, e.WriteValue);
    for (const auto& [id, raw] : raws) List().ApplyRaw(id, raw);
  }
  // Linear search by info number, null when the model's list lacks it. Callers dereference the
  // result directly, so ask only for ids the list holds.
  const TXChgListItem* Entry(qint32 id) {
    for (const TXChgListItem& e : *List().IdList)
      if (e.InfoNr == id) return &e;
    return nullptr;
  }

  // Members are destroyed from the bottom up, so the jobs go before the rules, form, lists and
  // controls they were built from. Keep that dependency order when adding one.
  TInfoModel Model;
  QWidget Parent;
  TPageLayout Layout;
  TControlSet Controls;
  TInfoLists Lists;
  std::unique_ptr<TParamControls> Form;
  std::unique_ptr<TParamRules> Rules;
  std::unique_ptr<ParameterJobs> Jobs;
};

const QString Vtk = u"VTK 570 W C1 Fw02"_s;
const QString Hld = u"HLD 500 W C1 F1 H1 Fw03"_s;

}  // namespace

class TstParameterJobs : public QObject {
  Q_OBJECT

 private slots:
  void carriersBothWays_data();
  void carriersBothWays();
  void deviceValuesKeptUntilChanged();
  void missingValueRefused_data();
  void missingValueRefused();
  void limitsInListOrder();
  void nothingChangedAsks();
  void validationOffSkipsRules();
  void thermocoupleMaximaNeverWritten();
  void mirrors();
};

void TstParameterJobs::carriersBothWays_data() {
  QTest::addColumn<int>("id");
  QTest::addColumn<int>("raw");
  QTest::addColumn<QString>("combo");
  QTest::addColumn<int>("item");      // shown after the read
  QTest::addColumn<int>("choose");    // the user's choice then
  QTest::addColumn<int>("written");   // the raw value the write carries
  // A raw value is not the item index: 4 shows as item 2, and choosing item 1 writes 1.
  QTest::newRow("P09 4") << 3118 << 4 << u"CbbxP09"_s << 2 << 1 << 1;
  QTest::newRow("P09 1 to item 2") << 3118 << 1 << u"CbbxP09"_s << 1 << 2 << 4;
  QTest::newRow("P19 20 to item 0") << 3802 << 20 << u"CbbxP19"_s << 1 << 0 << 10;
  QTest::newRow("P69 9 to 10") << 2660 << 9 << u"CbbxP69"_s << 2 << 3 << 10;
  // Choosing -1 empties the combo, and -1 as the written value marks the row whose write must be
  // refused.
  QTest::newRow("P72 12 to none") << 2663 << 12 << u"CbbxP72"_s << 5 << -1 << -1;
  // Times are carried in tenths of a second: raw 50 is shown as 5 s, and choosing 10 s writes 100.
  QTest::newRow("P94 5 s to 10 s") << 3128 << 50 << u"cbbxP94"_s << 2 << 3 << 100;
  QTest::newRow("P96 2 s to 3 s") << 3130 << 20 << u"CbbxP96"_s << 0 << 1 << 30;
}

void TstParameterJobs::carriersBothWays() {
  QFETCH(int, id);
  QFETCH(int, raw);
  QFETCH(QString, combo);
  QFETCH(int, item);
  QFETCH(int, choose);
  QFETCH(int, written);
  TRig rig(TInfoModel::VTK570, Vtk);
  rig.Read({{id, raw}});
  {
    ScriptedPrompts quiet;
    rig.Jobs->ReadComplete();
  }
  QCOMPARE(rig.Form->Index(combo), item);
  // Enabled whatever the rules decided after the read, because the refusal row also checks that
  // the focus lands on this combo.
  rig.Form->SetEnabled(combo, true);
  rig.Form->SetIndex(combo, choose);
  ScriptedPrompts prompts;
  if (written < 0) {
    // A terminal combo emptied (by a file) is no value to write.
    prompts.ExpectMessage(u"Parametervalue is missing"_s);
    QVERIFY(!rig.Jobs->PrepareWrite(false));
    QCOMPARE(rig.Form->LastFocus, combo);
    return;
  }
  QVERIFY(rig.Jobs->PrepareWrite(false));
  QVERIFY(rig.Entry(id)->Changed);
  QCOMPARE(rig.Entry(id)->WriteValue, written);
}

void TstParameterJobs::deviceValuesKeptUntilChanged() {
  TRig rig(TInfoModel::VTK570, Vtk);
  // None of these raw values matches an item of its combo, so each one needs an extra entry to be
  // shown at all.
  rig.Read({{3802, 15}, {3118, 3}, {2661, 13}, {3128, 40}});
  ScriptedPrompts prompts;
  rig.Jobs->ReadComplete();
  // No box: each combo shows the device's own value as an item of its own, marked as not in the list.
  QVERIFY(prompts.Shown().isEmpty());
  // Value is the number as displayed, not the raw one: 3128 was read as 40 tenths and appears as
  // 4.
  const struct {
    const char* Combo;
    int Value;
  } own[] = {{"CbbxP09", 3}, {"CbbxP19", 15}, {"CbbxP70", 13}, {"cbbxP94", 4}};
  // The extra entry sits at the end of the combo and is the selected one, hence the comparison
  // with count() - 1.
  for (const auto& o : own) {
    auto* combo = qobject_cast<QComboBox*>(rig.Controls.Control(QString::fromLatin1(o.Combo)));
    QVERIFY(combo);
    QCOMPARE(combo->currentIndex(), combo->count() - 1);
    QCOMPARE(combo->currentText(), TParamControls::UnlistedText(o.Value, rig.Form->Language()));
  }
  // P42 changed; nothing the user left alone goes out with it.
  rig.Form->SetText(u"EGrpP42"_s, 0, u"40"_s);
  QVERIFY(rig.Jobs->PrepareWrite(false));
  // An unlisted entry must count as unchanged. Otherwise editing P42 alone would also send these
  // four parameters to the device.
  for (qint32 id : {3802, 3118, 2661, 3128}) QVERIFY2(!rig.Entry(id)->Changed, qPrintable(QString::number(id)));
  QVERIFY(rig.Entry(3812)->Changed);
  // A choice made replaces the device's value.
  rig.Form->SetIndex(u"CbbxP19"_s, 1);
  // A second preparation on the same rig: 3802 now goes from 15 to the chosen 20, while 2661,
  // still on its unlisted 13, stays out of the write.
  QVERIFY(rig.Jobs->PrepareWrite(false));
  QCOMPARE(rig.Entry(3802)->WriteValue, 20);
  QVERIFY(!rig.Entry(2661)->Changed);
}

void TstParameterJobs::missingValueRefused_data() {
  QTest::addColumn<QString>("control");
  // -1 stands for a combo; 0 and up is the row within an edit group. The test clears row 0 and
  // types letters into a higher row.
  QTest::addColumn<int>("row");
  QTest::newRow("combo without a selection") << u"CbbxP10"_s << -1;
  QTest::newRow("edit row empty") << u"EGrpP30"_s << 0;
  QTest::newRow("edit row letters") << u"EgrpP93_97"_s << 2;
}

void TstParameterJobs::missingValueRefused() {
  QFETCH(QString, control);
  QFETCH(int, row);
  TRig rig(TInfoModel::VTK570, Vtk);
  rig.Read({});
  {
    ScriptedPrompts quiet;
    rig.Jobs->ReadComplete();
  }
  if (row < 0)
    rig.Form->SetIndex(control, -1);
  else
    rig.Form->SetText(control, row, row == 0 ? QString() : u"abc"_s);
  ScriptedPrompts prompts;
  prompts.ExpectMessage(u"Parametervalue is missing"_s);
  QVERIFY(!rig.Jobs->PrepareWrite(false));
  QVERIFY(prompts.AllAnswered());
  // The focus of an edit group is recorded with its row, so row 2 of EgrpP93_97 gives
  // "EgrpP93_97:2"; a combo gives just its name.
  QCOMPARE(rig.Form->LastFocus, row < 0 ? control : control + u':' + QString::number(row));
  // A refused preparation must leave no entry marked, or a later write could send part of the set.
  QVERIFY(!rig.List().HasChanges());
  // The same control disabled gets its default from the validation and goes out.
  rig.Form->SetEnabled(control, false, row);
  ScriptedPrompts validated;
  QVERIFY(rig.Jobs->PrepareWrite(true));
  QVERIFY(validated.Shown().isEmpty());
}

void TstParameterJobs::limitsInListOrder() {
  TRig rig(TInfoModel::VTK570, Vtk);
  rig.Read({});
  {
    ScriptedPrompts quiet;
    rig.Jobs->ReadComplete();
  }
  rig.Form->SetText(u"EGrpP30"_s, 0, u"7000"_s);
  {
    ScriptedPrompts prompts;
    prompts.ExpectMessage(u"0..6000 Value out of limits!"_s);
    QVERIFY(!rig.Jobs->PrepareWrite(false));
    QVERIFY(prompts.AllAnswered());
  }
  // P42 is disabled without an LQD: its row cannot take the focus.
  rig.Form->SetText(u"EGrpP30"_s, 0, u"0"_s);
  QVERIFY(!rig.Form->Enabled(u"EGrpP42"_s, 0));
  rig.Form->SetText(u"EGrpP42"_s, 0, u"300"_s);
  ScriptedPrompts prompts;
  // Two boxes in this order: the limit itself, then the notice that takes the place of focusing
  // the disabled row.
  prompts.ExpectMessage(u"0..250 Value out of limits!"_s).ExpectMessage(u"Disabled parameter out of limits!"_s);
  QVERIFY(!rig.Jobs->PrepareWrite(false));
  QVERIFY(prompts.AllAnswered());
}

void TstParameterJobs::nothingChangedAsks() {
  TRig rig(TInfoModel::VTK570, Vtk);
  rig.Read({});
  {
    ScriptedPrompts quiet;
    rig.Jobs->ReadComplete();
  }
  {
    ScriptedPrompts prompts;
    // Answering No refuses the write and leaves the list unchanged, which is why the same question
    // comes again below.
    prompts.ExpectMessage(u"No data changed. Transfer all data?"_s, PbNo);
    QVERIFY(!rig.Jobs->PrepareWrite(false));
  }
  ScriptedPrompts prompts;
  prompts.ExpectMessage(u"No data changed. Transfer all data?"_s, PbYes);
  QVERIFY(rig.Jobs->PrepareWrite(false));
  // Yes marks every entry, and each carries back exactly the value that was read.
  for (const TXChgListItem& e : *rig.List().IdList) {
    QVERIFY(e.Changed);
    QCOMPARE(e.WriteValue, e.ReadValue);
  }
}

void TstParameterJobs::validationOffSkipsRules() {
  TRig rig(TInfoModel::VTK570, Vtk);
  rig.Read({});
  {
    ScriptedPrompts quiet;
    rig.Jobs->ReadComplete();
  }
  rig.Form->SetIndex(u"CbbxP32"_s, 2);  // rule 3 would ask
  {
    ScriptedPrompts off;
    QVERIFY(rig.Jobs->PrepareWrite(false));
    QVERIFY(off.Shown().isEmpty());
  }
  rig.Form->SetIndex(u"CbbxP32"_s, 0);
  rig.Form->SetIndex(u"CbbxP32"_s, 2);
  ScriptedPrompts on;
  // The rule proposes its correction as a question. Answering No rejects the correction and with
  // it the whole write.
  on.ExpectMessage(u"P32 will be modified to 1"_s, PbNo);
  QVERIFY(!rig.Jobs->PrepareWrite(true));
  QVERIFY(on.AllAnswered());
}

void TstParameterJobs::thermocoupleMaximaNeverWritten() {
  TRig rig(TInfoModel::HLD500, Hld);
  rig.Read({{3875, 0}, {3876, 12730}, {3877, 17730}});
  {
    ScriptedPrompts quiet;
    rig.Jobs->ReadComplete();
  }
  // The cast holds only because the rig was built for HLD500.
  auto& hld = static_cast<THldParamRules&>(*rig.Rules);
  QCOMPARE(hld.TcMax[0], 1273);  // none reported: the default stays
  // The maxima are read in tenths, so raw 17730 becomes 1773.
  QCOMPARE(hld.TcMax[2], 1773);
  ScriptedPrompts prompts;
  // Yes would normally mark the whole list, which makes it the strictest check that the maxima
  // stay out.
  prompts.ExpectMessage(u"No data changed. Transfer all data?"_s, PbYes);
  QVERIFY(rig.Jobs->PrepareWrite(false));
  for (qint32 id : ParameterJobs::TcMaxIds) QVERIFY(!rig.Entry(id)->Changed);
  // Shows that the transfer of all data did take effect, so the unmarked maxima above are a real
  // exception.
  QVERIFY(rig.Entry(3802)->Changed);
}

// Texts derived from other parameters are filled in by ReadComplete(). 2660 read as 9 gives the
// numbered text of input 1, input 3 was not given and shows the standard 0, and 3110 appears as
// the bare number 7.
void TstParameterJobs::mirrors() {
  TRig rig(TInfoModel::VTK570, Vtk);
  rig.Read({{2660, 9}, {3110, 7}});
  {
    ScriptedPrompts quiet;
    rig.Jobs->ReadComplete();
  }
  QCOMPARE(rig.Form->Text(u"EdtInput1"_s), u"9 UND mit Luft min. (Klemme 47)"_s);
  QCOMPARE(rig.Form->Text(u"EdtInput3"_s), u"0 Aus"_s);
  QCOMPARE(rig.Form->Text(u"EdtSwitchOffFlame"_s), u"7"_s);
}

QTEST_MAIN(TstParameterJobs)
#include "tst_parameterjobs.moc"
