// The VTK 370's guards, rules and decoders against small images and a small
// memory that answers like the device: the values come from the device's
// documented behaviour, not from the code's tables.

#include <QHash>
#include <QTest>

#include "core/func.h"
#include "devices/eeprom/core/eepromimage.h"
#include "devices/eeprom/vtk370/checks.h"
#include "devices/eeprom/vtk370/decoders.h"
#include "devices/eeprom/vtk370/rules.h"

using namespace Qt::StringLiterals;
using namespace Vtk370;

namespace {

// The fail-safe block at EEPROM 0x100, its RAM mirror from 0x40.
constexpr int Block = 0x100;
// A symbol at offset n has its image byte at Block + n, while the lookup reports it at Mirror + n:
// TCSZA, offset 2, is 0x42 in RAM and 0x102 in the EEPROM.
constexpr int Mirror = 0x40;

// RAM mirror symbols at their offsets in the block.
const QHash<QString, int>& MirrorOffsets() {
  // Each offset may occur only once, because NameByAddr searches this table backwards from offset
  // to name. It is built on the first call and then shared, so begin() and end() taken from
  // separate calls belong to the same container.
  static const QHash<QString, int> offsets{
      {u"MB_0003"_s, 0},      {u"TCVSP"_s, 1},      {u"TCSZA"_s, 2},      {u"TCNSP"_s, 3},
      {u"TCVZZ"_s, 4},        {u"TCFLASTAB"_s, 5},  {u"MAXGFASTART"_s, 6}, {u"EPSZB"_s, 7},
      {u"epIonNull"_s, 8},    {u"epIonTst0"_s, 9},  {u"epZ_IonOffdmueA"_s, 10}, {u"TCSZA_HB"_s, 11},
      {u"TCFLASTAB_HB"_s, 12}, {u"tcGeblVlz"_s, 13}, {u"tcMinBrOn"_s, 14},  {u"tcMinBrOff"_s, 15},
      {u"tcEinVerz"_s, 16},   {u"tcPruefTC"_s, 17}, {u"tcWarteTC"_s, 18}, {u"tcLupfTC"_s, 19},
      {u"VAR_VTK"_s, 20},     {u"tcRegFrei"_s, 21}, {u"ep_LKZUVAR"_s, 22}};
  return offsets;
}

// A block every rule accepts.
TEepromImage GoodBlock() {
  TEepromImage image;
  // The tests change single bytes of this block, so a refusal can be put down to the changed byte.
  // If a value here breaks a rule, the rows that expect acceptance fail along with it.
  const QHash<QString, int> values{
      {u"MB_0003"_s, 0x05},   {u"TCVSP"_s, 30},    {u"TCSZA"_s, 30},  {u"TCNSP"_s, 0},      {u"TCVZZ"_s, 21},
      {u"TCFLASTAB"_s, 21},   {u"MAXGFASTART"_s, 1}, {u"EPSZB"_s, 17}, {u"epIonNull"_s, 50}, {u"epIonTst0"_s, 40},
      {u"epZ_IonOffdmueA"_s, 20}, {u"TCSZA_HB"_s, 1}, {u"TCFLASTAB_HB"_s, 1}, {u"tcGeblVlz"_s, 11},
      {u"tcMinBrOn"_s, 0},    {u"tcMinBrOff"_s, 10}, {u"tcEinVerz"_s, 0}, {u"tcPruefTC"_s, 8}, {u"tcWarteTC"_s, 8},
      {u"tcLupfTC"_s, 3},     {u"VAR_VTK"_s, 0x15}, {u"tcRegFrei"_s, 20}, {u"ep_LKZUVAR"_s, 2}};
  // A name without an entry in MirrorOffsets() would get offset 0 from value() and overwrite the
  // byte of MB_0003, so both tables must spell the names alike.
  for (auto it = values.begin(); it != values.end(); ++it) image.Set(Block + MirrorOffsets().value(it.key()), quint8(it.value()));
  return image;
}

// Names listed in missing are reported as not found, as if the symbol table lacked them. They must
// be spelled exactly as in MirrorOffsets(), since only the searched name is compared without
// regard to case.
TSymbolLookup Lookup(const QStringList& missing = {}) {
  TSymbolLookup l;
  l.Find = [missing](const QString& name) -> std::optional<int> {
    // This symbol yields the EEPROM start of the block itself; the others yield an address in the
    // RAM mirror.
    if (name.compare(u"EEA_CONST_ANF"_s, Qt::CaseInsensitive) == 0) return Block;
    for (auto it = MirrorOffsets().begin(); it != MirrorOffsets().end(); ++it)
      if (it.key().compare(name, Qt::CaseInsensitive) == 0 && !missing.contains(it.key())) return Mirror + it.value();
    return std::nullopt;
  };
  // An address outside the mirror gives an empty name, the default of QHash::key().
  l.NameByAddr = [](int ram) { return MirrorOffsets().key(ram - Mirror); };
  return l;
}

// A device memory answering reads; addresses not in it go unanswered.
struct TFakeDevice {
  // Command and address together form the key, so the same address can hold different bytes under
  // 'C', 'D' and 'R'; the byte at 0x200 under 'R' is "R:512".
  QHash<QString, int> Bytes;  // "<cmd>:<address>"
  int Calls = 0;
  int Waits = 0;
  // Storing -1 has the same effect as leaving the address out, which lets a data row ask for an
  // unanswered read.
  void Put(char cmd, int address, int value) { Bytes.insert(QString(QLatin1Char(cmd)) + u':' + QString::number(address), value); }
  // The returned function refers to this object, so the device must outlive it. Bytes changed
  // later are seen by the next read, and unanswered reads are counted too.
  TByteRead Read() {
    return [this](char cmd, int address) {
      ++Calls;
      return Bytes.value(QString(QLatin1Char(cmd)) + u':' + QString::number(address), -1);
    };
  }
  // Only counts the request and returns at once; the requested time is ignored.
  TWait Wait() {
    return [this](int) { ++Waits; };
  }
};

// Needs at least seven characters, one for each entry of IdentityAddresses that is filled.
void PutIdent(TFakeDevice& d, const QByteArray& ident) {
  for (int i = 0; i < 7; ++i) d.Put('C', IdentityAddresses[i], quint8(ident.at(i)));
}

// The PIN record at A: tens|units, thousands|hundreds, the checksum, then the copy.
void PutPinCopy(TFakeDevice& d, int first, quint8 low, quint8 high, bool damaged) {
  // The checksum covers the two digit bytes only. Damage adds one to it, and as the sum is cut to
  // a byte, even 255 turning into 0 still differs from the right value.
  quint8 bytes[2] = {low, high};
  const int sum = BlockChecksum(bytes, 2, 0, 2, false);
  d.Put('R', first, low);
  d.Put('R', first + 1, high);
  d.Put('R', first + 2, quint8(sum + (damaged ? 1 : 0)));
}

// The first copy takes 0x200 to 0x202, and the second follows directly at 0x203.
constexpr int Password = 0x200;

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". The two names must be changed together, or QFETCH finds no columns.
class TestVtk370Checks : public QObject {
  Q_OBJECT

