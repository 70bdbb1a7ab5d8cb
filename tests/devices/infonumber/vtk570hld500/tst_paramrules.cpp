// The parameter rules of the VTK 570 and HLD 500 on the bare control set of each window's layout, with
// scripted answers: each plausibility row from the standard set (which no rule objects to) changed at the
// one place the row looks at, the three lines it asks and the correction Yes applies; the missing-value
// stops; the change handlers, defaults and ticks; the defaults tables against the layouts.
#include <QComboBox>
#include <QTest>
#include <QWidget>

#include "core/langtexts.h"
#include "core/viewlistccom.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/vtk570hld500/hldparamrules.h"
#include "devices/infonumber/core/paramdefaults.h"
#include "devices/infonumber/core/paramform.h"
#include "devices/infonumber/vtk570hld500/vtkparamrules.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

// Prompt texts are compared whole, so the lines are joined exactly as the rules join them: CR LF
// between lines and none after the last. A bare line feed or a trailing break would fail the
// endsWith checks in plausibilityRow and handlers.
const QString Crlf = u"\r\n"_s;
QString Lines(const QStringList& lines) { return lines.join(Crlf); }

// One window's controls without a window.
struct TRig {
  // Builds the parts in the order they depend on each other: the layout is loaded first, the
  // controls are made from it under Parent, the form points at the controls, and the rules take
  // the form. The caption matters as much as the model, because the rules tell variants such as
  // C0, F1, H0 or 505 apart and name them in their questions.
  TRig(TInfoModel model, const QString& caption, int gen = 3) : Model(model) {
    QStringList errors;
    Layout.Load(model, &errors);
    Controls = BuildControlSet(Layout, &Parent, gen, 0);
    Form = std::make_unique<TParamControls>(&Controls, caption, gen, 0);
    Form->List = &List;
    // Only the four items whose limits the handlers change are put in the list.
    // p78SetsLimitsOfP95AndP97 looks up 3129 and 3131, thermocoupleLimits 4097 and 4098; both use
    // the result of IndexOfId directly as an index, so an id that a new test looks up has to be
    // added here first.
    for (qint32 id : {3129, 3131, 4097, 4098}) List.Add({.InfoNr = id, .ValueKind = cvWord});
    Rules = MakeParamRules(model, *Form);
  }
  // "Name#i": item i; "Name:r=text": row r's text; "Name=text": an edit's text; "!Name" / "!Name:r": disabled.
  void Set(const QStringList& steps) {
    // Steps run one after the other in list order, and the form of each is decided by the leading
    // '!', then by a '#', then by '='. A text that itself holds a '#' would therefore be taken as
    // an item step.
    for (const QString& s : steps) {
      if (s.startsWith(u'!')) {
        const QStringList p = s.mid(1).split(u':');
        // Without a row the number is -1, which addresses the control as a whole; "!EGrpP24_P25:2"
        // disables just row 2 of that group.
        Form->SetEnabled(p[0], false, p.size() > 1 ? p[1].toInt() : -1);
      } else if (s.contains(u'#')) {
        const QStringList p = s.split(u'#');
        // The number is an item position, not the value of the parameter, and "-1" clears the
        // selection. "CbbxP35#-1" thus leaves P35 with nothing chosen.
        Form->SetIndex(p[0], p[1].toInt());
      } else {
        // The step is cut at the first '=' before the name is split at ':', so a colon in the text
        // cannot be taken for a row. "EgrpP01:0=" gives the name EgrpP01, row 0 and an empty text,
        // which is how the tests empty a field.
        const int eq = int(s.indexOf(u'='));
        const QStringList p = s.left(eq).split(u':');
        Form->SetText(p[0], p.size() > 1 ? p[1].toInt() : -1, s.mid(eq + 1));
      }
    }
  }
  // The state a step names, in the same notation.
  QString State(const QString& step) const {
    // The value in the step is ignored and the current one is put in its place, so a test can
    // compare the result with the step itself. For "CbbxP35#0" the answer is "CbbxP35#2" while
    // item 2 is still chosen, and a failing comparison shows both. Only the '#' and '=' forms can
    // be read back.
    if (step.contains(u'#')) {
      const QString name = step.split(u'#')[0];
      return name + u'#' + QString::number(Form->Index(name));
    }
    const int eq = int(step.indexOf(u'='));
    const QStringList p = step.left(eq).split(u':');
    return step.left(eq) + u'=' + Form->Text(p[0], p.size() > 1 ? p[1].toInt() : -1);
  }

  // The order of these members is also their lifetime. Form holds pointers to Controls and List,
  // and Rules works on the object behind Form, so each is declared after what it uses and is
  // destroyed before it.
  TInfoModel Model;
  QWidget Parent;
  TPageLayout Layout;
  TControlSet Controls;
  TViewListCCom List;
  std::unique_ptr<TParamControls> Form;
  std::unique_ptr<TParamRules> Rules;
};

}  // namespace

// QtTest runs a slot once for each row that the slot with the same name and the ending _data adds.
// Slots that need controls build their own TRig and set its starting state themselves, so nothing
// one of them changes in a form reaches the next.
class TstParamRules : public QObject {
  Q_OBJECT

 private slots:
  void halfEvenAndMissing_data();
  void halfEvenAndMissing();
  void standardSetIsPlausible_data();
  void standardSetIsPlausible();
  void plausibilityRow_data();
  void plausibilityRow();
  void missingRow_data();
  void missingRow();
  void comboWithoutSelection();
  void missingStopKeepsEarlierAnswers();
  void refusedQuestionGoesOnAndFails();
  void handlers_data();
  void handlers();
  void thermocoupleLimits_data();
  void thermocoupleLimits();
  void marketNoticeThenSilent();
  void hldH0DefaultsSilenceRules();
  void lateCorrectionNotRechecked();
  void validateButton();
  void p78SetsLimitsOfP95AndP97();
  void ticks();
  void ownEnabledState();
  void defaultsTablesNameLayoutControls_data();
  void defaultsTablesNameLayoutControls();
};

// The 2.5 and 0,5 rows tell rounding to even from ordinary rounding up: they must give 2 and 0,
// where rounding up would give 3 and 1. The comma row also shows that a comma is taken as a
// decimal sign. The last four rows are the texts that count as no value at all.
void TstParamRules::halfEvenAndMissing_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("value");  // -1: missing
  QTest::newRow("2.5 to even") << u"2.5"_s << 2;
  QTest::newRow("3.5 to even") << u"3.5"_s << 4;
  QTest::newRow("comma") << u"0,5"_s << 0;
  QTest::newRow("1.51") << u"1.51"_s << 2;
  QTest::newRow("empty") << QString() << -1;
  QTest::newRow("dashes") << u"--"_s << -1;
  QTest::newRow("question") << u"??"_s << -1;
  QTest::newRow("letters") << u"abc"_s << -1;
}

void TstParamRules::halfEvenAndMissing() {
  QFETCH(QString, text);
  QFETCH(int, value);
  // ParamNumber returns an optional, and value_or turns an absent number into -1. That stands for
  // missing without confusion because no row expects a negative number.
  QCOMPARE(ParamNumber(text).value_or(-1), value);
}

// The captions vary the C, F and H marks and the 500/505 type, since rules that depend on the
// variant need a standard set that suits each of them. A rule added for one variant can fail here
// if the standard values do not satisfy it.
void TstParamRules::standardSetIsPlausible_data() {
  QTest::addColumn<int>("model");
  QTest::addColumn<QString>("caption");
  QTest::newRow("VTK staged") << int(TInfoModel::VTK570) << u"VTK 570 W C1 Fw02"_s;
  QTest::newRow("VTK F1") << int(TInfoModel::VTK570) << u"VTK 570 W C1 F1 Fw02"_s;
  QTest::newRow("VTK F0 C0") << int(TInfoModel::VTK570) << u"VTK 570 W C0 F0 Fw02"_s;
  QTest::newRow("HLD 500 H1") << int(TInfoModel::HLD500) << u"HLD 500 W C1 F1 H1 Fw03"_s;
  QTest::newRow("HLD 505 F2") << int(TInfoModel::HLD500) << u"HLD 505 W C1 F2 H1 Fw03"_s;
}

void TstParamRules::standardSetIsPlausible() {
  QFETCH(int, model);
  QFETCH(QString, caption);
  TRig rig(TInfoModel(model), caption);
  // Created before the button is pressed and given no expected message, so a notice from the
  // handlers shows up in Shown() just as a question from the check does.
  ScriptedPrompts prompts;
  // "Standard Parameter": the set and the handlers after it (the zone control of an HLD 505).
  rig.Rules->BtnDefaultParasClick();
  QVERIFY(rig.Rules->CheckParameterPlausibility());
  QVERIFY2(prompts.Shown().isEmpty(), qPrintable(prompts.Shown().join(u'|')));
}

