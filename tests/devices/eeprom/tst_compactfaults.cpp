// The compact EEPROM-image window template when things go wrong, end to end
// on the template's own simulated device: failed and refused jobs, another
// device, a bad block, a full queue, the poll view's failures and the lost
// line, closing with work under way, and a window without its symbol file.

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

#include "bus/busprot.h"
#include "core/langtexts.h"
#include "core/ticks.h"
#include "devices/eeprom/core/processpoller.h"
#include "tests/devices/eeprom/compactrig.h"

using namespace Qt::StringLiterals;
using namespace compacttest;

class TestCompactFaults : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TLangTexts::Instance().SetLanguage(LangEnglish); }
  void init() { TProcessPoller::PeriodMs = 500; }

  // A failed job: the window's text, the job idle, the cursor normal, the
  // buttons by the online rule, nothing queued, the images holding only
  // what was answered.
  void failedRead_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("silence at item 5") << u"silence:100000"_s;
    QTest::newRow("refused at item 5") << u"refuse:100000"_s;
  }
  void failedRead() {
    QFETCH(QString, fault);
    TOpened o = OpenWindow(false);
    QVERIFY(o.Window);
    Simulator& sim = *o.Rig->Sim();
    QVERIFY(Quiet(sim));
    o.Window->Pages()->setCurrentIndex(2);  // no poll in between
    QTRY_VERIFY_WITH_TIMEOUT(!o.Window->Core().StatisticsBusy(), JobWaitMs);
    QVERIFY(Quiet(sim));
    QVERIFY(sim.InjectFault(u"late:5=0"_s));
    QVERIFY(sim.InjectFault(fault));
    o.Rig->Prompts.ExpectMessage(Failure);
    QVERIFY(o.Window->Core().ReadParameters());
    QVERIFY(o.Window->testAttribute(Qt::WA_SetCursor));
    QTRY_VERIFY_WITH_TIMEOUT(o.Rig->Prompts.AllAnswered() && !o.Window->Core().Busy(), JobWaitMs);
    TCompactWindowCore& core = o.Window->Core();
    QVERIFY(!o.Window->testAttribute(Qt::WA_SetCursor));
    QVERIFY(Button(o.Window, CompactFSRead)->isEnabled() && Button(o.Window, CompactFSWrite)->isEnabled());
    QVERIFY(NothingQueued(core));
    QCOMPARE(core.Images().DeviceImage.At(ParamFirst + 1), std::optional<quint8>(30));
    QCOMPARE(core.Images().DeviceImage.At(0x50), std::optional<quint8>(0));  // never answered
    QVERIFY(!core.Images().IsBlockValid(0));
    sim.ClearFaults();
  }

  // A write the device falls silent in: the next write reads the range
  // first, then sends what still differs; the block is valid afterwards.
  void silenceInWrite() {
    TOpened o = OpenWindow();
    QVERIFY(o.Window);
    Simulator& sim = *o.Rig->Sim();
    TCompactWindowCore& core = o.Window->Core();
    QVERIFY(Quiet(sim));
    Row(o.Window, "EGrpPRestFS", 0)->setText(u"3.0"_s);
    QVERIFY(sim.InjectFault(u"late:11=0"_s));  // the identity and the changed byte
    QVERIFY(sim.InjectFault(u"silence:100000"_s));
    o.Rig->Prompts.ExpectMessage(Failure);
    QCOMPARE(core.WriteParameters(), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(o.Rig->Prompts.AllAnswered() && !core.Busy(), JobWaitMs);
    QVERIFY(!core.Images().IsBlockValid(0));
    QVERIFY(NothingQueued(core));
    sim.ClearFaults();
    QVERIFY(Quiet(sim));
    QCOMPARE(o.Rig->Memory().Read('R', IgnitionAddress), 30);  // the byte went, its checksum not

    QCOMPARE(core.WriteParameters(), TWriteStart::Started);
    QVERIFY(Idle(o.Window));
    QTRY_VERIFY_WITH_TIMEOUT(Jobs(sim).size() >= 21 + 12, JobWaitMs);
    const int sealed = o.Rig->Eeprom()->ComputedChecksum(0);
    QCOMPARE(Jobs(sim), Range('R', ParamFirst, ParamLast)
                            << Identity() << u"W%1=%2"_s.arg(FailsafeCrc).arg(sealed) << u"S0=0"_s);
    QCOMPARE(o.Rig->Eeprom()->StoredChecksum(0), sealed);
    QVERIFY(core.Images().IsBlockValid(0));
  }

  // Another device answers the identity: "Different device", no 'W' sent.
  void otherIdent() {
    TOpened o = OpenWindow();
    QVERIFY(o.Window);
    Simulator& sim = *o.Rig->Sim();
    QVERIFY(Quiet(sim));
    QVERIFY(sim.InjectFault(u"otherident"_s));
    Row(o.Window, "EGrpPRestFS", 0)->setText(u"3.0"_s);
    o.Rig->Prompts.ExpectMessage(u"0003AA111<>"_s + DeviceTable().LastIdent + u"\nDifferent device"_s);
    QCOMPARE(o.Window->Core().WriteParameters(), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(o.Rig->Prompts.AllAnswered() && !o.Window->Core().Busy(), JobWaitMs);
    for (const QString& item : Wire(sim)) QVERIFY2(!item.startsWith(QLatin1Char('W')), qPrintable(item));
    QCOMPARE(o.Rig->Memory().Read('R', IgnitionAddress), 20);
    QVERIFY(NothingQueued(o.Window->Core()));
  }

  // A block with a wrong checksum: "CRC-Error!" once, values shown, a write
  // still possible (and it seals the block).
  void badBlock() {
    TOpened o = OpenWindow(false);
    QVERIFY(o.Window);
    QVERIFY(o.Rig->Sim()->InjectFault(u"badblock=EEA_CONST_ANF"_s));
    o.Rig->Prompts.ExpectMessage(u"CRC-Error!"_s);
    o.Window->Pages()->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(o.Rig->Prompts.AllAnswered() && !o.Window->Core().Busy(), JobWaitMs);
    QCOMPARE(Row(o.Window, "EGrpPRestFS", 0)->text(), u"2.0"_s);
    QVERIFY(Button(o.Window, CompactFSWrite)->isEnabled());
    Row(o.Window, "EGrpPRestFS", 0)->setText(u"2.5"_s);
    QCOMPARE(o.Window->Core().WriteParameters(), TWriteStart::Started);
    QVERIFY(Idle(o.Window));
    SimEepromDevice& dev = *o.Rig->Eeprom();
    QTRY_COMPARE_WITH_TIMEOUT(dev.StoredChecksum(0), dev.ComputedChecksum(0), JobWaitMs);
    QCOMPARE(o.Rig->Prompts.Shown().size(), 1);
  }

  // A refused Send (the queue is full) ends the job at once with its text.
  void queueFull() {
    TOpened o = OpenWindow(false);
    QVERIFY(o.Window);
    QObject sink;
    std::vector<std::unique_ptr<TXChgBytes>> others;
    // Other windows' buffers, due at once, until the queue takes no more.
    for (bool taken = true; taken && others.size() <= size_t(2 * TBusProtocol::QueuePlaces);) {
      auto b = std::make_unique<TXChgBytes>(&sink);
      b->Wnd = &sink;
      b->Add('R', 0x40, 0, nullptr);
      taken = b->Schedule(0) && ActiveProtocol->Send(b.get());
      others.push_back(std::move(b));
    }
    QVERIFY(others.size() >= size_t(TBusProtocol::QueuePlaces));
    o.Rig->Prompts.ExpectMessage(Failure);
    QVERIFY(!o.Window->Core().ReadParameters());
    for (auto& b : others) {
      b->Cancel();
      ActiveProtocol->RemoveService(b.get());
    }
    QVERIFY(o.Rig->Prompts.AllAnswered());
    QVERIFY(!o.Window->Core().Busy());
    QVERIFY(!o.Window->testAttribute(Qt::WA_SetCursor));
    QVERIFY(Button(o.Window, CompactFSRead)->isEnabled());
    QVERIFY(NothingQueued(o.Window->Core()));
  }

  // The poll view: values shown, the next request due a period later,
  // withdrawn when the page is left, sent again after a failure while shown
  // and not once the page is gone. The statistics page's first read meets the
  // silent device; the device's own handshake time-out lets it through once
  // the silence ends.
  void polls() {
    TOpened o = OpenWindow(false, true, Kind(), SimOptions().IdleResetMs);
    QVERIFY(o.Window);
    TProcessPoller* poller = o.Window->Core().Poller(u"Process"_s);
    QVERIFY(poller);
    QTRY_VERIFY_WITH_TIMEOUT(Row(o.Window, "EGrpValues", 0)->text() == u"4"_s &&
                                 o.Window->findChild<QCheckBox*>(u"ChkBxFLSignal"_s)->isChecked(),
                             JobWaitMs);
    QSignalSpy refreshed(poller, &TProcessPoller::Refreshed);
    const qint64 before = TickCount();
    QVERIFY(refreshed.wait(JobWaitMs));
    const qint64 after = TickCount();
    QVERIFY(poller->Queued());
    QVERIFY(poller->Buffer().DueTick >= before + 500 && poller->Buffer().DueTick <= after + 500);

    // Another page: withdrawn, nothing more.
    TProcessPoller::PeriodMs = 20;
    Simulator& sim = *o.Rig->Sim();
    o.Window->Pages()->setCurrentIndex(1);
    QVERIFY(!poller->Queued());
    QTRY_VERIFY_WITH_TIMEOUT(!o.Window->Core().Busy(), JobWaitMs);
    QVERIFY(Quiet(sim));
    QTest::qWait(10 * TProcessPoller::PeriodMs);
    QVERIFY(Wire(sim).isEmpty());

    // Back: a failure while shown is sent again at once.
    o.Window->Pages()->setCurrentIndex(0);
    QTRY_VERIFY_WITH_TIMEOUT(refreshed.size() >= 2, JobWaitMs);
    QSignalSpy failed(poller, &TProcessPoller::Failed);
    QVERIFY(sim.InjectFault(u"silence:100000"_s));
    QVERIFY(failed.wait(JobWaitMs));
    QVERIFY(poller->Queued());

    // The page goes while the device is silent: the failure that follows
    // queues nothing.
    o.Window->Pages()->setCurrentIndex(2);
    QVERIFY(!poller->Queued());
    QVERIFY(Quiet(sim));
    sim.ClearFaults();
    QTest::qWait(10 * TProcessPoller::PeriodMs);
    for (const QString& item : Wire(sim)) QVERIFY2(!item.startsWith(QLatin1Char('D')), qPrintable(item));
    QVERIFY(!poller->Queued());
  }

  // The line goes during a poll: once the page is hidden no poll goes out
  // any more, also after the line is back.
  void disconnectDuringPoll() {
    TProcessPoller::PeriodMs = 20;
    TOpened o = OpenWindow(false);
    QVERIFY(o.Window);
    TProcessPoller* poller = o.Window->Core().Poller(u"Process"_s);
    QTRY_VERIFY_WITH_TIMEOUT(Row(o.Window, "EGrpValues", 0)->text() == u"4"_s, JobWaitMs);
    Simulator& sim = *o.Rig->Sim();
    QSignalSpy failed(poller, &TProcessPoller::Failed);
    QVERIFY(sim.InjectFault(u"disconnect=300"_s));
    QVERIFY(failed.wait(JobWaitMs));
    o.Window->Pages()->setCurrentIndex(2);
    QVERIFY(!poller->Queued());
    QTRY_VERIFY_WITH_TIMEOUT(!o.Window->Core().Busy(), JobWaitMs);
    QVERIFY(Quiet(sim));
    QTest::qWait(10 * TProcessPoller::PeriodMs + 300);
    for (const QString& item : Wire(sim)) QVERIFY2(!item.startsWith(QLatin1Char('D')), qPrintable(item));
    QVERIFY(!poller->Queued());
  }

  // Closing with a job and a poll under way: every buffer withdrawn, the
  // answers still on their way dropped, nothing sent afterwards.
  void closeWhileBusy() {
    TOpened o = OpenWindow(false);
    QVERIFY(o.Window);
    TCompactWindowCore& core = o.Window->Core();
    QVERIFY(core.ReadStatistics());
    QVERIFY(core.ReadParameters());
    QVERIFY(o.Window->parentWidget()->close());
    QVERIFY(core.Closed());
    QVERIFY(NothingQueued(core));
    QVERIFY(!core.Poller(u"Process"_s)->Queued());
    Simulator& sim = *o.Rig->Sim();
    QVERIFY(Quiet(sim));
    QTest::qWait(100);
    QVERIFY(Wire(sim).isEmpty());
    QVERIFY(o.Rig->Prompts.Shown().isEmpty());
  }

  // Without its symbol file the window is offline: the hint, every job
  // button disabled, nothing polled.
  void offlineWithoutSymbols_data() {
    QTest::addColumn<bool>("symbolFile");
    QTest::addColumn<QByteArray>("more");
    QTest::addColumn<QString>("message");
    QTest::newRow("no symbol file") << false << QByteArray() << u"No Syc-files found!"_s;
    QTest::newRow("a required symbol missing")
        << true << QByteArray("require RAM:epNirgends\n") << u"0003110.syc:\nepNirgends"_s;
  }
  void offlineWithoutSymbols() {
    QFETCH(bool, symbolFile);
    QFETCH(QByteArray, more);
    QFETCH(QString, message);
    TCompactKind kind = Kind();
    kind.Bindings += more;
    auto rig = StartedRig(kind, symbolFile);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    rig->Prompts.ExpectMessage(message);
    TCompactWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QVERIFY(rig->Prompts.AllAnswered());
    QVERIFY(!window->Core().Online());
    for (const QString& b : {CompactFSRead, CompactFSWrite, CompactStatisticRead, CompactStatisticClear})
      QVERIFY2(!Button(window, b)->isEnabled(), qPrintable(b));
    QVERIFY(!window->Core().Poller(u"Process"_s));
    QVERIFY(Quiet(*rig->Sim()));
    window->Pages()->setCurrentIndex(1);
    QTest::qWait(50);
    QVERIFY(Wire(*rig->Sim()).isEmpty());
  }
};

QTEST_MAIN(TestCompactFaults)
#include "tst_compactfaults.moc"
