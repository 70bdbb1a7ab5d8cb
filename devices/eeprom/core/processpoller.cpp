#include "devices/eeprom/core/processpoller.h"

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
  withdraw();
  m_buffer.SetRange(0, 0);
  m_queued = m_buffer.Schedule(delayMs) && ActiveProtocol->Send(&m_buffer);
  return m_queued;
}

void TProcessPoller::withdraw() {
  m_buffer.Cancel();
  if (ActiveProtocol) ActiveProtocol->RemoveService(&m_buffer);
  m_queued = false;
}

bool TProcessPoller::ReplaceItems(const std::function<void(TXChgBytes& buffer)>& fill) {
  if (m_queued || !fill) return false;
  m_buffer.Clear();
  fill(m_buffer);
  return true;
}

void TProcessPoller::Show(int delayMs) {
  if (m_closed) return;
  send(delayMs);
  m_blank.start(BlankMs);
}

void TProcessPoller::Hide() {
  withdraw();
  m_nextDelayMs = -1;
  m_blank.stop();
}

void TProcessPoller::Restart() {
  if (!m_closed && m_shown && m_shown() && !m_queued) Show();
}

void TProcessPoller::Close() {
  if (m_closed) return;
  withdraw();
  m_closed = true;
  m_blank.stop();
}

bool TProcessPoller::event(QEvent* e) {
  TWinMessage* m = AsWinMessage(e);
  if (!m) return QObject::event(e);
  if (m_closed || m->LObject.data() != &m_buffer) return true;
  const bool shown = m_shown && m_shown();
  switch (m->Msg) {
    case WM_XCHG_ITEM_DONE:
      if (shown) {
        // Every answer counts, also one within a poll that outlasts the blank time: a page lit again by an
        // answer after it went blank goes blank again when nothing follows.
        m_blank.start(BlankMs);
        emit ItemAnswered(int(m->WParam));
      }
      break;
    case WM_XCHG_DONE:
      m_queued = false;
      if (!shown) {
        // An answer that arrives while another page is shown ends the poll.
        withdraw();
        m_blank.stop();
        break;
      }
      emit Refreshed();
      // The answer may have ended the poll (a calibration that finished).
      if (m_closed || !(m_shown && m_shown())) {
        withdraw();
        m_blank.stop();
        break;
      }
      m_blank.start(BlankMs);
      send(m_nextDelayMs >= 0 ? std::exchange(m_nextDelayMs, -1) : Period());
      break;
    case WM_XCHG_FAILED:
      withdraw();
      // A failed poll comes again only while its page is shown.
      if (shown) send(m_failureDelayMs);
      emit Failed();
      break;
    case WM_XCHG_OTHER_PROTOCOL:
      withdraw();
      emit OtherProtocol();
      break;
    default:
      break;
  }
  return true;
}
