// The pure machine of the EEPROM-image windows: symbols, blocks, variants,
// the value rules between image and form, the write composer and the ident
// decoding, each as a table; and the data files checked against the layout
// and the simulated device's symbol table.

#include <QSet>
#include <QTest>

#include "core/func.h"
#include "core/paramlines.h"
#include "devices/eeprom/core/eepromcomposer.h"
#include "devices/eeprom/core/eepromfiles.h"
#include "devices/eeprom/core/eepromparamfile.h"
#include "devices/eeprom/core/eepromvariants.h"
#include "shell/langtables.h"
#include "tests/devices/eeprom/eepromfixture.h"
#include "tests/support/scriptedprompts.h"

// Checks the widget-free side of the EEPROM windows with Qt Test tables. Many cases build a fresh
// TEepromFixture, call Setup and then work on its symbols, bindings, form and image pair; the rest
// use bare objects of their own, so no state passes from one case to the next. Data goes from
// symbol names to addresses, from image bytes through a bound row into a form control and back,
// and from the edited image to an ordered list of write items. Setup has to succeed before the
// fixture's members are used. The metatype serves the std::optional<int> columns, where an empty
// value differs from 0.
Q_DECLARE_METATYPE(std::optional<int>)

class TestEepromCore : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs these slots in the order declared. A slot ending in _data fills the table for the
  // slot of the same name and is not run as a test itself.
  void resolver_data();
  void resolver();
  void requiredSymbolsNameTheMissing();
  void eepromSize_data();
  void eepromSize();
  void blockWithoutRamChecksumResolves();
  void blockChecksumFrom_data();
  void blockChecksumFrom();
  void imageAccessIsChecked();
  void flags_data();
  void flags();
  void conditions_data();
  void conditions();
  void codec_data();
  void codec();
  void editRefusals_data();
  void editRefusals();
  void indexOutsideItsBlockIsRefused();
  void composer_data();
  void composer();
  void decodeIdent_data();
  void decodeIdent();
  void dataRowsNameExistingThings();
  void malformedDataNamesFileAndLine_data();
  void malformedDataNamesFileAndLine();
  void buttonsAndRunTimeItems();
};

void TestEepromCore::resolver_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<std::optional<int>>("value");
  QTest::newRow("EEPROM constant") << "EEA_CONST_ANF" << std::optional<int>(0x40);
  QTest::newRow("RAM") << "EPBVARCRC" << std::optional<int>(0x61);
  QTest::newRow("bit 4") << "Opt460L" << std::optional<int>(4);
  // An unknown name gives an empty optional. With 0 it could not be told apart from a real address
  // 0 or bit number 0.
  QTest::newRow("missing is not 0") << "EEA_NOT_THERE" << std::optional<int>();
  QTest::newRow("case ignored") << "eeaepvanf" << std::optional<int>(0x50);
}

void TestEepromCore::resolver() {
  QFETCH(QString, name);
  QFETCH(std::optional<int>, value);
  TEepromFixture f;
  QVERIFY(f.Setup());
  // The whole optional is compared, so a row fails when a known name is not found as well as when
  // an unknown one gets some value.
  QCOMPARE(f.Symbols.IndexValue(name), value);
}

void TestEepromCore::requiredSymbolsNameTheMissing() {
  TEepromFixture f;
  QVERIFY(f.Setup());
  // The fixture's device has to hold all the symbols its own binding data asks for, otherwise
  // later cases would fail over a name and not over the rule they test.
  QVERIFY(f.Symbols.MissingSymbols(f.Bindings.AllRequired()).isEmpty());
  // An EEPROM address beyond the device's EEPROM counts as missing; so does a
  // RAM name asked for as EEPROM.
  QCOMPARE(f.Symbols.MissingSymbols({QStringLiteral("EEPROM:EEA_GONE"), QStringLiteral("RAM:MB_0003"),
                                      QStringLiteral("EEPROM:EPBVARCRC")}),
           QStringList({QStringLiteral("EEA_GONE"), QStringLiteral("EPBVARCRC")}));
}

// The developer tools face devices of any EEPROM size and take the image's
// whole 16 KiB; the device windows keep theirs.
void TestEepromCore::eepromSize_data() {
  // Size 0 leaves the resolver's own limit alone, since eepromSize calls SetEepromSize for a
  // positive size only. The limit is exclusive: DeviceEepromSize - 1 is inside and
  // DeviceEepromSize is not.
  QTest::addColumn<int>("size");
  QTest::addColumn<int>("address");
  QTest::addColumn<bool>("inside");
  QTest::newRow("device windows: last byte") << 0 << DeviceEepromSize - 1 << true;
  QTest::newRow("device windows: beyond") << 0 << DeviceEepromSize << false;
  QTest::newRow("tools: beyond the device's") << TEepromImage::Size << 3000 << true;
  QTest::newRow("tools: beyond the image") << TEepromImage::Size << TEepromImage::Size << false;
}

