#include "core/ticks.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

qint64 TickCount() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed();
}

void DelayMs(quint32 ms) {
  const qint64 start = TickCount();
  // A local event loop woken by a timer sleeps between events instead of
  // spinning; the loop runs at least once even for ms = 0.
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  do {
    const qint64 left = static_cast<qint64>(ms) - (TickCount() - start) + 1;
    timer.start(static_cast<int>(std::clamp<qint64>(left, 0, 1000)));
    loop.exec();
  } while (TickCount() - start <= static_cast<qint64>(ms));
}

void WaitMs(quint16 ms) { DelayMs(ms); }
