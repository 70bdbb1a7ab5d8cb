// Hexadecimal and binary texts, printable bytes, integer conversion, blank
// trimming and the key/value tokenizer of the list-file reader.
#include <QTest>

#include "core/strtools.h"

namespace {

struct Pair {
  QString Key;
  QString Value;
};

// Reads a line the way the list-file reader does: pairs while the position
// is below the line length, each pair answered true kept (trimmed).
QList<Pair> readPairs(const QString& line, int* endPos = nullptr) {
  TTextParser parser;
  parser.Init(QStringLiteral("="), QStringLiteral(";"), QString(), QStringLiteral("[]"));
  QList<Pair> pairs;
  int pos = 1;
  int guard = 0;
  while (pos < line.size() && ++guard < 10000) {
    if (parser.NextPair(line, pos))
      pairs.append(
          {TrimBlanks(TrimBlanks(parser.Key, 255), 1), TrimBlanks(TrimBlanks(parser.Value, 255), 1)});
  }
  if (endPos) *endPos = pos;
  return pairs;
}

}  // namespace

class TestStrTools : public QObject {
  Q_OBJECT
 private slots:
  void hexAndBinaryTexts_data() {
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("bin");
    QTest::newRow("two bytes") << 0x1A2Bu << 2 << "1A2B"
                               << "0001101000101011";
    QTest::newRow("lowest byte only") << 0x1A2Bu << 1 << "2B"
                                      << "00101011";
    QTest::newRow("five in one byte") << 5u << 1 << "05"
                                      << "00000101";
    QTest::newRow("three bytes keep leading zeros") << 0xFFu << 3 << "0000FF"
                                                    << "000000000000000011111111";
    QTest::newRow("n = 0 counts as 4") << 0x80000001u << 0 << "80000001"
                                       << "10000000000000000000000000000001";
    QTest::newRow("n = 5 counts as 4") << 0xDEADBEEFu << 5 << "DEADBEEF"
                                       << "11011110101011011011111011101111";
  }
  void hexAndBinaryTexts() {
    QFETCH(quint32, value);
    QFETCH(int, n);
    QFETCH(QString, hex);
    QFETCH(QString, bin);
    QCOMPARE(IntToHexBytes(value, n), hex);
    QCOMPARE(IntToBinBytes(value, n), bin);
  }

  void bitIsSet_data() {
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("bit");
    QTest::addColumn<bool>("set");
    QTest::newRow("bit 0") << 1u << 0 << true;
    QTest::newRow("bit 0 clear") << 2u << 0 << false;
    QTest::newRow("bit 31") << 0x80000000u << 31 << true;
    QTest::newRow("bit 32 is bit 0") << 1u << 32 << true;
    QTest::newRow("bit 33 is bit 1") << 2u << 33 << true;
  }
  void bitIsSet() {
    QFETCH(quint32, value);
    QFETCH(int, bit);
    QFETCH(bool, set);
    QCOMPARE(BitIsSet(value, bit), set);
  }