// Each row starts from the standard set, changes it by the steps in setup, and names the one
// question that must follow and the state after Yes. Since plausibilityRow accepts a single
// prompt, some rows carry extra steps that only keep neighbouring rules quiet. V and H in the row
// names stand for the model, followed by the number of the rule.
void TstParamRules::plausibilityRow_data() {
  QTest::addColumn<int>("model");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QStringList>("setup");
  QTest::addColumn<QString>("asked");
  QTest::addColumn<QString>("after");  // the correction Yes applies
  const int V = int(TInfoModel::VTK570), H = int(TInfoModel::HLD500);
  const QString vtk = u"VTK 570 W C1 Fw02"_s;
  const QString hld = u"HLD 500 W C1 F1 H1 Fw03"_s;
  QTest::newRow("V1") << V << vtk << QStringList{u"CbbxP04#1"_s, u"EgrpP01:0=3"_s}
                      << Lines({u"P04 = 1 SXF!"_s, u"Error: P01 = 3!"_s, u"P01 will be modified to 5"_s})
                      << u"EgrpP01:0=5"_s;
  // An empty P01 does not stop this rule as it would the ones in missingRow. The question shows
  // nothing after the equals sign, and Yes still writes 5.
  QTest::newRow("V1 empty P01") << V << vtk << QStringList{u"CbbxP04#1"_s, u"EgrpP01:0="_s}
                                << Lines({u"P04 = 1 SXF!"_s, u"Error: P01 = !"_s, u"P01 will be modified to 5"_s})
                                << u"EgrpP01:0=5"_s;
  // The combo position and the parameter value differ by one here: item 2 is shown as 3, and the
  // correction to 1 selects item 0. Steps and expected states use positions, while the question
  // uses values.
  QTest::newRow("V2") << V << vtk << QStringList{u"CbbxP07#2"_s, u"CbBxMarkt#3"_s}
                      << Lines({u"Zulassungen = T1!"_s, u"Error: P07 = 3!"_s, u"P07 will be modified to 1"_s})
                      << u"CbbxP07#0"_s;
  QTest::newRow("V3") << V << vtk << QStringList{u"CbbxP32#2"_s}
                      << Lines({u"P40 = 0"_s, u"Error: P32 = 2 Aus, Regelfreigabe!"_s, u"P32 will be modified to 1"_s})
                      << u"CbbxP32#1"_s;
  QTest::newRow("V5") << V << vtk << QStringList{u"CbbxP40#1"_s, u"CbBxP33#1"_s}
                      << Lines({u"P40 = 1/2"_s, u"Error: P33 = 1 Nein, keine Luftsteuerung!"_s,
                                u"P33 will be modified to 0"_s})
                      << u"CbBxP33#0"_s;
  // Only P34 is changed. The question about P35 comes from the standard set, which leaves P35 at
  // item 2, so changing that standard value would break this row.
  QTest::newRow("V8") << V << vtk << QStringList{u"EGrpP34:0=0"_s}
                      << Lines({u"P34 = 0"_s, u"Error: P35 = 2 Mit Störverriegelung!"_s, u"P35 will be modified to 0"_s})
                      << u"CbbxP35#0"_s;
  QTest::newRow("V10") << V << vtk << QStringList{u"CbbxP15#0"_s, u"CbbxP35#0"_s, u"CbbxP38#0"_s, u"CbbxP72#0"_s}
                       << Lines({u"P15 = 0; P35 = 0"_s, u"Error: P38 = 0 Ein, Stellglied auf maximale Leistung!"_s,
                                 u"P38 will be modified to 1"_s})
                       << u"CbbxP38#1"_s;
  QTest::newRow("V13") << V << vtk << QStringList{u"EGRpP37:0=0"_s, u"CbbxP38#0"_s}
                       << Lines({u"P37 = 0"_s, u"Error: P38 = 0 Ein, Stellglied auf maximale Leistung!"_s,
                                 u"P38 will be modified to 1"_s})
                       << u"CbbxP38#1"_s;
  QTest::newRow("V15 F1") << V << u"VTK 570 W C1 F1 Fw02"_s << QStringList{u"CbbxP40#4"_s}
                          << Lines({u"F1-Variant"_s, u"Error: P40 = 4 Mit Frequenzumrichter!"_s,
                                    u"P40 will be modified to 1"_s})
                          << u"CbbxP40#1"_s;
  QTest::newRow("V17") << V << vtk << QStringList{u"CbbxP41#2"_s}
                       << Lines({u"P40 = 0 Aus"_s, u"Error: P41  2!"_s, u"P41 will be modified to 0"_s})
                       << u"CbbxP41#0"_s;
  QTest::newRow("V19") << V << vtk << QStringList{u"EGrpP42:0=45"_s}
                       << Lines({u"P41 = 0 Aus, Abfrage der Positionen für minimale/maximale Leistung"_s,
                                 u"Error: P42 = 45!"_s, u"P42 will be modified to 30"_s})
                       << u"EGrpP42:0=30"_s;
  // P37 is rounded to even before it is shown, so 12.5 appears as 12 in the first line. Rounding
  // up would give 13 and the text would no longer match.
  QTest::newRow("V20") << V << vtk << QStringList{u"CbbxP43#1"_s, u"EGRpP37:0=12.5"_s}
                       << Lines({u"P37 = 12"_s, u"Error: P43 = 1 Bis minimale Leistung!"_s, u"P43 will be modified to 0"_s})
                       << u"CbbxP43#0"_s;
  QTest::newRow("V24") << V << vtk << QStringList{u"EGrpP44:0=7"_s}
                       << Lines({u"P40 = 0 Aus"_s, u"Error: P44  7!"_s, u"P44 will be modified to 0"_s})
                       << u"EGrpP44:0=0"_s;
  // Yes sets P51 to 0, and with P51 at 0 rule 28 wants P56 at 3600, as the V28 row shows. Setting
  // 3600 beforehand keeps the corrected P51 from raising a second question.
  QTest::newRow("V25 C0") << V << u"VTK 570 W C0 Fw02"_s << QStringList{u"CbbxP51#1"_s, u"EGrpP_TC:0=3600"_s}
                          << Lines({u"C0-Variant"_s, u"Error: P51 = 1 Dichtheitskontrolle vor Anlauf!"_s,
                                    u"P51 will be modified to 0"_s})
                          << u"CbbxP51#0"_s;
  QTest::newRow("V28") << V << vtk << QStringList{u"EGrpP_TC:0=100"_s}
                       << Lines({u"P51 = 0 Aus"_s, u"Error: P56 = 100!"_s, u"P56 will be modified to 3600"_s})
                       << u"EGrpP_TC:0=3600"_s;
  // Item 1 of P71 is shown as value 8, so the position says nothing about the value. There is no
  // blank after "Error:" in this text, and the comparison depends on that.
  QTest::newRow("V32 P10 and P71") << V << vtk << QStringList{u"CbbxP10#0"_s, u"CbbxP71#1"_s}
                                   << Lines({u"P10 = 0 Funktion Aus!"_s,
                                             u"Error:P71 = 8 UND mit Not-Halt (Klemme 46)!"_s,
                                             u"P71 will be modified to 0"_s})
                                   << u"CbbxP71#0"_s;
  // The three lines are the same as those of row V33; the difference is that P80 is off here. The
  // row must still end with one question, so the two rules may not both ask about P75.
  QTest::newRow("V36") << V << vtk << QStringList{u"CbBxP80#0"_s, u"CbbxP75#1"_s}
                       << Lines({u"P40 = 0 Aus"_s, u"Error: P75 = 1 MIN- bis MAX-Leistung; Standby in Pos. MIN-Leistung!"_s,
                                 u"P75 will be modified to 0"_s})
                       << u"CbbxP75#0"_s;
  // Row numbers in EgrpP93_97 count from P93, so row 2 is P95, row 3 is P96 and row 4 is P97.
  QTest::newRow("V38") << V << vtk << QStringList{u"CbbxP78#1"_s, u"EgrpP93_97:2=0"_s}
                       << Lines({u"P78 = 1 Brenner 1 mit Zündgas"_s, u"Error: P95 = 0!"_s, u"P95 will be modified to 2"_s})
                       << u"EgrpP93_97:2=2"_s;
  QTest::newRow("V40") << V << vtk << QStringList{u"EgrpP93_97:3=5"_s}
                       << Lines({u"P78 = 0 Brenner 1"_s, u"Error: P96 = 5!"_s, u"P96 will be modified to 3"_s})
                       << u"EgrpP93_97:3=3"_s;
  QTest::newRow("V43") << V << vtk << QStringList{u"CbbxP78#3"_s, u"EgrpP93_97:4=0"_s}
                       << Lines({u"P78 = 3 Brenner 1 und Brenner 2 mit Zündgas"_s, u"Error: P97 = 0!"_s,
                                 u"P97 will be modified to 2"_s})
                       << u"EgrpP93_97:4=2"_s;
  // HLD 500
  QTest::newRow("H2 505") << H << u"HLD 505 W C1 F1 H1 Fw03"_s << QStringList{u"CbbxP10#2"_s, u"CbbxP71#1"_s,
                                                                           u"EGrpP34:0=0"_s, u"EGRpP37:0=0"_s}
                          << Lines({u"505-Variant"_s, u"Error: P10 = (2) Mit Störverriegelung!"_s,
                                    u"P10 will be modified to 1"_s})
                          << u"CbbxP10#1"_s;
  QTest::newRow("H1 P10 and P71") << H << hld << QStringList{u"CbbxP10#0"_s, u"CbbxP71#3"_s}
                                  << Lines({u"P10 = (0) Funktion Aus!"_s,
                                            u"Error:P71 = (3) UND mit Not-Halt (Klemme 46)!"_s,
                                            u"P71 will be modified to 0"_s})
                                  << u"CbbxP71#0"_s;
  QTest::newRow("H7 H0") << H << u"HLD 500 W C1 F1 H0 Fw03"_s << QStringList{u"CbbxP20#1"_s}
                         << Lines({u"H0-Variant"_s, u"Error: P20 = (1) STW-Funktion!"_s, u"P20 will be modified to 0"_s})
                         << u"CbbxP20#0"_s;
  // The unit belongs to the question only: the text says 750 °C, while the field receives plain
  // 750, which can be read as a number again.
  QTest::newRow("H9 H0") << H << u"HLD 500 W C1 F1 H0 Fw03"_s << QStringList{u"EGrpP24_P25:1=800"_s}
                         << Lines({u"H0-Variant"_s, u"Error: P24 = 800!"_s, u"P24 will be modified to 750 °C"_s})
                         << u"EGrpP24_P25:1=750"_s;
  // P40 is not set by the row, so the "(1)" in the first line shows that the standard set for this
  // caption has P40 at item 1. Rows that need P40 off on the same caption have to set it
  // themselves.
  QTest::newRow("H22 no F2") << H << hld << QStringList{u"CbbxP41#1"_s}
                             << Lines({u"No F2-Variant; P40 = (1) Mit RQ 20"_s, u"Error: P41  1!"_s,
                                       u"P41 will be modified to 0"_s})
                             << u"CbbxP41#0"_s;
  QTest::newRow("H23 F2 P40=4") << H << u"HLD 500 W C1 F2 H1 Fw03"_s << QStringList{u"CbbxP40#4"_s, u"CbbxP69#0"_s,
                                                                                 u"EGrpP42_45:0=45"_s}
                                << Lines({u"P40 = (4) Mit Frequenzumrichter"_s, u"Error: P42  45!!"_s,
                                          u"P42 will be modified to 30"_s})
                                << u"EGrpP42_45:0=30"_s;
  QTest::newRow("H26") << H << u"HLD 500 W C1 F0 H1 Fw03"_s << QStringList{u"CbbxP46#1"_s}
                       << Lines({u"F0-Variant; P40 = (0) Aus"_s, u"Error: P46  1!"_s, u"P46 will be modified to 0"_s})
                       << u"CbbxP46#0"_s;
  // On the HLD, rows 0 to 4 of EGrpP_TC are P55, P56, P57, P59 and P60, so row 4 is P60. The VTK
  // has a control of the same name in which row 0 is P56 and row 1 is P59, so a row number cannot
  // be carried from one model to the other.
  QTest::newRow("H35 proof of closure") << H << hld << QStringList{u"CbbxP51#4"_s, u"EGrpP_TC:4=5"_s}
                                        << Lines({u"P51 = (4) Proof-of-Closure-Funktion"_s, u"Error: P60 = 5!"_s,
                                                  u"P60 will be modified to 2"_s})
                                        << u"EGrpP_TC:4=2"_s;
  QTest::newRow("H38a 505") << H << u"HLD 505 W C1 F1 H1 Fw03"_s << QStringList{u"CbbxP10#1"_s, u"CbbxP71#0"_s}
                            << Lines({u"505-Variant"_s, u"Error: P71 = (0) Aus!"_s, u"P71 will be modified to 1"_s})
                            << u"CbbxP71#1"_s;
  // The counterpart of H38a: a 505 must have P71 at 1, and a 500 must not. P34 and P37 at 0 are
  // the values rules 13 and 16 ask for when P71 is 1, and P35 at 0 is what rule 14 wants once P34
  // is 0.
  QTest::newRow("H38 500") << H << hld << QStringList{u"CbbxP71#1"_s, u"EGrpP34:0=0"_s, u"EGRpP37:0=0"_s,
                                                  u"CbbxP35#0"_s}
                           << Lines({u"500-Variant"_s, u"Error: P71 = (1) HLD als Zonensteuerung!"_s,
                                     u"P71 will be modified to 0"_s})
                           << u"CbbxP71#0"_s;
  QTest::newRow("V4") << V << vtk << QStringList{u"CbBxP33#2"_s}
                      << Lines({u"P40 = 0"_s, u"Error: P33 = 2 Nein, Start aus Position Zündleistung!"_s, u"P33 will be modified to 0"_s})
                      << u"CbBxP33#0"_s;
  // P69 item 6 holds value 13, which rule 31 asks for when P40 is 2 or 3. Choosing it beforehand
  // leaves the question about P33 as the only one. Row V12 with P40 at 4 does without this step.
  QTest::newRow("V6") << V << vtk << QStringList{u"CbbxP40#3"_s, u"CbbxP69#6"_s, u"CbBxP33#1"_s}
                      << Lines({u"P40 = 3/4"_s, u"Error: P33 = 1 Nein, keine Luftsteuerung!"_s, u"P33 will be modified to 0"_s})
                      << u"CbBxP33#0"_s;
  QTest::newRow("V11") << V << vtk << QStringList{u"CbbxP38#2"_s}
                      << Lines({u"P40 = 0"_s, u"Error: P38 = 2 Aus, Stellglied auf Zündleistung!"_s, u"P38 will be modified to 1"_s})
                      << u"CbbxP38#1"_s;
  QTest::newRow("V12") << V << vtk << QStringList{u"CbbxP40#4"_s, u"CbbxP38#2"_s}
                      << Lines({u"P40 = 3/4"_s, u"Error: P38 = 2 Aus, Stellglied auf Zündleistung!"_s, u"P38 will be modified to 1"_s})
                      << u"CbbxP38#1"_s;
  // P69 is left alone although P40 = 2 would raise rule 31. Rule 14 has already set P40 to 0 by
  // then, and the single question proves that later rules read the corrected value and not the one
  // at the start.
  QTest::newRow("V14 F0") << V << u"VTK 570 W C1 F0 Fw02"_s << QStringList{u"CbbxP40#2"_s}
                      << Lines({u"F0-Variant"_s, u"Error: P40 = 2 Mit RQ 40!"_s, u"P40 will be modified to 0"_s})
                      << u"CbbxP40#0"_s;
  QTest::newRow("V16 F2") << V << u"VTK 570 W C1 F2 Fw02"_s << QStringList{u"CbbxP40#1"_s}
                      << Lines({u"F2-Variant"_s, u"Error: P40 = 1 Mit RQ 20!"_s, u"P40 will be modified to 3"_s})
                      << u"CbbxP40#3"_s;
  QTest::newRow("V21") << V << vtk << QStringList{u"EGRpP37:0=0"_s, u"CbbxP43#1"_s}
                      << Lines({u"P40 = 0 Aus"_s, u"Error: P43 = 1 Bis minimale Leistung!"_s, u"P43 will be modified to 0"_s})
                      << u"CbbxP43#0"_s;
  // Both extra steps silence other rules: P69 at item 6 satisfies rule 31, and P37 at 0 keeps rule
  // 20 from asking about P43 with P37 in its first line.
  QTest::newRow("V22") << V << vtk << QStringList{u"CbbxP40#2"_s, u"CbbxP69#6"_s, u"EGRpP37:0=0"_s, u"CbbxP43#1"_s}
                      << Lines({u"P40 = 2 Mit RQ 40"_s, u"Error: P43 = 1 Bis minimale Leistung!"_s, u"P43 will be modified to 0"_s})
                      << u"CbbxP43#0"_s;
  QTest::newRow("V26 C0") << V << u"VTK 570 W C0 Fw02"_s << QStringList{u"CbbxP52#1"_s}
                      << Lines({u"C0-Variant"_s, u"Error: P52 = 3 V3!"_s, u"P52 will be modified to 2"_s})
                      << u"CbbxP52#0"_s;
  QTest::newRow("V30") << V << vtk << QStringList{u"EGrpP_TC:1=5"_s}
                      << Lines({u"P51 = 0 Aus"_s, u"Error: P59 = 5!"_s, u"P59 will be modified to 2"_s})
                      << u"EGrpP_TC:1=2"_s;
  QTest::newRow("V31") << V << vtk << QStringList{u"CbbxP40#2"_s}
                      << Lines({u"P40 = 2 Mit RQ 40"_s, u"Error: P69 = 0 Aus!"_s, u"P69 will be modified to 13"_s})
                      << u"CbbxP69#6"_s;
  QTest::newRow("V33") << V << vtk << QStringList{u"CbbxP75#1"_s}
                      << Lines({u"P40 = 0 Aus"_s, u"Error: P75 = 1 MIN- bis MAX-Leistung; Standby in Pos. MIN-Leistung!"_s, u"P75 will be modified to 0"_s})
                      << u"CbbxP75#0"_s;
  QTest::newRow("V34") << V << vtk << QStringList{u"CbbxP40#3"_s, u"CbbxP69#6"_s, u"CbbxP75#2"_s}
                      << Lines({u"P40 = 3 Mit LQD"_s, u"Error: P75 = 2 MIN- bis MAX-Leistung; Standby in ZU-Position!"_s, u"P75 will be modified to 0"_s})
                      << u"CbbxP75#0"_s;
  QTest::newRow("V35") << V << vtk << QStringList{u"CbbxP79#1"_s}
                      << Lines({u"P78 = 0 Brenner 1"_s, u"Error: P79 = 1 Im Dauerbetrieb!"_s, u"P79 will be modified to 0"_s})
                      << u"CbbxP79#0"_s;
  QTest::newRow("V42") << V << vtk << QStringList{u"EgrpP93_97:4=5"_s}
                      << Lines({u"P78 = 0 Brenner 1"_s, u"Error: P97 = 5!"_s, u"P97 will be modified to 2"_s})
                      << u"EgrpP93_97:4=2"_s;
  // With nothing selected the question shows a blank in place of the value, and Yes still selects
  // item 0. This rule treats "no selection" as different from 0, unlike the rules in
  // comboWithoutSelection that need a value above 0.
  QTest::newRow("V8 P35 none") << V << vtk << QStringList{u"EGrpP34:0=0"_s, u"CbbxP35#-1"_s}
                      << Lines({u"P34 = 0"_s, u"Error: P35 = !"_s, u"P35 will be modified to 0"_s})
                      << u"CbbxP35#0"_s;
  QTest::newRow("V10 P38 none") << V << vtk << QStringList{u"CbbxP15#0"_s, u"CbbxP35#0"_s, u"CbbxP38#-1"_s, u"CbbxP72#0"_s}
                      << Lines({u"P15 = 0; P35 = 0"_s, u"Error: P38 = !"_s, u"P38 will be modified to 1"_s})
                      << u"CbbxP38#1"_s;
  QTest::newRow("H3") << H << hld << QStringList{u"CbbxP10#0"_s, u"CbbxP72#3"_s}
                      << Lines({u"P10 = (0) Funktion Aus!"_s, u"Error:P72 = (3) UND mit Not-Halt (Klemme 46)!"_s, u"P72 will be modified to 0"_s})
                      << u"CbbxP72#0"_s;
  QTest::newRow("H4") << H << hld << QStringList{u"CbbxP12#0"_s, u"CbbxP73#6"_s}
                      << Lines({u"P12 = (0) Funktion Aus!"_s, u"Error:P73 = (6) UND mit Gas max. (Klemme 50)!"_s, u"P73 will be modified to 0"_s})
                      << u"CbbxP73#0"_s;
  QTest::newRow("H5") << H << hld << QStringList{u"CbbxP13#0"_s, u"CbbxP70#5"_s}
                      << Lines({u"P13 = (0) Funktion Aus!"_s, u"Error:P70 = (5) UND mit Gas min. (Klemme 49)!"_s, u"P70 will be modified to 0"_s})
                      << u"CbbxP70#0"_s;
  QTest::newRow("H6") << H << hld << QStringList{u"CbbxP15#0"_s, u"CbbxP69#3"_s}
                      << Lines({u"P15 = (0) Funktion Aus!"_s, u"Error:P69 = (3) UND mit Luft min. (Klemme 47)!"_s, u"P69 will be modified to 0"_s})
                      << u"CbbxP69#0"_s;
  // Item 2 of P22 is shown as (3), so positions and values differ on the HLD too, even though they
  // agree for P10, P40 or P71. The same holds for P53 in row H29, where item 1 is shown as (2).
  QTest::newRow("H8 H0") << H << u"HLD 500 W C1 F1 H0 Fw03"_s << QStringList{u"CbbxP22#2"_s}
                      << Lines({u"H0-Variant"_s, u"Error: P22 = (3) Typ S!"_s, u"P22 will be modified to Type K"_s})
                      << u"CbbxP22#0"_s;
  QTest::newRow("H10 H0") << H << u"HLD 500 W C1 F1 H0 Fw03"_s << QStringList{u"EGrpP24_P25:2=400"_s}
                      << Lines({u"H0-Variant"_s, u"Error: P25 = 400!"_s, u"P25 will be modified to 350 °C"_s})
                      << u"EGrpP24_P25:2=350"_s;
  QTest::newRow("H12 F0") << H << u"HLD 500 W C1 F0 H1 Fw03"_s << QStringList{u"CbbxP32#2"_s}
                      << Lines({u"F0-Variant"_s, u"Error: P32 = (2) Aus, Regelfreigabe!"_s, u"P32 will be modified to 1"_s})
                      << u"CbbxP32#1"_s;
  QTest::newRow("H13 505") << H << u"HLD 505 W C1 F1 H1 Fw03"_s << QStringList{u"CbbxP10#1"_s, u"CbbxP71#1"_s, u"EGRpP37:0=0"_s}
                      << Lines({u"P71 = 1"_s, u"Error: P34 = 6000!"_s, u"P34 will be modified to 0"_s})
                      << u"EGrpP34:0=0"_s;
  QTest::newRow("H14") << H << hld << QStringList{u"EGrpP34:0=0"_s}
                      << Lines({u"P34 = 0"_s, u"Error: P35 = (2) Mit Störverriegelung!"_s, u"P35 will be modified to 0"_s})
                      << u"CbbxP35#0"_s;
  QTest::newRow("H15") << H << hld << QStringList{u"CbbxP35#0"_s, u"CbbxP69#4"_s}
                      << Lines({u"P35 = (0) Aus!"_s, u"Error:P69 = (4) UND mit Luftström. (Klemme 48)!"_s, u"P69 will be modified to 0"_s})
                      << u"CbbxP69#0"_s;
  // The mirror of H13: P34 is already 0, so P37 is the only one of the two left to correct. P34 at
  // 0 must also not bring up the P35 question of row H14 here, since a second prompt would fail
  // the row.
  QTest::newRow("H16 505") << H << u"HLD 505 W C1 F1 H1 Fw03"_s << QStringList{u"CbbxP10#1"_s, u"CbbxP71#1"_s, u"EGrpP34:0=0"_s}
                      << Lines({u"P71 = 1"_s, u"Error: P37 = 6000!"_s, u"P37 will be modified to 0"_s})
                      << u"EGRpP37:0=0"_s;
  QTest::newRow("H17") << H << hld << QStringList{u"CbbxP15#0"_s, u"CbbxP35#0"_s, u"CbbxP38#0"_s}
                      << Lines({u"P15 = 0; P35 = 0"_s, u"Error: P38 = (0) Ein, Stellglied auf maximale Leistung!"_s, u"P38 will be modified to 1"_s})
                      << u"CbbxP38#1"_s;
  QTest::newRow("H18 F0") << H << u"HLD 500 W C1 F0 H1 Fw03"_s << QStringList{u"CbbxP38#2"_s}
                      << Lines({u"P40 = 0"_s, u"Error: P38 = (2) Aus, Stellglied auf Zündleistung!"_s, u"P38 will be modified to 1"_s})
                      << u"CbbxP38#1"_s;
  QTest::newRow("H19 F0") << H << u"HLD 500 W C1 F0 H1 Fw03"_s << QStringList{u"CbbxP40#1"_s}
                      << Lines({u"F0-Variant"_s, u"Error: P40 = (1) Mit RQ 20!"_s, u"P40 will be modified to 0"_s})
                      << u"CbbxP40#0"_s;
  QTest::newRow("H20 F1") << H << hld << QStringList{u"CbbxP40#3"_s}
                      << Lines({u"F1-Variant"_s, u"Error: P40 = (3) Mit LQD!"_s, u"P40 will be modified to 1"_s})
                      << u"CbbxP40#1"_s;
  QTest::newRow("H21 F2") << H << u"HLD 500 W C1 F2 H1 Fw03"_s << QStringList{u"CbbxP40#2"_s}
                      << Lines({u"F2-Variant"_s, u"Error: P40 = (2) Mit RQ 40!"_s, u"P40 will be modified to 3"_s})
                      << u"CbbxP40#3"_s;
  // The standard set of this caption has P40 at 1, so the row switches it off. P46 goes to 0 along
  // with it, which is the value rule 26 corrects it to in row H26.
  QTest::newRow("H24") << H << hld << QStringList{u"CbbxP40#0"_s, u"CbbxP46#0"_s, u"EGrpP42_45:1=5"_s}
                      << Lines({u"P40 = (0) Aus"_s, u"Error: P44  5!"_s, u"P44 will be modified to 0"_s})
                      << u"EGrpP42_45:1=0"_s;
  QTest::newRow("H25 F0") << H << u"HLD 500 W C1 F0 H1 Fw03"_s << QStringList{u"EGrpP42_45:2=3"_s}
                      << Lines({u"F0-Variant; P40 = (0) Aus"_s, u"Error: P45  3!"_s, u"P45 will be modified to 0"_s})
                      << u"EGrpP42_45:2=0"_s;
  QTest::newRow("H27 F0") << H << u"HLD 500 W C1 F0 H1 Fw03"_s << QStringList{u"EGrpP47:0=30"_s}
                      << Lines({u"F0-Variant; P40 = (0) Aus"_s, u"Error: P47  30!"_s, u"P47 will be modified to 60"_s})
                      << u"EGrpP47:0=60"_s;
  QTest::newRow("H28 C0") << H << u"HLD 500 W C0 F1 H1 Fw03"_s << QStringList{u"CbbxP51#1"_s}
                      << Lines({u"C0-Variant"_s, u"Error: P51 = (1) Dichtheitskontrolle vor Anlauf!"_s, u"P51 will be modified to 0"_s})
                      << u"CbbxP51#0"_s;
  QTest::newRow("H29") << H << hld << QStringList{u"CbbxP53#1"_s}
                      << Lines({u"P51 = (0) Aus"_s, u"Error: P53 = (2) Vp1, Druckabbau über V3!"_s, u"P53 will be modified to 1"_s})
                      << u"CbbxP53#0"_s;
  QTest::newRow("H30") << H << hld << QStringList{u"CbbxP54#1"_s}
                      << Lines({u"P53 = (1) Vp1"_s, u"Error: P54 = (1) Bei Anlauf!"_s, u"P54 will be modified to 0"_s})
                      << u"CbbxP54#0"_s;
  QTest::newRow("H31") << H << hld << QStringList{u"EGrpP_TC:0=5"_s}
                      << Lines({u"P54 = (0) Im Standby"_s, u"Error: P55 = 5!"_s, u"P55 will be modified to 0"_s})
                      << u"EGrpP_TC:0=0"_s;
  QTest::newRow("H32") << H << hld << QStringList{u"EGrpP_TC:1=20"_s}
                      << Lines({u"P51 = (0) Aus"_s, u"Error: P56 = 20!"_s, u"P56 will be modified to 10"_s})
                      << u"EGrpP_TC:1=10"_s;
  QTest::newRow("H33") << H << hld << QStringList{u"EGrpP_TC:2=20"_s}
                      << Lines({u"P53 = (1) Vp1"_s, u"Error: P57 = 20!"_s, u"P57 will be modified to 10"_s})
                      << u"EGrpP_TC:2=10"_s;
  QTest::newRow("H34") << H << hld << QStringList{u"EGrpP_TC:3=3"_s}
                      << Lines({u"P51 = (0) Aus"_s, u"Error: P59 = 3!"_s, u"P59 will be modified to 2"_s})
                      << u"EGrpP_TC:3=2"_s;
  QTest::newRow("H36") << H << hld << QStringList{u"CbbxP40#2"_s}
                      << Lines({u"P40 = (2) Mit RQ 40"_s, u"Error: P69 = (0) Aus!"_s, u"P69 will be modified to 1"_s})
                      << u"CbbxP69#1"_s;
  QTest::newRow("H37") << H << hld << QStringList{u"CbbxP70#1"_s}
                      << Lines({u"P51 = (0) Aus"_s, u"Error: P70 = (1) DG verkürzte Prüfdauer!"_s, u"P70 will be modified to 0"_s})
                      << u"CbbxP70#0"_s;
  QTest::newRow("H39") << H << hld << QStringList{u"CbbxP40#0"_s, u"CbbxP46#0"_s, u"CbbxP75#2"_s}
                      << Lines({u"P40 = (0) Aus"_s, u"Error: P75 = (2) MIN- bis MAX-Leistung; Standby in ZU-Position!"_s, u"P75 will be modified to 0"_s})
                      << u"CbbxP75#0"_s;
}

