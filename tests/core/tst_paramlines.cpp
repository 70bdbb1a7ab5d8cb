// Parameter-file lines from controls and back, the locale fixes, the quoted
// item lists of the language tables, and the radio group.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "core/paramlines.h"
#include "core/strtools.h"
#include "core/widgets/radiogroup.h"

namespace {

// Sets the default locale for one test and restores the previous one.
class LocaleScope {
 public:
  explicit LocaleScope(const QString& name) : m_previous(QLocale()) { QLocale::setDefault(QLocale(name)); }
  ~LocaleScope() { QLocale::setDefault(m_previous); }

 private:
  QLocale m_previous;
};

QStringList fuels() { return {QStringLiteral("Gas"), QStringLiteral("Oil"), QStringLiteral("Dual fuel")}; }

}  // namespace

class TestParamLines : public QObject {
  Q_OBJECT
 private slots:
  // A label written with a width and read back: the padding and the label
  // that comes back.
  void widthRoundTrip_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("labelBack");
    QTest::newRow("short label") << "Temp" << 10 << "Temp        = 12.5"
                                 << "Temp     ";
    QTest::newRow("widest label plus one") << "ABCDEFGHIJ" << 11 << "ABCDEFGHIJ   = 12.5"
                                           << "ABCDEFGHIJ";
    QTest::newRow("width of the label loses a character") << "ABCDEFGHIJ" << 10 << "ABCDEFGHIJ  = 12.5"
                                                          << "ABCDEFGHI";
    QTest::newRow("label over the width gets no blank") << "ABCDEFGHIJKL" << 10 << "ABCDEFGHIJKL = 12.5"
                                                        << "ABCDEFGHIJ";
  }
  void widthRoundTrip() {
    QFETCH(QString, label);
    QFETCH(int, width);
    QFETCH(QString, line);
    QFETCH(QString, labelBack);
    LocaleScope c(QStringLiteral("C"));
    QLabel lbl(label);
    QLineEdit edit(QStringLiteral("12.5"));
    QCOMPARE(EditToLine(&edit, &lbl, width), line);

    QLabel lblBack;
    QLineEdit editBack;
    EditFromLine(&editBack, &lblBack, line);
    QCOMPARE(lblBack.text(), labelBack);
    QCOMPARE(editBack.text(), QStringLiteral("12.5"));
    // With the widest label plus one as the width every label comes back whole.
    EditFromLine(&editBack, &lblBack, EditToLine(&edit, &lbl, MaxTextLength(label, 0) + 1));
    QCOMPARE(lblBack.text(), label);
  }

  void lineParts_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::newRow("first assignment counts") << "Mode   = a = b"
                                             << "Mode"
                                             << "a = b";
    QTest::newRow("value keeps blanks") << "X   =  5 kW "
                                        << "X"
                                        << " 5 kW ";
    QTest::newRow("no assignment") << "Garbage"
                                   << ""
                                   << "rbage";
  }
  void lineParts() {
    QFETCH(QString, line);
    QFETCH(QString, label);
    QFETCH(QString, value);
    QCOMPARE(LineLabel(line), label);
    QCOMPARE(LineValue(line), value);
  }

  // What a refusal quotes of a file: whole while short, cut with an ellipsis beyond; a file name is
  // taken as it stands (a "%1" in it is no place for the line number).
  void refusalTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("short") << "12,5 kW" << "\"12,5 kW\"";
    QTest::newRow("empty") << "" << "\"\"";
    QTest::newRow("at the bound") << QString(QuotedFileTextLength, u'x') << u'"' + QString(QuotedFileTextLength, u'x') + u'"';
    QTest::newRow("10 MB") << QString(10 << 20, u'x')
                           << u'"' + QString(QuotedFileTextLength, u'x') + QChar(0x2026) + u'"';
  }
  void refusalTexts() {
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(QuotedFileText(text), quoted);
    QCOMPARE(FileLineText(QStringLiteral("P%1%2.EPK"), 6, QuotedFileText(text)),
             QStringLiteral("P%1%2.EPK:7: ") + quoted);
  }

  // A line or a label longer than a file of the windows can hold is named with where it stands.
  void fileBounds() {
    const QStringList fits{QStringLiteral("header"), QString(),
                           QString(MaxFileLabelLength, u'L') + QStringLiteral(" = ") + QString(MaxFileValueLength, u'7')};
    QVERIFY(OverlongLineText(fits, QStringLiteral("a.EPK")).isEmpty());
    QStringList hostile = fits;
    hostile << QStringLiteral("P04 = 1") << QString(MaxFileLineLength + 1, u'7') << QString(10 << 20, u'7');
    QCOMPARE(OverlongLineText(hostile, QStringLiteral("a.EPK")),
             QStringLiteral("a.EPK:5: the line is %1 characters long, longer than any line of such a file")
                 .arg(MaxFileLineLength + 1));
    QVERIFY(OverlongLabelText(QString(MaxFileLabelLength, u'L'), QStringLiteral("EGrpNFS/0")).isEmpty());
    QCOMPARE(OverlongLabelText(QString(1 << 20, u'L'), QStringLiteral("EGrpNFS/0")),
             QStringLiteral("the label of EGrpNFS/0 is 1048576 characters long, longer than a label may be (255)"));
  }

  void checkBoxLines_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("1 and a blank") << "1 " << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("11") << "11" << false;
    QTest::newRow("empty") << "" << false;
  }
  void checkBoxLines() {
    QFETCH(QString, value);
    QFETCH(bool, ticked);
    QCheckBox box(QStringLiteral("Pilot"));
    box.setChecked(!ticked);
    CheckBoxFromLine(&box, QStringLiteral("Pilot  = ") + value);
    QCOMPARE(box.isChecked(), ticked);
    QCOMPARE(CheckBoxToLine(&box, 6), ticked ? QStringLiteral("Pilot   = 1") : QStringLiteral("Pilot   = 0"));
  }

  void radioGroupToLineSelectsFirstItem() {
    RadioGroup group(QStringLiteral(" Fuel"), fuels());
    QSignalSpy clicks(&group, &RadioGroup::Click);
    QCOMPARE(RadioGroupToLine(&group, 5), QStringLiteral("Fuel   = Gas"));
    QCOMPARE(group.ItemIndex(), 0);
    QCOMPARE(clicks.size(), 1);

    group.SetItemIndex(2);
    QCOMPARE(RadioGroupToLine(&group, 5), QStringLiteral("Fuel   = Dual fuel"));
  }

  void comboBoxToLineSelectsFirstItem() {
    QComboBox combo;
    combo.addItems(fuels());
    combo.setCurrentIndex(-1);
    QLabel label(QStringLiteral("Fuel"));
    QCOMPARE(ComboBoxToLine(&combo, &label, 5), QStringLiteral("Fuel   = Gas"));
    QCOMPARE(combo.currentIndex(), 0);
  }

  // A value that names no item leaves the control as it was: writing item 0
  // on to a device instead would change its configuration unasked.
  void selectionFromLine_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("index");
    QTest::newRow("exact") << "Dual fuel" << true << 2;
    QTest::newRow("letter case ignored") << "OIL" << true << 1;
    QTest::newRow("same item") << "Oil" << true << 1;
    QTest::newRow("no match") << "Coal" << false << 1;
    QTest::newRow("padding is part of the value") << "Gas " << false << 1;
    QTest::newRow("empty") << "" << false << 1;
  }
  void selectionFromLine() {
    QFETCH(QString, value);
    QFETCH(bool, found);
    QFETCH(int, index);
    const QString line = QStringLiteral("Fuel   = ") + value;

    RadioGroup group(QStringLiteral("Fuel"), fuels());
    group.SetItemIndex(1);
    QSignalSpy clicks(&group, &RadioGroup::Click);
    QCOMPARE(RadioGroupFromLine(&group, line), found);
    QCOMPARE(group.ItemIndex(), index);
    QCOMPARE(clicks.size(), index != 1 ? 1 : 0);

    QComboBox combo;
    combo.addItems(fuels());
    combo.setCurrentIndex(1);
    QCOMPARE(ComboBoxFromLine(&combo, line), found);
    QCOMPARE(combo.currentIndex(), index);
  }

  void editFromLine_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");
    QTest::newRow("comma to point") << "C"
                                    << "Hysteresis   = 1,5 mA"
                                    << "1.5 mA";
    QTest::newRow("point to comma") << "de_DE"
                                    << "Hysteresis   = 1.5 mA"
                                    << "1,5 mA";
    QTest::newRow("blanks kept") << "de_DE"
                                 << "Hysteresis   =  2 "
                                 << " 2 ";
  }
  void editFromLine() {
    QFETCH(QString, locale);
    QFETCH(QString, line);
    QFETCH(QString, text);
    LocaleScope scope(locale);
    QLineEdit edit;
    QLabel label(QStringLiteral("old"));
    EditFromLine(&edit, &label, line);
    QCOMPARE(edit.text(), text);
    QCOMPARE(label.text(), QStringLiteral("Hysteresis"));
    EditFromLine(&edit, nullptr, QStringLiteral("Other  = 7"));
    QCOMPARE(edit.text(), QStringLiteral("7"));
    QCOMPARE(label.text(), QStringLiteral("Hysteresis"));
  }

  void separators_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("decimalIn");
    QTest::addColumn<QString>("decimalOut");
    QTest::addColumn<QString>("dateIn");
    QTest::addColumn<QString>("dateOut");
    QTest::addColumn<QString>("timeIn");
    QTest::addColumn<QString>("timeOut");
    QTest::newRow("point locale") << "en_US"
                                  << "1,234,5"
                                  << "1.234,5"
                                  << "01.02-2024"
                                  << "01/02/2024"
                                  << "12.30.05 x"
                                  << "12:30:05 :";
    QTest::newRow("comma locale") << "de_DE"
                                  << "1.5"
                                  << "1,5"
                                  << "01/02-2024"
                                  << "01.02.2024"
                                  << "12-30 05"
                                  << "12:30 05";
    QTest::newRow("nothing to fix") << "de_DE"
                                    << "1,5"
                                    << "1,5"
                                    << "01.02.2024"
                                    << "01.02.2024"
                                    << "12:30"
                                    << "12:30";
  }
  void separators() {
    QFETCH(QString, locale);
    QFETCH(QString, decimalIn);
    QFETCH(QString, dateIn);
    QFETCH(QString, timeIn);
    LocaleScope scope(locale);
    QTEST(FixDecimalSeparator(decimalIn), "decimalOut");
    QTEST(FixDateSeparators(dateIn), "dateOut");
    QTEST(FixTimeSeparators(timeIn), "timeOut");
  }

  void timeText_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("German") << "de_DE"
                            << "13:05:09";
    QTest::newRow("US") << "en_US"
                        << "1:05:09 PM";
  }
  void timeText() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    LocaleScope scope(locale);
    QCOMPARE(TimeText(QTime(13, 5, 9)), text);
    QCOMPARE(TimeText(QDateTime(QDate(2024, 3, 1), QTime(13, 5, 9))), text);
  }

  void normalizeItemList_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("comma list") << "a,b,c" << 3 << "\"a\",\"b\",\"c\"";
    QTest::newRow("quoted stays") << "\"a\",\"b\",\"c\"" << 3 << "\"a\",\"b\",\"c\"";
    QTest::newRow("too few stays") << "a,b" << 3 << "a,b";
    QTest::newRow("quoted, wrong count, stays") << "\"a\",\"b\"" << 3 << "\"a\",\"b\"";
    QTest::newRow("single item") << "Gas" << 1 << "\"Gas\"";
    QTest::newRow("quoted item with comma") << "\"Oil, light\",\"Gas\"" << 2 << "\"Oil, light\",\"Gas\"";
    QTest::newRow("mixed") << "\"Gas 1\",Gas,\"Oil, light\"" << 3 << "\"Gas 1\",\"Gas\",\"Oil, light\"";
    QTest::newRow("mixed, runs of several") << "a,\"b c\",d,e" << 4 << "\"a\",\"b c\",\"d\",\"e\"";
    QTest::newRow("mixed with blanks") << "\"x y\", b" << 2 << "\"x y\",\"b\"";
    QTest::newRow("mixed, wrong count, stays") << "\"Gas 1\",Gas,Oil" << 4 << "\"Gas 1\",Gas,Oil";
  }
  void normalizeItemList() {
    QFETCH(QString, list);
    QFETCH(int, count);
    QFETCH(QString, normalized);
    const QString result = NormalizeItemList(list, count);
    QCOMPARE(result, normalized);
    // Whatever was rebuilt must read back as exactly count items, each found
    // at its own index.
    if (result != list) {
      const QStringList items = ItemListToStrings(result);
      QCOMPARE(items.size(), count);
      for (int i = 0; i < items.size(); ++i)
        QCOMPARE(ItemListIndexOf(QStringLiteral("L = ") + items[i], result), i);
    }
  }

  void itemListIndexOf_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("index");
    QTest::newRow("whole item, not its start") << "Fuel  = Gas"
                                               << "\"Gas 1\",\"Gas\"" << 1;
    QTest::newRow("first") << "Fuel  = Gas 1"
                           << "\"Gas 1\",\"Gas\"" << 0;
    QTest::newRow("letter case counts") << "Fuel  = gas"
                                        << "\"Gas 1\",\"Gas\"" << -1;
    QTest::newRow("empty list") << "Fuel  = Gas"
                                << "" << -1;
    QTest::newRow("empty line") << ""
                                << "\"Gas\"" << -1;
    QTest::newRow("text after the last quote is no item") << "Fuel  = c"
                                                          << "\"a\",\"b\",c" << -1;
    QTest::newRow("doubled quote skipped") << "Fuel  = b"
                                           << "\"x y\"\",\"b\"" << 1;
  }
  void itemListIndexOf() {
    QFETCH(QString, line);
    QFETCH(QString, list);
    QFETCH(int, index);
    QCOMPARE(ItemListIndexOf(line, list), index);
  }

  void itemListToStrings_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("quoted") << "\"a\",\"b\",\"c\"" << QStringList{"a", "b", "c"};
    QTest::newRow("empty item kept") << "\"a\",\"\",\"c\"" << QStringList{"a", "", "c"};
    QTest::newRow("comma inside an item") << "\"Oil, light\",\"Gas\"" << QStringList{"Oil, light", "Gas"};
    QTest::newRow("trailing text ignored") << "\"a\",\"b\",c" << QStringList{"a", "b"};
    QTest::newRow("empty") << "" << QStringList{};
  }
  void itemListToStrings() {
    QFETCH(QString, list);
    QFETCH(QStringList, items);
    QCOMPARE(ItemListToStrings(list), items);
  }

  // A program change of the item index runs the click handler like a user's
  // click; no change, or a cleared selection, runs nothing.
  void radioGroupClicks() {
    RadioGroup group(QStringLiteral("Unit"), {QStringLiteral("%"), QStringLiteral("deg")});
    QSignalSpy clicks(&group, &RadioGroup::Click);
    QCOMPARE(group.ItemIndex(), -1);
    QCOMPARE(group.Caption(), QStringLiteral("Unit"));

    group.SetItemIndex(1);
    QCOMPARE(clicks.size(), 1);
    QVERIFY(group.Button(1)->isChecked());
    group.SetItemIndex(1);
    QCOMPARE(clicks.size(), 1);

    group.Button(0)->click();  // the user
    QCOMPARE(group.ItemIndex(), 0);
    QCOMPARE(clicks.size(), 2);
    QVERIFY(!group.Button(1)->isChecked());

    group.SetItemIndex(-1);
    QCOMPARE(group.ItemIndex(), -1);
    QCOMPARE(clicks.size(), 2);
    QVERIFY(!group.Button(0)->isChecked() && !group.Button(1)->isChecked());

    group.SetItemIndex(7);  // beyond the last item: the last
    QCOMPARE(group.ItemIndex(), 1);
    QCOMPARE(clicks.size(), 3);
  }

  // New item texts (a language change) keep the selection and click nothing.
  void radioGroupItemsReplaced() {
    RadioGroup group(QStringLiteral("Fuel"), fuels());
    group.SetItemIndex(2);
    QSignalSpy clicks(&group, &RadioGroup::Click);
    group.SetItems({QStringLiteral("Gaz"), QStringLiteral("Fioul"), QStringLiteral("Mixte")});
    QCOMPARE(group.ItemIndex(), 2);
    QCOMPARE(group.Button(2)->text(), QStringLiteral("Mixte"));
    group.SetItems({QStringLiteral("Gaz")});
    QCOMPARE(group.ItemIndex(), 0);
    QVERIFY(group.Button(0)->isChecked());
    QCOMPARE(group.Button(1), nullptr);
    QCOMPARE(clicks.size(), 0);
  }
};

QTEST_MAIN(TestParamLines)
#include "tst_paramlines.moc"
