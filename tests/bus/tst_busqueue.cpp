// The protocol base: the queue of waiting buffers, dispatching, the ways a
// buffer is finished and the response-time line. A protocol without a wire
// stands in for the real ones, so only the shared behaviour is under test.

#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "bus/busprot.h"
#include "core/ticks.h"
#include "tests/bus/bustesttools.h"

namespace {

class TBareProtocol : public TBusProtocol {
 public:
  TBareProtocol(const QString& name = QStringLiteral("Test")) : TBusProtocol(name, nullptr) {}
  ~TBareProtocol() override { Close(); }
  bool Open() override { return open = true; }
  bool Close() override {
    TBusProtocol::Close();
    open = false;
    return true;
  }
  bool IsOpen() const override { return open; }
  QString GetPortName() const override { return QString(); }
  void run() override { Dispatch(); }
  qint32 TelXchg(char, quint16, TXChgBytes*, quint8) override { return -1; }
  void ShowSetup() override {}
  void ShowSetupLevel(int) override {}
  void StartService() override {
    TBusProtocol::StartService();
    started.append(actService);
    if (finishAtOnce) EndOfService();
  }

  bool open = true;
  bool finishAtOnce = false;
  QList<TXChgBytes*> started;
};

// Buffers far enough in the future that nothing becomes due during a test.
constexpr qint64 Later = 3600 * 1000;

std::vector<TXChgBytes*> QueueOrder() {
  std::vector<TXChgBytes*> order;
  for (TXChgBytes* b = XChgQueue; b; b = b->Next) order.push_back(b);
  return order;
}

}  // namespace

class TestBusQueue : public QObject {
  Q_OBJECT

 private:
  TRecorder wnd;
  std::unique_ptr<TBareProtocol> prot;
  std::vector<std::unique_ptr<TXChgBytes>> buffers;

  TXChgBytes* MakeBuffer(qint64 due, int items = 1, bool withOwner = true) {
    auto b = std::make_unique<TXChgBytes>(withOwner ? &wnd : nullptr);
    b->Wnd = &wnd;
    for (int i = 0; i < items; ++i) b->Add('R', quint16(i));
    b->SetRange(0, 0);
    b->DueTick = due;
    buffers.push_back(std::move(b));
    return buffers.back().get();
  }

 private slots:
  void init() {
    prot = std::make_unique<TBareProtocol>();
    ActiveProtocol = prot.get();
    wnd.Messages.clear();
    wnd.OnMessage = nullptr;
  }
  void cleanup() {
    for (auto& b : buffers) prot->RemoveService(b.get());
    buffers.clear();
    prot.reset();
    QCOMPARE(XChgQueue, nullptr);
    QCOMPARE(ActiveProtocol, nullptr);
  }

  // Waiting buffers are kept by due tick; equal ticks keep the order they
  // were sent in; a buffer is refused when its place lies behind the
  // sixteenth waiting one.
  void insertion_data() {
    QTest::addColumn<QList<int>>("waiting");  // due offsets of the buffers sent first, in order
    QTest::addColumn<int>("due");             // due offset of the new buffer
    QTest::addColumn<int>("place");           // its place in the queue, -1 refused

    QList<int> sixteen;
    for (int i = 1; i <= 16; ++i) sixteen.append(10 * i);
    QList<int> fifteen = sixteen.mid(0, 15);
    QList<int> seventeen = sixteen;
    seventeen.append(1);  // inserted in front: the queue grows beyond sixteen

    QTest::newRow("empty queue") << QList<int>{} << 5 << 0;
    QTest::newRow("earlier than the head") << QList<int>{10, 20} << 5 << 0;
    QTest::newRow("between two") << QList<int>{10, 30} << 20 << 1;
    QTest::newRow("equal ticks: behind all of them") << QList<int>{10, 10, 10} << 10 << 3;
    QTest::newRow("fifteen waiting: last place taken") << fifteen << 1000 << 15;
    QTest::newRow("sixteen waiting: behind all refused") << sixteen << 1000 << -1;
    QTest::newRow("sixteen waiting: equal to the sixteenth refused") << sixteen << 160 << -1;
    QTest::newRow("sixteen waiting: before the sixteenth") << sixteen << 155 << 15;
    QTest::newRow("seventeen waiting: in front") << seventeen << 2 << 1;
    QTest::newRow("seventeen waiting: sixteenth place refused") << seventeen << 155 << -1;
  }
  void insertion() {
    QFETCH(QList<int>, waiting);
    QFETCH(int, due);
    QFETCH(int, place);
    const qint64 base = TickCount() + Later;
    for (int offset : waiting) QVERIFY(prot->Send(MakeBuffer(base + offset)));
    TXChgBytes* b = MakeBuffer(base + due);

    QCOMPARE(prot->Send(b), place >= 0);
    const std::vector<TXChgBytes*> order = QueueOrder();
    if (place < 0) {
      QCOMPARE(b->State, xsIdle);
      QCOMPARE(int(order.size()), int(waiting.size()));
      QVERIFY(std::find(order.begin(), order.end(), b) == order.end());
    } else {
      QCOMPARE(b->State, xsQueued);
      QCOMPARE(int(order.size()), int(waiting.size()) + 1);
      QCOMPARE(order[size_t(place)], b);
    }
  }