void TstParamRules::plausibilityRow() {
  QFETCH(int, model);
  QFETCH(QString, caption);
  QFETCH(QStringList, setup);
  QFETCH(QString, asked);
  QFETCH(QString, after);
  TRig rig(TInfoModel(model), caption);
  rig.Rules->LoadStandardParameters();
  rig.Set(setup);
  ScriptedPrompts prompts;
  prompts.ExpectMessage(asked, PbYes);
  // The check returns true although a rule objected, because a correction that is accepted counts
  // as settled. Only a refused question or a stop makes it false, as refusedQuestionGoesOnAndFails
  // and missingRow show.
  QVERIFY(rig.Rules->CheckParameterPlausibility());
  QVERIFY2(prompts.AllAnswered(), qPrintable(prompts.Shown().join(u'|')));
  QCOMPARE(prompts.Shown().size(), 1);
  // Other tests expect just the last line of a question, so an expected message may be part of the
  // text shown. This comparison is stricter: nothing may follow the expected lines.
  QVERIFY2(prompts.Shown().first().endsWith(asked), qPrintable(prompts.Shown().first()));
  QCOMPARE(rig.State(after), after);
}


// Each row puts one unreadable text into one field of the standard set, using all four kinds from
// halfEvenAndMissing: empty, dashes, question marks and letters. For P95 to P97 the message also
// carries the parameter number, so those rows expect a longer text than the others.
void TstParamRules::missingRow_data() {
  QTest::addColumn<int>("model");
  QTest::addColumn<QString>("setup");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focus");
  const int V = int(TInfoModel::VTK570), H = int(TInfoModel::HLD500);
  QTest::newRow("V7 P34 empty") << V << u"EGrpP34:0="_s << u"Parametervalue is missing"_s << u"EGrpP34:0"_s;
  QTest::newRow("V9 P37 --") << V << u"EGRpP37:0=--"_s << u"Parametervalue is missing"_s << u"EGRpP37:0"_s;
  QTest::newRow("V23 P44 ??") << V << u"EGrpP44:0=??"_s << u"Parametervalue is missing"_s << u"EGrpP44:0"_s;
  QTest::newRow("V27 P56 letters") << V << u"EGrpP_TC:0=abc"_s << u"Parametervalue is missing"_s << u"EGrpP_TC:0"_s;
  QTest::newRow("V29 P59 empty") << V << u"EGrpP_TC:1="_s << u"Parametervalue is missing"_s << u"EGrpP_TC:1"_s;
  QTest::newRow("V37 P95") << V << u"EgrpP93_97:2=??"_s << u"Parametervalue is missing 95"_s << u"EgrpP93_97:2"_s;
  QTest::newRow("V39 P96") << V << u"EgrpP93_97:3=--"_s << u"Parametervalue is missing 96"_s << u"EgrpP93_97:3"_s;
  QTest::newRow("V41 P97") << V << u"EgrpP93_97:4="_s << u"Parametervalue is missing 97"_s << u"EgrpP93_97:4"_s;
  QTest::newRow("H9 P24") << H << u"EGrpP24_P25:1="_s << u"Parametervalue is missing"_s << u"EGrpP24_P25:1"_s;
  QTest::newRow("H13 P34") << H << u"EGrpP34:0=x"_s << u"Parametervalue is missing"_s << u"EGrpP34:0"_s;
  QTest::newRow("H23 P42") << H << u"EGrpP42_45:0="_s << u"Parametervalue is missing"_s << u"EGrpP42_45:0"_s;
  QTest::newRow("H31 P55") << H << u"EGrpP_TC:0=??"_s << u"Parametervalue is missing"_s << u"EGrpP_TC:0"_s;
  QTest::newRow("H35 P60") << H << u"EGrpP_TC:4="_s << u"Parametervalue is missing"_s << u"EGrpP_TC:4"_s;
}

