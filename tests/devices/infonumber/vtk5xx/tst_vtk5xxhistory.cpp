// The VTK 5xx window's fault history and customer name read end to end against the simulated VTK 560 and
// 565: block 4 cut into 20-byte records whatever the telegram size, the rows and masks of record 1 (bit 31
// ticks box "3.7"), "Diag >" and "Diag <" over used and unused ("--") records, more records than rows, the
// refused or short block replies; block 5 read back as the name without its zero fill.

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/func.h"
#include "core/widgets/checkgroup.h"
#include "devices/infonumber/vtk5xx/vtk5xxblockread.h"
#include "devices/infonumber/vtk5xx/vtk5xxhistory.h"
#include "devices/infonumber/vtk5xx/vtk5xxname.h"
#include "tests/devices/infonumber/vtk5xx/vtk5xxrig.h"

Q_DECLARE_METATYPE(TVtk5xxHistoryRecord)

using namespace Qt::StringLiterals;
using namespace vtk5xxtest;

namespace {

// Fault texts with the unused record's "--".
const char* const HistoryCodes =
    "001;Flammenausfall\n"
    "003;Luftdruck\n"
    "009;Zuendung\n"
    "255;--\n";

struct THistoryWindow : TVtk5xxWindow {
  explicit THistoryWindow(const QString& device = u"vtk560"_s) : TVtk5xxWindow(device) {
    WriteFile(u"FCodes_varnik.csv"_s, HistoryCodes);
  }
  void Click(const QString& name) {
    if (auto* b = qobject_cast<QPushButton*>(Form->Control(name))) b->click();
  }
  // The read by its button, until it ended; its result.
  bool ReadHistory() {
    QSignalSpy finished(&Window()->History(), &TVtk5xxHistory::Finished);
    Click(u"BtnHistRead"_s);
    return finished.wait(WaitMs) && Settled() && finished.first().first().toBool();
  }
  bool Settled() {
    return QTest::qWaitFor([&] { return !Form->Core().AnyJobActive() && Form->Core().BusyCount() == 0; }, WaitMs);
  }
  quint32 Mask(const QString& group) const {
    auto* g = qobject_cast<TCheckGroup*>(Form->Control(group));
    return g ? g->GetMask() : 0xDEADBEEF;
  }
  QStringList Column(const QString& group) const {
    QStringList out;
    for (int i = 0; i < Vtk5xxHistoryRows; ++i) out << Row(group, i);
    return out;
  }
};

QByteArray Record(quint32 hw, quint32 d1, quint32 d2, quint32 hours, quint16 module, quint8 code, quint8 step) {
  QByteArray b;
  for (quint32 v : {hw, d1, d2, hours})
    for (int i = 0; i < 4; ++i) b.append(char(v >> (8 * i)));
  b.append(char(module & 0xFF)).append(char(module >> 8)).append(char(code)).append(char(step));
  return b;
}

}  // namespace

