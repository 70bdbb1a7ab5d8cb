// The EEPROM editor's statistics: the reset ranges, the ring's rows, the
// decoding and the file layouts as tables; the system statistics data table;
// end to end over a pseudo-terminal against the laboratory device: the
// statistics read and its two resets, both file layouts, the system
// statistics read, decoded from the device's ring and reset, and every reset
// refused before the wire on the device lacking their symbols.

#include <QHash>
#include <QRegularExpression>
#include <QTest>

#include "core/textfile.h"
#include "tests/tools/editorlabrig.h"
#include "tools/editor/editorstats.h"
#include "tools/editor/editortables.h"

using namespace Qt::StringLiterals;

namespace {

// Both ends are inclusive and the addresses ascend, so comparing this list with the wire log
// checks the order of the writes as well as their values; Writes(260, 261) gives W260=0, W261=0.
QStringList Writes(int first, int last, int value = 0) {
  QStringList items;
  for (int a = first; a <= last; ++a) items << u"W%1=%2"_s.arg(a).arg(value);
  return items;
}

// The counterpart of Writes for read jobs: one entry per byte address, without a value.
QStringList Reads(int first, int last) {
  QStringList items;
  for (int a = first; a <= last; ++a) items << u"R%1"_s.arg(a);
  return items;
}

// Looks straight into the simulated EEPROM instead of asking the editor, so a test can tell what
// the device holds from what the editor displays. The + 1 is there because last is included.
QByteArray Held(const TEditorLabRig& rig, int first, int last) {
  return rig.Sim->Radi2Memory().Bytes(SimRadi2Memory::Eeprom, first, last - first + 1);
}

}  // namespace

// Qt Test runs each private slot as a test, once per row where a matching _data slot exists. The
// tests up to sysTable call the range, decoding and layout functions directly; those after it each
// start their own TEditorLabRig, so no device memory or wire log carries over between them.
class TstEditorStats : public QObject {
  Q_OBJECT

 private slots:
  // Runs before every test and every data row, so the static delay is zero again whatever ran
  // before.
  void init() { TEepromJobEngine::ReadDelayMs = 0; }