  // Sending a queued buffer again moves it by its (new) due tick.
  void resendMoves_data() {
    QTest::addColumn<int>("newDue");
    QTest::addColumn<int>("place");
    QTest::newRow("same tick: behind its equals") << 10 << 2;
    QTest::newRow("earlier: to the front") << 1 << 0;
    QTest::newRow("later: to the back") << 99 << 2;
  }
  void resendMoves() {
    QFETCH(int, newDue);
    QFETCH(int, place);
    const qint64 base = TickCount() + Later;
    TXChgBytes* a = MakeBuffer(base + 10);
    TXChgBytes* b = MakeBuffer(base + 10);
    TXChgBytes* c = MakeBuffer(base + 10);
    for (TXChgBytes* x : {a, b, c}) QVERIFY(prot->Send(x));
    a->DueTick = base + newDue;
    QVERIFY(prot->Send(a));
    const std::vector<TXChgBytes*> order = QueueOrder();
    QCOMPARE(int(order.size()), 3);
    QCOMPARE(order[size_t(place)], a);
  }

  // Send refuses, and leaves the buffer as it was.
  void sendRefusals_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("no items") << "empty";
    QTest::newRow("protocol closed") << "closed";
    QTest::newRow("buffer in transfer") << "busy";
  }
  void sendRefusals() {
    QFETCH(QString, kind);
    TXChgBytes* b = MakeBuffer(TickCount(), kind == "empty" ? 0 : 3);
    b->CurIndex = 7;
    if (kind == "closed") prot->open = false;
    if (kind == "busy") b->State = xsBusy;
    const TXChgState state = b->State;

    QVERIFY(!prot->Send(b));
    QCOMPARE(b->State, state);
    QCOMPARE(b->CurIndex, 7);
    QCOMPARE(XChgQueue, nullptr);
    b->State = xsIdle;
  }

  // Send prepares the buffer for the protocol.
  void sendPrepares() {
    TXChgBytes* b = MakeBuffer(TickCount() + Later, 5);
    b->SetRange(3, 0);
    b->LastIndex = 9;
    b->FailReported = true;
    QVERIFY(prot->Send(b));
    QCOMPARE(b->CurIndex, 1);
    QCOMPARE(b->LastIndex, 4);
    QVERIFY(!b->FailReported);
    QCOMPARE(b->State, xsQueued);
  }

  // Due buffers start one after the other in queue order; a buffer without
  // an owner is finished at once without being started; a buffer not yet
  // due waits.
  void dispatchOrder() {
    prot->finishAtOnce = true;
    const qint64 now = TickCount();
    TXChgBytes* a = MakeBuffer(now);
    TXChgBytes* b = MakeBuffer(now);
    TXChgBytes* ownerless = MakeBuffer(now, 1, false);
    TXChgBytes* c = MakeBuffer(now);
    TXChgBytes* early = MakeBuffer(now - 50);
    TXChgBytes* future = MakeBuffer(now + Later);
    for (TXChgBytes* x : {a, b, ownerless, c, early, future}) QVERIFY(prot->Send(x));

    prot->run();
    QCOMPARE(prot->started, (QList<TXChgBytes*>{early, a, b, c}));
    QCOMPARE(XChgQueue, future);
    QCOMPARE(ownerless->State, xsIdle);
    QTRY_COMPARE(wnd.Count(WM_XCHG_DONE), 5);
    QCOMPARE(wnd.Count(WM_XCHG_DONE, ownerless), 1);
    QCOMPARE(wnd.Count(WM_XCHG_DONE, future), 0);
  }

  // A closed protocol starts nothing; the queue outlives the protocol and the
  // next open protocol starts what waits.
  void queueOutlivesProtocol() {
    TXChgBytes* a = MakeBuffer(TickCount());
    QVERIFY(prot->Send(a));
    prot->open = false;
    prot->run();
    QVERIFY(prot->started.isEmpty());
    QCOMPARE(XChgQueue, a);

    prot.reset();
    QCOMPARE(XChgQueue, a);
    prot = std::make_unique<TBareProtocol>();
    ActiveProtocol = prot.get();
    prot->run();
    QCOMPARE(prot->started, QList<TXChgBytes*>{a});
    QCOMPARE(a->State, xsBusy);
  }

  // RemoveService: the current buffer is dropped without any message, a
  // queued one unlinked wherever it stands, others left alone.
  void removeService() {
    const qint64 now = TickCount();
    TXChgBytes* current = MakeBuffer(now);
    TXChgBytes* first = MakeBuffer(now + Later);
    TXChgBytes* middle = MakeBuffer(now + Later + 1);
    TXChgBytes* last = MakeBuffer(now + Later + 2);
    TXChgBytes* idle = MakeBuffer(now);
    for (TXChgBytes* x : {current, first, middle, last}) QVERIFY(prot->Send(x));
    prot->run();
    QCOMPARE(prot->actService, current);

    prot->RemoveService(current);
    prot->RemoveService(middle);
    prot->RemoveService(idle);
    QCOMPARE(prot->actService, nullptr);
    QCOMPARE(current->State, xsIdle);
    QCOMPARE(middle->State, xsIdle);
    QCOMPARE(middle->Next, nullptr);
    QCOMPARE(idle->State, xsIdle);
    QCOMPARE(QueueOrder(), (std::vector<TXChgBytes*>{first, last}));
    QTest::qWait(20);
    QVERIFY(wnd.Messages.isEmpty());
  }

  // A buffer freed while queued or in transfer takes itself out, also after
  // its window cancelled it: cancelled, it is idle but still in transfer.
  void destroyedBuffersUnlink_data() {
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("freed as they are") << false;
    QTest::newRow("cancelled, then freed") << true;
  }
  void destroyedBuffersUnlink() {
    QFETCH(bool, cancelled);
    const qint64 now = TickCount();
    auto current = std::make_unique<TXChgBytes>(&wnd);
    auto queued = std::make_unique<TXChgBytes>(&wnd);
    TXChgBytes* other = MakeBuffer(now + Later + 1);
    for (TXChgBytes* b : {current.get(), queued.get()}) {
      b->Wnd = &wnd;
      b->Add('R', 0);
      b->SetRange(0, 0);
    }
    current->DueTick = now;
    queued->DueTick = now + Later;
    QVERIFY(prot->Send(current.get()));
    QVERIFY(prot->Send(queued.get()));
    QVERIFY(prot->Send(other));
    prot->run();
    QCOMPARE(prot->actService, current.get());
    if (cancelled) {
      QVERIFY(current->Cancel());
      QVERIFY(queued->Cancel());
      QCOMPARE(prot->actService, current.get());
    }

    queued.reset();
    current.reset();
    QVERIFY2(!prot->actService, "the freed buffer is still current");
    QCOMPARE(prot->actService, nullptr);
    QCOMPARE(QueueOrder(), std::vector<TXChgBytes*>{other});
    // Nothing is left to fail: closing reports no buffer.
    QVERIFY(prot->Close());
    QVERIFY(wnd.Messages.isEmpty());
  }

  // The dispatch action fires when the head becomes due: stopped with an
  // empty queue, 5 ms for a head that is due already.
  void timeOutStartDispatch_data() {
    QTest::addColumn<int>("headDue");  // -1: empty queue
    QTest::addColumn<int>("minInterval");
    QTest::addColumn<int>("maxInterval");
    QTest::newRow("empty queue: stopped") << -1 << -1 << -1;
    QTest::newRow("head due in 200 ms") << 200 << 100 << 200;
    QTest::newRow("head overdue: 5 ms") << -500 << 5 << 5;
    QTest::newRow("head due now: 5 ms") << 0 << 5 << 5;
  }
  void timeOutStartDispatch() {
    QFETCH(int, headDue);
    QFETCH(int, minInterval);
    QFETCH(int, maxInterval);
    if (headDue != -1) {
      TXChgBytes* b = MakeBuffer(TickCount() + headDue);
      b->State = xsQueued;
      XChgQueue = b;
    }
    prot->TimeOutStart(taDispatch, 's');
    QCOMPARE(prot->Action, qint32(taDispatch));
    if (minInterval < 0) {
      QVERIFY(!prot->ActionTimer->isActive());
    } else {
      QVERIFY(prot->ActionTimer->isActive());
      QVERIFY2(prot->ActionTimer->interval() >= minInterval && prot->ActionTimer->interval() <= maxInterval,
               qPrintable(QString::number(prot->ActionTimer->interval())));
    }
    XChgQueue = nullptr;
    for (auto& b : buffers) b->State = xsIdle;
  }

  // A failure is sent: its handler finds the buffer idle and no longer
  // current, and may send it again at once.
  void failureHandlerResends() {
    TXChgBytes* b = MakeBuffer(TickCount());
    QVERIFY(prot->Send(b));
    prot->run();
    bool resent = false;
    wnd.OnMessage = [&](TWinMessage& m) {
      if (m.Msg != WM_XCHG_FAILED) return;
      QCOMPARE(b->State, xsIdle);
      QCOMPARE(prot->actService, nullptr);
      resent = prot->Send(b);
    };
    prot->FailService();
    QVERIFY(resent);
    QCOMPARE(b->State, xsQueued);
    QCOMPARE(wnd.Names(b), QStringList{"FAILED"});
  }

  // The other serial protocol: FAILED sent, then OTHER posted; nothing more
  // when the failure handler freed the buffer.
  void otherProtocol_data() {
    QTest::addColumn<bool>("freeInHandler");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("buffer kept") << false << QStringList{"FAILED", "OTHER"};
    QTest::newRow("buffer freed by the handler") << true << QStringList{"FAILED"};
  }
  void otherProtocol() {
    QFETCH(bool, freeInHandler);
    QFETCH(QStringList, names);
    TXChgBytes* b = MakeBuffer(TickCount());
    QVERIFY(prot->Send(b));
    prot->run();
    wnd.OnMessage = [&](TWinMessage& m) {
      if (m.Msg != WM_XCHG_FAILED || !freeInHandler) return;
      for (auto& owned : buffers)
        if (owned.get() == b) owned.reset();
    };
    prot->FailOtherProtocol();
    QTest::qWait(20);
    QCOMPARE(wnd.Names(), names);
  }

  // "Responsetime: " with the wire time of the last receive event taken off
  // at the line's rate; stars above 80 ms.
  void responseTime_data() {
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("slow reply") << 1234 << 3 << QStringList{"Responsetime: 1221.49 ms", "*****************"};
    QTest::newRow("quick reply") << 50 << 3 << QStringList{"Responsetime: 37.49 ms"};
    QTest::newRow("shorter than its bytes: 0") << 10 << 3 << QStringList{"Responsetime: 0 ms"};
  }
  void responseTime() {
    QFETCH(int, elapsed);
    QFETCH(int, bytes);
    QFETCH(QStringList, lines);
    TLogCapture log;
    prot->LogTimes = true;
    prot->SendTime = 1000;
    prot->ReplyTime = 1000 + elapsed;
    prot->LogResponseTime(bytes);
    QCOMPARE(log.Lines, lines);

    log.Lines.clear();
    prot->LogTimes = false;
    prot->LogResponseTime(bytes);
    QVERIFY(log.Lines.isEmpty());
  }

  // The wire time scales with the rate: one bit is 0.417 ms at 2400 Bd.
  void responseTimeScalesWithBaud_data() {
    QTest::addColumn<int>("baud");
    QTest::addColumn<double>("expected");
    QTest::newRow("2400") << 2400 << 1221.49;
    QTest::newRow("9600") << 9600 << 1234 - 3 * 10 * 0.417 / 4;
    QTest::newRow("unknown rate counts as 2400") << 0 << 1221.49;
  }
  void responseTimeScalesWithBaud() {
    QFETCH(int, baud);
    QFETCH(double, expected);
    QCOMPARE(TBusProtocol::ResponseTimeMs(1234, 3, baud), expected);
  }

  void offlineTexts() {
    QCOMPARE(prot->GetStatusText(), QStringLiteral("no valid Protocol - Offline"));
    QCOMPARE(prot->GetTimerText(), QStringLiteral("no valid Protocol - Offline"));
  }
};

QTEST_MAIN(TestBusQueue)
#include "tst_busqueue.moc"
