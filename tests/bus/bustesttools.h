#pragma once
// Helpers shared by the bus tests: a window that records the messages it
// gets, a terminal log that keeps its lines, and telegram building.

#include <QByteArray>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <initializer_list>

#include "bus/busmessages.h"
#include "bus/chipcomcrc.h"
#include "core/messages.h"
#include "core/sinks.h"

inline QString MessageName(int msg) {
  switch (msg) {
    case WM_XCHG_DONE:
      return QStringLiteral("DONE");
    case WM_XCHG_FAILED:
      return QStringLiteral("FAILED");
    case WM_XCHG_ITEM_DONE:
      return QStringLiteral("ITEM");
    case WM_XCHG_OTHER_PROTOCOL:
      return QStringLiteral("OTHER");
    case WM_XCHG_REJECTED:
      return QStringLiteral("REJECTED");
    case WM_XCHG_BUSY:
      return QStringLiteral("BUSY");
    case WM_XCHG_ACCESS_DENIED:
      return QStringLiteral("DENIED");
    case WM_XCHG_WRONG_VERSION:
      return QStringLiteral("VERSION");
    case WM_TERMINAL_TX:
      return QStringLiteral("TERMINAL_TX");
    case WM_ACCESS_REQUEST:
      return QStringLiteral("ACCESS_REQUEST");
    case WM_SEND_NET_TELEGRAM:
      return QStringLiteral("SEND_NET");
    default:
      return QStringLiteral("0x") + QString::number(msg, 16);
  }
}

struct TRecordedMessage {
  int Msg = 0;
  qintptr WParam = 0;
  QPointer<QObject> Object;
  QObject* Raw = nullptr;  // the object as it was sent, for comparison after it was freed
};

// A window: records every message; OnMessage runs inside the delivery (so a
// sent message's handler runs inside the protocol's call).
class TRecorder : public QObject {
 public:
  QList<TRecordedMessage> Messages;
  std::function<void(TWinMessage&)> OnMessage;

  bool event(QEvent* e) override {
    if (TWinMessage* m = AsWinMessage(e)) {
      Messages.append({m->Msg, m->WParam, m->LObject, m->LObject.data()});
      if (OnMessage) OnMessage(*m);
      return true;
    }
    return QObject::event(e);
  }

  // The names of the messages about object (all when null), item notes left out unless asked.
  QStringList Names(const QObject* object = nullptr, bool withItems = false) const {
    QStringList names;
    for (const TRecordedMessage& m : Messages) {
      if (object && m.Raw != object) continue;
      if (!withItems && m.Msg == WM_XCHG_ITEM_DONE) continue;
      names.append(MessageName(m.Msg));
    }
    return names;
  }
  int Count(int msg, const QObject* object = nullptr) const {
    int n = 0;
    for (const TRecordedMessage& m : Messages)
      if (m.Msg == msg && (!object || m.Raw == object)) ++n;
    return n;
  }
  // DONE, FAILED or REJECTED arrived for object.
  bool Finished(const QObject* object) const {
    return Count(WM_XCHG_DONE, object) + Count(WM_XCHG_FAILED, object) + Count(WM_XCHG_REJECTED, object) > 0;
  }
  QList<qintptr> ItemIndexes(const QObject* object) const {
    QList<qintptr> indexes;
    for (const TRecordedMessage& m : Messages)
      if (m.Msg == WM_XCHG_ITEM_DONE && m.Raw == object) indexes.append(m.WParam);
    return indexes;
  }
};

// The terminal log while the test runs.
class TLogCapture final : public ITerminalLog {
 public:
  TLogCapture() { SetTerminalLog(this); }
  ~TLogCapture() override { SetTerminalLog(nullptr); }
  void LogLine(const QString& line) override { Lines.append(line); }
  bool IsLogging() const override { return true; }
  bool Contains(const QString& part) const {
    for (const QString& l : Lines)
      if (l.contains(part)) return true;
    return false;
  }
  QStringList Lines;
};

// Waits as a modal dialog does: in an event loop of its own, which also
// lets the idle service run.
inline void WaitInEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Bytes, then their CRC.
inline QByteArray Tel(std::initializer_list<int> bytes) {
  QByteArray t;
  for (int b : bytes) t.append(char(b));
  ChipComAppendCrc(nullptr, t);
  return t;
}

inline QByteArray Bytes(std::initializer_list<int> bytes) {
  QByteArray t;
  for (int b : bytes) t.append(char(b));
  return t;
}