  // "first..last", or "refused: <symbols>".
  void ranges_data() {
    QTest::addColumn<QStringList>("symbols");  // "NAME=address"
    QTest::addColumn<bool>("counters");
    QTest::addColumn<bool>("fcodeNot");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("reduced");  // the quVell editor's counter bounds
    // The addresses lie in the 250s to 270s, away from the 300s of the page rows built in
    // ranges(), so an expected range shows which source it was taken from.
    const QStringList lab{u"EEA_WRONG_ADR=256"_s, u"EEA_FCODE_NOT=258"_s, u"EEA_FC_01=264"_s, u"EEA_BAUSTAND=277"_s};
    // Starts behind the two bytes of EEA_FCODE_NOT (258 + 2 = 260) and ends on the second byte of
    // EEA_FC_01 (264 + 1 = 265).
    QTest::newRow("reset") << lab << false << false << u"260..265"_s << false;
    // Only the start moves, down to EEA_WRONG_ADR itself; the end stays at 265.
    QTest::newRow("reset FCode_Not") << lab << false << true << u"256..265"_s << false;
    // EEA_FC_11 takes the place of an absent EEA_FC_01 as the end: 268 + 1 = 269.
    QTest::newRow("reset EEA_FC_11") << QStringList{u"EEA_FCODE_NOT=258"_s, u"EEA_FC_11=268"_s} << false << false
                                     << u"260..269"_s << false;
    // With none of the symbols known the page's rows decide: from the first row at 300 to the
    // second byte of the last one, 310 + 1.
    QTest::newRow("reset by rows") << QStringList() << false << false << u"300..311"_s << false;
    // One known symbol is enough to rule out the fallback to the rows; the refusal names both
    // symbols that could have supplied the end.
    QTest::newRow("reset without EEA_FC_01") << QStringList{u"EEA_FCODE_NOT=258"_s} << false << false
                                             << u"refused: EEA_FC_01/EEA_FC_11"_s << false;
    QTest::newRow("reset without EEA_FCODE_NOT") << QStringList{u"EEA_FC_01=264"_s} << false << false
                                                 << u"refused: EEA_FCODE_NOT"_s << false;
    // The page has a row of this name at 300, yet it does not stand in for the symbol, because
    // EEA_FC_01 is known and the rows count only when no symbol is.
    QTest::newRow("reset without EEA_WRONG_ADR") << QStringList{u"EEA_FC_01=264"_s} << false << true
                                                 << u"refused: EEA_WRONG_ADR"_s << false;
    // The counters begin right after the fault codes (264 + 2 = 266) and stop one byte short of
    // EEA_BAUSTAND (277 - 1 = 276).
    QTest::newRow("counters") << lab << true << false << u"266..276"_s << false;
    // EEA_STATI_ANF is itself the first counter byte, while EEA_PRUEF_IDNr_LOW is the first byte
    // behind them, hence 290 - 1.
    QTest::newRow("counters EEA_STATI_ANF") << QStringList{u"EEA_STATI_ANF=270"_s, u"EEA_PRUEF_IDNr_LOW=290"_s}
                                            << true << false << u"270..289"_s << false;
    // Unlike the other two end symbols, EEA_STATI_END belongs to the range.
    QTest::newRow("counters EEA_STATI_END") << QStringList{u"EEA_STATI_ANF=270"_s, u"EEA_STATI_END=280"_s} << true
                                            << false << u"270..280"_s << false;
    // The last counter row has no explicit type and adds no further byte, so the range ends on its
    // own address, 330.
    QTest::newRow("counters by rows") << QStringList() << true << false << u"320..330"_s << false;
    QTest::newRow("counters without start") << QStringList{u"EEA_BAUSTAND=277"_s} << true << false
                                            << u"refused: EEA_FC_01/EEA_FC_11/EEA_STATI_ANF"_s << false;
    // The quVell editor: EEA_FC_01 (or EEA_FC_11) + 2 to EEA_BAUSTAND - 1, the rows without both, else refused.
    QTest::newRow("reduced counters") << lab << true << false << u"266..276"_s << true;
    // The same symbols give 270..289 in the full editor; here neither is looked at, so the rows
    // decide as if no symbol were known.
    QTest::newRow("reduced counters ignore EEA_STATI_ANF")
        << QStringList{u"EEA_STATI_ANF=270"_s, u"EEA_PRUEF_IDNr_LOW=290"_s} << true << false << u"320..330"_s << true;
    // The start could be had from EEA_FC_11, but EEA_STATI_END is not accepted as an end, and a
    // half-known range is refused, not completed from the rows.
    QTest::newRow("reduced counters without EEA_BAUSTAND")
        << QStringList{u"EEA_FC_11=268"_s, u"EEA_STATI_END=280"_s} << true << false << u"refused: EEA_BAUSTAND"_s
        << true;
  }
  void ranges() {
    QFETCH(QStringList, symbols);
    QFETCH(bool, counters);
    QFETCH(bool, fcodeNot);
    QFETCH(QString, expected);
    QFETCH(bool, reduced);
    QHash<QString, int> table;
    for (const QString& s : symbols) table.insert(s.section(u'=', 0, 0), s.section(u'=', 1).toInt());
    TBuiltPage page;
    page.Rows << TBuiltRow{u"EEA_WRONG_ADR"_s, 300, TRowType::U2Byte} << TBuiltRow{u"EEA_FC_05"_s, 310, TRowType::U2Byte};
    page.Counters << TBuiltRow{u"3B EEA_N_PON"_s, 320, TRowType::U3Byte} << TBuiltRow{u"EEA_N_X"_s, 330};
    QString missing;
    // An absent name has to come back as nullopt: table[n] alone would yield 0, which could not be
    // told from a symbol at address 0.
    const auto range = StatisticsResetRange(
        [&](const QString& n) { return table.contains(n) ? std::optional<int>(table[n]) : std::nullopt; }, counters,
        fcodeNot, page, &missing, reduced);
    // The missing symbols are filled in for a refusal, so one string can express both outcomes.
    QCOMPARE(range ? u"%1..%2"_s.arg(range->First).arg(range->Last) : u"refused: "_s + missing, expected);
  }

