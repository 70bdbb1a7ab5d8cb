// The FSoE configuration check: its reading of the device's replies on its
// own, then the check page in a small host window against the simulator
// after a ChipCom scan: the check with its busy polls, the device's other
// answers, refusals, access, a lost line and closing mid-poll.

#include <QGroupBox>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "bus/ccomjob.h"
#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "shell/windowregistry.h"
#include "tests/shell/accessrig.h"
#include "tests/support/devicewindowrig.h"
#include "tests/tools/toolwindowrig.h"
#include "tools/ccom/fsoecheck.h"
#include "tools/toolwindows.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 30000;
const QString FormName = u"frmFSoE"_s;
const QString Nak = u"Start der Überprüfung: NAK!"_s;
const QString TransferError = u"Error during data transfer!"_s;

// Every check telegram the device saw (those a fault answered included).
QList<QByteArray> CheckRequests(const Simulator& sim) {
  QList<QByteArray> found = sim.Requests();
  found.removeIf([](const QByteArray& r) { return !r.startsWith(ToolHex("06 84 80 13")); });
  return found;
}

// The flag byte (00 start, 01 poll) of every check telegram.
QString Flags(const QList<QByteArray>& telegrams) {
  QStringList flags;
  for (const QByteArray& t : telegrams) flags << (t.size() > 5 ? QString::number(quint8(t[5])) : u"?"_s);
  return flags.join(u' ');
}

// The check page as the FSoE window holds it: in a tab of a window of the
// area, created with the window's context.
struct THostedCheck {
  QPointer<QMdiSubWindow> Frame;
  TFSoECheckPage* Page = nullptr;

  explicit THostedCheck(DeviceWindowRig& rig) {
    auto* host = new QWidget;
    host->setObjectName(FormName);
    host->setAttribute(Qt::WA_DeleteOnClose);
    auto* tabs = new QTabWidget(host);
    auto* tab = new QWidget;
    tab->setObjectName(u"TbShtFSoECheck"_s);
    tabs->addTab(tab, u"Überprüfung"_s);
    Page = new TFSoECheckPage(TWindowContext::ForTool(FormName, u"FSoE"_s, rig.Services()), tab);
    Frame = rig.Area().addSubWindow(host);
    rig.Area().show();
    Frame->show();
  }
  QString Byte(int i) const { return Page->EGrpResponse->GetEditText(i); }
  bool Idle() const {
    return QTest::qWaitFor([&] { return !Page->Core().Busy(); }, WaitMs) && CComHourglassCount(Page) == 0;
  }
};

// The simulated device scanned, with the protocol open on it.
bool Scanned(DeviceWindowRig& rig) {
  QString error;
  if (!rig.Start(&error)) {
    qWarning() << error;
    return false;
  }
  return rig.Scan();
}

}  // namespace

