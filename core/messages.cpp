#include "core/messages.h"

#include <QCoreApplication>

#include "core/ticks.h"

QEvent::Type TWinMessage::eventType() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

TWinMessage::TWinMessage(int msg, qintptr wParam, qintptr lParam)
    : QEvent(eventType()), Msg(msg), WParam(wParam), LParam(lParam), Time(TickCount()) {}

TWinMessage::TWinMessage(int msg, qintptr wParam, QObject* lObject)
    : QEvent(eventType()),
      Msg(msg),
      WParam(wParam),
      LParam(0),
      LObject(lObject),
      CarriesObject(lObject != nullptr),
      Time(TickCount()) {}

TWinMessage* AsWinMessage(QEvent* e) {
  if (!e || e->type() != TWinMessage::eventType()) return nullptr;
  auto* m = static_cast<TWinMessage*>(e);
  if (m->IsStale()) {
    e->accept();
    return nullptr;
  }
  return m;
}

void PostMessage(QObject* target, int msg, qintptr wParam, qintptr lParam) {
  if (!target) return;
  QCoreApplication::postEvent(target, new TWinMessage(msg, wParam, lParam));
}

void PostMessage(QObject* target, int msg, qintptr wParam, QObject* lObject) {
  if (!target) return;
  QCoreApplication::postEvent(target, new TWinMessage(msg, wParam, lObject));
}

static qintptr deliver(QObject* target, TWinMessage& m) {
  QCoreApplication::sendEvent(target, &m);
  return m.Result;
}
qintptr SendMessage(QObject* target, int msg, qintptr wParam, qintptr lParam) {
  if (!target) return 0;
  TWinMessage m(msg, wParam, lParam);
  return deliver(target, m);
}

qintptr SendMessage(QObject* target, int msg, qintptr wParam, QObject* lObject) {
  if (!target) return 0;
  TWinMessage m(msg, wParam, lObject);
  return deliver(target, m);
}

