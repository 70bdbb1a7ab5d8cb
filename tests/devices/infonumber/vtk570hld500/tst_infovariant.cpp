// The variant of the VTK 570 and HLD 500 windows as tables: captions and identities from the hardware
// values, the offline hardware answer, the control rules (every row names a control of the layout, and the
// conditions), and the languages the windows show.
#include <QTest>

#include "core/langtexts.h"
#include "devices/infonumber/vtk570hld500/infovariant.h"
#include "devices/infonumber/core/pagelayout.h"

using namespace Qt::StringLiterals;

// Checks how hardware values and an identification string become a window's caption, identity
// bytes and refusal flag, and how the rules that switch its controls are read and applied. The
// values come from small maps, or from a simulated hardware answer that is fed through the same
// Build() helper, so online and offline captions are held to one path. The rule tests load the
// real rules against the real layout, then try single conditions and broken lines on their own.
// The last test covers which language a window and its item lists fall back to.
Q_DECLARE_METATYPE(TInfoModel)

namespace {

using TValues = QMap<int, int>;

// A number absent from the map reads as 0, so a row lists just the values it cares about. A row
// without 3166, for example, is an ordinary device and not a customer variant.
TInfoVariant Build(TInfoModel model, const TValues& values, const QString& ident) {
  return BuildVariant(model, [&](int number) { return double(values.value(number)); }, ident);
}

}  // namespace

class TestInfoVariant : public QObject {
  Q_OBJECT

 private slots:
  // The identity is a run of two-byte values, high byte first: 3166, 3167, 3826, 3827, 3828, for
  // the HLD 500 also 3829, and last 3176. In the first row 3167 = 570 gives 02 3a and 3176 = 2
  // gives the closing 00 02. Caption and identity can treat a value differently: 3826 = 0x103
  // enters the identity as 00 03, yet the caption shows no W.
  void captionAndIdentity_data() {
    QTest::addColumn<TInfoModel>("model");
    QTest::addColumn<TValues>("values");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("identity");
    const auto vtk = TInfoModel::VTK570;
    const auto hld = TInfoModel::HLD500;
    QTest::addRow("VTK W C1 F1")
        << vtk << TValues{{3167, 570}, {3826, 3}, {3827, 1}, {3828, 1}, {3176, 2}} << u"VTK 570 W C1 F1 Fw02"_s
        << QByteArray::fromHex("0000023a000300010001" "0002");
    // A 3826 of 7 has no letter in the caption, but the identity still carries it as 00 07.
    QTest::addRow("VTK mains 7") << vtk << TValues{{3167, 570}, {3826, 7}, {3827, 0}, {3828, 2}}
                                 << u"VTK 570 C0 F2 Fw02"_s << QByteArray::fromHex("0000023a000700000002" "0000");
    // A 3828 of 5 drops the F part from the caption, while the identity keeps 00 05. A 3826 of 0
    // shows as P.
    QTest::addRow("VTK capacity 5") << vtk << TValues{{3167, 570}, {3826, 0}, {3827, 1}, {3828, 5}}
                                    << u"VTK 570 P C1 Fw02"_s << QByteArray::fromHex("0000023a000000010005" "0000");
    // The high byte of every number but the type is not part of the identity.
    QTest::addRow("VTK high bytes") << vtk << TValues{{3167, 570}, {3826, 0x103}, {3827, 1}, {3828, 1}, {3176, 0x202}}
                                    << u"VTK 570 C1 F1 Fw02"_s << QByteArray::fromHex("0000023a000300010001" "0002");
    QTest::addRow("HLD 505") << hld << TValues{{3167, 505}, {3826, 3}, {3827, 1}, {3828, 1}, {3829, 1}}
                             << u"HLD 505 W C1 F1 H1 Fw02"_s
                             << QByteArray::fromHex("000001f9000300010001" "00010000");
    // Type 501 is captioned HLD 500, unlike 505, but the identity keeps the real type as 01 f5.
    // 3827 and 3829 are left out and so appear as C0 and H0.
    QTest::addRow("HLD other type") << hld << TValues{{3167, 501}, {3826, 1}, {3828, 0}}
                                    << u"HLD 500 Q C0 F0 H0 Fw02"_s
                                    << QByteArray::fromHex("000001f5000100000000" "00000000");
  }
  void captionAndIdentity() {
    QFETCH(TInfoModel, model);
    QFETCH(TValues, values);
    QFETCH(QString, caption);
    QFETCH(QByteArray, identity);
    // Every row gets the same identification string, and every caption ends in Fw02, including
    // those of rows that set no 3176.
    const TInfoVariant v = Build(model, values, u"0102570"_s);
    QVERIFY(!v.Refused);
    QCOMPARE(v.Caption, caption);
    // Comparing as hex text makes a failure print readable bytes.
    QCOMPARE(v.Identity.toHex(), identity.toHex());
    // Six values of two bytes make 12; the extra 3829 of the HLD 500 makes 14.
    QCOMPARE(v.Identity.size(), model == TInfoModel::VTK570 ? 12 : 14);
    // The type name follows the model and not 3167, so the HLD 505 row still expects HLD 500.
    QCOMPARE(v.DeviceTypeName, model == TInfoModel::VTK570 ? u"VTK 570"_s : u"HLD 500"_s);
  }