  // Ring words 100 + k; which word each "Ringspeicher" row shows.
  void ring_data() {
    QTest::addColumn<int>("ptr");
    QTest::addColumn<QString>("rows");
    // The pointer counts bytes: 6 / 2 = 3 is the word after the newest, so row 1 shows word 2
    // (102). The rows then run backwards and wrap from word 0 (100) to word 9 (109).
    QTest::newRow("6") << 6 << u"102 101 100 109 108 107 106 105 104 103"_s;
    // No word lies before the pointer here; for 0 as for 1 the rows start at word 0.
    QTest::newRow("0") << 0 << u"100 109 108 107 106 105 104 103 102 101"_s;
    QTest::newRow("1") << 1 << u"100 109 108 107 106 105 104 103 102 101"_s;
    // 25 / 2 = 12, the word before it is 11, and 11 modulo the ten words is 1, so row 1 shows 101.
    QTest::newRow("25, beyond the ring") << 25 << u"101 100 109 108 107 106 105 104 103 102"_s;
  }
  void ring() {
    QFETCH(int, ptr);
    QFETCH(QString, rows);
    QList<quint8> bytes(SysRowCount, 0);
    // Each word takes two rows, low byte first. Setting the low byte is enough, as 100 to 109 fit
    // in it and the high byte stays zero.
    for (int k = 0; k < SysRingWords; ++k) bytes[SysRingRow + 2 * k] = quint8(100 + k);
    bytes[SysPtrRow] = quint8(ptr);
    const TSysDecoded d = DecodeSysStat(bytes, SysStatTable());
    QCOMPARE(d.Results.mid(0, SysRingWords).join(u' '), rows);
    // The result after the ring words is the pointer as read, so 25 is shown as 25 even though it
    // was wrapped for choosing the words.
    QCOMPARE(d.Results[SysRingWords], QString::number(ptr));
  }

  // Lockout 0x0009: two lines; the reset counter of three bytes, low first.
  void decode() {
    QList<quint8> bytes(SysRowCount, 0);
    // 0x09 is 0x0001 + 0x0008, and each set bit gets its own memo line, lowest first.
    bytes[SysLockoutRow] = 0x09;
    // 3 + 2 * 256 + 1 * 65536 = 66051, the last result.
    bytes[SysResCntRow] = 3;
    bytes[SysResCntRow + 1] = 2;
    bytes[SysResCntRow + 2] = 1;
    const TSysDecoded d = DecodeSysStat(bytes, SysStatTable());
    // An empty line closes each of the two lockout words, also the second one, which is zero and
    // has no faults to list. Ring words of zero add nothing.
    QCOMPARE(d.Memo, QStringList({u"eea_lockout_system 0x0001 Fehler Synchronisation"_s,
                                  u"eea_lockout_system 0x0008 Watchdog"_s, QString(), QString()}));
    QCOMPARE(d.Results.last(), u"66051"_s);
  }

  // The list layout: 1 + 3 + rows lines; the spreadsheet layout: two data lines after the empty one.
  void fileLayouts() {
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
    // The row captions and their values come as two parallel lists, followed by the same pair for
    // the counters.
    const QStringList list = StatisticsFileLines(false, u"Lab"_s, when, {u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}, {u"c"_s},
                                                 {u"300"_s});
    QCOMPARE(list.size(), 1 + 3 + 3);
    QVERIFY(list[0].isEmpty());
    QCOMPARE(list[1], u"Lab\tGeräteTyp"_s);
    QVERIFY(list[2].endsWith(u"\tDatum"_s) && list[3].endsWith(u"\tZeit"_s));
    // Values are padded to ten characters before the tab, so the captions line up.
    QCOMPARE(list.mid(4), QStringList({u"1         \ta"_s, u"2         \tb"_s, u"300       \tc"_s}));
    const QStringList sheet = StatisticsFileLines(true, u"Lab"_s, when, {u"a"_s}, {u"1"_s}, {u"c"_s}, {u"3"_s});
    QCOMPARE(sheet.size(), 3);
    // Every field is followed by a tab, the last one included, in the caption line as in the data
    // line.
    QCOMPARE(sheet[1], u"Gerätetyp\tDatum\tZeit\ta\tc\t"_s);
    QVERIFY(sheet[2].startsWith(u"Lab\t"_s));
    QVERIFY(sheet[2].endsWith(u"\t1         \t3         \t"_s));
  }

