#include "devices/eeprom/core/processpoller.h"

#include <algorithm>
#include <utility>

#include "bus/busprot.h"
#include "core/messages.h"

TProcessPoller::TProcessPoller(std::function<bool()> shown, QObject* parent)
    : QObject(parent), m_shown(std::move(shown)), m_buffer(this) {
  m_buffer.Wnd = this;
  m_blank.setSingleShot(true);
  connect(&m_blank, &QTimer::timeout, this, &TProcessPoller::Blank);
}

TProcessPoller::~TProcessPoller() { Close(); }

bool TProcessPoller::send(int delayMs) {
  if (m_closed || !ActiveProtocol || !ActiveProtocol->IsOpen() || m_buffer.Count() == 0) return false;
  if (m_buffer.State == xsBusy) {
    // The transfer under way ends first; the poll goes on from its end.
    m_afterTransferMs = m_afterTransferMs < 0 ? delayMs : std::min(m_afterTransferMs, delayMs);
    m_queued = true;
    return true;
  }
  m_buffer.SetRange(0, 0);
  m_queued = SendAgain(&m_buffer, delayMs) == TSendAgain::Queued;
  return m_queued;
}

void TProcessPoller::withdraw() {
  m_buffer.Cancel();
  if (ActiveProtocol) ActiveProtocol->RemoveService(&m_buffer);
  m_queued = false;
  m_afterTransferMs = -1;
}

int TProcessPoller::nextDelay() {
  // A delay asked for (a poll that grew, a Show during the transfer) takes
  // the period's place; of two, the earlier.
  const int grown = std::exchange(m_nextDelayMs, -1);
  const int shown = std::exchange(m_afterTransferMs, -1);
  if (grown < 0 && shown < 0) return Period();
  if (grown < 0 || shown < 0) return std::max(grown, shown);
  return std::min(grown, shown);
}

bool TProcessPoller::ReplaceItems(const std::function<void(TXChgBytes& buffer)>& fill) {
  if (m_queued || !fill) return false;
  m_buffer.Clear();
  fill(m_buffer);
  return true;
}

void TProcessPoller::Show(int delayMs) {
  if (m_closed) return;
  m_stopped = false;
  send(delayMs);
  m_blank.start(BlankMs);
}

void TProcessPoller::Hide() { stop(); }

void TProcessPoller::Restart() {
  if (!m_closed && m_shown && m_shown() && !m_queued) Show();
}

void TProcessPoller::Close() {
  if (m_closed) return;
  withdraw();
  m_closed = true;
  m_stopped = true;
  m_blank.stop();
}

void TProcessPoller::stop() {
  withdraw();
  m_nextDelayMs = -1;
  m_stopped = true;
  m_blank.stop();
}

bool TProcessPoller::event(QEvent* e) {
  TWinMessage* m = AsWinMessage(e);
  if (!m) return QObject::event(e);
  if (m_closed || m->LObject.data() != &m_buffer) return true;
  const bool shown = m_shown && m_shown();
  switch (m->Msg) {
    case WM_XCHG_ITEM_DONE:
      // Every answered item counts until the poll has stopped, also one of a
      // transfer that was under way when its page stopped being shown.
      if (m_stopped) break;
      if (shown) {
        // Every answer counts, also one within a poll that outlasts the blank time: a page lit again by an
        // answer after it went blank goes blank again when nothing follows.
        m_blank.start(BlankMs);
      }
      emit ItemAnswered(int(m->WParam));
      break;
    case WM_XCHG_DONE:
      m_queued = false;
      if (!shown) {
        // An answer that arrives while another page is shown ends the poll.
        stop();
        break;
      }
      emit Refreshed();
      // The answer may have ended the poll (a calibration that finished).
      if (m_closed || !(m_shown && m_shown())) {
        stop();
        break;
      }
      m_blank.start(BlankMs);
      send(nextDelay());
      break;
    case WM_XCHG_FAILED:
      withdraw();
      // A failed poll comes again only while its page is shown.
      if (shown)
        send(m_failureDelayMs);
      else
        m_stopped = true;
      emit Failed();
      break;
    case WM_XCHG_OTHER_PROTOCOL:
      withdraw();
      m_stopped = true;
      emit OtherProtocol();
      break;
    default:
      break;
  }
  return true;
}
