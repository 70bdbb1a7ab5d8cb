// The pure layer of the statistics tab: warning rows from the block-3
// bitmap and the piece plan of its read (bounded against a device that
// reports too large a block), the diagnosis record and the ">"/"<"
// navigation, and the clear telegrams with their reply classification.
// Replies are framed by an independent bit-serial CRC.

#include <QTest>

#include "bus/chipcomcrc.h"
#include "core/func.h"
#include "devices/infonumber/core/statisticsdata.h"
#include "devices/infonumber/core/statisticsreport.h"
#include "tests/support/crcoracle.h"

namespace {

using crcoracle::BitSerialCrc;
using crcoracle::DataReply;
using crcoracle::Framed;
using crcoracle::Hex;
// A one-byte refusal with no CRC behind it; the warning read and the clear classification must
// both recognise it in this bare form.
const QByteArray Nak(1, char(0x82));

// K9_0 reply: size (16 bits), piece size, access level.
QByteArray InfoReply(int size, int piece) {
  // The size goes out high byte first, so 300 becomes 01 2C. The trailing zero fills the access
  // level, which no test here varies.
  QByteArray d;
  d.append(char(size >> 8)).append(char(size & 0xFF)).append(char(piece)).append('\0');
  return DataReply(d);
}

// The offset and count of a K9_1 request of block 3, checked byte by byte.
QString Piece(const QByteArray& t) {
  // Faults come back as text instead of failing here, so they show up in the caller's comparison
  // with the plan. Eight bytes are a four-byte head, a two-byte offset with the high byte first,
  // the count and one CRC byte: offset bytes 00 10 and count 08 give "16:8".
  if (t.size() != 8 || !ChipComCheckCrc(t)) return QStringLiteral("bad frame");
  if (t.left(4) != Hex("07910003")) return QStringLiteral("bad head ") + QString::fromLatin1(t.toHex());
  return QStringLiteral("%1:%2").arg(quint8(t[4]) << 8 | quint8(t[5])).arg(quint8(t[6]));
}

QList<int> Codes(const QList<TWarningRow>& rows) {
  // Keeps the order of the rows, so comparing the result also checks that the codes come out in
  // ascending order.
  QList<int> c;
  for (const TWarningRow& r : rows) c.append(r.Code);
  return c;
}

// The report line rule, stated apart: label padded to width + 1 (never cut), " = ", value.
QString L(const QString& label, int width, const QString& value) {
  // With width 24, "Name" gets 21 spaces before " = ". The lower limit of 0 matters for labels
  // longer than the column, where the difference turns negative; those keep their full text and
  // push the value to the right.
  return label + QString(std::max<qsizetype>(0, width + 1 - label.size()), QLatin1Char(' ')) + " = " + value;
}

// The same 20 bytes that diagnosisEntry() takes apart field by field, so the report lines can be
// traced back to those values.
const QString kDiagRecord = QStringLiteral("A55501EE050001EE03010" "1EE4523010003021F07");

// A window's texts after every page was read: VTK 570 with its valve-proving
// tab hidden (its section is not passed), a hidden counter row on each page.
TReportInput VtkFixture() {
  TReportInput in;
  // The second label is longer than the expected column width of 24, which shows that such a
  // section label does not widen the column and is printed uncut.
  in.Sections = {{"Brenner",
                  {{"Vorspülzeit", "30 s"},
                   {"Eine Parameterbeschriftung länger als jede Spalte", "Ein"}}},
                 {"Allgemein", {{"Sprache", "Deutsch"}}},
                 {QString::fromUtf8("Gerätebezeichnung"), {{"Name", "Kessel 2"}}}};
  // This label stands in no section and is never printed, yet it sets the width for the whole
  // report.
  in.WidthLabels = {QStringLiteral("Nachlaufzeit Gebläse HW")};  // 23: W = 24
  // ReportEditValue pads the text to the given width and adds a space before the unit: "120" with
  // 5 and "h" becomes "120   h", and an empty unit still leaves that space, so "3" takes six
  // characters.
  in.Maker = {"Statistik", "Fehler/Warnungen", {{"Flammenausfall", ReportEditValue("3", 5, "")}},
              "Betriebsstunden/Schaltspielzahl",
              {{"Betriebsstunden", ReportEditValue("120", 5, "h"), false}}};
  // The flag decides here: the true row is printed and the false one dropped, while the maker's
  // false row above still appears in the expected report.
  in.Operator = {"Betreiber", "Fehler/Warnungen", {{"Flammenausfall", ReportEditValue("1", 5, "")}},
                 "Betriebsstunden/Schaltspielzahl",
                 {{"Schaltspiele", ReportEditValue("7", 5, ""), true},
                  {"Verborgen", ReportEditValue("9", 5, ""), false}}};
  in.HistoryCaption = "Fehlerhistorie";
  // History rows and HistoryHours belong together by index, so both lists need the same length.
  // The "--" row is still expected in the report, with its hours "0".
  in.History = {{"Letzte:", ReportEditValue("F12", 6, "")}, {"2:", ReportEditValue("--", 6, "")}};
  in.HistoryHours = {"1234", "0"};
  in.PowerCaption = "Leistungsmodul";
  in.Power = {{"Schaltzyklen", ReportEditValue("5", 5, "")}};
  return in;
}

// Starts from the VTK fixture and changes only what differs, so a new value there also reaches the
// HLD reports unless it is overwritten here.
TReportInput HldFixture(bool diagnosis) {
  TReportInput in = VtkFixture();
  // Without these labels the expected width falls from 24 to 16, although the rest of the
  // statistics rows stay the same.
  in.WidthLabels.clear();  // W = 16
  in.Sections = {{"Limits", {{"Not-Halt (P10)", "Aus"}}}};
  in.Maker.CounterCaption = in.Operator.CounterCaption = QString::fromUtf8("Zähler");
  in.PowerCaption = "Powermodul";
  // Eight names here and nine in Inputs2Names, matching the sizes of States1 and States2 in the
  // decoded entry; name and state meet by index, so the order must not change.
  in.Inputs1Names = {"(1) Ofenstart", "(2) Gebläse", "(3) Fernentriegelung", "(4) Betrieb-Brenner",
                     "(44) RM Gebläse", "(45) Ventilüberwachung/POC", "(46) Not-Halt", "(47) Luft min."};
  in.Inputs2Names = {"(48) Luftströmung", "(49) Gas min", "(50) Gas max", "(51) Option", "(52) Rückmeldung Klappe",
                     "(65) Option", "(66) Option", "(67) Option", "(68) Option"};
  // Without this the list stays empty, and the report is expected to carry no diagnosis lines at
  // all. The entries line up with the history rows: the first record belongs to "Letzte:", the
  // second to "2:".
  if (diagnosis) {
    in.Diagnosis = {DecodeDiagnosisEntry(QByteArray::fromHex(kDiagRecord.toLatin1())),
                    DecodeDiagnosisEntry(QByteArray(20, '\0'))};  // module fault code 0: no lines
  }
  return in;
}

// Expected lines from the blank line after the sections through the first history row. It stops
// there because the HLD report puts the diagnosis lines between the first and second history rows,
// so each caller appends the rest itself. The history label is padded to 15 whatever w is.
QStringList StatisticsTail(int w, const QString& counterCaption) {
  return {QString(),
          "Statistik",
          "Fehler/Warnungen",
          L("Flammenausfall", w, "3     "),
          counterCaption,
          L("Betriebsstunden", w, "120   h"),  // a hidden maker row is kept
          QString(),
          "Betreiber",
          "Fehler/Warnungen",
          L("Flammenausfall", w, "1     "),
          counterCaption,
          L("Schaltspiele", w, "7     "),  // the hidden operator row is left out
          QString(),
          "Fehlerhistorie",
          L("Letzte:", 15, "F12    ") + " 1234"};
}

}  // namespace

