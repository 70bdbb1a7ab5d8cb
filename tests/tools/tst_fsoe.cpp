// The FSoE configuration editor in the running program: the real main
// window with the ChipCom protocol open on the simulator's pseudo-terminal
// scans the bus and opens the editor from Development > "FSoE"; the test
// works its controls as a user does and checks what the device received and
// holds: both blocks read, a master write from programming mode off, a slave
// write, both pressed together, the CRC read, Reset, the access road, bad
// input, and each way a write fails.

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <limits>

#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "shell/devicetable.h"
#include "shell/windowregistry.h"
#include "sim/simulator.h"
#include "tests/shell/accessrig.h"
#include "tests/tools/toolwindowrig.h"
#include "tools/ccom/fsoe.h"
#include "tools/ccom/fsoecheck.h"
#include "tools/ccom/fsoeimage.h"
#include "tools/toolwindows.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 30000;
const QString FormName = u"frmFSoE"_s;
constexpr auto M = TFSoEPage::Master;
constexpr auto S = TFSoEPage::Slave;

QStringList Rows(const TEditGroup& g) {
  QStringList rows;
  for (int i = 0; i < g.RowCount(); ++i) rows << g.GetEditText(i);
  return rows;
}

int Count(const QList<QByteArray>& requests, const QByteArray& request) {
  int n = 0;
  for (const QByteArray& r : requests) n += r == request;
  return n;
}

// The 0x8006 requests of K8 block b: start and polls.
int CopyRequests(const QList<QByteArray>& requests, quint8 b) {
  int n = 0;
  for (const QByteArray& r : requests)
    n += r.size() == 7 && r.startsWith(ToolHex("06 84 80 06")) && quint8(r[4]) == b;
  return n;
}

// value little-endian into size bytes of block at offset.
void Put(QByteArray& block, int offset, int size, qint64 value) {
  for (int i = 0; i < size; ++i) block[offset + i] = char(quint8(quint64(value) >> (8 * i)));
}

// The access dialog granted, the device then at level 255, each request counted.
void GrantAccess(TToolWindowRig& rig) {
  rig.Form->Access->SetAccessRunner([&rig](AccessLevelSession* s) {
    ++rig.AccessRequests;
    TAccessSeen seen;
    ScriptedAccessUser({0, QString(), 0, false}, seen)(s);
    rig.Sim().SetAccessLevel(255);
  });
}

// Every access request counted and closed unanswered.
void RefuseAccess(TToolWindowRig& rig) {
  rig.Form->Access->SetAccessRunner([&rig](AccessLevelSession* s) {
    ++rig.AccessRequests;
    s->Close();
  });
}

// The stored CRC of block: CRC - 1, low byte first, in its last two bytes.
quint16 Stored(const QByteArray& block) {
  return quint16(quint8(block[block.size() - 2]) | quint8(block[block.size() - 1]) << 8);
}

}  // namespace

