// The RAdi2 protocol's own rules that need no line: EEPROM page coding, the
// letter classes, the names and texts it shows, and the passive listener that
// follows other bus masters.

#include <QTest>

#include "bus/comport.h"
#include "bus/protscom.h"
#include "tests/bus/scomrig.h"

class TestSComCodec : public QObject {
  Q_OBJECT

 private slots:
  void encodePage_data() {
    QTest::addColumn<char>("letter");
    QTest::addColumn<int>("address");
    QTest::addColumn<char>("wireLetter");
    QTest::addColumn<int>("wireAddress");
    QTest::newRow("R 0") << 'R' << 0 << 'R' << 0;
    QTest::newRow("R 255") << 'R' << 255 << 'R' << 255;
    QTest::newRow("R 300") << 'R' << 300 << 'T' << 44;
    QTest::newRow("W 300") << 'W' << 300 << 'Z' << 44;
    QTest::newRow("R 512") << 'R' << 512 << 'M' << 0;
    QTest::newRow("W 767") << 'W' << 767 << 'N' << 255;
    QTest::newRow("R 768") << 'R' << 768 << 'E' << 0;
    QTest::newRow("W 1023") << 'W' << 1023 << 'F' << 255;
    QTest::newRow("R 1029") << 'R' << 1029 << 'K' << 5;
    QTest::newRow("W 1279") << 'W' << 1279 << 'L' << 255;
    QTest::newRow("R 1285") << 'R' << 1285 << 'H' << 5;
    QTest::newRow("W 1535") << 'W' << 1535 << 'J' << 255;
    QTest::newRow("R 1536") << 'R' << 1536 << 'Q' << 0;
    QTest::newRow("W 1791") << 'W' << 1791 << 'V' << 255;
    QTest::newRow("R 1792") << 'R' << 1792 << 'A' << 0;
    QTest::newRow("W 2047") << 'W' << 2047 << 'B' << 255;
    QTest::newRow("R 2048 beyond the EEPROM") << 'R' << 2048 << 'R' << 0;
    QTest::newRow("W 4097 beyond the EEPROM") << 'W' << 4097 << 'W' << 1;
    QTest::newRow("D keeps its letter") << 'D' << 300 << 'D' << 44;
    QTest::newRow("X keeps its letter") << 'X' << 0x1234 << 'X' << 0x34;
    QTest::newRow("H item keeps its letter") << 'H' << 5 << 'H' << 5;
  }
  void encodePage() {
    QFETCH(char, letter);
    QFETCH(int, address);
    QFETCH(char, wireLetter);
    QFETCH(int, wireAddress);
    quint16 a = quint16(address);
    SComEncodePage(letter, a);
    QCOMPARE(letter, wireLetter);
    QCOMPARE(int(a), wireAddress);
  }

  void decodePage_data() {
    QTest::addColumn<char>("letter");
    QTest::addColumn<int>("address");
    QTest::addColumn<char>("decodedLetter");
    QTest::addColumn<int>("decodedAddress");
    QTest::addColumn<bool>("paged");
    QTest::newRow("K 5") << 'K' << 5 << 'R' << 1029 << true;
    QTest::newRow("R 5") << 'R' << 5 << 'R' << 5 << false;
    QTest::newRow("W 300 stays") << 'W' << 300 << 'W' << 300 << false;
    QTest::newRow("T 44") << 'T' << 44 << 'R' << 300 << true;
    QTest::newRow("Z 44") << 'Z' << 44 << 'W' << 300 << true;
    QTest::newRow("M 0") << 'M' << 0 << 'R' << 512 << true;
    QTest::newRow("N 255") << 'N' << 255 << 'W' << 767 << true;
    QTest::newRow("E 1") << 'E' << 1 << 'R' << 769 << true;
    QTest::newRow("F 1") << 'F' << 1 << 'W' << 769 << true;
    QTest::newRow("L 0") << 'L' << 0 << 'W' << 1024 << true;
    QTest::newRow("H 5 is the EEPROM page 1280") << 'H' << 5 << 'R' << 1285 << true;
    QTest::newRow("J 5") << 'J' << 5 << 'W' << 1285 << true;
    QTest::newRow("Q 0") << 'Q' << 0 << 'R' << 1536 << true;
    QTest::newRow("V 0") << 'V' << 0 << 'W' << 1536 << true;
    QTest::newRow("A 0") << 'A' << 0 << 'R' << 1792 << true;
    QTest::newRow("B 255") << 'B' << 255 << 'W' << 2047 << true;
    QTest::newRow("D is no page letter") << 'D' << 7 << 'D' << 7 << true;
  }
  void decodePage() {
    QFETCH(char, letter);
    QFETCH(int, address);
    QFETCH(char, decodedLetter);
    QFETCH(int, decodedAddress);
    QFETCH(bool, paged);
    quint16 a = quint16(address);
    QCOMPARE(SComDecodePage(letter, a), paged);
    QCOMPARE(letter, decodedLetter);
    QCOMPARE(int(a), decodedAddress);
  }

  // Every EEPROM address survives the way to the wire and back.
  void pageCodingRoundTrip() {
    for (char start : {'R', 'W'}) {
      for (int address = 0; address < 2048; ++address) {
        char letter = start;
        quint16 a = quint16(address);
        SComEncodePage(letter, a);
        QVERIFY(a < 256);
        QCOMPARE(SComIsReadLetter(letter), start == 'R');
        SComDecodePage(letter, a);
        QCOMPARE(letter, start);
        QCOMPARE(int(a), address);
      }
    }
  }