// Qt Test runs each test once for every row of the slot with the same name plus "_data", so the
// two names must stay in step. The class holds no members: each test builds its own reader or
// fixture, and any of them can run alone.
class TstStatisticsData : public QObject {
  Q_OBJECT

 private slots:
  void warningRows_data();
  void warningRows();
  void warningRowIds();
  void warningPlan_data();
  void warningPlan();
  void warningErrors_data();
  void warningErrors();
  void diagnosisEntry();
  void diagnosisStates_data();
  void diagnosisStates();
  void diagnosisRequest();
  void diagnosisNavigation_data();
  void diagnosisNavigation();
  void clearTelegrams_data();
  void clearTelegrams();
  void clearReplies_data();
  void clearReplies();
  void reportVtk();
  void reportHld_data();
  void reportHld();
};

// Codes count from 1 with the lowest bit first: code = (byteOffset + byte index) * 8 + bit + 1.
// Hence 0x05 gives 1 and 3, and 0x81 in the second byte gives 9 and 16.
void TstStatisticsData::warningRows_data() {
  QTest::addColumn<QByteArray>("bitmap");
  QTest::addColumn<int>("byteOffset");
  QTest::addColumn<QList<int>>("codes");
  QTest::newRow("0x05") << Hex("05") << 0 << QList<int>{1, 3};
  QTest::newRow("second byte") << Hex("0081") << 0 << QList<int>{9, 16};
  QTest::newRow("piece at offset 16") << Hex("01") << 16 << QList<int>{129};
  QTest::newRow("empty") << QByteArray() << 0 << QList<int>{};
  // Byte 31 holds codes 249 to 256; 0xC0 sets the top two bits, 255 and 256, and only the first
  // makes a row.
  QTest::newRow("last byte: code 256 makes no row") << Hex("C0") << 31 << QList<int>{255};
  // Offset 32 would begin at code 257, so even eight set bits yield nothing.
  QTest::newRow("beyond the bound") << Hex("FF") << 32 << QList<int>{};
}

