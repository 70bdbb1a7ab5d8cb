// The MRQ 7xx window's data files: each loads whole, names only controls of the layout and texts of its
// language table, and the HW list binds the numbers the variant and the HW page rely on.

#include <QTest>
#include <memory>

#include "core/langtexts.h"
#include "devices/infonumber/core/controlrules.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/infolang.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/infonumberwindows.h"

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
        if (!key.isEmpty()) QVERIFY2(texts.Find(key), qPrintable(l.Where + u": no text "_s + key));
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
};

QTEST_MAIN(TestMrqTables)
#include "tst_mrqtables.moc"