// A missing value cannot be corrected by the rule, so there is no question to answer. The check
// shows one message, puts the focus on the field and returns false at once.
void TstParamRules::missingRow() {
  QFETCH(int, model);
  QFETCH(QString, setup);
  QFETCH(QString, message);
  QFETCH(QString, focus);
  TRig rig(TInfoModel(model), model == int(TInfoModel::VTK570) ? u"VTK 570 W C1 Fw02"_s : u"HLD 500 W C1 F1 H1 Fw03"_s);
  rig.Rules->LoadStandardParameters();
  rig.Set({setup});
  ScriptedPrompts prompts;
  prompts.ExpectMessage(message);
  QVERIFY(!rig.Rules->CheckParameterPlausibility());
  QCOMPARE(prompts.Shown().size(), 1);
  QVERIFY2(prompts.Shown().first().endsWith(message), qPrintable(prompts.Shown().first()));
  // The focus is recorded as name and row in the notation of the setup steps, for example
  // "EGrpP_TC:4", so that a wrong row in the right group is noticed as well.
  QCOMPARE(rig.Form->LastFocus, focus);
}

void TstParamRules::comboWithoutSelection() {
  // "above 0" does not hold for a combo without a selection: P41 and P43 empty ask nothing.
  TRig rig(TInfoModel::VTK570, u"VTK 570 W C1 Fw02"_s);
  rig.Rules->LoadStandardParameters();
  // P42 is given 30, the value rule 19 would correct it to, so that rule has nothing to object to.
  // P04 without a selection is not item 1 either, so rule 1 leaves P01 alone.
  rig.Set({u"CbbxP41#-1"_s, u"EGrpP42:0=30"_s, u"CbbxP04#-1"_s});
  ScriptedPrompts none;
  QVERIFY(rig.Rules->CheckParameterPlausibility());
  QVERIFY(none.Shown().isEmpty());
}