void TestEepromCore::eepromSize() {
  QFETCH(int, size);
  QFETCH(int, address);
  QFETCH(bool, inside);
  TEepromFixture f;
  QVERIFY(f.Setup());
  if (size > 0) f.Symbols.SetEepromSize(size);
  // The constant goes straight into the device's list, whatever its address, so the range has to
  // be checked when the name is looked up.
  f.Symbols.Device()->ConstList.Add(QStringLiteral("EEA_FAR"), address);
  QCOMPARE(f.Symbols.EepromAddress(QStringLiteral("EEA_FAR")).has_value(), inside);
  // The address lookup and the list of missing names have to apply the same limit. If they
  // differed, a symbol could pass the check for required names and then have no address.
  QCOMPARE(f.Symbols.MissingSymbols({QStringLiteral("EEPROM:EEA_FAR")}).isEmpty(), inside);
}

// A block the device keeps no checksum of in RAM resolves all the same, with
// no RAM address; XRAM names are asked for as such.
void TestEepromCore::blockWithoutRamChecksumResolves() {
  TEepromFixture f;
  QVERIFY(f.Setup());
  TBlockSpec b;
  b.First = QStringLiteral("EEA_CONST_ANF");
  b.Crc = QStringLiteral("EEA_CONST_CRC");
  QVERIFY(b.Resolve(f.Symbols));
  // RamCrc was left empty, so the address becomes -1. A 0 here could be taken for a real RAM
  // address.
  QCOMPARE(b.RamCrcAddr, -1);
  QCOMPARE(b.FirstAddr, 0x40);
  f.Symbols.Device()->XramList.Add(QStringLiteral("em_ee_redund"), 0x120);
  QCOMPARE(f.Symbols.XramAddress(QStringLiteral("em_ee_redund")), std::optional<int>(0x120));
  // MB_0003 is known as a RAM symbol, so a request for it under XRAM finds nothing and names it.
  QCOMPARE(f.Symbols.MissingSymbols({QStringLiteral("XRAM:em_ee_redund"), QStringLiteral("XRAM:MB_0003")}),
           QStringList{QStringLiteral("MB_0003")});
}

void TestEepromCore::blockChecksumFrom_data() {
  QTest::addColumn<QString>("checksumFrom");
  QTest::addColumn<int>("firstSummed");
  QTest::newRow("from the first byte") << QString() << 0x40;
  // The statistics-style block whose checksum leaves its first byte out.
  QTest::newRow("from the byte after") << "EEA_CONST_ANF+1" << 0x41;
}

void TestEepromCore::blockChecksumFrom() {
  QFETCH(QString, checksumFrom);
  QFETCH(int, firstSummed);
  TEepromFixture f;
  QVERIFY(f.Setup());
  TBlockSpec b;
  b.Name = QStringLiteral("b");
  b.First = QStringLiteral("EEA_CONST_ANF");
  b.Crc = QStringLiteral("EEA_CONST_CRC");
  b.RamCrc = QStringLiteral("EE_CONST_CRC");
  // The column's text only tells whether the block gets a checksum start of its own. The name that
  // is resolved is the added symbol EEA_CONST_ANF1, not the text with the +1.
  if (!checksumFrom.isEmpty()) {
    // A symbol of its own one byte on.
    f.Symbols.Device()->ConstList.Add(QStringLiteral("EEA_CONST_ANF1"), 0x41);
    b.ChecksumFrom = QStringLiteral("EEA_CONST_ANF1");
  }
  QVERIFY(b.Resolve(f.Symbols));
  TEepromImage image;
  // The bytes 0x40 to 0x4B take the low eight bits of seven times their address: 0x40 * 7 = 448
  // gives 0xC0 and 0x41 * 7 = 455 gives 0xC7. As the first byte is not 0, a checksum that wrongly
  // includes it or leaves it out comes out different.
  for (int a = 0x40; a < 0x4C; ++a) image.Set(a, quint8(a * 7));
  // The oracle: 255 minus the byte sum over the summed stretch, as the device computes it.
  const int expected = BlockChecksum(image.Data(), TEepromImage::Size, firstSummed, 0x4C, false);
  // Seal stores the checksum in the byte the Crc symbol names, 0x4C, directly behind the block's
  // data.
  QVERIFY(b.Seal(image));
  QCOMPARE(int(*image.At(0x4C)), expected);
  QVERIFY(b.Check(image));
  // The byte raised by one is the first that counts, 0x40 or 0x41 depending on the row. Check has
  // to notice it, which pins the lower end of the summed stretch.
  image.Set(firstSummed, quint8(*image.At(firstSummed) + 1));
  QVERIFY(!b.Check(image));
}

