// DelayMs keeps window messages flowing while it waits, returns only after
// more than the asked time, and may be entered again from a handler that
// runs inside the wait.
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/ticks.h"

namespace {

const QEvent::Type kPing = QEvent::Type(QEvent::User + 321);

// Runs a callback for every ping it receives and counts them.
class Pinged : public QObject {
 public:
  int count = 0;
  std::function<void()> onPing;
  bool event(QEvent* e) override {
    if (e->type() != kPing) return QObject::event(e);
    ++count;
    if (onPing) onPing();
    return true;
  }
};

void Ping(QObject* target) { QCoreApplication::postEvent(target, new QEvent(kPing)); }

}  // namespace

class TestDelay : public QObject {
  Q_OBJECT
 private slots:
  void waitsLongerThanAskedAndProcessesEvents_data() {
    QTest::addColumn<int>("ms");
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("30") << 30;
    QTest::newRow("100") << 100;
  }
  void waitsLongerThanAskedAndProcessesEvents() {
    QFETCH(int, ms);
    Pinged target;
    Ping(&target);
    QElapsedTimer clock;
    clock.start();
    const qint64 before = TickCount();
    DelayMs(quint32(ms));
    QVERIFY2(TickCount() - before > ms, qPrintable(QString::number(TickCount() - before)));
    // An independent clock agrees to within its truncation to whole
    // milliseconds: more than ms ticks may read as ms on another clock.
    QVERIFY2(clock.elapsed() >= ms, qPrintable(QString::number(clock.elapsed())));
    // Even the shortest wait lets a posted message through.
    QCOMPARE(target.count, 1);
  }

  void eventsPostedDuringTheWaitAreHandled() {
    // A timer firing inside the wait posts further messages; all are handled
    // before the wait returns, in order. The timer is due at once, so a
    // loaded machine cannot push it past the end of the wait.
    Pinged target;
    QList<int> order;
    target.onPing = [&] { order.append(target.count); };
    QTimer::singleShot(0, &target, [&] {
      Ping(&target);
      Ping(&target);
    });
    DelayMs(100);
    QCOMPARE(order, (QList<int>{1, 2}));
  }

  void nestedWaits() {
    // The outer wait's handler waits itself; both waits return after more
    // than their own time, and messages keep flowing inside the inner one.
    Pinged outerTarget;
    Pinged innerTarget;
    qint64 innerTook = -1;
    bool innerReturned = false;
    outerTarget.onPing = [&] {
      Ping(&innerTarget);
      const qint64 start = TickCount();
      DelayMs(150);  // longer than the outer wait: the outer one must still return
      innerTook = TickCount() - start;
      innerReturned = true;
    };
    Ping(&outerTarget);
    const qint64 start = TickCount();
    DelayMs(100);
    const qint64 outerTook = TickCount() - start;
    QVERIFY(innerReturned);
    QVERIFY2(innerTook > 150, qPrintable(QString::number(innerTook)));
    QVERIFY2(outerTook > 150, qPrintable(QString::number(outerTook)));
    QCOMPARE(innerTarget.count, 1);
    QCOMPARE(outerTarget.count, 1);
  }

  void deeplyNestedWaitsUnwind() {
    // Each level starts the next one from inside its own wait.
    Pinged target;
    int depth = 0;
    int deepest = 0;
    target.onPing = [&] {
      ++depth;
      deepest = qMax(deepest, depth);
      if (depth < 5) Ping(&target);
      DelayMs(10);
      --depth;
    };
    Ping(&target);
    DelayMs(20);
    QCOMPARE(deepest, 5);
    QCOMPARE(depth, 0);
    QCOMPARE(target.count, 5);
  }

  void waitMsWaitsToo() {
    Pinged target;
    Ping(&target);
    const qint64 start = TickCount();
    WaitMs(40);
    QVERIFY(TickCount() - start > 40);
    QCOMPARE(target.count, 1);
  }
};

QTEST_MAIN(TestDelay)
#include "tst_delay.moc"