void TstParamRules::missingStopKeepsEarlierAnswers() {
  TRig rig(TInfoModel::VTK570, u"VTK 570 W C1 Fw02"_s);
  rig.Rules->LoadStandardParameters();
  // Rule 3 asks and is refused; then P42 is found empty before rule 19 can ask about it.
  rig.Set({u"CbbxP32#2"_s, u"EGrpP42:0="_s, u"EGrpP44:0=7"_s});
  ScriptedPrompts prompts;
  prompts.ExpectMessage(u"P32 will be modified to 1"_s, PbNo).ExpectMessage(u"Parametervalue is missing"_s);
  QVERIFY(!rig.Rules->CheckParameterPlausibility());
  QVERIFY(prompts.AllAnswered());
  QCOMPARE(prompts.Shown().size(), 2);
  // No leaves the field as it was, and the later stop does not undo or repeat the earlier answer.
  QCOMPARE(rig.Form->Index(u"CbbxP32"_s), 2);
  QCOMPARE(rig.Form->LastFocus, u"EGrpP42:0"_s);
  QCOMPARE(rig.Form->Text(u"EGrpP44"_s, 0), u"7"_s);  // rule 24 never ran

  // The HLD: P24 above P25 with both limits on ends the check at once.
  TRig hld(TInfoModel::HLD500, u"HLD 500 W C1 F1 H1 Fw03"_s);
  hld.Rules->LoadStandardParameters();
  // P24 at 800 lies above P25 at 700. This cannot be corrected by a single Yes, so the rule stops
  // the check with a message and the focus goes to P25, which is row 2 of the group.
  hld.Set({u"CbbxP20#3"_s, u"EGrpP24_P25:1=800"_s, u"EGrpP24_P25:2=700"_s, u"CbbxP75#2"_s});
  ScriptedPrompts second;
  second.ExpectMessage(u"P24 > P25!"_s);
  QVERIFY(!hld.Rules->CheckParameterPlausibility());
  QCOMPARE(second.Shown().size(), 1);
  QCOMPARE(hld.Form->LastFocus, u"EGrpP24_P25:2"_s);
  // Equal limits are accepted: 800 is not above 800, so the rule that stopped the check before
  // lets it pass. P75 returns to item 0 so that this part of the test depends on the two
  // temperatures alone.
  hld.Set({u"EGrpP24_P25:2=800"_s, u"CbbxP75#0"_s});
  ScriptedPrompts third;
  QVERIFY(hld.Rules->CheckParameterPlausibility());
}