void TestEepromCore::imageAccessIsChecked() {
  TEepromImagePair p;
  // The image has the addresses 0 to 16383. An answer for 16384 or -1 is turned down by the return
  // value.
  QVERIFY(!p.ApplyAnswer('R', 16384, 1));
  QVERIFY(!p.ApplyAnswer('R', -1, 1));
  QVERIFY(p.ApplyAnswer('R', 10, 7));
  QVERIFY(p.ApplyAnswer('W', 11, 9));
  // An S answer is accepted too, yet it changes no byte of the device image: address 12 still
  // reads 0 below.
  QVERIFY(p.ApplyAnswer('S', 12, 9));
  // A read answer fills the edit image. It fills the device image as well, which codec relies on
  // when it shows the bytes it has put in this way.
  QCOMPARE(*p.EditImage.At(10), quint8(7));
  QCOMPARE(*p.DeviceImage.At(11), quint8(9));
  QCOMPARE(*p.EditImage.At(11), quint8(0));  // a written byte goes into the device image only
  QCOMPARE(*p.DeviceImage.At(12), quint8(0));
  p.DeviceImage.Set(20, 0x39);
  p.DeviceImage.Set(21, 0x30);
  // The lowest address holds the lowest byte: 0x39 + 0x30 * 256 + 0 = 12345 = 0x3039. Address 22
  // was not set and counts as 0.
  QCOMPARE(p.DeviceImage.Le(20, 3), std::optional<quint32>(0x3039));
  // Two bytes from 16383 on would need address 16384, so the result is empty and not a value made
  // of the one byte that exists.
  QVERIFY(!p.DeviceImage.Le(16383, 2));
}

void TestEepromCore::flags_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("ident");
  QTest::addColumn<QStringList>("flags");
  QTest::addColumn<int>("firmware");
  // The two inputs feed different results. The flags come from the caption, and the firmware comes
  // from the ident, whose first four digits 0013 give 13. Row "T after the model" shows this, as
  // its caption has no firmware.
  QTest::newRow("460") << "VTK 460 -Fw13" << "0013AA460A" << QStringList{"460"} << 13;
  // An L gives the bare flag and the model joined with it, and the plain model stays set. A
  // condition can therefore name 460 for both kinds, or 460L for this one.
  QTest::newRow("460L") << "VTK 460L -Fw14" << "0014AA460A" << QStringList{"460", "L", "460L"} << 14;
  QTest::newRow("T after the model") << "VTK 480T" << "0013AA480A" << QStringList{"480", "T"} << 13;
  QTest::newRow("T after its L") << "VTK 460LT" << "0013AA460A" << QStringList{"460", "L", "460L", "T"} << 13;
  // The T inside KTV does not stand directly behind the number or its L, so it must not set the T
  // flag.
  QTest::newRow("KTV has no T") << "VTK 460 KTV" << "0013AA460A" << QStringList{"460", "KTV"} << 13;
  QTest::newRow("Pb, MRQ") << "MRQ 798 Pb" << "0016AA798A" << QStringList{"798", "Pb", "MRQ"} << 16;
  // A caption without a model number gives an empty set, and an ident without leading digits gives
  // firmware 0.
  QTest::newRow("no number") << "VTK" << "Sim" << QStringList{} << 0;
}

void TestEepromCore::flags() {
  QFETCH(QString, caption);
  QFETCH(QString, ident);
  QFETCH(QStringList, flags);
  QFETCH(int, firmware);
  const TVariant v = VariantOf(caption, ident, TFirmwareDigits::First4);
  // Compared as sets: the order of the row's list does not count, but a surplus flag fails.
  QCOMPARE(v.Flags, QSet<QString>(flags.begin(), flags.end()));
  QCOMPARE(v.Firmware, firmware);
  // Here the firmware is characters 3 and 4, "12". Read by the first four digits the same ident
  // would give 312. The check does not depend on the row and is repeated with each one.
  QCOMPARE(FirmwareOf(QStringLiteral("0312AA447A"), TFirmwareDigits::Chars3To4), 12);
}

void TestEepromCore::conditions_data() {
  QTest::addColumn<QString>("condition");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<std::optional<int>>("holds");
  // Three outcomes in one column: 1 for a condition that holds, 0 for one that does not, and empty
  // for one that cannot be read.
  const auto yes = std::optional<int>(1), no = std::optional<int>(0), bad = std::optional<int>();
  QTest::newRow("always") << "-" << "VTK 440" << yes;
  QTest::newRow("480|798 on 798") << "480|798" << "MRQ 798" << yes;
  QTest::newRow("480|798 on 460") << "480|798" << "VTK 460" << no;
  QTest::newRow("!440 on 440") << "!440" << "VTK 440" << no;
  // The caption carries no firmware here. The 13 compared with 12 comes from the ident that
  // conditions() uses for all rows.
  QTest::newRow("fw>=12") << "fw>=12" << "VTK 460" << yes;
  QTest::newRow("fw<12") << "fw<12" << "VTK 460" << no;
  // On the 460 KTV both alternatives fail: !KTV is false and KTV&480 lacks the 480. On the 480 KTV
  // of the next row the second alternative holds.
  QTest::newRow("!KTV|KTV&480 on 460 KTV") << "!KTV|KTV&480" << "VTK 460 KTV" << no;
  QTest::newRow("!KTV|KTV&480 on 480 KTV") << "!KTV|KTV&480" << "VTK 480 KTV" << yes;
  QTest::newRow("malformed") << "fw>>3" << "VTK 460" << bad;
  // The bar at the end leaves an alternative without text. The condition counts as malformed
  // although 460 alone would hold, so the text behind a true alternative is checked as well.
  QTest::newRow("empty atom") << "460|" << "VTK 460" << bad;
}