  void hexToInt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ok");
    QTest::newRow("empty") << "" << 0 << true;
    QTest::newRow("lower case") << "ff" << 255 << true;
    QTest::newRow("upper case") << "FF" << 255 << true;
    QTest::newRow("mixed") << "1a2B" << 0x1A2B << true;
    QTest::newRow("eight digits wrap") << "FFFFFFFF" << -1 << true;
    QTest::newRow("only eight digits count") << "123456789" << 0x12345678 << true;
    QTest::newRow("non-hex digit") << "1g" << 0 << false;
    QTest::newRow("non-hex after eight") << "12345678Z" << 0 << false;
    QTest::newRow("blank") << " 1" << 0 << false;
    QTest::newRow("prefix") << "0x10" << 0 << false;
    QTest::newRow("sign") << "-1" << 0 << false;
  }
  void hexToInt() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(bool, ok);
    bool gotOk = !ok;
    QCOMPARE(HexToInt(text, &gotOk), value);
    QCOMPARE(gotOk, ok);
    QCOMPARE(HexToInt(text), value);
  }

  void printableBytes_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("text");
    QTest::newRow("CR") << 13 << "<13>";
    QTest::newRow("31") << 31 << "<31>";
    QTest::newRow("blank") << 32 << " ";
    QTest::newRow("letter") << 65 << "A";
    QTest::newRow("127 itself") << 127 << QString(QChar(127));
    QTest::newRow("128") << 128 << "<128>";
    QTest::newRow("200") << 200 << "<200>";
  }
  void printableBytes() {
    QFETCH(int, byte);
    QFETCH(QString, text);
    QCOMPARE(ByteToPrintable(quint8(byte)), text);
  }

  void bytesToHex() {
    QCOMPARE(BytesToHex(QByteArray()), QString());
    QCOMPARE(BytesToHex(QByteArray::fromHex("00AB1F")), QStringLiteral("00 AB 1F "));
  }

  void strToIntOk_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("decimal") << "123" << true << 123;
    QTest::newRow("leading blanks") << "  42" << true << 42;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("minus") << "-7" << true << -7;
    QTest::newRow("dollar hex") << "$1F" << true << 31;
    QTest::newRow("x hex") << "x1f" << true << 31;
    QTest::newRow("X hex") << "X1F" << true << 31;
    QTest::newRow("0x hex") << "0x1F" << true << 31;
    QTest::newRow("0X hex") << "0X1f" << true << 31;
    QTest::newRow("negative hex") << "-$10" << true << -16;
    QTest::newRow("hex wraps to 32 bits") << "$FFFFFFFF" << true << -1;
    QTest::newRow("leading zeros") << "$000000001" << true << 1;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("overflow") << "2147483648" << false << 0;
    QTest::newRow("negative overflow") << "-2147483649" << false << 0;
    QTest::newRow("hex overflow") << "$100000000" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "   " << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("prefix only") << "$" << false << 0;
    QTest::newRow("0x only") << "0x" << false << 0;
    QTest::newRow("trailing text") << "12a" << false << 0;
    QTest::newRow("trailing blank") << "12 " << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    QTest::newRow("tab") << "\t1" << false << 0;
    QTest::newRow("bad hex digit") << "$1G" << false << 0;
  }
  void strToIntOk() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    int got = 12345;
    QCOMPARE(StrToIntOk(text, got), ok);
    QCOMPARE(got, value);
  }

  void trimBlanks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("trailing") << "  ab  " << 255 << "  ab";
    QTest::newRow("blanks keep one") << "   " << 255 << " ";
    QTest::newRow("mode 2") << "ab " << 2 << "ab";
    QTest::newRow("empty") << "" << 255 << "";
    QTest::newRow("leading") << "  ab  " << 1 << "ab  ";
    QTest::newRow("leading mode 0") << "  ab" << 0 << "ab";
    QTest::newRow("only tabs are no blanks") << "\tab\t" << 255 << "\tab\t";
  }
  void trimBlanks() {
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, trimmed);
    QCOMPARE(TrimBlanks(text, mode), trimmed);
  }

  void maxTextLength() {
    QCOMPARE(MaxTextLength(QStringLiteral("Temp"), 10), 10);
    QCOMPARE(MaxTextLength(QStringLiteral("A longer label"), 10), 14);
  }

  // Each call of NextPair: the answer, key, value and the position after it.
  void nextPairSteps_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("assign");
    QTest::addColumn<QString>("endChars");
    QTest::addColumn<QStringList>("steps");  // "ok|key|value|pos"
    QTest::newRow("two pairs") << "B=Title;V=X"
                               << "="
                               << "" << QStringList{"1|B|Title|9", "1|V|X|12"};
    QTest::newRow("second assignment") << "B=x=y"
                                       << "="
                                       << "" << QStringList{"0|||257"};
    QTest::newRow("empty key") << "=x"
                               << "="
                               << "" << QStringList{"0|||257"};
    QTest::newRow("empty value") << "K=;V=1"
                                 << "="
                                 << "" << QStringList{"0|||257"};
    QTest::newRow("blanks before next pair") << "A=1;   B=2"
                                             << "="
                                             << "" << QStringList{"1|A|1|8", "1|B|2|11"};
    QTest::newRow("blanks kept in pair") << " A = 1 ;B=2"
                                         << "="
                                         << "" << QStringList{"1| A | 1 |9", "1|B|2|12"};
    QTest::newRow("end char skips the rest") << "A=1#B=2"
                                             << "="
                                             << "#" << QStringList{"1|A|1|7"};
    QTest::newRow("values only") << "a;b"
                                 << ""
                                 << "" << QStringList{"1| |a|3", "1| |b|4"};
    QTest::newRow("empty line") << ""
                                << "="
                                << "" << QStringList{"0|||257"};
  }
  void nextPairSteps() {
    QFETCH(QString, line);
    QFETCH(QString, assign);
    QFETCH(QString, endChars);
    QFETCH(QStringList, steps);
    TTextParser parser;
    parser.Init(assign, QStringLiteral(";"), endChars, QStringLiteral("[]"));
    QCOMPARE(parser.Key, QString());
    int pos = 1;
    for (const QString& step : steps) {
      const QStringList want = step.split(QLatin1Char('|'));
      const bool ok = parser.NextPair(line, pos);
      QCOMPARE(ok, want[0] == QLatin1String("1"));
      QCOMPARE(parser.Key, ok ? want[1] : parser.Key);
      QCOMPARE(parser.Value, ok ? want[2] : parser.Value);
      QCOMPARE(pos, want[3].toInt());
    }
  }

  // Lines longer than 256 characters are read whole, and a malformed pair
  // ends the line wherever it stands: nothing after it is read.
  void longLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<QString>("lastKey");

    QString many;
    for (int i = 0; many.size() < 300; ++i)
      many += QStringLiteral("K%1=value%1;").arg(i, 3, 10, QLatin1Char('0'));
    QTest::newRow("300 characters of pairs")
        << many << int(many.count(QLatin1Char(';')))
        << QStringLiteral("K%1").arg(many.count(QLatin1Char(';')) - 1, 3, 10, QLatin1Char('0'));

    // A bad pair, then filler so that "V=EVIL;" starts at character 257.
    QString bad = QStringLiteral("A=1;B=x=y");
    bad += QString(256 - bad.size(), QLatin1Char('z'));
    bad += QStringLiteral("V=EVIL;C=2");
    QVERIFY(bad.size() > 260);
    QCOMPARE(bad.mid(256, 2), QStringLiteral("V="));
    QTest::newRow("bad pair ends a 300-character line") << bad << 1 << "A";
  }
  void longLines() {
    QFETCH(QString, line);
    QFETCH(int, pairs);
    QFETCH(QString, lastKey);
    int end = 0;
    const QList<Pair> read = readPairs(line, &end);
    QCOMPARE(read.size(), pairs);
    QCOMPARE(read.last().Key, lastKey);
    QVERIFY(end > line.size());
    for (const Pair& p : read) QVERIFY2(p.Value != QLatin1String("EVIL"), "read past a malformed pair");
  }
};

QTEST_MAIN(TestStrTools)
#include "tst_strtools.moc"
