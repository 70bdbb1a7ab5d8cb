// A device family of its own: entered in a table of its own, it opens its window through that table on the
// real scan of the simulated device, the form asks its entry for the core's config, the variant and the
// write policies, and the HW write goes through the protected sequence to the device. The program's own
// entries: each list write and service group as its window's description has them, every entry in the table
// below, and the service group's caption as the window opened on its simulated device shows it.

#include <QFile>
#include <QGroupBox>
#include <QSet>
#include <QTest>

#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/core/inforoles.h"
#include "tests/devices/infonumber/openedwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 20000;

}  // namespace

class TestFamilyTable : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  void familyOfItsOwnOpensAndWrites() {
    // The VTK 570's entry under another name, counting what the form asks of it.
    int configs = 0, specs = 0, variants = 0;
    TInfoFamily f = InfoFamily(TInfoModel::VTK570);
    f.Name = u"Stand-in"_s;
    f.Config = [&configs, config = f.Config](int gen) {
      ++configs;
      return config(gen);
    };
    f.WriteSpec = [&specs, spec = f.WriteSpec](int gen) {
      ++specs;
      return spec(gen);
    };
    f.Variant = [&variants, variant = f.Variant](const std::function<double(int)>& value, const QString& ident) {
      ++variants;
      return variant(value, ident);
    };
    f.OpenWindow = [](const TInfoFamily& self, const TWindowContext& context) -> QWidget* {
      return new TInfoNumberForm(self, context);
    };
    TInfoFamilies table;
    QStringList errors;
    QVERIFY2(table.Add(f, &errors), qPrintable(errors.join(u'\n')));

    TOpenedInfoWindow w(u"vtk570"_s, 2, {{3826, 3}, {3827, 1}, {3828, 1}, {3176, 2}});
    table.RegisterWindows(w.Rig->Registry);  // in place of the program's entry
    QVERIFY(w.Open());
    QCOMPARE(&w.Form->Family(), table.Find(TInfoModel::VTK570));
    QVERIFY(QTest::qWaitFor(
        [&] { return !w.Form || (w.Form->Pages()->isEnabled() && !w.Form->Core().Running(infojob::HW)); }, WaitMs));
    QVERIFY(w.Form);
    QVERIFY(configs > 0);
    QVERIFY(specs > 0);
    QVERIFY(variants > 0);
    QVERIFY(w.Form->Caption().startsWith(u"VTK 570"_s));

    w.Rig->Sim()->SetAccessLevel(40);
    QVERIFY(w.WriteMarket(3, WaitMs));
    QCOMPARE(w.Rig->Sim()->InfoValue(3176), quint16(3));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QCOMPARE(w.Form->Core().BusyCount(), 0);
  }

  // What each window's description gives the entry: the list write's focus on a row out of its limits, its
  // question before writing rows nobody changed, an unselected combo left out of it, and the service group's
  // caption. A setting left at the table's default where the description gives another fails here.
  void programEntries_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("focus");
    QTest::addColumn<bool>("ask");
    QTest::addColumn<bool>("skipUnselected");
    QTest::addColumn<QString>("serviceCaption");
    QTest::addRow("VTK 570") << int(TInfoModel::VTK570) << u"vtk570"_s << true << true << false << u"K8"_s;
    QTest::addRow("HLD 500") << int(TInfoModel::HLD500) << u"hld500"_s << true << true << false << u"K8"_s;
    QTest::addRow("VTK 5xx") << int(TInfoModel::VTK5xx) << u"vtk560"_s << true << true << false << u"K8"_s;
    QTest::addRow("MRQ 7xx") << int(TInfoModel::MRQ700) << u"mrq748"_s << true << true << true << u"K8"_s;
    QTest::addRow("MRZ 700/710") << int(TInfoModel::MRZ) << u"mrz700"_s << true << true << false << u"Kxx"_s;
    QTest::addRow("JNP 121") << int(TInfoModel::JNP121) << u"jnp121"_s << true << true << false << u"Kxx"_s;
    QTest::addRow("UKN 2xx") << int(TInfoModel::UKN2xx) << u"ukp244"_s << true << true << false << u"Kxx"_s;
  }
  void programEntries() {
    QFETCH(int, model);
    QFETCH(QString, device);
    QFETCH(bool, focus);
    QFETCH(bool, ask);
    QFETCH(bool, skipUnselected);
    QFETCH(QString, serviceCaption);
    const TInfoFamily* f = InfoFamilies().Find(TInfoModel(model));
    QVERIFY(f);
    QCOMPARE(f->ListWrites.FocusOutOfLimits, focus);
    QCOMPARE(f->ListWrites.AskWhenUnchanged, ask);
    QCOMPARE(f->ListWrites.SkipUnselectedCombos, skipUnselected);
    QCOMPARE(f->ServiceGroupCaption, serviceCaption);

    TOpenedInfoWindow w(device, -1, {});
    // The VTK 5xx names its rows from two files in the work folder; the others read none.
    for (const char* name : {"Infonummern_varnik.csv", "FCodes_varnik.csv"}) {
      QFile file(w.Rig->WorkDirectory() + u'/' + QLatin1String(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(w.Open());
    QCOMPARE(&w.Form->Family(), f);
    auto* group = qobject_cast<QGroupBox*>(w.Form->Control(u"GrpBxK8"_s));
    QVERIFY(group);
    QCOMPARE(group->title(), serviceCaption);
  }

  // A family added to the program has its row above.
  void everyEntryHasItsRow() {
    QSet<int> rows;
    for (TInfoModel m : {TInfoModel::VTK570, TInfoModel::HLD500, TInfoModel::VTK5xx, TInfoModel::MRQ700,
                         TInfoModel::MRZ, TInfoModel::JNP121, TInfoModel::UKN2xx})
      rows.insert(int(m));
    QSet<int> entries;
    for (const TInfoFamily& f : InfoFamilies().All()) entries.insert(int(f.Model));
    QCOMPARE(entries, rows);
  }
};

QTEST_MAIN(TestFamilyTable)
#include "tst_familytable.moc"
