// The rules of the editor's functions and logger pages without a device: the
// send string by protocol, the countdown, the P-variable tables, lines and
// *.PVR files, what a visualisation makes of each line, the *.XYF rows, the
// scrolling of the time axis, the "Min;Max" pair and the stream values.
#include <QDateTime>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "logger/loggerfiles.h"
#include "logger/loggerview.h"
#include "shell/linemodel.h"
#include "tools/editor/editorchoices.h"
#include "tools/editor/editorlogger.h"
#include "tools/editor/editorpvars.h"
#include "tools/editor/editorsend.h"

using namespace Qt::StringLiterals;

// Checks the editor's and logger's free functions by calling them directly and comparing what they
// return, so no window, device or running event loop takes part. Tests come in pairs: a slot
// ending in _data fills a table, and QtTest runs the slot of the same name once per row, which
// fetches the columns by name and type. Two helpers make the input: one puts a table text on disk
// for the loader, the other builds a six-field P-variable line. The two enums are declared as
// metatypes so that they can travel through those tables as columns.
Q_DECLARE_METATYPE(TSendRoute)
Q_DECLARE_METATYPE(TDataTyp)

namespace {

// Puts the text into the test's temporary directory and returns its path, or an empty path if the
// file can't be opened. The QFile is flushed and closed when it goes out of scope on return, so
// the loader sees the complete text.
QString Written(const QTemporaryDir& dir, const QString& text) {
  const QString path = dir.filePath(u"table.txt"_s);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  file.write(text.toUtf8());
  return path;
}

// Builds a valid line unless the caller passes a bad field: name a and type UChar give
// "a;a/1;UChar;0;1;6,0". The order is symbol, caption, type, offset, gain, precision with
// decimals.
QString Line(const QString& name, const QString& type, const QString& offset = u"0"_s,
             const QString& gain = u"1"_s) {
  return QStringList{name, name + u"/1"_s, type, offset, gain, u"6,0"_s}.join(u';');
}

}  // namespace

// Holds no fields, so the tests hand nothing to each other through the object and can be run
// singly. A new case normally needs just a new row in the matching _data slot.
class TstEditorPVars : public QObject {
  Q_OBJECT

 private slots:
  // Runs before the other slots. With the C locale as default, numbers converted through a default
  // QLocale use a decimal point whatever the machine's language.
  void initTestCase() { QLocale::setDefault(QLocale::c()); }

  // ---- tables ----
  void programTables() {
    QString error;
    // Loads the resource a second time, apart from the tables the program itself holds, to get at
    // the loader's error text.
    const auto t = LoadPVarTables(u":/tools/editorpvars.txt"_s, &error);
    QVERIFY2(PVarTables().Types.size() == 10, "program tables not loaded");
    QVERIFY2(t, qPrintable(error));
    // The order counts as well as the names, since QCOMPARE on lists compares item by item.
    QCOMPARE(t->Captions(), QStringList({u"Bit"_s, u"UChar"_s, u"SChar"_s, u"SInt (HL)"_s, u"UInt (HL)"_s,
                                         u"U2Byte (LH)"_s, u"U3Byte (LMH)"_s, u"SInt(LH)"_s, u"UI32"_s, u"SI32"_s}));
    QCOMPARE(t->Autos.size(), 6);
    // The ten bus addresses in item order, none twice (the loader refuses a repeat).
    QCOMPARE(t->Addresses, (QList<quint8>{0x03, 0x13, 0x33, 0x73, 0xF3, 0x1F, 0x3F, 0x7F, 0x10, 0xF1}));
    // The editor's address list must equal the table's, order included, so a change to the address
    // lines in the resource shows up here.
    QCOMPARE(EditorBusAddresses(), t->Addresses);
  }