class TestVtk5xxHistory : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    SetUpInfoWindowTests();
    TVtk5xxHistory::ReadDelayMs = 10;
    TVtk5xxName::ReadDelayMs = 10;
  }

  void decodeRecord_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<TVtk5xxHistoryRecord>("record");
    QTest::addColumn<QString>("module");
    QTest::addRow("masks, hours, M3:FC18, code, step")
        << Record(0x80000001, 0x00000102, 0x00010000, 1234, 786, 1, 7) << true
        << TVtk5xxHistoryRecord{0x80000001, 0x102, 0x10000, 1234, 786, 1, 7} << u"M3:FC18"_s;
    QTest::addRow("low byte first, all 32 bits")
        << QByteArray::fromHex("78563412" "00000000" "FFFFFFFF" "FFFFFFFF" "00FF" "FF" "00") << true
        << TVtk5xxHistoryRecord{0x12345678, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF00, 255, 0} << u"M255:FC0"_s;
    QTest::addRow("19 bytes: none") << QByteArray(19, '\1') << false << TVtk5xxHistoryRecord{} << QString();
  }
  void decodeRecord() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(TVtk5xxHistoryRecord, record);
    QFETCH(QString, module);
    const auto r = DecodeHistoryRecord(bytes);
    QCOMPARE(r.has_value(), ok);
    if (!ok) return;
    QCOMPARE(*r, record);
    QCOMPARE(FormatModuleFaultCode(r->ModuleFault), module);
  }

  // Ten records read with the block's telegram size (20) or a smaller one (16, so pieces straddle records):
  // the same rows; record 1 in the masks, bit 31 ticking "3.7".
  void readTenRecords_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("pieces");
    QTest::addRow("telegram size 20") << QString() << 10;
    QTest::addRow("telegram size 16") << u"telsize=16@04900004"_s << 13;
  }
  void readTenRecords() {
    QFETCH(QString, fault);
    QFETCH(int, pieces);
    THistoryWindow w;
    QVERIFY(w.Ready());
    if (!fault.isEmpty()) QVERIFY(w.Rig->Sim()->InjectFault(fault));
    const qsizetype before = w.Requests().size();
    QVERIFY(w.ReadHistory());
    const QList<QByteArray> sent = w.Requests().mid(before);
    // The slow value polls of the process page may come between.
    QCOMPARE(sent.count(Crc(QByteArray::fromHex("04900004"))), 1);
    qsizetype reads = 0;
    for (const QByteArray& t : sent) reads += CComService(t) == 0x91;
    QCOMPARE(reads, pieces);
    QCOMPARE(w.Column(u"EGrpHistStr"_s),
             (QStringList{u"Flammenausfall(1)"_s, u"Zuendung(9)"_s, u"Luftdruck(3)"_s, u"Luftdruck(3)"_s,
                          u"Luftdruck(3)"_s, u"Luftdruck(3)"_s, u"Luftdruck(3)"_s, u"Luftdruck(3)"_s, u"--(255)"_s,
                          u"--(255)"_s}));
    QCOMPARE(w.Column(u"EgrpBetriebsstd"_s).mid(0, 3), (QStringList{u"1234"_s, u"1200"_s, u"1240"_s}));
    QCOMPARE(w.Column(u"EGrpStep"_s).mid(0, 3), (QStringList{u"7"_s, u"3"_s, u"3"_s}));
    QCOMPARE(w.Column(u"EGrpLongError"_s).mid(0, 3), (QStringList{u"M3:FC18"_s, u"M0:FC0"_s, u"M1:FC3"_s}));
    QCOMPARE(w.Column(u"EGrpHist"_s).mid(0, 3), (QStringList{u"1"_s, u"9"_s, u"3"_s}));
    QCOMPARE(w.Mask(u"ChkGrpHW"_s), 0x80000001u);
    QCOMPARE(w.Mask(u"ChkGrpDiag1"_s), 0x102u);
    QCOMPARE(w.Mask(u"ChkGrpDiag2"_s), 0x10000u);
    auto* hw = qobject_cast<TCheckGroup*>(w.Form->Control(u"ChkGrpHW"_s));
    QVERIFY(hw->IsChecked(31));
    QCOMPARE(w.Window()->History().HistoryIndex(), -1);
    QVERIFY(w.Window()->History().HistoryRecords()[7].has_value());
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
    QVERIFY(w.Form->Control(u"BtnHistClear"_s)->isEnabled());
  }

  // "Diag >" and "Diag <" from the fresh read (index -1): forward through the used records and round over
  // the unused ones to record 1; back from record 1 lands on unused record 10, which finds no used one after
  // it: record 1 again. Every step lands on a used record and shows its masks.
  void browse_data() {
    QTest::addColumn<QString>("clicks");  // '>' or '<'
    QTest::addColumn<int>("index");
    QTest::addColumn<quint32>("hw");
    QTest::addRow(">") << u">"_s << 0 << 0x80000001u;
    QTest::addRow(">>") << u">>"_s << 1 << 2u;
    QTest::addRow("8 x >") << u">>>>>>>>"_s << 7 << 0x100u;
    QTest::addRow("9 x >: over the unused to record 1") << u">>>>>>>>>"_s << 0 << 0x80000001u;
    QTest::addRow("<: record 10 unused, record 1") << u"<"_s << 0 << 0x80000001u;
    QTest::addRow("><<") << u"><<"_s << 0 << 0x80000001u;
    QTest::addRow(">>>><") << u">>>><"_s << 2 << 8u;
  }
  void browse() {
    QFETCH(QString, clicks);
    QFETCH(int, index);
    QFETCH(quint32, hw);
    THistoryWindow w;
    QVERIFY(w.Ready());
    QVERIFY(w.ReadHistory());
    // Another record's masks first, so a step that shows nothing would be seen.
    qobject_cast<TCheckGroup*>(w.Form->Control(u"ChkGrpHW"_s))->SetMask(0x55);
    for (QChar c : clicks) w.Click(c == u'>' ? u"BtnDiagForw"_s : u"BtnDiagBack"_s);
    QCOMPARE(w.Window()->History().HistoryIndex(), index);
    QCOMPARE(w.Mask(u"ChkGrpHW"_s), hw);
    QCOMPARE(w.Mask(u"ChkGrpDiag1"_s), w.Window()->History().HistoryRecords()[index]->DiagMask1);
  }

  // A block of twelve records: the first ten shown, the other two named in one message.
  void moreRecordsThanRows() {
    THistoryWindow w(u"vtk565"_s);
    QVERIFY(w.Ready());
    w.Rig->Prompts.ExpectMessage(u"records 11 to 12 are not shown"_s);
    QVERIFY(w.ReadHistory());
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Rig->Prompts.Shown().size(), 1);
    QCOMPARE(w.Row(u"EGrpStep"_s, 9), u"10"_s);
    QCOMPARE(w.Row(u"EgrpBetriebsstd"_s, 9), u"800"_s);
  }

  // Refused or short replies: the message, the job ended, nothing queued; the rows cleared by the read keep
  // what came before the failure.
  void readFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("row0");
    QTest::addRow("header refused") << u"nak@04900004"_s << u"Error K9.0"_s << QString();
    QTest::addRow("piece refused") << u"nak@0791000400"_s << u"Error K9.1"_s << QString();
    QTest::addRow("third piece refused") << u"nak@079100040028"_s << u"Error K9.1"_s << u"Flammenausfall(1)"_s;
    QTest::addRow("piece without data") << u"nodata@0791000400"_s << u"Error K9.1"_s << QString();
  }
  void readFailures() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(QString, row0);
    THistoryWindow w;
    QVERIFY(w.Ready());
    QVERIFY(w.Rig->Sim()->InjectFault(fault));
    w.Rig->Prompts.ExpectMessage(message);
    QSignalSpy finished(&w.Window()->History(), &TVtk5xxHistory::Finished);
    w.Click(u"BtnHistRead"_s);
    QVERIFY(finished.wait(WaitMs));
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(w.Settled());
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QVERIFY(!w.Window()->History().Running());
    QCOMPARE(w.Row(u"EGrpHistStr"_s, 0), row0);
    QCOMPARE(w.Form->Core().Buffer(w.Role(vtk5xxrole::HistoryBlock))->State, xsIdle);
    // The button works again.
    QVERIFY(w.ReadHistory());
    QCOMPARE(w.Row(u"EGrpHistStr"_s, 0), u"Flammenausfall(1)"_s);
  }

  // The name of block 5: pairs swapped back, the zero fill no part of it.
  void nameFromBlock_data() {
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("name");
    QTest::addRow("even, zero fill") << QByteArray("eKssle1 \0\0\0\0", 12) << u"Kessel 1"_s;
    QTest::addRow("odd: its last character behind a zero") << QByteArray("aHll e\0" "3", 8) << u"Halle 3"_s;
    QTest::addRow("Windows-1252 bytes") << QByteArray("\xFC" "G\0\xE4", 4) << u"G\u00FC\u00E4"_s;
    QTest::addRow("all zero") << QByteArray(8, '\0') << QString();
  }
  void nameFromBlock() {
    QFETCH(QByteArray, block);
    QFETCH(QString, name);
    QCOMPARE(Vtk5xxNameFromBlock(block), name);
  }

  void nameToBlock_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("bad");
    // Character positions 2, 1, 4, 3, 0, 5, 0, 0.
    QTest::addRow("5 characters in 8 bytes") << u"ABCDE"_s << 8 << QByteArray("BADC\0E\0\0", 8) << QString();
    QTest::addRow("cut to the block") << u"ABCDEFGH"_s << 4 << QByteArray("BADC", 4) << QString();
    QTest::addRow("umlaut") << u"\u00E4b"_s << 2 << QByteArray("b\xE4", 2) << QString();
    QTest::addRow("no Windows-1252 byte") << u"A\u0416B"_s << 8 << QByteArray() << u"\u0416"_s;
  }
  void nameToBlock() {
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QByteArray, block);
    QFETCH(QString, bad);
    QChar c;
    QCOMPARE(Vtk5xxNameToBlock(name, size, &c), block);
    if (!bad.isEmpty()) QCOMPARE(QString(c), bad);
  }

  // "Lesen" of the customer name: block 5 in its pieces into EdtKdName; a refused header leaves it empty
  // with the message.
  void readName_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("name");
    QTest::addRow("read") << QString() << QString() << u"Kessel 1"_s;
    QTest::addRow("header refused") << u"nak@04900005"_s << u"Error K9.0"_s << QString();
    QTest::addRow("piece refused") << u"nak@0791000500"_s << u"Error K9.1"_s << QString();
  }
  void readName() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(QString, name);
    THistoryWindow w;
    QVERIFY(w.Ready());
    auto* edit = qobject_cast<QLineEdit*>(w.Form->Control(u"EdtKdName"_s));
    QVERIFY(edit);
    edit->setText(u"alt"_s);
    if (!fault.isEmpty()) QVERIFY(w.Rig->Sim()->InjectFault(fault));
    if (!message.isEmpty()) w.Rig->Prompts.ExpectMessage(message);
    QSignalSpy finished(&w.Window()->CustomerName(), &TVtk5xxName::ReadFinished);
    w.Click(u"BtnKDNameRead"_s);
    QVERIFY(finished.wait(WaitMs));
    QCOMPARE(finished.first().first().toBool(), message.isEmpty());
    QVERIFY(w.Settled());
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(edit->text(), name);
    QVERIFY(w.Form->Control(u"BtnKDNameWrite"_s)->isEnabled());
    QCOMPARE(w.Form->Core().Buffer(w.Role(vtk5xxrole::NameBlock))->State, xsIdle);
  }
};


QTEST_MAIN(TestVtk5xxHistory)
#include "tst_vtk5xxhistory.moc"