void TstStatisticsData::warningRows() {
  QFETCH(QByteArray, bitmap);
  QFETCH(int, byteOffset);
  QFETCH(QList<int>, codes);
  QCOMPARE(Codes(WarningRowsFromBitmap(bitmap, byteOffset)), codes);
}

void TstStatisticsData::warningRowIds() {
  const QList<TWarningRow> rows = WarningRowsFromBitmap(Hex("05"));
  // Both ids follow from the code: maker 3200 + code, operator 3500 + code.
  QCOMPARE(rows, (QList<TWarningRow>{{1, 3201, 3501}, {3, 3203, 3503}}));

  // An all-ones block of 300 bytes: only the first 32 are read, 255 rows,
  // and no id reaches the counters that follow the warnings.
  TWarningListRead read;
  TCComBlockStep s = read.Start(InfoReply(300, 16));
  // The size the device claims is kept as reported, while the read itself is limited to 32 bytes,
  // the 256 bits that can hold codes up to 255.
  QCOMPARE(read.ReportedSize(), 300);
  QCOMPARE(read.ReadSize(), 32);
  while (s.Send) s = read.Take(DataReply(QByteArray(quint8(s.Telegram[6]), char(0xFF))));
  QCOMPARE(int(s.End), int(TCComBlockEnd::Done));
  const QList<TWarningRow> all = read.Rows();
  // 32 bytes are 256 set bits; code 256 is dropped, which leaves 255.
  QCOMPARE(all.size(), 255);
  QCOMPARE(all.last(), (TWarningRow{255, 3455, 3755}));
  // Dropping code 256 is what keeps this true: it would yield 3200 + 256 = 3456 and 3500 + 256 =
  // 3756, the first ids outside the two ranges.
  for (const TWarningRow& r : all) {
    QVERIFY(r.MakerId < 3456);
    QVERIFY(r.OperatorId < 3756);
  }
}

