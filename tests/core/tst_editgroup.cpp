// The edit group: rows from item lines, layout, typed and pasted input,
// engineering and raw values, the row accessors and the parameter-file lines
// of its rows. The widgets are never shown.
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include "core/paramlines_editgroup.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/formpage.h"
#include "tests/support/scriptedprompts.h"

namespace {

const QString kTime = QStringLiteral("Zeit#s#0#250#0.1#0");

// The row controls of a group in row order.
template <class T>
QList<T*> RowControls(const TEditGroup& group) {
  return group.findChildren<T*>();
}

}  // namespace

class TestEditGroup : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  // ---- rows from item lines ------------------------------------------------

  void rowsFromItems_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("rawMin");
    QTest::addColumn<double>("rawMax");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("hint");

    QTest::newRow("scaled range") << "C" << kTime << "Zeit" << "s" << 0.0 << 250.0 << 0.1 << 0.0
                                  << "[0.0...25.0]";
    QTest::newRow("label only") << "C" << "Zeit" << "Zeit" << "" << 0.0 << 0.0 << 1.0 << 0.0 << "";
    QTest::newRow("unscaled range") << "C" << "Druck#mbar#0#100" << "Druck" << "mbar" << 0.0 << 100.0 << 1.0
                                    << 0.0 << "[0...100]";
    QTest::newRow("offset") << "C" << "T#C#0#200#1#-50" << "T" << "C" << 0.0 << 200.0 << 1.0 << -50.0
                            << "[-50.0...150.0]";
    QTest::newRow("comma in item, point locale")
        << "C" << "U#V#0#10#0,5" << "U" << "V" << 0.0 << 10.0 << 0.5 << 0.0 << "[0.0...5.0]";
    QTest::newRow("comma locale") << "de_DE" << kTime << "Zeit" << "s" << 0.0 << 250.0 << 0.1 << 0.0
                                  << "[0,0...25,0]";
    QTest::newRow("minimum only") << "C" << "M#x#5" << "M" << "x" << 5.0 << 0.0 << 1.0 << 0.0 << "[5...0]";
  }

  void rowsFromItems() {
    QFETCH(QString, locale);
    QFETCH(QString, item);
    QFETCH(QString, label);
    QFETCH(QString, unit);
    QLocale::setDefault(QLocale(locale));
    TEditGroup group;
    group.SetShowHint(true);
    group.SetItems({item});
    QCOMPARE(group.RowCount(), 1);
    QCOMPARE(group.GetLabelText(0), label);
    QCOMPARE(group.GetUnitText(0), unit);
    TEditGroupButton* e = group.GetEdit(0);
    QVERIFY(e);
    QFETCH(double, rawMin);
    QFETCH(double, rawMax);
    QFETCH(double, factor);
    QFETCH(double, offset);
    QFETCH(QString, hint);
    QCOMPARE(e->RawMin, rawMin);
    QCOMPARE(e->RawMax, rawMax);
    QCOMPARE(e->RowFactor, float(factor));
    QCOMPARE(e->RowOffset, float(offset));
    QCOMPARE(e->Hint(), hint);
    QCOMPARE(e->toolTip(), hint);
    QCOMPARE(group.GetEditText(0), QString());  // arranged rows start empty
  }

  void itemLineFromFields() {
    QCOMPARE(EditGroupItemLine({.Label = "Zeit", .Unit = "s", .Min = 0, .Max = 250, .Factor = 0.1}),
             QString("Zeit#s#0#250#0.1"));
    QCOMPARE(EditGroupItemLine({.Label = "Zeit"}), QString("Zeit"));
    QCOMPARE(EditGroupItemLine({.Label = "T", .Unit = "C", .Offset = -50}), QString("T#C#0#0#1#-50"));
  }

  void hintsOnlyWhileShown() {
    TEditGroup group;
    group.SetItems({kTime});
    QCOMPARE(group.GetEdit(0)->Hint(), QString("[0.0...25.0]"));
    QCOMPARE(group.GetEdit(0)->toolTip(), QString());
    group.SetShowHint(true);
    QCOMPARE(group.GetEdit(0)->toolTip(), QString("[0.0...25.0]"));
  }

  void unusableFactorKeepsOne_data() {
    QTest::addColumn<QString>("factor");
    QTest::newRow("zero") << "0";
    QTest::newRow("no number") << "abc";
    QTest::newRow("beyond single precision") << "1e300";
  }

  void unusableFactorKeepsOne() {
    QFETCH(QString, factor);
    TEditGroup group;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("factor .* unusable"));
    group.SetItems({"F#x#0#10#" + factor});
    QCOMPARE(group.GetEdit(0)->RowFactor, 1.0f);
    group.SetEditText(0, "7");
    QCOMPARE(group.GetRawValue(0), quint8(7));
  }

  void reusedRowsStartFromDefaults() {
    TEditGroup group;
    group.SetItems({kTime, "B#x#1#9"});
    group.SetItems({"A", "B"});
    for (int i = 0; i < 2; ++i) {
      const TEditGroupButton* e = group.GetEdit(i);
      QCOMPARE(e->RawMin, 0.0);
      QCOMPARE(e->RawMax, 0.0);
      QCOMPARE(e->RowFactor, 1.0f);
      QCOMPARE(e->Hint(), QString());
      QCOMPARE(group.GetUnitText(i), QString());
    }
  }

  void editNamesFollowGroup() {
    TEditGroup group;
    group.setObjectName("EGrpParas");
    group.SetItems({"a", "b", "c"});
    QCOMPARE(group.GetEdit(0)->objectName(), QString("EGrpParas_1"));
    QCOMPARE(group.GetEdit(2)->objectName(), QString("EGrpParas_3"));
    group.setObjectName("EGrpHW");
    QCOMPARE(group.GetEdit(1)->objectName(), QString("EGrpHW_2"));
    group.SetItems({"a"});
    QCOMPARE(group.findChildren<TEditGroupButton*>().size(), 1);
  }

  // ---- layout --------------------------------------------------------------

  void layout_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("editRight");
    QTest::addColumn<QList<int>>("perColumn");

    QTest::newRow("7 in 3") << 7 << 3 << true << QList<int>{3, 2, 2};
    QTest::newRow("5 in 2") << 5 << 2 << true << QList<int>{3, 2};
    QTest::newRow("6 in 3") << 6 << 3 << true << QList<int>{2, 2, 2};
    QTest::newRow("2 in 3") << 2 << 3 << true << QList<int>{1, 1, 0};
    QTest::newRow("one column") << 4 << 1 << true << QList<int>{4};
    QTest::newRow("edit left") << 5 << 2 << false << QList<int>{3, 2};
    QTest::newRow("columns 0 as 1") << 3 << 0 << true << QList<int>{3};
  }

  void layout() {
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(bool, editRight);
    QFETCH(QList<int>, perColumn);
    TEditGroup group;
    QStringList items;
    for (int i = 0; i < rows; ++i) items << QString("Row %1#u%1").arg(i);
    items[1] = "A much longer label#mm";
    group.SetItems(items);
    group.SetColumns(columns);
    group.SetDistanceH(4);
    group.SetDistanceV(7);
    group.SetWidthLabel(80);
    group.SetWidthEdit(40);
    group.SetWidthUnit(20);
    group.SetEditRight(editRight);

    const int h = QFontMetrics(group.font()).height();
    const QList<TEditGroupButton*> edits = RowControls<TEditGroupButton>(group);
    const QList<TEditGroupLabel*> labels = RowControls<TEditGroupLabel>(group);
    const QList<TEditGroupUnit*> units = RowControls<TEditGroupUnit>(group);
    QCOMPARE(edits.size(), rows);
    int row = 0;
    for (int k = 0; k < perColumn.size(); ++k) {
      const int x = (80 + 40 + 20 + 7 + 12) * k + 8;
      for (int r = 0; r < perColumn[k]; ++r, ++row) {
        const int top = (h + 4) * r + 5;
        if (editRight) {
          QCOMPARE(edits[row]->geometry(), QRect(x + 80 + 10, top, 40, h + 6));
          QCOMPARE(labels[row]->geometry(), QRect(x, top + 3, 80, h));
          QCOMPARE(units[row]->geometry(), QRect(x + 80 + 40 + 12, top + 3, 20, h));
          QVERIFY(!units[row]->isHidden());
        } else {
          QCOMPARE(edits[row]->geometry(), QRect(x, top, 40, h + 6));
          QCOMPARE(labels[row]->geometry(), QRect(x + 40 + 10, top + 3, 80, h));
          QVERIFY(units[row]->isHidden());
        }
        QVERIFY(!edits[row]->isHidden());
        QVERIFY(!labels[row]->isHidden());
      }
    }
    QCOMPARE(row, rows);
    QCOMPARE(group.height(), (h + 4) * (perColumn[0] - 1) + 5 + h + 8);
    QVERIFY(!group.horizontalScrollBar()->isVisibleTo(&group));
    QVERIFY(!group.verticalScrollBar()->isVisibleTo(&group));
  }

  void rebuildEmptiesEditsFontChangeKeepsThem() {
    TEditGroup group;
    group.SetItems({kTime, "B"});
    group.SetEditText(0, "12");
    group.SetColumns(2);
    QCOMPARE(group.GetEditText(0), QString());
    group.SetEditText(0, "12");
    group.SetLabelText(1, "Other");
    QFont big = group.font();
    big.setPointSize(big.pointSize() + 6);
    group.setFont(big);
    QCOMPARE(group.GetEditText(0), QString("12"));
    QCOMPARE(group.GetLabelText(1), QString("Other"));
    const int h = QFontMetrics(big).height();
    QCOMPARE(group.GetEdit(0)->height(), h + 6);
    QCOMPARE(group.height(), 5 + h + 8);
  }

  // ---- typed and pasted input ----------------------------------------------

  void typing_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("expected");

    QTest::newRow("point in comma locale") << "de_DE" << "." << false << ",";
    QTest::newRow("comma in point locale") << "C" << "," << false << ".";
    QTest::newRow("letter dropped") << "de_DE" << "a" << false << "";
    QTest::newRow("mixed") << "de_DE" << "1a2.5" << false << "12,5";
    QTest::newRow("sign and blank") << "C" << "-1 5+" << false << "-15";
    QTest::newRow("read-only drops all") << "C" << "12" << true << "";
  }

  void typing() {
    QFETCH(QString, locale);
    QFETCH(QString, keys);
    QFETCH(bool, readOnly);
    QFETCH(QString, expected);
    QLocale::setDefault(QLocale(locale));
    TEditGroup group;
    group.SetItems({kTime});
    group.SetpReadOnly(readOnly);
    QTest::keyClicks(group.GetEdit(0), keys);
    QCOMPARE(group.GetEditText(0), expected);
  }

  void editingKeysWork() {
    TEditGroup group;
    group.SetItems({kTime});
    TEditGroupButton* e = group.GetEdit(0);
    QTest::keyClicks(e, "123");
    QTest::keyClick(e, Qt::Key_Backspace);
    QCOMPARE(e->text(), QString("12"));
    QTest::keyClick(e, Qt::Key_Home);
    QTest::keyClicks(e, "9");
    QCOMPARE(e->text(), QString("912"));
    QTest::keyClick(e, Qt::Key_Delete);
    QCOMPARE(e->text(), QString("92"));
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, "5");
    QCOMPARE(e->text(), QString("5"));
  }

  void pastedTextFiltered_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");

    QTest::newRow("into empty edit") << "de_DE" << "" << "1a2.5" << "12,5";
    QTest::newRow("after text") << "C" << "7" << "x8" << "78";
    QTest::newRow("nothing usable") << "C" << "7" << "abc" << "7";
    QTest::newRow("clean text") << "C" << "" << "-1.5" << "-1.5";
  }

  void pastedTextFiltered() {
    QFETCH(QString, locale);
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    QLocale::setDefault(QLocale(locale));
    TEditGroup group;
    group.SetItems({kTime});
    TEditGroupButton* e = group.GetEdit(0);
    e->setText(before);
    e->end(false);
    QApplication::clipboard()->setText(pasted);
    e->paste();
    QCOMPARE(e->text(), expected);
  }

  // ---- values --------------------------------------------------------------

  void rawValue_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("box");   // empty: no box expected
    QTest::addColumn<QString>("after");  // the edit afterwards

    const QString range = "Incorrect value \r\n[0.0...25.0]";
    const QString noRange = "Incorrect value \r\n[-128...255]";
    QTest::newRow("comma entry") << "de_DE" << kTime << "12,5" << 125 << "" << "12,5";
    QTest::newRow("point entry") << "C" << kTime << "12.5" << 125 << "" << "12.5";
    QTest::newRow("integer entry") << "C" << kTime << "25" << 250 << "" << "25";
    QTest::newRow("above range") << "C" << kTime << "30" << 0 << range << "0.0";
    QTest::newRow("above range, comma locale")
        << "de_DE" << kTime << "30" << 0 << "Incorrect value \r\n[0,0...25,0]" << "0,0";
    QTest::newRow("below minimum") << "C" << "P#%#10#90" << "5" << 10 << "Incorrect value \r\n[10...90]"
                                   << "10";
    QTest::newRow("offset") << "C" << "T#C#0#200#1#-50" << "20" << 70 << "" << "20";
    QTest::newRow("blanks removed") << "C" << "N#x" << "1 2" << 12 << "" << "1 2";
    QTest::newRow("empty") << "C" << kTime << "" << 0 << range << "0.0";
    QTest::newRow("sign only") << "C" << kTime << "-" << 0 << range << "0.0";
    QTest::newRow("pasted 1-2") << "C" << kTime << "1-2" << 0 << range << "0.0";
    QTest::newRow("two separators") << "C" << kTime << "1.2.3" << 0 << range << "0.0";
    QTest::newRow("two signs") << "C" << kTime << "--" << 0 << range << "0.0";
    QTest::newRow("no number") << "C" << kTime << "??" << 0 << range << "0.0";
    QTest::newRow("no range, byte") << "C" << "N#x" << "200" << 200 << "" << "200";
    QTest::newRow("no range, -1") << "C" << "N#x" << "-1" << 255 << "" << "-1";
    QTest::newRow("no range, -128") << "C" << "N#x" << "-128" << 128 << "" << "-128";
    QTest::newRow("no range, 300 refused") << "C" << "N#x" << "300" << 0 << noRange << "0";
    QTest::newRow("no range, -129 refused") << "C" << "N#x" << "-129" << 0 << noRange << "0";
    QTest::newRow("no range, malformed") << "C" << "N#x" << "abc" << 0 << noRange << "0";
    QTest::newRow("huge number") << "C" << "N#x" << "1.0e300" << 0 << noRange << "0";
  }

  void rawValue() {
    QFETCH(QString, locale);
    QFETCH(QString, item);
    QFETCH(QString, text);
    QFETCH(QString, box);
    QFETCH(int, raw);
    QFETCH(QString, after);
    QLocale::setDefault(QLocale(locale));
    TEditGroup group;
    group.SetItems({item});
    group.SetEditText(0, text);
    ScriptedPrompts prompts;
    if (!box.isEmpty()) prompts.ExpectMessage(box);
    QCOMPARE(int(group.GetRawValue(0)), raw);
    QVERIFY(prompts.AllAnswered());
    if (!box.isEmpty()) QCOMPARE(prompts.Shown(), QStringList{"message: " + box});
    QCOMPARE(group.GetEditText(0), after);
  }

  void setRawValue_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("text");

    QTest::newRow("factor 0.1") << "C" << kTime << 125 << "12.5";
    QTest::newRow("factor 1") << "C" << "N#x#0#255#1#0" << 125 << "125";
    QTest::newRow("offset") << "C" << "T#C#0#200#1#-50" << 70 << "20.0";
    QTest::newRow("comma locale") << "de_DE" << kTime << 125 << "12,5";
    QTest::newRow("whole value scaled") << "C" << kTime << 200 << "20.0";
  }

  void setRawValue() {
    QFETCH(QString, locale);
    QFETCH(QString, item);
    QFETCH(int, raw);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    TEditGroup group;
    group.SetItems({item});
    group.SetRawValue(0, quint8(raw));
    QCOMPARE(group.GetEditText(0), text);
    ScriptedPrompts prompts;  // reading it back raises no box
    QCOMPARE(int(group.GetRawValue(0)), raw);
  }

  void value_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("after");

    QTest::newRow("number") << "C" << 0 << "12.5" << 12.5 << "12.5";
    QTest::newRow("comma locale") << "de_DE" << 0 << "12,5" << 12.5 << "12,5";
    QTest::newRow("negative") << "C" << 0 << "-3" << -3.0 << "-3";
    QTest::newRow("unchanged") << "C" << 0 << "--" << -1.0 << "--";
    QTest::newRow("marked bad") << "C" << 0 << "??" << -1.0 << "??";
    QTest::newRow("empty becomes ??") << "C" << 0 << "" << -1.0 << "??";
    QTest::newRow("no number") << "C" << 0 << "1-2" << -1.0 << "1-2";
    QTest::newRow("out of range") << "C" << 1 << "" << -1.0 << "";
    QTest::newRow("negative index") << "C" << -1 << "" << -1.0 << "";
  }

  void value() {
    QFETCH(QString, locale);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(QString, after);
    QLocale::setDefault(QLocale(locale));
    TEditGroup group;
    group.SetItems({kTime});
    group.SetEditText(0, text);
    // GetValue checks no range: 12.5 is not compared with 0..25.
    QCOMPARE(group.GetValue(row), value);
    QCOMPARE(group.GetEditText(0), row == 0 ? after : text);
  }

  // ---- accessors -----------------------------------------------------------

  void outOfRangeRows_data() {
    QTest::addColumn<int>("row");
    QTest::newRow("negative") << -1;
    QTest::newRow("row count") << 3;
    QTest::newRow("far beyond") << 1000;
  }

  void outOfRangeRows() {
    QFETCH(int, row);
    TEditGroup group;
    group.SetItems({kTime, "B#x", "C#y"});
    group.SetAllEditTexts("5");
    ScriptedPrompts prompts;  // no box for a row that does not exist
    group.SetLabelText(row, "x");
    group.SetUnitText(row, "x");
    group.SetEditText(row, "x");
    group.SetRowHidden(row, true);
    group.SetRowEnabled(row, false);
    group.SetEditEnabled(row, false);
    group.SetLabelFontColor(row, Qt::red);
    group.SetRawValue(row, 1);
    group.FocusEdit(row);
    QCOMPARE(group.GetLabelText(row), QString("Error"));
    QCOMPARE(group.GetEditText(row), QString());
    QCOMPARE(group.GetEditTextPadded(row), QString("--"));
    QCOMPARE(group.GetUnitText(row), QString("--"));
    QCOMPARE(group.GetEdit(row), nullptr);
    QVERIFY(!group.IsRowVisible(row));
    QVERIFY(!group.IsRowEnabled(row));
    QCOMPARE(group.GetValue(row), -1.0);
    QCOMPARE(group.GetRawValue(row), quint8(0));
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(group.GetEditText(i), QString("5"));
      QVERIFY(group.IsRowVisible(i));
      QVERIFY(group.IsRowEnabled(i));
    }
    QCOMPARE(group.GetLabelText(1), QString("B"));
  }

  void rowsByLabel() {
    TEditGroup group;
    group.SetItems({"Temp 1#C", "Temp 2#C", "Druck#mbar"});
    QCOMPARE(group.IndexOfLabel("Temp"), 0);
    QCOMPARE(group.IndexOfLabel("ruck"), 2);
    QCOMPARE(group.IndexOfLabel("temp"), -1);  // letter case counts
    group.SetRowVisibleByLabel("2", false);
    QVERIFY(group.IsRowVisible(0));
    QVERIFY(!group.IsRowVisible(1));
    QVERIFY(group.GetEdit(1)->isHidden());
    group.SetRowVisibleByLabel("nothing", false);
    group.SetRowEnabledByLabel("Druck", false);
    QVERIFY(!group.IsRowEnabled(2));
    QVERIFY(group.IsRowEnabled(0));
    group.SetRowHidden(1, false);
    QVERIFY(group.IsRowVisible(1));
  }

  void labels() {
    TEditGroup group;
    group.SetItems({"Temp#C#0#100", "Druck"});
    group.SetLabelText(0, "Other");
    group.BlankLabels();
    QCOMPARE(group.GetLabelText(0), QString(" "));
    QCOMPARE(group.GetLabelText(1), QString(" "));
    group.ResetLabels();
    QCOMPARE(group.GetLabelText(0), QString("Temp"));
    QCOMPARE(group.GetLabelText(1), QString("Druck"));
  }

  // The group's MaxLength pads the files' values and bounds typing; a value
  // the program shows (a device's, one from a file) is never cut by it.
  void paddedTextAndMaxLength() {
    TEditGroup group;
    group.SetItems({kTime});
    group.SetEditText(0, "12.5");
    QCOMPARE(group.GetEditTextPadded(0), QString("12.5      "));
    group.SetMaxLength(3);
    QCOMPARE(group.GetEditText(0), QString("12.5"));
    QCOMPARE(group.GetEditTextPadded(0), QString("12.5"));
    group.GetEdit(0)->end(false);
    QTest::keyClicks(group.GetEdit(0), "7");
    QCOMPARE(group.GetEditText(0), QString("12.5"));
    group.SetEditText(0, "");
    QTest::keyClicks(group.GetEdit(0), "98765");
    QCOMPARE(group.GetEditText(0), QString("987"));
    group.SetMaxLength(0);  // no limit, no padding
    group.SetEditText(0, "123456789012");
    QCOMPARE(group.GetEditTextPadded(0), QString("123456789012"));
  }

  // Each row takes its own length, whatever its neighbours take: typed or
  // pasted, a row takes what its length holds; what the program shows in a
  // row is never cut (a device's value beyond the limits, a value from a
  // file); the group's MaxLength reaches only the rows without one, and the
  // padding of the files stays the group's.
  void rowLengths_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("shown");  // the same text set by the program
    QTest::newRow("four-digit row after a three-digit one")
        << 0 << QString("12000") << QString("1200") << QString("12000");
    QTest::newRow("three-digit row") << 1 << QString("2555") << QString("255") << QString("2555");
    QTest::newRow("scaled row") << 2 << QString("100.005") << QString("100.00") << QString("100.005");
    QTest::newRow("row without own length")
        << 3 << QString("123456789012") << QString("1234567890") << QString("123456789012");
  }
  void rowLengths() {
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, shown);
    QLocale::setDefault(QLocale::c());
    TEditGroup group;
    group.SetItems({"Steps", "Braking", "Open", "Free"});
    group.SetRowMaxLength(0, 4);
    group.SetRowMaxLength(1, 3);
    group.SetRowMaxLength(2, 6);
    group.SetMaxLength(10);  // after the rows' own: it leaves them
    QTest::keyClicks(group.GetEdit(row), typed);
    QCOMPARE(group.GetEditText(row), kept);
    TEditGroupButton* e = group.GetEdit(row);
    e->selectAll();
    QApplication::clipboard()->setText(typed);
    e->paste();
    QCOMPARE(group.GetEditText(row), kept);
    group.SetEditText(row, typed);
    QCOMPARE(group.GetEditText(row), shown);
    QCOMPARE(group.RowMaxLength(row), int(kept.size()));
    QCOMPARE(group.GetEditTextPadded(row).size(), qMax(qsizetype(10), shown.size()));
    group.SetRowMaxLength(row, 0);  // back to the group's
    QCOMPARE(group.RowMaxLength(row), 10);
  }

  // A fitted group's edits are as wide as its longest row needs, and new
  // items drop the old rows' lengths.
  void fittedWidthFollowsLongestRow() {
    QLocale::setDefault(QLocale::c());
    TEditGroup group;
    group.SetItems({"A", "B"});
    group.SetFitDigits(3);
    group.SetRowMaxLength(1, 9);
    const QString longest(9, QLatin1Char('8'));
    const QFontMetrics fm(group.GetEdit(1)->font());
    QVERIFY(group.GetEdit(0)->width() == group.GetEdit(1)->width());
    QVERIFY2(group.GetEdit(1)->width() > fm.horizontalAdvance(longest) + 4,
             qPrintable(QString::number(group.GetEdit(1)->width())));
    group.SetItems({"A", "B"});
    QCOMPARE(group.RowMaxLength(1), group.MaxLength());
    QVERIFY(group.GetEdit(1)->width() < fm.horizontalAdvance(longest));
  }

  // A device's text wider than its display shows from its start with the
  // whole text as tool tip; one that fits has the row's hint again.
  void cutTextShowsItContinues() {
    TEditGroup group;
    group.SetItems({"Fault#-#0#9"});
    group.SetShowHint(true);
    group.SetFitDigits(3);
    group.SetMaxLength(0);
    group.SetpReadOnly(true);
    const QString whole("Flame failure during operation E.9");
    group.SetEditText(0, whole);
    QCOMPARE(group.GetEditText(0), whole);
    QCOMPARE(group.GetEdit(0)->toolTip(), whole);
    QCOMPARE(group.GetEdit(0)->cursorPosition(), 0);
    group.SetEditText(0, "E.9");
    QCOMPARE(group.GetEdit(0)->toolTip(), QString("[0...9]"));
  }

  // Widening to texts: the widest of them shows whole afterwards (no cut text's tool tip), and the
  // edits never become narrower than they were.
  void widenToFit_data() {
    QTest::addColumn<int>("digits");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("grows");
    const QString fault = QStringLiteral("Flame failure during operation E.9");
    QTest::newRow("a wider text") << 3 << QStringList{fault} << true;
    QTest::newRow("the widest of several") << 3 << QStringList{"E.9", fault, "4294967295"} << true;
    QTest::newRow("narrower texts") << 40 << QStringList{"E.9", "12"} << false;
    QTest::newRow("no text") << 3 << QStringList{} << false;
  }
  void widenToFit() {
    QFETCH(int, digits);
    QFETCH(QStringList, texts);
    QFETCH(bool, grows);
    TEditGroup group;
    group.SetItems({"Fault#-#0#9"});
    group.SetShowHint(true);
    group.SetFitDigits(digits);
    group.SetMaxLength(0);
    group.SetpReadOnly(true);
    const int before = group.GetEdit(0)->width();
    WidenToFit(group, texts);
    const int after = group.GetEdit(0)->width();
    QVERIFY2(grows ? after > before : after == before,
             qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    for (const QString& text : texts) {
      group.SetEditText(0, text);
      QCOMPARE(group.GetEdit(0)->toolTip(), QStringLiteral("[0...9]"));
    }
  }

  void readOnlyLeavesTabOrder() {
    TEditGroup group;
    group.SetItems({kTime, "B"});
    group.SetpReadOnly(true);
    QVERIFY(group.GetEdit(1)->isReadOnly());
    QCOMPARE(group.GetEdit(1)->focusPolicy(), Qt::ClickFocus);
    group.SetpReadOnly(false);
    QVERIFY(!group.GetEdit(1)->isReadOnly());
    QCOMPARE(group.GetEdit(1)->focusPolicy(), Qt::StrongFocus);
  }

  void enablingFollowsGroup() {
    QWidget window;
    auto* group = new TEditGroup(&window);
    group->SetItems({kTime, "B"});
    group->SetRowEnabled(1, false);
    window.setEnabled(false);  // a parent's enabling passes by itself
    window.setEnabled(true);
    QVERIFY(!group->IsRowEnabled(1));
    group->setEnabled(false);
    QVERIFY(!group->IsRowEnabled(0));
    group->setEnabled(true);
    QVERIFY(group->IsRowEnabled(0));
    QVERIFY(group->IsRowEnabled(1));
    QVERIFY(group->GetEdit(1)->isEnabled());
  }

  void labelColourAndEditTexts() {
    TEditGroup group;
    group.SetItems({kTime, "B"});
    group.SetRowEnabled(0, false);
    group.SetLabelFontColor(0, Qt::red);
    const auto* label = RowControls<TEditGroupLabel>(group).at(0);
    QVERIFY(label->isEnabled());
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    QVERIFY(!group.IsRowEnabled(0));  // only the label
    group.SetAllEditTexts("--");
    QCOMPARE(group.GetEditText(0), QString("--"));
    QCOMPARE(group.GetEditText(1), QString("--"));
  }

  void editColour() {
    TEditGroup group;
    group.SetItems({kTime});
    QCOMPARE(group.GetEdit(0)->palette().color(QPalette::Base), group.palette().color(QPalette::Base));
    group.SetEditWithColor(true);
    QCOMPARE(group.GetEdit(0)->palette().color(QPalette::Base), group.palette().color(QPalette::Button));
  }

  // ---- parameter-file lines ------------------------------------------------

  void lineRoundTrip_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("labelBack");

    QTest::newRow("short label") << "Temp" << 10 << "Temp        = 12.5       s"
                                 << "Temp     ";
    QTest::newRow("widest plus one") << "Temperatur" << 11 << "Temperatur   = 12.5       s"
                                     << "Temperatur";
    QTest::newRow("width too small") << "Temperatur" << 10 << "Temperatur  = 12.5       s"
                                     << "Temperatu";
  }

  void lineRoundTrip() {
    QFETCH(QString, label);
    QFETCH(int, width);
    QFETCH(QString, line);
    QFETCH(QString, labelBack);
    TEditGroup source;
    source.SetItems({label + "#s#0#250#0.1"});
    source.SetEditText(0, "12.5");
    QCOMPARE(EditGroupRowToLine(&source, 0, width), line);

    TEditGroup target;
    target.SetItems({"Old#s#0#250#0.1", "Other"});
    EditGroupRowFromLine(&target, 0, line);
    QCOMPARE(target.GetEditText(0), QString("12.5"));
    QCOMPARE(target.GetLabelText(0), labelBack);
    ScriptedPrompts prompts;
    QCOMPARE(target.GetRawValue(0), quint8(125));
    QCOMPARE(target.GetLabelText(1), QString("Other"));
  }

  void valueFromLine_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("value");

    QTest::newRow("comma file, point locale") << "C" << "Temp        = 12,5       s" << "12.5";
    QTest::newRow("point file, comma locale") << "de_DE" << "Temp        = 12.5       s" << "12,5";
    QTest::newRow("empty edit written") << "C" << "Temp        =            s" << "";
    QTest::newRow("no unit") << "C" << "Temp        = 7" << "7";
  }

  void valueFromLine() {
    QFETCH(QString, locale);
    QFETCH(QString, line);
    QFETCH(QString, value);
    QLocale::setDefault(QLocale(locale));
    TEditGroup group;
    group.SetItems({"Kept#s"});
    group.SetEditText(0, "old");
    EditGroupValueFromLine(&group, 0, line);
    QCOMPARE(group.GetEditText(0), value);
    QCOMPARE(group.GetLabelText(0), QString("Kept"));
    EditGroupRowFromLine(&group, 5, line);  // no such row: nothing happens
    QCOMPARE(group.GetLabelText(0), QString("Kept"));
  }
};

QTEST_MAIN(TestEditGroup)
#include "tst_editgroup.moc"