class TestFSoE : public QObject {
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
    ReadToolTextTable(u":/lang/tools/fsoe.txt"_s, FormName, table);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(table.Find(u"frmFSoE.Caption"_s)->Texts[LangGerman], u"FSoE-Parameter"_s);
    QCOMPARE(table.Find(u"frmFSoE.NackGetMode"_s)->Texts[LangGerman], u"Nack bei GetMode!!"_s);
  }

  // After a scan, from the menu (twice: one window): both pages' block infos, then both blocks read.
  void openAndRead() {
    m_rig = std::make_unique<TToolWindowRig>();
    QVERIFY(m_rig->StartCountingAccess());
    Simulator& sim = m_rig->Sim();
    m_rig->Form->ClickBusScan();
    QVERIFY(QTest::qWaitFor([] { return !DeviceTable().ScanActive && DeviceTable().DeviceCount() == 1; }, WaitMs));
    QVERIFY(m_rig->Ready(WaitMs));
    // The slave's K9.0 answers after K10.0 was due: its K10.0 follows it instead of being skipped.
    QVERIFY(sim.InjectFault(u"late=700@04900016"_s));
    m_tool = m_rig->Open<TfrmFSoE>(FormName);
    QVERIFY(m_tool);
    QVERIFY(m_rig->Open<TfrmFSoE>(FormName) == m_tool);
    QCOMPARE(ToolFrames(*m_rig->Form, FormName).size(), 1);
    TfrmFSoE* tool = m_tool;
    QCOMPARE(ToolFrames(*m_rig->Form, FormName).constFirst()->windowTitle(), u"FSoE-Parameter"_s);
    QCOMPARE(tool->PageControl->currentWidget(), tool->Page(S).Sheet);
    QCOMPARE(tool->PageControl->count(), 3);
    QCOMPARE(tool->PageControl->tabText(2), u"Überprüfung"_s);
    QVERIFY(QTest::qWaitFor([&] { return !tool->Page(S).EGrpK10_0->GetEditText(0).isEmpty(); }, WaitMs));
    QVERIFY(idle());
    QCOMPARE(sim.Requests().mid(0, 4), (QList<QByteArray>{Framed("04 90 00 15"), Framed("04 90 00 16"),
                                                          Framed("04 A0 00 15"), Framed("04 A0 00 16")}));
    QCOMPARE(Rows(*tool->Page(M).EGrpK9_0), (QStringList{u"416"_s, u"32"_s, u"0"_s}));
    QCOMPARE(Rows(*tool->Page(S).EGrpK10_0), (QStringList{u"38"_s, u"32"_s, u"100"_s, u"0"_s}));

    sim.ClearRequests();
    tool->Page(M).BtnRead->click();
    tool->Page(S).BtnRead->click();
    QVERIFY(tool->Core().PageBusy(M) && tool->Core().PageBusy(S));
    QVERIFY(idle());
    QCOMPARE(BlockChunks(sim.Requests(), 0x91).size(), 13 + 2);
    QCOMPARE(BlockChunks(sim.Requests(), 0x91).filter(u"/6"_s), QStringList{u"32/6"_s});
    QCOMPARE(Rows(*tool->Page(M).EGrpConf), (QStringList{u"1"_s, u"258"_s, u"305419896"_s, u"2"_s, u"18548"_s}));
    QCOMPARE(tool->Page(M).EdtProjektName->text(), u"VARNIK-FSoE"_s);
    QCOMPARE(Rows(*tool->EGrpSlaveIdent), (QStringList{u"0"_s, u"513"_s, u"3"_s}));
    tool->BtnForward->click();
    QCOMPARE(Rows(*tool->EGrpSlaveIdent), (QStringList{u"1"_s, u"514"_s, u"3"_s}));
    tool->BtnBack->click();
    tool->BtnBack->click();
    QCOMPARE(Rows(*tool->EGrpSlaveIdent), (QStringList{u"0"_s, u"513"_s, u"3"_s}));
    QCOMPARE(Rows(*tool->Page(S).EGrpConf),
             (QStringList{u"1"_s, u"513"_s, u"305419896"_s, u"1"_s, u"258"_s, u"3"_s, u"9880"_s}));
    QCOMPARE(tool->Page(S).EGrpCRC->GetEditText(0), u"9881"_s);
    QCOMPARE(m_rig->AccessRequests, 0);
  }

  // A master write from programming mode off: on, the mode asked again, 13 chunks, the CRC cell,
  // 0x8006 busy twice, off; the device holds the configuration and CRC - 1; read back.
  void masterWrite() {
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    TfrmFSoE* tool = m_tool;
    TEditGroup& conf = *tool->Page(M).EGrpConf;
    conf.SetEditText(2, u"-2"_s);
    tool->Page(M).EdtProjektName->setText(u"Brenner Süd"_s);
    tool->BtnForward->click();
    tool->BtnForward->click();
    tool->EGrpSlaveIdent->SetEditText(1, u"771"_s);
    tool->EGrpSlaveIdent->SetEditText(2, u"2147483647"_s);
    QSignalSpy ended(&tool->Core(), &TCComToolCore::JobEnded);
    tool->Page(M).BtnStartWrite->click();
    QVERIFY(tool->Core().PageBusy(M));
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QVERIFY(ended.takeFirst().value(0).toBool());
    QVERIFY(!tool->Core().PageBusy(M));
    QVERIFY(m_rig->Prompts.AllAnswered());
    const QByteArray block = sim.DataBlock(21);
    const quint16 crc = FSoEConfigCrc(QByteArrayView(block).first(414));
    QCOMPARE(Stored(block), quint16(crc - 1));
    QCOMPARE(block.mid(4, 4), ToolHex("FE FF FF FF"));
    QCOMPARE(block.mid(8, 20), QByteArray("Brenner S\xFC" "d").append(QByteArray(9, '\0')));
    QCOMPARE(block.mid(30 + 12, 6), ToolHex("03 03 FF FF FF 7F"));
    QCOMPARE(sim.InfoValue(4237), crc);
    QCOMPARE(tool->Page(M).EGrpCRC->GetEditText(0), QString::number(crc));
    const QList<QByteArray> sent = sim.Requests();
    QCOMPARE(sent.mid(0, 3), (QList<QByteArray>{Framed("02 11"), Framed("03 10 FF"), Framed("02 11")}));
    QCOMPARE(BlockChunks(sent, 0xA1).size(), 13);
    QCOMPARE(BlockChunks(sent, 0xA1).constLast(), u"384/32"_s);
    const QByteArray cell = Framed(QByteArray("06 61 10 8D ") + QByteArray::number(crc, 16).rightJustified(4, '0'));
    QVERIFY(IndexOf(sent, cell) > 0);
    QCOMPARE(IndexOf(sent, Framed("06 84 80 06 0E 00")), IndexOf(sent, cell) + 1);
    QCOMPARE(Count(sent, Framed("06 84 80 06 0E 01")), 2);
    QCOMPARE(Count(sent, Framed("03 10 00")), 1);
    QCOMPARE(sent.constLast(), Framed("03 10 00"));
    QVERIFY(!sim.ProgrammingMode());

    // Read back: what was written shows.
    tool->Page(M).BtnRead->click();
    QVERIFY(idle());
    QCOMPARE(Rows(*tool->Page(M).EGrpConf).mid(0, 4), (QStringList{u"1"_s, u"258"_s, u"-2"_s, u"2"_s}));
    QCOMPARE(conf.GetEditText(4), QString::number(quint16(crc - 1)));
    QCOMPARE(tool->Page(M).EdtProjektName->text(), u"Brenner Süd"_s);
    for (int i = 0; i < 2; ++i) tool->BtnForward->click();
    QCOMPARE(Rows(*tool->EGrpSlaveIdent), (QStringList{u"2"_s, u"771"_s, u"2147483647"_s}));
  }

  // A slave write alone; then both pages pressed together: one mode step, master first, one off.
  void slaveAndBoth() {
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    TfrmFSoE* tool = m_tool;
    QSignalSpy ended(&tool->Core(), &TCComToolCore::JobEnded);
    tool->Page(S).EGrpConf->SetEditText(3, u"2"_s);
    tool->Page(S).BtnStartWrite->click();
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QVERIFY(ended.takeFirst().value(0).toBool());
    QByteArray slave = sim.DataBlock(22);
    quint16 crc = FSoEConfigCrc(QByteArrayView(slave).first(36));
    QCOMPARE(slave.mid(28, 2), ToolHex("02 00"));
    QCOMPARE(Stored(slave), quint16(crc - 1));
    QCOMPARE(sim.InfoValue(4356), crc);
    QCOMPARE(BlockChunks(sim.Requests(), 0xA1), (QStringList{u"0/32"_s, u"32/6"_s}));
    QCOMPARE(CopyRequests(sim.Requests(), 0x0F), 3);

    QVERIFY(ready());
    tool->Page(M).EGrpConf->SetEditText(0, u"7"_s);
    tool->Page(S).EGrpConf->SetEditText(0, u"8"_s);
    tool->Page(S).BtnStartWrite->click();
    tool->Page(M).BtnStartWrite->click();
    tool->Page(M).BtnStartWrite->click();  // busy: nothing more
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QVERIFY(ended.takeFirst().value(0).toBool());
    QVERIFY(ended.isEmpty());
    const QList<QByteArray> sent = sim.Requests();
    QCOMPARE(Count(sent, Framed("03 10 FF")), 1);
    QCOMPARE(Count(sent, Framed("03 10 00")), 1);
    QCOMPARE(sent.constLast(), Framed("03 10 00"));
    QCOMPARE(BlockChunks(sent, 0xA1).size(), 13 + 2);
    const QList<SimBlockWrite> writes = sim.BlockWrites();
    QCOMPARE(writes.constFirst().Block, quint16(21));
    QCOMPARE(writes.constLast().Block, quint16(22));
    QCOMPARE(sim.DataBlock(21).left(1), ToolHex("07"));
    QCOMPARE(sim.DataBlock(22).left(1), ToolHex("08"));
    QCOMPARE(sim.InfoValue(4237), FSoEConfigCrc(QByteArrayView(sim.DataBlock(21)).first(414)));
    QCOMPARE(sim.InfoValue(4356), FSoEConfigCrc(QByteArrayView(sim.DataBlock(22)).first(36)));
    QVERIFY(!sim.ProgrammingMode());
  }

  // The CRC read shows the cell; Reset zeroes the page and, on Yes, writes it.
  void crcReadAndReset() {
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    TfrmFSoE* tool = m_tool;
    sim.SetInfoValue(4237, 4711);
    tool->Page(M).BtnReadCRC->click();
    QCOMPARE(tool->Page(M).EGrpCRC->GetEditText(0), QString());
    QVERIFY(idle());
    QCOMPARE(tool->Page(M).EGrpCRC->GetEditText(0), u"4711"_s);
    QCOMPARE(sim.Requests(), QList<QByteArray>{Framed("04 51 10 8D")});

    QSignalSpy ended(&tool->Core(), &TCComToolCore::JobEnded);
    m_rig->Prompts.ExpectMessage(u"Daten jetzt eintragen?"_s, PbNo);
    tool->Page(S).BtnReset->click();
    QVERIFY(m_rig->Prompts.AllAnswered());
    QCOMPARE(Rows(*tool->Page(S).EGrpConf), QStringList(7, u"0"_s));
    QCOMPARE(tool->Page(S).EGrpCRC->GetEditText(0), u"32458"_s);
    QVERIFY(ended.isEmpty());
    m_rig->Prompts.ExpectMessage(u"Daten jetzt eintragen?"_s, PbYes);
    tool->Page(S).BtnReset->click();
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QVERIFY(ended.takeFirst().value(0).toBool());
    QCOMPARE(sim.DataBlock(22), QByteArray(36, '\0').append(ToolHex("C9 7E")));
    QCOMPARE(sim.InfoValue(4356), quint16(0x7ECA));
  }

  // The check page in the window from the menu: the start, two busy polls, the end at 03 00.
  void check() {
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    sim.SetFSoECheckBusy(2);
    sim.SetFSoECheckStatus(0);
    sim.ClearRequests();
    auto* page = m_tool->TbShtFSoECheck->findChild<TFSoECheckPage*>();
    QVERIFY(page);
    page->BtnStartCheck->click();
    QVERIFY(page->Core().Busy());
    QVERIFY(QTest::qWaitFor([&] { return !page->Core().Busy(); }, WaitMs));
    QList<QByteArray> checks = sim.Requests();
    checks.removeIf([](const QByteArray& r) { return !r.startsWith(ToolHex("06 84 80 13")); });
    QCOMPARE(checks, (QList<QByteArray>{Framed("06 84 80 13 00 00"), Framed("06 84 80 13 00 01"),
                                        Framed("06 84 80 13 00 01"), Framed("06 84 80 13 00 01")}));
    QCOMPARE(page->EGrpResponse->GetEditText(0), u"3"_s);
    QCOMPARE(page->EGrpResponse->GetEditText(1), u"0"_s);
    QVERIFY(m_rig->Prompts.AllAnswered());
    QCOMPARE(m_rig->AccessRequests, 0);
  }

  // Each number field at both ends of its range, as the device holds it: the row shows it whole, and a
  // write with another field changed gives the device its bytes back as they were.
  void extremes_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("entry");  // a row of the slave entry shown, else of the configuration
    QTest::addColumn<int>("row");
    for (const TFSoEPage p : {M, S}) {
      int row = 0;
      for (const TFSoEField& f : FSoEFields(p)) {
        const bool entry = f.Kind == TFSoEFieldKind::Entry;
        if (f.Kind != TFSoEFieldKind::Row && !entry) continue;
        const int at = entry ? (f.Size == 2 ? 1 : 2) : row++;
        const qint64 low = f.Size == 2 ? 0 : std::numeric_limits<qint32>::min();
        const qint64 high = f.Size == 2 ? (f.Max >= 0 ? f.Max : 0xFFFF) : std::numeric_limits<qint32>::max();
        for (const qint64 v : {low, high})
          QTest::addRow("%s %s %lld", p == M ? "master" : "slave", f.Row, v)
              << int(p) << f.Offset << f.Size << v << entry << at;
      }
    }
  }
  void extremes() {
    QFETCH(int, page);
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(qint64, value);
    QFETCH(bool, entry);
    QFETCH(int, row);
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    TfrmFSoE* tool = m_tool;
    const TFSoEPage p = TFSoEPage(page);
    const quint16 nr = FSoEBlockNumber(p);
    QByteArray device = sim.DataBlock(nr);
    Put(device, offset, size, value);
    // The other field changed: OwnDeviceID, or Config_Type when OwnDeviceID is the one at its end.
    const int otherOffset = !entry && offset == 2 ? 0 : 2;
    Put(device, otherOffset, 2, 0x1111);
    sim.SetDataBlock(nr, device, 32, 0, 100);
    TfrmFSoE::TPage& g = tool->Page(p);
    g.BtnRead->click();
    QVERIFY(idle());
    TEditGroup& rows = entry ? *tool->EGrpSlaveIdent : *g.EGrpConf;
    QCOMPARE(rows.GetEditText(row), QString::number(value));
    g.EGrpConf->SetEditText(otherOffset / 2, u"4660"_s);
    QSignalSpy ended(&tool->Core(), &TCComToolCore::JobEnded);
    g.BtnStartWrite->click();
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QVERIFY2(ended.takeFirst().value(0).toBool(), qPrintable(m_rig->Prompts.Shown().join(u'|')));
    QVERIFY(m_rig->Prompts.AllAnswered());
    Put(device, otherOffset, 2, 0x1234);
    const quint16 crc = FSoEStoreCrc(p, device);
    QCOMPARE(sim.DataBlock(nr).toHex(' '), device.toHex(' '));
    QCOMPARE(sim.InfoValue(FSoECrcInfoNr(p)), crc);
  }

  // A row takes as many characters as its field's longest value, sign included, and no more.
  void typedLength_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("entry");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ConfigID") << 0 << false << 2 << u"-21474836489"_s << u"-2147483648"_s;
    QTest::newRow("slave ProfileTyp") << 1 << false << 5 << u"-21474836489"_s << u"-2147483648"_s;
    QTest::newRow("entry ProfileTyp") << 0 << true << 2 << u"-21474836489"_s << u"-2147483648"_s;
    QTest::newRow("OwnDeviceID") << 1 << false << 1 << u"655359"_s << u"65535"_s;
    QTest::newRow("entry SlaveDeviceID") << 0 << true << 1 << u"655359"_s << u"65535"_s;
  }
  void typedLength() {
    QFETCH(int, page);
    QFETCH(bool, entry);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QVERIFY(ready());
    TfrmFSoE::TPage& g = m_tool->Page(TFSoEPage(page));
    m_tool->PageControl->setCurrentWidget(g.Sheet);
    TEditGroup& rows = entry ? *m_tool->EGrpSlaveIdent : *g.EGrpConf;
    QLineEdit* edit = rows.GetEdit(row);
    QVERIFY(edit);
    const QString before = edit->text();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
    rows.SetEditText(row, before);
  }

  // What cannot be written is refused before anything is sent, naming the row.
  void badInput_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");  // -1: the name, -2: the slave entry's ProfileTyp
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty row") << 0 << 1 << QString() << u"OwnDeviceID (uInt16) Value out of limits!"_s;
    QTest::newRow("16 bits over") << 1 << 4 << u"65536"_s << u"MasterDeviceID (uInt16) Value out of limits!"_s;
    QTest::newRow("nSlaves 65") << 0 << 3 << u"65"_s << u"nSlaves (uInt16) Value out of limits!"_s;
    QTest::newRow("32 bits over") << 1 << 2 << u"2147483648"_s << u"ConfigID (uInt32) Value out of limits!"_s;
    QTest::newRow("entry") << 0 << -2 << u"2147483648"_s << u"ProfileTyp (uInt32) Value out of limits!"_s;
    QTest::newRow("name") << 1 << -1 << u"Ωmega"_s << u"Projektname [20]: Zeichen außerhalb"_s;
  }
  void badInput() {
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QVERIFY(ready());
    TfrmFSoE* tool = m_tool;
    TfrmFSoE::TPage& g = tool->Page(TFSoEPage(page));
    const QStringList before = Rows(*g.EGrpConf);
    const QString name = g.EdtProjektName->text();
    if (row >= 0) g.EGrpConf->SetEditText(row, text);
    if (row == -1) g.EdtProjektName->setText(text);
    if (row == -2) tool->EGrpSlaveIdent->SetEditText(2, text);
    m_rig->Prompts.ExpectMessage(message);
    g.BtnStartWrite->click();
    QVERIFY2(m_rig->Prompts.AllAnswered(), qPrintable(m_rig->Prompts.Shown().join(u'|')));
    QVERIFY(!tool->Core().Busy() && !tool->Core().PageBusy(TFSoEPage(page)));
    QTest::qWait(200);
    QCOMPARE(m_rig->Sim().Requests(), QList<QByteArray>());
    for (int i = 0; i < before.size(); ++i) g.EGrpConf->SetEditText(i, before[i]);
    g.EdtProjektName->setText(name);
    tool->EGrpSlaveIdent->SetEditText(2, u"0"_s);
  }

  // A refused chunk asks for access once; the grant writes the block again from its start.
  void accessGranted() {
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    TfrmFSoE* tool = m_tool;
    GrantAccess(*m_rig);
    QSignalSpy ended(&tool->Core(), &TCComToolCore::JobEnded);
    QVERIFY(sim.InjectFault(u"denied@27A10015"_s));
    tool->Page(M).BtnStartWrite->click();
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QVERIFY(ended.takeFirst().value(0).toBool());
    QCOMPARE(m_rig->AccessRequests, 1);
    const QList<SimBlockWrite> writes = sim.BlockWrites();
    QCOMPARE(writes.size(), 13);
    QCOMPARE(writes.constFirst().Offset, quint16(0));
    QCOMPARE(sim.InfoValue(4237), FSoEConfigCrc(QByteArrayView(sim.DataBlock(21)).first(414)));
    QCOMPARE(sim.Requests().constLast(), Framed("03 10 00"));
    RefuseAccess(*m_rig);
  }

  // The window closed while its write has programming mode on: off still reaches the device, nothing else.
  void closeDuringWrite() {
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    sim.SetBlockBusyPolls(1000000);
    m_tool->Page(M).BtnStartWrite->click();
    QVERIFY(QTest::qWaitFor([&] { return CopyRequests(sim.Requests(), 0x0E) >= 2; }, WaitMs));
    QVERIFY(sim.ProgrammingMode());
    const QObject* owner = m_tool;
    ToolFrames(*m_rig->Form, FormName).value(0)->close();
    m_tool = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return !sim.ProgrammingMode(); }, WaitMs));
    QTest::qWait(1200);
    QCOMPARE(sim.Requests().constLast(), Framed("03 10 00"));
    QCOMPARE(CComHourglassCount(owner), 0);
    // Opened again for the rows below.
    m_tool = m_rig->Open<TfrmFSoE>(FormName);
    QVERIFY(m_tool);
    QVERIFY(QTest::qWaitFor([&] { return !m_tool->Page(S).EGrpK10_0->GetEditText(0).isEmpty(); }, WaitMs));
    QVERIFY(idle());
    m_tool->Page(M).BtnRead->click();
    QVERIFY(idle());
    QVERIFY(!m_tool->Page(M).EGrpConf->GetEditText(0).isEmpty());
  }

  // A device that refuses every block telegram, whatever the level: the refusal asks for access once, the
  // grant starts the job again, and the refusal that follows ends it with the message - nothing shown
  // as read or written, programming mode off when the job reached it, the page free.
  void refusedWhateverTheLevel_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("fault");
    QTest::newRow("master write, nak") << 0 << true << u"nak:100000@27A1"_s;
    QTest::newRow("slave write, denied") << 1 << true << u"denied:100000@27A1"_s;
    QTest::newRow("master read, nak") << 0 << false << u"nak:100000@0791"_s;
    QTest::newRow("slave read, denied") << 1 << false << u"denied:100000@0791"_s;
  }
  void refusedWhateverTheLevel() {
    QFETCH(int, page);
    QFETCH(bool, write);
    QFETCH(QString, fault);
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    TfrmFSoE* tool = m_tool;
    const TFSoEPage p = TFSoEPage(page);
    TfrmFSoE::TPage& g = tool->Page(p);
    g.BtnRead->click();  // the page's rows as the device holds them
    QVERIFY(idle());
    sim.ClearRequests();
    const QByteArray device = sim.DataBlock(FSoEBlockNumber(p));
    const quint16 cell = sim.InfoValue(FSoECrcInfoNr(p));
    GrantAccess(*m_rig);
    QVERIFY(sim.InjectFault(fault));
    const qsizetype shownBefore = m_rig->Prompts.Shown().size();
    m_rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    QSignalSpy ended(&tool->Core(), &TCComToolCore::JobEnded);
    if (write) g.EGrpConf->SetEditText(0, u"9"_s);
    (write ? g.BtnStartWrite : g.BtnRead)->click();
    QVERIFY(QTest::qWaitFor([&] { return m_rig->Prompts.AllAnswered() && !tool->Core().PageBusy(p); }, WaitMs));
    QVERIFY(idle());
    QTest::qWait(300);
    sim.ClearFaults();
    RefuseAccess(*m_rig);
    QCOMPARE(m_rig->Prompts.Shown().mid(shownBefore), QStringList{u"message: Error during data transfer!"_s});
    QCOMPARE(m_rig->AccessRequests, 1);
    const QList<QByteArray> sent = sim.Requests();
    const quint8 service = write ? 0xA1 : 0x91;
    QCOMPARE(BlockChunks(sent, service), (QStringList{u"0/32"_s, u"0/32"_s}));
    QCOMPARE(CComHourglassCount(tool), 0);
    QVERIFY(!sim.ProgrammingMode());
    QCOMPARE(sim.DataBlock(FSoEBlockNumber(p)), device);
    QCOMPARE(sim.InfoValue(FSoECrcInfoNr(p)), cell);
    if (write) {
      QCOMPARE(ended.size(), 1);
      QCOMPARE(ended.first().value(0).toBool(), false);
      QCOMPARE(Count(sent, Framed("03 10 00")), 1);
      QCOMPARE(sent.constLast(), Framed("03 10 00"));
    } else {
      QCOMPARE(Rows(*g.EGrpConf), QStringList(g.EGrpConf->RowCount(), QString()));
      QCOMPARE(Count(sent, Framed("03 10 FF")), 0);
    }
    // The rows read again for the rows below.
    g.BtnRead->click();
    QVERIFY(idle());
  }

  // Each way a master write fails: the message, the flags cleared, programming mode off exactly when
  // the job reached it, nothing hangs.
  void failures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("infoFirst");  // the fault aims at the block infos, read again first
    QTest::addColumn<QString>("message");  // empty: the write goes through
    QTest::addColumn<bool>("off");
    QTest::addColumn<int>("access");  // access requests
    QTest::addColumn<int>("level");   // the device's access level
    const QString transfer = u"Error during data transfer!"_s;
    QTest::newRow("silence at GetMode") << u"silence:20@0211"_s << false << transfer << false << 0 << 255;
    QTest::newRow("silence at a chunk") << u"silence:20@27A1"_s << false << transfer << true << 0 << 255;
    QTest::newRow("level 0: programming mode on refused, access refused")
        << QString() << false << u"No Access"_s << false << 1 << 0;
    QTest::newRow("nak at GetMode") << u"nak@0211"_s << false << u"Nack bei GetMode!!"_s << false << 0 << 255;
    QTest::newRow("nak at a chunk") << u"nak@27A1"_s << false << u"No Access"_s << true << 1 << 255;
    QTest::newRow("denied, access refused") << u"denied@27A1"_s << false << u"No Access"_s << true << 1 << 255;
    QTest::newRow("invcrc at the CRC cell") << u"invcrc:20@0661108D"_s << false << transfer << true << 0 << 255;
    QTest::newRow("nak at 0x8006") << u"nak@068480060E00"_s << false << transfer << true << 0 << 255;
    QTest::newRow("busy:3") << u"busy:3"_s << false << QString() << true << 0 << 255;
    QTest::newRow("accept=10") << u"accept=10:50@27A1"_s << false << QString() << true << 0 << 255;
    QTest::newRow("telsize=0") << u"telsize=0@04A0"_s << true << u"Size oder Tel-Size des Blocks fehlt!"_s << false << 0 << 255;
    QTest::newRow("blocksize=500") << u"blocksize=500@04A0"_s << true << u"Der Block meldet 500 Bytes, die Konfiguration hat 416!"_s << false << 0 << 255;
    // Last: the line comes back, the protocol stays closed.
    QTest::newRow("disconnect=2000") << u"disconnect=2000@0211"_s << false << transfer << false << 0 << 255;
  }
  void failures() {
    QFETCH(QString, fault);
    QFETCH(bool, infoFirst);
    QFETCH(QString, message);
    QFETCH(bool, off);
    QFETCH(int, access);
    QFETCH(int, level);
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    TfrmFSoE* tool = m_tool;
    TFSoECore& core = tool->Core();
    sim.SetAccessLevel(level);
    if (!fault.isEmpty()) QVERIFY(sim.InjectFault(fault));
    if (infoFirst) {
      tool->Page(M).BtnK10_0->click();
      QVERIFY(idle());
      sim.ClearRequests();
    }
    if (!message.isEmpty()) m_rig->Prompts.ExpectMessage(message);
    QSignalSpy ended(&core, &TCComToolCore::JobEnded);
    tool->Page(M).BtnStartWrite->click();
    if (!infoFirst) {
      QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
      QCOMPARE(ended.takeFirst().value(0).toBool(), message.isEmpty());
    }
    QVERIFY2(m_rig->Prompts.AllAnswered(), qPrintable(m_rig->Prompts.Shown().join(u'|')));
    QVERIFY(!core.Busy() && !core.PageBusy(M) && !core.PageBusy(S));
    QCOMPARE(CComHourglassCount(tool), 0);
    QCOMPARE(m_rig->AccessRequests, access);
    const QList<QByteArray> sent = sim.Requests();
    QCOMPARE(Count(sent, Framed("03 10 00")), off ? 1 : 0);
    if (off) QCOMPARE(sent.constLast(), Framed("03 10 00"));
    if (infoFirst) QCOMPARE(sent, QList<QByteArray>());
    QVERIFY(!sim.ProgrammingMode());
    if (message.isEmpty()) QCOMPARE(sim.InfoValue(4237), FSoEConfigCrc(QByteArrayView(sim.DataBlock(21)).first(414)));
    if (infoFirst) {
      sim.ClearFaults();
      tool->Page(M).BtnK10_0->click();
      QVERIFY(idle());
    }
  }

 private:
  // Both pages' own jobs and the write job through.
  bool idle() {
    return QTest::qWaitFor(
        [&] {
          const TFSoECore& c = m_tool->Core();
          return !c.Busy() && !c.PageBusy(M) && !c.PageBusy(S);
        },
        WaitMs);
  }
  // The window open and idle, the device at level FF with programming mode off and no fault waiting.
  bool ready() {
    if (!m_rig || !m_tool) return false;
    Simulator& sim = m_rig->Sim();
    sim.SetProgrammingMode(false);
    sim.SetAccessLevel(255);
    sim.SetBlockBusyPolls(2);
    sim.ClearBlockWrites();
    if (!idle() || !m_rig->Ready(WaitMs)) return false;
    return QTest::qWaitFor([&] { return !m_tool->Page(M).EGrpK10_0->GetEditText(0).isEmpty(); }, WaitMs);
  }

  std::unique_ptr<TToolWindowRig> m_rig;
  TfrmFSoE* m_tool = nullptr;
};

QTEST_MAIN(TestFSoE)
#include "tst_fsoe.moc"