// Each plan entry is "offset:count" as Piece() prints it. Full pieces come first and the last one
// takes the remainder: 30 by 7 is four pieces of 7 and then 2 bytes from offset 28.
void TstStatisticsData::warningPlan_data() {
  QTest::addColumn<int>("size");
  QTest::addColumn<int>("piece");
  QTest::addColumn<QStringList>("plan");
  QTest::newRow("24 by 16: the rest last") << 24 << 16 << QStringList{"0:16", "16:8"};
  QTest::newRow("30 by 7") << 30 << 7 << QStringList{"0:7", "7:7", "14:7", "21:7", "28:2"};
  // Bytes past the 32nd can only name codes above 255, which make no rows.
  QTest::newRow("40 by 16: 32 read") << 40 << 16 << QStringList{"0:16", "16:16"};
  QTest::newRow("smaller than a piece") << 5 << 16 << QStringList{"0:5"};
  QTest::newRow("300 bytes: 32 read") << 300 << 16 << QStringList{"0:16", "16:16"};
  // 256 is 01 00 on the line, so reading only the low byte would give size 0 and an error. The
  // piece size of 100 is also cut to the 32 bytes left to read.
  QTest::newRow("256: the high byte counts") << 256 << 100 << QStringList{"0:32"};
}

void TstStatisticsData::warningPlan() {
  QFETCH(int, size);
  QFETCH(int, piece);
  QFETCH(QStringList, plan);
  TWarningListRead read;
  QStringList seen;
  // Start() takes the block info reply and hands out the first request; each Take() consumes the
  // reply to the previous request and returns the next one, until Send is false and End tells how
  // the read finished.
  TCComBlockStep s = read.Start(InfoReply(size, piece));
  while (s.Send) {
    QCOMPARE(s.DelayMs, WarningPieceDelayMs);
    seen.append(Piece(s.Telegram));
    // Stops the test if the reader never finishes; the longest plan in the table has five pieces.
    QVERIFY(seen.size() <= 10);
    // The simulated reply must be as long as the count in byte 6 of the current request, which is
    // read before s is replaced by the next step.
    s = read.Take(DataReply(QByteArray(quint8(s.Telegram[6]), '\0')));
  }
  QCOMPARE(seen, plan);
  QCOMPARE(int(s.End), int(TCComBlockEnd::Done));
  QVERIFY(s.Error.isEmpty());
  QVERIFY(!read.Running());
}

// The error text names the stage that failed: "Error K9.0" for the block info, "Error K9.1" for a
// piece.
void TstStatisticsData::warningErrors_data() {
  QTest::addColumn<QByteArray>("info");
  QTest::addColumn<QByteArray>("piece");  // empty: the block info already ends it
  QTest::addColumn<QString>("error");
  // With a size of 40 and pieces of 16 the first request asks for 16 bytes, which is why the
  // 17-byte reply below is too long.
  const QByteArray ok = InfoReply(40, 16);
  QTest::newRow("info refused") << Nak << QByteArray() << "Error K9.0";
  // The frame is valid but ends after the size, so the piece size and access level are absent.
  QTest::newRow("info short") << DataReply(Hex("0028")) << QByteArray() << "Error K9.0";
  QByteArray badCrc = ok;
  badCrc.back() = char(badCrc.back() ^ 1);
  QTest::newRow("info bad crc") << badCrc << QByteArray() << "Error K9.0";
  // A piece size of 0 could never advance the offset, so the read has to be refused before the
  // first request.
  QTest::newRow("piece size 0") << InfoReply(40, 0) << QByteArray() << "Error K9.0";
  // An empty block counts as an error, not as a list without warnings.
  QTest::newRow("size 0") << InfoReply(0, 16) << QByteArray() << "Error K9.0";
  QTest::newRow("piece refused") << ok << Nak << "Error K9.1";
  QTest::newRow("piece without data") << ok << Framed(Hex("01")) << "Error K9.1";
  QTest::newRow("piece acknowledged") << ok << QByteArray(1, char(0x81)) << "Error K9.1";
  QTest::newRow("piece too long") << ok << DataReply(QByteArray(17, '\0')) << "Error K9.1";
}