  // The data table: its counts, no text twice, every symbol its row captions
  // name held by the laboratory device.
  void sysTable() {
    QString error;
    const auto table = LoadSysStatTable(u":/tools/editorsysstat.txt"_s, &error);
    QVERIFY2(table, qPrintable(error));
    QCOMPARE(table->Faults.first(), u"0x0001 Fehler Synchronisation"_s);
    QCOMPARE(table->Faults.last(), u"0x8000 RAM- oder ROM-Fehler"_s);
    // These captions pin the row constants to the data file: the ring's ten words fill twenty
    // rows, so from caption 15 the pointer follows at 35 and the reset counter at 36. Moving a
    // line in the file without its constant fails here.
    QCOMPARE(table->Rows[SysRingRow], u"15 Ringspeicher 1 L (EEA_SYS_STATI_ANF)"_s);
    QCOMPARE(table->Rows[SysPtrRow], u"35 EEA_SYS_STATI_PTR"_s);
    QCOMPARE(table->Rows[SysResCntRow], u"36 EEA_SYS_RES_CNT 1"_s);
    // The captions follow the order in which DecodeSysStat gives its results: ring words, pointer,
    // reset counter.
    QCOMPARE(table->Results.mid(SysRingWords), QStringList({u"PTR"_s, u"RES_CNT"_s}));
    QString error2;
    const auto profile = SimEepromProfile::Named(u"editor-lab"_s, &error2);
    QVERIFY(profile);
    // Digits and blanks end the match, so "EEA_SYS_RES_CNT 1" yields the symbol without its byte
    // number.
    static const QRegularExpression symbol(u"EEA_[A-Z_]+"_s);
    for (const QString& row : table->Rows)
      for (const auto& m : symbol.globalMatch(row))
        QVERIFY2(profile->Table.PlaceOf(m.captured().trimmed()), qPrintable(m.captured()));
  }

