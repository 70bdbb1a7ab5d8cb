// The telegram chain end to end: the real ChipCom protocol over a
// pseudo-terminal against the simulated device, the chain running a
// protected write (programming mode on, block checksum with its busy polls,
// the check cell written, programming mode off) while the simulator's faults,
// the owner and the protocol get in its way. Each row checks what the device
// received, not only what the chain reported.

#include <QLoggingCategory>
#include <QTest>
#include <memory>

#include "bus/chipcomchain.h"
#include "bus/chipcomservices.h"
#include "core/windowhandles.h"
#include "tests/bus/chipcomrig.h"

Q_DECLARE_METATYPE(TCComChainResult)

namespace {

constexpr quint8 Block = 3;
constexpr quint16 CheckCell = 3153;

// The requests the device saw, without their CRC, as hex.
QStringList Sent(const Simulator& sim) {
  QStringList list;
  for (const QByteArray& r : sim.Requests())
    list.append(QString::fromLatin1(r.left(r.size() - 1).toHex(' ')).toUpper());
  return list;
}

const QString On = QStringLiteral("03 10 FF");
const QString Off = QStringLiteral("03 10 00");
const QString ChecksumStart = QStringLiteral("06 84 80 04 03 00");
const QString ChecksumPoll = QStringLiteral("06 84 80 04 03 01");

// A window running the protected write as a chain. Hooks let a row act at a
// step (inject a fault, close the protocol); the results are recorded.
class TWriter : public QObject {
 public:
  explicit TWriter(QObject* chainParent = nullptr) {
    Chain = new TCComChain(this, true, chainParent ? chainParent : this);
    connect(Chain, &TCComChain::Ended, this, [this](const TCComChainResult& r) { Results.append(r); });
  }
  bool Start() {
    return Chain->Send(CComProgMode(true), ReplyKindAck, 2, [this](const QByteArray&, const QByteArray& r) {
      if (ParseCComReply(r).Kind != TCComReply::Ack) {
        Chain->RequestAccess();
        return;
      }
      if (BeforeChecksum) BeforeChecksum();
      Chain->Send(CComBlockService(CComBlockChecksum, Block, false), ReplyKindData, 2,
                  [this](const QByteArray&, const QByteArray& r) { checksum(r); });
    });
  }

  QPointer<TCComChain> Chain;
  QList<TCComChainResult> Results;
  std::function<void()> BeforeChecksum;
  std::function<void()> BeforeCell;
  int Handled = 0;  // reply handlers run after the checksum start

 private:
  void checksum(const QByteArray& reply) {
    ++Handled;
    const TCComParsed<TCComBlockState> state = ParseBlockServiceReply(reply, CComBlockChecksum);
    if (!state.Ok()) {
      Chain->Fail(state.Error);
      return;
    }
    if (state.Value.Busy) {
      Chain->Poll(CComBlockService(CComBlockChecksum, Block, true), ReplyKindPoll, 5,
                  [this](const QByteArray&, const QByteArray& r) { checksum(r); });
      return;
    }
    if (BeforeCell) BeforeCell();
    const TCComInfoValue cell[] = {{CheckCell, state.Value.Checksum}};
    Chain->Send(CComWrite(cell), ReplyKindAck, 2, [this](const QByteArray&, const QByteArray&) {
      ++Handled;
      Chain->Send(CComProgMode(false), ReplyKindAck, 2, [this](const QByteArray&, const QByteArray& r) {
        if (ParseCComReply(r).Kind != TCComReply::Ack)
          Chain->Fail(QStringLiteral("programming mode stays on"));
      });
    });
  }
};

// The main window: records the access requests and what the device had
// received when each came.
class TMainWindow : public QObject {
 public:
  QList<QPointer<QObject>> Requesters;
  QStringList SentAtRequest;
  const Simulator* Sim = nullptr;
  bool event(QEvent* e) override {
    if (TWinMessage* m = AsWinMessage(e)) {
      if (m->Msg == WM_ACCESS_REQUEST) {
        Requesters.append(m->LObject);
        if (Sim) SentAtRequest = Sent(*Sim);
      }
      return true;
    }
    return QObject::event(e);
  }
};

// Nothing of the chain (or of a stand-in for it) waits in the protocol.
bool ProtocolIdle(const TChipComRig& rig) { return XChgQueue == nullptr && rig.Prot->actService == nullptr; }

}  // namespace