void TestEepromCore::conditions() {
  QFETCH(QString, condition);
  QFETCH(QString, caption);
  QFETCH(std::optional<int>, holds);
  const std::optional<bool> r = ConditionHolds(condition, VariantOf(caption, QStringLiteral("0013AA460A"),
                                                                    TFirmwareDigits::First4));
  QCOMPARE(r.has_value(), holds.has_value());
  // The value is compared only where the row expects one; the line above has then made sure that r
  // holds one.
  if (holds) QCOMPARE(*r, *holds == 1);
}

// Rows name a control of the window; the device byte(s) are put into the
// image, shown, then the form's value written back.
void TestEepromCore::codec_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QByteArray>("stored");   // bytes at the row's image index
  QTest::addColumn<QString>("shown");       // "i<index>", "c<0|1>" or the edit text
  QTest::addColumn<QString>("set");         // what the form is set to before writing; empty: as shown
  QTest::addColumn<QByteArray>("written");
  QTest::newRow("P22 30 shows item 0, writes 30") << "RGrpP22ZB" << QByteArray("\x1E") << "i0" << "" << QByteArray("\x1E");
  // 40 / 50 = 0.8 is cut to item 0, and item 0 is written as 30, 0x1E. A byte that is no item's
  // own value thus comes back changed although nobody touched the control.
  QTest::newRow("P22 40 shows item 0 (trunc 0.8)") << "RGrpP22ZB" << QByteArray("\x28") << "i0" << "" << QByteArray("\x1E");
  // 0x32 is 50 and shows item 1; item 2 is written as 100, 0x64.
  QTest::newRow("P22 item 2 writes 100") << "RGrpP22ZB" << QByteArray("\x32") << "i1" << "i2" << QByteArray("\x64");
  // Item number and byte need not agree: byte 1 shows item 1, but item 4 is written as 3.
  QTest::newRow("P33 item 4 writes 3") << "RGrpP33ZB" << QByteArray("\x01") << "i1" << "i4" << QByteArray("\x03");
  QTest::newRow("P14 8 is item 0") << "RGrpP14ZB" << QByteArray("\x08") << "i0" << "" << QByteArray("\x08");
  QTest::newRow("P14 18 is item 1") << "RGrpP14ZB" << QByteArray("\x12") << "i1" << "" << QByteArray("\x12");
  // 0x09 & 0x0C = 0x08, and moved down by two bits that is item 2. Item 1 becomes 0x04 inside the
  // mask, bit 0 outside it is kept, and the byte is 0x05.
  QTest::newRow("P11 mask 0x0C keeps the other bits") << "RGrpP11HB" << QByteArray("\x09") << "i2" << "i1"
                                                       << QByteArray("\x05");
  // Opt460L is bit 4, so 0x10 joins the 0x01 already there. The box shows unchecked at first
  // because bit 4 of 0x01 is clear.
  QTest::newRow("bit Opt460L on") << "ChkBxOpt460L" << QByteArray("\x01") << "c0" << "c1" << QByteArray("\x11");
  QTest::newRow("no selection is left out: the device's byte stays") << "RGrpP10ZB" << QByteArray("\x03") << "i3"
                                                                     << "i-1" << QByteArray("\x03");
  // Lowest byte first: 0x39 + 0x30 * 256 + 0x01 * 65536 = 77881.
  QTest::newRow("24-bit counter") << "EGrpStatistic/0" << QByteArray("\x39\x30\x01", 3) << "77881" << ""
                                  << QByteArray("\x39\x30\x01", 3);
  // The explicit length is needed for a zero byte, as a plain literal would end there and give an
  // empty array. Halves round to the even neighbour: 60.5 gives 60, 0x3C, and 61.5 in the next row
  // gives 62, 0x3E.
  QTest::newRow("60.5 rounds to 60") << "EGrpFlParasZB/2" << QByteArray("\x00", 1) << "0" << "60.5"
                                     << QByteArray("\x3C");
  QTest::newRow("61.5 rounds to 62") << "EGrpFlParasZB/2" << QByteArray("\x00", 1) << "0" << "61.5"
                                     << QByteArray("\x3E");
  // The byte counts tenths of a second: 0x14 = 20 shows as 2.0, and 2.5 is written as 25 = 0x19.
  QTest::newRow("ignition 2.0 s") << "EGrpParasZB/0" << QByteArray("\x14") << "2.0" << "2.5" << QByteArray("\x19");
}

