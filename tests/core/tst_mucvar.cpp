// Device variables: type names, reading and writing raw bytes per data type,
// resolving names against a device description, and the guards on writes.
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>

#include "core/busdevice.h"
#include "core/mucvar.h"
#include "core/workdir.h"
#include "core/xchgbyte.h"
#include "tests/support/scriptedprompts.h"

namespace {

struct NamedValue {
  QString Name;
  int Value;
};
using Symbols = QList<NamedValue>;

// A description with exactly the given lists (no files involved).
std::shared_ptr<TBusDevice> makeDevice(const Symbols& ram, const Symbols& xram, const Symbols& bits,
                                       const Symbols& consts, const Symbols& sfr = {}, const Symbols& cc = {},
                                       int xramPage = 255, int eepromPage = 0) {
  auto device = TBusDevice::Create(QStringLiteral("T"), QStringLiteral("no-such-file"));
  device->BitList.Clear();
  device->RamList.Clear();
  device->XramList.Clear();
  device->SfrList.Clear();
  device->ConstList.Clear();
  for (const auto& s : ram) device->RamList.Add(s.Name, quint16(s.Value));
  for (const auto& s : xram) device->XramList.Add(s.Name, quint16(s.Value));
  for (const auto& s : bits) device->BitList.Add(s.Name, quint16(s.Value));
  for (const auto& s : consts) device->ConstList.Add(s.Name, quint16(s.Value));
  for (const auto& s : sfr) device->SfrList.Add(s.Name, quint16(s.Value));
  if (!cc.isEmpty()) {
    device->CcList = std::make_unique<TSymbsColl>(skCcCode);
    for (const auto& s : cc) device->CcList->Add(s.Name, quint16(s.Value));
  }
  device->XramPage = quint16(xramPage);
  device->EepromPage = quint16(eepromPage);
  return device;
}

QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out += char(v);
  return out;
}

}  // namespace

Q_DECLARE_METATYPE(TDataTyp)

