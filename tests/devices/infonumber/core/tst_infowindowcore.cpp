// The core of the info-number windows without a window, against the simulated VTK 570 over the real ChipCom
// protocol: list jobs two numbers a telegram, the read gate's identity chain, the failure table (each row
// aimed at the job's telegram by the simulator), access waits and grants, the process poll, closing, and a
// config of another window's shape that runs on the same core unchanged.
#include <QSignalSpy>
#include <QTest>

#include "bus/busprot.h"
#include "bus/chipcomcrc.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/vtk570hld500/infomodels.h"
#include "devices/infonumber/vtk570hld500/infovariant.h"
#include "devices/infonumber/core/infowindowcore.h"
#include "devices/infonumber/core/pagelayout.h"
#include "shell/windowcontext.h"
#include "tests/devices/infonumber/vtkcore.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 20000;

class TFakeView final : public IInfoWindowView {
 public:
  void EnableControl(const QString& name, bool enabled) override { Enabled[name] = enabled; }
  void ShowControl(const QString& name, bool visible) override { Visible[name] = visible; }
  void Message(const QString& text) override { Messages << text; }
  int ActivePage() const override { return Page; }
  QHash<QString, bool> Enabled, Visible;
  QStringList Messages;
  int Page = 1;
};

class TFakeAccess final : public IAccessRequests {
 public:
  void RequestAccess(QObject* requester) override { Requesters << requester; }
  QList<QObject*> Requesters;
};

struct TStart {
  int Role;
  QByteArray Telegram;
  int Delay;
};

QByteArray Crc(QByteArray t) {
  ChipComAppendCrc(nullptr, t);
  return t;
}

// The core of a VTK 570 window with its lists against the simulated device.
class TCoreRig {
 public:
  explicit TCoreRig(QList<QPair<quint16, quint16>> values = {}, int gen = 2)
      : Rig(ChipComDevice(u"vtk570"_s, gen, values)) {
    QString error;
    Started = Rig.Start(&error);
    if (!Started) qWarning("%s", qPrintable(error));
    Core = VtkCore(gen, &Parent, Controls, Lists, &View, &Access);
    QObject::connect(Core.get(), &TInfoWindowCore::Started,
                     [this](int role, const QByteArray& t, int delay) { Starts.append({role, t, delay}); });
    Core->JobEnded = [this](int job, TInfoAction, bool ok) { Ended.append({job, ok}); };
  }
  int Role(const char* name) const { return Core->Config().RoleIndex(QLatin1String(name)); }
  bool Idle() const { return !Core->AnyJobActive() && Core->BusyCount() == 0; }
  // Nothing of the core waits in the protocol's queue.
  bool NothingQueued() const {
    for (int i = 0; i < Core->Config().Roles.size(); ++i)
      if (Core->Buffer(i) && Core->Buffer(i)->State != xsIdle) return false;
    return true;
  }
  QList<QByteArray> Telegrams(int role) const {
    QList<QByteArray> out;
    for (const TStart& s : Starts)
      if (s.Role == role) out << s.Telegram;
    return out;
  }

  DeviceWindowRig Rig;
  bool Started = false;
  QWidget Parent;
  TControlSet Controls;
  TInfoLists Lists;
  TFakeView View;
  TFakeAccess Access;
  std::unique_ptr<TInfoWindowCore> Core;
  QList<TStart> Starts;
  QList<std::pair<int, bool>> Ended;
};

}  // namespace

