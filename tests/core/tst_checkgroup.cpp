// The check group: masks, layout, the remembered box and the click signal for
// every change of a box. The widgets are never shown.
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include "core/widgets/checkgroup.h"

namespace {

QStringList Captions(int count) {
  QStringList items;
  for (int i = 0; i < count; ++i) items << QString("Bit %1").arg(i);
  return items;
}

QList<int> FirstBoxes(int count) {
  QList<int> boxes;
  for (int i = 0; i < count; ++i) boxes << i;
  return boxes;
}

QList<int> CheckedBoxes(const TCheckGroup& group) {
  QList<int> checked;
  for (int i = 0; i < group.BoxCount(); ++i) {
    if (group.IsChecked(i)) checked << i;
  }
  return checked;
}

// The (index, checked) pairs of the recorded clicks.
QList<QPair<int, bool>> Clicks(const QSignalSpy& spy) {
  QList<QPair<int, bool>> clicks;
  for (const QList<QVariant>& args : spy) clicks.append({args.at(1).toInt(), args.at(2).toBool()});
  return clicks;
}

}  // namespace

using ClickList = QList<QPair<int, bool>>;

class TestCheckGroup : public QObject {
  Q_OBJECT
 private slots:
  void mask_data() {
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<qint64>("mask");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<quint32>("readBack");

    QTest::newRow("5 on four boxes") << 4 << QList<int>{1, 3} << qint64(5) << QList<int>{0, 2} << 5u;
    QTest::newRow("-1 unchecks all") << 4 << QList<int>{0, 1, 2, 3} << qint64(-1) << QList<int>{} << 0u;
    QTest::newRow("0 unchecks all") << 4 << QList<int>{1, 3} << qint64(0) << QList<int>{} << 0u;
    QTest::newRow("bit 31") << 32 << QList<int>{} << qint64(0x80000000u) << QList<int>{31} << 0x80000000u;
    // Boxes from 32 on are no part of the mask: left as they are, not read.
    QTest::newRow("40 boxes, bit 32 not box 32")
        << 40 << QList<int>{35} << (qint64(1) << 32 | 1) << QList<int>{0, 35} << 1u;
    QTest::newRow("40 boxes, all bits")
        << 40 << QList<int>{} << qint64(0xFFFFFFFFu) << FirstBoxes(32) << 0xFFFFFFFFu;
    QTest::newRow("40 boxes, -1") << 40 << QList<int>{3, 35, 39} << qint64(-1) << QList<int>{} << 0u;
  }

  void mask() {
    QFETCH(int, boxes);
    QFETCH(QList<int>, before);
    QFETCH(qint64, mask);
    QFETCH(QList<int>, after);
    QFETCH(quint32, readBack);
    TCheckGroup group;
    group.SetItems(Captions(boxes));
    for (int i : before) group.Check(i);
    group.SetMask(mask);
    QCOMPARE(CheckedBoxes(group), after);
    QCOMPARE(group.GetMask(), readBack);
  }

  void layout_data() {
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("horDistance");
    QTest::addColumn<int>("rows");

    QTest::newRow("5 in 2 columns") << 5 << 2 << 1 << 0 << 3;
    QTest::newRow("one column") << 3 << 1 << 4 << 0 << 3;
    QTest::newRow("wide columns") << 4 << 4 << 2 << 500 << 1;
    QTest::newRow("columns 0 as 1") << 2 << 0 << 1 << 0 << 2;
  }

  void layout() {
    QFETCH(int, boxes);
    QFETCH(int, columns);
    QFETCH(int, distance);
    QFETCH(int, horDistance);
    QFETCH(int, rows);
    TCheckGroup group;
    QStringList items = Captions(boxes);
    items[boxes - 1] = "The longest caption of all";
    group.SetItems(items);
    group.SetColumns(columns);
    group.SetDistance(distance);
    group.SetHorDistance(horDistance);

    const QFontMetrics fm(group.font());
    const int h = fm.height();
    const int a = qMax(fm.horizontalAdvance(items.last()), horDistance) + 50;
    const int perRow = qMax(1, columns);
    for (int i = 0; i < boxes; ++i) {
      const int c = i % perRow;
      const int r = i / perRow;
      QCOMPARE(group.GetBox(i)->geometry(), QRect(a * c + 8, (h + distance) * r + 5, a, h));
      QVERIFY(group.IsBoxVisible(i));
    }
    QCOMPARE(group.height(), h * rows + (rows - 1) * distance + 5);
  }

  void userClickArguments() {
    TCheckGroup group;
    group.SetItems(Captions(5));
    QSignalSpy spy(&group, &TCheckGroup::OnCheckBoxClick);
    group.GetBox(3)->click();
    group.GetBox(3)->click();
    QCOMPARE(Clicks(spy), (ClickList{{3, true}, {3, false}}));
    QCOMPARE(spy.at(0).at(0).value<TCheckGroup*>(), &group);
  }