void TstStatisticsData::warningErrors() {
  QFETCH(QByteArray, info);
  QFETCH(QByteArray, piece);
  QFETCH(QString, error);
  TWarningListRead read;
  TCComBlockStep s = read.Start(info);
  if (!piece.isEmpty()) {
    QVERIFY(s.Send);
    s = read.Take(piece);
  }
  // s is now the step from whichever call had to end the read, so the same checks serve both
  // stages.
  QVERIFY(!s.Send);
  QCOMPARE(s.Error, error);
  QVERIFY(!read.Running());
  // Nothing more is handed out after the end.
  QVERIFY(!read.Take(DataReply(QByteArray(16, '\0'))).Send);
}

void TstStatisticsData::diagnosisEntry() {
  // inputs A5 / 0155, low bits 05 / 0100, high bits 03 / 0101, hours
  // 0x00012345, module fault 0x0203, code 0x1F, step 7; bytes 3, 7, 11 unused.
  const QByteArray record = Hex("A55501EE050001EE030101EE45230100030" "21F07");
  // Guards the hand-split literal: one lost digit would shift every field after it.
  QCOMPARE(record.size(), 20);
  const std::optional<TDiagnosisEntry> e = DecodeDiagnosisEntry(record);
  QVERIFY(e.has_value());
  QCOMPARE(e->Inputs1, quint8(0xA5));
  // Multi-byte fields are stored low byte first: 55 01 is 0x0155, and the hours 45 23 01 00 are
  // 0x00012345.
  QCOMPARE(e->Inputs2, quint16(0x0155));
  using S = TDiagnosisState;
  // Each state is low bit + 2 * high bit of the same input. Low 05 and high 03 give 3 (Error) for
  // input 0, 2 (Ok) for input 1, 1 (Unknown) for input 2 and 0 for the rest.
  const std::array<S, 8> s1{S::Error, S::Ok, S::Unknown, S::DontCare, S::DontCare, S::DontCare, S::DontCare, S::DontCare};
  // The same rule over 16-bit words, low 0x0100 and high 0x0101: bit 0 is set only in the high
  // word (Ok), bit 8 in both (Error). The ninth state therefore needs the second byte.
  const std::array<S, 9> s2{S::Ok, S::DontCare, S::DontCare, S::DontCare, S::DontCare, S::DontCare, S::DontCare, S::DontCare, S::Error};
  QVERIFY(e->States1 == s1);
  QVERIFY(e->States2 == s2);
  QCOMPARE(e->OperatingHours, quint32(0x00012345));
  QCOMPARE(e->ModuleFaultCode, quint16(0x0203));
  // The high byte 02 becomes "M2" and the low byte 03 "FC3"; the report prints the same value in
  // decimal, 515.
  QCOMPARE(FormatModuleFaultCode(e->ModuleFaultCode), QStringLiteral("M2:FC3"));
  QCOMPARE(e->Code, quint8(0x1F));
  QCOMPARE(e->Step, quint8(7));

  // One byte short gives no entry at all instead of a partly filled one.
  QVERIFY(!DecodeDiagnosisEntry(record.left(19)).has_value());
}

void TstStatisticsData::diagnosisStates_data() {
  QTest::addColumn<int>("state");
  QTest::addColumn<QColor>("color");
  QTest::addColumn<QString>("text");
  QTest::newRow("0") << 0 << QColor(255, 255, 255) << QString::fromUtf8("Don\xc2\xb4t care");
  // The accent is written as its two UTF-8 bytes; the second escape ends at the "t", which is no
  // hex digit.
  QTest::newRow("1") << 1 << QColor(255, 255, 0) << "Unknown";
  QTest::newRow("2") << 2 << QColor(0, 255, 0) << "OK";
  QTest::newRow("3") << 3 << QColor(255, 0, 0) << "Error";
}