  // Each text breaks one rule, and the second column holds a piece of the expected message. The
  // number between colons is the line of the fault, counted from 1; where a rule concerns a
  // repeat, it is the line of the second occurrence.
  void refusedTables_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why");
    QTest::newRow("caption twice") << u"type;Bit;Bit;0;1\ntype;Bit;UChar;0;1\n"_s << u":2: caption"_s;
    QTest::newRow("unknown type") << u"type;Bit;Bit;0;1\ntype;X;Nibble;0;1\n"_s << u":2: unknown type"_s;
    QTest::newRow("range reversed") << u"type;Bit;Bit;1;0\n"_s << u":1: range"_s;
    // An auto line may name only a caption that a type line has introduced; UChar has none here.
    QTest::newRow("auto unknown caption") << u"type;Bit;Bit;0;1\nauto;_uc;UChar\n"_s << u":2: unknown caption"_s;
    QTest::newRow("auto twice") << u"type;Bit;Bit;0;1\nauto;_b;Bit\nauto;_b;Bit\n"_s << u":3: name part"_s;
    // This message carries no line number: that a type is missing is a property of the file as a
    // whole.
    QTest::newRow("no Bit") << u"type;UChar;UChar;0;255\n"_s << u"no type \"Bit\""_s;
    QTest::newRow("reduced caption twice") << u"type;Bit;Bit;0;1\nreduced;A;UChar;0;1\nreduced;A;UChar;0;1\n"_s
                                           << u":3: caption"_s;
    // Bit already stands for the data type Bit, so the reduced list can't use the same caption for
    // UChar.
    QTest::newRow("caption of two types") << u"type;Bit;Bit;0;1\nreduced;Bit;UChar;0;1\n"_s << u":2: caption"_s;
    QTest::newRow("address twice") << u"type;Bit;Bit;0;1\naddress;13\naddress;13\n"_s << u":3: address"_s;
    QTest::newRow("address not hex") << u"type;Bit;Bit;0;1\naddress;1G\n"_s << u":2: \"address;"_s;
  }
  void refusedTables() {
    QFETCH(QString, text);
    QFETCH(QString, why);
    QTemporaryDir dir;
    QString error;
    // A refused table gives an empty result and fills the error. Just a fragment of it is
    // compared, because the temporary directory has another name on each run.
    QVERIFY(!LoadPVarTables(Written(dir, text), &error));
    QVERIFY2(error.contains(why), qPrintable(error));
  }

  void autoType_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("caption");
    QTest::newRow("_uc") << u"temp_uc/100"_s << u"UChar"_s;
    QTest::newRow("_u8") << u"x_u8/3"_s << u"UChar"_s;
    QTest::newRow("_sc") << u"d_sc/4"_s << u"SChar"_s;
    QTest::newRow("_s8") << u"d_s8/4"_s << u"SChar"_s;
    QTest::newRow("_ui") << u"w_ui/5"_s << u"UInt (HL)"_s;
    QTest::newRow("_u16") << u"w_u16/6"_s << u"UInt (HL)"_s;
    // Table order decides, not the position in the name: _ui stands first in a_ui_uc, yet the
    // result is UChar because _uc comes earlier in the table.
    QTest::newRow("first in table wins") << u"a_ui_uc/7"_s << u"UChar"_s;
    QTest::newRow("case counts") << u"T_UC/8"_s << QString();
    // Without a matching name part the caption is empty, which leaves the type undecided.
    QTest::newRow("none") << u"plain/9"_s << QString();
  }
  void autoType() {
    QFETCH(QString, line);
    QFETCH(QString, caption);
    QCOMPARE(AutoTypeCaption(line), caption);
  }

  // ---- send string ----
  void sendString_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<TSendRoute>("route");
    QTest::addColumn<int>("letter");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    // The same text takes a different route by protocol: eBus makes an item of it, SCom an
    // exchange.
    QTest::newRow("eBUS item") << u"R,300,0"_s << u"eBus"_s << TSendRoute::Item << int('R') << 300 << 0;
    QTest::newRow("SCom exchange") << u"R,300,0"_s << u"SCom"_s << TSendRoute::Exchange << int('R') << 300 << 0;
    QTest::newRow("SCom colon") << u":,5,7"_s << u"SCom"_s << TSendRoute::Exchange << int(':') << 5 << 7;
    // The largest values accepted: 65535 for the address and 255 for the value. The rows with
    // 65536 and 300 below lie beyond them and are refused.
    QTest::newRow("SCom write") << u"W,65535,255"_s << u"SCom"_s << TSendRoute::Exchange << int('W') << 65535
                                << 255;
    // A bare number under SCom is one raw byte, so it fills the value alone; letter and address
    // stay 0. The row with 256 no longer fits a byte.
    QTest::newRow("raw 85") << u"85"_s << u"SCom"_s << TSendRoute::RawByte << 0 << 0 << 85;
    QTest::newRow("value 300") << u"R,0,300"_s << u"SCom"_s << TSendRoute::Refused << 0 << 0 << 0;
    QTest::newRow("value 300 eBUS") << u"R,0,300"_s << u"eBus"_s << TSendRoute::Refused << 0 << 0 << 0;
    QTest::newRow("address 65536") << u"R,65536,0"_s << u"SCom"_s << TSendRoute::Refused << 0 << 0 << 0;
    QTest::newRow("raw x") << u"x"_s << u"SCom"_s << TSendRoute::Refused << 0 << 0 << 0;
    QTest::newRow("raw 256") << u"256"_s << u"SCom"_s << TSendRoute::Refused << 0 << 0 << 0;
    // The text x is refused under SCom but yields Nothing under eBus, so the two outcomes must
    // stay distinct.
    QTest::newRow("eBUS small letter") << u"x"_s << u"eBus"_s << TSendRoute::Nothing << 0 << 0 << 0;
    QTest::newRow("other protocol") << u"R,1,0"_s << u"CCom"_s << TSendRoute::Nothing << 0 << 0 << 0;
    QTest::newRow("no protocol") << u"R,1,0"_s << QString() << TSendRoute::Nothing << 0 << 0 << 0;
  }
  void sendString() {
    QFETCH(QString, text);
    QFETCH(QString, protocol);
    QFETCH(TSendRoute, route);
    QFETCH(int, letter);
    QFETCH(int, address);
    QFETCH(int, value);
    const TSendOrder o = ParseSendString(text, protocol);
    QCOMPARE(o.Route, route);
    // For these two routes the other fields are not compared; the zeros in their rows state no
    // expectation.
    if (route == TSendRoute::Refused || route == TSendRoute::Nothing) return;
    QCOMPARE(int(o.Letter), letter);
    QCOMPARE(int(o.Address), address);
    QCOMPARE(int(o.Value), value);
  }

  // Whole seconds from 1 up count as an interval. Zero, negative, fractional and non-numeric texts
  // give no value, written as -1 in the table.
  void interval_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    QTest::newRow("3") << u"3"_s << 3;
    QTest::newRow("0") << u"0"_s << -1;
    QTest::newRow("-2") << u"-2"_s << -1;
    QTest::newRow("1.5") << u"1.5"_s << -1;
    QTest::newRow("text") << u"abc"_s << -1;
  }
  void interval() {
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QCOMPARE(SendInterval(text).value_or(-1), seconds);
  }

  // Interval 3: the count shows 3, 2, 1 and the send goes out when it was 1.
  void countdown() {
    QString count = u"3"_s;
    QStringList shown{count};
    int sends = 0;
    for (int tick = 0; tick < 6; ++tick) {
      bool send = false;
      // The count goes in and out as text, as in a display field. From 3 the ticks give 2 and 1,
      // then the third raises send and the loop puts 3 back, so six ticks send twice.
      count = QString::number(*CountdownTick(count, &send));
      if (send) {
        ++sends;
        count = u"3"_s;  // the send reloads the interval
      }
      shown << count;
    }
    QCOMPARE(shown, QStringList({u"3"_s, u"2"_s, u"1"_s, u"3"_s, u"2"_s, u"1"_s, u"3"_s}));
    QCOMPARE(sends, 2);
    // Preset to true on purpose: the check below then proves that a text that is no number clears
    // the flag and doesn't just leave it as it was.
    bool send = true;
    QVERIFY(!CountdownTick(u"x"_s, &send));
    QVERIFY(!send);
  }

  // ---- P-variable lines and files ----
  void pvarLine() {
    // The symbol is cut at the slash: labCount_uc/104 is stored as labCount_uc, without the
    // number.
    const auto text = PVarLineText(u"labCount_uc/104"_s, u"Zähler"_s, u"UChar"_s, u"-1.5"_s, u"2"_s, u"6,1"_s);
    QVERIFY(text);
    QCOMPARE(*text, u"labCount_uc;Zähler;UChar;-1.5;2;6,1"_s);
    const auto line = TPVarLine::Parse(*text);
    QVERIFY(line);
    QCOMPARE(line->Offset, -1.5);
    QCOMPARE(line->Gain, 2.0);
    // The last field holds two numbers, so "6,1" parses to precision 6 and 1 decimal.
    QCOMPARE(line->Precision, 6);
    QCOMPARE(line->Decimals, 1);
    QCOMPARE(line->Text(), *text);  // round trip
    QVERIFY(!PVarLineText(QString(), u"c"_s, u"UChar"_s, u"0"_s, u"1"_s, u"6,0"_s));   // no symbol
    QVERIFY(!PVarLineText(u"a/1"_s, u"c"_s, u"UChar"_s, u"zero"_s, u"1"_s, u"6,0"_s));  // offset no number
  }

  void pvarFileRefused_data() {
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("why");
    QTest::newRow("five fields") << u"a;b;UChar;0;1"_s << u"six fields"_s;
    QTest::newRow("type") << u"a;b;Word;0;1;6,0"_s << u"unknown data type"_s;
    QTest::newRow("offset") << u"a;b;UChar;x;1;6,0"_s << u"offset"_s;
    // An empty gain is refused; it doesn't fall back to 1.
    QTest::newRow("gain") << u"a;b;UChar;0;;6,0"_s << u"gain"_s;
    // The precision field needs both parts; 6 without a comma and decimals is refused.
    QTest::newRow("precision") << u"a;b;UChar;0;1;6"_s << u"precision"_s;
  }
  void pvarFileRefused() {
    QFETCH(QString, bad);
    QFETCH(QString, why);
    QString error;
    // The bad line stands third, after a good and a blank one. The message must say 3, so blank
    // lines yield no variable but still count for the line number.
    const QStringList lines{Line(u"a"_s, u"UChar"_s), QString(), bad};
    QVERIFY(!ParsePVarFile(u"list.PVR"_s, lines, &error));
    QVERIFY2(error.startsWith(u"list.PVR:3: "_s) && error.contains(why), qPrintable(error));
    QCOMPARE(ParsePVarFile(u"list.PVR"_s, lines.mid(0, 2), &error)->size(), 1);  // blank line skipped
  }

  // ---- visualisation ----
  void plan_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("gain");
    QTest::addColumn<TDataTyp>("dataTyp");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::newRow("UChar") << u"UChar"_s << u"0"_s << u"1"_s << dtUChar << 0.0 << 255.0;
    // 255 x 2.5 = 637.5, rounded up to 638.
    QTest::newRow("UChar gain 2.5") << u"UChar"_s << u"0"_s << u"2.5"_s << dtUChar << 0.0 << 638.0;
    // The scaled range is -10 to 245, but the type's own range of 0 to 255 stays inside the
    // limits, so the maximum remains 255.
    QTest::newRow("UChar offset -10") << u"UChar"_s << u"-10"_s << u"1"_s << dtUChar << -10.0 << 255.0;
    // Scaled values end at 127.5, yet a small gain doesn't narrow the axis below the type's range.
    QTest::newRow("UChar gain 0.5") << u"UChar"_s << u"0"_s << u"0.5"_s << dtUChar << 0.0 << 255.0;
    QTest::newRow("SChar") << u"SChar"_s << u"0"_s << u"1"_s << dtSChar << -128.0 << 127.0;
    // The limits hold every raw x gain + offset of the type's range (rounded outwards).
    QTest::newRow("UChar offset +100") << u"UChar"_s << u"100"_s << u"1"_s << dtUChar << 0.0 << 355.0;
    QTest::newRow("SChar gain 300") << u"SChar"_s << u"0"_s << u"300"_s << dtSChar << -38400.0 << 38100.0;
    // A negative gain swaps the ends: 255 x -2 = -510 becomes the minimum, and the type's own 255
    // remains the maximum.
    QTest::newRow("UChar gain -2") << u"UChar"_s << u"0"_s << u"-2"_s << dtUChar << -510.0 << 255.0;
    QTest::newRow("SChar gain -300") << u"SChar"_s << u"0"_s << u"-300"_s << dtSChar << -38100.0 << 38400.0;
    QTest::newRow("UChar gain 1.001") << u"UChar"_s << u"0"_s << u"1.001"_s << dtUChar << 0.0 << 256.0;
    // With gain 0 every raw value maps to 500, so the limits run from the type's 0 up to that one
    // value.
    QTest::newRow("UChar gain 0 offset 500") << u"UChar"_s << u"500"_s << u"0"_s << dtUChar << 0.0 << 500.0;
    QTest::newRow("SChar gain 0 offset -500") << u"SChar"_s << u"-500"_s << u"0"_s << dtSChar << -500.0 << 127.0;
    // The signed 16 and 32 bit types have symmetrical limits: -32767 here, not -32768.
    QTest::newRow("SInt (HL)") << u"SInt (HL)"_s << u"0"_s << u"1"_s << dtSInt << -32767.0 << 32767.0;
    QTest::newRow("UInt (HL)") << u"UInt (HL)"_s << u"0"_s << u"1"_s << dtUInt << 0.0 << 65535.0;
    QTest::newRow("U2Byte (LH)") << u"U2Byte (LH)"_s << u"0"_s << u"1"_s << dtU2Byte << 0.0 << 65535.0;
    QTest::newRow("U3Byte (LMH)") << u"U3Byte (LMH)"_s << u"0"_s << u"1"_s << dtU3Byte << 0.0 << 16777215.0;
    // Differs from "SInt (HL)" in the data type, not in the limits, so mixing up the two captions
    // would show in the dataTyp column alone.
    QTest::newRow("SInt(LH)") << u"SInt(LH)"_s << u"0"_s << u"1"_s << dtSIntNEC << -32767.0 << 32767.0;
    QTest::newRow("UI32") << u"UI32"_s << u"0"_s << u"1"_s << dtUI32 << 0.0 << 4294967295.0;
    QTest::newRow("SI32") << u"SI32"_s << u"0"_s << u"1"_s << dtSI32 << -2147483647.0 << 2147483647.0;
    // The reduced editor's captions name the byte order and select the same types.
    QTest::newRow("SInt (H,L)") << u"SInt (H,L)"_s << u"0"_s << u"1"_s << dtSInt << -32767.0 << 32767.0;
    QTest::newRow("U2Byte (L,H)") << u"U2Byte (L,H)"_s << u"0"_s << u"1"_s << dtU2Byte << 0.0 << 65535.0;
    QTest::newRow("U3Byte (L,M,H)") << u"U3Byte (L,M,H)"_s << u"0"_s << u"1"_s << dtU3Byte << 0.0 << 16777215.0;
  }
  void plan() {
    QFETCH(QString, type);
    QFETCH(QString, offset);
    QFETCH(QString, gain);
    QFETCH(TDataTyp, dataTyp);
    QFETCH(double, min);
    QFETCH(double, max);
    const QList<TPVarPlan> plans = PlanPVars({Line(u"v"_s, type, offset, gain)});
    QCOMPARE(plans.size(), 1);
    QVERIFY(!plans[0].Bit);
    QCOMPARE(plans[0].DataTyp, dataTyp);
    QCOMPARE(plans[0].PlotMin, min);
    QCOMPARE(plans[0].PlotMax, max);
    // Factor and offset must come through as typed; rounding and widening apply to the plot limits
    // alone.
    QCOMPARE(plans[0].Factor, gain.toDouble());
    QCOMPARE(plans[0].Offset, offset.toDouble());
  }

  void bitBinding_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<TDataTyp>("dataTyp");
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("bound");
    // The number after _b selects the bit: 1 shifted left by 12 is 4096. With _un8_b3 it is 8, and
    // the data type is the byte mask in place of the word mask.
    QTest::newRow("_un16_b12") << u"flags_un16_b12"_s << dtUIntMask << 4096 << true;
    QTest::newRow("_un8_b3") << u"labBits_un8_b3"_s << dtUMask << 8 << true;
    // A byte has bits 0 to 7, so b8 leaves the line unbound, with mask 0 and the plain bit type.
    QTest::newRow("_un8_b8") << u"x_un8_b8"_s << dtBit << 0 << false;
    QTest::newRow("_un16_b no number") << u"x_un16_b"_s << dtBit << 0 << false;
    // Mask and type match the unbound rows above; Bound alone tells a plain bit from a suffix that
    // can't be used.
    QTest::newRow("plain bit") << u"optLV"_s << dtBit << 0 << true;
  }
  void bitBinding() {
    QFETCH(QString, name);
    QFETCH(TDataTyp, dataTyp);
    QFETCH(int, mask);
    QFETCH(bool, bound);
    const QList<TPVarPlan> plans = PlanPVars({Line(name, u"Bit"_s)});
    QCOMPARE(plans.size(), 1);
    QVERIFY(plans[0].Bit);
    QCOMPARE(plans[0].DataTyp, dataTyp);
    QCOMPARE(int(plans[0].Mask), mask);
    QCOMPARE(plans[0].Bound, bound);
  }

  // Three bit lines lie on -2/-1, -4/-3, -6/-5 whatever lies between them;
  // 14 lines give the 14th the first colour again.
  void levelsAndColours() {
    const QList<TPVarPlan> bits = PlanPVars({Line(u"a"_s, u"Bit"_s), Line(u"n"_s, u"UChar"_s),
                                             Line(u"b"_s, u"Bit"_s), Line(u"c"_s, u"Bit"_s)});
    QList<std::pair<double, double>> levels;
    for (const TPVarPlan& p : bits)
      if (p.Bit) levels.append({p.PlotMin, p.PlotMax});
    QCOMPARE(levels, (QList<std::pair<double, double>>{{-2, -1}, {-4, -3}, {-6, -5}}));
    QVERIFY(bits[0].Step && !bits[1].Step);
    QStringList many;
    for (int i = 0; i < 14; ++i) many << Line(u"v%1"_s.arg(i), u"UChar"_s);
    const QList<TPVarPlan> plans = PlanPVars(many);
    // Index 13 wraps round a palette of 13 colours to the first. Indexes 1 and 12 fix its second
    // and last entry.
    QCOMPARE(plans[13].Colour, QColor(0, 128, 0));
    QCOMPARE(plans[1].Colour, QColor(255, 0, 0));
    QCOMPARE(plans[12].Colour, QColor(128, 0, 0));
  }

  // ---- logger ----
  // The boxes of "Prozesswerte": five columns, three once a caption is longer than 29 characters.
  void bitColumns_data() {
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("columns");
    QTest::newRow("none") << QStringList() << 5;
    // One long caption is enough to change the layout, so each of these rows pairs a short caption
    // with one at the boundary.
    QTest::newRow("29 characters") << QStringList{u"a"_s, QString(29, u'x')} << 5;
    QTest::newRow("30 characters") << QStringList{u"a"_s, QString(30, u'x')} << 3;
  }
  void bitColumns() {
    QFETCH(QStringList, captions);
    QFETCH(int, columns);
    QCOMPARE(BitColumns(captions), columns);
  }

  void scroll_data() {
    QTest::addColumn<bool>("stream");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<qint64>("nowOffset");  // now relative to the axis' end
    QTest::addColumn<qint64>("minMoved");
    QTest::addColumn<qint64>("maxMoved");
    QTest::newRow("far from the end") << false << false << qint64(-15001) << qint64(0) << qint64(0);
    // The axis moves once now is 15000 ms or less from its end; at 15001 it stays. With a stream
    // both the step and this distance are 1000 ms.
    QTest::newRow("within a step") << false << false << qint64(-15000) << qint64(15000) << qint64(15000);
    // Compressed, only the end moves on by 15000 ms while the start stays, so the axis covers a
    // longer time.
    QTest::newRow("gestaucht") << false << true << qint64(-100) << qint64(0) << qint64(15000);
    QTest::newRow("stream") << true << false << qint64(-1000) << qint64(1000) << qint64(1000);
    QTest::newRow("stream far") << true << false << qint64(-1001) << qint64(0) << qint64(0);
  }
  void scroll() {
    QFETCH(bool, stream);
    QFETCH(bool, compressed);
    QFETCH(qint64, nowOffset);
    QFETCH(qint64, minMoved);
    QFETCH(qint64, maxMoved);
    const qint64 start = 1'700'000'000'000;
    qint64 min = start, max = start + LoggerViewMs;
    // ScrollAxis changes min and max in place and returns whether it did. The end moves in each
    // row that scrolls, so maxMoved alone gives the expected result.
    QCOMPARE(ScrollAxis(max + nowOffset, stream, compressed, min, max), maxMoved != 0);
    QCOMPARE(min - start, minMoved);
    QCOMPARE(max - start - LoggerViewMs, maxMoved);
  }

  void minMax_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("-5;5") << u"-5;5"_s << true;
    // Equal limits are refused: the minimum must be strictly below the maximum.
    QTest::newRow("5;5") << u"5;5"_s << false;
    QTest::newRow("6;5") << u"6;5"_s << false;
    QTest::newRow("a;5") << u"a;5"_s << false;
    QTest::newRow("no semicolon") << u"5"_s << false;
  }
  void minMax() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    const auto limits = ParseMinMax(text);
    QCOMPARE(bool(limits), ok);
    // The pair is fixed because just one row is valid; another valid row with different limits
    // would need its own columns.
    if (ok) QCOMPARE(*limits, std::pair(-5, 5));
  }

  // Two lines of 3 and 5 points: 5 rows; with one stamp only line 1 has
  // date and time, and rows 4 and 5 start with three TABs.
  void xyfRows_data() {
    QTest::addColumn<bool>("oneStamp");
    QTest::newRow("one stamp") << true;
    QTest::newRow("every stamp") << false;
  }
  void xyfRows() {
    QFETCH(bool, oneStamp);
    TLineModel lines;
    TChartLine design;
    // This first line takes no columns in the output: the header expected below names A and B
    // alone.
    design.Title = u"Series1"_s;
    design.InLegend = false;
    lines.Add(design);
    // Built in local time, like the expected date and time texts, so the result doesn't depend on
    // the machine's time zone.
    const qint64 t0 = QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12, 345)).toMSecsSinceEpoch();
    TChartLine a, b;
    a.Title = u"A"_s;
    b.Title = u"B"_s;
    for (int i = 0; i < 3; ++i) a.Append(t0 + i * 1000, i + 0.25);
    for (int i = 0; i < 5; ++i) b.Append(t0 + i * 1000, 10 * i);
    lines.Add(a);
    lines.Add(b);
    const QStringList rows = XyfLines(lines, oneStamp);
    // One header plus as many rows as the longest line has points, here 5.
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows[0], u"\t\tA\t\t\tB\t\t\t"_s);
    const QString date = QDate(2026, 3, 4).toString(LogDatePattern());
    const QString time = LogTimeText(QTime(10, 11, 12, 345).msecsSinceStartOfDay(), true);
    // Made with the logger's own formatting functions, so the test checks the arrangement of the
    // cells and not the date or time pattern.
    const QString stamp = date + u'\t' + time + u'\t';
    // With one stamp the row is date, time, 0.25, 0; otherwise B's value gets its own date and
    // time in front. Every cell ends with a TAB, the last one too.
    QCOMPARE(rows[1], stamp + LogValueText(0.25) + u'\t' + (oneStamp ? QString() : stamp) + LogValueText(0) + u'\t');
    // A has three points, so from the fourth data row its date, time and value cells are empty but
    // keep their TABs, which holds B's cells in place.
    QVERIFY(rows[4].startsWith(u"\t\t\t"_s));
    QVERIFY(rows[5].startsWith(u"\t\t\t"_s));
    // Three TABs stand for A's empty cells. B adds one for its value, or three when it has its own
    // date and time.
    QCOMPARE(rows[5].count(u'\t'), oneStamp ? 4 : 6);
  }

  // Counts up to 16 are taken; 17, 0 and text give no value, shown as -1.
  void stream_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("taken");
    QTest::newRow("2") << u"2"_s << 2;
    QTest::newRow("16") << u"16"_s << 16;
    QTest::newRow("17") << u"17"_s << -1;
    QTest::newRow("0") << u"0"_s << -1;
    QTest::newRow("text") << u"zwei"_s << -1;
  }
  void stream() {
    QFETCH(QString, count);
    QFETCH(int, taken);
    QCOMPARE(StreamValueCountOf(count).value_or(-1), taken);
    // Two lines after the design line: numbers 1 and 2 go to them, 3 nowhere.
    QCOMPARE(StreamLine(1, 3), 1);
    // The second argument counts the design line too: 3 lines leave the indexes 1 and 2 for
    // values. Number 0 gives -1, so no value reaches the design line.
    QCOMPARE(StreamLine(2, 3), 2);
    QCOMPARE(StreamLine(3, 3), -1);
    QCOMPARE(StreamLine(0, 3), -1);
  }
};

// Creates a QCoreApplication, so the test runs without a display. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TstEditorPVars)
#include "tst_editorpvars.moc"
