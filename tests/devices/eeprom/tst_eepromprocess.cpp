// The process poll and the single blocking reads of the EEPROM-image windows
// over a pseudo-terminal against the simulated VTK 460 of firmware 13.

#include <QSignalSpy>
#include <QTest>

#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/core/syncreader.h"
#include "tests/devices/eeprom/eepromrig.h"

namespace {

constexpr int WaitMs = 20000;

// A device that takes its time over every answer of the handshake.
constexpr int SlowAnswerMs = 40;

bool StartSlow(TEepromRig& rig) {
  SimOptions options = rig.Sim->Options();
  options.TurnaroundMs = SlowAnswerMs;
  rig.Sim = std::make_unique<Simulator>(options);
  return rig.Start();
}

// A poll of the device's input and output bytes.
void FillPoll(TProcessPoller& poller, const TEepromRig& rig) {
  const TBusAddrPtr link = rig.Symbols.Device()->BusAddr;
  poller.Buffer().Add('D', quint16(*rig.Symbols.RamAddress(QStringLiteral("Inputs"))), 0, link);
  poller.Buffer().Add('D', quint16(*rig.Symbols.RamAddress(QStringLiteral("Outputs"))), 0, link);
}

}  // namespace

class TestEepromProcess : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    TProcessPoller::PeriodMs = 20;
    TProcessPoller::DefaultFailureDelayMs = 20;
    TProcessPoller::BlankMs = 3000;
  }

  // Shown: answered and sent again and again; hidden: withdrawn, nothing more goes out.
  void pollRunsWhileShown() {
    TEepromRig rig;
    QVERIFY(rig.Start());
    bool shown = true;
    TProcessPoller poller([&] { return shown; });
    FillPoll(poller, rig);
    QSignalSpy refreshed(&poller, &TProcessPoller::Refreshed);
    QSignalSpy items(&poller, &TProcessPoller::ItemAnswered);
    poller.Show();
    QTRY_VERIFY_WITH_TIMEOUT(refreshed.size() >= 3, WaitMs);
    QVERIFY(items.size() >= 6);
    shown = false;
    poller.Hide();
    QVERIFY(!poller.Queued());
    // What was on the wire when it was hidden ends; then nothing more comes.
    QVERIFY(QTest::qWaitFor([&] { return rig.Sim->Radi2LineQuiet(); }, WaitMs));
    QCoreApplication::sendPostedEvents();
    rig.Sim->ClearRadi2Items();
    const int before = int(refreshed.size());
    QTest::qWait(10 * TProcessPoller::PeriodMs);
    QVERIFY(rig.Sim->Radi2Items().isEmpty());
    QCOMPARE(refreshed.size(), before);
    QVERIFY(!poller.Queued());
  }

  // A poll that grows after its first answer: refused while queued, the
  // next polls carry the new items.
  void pollGrows() {
    TEepromRig rig;
    QVERIFY(rig.Start());
    TProcessPoller poller([] { return true; });
    const TBusAddrPtr link = rig.Symbols.Device()->BusAddr;
    const quint16 outputs = quint16(*rig.Symbols.RamAddress(QStringLiteral("Outputs")));
    poller.Buffer().Add('D', quint16(*rig.Symbols.RamAddress(QStringLiteral("Inputs"))), 0, link);
    QSignalSpy items(&poller, &TProcessPoller::ItemAnswered);
    int refreshed = 0;
    bool grown = false;
    connect(&poller, &TProcessPoller::Refreshed, this, [&] {
      if (++refreshed == 1)
        grown = poller.ReplaceItems([&](TXChgBytes&) { FillPoll(poller, rig); });
    });
    poller.Show();
    QVERIFY(poller.Queued());
    QVERIFY(!poller.ReplaceItems([](TXChgBytes& b) { b.Add('D', 0, 0, nullptr); }));
    QTRY_VERIFY_WITH_TIMEOUT(refreshed >= 3, WaitMs);
    QVERIFY(grown);
    QCOMPARE(poller.Buffer().Count(), 2);
    QCOMPARE(poller.Buffer().Items(1)->Addr, outputs);
    bool second = false;
    for (const QList<QVariant>& args : items) second = second || args.value(0).toInt() == 1;
    QVERIFY(second);
    poller.Hide();
  }

  // A failed poll comes again only while its page is shown; the page goes
  // blank when no answer came for the blank time.
  void failedPoll_data() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown: again after the failure delay") << true;
    QTest::newRow("hidden meanwhile: not again") << false;
  }
  void failedPoll() {
    QFETCH(bool, shown);
    TProcessPoller::BlankMs = 100;
    // The device's own handshake time-out, as the row was written: the poll
    // repeats its letter all through the silence.
    TEepromRig rig(19200, SimOptions().IdleResetMs);
    QVERIFY(rig.Start());
    bool isShown = true;
    TProcessPoller poller([&] { return isShown; });
    FillPoll(poller, rig);
    QSignalSpy failed(&poller, &TProcessPoller::Failed);
    QSignalSpy blank(&poller, &TProcessPoller::Blank);
    QSignalSpy refreshed(&poller, &TProcessPoller::Refreshed);
    QVERIFY(rig.Sim->InjectFault(QStringLiteral("silence:100000")));
    poller.Show();
    isShown = shown;
    QVERIFY(failed.wait(WaitMs));
    QVERIFY(blank.size() > 0 || blank.wait(WaitMs));
    QCOMPARE(poller.Queued(), shown);
    rig.Sim->ClearFaults();
    if (shown) {
      QTRY_VERIFY_WITH_TIMEOUT(refreshed.size() > 0, WaitMs);
    } else {
      QTest::qWait(20 * TProcessPoller::DefaultFailureDelayMs);
      QCOMPARE(refreshed.size(), 0);
      QVERIFY(!poller.Queued());
      // Shown again (activation restarts it): the poll resumes.
      isShown = true;
      poller.Restart();
      QTRY_VERIFY_WITH_TIMEOUT(refreshed.size() > 0, WaitMs);
    }
  }

  // An answer that comes after the page went blank shows its value; when nothing follows it, the page goes
  // blank again the blank time after that answer instead of keeping the value for good.
  void blankAgainAfterALateAnswer() {
    TProcessPoller::BlankMs = 100;
    TEepromRig rig(19200, SimOptions().IdleResetMs);
    QVERIFY(rig.Start());
    TProcessPoller poller([] { return true; });
    FillPoll(poller, rig);
    QStringList seen;
    connect(&poller, &TProcessPoller::Blank, this, [&] { seen << QStringLiteral("blank"); });
    connect(&poller, &TProcessPoller::ItemAnswered, this, [&] { seen << QStringLiteral("item"); });
    // The first item answered slowly (each byte of its handshake 150 ms late, far beyond the blank time), then
    // the device falls silent.
    QVERIFY(rig.Sim->InjectFault(QStringLiteral("late=150")));
    QVERIFY(rig.Sim->InjectFault(QStringLiteral("silence:100000")));
    poller.Show();
    QTRY_VERIFY_WITH_TIMEOUT(seen.contains(QStringLiteral("item")), WaitMs);
    QVERIFY2(seen.indexOf(QStringLiteral("blank")) >= 0 &&
                 seen.indexOf(QStringLiteral("blank")) < seen.indexOf(QStringLiteral("item")),
             qPrintable(seen.join(u' ')));
    QTRY_VERIFY2_WITH_TIMEOUT(seen.lastIndexOf(QStringLiteral("blank")) > seen.lastIndexOf(QStringLiteral("item")),
                              qPrintable(seen.join(u' ')), WaitMs);
    poller.Close();
    rig.Sim->ClearFaults();
  }

  // Shown again while its transfer is on the wire of a slow device: the
  // transfer ends as it would have and the poll goes on from its end; the
  // device never gets a byte while it answers, ends no item with a NAK and
  // is left in none.
  void shownAgainMidTransfer() {
    TEepromRig rig;
    QVERIFY(StartSlow(rig));
    TProcessPoller poller([] { return true; });
    FillPoll(poller, rig);
    QSignalSpy refreshed(&poller, &TProcessPoller::Refreshed);
    QSignalSpy failed(&poller, &TProcessPoller::Failed);
    poller.Show();
    for (int i = 0; i < 10; ++i) {
      QVERIFY(QTest::qWaitFor([&] { return refreshed.size() >= i && poller.Buffer().State == xsBusy; }, WaitMs));
      poller.Show();
      QVERIFY(poller.Queued());
    }
    const qsizetype shows = refreshed.size();
    QTRY_VERIFY_WITH_TIMEOUT(refreshed.size() >= shows + 2, WaitMs);
    poller.Close();
    QCOMPARE(failed.size(), 0);
    const QString trouble = Radi2TroubleText(rig.Sim->Radi2Trouble());
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  }

  // A device that falls silent while its poll is shown again: the transfer
  // ends by its own time-out - its letter repeated, no new item started into
  // the silence - and the failed poll comes again after its delay.
  void silentDeviceShownAgain() {
    // The device stays silent through every repeat of the letter.
    TEepromRig rig;
    QVERIFY(rig.Start());
    TProcessPoller poller([] { return true; });
    FillPoll(poller, rig);
    QSignalSpy refreshed(&poller, &TProcessPoller::Refreshed);
    QSignalSpy failed(&poller, &TProcessPoller::Failed);
    poller.Show();
    QVERIFY(refreshed.wait(WaitMs));
    const int requests = rig.Sim->RequestCount();
    QVERIFY(rig.Sim->InjectFault(QStringLiteral("silence:100000")));
    QVERIFY(QTest::qWaitFor([&] { return rig.Sim->RequestCount() > requests; }, WaitMs));
    rig.Sim->ClearReceivedBytes();
    QByteArray sentTillFailure;
    connect(&poller, &TProcessPoller::Failed, this, [&] {
      if (sentTillFailure.isNull()) sentTillFailure = rig.Sim->ReceivedBytes();
    });
    for (int i = 0; i < 10; ++i) {
      poller.Show();
      QCoreApplication::processEvents();
    }
    QVERIFY(failed.wait(WaitMs));
    // The silenced item's letter, repeated by the reply time-outs, and nothing else.
    QCOMPARE(rig.Sim->RequestCount(), requests + 1);
    QCOMPARE(sentTillFailure, QByteArray(5, rig.Sim->Requests().last().at(0)));
    QVERIFY(poller.Queued());
    rig.Sim->ClearFaults();
    const qsizetype before = refreshed.size();
    QTRY_VERIFY_WITH_TIMEOUT(refreshed.size() > before, WaitMs);
  }

  // Closed in the middle of its transfer: the buffer is out at once and
  // nothing of it arrives; the next buffer waits until the line is quiet.
  void closedMidTransfer() {
    TEepromRig rig;
    QVERIFY(StartSlow(rig));
    auto closing = std::make_unique<TProcessPoller>([] { return true; });
    TProcessPoller next([] { return true; });
    FillPoll(*closing, rig);
    FillPoll(next, rig);
    QSignalSpy items(closing.get(), &TProcessPoller::ItemAnswered);
    QSignalSpy refreshed(&next, &TProcessPoller::Refreshed);
    closing->Show();
    QVERIFY(QTest::qWaitFor([&] { return closing->Buffer().State == xsBusy && rig.Prot->TxState == tsAdr; }, WaitMs));
    next.Show();
    closing->Close();
    QCOMPARE(closing->Buffer().State, xsIdle);
    QVERIFY(rig.Prot->actService != &closing->Buffer() && !closing->Queued());
    const qsizetype answered = items.size();
    QVERIFY(refreshed.wait(WaitMs));
    QCOMPARE(items.size(), answered);
    closing.reset();
    next.Close();
    const QString trouble = Radi2TroubleText(rig.Sim->Radi2Trouble());
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
  }

  // The device answers in the other protocol: the poll is withdrawn until shown again.
  void otherProtocolWithdrawsThePoll() {
    TEepromRig rig;
    QVERIFY(rig.Start());
    TProcessPoller poller([] { return true; });
    FillPoll(poller, rig);
    QSignalSpy other(&poller, &TProcessPoller::OtherProtocol);
    QVERIFY(rig.Sim->InjectFault(QStringLiteral("other")));
    poller.Show();
    QVERIFY(other.wait(WaitMs));
    QVERIFY(!poller.Queued());
  }

  // Single reads: the byte; nothing after the retries of a silent device;
  // nothing, and no telegram, once the window is closing or offline.
  void syncRead() {
    TEepromRig rig;
    QVERIFY(rig.Start());
    const quint16 inputs = quint16(*rig.Symbols.RamAddress(QStringLiteral("Inputs")));
    bool closing = false;
    TSyncReader reader([&] { return closing; });
    QCOMPARE(reader.Read('D', inputs), std::optional<quint8>(5));
    QCOMPARE(reader.Calls(), 1);
    // A blocking write of any letter: the device holds the byte afterwards.
    const quint16 p04 = quint16(rig.Ee("EEAEPVANF") + 2);
    QCOMPARE(reader.Exchange('W', p04, 77), std::optional<quint8>(77));
    QCOMPARE(rig.Sim->Radi2Memory().Read('R', p04), 77);

    QVERIFY(rig.Sim->InjectFault(QStringLiteral("silence:100000")));
    QCOMPARE(reader.Read('D', inputs), std::nullopt);
    QVERIFY(reader.Calls() >= 1 && reader.Calls() <= TSyncReader::Retries + 1);
    rig.Sim->ClearFaults();

    closing = true;
    rig.Sim->ClearRadi2Items();
    QCOMPARE(reader.Read('D', inputs), std::nullopt);
    QCOMPARE(reader.Calls(), 0);
    closing = false;
    rig.Prot->Close();
    QCOMPARE(reader.Read('D', inputs), std::nullopt);
    QCOMPARE(reader.Calls(), 0);
    QVERIFY(rig.Sim->Radi2Items().isEmpty());
  }
};

QTEST_MAIN(TestEepromProcess)
#include "tst_eepromprocess.moc"