  // Read, then the fault-code reset (with and without "FCode_Not && Wrong_adr
  // löschen") and the counter reset: only their ranges zeroed on the device.
  void resets_data() {
    QTest::addColumn<bool>("fcodeNot");
    QTest::newRow("unchecked") << false;
    QTest::newRow("FCode_Not checked") << true;
  }
  void resets() {
    QFETCH(bool, fcodeNot);
    TEditorLabRig rig;
    QVERIFY(rig.Start());
    TEditorCore& editor = *rig.Editor;
    QVERIFY(editor.Read(EpStat) && rig.WaitIdle(EpStat));
    QCOMPARE(editor.RowTexts(EpStat), QStringList({u"2"_s, u"52"_s, u"3"_s, u"4"_s, u"5"_s}));
    // Drops the log of the read, so that Wire() below holds the reset alone.
    rig.Sim->ClearRadi2Items();
    editor.SetFCodeNot(fcodeNot);
    // The same bounds as in ranges(), this time from the laboratory device's own symbols:
    // unchecked, the range starts behind the two bytes of EEA_FCODE_NOT.
    const int first = fcodeNot ? rig.Ee("EEA_WRONG_ADR") : rig.Ee("EEA_FCODE_NOT") + 2, last = rig.Ee("EEA_FC_01") + 1;
    QVERIFY(editor.ResetStatistics());
    // ResetStatistics returns while its job is still running, so this and the row texts must be
    // checked before WaitIdle lets the job finish.
    QVERIFY(!editor.WriteEnabled(EpStat));
    // A blank marks a row whose bytes are being written. Unchecked, the first two rows are outside
    // the range and keep the values read.
    const QStringList kept = fcodeNot ? QStringList{u" "_s, u" "_s} : QStringList{u"2"_s, u"52"_s};
    QCOMPARE(editor.RowTexts(EpStat).mid(0, 2), kept);
    QVERIFY(rig.WaitIdle(EpStat));
    QCOMPARE(rig.Wire(), Writes(first, last));
    QCOMPARE(Held(rig, first, last), QByteArray(last - first + 1, '\0'));
    // EEA_WRONG_ADR lies below the unchecked range, so its byte must still be the 2 read at the
    // start.
    QCOMPARE(quint8(Held(rig, rig.Ee("EEA_WRONG_ADR"), rig.Ee("EEA_WRONG_ADR"))[0]), quint8(fcodeNot ? 0 : 2));
    // The log holds writes alone, so these zeros come from the write job and not from reading the
    // device again.
    QCOMPARE(editor.RowTexts(EpStat).mid(2), QStringList({u"0"_s, u"0"_s, u"0"_s}));
    QCOMPARE(editor.CounterTexts(), QStringList({u"1000"_s, u"300"_s, u"9"_s, u"12345"_s}));

    rig.Sim->ClearRadi2Items();
    QVERIFY(editor.ResetCounters());
    QCOMPARE(editor.CounterTexts().first(), u" "_s);
    QVERIFY(rig.WaitIdle(EpStat));
    // The counters start at the very next byte after the fault-code range, so the two resets
    // neither overlap nor leave a gap.
    QCOMPARE(rig.Wire(), Writes(last + 1, rig.Ee("EEA_BAUSTAND") - 1));
    QCOMPARE(editor.CounterTexts(), QStringList({u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
    QVERIFY(editor.WriteEnabled(EpStat) && editor.ReadEnabled(EpStat));
    QVERIFY(rig.Prompts.AllAnswered());
  }

  // Both layouts of the statistics file from the rows read.
  void statisticsFile_data() {
    QTest::addColumn<bool>("spreadsheet");
    QTest::addColumn<int>("lines");
    // One empty line, three heading lines, five fault rows and four counters: 13.
    QTest::newRow("list") << false << 1 + 3 + 5 + 4;
    QTest::newRow("spreadsheet") << true << 3;
  }
  void statisticsFile() {
    QFETCH(bool, spreadsheet);
    QFETCH(int, lines);
    TEditorLabRig rig;
    QVERIFY(rig.Start());
    QVERIFY(rig.Editor->Read(EpStat) && rig.WaitIdle(EpStat));
    const QString file = rig.Dir.filePath(u"stat.TXT"_s);
    // The answer has to be queued first, since SaveStatistics asks for the file before it returns.
    rig.Prompts.ExpectSaveFile(file);
    QVERIFY(rig.Editor->SaveStatistics(u"Lab"_s, spreadsheet));
    QCOMPARE(rig.Prompts.LastFileRequest().Title, u"Statistik-Datei öffnen"_s);
    QStringList read;
    QVERIFY(ReadTextFileLines(file, read));
    QCOMPARE(read.size(), lines);
    // The last counter padded to ten characters, which both layouts do.
    QVERIFY(read.join(u'\n').contains(u"12345     "_s));
  }

  // Read and decoded from the device's ring; then reset: the lockout words
  // cleared with their inverted copies set, the ring, pointer and counter zeroed.
  void systemStatistics() {
    TEditorLabRig rig;
    QVERIFY(rig.Start());
    TEditorCore& editor = *rig.Editor;
    // The reset counter has three bytes, so its last one is at + 2.
    const int first = rig.Ee("EEA_LOCKOUT_SYSTEM"), ring = rig.Ee("EEA_SYS_STATI_ANF"), end = rig.Ee("EEA_SYS_RES_CNT") + 2;
    QVERIFY(editor.ReadSystem());
    // ReadSystem only starts the job. The last result is a blank or missing until decoding is
    // done, and isEmpty() guards the call of last().
    QVERIFY(QTest::qWaitFor([&] { return !editor.SysResults().isEmpty() && editor.SysResults().last() != u" "_s; },
                            TEditorLabRig::JobWaitMs));
    QCOMPARE(rig.Wire(), Reads(first, end));
    // The word 0x0009 low byte first, then its complement: 255 - 9 = 246 and 255 - 0 = 255.
    QCOMPARE(editor.SysTexts().mid(0, 4), QStringList({u"9"_s, u"0"_s, u"246"_s, u"255"_s}));
    // With the pointer at 6 the newest word is word 2, 16384 = 0x4000. The tenth, 32770 = 0x8002,
    // has two bits set and therefore gets two lines in the memo below.
    QCOMPARE(editor.SysResults(), QStringList({u"16384"_s, u"8"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s,
                                               u"0"_s, u"32770"_s, u"6"_s, u"66051"_s}));
    QCOMPARE(editor.SysMemo(), QStringList({u"eea_lockout_system 0x0001 Fehler Synchronisation"_s,
                                            u"eea_lockout_system 0x0008 Watchdog"_s, QString(),
                                            u"eea_lockout_sys2 0x0001 Fehler Synchronisation"_s,
                                            u"eea_lockout_sys2 0x4000 EEP-Lese-Schreibfehler"_s, QString(),
                                            u"Ringspeicher 1 0x4000 EEP-Lese-Schreibfehler"_s,
                                            u"Ringspeicher 2 0x0008 Watchdog"_s,
                                            u"Ringspeicher 3 0x0001 Fehler Synchronisation"_s,
                                            u"Ringspeicher 10 0x0002 Fehler IPC1"_s,
                                            u"Ringspeicher 10 0x8000 RAM- oder ROM-Fehler"_s}));

    rig.Sim->ClearRadi2Items();
    QVERIFY(editor.ResetSystem());
    // The bytes are written in ascending order, so a zero in the last row means the whole job is
    // through.
    QVERIFY(QTest::qWaitFor([&] { return editor.SysTexts().last() == u"0"_s; }, TEditorLabRig::JobWaitMs));
    QStringList expected{u"W%1=0"_s.arg(first), u"W%1=0"_s.arg(first + 1), u"W%1=255"_s.arg(first + 2),
                         u"W%1=255"_s.arg(first + 3), u"W%1=0"_s.arg(first + 4), u"W%1=0"_s.arg(first + 5),
                         u"W%1=255"_s.arg(first + 6), u"W%1=255"_s.arg(first + 7)};
    // Two separate stretches: the eight lockout bytes, then ring to end. Anything between them
    // must not be written.
    QCOMPARE(rig.Wire(), expected + Writes(ring, end));
    // The explicit length is needed because the data begins with a zero byte, where a plain C
    // string would end.
    QCOMPARE(Held(rig, first, first + 7), QByteArray("\x00\x00\xFF\xFF\x00\x00\xFF\xFF", 8));
    QCOMPARE(Held(rig, ring, end), QByteArray(end - ring + 1, '\0'));
    QCOMPARE(editor.SysMemo().size(), 11);  // no decoding after a write
    QVERIFY(rig.Prompts.AllAnswered());
  }

  // Offline the statistics resets say so; the system statistics do nothing.
  void offline() {
    TEditorLabRig rig;
    QVERIFY(rig.Start());
    // Taken away only after Start, so the editor is fully set up and just the connection is
    // missing.
    ActiveProtocol = nullptr;
    // Exactly two messages are queued, for the two statistics resets; the system calls return
    // false without one.
    rig.Prompts.ExpectMessage(QString::fromUtf8(ToolOfflineText)).ExpectMessage(QString::fromUtf8(ToolOfflineText));
    QVERIFY(!rig.Editor->ResetStatistics());
    QVERIFY(!rig.Editor->ResetCounters());
    QVERIFY(!rig.Editor->ReadSystem());
    QVERIFY(!rig.Editor->ResetSystem());
    QVERIFY(rig.Prompts.AllAnswered());
  }

  // The device lacking the symbols that bound them: every reset refused, named, nothing on the wire.
  void sparseRefuses() {
    TEditorLabRig rig(19200, u"editor-lab-sparse"_s);
    // Queued ahead of Start because the warning appears while the rig is starting.
    rig.Prompts.ExpectMessage(u"Symbole fehlen"_s);  // the builders' warning
    QVERIFY(rig.Start());
    // In the order of the calls below. Checking FCode_Not changes nothing in the second message,
    // as the missing end symbol is still the one named.
    rig.Prompts.ExpectMessage(u"EEA_FC_01/EEA_FC_11"_s)
        .ExpectMessage(u"EEA_FC_01/EEA_FC_11"_s)
        .ExpectMessage(u"EEA_FC_01/EEA_FC_11/EEA_STATI_ANF"_s)
        .ExpectMessage(u"EEA_LOCKOUT_SYSTEM"_s)
        .ExpectMessage(u"EEA_LOCKOUT_SYSTEM"_s);
    QVERIFY(!rig.Editor->ResetStatistics());
    rig.Editor->SetFCodeNot(true);
    QVERIFY(!rig.Editor->ResetStatistics());
    QVERIFY(!rig.Editor->ResetCounters());
    QVERIFY(!rig.Editor->ResetSystem());
    QVERIFY(!rig.Editor->ReadSystem());
    QVERIFY(rig.Prompts.AllAnswered());
    // Gives the event loop time to carry out a job started by mistake; without the wait an empty
    // log would prove little.
    QTest::qWait(50);
    QVERIFY(rig.Wire().isEmpty());
  }
};

QTEST_MAIN(TstEditorStats)
#include "tst_editorstats.moc"
