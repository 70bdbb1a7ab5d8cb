// The shared device routines: block checksum, current device selection, the
// ignition cycle-time table, access keys and answers, the missing symbol file
// explanation, serial port presence, and the small value formatters.
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "core/accesskeys.h"
#include "core/func.h"
#include "core/langtexts.h"
#include "core/ticks.h"
#include "core/workdir.h"
#include "tests/support/scriptedprompts.h"

namespace {

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(char(v));
  return b;
}

const quint8* Data(const QByteArray& b) { return reinterpret_cast<const quint8*>(b.constData()); }

// Collects every log line while alive.
class LogCapture {
 public:
  LogCapture() {
    s_lines.clear();
    m_previous = qInstallMessageHandler(&LogCapture::handler);
  }
  ~LogCapture() { qInstallMessageHandler(m_previous); }
  static QString All() { return s_lines.join(QLatin1Char('\n')); }

 private:
  static void handler(QtMsgType, const QMessageLogContext&, const QString& text) { s_lines.append(text); }
  static inline QStringList s_lines;
  QtMessageHandler m_previous = nullptr;
};

// A device table of the shell, as SelectActiveWindowDevice sees it.
class FakeSelection : public IDeviceSelection {
 public:
  QStringList names = QStringList(21, QString());
  std::optional<QString> caption;
  QList<int> selected;
  int EntryCount() const override { return int(names.size()); }
  QString EntryName(int i) const override { return names.at(i); }
  std::optional<QString> ActiveChildCaption() const override { return caption; }
  void SelectEntry(int i) override { selected.append(i); }
};

bool WriteFile(const QString& path, const QByteArray& contents) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(contents) == contents.size();
}

}  // namespace

class TestFunc : public QObject {
  Q_OBJECT
 private slots:
  void init() { m_savedWorkDir = WorkDir; }
  void cleanup() {
    WorkDir = m_savedWorkDir;
    SetSerialPortListForTest(std::nullopt);
    SetListedDeviceNumbers(std::nullopt);
    SetDeviceSelection(nullptr);
    TAccessKeys::Instance().SetFilePath(QString());
    TLangTexts::Instance().SetLanguage(LangEnglish);
  }

  // --- BlockChecksum ---------------------------------------------------------

  void blockChecksumVectors_data() {
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << QByteArray() << 255;
    QTest::newRow("61 62 63") << Bytes({0x61, 0x62, 0x63}) << 0xFD;
    QTest::newRow("80 00") << Bytes({0x80, 0x00}) << 0xDE;
    QTest::newRow("single 00") << Bytes({0x00}) << 0xFF;
    QTest::newRow("single FF") << Bytes({0xFF}) << 0x00;
  }
  void blockChecksumVectors() {
    QFETCH(QByteArray, block);
    QFETCH(int, expected);
    // The block in the middle of a full image, surrounded by other bytes.
    QByteArray image(EepromImageSize, char(0x5A));
    const int first = 1000;
    image.replace(first, block.size(), block);
    ScriptedPrompts prompts;  // no box without the check flag
    QCOMPARE(BlockChecksum(Data(image), int(image.size()), first, first + int(block.size()), false),
             expected);
  }

  void blockChecksumDetectsEverySingleChange() {
    QByteArray image(256, 0);
    QRandomGenerator rng(1234);
    for (char& c : image) c = char(rng.bounded(256));
    const int original = BlockChecksum(Data(image), int(image.size()), 0, 64, false);
    for (int i = 0; i < 64; ++i) {
      for (int delta = 1; delta < 256; ++delta) {
        QByteArray changed = image;
        changed[i] = char(quint8(changed[i]) ^ delta);
        if (BlockChecksum(Data(changed), int(changed.size()), 0, 64, false) == original)
          QFAIL(qPrintable(QStringLiteral("byte %1 xor %2 not detected").arg(i).arg(delta)));
      }
    }
  }

