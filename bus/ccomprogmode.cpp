/*
 * Runs the mode telegrams around a write: it asks the mode, switches programming mode on or off as
 * a table demands, and switches it off once at the end. m_state names the telegram under way. A
 * reply handler may queue the next telegram and move m_state on, so onEnded, called when the chain
 * ends, judges by the last telegram sent and emits the signal. Too low a level parks the job in
 * WaitingAccess until AccessResult arrives. m_reached and m_offSent decide whether a switch-off is
 * still owed.
 */
#include "bus/ccomprogmode.h"

#include "bus/chipcomservices.h"

TCComModeStep CComModeDecide(const QByteArray& reply, std::span<const TCComModeRow> table, bool otherModesOff) {
  const TCComReply r = ParseCComReply(reply);
  if (r.Kind == TCComReply::Nak) return TCComModeStep::Nack;
  if (r.Kind != TCComReply::Telegram || r.Data.size() < 2) return TCComModeStep::Invalid;
  int mode = quint8(r.Data[0]);
  const int level = quint8(r.Data[1]);
  // Must come before the range check below, which would turn a further mode into Invalid.
  if (otherModesOff && mode != CComProgModeOn) mode = CComProgModeOff;
  // Rejected before the table is read, so even a row with Mode -1 cannot match an unknown mode
  // byte.
  if (mode != CComProgModeOn && mode != CComProgModeOff) return TCComModeStep::Invalid;
  // Specific rows must precede wildcards. In the write table, on with level 0x10 fails the 0xFF
  // row and matches the next one, AskAccess; with the two swapped, 0xFF would ask for access too.
  for (const TCComModeRow& row : table)
    if ((row.Mode < 0 || row.Mode == mode) && (row.Level < 0 || row.Level == level) &&
        (row.MinLevel < 0 || level >= row.MinLevel))
      return row.Step;
  return TCComModeStep::Invalid;
}

TCComModeChain::TCComModeChain(QObject* owner, QObject* parent)
    : QObject(parent), m_chain(std::make_unique<TCComChain>(owner, false)) {
  connect(m_chain.get(), &TCComChain::Ended, this, &TCComModeChain::onEnded);
}

TCComModeChain::~TCComModeChain() {
  // Stays set, so the Ended that Abort may cause emits nothing from an object being destroyed.
  m_aborting = true;
  m_chain->SetProgrammingOn(false);
  m_chain->Abort();
  // The owner goes with programming mode on: off still goes out.
  if (m_reached && !m_offSent) CComSendOffDetached();
}

bool TCComModeChain::Start() {
  Abort();
  m_reached = false;
  m_offSent = false;
  // A grant left over from an earlier job would turn the first low level into AccessRefused
  // instead of AccessNeeded.
  m_granted = false;
  m_askedAfterOn = false;
  return ask();
}

bool TCComModeChain::StartOn() {
  Abort();
  m_reached = false;
  m_offSent = false;
  m_granted = false;
  m_askedAfterOn = false;
  m_answered = false;
  // No query reply will set the step here, so LastStep reports the one taken.
  m_step = TCComModeStep::ProgModeOn;
  return switchOn(DelayMs);
}

bool TCComModeChain::switchOn(int delayMs) {
  m_state = SwitchingOn;
  m_acked = false;
  m_request = CComProgMode(true);
  return m_chain->Send(m_request, ReplyKindAck, delayMs, [this](const QByteArray&, const QByteArray& on) {
    m_acked = ParseCComReply(on).Kind == TCComReply::Ack;
    // Programming mode is the job's from here; the chain must not switch it off at its end.
    m_chain->SetProgrammingOn(false);
    if (m_acked && AskAfterOn && !m_askedAfterOn) {
      // Set here because ask() moves the state back to Asking, so the SwitchingOn branch of
      // onEnded is not reached. SwitchOff then works even if this second query fails.
      m_reached = true;
      m_askedAfterOn = true;
      ask();
    }
  });
}

bool TCComModeChain::switchOffFirst() {
  m_state = OffFirst;
  m_acked = false;
  m_request = CComProgMode(false);
  return m_chain->Send(m_request, ReplyKindAck, OffFirstDelayMs >= 0 ? OffFirstDelayMs : DelayMs,
                       [this](const QByteArray&, const QByteArray& off) {
                         m_acked = ParseCComReply(off).Kind == TCComReply::Ack;
                       });
}