 private slots:
  // Runs before the tests and holds for all of them, so no retry asks for a real delay.
  void initTestCase() { TRetry::WaitMs = 0; }

  void plausibility_data() {
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("messages");
    QTest::newRow("good block") << u"TCSZA"_s << 30 << QStringList() << true << 0;
    QTest::newRow("TCSZA 25 names it") << u"TCSZA"_s << 25 << QStringList() << false << 1;
    // The verdict and the messages are separate results: this value is refused without any text,
    // so a caller can't take an empty message list as acceptance.
    QTest::newRow("TCVSP 251 silent") << u"TCVSP"_s << 251 << QStringList() << false << 0;
    QTest::newRow("tcGeblVlz 0") << u"tcGeblVlz"_s << 0 << QStringList() << true << 0;
    QTest::newRow("tcGeblVlz 21") << u"tcGeblVlz"_s << 21 << QStringList() << true << 0;
    // Refused although 0 and 21 on either side pass, so the permitted values are not one unbroken
    // range.
    QTest::newRow("tcGeblVlz 20") << u"tcGeblVlz"_s << 20 << QStringList() << false << 1;
    // 125 passes here but is refused for tcPruefTC in the next row, so the two symbols can't share
    // one rule.
    QTest::newRow("tcWarteTC 125") << u"tcWarteTC"_s << 125 << QStringList() << true << 0;
    QTest::newRow("tcPruefTC 125") << u"tcPruefTC"_s << 125 << QStringList() << false << 1;
    QTest::newRow("block start bit 7") << u"MB_0003"_s << 0x85 << QStringList() << false << 1;
    QTest::newRow("variant bits 32") << u"VAR_VTK"_s << 32 << QStringList() << false << 1;
    QTest::newRow("threshold 15") << u"epZ_IonOffdmueA"_s << 15 << QStringList() << false << 1;
    QTest::newRow("ep_LKZUVAR 0") << u"ep_LKZUVAR"_s << 0 << QStringList() << false << 1;
    // The same stored 0 fails in the row above; here the symbol can't be found, and its rule is
    // left out instead of counting as broken.
    QTest::newRow("ep_LKZUVAR missing skipped") << u"ep_LKZUVAR"_s << 0 << QStringList{u"ep_LKZUVAR"_s} << true << 0;
  }
  void plausibility() {
    QFETCH(QString, symbol);
    QFETCH(int, value);
    QFETCH(QStringList, missing);
    TEepromImage image = GoodBlock();
    image.Set(Block + MirrorOffsets().value(symbol), quint8(value));
    const TPlausibility p = CheckPlausibility(image, Lookup(missing));
    QTEST(p.Ok, "ok");
    QTEST(int(p.Messages.size()), "messages");
    if (!p.Messages.isEmpty()) {
      // The message gives the EEPROM address in decimal, not the RAM address: TCSZA is 256 + 2 =
      // 258. The whole text is compared, including the order of "\n\r".
      const QString n = QString::number(Block + MirrorOffsets().value(symbol));
      QCOMPARE(p.Messages.first(), u"Parameter auf Adresse: "_s + n + u" ("_s + symbol + u") fehlerfhaft!\n\r"_s +
                                       u"Parameter on adress: "_s + n + u" ("_s + symbol + u") errorneous!"_s);
    }
  }

