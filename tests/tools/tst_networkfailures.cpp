// The network parameter tool's write when it fails at each of its steps,
// in the running program against the simulator: the step's message, the
// busy flag cleared, programming mode off exactly when the job had reached
// it. One window serves every row.

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "tools/toolwindows.h"
#include "tools/ccom/network.h"
#include "shell/windowregistry.h"
#include "tests/tools/toolwindowrig.h"
#include "tests/shell/accessrig.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int WaitMs = 30000;
}  // namespace

class TestNetworkFailures : public QObject {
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

  // The window closed while its write has programming mode on: off still reaches the device.
  void closeDuringWrite() {
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    m_tool->Core().SettleMs = 60000;  // the write waits after its name block
    sim.ClearBlockWrites();
    sim.ClearRequests();
    m_tool->BtnGetMode->click();
    QVERIFY(QTest::qWaitFor([&] { return sim.BlockWrites().size() == 3; }, WaitMs));
    QVERIFY(sim.ProgrammingMode());
    const QObject* owner = m_tool;
    QVERIFY(CComHourglassCount(owner) > 0);
    ToolFrames(*m_rig->Form, u"frmNetwork"_s).value(0)->close();
    m_tool = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return !sim.ProgrammingMode(); }, WaitMs));
    QCOMPARE(sim.Requests().constLast(), Framed("03 10 00"));
    QCOMPARE(CComHourglassCount(owner), 0);
    QVERIFY(!QGuiApplication::overrideCursor());
  }

  // Each way a write fails: the messages, programming mode off exactly when
  // the job had reached it, the buttons live again. A write that ends for
  // want of access says so, also when the dialog's grant ("OK") left the
  // level below FF.
  void failures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("busyPolls");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("level");  // the device's access level when "&Write" is pressed
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("off");
    QTest::addColumn<int>("grant");     // the item the access dialog grants (-1: it is closed)
    QTest::addColumn<int>("accesses");  // access dialogs
    const QStringList comm{u"No communication"_s}, transfer{u"Error during data transfer"_s};
    const QStringList noAccess{u"No Access"_s};
    QTest::newRow("GetMode refused") << u"nak@0211"_s << 2 << -1 << 255
                                     << QStringList{u"Nack bei GetMode!!"_s} << false << -1 << 0;
    QTest::newRow("GetMode silent") << u"silence:20@0211"_s << 2 << -1 << 255 << comm << false << -1 << 0;
    QTest::newRow("programming mode on silent")
        << u"silence:20@0310FF"_s << 2 << -1 << 255 << comm << false << -1 << 0;
    QTest::newRow("programming mode on refused, access refused")
        << u"nak@0310FF"_s << 2 << -1 << 255 << noAccess << false << -1 << 1;
    QTest::newRow("level too low, access refused")
        << QString() << 2 << -1 << 0 << noAccess << false << -1 << 1;
    // The user takes level 100 and the dialog says "OK"; the device then reports 00/64.
    QTest::newRow("level still too low after the grant")
        << QString() << 2 << -1 << 0 << QStringList{u"OK"_s, u"No Access"_s} << false << 5 << 1;
    QTest::newRow("block write refused, access refused")
        << u"nak@17A1"_s << 2 << -1 << 255 << noAccess << true << -1 << 1;
    QTest::newRow("block write denied, access refused")
        << u"denied@17A1"_s << 2 << -1 << 255 << noAccess << true << -1 << 1;
    QTest::newRow("block write silent") << u"silence:20@17A1"_s << 2 << -1 << 255 << comm << true << -1 << 0;
    QTest::newRow("K6 refused") << u"nak@0A62"_s << 2 << -1 << 255 << transfer << true << -1 << 0;
    QTest::newRow("K6 inverted CRC") << u"invcrc:20@0A62"_s << 2 << -1 << 255 << comm << true << -1 << 0;
    QTest::newRow("0x8004 refused") << u"nak@068480040C00"_s << 2 << -1 << 255 << transfer << true << -1 << 0;
    QTest::newRow("0x8004 short") << u"short@068480040C00"_s << 0 << -1 << 255
                                  << QStringList{u"Invalid Slaveanswer on Request 06 84 80 04 xx xx"_s}
                                  << true << -1 << 0;
    QTest::newRow("0x8004 status 2") << QString() << 2 << 2 << 255 << transfer << true << -1 << 0;
    QTest::newRow("0x8004 busy for ever") << QString() << 1000000 << -1 << 255 << comm << true << -1 << 0;
    QTest::newRow("4205 refused") << u"nak@0661106D"_s << 2 << -1 << 255 << transfer << true << -1 << 0;
    QTest::newRow("0x8006 refused") << u"nak@068480060C00"_s << 2 << -1 << 255 << transfer << true << -1 << 0;
    // A device that refuses the block whatever the level: the grant writes it again, then the job ends.
    QTest::newRow("block write refused after the grant")
        << u"nak:100000@17A1"_s << 2 << -1 << 255 << transfer << true << 0 << 1;
    QTest::newRow("disconnect at GetMode")
        << u"disconnect=2000@0211"_s << 2 << -1 << 255 << comm << false << -1 << 0;
  }
  void failures() {
    QFETCH(QString, fault);
    QFETCH(int, busyPolls);
    QFETCH(int, status);
    QFETCH(int, level);
    QFETCH(QStringList, messages);
    QFETCH(bool, off);
    QFETCH(int, grant);
    QFETCH(int, accesses);
    QVERIFY(ready());
    m_grant = grant;
    m_accesses = 0;
    Simulator& sim = m_rig->Sim();
    ScriptedPrompts& prompts = m_rig->Prompts;
    TfrmNetwork* tool = m_tool;
    TNetworkCore& core = tool->Core();
    sim.SetBlockBusyPolls(busyPolls);
    sim.SetBlockServiceStatus(status);
    sim.SetAccessLevel(level);
    sim.ClearRequests();
    sim.ClearInfoWrites();
    sim.ClearBlockWrites();
    if (!fault.isEmpty()) QVERIFY(sim.InjectFault(fault));
    for (const QString& m : messages) prompts.ExpectMessage(m);
    QSignalSpy ended(&core, &TNetworkCore::JobEnded);
    tool->BtnGetMode->click();
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, WaitMs));
    QCOMPARE(ended.takeFirst().value(0).toBool(), false);
    QVERIFY2(prompts.AllAnswered(), qPrintable(prompts.Shown().join(u'|')));
    QVERIFY(!core.Busy());
    QVERIFY(tool->BtnGetMode->isEnabled() && tool->BtnReadNetwork->isEnabled());
    QCOMPARE(IndexOf(sim.Requests(), Framed("03 10 00")) >= 0, off);
    if (off) QVERIFY(!sim.ProgrammingMode());
    // Before programming mode was reached nothing at all was written.
    if (!off) QVERIFY(sim.InfoWrites().isEmpty() && sim.BlockWrites().isEmpty());
    QTest::qWait(200);
    m_grant = -1;
    QVERIFY(ended.isEmpty());
    QCOMPARE(m_accesses, accesses);
  }

 private:
  // The main window, and the tool's window open with short waits.
  bool ensure() {
    if (!m_rig) {
      m_rig = std::make_unique<TToolWindowRig>();
      if (!m_rig->Start()) return false;
      m_rig->Form->Access->SetAccessRunner([this](AccessLevelSession* s) {
        ++m_accesses;
        if (m_grant < 0) return s->Close();
        TAccessSeen seen;
        ScriptedAccessUser({m_grant, QString(), 0, false}, seen)(s);
      });
    }
    if (!m_tool) {
      m_tool = m_rig->Open<TfrmNetwork>(u"frmNetwork"_s);
      if (!m_tool) return false;
      m_tool->Core().SettleMs = 50;
      m_tool->Core().Confirm()->DeadlineMs = 800;
    }
    return true;
  }

  // The window open, its block infos read, valid input in its edits; the device at level FF with
  // programming mode off and no fault waiting.
  bool ready() {
    if (!ensure()) return false;
    Simulator& sim = m_rig->Sim();
    sim.ClearFaults();
    sim.SetBlockServiceStatus(-1);
    sim.SetBlockBusyPolls(2);
    sim.SetProgrammingMode(false);
    sim.SetAccessLevel(255);
    if (!QTest::qWaitFor([&] { return sim.IsConnected() && ActiveProtocol && ActiveProtocol->IsOpen(); }, WaitMs))
      return false;
    if (!QTest::qWaitFor([&] { return !m_tool->EGrpK10_0->GetEditText(0).isEmpty() && !m_tool->Core().Busy(); },
                         WaitMs))
      return false;
    m_tool->EdtName->setText(u"N"_s);
    m_tool->EdtIPAdr->setText(u"192.0.2.20"_s);
    m_tool->EdtSubNetAdr->setText(u"255.255.255.0"_s);
    m_tool->EdtGatewayAdr->setText(u"192.0.2.1"_s);
    return true;
  }

  std::unique_ptr<TToolWindowRig> m_rig;
  TfrmNetwork* m_tool = nullptr;
  int m_grant = -1;  // the item the access dialog grants, -1: closed
  int m_accesses = 0;
};

QTEST_MAIN(TestNetworkFailures)
#include "tst_networkfailures.moc"