void TestEepromCore::codec() {
  QFETCH(QString, control);
  QFETCH(QByteArray, stored);
  QFETCH(QString, shown);
  QFETCH(QString, set);
  QFETCH(QByteArray, written);
  TEepromFixture f;
  QVERIFY(f.Setup(QStringLiteral("VTK 480 -Fw13")));  // every row bound
  // The pointer goes into the list that Bound() gives, so nothing may bind again before its last
  // use. If several rows name the control, the last one is taken.
  const TBoundRow* row = nullptr;
  for (const TBoundRow& b : f.Bindings.Bound())
    if (b.Row.Control == control) row = &b;
  QVERIFY2(row, qPrintable(control));
  // Loading the bytes as read answers gives both images the same start. The mask and bit rows
  // depend on it, because the bits a row does not own are kept from the edit image.
  for (int i = 0; i < stored.size(); ++i) f.Images.ApplyAnswer('R', row->Index + i, quint8(stored.at(i)));
  // The row's last address is passed, the point at which a value of several bytes is complete.
  f.Bindings.ShowAnswered(row->Last(), f.Images.DeviceImage, f.Form, TChangeSource::Read);
  const TFormControl* c = f.Form.Control(control);
  auto asText = [](const TFormControl* c) {
    if (c->Kind == TFormKind::Radio || c->Kind == TFormKind::Combo) return QStringLiteral("i%1").arg(c->Index);
    if (c->Kind == TFormKind::Check) return QStringLiteral("c%1").arg(int(c->Checked));
    return c->Text;
  };
  QCOMPARE(asText(c), shown);
  // The first letter tells which setter to use: i for an index, c for a check box, anything else
  // for edit text. With an empty text the form stays as shown, and the row tests showing and
  // writing back alone.
  if (set.startsWith(QLatin1Char('i')))
    f.Form.SetIndex(control, set.mid(1).toInt(), TChangeSource::User);
  else if (set.startsWith(QLatin1Char('c')))
    f.Form.SetChecked(control, set.mid(1) == QLatin1String("1"), TChangeSource::User);
  else if (!set.isEmpty())
    f.Form.SetText(control, set);
  // A returned value would be a refusal, so false means that the row was accepted.
  QVERIFY(!f.Bindings.RowToImage(*row, f.Form, f.Images.EditImage));
  QByteArray out;
  for (int i = 0; i < written.size(); ++i) out += char(*f.Images.EditImage.At(row->Index + i));
  QCOMPARE(out.toHex(), written.toHex());
}

void TestEepromCore::editRefusals_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("after");
  QTest::newRow("above the range") << "56" << "56";
  QTest::newRow("below the range") << "44" << "44";
  QTest::newRow("no number") << "4x" << "??";
  QTest::newRow("empty") << "" << "??";
}

void TestEepromCore::editRefusals() {
  QFETCH(QString, text);
  QFETCH(QString, after);
  TEepromFixture f;
  QVERIFY(f.Setup());
  f.Images.EditImage.Set(0x44, 50);
  // Every control of the list as the device has it, then the offset (45..55) set.
  TEepromImage device;
  device.Set(0x44, 50);
  // The whole list is checked when it is written, so each other control needs a value the device
  // could have. The refusal can then come only from the offset field.
  f.Bindings.ShowAll(device, f.Form, TChangeSource::Read);
  f.Form.SetText(QStringLiteral("EGrpFlParasZB/1"), text);
  const auto refusal = f.Bindings.FormToImage(QStringLiteral("ZBFailsafe"), f.Form, f.Images.EditImage, false);
  QVERIFY(refusal);
  QCOMPARE(refusal->Control, QStringLiteral("EGrpFlParasZB/1"));
  QVERIFY2(refusal->Message.contains(QLatin1String(" 45...55 ")), qPrintable(refusal->Message));
  QCOMPARE(f.Form.Control(QStringLiteral("EGrpFlParasZB/1"))->Text, after);
  // The byte still holds the 50 set at the start: a refused value does not reach the edit image.
  QCOMPARE(*f.Images.EditImage.At(0x44), quint8(50));
}

void TestEepromCore::indexOutsideItsBlockIsRefused() {
  TEepromFixture f;
  QVERIFY(f.Setup());
  // A RAM variable beyond the fail-safe mirror would land in the gap after its checksum byte.
  TEepromBindings b;
  QString error;
  // The list pairs the RAM base MB_0003 with the EEPROM base EEA_CONST_ANF, so a row's place in
  // the image follows from its variable's distance to MB_0003. epZuend falls inside the block,
  // Z_Ion does not.
  QVERIFY2(b.Load("block failsafe EEA_CONST_ANF EEA_CONST_CRC EE_CONST_CRC\n"
                 "list L MB_0003 EEA_CONST_ANF 0 failsafe\n"
                 "bind L EGrpP21ZB/0 Z_Ion edit 0 255 1 0 0 - byte - -\n"
                 "bind L EGrpParasZB/0 epZuend edit 0 25.5 0.1 0 1 - byte - -\n",
                 QStringLiteral("t"), &error),
          qPrintable(error));
  // The block's addresses have to be known before Bind can tell whether a row falls inside its
  // block.
  QVERIFY(b.ResolveBlocks(f.Symbols));
  QStringList leftOut;
  // One bad row does not make the binding fail. The good row is bound, and the other is left out
  // and named with its control and symbol.
  b.Bind(f.Symbols, f.Variant, &leftOut);
  QCOMPARE(int(b.Bound().size()), 1);
  QCOMPARE(leftOut.size(), 1);
  QVERIFY2(leftOut.at(0).startsWith(QLatin1String("EGrpP21ZB/0 (Z_Ion)")), qPrintable(leftOut.at(0)));
}