  // Two broken rules both speak; the rule on the block's first address
  // (ep_LKZUVAR at EEPROM 0) does not apply there.
  void plausibilityRunsEveryRule() {
    TEepromImage image = GoodBlock();
    image.Set(Block + MirrorOffsets().value(u"TCSZA"_s), 25);
    image.Set(Block + MirrorOffsets().value(u"TCNSP"_s), 251);
    QCOMPARE(CheckPlausibility(image, Lookup()).Messages.size(), 2);
    TSymbolLookup atZero = Lookup();
    // The original Find is copied into the new function, so that other names still resolve and the
    // replacement does not call itself.
    atZero.Find = [base = Lookup().Find](const QString& name) -> std::optional<int> {
      // Mirror - Block is 64 - 256 = -192; taking off Mirror and adding Block, as for any mirrored
      // symbol, gives 0.
      if (name == u"ep_LKZUVAR"_s) return Mirror - Block;  // EEPROM address 0
      return base(name);
    };
    QVERIFY(CheckPlausibility(GoodBlock(), atZero).Ok);
    // One rule for each of the 23 symbols in MirrorOffsets(); adding or dropping a rule means
    // changing this number.
    QCOMPARE(PlausibilityRules().size(), size_t(23));
  }

  void accepts_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("range low") << u"1..51"_s << 1 << true;
    QTest::newRow("range above") << u"1..51"_s << 52 << false;
    QTest::newRow("list") << u"20,30,50,100"_s << 50 << true;
    QTest::newRow("list miss") << u"20,30,50,100"_s << 40 << false;
    // Steps count from the lower bound, not from zero: 3 + 24 * 5 = 123, which is also the upper
    // bound and still belongs to the range.
    QTest::newRow("step hit") << u"3..123/5"_s << 123 << true;
    QTest::newRow("step miss") << u"3..123/5"_s << 125 << false;
    // 210 lies on the step of 10, so only the upper bound can refuse it.
    QTest::newRow("step beyond") << u"10..200/10"_s << 210 << false;
  }
  void accepts() {
    QFETCH(QString, spec);
    QFETCH(int, value);
    QTEST(Accepts(spec, value), "accepted");
  }

