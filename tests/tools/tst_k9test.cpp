// The K9 fault-record test: the record decoding on its own, then the window
// from Development > "K9-Test" in the running program against the simulator:
// the block info at opening, records of the fault history in both forms and
// of another size, the checks of the input, refusals and failures.

#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "core/chipcomcodes.h"
#include "core/langtexts.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "shell/devicetable.h"
#include "shell/windowregistry.h"
#include "sim/simulator.h"
#include "tests/shell/accessrig.h"
#include "tests/tools/toolwindowrig.h"
#include "tools/ccom/k9test.h"
#include "tools/toolwindows.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 30000;
const QString FormName = u"frmK9Test"_s;

// Ten records of size bytes; record r's bytes count up from r x size.
QByteArray Records(int size) {
  QByteArray b;
  for (int i = 0; i < 10 * size; ++i) b.append(char(quint8(i)));
  return b;
}

// A 20-byte record: hardware bits 5, diagnosis word 1 with bit 31 alone, word 2 zero,
// 10000 hours, fault code 0x1234, short code 7, step 9.
QByteArray LongRecord() { return ToolHex("05 00 00 00 00 00 00 80 00 00 00 00 10 27 00 00 34 12 07 09"); }

QStringList Checked(const TCheckGroup& g) {
  QStringList on;
  for (int i = 0; i < g.BoxCount(); ++i)
    if (g.IsChecked(i)) on << g.GetBox(i)->text();
  return on;
}

}  // namespace

