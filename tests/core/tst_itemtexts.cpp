// An item text from a file against a control's item lists: the lists in their order, blanks around the texts
// ignored, then the one item that begins with the text's whole number; anything else names no item.

#include <QTest>

#include "core/itemtexts.h"

using namespace Qt::StringLiterals;

namespace {

// One control's items in two languages, each carrying its number.
const QStringList German{u"0: inaktiv"_s, u"1: Anzeige Störung (Schließer) "_s, u"2: Anzeige Störung (Öffner)"_s};
const QStringList English{u"0: inactive"_s, u"1: Signal Error (n.o. contact) "_s, u"2: Signal Error (n.c. contact)"_s};

}  // namespace

class TestItemTexts : public QObject {
  Q_OBJECT

 private slots:
  void itemOfText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("lists");
    QTest::addColumn<int>("index");
    const QList<QStringList> both{German, English};
    QTest::addRow("shown language") << u"2: Anzeige Störung (Öffner)"_s << both << 2;
    QTest::addRow("other language, trailing blank") << u"1: Signal Error (n.o. contact) "_s << both << 1;
    QTest::addRow("blanks around") << u"  0: inactive"_s << both << 0;
    QTest::addRow("leading number of a third language") << u"2: Signal de défaut"_s << both << 2;
    QTest::addRow("number alone") << u"1"_s << both << 1;
    QTest::addRow("number not carried") << u"7: Anzeige"_s << both << -1;
    QTest::addRow("text of no item") << u"Anzeige Störung"_s << both << -1;
    QTest::addRow("letter case counts") << u"EIN"_s << QList<QStringList>{{u"aus"_s, u"ein"_s}} << -1;
    QTest::addRow("first list's equal item wins") << u"b"_s << QList<QStringList>{{u"a"_s, u"b"_s}, {u"b"_s}} << 1;
    QTest::addRow("number two items carry") << u"1 s"_s << QList<QStringList>{{u"10 s"_s, u"1 x"_s, u"1 y"_s}} << -1;
    QTest::addRow("fraction is no number") << u"0.7 s"_s << QList<QStringList>{{u"0 s"_s, u"0.5 s"_s}} << -1;
    QTest::addRow("items without numbers") << u"1"_s << QList<QStringList>{{u"aus"_s, u"ein"_s}} << -1;
    QTest::addRow("no lists") << u"1: x"_s << QList<QStringList>{} << -1;
  }
  void itemOfText() {
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, lists);
    QFETCH(int, index);
    QCOMPARE(ItemIndexOfText(text, lists), index);
  }

  void letterCaseIgnoredOnRequest() {
    QCOMPARE(ItemIndexOfText(u"EIN"_s, {{u"aus"_s, u"ein"_s}}, Qt::CaseInsensitive), 1);
  }
};

QTEST_MAIN(TestItemTexts)
#include "tst_itemtexts.moc"
