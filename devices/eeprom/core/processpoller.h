#pragma once
// The poll of a window's process page: one buffer of read items, sent again
// and again while its page is shown. It owns the buffer (it is its Wnd).
//
//   Show()     the page came up: the poll goes out at once (delay 0)
//   Hide()     the page went and its poll must stop: the poll is withdrawn,
//              also in the middle of its transfer, and nothing follows
//   Restart()  the window was activated: a shown poll that stopped (after
//              another protocol answered, say) goes out again
// A Show or Restart (or a start by the window) while the poll is in transfer
// never cuts that transfer: it ends as it would have, and the poll goes on
// at its end after the delay the Show asked for instead of the period (so at
// once for a plain Show). Sending a new command letter into the
// device's answer would make it refuse the item or drop it half-done.
// Only Hide, Close and a failure take a buffer in transfer out.
// An answer re-queues the poll PeriodMs later while the page is shown (asked
// again after Refreshed, whose handler may end the poll), and is
// dropped (the buffer withdrawn) when it is not; a failure re-queues it after
// the failure delay (1000 ms, 0 for the devices that re-poll at once), again
// only while the page is shown. Every answered item is reported
// (ItemAnswered) until the poll has stopped, also the items of a transfer
// under way when its page stopped being shown without a Hide (a paused
// logger, whose poll ends with the cycle under way). Every answer on a shown page, of the
// whole poll or of one of its items, restarts the blank timer: BlankMs after
// the last answer the page goes blank (Blank) until answers come again.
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

  // delayMs: when the first poll goes out (a view that starts behind another);
  // in transfer: how long after its end.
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
  // The poll ends: withdrawn, no blank page, later answers dropped.
  void stop();
  // The delay of the poll after the one that just ended.
  int nextDelay();

  std::function<bool()> m_shown;
  TXChgBytes m_buffer;
  QTimer m_blank;
  int m_failureDelayMs = DefaultFailureDelayMs;
  int m_periodMs = -1;
  int m_nextDelayMs = -1;
  int m_afterTransferMs = -1;  // asked for while in transfer: the delay after its end
  bool m_queued = false;
  bool m_stopped = true;  // hidden, closed or not yet shown: answers are dropped
  bool m_closed = false;
};