  // A customer variant: the VTK 570 refuses it, the HLD 500 serves it.
  void customerVariant() {
    QVERIFY(Build(TInfoModel::VTK570, {{3166, 1}}, u"0102570"_s).Refused);
    const TInfoVariant hld = Build(TInfoModel::HLD500, {{3166, 1}, {3167, 500}}, u"0103500"_s);
    QVERIFY(!hld.Refused);
    // The first two bytes are 3166, so a customer device has a different identity from a standard
    // one with otherwise equal values.
    QCOMPARE(hld.Identity.left(2).toHex(), QByteArray("0001"));
  }

  // The offline hardware answer becomes the values the caption is built from.
  void offlineHardware_data() {
    QTest::addColumn<TInfoModel>("model");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("gen");
    QTest::addColumn<QString>("caption");
    // Generation 0 is expected to show as Fw01, whereas 3 and 12 below show as Fw03 and Fw12.
    QTest::addRow("VTK C0 F2") << TInfoModel::VTK570 << u"C0 F2"_s << 0 << u"VTK 570 W C0 F2 Fw01"_s;
    QTest::addRow("VTK default") << TInfoModel::VTK570 << u"C1 F1"_s << 0 << u"VTK 570 W C1 F1 Fw01"_s;
    QTest::addRow("HLD gen 3") << TInfoModel::HLD500 << u"C1 F1 H1"_s << 3 << u"HLD 500 W C1 F1 H1 Fw03"_s;
    // The answer names only F0; the parts it leaves out must come out as C0 and H0, and the W
    // still appears.
    QTest::addRow("HLD gen 12") << TInfoModel::HLD500 << u"F0"_s << 12 << u"HLD 500 W C0 F0 H0 Fw12"_s;
  }
  void offlineHardware() {
    QFETCH(TInfoModel, model);
    QFETCH(QString, answer);
    QFETCH(int, gen);
    QFETCH(QString, caption);
    TValues values;
    // The pairs go into the same kind of map the other rows use; if a number came twice, the later
    // value would win.
    for (const auto& [number, value] : SimulatedHardware(model, answer)) values[number] = value;
    QCOMPARE(Build(model, values, SimulatedIdent(model, gen)).Caption, caption);
  }

