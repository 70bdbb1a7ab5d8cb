// A length limit on typing: what the user types, pastes or drops stops at the
// limit, while a text the program sets (a stored value) stays whole and may be
// shortened, never lengthened. The edits are never shown.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "core/widgets/typinglimit.h"

using namespace Qt::StringLiterals;

class TestTypingLimit : public QObject {
  Q_OBJECT
 private slots:
  // The program's text is set first, the cursor put at position (after
  // selecting count characters from there), then the user enters something.
  void userInput_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("how");  // "type" or "paste"
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("cursor");

    QTest::newRow("typed within the limit") << u"ab"_s << 2 << 0 << u"type"_s << u"cd"_s << u"abcd"_s << 4;
    QTest::newRow("typed up to the limit") << u"abc"_s << 3 << 0 << u"type"_s << u"defgh"_s << u"abcdef"_s << 6;
    QTest::newRow("typed in the middle, full") << u"abcdef"_s << 2 << 0 << u"type"_s << u"x"_s << u"abcdef"_s << 2;
    QTest::newRow("typed over a selection") << u"abcdef"_s << 1 << 2 << u"type"_s << u"xyz"_s << u"axydef"_s << 3;
    QTest::newRow("pasted, cut to the room") << u"abcd"_s << 2 << 0 << u"paste"_s << u"1234"_s << u"ab12cd"_s << 4;
    QTest::newRow("pasted over a selection") << u"abcdef"_s << 0 << 3 << u"paste"_s << u"12345"_s << u"123def"_s
                                             << 3;
    QTest::newRow("stored longer, shown whole") << u"abcdefghi"_s << 9 << 0 << u"type"_s << QString()
                                                << u"abcdefghi"_s << 9;
    QTest::newRow("stored longer, typing adds nothing")
        << u"abcdefghi"_s << 9 << 0 << u"type"_s << u"xy"_s << u"abcdefghi"_s << 9;
    QTest::newRow("stored longer, a selection typed over")
        << u"abcdefghi"_s << 0 << 3 << u"type"_s << u"xyz"_s << u"xdefghi"_s << 1;
    QTest::newRow("stored longer, a selection pasted over")
        << u"abcdefghi"_s << 0 << 3 << u"paste"_s << u"1234"_s << u"123defghi"_s << 3;
    QTest::newRow("stored longer, paste adds nothing")
        << u"abcdefghi"_s << 4 << 0 << u"paste"_s << u"12"_s << u"abcdefghi"_s << 4;
  }
  void userInput() {
    QFETCH(QString, stored);
    QFETCH(int, position);
    QFETCH(int, selected);
    QFETCH(QString, how);
    QFETCH(QString, entered);
    QFETCH(QString, shown);
    QFETCH(int, cursor);
    QLineEdit edit;
    LimitTyping(&edit, 6);
    edit.setText(stored);
    QCOMPARE(edit.text(), stored);
    edit.setSelection(position, selected);
    if (how == u"paste"_s) {
      QApplication::clipboard()->setText(entered);
      edit.paste();
    } else {
      QTest::keyClicks(&edit, entered);
    }
    QCOMPARE(edit.text(), shown);
    QCOMPARE(edit.cursorPosition(), cursor);
  }

  // Shortened below the limit, a stored text takes typing again up to it.
  void shortenedThenTyped() {
    QLineEdit edit;
    LimitTyping(&edit, 4);
    edit.setText(u"abcdef"_s);
    edit.end(false);
    for (int i = 0; i < 3; ++i) QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), u"abc"_s);
    QTest::keyClicks(&edit, u"xyz"_s);
    QCOMPARE(edit.text(), u"abcx"_s);
    // The program's own text is never cut, whatever the limit.
    edit.setText(u"0123456789"_s);
    QCOMPARE(edit.text(), u"0123456789"_s);
    QCOMPARE(TypingLimit(&edit), 4);
    LimitTyping(&edit, 0);
    QCOMPARE(TypingLimit(&edit), 0);
    QTest::keyClicks(&edit, u"!"_s);
    QCOMPARE(edit.text(), u"0123456789!"_s);
  }
};

QTEST_MAIN(TestTypingLimit)
#include "tst_typinglimit.moc"
