// The network parameter tool in the running program: the real main window
// with the ChipCom protocol open on the simulator's pseudo-terminal opens it
// from Development > Netzwerk > "IP-Adr"; the test works its controls as a
// user does and checks what the device received and holds. The address
// packing is checked on its own first; the failures are tst_networkfailures.

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "bus/busprot.h"
#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "tools/toolwindows.h"
#include "tools/ccom/network.h"
#include "shell/devicetable.h"
#include "shell/langtables.h"
#include "shell/toolmenus.h"
#include "shell/windowregistry.h"
#include "sim/simwire.h"
#include "tests/shell/accessrig.h"
#include "tests/shell/mainformrig.h"
#include "tests/support/scriptedprompts.h"
#include "tests/tools/toolwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

const QString FormName = u"frmNetwork"_s;
constexpr int WaitMs = 30000;

QList<QMdiSubWindow*> Tools(const TMainForm& form) { return ToolFrames(form, FormName); }

}  // namespace

class TestNetwork : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { RegisterToolWindows(TWindowRegistry::Instance()); }
  void init() { TLangTexts::Instance().SetLanguage(LangGerman); }

  void packing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("documentation address") << u"192.0.2.20"_s << true << 192 << 5122;
    QTest::newRow("all 255") << u"255.255.255.255"_s << true << 0xFFFF << 0xFFFF;
    QTest::newRow("blanks around") << u" 10.0.0.1 "_s << true << 10 << 256;
    QTest::newRow("octet 300") << u"300.1.2.3"_s << false << 0 << 0;
    QTest::newRow("three octets") << u"1.2.3"_s << false << 0 << 0;
    QTest::newRow("five octets") << u"1.2.3.4.5"_s << false << 0 << 0;
    QTest::newRow("empty octet") << u"1..2.3"_s << false << 0 << 0;
    QTest::newRow("negative") << u"-1.2.3.4"_s << false << 0 << 0;
    QTest::newRow("letters") << u"a.b.c.d"_s << false << 0 << 0;
    QTest::newRow("empty") << QString() << false << 0 << 0;
  }
  void packing() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    const auto packed = NetPackAddress(text);
    QCOMPARE(packed.has_value(), ok);
    if (!ok) return;
    QFETCH(int, low);
    QFETCH(int, high);
    QCOMPARE(int((*packed)[0]), low);
    QCOMPARE(int((*packed)[1]), high);
    QCOMPARE(NetUnpackAddress((*packed)[0], (*packed)[1]), text.trimmed());
  }

  void textTable() {
    TLangTable table;
    ReadToolTextTable(u":/lang/tools/network.txt"_s, FormName, table);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(table.Find(u"frmNetwork.Caption"_s)->Texts[LangGerman], u"Netzwerkparameter"_s);
    QCOMPARE(table.Find(u"frmNetwork.NackGetMode"_s)->Texts[LangGerman], u"Nack bei GetMode!!"_s);
  }

  // The window from the menu: infos, read, writes from both modes, the
  // access road both ways, a device that takes part of a chunk, bad input.
  // The window is captioned with the current device's name, as it was when
  // the window opened; without a current device, with its own caption.
  void captionIsTheCurrentDevice() {
    QMdiArea area;
    const QString before = DeviceTable().Current().Name;
    DeviceTable().Current().Name = u"HLD 500 -Fw03"_s;
    QMdiSubWindow* frame =
        OpenToolWindow(&area, TWindowRegistry::Instance(), TWindowServices{}, u"frmNetwork"_s, u"IP-Adr"_s);
    DeviceTable().Current().Name = before;
    QVERIFY(frame);
    QCOMPARE(frame->windowTitle(), u"HLD 500 -Fw03"_s);
  }

  void wholeRoad() {
    TMainFormRig rig;
    QVERIFY(rig.StartSim());
    rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n", QByteArray(), 1);
    ScriptedPrompts prompts;
    TMainForm& form = rig.Start();
    form.show();
    QVERIFY(ActiveProtocol && ActiveProtocol->IsOpen());
    Simulator& sim = *rig.Sim;
    sim.ClearRequests();

    // Development > Netzwerk > IP-Adr, twice: one window; K9.0, then K10.0,
    // which waits for K9.0 when that answers later than K10.0 was due.
    QVERIFY(sim.InjectFault(u"late=700@04900001"_s));
    QAction* item = form.Item(u"mnuTool_frmNetwork"_s);
    QVERIFY(item);
    item->trigger();
    item->trigger();
    QCOMPARE(Tools(form).size(), 1);
    QMdiSubWindow* frame = Tools(form).constFirst();
    auto* tool = qobject_cast<TfrmNetwork*>(frame->widget());
    QVERIFY(tool);
    TNetworkCore& core = tool->Core();
    QCOMPARE(frame->windowTitle(), u"Netzwerkparameter"_s);
    QVERIFY(!tool->BtnK9_0->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return !tool->EGrpK10_0->GetEditText(0).isEmpty(); }, WaitMs));
    QCOMPARE(sim.Requests().value(0), Framed("04 90 00 01"));
    QCOMPARE(sim.Requests().value(1), Framed("04 A0 00 01"));
    QCOMPARE(tool->EGrpK9_0->GetEditText(0), u"40"_s);
    QCOMPARE(tool->EGrpK9_0->GetEditText(1), u"16"_s);
    QCOMPARE(tool->EGrpK10_0->GetEditText(2), u"100"_s);
    QCOMPARE(tool->EGrpK10_0->GetEditText(3), u"0"_s);
    tool->ChkBxShowButtons->click();
    QVERIFY(tool->BtnK9_0->isVisible());

    // Read: the name from three chunks, then the addresses.
    sim.ClearRequests();
    tool->BtnReadNetwork->click();
    QVERIFY(core.Busy());
    QVERIFY(QTest::qWaitFor([&] { return !core.Busy(); }, WaitMs));
    QCOMPARE(BlockChunks(sim.Requests(), 0x91), (QStringList{u"0/16"_s, u"16/16"_s, u"32/8"_s}));
    QCOMPARE(tool->EdtName->text(), u"VARNIK-NET"_s);
    QCOMPARE(tool->EdtIPAdr->text(), u"192.0.2.20"_s);
    QCOMPARE(tool->EdtSubNetAdr->text(), u"255.255.255.0"_s);
    QCOMPARE(tool->EdtGatewayAdr->text(), u"192.0.2.1"_s);
    QCOMPARE(tool->EgrpInfonr->GetEditText(1), u"5122"_s);

    // Write from programming mode off at level FF: on, the name in chunks,
    // the changed address, the confirmation with its busy polls, the check
    // cell, the copy service, off.
    sim.SetAccessLevel(255);
    sim.SetProgrammingMode(false);
    sim.ClearRequests();
    sim.ClearInfoWrites();
    tool->EdtName->setText(u"NETZ-7"_s);
    tool->EdtIPAdr->setText(u"192.0.2.21"_s);
    QSignalSpy ended(&core, &TNetworkCore::JobEnded);
    tool->BtnGetMode->click();
    QVERIFY(!tool->BtnGetMode->isEnabled() || core.Busy());
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QCOMPARE(ended.takeFirst().value(0).toBool(), true);
    QList<QByteArray> sent = sim.Requests();
    QCOMPARE(sent.value(0), Framed("02 11"));
    QCOMPARE(sent.value(1), Framed("03 10 FF"));
    QCOMPARE(BlockChunks(sent, 0xA1), (QStringList{u"0/16"_s, u"16/16"_s, u"32/8"_s}));
    QCOMPARE(sim.DataBlock(1), QByteArray("NETZ-7").leftJustified(40, '\0'));
    QCOMPARE(sim.InfoWrites().value(0).Number, quint16(4207));
    QCOMPARE(sim.InfoWrites().value(0).Value, quint16(2 + 256 * 21));
    const int start = IndexOf(sent, Framed("06 84 80 04 0C 00"));
    QVERIFY(start > 0);
    QCOMPARE(sent.value(start + 1), Framed("06 84 80 04 0C 01"));
    QCOMPARE(sent.value(start + 2), Framed("06 84 80 04 0C 01"));
    QCOMPARE(sim.CheckCellWrites().size(), 1);
    QCOMPARE(sim.CheckCellWrites()[0].Number, quint16(4205));
    QVERIFY(sim.CheckCellWrites()[0].Matches);
    QVERIFY(IndexOf(sent, Framed("06 84 80 06 0C 00"), start) > start);
    QCOMPARE(sent.constLast(), Framed("03 10 00"));
    QVERIFY(!sim.ProgrammingMode());
    QVERIFY(!core.Busy());

    // From on/FF: no programming mode on; nothing changed since: all six written.
    sim.SetProgrammingMode(true);
    sim.ClearRequests();
    sim.ClearInfoWrites();
    tool->BtnGetMode->click();
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QVERIFY(ended.takeFirst().value(0).toBool());
    sent = sim.Requests();
    QCOMPARE(sent.value(0), Framed("02 11"));
    QCOMPARE(IndexOf(sent, Framed("03 10 FF")) > 0, true);  // only the extra one with the first chunk
    QCOMPARE(sim.InfoWrites().size(), 7);                    // six addresses and the check cell
    QCOMPARE(sent.constLast(), Framed("03 10 00"));

    // A level below FF: the access dialog; its grant resumes the write.
    sim.SetAccessLevel(10);
    sim.SetProgrammingMode(false);
    sim.ClearRequests();
    TAccessSeen seen;
    const auto user = ScriptedAccessUser({0, QString(), 0, false}, seen);
    form.Access->SetAccessRunner([&](AccessLevelSession* s) {
      user(s);
      sim.SetAccessLevel(255);  // what the dialog granted, as the write needs it
    });
    tool->BtnGetMode->click();
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QVERIFY(ended.takeFirst().value(0).toBool());
    QCOMPARE(seen.Dialogs, 1);
    sent = sim.Requests();
    QCOMPARE(IndexOf(sent, Framed("02 11"), 1) > 0, true);  // asked again after the grant
    QCOMPARE(sent.constLast(), Framed("03 10 00"));

    // Refused: the job ends saying so, programming mode was never switched on.
    sim.SetAccessLevel(10);
    sim.ClearRequests();
    form.Access->SetAccessRunner([&](AccessLevelSession* s) { s->Close(); });
    prompts.ExpectMessage(u"No Access"_s);
    tool->BtnGetMode->click();
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QVERIFY(!ended.takeFirst().value(0).toBool());
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(sim.Requests(), QList<QByteArray>{Framed("02 11")});
    QVERIFY(tool->BtnReadNetwork->isEnabled());

    // A refused block chunk asks for access; the grant writes the block again from its start.
    sim.SetAccessLevel(255);
    sim.ClearBlockWrites();
    TAccessSeen again;
    const auto grant = ScriptedAccessUser({0, QString(), 0, false}, again);
    form.Access->SetAccessRunner([&](AccessLevelSession* s) {
      grant(s);
      sim.SetAccessLevel(255);
    });
    QVERIFY(sim.InjectFault(u"nak@17A1"_s));
    tool->BtnGetMode->click();
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QVERIFY(ended.takeFirst().value(0).toBool());
    QCOMPARE(again.Dialogs, 1);
    QCOMPARE(sim.BlockWrites().size(), 3);
    QCOMPARE(sim.BlockWrites()[0].Offset, quint16(0));

    // A device that takes ten bytes of the first chunk: the next starts at 10.
    sim.SetAccessLevel(255);
    sim.ClearBlockWrites();
    QVERIFY(sim.InjectFault(u"accept=10@17A1"_s));
    tool->BtnGetMode->click();
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QVERIFY(ended.takeFirst().value(0).toBool());
    const QList<SimBlockWrite> writes = sim.BlockWrites();
    QCOMPARE(writes.size(), 3);
    QCOMPARE(writes[0].Taken, 10);
    QCOMPARE(writes[1].Offset, quint16(10));
    QCOMPARE(writes[1].Data.size(), 16);
    QCOMPARE(writes[2].Offset, quint16(26));
    QCOMPARE(writes[2].Data.size(), 14);

    // Bad input: refused, nothing sent.
    sim.ClearRequests();
    prompts.ExpectMessage(u"IP-Adr: Value out of limits!"_s);
    tool->EdtIPAdr->setText(u"300.1.2.3"_s);
    tool->BtnGetMode->click();
    prompts.ExpectMessage(u"länger als der Block"_s);
    tool->EdtIPAdr->setText(u"192.0.2.20"_s);
    tool->EdtName->setText(QString(41, u'x'));
    tool->BtnGetMode->click();
    prompts.ExpectMessage(u"8-Bit"_s);
    tool->EdtName->setText(u"Netz\u20AC"_s);
    tool->BtnGetMode->click();
    QVERIFY(prompts.AllAnswered());
    QTest::qWait(200);
    QVERIFY(sim.Requests().isEmpty());
    QVERIFY(!core.Busy());

    frame->close();
    QVERIFY(QTest::qWaitFor([&] { return Tools(form).isEmpty(); }, WaitMs));
  }

};

QTEST_MAIN(TestNetwork)
#include "tst_network.moc"