  void programChangesClick_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<ClickList>("clicks");

    QTest::newRow("Check") << "Check 2" << QList<int>{} << ClickList{{2, true}};
    QTest::newRow("Check, already checked") << "Check 2" << QList<int>{2} << ClickList{};
    QTest::newRow("Uncheck") << "Uncheck 1" << QList<int>{1} << ClickList{{1, false}};
    QTest::newRow("ClearAll") << "ClearAll" << QList<int>{0, 3} << ClickList{{0, false}, {3, false}};
    QTest::newRow("CheckAll") << "CheckAll" << QList<int>{1, 2} << ClickList{{0, true}, {3, true}};
    QTest::newRow("SetMask") << "SetMask" << QList<int>{0} << ClickList{{0, false}, {1, true}, {3, true}};
    QTest::newRow("out of range") << "Check 4" << QList<int>{} << ClickList{};
  }

  void programChangesClick() {
    QFETCH(QString, operation);
    QFETCH(QList<int>, before);
    QFETCH(ClickList, clicks);
    TCheckGroup group;
    group.SetItems(Captions(4));
    for (int i : before) group.Check(i);
    QSignalSpy spy(&group, &TCheckGroup::OnCheckBoxClick);
    const QStringList op = operation.split(' ');
    if (op[0] == "Check") group.Check(op[1].toInt());
    if (op[0] == "Uncheck") group.Uncheck(op[1].toInt());
    if (op[0] == "ClearAll") group.ClearAll();
    if (op[0] == "CheckAll") group.CheckAll();
    if (op[0] == "SetMask") group.SetMask(0b1010);
    QCOMPARE(Clicks(spy), clicks);
  }

  void rememberedBoxAfterShrinking() {
    TCheckGroup group;
    group.SetItems(Captions(5));
    group.GetBox(4)->click();
    QSignalSpy spy(&group, &TCheckGroup::OnCheckBoxClick);
    group.SetItems(Captions(3));  // the remembered box becomes the last one
    QCOMPARE(CheckedBoxes(group), QList<int>{2});
    QVERIFY(spy.isEmpty());  // rebuilding checks quietly
    group.Uncheck(2);
    group.SetItems(Captions(6));  // still remembered, checked again
    QCOMPARE(CheckedBoxes(group), QList<int>{2});
    QCOMPARE(spy.size(), 1);
    group.SetItems({});
    group.SetItems(Captions(2));  // nothing left to remember
    QCOMPARE(CheckedBoxes(group), QList<int>{});
  }

  void lastClickedByProgramIsRemembered() {
    TCheckGroup group;
    group.SetItems(Captions(4));
    group.Check(1);
    group.ClearAll();
    group.SetItems(Captions(4));
    QCOMPARE(CheckedBoxes(group), QList<int>{1});
  }

  void outOfRangeBoxes_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("negative") << -1;
    QTest::newRow("box count") << 3;
  }

  void outOfRangeBoxes() {
    QFETCH(int, index);
    TCheckGroup group;
    group.SetItems(Captions(3));
    group.Check(index);
    group.SetBoxEnabled(index, false);
    group.SetBoxVisible(index, false);
    group.SetBoxCaption(index, "x");
    QVERIFY(!group.IsChecked(index));
    QCOMPARE(group.GetBox(index), nullptr);
    QVERIFY(!group.IsBoxEnabled(index));
    QVERIFY(!group.IsBoxVisible(index));
    QCOMPARE(CheckedBoxes(group), QList<int>{});
    for (int i = 0; i < 3; ++i) {
      QVERIFY(group.IsBoxEnabled(i));
      QVERIFY(group.IsBoxVisible(i));
      QCOMPARE(group.GetBox(i)->text(), QString("Bit %1").arg(i));
    }
  }

  void boxAccessors() {
    TCheckGroup group;
    group.SetItems(Captions(3));
    group.SetBoxCaption(1, "Pump");
    QCOMPARE(group.GetBox(1)->text(), QString("Pump"));
    group.SetBoxVisible(2, false);
    QVERIFY(!group.IsBoxVisible(2));
    group.SetBoxEnabled(0, false);
    QVERIFY(!group.IsBoxEnabled(0));
    group.SetAllEnabled(true);
    QVERIFY(group.IsBoxEnabled(0));
  }

  void enablingFollowsGroup() {
    QWidget window;
    auto* group = new TCheckGroup(&window);
    group->SetItems(Captions(2));
    group->SetBoxEnabled(1, false);
    window.setEnabled(false);
    window.setEnabled(true);
    QVERIFY(!group->IsBoxEnabled(1));
    group->setEnabled(false);
    QVERIFY(!group->IsBoxEnabled(0));
    group->setEnabled(true);
    QVERIFY(group->IsBoxEnabled(0));
    QVERIFY(group->IsBoxEnabled(1));
  }
};

QTEST_MAIN(TestCheckGroup)
#include "tst_checkgroup.moc"