bool TCComModeChain::ask() {
  m_state = Asking;
  // A failed exchange must not leave the step of an earlier reply behind.
  m_step = TCComModeStep::Invalid;
  m_answered = false;
  m_request = CComGetMode();
  return m_chain->Send(m_request, ReplyKindData, DelayMs, [this](const QByteArray&, const QByteArray& reply) {
    m_answered = true;
    m_step = CComModeDecide(reply, Table, OtherModesOff);
    // Still off after an acknowledged on: not switched on again.
    if (m_askedAfterOn && m_step == TCComModeStep::ProgModeOn) return;
    if (m_step == TCComModeStep::OffThenGoOn) {
      const TCComReply r = ParseCComReply(reply);
      // Data[0] exists, since OffThenGoOn comes only from a telegram with at least two data bytes.
      // When the mode is not on, nothing is queued and the chain ends in Asking, which emits
      // Ready.
      if (quint8(r.Data[0]) == CComProgModeOn) switchOffFirst();
      return;
    }
    if (m_step != TCComModeStep::ProgModeOn) return;
    // With OnDelayMs at -1 the wait is DelayMs, 100 by default; 0 is a real value and means no
    // added delay.
    switchOn(OnDelayMs >= 0 ? OnDelayMs : DelayMs);
  });
}

void TCComModeChain::AccessResult(bool granted) {
  if (m_state != WaitingAccess) return;
  if (!granted) {
    m_state = Idle;
    emit Failed(AccessRefused, {});
    return;
  }
  m_granted = true;
  // Allows programming mode on to be sent once more now that the level may suffice.
  m_askedAfterOn = false;
  ask();
}

bool TCComModeChain::SwitchOff() {
  if (!m_reached || m_offSent) return false;
  // Set before sending, so a switch-off that fails is not tried again.
  m_offSent = true;
  if (m_chain->Running()) {
    // Keeps onEnded silent about the dropped telegram; the flag is cleared again so that the end
    // of the switch-off is reported.
    m_aborting = true;
    m_chain->SetProgrammingOn(false);  // this chain's owner switches it off itself
    m_chain->Abort();
    m_aborting = false;
  }
  m_state = SwitchingOff;
  m_request = CComProgMode(false);
  const bool sent = m_chain->Send(m_request, ReplyKindAck, CComChainOffDelayMs,
                                  [this](const QByteArray&, const QByteArray& reply) {
                                    m_acked = ParseCComReply(reply).Kind == TCComReply::Ack;
                                  });
  return sent;
}

bool TCComModeChain::SendOnAgain() {
  if (m_state != Idle || !m_reached || m_offSent) return false;
  m_state = OnAgain;
  m_request = CComProgMode(true);
  return m_chain->Send(m_request, ReplyKindAck, DelayMs,
                       [this](const QByteArray&, const QByteArray&) { m_chain->SetProgrammingOn(false); });
}

void TCComModeChain::Abort() {
  // A switch-off under way is left to finish, or the device would stay in programming mode.
  if (m_state == SwitchingOff) return;
  m_state = Idle;
  if (m_chain->Running()) {
    m_aborting = true;
    m_chain->SetProgrammingOn(false);  // this chain's owner switches it off itself
    m_chain->Abort();
    m_aborting = false;
  }
}

void TCComModeChain::onEnded(const TCComChainResult& result) {
  if (m_aborting) return;
  const TState state = m_state;
  // Idle before any signal goes out, because a slot of Ready may call SendOnAgain, which refuses
  // in every other state.
  m_state = Idle;
  switch (state) {
    case Idle:
    case WaitingAccess:
    case OnAgain:
      return;
    case SwitchingOff:
      // A failed exchange is reported as Off(false) here, not as Failed.
      emit Off(result.Ok() && m_acked);
      return;
    case OffFirst:
      if (!result.Ok()) {
        emit Failed(CommFailed, result.Text);
        return;
      }
      if (m_acked)
        emit Ready();
      else
        emit Off(false);
      return;
    case SwitchingOn:
      if (!result.Ok()) {
        emit Failed(CommFailed, result.Text);
        return;
      }
      if (m_acked) {
        // Set before Ready, so that a slot can already call SwitchOff.
        m_reached = true;
        emit Ready();
        return;
      }
      // Anything but the acknowledgement: the level did not suffice.
      break;
    case Asking:
      if (!result.Ok()) {
        emit Failed(CommFailed, result.Text);
        return;
      }
      switch (m_step) {
        case TCComModeStep::GoOn:
          m_reached = true;  // found on: the job works in programming mode and leaves it off
          emit Ready();
          return;
        case TCComModeStep::OffThenGoOn:
          // Found off (found on, the chain ran the switch-off and ends there instead).
          emit Ready();
          return;
        case TCComModeStep::Nack:
          emit Failed(Nack, {});
          return;
        case TCComModeStep::Invalid:
          emit Failed(CommFailed, QStringLiteral("invalid answer to the mode query"));
          return;
        case TCComModeStep::AskAccess:
        // Reached only when the query after an acknowledged on still says off; otherwise switchOn
        // has already moved the state on.
        case TCComModeStep::ProgModeOn:
          break;
      }
      break;
  }
  if (m_granted) {
    emit Failed(AccessRefused, {});
    return;
  }
  // Set before the signal, so an owner that calls AccessResult from within its slot is not
  // ignored.
  m_state = WaitingAccess;
  emit AccessNeeded();
}
