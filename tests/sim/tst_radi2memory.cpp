// The RAdi2 memory image: areas by letter and their bounds, the layout by the symbol table (ident in code
// memory, XRAM page), values by symbol name, the built-in profile and refused profiles.
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#include "sim/radi2memory.h"
#include "sim/symbolfixtures.h"

class TestRadi2Memory : public QObject {
  Q_OBJECT

 private slots:
  void areasByLetter_data() {
    QTest::addColumn<char>("letter");
    QTest::addColumn<int>("area");  // -1: none
    QTest::addColumn<int>("size");
    QTest::newRow("R EEPROM") << 'R' << int(SimRadi2Memory::Eeprom) << 2048;
    QTest::newRow("W EEPROM") << 'W' << int(SimRadi2Memory::Eeprom) << 2048;
    QTest::newRow("D RAM") << 'D' << int(SimRadi2Memory::Ram) << 256;
    QTest::newRow("S RAM") << 'S' << int(SimRadi2Memory::Ram) << 256;
    QTest::newRow("G SFR") << 'G' << int(SimRadi2Memory::Sfr) << 256;
    QTest::newRow("P SFR") << 'P' << int(SimRadi2Memory::Sfr) << 256;
    QTest::newRow("X XRAM") << 'X' << int(SimRadi2Memory::Xram) << 65536;
    QTest::newRow("Y XRAM") << 'Y' << int(SimRadi2Memory::Xram) << 65536;
    QTest::newRow("C code") << 'C' << int(SimRadi2Memory::Code) << 65536;
    QTest::newRow("Z code") << 'Z' << int(SimRadi2Memory::Code) << 65536;
    QTest::newRow("page letter T is none") << 'T' << -1 << 0;
    QTest::newRow("lower case r is none") << 'r' << -1 << 0;
  }
  void areasByLetter() {
    QFETCH(char, letter);
    QFETCH(int, area);
    QFETCH(int, size);
    const std::optional<SimRadi2Memory::Area> a = SimRadi2Memory::AreaOf(letter);
    QCOMPARE(a ? int(*a) : -1, area);
    SimRadi2Memory m;
    if (!a) {
      QCOMPARE(m.Read(letter, 0), -1);
      QVERIFY(!m.Write(letter, 0, 1));
      return;
    }
    QCOMPARE(SimRadi2Memory::SizeOf(*a), size);
    // The last byte of the area is there, the one after it is not.
    QVERIFY(m.Write(letter, size - 1, 0xA7));
    QCOMPARE(m.Read(letter, size - 1), 0xA7);
    QCOMPARE(m.Byte(*a, size - 1), quint8(0xA7));
    QVERIFY(!m.Write(letter, size, 1));
    QCOMPARE(m.Read(letter, size), -1);
    QCOMPARE(m.Read(letter, -1), -1);
  }

  void readAndWriteLettersShareTheArea() {
    SimRadi2Memory m;
    QVERIFY(m.Write('W', 1029, 0x5C));
    QCOMPARE(m.Read('R', 1029), 0x5C);
    QVERIFY(m.Write('Y', 0xFB04, 0x11));
    QCOMPARE(m.Read('X', 0xFB04), 0x11);
    QVERIFY(m.Write('S', 0x90, 0x22));
    QCOMPARE(m.Read('D', 0x90), 0x22);
    QCOMPARE(m.Read('G', 0x90), 0);  // internal RAM above 0x7F and the SFRs are separate
    m.SetBytes(SimRadi2Memory::Eeprom, 2046, QByteArray("\x01\x02\x03", 3));  // the third byte is outside
    QCOMPARE(m.Bytes(SimRadi2Memory::Eeprom, 2046, 3), QByteArray("\x01\x02\x00", 3));
  }

  void layoutByTheSymbolTable() {
    SimRadi2Memory m;
    const SimSymbolTable table = StandardSymbolTable();
    QCOMPARE(m.Ident(), table.Ident.toLatin1());
    QCOMPARE(m.Bytes(SimRadi2Memory::Code, 239, 10), QByteArray("0312AA447A"));
    QCOMPARE(m.XramPage(), table.XramPage());
    // Every symbol lands where the table places it.
    QVERIFY(m.SetSymbol(QStringLiteral("eea_password"), QByteArray("\x34\x12", 2)));
    QCOMPARE(m.Read('R', table.PlaceOf(QStringLiteral("EEA_Password"))->Address), 0x34);
    QCOMPARE(m.Read('R', table.PlaceOf(QStringLiteral("EEA_Password"))->Address + 1), 0x12);
    QVERIFY(m.SetSymbol(QStringLiteral("STARTS"), QByteArray("\xE8\x03", 2)));
    QCOMPARE(m.Read('X', 0xFB04), 0xE8);
    QVERIFY(m.SetSymbol(QStringLiteral("ACC"), QByteArray(1, '\x55')));
    QCOMPARE(m.Read('G', 0xE0), 0x55);
    // Bits: PUMPE is bit 11, in byte 0x21, mask 0x08; setting it keeps the other bits.
    m.SetByte(SimRadi2Memory::Ram, 0x21, 0x81);
    QVERIFY(m.SetSymbolBit(QStringLiteral("PUMPE"), true));
    QCOMPARE(m.Read('D', 0x21), 0x89);
    QCOMPARE(m.SymbolByte(QStringLiteral("PUMPE")), 1);
    QVERIFY(m.SetSymbolBit(QStringLiteral("PUMPE"), false));
    QCOMPARE(m.Read('D', 0x21), 0x81);
    QVERIFY(!m.SetSymbolBit(QStringLiteral("TVIST"), true));  // not a bit
    QVERIFY(!m.SetSymbol(QStringLiteral("NO_SUCH_NAME"), QByteArray(1, '\x01')));
    QCOMPARE(m.SymbolByte(QStringLiteral("NO_SUCH_NAME")), -1);
    QVERIFY(!m.SetSymbol(QStringLiteral("EEA_PRUEF_CRC"), QByteArray(3, '\x01')));  // past 2047
    // A new layout starts from a clean image with the new ident.
    SimSymbolTable other = table;
    other.Ident = QStringLiteral("9999ZZ000B");
    m.Layout(other);
    QCOMPARE(m.Ident(), QByteArray("9999ZZ000B"));
    QCOMPARE(m.Read('X', 0xFB04), 0);
  }

