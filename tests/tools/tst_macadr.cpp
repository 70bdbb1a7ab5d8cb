// The MAC-address and production-data tool: the MAC text both ways on its
// own, then the window in the running program from Development > Netzwerk >
// "MacAdr" against the simulator: the read order and its text, writes with
// the confirmation or the check value by hand, bad input, and a failure at
// each step of a write.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "tools/toolwindows.h"
#include "tools/ccom/macadr.h"
#include "shell/langtables.h"
#include "shell/windowregistry.h"
#include "tests/tools/toolwindowrig.h"
#include "tests/shell/accessrig.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 30000;

// The numbers of every K5 read the device saw, in order.
QList<int> ReadNumbers(const QList<QByteArray>& requests) {
  QList<int> numbers;
  for (const QByteArray& r : requests) {
    if (r.size() < 3 || (quint8(r[1]) & 0xF0) != 0x50) continue;
    const int n = quint8(r[1]) & 0x0F;
    for (int k = 0; k < n; ++k) numbers << (quint8(r[2 + 2 * k]) << 8 | quint8(r[3 + 2 * k]));
  }
  return numbers;
}

}  // namespace

class TestMacAdr : public QObject {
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

  void macText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("shown");  // MacAdrText of the bytes read
    const QString mac = u"00:1B:2C:3D:4E:5F:"_s;
    QTest::newRow("colons, trailing") << mac << true << mac;
    QTest::newRow("colons") << u"00:1B:2C:3D:4E:5F"_s << true << mac;
    QTest::newRow("dashes") << u"00-1B-2C-3D-4E-5F"_s << true << mac;
    QTest::newRow("lower case, blanks") << u"00 1b 2c 3d 4e 5f "_s << true << mac;
    QTest::newRow("short") << u"00:1B:2C:3D:4E"_s << false << QString();
    QTest::newRow("non-hex") << u"00:1B:2C:3D:4E:5G:"_s << false << QString();
    QTest::newRow("no separators") << u"001B2C3D4E5F"_s << false << QString();
    QTest::newRow("hex digit as separator") << u"00A1BA2CA3DA4EA5F"_s << false << QString();
    QTest::newRow("empty") << QString() << false << QString();
  }
  void macText() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    const auto bytes = ParseMacAdrText(text);
    QCOMPARE(bytes.has_value(), ok);
    if (!ok) return;
    QFETCH(QString, shown);
    QCOMPARE(MacAdrText(*bytes), shown);
  }

  void textTable() {
    const QString file = u":/lang/tools/macadr.txt"_s;
    QVERIFY(ToolLangTableFiles().contains(file));
    TLangTable table;
    QVERIFY(ReadLangTable(file, table));
    QVERIFY2(table.Errors.isEmpty(), qPrintable(table.Errors.join(u'\n')));
    QCOMPARE(table.Find(u"frmMacAdr.Caption"_s)->Texts[LangGerman], u"Mac-Adresse"_s);
  }

  void readAndWrite() {
    QVERIFY(start());
    Simulator& sim = m_rig->Sim();
    TfrmMacAdr* tool = m_tool;
    TMacAdrCore& core = tool->Core();
    QCOMPARE(ToolFrames(*m_rig->Form, u"frmMacAdr"_s).value(0)->windowTitle(), u"Mac-Adresse"_s);
    QVERIFY(!tool->EGrpMacAdr->isEnabled());
    QSignalSpy ended(&core, &TMacAdrCore::JobEnded);

    // Read: the sixteen numbers two by two in list order, the MAC as text.
    sim.ClearRequests();
    tool->BtnRead->click();
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QVERIFY(ended.takeFirst().value(0).toBool());
    QCOMPARE(ReadNumbers(sim.Requests()), (QList<int>{5110, 5111, 5112, 5113, 5114, 5115, 4219, 4217, 4218, 4226,
                                                      4227, 4228, 4229, 4230, 4231, 4216}));
    QCOMPARE(sim.Requests().size(), 8);
    QCOMPARE(tool->EdtMacAdr->text(), u"00:1B:2C:3D:4E:5F:"_s);
    const QList<int> rows{0, 27, 44, 61, 78, 95};
    for (int i = 0; i < 6; ++i) QCOMPARE(tool->EGrpMacAdr->GetEditText(i), QString::number(rows[i]));
    QCOMPARE(tool->EGrpParas->GetEditText(3), u"1234"_s);  // ID-Nr Low

    // Write with "-" between the groups: the changed bytes, the confirmation,
    // the check cell, the MAC service, programming mode off.
    sim.SetAccessLevel(255);
    sim.SetProgrammingMode(false);
    sim.ClearRequests();
    sim.ClearInfoWrites();
    tool->EdtMacAdr->setText(u"00-1B-2C-3D-4E-60"_s);
    tool->BtnGetMode->click();
    QVERIFY(!tool->BtnRead->isEnabled());
    QVERIFY(!tool->BtnGetMode->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QVERIFY(ended.takeFirst().value(0).toBool());
    QVERIFY(tool->BtnRead->isEnabled());
    QList<QByteArray> sent = sim.Requests();
    QCOMPARE(sent.value(0), Framed("02 11"));
    QCOMPARE(sent.value(1), Framed("03 10 FF"));
    QCOMPARE(sim.InfoValue(5115), quint16(0x60));
    QCOMPARE(sim.InfoWrites().value(0).Number, quint16(5115));
    const int confirm = IndexOf(sent, Framed("06 84 80 04 E1 00"));
    QVERIFY(confirm > 0);
    QCOMPARE(sim.CheckCellWrites().size(), 1);
    QCOMPARE(sim.CheckCellWrites()[0].Number, quint16(4216));
    QVERIFY(sim.CheckCellWrites()[0].Matches);
    const int service = IndexOf(sent, Framed("06 84 80 10 E1 00"), confirm);
    QVERIFY(service > confirm);
    QCOMPARE(sent.value(service + 1), Framed("06 84 80 10 E1 01"));
    QCOMPARE(sent.constLast(), Framed("03 10 00"));
    QVERIFY(!sim.ProgrammingMode());

    // Nothing changed since: all sixteen written (and the check cell once more).
    sim.ClearInfoWrites();
    tool->BtnGetMode->click();
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QVERIFY(ended.takeFirst().value(0).toBool());
    QCOMPARE(sim.InfoWrites().size(), 17);

    // The check value by hand: 4216 := the CRC row, no 0x8004, 0x8010 follows.
    sim.ClearRequests();
    sim.ClearInfoWrites();
    tool->ChkBxManuellerCRC->setChecked(true);
    tool->EGrpParas->SetEditText(9, u"171"_s);
    tool->BtnGetMode->click();
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QVERIFY(ended.takeFirst().value(0).toBool());
    sent = sim.Requests();
    QCOMPARE(IndexOf(sent, Framed("06 84 80 04 E1 00")), -1);
    const int cell = IndexOf(sent, Framed("06 61 10 78 00 AB"));
    QVERIFY(cell > 0);
    QVERIFY(IndexOf(sent, Framed("06 84 80 10 E1 00"), cell) > cell);
    QCOMPARE(sim.InfoValue(4216), quint16(171));
    QCOMPARE(sent.constLast(), Framed("03 10 00"));
    tool->ChkBxManuellerCRC->setChecked(false);

    // Bad input: refused, nothing sent.
    sim.ClearRequests();
    m_rig->Prompts.ExpectMessage(u"sechs Gruppen"_s);
    tool->EdtMacAdr->setText(u"00:1B:2C"_s);
    tool->BtnGetMode->click();
    m_rig->Prompts.ExpectMessage(u"Busreg Value out of limits!"_s);
    tool->EdtMacAdr->setText(u"00:1B:2C:3D:4E:5F:"_s);
    tool->EGrpParas->SetEditText(0, u"256"_s);
    tool->BtnGetMode->click();
    m_rig->Prompts.ExpectMessage(u"ID-Nr Low Value out of limits!"_s);
    tool->EGrpParas->SetEditText(0, u"1"_s);
    tool->EGrpParas->SetEditText(3, u"65536"_s);
    tool->BtnGetMode->click();
    QVERIFY(m_rig->Prompts.AllAnswered());
    QTest::qWait(200);
    QVERIFY(sim.Requests().isEmpty());
    tool->EGrpParas->SetEditText(3, u"1234"_s);
  }

  // A byte row shows the low byte of its number; a write gives the device
  // that byte and the rest as it held it, so a value nobody changed goes
  // back exactly as read, and the check cell seals what the device holds.
  void byteRowsKeepTheHighByte_data() {
    QTest::addColumn<int>("nr");
    QTest::addColumn<int>("held");     // what the device holds before the read
    QTest::addColumn<int>("paraRow");  // the production row typed into, -1: none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("mac");   // the MAC text written, empty: as read
    QTest::addColumn<int>("expected");  // what the device holds after the write
    QTest::newRow("bus register unchanged") << 4219 << 0x0103 << -1 << QString() << QString() << 0x0103;
    QTest::newRow("bus register typed") << 4219 << 0x0103 << 0 << u"5"_s << QString() << 0x0105;
    QTest::newRow("NFS type unchanged") << 4218 << 0xFF00 << -1 << QString() << QString() << 0xFF00;
    QTest::newRow("MAC byte changed")
        << 5115 << 0x0A5F << -1 << QString() << u"00:1B:2C:3D:4E:60:"_s << 0x0A60;
    QTest::newRow("word row typed") << 4226 << 0x1234 << 3 << u"65535"_s << QString() << 0xFFFF;
  }
  void byteRowsKeepTheHighByte() {
    QFETCH(int, nr);
    QFETCH(int, held);
    QFETCH(int, paraRow);
    QFETCH(QString, typed);
    QFETCH(QString, mac);
    QFETCH(int, expected);
    QVERIFY(start());
    Simulator& sim = m_rig->Sim();
    TfrmMacAdr* tool = m_tool;
    QSignalSpy ended(&tool->Core(), &TMacAdrCore::JobEnded);
    sim.ClearFaults();
    sim.SetBlockServiceStatus(-1);
    sim.SetBlockBusyPolls(2);
    sim.SetAccessLevel(255);
    sim.SetProgrammingMode(false);
    tool->ChkBxManuellerCRC->setChecked(false);
    const quint16 before = sim.InfoValue(quint16(nr));
    sim.SetInfoValue(quint16(nr), quint16(held));
    tool->BtnRead->click();
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QVERIFY(ended.takeFirst().value(0).toBool());
    if (paraRow >= 0) tool->EGrpParas->SetEditText(paraRow, typed);
    if (!mac.isEmpty()) tool->EdtMacAdr->setText(mac);
    sim.ClearInfoWrites();
    const qsizetype cells = sim.CheckCellWrites().size();
    tool->BtnGetMode->click();
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QVERIFY(ended.takeFirst().value(0).toBool());
    QCOMPARE(sim.InfoValue(quint16(nr)), quint16(expected));
    bool written = false;
    for (const SimInfoWrite& w : sim.InfoWrites())
      if (w.Number == nr) {
        QCOMPARE(w.Value, quint16(expected));
        written = true;
      }
    QVERIFY(written);
    // The seal comes last (with nothing changed the check cell is among the sixteen, too).
    QVERIFY(sim.CheckCellWrites().size() > cells);
    QVERIFY(sim.CheckCellWrites().constLast().Matches);
    QVERIFY(!sim.ProgrammingMode());
    sim.SetInfoValue(quint16(nr), before);
  }

  // A write that fails at one of its steps (the MAC service's own handlers
  // stay for the rest of this simulator's life): the messages, the buttons live
  // again, programming mode off exactly when the job had reached it. A write
  // that ends for want of access says so, also when the dialog's grant
  // ("OK") left the level below FF.
  void failures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("busyPolls");
    QTest::addColumn<int>("macService");  // 0 the device's own, 1 busy for ever, 2 a reply without data
    QTest::addColumn<int>("level");       // the device's access level when "Eintragen" is pressed
    QTest::addColumn<int>("grant");       // the item the access dialog grants (-1: it is closed)
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("off");
    const QStringList transfer{u"Error during data transfer"_s}, comm{u"No communication"_s};
    const QStringList noAccess{u"No Access"_s};
    QTest::newRow("GetMode refused") << u"nak@0211"_s << -1 << 2 << 0 << 255 << -1
                                     << QStringList{u"Nack bei GetMode!!"_s} << false;
    QTest::newRow("programming mode on refused, access refused")
        << u"nak@0310FF"_s << -1 << 2 << 0 << 255 << -1 << noAccess << false;
    QTest::newRow("level too low, access refused")
        << QString() << -1 << 2 << 0 << 0 << -1 << noAccess << false;
    // The user takes level 100 and the dialog says "OK"; the device then reports 00/64.
    QTest::newRow("level still too low after the grant")
        << QString() << -1 << 2 << 0 << 0 << 5 << QStringList{u"OK"_s, u"No Access"_s} << false;
    QTest::newRow("K6 refused") << u"nak@0A62"_s << -1 << 2 << 0 << 255 << -1 << transfer << true;
    QTest::newRow("K6 silent") << u"silence:20@0A62"_s << -1 << 2 << 0 << 255 << -1 << comm << true;
    QTest::newRow("0x8004 refused") << u"nak@06848004E100"_s << -1 << 2 << 0 << 255 << -1 << transfer << true;
    QTest::newRow("0x8004 short") << u"short@06848004E100"_s << -1 << 0 << 0 << 255 << -1
                                  << QStringList{u"Invalid Slaveanswer on Request 06 84 80 04 xx xx"_s}
                                  << true;
    QTest::newRow("0x8004 status 2") << QString() << 2 << 2 << 0 << 255 << -1 << transfer << true;
    QTest::newRow("4216 refused") << u"nak@06611078"_s << -1 << 2 << 0 << 255 << -1 << transfer << true;
    QTest::newRow("0x8010 refused") << u"nak@06848010E100"_s << -1 << 2 << 0 << 255 << -1 << transfer << true;
    // The MAC service answered by a handler from here on.
    QTest::newRow("0x8010 without data")
        << QString() << -1 << 2 << 2 << 255 << -1
        << QStringList{u"Invalid Slaveanswer on Request 06 84 80 10 xx xx"_s} << true;
    QTest::newRow("0x8010 busy for ever") << QString() << -1 << 2 << 1 << 255 << -1 << comm << true;
  }
  void failures() {
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(int, busyPolls);
    QFETCH(int, macService);
    QFETCH(int, level);
    QFETCH(int, grant);
    QFETCH(QStringList, messages);
    QFETCH(bool, off);
    QVERIFY(start());
    Simulator& sim = m_rig->Sim();
    TfrmMacAdr* tool = m_tool;
    TMacAdrCore& core = tool->Core();
    core.Confirm()->DeadlineMs = 800;
    tool->EdtMacAdr->setText(u"00:1B:2C:3D:4E:5F:"_s);
    for (int i = 0; i < MacParaCount; ++i) tool->EGrpParas->SetEditText(i, u"1"_s);
    sim.ClearFaults();
    sim.SetAccessLevel(level);
    sim.SetProgrammingMode(false);
    sim.SetBlockServiceStatus(-1);
    sim.SetBlockBusyPolls(2);
    if (macService > 0) {
      // Only the MAC service misbehaves: the confirmation before it goes through.
      const QByteArray answer = macService == 1 ? QByteArray::fromHex("0100") : QByteArray();
      sim.RegisterServiceCode(0x84, 0x8010, [answer](SimServiceContext& ctx) {
        return ctx.Device->ProgrammingMode() ? SimReply::Of(answer) : SimReply::Nak();
      });
    }
    sim.ClearRequests();
    sim.ClearInfoWrites();
    if (!fault.isEmpty()) QVERIFY(sim.InjectFault(fault));
    if (status >= 0) sim.SetBlockServiceStatus(status);
    if (busyPolls == 0) sim.SetBlockBusyPolls(0);
    for (const QString& m : messages) m_rig->Prompts.ExpectMessage(m);
    m_grant = grant;
    QSignalSpy ended(&core, &TMacAdrCore::JobEnded);
    tool->BtnGetMode->click();
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    m_grant = -1;
    QCOMPARE(ended.takeFirst().value(0).toBool(), false);
    QVERIFY2(m_rig->Prompts.AllAnswered(), qPrintable(m_rig->Prompts.Shown().join(u'|')));
    QVERIFY(!core.Busy());
    QVERIFY(tool->BtnRead->isEnabled() && tool->BtnGetMode->isEnabled());
    QCOMPARE(IndexOf(sim.Requests(), Framed("03 10 00")) >= 0, off);
    // Before programming mode was reached nothing at all was written.
    if (!off) QVERIFY(sim.InfoWrites().isEmpty());
  }

 private:
  bool start() {
    if (m_rig) return true;
    m_rig = std::make_unique<TToolWindowRig>();
    if (!m_rig->Start()) return false;
    m_rig->Form->Access->SetAccessRunner([this](AccessLevelSession* s) {
      if (m_grant < 0) return s->Close();
      TAccessSeen seen;
      ScriptedAccessUser({m_grant, QString(), 0, false}, seen)(s);
    });
    m_rig->Form->Item(u"mnuTool_frmMacAdr"_s)->trigger();
    m_tool = m_rig->Open<TfrmMacAdr>(u"frmMacAdr"_s);
    return m_tool != nullptr && ToolFrames(*m_rig->Form, u"frmMacAdr"_s).size() == 1;
  }

  std::unique_ptr<TToolWindowRig> m_rig;
  TfrmMacAdr* m_tool = nullptr;
  int m_grant = -1;  // the item the access dialog grants, -1: closed
};

QTEST_MAIN(TestMacAdr)
#include "tst_macadr.moc"
