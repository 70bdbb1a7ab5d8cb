// Exchange buffers and the event loop: the item messages of StoreReply, a
// buffer freed while its messages are on the way, and the unlink hook of a
// buffer freed while the protocol still holds it.
#include <QTest>
#include <algorithm>

#include "core/messages.h"
#include "core/xchgbyte.h"

Q_DECLARE_METATYPE(TXChgState)

namespace {

// A window that records each item message together with what the buffer
// showed when the message arrived.
class ItemWindow : public QObject {
 public:
  struct Seen {
    int msg;
    qintptr index;
    TXChgBytes* buffer;
    int valueAtIndex;
    int curIndex;
  };
  QList<Seen> seen;
  int events = 0;

  bool event(QEvent* e) override {
    if (e->type() == TWinMessage::eventType()) ++events;
    if (auto* m = AsWinMessage(e)) {
      auto* buffer = qobject_cast<TXChgBytes*>(m->LObject.data());
      seen.append({m->Msg, m->WParam, buffer, buffer ? buffer->GetValue(int(m->WParam)) : -2,
                   buffer ? buffer->CurIndex : -2});
      return true;
    }
    return QObject::event(e);
  }
};

// A stand-in for the protocol's queue: a singly linked list through Next,
// plus the buffer in transfer, unlinked by the hook.
struct FakeQueue {
  TXChgBytes* head = nullptr;
  TXChgBytes* current = nullptr;
  QList<TXChgBytes*> unlinked;

  void Unlink(TXChgBytes* buffer) {
    unlinked.append(buffer);
    if (current == buffer) current = nullptr;
    for (TXChgBytes** p = &head; *p; p = &(*p)->Next) {
      if (*p == buffer) {
        *p = buffer->Next;
        buffer->Next = nullptr;
        break;
      }
    }
  }
  QList<TXChgBytes*> Items() const {
    QList<TXChgBytes*> list;
    for (TXChgBytes* b = head; b; b = b->Next) list.append(b);
    return list;
  }
};

// Installs a hook for one test and restores the previous one.
class HookGuard {
 public:
  explicit HookGuard(FakeQueue& queue)
      : m_previous(SetXChgUnlinkHook([&queue](TXChgBytes* b) { queue.Unlink(b); })) {}
  ~HookGuard() { SetXChgUnlinkHook(m_previous); }

 private:
  TXChgUnlinkHook m_previous;
};

}  // namespace

class TestXChgByteEvents : public QObject {
  Q_OBJECT
 private slots:
  void itemMessagesCarryTheStoredIndex_data() {
    QTest::addColumn<int>("firstItem");  // from 1, as windows resume
    QTest::addColumn<QList<int>>("replies");
    QTest::addColumn<QList<int>>("indexes");  // WParam of each message
    QTest::newRow("from the start") << 1 << QList<int>{0x11, 0x22, 0x33} << QList<int>{0, 1, 2};
    QTest::newRow("resumed at the third item") << 3 << QList<int>{0xA0, 0xB0} << QList<int>{2, 3};
    QTest::newRow("replies past the end are ignored") << 3 << QList<int>{1, 2, 3, 4, 5} << QList<int>{2, 3};
  }
  void itemMessagesCarryTheStoredIndex() {
    QFETCH(int, firstItem);
    QFETCH(QList<int>, replies);
    QFETCH(QList<int>, indexes);
    ItemWindow window;
    TXChgBytes buffer(&window);
    buffer.Wnd = &window;
    buffer.AddRange('R', 100, 103);
    buffer.SetRange(firstItem, 0);
    buffer.CurIndex = buffer.FirstIndex;
    for (int reply : replies) buffer.StoreReply(quint8(reply));
    const int curIndexAfter = buffer.CurIndex;
    QCOMPARE(curIndexAfter, indexes.last() + 1);
    QVERIFY(window.seen.isEmpty());  // posted, not sent

    QCoreApplication::sendPostedEvents(&window);
    QCOMPARE(window.seen.size(), indexes.size());
    for (int k = 0; k < window.seen.size(); ++k) {
      const ItemWindow::Seen& s = window.seen[k];
      QCOMPARE(s.msg, int(WM_XCHG_ITEM_DONE));
      QCOMPARE(s.buffer, &buffer);
      QCOMPARE(int(s.index), indexes[k]);
      QCOMPARE(s.valueAtIndex, replies[k]);  // the item the message names holds its byte
      QCOMPARE(s.curIndex, curIndexAfter);   // ... while CurIndex has long moved on
    }
    for (int i = 0; i < firstItem - 1; ++i) QCOMPARE(buffer.GetValue(i), 0);
  }

