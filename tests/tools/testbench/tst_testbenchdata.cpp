// The test-bench data without a device: the path a window takes, the packings
// of the block's fields both ways, the refused texts, the info-number rows and checksum, the
// symbol-addressed rows, the items of the clear and the resets, and the data
// tables as the program reads them.

#include <QTemporaryDir>
#include <QtTest>

#include "core/func.h"
#include "devices/eeprom/core/eepromimage.h"
#include "tools/testbench/testbenchcore.h"
#include "tools/testbench/testbenchdata.h"

using namespace Qt::StringLiterals;

namespace {

// Returns the path of a fresh table.txt in dir, or an empty path when the file cannot be opened.
// The QFile is closed, and so flushed, when it goes out of scope, so a loader called afterwards
// sees the whole text. The file name matters: the expected errors in tablesRefused_data begin with
// it.
QString WriteTable(QTemporaryDir& dir, const QByteArray& text) {
  const QString path = dir.filePath(u"table.txt"_s);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(text);
  return path;
}

// Flattens composed items into one line, such as "W256=0 W257=0", so that a single comparison
// covers command, address, value and order. An empty list gives an empty string, which the reset
// rows use for a refusal.
QString Items(const QList<TComposedItem>& items) {
  QStringList parts;
  for (const TComposedItem& i : items) parts << u"%1%2=%3"_s.arg(QChar(i.Cmd)).arg(i.Addr).arg(i.Value);
  return parts.join(u' ');
}

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. QFETCH finds columns by name, so a column and its variable must be renamed together.
// The class is declared in a .cpp file, so the moc include at the end is needed for its
// meta-object.
class TstTestBenchData : public QObject {
  Q_OBJECT

 private slots:
  void buildLevel_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("b0");  // -1: refused
    QTest::addColumn<int>("b1");
    // The five characters are a letter, a two-digit number and a two-digit year. C is 3 in the top
    // five bits, 23 takes the next six, and year 07 is stored as 12, counted from 95: 00011 010111
    // 01100 gives 0x1A 0xEC.
    QTest::newRow("C2307") << "C2307" << 0x1A << 0xEC;
    QTest::newRow("A0000") << "A0000" << 0x08 << 0x05;
    // The highest letter and number with the lowest year: 26, 63 and 95, which is stored as 0,
    // give 0xD7 0xE0.
    QTest::newRow("Z6395") << "Z6395" << 0xD7 << 0xE0;
    // Year 26 is 31 steps after 95 and fills the five year bits. Year 27 would need 32, and year
    // 94 would need -1, so the next two rows are refused.
    QTest::newRow("year 26") << "B0126" << 0x10 << 0x3F;
    QTest::newRow("year 27 spills") << "B0127" << -1 << -1;
    QTest::newRow("year 94 spills") << "B0194" << -1 << -1;
    // The number has six bits, so 63 is the highest that fits.
    QTest::newRow("number 64") << "C6407" << -1 << -1;
    QTest::newRow("small letter") << "c2307" << -1 << -1;
    QTest::newRow("short") << "C230" << -1 << -1;
    QTest::newRow("long") << "C23070" << -1 << -1;
    QTest::newRow("sign") << "C-107" << -1 << -1;
    QTest::newRow("empty") << "" << -1 << -1;
  }
  void buildLevel() {
    QFETCH(QString, text);
    QFETCH(int, b0);
    QFETCH(int, b1);
    const auto packed = PackBuildLevel(text);
    // Acceptance is compared first: QCOMPARE leaves the function on a mismatch, so the bytes below
    // are read only from a filled result.
    QCOMPARE(packed.has_value(), b0 >= 0);
    if (!packed) return;
    QCOMPARE(int((*packed)[0]), b0);
    QCOMPARE(int((*packed)[1]), b1);
    // The way back must give the typed text again, so packing and display have to change together.
    QCOMPARE(BuildLevelText((*packed)[0], (*packed)[1]), text);
  }