class TestMucVar : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    WorkDir = m_dir.path();
    SetProgramDir(m_dir.path());
  }
  void cleanupTestCase() { SetProgramDir(QString()); }

  void dataTypeOfName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::newRow("uchar") << "uchar" << 0;
    QTest::newRow("UCHAR") << "UCHAR" << 0;
    QTest::newRow("SInt") << "SInt" << 3;
    QTest::newRow("uintnec") << "uintnec" << 9;
    QTest::newRow("SI32") << "SI32" << 13;
    QTest::newRow("unknown Float") << "Float" << 1;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("prefixed dtUInt") << "dtUInt" << 1;
  }
  void dataTypeOfName() {
    QFETCH(QString, name);
    QFETCH(int, code);
    QCOMPARE(int(DataTypeOfName(name)), code);
  }

  // Raw bytes in device order (first address first) to engineering values.
  void decode_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("mask");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<double>("expected");
    QTest::newRow("UChar") << int(dtUChar) << 0 << 0.0 << 1.0 << bytes({0xFE}) << 254.0;
    QTest::newRow("SChar") << int(dtSChar) << 0 << 0.0 << 1.0 << bytes({0x80}) << -128.0;
    QTest::newRow("UInt high first") << int(dtUInt) << 0 << 1.0 << 2.0 << bytes({0x12, 0x34})
                                     << 0x1234 * 2.0 + 1;
    QTest::newRow("SInt") << int(dtSInt) << 0 << 0.0 << 0.1 << bytes({0xFF, 0x9C}) << -10.0;
    QTest::newRow("U2Byte low first")
        << int(dtU2Byte) << 0 << 0.0 << 1.0 << bytes({0x12, 0x34}) << double(0x3412);
    QTest::newRow("UIntNEC") << int(dtUIntNEC) << 0 << 0.0 << 1.0 << bytes({0x34, 0x12}) << double(0x1234);
    QTest::newRow("SIntNEC") << int(dtSIntNEC) << 0 << 0.0 << 1.0 << bytes({0xFE, 0xFF}) << -2.0;
    QTest::newRow("U3Byte") << int(dtU3Byte) << 0 << 0.0 << 1.0 << bytes({0x01, 0x02, 0x03})
                            << double(0x030201);
    QTest::newRow("UI32 read as signed")
        << int(dtUI32) << 0 << 0.0 << 1.0 << bytes({0xFF, 0xFF, 0xFF, 0xFF}) << -1.0;
    QTest::newRow("SI32") << int(dtSI32) << 0 << 0.0 << 1.0 << bytes({0x01, 0x00, 0x00, 0x80})
                          << double(std::numeric_limits<qint32>::min() + 1);
    QTest::newRow("UMask") << int(dtUMask) << 0x0C << 0.0 << 1.0 << bytes({0xF8}) << 2.0;
    QTest::newRow("SMask negative") << int(dtSMask) << 0x70 << 0.0 << 1.0 << bytes({0x50}) << -3.0;
    QTest::newRow("SMask positive") << int(dtSMask) << 0x70 << 0.0 << 1.0 << bytes({0x30}) << 3.0;
    QTest::newRow("SMask with factor") << int(dtSMask) << 0x70 << 1.0 << 2.0 << bytes({0xD5}) << -5.0;
    QTest::newRow("Bit clear") << int(dtBit) << 0x04 << 10.0 << 5.0 << bytes({0xFB}) << 10.0;
    QTest::newRow("Bit set") << int(dtBit) << 0x04 << 10.0 << 5.0 << bytes({0x04}) << 15.0;
    QTest::newRow("UIntMask") << int(dtUIntMask) << 0x0FF0 << 0.0 << 1.0 << bytes({0x34, 0x12})
                              << double(0x23);
    QTest::newRow("code above 13") << 20 << 0 << 5.0 << 1.0 << bytes({0x12}) << 0.0;
  }
  void decode() {
    QFETCH(int, type);
    QFETCH(int, mask);
    QFETCH(double, offset);
    QFETCH(double, factor);
    QFETCH(QByteArray, raw);
    QFETCH(double, expected);
    TmueC_Var var(QString(), QString(), QStringLiteral("V"), TDataTyp(type), offset, factor);
    var.DataSelMask = quint16(mask);
    const auto* data = reinterpret_cast<const quint8*>(raw.constData());
    QCOMPARE(var.DecodeValue(std::span<const quint8>(data, size_t(raw.size()))), expected);
  }

  void decodeWithoutMaskShowsMessage_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("expected");
    QTest::newRow("UMask") << int(dtUMask) << "DataTyp=dtUMask has DataSelMask=$0" << 0.0;
    QTest::newRow("UIntMask") << int(dtUIntMask) << "DataTyp=dtUMask has DataSelMask=$0" << 0.0;
    QTest::newRow("SMask gives the offset") << int(dtSMask) << "DataTyp=dtSMask has DataSelMask=$0" << 7.0;
  }
  void decodeWithoutMaskShowsMessage() {
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(double, expected);
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("% toValue: ") + message);
    TmueC_Var var(QString(), QString(), QStringLiteral("V"), TDataTyp(type), 7, 1);
    const quint8 raw[2] = {0xFF, 0xFF};
    QCOMPARE(var.DecodeValue(raw), expected);
    QVERIFY(prompts.AllAnswered());
  }

  // toValue takes the bytes from the items before the one answered, and only
  // when they belong together.
  void toValueFromItems_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("breakChain");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("expected");
    QTest::newRow("UInt at items 4 and 5") << int(dtUInt) << 5 << false << true << 0x1234 * 0.5 + 3;
    QTest::newRow("U2Byte same bytes") << int(dtU2Byte) << 5 << false << true << 0x3412 * 0.5 + 3;
    QTest::newRow("UChar last item") << int(dtUChar) << 5 << false << true << 0x34 * 0.5 + 3;
    QTest::newRow("first item of a pair") << int(dtUInt) << 0 << false << false << 0.0;
    QTest::newRow("index past the end") << int(dtUChar) << 6 << false << false << 0.0;
    QTest::newRow("negative index") << int(dtUChar) << -1 << false << false << 0.0;
    QTest::newRow("gap in addresses") << int(dtUInt) << 5 << true << false << 0.0;
  }
  void toValueFromItems() {
    QFETCH(int, type);
    QFETCH(int, index);
    QFETCH(bool, breakChain);
    QFETCH(bool, ok);
    QFETCH(double, expected);
    auto link = std::make_shared<TBusAddr>();
    TXChgBytes buffer;
    for (int i = 0; i < 4; ++i) buffer.Add('D', quint16(0x10 + i), 0xEE, link);
    buffer.Add('D', 0x40, 0x12, link);
    buffer.Add('D', breakChain ? 0x42 : 0x41, 0x34, link);
    TmueC_Var var(QString(), QString(), QStringLiteral("V"), TDataTyp(type), 3, 0.5);
    bool answered = !ok;
    QCOMPARE(var.toValue(&buffer, index, &answered), expected);
    QCOMPARE(answered, ok);
  }

  void toValueNeedsOneLetterAndLink() {
    auto link = std::make_shared<TBusAddr>();
    auto other = std::make_shared<TBusAddr>();
    TmueC_Var var(QString(), QString(), QStringLiteral("V"), dtUInt, 0, 1);
    bool ok = true;
    TXChgBytes letters;
    letters.Add('D', 0x40, 0x12, link);
    letters.Add('X', 0x41, 0x34, link);
    QCOMPARE(var.toValue(&letters, 1, &ok), 0.0);
    QVERIFY(!ok);
    TXChgBytes links;
    links.Add('D', 0x40, 0x12, link);
    links.Add('D', 0x41, 0x34, other);
    QCOMPARE(var.toValue(&links, 1, &ok), 0.0);
    QVERIFY(!ok);
    QCOMPARE(var.toValue(nullptr, 0, &ok), 0.0);
    QVERIFY(!ok);
  }

  // Engineering values to raw bytes; an empty expectation means refused.
  void encode_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("mask");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("oldByte");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("SMask -3 into 0x0F")
        << int(dtSMask) << 0x70 << 0.0 << 1.0 << -3.0 << 0x0F << bytes({0x5F});
    QTest::newRow("UMask keeps other bits")
        << int(dtUMask) << 0x0C << 0.0 << 1.0 << 2.0 << 0xF3 << bytes({0xFB});
    QTest::newRow("Bit set") << int(dtBit) << 0x04 << 10.0 << 5.0 << 15.0 << 0x00 << bytes({0x04});
    QTest::newRow("Bit clear") << int(dtBit) << 0x04 << 10.0 << 5.0 << 10.0 << 0xFF << bytes({0xFB});
    QTest::newRow("UInt high first") << int(dtUInt) << 0 << 0.0 << 1.0 << double(0x1234) << 0
                                     << bytes({0x12, 0x34});
    QTest::newRow("U2Byte low first")
        << int(dtU2Byte) << 0 << 0.0 << 1.0 << double(0x1234) << 0 << bytes({0x34, 0x12});
    QTest::newRow("SIntNEC") << int(dtSIntNEC) << 0 << 0.0 << 1.0 << -2.0 << 0 << bytes({0xFE, 0xFF});
    QTest::newRow("U3Byte") << int(dtU3Byte) << 0 << 0.0 << 1.0 << double(0x030201) << 0 << bytes({1, 2, 3});
    QTest::newRow("UI32 -1") << int(dtUI32) << 0 << 0.0 << 1.0 << -1.0 << 0
                             << bytes({0xFF, 0xFF, 0xFF, 0xFF});
    QTest::newRow("SI32 factor") << int(dtSI32) << 0 << 0.0 << 0.5 << 2.0 << 0 << bytes({4, 0, 0, 0});
    QTest::newRow("2.5 rounds to 2") << int(dtUChar) << 0 << 0.0 << 1.0 << 2.5 << 0 << bytes({2});
    QTest::newRow("3.5 rounds to 4") << int(dtUChar) << 0 << 0.0 << 1.0 << 3.5 << 0 << bytes({4});
    QTest::newRow("offset and factor")
        << int(dtSInt) << 0 << -40.0 << 0.1 << 20.0 << 0 << bytes({0x02, 0x58});
    QTest::newRow("SChar -128") << int(dtSChar) << 0 << 0.0 << 1.0 << -128.0 << 0 << bytes({0x80});
    QTest::newRow("UChar 255") << int(dtUChar) << 0 << 0.0 << 1.0 << 255.0 << 0 << bytes({0xFF});
    QTest::newRow("UChar 256 refused") << int(dtUChar) << 0 << 0.0 << 1.0 << 256.0 << 0 << QByteArray();
    QTest::newRow("SChar -129 refused") << int(dtSChar) << 0 << 0.0 << 1.0 << -129.0 << 0 << QByteArray();
    QTest::newRow("UInt 65536 refused") << int(dtUInt) << 0 << 0.0 << 1.0 << 65536.0 << 0 << QByteArray();
    QTest::newRow("NaN refused") << int(dtUInt) << 0 << 0.0 << 1.0 << std::nan("") << 0 << QByteArray();
    QTest::newRow("infinity refused") << int(dtUI32) << 0 << 0.0 << 1.0 << HUGE_VAL << 0 << QByteArray();
    QTest::newRow("factor 0 refused") << int(dtUChar) << 0 << 0.0 << 0.0 << 5.0 << 0 << QByteArray();
    QTest::newRow("SMask field too narrow") << int(dtSMask) << 0x70 << 0.0 << 1.0 << 8.0 << 0 << QByteArray();
    QTest::newRow("SMask -4 fits") << int(dtSMask) << 0x70 << 0.0 << 1.0 << -4.0 << 0 << bytes({0x40});
    QTest::newRow("UIntMask not writable")
        << int(dtUIntMask) << 0xFF << 0.0 << 1.0 << 1.0 << 0 << QByteArray();
    QTest::newRow("UMask without mask") << int(dtUMask) << 0x100 << 0.0 << 1.0 << 1.0 << 0 << QByteArray();
    QTest::newRow("unknown code") << 14 << 0 << 0.0 << 1.0 << 1.0 << 0 << QByteArray();
  }
  void encode() {
    QFETCH(int, type);
    QFETCH(int, mask);
    QFETCH(double, offset);
    QFETCH(double, factor);
    QFETCH(double, value);
    QFETCH(int, oldByte);
    QFETCH(QByteArray, expected);
    TmueC_Var var(QString(), QString(), QStringLiteral("V"), TDataTyp(type), offset, factor);
    var.DataSelMask = quint16(mask);
    const TEncodedValue encoded = var.Encode(value, quint8(oldByte));
    QCOMPARE(encoded.Ok, !expected.isEmpty());
    QCOMPARE(encoded.Bytes, expected);
    QCOMPARE(encoded.Error.isEmpty(), encoded.Ok);
  }

  void encodeMessages() {
    TmueC_Var var(QString(), QString(), QStringLiteral("V"), dtUIntMask, 0, 1);
    QCOMPARE(var.Encode(1).Error, QStringLiteral("Undefined  datatype in fromValue !"));
    var.DataTyp = dtSMask;
    QCOMPARE(var.Encode(1).Error, QStringLiteral("% fromValue: DataTyp=dtUMask has DataSelMask=$0 !?"));
  }

  // Resolving: the list that yields the name decides letters and address.
  void resolve_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<Symbols>("ram");
    QTest::addColumn<Symbols>("xram");
    QTest::addColumn<Symbols>("bits");
    QTest::addColumn<Symbols>("consts");
    QTest::addColumn<int>("xramPage");
    QTest::addColumn<QString>("letters");  // read, write; empty = unresolved
    QTest::addColumn<int>("addr");
    QTest::addColumn<int>("lastAddr");
    QTest::addColumn<int>("xramAddr");
    QTest::addColumn<int>("mask");
    const Symbols none;
    const Symbols nec = {{"NEC", 78}};
    QTest::newRow("RAM UInt") << "TVIST" << int(dtUInt) << Symbols{{"TVIST", 0x68}} << none << none << none
                              << 255 << "DS" << 0x68 << 0x69 << 0 << 0;
    QTest::newRow("RAM over XRAM") << "TVIST" << int(dtUChar) << Symbols{{"TVIST", 0x68}}
                                   << Symbols{{"TVIST", 0x0312}} << none << none << 3 << "DS" << 0x68 << 0x68
                                   << 0 << 0;
    QTest::newRow("case ignored") << "tvist" << int(dtUChar) << Symbols{{"TVIST", 0x68}} << none << none
                                  << none << 255 << "DS" << 0x68 << 0x68 << 0 << 0;
    QTest::newRow("XRAM on the page") << "HIST" << int(dtUInt) << none << Symbols{{"HIST", 0x0312}} << none
                                      << none << 3 << "XY" << 0x12 << 0x13 << 0x0312 << 0;
    QTest::newRow("XRAM page start") << "HIST" << int(dtUChar) << none << Symbols{{"HIST", 0x0300}} << none
                                     << none << 3 << "XY" << 0 << 0 << 0x0300 << 0;
    QTest::newRow("XRAM above with NEC") << "HIST" << int(dtUChar) << none << Symbols{{"HIST", 0x0512}}
                                         << none << nec << 3 << "XY" << 0x0212 << 0x0212 << 0x0512 << 0;
    QTest::newRow("XRAM above without NEC") << "HIST" << int(dtUChar) << none << Symbols{{"HIST", 0x0512}}
                                            << none << none << 3 << "XY" << 0x0512 << 0x0512 << 0x0512 << 0;
    QTest::newRow("XRAM below the page") << "HIST" << int(dtUChar) << none << Symbols{{"HIST", 0x0112}}
                                         << none << nec << 3 << "XY" << 0x0112 << 0x0112 << 0x0112 << 0;
    QTest::newRow("XRAM bit name") << "STAT_b.3" << int(dtBit) << none << Symbols{{"STAT_b.3", 0x0312}}
                                   << none << none << 3 << "XY" << 0x12 << 0x12 << 0x0312 << 0x08;
    QTest::newRow("bit area") << "PUMPE" << int(dtBit) << none << none << Symbols{{"PUMPE", 0x0B}} << none
                              << 255 << "DS" << 0x21 << 0x21 << 0 << 0x08;
    QTest::newRow("bit of value 0") << "EIN" << int(dtBit) << none << none << Symbols{{"EIN", 0}} << none
                                    << 255 << "DS" << 0x20 << 0x20 << 0 << 0x01;
    QTest::newRow("bit, whole RAM") << "PUMPE" << int(dtBit) << none << none << Symbols{{"PUMPE", 0x0B}}
                                    << Symbols{{"complete_Bit_Access_RAM", 1}} << 255 << "DS" << 1 << 1 << 0
                                    << 0x08;
    QTest::newRow("bit at address 0")
        << "LOW" << int(dtBit) << none << none << Symbols{{"LOW", 3}}
        << Symbols{{"complete_Bit_Access_RAM", 1}} << 255 << "" << 0 << 0 << 0 << 0x08;
    QTest::newRow("structure member")
        << "STATUS.FLAG" << int(dtBit) << Symbols{{"STATUS", 0x50}} << none << none
        << Symbols{{"STATUS.FLAG", 0x10}} << 255 << "DS" << 0x50 << 0x50 << 0 << 0x10;
    QTest::newRow("member of XRAM base")
        << "REG__MODE" << int(dtUMask) << none << Symbols{{"REG", 0x0340}} << none
        << Symbols{{"REG__MODE", 0x30}} << 3 << "DS" << 0x0340 << 0x0340 << 0 << 0x30;
    QTest::newRow("member without mask") << "STATUS.FLAG" << int(dtBit) << Symbols{{"STATUS", 0x50}} << none
                                         << none << none << 255 << "" << 0 << 0 << 0 << 0;
    QTest::newRow("EEA constant") << "EEA_FOO" << int(dtUInt) << none << none << none
                                  << Symbols{{"EEA_FOO", 0x0105}, {"EEA_PAGE_DEFAULT", 1}} << 255 << "RW" << 5
                                  << 6 << 0 << 0;
    QTest::newRow("constant without EEA") << "FOO" << int(dtUChar) << none << none << none
                                          << Symbols{{"FOO", 0x0105}} << 255 << "" << 0 << 0 << 0 << 0;
    QTest::newRow("MODULATIONSGRAD default") << "Modulationsgrad" << int(dtUChar) << none << none << none
                                             << none << 255 << "DS" << 255 << 255 << 0 << 0;
    QTest::newRow("MODULATIONSGRAD in XRAM")
        << "MODULATIONSGRAD" << int(dtUChar) << none << Symbols{{"MODULATIONSGRAD", 0x0320}} << none << none
        << 3 << "XY" << 0x20 << 0x20 << 0x0320 << 0;
    QTest::newRow("unknown") << "NOWHERE" << int(dtUChar) << none << none << none << none << 255 << "" << 0
                             << 0 << 0 << 0;
  }
  void resolve() {
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(Symbols, ram);
    QFETCH(Symbols, xram);
    QFETCH(Symbols, bits);
    QFETCH(Symbols, consts);
    QFETCH(int, xramPage);
    QFETCH(QString, letters);
    QFETCH(int, addr);
    QFETCH(int, lastAddr);
    QFETCH(int, xramAddr);
    QFETCH(int, mask);
    int eepromPage = 0;
    for (const auto& c : consts)
      if (c.Name == QLatin1StringView("EEA_PAGE_DEFAULT")) eepromPage = c.Value;
    auto device = makeDevice(ram, xram, bits, consts, {}, {}, xramPage, eepromPage);
    TmueC_Var var(QString(), QString(), name, TDataTyp(type), 0, 1);
    QCOMPARE(var.Resolve(device, false), !letters.isEmpty());
    QCOMPARE(var.Device.lock(), device);
    const QString got = var.IsResolved() ? QString(QChar(var.ReadCmd)) + QChar(var.WriteCmd) : QString();
    QCOMPARE(got, letters);
    QCOMPARE(var.CurCmd, letters.isEmpty() ? ' ' : var.ReadCmd);
    QCOMPARE(int(var.Addr), addr);
    QCOMPARE(int(var.LastAddr), lastAddr);
    QCOMPARE(int(var.XramAddr), xramAddr);
    QCOMPARE(int(var.DataSelMask), mask);
  }

  void resolveCcCodeAndSfr() {
    auto device = makeDevice({{"CODE", 0x22}}, {}, {}, {}, {{"ACC", 0xE0}}, {{"CODE", 7}});
    TmueC_Var cc(QString(), QString(), QStringLiteral("CODE"), dtUInt, 0, 1);
    QVERIFY(cc.Resolve(device));
    QCOMPARE(cc.ReadCmd, 'H');
    QCOMPARE(cc.WriteCmd, 'I');
    QCOMPARE(int(cc.Addr), 7);
    QCOMPARE(int(cc.LastAddr), 7);  // one place whatever the type
    TmueC_Var sfr(QString(), QString(), QStringLiteral("acc"), dtUChar, 0, 1);
    QVERIFY(sfr.Resolve(device));
    QCOMPARE(sfr.ReadCmd, 'G');
    QCOMPARE(sfr.WriteCmd, 'P');
    QCOMPARE(int(sfr.Addr), 0xE0);
  }

  void resolveReportsUnknownAndForcedBit() {
    auto device = makeDevice({}, {}, {{"FLAG", 0x0B}}, {});
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("FLAGDataType0 changes to  \"dtBit\" !"));
    TmueC_Var bit(QString(), QString(), QStringLiteral("FLAG"), dtUChar, 0, 1);
    QVERIFY(bit.Resolve(device, false));
    QCOMPARE(bit.DataTyp, dtBit);
    prompts.ExpectMessage(QStringLiteral("Variable NOWHERE unknown"));
    TmueC_Var unknown(QString(), QString(), QStringLiteral("NOWHERE"), dtUChar, 0, 1);
    QVERIFY(!unknown.Resolve(device, true));
    QVERIFY(!unknown.Resolve(device, false));  // silent without report
    QVERIFY(!unknown.Resolve(nullptr, false));
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(prompts.Shown().size(), 2);
  }

  void resolveAgainResetsTheFormerPlace() {
    auto first = makeDevice({{"V", 0x40}}, {}, {}, {});
    auto second = makeDevice({}, {}, {}, {});
    TmueC_Var var(QString(), QString(), QStringLiteral("V"), dtUChar, 0, 1);
    QVERIFY(var.Resolve(first));
    QVERIFY(!var.Resolve(second));
    QCOMPARE(int(var.Addr), 0);
    QCOMPARE(var.CurCmd, ' ');
  }

  // Writes into an image: placement, paging and the refusals that keep the
  // image unchanged.
  void fromValue_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("base");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<int>("at");  // first offset written; -1 = refused
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("message");
    QTest::newRow("RAM UInt") << "TVIST" << int(dtUInt) << 0 << double(0x1234) << 256 << 0x40
                              << bytes({0x12, 0x34}) << "";
    QTest::newRow("base subtracted") << "EEA_A" << int(dtU2Byte) << 0x100 << double(0x1234) << 0x4000 << 0x10
                                     << bytes({0x34, 0x12}) << "";
    QTest::newRow("XRAM at full address")
        << "HIST" << int(dtUChar) << 0 << 9.0 << 0x4000 << 0x0312 << bytes({9}) << "";
    QTest::newRow("past the end") << "LAST" << int(dtUInt) << 0 << 1.0 << 0x4000 << -1 << QByteArray()
                                  << "outside the image";
    QTest::newRow("below the base") << "TVIST" << int(dtUChar) << 0x100 << 1.0 << 0x4000 << -1 << QByteArray()
                                    << "outside the image";
    QTest::newRow("unresolved") << "NOWHERE" << int(dtUChar) << 0 << 1.0 << 0x4000 << -1 << QByteArray()
                                << "Variable NOWHERE unknown";
    QTest::newRow("out of range") << "TVIST" << int(dtUChar) << 0 << 300.0 << 256 << -1 << QByteArray()
                                  << "does not fit variable TVIST";
    QTest::newRow("not writable") << "TVIST" << int(dtUIntMask) << 0 << 1.0 << 256 << -1 << QByteArray()
                                  << "Undefined  datatype in fromValue !";
  }
  void fromValue() {
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(int, base);
    QFETCH(double, value);
    QFETCH(int, imageSize);
    QFETCH(int, at);
    QFETCH(QByteArray, written);
    QFETCH(QString, message);
    auto device = makeDevice({{"TVIST", 0x40}}, {{"HIST", 0x0312}}, {},
                             {{"EEA_A", 0x0110}, {"EEA_PAGE_DEFAULT", 0}, {"EEA_LAST", 0x3FFF}}, {}, {}, 3);
    if (name == QLatin1StringView("LAST")) name = QStringLiteral("EEA_LAST");
    TmueC_Var var(QString(), QString(), name, TDataTyp(type), 0, 1);
    var.DataSelMask = 0x0F;
    var.Resolve(device, false);
    QByteArray image(imageSize, char(0xA5));
    const QByteArray before = image;
    ScriptedPrompts prompts;
    if (!message.isEmpty()) prompts.ExpectMessage(message);
    QCOMPARE(var.fromValue(image, base, value), at >= 0);
    if (at < 0) {
      QCOMPARE(image, before);
    } else {
      QCOMPARE(image.mid(at, written.size()), written);
      QCOMPARE(image.left(at) + image.mid(at + written.size()), before.left(before.size() - written.size()));
    }
    QVERIFY(prompts.AllAnswered());
  }

  void fromValueOfAFreedDevice() {
    TmueC_Var var(QString(), QString(), QStringLiteral("HIST"), dtUChar, 0, 1);
    {
      auto device = makeDevice({}, {{"HIST", 0x0312}}, {}, {}, {}, {}, 3);
      QVERIFY(var.Resolve(device));
    }
    QByteArray image(0x4000, '\0');
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("Variable HIST unknown"));
    QVERIFY(!var.fromValue(image, 0, 1));
    QCOMPARE(image, QByteArray(0x4000, '\0'));
  }

  void splitMember_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("member");
    QTest::newRow("dot") << "KESSEL.TEMP" << true << "KESSEL"
                         << "TEMP";
    QTest::newRow("first dot") << "A.B.C" << true << "A"
                               << "B.C";
    QTest::newRow("dot before underscores") << "A__B.C" << true << "A__B"
                                            << "C";
    QTest::newRow("double underscore") << "REG__MODE" << true << "REG"
                                       << "_MODE";
    QTest::newRow("neither") << "PLAIN_NAME" << false << "PLAIN_NAME"
                             << "";
  }
  void splitMember() {
    QFETCH(QString, name);
    QFETCH(bool, split);
    QFETCH(QString, base);
    QFETCH(QString, member);
    TmueC_Var var(QString(), QString(), name, dtUChar, 0, 1);
    QString b = QStringLiteral("x"), m = QStringLiteral("x");
    QCOMPARE(var.SplitMember(b, m), split);
    QCOMPARE(b, base);
    QCOMPARE(m, member);
  }

  void bitMaskFromName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("expected");
    QTest::newRow("_.5") << "STAT_.5" << 0 << 0x20;
    QTest::newRow("_b.0") << "STAT_b.0" << 0x80 << 0x01;
    QTest::newRow("_B.7") << "STAT_B.7" << 0 << 0x80;
    QTest::newRow("_. before _b.") << "A_b.1_.2" << 0 << 0x04;
    QTest::newRow("digit 8 no bit") << "STAT_.8" << 0x33 << 0x33;
    QTest::newRow("no suffix") << "STATUS" << 0x0F << 0x0F;
  }
  void bitMaskFromName() {
    QFETCH(QString, name);
    QFETCH(int, mask);
    QFETCH(int, expected);
    QCOMPARE(int(TmueC_Var::BitMaskFromName(name, quint16(mask))), expected);
  }
};

QTEST_MAIN(TestMucVar)
#include "tst_mucvar.moc"