void TestEepromCore::composer_data() {
  QTest::addColumn<QList<int>>("changed");  // addresses whose edit byte differs
  QTest::addColumn<bool>("all");
  QTest::addColumn<int>("identity");
  QTest::addColumn<QString>("items");
  QTest::addColumn<int>("mirror");  // 0 none, 1 RAM 0x20 on, 2 XRAM 0x100 on
  QTest::newRow("no change") << QList<int>{} << false << 0 << "" << 0;
  // Addresses are decimal: 69 is the changed byte 0x45, and 76 is the checksum byte 0x4C, whose
  // value the test prints as s. The ten C items in front belong to identity policy 0, and S0=0
  // closes the list.
  QTest::newRow("one byte") << QList<int>{0x45} << false << 0
                            << "C239 C240 C241 C242 C243 C244 C245 C246 C247 C248 W69=1 W76=s S0=0" << 0;
  // Policy 1 sends seven of the ten identity items: 243, 244 and 248 are left out.
  QTest::newRow("partial identity") << QList<int>{0x45} << false << 1
                                    << "C239 C240 C241 C242 C245 C246 C247 W69=1 W76=s S0=0" << 0;
  // The changes are given as 0x48 and then 0x42, but come out as 66 and then 72. The composer goes
  // by address, and the checksum follows the data.
  QTest::newRow("no identity, ascending") << QList<int>{0x48, 0x42} << false << 2 << "W66=1 W72=1 W76=s S0=0" << 0;
  // With all set, the twelve data bytes 64 to 75 are written although none differs.
  QTest::newRow("all") << QList<int>{} << true << 2
                       << "W64=0 W65=0 W66=0 W67=0 W68=0 W69=0 W70=0 W71=0 W72=0 W73=0 W74=0 W75=0 W76=s S0=0" << 0;
  // The mirror takes the same bytes in the same order, after them.
  QTest::newRow("mirrored in RAM") << QList<int>{0x48, 0x42} << false << 1
                                   << "C239 C240 C241 C242 C245 C246 C247 W66=1 W72=1 W76=s S98=1 S104=1 S108=s S0=0"
                                   << 1;
  // The XRAM copy lies 0x100 higher and is written with Y: 64 + 256 = 320 up to 76 + 256 = 332 for
  // the checksum. The RAM copy in the row before lies 0x20 higher and is written with S: 66 + 32 =
  // 98.
  QTest::newRow("mirrored in XRAM, all")
      << QList<int>{} << true << 2
      << "W64=0 W65=0 W66=0 W67=0 W68=0 W69=0 W70=0 W71=0 W72=0 W73=0 W74=0 W75=0 W76=s "
         "Y320=0 Y321=0 Y322=0 Y323=0 Y324=0 Y325=0 Y326=0 Y327=0 Y328=0 Y329=0 Y330=0 Y331=0 Y332=s S0=0"
      << 2;
  // Without a change not even the checksum or the closing S0=0 is composed, and a mirror policy
  // makes no difference.
  QTest::newRow("nothing changed, nothing mirrored") << QList<int>{} << false << 2 << "" << 1;
}

void TestEepromCore::composer() {
  QFETCH(QList<int>, changed);
  QFETCH(bool, all);
  QFETCH(int, identity);
  QFETCH(QString, items);
  QFETCH(int, mirror);
  TEepromImagePair images;
  TBlockSpec block;
  // The addresses are set by hand, which makes Resolve and a symbol table unnecessary here.
  block.FirstAddr = block.ChecksumFromAddr = block.ReadFromAddr = 0x40;
  block.CrcAddr = 0x4C;
  block.RamCrcAddr = 0x60;
  block.Seal(images.DeviceImage);
  block.Seal(images.EditImage);
  for (int a : changed) images.EditImage.Set(a, 1);
  // Both images were sealed alike, so they start with equal checksum bytes. After the changes only
  // the edit image is sealed again, and the checksum to be sent is the one that fits the new data.
  block.Seal(images.EditImage);
  TComposerPolicy policy;
  // The column holds the enumerator's number, so a new order of TIdentityItems would change what
  // the rows mean.
  policy.Identity = TIdentityItems(identity);
  policy.Mirror = mirror == 0 ? TWriteTarget::Eeprom : mirror == 1 ? TWriteTarget::RamCopy : TWriteTarget::XramCopy;
  policy.MirrorOffset = mirror == 1 ? 0x20 : 0x100;
  const TComposedWrite w = ComposeWrite(images, 0x40, 0x4C, all, policy);
  QStringList out;
  for (const TComposedItem& it : w.Items) {
    QString s = QStringLiteral("%1%2").arg(it.Cmd).arg(it.Addr);
    if (it.Cmd != 'C') s += QLatin1Char('=') + (it.Addr == 0x4C ? QStringLiteral("s") : QString::number(it.Value));
    // With a mirror the checksum turns up twice, at 0x4C and at 0x4C plus the offset, 108 or 332.
    // The W items are left out of the second test because they carry plain EEPROM addresses.
    const bool checksum = it.Addr == 0x4C || (it.Cmd != 'W' && it.Addr == 0x4C + policy.MirrorOffset);
    if (it.Cmd != 'C' && checksum) s = s.left(s.indexOf(u'=') + 1) + u's';
    // The text shows only s, so the real value is compared here with the checksum of the edit
    // image.
    if (checksum) QCOMPARE(int(it.Value), block.Checksum(images.EditImage));
    out << s;
  }
  QCOMPARE(out.join(u' '), items);
  // BodyCount has to be 0 exactly when the list is empty.
  QCOMPARE(w.BodyCount == 0, items.isEmpty());
}

