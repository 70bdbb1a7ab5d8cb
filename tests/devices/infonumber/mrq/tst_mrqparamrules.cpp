// The MRQ 7xx parameter page's rules on a bare control set: the coupling handlers (safety time to ignition
// time, P30 with P26 and P31, the P36 combo into its edit, P45 to P46), the defaults each variant puts into
// the parameters it does not use, and what every write does first (the defaults, the ignition times again,
// whole values), and the device's raw values to what the controls show and back on the real parameter list.

#include <QTabWidget>
#include <QTest>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "core/viewlistccom.h"
#include "devices/infonumber/core/controlrules.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/core/paramdefaults.h"
#include "devices/infonumber/core/parameterjobs.h"
#include "devices/infonumber/core/paramform.h"
#include "devices/infonumber/core/ruleapply.h"
#include "devices/infonumber/mrq/mrqfamily.h"
#include "devices/infonumber/mrq/mrqparamrules.h"
#include "sim/simprofile.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

using TValues = QMap<int, int>;
using TSets = QList<QPair<QString, QString>>;  // "control" or "control:row", then an item index or "text=..."

// The MRQ's controls without a window, the variant's rules applied as a window applies them (pages as tabs).
struct TBareMrq {
  TPageLayout Layout;
  QWidget Parent;
  TControlSet Set;
  std::unique_ptr<TParamControls> Form;
  std::unique_ptr<TMrqParamRules> Rules;

  explicit TBareMrq(const TValues& values) {
    QStringList errors;
    if (!Layout.Load(TInfoModel::MRQ700, &errors)) qWarning("%s", qPrintable(errors.join(u'\n')));
    Set = BuildControlSet(Layout, &Parent, 1, LangGerman);
    const auto value = [&values](int number) { return double(values.value(number, 0)); };
    const QString caption = MrqVariant(value, u"KS01"_s).Caption;
    TRuleTarget target;
    target.Controls = &Set;
    target.Model = TInfoModel::MRQ700;
    target.Language = LangGerman;
    target.Show = [this](const QString& name, bool on) {
      QWidget* w = Set.Control(name);
      for (QWidget* up = w ? w->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(up); tabs && tabs->indexOf(w) >= 0)
          return tabs->setTabVisible(tabs->indexOf(w), on);
      if (w) w->setVisible(on);
    };
    ApplyControlRules(InfoControlRules(TInfoModel::MRQ700).Applying(u"variant"_s, {true, 1, caption, value}),
                      target);
    Form = std::make_unique<TParamControls>(&Set, caption, 1, LangGerman);
    Rules = std::make_unique<TMrqParamRules>(*Form);
  }
  // The parameter list bound to the controls, as a window has it for its read and write.
  ParameterJobs& Jobs() {
    if (!m_jobs) {
      QStringList errors;
      TInfoListTables tables;
      if (!tables.Load(TInfoModel::MRQ700, &errors) || !tables.Build(m_lists, 1, Set.Lookup(), &errors))
        qWarning("%s", qPrintable(errors.join(u'\n')));
      Form->List = &m_lists.ParameterList;
      m_jobs = std::make_unique<ParameterJobs>(TInfoModel::MRQ700, *Form, *Rules, m_lists.ParameterList,
                                               ParameterBindings(TInfoModel::MRQ700, 1));
    }
    return *m_jobs;
  }
  TViewListCCom& List() { return m_lists.ParameterList; }
  const TXChgListItem* Entry(qint32 id) {
    for (const TXChgListItem& e : *List().IdList)
      if (e.InfoNr == id) return &e;
    return nullptr;
  }

  // "name" or "name:row" set to an item index or ("text=...") a text.
  void Apply(const TSets& sets) {
    for (const auto& [control, what] : sets) {
      const QStringList p = control.split(u':');
      if (what.startsWith(u"text="_s))
        Form->SetText(p[0], p.value(1, u"-1"_s).toInt(), what.mid(5));
      else
        Form->SetIndex(p[0], what.toInt());
    }
  }
  // The same form of what a control shows: its item index, or for an edit row "text=" and its text.
  QString Shown(const QString& control) const {
    const QStringList p = control.split(u':');
    if (p.size() > 1) return u"text="_s + Form->Text(p[0], p[1].toInt());
    return QString::number(Form->Index(p[0]));
  }