void TstParamRules::refusedQuestionGoesOnAndFails() {
  TRig rig(TInfoModel::VTK570, u"VTK 570 W C1 Fw02"_s);
  rig.Rules->LoadStandardParameters();
  rig.Set({u"CbbxP32#2"_s, u"EGrpP44:0=7"_s});
  ScriptedPrompts prompts;
  prompts.ExpectMessage(u"P32 will be modified to 1"_s, PbNo).ExpectMessage(u"P44 will be modified to 0"_s, PbYes);
  // One No makes the whole result false, yet the check carries on: rule 24 still asks, and its Yes
  // is applied, which turns P44 from 7 into 0. The user thus sees every question in one pass.
  QVERIFY(!rig.Rules->CheckParameterPlausibility());
  QVERIFY(prompts.AllAnswered());
  QCOMPARE(rig.Form->Text(u"EGrpP44"_s, 0), u"0"_s);
}

// The handlers have texts of their own, close to those of the check but not the same: "F1 Variant"
// has no hyphen, and several corrections end with a full stop. An empty notices list means that
// the handler has to make its change without a word.
void TstParamRules::handlers_data() {
  QTest::addColumn<int>("model");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QStringList>("setup");
  QTest::addColumn<QString>("combo");
  QTest::addColumn<QStringList>("notices");
  QTest::addColumn<QStringList>("after");
  const int V = int(TInfoModel::VTK570), H = int(TInfoModel::HLD500);
  QTest::newRow("V P40 F1 item 4") << V << u"VTK 570 W C1 F1 Fw02"_s << QStringList{u"CbbxP40#4"_s} << u"CbbxP40"_s
                                   << QStringList{Lines({u"F1 Variant"_s, u"Error: P40 = 4 Mit Frequenzumrichter!"_s,
                                                         u"P40 will be modified to 1."_s})}
                                   << QStringList{u"CbbxP40#1"_s};
  // Changing P40 corrects P40 only. P69 stays at item 0 even though P40 = 3 calls for value 13;
  // that correction belongs to the handler of P69, which the next row calls.
  QTest::newRow("V P40 F2 item 1") << V << u"VTK 570 W C1 F2 Fw02"_s << QStringList{u"CbbxP40#1"_s, u"CbbxP69#0"_s}
                                   << u"CbbxP40"_s
                                   << QStringList{Lines({u"F2 Variant"_s, u"Error: P40 = 1 Mit RQ 20!"_s,
                                                         u"P40 will be modified to 3."_s})}
                                   << QStringList{u"CbbxP40#3"_s, u"CbbxP69#0"_s};
  QTest::newRow("V P69 needs 13") << V << u"VTK 570 W C1 F2 Fw02"_s << QStringList{u"CbbxP40#3"_s, u"CbbxP69#0"_s}
                                  << u"CbbxP69"_s
                                  << QStringList{Lines({u"P40 = 3 Mit LQD"_s, u"Error: P69 = 0 Aus!"_s,
                                                        u"P69 will be modified to 13."_s})}
                                  << QStringList{u"CbbxP69#6"_s};
  QTest::newRow("V P32 F0") << V << u"VTK 570 W C1 F0 Fw02"_s << QStringList{u"CbbxP32#2"_s} << u"CbbxP32"_s
                            << QStringList{Lines({u"FO Variant"_s, u"Error: P32 = 2 Aus, Regelfreigabe!"_s,
                                                  u"P32 will be modified to 1"_s})}
                            << QStringList{u"CbbxP32#1"_s};
  QTest::newRow("V P04 KTV") << V << u"VTK 570 W C1 Fw02"_s << QStringList{u"CbbxP04#2"_s, u"EgrpP01:0=9"_s}
                             << u"CbbxP04"_s << QStringList{} << QStringList{u"EgrpP01:0=5"_s};
  // Switching P51 off also resets the fields that depend on it, without a notice: P56 goes from 5
  // to 3600 and P52 from item 2 to item 0. These are the values the check would ask for with P51
  // at 0.
  QTest::newRow("V P51 off") << V << u"VTK 570 W C1 Fw02"_s << QStringList{u"CbbxP51#0"_s, u"EGrpP_TC:0=5"_s,
                                                                         u"CbbxP52#2"_s}
                             << u"CbbxP51"_s << QStringList{} << QStringList{u"EGrpP_TC:0=3600"_s, u"CbbxP52#0"_s};
  QTest::newRow("H P80 off with P75") << H << u"HLD 500 W C1 F1 H1 Fw03"_s << QStringList{u"CbBxP80#0"_s,
                                                                                         u"CbbxP40#1"_s, u"CbbxP75#1"_s}
                                      << u"CbbxP75"_s
                                      << QStringList{Lines({u"P80 = 0 Aus (Varnik möglich)"_s,
                                                            u"Error: P75 = (1) MIN- bis MAX-Leistung; Standby in Pos. für MIN-Leistung!"_s,
                                                            u"P75 will be modified to 0"_s})}
                                      << QStringList{u"CbbxP75#0"_s};
  // One notice covers several fields at once, and unlike the others its text ends with CR LF. The
  // handler sets P34, P37 and P62 to 0 and P10 to item 1.
  QTest::newRow("H P71 505 zone") << H << u"HLD 505 W C1 F1 H1 Fw03"_s << QStringList{u"CbbxP71#1"_s, u"CbbxP10#0"_s}
                                  << u"CbbxP71"_s
                                  << QStringList{u"(1) HLD als Zonensteuerung\r\nP10 will be set to 1\r\nP34 will be set to 0\r\n"
                                                 u"P35 will be set to 0\r\nP37 will be set to 0\r\nP62 will be set to 0\r\n"_s}
                                  << QStringList{u"EGrpP34:0=0"_s, u"EGRpP37:0=0"_s, u"EGrpP_allg:0=0"_s, u"CbbxP10#1"_s,
                                                 u"CbbxP35#2"_s};
}

void TstParamRules::handlers() {
  QFETCH(int, model);
  QFETCH(QString, caption);
  QFETCH(QStringList, setup);
  QFETCH(QString, combo);
  QFETCH(QStringList, notices);
  QFETCH(QStringList, after);
  TRig rig(TInfoModel(model), caption);
  rig.Rules->LoadStandardParameters();
  rig.Set(setup);
  ScriptedPrompts prompts;
  for (const QString& n : notices) prompts.ExpectMessage(n);
  // The setup only brings the controls into the state after a user's change; the handler is then
  // called by the name of the combo. The step for that combo therefore has to be in the setup,
  // because the handler reads the new item from the control.
  rig.Rules->Changed(combo);
  QVERIFY2(prompts.AllAnswered(), qPrintable(prompts.Shown().join(u'|')));
  // The count catches prompts that no row asked for, and it comes before the loop so that the
  // index into Shown() stays within range.
  QCOMPARE(prompts.Shown().size(), notices.size());
  for (int i = 0; i < notices.size(); ++i) QVERIFY(prompts.Shown()[i].endsWith(notices[i]));
  for (const QString& a : after) QCOMPARE(rig.State(a), a);
}