class TestChipComChain : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("varnik.bus.warning=false")); }
  void init() { TPortMap::Clear(); }
  void cleanup() {
    MainWindowHandle = nullptr;
    TPortMap::Clear();
  }

  // The device computes the block checksum for a while (its own "busy"
  // answers, or the protocol's busy byte repeated by the protocol): the chain
  // polls, writes the cell and switches programming mode off. Beyond the
  // bound on polls the chain gives up, programming mode off first.
  void busy_data() {
    QTest::addColumn<int>("devicePolls");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("ok");
    QTest::newRow("busy three times, then ready") << 3 << "" << true;
    QTest::newRow("busy byte twice, then ready") << 0 << "busy:2" << true;
    QTest::newRow("busy forever") << 1000 << "" << false;
  }
  void busy() {
    QFETCH(int, devicePolls);
    QFETCH(QString, fault);
    QFETCH(bool, ok);
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim().SetAccessLevel(10);
    rig.Sim().SetBlockBusyPolls(devicePolls);
    TWriter w;
    w.Chain->MaxBusyPolls = 5;
    if (!fault.isEmpty()) w.BeforeChecksum = [&] { QVERIFY(rig.Sim().InjectFault(fault)); };
    QVERIFY(w.Start());
    QVERIFY(QTest::qWaitFor([&] { return !w.Results.isEmpty(); }, 30000));
    QCOMPARE(w.Results.size(), 1);
    const TCComChainResult r = w.Results[0];
    const QStringList sent = Sent(rig.Sim());
    QCOMPARE(r.Ok(), ok);
    QVERIFY(!rig.Sim().ProgrammingMode());
    QCOMPARE(sent.first(), On);
    QCOMPARE(sent.last(), Off);
    QCOMPARE(sent.count(Off), 1);
    if (ok) {
      QCOMPARE(sent.count(ChecksumPoll), devicePolls);
      QCOMPARE(sent.count(ChecksumStart), fault.isEmpty() ? 1 : 3);
      QCOMPARE(rig.Sim().InfoWrites().size(), 1);
      QCOMPARE(rig.Sim().InfoWrites()[0].Number, CheckCell);
      QVERIFY(!r.OffNeeded);
    } else {
      QCOMPARE(r.Error, TCComChainError::BusyTooLong);
      QCOMPARE(r.Text, QStringLiteral("still busy after 5 polls"));
      QCOMPARE(sent.count(ChecksumPoll), 5);
      QVERIFY(rig.Sim().InfoWrites().isEmpty());
      QVERIFY(r.OffNeeded && r.OffSent && r.OffAcked);
    }
    QVERIFY(!w.Chain->Running());
  }

  // The device refuses for lack of access: programming mode off goes out
  // first, then WM_ACCESS_REQUEST names the window; the chain is idle by then
  // and can be started again.
  void refusal_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("write answered access not allowed") << "device";
    QTest::newRow("programming mode refused") << "level";
  }
  void refusal() {
    QFETCH(QString, where);
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    const bool device = where == QLatin1String("device");
    rig.Sim().SetAccessLevel(device ? 10 : 5);
    rig.Sim().SetBlockBusyPolls(0);
    TMainWindow main;
    main.Sim = &rig.Sim();
    MainWindowHandle = &main;
    TWriter w;
    bool idleAtRequest = false;
    w.BeforeCell = [&] { QVERIFY(rig.Sim().InjectFault(QStringLiteral("denied"))); };
    connect(w.Chain, &TCComChain::Ended, this, [&] { idleAtRequest = !w.Chain->Running(); });
    QVERIFY(w.Start());
    QVERIFY(QTest::qWaitFor([&] { return !main.Requesters.isEmpty(); }, 30000));
    QCOMPARE(main.Requesters.size(), 1);
    QCOMPARE(main.Requesters[0].data(), &w);
    QVERIFY(idleAtRequest);
    QCOMPARE(w.Results.size(), 1);
    QCOMPARE(w.Results[0].Error, TCComChainError::AccessDenied);
    QVERIFY(!rig.Sim().ProgrammingMode());
    const QStringList sent = Sent(rig.Sim());
    QCOMPARE(main.SentAtRequest, sent);
    if (device) {
      QVERIFY(w.Results[0].Request.startsWith(QByteArray::fromHex("06610C51")));
      QCOMPARE(sent.last(), Off);
      QVERIFY(w.Results[0].OffNeeded && w.Results[0].OffAcked);
    } else {
      // Never switched on: nothing to switch off.
      QCOMPARE(sent, QStringList{On});
      QVERIFY(!w.Results[0].OffNeeded);
    }
    QVERIFY(!w.Chain->Running());
  }

  // The window goes while a step is on the wire: nothing of the chain is sent
  // after, only programming mode off. The chain as the window's child goes
  // with it; a chain that outlives its window notices.
  void ownerClosed_data() {
    QTest::addColumn<bool>("child");
    QTest::newRow("chain freed with its window") << true;
    QTest::newRow("chain outlives its window") << false;
  }
  void ownerClosed() {
    QFETCH(bool, child);
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim().SetAccessLevel(10);
    rig.Sim().SetBlockBusyPolls(0);
    QObject keeper;
    auto w = std::make_unique<TWriter>(child ? nullptr : &keeper);
    w->BeforeChecksum = [&] { QVERIFY(rig.Sim().InjectFault(QStringLiteral("silence"))); };
    QPointer<TCComChain> chain = w->Chain.data();
    QVERIFY(w->Start());
    // The checksum request is on the wire, unanswered.
    QVERIFY(QTest::qWaitFor([&] { return Sent(rig.Sim()).contains(ChecksumStart); }, 10000));
    w.reset();
    QVERIFY(QTest::qWaitFor([&] { return ProtocolIdle(rig) && !rig.Sim().ProgrammingMode(); }, 10000));
    // Nothing waits that could send more: the chain is gone or idle, the queue empty.
    QCOMPARE(chain.isNull(), child);
    if (chain) QVERIFY(QTest::qWaitFor([&] { return !chain->Running(); }, 5000));
    QVERIFY(ProtocolIdle(rig));
    QCOMPARE(Sent(rig.Sim()), QStringList({On, ChecksumStart, Off}));
  }

  // The protocol goes while a step is on the wire. Closed: nothing can
  // switch programming mode off, and the result says so. Swapped for
  // another open ChipCom protocol: programming mode off goes through it.
  void protocolLost_data() {
    QTest::addColumn<bool>("swap");
    QTest::newRow("closed") << false;
    QTest::newRow("swapped") << true;
  }
  void protocolLost() {
    QFETCH(bool, swap);
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim().SetAccessLevel(10);
    rig.Sim().SetBlockBusyPolls(0);
    TWriter w;
    w.BeforeChecksum = [&] { QVERIFY(rig.Sim().InjectFault(QStringLiteral("silence"))); };
    QVERIFY(w.Start());
    QVERIFY(QTest::qWaitFor([&] { return Sent(rig.Sim()).contains(ChecksumStart); }, 10000));
    TChipComProtocol* old = rig.Prot;
    old->Close();
    if (swap) {
      rig.Prot = new TChipComProtocol();
      ActiveProtocol = rig.Prot;
      QVERIFY(rig.Prot->Open());
    }
    QVERIFY(QTest::qWaitFor([&] { return !w.Results.isEmpty(); }, 20000));
    if (swap) delete old;
    const TCComChainResult r = w.Results[0];
    QCOMPARE(r.Error, TCComChainError::ProtocolLost);
    QCOMPARE(r.Text, swap ? QStringLiteral("the protocol was changed")
                          : QStringLiteral("the connection to the device was closed"));
    QVERIFY(r.OffNeeded);
    QCOMPARE(r.OffSent, swap);
    QCOMPARE(r.OffAcked, swap);
    QCOMPARE(rig.Sim().ProgrammingMode(), !swap);
    QCOMPARE(Sent(rig.Sim()).last(), swap ? Off : ChecksumStart);
    QVERIFY(!w.Chain->Running());
  }

  // A reply the owner cannot read ends the chain with the parser's reason;
  // the overall bound ends one that takes too long. Programming mode off
  // either way.
  void badReplyAndTimeLimit_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("checksum reply one byte short")
        << "short" << int(TCComChainError::Stopped) << "done without the block's CRC";
    QTest::newRow("time limit") << "late=1500" << int(TCComChainError::TimedOut) << "no end within 0.3 s";
  }
  void badReplyAndTimeLimit() {
    QFETCH(QString, fault);
    QFETCH(int, error);
    QFETCH(QString, text);
    TChipComRig rig({});
    QString why;
    QVERIFY2(rig.Start(&why), qPrintable(why));
    rig.Sim().SetAccessLevel(10);
    rig.Sim().SetBlockBusyPolls(0);
    TWriter w;
    if (fault.startsWith(QLatin1String("late"))) w.Chain->TimeLimitMs = 300;
    w.BeforeChecksum = [&] { QVERIFY(rig.Sim().InjectFault(fault)); };
    QVERIFY(w.Start());
    QVERIFY(QTest::qWaitFor([&] { return !w.Results.isEmpty(); }, 20000));
    const TCComChainResult r = w.Results[0];
    QCOMPARE(int(r.Error), error);
    QCOMPARE(r.Text, text);
    QVERIFY(r.OffNeeded && r.OffSent);
    QVERIFY(QTest::qWaitFor([&] { return !rig.Sim().ProgrammingMode() && ProtocolIdle(rig); }, 10000));
    QCOMPARE(Sent(rig.Sim()).last(), Off);
    QVERIFY(rig.Sim().InfoWrites().isEmpty());
  }

  // A refused Send is the end of the chain, reported at once.
  void refusedSend() {
    ActiveProtocol = nullptr;
    TWriter w;
    QVERIFY(!w.Start());
    QCOMPARE(w.Results.size(), 1);
    QCOMPARE(w.Results[0].Error, TCComChainError::Refused);
    QCOMPARE(w.Results[0].Text, QStringLiteral("no open ChipCom connection"));
    QVERIFY(!w.Chain->Running());
  }

  // A done message for the buffer while it is queued again belongs to no
  // step: the handler runs once, for the real reply.
  void staleReplyDropped() {
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TCComChain chain(nullptr);
    int handled = 0;
    QVERIFY(chain.Send(CComGetMode(), ReplyKindData, 200,
                       [&](const QByteArray&, const QByteArray&) { ++handled; }));
    PostMessage(&chain, WM_XCHG_DONE, 0, chain.Buffer());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(handled, 0);
    QVERIFY(QTest::qWaitFor([&] { return !chain.Running(); }, 10000));
    QCOMPARE(handled, 1);
    QCOMPARE(rig.Sim().RequestCount(), 1);
  }
};

QTEST_MAIN(TestChipComChain)
#include "tst_chipcomchain.moc"