  void devicePin_data() {
    QTest::addColumn<bool>("firstDamaged");
    QTest::addColumn<bool>("secondDamaged");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("asked");
    // First copy 1234 (tens|units 0x34, thousands|hundreds 0x12), second 5678.
    QTest::newRow("first copy, right PIN") << false << false << u"1234"_s << int(TPinCheck::Accepted) << true;
    // 3412 is what comes out if the two bytes are read in address order, 0x34 before 0x12.
    QTest::newRow("digit order") << false << false << u"3412"_s << int(TPinCheck::Refused) << true;
    QTest::newRow("cancelled") << false << false << u"****"_s << int(TPinCheck::Refused) << true;
    QTest::newRow("copy's PIN") << true << false << u"5678"_s << int(TPinCheck::Accepted) << true;
    // With the first copy damaged only the second one counts, even though the digits of the first
    // are still readable.
    QTest::newRow("first's PIN refused") << true << false << u"1234"_s << int(TPinCheck::Refused) << true;
    // Without a valid copy there is nothing to compare with, so the result comes before the user
    // is asked.
    QTest::newRow("both damaged") << true << true << u"1234"_s << int(TPinCheck::RecordInvalid) << false;
  }
  void devicePin() {
    QFETCH(bool, firstDamaged);
    QFETCH(bool, secondDamaged);
    QFETCH(QString, entered);
    TFakeDevice d;
    PutPinCopy(d, Password, 0x34, 0x12, firstDamaged);
    // The two copies hold different PINs on purpose, so the result shows which of them was used.
    PutPinCopy(d, Password + 3, 0x78, 0x56, secondDamaged);
    TEepromImage image;
    bool asked = false;
    const TPinCheck r = CheckDevicePin(d.Read(), d.Wait(), Password, image, [&] {
      asked = true;
      return entered;
    });
    QTEST(int(r), "result");
    QTEST(asked, "asked");
  }

  void unansweredPinRecord() {
    TFakeDevice d;
    TEepromImage image;
    // A silent device must give no PIN at all, not one built from the -1 answers.
    QCOMPARE(ReadStoredPin(d.Read(), d.Wait(), Password, image), std::nullopt);
  }