// The stored maximum is in kelvin and the label in degrees Celsius: 1873 - 273 = 1600, which is
// 1600 * 1.8 + 32 = 2912 °F. P25 may go up to that limit. P24 gets 1200 where the limit is 1600,
// and 1000 where it is 1000. With 0 stored, type S keeps its default of 1600.
void TstParamRules::thermocoupleLimits_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("stored");  // 0: the device has none
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("fahrenheit");
  QTest::addColumn<double>("p24Max");
  QTest::addColumn<double>("p25Max");
  QTest::newRow("S 1873") << 2 << 1873 << u"[ 0 - 1600 °C]"_s << u"2912 °F"_s << 1200.0 << 1600.0;
  QTest::newRow("K 1273") << 0 << 1273 << u"[ 0 - 1000 °C]"_s << u"1832 °F"_s << 1000.0 << 1000.0;
  QTest::newRow("S none keeps default") << 2 << 0 << u"[ 0 - 1600 °C]"_s << u"2912 °F"_s << 1200.0 << 1600.0;
}

void TstParamRules::thermocoupleLimits() {
  QFETCH(int, type);
  QFETCH(int, stored);
  QFETCH(QString, label);
  QFETCH(QString, fahrenheit);
  QFETCH(double, p24Max);
  QFETCH(double, p25Max);
  TRig rig(TInfoModel::HLD500, u"HLD 500 W C1 F1 H1 Fw03"_s);
  // The cast is not checked at run time. It holds because the rig was built for the HLD 500, for
  // which MakeParamRules supplies this class; another model here would give undefined behaviour.
  auto& hld = static_cast<THldParamRules&>(*rig.Rules);
  // All three places get the same number, so the rows do not test which place belongs to which
  // thermocouple type. The maxima have to be set before CbbxP22Change, which works out the limits
  // and labels from them.
  const int maxima[3] = {stored, stored, stored};
  hld.SetThermocoupleMaxima(maxima);
  rig.Set({u"CbbxP22#"_s + QString::number(type), u"EGrpP24_P25:1=650"_s});
  hld.CbbxP22Change();
  QCOMPARE(rig.Form->Text(u"LblP22Limits"_s), label);
  QCOMPARE(rig.Form->Text(u"LblP22LimitsF"_s), fahrenheit);
  QCOMPARE(rig.Form->Text(u"LblP24F"_s), u"1202 °F"_s);
  QCOMPARE(rig.List[rig.List.IndexOfId(4098)]->MinValue, 650.0);
  QCOMPARE(rig.List[rig.List.IndexOfId(4098)]->MaxValue, p24Max);
  QCOMPARE(rig.List[rig.List.IndexOfId(4097)]->MinValue, 200.0);
  QCOMPARE(rig.List[rig.List.IndexOfId(4097)]->MaxValue, p25Max);
  QVERIFY(rig.List[rig.List.IndexOfId(4097)]->LimitsOn);
}

void TstParamRules::marketNoticeThenSilent() {
  TRig rig(TInfoModel::VTK570, u"VTK 570 W C1 Fw02"_s);
  rig.Rules->LoadStandardParameters();
  // P07 is disabled because FillMissingParameters gives defaults to disabled controls only. Item 1
  // is value 2, which the T1 approval does not allow, so the default changes it and says so.
  rig.Set({u"CbBxMarkt#3"_s, u"CbbxP07#1"_s, u"!CbbxP07"_s});
  ScriptedPrompts prompts;
  prompts.ExpectMessage(Lines({u"Zulassungen = T1!"_s, u"Error: P07 = 2!"_s, u"P07 will be modified to 1"_s}));
  rig.Rules->FillMissingParameters();
  QCOMPARE(rig.Form->Index(u"CbbxP07"_s), 0);
  QVERIFY(rig.Rules->CheckParameterPlausibility());
  // The count covers both calls. The notice came from filling in the defaults, and the check after
  // it found P07 already at item 0 and asked nothing.
  QCOMPARE(prompts.Shown().size(), 1);

  // P40 = 3 with P41 = 0: the defaults give P69 the item of value 13, so rule 31 asks nothing.
  TRig lqd(TInfoModel::VTK570, u"VTK 570 W C1 F2 Fw02"_s);
  lqd.Rules->LoadStandardParameters();
  lqd.Set({u"CbbxP69#0"_s, u"!CbbxP69"_s});
  ScriptedPrompts none;
  lqd.Rules->FillMissingParameters();
  QCOMPARE(lqd.Form->Index(u"CbbxP69"_s), TVtkParamRules::P69Value13Item);
  QVERIFY(lqd.Rules->CheckParameterPlausibility());
  QVERIFY(none.Shown().isEmpty());
}

void TstParamRules::hldH0DefaultsSilenceRules() {
  TRig rig(TInfoModel::HLD500, u"HLD 500 W C1 F1 H0 Fw03"_s);
  rig.Rules->LoadStandardParameters();
  // The values are set first and the controls disabled afterwards, the state in which an H0
  // variant holds values it has no use for. Each of the four differs from what rules 7 to 10
  // demand: P20, P22, P24 = 900 against 750 and P25 = 1000 against 350.
  rig.Set({u"CbbxP20#2"_s, u"CbbxP22#2"_s, u"EGrpP24_P25:1=900"_s, u"EGrpP24_P25:2=1000"_s, u"!CbbxP20"_s,
           u"!CbbxP22"_s, u"!EGrpP24_P25:0"_s, u"!EGrpP24_P25:1"_s, u"!EGrpP24_P25:2"_s, u"!EGrpP24_P25:3"_s});
  {
    // The check alone asks rules 7 to 10 for every value that differs.
    ScriptedPrompts asked;
    asked.ExpectMessage(u"P20 will be modified to 0"_s, PbNo)
        .ExpectMessage(u"P22 will be modified to Type K"_s, PbNo)
        .ExpectMessage(u"P24 will be modified to 750 °C"_s, PbNo)
        .ExpectMessage(u"P25 will be modified to 350 °C"_s, PbNo);
    // All four questions are refused so that the values stay wrong for the second half. After
    // FillMissingParameters the same check passes with no prompt at all, which is why the defaults
    // have to be filled in before the check.
    QVERIFY(!rig.Rules->CheckParameterPlausibility());
    QVERIFY(asked.AllAnswered());
  }
  ScriptedPrompts silent;
  rig.Rules->FillMissingParameters();
  QVERIFY(rig.Rules->CheckParameterPlausibility());
  QVERIFY(silent.Shown().isEmpty());
}

void TstParamRules::lateCorrectionNotRechecked() {
  // Rule 14 sets P40 to 0 late in the check; rule 3 (P40 = 0 and P32 above 1) is not asked again.
  TRig rig(TInfoModel::VTK570, u"VTK 570 W C1 F0 Fw02"_s);
  rig.Rules->LoadStandardParameters();
  rig.Set({u"CbbxP40#1"_s, u"CbbxP32#2"_s});
  ScriptedPrompts prompts;
  prompts.ExpectMessage(u"P40 will be modified to 0"_s, PbYes);
  // True means here that no question was refused, not that the values left behind fit together.
  // P40 is now 0 while P32 is still at item 2, and only the second check below finds that.
  QVERIFY(rig.Rules->CheckParameterPlausibility());
  QCOMPARE(prompts.Shown().size(), 1);
  ScriptedPrompts next;
  next.ExpectMessage(u"P32 will be modified to 1"_s, PbYes);
  QVERIFY(rig.Rules->CheckParameterPlausibility());
  QVERIFY(next.AllAnswered());

  // The HLD: an F2 caption with P40 = 3 is no question for P42; P40 = 4 is, ending in two exclamation marks.
  TRig hld(TInfoModel::HLD500, u"HLD 500 W C1 F2 H1 Fw03"_s);
  hld.Rules->LoadStandardParameters();
  hld.Set({u"CbbxP40#3"_s, u"EGrpP42_45:0=45"_s, u"CbbxP69#1"_s});
  {
    ScriptedPrompts none;
    QVERIFY(hld.Rules->CheckParameterPlausibility());
    QVERIFY(none.Shown().isEmpty());
  }
  // P69 changes together with P40: item 1 is the correction of rule 36, and item 0 goes with P40 =
  // 4 as in row H23. Without this the check could ask about P69 as well as P42.
  hld.Set({u"CbbxP40#4"_s, u"CbbxP69#0"_s});
  ScriptedPrompts f2;
  f2.ExpectMessage(Lines({u"P40 = (4) Mit Frequenzumrichter"_s, u"Error: P42  45!!"_s, u"P42 will be modified to 30"_s}),
                     PbNo);
  QVERIFY(!hld.Rules->CheckParameterPlausibility());
  QVERIFY2(f2.AllAnswered(), qPrintable(f2.Shown().join(u'|')));
}

