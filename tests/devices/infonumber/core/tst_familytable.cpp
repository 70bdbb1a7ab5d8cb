// A device family of its own: entered in a table of its own, it opens its window through that table on the
// real scan of the simulated device, the form asks its entry for the core's config, the variant and the
// write policies, and the HW write goes through the protected sequence to the device.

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
};

QTEST_MAIN(TestFamilyTable)
#include "tst_familytable.moc"