  void blockChecksumCheckByte_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("storedDelta");  // added to the right check byte
    QTest::addColumn<bool>("expectBox");
    QTest::newRow("stored byte right") << 16 << 48 << 0 << false;
    QTest::newRow("stored byte wrong") << 16 << 48 << 1 << true;
    QTest::newRow("empty block compares its first byte") << 100 << 100 << 0 << false;
    QTest::newRow("empty block, wrong byte") << 100 << 100 << 7 << true;
    QTest::newRow("block up to the last byte") << 0 << EepromImageSize - 1 << 0 << false;
    QTest::newRow("block up to the end: no check byte") << 16000 << EepromImageSize << 1 << false;
    QTest::newRow("whole image: no check byte") << 0 << EepromImageSize << 1 << false;
  }
  void blockChecksumCheckByte() {
    QFETCH(int, first);
    QFETCH(int, end);
    QFETCH(int, storedDelta);
    QFETCH(bool, expectBox);
    QByteArray image(EepromImageSize, 0);
    for (int i = 0; i < image.size(); ++i) image[i] = char(i * 7 + 3);
    const int expected = BlockChecksum(Data(image), int(image.size()), first, end, false);
    if (end < image.size()) image[end] = char(expected + storedDelta);
    ScriptedPrompts prompts;
    if (expectBox) prompts.ExpectMessage(QStringLiteral("CRC-Error!"));
    // The result is answered with or without a mismatch.
    QCOMPARE(BlockChecksum(Data(image), int(image.size()), first, end, true), expected);
    QVERIFY(prompts.AllAnswered());
    if (expectBox) QCOMPARE(prompts.Shown(), QStringList{QStringLiteral("message: CRC-Error!")});
  }

  void blockChecksumRefusesBadBounds_data() {
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::newRow("first negative") << EepromImageSize << -1 << 10;
    QTest::newRow("first after end") << EepromImageSize << 20 << 10;
    QTest::newRow("end past the image") << EepromImageSize << 0 << EepromImageSize + 1;
    QTest::newRow("end past a small image") << 100 << 50 << 101;
    QTest::newRow("image larger than an EEPROM") << EepromImageSize + 1 << 0 << 10;
    QTest::newRow("negative image size") << -1 << 0 << 0;
  }
  void blockChecksumRefusesBadBounds() {
    QFETCH(int, imageSize);
    QFETCH(int, first);
    QFETCH(int, end);
    QByteArray image(EepromImageSize + 1, 0);
    ScriptedPrompts prompts;  // a refusal shows no box
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^BlockChecksum: ")));
    QCOMPARE(BlockChecksum(Data(image), imageSize, first, end, true), -1);
  }

  // --- SelectActiveWindowDevice ----------------------------------------------

  void selectActiveWindowDevice_data() {
    QTest::addColumn<QStringList>("names");  // "index=name"
    QTest::addColumn<QString>("caption");    // "-" = no active child
    QTest::addColumn<QList<int>>("selected");
    QTest::newRow("match") << QStringList{"0=VTK 512", "3=MRZ 700"} << "MRZ 700" << QList<int>{3};
    QTest::newRow("same name twice: lower index")
        << QStringList{"5=MRQ 7xx", "2=MRQ 7xx"} << "MRQ 7xx" << QList<int>{2};
    QTest::newRow("last entry") << QStringList{"20=UKN 200"} << "UKN 200" << QList<int>{20};
    QTest::newRow("exact comparison") << QStringList{"1=MRZ 700"} << "mrz 700" << QList<int>{};
    QTest::newRow("no match") << QStringList{"1=MRZ 700"} << "Terminal" << QList<int>{};
    QTest::newRow("no active child") << QStringList{"1=MRZ 700"} << "-" << QList<int>{};
    QTest::newRow("empty caption, unused entries") << QStringList{"1=MRZ 700"} << "" << QList<int>{};
  }
  void selectActiveWindowDevice() {
    QFETCH(QStringList, names);
    QFETCH(QString, caption);
    QFETCH(QList<int>, selected);
    FakeSelection table;
    for (const QString& n : names) table.names[n.section('=', 0, 0).toInt()] = n.section('=', 1);
    if (caption != QLatin1String("-")) table.caption = caption;
    SetDeviceSelection(&table);
    SelectActiveWindowDevice();
    QCOMPARE(table.selected, selected);
  }

  void selectActiveWindowDeviceWithoutShellDoesNothing() {
    SetDeviceSelection(nullptr);
    SelectActiveWindowDevice();  // must not crash
    QVERIFY(DeviceSelection() == nullptr);
  }

  // --- IgnitionCycleTime -----------------------------------------------------

  void ignitionCycleTime_data() {
    QTest::addColumn<int>("transformer");
    QTest::addColumn<int>("safety");
    QTest::addColumn<int>("expected");
    // Columns: 3 s, 5 s, 10 s, and two other safety times (4 s and 0 s).
    const struct {
      int transformer;
      int times[5];
    } table[] = {
        {0, {9, 9, 9, 9, 9}},    {1, {10, 10, 20, 10, 10}}, {2, {20, 30, 60, 0, 0}}, {3, {10, 15, 30, 0, 0}},
        {4, {0, 0, 0, 0, 0}},    {5, {0, 0, 0, 0, 0}},      {6, {0, 0, 0, 0, 0}},    {7, {0, 0, 0, 0, 0}},
        {8, {15, 20, 30, 0, 0}}, {9, {0, 0, 0, 0, 0}},      {15, {0, 0, 0, 0, 0}},   {-1, {0, 0, 0, 0, 0}},
    };
    const int safeties[5] = {3, 5, 10, 4, 0};
    for (const auto& row : table)
      for (int c = 0; c < 5; ++c)
        QTest::addRow("transformer %d, %d s", row.transformer, safeties[c])
            << row.transformer << safeties[c] << row.times[c];
  }
  void ignitionCycleTime() {
    QFETCH(int, transformer);
    QFETCH(int, safety);
    QFETCH(int, expected);
    QCOMPARE(IgnitionCycleTime(transformer, safety), expected);
  }

  // --- Access keys and answers ---------------------------------------------

  void accessResponseLevels_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("answered");
    QTest::newRow("20") << 20 << true;
    QTest::newRow("40") << 40 << true;
    QTest::newRow("100") << 100 << true;
    QTest::newRow("255") << 255 << true;
    QTest::newRow("0") << 0 << false;
    QTest::newRow("5 (manual mode)") << 5 << false;
    QTest::newRow("10") << 10 << false;
    QTest::newRow("21") << 21 << false;
    QTest::newRow("256") << 256 << false;
    QTest::newRow("-20") << -20 << false;
  }
  void accessResponseLevels() {
    QFETCH(int, level);
    QFETCH(bool, answered);
    useKeyFile(QByteArray());  // placeholder defaults
    if (!answered) {
      for (quint32 c : {0u, 1u, 0x1234u, 0xFFFFu}) QCOMPARE(AccessResponse(quint16(c), level), quint16(0));
      return;
    }
    // Every challenge has its own answer (the answer identifies the challenge).
    QList<bool> seen(0x10000, false);
    for (quint32 c = 0; c <= 0xFFFF; ++c) {
      const quint16 a = AccessResponse(quint16(c), level);
      QVERIFY2(!seen[a], qPrintable(QStringLiteral("challenge %1 repeats an answer").arg(c)));
      seen[a] = true;
    }
  }

  void accessResponseUsesTheLevelKeys() {
    useKeyFile(QByteArray());
    QList<quint16> defaults;
    for (int level : {20, 40, 100, 255}) defaults << AccessResponse(0x4711, level);
    // The four levels do not share an answer.
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j) QVERIFY(defaults[i] != defaults[j]);

    // A key file with other keys for level 40 changes that level only.
    useKeyFile("[Keys]\r\n; site keys\r\nlevel40key1 = 0x1111\r\nLevel40Key2=$2222\r\n");
    QCOMPARE(AccessResponse(0x4711, 20), defaults[0]);
    QVERIFY(AccessResponse(0x4711, 40) != defaults[1]);
    QCOMPARE(AccessResponse(0x4711, 100), defaults[2]);
    quint16 k1 = 0, k2 = 0;
    QVERIFY(TAccessKeys::Instance().LevelKeys(40, k1, k2));
    QCOMPARE(k1, quint16(0x1111));
    QCOMPARE(k2, quint16(0x2222));
    QVERIFY(!TAccessKeys::Instance().LevelKeys(41, k1, k2));
  }

  void accessKeysNamedValues() {
    useKeyFile("ManualModeCode=4660\nWirelessIdent=123456\nOtherCode=0x0A\n");
    TAccessKeys& keys = TAccessKeys::Instance();
    QCOMPARE(keys.ManualModeCode(), quint16(4660));
    QCOMPARE(keys.WirelessIdent(), QStringLiteral("123456"));
    QCOMPARE(keys.Number(QStringLiteral("othercode")), std::optional<quint32>(10));
    QCOMPARE(keys.Value(QStringLiteral("Unknown")), QString());
    keys.SetValue(QStringLiteral("ManualModeCode"), QStringLiteral("0x0102"));
    QCOMPARE(keys.ManualModeCode(), quint16(0x0102));
    // Nothing was written back into the key file.
    QFile f(keys.FilePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(!f.readAll().contains("0x0102"));
  }

  void accessKeysDefaultFileLivesInWorkDir() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WorkDir = dir.path();
    TAccessKeys::Instance().SetFilePath(QString());
    QCOMPARE(TAccessKeys::Instance().FilePath(), dir.filePath(QStringLiteral("VarnikKeys.ini")));
    QVERIFY(WriteFile(dir.filePath(QStringLiteral("VarnikKeys.ini")), "WirelessIdent=654321\n"));
    QCOMPARE(TAccessKeys::Instance().WirelessIdent(), QStringLiteral("654321"));
  }

  void secretsNeverReachTheLog() {
    // Values that are not usable 16-bit keys get a warning: it must name the
    // key only, never the value. An unreadable key file is reported by path.
    const QByteArray secret1 = "0x9F3E7D";
    const QByteArray secret2 = "SECRET-8861";
    LogCapture log;
    useKeyFile("Level20Key1=" + secret1 + "\nLevel20Key2=" + secret2 + "\nManualModeCode=" + secret2 + "\n");
    TAccessKeys& keys = TAccessKeys::Instance();
    AccessResponse(0x1234, 20);
    keys.ManualModeCode();
    keys.Value(QStringLiteral("Level20Key1"));
    QVERIFY(LogCapture::All().contains(QStringLiteral("Level20Key1")));  // the warning came
    QVERIFY(!LogCapture::All().contains(QString::fromLatin1(secret1), Qt::CaseInsensitive));
    QVERIFY(!LogCapture::All().contains(QString::fromLatin1(secret2), Qt::CaseInsensitive));
    QVERIFY(!LogCapture::All().contains(QStringLiteral("9F3E7D"), Qt::CaseInsensitive));

    // An unusable value falls back to the placeholder default, like a missing one.
    const quint16 withBadKey = AccessResponse(0x1234, 20);
    useKeyFile(QByteArray());
    QCOMPARE(withBadKey, AccessResponse(0x1234, 20));
  }

  void unreadableKeyFileKeepsDefaults() {
    useKeyFile(QByteArray());
    const quint16 expected = AccessResponse(0x0042, 100);
    // A directory in place of the key file cannot be read, not even by root.
    QVERIFY(QDir().mkpath(TAccessKeys::Instance().FilePath()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));
    QVERIFY(!TAccessKeys::Instance().Reload());
    QCOMPARE(AccessResponse(0x0042, 100), expected);
  }

  // --- SymbolFileHint ----------------------------------------------------

  void symbolFileHint_data() {
    QTest::addColumn<QStringList>("files");  // a trailing '/' makes a directory
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QStringList>("expected");
    const QString missing = QStringLiteral("The file %1 is missing!\nNo communication to device!");
    const QStringList eight = {"AA10MRZ7.syc", "ZZ12MRZ7.syc", "0105VTK5.syc", "0207VTK5.syc",
                               "0301JNP1.SYC", "0402UKN2.syc", "0503MRQ7.syc", "0604MRQ7.syc"};
    QStringList eightReversed = eight;
    eightReversed[0] = "AA12MRZ7.syc";
    eightReversed[1] = "ZZ10MRZ7.syc";
    const QString latest12 = QStringLiteral("Latest Firmware found: Fw12\nFirmware: Fw13 needed!");

    QTest::newRow("empty ident") << QStringList{"a.syc"} << "" << QStringList{};
    QTest::newRow("file there but not valid")
        << QStringList{"0113MRZ7.syc"} << "0113MRZ7"
        << QStringList{"The file 0113MRZ7.syc is not valid!\nNo communication to device!"};
    QTest::newRow("file there in other letter case, ident with extension")
        << QStringList{"0113MRZ7.SYC"} << "0113MRZ7.syc"
        << QStringList{"The file 0113MRZ7.syc is not valid!\nNo communication to device!"};
    QTest::newRow("no symbol files") << QStringList{"readme.txt", "dir.syc/"} << "0113MRZ7"
                                     << QStringList{"No Syc-files found!"};
    QTest::newRow("three symbol files")
        << QStringList{"0105VTK5.syc", "0207VTK5.SYC", "0301JNP1.Syc", "notes.txt"} << "0113MRZ7"
        << QStringList{missing.arg("0113MRZ7.syc"), "3 Syc-files found!\nSpecial version!"};
    QTest::newRow("five symbol files")
        << QStringList{"0105VTK5.syc", "0207VTK5.syc", "0301JNP1.syc", "0402UKN2.syc", "0503MRQ7.syc"}
        << "0113MRZ7" << QStringList{missing.arg("0113MRZ7.syc"), "5 Syc-files found!\nSpecial version!"};
    QTest::newRow("firmware 10 before 12")
        << eight << "AB13MRZ7" << QStringList{missing.arg("AB13MRZ7.syc"), latest12};
    QTest::newRow("firmware 12 before 10")
        << eightReversed << "AB13MRZ7" << QStringList{missing.arg("AB13MRZ7.syc"), latest12};
    QTest::newRow("type in other letter case")
        << eight << "AB13mrz7" << QStringList{missing.arg("AB13mrz7.syc"), latest12};
    QTest::newRow("single-digit firmware")
        << (QStringList(eight.mid(2)) << "0309MRZ7.syc") << "AB13MRZ7"
        << QStringList{missing.arg("AB13MRZ7.syc"), "Latest Firmware found: Fw9\nFirmware: Fw13 needed!"};
    QTest::newRow("odd names are skipped")
        << (QStringList(eight) << "XXabMRZ7.syc"
                               << "Q99MRZ7.syc"
                               << "MRZ7.syc")
        << "AB13MRZ7" << QStringList{missing.arg("AB13MRZ7.syc"), latest12};
    QTest::newRow("only odd names of the type") << (QStringList(eight.mid(2)) << "XXabMRZ7.syc"
                                                                              << "MRZ7.syc")
                                                << "AB13MRZ7" << QStringList{missing.arg("AB13MRZ7.syc")};
    QTest::newRow("no file of the type") << eight << "AB13XYZ9" << QStringList{missing.arg("AB13XYZ9.syc")};
    QTest::newRow("star in the ident") << eight << "AB13*" << QStringList{missing.arg("AB13*.syc")};
    QTest::newRow("path in the ident")
        << eight << "../AA10MRZ7" << QStringList{missing.arg("../AA10MRZ7.syc")};
    QTest::newRow("question mark in the ident")
        << QStringList{"AB1?MRZ7.syc"} << "AB1?MRZ7" << QStringList{missing.arg("AB1?MRZ7.syc")};
  }
  void symbolFileHint() {
    QFETCH(QStringList, files);
    QFETCH(QString, ident);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString& f : files) {
      if (f.endsWith('/'))
        QVERIFY(QDir(dir.path()).mkpath(f));
      else
        QVERIFY(WriteFile(dir.filePath(f), "x"));
    }
    WorkDir = dir.path();
    ScriptedPrompts prompts;
    QStringList shown;
    for (const QString& text : expected) {
      prompts.ExpectMessage(text);
      shown << QStringLiteral("message: ") + text;
    }
    SymbolFileHint(ident);
    QCOMPARE(prompts.Shown(), shown);
  }

  void symbolFileHintTextsComeByKey() {
    TLangTexts& texts = TLangTexts::Instance();
    texts.AddText(LangCzech, QStringLiteral("IDS_12"), QStringLiteral(" souborů Syc!"));
    texts.AddText(LangCzech, QStringLiteral("IDS_13"), QStringLiteral("Zvláštní verze!"));
    texts.AddText(LangCzech, QStringLiteral("IDS_17"), QStringLiteral("Žádné soubory Syc!"));
    texts.SetLanguage(LangCzech);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WorkDir = dir.path();
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("Žádné soubory Syc!"));
    SymbolFileHint(QStringLiteral("0113MRZ7"));
    QVERIFY(WriteFile(dir.filePath(QStringLiteral("0105VTK5.syc")), "x"));
    prompts.ExpectMessage(QStringLiteral("is missing!"));
    prompts.ExpectMessage(QStringLiteral("1 souborů Syc!\nZvláštní verze!"));
    SymbolFileHint(QStringLiteral("0113MRZ7"));
    QVERIFY(prompts.AllAnswered());
  }

  // --- Serial ports ----------------------------------------------------------

  void serialPortPresent_data() {
    QTest::addColumn<QStringList>("system");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("present");
    const QStringList two = {"/dev/ttyS0", "/dev/ttyUSB0"};
    QTest::newRow("no ports: any name") << QStringList{} << "/dev/ttyUSB7" << true;
    QTest::newRow("no ports: empty name") << QStringList{} << "" << true;
    QTest::newRow("system location") << two << "/dev/ttyUSB0" << true;
    QTest::newRow("port name") << two << "ttyUSB0" << true;
    QTest::newRow("other port") << two << "/dev/ttyUSB1" << false;
    QTest::newRow("empty name") << two << "" << false;
    QTest::newRow("letter case counts") << two << "/dev/ttyusb0" << false;
    QTest::newRow("prefix only") << two << "/dev/ttyUSB" << false;
    const QString byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    QTest::newRow("long name") << QStringList{byId} << byId << true;
    QStringList many;
    for (int i = 0; i < 60; ++i) many << QStringLiteral("/dev/ttyS%1").arg(i);
    QTest::newRow("port 60 of 60") << many << "/dev/ttyS59" << true;
    QTest::newRow("not among 60") << many << "/dev/ttyS60" << false;
    QTest::newRow("existing file that is no terminal") << two << "/dev/null" << false;
  }
  void serialPortPresent() {
    QFETCH(QStringList, system);
    QFETCH(QString, name);
    QFETCH(bool, present);
    SetSerialPortListForTest(system);
    QCOMPARE(SerialPortPresent(name), present);
    QCOMPARE(SerialPortNames().size(), system.size());
  }

  void serialPortNamesAreListed() {
    SetSerialPortListForTest(QStringList{"/dev/ttyS0", "/dev/ttyACM1"});
    QCOMPARE(ListSerialPorts(), 2);
    const QList<TSerialPortName> ports = SerialPortNames();
    QCOMPARE(ports.at(1).Name, QStringLiteral("ttyACM1"));
    QCOMPARE(ports.at(1).Location, QStringLiteral("/dev/ttyACM1"));
  }

  void serialPortListIsReusedForAWhile() {
    SetSerialPortListForTest(QStringList{"/dev/ttyS0"});
    const int reads = SerialPortListReads();
    for (int i = 0; i < 100; ++i) QVERIFY(SerialPortPresent(QStringLiteral("/dev/ttyS0")));
    QVERIFY(!SerialPortPresent(QStringLiteral("/dev/ttyS1")));
    QCOMPARE(SerialPortListReads(), reads + 1);
    // A new list is read at once; ListSerialPorts always reads.
    SetSerialPortListForTest(QStringList{"/dev/ttyS1"});
    QVERIFY(SerialPortPresent(QStringLiteral("/dev/ttyS1")));
    QVERIFY(!SerialPortPresent(QStringLiteral("/dev/ttyS0")));
    QCOMPARE(SerialPortListReads(), reads + 2);
    QCOMPARE(ListSerialPorts(), 1);
    QCOMPARE(SerialPortListReads(), reads + 3);
    // A list older than a second is read again, so a vanished port is noticed.
    DelayMs(1050);
    QVERIFY(SerialPortPresent(QStringLiteral("/dev/ttyS1")));
    QCOMPARE(SerialPortListReads(), reads + 4);
  }

  void pseudoTerminalIsPresent() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) QSKIP("no pseudo-terminals here");
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("ttyV0"));
    QVERIFY(QFile::link(slave, link));

    SetSerialPortListForTest(QStringList{"/dev/ttyS0"});
    QVERIFY(SerialPortPresent(slave));
    QVERIFY(SerialPortPresent(link));
    ::close(master);
    // Once closed the terminal is gone, and so is the port.
    if (!QFileInfo::exists(slave)) {
      QVERIFY(!SerialPortPresent(slave));
      QVERIFY(!SerialPortPresent(link));
    }
    QVERIFY(!SerialPortPresent(QStringLiteral("/dev/pts/999999")));
  }

  // --- BitByNameSuffix --------------------------------------------------------

  void bitByNameSuffix_data() {
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("no point-digit, B3 in the name") << 8u << "StatusB3" << 8u;
    QTest::newRow("point without digit") << 8u << "Status.B3" << 8u;
    QTest::newRow("point 3 and B3") << 8u << "Status.3_B3" << 1u;
    QTest::newRow("bit clear") << 8u << "Status.2_B2" << 0u;
    QTest::newRow("lower-case b") << 4u << "status.2_b2" << 1u;
    QTest::newRow("B15 before B1") << 0x0002u << "Flags.15_B15" << 0u;
    QTest::newRow("B15 set") << 0x8000u << "Flags.15_B15" << 1u;
    QTest::newRow("B1 alone") << 0x0002u << "Flags.1_B1" << 1u;
    QTest::newRow("B0") << 1u << "Flags.0_B0" << 1u;
    QTest::newRow("suffix without B: bit 31 of a byte") << 0xFFu << "Relay.4" << 0u;
    QTest::newRow("suffix without B: bit 31 set") << 0x80000000u << "Relay.4" << 1u;
    QTest::newRow("B16 is no bit number, B1 is found in it") << 0x0002u << "X.1_B16" << 1u;
  }
  void bitByNameSuffix() {
    QFETCH(quint32, value);
    QFETCH(QString, name);
    QFETCH(quint32, expected);
    QCOMPARE(BitByNameSuffix(value, name), expected);
  }

  // --- IsListedDeviceNumber ---------------------------------------------------

  void listedDeviceNumbers() {
    // The shipped list is empty: no number is listed.
    SetListedDeviceNumbers(std::nullopt);
    QVERIFY(!IsListedDeviceNumber(12345678));
    QVERIFY(!IsListedDeviceNumber(0));
    SetListedDeviceNumbers(QStringList{"12340001", " 12340417 "});
    QVERIFY(IsListedDeviceNumber(12340001));
    QVERIFY(IsListedDeviceNumber(12340417));
    QVERIFY(!IsListedDeviceNumber(12340002));
    QVERIFY(!IsListedDeviceNumber(-12340001));
    SetListedDeviceNumbers(std::nullopt);
    QVERIFY(!IsListedDeviceNumber(12340001));
  }

  // --- Formatters ---------------------------------------------------------

  void formatModuleFaultCode_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("786") << 786 << "M3:FC18";
    QTest::newRow("0") << 0 << "M0:FC0";
    QTest::newRow("256") << 256 << "M1:FC0";
    QTest::newRow("255") << 255 << "M0:FC255";
    QTest::newRow("65535") << 65535 << "M255:FC255";
  }
  void formatModuleFaultCode() {
    QFETCH(int, code);
    QFETCH(QString, expected);
    QCOMPARE(FormatModuleFaultCode(quint16(code)), expected);
  }

  void swapCharPairs_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("even") << "ABCD"
                          << "BADC";
    QTest::newRow("odd") << "ABC"
                         << "BAC";
    QTest::newRow("one") << "A"
                         << "A";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("umlauts") << "ÄbÖd"
                             << "bÄdÖ";
  }
  void swapCharPairs() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SwapCharPairs(text), expected);
    QCOMPARE(SwapCharPairs(SwapCharPairs(text)), text);
  }

 private:
  // Points the key provider at a fresh key file with contents (none when empty).
  void useKeyFile(const QByteArray& contents) {
    m_keyDir.reset(new QTemporaryDir);
    QVERIFY(m_keyDir->isValid());
    const QString path = m_keyDir->filePath(QStringLiteral("keys.ini"));
    if (!contents.isEmpty()) QVERIFY(WriteFile(path, contents));
    TAccessKeys::Instance().SetFilePath(path);
  }

  QString m_savedWorkDir;
  std::unique_ptr<QTemporaryDir> m_keyDir;
};

QTEST_MAIN(TestFunc)
#include "tst_func.moc"