void TestEepromCore::decodeIdent_data() {
  QTest::addColumn<qint64>("idNr");
  QTest::addColumn<qint64>("paraNr");
  QTest::addColumn<qint64>("ident");
  QTest::addColumn<QString>("set");
  // With bit 15 set the other bits are a multiplier: 5 * 100000 + 52 = 500052, and there is no
  // parameter set. Without it, as in the next row, the number is the parameter set in five digits
  // and the ident is 846 * 100000 + 52 = 84600052.
  QTest::newRow("bit 15 and 5") << qint64(52) << qint64(0x8005) << qint64(500052) << "--";
  QTest::newRow("42") << qint64(52) << qint64(42) << qint64(84600052) << "00042";
  // The largest remainder: beyond 32 bits, kept whole.
  QTest::newRow("remainder 32767") << qint64(65535) << qint64(0xFFFF) << qint64(3276765535LL) << "--";
}

void TestEepromCore::decodeIdent() {
  QFETCH(qint64, idNr);
  QFETCH(qint64, paraNr);
  QFETCH(qint64, ident);
  QFETCH(QString, set);
  // The largest case is 32767 * 100000 + 65535 = 3276765535, more than a signed 32-bit integer can
  // hold, so the arithmetic has to be done in 64 bits.
  const TDecodedIdent d = DecodeIdentNumber(idNr, paraNr);
  QCOMPARE(d.Ident, ident);
  QCOMPARE(d.ParameterSet, set);
}

void TestEepromCore::dataRowsNameExistingThings() {
  TEepromFixture f;
  QVERIFY(f.Setup());
  QSet<QString> seen;
  for (const TBindingRow& r : f.Bindings.Rows()) {
    const QString where = QStringLiteral("frmVTKFW12.bind:%1").arg(r.Line);
    QVERIFY2(f.Form.Has(r.Control), qPrintable(where + QStringLiteral(" control ") + r.Control));
    QVERIFY2(f.Profile.Table.PlaceOf(r.Symbol), qPrintable(where + QStringLiteral(" symbol ") + r.Symbol));
    const TFormControl* c = f.Form.Control(r.Control);
    QVERIFY2(c->Kind == r.Kind, qPrintable(where + QStringLiteral(" kind")));
    QVERIFY2(!c->CaptionKey.isEmpty(), qPrintable(where + QStringLiteral(" caption key")));
    // A control may be bound once in each of several lists, but not twice in the same one, so the
    // key joins both names.
    const QString key = r.List + QLatin1Char('/') + r.Control;
    QVERIFY2(!seen.contains(key), qPrintable(where + QStringLiteral(" twice: ") + key));
    seen.insert(key);
  }
  // Spans and list bases are stored as names and turned into addresses when asked for, so a wrong
  // name shows only by resolving each of them.
  for (const TSpanSpec& s : f.Bindings.Spans()) QVERIFY2(f.Bindings.SpanRange(s.Name, f.Symbols), qPrintable(s.Name));
  for (const TListSpec& l : f.Bindings.Lists()) QVERIFY2(f.Bindings.ListBase(l, f.Symbols), qPrintable(l.Name));
  // Every text key the layout names is in the window's language table, with
  // as many items as its control has; the page rows name pages of the layout.
  TLangTable table;
  // value(0) gives an empty name when no file matches, where a plain index would run past the end
  // of the list.
  QVERIFY(ReadLangTable(EepromLangTableFiles().filter(QStringLiteral("frmVTKFW12")).value(0), table));
  QVERIFY2(table.Errors.isEmpty(), qPrintable(table.Errors.join(u'\n')));
  for (const QString& page : f.Form.Pages()) QVERIFY2(table.Find(f.Form.PageCaptionKey(page)), qPrintable(page));
  for (const TFormControl& c : f.Form.Controls()) {
    QVERIFY2(table.Find(c.CaptionKey), qPrintable(c.Name + QStringLiteral(": ") + c.CaptionKey));
    if (c.Kind != TFormKind::Radio && c.Kind != TFormKind::Combo) continue;
    const TLangRow* items = table.Find(QStringLiteral("frmVTKFW12.") + c.Name + QStringLiteral(".items"));
    QVERIFY2(items, qPrintable(c.Name + QStringLiteral(" items")));
    // Both language columns need as many entries as the control has items, because a selection is
    // kept as an index and must mean the same item in either language.
    for (int lang : {0, 1})
      QVERIFY2(ItemListToStrings(items->Texts[lang]).size() == c.Items, qPrintable(c.Name + QStringLiteral(" item count")));
  }
  for (const TPageBinding& pb : f.Bindings.Pages()) {
    QVERIFY2(f.Form.Pages().contains(pb.Page), qPrintable(pb.Page));
    // A page may do without a read or a write button; its name is then empty and needs no text.
    for (const QString& button : {pb.ReadButton, pb.WriteButton})
      QVERIFY2(button.isEmpty() || table.Find(QStringLiteral("frmVTKFW12.") + button), qPrintable(button));
  }
  // The 480 binds every row: none is left out for a missing symbol or a place outside its block.
  TEepromFixture all;
  QVERIFY(all.Setup(QStringLiteral("VTK 480 -Fw13")));
  QStringList leftOut;
  // Setup has bound the rows already, as codec relies on. Binding again collects the rows that
  // were left out.
  all.Bindings.Bind(all.Symbols, all.Variant, &leftOut);
  QVERIFY2(leftOut.isEmpty(), qPrintable(leftOut.join(u'\n')));
}