  void builtInProfile() {
    SimRadi2Memory m;
    QString error;
    QVERIFY2(m.LoadProfile(SimRadi2Memory::DefaultProfilePath(), &error), qPrintable(error));
    // The PIN cell holds 1234 as BCD with its check byte and the copy.
    QCOMPARE(m.SymbolBytes(QStringLiteral("EEA_Password"), 6), QByteArray::fromHex("341285341285"));
    QCOMPARE(m.SymbolBytes(QStringLiteral("EEA_VARIANTE"), 2), QByteArray::fromHex("050B"));
    QCOMPARE(m.SymbolBytes(QStringLiteral("EEA_BAUSTAND"), 6), QByteArray("A1B2C3"));
    QCOMPARE(m.SymbolByte(QStringLiteral("BRENNER_EIN")), 1);
    QCOMPARE(m.Ident(), QByteArray("0312AA447A"));  // the profile leaves the ident alone
  }

  void profileLines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");  // empty: accepted
    QTest::addColumn<char>("letter");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("symbol, hex and decimal")
        << QByteArray("TVIST 0x2C 1\n") << QString() << 'D' << 0x40 << QByteArray("\x2C\x01", 2);
    QTest::newRow("symbol with offset")
        << QByteArray("EEA_Password+6 0x48 15\n") << QString() << 'R' << 0x26 << QByteArray("\x48\x0F", 2);
    QTest::newRow("area and text") << QByteArray("# comment\n\nC:0x100 \"AB\" 0x43\n") << QString() << 'C'
                                   << 0x100 << QByteArray("ABC");
    QTest::newRow("lower-case area letter")
        << QByteArray("x:0xFB20 7") << QString() << 'X' << 0xFB20 << QByteArray(1, '\x07');
    QTest::newRow("unknown symbol") << QByteArray("TVIST 1\nNOPE 1\n") << "p:2: unknown symbol" << 'D' << 0x40
                                    << QByteArray(1, '\0');
    QTest::newRow("not a byte") << QByteArray("TVIST 256\n") << "p:1: \"256\" is no byte" << 'D' << 0x40
                                << QByteArray(1, '\0');
    QTest::newRow("no bytes") << QByteArray("TVIST\n") << "p:1: a place and" << 'D' << 0x40
                              << QByteArray(1, '\0');
    QTest::newRow("past the end") << QByteArray("R:2047 1 2\n") << "p:1: the bytes run past" << 'R' << 2047
                                  << QByteArray(1, '\0');
    QTest::newRow("address outside") << QByteArray("D:256 1\n") << "p:1: address" << 'D' << 255
                                     << QByteArray(1, '\0');
    QTest::newRow("bit takes 0 or 1")
        << QByteArray("PUMPE 2\n") << "p:1: bit symbol" << 'D' << 0x21 << QByteArray(1, '\0');
    QTest::newRow("no memory letter")
        << QByteArray("Q:1 1\n") << "p:1: \"Q\" is no memory letter" << 'R' << 1 << QByteArray(1, '\0');
    QTest::newRow("unterminated text")
        << QByteArray("C:0 \"AB\n") << "p:1: unterminated" << 'C' << 0 << QByteArray(1, '\0');
  }
  void profileLines() {
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QFETCH(char, letter);
    QFETCH(int, address);
    QFETCH(QByteArray, bytes);
    SimRadi2Memory m;
    QString why;
    QCOMPARE(m.ApplyProfile(text, QStringLiteral("p"), &why), error.isEmpty());
    QVERIFY2(why.startsWith(error), qPrintable(why));
    // On an error nothing at all is applied (a row's earlier good lines included).
    for (int i = 0; i < bytes.size(); ++i) QCOMPARE(m.Read(letter, address + i), int(quint8(bytes.at(i))));
  }

  void profileFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SimRadi2Memory m;
    QString error;
    QVERIFY(!m.LoadProfile(dir.filePath(QStringLiteral("missing.txt")), &error));
    QVERIFY2(error.contains(QStringLiteral("missing.txt")), qPrintable(error));
  }

  void usedFromSeveralThreads() {
    // Writers on one area and readers of another never see a torn state (the sanitizers watch).
    SimRadi2Memory m;
    std::thread writer([&] {
      for (int i = 0; i < 20000; ++i) m.Write('W', i % 2048, quint8(i));
    });
    std::thread layout([&] {
      for (int i = 0; i < 50; ++i) m.Layout(StandardSymbolTable());
    });
    int sum = 0;
    for (int i = 0; i < 20000; ++i) sum += m.Read('C', 239 + i % 10);
    writer.join();
    layout.join();
    QVERIFY(sum > 0);
    QCOMPARE(m.Ident(), QByteArray("0312AA447A"));
  }
};

QTEST_MAIN(TestRadi2Memory)
#include "tst_radi2memory.moc"