class TestInfoWindowCore : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TLangTexts::Instance().SetLanguage(LangEnglish); }

  // A gated HW read: three identity telegrams 100 ms apart, then the list two numbers a telegram, 10 ms apart;
  // the values are the device's and the job ends once, ok, with the cursor given back.
  void gatedReadRunsTheIdentityChainFirst() {
    TCoreRig r({{3826, 3}, {3827, 1}, {3828, 1}, {3176, 2}});
    QVERIFY(r.Started);
    r.Core->VariantIdentity = QByteArray::fromHex("0000023A000300010001" "0002");
    QVERIFY(r.Core->StartListRead(infojob::HW, 100));
    QCOMPARE(r.Core->BusyCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(r.Ended.size() == 1, WaitMs);
    QCOMPARE(r.Ended.first(), std::make_pair(infojob::HW, true));
    const QList<QByteArray> gate = r.Telegrams(r.Role(inforole::Identity));
    QCOMPARE(gate, (QList<QByteArray>{Crc(QByteArray::fromHex("06520C5E0C5F")), Crc(QByteArray::fromHex("06520EF20EF3")),
                                      Crc(QByteArray::fromHex("06520EF40C68"))}));
    for (const TStart& s : r.Starts)
      if (s.Role == r.Role(inforole::Identity)) QCOMPARE(s.Delay, 100);
    const QList<QByteArray> hw = r.Telegrams(r.Role(inforole::HW));
    QCOMPARE(hw.size(), (int(r.Lists.HWList.IdList->size()) + 1) / 2);
    QCOMPARE(r.Core->LastGateIdentity(), r.Core->VariantIdentity);
    QCOMPARE(r.Lists.HWList.GetValue(3176), 2.0);
    QVERIFY(r.Idle());
    QVERIFY(r.NothingQueued());
    QVERIFY(r.View.Messages.isEmpty());
    // The identity buffer holds its first telegram again for the next job.
    QCOMPARE(r.Core->Buffer(r.Role(inforole::Identity))->Request, gate.first());
  }

  // An identity that differs (or none known) ends the job before any list telegram.
  void gateRefusesAnotherDevice_data() {
    QTest::addColumn<QByteArray>("identity");
    QTest::addRow("3827 differs") << QByteArray::fromHex("0000023A000300000001" "0002");
    QTest::addRow("none known") << QByteArray();
  }
  void gateRefusesAnotherDevice() {
    QFETCH(QByteArray, identity);
    TCoreRig r({{3826, 3}, {3827, 1}, {3828, 1}, {3176, 2}});
    QVERIFY(r.Started);
    r.Core->VariantIdentity = identity;
    QVERIFY(r.Core->StartListRead(infojob::HW, 100));
    QTRY_VERIFY_WITH_TIMEOUT(r.Ended.size() == 1, WaitMs);
    QCOMPARE(r.Ended.first(), std::make_pair(infojob::HW, false));
    QCOMPARE(r.View.Messages, QStringList{u"Different device! Scan,please"_s});
    QVERIFY(r.Telegrams(r.Role(inforole::HW)).isEmpty());
    QVERIFY(r.Idle());
    QVERIFY(r.NothingQueued());
  }

  // The failure table, each fault aimed at the parameter list's first telegram (or any telegram).
  void failureRows_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ok");
    // The parameter list starts with 4249, 3122: [06][52][10][99][0C][32].
    QTest::addRow("refusal") << u"nak@065210990c32"_s << u"Error Infonumber: 4249"_s << false;
    QTest::addRow("inverted crc") << u"invcrc:6@0652"_s << u"Inverse CRC! Service not supported by device."_s
                                  << false;
    QTest::addRow("busy") << u"busy:3@0652"_s << QString() << true;
    QTest::addRow("denied") << u"denied@0652"_s << u"Access not allowed!"_s << false;
    QTest::addRow("wrong version") << u"version@0652"_s
                                   << u"Wrong telegram version! Service not supported by device."_s << false;
    QTest::addRow("other protocol") << u"other@0652"_s << u"Different protocol! Please scan."_s << false;
    QTest::addRow("no answer") << u"silence:10@0652"_s << u"Error during data transfer!"_s << false;
    QTest::addRow("short reply") << u"short@0652"_s << u"Error during data transfer!"_s << false;
    QTest::addRow("disconnect") << u"disconnect"_s << u"Error during data transfer!"_s << false;
  }
  void failureRows() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(bool, ok);
    TCoreRig r;
    QVERIFY(r.Started);
    QVERIFY(r.Rig.Sim()->InjectFault(fault));
    QVERIFY(r.Core->StartListRead(infojob::Parameters, 10, false));
    QTRY_VERIFY_WITH_TIMEOUT(r.Ended.size() == 1, WaitMs);
    QCOMPARE(r.Ended.first(), std::make_pair(infojob::Parameters, ok));
    // A message that another report replaces would come one turn later.
    QTest::qWait(50);
    QCOMPARE(r.View.Messages, message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(r.Idle());
    QVERIFY(r.NothingQueued());
    QCOMPARE(r.Ended.size(), 1);
  }

  // A refused Send is no job: nothing pending, no cursor.
  void refusedSendIsNoJob() {
    TCoreRig r;
    QVERIFY(r.Started);
    std::vector<std::unique_ptr<TXChgBytes_CCom>> queued;
    while (QueueLength() < TBusProtocol::QueuePlaces) {
      auto b = std::make_unique<TXChgBytes_CCom>(&r.Parent);
      b->InitRaw(&r.Parent);
      b->Request = Crc(QByteArray::fromHex("04510EE2"));
      b->Schedule(60000);
      QVERIFY(ActiveProtocol->Send(b.get()));
      queued.push_back(std::move(b));
    }
    QVERIFY(!r.Core->StartListRead(infojob::Parameters, 100000));
    QVERIFY(r.Idle());
    QCOMPARE(r.Core->State(infojob::Parameters), TInfoJobState::Idle);
    QVERIFY(r.View.Messages.isEmpty());
  }

  // Closed: nothing is sent and a late reply changes nothing.
  void closeDropsLateReplies() {
    TCoreRig r;
    QVERIFY(r.Started);
    QVERIFY(r.Core->StartListRead(infojob::Parameters, 0, false));
    QTRY_VERIFY_WITH_TIMEOUT(r.Rig.Sim()->RequestCount() >= 1, WaitMs);
    r.Core->Close();
    QVERIFY(r.Idle());
    QVERIFY(!r.Core->StartListRead(infojob::Parameters, 0, false));
    QVERIFY(!r.Core->StartPoll(0));
    QTest::qWait(300);
    QCOMPARE(QueueLength(), 0);
    QVERIFY(r.Ended.isEmpty());
    QVERIFY(r.View.Messages.isEmpty());
  }

  // A closed protocol: nothing is sent.
  void closedProtocolSendsNothing() {
    TCoreRig r;
    QVERIFY(r.Started);
    ActiveProtocol->Close();
    QVERIFY(!r.Core->ProtocolReady());
    QVERIFY(!r.Core->StartListRead(infojob::HW, 0));
    QVERIFY(r.Starts.isEmpty());
    QVERIFY(r.Idle());
  }

  // Access: the core asks as the requester; a grant resumes the first waiting job in the resume order with
  // its own action; 0 ends the waiting jobs and leaves running ones alone.
  void waitingReadResumesAsRead() {
    TCoreRig r;
    QVERIFY(r.Started);
    r.Core->VariantIdentity = QByteArray::fromHex("0000023a000300010001" "0000");
    r.Core->WaitForAccess(infojob::Parameters, TInfoAction::Read, 10);
    QCOMPARE(r.Access.Requesters, QList<QObject*>{r.Core.get()});
    QCOMPARE(r.Core->State(infojob::Parameters), TInfoJobState::WaitingAccess);
    SendMessage(r.Core.get(), WM_ACCESS_RESULT, 1);
    QCOMPARE(r.Core->State(infojob::Parameters), TInfoJobState::Running);
    QCOMPARE(r.Core->Action(infojob::Parameters), TInfoAction::Read);
    QTRY_VERIFY_WITH_TIMEOUT(r.Ended.size() == 1, WaitMs);
    QVERIFY(r.Ended.first().second);
  }
  void grantResumesOnlyTheFirstWaitingJob() {
    TCoreRig r;
    QVERIFY(r.Started);
    QList<std::pair<int, TInfoAction>> resumed;
    r.Core->Resume = [&](int job, TInfoAction action) { resumed.append({job, action}); };
    r.Core->WaitForAccess(infojob::HW, TInfoAction::Write, 40);
    r.Core->WaitForAccess(infojob::Parameters, TInfoAction::Write, 10);
    QVERIFY(r.Core->PendingWrite(infojob::HW));
    SendMessage(r.Core.get(), WM_ACCESS_RESULT, 1);
    QCOMPARE(resumed, (QList<std::pair<int, TInfoAction>>{{infojob::Parameters, TInfoAction::Write}}));
    QCOMPARE(r.Core->State(infojob::HW), TInfoJobState::WaitingAccess);
    QVERIFY(r.Core->PendingWrite(infojob::HW));
  }
  void noAccessEndsWaitingJobsOnly() {
    TCoreRig r;
    QVERIFY(r.Started);
    r.Core->WaitForAccess(infojob::HW, TInfoAction::Write, 40);
    QVERIFY(r.Core->StartListRead(infojob::Parameters, 50, false));
    SendMessage(r.Core.get(), WM_ACCESS_RESULT, 0);
    QCOMPARE(r.View.Messages, QStringList{u"No Access"_s});
    QCOMPARE(r.Core->State(infojob::HW), TInfoJobState::Idle);
    QCOMPARE(r.Core->State(infojob::Parameters), TInfoJobState::Running);
    QTRY_VERIFY_WITH_TIMEOUT(r.Ended.size() == 1, WaitMs);
    QCOMPARE(r.Ended.first(), std::make_pair(infojob::Parameters, true));
    QVERIFY(r.Idle());
  }

  // The poll: again 150 ms after each reply on the process page; on another page the Com-Access byte is kept
  // and the buffer withdrawn; the watchdog restarts it 3000 ms later.
  void pollRequeuesAndKeepsComAccess() {
    TCoreRig r;
    QVERIFY(r.Started);
    r.Rig.Sim()->SetComAccess(0x83);
    int images = 0;
    r.Core->ShowProcess = [&](const QByteArray& image) {
      QCOMPARE(image.size(), 31);
      ++images;
    };
    r.View.Page = 0;
    const int process = r.Role(inforole::Process);
    QVERIFY(r.Core->StartPoll(100));
    QTRY_VERIFY_WITH_TIMEOUT(images >= 3, WaitMs);
    QVERIFY(r.Core->Watchdog().isActive());
    QList<int> delays;
    for (const TStart& s : r.Starts)
      if (s.Role == process) delays << s.Delay;
    QCOMPARE(delays.mid(1, 2), (QList<int>{150, 150}));
    QCOMPARE(r.Telegrams(process).first(), Crc(QByteArray::fromHex("04410401")));

    r.View.Page = 1;
    QTRY_VERIFY_WITH_TIMEOUT(r.Core->ComAccess == 0x83, WaitMs);
    QVERIFY(!r.Core->Watchdog().isActive());
    QTRY_VERIFY_WITH_TIMEOUT(r.NothingQueued(), WaitMs);

    r.View.Page = 0;
    int blanks = 0;
    r.Core->BlankProcess = [&] { ++blanks; };
    r.Starts.clear();
    r.Core->WatchdogFired();
    QCOMPARE(blanks, 1);
    QCOMPARE(r.Starts.size(), 1);
    QCOMPARE(r.Starts.first().Delay, 3000);
    r.Core->Close();
  }

  // "Stop K1" holds the poll at its next reply.
  void stopK1HoldsThePoll() {
    TCoreRig r;
    QVERIFY(r.Started);
    int images = 0;
    r.Core->ShowProcess = [&](const QByteArray&) { ++images; };
    r.View.Page = 0;
    r.Core->StopK1 = true;
    QVERIFY(r.Core->StartPoll(0));
    QTRY_VERIFY_WITH_TIMEOUT(images == 1, WaitMs);
    QTest::qWait(400);
    QCOMPARE(images, 1);
    QVERIFY(!r.Core->Watchdog().isActive());
    QCOMPARE(r.Core->Buffer(r.Role(inforole::Process))->State, xsIdle);
  }

  // Another window's shape on the same core: ten roles, 15/7 numbers a telegram, 50 ms poll, 1000 ms
  // watchdog, 200 ms restart, 14 bytes, resume order 7, 10, 8, 11, 12, no protocol test.
  void reuseWithAnotherWindowsShape() {
    TCoreRig r;
    QVERIFY(r.Started);
    TInfoWindowConfig c;
    const char* names[] = {"process", "service", "parameter", "hw", "calibration", "variant", "statistics",
                           "makerStatistics", "operatorStatistics", "history"};
    for (const char* n : names) c.Roles.append({QString::fromLatin1(n), {}, ReplyKindData});
    c.Roles[0].Telegram = QByteArray::fromHex("04410401");
    c.ProtocolTest = TInfoProtocolTest::None;
    c.IdsPerRead = 15;
    c.IdsPerWrite = 7;
    c.Jobs = {{7, 2, 0, 10, u"BtnParasRead"_s, u"BtnParasWrite"_s, {}, 10, false},
              {10, 3, 1, 40, u"BtnHWRead"_s, u"BtnHWWrite"_s, {}, 10, false},
              {8, 7, NoList, 0, u"BtnStatisticPelmRead"_s, {}, u"BtnStatisticPelmClear"_s, 10, false},
              {11, 8, NoList, 0, u"BtnStatisticCustomRead"_s, {}, u"BtnStatisticCustomClear"_s, 10, false},
              {12, 9, NoList, 0, u"BtnHistRead"_s, {}, u"BtnHistClear"_s, 10, false}};
    c.ResumeOrder = {7, 10, 8, 11, 12};
    c.Poll.ProcessRole = 0;
    c.Poll.RequeueMs = 50;
    c.Poll.WatchdogMs = 1000;
    c.Poll.FailureRestartMs = 200;
    c.Poll.MinLength = 14;
    c.Failures = {{AnyJobRole, TInfoEvent::TimeOut, irWithdraw | irEndJob | irMessage,
                   u"strcErrorDuringTranslation"_s, u"Error during data transfer!"_s, 0},
                  {0, TInfoEvent::TimeOut, irWithdraw | irRequeue, {}, {}, 200}};
    TFakeView view;
    view.Page = 0;
    TInfoWindowCore core(c, &view, nullptr);
    core.SetList(0, &r.Lists.ParameterList);
    QCOMPARE(r.Lists.ParameterList.IdsPerRead, 15);
    QList<TStart> starts;
    connect(&core, &TInfoWindowCore::Started,
            [&](int role, const QByteArray& t, int delay) { starts.append({role, t, delay}); });
    bool ended = false;
    core.JobEnded = [&](int, TInfoAction, bool ok) { ended = ok; };
    QVERIFY(core.StartListRead(7, 10));
    QTRY_VERIFY_WITH_TIMEOUT(ended, WaitMs);
    int reads = 0;
    for (const TStart& s : starts)
      if (s.Role == 2) ++reads;
    QCOMPARE(reads, (int(r.Lists.ParameterList.IdList->size()) + 14) / 15);
    int images = 0;
    core.ShowProcess = [&](const QByteArray&) { ++images; };
    starts.clear();
    QVERIFY(core.StartPoll(0));
    QTRY_VERIFY_WITH_TIMEOUT(images >= 2, WaitMs);
    QCOMPARE(starts.value(1).Delay, 50);
    QCOMPARE(core.Watchdog().interval(), 1000);
    core.Close();
  }
};

QTEST_MAIN(TestInfoWindowCore)
#include "tst_infowindowcore.moc"
