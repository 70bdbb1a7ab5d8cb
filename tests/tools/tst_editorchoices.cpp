// The editor's choices after creation: the symbol lists of the laboratory
// device and the lines and data type of each, the memory areas and presets,
// the test-bench command list, and the bus address choice by protocol and
// master address.

#include <QTemporaryDir>
#include <QTest>

#include "core/busdevice.h"
#include "tests/tools/editorfixtures.h"
#include "tools/editor/editorchoices.h"

using namespace Qt::StringLiterals;

// Checks the lists and presets a TEditorChoices offers right after it is built and how one choice
// changes them. Each row makes a fresh device from the shared laboratory symbol file, constructs
// the choices with a protocol name and compares the starting state; most then make a choice and
// compare again. The device is shared with the choices object, so a bus address chosen there shows
// up in the device's own address bytes.
class TstEditorChoices : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_file;

  // The slave address is the master plus 5, as in 0x03 and 0x08 or 0x13 and 0x18; the cast keeps
  // the sum in one byte.
  std::shared_ptr<TBusDevice> Lab(quint8 master = 0x03) {
    auto d = TBusDevice::Create(u"Entwicklung"_s, m_file);
    d->BusAddr->Bytes[1] = master;
    d->BusAddr->Bytes[2] = quint8(master + 5);
    return d;
  }

 private slots:
  void initTestCase() {
    m_file = WriteEditorLabSymbols(m_dir.path());
    QVERIFY(!m_file.isEmpty());
  }

  void lists_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("line");  // one of the list's lines
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("typeEnabled");
    // A line is the symbol name and its decimal address: 80 is 0x50, 64288 is 0xFB20.
    QTest::newRow("RAM") << 0 << u"iraEpkAnf/80"_s << u"UChar"_s << true;
    // The one row whose data type cannot be changed: a bit symbol stays a Bit.
    QTest::newRow("bits") << 1 << u"optFlStBy/9"_s << u"Bit"_s << false;
    QTest::newRow("XRAM") << 2 << u"em_ee_redund/64288"_s << u"UChar"_s << true;
    QTest::newRow("SFR") << 3 << u"P1/144"_s << u"UChar"_s << true;
  }
  void lists() {
    QFETCH(int, item);
    QFETCH(QString, line);
    QFETCH(QString, type);
    QFETCH(bool, typeEnabled);
    TEditorChoices choices(Lab(), u"SCom"_s);
    QCOMPARE(choices.Lists(), QStringList({u"RamList"_s, u"BitList"_s, u"xRamList"_s, u"SFRList"_s}));
    QCOMPARE(choices.ListIndex(), 0);  // the RAM symbols at creation
    // This line must be there before ChooseList runs, because the RAM list is already filled at
    // creation.
    QVERIFY(choices.VarLines().contains(u"MB_0003/32"_s));
    QCOMPARE(choices.MemoryAreas().last(), u"xRam"_s);
    QCOMPARE(choices.MemoryRows(), QStringList({u"0"_s, u"255"_s}));
    QCOMPARE(choices.CrcRows(), QStringList({u"0"_s, u"0"_s}));
    choices.ChooseList(item);
    QVERIFY2(choices.VarLines().contains(line), qPrintable(choices.VarLines().join(u' ')));
    QCOMPARE(choices.DataType(), type);
    QCOMPARE(choices.DataTypeEnabled(), typeEnabled);
  }

  // The test-bench command list: item 0 at creation with its code in the
  // rows "HighAdr" and "LowAdr"; another choice splits its code; a choice
  // outside the list keeps what stands.
  void testCommands_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    // Item -1 makes no choice, so the preset is seen: 01C7 splits into 01 and C7, and the other
    // two rows stay empty.
    QTest::newRow("preset") << -1 << u"Kaltstart;01C7"_s << QStringList{u"01"_s, u"C7"_s, QString(), QString()};
    QTest::newRow("microcontroller B") << 16 << u"zykl. Reset µCB;3191"_s
                                       << QStringList{u"31"_s, u"91"_s, QString(), QString()};
    QTest::newRow("last") << 24 << u"Reset DHW Config;3B3B"_s << QStringList{u"3B"_s, u"3B"_s, QString(), QString()};
    // The 25 commands have the indexes 0 to 24, so 25 is the first one outside.
    QTest::newRow("outside") << 25 << u"Kaltstart;01C7"_s << QStringList{u"01"_s, u"C7"_s, QString(), QString()};
  }
  void testCommands() {
    QFETCH(int, item);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    TEditorChoices choices(Lab(), u"SCom"_s);
    QCOMPARE(choices.TestCommands().size(), 25);
    QCOMPARE(choices.TestCommandIndex(), 0);
    if (item >= 0) choices.ChooseTestCommand(item);
    QCOMPARE(choices.TestCommands().value(choices.TestCommandIndex()), text);
    QCOMPARE(choices.TestCommandRows(), rows);
  }

  void address_data() {
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("master");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("index");
    QTest::newRow("offline") << QString() << 0x13 << false << 0;
    QTest::newRow("serial byte protocol") << u"SCom"_s << 0x13 << false << 0;
    QTest::newRow("eBUS, 13H") << u"eBus"_s << 0x13 << true << 1;
    QTest::newRow("ChipCom, F1H") << u"CCom"_s << 0xF1 << true << 9;
    // Master 0x55 matches no item, yet the choice is still shown under eBus and falls back to item
    // 0.
    QTest::newRow("another address: item 0") << u"eBus"_s << 0x55 << true << 0;
  }
  void address() {
    QFETCH(QString, protocol);
    QFETCH(int, master);
    QFETCH(bool, shown);
    QFETCH(int, index);
    const auto device = Lab(quint8(master));
    TEditorChoices choices(device, protocol);
    QCOMPARE(choices.AddressShown(), shown);
    QCOMPARE(choices.AddressIndex(), index);
    // Choosing writes to the device even in the rows where the address choice is not shown; item 4
    // sets master 0xF3 and slave 0xF8.
    choices.ChooseAddress(4);
    QCOMPARE(int(device->BusAddr->Bytes[1]), 0xF3);
    QCOMPARE(int(device->BusAddr->Bytes[2]), 0xF8);
  }
};

QTEST_MAIN(TstEditorChoices)
#include "tst_editorchoices.moc"