  // Every rule names a control (and row or box) of the model's layout.
  void rulesNameLayoutControls_data() {
    QTest::addColumn<TInfoModel>("model");
    QTest::addRow("VTK 570") << TInfoModel::VTK570;
    QTest::addRow("HLD 500") << TInfoModel::HLD500;
  }
  void rulesNameLayoutControls() {
    QFETCH(TInfoModel, model);
    TControlRules rules;
    TPageLayout layout;
    QStringList errors;
    QVERIFY2(rules.Load(model, &errors), qPrintable(errors.join(u'\n')));
    QVERIFY(layout.Load(model, &errors));
    // Without a lower bound, a nearly empty rule table would let the loop below pass having
    // checked next to nothing.
    QVERIFY(rules.Rules.size() > 50);
    QWidget parent;
    const TControlSet controls = BuildControlSet(layout, &parent, 99, LangGerman);
    // The first rule without a match ends the test, and its message gives the rule's place and
    // control name.
    for (const TControlRule& r : rules.Rules)
      QVERIFY2(controls.Find(r.Control, r.Part), qPrintable(r.Where + u": "_s + r.Control));
  }

  // The rows sit on the edges of the comparisons: gen>=3 holds at 3 and fails at 2. A leading !
  // reverses the result, so !caption:C0 is false for a caption that contains C0.
  void ruleConditions_data() {
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("gen");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("holds");
    QTest::addRow("online") << u"online"_s << true << 0 << QString() << true;
    QTest::addRow("offline when online") << u"offline"_s << true << 0 << QString() << false;
    QTest::addRow("gen>=3 at 3") << u"gen>=3"_s << true << 3 << QString() << true;
    QTest::addRow("gen>=3 at 2") << u"gen>=3"_s << true << 2 << QString() << false;
    QTest::addRow("gen<2 at 1") << u"gen<2"_s << true << 1 << QString() << true;
    QTest::addRow("caption F1") << u"caption:F1"_s << true << 0 << u"VTK 570 W C1 F1 Fw02"_s << true;
    QTest::addRow("not caption C0") << u"!caption:C0"_s << true << 0 << u"VTK 570 W C0 F1 Fw02"_s << false;
  }
  void ruleConditions() {
    QFETCH(QString, when);
    QFETCH(bool, online);
    QFETCH(int, gen);
    QFETCH(QString, caption);
    QFETCH(bool, holds);
    // The braces fill the state in the order online, generation, caption.
    QCOMPARE(TControlRules::Holds(when, {online, gen, caption}), holds);
  }

  // Five lines go in. The first is good; the others have, in turn, an unknown first word, an
  // unknown action, an unknown condition and no condition. Parse returns false, but still keeps
  // the good rule and reports one error for each bad line.
  void badRulesAreReported() {
    TControlRules rules;
    QStringList errors;
    QVERIFY(!TControlRules::Parse(u"r.txt"_s,
                                  u"buttons\tA\tenable\talways\nnone\tB\tenable\talways\nvariant\tC\tpaint\talways\n"
                                  "variant\tD\tdash:1\tsometimes\nbuttons\tE\tenable\n"_s,
                                  &rules, &errors));
    QCOMPARE(rules.Rules.size(), 1);
    QCOMPARE(errors.size(), 4);
    // Line numbers count from 1, so the first bad line is reported as 2.
    QVERIFY(errors.first().startsWith(u"r.txt:2: "_s));
  }

  // Languages: German and English as they are; the other five show English; Japanese, which the tables lack,
  // German. The variant combos' lists follow the window's language.
  void languages_data() {
    // Window and list language are separate columns because two functions decide them, although
    // they agree in every row.
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("lists");
    QTest::addRow("German") << int(LangGerman) << int(LangGerman) << int(LangGerman);
    QTest::addRow("English") << int(LangEnglish) << int(LangEnglish) << int(LangEnglish);
    QTest::addRow("Spanish") << int(LangSpanish) << int(LangEnglish) << int(LangEnglish);
    QTest::addRow("Japanese") << int(LangJapanese) << int(LangGerman) << int(LangGerman);
  }
  void languages() {
    QFETCH(int, language);
    QFETCH(int, window);
    QFETCH(int, lists);
    QCOMPARE(InfoWindowLanguage(language), window);
    QCOMPARE(InfoItemListLanguage(language), lists);
  }
};

// Creates the application object that the QWidget in rulesNameLayoutControls() needs.
QTEST_MAIN(TestInfoVariant)
#include "tst_infovariant.moc"