void TstStatisticsData::diagnosisStates() {
  QFETCH(int, state);
  QFETCH(QColor, color);
  QFETCH(QString, text);
  // The casts tie the numeric enum values to the two-bit states, so reordering the enum would
  // break the decoding as well as these rows.
  QCOMPARE(DiagnosisStateColor(TDiagnosisState(state)), color);
  QCOMPARE(DiagnosisStateText(TDiagnosisState(state)), text);
  // Low bit 1 with high bit 1 is the error state.
  QCOMPARE(DecodeDiagnosisEntry(Hex("0000000001000000010000000000000000000000"))->States1[0], TDiagnosisState::Error);
}

void TstStatisticsData::diagnosisRequest() {
  const QByteArray last = DiagnosisRecordRequest(9);
  QVERIFY(ChipComCheckCrc(last));
  // Records are 20 bytes apart: index 9 starts at 180 = 0x00B4 and asks for 0x14 = 20 bytes. The
  // CRC is checked above and cut off here.
  QCOMPARE(last.chopped(1), Hex("07910004 00B414"));
  QCOMPARE(DiagnosisRecordRequest(0).chopped(1), Hex("0791000400 0014"));
}

// The rows fix an uneven rule: ">" steps forward to the next filled slot, while "<" steps back one
// slot and, if that is empty, searches forward from there.
void TstStatisticsData::diagnosisNavigation_data() {
  QTest::addColumn<QStringList>("texts");
  QTest::addColumn<int>("from");
  QTest::addColumn<bool>("forward");
  QTest::addColumn<int>("index");
  QTest::addColumn<bool>("show");
  const QString e = QStringLiteral("--");
  const QStringList four{"F1", "F2", "F3", "F4", e, e, e, e, e, e};
  QTest::newRow("> from 3 wraps to 0") << four << 3 << true << 0 << true;
  // One step back from 0 wraps to 9, which is empty; the forward search then wraps to 0. A
  // backward search would have stopped at 3.
  QTest::newRow("< from 0 via 9 to 0") << four << 0 << false << 0 << true;
  // -1 stands for no entry shown yet, so the first step forward lands on index 0.
  QTest::newRow("> from none") << four << -1 << true << 0 << true;
  QTest::newRow("> from 1") << four << 1 << true << 2 << true;
  QTest::newRow("< from 2") << four << 2 << false << 1 << true;
  const QStringList gap{"F1", e, e, e, e, "F6", e, e, e, e};
  QTest::newRow("> skips empty slots") << gap << 0 << true << 5 << true;
  // Slot 4 is empty, so the forward search comes back to 5, the entry already shown.
  QTest::newRow("< lands on the search start") << gap << 5 << false << 5 << true;
  const QStringList none(10, e);
  QTest::newRow("all empty") << none << 0 << true << 0 << false;
  QStringList inner = four;
  // The search stops at this text because it is not the bare marker, but the entry is not shown
  // because it contains the marker.
  inner[2] = QStringLiteral("F --");
  QTest::newRow("marker inside: not shown") << inner << 1 << true << 2 << false;
}

void TstStatisticsData::diagnosisNavigation() {
  QFETCH(QStringList, texts);
  QFETCH(int, from);
  QFETCH(bool, forward);
  QFETCH(int, index);
  QFETCH(bool, show);
  QCOMPARE(MoveDiagnosis(from, forward, texts), (TDiagnosisMove{index, show}));
}

// A poll repeats the clear telegram with 01 instead of 00 as its last data byte. The maker
// statistics wait 1000 ms, the other three 100 ms.
void TstStatisticsData::clearTelegrams_data() {
  QTest::addColumn<int>("which");
  QTest::addColumn<bool>("poll");
  QTest::addColumn<QByteArray>("telegram");
  QTest::addColumn<int>("delay");
  QTest::newRow("maker") << int(TStatisticsClear::Maker) << false << Hex("06840AAA0000") << 1000;
  QTest::newRow("maker poll") << int(TStatisticsClear::Maker) << true << Hex("06840AAA0001") << 1000;
  QTest::newRow("operator") << int(TStatisticsClear::Operator) << false << Hex("06800B520000") << 100;
  QTest::newRow("history") << int(TStatisticsClear::History) << false << Hex("06800B6D0000") << 100;
  QTest::newRow("power module") << int(TStatisticsClear::PowerModule) << false << Hex("068480070000") << 100;
  QTest::newRow("power module poll") << int(TStatisticsClear::PowerModule) << true << Hex("068480070001") << 100;
}