  void variant_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("b0");
    QTest::addColumn<int>("b1");
    QTest::addColumn<QString>("shown");
    QTest::newRow("2 + 2") << "0102" << 1 << 2 << "0102";
    // Six characters are read as three plus three digits, but the display pads to only two.
    // "001002" therefore comes back as "0102", which is why the expected text has a column of its
    // own.
    QTest::newRow("3 + 3") << "001002" << 1 << 2 << "0102";
    // A part above 99 is shown with its three digits, so the text grows to six characters.
    QTest::newRow("wide") << "255100" << 255 << 100 << "255100";
    QTest::newRow("above a byte") << "256001" << -1 << -1 << "";
    QTest::newRow("five characters") << "01023" << -1 << -1 << "";
    QTest::newRow("letters") << "01a2" << -1 << -1 << "";
    QTest::newRow("empty") << "" << -1 << -1 << "";
  }
  void variant() {
    QFETCH(QString, text);
    QFETCH(int, b0);
    QFETCH(int, b1);
    QFETCH(QString, shown);
    const auto packed = PackVariant(text);
    QCOMPARE(packed.has_value(), b0 >= 0);
    if (!packed) return;
    QCOMPARE(int((*packed)[0]), b0);
    QCOMPARE(int((*packed)[1]), b1);
    QCOMPARE(VariantText((*packed)[0], (*packed)[1]), shown);
  }

  void serialShown_data() {
    QTest::addColumn<int>("b0");
    QTest::addColumn<int>("b1");
    QTest::addColumn<int>("b2");
    QTest::addColumn<qint64>("value");
    // The bytes run from low to high: 0x10 0x27 0x00 is 0x002710, or 10000.
    QTest::newRow("plain") << 0x10 << 0x27 << 0x00 << qint64(10000);
    // With b2 at exactly 128 the top bit stays in the number: 0x800001 is 8388609, and 84,000,000
    // is added to it, giving 92388609.
    QTest::newRow("b2 128 stays") << 0x01 << 0x00 << 0x80 << qint64(92388609);
    // With b2 above 128 the top bit is dropped before 84,000,000 is added: 0x87A120 becomes
    // 0x07A120, or 500000, and the result is 84500000.
    QTest::newRow("offset") << 0x20 << 0xA1 << 0x87 << qint64(84500000);
    QTest::newRow("top") << 0xFF << 0xFF << 0xFF << qint64(92388607);
  }
  void serialShown() {
    QFETCH(int, b0);
    QFETCH(int, b1);
    QFETCH(int, b2);
    QFETCH(qint64, value);
    QCOMPARE(SerialValue(quint8(b0), quint8(b1), quint8(b2)), value);
  }

  void serialPacked_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::newRow("0") << "0" << true;
    QTest::newRow("10000") << "10000" << true;
    // The accepted numbers form two bands, 0 to 340000 and 84340001 to 92388607. The rows sit on
    // both sides of these limits.
    QTest::newRow("340000") << "340000" << true;
    QTest::newRow("340001") << "340001" << false;
    QTest::newRow("500000 reads back as 84,500,000") << "500000" << false;
    // 84000001 leaves 1 after the offset, so b2 would be just the top bit, 128. SerialValue keeps
    // that bit and would show 92388609 instead.
    QTest::newRow("84000001 gets b2 128") << "84000001" << false;
    QTest::newRow("84340000") << "84340000" << false;
    QTest::newRow("84340001") << "84340001" << true;
    QTest::newRow("84500000") << "84500000" << true;
    // The largest 24-bit pattern, 0xFFFFFF: 8388607 without the top bit, plus 84,000,000.
    QTest::newRow("92388607") << "92388607" << true;
    QTest::newRow("92388608 beyond 24 bits") << "92388608" << false;
    QTest::newRow("negative") << "-5" << false;
    QTest::newRow("text") << "12a" << false;
  }
  void serialPacked() {
    QFETCH(QString, text);
    QFETCH(bool, taken);
    const auto packed = PackSerial(text);
    QCOMPARE(packed.has_value(), taken);
    // Whatever is accepted must read back as the same number. This ties PackSerial to the special
    // cases of SerialValue.
    if (packed) QCOMPARE(SerialValue((*packed)[0], (*packed)[1], (*packed)[2]), text.toLongLong());
    // The round trip alone would still pass if both directions swapped their bytes alike, so one
    // number is pinned to its exact bytes.
    if (text == u"84500000"_s) QCOMPARE(*packed, (std::array<quint8, 3>{0x20, 0xA1, 0x87}));
  }

  void identWords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("msb");
    QTest::addColumn<int>("word");  // -1: refused
    // 846 is 0x034E, and setting bit 15 makes it 0x834E. That bit is then taken, so with it the
    // number may reach only 32767.
    QTest::newRow("846 with MSB") << "846" << true << 0x834E;
    QTest::newRow("846 without") << "846" << false << 846;
    QTest::newRow("32767 with MSB") << "32767" << true << 0xFFFF;
    QTest::newRow("32768 with MSB") << "32768" << true << -1;
    QTest::newRow("65535 without") << "65535" << false << 65535;
    QTest::newRow("65536 without") << "65536" << false << -1;
    QTest::newRow("empty") << "" << false << -1;
  }
  void identWords() {
    QFETCH(QString, text);
    QFETCH(bool, msb);
    QFETCH(int, word);
    const auto packed = PackParameterSetWord(text, msb);
    QCOMPARE(packed.has_value(), word >= 0);
    if (packed) QCOMPARE(int(*packed), word);
    // PackIdentNumber has no such flag, so it is compared only on the rows without the bit, where
    // both accept up to 65535.
    if (!msb) QCOMPARE(PackIdentNumber(text).has_value(), word >= 0);
  }

  void paraWordView_data() {
    QTest::addColumn<int>("word");
    QTest::addColumn<QString>("entryIdent");
    QTest::addColumn<bool>("msb");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("label");
    // The view undoes the packing: bit 15 goes to Msb and the remaining 0x034E is shown as 846.
    QTest::newRow("msb") << 0x834E << "0013AA460A" << true << 846 << "IdentNr 846";
    QTest::newRow("plain") << 42 << "0013AA460A" << false << 42 << "IdentNr 846";
    // The word is the same as in the row above; only the entry's ident differs, and with it the
    // label.
    QTest::newRow("110 series") << 42 << "0012AA110A" << false << 42 << "IdentNr 8436";
  }
  void paraWordView() {
    QFETCH(int, word);
    QFETCH(QString, entryIdent);
    QFETCH(bool, msb);
    QFETCH(int, shown);
    QFETCH(QString, label);
    const TParaWordView v = ParaWordView(quint16(word), entryIdent);
    QCOMPARE(v.Msb, msb);
    QCOMPARE(v.Shown, shown);
    QCOMPARE(v.IdentLabel, label);
    QCOMPARE(ParaNrLabel(msb), msb ? u"IdentNr_High "_s : u"Parametersatz Nr:"_s);
  }

  void path_data() {
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("ident");  // the description's firmware ident
    QTest::addColumn<QString>("form");   // entry 1's form
    QTest::addColumn<int>("path");
    const int radi2 = int(TTestBenchPath::Radi2), ccom = int(TTestBenchPath::CCom);
    const int symbols = int(TTestBenchPath::SymbolAddressed);
    // This ident and form would each lead to the symbol-addressed path under SCom, so the row
    // shows that the protocol is decided first.
    QTest::newRow("ChipCom") << "CCom" << "KS01AA001A" << "frmOvrex" << ccom;
    QTest::newRow("ChipCom in any case") << "ccom" << "" << "" << ccom;
    QTest::newRow("001 and KS") << "SCom" << "KS01AA001A" << "frmVTK" << symbols;
    // The form alone is enough here, as the ident does not begin with KS. The next two rows show
    // that 001 or KS without the other falls back to Radi2.
    QTest::newRow("an Ovrex entry") << "SCom" << "0004AA001A" << "frmOvrex" << symbols;
    QTest::newRow("001 without KS") << "SCom" << "0004AA001A" << "frmRQ20" << radi2;
    QTest::newRow("KS without 001") << "SCom" << "KS03AA370A" << "frmVTK300KS" << radi2;
    QTest::newRow("a VTK 460") << "SCom" << "0013AA460A" << "frmVTKFW12" << radi2;
  }
  void path() {
    QFETCH(QString, protocol);
    QFETCH(QString, ident);
    QFETCH(QString, form);
    QFETCH(int, path);
    QCOMPARE(int(TTestBenchCore::PathFor(protocol, ident, form)), path);
  }

  void vtk370Fw03() {
    // The words hold two ASCII characters each: 0x4B53 is "KS" and 0x3033 is "03". An absent first
    // word counts as no match.
    QVERIFY(IsVtk370Fw03(0x4B53, 0x3033));
    QVERIFY(!IsVtk370Fw03(0x3030, 0x3133));
    QVERIFY(!IsVtk370Fw03(std::nullopt, 0x3033));
    QCOMPARE(600 - Vtk370Fw03Shift, 350);
  }

  void resetItems_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("items");  // empty: refused
    // The span starts at EEA_WRONG_ADR, 256, and runs two cells past EEA_N_ZUE, 258, so 260 is the
    // last one cleared.
    QTest::newRow("statistics") << int(TResetOption::Statistics) << "W256=0 W257=0 W258=0 W259=0 W260=0";
    // The two cells just before the history's start, 766 and 767, are written first, then 768 to
    // 771 are zeroed with the end included.
    QTest::newRow("fault history") << int(TResetOption::FaultHistory)
                                   << "W766=3 W767=3 W768=0 W769=0 W770=0 W771=0";
    QTest::newRow("KLS ids") << int(TResetOption::KlsId) << "W512=0 W513=0 W514=255 W520=0 W521=0 W522=255";
    // All symbols for this option are present in the test, yet no items come back. An empty list
    // therefore does not by itself mean a missing symbol; MissingSymbols tells the two apart.
    QTest::newRow("Kess bits outside the queue") << int(TResetOption::KessBits) << "";
  }
  void resetItems() {
    QFETCH(int, option);
    QFETCH(QString, items);
    const TSymbolAddresses a{{u"EEA_WRONG_ADR"_s, 256},      {u"EEA_N_ZUE"_s, 258},
                             {u"EEA_F_HIST_ANF"_s, 768},     {u"EEA_F_HIST_END"_s, 771},
                             {u"INT_EEA_ID_NR_KLS"_s, 512},  {u"INT_EEA_ID_NR_KLS_2"_s, 520},
                             {u"K_zust_bits"_s, 0x40},       {u"KESS_BITS"_s, 0x41}};
    const auto o = TResetOption(option);
    QCOMPARE(Items(ResetItems(o, a)), items);
    QVERIFY(MissingSymbols(ResetSymbols(o), a).isEmpty());
    // A missing symbol: nothing to send, the symbol named.
    TSymbolAddresses lacking = a;
    // The name is taken from ResetSymbols, so the check follows each option's own list. It needs
    // that list to be non-empty.
    lacking.remove(ResetSymbols(o).constLast());
    QVERIFY(ResetItems(o, lacking).isEmpty());
    QCOMPARE(MissingSymbols(ResetSymbols(o), lacking), QStringList{ResetSymbols(o).constLast()});
  }

  // A fault history whose pointer would lie before address 0, or a span that runs backwards, gives nothing.
  void resetItemsRefused() {
    // The start at 1 would put the first of the two preceding cells at -1.
    QVERIFY(ResetItems(TResetOption::FaultHistory, {{u"EEA_F_HIST_ANF"_s, 1}, {u"EEA_F_HIST_END"_s, 9}}).isEmpty());
    QVERIFY(ResetItems(TResetOption::FaultHistory, {{u"EEA_F_HIST_ANF"_s, 9}, {u"EEA_F_HIST_END"_s, 8}}).isEmpty());
    QVERIFY(ClearStatisticsItems({{u"EEA_WRONG_ADR"_s, 300}, {u"EEA_N_ZUE"_s, 200}}).isEmpty());
    QVERIFY(ClearStatisticsItems({{u"EEA_N_ZUE"_s, 200}}).isEmpty());
  }

  void ccomRows() {
    // Numbers too large for one value are split with the low half first: 4005 and 4006 give
    // 0x00015678, or 87672. Date and time values pack two bytes: 0x0C17 is day 23 in the low byte
    // and month 12 in the high one.
    QHash<int, quint16> v{{3154, 1234}, {4005, 0x5678}, {4006, 0x0001}, {4007, 42},   {4008, 0x0C17},
                          {4009, 0x1A07}, {4010, 0x0E05}, {4011, 0x86A0}, {4012, 0x0001}, {4013, 7},
                          {4014, 'C'},    {4015, 0},      {4016, 0},      {4017, 0},      {4018, 0},
                          {4019, 0}};
    // The high byte is filled with 0xAB on purpose: the check must still pass and the CRC row must
    // still show the bare checksum, so only the low byte counts.
    v.insert(4020, *CComTestBenchChecksum(v) | 0xAB00);
    QVERIFY(CComTestBenchChecksumRight(v));
    const QHash<QString, QString> texts = CComRowTexts(TestBenchCComRows(), v, true);
    QCOMPARE(texts.value(u"Password"_s), u"1234"_s);
    QCOMPARE(texts.value(u"Identnummer"_s), u"87672"_s);
    QCOMPARE(texts.value(u"Parametersatz"_s), u"42"_s);
    QCOMPARE(texts.value(u"Datum"_s), u"23.12"_s);
    QCOMPARE(texts.value(u"KW/Jahr"_s), u"07/26"_s);
    QCOMPARE(texts.value(u"Uhrzeit"_s), u"14:05"_s);
    QCOMPARE(texts.value(u"Seriennummer"_s), u"100000"_s);
    QCOMPARE(texts.value(u"Baustand"_s), u"C"_s);
    QCOMPARE(texts.value(u"CRC"_s), QString::number(*CComTestBenchChecksum(v)));
    // Before the list is complete the final rows stay empty.
    const QHash<QString, QString> early = CComRowTexts(TestBenchCComRows(), v, false);
    QVERIFY(!early.contains(u"Parametersatz"_s) && !early.contains(u"Baustand"_s));
    // A changed byte of the covered values, or a value missing, fails the check.
    v[4013] = 8;
    QVERIFY(!CComTestBenchChecksumRight(v));
    v.remove(4019);
    // With a covered value absent there is no checksum at all, rather than one computed over the
    // rest.
    QVERIFY(!CComTestBenchChecksum(v));
    // The PIN row is masked: it is the only secret one.
    for (const TCComRow& r : TestBenchCComRows()) QCOMPARE(r.Secret, r.Number == 3154);
  }

  // The data tables: every row once, the reading order, the customer list.
  void tables() {
    const QList<TCComRow>& rows = TestBenchCComRows();
    QCOMPARE(rows.size(), 17);
    QCOMPARE(rows.constFirst().Number, quint16(3154));
    // Row 0 is 3154 and the other sixteen run without a gap from 4005 to 4020, so the index gives
    // the number.
    for (int i = 1; i < rows.size(); ++i) QCOMPARE(int(rows[i].Number), 4004 + i);
    QCOMPARE(TestBenchRowNames(), (QStringList{"Password", "Identnummer", "Datum", "KW/Jahr", "Uhrzeit",
                                               "Seriennummer", "CRC", "Parametersatz", "Baustand"}));
    const QStringList& customers = TestBenchCustomers();
    QCOMPARE(customers.size(), 14);
    QCOMPARE(customers.constFirst(), u"Standard"_s);
    QCOMPARE(customers.constLast(), u"Kunde 13"_s);
    // A set drops duplicates, so equal sizes prove that each customer is listed once.
    QCOMPARE(QSet<QString>(customers.begin(), customers.end()).size(), customers.size());
  }

  void tablesRefused_data() {
    QTest::addColumn<bool>("ccom");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("why");
    QTest::newRow("number twice") << true << QByteArray("1\tA\tvalue\n1\tB\tvalue\n") << "table.txt:2: info number 1";
    QTest::newRow("row twice") << true << QByteArray("1\tA\tvalue\n2\tA\tvalue\n") << "table.txt:2: row \"A\"";
    QTest::newRow("unknown form") << true << QByteArray("1\tA\tfloat\n") << "table.txt:1: unknown form";
    // A low half must be followed by its high half; here a plain value row comes next.
    QTest::newRow("lone low half") << true << QByteArray("1\tA\tdwordlow\n2\tB\tvalue\n") << "double word";
    QTest::newRow("customer twice") << false << QByteArray("Standard\nX\nX\n") << "table.txt:3: customer";
    QTest::newRow("no Standard") << false << QByteArray("X\n") << "Standard";
  }
  void tablesRefused() {
    QFETCH(bool, ccom);
    QFETCH(QByteArray, text);
    QFETCH(QString, why);
    // The directory is deleted with this object, so it has to live until the loader has run.
    QTemporaryDir dir;
    const QString path = WriteTable(dir, text);
    QString error;
    const bool loaded = ccom ? LoadCComRows(path, &error).has_value() : LoadCustomers(path, &error).has_value();
    QVERIFY(!loaded);
    // Only a part is compared, since the message may carry the temporary directory's path, which
    // differs from run to run.
    QVERIFY2(error.contains(why), qPrintable(error));
  }

  void symbolPath() {
    const TSymbolAddresses a{{u"eea_pruef_IDNr_low"_s, 100},  {u"eea_pruef_IDNr_high"_s, 102},
                             {u"eea_pruef_paranr"_s, 104},    {u"eea_pruef_tag"_s, 106},
                             {u"eea_pruef_monat"_s, 107},     {u"eea_pruef_kw"_s, 108},
                             {u"eea_pruef_jahr"_s, 109},      {u"eea_pruef_mm"_s, 110},
                             {u"eea_pruef_hh"_s, 111},        {u"eea_Pruef_SerNr_low"_s, 112},
                             {u"eea_Pruef_SerNr_high"_s, 114}};
    // Both ends are included: the highest symbol, at 114, is a two-byte word, so the span ends at
    // 115.
    QCOMPARE(SymbolPathSpan(a), std::make_optional(std::make_pair(100, 115)));
    TEepromImage image;
    // Words lie low byte first. The halves of a number are joined as decimal digits, not as a
    // 32-bit value: high 84 and low 0x0123, or 291, give 84291. For the serial number, 12 and
    // 0x3039, or 12345, give 012 followed by 12345.
    const quint8 bytes[] = {0x23, 0x01, 0x54, 0x00, 42, 0, 5, 3, 9, 26, 7, 16, 0x39, 0x30, 0x0C, 0x00};
    for (int i = 0; i < 16; ++i) image.Set(100 + i, bytes[i]);
    const QHash<QString, QString> rows = SymbolPathRows(a, image);
    QCOMPARE(rows.value(u"Identnummer"_s), u"84291"_s);
    QCOMPARE(rows.value(u"Parametersatz"_s), u"42"_s);
    QCOMPARE(rows.value(u"Datum"_s), u"05.03"_s);
    QCOMPARE(rows.value(u"KW/Jahr"_s), u"09/26"_s);
    QCOMPARE(rows.value(u"Uhrzeit"_s), u"16:07"_s);  // hours first, though the minutes lie first
    QCOMPARE(rows.value(u"Seriennummer"_s), u"01212345"_s);
    TSymbolAddresses lacking = a;
    // One missing symbol is enough to drop the span and all rows; there is no partial result.
    lacking.remove(u"eea_pruef_kw"_s);
    QVERIFY(!SymbolPathSpan(lacking));
    QVERIFY(SymbolPathRows(lacking, image).isEmpty());
  }
};

// Runs the tests with a core application only, so they need no display.
QTEST_GUILESS_MAIN(TstTestBenchData)
#include "tst_testbenchdata.moc"