class TestFSoECheck : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    RegisterToolWindows(TWindowRegistry::Instance());
    TLangTexts::Instance().SetLanguage(LangGerman);
  }

  void textTable() {
    TLangTable table;
    ReadToolTextTable(u":/lang/tools/fsoe.txt"_s, FormName, table);
  }

  // The page's texts; without a protocol the check says so and ends.
  void offline() {
    ScriptedPrompts prompts;
    QWidget host;
    auto* tab = new QWidget(&host);
    TFSoECheckPage* page = new TFSoECheckPage(TWindowContext::ForTool(FormName, u"FSoE"_s, {}), tab);
    QCOMPARE(tab->layout()->indexOf(page), 0);
    QCOMPARE(page->GrpBxStatus->title(), u"Status"_s);
    QCOMPARE(page->BtnStartCheck->text(), u"Starten"_s);
    QCOMPARE(page->EGrpResponse->GetLabelText(0), u"Byte 1"_s);
    QCOMPARE(page->EGrpResponse->GetLabelText(1), u"Byte 2"_s);
    prompts.ExpectMessage(u"No communication"_s);
    page->BtnStartCheck->click();
    QVERIFY(prompts.AllAnswered());
    QVERIFY(!page->Core().Busy());
    QCOMPARE(CComHourglassCount(page), 0);
  }

  // Every reply shows its first two bytes; the start is followed by the
  // polls whatever it was answered with; 03 01 polls again, 03 00 ends it,
  // 0x82 is a refusal and any other answer ends it as it stands.
  void replies_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("start");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("byte1");
    QTest::addColumn<int>("byte2");
    using S = TFSoECheckStep;
    QTest::newRow("start answered busy") << ToolHex("03 01 00 5C") << true << int(S::Poll) << 3 << 1;
    QTest::newRow("start acknowledged") << QByteArray() << true << int(S::Poll) << -1 << -1;
    QTest::newRow("start answered through") << ToolHex("03 00 00 2E") << true << int(S::Poll) << 3 << 0;
    QTest::newRow("start refused") << ToolHex("82") << true << int(S::Nak) << 130 << -1;
    QTest::newRow("still checking") << ToolHex("03 01 00 5C") << false << int(S::Poll) << 3 << 1;
    QTest::newRow("through") << ToolHex("03 00 00 2E") << false << int(S::Done) << 3 << 0;
    QTest::newRow("poll refused") << ToolHex("82") << false << int(S::Nak) << 130 << -1;
    QTest::newRow("one byte") << ToolHex("81") << false << int(S::Other) << 129 << -1;
    QTest::newRow("other status") << ToolHex("03 05 00 11") << false << int(S::Other) << 3 << 5;
    QTest::newRow("short status form") << ToolHex("02 01 47") << false << int(S::Other) << 2 << 1;
    QTest::newRow("nothing to a poll") << QByteArray() << false << int(S::Other) << -1 << -1;
  }
  void replies() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, start);
    QFETCH(int, action);
    QFETCH(int, byte1);
    QFETCH(int, byte2);
    const TFSoECheckStep s = FSoECheckRead(reply, start);
    QCOMPARE(int(s.Action), action);
    QCOMPARE(s.Byte1, byte1);
    QCOMPARE(s.Byte2, byte2);
  }

  // The check against the device: each reply shown as it comes, and how it ends.
  void check_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("busy");       // the device's busy answers to the polls
    QTest::addColumn<int>("status");     // the status it ends with
    QTest::addColumn<QString>("flags");  // start (0) and polls (1) the device took
    QTest::addColumn<QString>("byte1");
    QTest::addColumn<QString>("byte2");
    QTest::addColumn<QString>("message");  // empty: none
    QTest::newRow("two busy polls") << QString() << 2 << 0 << u"0 1 1 1"_s << u"3"_s << u"0"_s << QString();
    QTest::newRow("through at the first poll")
        << QString() << 0 << 0 << u"0 1"_s << u"3"_s << u"0"_s << QString();
    // Acknowledged in the device's place: nothing to show, the polls follow (and find no check running).
    QTest::newRow("start acknowledged")
        << u"ackonly@068480130000"_s << 2 << 0 << u"0 1"_s << u"3"_s << u"0"_s << QString();
    QTest::newRow("another status") << QString() << 1 << 5 << u"0 1 1"_s << u"3"_s << u"5"_s << QString();
    QTest::newRow("start refused") << u"nak@068480130000"_s << 2 << 0 << u"0"_s << u"130"_s << QString()
                                   << Nak;
    QTest::newRow("poll refused") << u"nak@068480130001"_s << 2 << 0 << u"0 1"_s << u"130"_s << u"1"_s << Nak;
    QTest::newRow("silent") << u"silence:20@06848013"_s << 2 << 0 << QString() << QString() << QString()
                            << TransferError;
    QTest::newRow("not supported") << u"invcrc:20@068480130001"_s << 2 << 0 << QString() << u"3"_s << u"1"_s
                                   << TransferError;
  }
  void check() {
    QFETCH(QString, fault);
    QFETCH(int, busy);
    QFETCH(int, status);
    QFETCH(QString, flags);
    QFETCH(QString, byte1);
    QFETCH(QString, byte2);
    QFETCH(QString, message);
    DeviceWindowRig rig;
    QVERIFY(Scanned(rig));
    Simulator& sim = *rig.Sim();
    sim.SetFSoECheckBusy(busy);
    sim.SetFSoECheckStatus(status);
    if (!fault.isEmpty()) QVERIFY(sim.InjectFault(fault));
    if (!message.isEmpty()) rig.Prompts.ExpectMessage(message);
    THostedCheck h(rig);
    QSignalSpy replies(h.Page->Core().Confirm(), &TCComBlockConfirm::Replied);
    QSignalSpy ended(&h.Page->Core(), &TCComToolCore::JobEnded);
    h.Page->BtnStartCheck->click();
    QVERIFY(h.Page->Core().Busy());
    QCOMPARE(h.Byte(0), QString());
    h.Page->BtnStartCheck->click();  // busy: nothing
    QVERIFY(h.Idle());
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'|')));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().value(0).toBool(), message.isEmpty() && status == 0);
    // The telegrams silence or the wrong CRC swallowed are repeats of the protocol's own.
    const QList<QByteArray> telegrams = CheckRequests(sim);
    if (!flags.isEmpty()) QCOMPARE(Flags(telegrams), flags);
    if (!flags.isEmpty()) QCOMPARE(replies.size(), telegrams.size());
    QCOMPARE(telegrams.value(0), Framed("06 84 80 13 00 00"));
    for (const QByteArray& t : telegrams)
      QVERIFY(t == telegrams.value(0) || t == Framed("06 84 80 13 00 01"));
    QCOMPARE(h.Byte(0), byte1);
    QCOMPARE(h.Byte(1), byte2);
    QVERIFY(h.Page->BtnStartCheck->isEnabled());

    // Started again, the device's check runs as set; the bytes start blank.
    sim.ClearFaults();
    sim.SetFSoECheckStatus(0);
    h.Page->BtnStartCheck->click();
    QCOMPARE(h.Byte(0), QString());
    QCOMPARE(h.Byte(1), QString());
    QVERIFY(h.Idle());
    QCOMPARE(h.Byte(0), u"3"_s);
    QCOMPARE(h.Byte(1), u"0"_s);
  }

  // Access not allowed: one access request; a grant starts the check again,
  // none ends it with "No Access".
  void access_data() {
    QTest::addColumn<bool>("grant");
    QTest::newRow("granted") << true;
    QTest::newRow("refused") << false;
  }
  void access() {
    QFETCH(bool, grant);
    DeviceWindowRig rig;
    QVERIFY(Scanned(rig));
    Simulator& sim = *rig.Sim();
    TAccessSeen seen;
    const auto user = ScriptedAccessUser({0, QString(), 0, !grant}, seen);
    rig.Access.SetAccessRunner(user);
    QVERIFY(sim.InjectFault(u"denied@068480130001"_s));
    if (!grant) rig.Prompts.ExpectMessage(u"No Access"_s);
    THostedCheck h(rig);
    h.Page->BtnStartCheck->click();
    QVERIFY(h.Idle());
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'|')));
    QCOMPARE(seen.Dialogs, 1);
    QCOMPARE(Flags(CheckRequests(sim)), grant ? u"0 1 0 1 1 1"_s : u"0 1"_s);
    QCOMPARE(h.Byte(0), u"3"_s);
    QCOMPARE(h.Byte(1), grant ? u"0"_s : u"1"_s);
  }

  // The line goes mid-check: the transfer error, the flag cleared; once
  // the line is back the check runs.
  void lineGone() {
    DeviceWindowRig rig;
    QVERIFY(Scanned(rig));
    Simulator& sim = *rig.Sim();
    QVERIFY(sim.InjectFault(u"disconnect=2000@068480130001"_s));
    rig.Prompts.ExpectMessage(TransferError);
    THostedCheck h(rig);
    h.Page->BtnStartCheck->click();
    QVERIFY(h.Idle());
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'|')));
    QCOMPARE(h.Byte(0), u"3"_s);
    QCOMPARE(h.Byte(1), u"1"_s);
    QVERIFY(QTest::qWaitFor([&] { return sim.IsConnected(); }, WaitMs));
    InvalidatePortPresence();
    QVERIFY(QTest::qWaitFor([&] { return ActiveProtocol->IsOpen() || ActiveProtocol->Open(); }, WaitMs));
    sim.ClearFaults();
    h.Page->BtnStartCheck->click();
    QVERIFY(h.Idle());
    QCOMPARE(h.Byte(1), u"0"_s);
  }

  // The window closed while the device still checks: nothing more goes out.
  void closedMidPoll() {
    DeviceWindowRig rig;
    QVERIFY(Scanned(rig));
    Simulator& sim = *rig.Sim();
    sim.SetFSoECheckBusy(1000);
    THostedCheck h(rig);
    h.Page->BtnStartCheck->click();
    QVERIFY(QTest::qWaitFor([&] { return sim.FSoECheckTelegrams().size() >= 3; }, WaitMs));
    h.Frame->close();
    const int sent = int(sim.FSoECheckTelegrams().size());
    QTest::qWait(5 * FSoECheckPollMs);
    QVERIFY(sim.FSoECheckTelegrams().size() <= sent + 1);  // one may have been on the wire
    const int after = int(sim.FSoECheckTelegrams().size());
    QTest::qWait(5 * FSoECheckPollMs);
    QCOMPARE(int(sim.FSoECheckTelegrams().size()), after);
  }
};

QTEST_MAIN(TestFSoECheck)
#include "tst_fsoecheck.moc"