void TestEepromCore::malformedDataNamesFileAndLine_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QString>("where");
  QTest::newRow("unknown list") << QByteArray("\nbind X C S edit 0 1 1 0 0 - byte - -\n") << "b:2:";
  QTest::newRow("mask without type") << QByteArray("list L - - 0 -\nbind L C S edit 0 1 1 0 0 - byte 0x03 -\n") << "b:2:";
  QTest::newRow("bad condition") << QByteArray("list L - - 0 -\nbind L C S edit 0 1 1 0 0 - byte - fw>\n") << "b:2:";
  QTest::newRow("span by an unknown list") << QByteArray("list L - - 0 -\nspan S M:epSZA M:epSZA\n") << "b:2:";
  QTest::newRow("factor 0") << QByteArray("list L - - 0 -\n#\nbind L C S edit 0 1 0 0 0 - byte - -\n") << "b:3:";
  const QByteArray processPage("list L - - 0 -\nlist M - - 0 -\npage P process - - - L - -\npage Q stats - - - M - -\n");
  QTest::newRow("poll of a page that is no process page") << processPage + "poll S Q M 10 0 10\n" << "b:5:";
  QTest::newRow("poll of another page's list") << processPage + "poll S P M 10 0 10\n" << "b:5:";
  QTest::newRow("poll without a period") << processPage + "poll S P L 0 0 10\n" << "b:5:";
}

void TestEepromCore::malformedDataNamesFileAndLine() {
  QFETCH(QByteArray, text);
  QFETCH(QString, where);
  TEepromBindings b;
  QString error;
  QVERIFY(b.Load("list Keep - - 0 -\n", QStringLiteral("b"), &error));
  QVERIFY(!b.Load(text, QStringLiteral("b"), &error));
  QVERIFY2(error.startsWith(where), qPrintable(error));
  // The rows built on processPage declare two lists before the bad line. A load that filled the
  // object while reading would not leave just the list Keep.
  QCOMPARE(b.Lists().size(), 1);  // what was there stays
}

// A button is a control the rules show and enable but that holds nothing for
// a file; a radio group whose items a description gives takes its count at run
// time and drops a selection beyond it.
void TestEepromCore::buttonsAndRunTimeItems() {
  TEepromForm form;
  QString error;
  QVERIFY2(form.LoadLayout("page P P\ncontrol BtnRead button P caption=BtnRead\ncontrol RGrpLists radio P\n"
                           "rule fw<1 disable BtnRead\n",
                           QStringLiteral("l"), &error),
           qPrintable(error));
  const TFormControl* button = form.Control(QStringLiteral("BtnRead"));
  QVERIFY(button && button->Kind == TFormKind::Button);
  QVERIFY(!button->FileRow);
  QVERIFY(!HasFileRow(*button));
  TVariant old;
  // Firmware 0 meets the layout's rule fw<1, so applying the rules has to disable the button.
  old.Firmware = 0;
  form.ApplyRules(old);
  QVERIFY(!form.Control(QStringLiteral("BtnRead"))->Enabled);

  QStringList changed;
  // The handler notes the name at each report. It holds a reference to the local list, which lives
  // as long as the calls below.
  form.SelectionChanged = [&](const QString& name, TChangeSource) { changed << name; };
  form.SetIndex(QStringLiteral("RGrpLists"), 2, TChangeSource::User);
  QCOMPARE(form.Control(QStringLiteral("RGrpLists"))->Index, -1);  // no items yet
  form.SetItems(QStringLiteral("RGrpLists"), 4);
  // With four items, index 3 is the last one allowed.
  form.SetIndex(QStringLiteral("RGrpLists"), 3, TChangeSource::User);
  QCOMPARE(form.Control(QStringLiteral("RGrpLists"))->Index, 3);
  // Index 3 lies beyond the two items left, so the selection falls back to -1 and is not moved to
  // the nearest item.
  form.SetItems(QStringLiteral("RGrpLists"), 2);
  QCOMPARE(form.Control(QStringLiteral("RGrpLists"))->Index, -1);
  // Only the choice of item 3 was reported. Neither the index 2 refused earlier nor the selection
  // dropped by SetItems called the handler.
  QCOMPARE(changed, QStringList{QStringLiteral("RGrpLists")});
}

QTEST_MAIN(TestEepromCore)
#include "tst_eepromcore.moc"