  void storeReplyOutsideTheItemsDoesNothing_data() {
    QTest::addColumn<int>("curIndex");
    QTest::newRow("count") << 2;
    QTest::newRow("before the start") << -1;
  }
  void storeReplyOutsideTheItemsDoesNothing() {
    QFETCH(int, curIndex);
    ItemWindow window;
    TXChgBytes buffer;
    buffer.Wnd = &window;
    buffer.Add('R', 1, 7);
    buffer.Add('R', 2, 8);
    buffer.CurIndex = curIndex;
    buffer.StoreReply(0x99);
    QCoreApplication::sendPostedEvents(&window);
    QCOMPARE(window.events, 0);
    QCOMPARE(buffer.CurIndex, curIndex);
    QCOMPARE(buffer.GetValue(0), 7);
    QCOMPARE(buffer.GetValue(1), 8);
  }

  void storeReplyWithoutWindowStillStores() {
    TXChgBytes buffer;
    {
      ItemWindow gone;
      buffer.Wnd = &gone;
    }
    QVERIFY(buffer.Wnd.isNull());
    buffer.Add('D', 0);
    buffer.CurIndex = 0;
    buffer.StoreReply(0x42);
    QCOMPARE(buffer.GetValue(0), 0x42);
    QCOMPARE(buffer.CurIndex, 1);
  }

  void messagesOfAFreedBufferArriveAsNothing() {
    ItemWindow window;
    auto* freed = new TXChgBytes(&window);
    freed->Wnd = &window;
    freed->AddRange('R', 0, 1);
    freed->CurIndex = 0;
    freed->StoreReply(1);
    freed->StoreReply(2);
    delete freed;
    // A new buffer may well take the freed one's address; its own message
    // must arrive, the old ones must not.
    auto* other = new TXChgBytes(&window);
    other->Wnd = &window;
    other->Add('R', 5);
    other->CurIndex = 0;
    other->StoreReply(3);
    QCoreApplication::sendPostedEvents(&window);
    QCOMPARE(window.events, 3);       // all delivered ...
    QCOMPARE(window.seen.size(), 1);  // ... but only the live buffer's is handled
    QCOMPARE(window.seen[0].buffer, other);
    QCOMPARE(window.seen[0].valueAtIndex, 3);
    delete other;
  }

  void freedBufferInProtocolIsUnlinked_data() {
    QTest::addColumn<TXChgState>("state");
    QTest::addColumn<int>("position");  // in the queue; -1 = not queued
    QTest::addColumn<bool>("current");
    QTest::newRow("queued at the head") << xsQueued << 0 << false;
    QTest::newRow("queued in the middle") << xsQueued << 1 << false;
    QTest::newRow("queued at the tail") << xsQueued << 2 << false;
    QTest::newRow("in transfer") << xsBusy << -1 << true;
    QTest::newRow("cancelled but still linked") << xsIdle << 1 << false;
    QTest::newRow("cancelled in transfer") << xsIdle << -1 << true;
    // Held nowhere: the hook is asked all the same and finds nothing.
    QTest::newRow("idle") << xsIdle << -1 << false;
  }
  void freedBufferInProtocolIsUnlinked() {
    QFETCH(TXChgState, state);
    QFETCH(int, position);
    QFETCH(bool, current);
    FakeQueue queue;
    HookGuard guard(queue);
    TXChgBytes a, c;
    auto* victim = new TXChgBytes_CCom;  // a descendant unlinks the same way
    QList<TXChgBytes*> order{&a, &c};
    if (position >= 0) order.insert(position, victim);
    for (int i = order.size() - 1; i >= 0; --i) {
      order[i]->Next = queue.head;
      order[i]->State = xsQueued;
      queue.head = order[i];
    }
    victim->State = state;
    if (current) queue.current = victim;

    delete victim;
    QCOMPARE(queue.unlinked, QList<TXChgBytes*>{victim});
    QCOMPARE(queue.Items(), (QList<TXChgBytes*>{&a, &c}));
    QCOMPARE(queue.current, nullptr);
  }

  void noHookInstalledIsHarmless() {
    const TXChgUnlinkHook previous = SetXChgUnlinkHook(nullptr);
    {
      TXChgBytes buffer;
      buffer.State = xsBusy;
    }
    SetXChgUnlinkHook(previous);
  }
};

QTEST_MAIN(TestXChgByteEvents)
#include "tst_xchgbyte_events.moc"
