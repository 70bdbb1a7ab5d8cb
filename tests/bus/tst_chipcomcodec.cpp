// The ChipCom telegram codec: the CRC-8, the memory pages of the item
// letters, and the masking of secrets in log dumps.

#include <QRandomGenerator>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "bus/devicesymbols.h"
#include "bus/protchipcom.h"
#include "core/busdevice.h"
#include "tests/bus/bustesttools.h"
#include "tests/support/crcoracle.h"
#include "tests/support/scriptedprompts.h"

namespace {

using crcoracle::BitSerialCrc;

using TSymbols = QHash<QString, int>;

}  // namespace

Q_DECLARE_METATYPE(TSymbols)

class TestChipComCodec : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { SetCurrentDeviceSymbolsForTest(std::nullopt); }

  void crc_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("crc");
    QTest::newRow("abc") << QByteArray("abc") << 0xC3;
    QTest::newRow("123456789") << QByteArray("123456789") << 0x1C;
    QTest::newRow("empty") << QByteArray() << 0x00;
    QTest::newRow("programming mode on") << Bytes({0x03, 0x10, 0xFF}) << 0xF7;
    QTest::newRow("programming mode off") << Bytes({0x03, 0x10, 0x00}) << 0x08;
  }
  void crc() {
    QFETCH(QByteArray, data);
    QFETCH(int, crc);
    QByteArray text = data;
    ChipComAppendCrc(nullptr, text);
    QCOMPARE(text.size(), data.size() + 1);
    QCOMPARE(text.left(data.size()), data);
    QCOMPARE(int(quint8(text.back())), crc);
    QVERIFY(ChipComCheckCrc(text));
  }

  // The table-driven CRC gives the bit-serial register's result.
  void crcMatchesShiftRegister() {
    QRandomGenerator random(20240611);
    for (int round = 0; round < 500; ++round) {
      QByteArray data(int(random.bounded(40)), '\0');
      for (char& c : data) c = char(random.bounded(256));
      QCOMPARE(ChipComCrc(data), BitSerialCrc(data));
    }
  }

  void checkCrc_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("single 0x00") << Bytes({0x00}) << true;
    QTest::newRow("single 0x81") << Bytes({0x81}) << false;
    QTest::newRow("telegram") << Tel({0x03, 0x00, 0x07}) << true;
    QTest::newRow("last byte inverted") << Bytes({0x03, 0x10, 0xFF, 0xF7 ^ 0xFF}) << false;
    QTest::newRow("data byte changed") << Bytes({0x03, 0x10, 0xFE, 0xF7}) << false;
  }
  void checkCrc() {
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QCOMPARE(ChipComCheckCrc(text), ok);
  }

  void pages_data() {
    QTest::addColumn<char>("letter");
    QTest::addColumn<int>("addr");
    QTest::addColumn<bool>("description");
    QTest::addColumn<TSymbols>("symbols");
    QTest::addColumn<int>("page");
    const TSymbols none;
    QTest::newRow("C code") << 'C' << 0x00EF << false << none << 0xA0;
    QTest::newRow("D ram") << 'D' << 0x0040 << false << none << 0xFF;
    QTest::newRow("S ram") << 'S' << 0x0140 << false << none << 0xFF;
    QTest::newRow("G sfr") << 'G' << 0x0090 << false << none << 0xFE;
    QTest::newRow("P sfr") << 'P' << 0x0090 << false << none << 0xFE;
    QTest::newRow("R without description") << 'R' << 0x0123 << false << none << 0x81;
    QTest::newRow("W lower case") << 'w' << 0x0123 << false << none << 0x81;
    QTest::newRow("R with EEPROM base")
        << 'R' << 0x0123 << true << TSymbols{{"VI_ADR_EEPROM_LO", 0x4000}} << 0x41;
    QTest::newRow("R with EEPROM base 0")
        << 'R' << 0x0123 << true << TSymbols{{"VI_ADR_EEPROM_LO", 0}} << 0x81;
    QTest::newRow("R beyond the last page") << 'R' << 0x8000 << false << none << PageInvalid;
    QTest::newRow("X low") << 'X' << 0x0FFF << false << none << 0x9F;
    QTest::newRow("X middle") << 'X' << 0x1000 << false << none << 0xB0;
    QTest::newRow("Y high") << 'Y' << 0x2345 << false << none << 0x03;
    QTest::newRow("O without description") << 'O' << 0x0500 << false << none << PageInvalid;
    QTest::newRow("O without the symbol")
        << 'O' << 0x0500 << true << TSymbols{{"VI_ADR_EEPROM_LO", 1}} << PageInvalid;
    QTest::newRow("O below the XRAM page")
        << 'O' << 0x0500 << true << TSymbols{{"XRAM_PAGE_DEFAULT", 0x10}} << 0xC5;
    QTest::newRow("O from the XRAM page on")
        << 'O' << 0x1234 << true << TSymbols{{"XRAM_PAGE_DEFAULT", 0x10}} << 0xC2;
    QTest::newRow("O page 0 of the device")
        << 'O' << 0x0234 << true << TSymbols{{"XRAM_PAGE_DEFAULT", 0}} << 0xC2;
    QTest::newRow("H has no page") << 'H' << 0x0010 << false << none << PageNone;
    QTest::newRow("adapter letter has no page") << ':' << 0x00EF << false << none << PageNone;
  }
  void pages() {
    QFETCH(char, letter);
    QFETCH(int, addr);
    QFETCH(bool, description);
    QFETCH(TSymbols, symbols);
    QFETCH(int, page);
    SetCurrentDeviceSymbolsForTest(description ? std::optional<TSymbols>(symbols) : std::nullopt);
    QCOMPARE(ChipComPage(letter, quint16(addr)), page);
  }

  // The constants come from the current device description: its own
  // "XRAM_PAGE_DEFAULT", never the default the description keeps for itself.
  void pagesFromCurrentDevice() {
    ScriptedPrompts prompts;
    CurrentBusDevice = TBusDevice::Create(QStringLiteral("test"), QStringLiteral("0001AA521A"));
    QVERIFY(CurrentBusDevice);
    CurrentBusDevice->ConstList.Clear();
    QCOMPARE(ChipComPage('O', 0x0500), PageInvalid);
    QCOMPARE(ChipComPage('R', 0x0123), 0x81);
    CurrentBusDevice->ConstList.Add(QStringLiteral("XRAM_PAGE_DEFAULT"), 0x10);
    CurrentBusDevice->ConstList.Add(QStringLiteral("VI_ADR_EEPROM_LO"), 0x4000);
    QCOMPARE(ChipComPage('O', 0x1234), 0xC2);
    QCOMPARE(ChipComPage('W', 0x0123), 0x41);
    ResetBusDevices();
    QCOMPARE(ChipComPage('O', 0x1234), PageInvalid);
  }

  // Access telegrams carry the PIN or the key-derived answer: log dumps show
  // those bytes (and the CRC made from them) as "**" wherever the telegram
  // stands, also inside a frame or as the start of an echo.
  void logMasking_data() {
    QTest::addColumn<QByteArray>("telegram");
    QTest::addColumn<QByteArray>("dumped");
    QTest::addColumn<QString>("text");
    const QByteArray pin = Tel({0x06, 0x12, 0x0A, 0x00, 0x12, 0x34});
    const QByteArray answer = Tel({0x04, 0x13, 0xBE, 0xEF});
    const QByteArray read = Tel({0x04, 0x51, 0x0C, 0x2C});
    const QString readHex =
        QStringLiteral("04 51 0C 2C %1 ").arg(quint8(read.back()), 2, 16, QLatin1Char('0')).toUpper();
    QTest::newRow("access request") << pin << pin << "06 12 0A 00 ** ** ** ";
    QTest::newRow("challenge answer") << answer << answer << "04 13 ** ** ** ";
    QTest::newRow("wireless frame") << answer << (Bytes({0xFF, 0x10}) + answer) << "FF 10 04 13 ** ** ** ";
    QTest::newRow("network telegram")
        << pin << (Bytes({0x03}) + pin + Bytes({0x11, 0x22})) << "03 06 12 0A 00 ** ** ** 11 22 ";
    QTest::newRow("echo so far") << pin << pin.left(5) << "06 12 0A 00 ** ";
    QTest::newRow("echo and reply") << answer << (answer + Bytes({0x81})) << "04 13 ** ** ** 81 ";
    QTest::newRow("other telegrams unmasked") << read << read << readHex;
  }
  void logMasking() {
    QFETCH(QByteArray, telegram);
    QFETCH(QByteArray, dumped);
    QFETCH(QString, text);
    TChipComProtocol prot;
    prot.TxTelegram = telegram;
    QCOMPARE(prot.LogHex(dumped), text);
  }
};

QTEST_MAIN(TestChipComCodec)
#include "tst_chipcomcodec.moc"
