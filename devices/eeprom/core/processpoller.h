#pragma once
// The poll of a window's process page: one buffer of read items, sent again
// and again while its page is shown. It owns the buffer (it is its Wnd).
//
//   Show()     the page came up: the poll goes out at once (delay 0)
//   Hide()     the page went: the queued poll is withdrawn, nothing follows
//   Restart()  the window was activated: a shown poll that stopped (after
//              another protocol answered, say) goes out again
// An answer re-queues the poll PeriodMs later while the page is shown (asked
// again after Refreshed, whose handler may end the poll), and is
// dropped (the buffer withdrawn) when it is not; a failure re-queues it after
// the failure delay (1000 ms, 0 for the devices that re-poll at once), again
// only while the page is shown. Every answer, of the whole poll or of one of its
// items, restarts the blank timer: BlankMs after the last answer the page goes
// blank (Blank) until answers come again.
// WM_XCHG_OTHER_PROTOCOL withdraws the poll until the page is shown again.
// Close() withdraws it for good; late answers are dropped.

#include <QObject>
#include <QTimer>
#include <functional>

#include "core/xchgbyte.h"

class TProcessPoller : public QObject {
  Q_OBJECT
 public:
  // Delays (ms); tests may shorten them.
  static inline int PeriodMs = 500;
  static inline int DefaultFailureDelayMs = 1000;
  static inline int BlankMs = 3000;

  // shown tells whether the poll's page is the shown one.
  explicit TProcessPoller(std::function<bool()> shown, QObject* parent = nullptr);
  ~TProcessPoller() override;

  // The buffer the caller fills with its read items (before Show).
  TXChgBytes& Buffer() { return m_buffer; }
  // The items replaced between two polls (a poll that grows after its first
  // answer): fill gets the emptied buffer. Only while nothing is queued (in
  // a Refreshed or Failed handler, or hidden); false otherwise, nothing
  // changes. A shown poll goes on with the new items.
  bool ReplaceItems(const std::function<void(TXChgBytes& buffer)>& fill);
  // The next poll after the answer being handled goes out after ms instead
  // of the period (a poll that grew asks at once); once.
  void SendNextAfter(int ms) { m_nextDelayMs = ms; }
  void SetFailureDelay(int ms) { m_failureDelayMs = ms; }
  // This poll's own period (ms); -1: PeriodMs.
  void SetPeriod(int ms) { m_periodMs = ms; }
  int Period() const { return m_periodMs >= 0 ? m_periodMs : PeriodMs; }

  // delayMs: when the first poll goes out (a view that starts behind another).
  void Show(int delayMs = 0);
  void Hide();
  void Restart();
  void Close();

  // Sent and not yet answered, failed or withdrawn.
  bool Queued() const { return m_queued; }
  bool Closed() const { return m_closed; }

 signals:
  void ItemAnswered(int item);
  // Every item of one poll answered: the display is refreshed.
  void Refreshed();
  // No answer for BlankMs: the page shows nothing.
  void Blank();
  // A poll failed (it comes again after the failure delay while shown).
  void Failed();
  void OtherProtocol();

 protected:
  bool event(QEvent* e) override;

 private:
  bool send(int delayMs);
  void withdraw();

  std::function<bool()> m_shown;
  TXChgBytes m_buffer;
  QTimer m_blank;
  int m_failureDelayMs = DefaultFailureDelayMs;
  int m_periodMs = -1;
  int m_nextDelayMs = -1;
  bool m_queued = false;
  bool m_closed = false;
};