  void letterClasses() {
    QString reads;
    for (char c = 'A'; c <= 'Z'; ++c)
      if (SComIsReadLetter(c)) reads += QLatin1Char(c);
    QCOMPARE(reads, QStringLiteral("ACDEGHKMQRTX"));
    QVERIFY(!SComIsReadLetter(':'));
    QVERIFY(!SComIsReadLetter('r'));
  }

  void texts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("status");
    QTest::newRow("0") << 0 << "tsFree"
                       << "Okay";
    QTest::newRow("2") << 2 << "tsAdr"
                       << "Cmd gesendet, Cmd geochet aber unterschiedlich";
    QTest::newRow("7") << 7 << "tsSync"
                       << "Ack erwartet, aber andere daten empfangen";
    QTest::newRow("8") << 8 << "tsFremd"
                       << "Value gesendet, kein Echo vom Slave";
    QTest::newRow("9") << 9 << "TermXchg"
                       << "Value gesendet, Value geochet aber unterschiedlich";
    QTest::newRow("10") << 10 << "tsError"
                        << "unknown response error";
    QTest::newRow("200") << 200 << "200"
                         << "unknown response error";
  }
  void texts() {
    QFETCH(int, code);
    QFETCH(QString, state);
    QFETCH(QString, status);
    QCOMPARE(SComStateName(code), state);
    QCOMPARE(SComAdapterStatusText(code), status);
  }

  // The listener follows another master's bytes: its sync bytes give the
  // average interval (and a fast-sync note below 1000 ms); its acknowledged
  // 'D' and 'S' telegrams give a foreign-acknowledge note.
  void listener_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<QList<qint64>>("averages");  // SyncAvg after each byte
    QTest::addColumn<int>("fastSyncs");
    QTest::addColumn<int>("foreignAcks");
    QTest::addColumn<int>("finalState");
    const QByteArray sync5(5, char(0xAA));
    QTest::newRow("sync every 400 ms")
        << sync5 << 400 << QList<qint64>{2000, 1200, 800, 600, 500} << 3 << 0 << 9;
    QTest::newRow("sync every 1500 ms")
        << QByteArray(3, char(0xAA)) << 1500 << QList<qint64>{2000, 1750, 1625} << 0 << 0 << 9;
    QTest::newRow("sync, then another byte")
        << Bytes({0xAA, 0xAA, 'D'}) << 400 << QList<qint64>{2000, 1200, 1200} << 0 << 0 << 7;
    QList<qint64> none8(8, 0);
    QTest::newRow("acknowledged read")
        << Bytes({'D', 'D', 0x30, 0x30, 0x30, 0x7A, 0x7A, 0x06}) << 5 << none8 << 0 << 1 << 7;
    QTest::newRow("read answered NAK")
        << Bytes({'D', 'D', 0x30, 0x30, 0x30, 0x7A, 0x7A, 0x15}) << 5 << none8 << 0 << 0 << 7;
    QList<qint64> none7(7, 0);
    QTest::newRow("acknowledged write")
        << Bytes({'S', 'S', 0x30, 0x30, 0x44, 0x44, 0x06}) << 5 << none7 << 0 << 1 << 7;
    QTest::newRow("write echo differs")
        << Bytes({'S', 'S', 0x30, 0x30, 0x44, 0x45, 0x06}) << 5 << none7 << 0 << 0 << 7;
    QTest::newRow("address echo differs")
        << Bytes({'D', 'D', 0x30, 0x31}) << 5 << QList<qint64>(4, 0) << 0 << 0 << 7;
    QTest::newRow("letter not echoed") << Bytes({'S', 'D'}) << 5 << QList<qint64>(2, 0) << 0 << 0 << 7;
    QTest::newRow("other bytes") << Bytes({'R', 0x10, 0x06}) << 5 << QList<qint64>(3, 0) << 0 << 0 << 7;
  }
  void listener() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, intervalMs);
    QFETCH(QList<qint64>, averages);
    QFETCH(int, fastSyncs);
    QFETCH(int, foreignAcks);
    QFETCH(int, finalState);
    TAppMessages app;
    TSComProtocol prot;
    QCOMPARE(int(prot.ListenState), 7);
    QList<qint64> seen;
    qint64 tick = 100000;
    for (char b : bytes) {
      prot.Listen(quint8(b), tick);
      seen.append(prot.SyncAvg);
      tick += intervalMs;
    }
    QCoreApplication::sendPostedEvents();
    QCOMPARE(seen, averages);
    QCOMPARE(app.FastSync, fastSyncs);
    QCOMPARE(app.ForeignAck, foreignAcks);
    QCOMPARE(int(prot.ListenState), finalState);
  }

  void newProtocol() {
    TSComProtocol prot;
    QCOMPARE(prot.Name, QStringLiteral("SCom"));
    QCOMPARE(int(prot.TxState), int(tsFree));
    QCOMPARE(prot.IsOpen(), false);
    QCOMPARE(prot.GetStatusText(), QStringLiteral("SCom - Offline"));
    QCOMPARE(prot.GetTimerText(), QStringLiteral("keine Einplanung !"));
    QCOMPARE(prot.GetPortName(), QString());
    QCOMPARE(prot.ComPort->BaudRate(), 2400);
    // A closed protocol has no blocking exchange.
    QCOMPARE(prot.TelXchg('R', 0x10, nullptr, 0), -1);
  }
};

QTEST_MAIN(TestSComCodec)
#include "tst_scomcodec.moc"