void TstStatisticsData::clearTelegrams() {
  QFETCH(int, which);
  QFETCH(bool, poll);
  QFETCH(QByteArray, telegram);
  QFETCH(int, delay);
  const QByteArray t = StatisticsClearTelegram(TStatisticsClear(which), poll);
  // Framed() adds the CRC from the independent calculation, so the telegram's own CRC is not
  // checked against itself.
  QCOMPARE(t, Framed(telegram));
  QCOMPARE(StatisticsClearDelayMs(TStatisticsClear(which)), delay);
  QCOMPARE(AccessReleaseTelegram(), Framed(Hex("061200000000")));
}

// The first data byte is the status: 0 is done and leads to the access release after 50 ms, 1 is
// busy and leads to the poll telegram after 500 ms, and any other value fails with the status in
// the text. A refusal has its own outcome without an error text.
void TstStatisticsData::clearReplies_data() {
  QTest::addColumn<int>("which");
  QTest::addColumn<QByteArray>("reply");
  QTest::addColumn<int>("outcome");
  QTest::addColumn<QByteArray>("next");  // without CRC
  QTest::addColumn<int>("delay");
  QTest::addColumn<QString>("error");
  const int maker = int(TStatisticsClear::Maker), op = int(TStatisticsClear::Operator);
  const int hist = int(TStatisticsClear::History), power = int(TStatisticsClear::PowerModule);
  QTest::newRow("done") << maker << DataReply(Hex("00")) << int(TClearOutcome::Done) << Hex("061200000000") << 50
                        << QString();
  // Only the first byte counts; the 12 behind it changes nothing.
  QTest::newRow("done with more bytes") << power << DataReply(Hex("0012")) << int(TClearOutcome::Done)
                                        << Hex("061200000000") << 50 << QString();
  QTest::newRow("busy") << op << DataReply(Hex("01")) << int(TClearOutcome::Busy) << Hex("06800B520001") << 500
                        << QString();
  QTest::newRow("busy maker") << maker << DataReply(Hex("01")) << int(TClearOutcome::Busy) << Hex("06840AAA0001")
                              << 500 << QString();
  QTest::newRow("refused") << hist << Nak << int(TClearOutcome::Refused) << QByteArray() << 0 << QString();
  QTest::newRow("other status") << hist << DataReply(Hex("02")) << int(TClearOutcome::Failed) << QByteArray() << 0
                                << "Clear not carried out: the device answered status 2";
  // A bare 0x81 carries no status byte, so it is invalid and not a success. The maker's text has
  // "xx 00" where the other three have "00 xx".
  QTest::newRow("short maker") << maker << QByteArray(1, char(0x81)) << int(TClearOutcome::Invalid) << QByteArray()
                               << 0 << "Invalid Slaveanswer on Request 06 84 0A AA xx 00";
  QTest::newRow("short operator") << op << Framed(Hex("01")) << int(TClearOutcome::Invalid) << QByteArray() << 0
                                  << "Invalid Slaveanswer on Request 06 80 0B 52 00 xx";
  // No reply at all lands in the same outcome as a malformed one.
  QTest::newRow("short history") << hist << QByteArray() << int(TClearOutcome::Invalid) << QByteArray() << 0
                                 << "Invalid Slaveanswer on Request 06 80 0B 6D 00 xx";
  QByteArray badCrc = DataReply(Hex("00"));
  badCrc.back() = char(badCrc.back() ^ 0x55);
  QTest::newRow("short power (bad crc)") << power << badCrc << int(TClearOutcome::Invalid) << QByteArray() << 0
                                         << "Invalid Slaveanswer on Request 06 84 80 07 00 xx";
}