class TestK9Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    RegisterToolWindows(TWindowRegistry::Instance());
    TLangTexts::Instance().SetLanguage(LangGerman);
  }
  void cleanupTestCase() {
    m_tool = nullptr;
    m_rig.reset();
  }

  void textTable() {
    TLangTable table;
    ReadToolTextTable(u":/lang/tools/k9test.txt"_s, FormName, table);
  }

  void decoding_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("decoded");  // "hw d1 d2 hours code short step", empty: none
    QTest::newRow("20 bytes") << LongRecord() << u"5 80000000 0 10000 4660 7 9"_s;
    QTest::newRow("8 bytes") << ToolHex("10 27 00 00 34 12 07 09") << u"- - - 10000 4660 7 9"_s;
    QTest::newRow("negative hours") << ToolHex("FF FF FF FF 00 00 00 00") << u"- - - -1 0 0 0"_s;
    QTest::newRow("10 bytes") << QByteArray(10, '\0') << QString();
    QTest::newRow("19 bytes") << LongRecord().left(19) << QString();
    QTest::newRow("nothing") << QByteArray() << QString();
  }
  void decoding() {
    QFETCH(QByteArray, data);
    QFETCH(QString, decoded);
    const std::optional<TK9Record> r = K9DecodeRecord(data);
    QCOMPARE(r.has_value(), !decoded.isEmpty());
    if (!r) return;
    auto word = [&](quint32 w) { return r->HasWords ? QString::number(w, 16) : u"-"_s; };
    QCOMPARE(QStringList({word(r->Hardware), word(r->Diag1), word(r->Diag2), QString::number(r->Hours),
                          QString::number(r->FaultCode), QString::number(r->ShortCode), QString::number(r->Step)})
                 .join(u' '),
             decoded);
  }

  void bitCaptions() {
    const QStringList c = K9BitCaptions();
    QCOMPARE(c.size(), 32);
    QCOMPARE(c.value(0), u"0.0"_s);
    QCOMPARE(c.value(7), u"0.7"_s);
    QCOMPARE(c.value(8), u"1.0"_s);
    QCOMPARE(c.value(31), u"3.7"_s);
  }

  // Opening reads the block info of block 4; record 3 at telegram size 20
  // comes from offset 60 and is decoded, bit 31 included.
  void historyRecord() {
    QVERIFY(ensure());
    Simulator& sim = m_rig->Sim();
    TfrmK9Test* tool = m_tool;
    QCOMPARE(ToolFrames(*m_rig->Form, FormName).constFirst()->windowTitle(), u"Fehlerhistorie-Test"_s);
    QCOMPARE(sim.Requests().value(0), Framed("04 90 00 04"));
    QCOMPARE(tool->EGrpK9_0->GetEditText(0), u"200"_s);
    QCOMPARE(tool->EGrpK9_0->GetEditText(1), u"20"_s);
    QCOMPARE(tool->EGrpRawData->RowCount(), 20);
    QCOMPARE(tool->EGrpRawData->GetLabelText(19), u"Data 19"_s);
    QCOMPARE(tool->RawScroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!tool->ChkGrpHW->isHidden() && !tool->EgrpRecord->isHidden());
    QCOMPARE(tool->ChkGrpHW->BoxCount(), 32);

    sim.ClearRequests();
    tool->EgrpIndex->SetEditText(0, u"3"_s);
    tool->BtnReadNetwork->click();
    QVERIFY(tool->Core().Busy());
    tool->BtnK9_0->click();  // busy: nothing
    QVERIFY(QTest::qWaitFor([&] { return !tool->Core().Busy(); }, WaitMs));
    QCOMPARE(sim.Requests(), QList<QByteArray>{Framed("07 91 00 04 00 3C 14")});
    QCOMPARE(Checked(*tool->ChkGrpHW), (QStringList{u"0.0"_s, u"0.2"_s}));
    QCOMPARE(Checked(*tool->ChkGrpDiag1), QStringList{u"3.7"_s});
    QCOMPARE(Checked(*tool->ChkGrpDiag2), QStringList());
    QCOMPARE(tool->EgrpRecord->GetEditText(0), u"10000"_s);
    QCOMPARE(tool->EgrpRecord->GetEditText(1), u"4660"_s);
    QCOMPARE(tool->EgrpRecord->GetEditText(2), u"7"_s);
    QCOMPARE(tool->EgrpRecord->GetEditText(3), u"9"_s);
    QCOMPARE(tool->EGrpRawData->GetEditText(0), u"5"_s);
    QCOMPARE(tool->EGrpRawData->GetEditText(7), u"128"_s);

    // The hours at the end of their range show whole.
    QByteArray extreme = historyBlock();
    extreme.replace(60 + 12, 4, ToolHex("00 00 00 80"));
    sim.SetDataBlock(4, extreme, 20);
    tool->BtnReadNetwork->click();
    QVERIFY(QTest::qWaitFor([&] { return !tool->Core().Busy(); }, WaitMs));
    QCOMPARE(tool->EgrpRecord->GetEditText(0), u"-2147483648"_s);
    sim.SetDataBlock(4, historyBlock(), 20);

    // The next read blanks what the last one showed.
    tool->EgrpIndex->SetEditText(0, u"0"_s);
    tool->BtnReadNetwork->click();
    QCOMPARE(tool->EgrpRecord->GetEditText(0), QString());
    QVERIFY(QTest::qWaitFor([&] { return !tool->Core().Busy(); }, WaitMs));
    // Record 0's bytes count up from 0: hardware word 0x03020100.
    QCOMPARE(Checked(*tool->ChkGrpHW), (QStringList{u"1.0"_s, u"2.1"_s, u"3.0"_s, u"3.1"_s}));
    QCOMPARE(tool->EgrpRecord->GetEditText(0), QString::number(0x0F0E0D0C));
  }

  // What cannot be sent is refused before anything goes out.
  void badInput_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("message");
    QTest::newRow("ID beyond 16 bits") << u"65536"_s << u"0"_s << u"ID Value out of limits!"_s;
    QTest::newRow("ID not a number") << u"x"_s << u"0"_s << u"ID Value out of limits!"_s;
    QTest::newRow("negative index") << u"4"_s << u"-1"_s << u"Index Value out of limits!"_s;
    QTest::newRow("offset beyond 16 bits") << u"4"_s << u"3277"_s << u"Index Value out of limits!"_s;
  }
  void badInput() {
    QFETCH(QString, id);
    QFETCH(QString, index);
    QFETCH(QString, message);
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    TfrmK9Test* tool = m_tool;
    tool->EGrpID->SetEditText(0, id);
    tool->EgrpIndex->SetEditText(0, index);
    m_rig->Prompts.ExpectMessage(message);
    tool->BtnReadNetwork->click();
    QVERIFY(m_rig->Prompts.AllAnswered());
    QVERIFY(!tool->Core().Busy());
    QTest::qWait(2 * K9TestDelayMs);
    QCOMPARE(sim.Requests().size(), 0);
    tool->EGrpID->SetEditText(0, u"4"_s);
    tool->EgrpIndex->SetEditText(0, u"0"_s);
  }

  // Every failure clears the busy flag: a refusal asks for access, a failed
  // exchange says so; the next read works.
  void failures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("accessRequests");
    QTest::newRow("silent") << u"silence:20@0791"_s << u"No communication"_s << 0;
    QTest::newRow("refused") << u"nak@0791"_s << QString() << 1;
    QTest::newRow("access not allowed") << u"denied@0791"_s << QString() << 1;
    QTest::newRow("not supported") << u"invcrc:20@0791"_s << u"No communication"_s << 0;
  }
  void failures() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(int, accessRequests);
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    TfrmK9Test* tool = m_tool;
    QVERIFY(sim.InjectFault(fault));
    if (!message.isEmpty()) m_rig->Prompts.ExpectMessage(message);
    tool->EgrpIndex->SetEditText(0, u"2"_s);
    tool->BtnReadNetwork->click();
    QVERIFY(QTest::qWaitFor([&] { return !tool->Core().Busy(); }, WaitMs));
    QVERIFY(QTest::qWaitFor([&] { return m_rig->Prompts.AllAnswered() && m_rig->AccessRequests == accessRequests; }, WaitMs));
    QCOMPARE(tool->EgrpRecord->GetEditText(0), QString());
    QVERIFY(tool->BtnReadNetwork->isEnabled());
    sim.ClearFaults();
    tool->BtnReadNetwork->click();
    QVERIFY(QTest::qWaitFor([&] { return !tool->Core().Busy(); }, WaitMs));
    QCOMPARE(tool->EGrpRawData->GetEditText(0), u"40"_s);
    QCOMPARE(m_rig->AccessRequests, accessRequests);
  }

  // Closed while its request waits: it never goes out.
  void closedWhileQueued() {
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    m_tool->BtnReadNetwork->click();
    QVERIFY(m_tool->Core().Job()->Queued());
    ToolFrames(*m_rig->Form, FormName).value(0)->close();
    m_tool = nullptr;
    QTest::qWait(4 * K9TestDelayMs);
    QCOMPARE(sim.Requests().size(), 0);
  }

  // The HLD 500's own fault history (block 4, ten records of 20 bytes) read
  // after a scan, the window captioned with the device's name; the block
  // infos answering another telegram size show the 8-byte form's rows
  // without the bit groups, or the raw bytes only; another block shows its
  // raw bytes only, whatever its size.
  void hld500Records_data() {
    QTest::addColumn<QString>("fault");  // on the block info
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("telSize");
    QTest::addColumn<bool>("words");
    QTest::addColumn<QString>("first");  // the first and the last raw row
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("hours");  // empty: not decoded
    QTest::newRow("20-byte records") << QString() << 4 << 3 << 20 << true << u"60"_s << u"79"_s
                                     << QString::number(0x4B4A4948);
    QTest::newRow("telsize=8") << u"telsize=8@04900004"_s << 4 << 1 << 8 << false << u"8"_s << u"15"_s
                               << QString::number(0x0B0A0908);
    QTest::newRow("telsize=10") << u"telsize=10@04900004"_s << 4 << 1 << 10 << false << u"10"_s << u"19"_s
                                << QString();
    // The network name, 14 bytes: the rows past its end stay blank.
    QTest::newRow("block 1 at size 20")
        << u"telsize=20@04900001"_s << 1 << 0 << 20 << false << u"86"_s << QString() << QString();
  }
  void hld500Records() {
    QFETCH(QString, fault);
    QFETCH(int, block);
    QFETCH(int, index);
    QFETCH(int, telSize);
    QFETCH(bool, words);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, hours);
    QVERIFY(hld500());
    Simulator& sim = m_rig->Sim();
    TfrmK9Test* tool = m_tool;
    QVERIFY(DeviceTable().Entry(1)->Name.startsWith(u"HLD 500"_s));
    QCOMPARE(ToolFrames(*m_rig->Form, FormName).constFirst()->windowTitle(), DeviceTable().Entry(1)->Name);
    QVERIFY(m_rig->Ready(WaitMs));
    if (!fault.isEmpty()) QVERIFY(sim.InjectFault(fault));
    tool->EGrpID->SetEditText(0, QString::number(block));
    tool->BtnK9_0->click();
    QVERIFY(QTest::qWaitFor([&] { return !tool->Core().Busy(); }, WaitMs));
    QCOMPARE(tool->EGrpK9_0->GetEditText(1), QString::number(telSize));
    QCOMPARE(tool->EGrpRawData->RowCount(), telSize);
    QCOMPARE(!tool->ChkGrpHW->isHidden(), words);
    QCOMPARE(!tool->EgrpRecord->isHidden(), !hours.isEmpty());
    tool->EgrpIndex->SetEditText(0, QString::number(index));
    tool->BtnReadNetwork->click();
    QVERIFY(QTest::qWaitFor([&] { return !tool->Core().Busy(); }, WaitMs));
    QCOMPARE(BlockChunks(sim.Requests(), K9_1_BLOCK_READ),
             QStringList{QStringLiteral("%1/%2").arg(index * telSize).arg(telSize)});
    QCOMPARE(tool->EGrpRawData->GetEditText(0), first);
    QCOMPARE(tool->EGrpRawData->GetEditText(telSize - 1), last);
    QCOMPARE(tool->EgrpRecord->GetEditText(0), hours);
    if (words) QCOMPARE(Checked(*tool->ChkGrpHW).size(), 4 + 5 + 5 + 6);  // 0x3F3E3D3C
    QCOMPARE(sim.DataBlock(quint16(block)).size(), block == 4 ? 200 : 14);
  }

 private:
  static QByteArray historyBlock() {
    QByteArray b = Records(20);
    b.replace(60, 20, LongRecord());
    return b;
  }
  bool ensure() {
    if (!m_rig) {
      m_rig = std::make_unique<TToolWindowRig>();
      if (!m_rig->StartCountingAccess()) return false;
      m_rig->Sim().SetDataBlock(4, historyBlock(), 20);
      m_rig->Sim().ClearRequests();
    }
    if (!m_tool) {
      m_tool = m_rig->Open<TfrmK9Test>(FormName);
      if (!m_tool || !QTest::qWaitFor([&] { return !m_tool->Core().Busy(); }, WaitMs)) return false;
    }
    return true;
  }
  bool ready() { return ensure() && m_rig->Ready(WaitMs); }
  // A main window of its own on a simulated HLD 500, scanned, the tool opened.
  bool hld500() {
    if (m_tool && m_hld500) return true;
    m_tool = nullptr;
    m_rig.reset();
    m_rig = std::make_unique<TToolWindowRig>();
    m_rig->Rig.SimDeviceProfile = u"hld500"_s;
    if (!m_rig->StartCountingAccess()) return false;
    m_rig->Rig.TicksToStatus();
    if (!QTest::qWaitFor([] { return DeviceTable().DeviceCount() == 1 && !DeviceTable().ScanActive; },
                         WaitMs))
      return false;
    m_hld500 = true;
    m_tool = m_rig->Open<TfrmK9Test>(FormName);
    return m_tool && QTest::qWaitFor([&] { return !m_tool->Core().Busy(); }, WaitMs);
  }

  std::unique_ptr<TToolWindowRig> m_rig;
  TfrmK9Test* m_tool = nullptr;
  bool m_hld500 = false;
};

QTEST_MAIN(TestK9Test)
#include "tst_k9test.moc"
