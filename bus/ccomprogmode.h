#pragma once
// The mode step of a tool's write: K2_1_GET_MODE and a decision table that
// says, from the programming mode and access level the device reports,
// whether the write goes on at once, switches programming mode on first, or
// needs more access; and programming mode off once at the end.
//
// The table is data (first matching row wins); a refusal (CCOM_NACK) of the
// mode query is its own outcome. The chain runs its telegrams on a
// TCComChain of its own (the tool's mode buffer). When it asks for access it
// emits AccessNeeded and waits: the owner sends its request down the access
// road and hands the answer to AccessResult, a grant asks the mode again
// (once; a second "not enough" ends the job), a refusal ends the job.
//
// Once the chain has switched programming mode on (acknowledged), or found
// it on with enough level, the job has reached it; SwitchOff then sends programming mode off exactly once,
// whether the job ends well or fails on any buffer. Without it SwitchOff
// sends nothing.
//
// Everything runs in the user-interface thread.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <span>

#include "bus/chipcomchain.h"

enum class TCComModeStep {
  GoOn,        // programming mode is on and the level suffices
  ProgModeOn,  // switch programming mode on, then go on
  AskAccess,   // the level does not suffice
  // The job works outside programming mode: found on, it is switched off first (the acknowledgement goes on);
  // found off, the job goes on at once. Neither leaves programming mode for SwitchOff.
  OffThenGoOn,
  Nack,        // the device refused the mode query ("Nack bei GetMode!!")
  Invalid,     // no usable reply
};

// A row: the programming-mode byte and the level reported (-1: any), and the
// step; MinLevel (-1: none) matches a level reported at or above it.
struct TCComModeRow {
  int Mode = -1;
  int Level = -1;
  TCComModeStep Step = TCComModeStep::AskAccess;
  int MinLevel = -1;
};

// The write tools' table: on/FF go on; off/FF programming mode on; any other
// level asks for access.
inline constexpr TCComModeRow CComWriteModeTable[] = {
    {CComProgModeOn, 0xFF, TCComModeStep::GoOn},
    {CComProgModeOn, -1, TCComModeStep::AskAccess},
    {CComProgModeOff, 0xFF, TCComModeStep::ProgModeOn},
    {CComProgModeOff, -1, TCComModeStep::AskAccess},
};

// The FSoE editor's table: found off, programming mode goes on whatever the
// level (the device itself refuses it when the level does not suffice); on
// with FF goes on; on with any other level asks for access.
inline constexpr TCComModeRow CComFSoEModeTable[] = {
    {CComProgModeOn, 0xFF, TCComModeStep::GoOn},
    {CComProgModeOn, -1, TCComModeStep::AskAccess},
    {CComProgModeOff, -1, TCComModeStep::ProgModeOn},
};

// The step for a mode query's reply: Nack for CCOM_NACK, the first matching
// row for [len][mode][level], Invalid for anything else (no row matches a
// mode byte other than those of the table).
// otherModesOff: a mode byte other than on or off counts as off (a device that reports further modes).
TCComModeStep CComModeDecide(const QByteArray& reply, std::span<const TCComModeRow> table = CComWriteModeTable,
                             bool otherModesOff = false);

// Delays of the mode telegrams.
inline constexpr int CComModeDelayMs = 100;

class TCComModeChain : public QObject {
  Q_OBJECT
 public:
  enum TFailure {
    Nack,          // the mode query was refused
    CommFailed,    // an exchange failed (Error tells)
    AccessRefused, // the access road gave no grant, or not enough after one
  };

  explicit TCComModeChain(QObject* owner, QObject* parent = nullptr);
  ~TCComModeChain() override;

  // Asks the mode (a new job: whether it reached programming mode is forgotten).
  // False when the query could not be queued (Failed has been emitted).
  bool Start();
  // Programming mode on without asking first (a family whose write has no
  // mode query): the acknowledgement goes on, any other answer asks for
  // access as a refusal of the level does. False: nothing sent (Failed emitted).
  bool StartOn();
  // The answer of the access road to AccessNeeded; ignored unless waiting for it.
  void AccessResult(bool granted);
  // Programming mode on once more, its answer not looked at (the write tools
  // send it with their first block chunk). False: not sent.
  bool SendOnAgain();
  // Programming mode off, once, when the job reached it; Off follows. False: nothing sent.
  bool SwitchOff();
  // Drops a running query or a wait for access (no signal follows); programming mode is left as it is.
  void Abort();

  bool ReachedProgMode() const { return m_reached; }
  bool WaitingForAccess() const { return m_state == WaitingAccess; }
  bool Running() const { return m_state != Idle; }
  const QByteArray& LastRequest() const { return m_request; }
  // The step the last mode reply decided, and whether one came at all (a
  // failed exchange leaves it false): an owner that treats an unusable
  // answer like too low a level tells the two apart by it.
  TCComModeStep LastStep() const { return m_step; }
  bool Answered() const { return m_answered; }
  TCComChain* Chain() const { return m_chain.get(); }

  std::span<const TCComModeRow> Table = CComWriteModeTable;
  int DelayMs = CComModeDelayMs;
  int OnDelayMs = -1;  // programming mode on after the reply; -1: DelayMs
  int OffFirstDelayMs = -1;  // OffThenGoOn's programming mode off after the reply; -1: DelayMs
  bool OtherModesOff = false;  // see CComModeDecide
  // An acknowledged programming mode on is followed by the mode query again, whose answer decides (a
  // second "off" then counts as too low a level).
  bool AskAfterOn = false;

 signals:
  // Programming mode is on with enough level (or, by OffThenGoOn, off): the job goes on.
  void Ready();
  // The owner sends its access request now and answers AccessResult.
  void AccessNeeded();
  // The job ends here (programming mode was not switched on by it).
  void Failed(TCComModeChain::TFailure why, const QString& error);
  // Programming mode off was answered (acked) or failed; also OffThenGoOn's switch-off when it was not
  // acknowledged (nothing more follows).
  void Off(bool acked);

 private:
  enum TState { Idle, Asking, SwitchingOn, WaitingAccess, SwitchingOff, OnAgain, OffFirst };
  bool ask();
  bool switchOn(int delayMs);
  bool switchOffFirst();
  void onEnded(const TCComChainResult& result);

  std::unique_ptr<TCComChain> m_chain;
  TState m_state = Idle;
  TCComModeStep m_step = TCComModeStep::Invalid;
  bool m_acked = false;
  bool m_answered = false;
  bool m_reached = false;
  bool m_offSent = false;
  bool m_granted = false;  // the mode is asked again after a grant
  bool m_askedAfterOn = false;  // the query after an acknowledged on runs
  bool m_aborting = false;
  QByteArray m_request;
};
