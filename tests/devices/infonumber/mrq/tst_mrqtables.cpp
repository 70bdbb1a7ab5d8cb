// The MRQ 7xx window's data files: each loads whole, names only controls of the layout and texts of its
// language table, and the HW list binds the numbers the variant and the HW page rely on.

#include <QComboBox>
#include <QTest>
#include <memory>

#include "core/langtexts.h"
#include "core/widgets/radiogroup.h"
#include "devices/infonumber/core/controlrules.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/infolang.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/infonumberwindows.h"
#include "devices/infonumber/mrq/mrqfamily.h"
#include "sim/simprofile.h"

using namespace Qt::StringLiterals;

class TestMrqTables : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    InitInfoNumberResources();
    InfoFamilies();
  }

  // Every file loads without a bad row; every key the layout names has a German text.
  void filesLoad() {
    QStringList errors;
    TInfoListTables tables;
    TPageLayout layout;
    TControlRules rules;
    QVERIFY(tables.Load(TInfoModel::MRQ700, &errors));
    QVERIFY(layout.Load(TInfoModel::MRQ700, &errors));
    QVERIFY(rules.Load(TInfoModel::MRQ700, &errors));
    QCOMPARE(errors, QStringList());
    const TLangTable& texts = InfoLangTable(TInfoModel::MRQ700);
    QCOMPARE(texts.Errors, QStringList());
    for (const TLayoutLine& l : layout.Lines)
      for (const QString& key : {l.CaptionKey, l.ItemsKey})
        if (!key.isEmpty() && !key.startsWith(u"codes:"_s)) QVERIFY2(texts.Find(key), qPrintable(l.Where + u": no text "_s + key));
    // The rules name controls (and rows or boxes) the layout builds.
    QWidget parent;
    const TControlSet controls = BuildControlSet(layout, &parent, 1, LangGerman);
    for (const TControlRule& r : rules.Rules)
      QVERIFY2(controls.Find(r.Control, r.Part), qPrintable(r.Where + u": no control "_s + r.Control));
  }

  // The HW list: seven option boxes, eight rows with their ranges, the market; read fifteen numbers at once.
  void hwList_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("part");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addRow("reserve 1") << 3160 << u"ChkGrpMB0003"_s << 0 << 0.0 << 0.0;
    QTest::addRow("customer variant") << 3166 << u"ChkGrpMB0003"_s << 6 << 0.0 << 0.0;
    QTest::addRow("device type") << 3167 << u"EGrpHWParas"_s << 0 << 48.0 << 81.0;
    QTest::addRow("ion offset 1") << 3168 << u"EGrpHWParas"_s << 1 << 48.0 << 58.0;
    QTest::addRow("ion test 2") << 3171 << u"EGrpHWParas"_s << 4 << 37.0 << 47.0;
    QTest::addRow("lock 10 s") << 3174 << u"EGrpHWParas"_s << 7 << 0.0 << 255.0;
    QTest::addRow("market") << 3176 << u"CbBxMarkt"_s << -1 << 0.0 << 0.0;
  }
  void hwList() {
    QFETCH(int, number);
    QFETCH(QString, control);
    QFETCH(int, part);
    QFETCH(double, min);
    QFETCH(double, max);
    TInfoListTables tables;
    QStringList errors;
    QVERIFY(tables.Load(TInfoModel::MRQ700, &errors));
    const QList<TInfoListRow> rows = tables.RowsOf(u"HWList"_s, 1);
    QCOMPARE(rows.size(), 16);
    const auto it = std::find_if(rows.begin(), rows.end(), [number](const TInfoListRow& r) { return r.InfoNr == number; });
    QVERIFY(it != rows.end());
    QCOMPARE(it->Control, control);
    QCOMPARE(it->Part, part);
    QCOMPARE(it->HasLimits, max > 0);
    if (max > 0) {
      QCOMPARE(it->Min, min);
      QCOMPARE(it->Max, max);
    }
  }

  // The parameter list: 28 rows (3106 + P, the two ignition times) on the controls of the three inner pages,
  // each with its kind, factor and offset.
  void parameterList_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("part");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("max");
    QTest::addRow("P04") << 3110 << u"EGrpP04"_s << 0 << 0.1 << 0.0 << 20.0;
    QTest::addRow("P10 attempts") << 3116 << u"RGrpP10"_s << -1 << 1.0 << -1.0 << 0.0;
    QTest::addRow("P14 tenths") << 3120 << u"RGrpP14"_s << -1 << 0.1 << -1.0 << 0.0;
    QTest::addRow("P22 safety time") << 3128 << u"RGrpP22"_s << -1 << 0.02 << 0.0 << 0.0;
    QTest::addRow("ignition time 1") << 3155 << u"EGrpP2x"_s << 2 << 0.1 << 0.0 << 6.0;
    QTest::addRow("ignition time 2") << 3156 << u"EGrpP25"_s << 1 << 0.1 << 0.0 << 9.0;
    QTest::addRow("P45") << 3151 << u"CbbxP45"_s << -1 << 1.0 << 0.0 << 0.0;
    QTest::addRow("P42") << 3148 << u"RGrpP42"_s << -1 << 1.0 << 0.0 << 0.0;
  }
  void parameterList() {
    QFETCH(int, number);
    QFETCH(QString, control);
    QFETCH(int, part);
    QFETCH(double, factor);
    QFETCH(double, offset);
    QFETCH(double, max);
    TInfoListTables tables;
    QStringList errors;
    QVERIFY(tables.Load(TInfoModel::MRQ700, &errors));
    const QList<TInfoListRow> rows = tables.RowsOf(u"ParameterList"_s, 1);
    QCOMPARE(rows.size(), 28);
    const auto it = std::find_if(rows.begin(), rows.end(), [number](const TInfoListRow& r) { return r.InfoNr == number; });
    QVERIFY(it != rows.end());
    QCOMPARE(it->Control, control);
    QCOMPARE(it->Part, part);
    QCOMPARE(it->Factor.Value(), factor);
    QCOMPARE(it->Offset, offset);
    QCOMPARE(it->HasLimits, max > 0);
    if (max > 0) QCOMPARE(it->Max, max);
  }

  // The simulated devices hold every parameter of the list in block 3 (writable at level 10, 3153 the block's
  // cell), each with a value its control shows: an edit value within its range, an item of its radio group or
  // combo.
  void simulatedParameterBlock_data() {
    QTest::addColumn<QString>("device");
    for (const char* d : {"mrq748", "mrq760", "mrq780"}) QTest::addRow("%s", d) << QString::fromLatin1(d);
  }
  void simulatedParameterBlock() {
    QFETCH(QString, device);
    SimProfile profile;
    QString error;
    QVERIFY2(SimProfile::Prepare(device, QString(), -1, {}, &profile, &error), qPrintable(error));
    TInfoListTables tables;
    TPageLayout layout;
    QVERIFY(tables.Load(TInfoModel::MRQ700, nullptr));
    QVERIFY(layout.Load(TInfoModel::MRQ700, nullptr));
    QWidget parent;
    const TControlSet controls = BuildControlSet(layout, &parent, 1, LangGerman);
    QVERIFY(profile.Numbers.contains(mrq::ParameterCell));
    QVERIFY(profile.Numbers[mrq::ParameterCell].Cell);
    QCOMPARE(profile.Numbers[mrq::ParameterCell].Block, 3);
    for (const TInfoListRow& row : tables.RowsOf(u"ParameterList"_s, 1)) {
      const QString what = row.Control + u" "_s + QString::number(row.InfoNr);
      QVERIFY2(profile.Numbers.contains(quint16(row.InfoNr)), qPrintable(what));
      const SimInfoNumber n = profile.Numbers[quint16(row.InfoNr)];
      QVERIFY2(n.Block == 3 && n.WriteLevel == 10 && !n.Cell, qPrintable(what));
      const double value = n.Value * row.Factor.Value() + row.Offset;
      if (row.HasLimits) {
        QVERIFY2(value >= row.Min - 1e-9 && value <= row.Max + 1e-9, qPrintable(what));
        continue;
      }
      int items = 0;
      if (auto* radio = qobject_cast<RadioGroup*>(controls.Control(row.Control))) items = radio->Count();
      if (auto* combo = qobject_cast<QComboBox*>(controls.Control(row.Control))) items = combo->count();
      QVERIFY2(int(value) >= 0 && int(value) < items, qPrintable(what));
    }
  }
};

QTEST_MAIN(TestMrqTables)
#include "tst_mrqtables.moc"