  void formatDate_data() {
    QTest::addColumn<int>("monthYear");
    QTest::addColumn<int>("day");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("text");
    // A fixed day keeps the expected texts independent of the clock. The first byte holds the
    // month in its high nibble and the year modulo 16 in its low one: 0x39 is March with year
    // nibble 9, which in 2026 means 2025.
    const QDate today(2026, 12, 16);
    QTest::newRow("12.03.09") << 0x39 << 0x0C << today << u"12.03.25"_s;
    QTest::newRow("month 0") << 0x09 << 12 << today << u"--"_s;
    QTest::newRow("month 13") << 0xD9 << 12 << today << u"--"_s;
    QTest::newRow("day 0") << 0x39 << 0 << today << u"--"_s;
    QTest::newRow("day 32") << 0x39 << 32 << today << u"--"_s;
    // A write today reads back as today, not as the year 2010 of the same nibble.
    QTest::newRow("written today") << 0xCA << 16 << today << u"16.12.26"_s;
    // Nibble 15 would next fit 2031, which is still ahead of 2026, so it falls back 16 years to
    // 2015.
    QTest::newRow("nibble 15 in 2026") << 0x3F << 31 << today << u"31.03.15"_s;
    QTest::newRow("nibble 0 in 2026") << 0xC0 << 16 << today << u"16.12.16"_s;
    // The same bytes as in the first row; only the day of reading moves the year from 2025 to
    // 2009.
    QTest::newRow("12.03.09 in 2009") << 0x39 << 12 << QDate(2009, 5, 1) << u"12.03.09"_s;
  }
  void formatDate() {
    QFETCH(int, monthYear);
    QFETCH(int, day);
    QFETCH(QDate, today);
    QTEST(FormatDeviceDate(quint8(monthYear), quint8(day), u'.', today), "text");
  }

  // The year a stored nibble means: the latest with that nibble not after today's year.
  void deviceDateYear_data() {
    QTest::addColumn<int>("nibble");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("year");
    QTest::newRow("10 in 2026") << 10 << QDate(2026, 12, 16) << 2026;
    QTest::newRow("11 in 2026") << 11 << QDate(2026, 12, 16) << 2011;
    QTest::newRow("9 in 2026") << 9 << QDate(2026, 1, 1) << 2025;
    QTest::newRow("0 in 2031") << 0 << QDate(2031, 6, 1) << 2016;
    // The new year counts from its first day: nibble 0 means 2032 on 1 January, while in 2031 it
    // still meant 2016.
    QTest::newRow("0 in 2032") << 0 << QDate(2032, 1, 1) << 2032;
    QTest::newRow("15 in 2047") << 15 << QDate(2047, 12, 31) << 2047;
    QTest::newRow("15 in 2046") << 15 << QDate(2046, 12, 31) << 2031;
    QTest::newRow("9 in 2009") << 9 << QDate(2009, 3, 12) << 2009;
    // The one row whose result lies after today: going back another 16 years would give 1996, so
    // the result stays at 2012.
    QTest::newRow("before its first year") << 12 << QDate(2005, 1, 1) << 2012;
  }
  void deviceDateYear() {
    QFETCH(int, nibble);
    QFETCH(QDate, today);
    QTEST(DeviceDateYear(nibble, today), "year");
  }