 private:
  TInfoLists m_lists;
  std::unique_ptr<ParameterJobs> m_jobs;
};

// A text with the locale's decimal separator.
QString Dec(const char* text) { return u"text="_s + FixDecimalSeparator(QLatin1String(text)); }

}  // namespace

class TestMrqParamRules : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TLangTexts::Instance().SetLanguage(LangEnglish); }

  void tablesLoad() {
    TParamDefaults defaults;
    QStringList errors;
    QVERIFY2(defaults.Load(TInfoModel::MRQ700, &errors), qPrintable(errors.join(u'\n')));
    // Every row names a control of the layout (and a page of it where it asks for one).
    TBareMrq bare({{3167, 80}});
    for (const TParamDefault& row : defaults.Rows) {
      QVERIFY2(bare.Set.Find(row.Control, row.Row), qPrintable(row.Where));
      if (row.When == TParamDefault::PageHidden) QVERIFY2(bare.Set.Control(row.WhenArg), qPrintable(row.Where));
    }
  }

  // A handler run on the controls as set: what the controls it couples show.
  void coupling_data() {
    QTest::addColumn<TValues>("hw");
    QTest::addColumn<TSets>("sets");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<TSets>("shown");
    const TValues air780{{3162, 1}, {3167, 80}};
    const TValues air760{{3162, 1}, {3167, 60}};
    QTest::addRow("P22 3 s") << air780 << TSets{{u"RGrpP22"_s, u"0"_s}} << u"RGrpP22"_s
                             << TSets{{u"EGrpP2x:2"_s, Dec("1.8")}};
    QTest::addRow("P22 5 s") << air780 << TSets{{u"RGrpP22"_s, u"1"_s}} << u"RGrpP22"_s
                             << TSets{{u"EGrpP2x:2"_s, Dec("3.0")}};
    QTest::addRow("P22 10 s") << air780 << TSets{{u"RGrpP22"_s, u"2"_s}} << u"RGrpP22"_s
                              << TSets{{u"EGrpP2x:2"_s, Dec("6.0")}};
    QTest::addRow("P22 none") << air780 << TSets{{u"RGrpP22"_s, u"-1"_s}, {u"EGrpP2x:2"_s, u"text=4"_s}}
                              << u"RGrpP22"_s << TSets{{u"EGrpP2x:2"_s, Dec("1.8")}};
    QTest::addRow("P24 3 s") << air780 << TSets{{u"RGrpP24"_s, u"0"_s}} << u"RGrpP24"_s
                             << TSets{{u"EGrpP25:1"_s, Dec("2.0")}};
    QTest::addRow("P24 5 s") << air780 << TSets{{u"RGrpP24"_s, u"1"_s}} << u"RGrpP24"_s
                             << TSets{{u"EGrpP25:1"_s, Dec("4.0")}};
    QTest::addRow("P24 10 s") << air780 << TSets{{u"RGrpP24"_s, u"2"_s}} << u"RGrpP24"_s
                              << TSets{{u"EGrpP25:1"_s, Dec("9.0")}};
    QTest::addRow("P24 none") << air780 << TSets{{u"RGrpP24"_s, u"-1"_s}} << u"RGrpP24"_s
                              << TSets{{u"EGrpP25:1"_s, Dec("2.0")}};
    QTest::addRow("P30 with V1 fixes P26 and P31")
        << air760 << TSets{{u"RGrpP26"_s, u"1"_s}, {u"RGrpP31"_s, u"1"_s}, {u"RGrpP30"_s, u"1"_s}} << u"RGrpP30"_s
        << TSets{{u"RGrpP26"_s, u"0"_s}, {u"RGrpP31"_s, u"0"_s}, {u"enabled:RGrpP31"_s, u"0"_s},
                 {u"enabled:RGrpP26"_s, u"0"_s}};
    QTest::addRow("P30 external frees P26 and P31 on an MRQ 760")
        << air760 << TSets{{u"RGrpP30"_s, u"0"_s}, {u"RGrpP26"_s, u"1"_s}} << u"RGrpP26"_s
        << TSets{{u"RGrpP26"_s, u"1"_s}, {u"enabled:RGrpP31"_s, u"1"_s}, {u"enabled:RGrpP26"_s, u"1"_s}};
    QTest::addRow("P26 stays fixed on an MRQ 780")
        << air780 << TSets{{u"RGrpP30"_s, u"0"_s}} << u"RGrpP30"_s
        << TSets{{u"enabled:RGrpP31"_s, u"1"_s}, {u"enabled:RGrpP26"_s, u"0"_s}};
    QTest::addRow("P26 stays fixed on a customer-specific MRQ 760")
        << TValues{{3162, 1}, {3166, 1}, {3167, 61}} << TSets{{u"RGrpP30"_s, u"0"_s}} << u"RGrpP30"_s
        << TSets{{u"enabled:RGrpP26"_s, u"0"_s}};
    QTest::addRow("P36 combo 10") << air780 << TSets{{u"CbBxP36"_s, u"3"_s}} << u"CbBxP36"_s
                                  << TSets{{u"EGrpP36:0"_s, u"text=10"_s}};
    QTest::addRow("P36 combo none") << air780 << TSets{{u"CbBxP36"_s, u"-1"_s}, {u"EGrpP36:0"_s, u"text=7"_s}}
                                    << u"CbBxP36"_s << TSets{{u"EGrpP36:0"_s, u"text=0"_s}};
    QTest::addRow("P45 to P46") << air760 << TSets{{u"CbbxP45"_s, u"1"_s}} << u"CbbxP45"_s
                                << TSets{{u"cbbxP46"_s, u"1"_s}};
    QTest::addRow("P45 none to P46") << air760 << TSets{{u"cbbxP46"_s, u"1"_s}, {u"CbbxP45"_s, u"-1"_s}}
                                     << u"CbbxP45"_s << TSets{{u"cbbxP46"_s, u"-1"_s}};
  }
  void coupling() {
    QFETCH(TValues, hw);
    QFETCH(TSets, sets);
    QFETCH(QString, handler);
    QFETCH(TSets, shown);
    TBareMrq bare(hw);
    bare.Apply(sets);
    QVERIFY(bare.Rules->HandledCombos().contains(handler));
    bare.Rules->Changed(handler);
    for (const auto& [control, expected] : shown) {
      if (control.startsWith(u"enabled:"_s)) {
        QCOMPARE(bare.Form->Enabled(control.mid(8)), expected == u"1"_s);
        continue;
      }
      QCOMPARE(bare.Shown(control), expected);
    }
  }

  // After the variant caption P46 follows P45, which the caption presets on all but an MRQ 760.
  void variantCopiesP45() {
    TBareMrq bare({{3167, 80}});
    bare.Form->SetIndex(u"cbbxP46"_s, 1);
    bare.Rules->VariantBuilt();
    QCOMPARE(bare.Form->Index(u"CbbxP45"_s), 0);
    QCOMPARE(bare.Form->Index(u"cbbxP46"_s), 0);
  }

  // What a write fills in for the parameters the variant does not use; every control starts at item 1 or
  // with the text "9".
  void defaults_data() {
    QTest::addColumn<TValues>("hw");
    QTest::addColumn<TSets>("shown");
    QTest::addRow("MRQ 780 with air valve: nothing but the ignition times")
        << TValues{{3162, 1}, {3165, 1}, {3167, 80}}
        << TSets{{u"RGrpP33"_s, u"1"_s}, {u"RGrpP35"_s, u"1"_s}, {u"RGrpP24"_s, u"1"_s}, {u"RGrpP10"_s, u"1"_s},
                 {u"EGrpP04:0"_s, u"text=9"_s}, {u"EGrpP05:0"_s, u"text=9"_s}, {u"RGrpP42"_s, u"1"_s},
                 {u"RGrpP30"_s, u"1"_s}, {u"EGrpP2x:2"_s, Dec("3.0")}, {u"EGrpP25:1"_s, Dec("4.0")}};
    QTest::addRow("MRQ 760 without air valve: no burner 2, no air page")
        << TValues{{3165, 1}, {3167, 60}}
        << TSets{{u"RGrpP24"_s, u"0"_s}, {u"EGrpP25:0"_s, u"text=0"_s}, {u"EGrpP25:1"_s, Dec("2.0")},
                 {u"RGrpP11"_s, u"0"_s}, {u"RGrpP13"_s, u"0"_s}, {u"EGrpP05:0"_s, u"text=1"_s},
                 {u"RGrpP16"_s, u"0"_s}, {u"RGrpP31"_s, u"0"_s}, {u"RGrpP30"_s, u"0"_s}, {u"RGrpP26"_s, u"0"_s},
                 {u"RGrpP32"_s, u"0"_s}, {u"EGrpP36:0"_s, u"text=0"_s}, {u"CbBxP36"_s, u"0"_s},
                 {u"RGrpP42"_s, u"1"_s}, {u"RGrpP33"_s, u"1"_s}, {u"RGrpP10"_s, u"1"_s}};
    QTest::addRow("FM/CSA: one start attempt")
        << TValues{{3162, 1}, {3167, 80}, {3176, 2}}
        << TSets{{u"RGrpP10"_s, u"0"_s}, {u"RGrpP11"_s, u"0"_s}, {u"RGrpP33"_s, u"0"_s}, {u"RGrpP13"_s, u"1"_s}};
    QTest::addRow("UV monitoring on an MRQ 760: P35 and both thresholds")
        << TValues{{3162, 1}, {3164, 1}, {3165, 1}, {3167, 60}}
        << TSets{{u"RGrpP35"_s, u"0"_s}, {u"EGrpP04:0"_s, u"text=1"_s}, {u"EGrpP05:0"_s, u"text=1"_s},
                 {u"RGrpP33"_s, u"1"_s}};
    QTest::addRow("UV monitoring on an MRQ 780: P04 stays")
        << TValues{{3162, 1}, {3164, 1}, {3167, 80}}
        << TSets{{u"RGrpP35"_s, u"0"_s}, {u"EGrpP04:0"_s, u"text=9"_s}, {u"EGrpP05:0"_s, u"text=1"_s}};
    QTest::addRow("replacement K1: no high temperature")
        << TValues{{3162, 1}, {3163, 1}, {3165, 1}, {3167, 48}}
        << TSets{{u"RGrpP33"_s, u"0"_s}, {u"RGrpP42"_s, u"1"_s}, {u"RGrpP24"_s, u"0"_s}};
  }
  void defaults() {
    QFETCH(TValues, hw);
    QFETCH(TSets, shown);
    TBareMrq bare(hw);
    for (const TParamBinding& b : ParameterBindings(TInfoModel::MRQ700, 1)) {
      if (b.Row >= 0)
        bare.Form->SetText(b.Control, b.Row, u"9"_s);
      else
        bare.Form->SetIndex(b.Control, 1);
    }
    bare.Form->SetIndex(u"CbBxP36"_s, 1);
    bare.Rules->BeforeWrite();
    for (const auto& [control, expected] : shown) QCOMPARE(bare.Shown(control), expected);
  }

  // The edits of whole seconds and tenths of a microampere are rounded before a write, halves to even.
  void wholeValues_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::addRow("P21 12.5") << u"EGrpP21:0"_s << u"12.5"_s << u"12"_s;
    QTest::addRow("P21 13.5") << u"EGrpP21:0"_s << u"13.5"_s << u"14"_s;
    QTest::addRow("P23 2.6") << u"EGrpP2x:0"_s << u"2.6"_s << u"3"_s;
    QTest::addRow("P20 empty stays") << u"EGrpP2x:1"_s << QString() << QString();
    QTest::addRow("P25 4.4") << u"EGrpP25:0"_s << u"4.4"_s << u"4"_s;
    QTest::addRow("P36 7.5") << u"EGrpP36:0"_s << u"7.5"_s << u"8"_s;
  }
  void wholeValues() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, written);
    TBareMrq bare({{3162, 1}, {3167, 80}});
    const QStringList p = control.split(u':');
    bare.Form->SetText(p[0], p[1].toInt(), FixDecimalSeparator(text));
    bare.Rules->BeforeWrite();
    QCOMPARE(bare.Form->Text(p[0], p[1].toInt()).trimmed(), written);
  }

  // A read's raw value as the control shows it, then the user's change and the raw value the write carries:
  // tenths for times, whole µA from tenths, radio items by their list factor and offset, P36 by its carrier.
  void conversions_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("control");  // "name" (item index) or "name:row" (text)
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("written");
    QTest::addRow("P04 1.0 uA to 2") << 3110 << 10 << u"EGrpP04:0"_s << u"text=1"_s << u"text=2"_s << 20;
    QTest::addRow("P21 12 s to 25") << 3127 << 120 << u"EGrpP21:0"_s << u"text=12"_s << u"text=25"_s << 250;
    // The ignition time follows the safety time again before every write: the user's 4.5 goes back to 3.0.
    QTest::addRow("ignition 1 held by P22") << 3155 << 30 << u"EGrpP2x:2"_s << Dec("3.0") << Dec("4.5") << 30;
    QTest::addRow("P22 5 s to 10 s") << 3128 << 50 << u"RGrpP22"_s << u"1"_s << u"2"_s << 100;
    QTest::addRow("P10 one attempt to two") << 3116 << 1 << u"RGrpP10"_s << u"0"_s << u"1"_s << 2;
    QTest::addRow("P14 1 s to 2 s") << 3120 << 10 << u"RGrpP14"_s << u"0"_s << u"1"_s << 20;
    QTest::addRow("P36 10 s to 25 s") << 3142 << 100 << u"CbBxP36"_s << u"3"_s << u"5"_s << 250;
  }
  void conversions() {
    QFETCH(int, id);
    QFETCH(int, raw);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    QFETCH(QString, change);
    QFETCH(int, written);
    TBareMrq bare({{3162, 1}, {3165, 1}, {3167, 80}});
    ParameterJobs& jobs = bare.Jobs();
    bare.List().ReadControls();
    // The read: the simulated device's factory values, then the row's.
    SimProfile device;
    QString error;
    QVERIFY2(SimProfile::Prepare(u"mrq780"_s, QString(), -1, {}, &device, &error), qPrintable(error));
    for (const TXChgListItem& e : *bare.List().IdList)
      bare.List().ApplyRaw(e.InfoNr, device.Numbers.value(quint16(e.InfoNr)).Value);
    bare.List().ApplyRaw(id, raw);
    {
      ScriptedPrompts quiet;
      jobs.ReadComplete();
      QVERIFY(quiet.Shown().isEmpty());
    }
    QCOMPARE(bare.Shown(control), shown);
    bare.Apply({{control, change}});
    ScriptedPrompts prompts;
    // Nothing changed in the end: the question, answered Yes, writes every value as it stands.
    if (written == raw) prompts.ExpectMessage(u"No data changed"_s, PbYes);
    QVERIFY(jobs.PrepareWrite(false));
    QVERIFY(prompts.AllAnswered());
    QVERIFY(bare.Entry(id));
    QCOMPARE(bare.Entry(id)->WriteValue, written);
  }
};

QTEST_MAIN(TestMrqParamRules)
#include "tst_mrqparamrules.moc"
