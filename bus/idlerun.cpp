#include "bus/idlerun.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include "bus/busprot.h"

TIdleRun::TIdleRun(QObject* parent) : QObject(parent) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
  if (!dispatcher) return;
  connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [] {
    if (ActiveProtocol && ActiveProtocol->IsOpen()) ActiveProtocol->run();
  });
}