void TstStatisticsData::clearReplies() {
  QFETCH(int, which);
  QFETCH(QByteArray, reply);
  QFETCH(int, outcome);
  QFETCH(QByteArray, next);
  QFETCH(int, delay);
  QFETCH(QString, error);
  const TClearReply r = ClassifyClearReply(TStatisticsClear(which), reply);
  QCOMPARE(int(r.Outcome), outcome);
  // An empty column means that nothing is to be sent; framing it would put a CRC behind no data
  // and never match.
  QCOMPARE(r.Next, next.isEmpty() ? QByteArray() : Framed(next));
  QCOMPARE(r.DelayMs, delay);
  QCOMPARE(r.Error, error);
}

void TstStatisticsData::reportVtk() {
  const TReportInput in = VtkFixture();
  QCOMPARE(ReportWidth(in), 24);
  QStringList golden{"Brenner",
                     L("Vorspülzeit", 24, "30 s"),
                     "Eine Parameterbeschriftung länger als jede Spalte = Ein",
                     QString(),
                     "Allgemein",
                     L("Sprache", 24, "Deutsch"),
                     QString(),
                     QString::fromUtf8("Gerätebezeichnung"),
                     L("Name", 24, "Kessel 2")};
  golden << StatisticsTail(24, "Betriebsstunden/Schaltspielzahl");
  // Completes the tail with the second history row. The power module rows return to the report
  // width of 24, while history labels stay at 15.
  golden << L("2:", 15, "--     ") + " 0" << QString() << "Leistungsmodul" << L("Schaltzyklen", 24, "5     ");
  QCOMPARE(ReportBody(in), golden);
}

void TstStatisticsData::reportHld_data() {
  QTest::addColumn<bool>("diagnosis");
  QTest::newRow("below generation 3") << false;
  QTest::newRow("generation 3") << true;
}

void TstStatisticsData::reportHld() {
  QFETCH(bool, diagnosis);
  const TReportInput in = HldFixture(diagnosis);
  QCOMPARE(ReportWidth(in), 16);
  QStringList golden{"Limits", L("Not-Halt (P10)", 16, "Aus")};
  golden << StatisticsTail(16, QString::fromUtf8("Zähler"));
  // The lines of the first record follow its history row directly, before row "2:". The second
  // record adds none, so that row comes right after "Errorcode".
  if (diagnosis) {
    const QString dc = QString::fromUtf8("Don\xc2\xb4t care");
    // Inputs of the two groups share a line by index, and the ninth of the second group stands
    // alone. The error code is the module fault 0x0203 = 515; the record's Code 0x1F and its
    // operating hours are not printed.
    golden << QString::fromUtf8("(1) Ofenstart = Error (48) Luftströmung = OK")
           << QString::fromUtf8("(2) Gebläse = OK (49) Gas min = ") + dc
           << "(3) Fernentriegelung = Unknown (50) Gas max = " + dc
           << "(4) Betrieb-Brenner = " + dc + " (51) Option = " + dc
           << QString::fromUtf8("(44) RM Gebläse = ") + dc + QString::fromUtf8(" (52) Rückmeldung Klappe = ") + dc
           << QString::fromUtf8("(45) Ventilüberwachung/POC = ") + dc + " (65) Option = " + dc
           << "(46) Not-Halt = " + dc + " (66) Option = " + dc
           << "(47) Luft min. = " + dc + " (67) Option = " + dc
           << "(68) Option = Error"
           << "Step: 7"
           << "Errorcode: 515";
  }
  golden << L("2:", 15, "--     ") + " 0" << QString() << "Powermodul" << L("Schaltzyklen", 16, "5     ");
  QCOMPARE(ReportBody(in), golden);
}

// Runs on a QCoreApplication without a GUI; QColor is a plain value and works there, but a test
// that needs widgets or a window would not.
QTEST_GUILESS_MAIN(TstStatisticsData)
#include "tst_statisticsdata.moc"