void TstParamRules::validateButton() {
  TRig rig(TInfoModel::VTK570, u"VTK 570 W C1 Fw02"_s);
  rig.Rules->LoadStandardParameters();
  {
    ScriptedPrompts prompts;
    prompts.ExpectMessage(u"Parameter ok!"_s);
    // With nothing to object to, the button confirms the result with a message and passes on the
    // result of the check. The text follows the language of the form at the moment of the click,
    // so changing Lang is enough and the rules need not be built again.
    QVERIFY(rig.Rules->BtnValidateParasClick());
  }
  rig.Form->Lang = 1;
  ScriptedPrompts english;
  english.ExpectMessage(u"Parameters ok!"_s);
  QVERIFY(rig.Rules->BtnValidateParasClick());
}

void TstParamRules::defaultsTablesNameLayoutControls_data() {
  QTest::addColumn<int>("model");
  QTest::newRow("VTK 570") << int(TInfoModel::VTK570);
  QTest::newRow("HLD 500") << int(TInfoModel::HLD500);
}

// A default that names a control or item the layout lacks would not be found by the compiler, so
// each table row is looked up in the built controls. The caption is a mere "X" because only the
// layout matters here, and Where tells which table entry failed.
void TstParamRules::defaultsTablesNameLayoutControls() {
  QFETCH(int, model);
  TParamDefaults table;
  QStringList errors;
  QVERIFY2(table.Load(TInfoModel(model), &errors), qPrintable(errors.join(u'\n')));
  // Guards the loop below: with an empty or cut-off table it would have little or nothing to check
  // and would pass.
  QVERIFY(table.Rows.size() > 30);
  TRig rig(TInfoModel(model), u"X"_s);
  for (const TParamDefault& row : table.Rows) {
    QWidget* w = rig.Controls.Find(row.Control, row.Row);
    QVERIFY2(w, qPrintable(row.Where + u": "_s + row.Control));
    if (row.Set == TParamDefault::Item) {
      auto* combo = qobject_cast<QComboBox*>(w);
      // Item positions count from 0, so the value has to be smaller than the number of entries: a
      // default of 2 needs a combo with at least three.
      QVERIFY2(combo && row.Value.toInt() < combo->count(), qPrintable(row.Where));
    }
  }
}

void TstParamRules::p78SetsLimitsOfP95AndP97() {
  TRig rig(TInfoModel::VTK570, u"VTK 570 W C1 Fw02"_s);
  rig.Rules->LoadStandardParameters();
  // Puts both limits and the displayed range into one string, so a single comparison notices when
  // the numbers and the text the user sees drift apart. A lower limit of 1 and an upper one of 20
  // give "1..20 1 - 20".
  const auto limits = [&](qint32 id) {
    const TViewItemCCom* item = rig.List[rig.List.IndexOfId(id)];
    return QString::number(item->MinValue) + u".."_s + QString::number(item->MaxValue) + u' ' + item->RangeText;
  };
  // P78 decides which of the two times may be 0. At item 1 P95 must be at least 1 and P97 may be
  // 0; at item 3 it is the other way round. This matches rules 38 and 43, which object to a 0 in
  // exactly those cases.
  rig.Set({u"CbbxP78#1"_s});
  rig.Rules->Changed(u"CbbxP78"_s);
  QCOMPARE(limits(3129), u"1..20 1 - 20"_s);
  QCOMPARE(limits(3131), u"0..20 0 - 20"_s);
  QVERIFY(!rig.Form->Enabled(u"CbbxP79"_s));
  QVERIFY(!rig.Form->Enabled(u"EgrpP93_97"_s, 3));
  // P79 is set while it is still disabled from the first change. The handler has to enable it
  // again and keep item 1, because for this P78 the selection is allowed; with P78 at 0 rule 35
  // would correct it.
  rig.Set({u"CbbxP78#3"_s, u"CbbxP79#1"_s});
  rig.Rules->Changed(u"CbbxP78"_s);
  QCOMPARE(limits(3129), u"0..20 0 - 20"_s);
  QCOMPARE(limits(3131), u"1..20 1 - 20"_s);
  QVERIFY(rig.Form->Enabled(u"CbbxP79"_s));
  QCOMPARE(rig.Form->Index(u"CbbxP79"_s), 1);
  QVERIFY(rig.Form->Enabled(u"EgrpP93_97"_s, 4));
}

void TstParamRules::ticks() {
  TRig vtk(TInfoModel::VTK570, u"VTK 570 W C1 Fw02"_s);
  vtk.Rules->LoadStandardParameters();
  vtk.Set({u"EGrpP34:0=0"_s, u"EGRpP37:0=0"_s, u"CbbxP38#0"_s});
  vtk.Rules->Tick(1);  // nothing on the limits sub-page
  QVERIFY(vtk.Form->Enabled(u"CbbxP35"_s));
  // The number is the index of the sub-page, and a tick applies only the rules of that page. P34
  // at 0 disables P35 and selects item 0; P37 at 0 disables P38 and selects item 1. The tick
  // changes selections silently, where the check would ask.
  vtk.Rules->Tick(2);
  QVERIFY(!vtk.Form->Enabled(u"CbbxP35"_s));
  QCOMPARE(vtk.Form->Index(u"CbbxP35"_s), 0);
  QVERIFY(!vtk.Form->Enabled(u"CbbxP38"_s));
  QCOMPARE(vtk.Form->Index(u"CbbxP38"_s), 1);
  // A tick works in both directions: once P37 is above 0 again, the next one releases P38. P43
  // stays disabled in this state, so it does not depend on P37 alone.
  vtk.Set({u"EGRpP37:0=15"_s});
  vtk.Rules->Tick(2);
  QVERIFY(vtk.Form->Enabled(u"CbbxP38"_s));
  QVERIFY(!vtk.Form->Enabled(u"CbbxP43"_s));

  TRig hld(TInfoModel::HLD500, u"HLD 500 W C1 F1 H1 Fw03"_s);
  hld.Rules->LoadStandardParameters();
  QWidget* hint = hld.Controls.Control(u"grpBxP59Hint"_s);
  hld.Set({u"EGrpP_TC:3=2.5"_s});
  // Row 3 is P59. A value of 2.5 shows the hint and exactly 3 hides it again, so the limit itself
  // no longer counts as too short.
  hld.Rules->Tick(3);
  // The rig's parent widget is never shown, so isVisible would be false for every control.
  // isHidden looks at the widget's own flag and can tell the two cases apart.
  QVERIFY(!hint->isHidden());
  QVERIFY(hld.Form->Text(u"LblHintP59"_s).startsWith(u"Öffnungszeiten > 3 sec."_s));
  hld.Form->Lang = LangEnglish;
  // The hint text is written again at each tick, so a changed language shows up at the next one
  // while the hint stays open.
  hld.Rules->Tick(3);
  QVERIFY(hld.Form->Text(u"LblHintP59"_s).startsWith(u"Opening times > 3 sec."_s));
  hld.Set({u"EGrpP_TC:3=3"_s});
  hld.Rules->Tick(3);
  QVERIFY(hint->isHidden());
  hld.Set({u"EGrpP34:0=0"_s});
  hld.Rules->Tick(2);
  QVERIFY(!hld.Form->Enabled(u"CbbxP35"_s));
  QCOMPARE(hld.Form->Index(u"CbbxP35"_s), 0);
}

void TstParamRules::ownEnabledState() {
  // A group box disabled as a whole disables its rows; a disabled page leaves its controls as they are.
  TRig rig(TInfoModel::VTK570, u"VTK 570 W C1 Fw02"_s);
  rig.Rules->LoadStandardParameters();
  rig.Set({u"EGrpP42:0=45"_s});
  rig.Controls.Control(u"EGrpP42"_s)->setEnabled(false);
  QWidget* page = rig.Controls.Control(u"TbShtParaLuft"_s);
  // Qt reports a child of a disabled parent as disabled too. The combo is moved onto the page so
  // that its isEnabled is false although nobody disabled the combo itself, and the form must still
  // call it enabled.
  rig.Controls.Control(u"CbbxP40"_s)->setParent(page);  // as the window arranges it
  page->setEnabled(false);
  QVERIFY(!rig.Controls.Control(u"CbbxP40"_s)->isEnabled());
  rig.Set({u"CbbxP40#-1"_s});
  QVERIFY(!rig.Form->Enabled(u"EGrpP42"_s, 0));
  QVERIFY(rig.Form->Enabled(u"CbbxP40"_s));
  ScriptedPrompts none;
  // Defaults go to controls that are disabled in their own right. P42 belongs to a disabled group
  // and changes from 45 to 30, while P40 only sits on a disabled page and keeps its empty
  // selection. Going by isEnabled would overwrite values on a page that is merely locked for the
  // moment.
  rig.Rules->FillMissingParameters();
  QCOMPARE(rig.Form->Text(u"EGrpP42"_s, 0), u"30"_s);
  QCOMPARE(rig.Form->Index(u"CbbxP40"_s), -1);
}

// The rigs create real widgets, which need an application object, and this main function supplies
// it before any slot runs. The moc file is included below because the class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_MAIN(TstParamRules)
#include "tst_paramrules.moc"