  void encodeDate_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("monthYear");
    QTest::addColumn<int>("day");
    QTest::newRow("12.03.2009") << QDate(2009, 3, 12) << 0x39 << 12;
    // December is 0xC and 2024 modulo 16 is 8, together 0xC8. 2009 and 2025 both encode as nibble
    // 9, which is why decoding needs today's date.
    QTest::newRow("December 2024") << QDate(2024, 12, 1) << 0xC8 << 1;
    QTest::newRow("February 2025") << QDate(2025, 2, 28) << 0x29 << 28;
  }
  void encodeDate() {
    QFETCH(QDate, date);
    const auto [monthYear, day] = EncodeDeviceDate(date);
    QTEST(int(monthYear), "monthYear");
    QTEST(int(day), "day");
  }

  void identity() {
    TFakeDevice d;
    PutIdent(d, "0903370");
    QVERIFY(CheckIdentity(d.Read(), d.Wait(), u"0903370"_s));
    QVERIFY(!CheckIdentity(d.Read(), d.Wait(), u"0903371"_s));
    d.Bytes.remove(u"C:247"_s);
    // The two checks above have already counted reads, so both counters start again before the
    // exact numbers are compared.
    d.Calls = d.Waits = 0;
    // The unanswered character becomes 255 instead of being dropped, so the text keeps its seven
    // places and can't match a shorter number.
    QCOMPARE(ReadIdentity(d.Read(), d.Wait()), u"090337"_s + QChar(255));
    // Ten tries of the unanswered character, a wait after each.
    QCOMPARE(d.Calls, 6 + TRetry::Tries);
    // The six answered characters cost one read and no wait each.
    QCOMPARE(d.Waits, TRetry::Tries);
  }

  void configuration_data() {
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("fcode");
    QTest::addColumn<int>("eeprom");
    QTest::addColumn<int>("twin");
    QTest::addColumn<int>("fremdl");
    QTest::addColumn<bool>("ok");
    // With fault code 0 the live flags decide; the EEPROM copies hold 0 here and are not held
    // against the device.
    QTest::newRow("same") << 0x15 << 0 << 0 << 0 << 1 << true;
    QTest::newRow("other flags") << 0x14 << 0 << 0 << 0 << 1 << false;
    QTest::newRow("approval bit gone") << 0x15 << 0 << 0 << 0 << 0 << false;
    QTest::newRow("flags unanswered") << -1 << 0 << 0 << 0 << 1 << false;
    QTest::newRow("fault 60, first copy holds") << 0x15 << 60 << 0x15 << 0 << 1 << true;
    QTest::newRow("fault 61, twin holds") << 0x15 << 61 << 0x14 << 0x15 << 1 << true;
    // The live flags are the expected 0x15, yet under fault code 60 one of the EEPROM copies must
    // confirm them, and both hold 0x14.
    QTest::newRow("fault 60, neither") << 0x15 << 60 << 0x14 << 0x14 << 1 << false;
  }
  void configuration() {
    QFETCH(int, flags);
    QFETCH(int, fcode);
    QFETCH(int, eeprom);
    QFETCH(int, twin);
    QFETCH(int, fremdl);
    TFakeDevice d;
    // The fourth value is a distance, not an address: the twin of 0x114 lies at 0x114 + 0x80 =
    // 0x194, where the test stores it.
    const TConfigAddresses at{0x50, 0x51, 0x114, 0x80, 0x52};
    d.Put('D', 0x50, flags);
    d.Put('D', 0x51, fcode);
    d.Put('R', 0x114, eeprom);
    d.Put('R', 0x194, twin);
    d.Put('D', 0x52, fremdl);
    QTEST(CheckConfiguration(d.Read(), d.Wait(), at, 3, TVariantBits{0x15, true}), "ok");
  }

  void variantRead() {
    TFakeDevice d;
    const TConfigAddresses at{0x50, 0x51, 0x114, 0x80, 0x52};
    QCOMPARE(ReadVariant(d.Read(), d.Wait(), at, 3).Flags, std::nullopt);  // unanswered: no flags at all
    d.Put('D', 0x50, 0x15);
    d.Put('D', 0x51, 60);
    d.Put('R', 0x114, 0x11);
    d.Put('R', 0x194, 0x11);
    // Fault code 60 is set and both copies say 0x11 against the live 0x15, so nothing confirms the
    // flags.
    QVERIFY(!ReadVariant(d.Read(), d.Wait(), at, 3).Trusted);
    // Clearing the fault code is enough to trust the flags again, although the two copies still
    // differ from them.
    d.Put('D', 0x51, 0);
    d.Put('D', 0x52, 1);
    const TVariantRead r = ReadVariant(d.Read(), d.Wait(), at, 3);
    QVERIFY(r.Trusted && r.FmCsa);
    QCOMPARE(CaptionSuffix(*r.Flags, 3, r.FmCsa), u" TC Pb FM/CSA"_s);
  }

  void captions_data() {
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<bool>("fmCsa");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("p07Max");
    QTest::newRow("0x15 fw 3 FM/CSA") << 0x15 << 3 << true << u" TC Pb FM/CSA"_s << 1;
    QTest::newRow("fw 1 without bit 0") << 0 << 1 << false << u" TC"_s << 4;
    QTest::newRow("KTV") << 0x02 << 3 << false << u" KTV"_s << 4;
    // The approval is passed as true, but firmware 2 gets no FM/CSA in its caption.
    QTest::newRow("approval ignored on fw 2") << 0x04 << 2 << true << u" Pb"_s << 4;
  }
  void captions() {
    QFETCH(int, flags);
    QFETCH(int, firmware);
    QFETCH(bool, fmCsa);
    const QString suffix = CaptionSuffix(flags, firmware, fmCsa);
    QTEST(suffix, "suffix");
    // P07Maximum takes the finished caption, not the flags, so a change to the wording of a suffix
    // can also change this limit.
    QTEST(P07Maximum(u"VTK 370"_s + suffix), "p07Max");
  }

  void tcTimes_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("waiting");
    QTest::addColumn<int>("opening");
    QTest::newRow("10 s") << 0 << 3 << 3;
    // The waiting time grows by 5 per item from 3: item 5 gives 3 + 5 * 5 = 28. Waiting, testing
    // and opening add up to 28 + 28 + 3 = 59, one less than the 60 in the label.
    QTest::newRow("60 s") << 5 << 28 << 3;
    QTest::newRow("250 s") << 24 << 123 << 3;
  }
  void tcTimes() {
    QFETCH(int, item);
    const TTcTimes t = TcTimesOfItem(item);
    QTEST(t.Waiting, "waiting");
    QCOMPARE(t.Testing, t.Waiting);
    QTEST(t.Opening, "opening");
    // The way back must find the same item, so no two tested items may share their times.
    QCOMPARE(TcItemOfTimes(t), item);
  }

  void p24Field() {
    // Items 2 and 3 change places in the stored field, so an item index must not be written to the
    // device unconverted.
    const int fields[] = {0, 1, 3, 2};  // of items 0..3
    for (int item = 0; item < 4; ++item) {
      QCOMPARE(FieldOfP24Item(item), fields[item]);
      QCOMPARE(P24ItemOfField(fields[item]), item);
    }
    // An index outside the four items, such as the -1 Qt uses for no selection, falls back to 0,
    // as does an unknown field value.
    QCOMPARE(FieldOfP24Item(-1), 0);
    QCOMPARE(P24ItemOfField(7), 0);
  }

  void burnerRows_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("replacement");
    // The row index is nine less than the P number, so row 3 is P12.
    QTest::newRow("P12 4") << 3 << 4.0 << u"2"_s;
    QTest::newRow("P12 5") << 3 << 5.0 << QString();
    QTest::newRow("P13 3") << 4 << 3.0 << u"0"_s;
    QTest::newRow("P14 3") << 5 << 3.0 << QString();
    QTest::newRow("P15 20") << 6 << 20.0 << QString();
  }
  void burnerRows() {
    QFETCH(int, row);
    QFETCH(double, value);
    // An empty text stands for "no replacement", meaning the value may stay as entered.
    QTEST(BurnerRowReplacement(row, value).value_or(QString()), "replacement");
  }

  void p29() {
    // 17 and 14 move to the nearest ten, while 30 is already acceptable and needs no replacement.
    QCOMPARE(P29Replacement(17), 20);
    QCOMPARE(P29Replacement(14), 10);
    QCOMPARE(P29Replacement(30), std::nullopt);
    QCOMPARE(CycleTime(1.0, 2.0, 0), 12);
    // The last argument is taken off the result: 12 - 8 = 4.
    QCOMPARE(CycleTime(1.0, 2.0, 8), 4);
    // QCOMPARE allows a small relative difference between doubles, so the offset need not match to
    // the last bit.
    QCOMPARE(P09Offset(true, 3), -0.8);
    QCOMPARE(P09Offset(false, 3), -0.7);
  }
};

// Runs with a QCoreApplication, so the test needs no display. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestVtk370Checks)
#include "tst_vtk370checks.moc"
