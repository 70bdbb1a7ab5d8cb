#pragma once
// The device side of the RAdi2 byte handshake: one byte from the master in, the device's answer out. No
// I/O and no locking here; the simulator owns one instance per line (the wired port and the adapter's
// own line to the device) over one shared memory image, and feeds it under its state lock.
//
// The handshake (the device's answers after each master byte):
//   read  L -> L;  A -> A;  A -> v;  v -> 06 (15 when the byte is not v)
//   write L -> L;  A -> A;  V -> V;  06 commits V, 15 does not; then, with ValueAfterAck, the value held
// In idle a known letter starts a request (and takes the fault in line for it), an unknown letter is
// answered F0, anything else (also '#') '?'. A handshake left IdleResetMs without a byte returns to idle
// (the item abandoned).

#include <QByteArray>
#include <chrono>
#include <functional>
#include <optional>

#include "sim/simfaults.h"
#include "sim/simulator.h"

class SimRadi2Memory;

class SimRadi2Device {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // What the device does in answer to one byte.
  struct TOutput {
    QByteArray Bytes;                    // its answer (none, or one byte)
    int DelayMs = 0;                     // extra delay before it (the late fault)
    std::optional<char> StartedRequest;  // a letter started a request
    std::optional<SimRadi2Item> Done;    // a handshake came to its end
    // A handshake left before its end: IdleResetMs without a byte, or a byte
    // that is no end of it where the device waits for the master's ACK or NAK.
    std::optional<SimRadi2Item> Abandoned;
    bool Unplug = false;                 // the disconnect fault: the port vanishes now
    int ReplugMs = 0;
    int GarbageMs = 0;  // the garbage fault: from now on a garbage byte every GarbageMs ms
  };

  enum class TState { Idle, Deaf, WaitAddress, WaitThird, WaitValueEcho, WaitAck };

  SimRadi2Device(SimRadi2Memory* memory, bool viaAdapter);

  int IdleResetMs = 300;
  bool ValueAfterAck = true;

  // Handles one byte that was through the line at `at`. takeFault gives the fault in line for a new
  // request (or nullopt); it is called once per request.
  TOutput Feed(quint8 byte, TimePoint at, const std::function<std::optional<SimFault>()>& takeFault);
  void Reset();
  // The faults were cleared: a request silenced by its fault is dropped, so
  // the next byte starts afresh whatever the quiet time.
  void EndSilence() {
    if (m_state == TState::Deaf) Reset();
  }
  TState State() const { return m_state; }
  // True when the next byte, coming at now or later, starts afresh: idle, or IdleResetMs without a byte.
  bool QuietAt(TimePoint now) const {
    return m_state == TState::Idle || !m_seen || now - m_last > std::chrono::milliseconds(IdleResetMs);
  }

  // The handshake the master left: mid-handshake (not silenced by a fault) and quiet for IdleResetMs at
  // now, so that the next byte drops it. Nothing otherwise.
  std::optional<SimRadi2Item> LeftAt(TimePoint now) const {
    if (m_state == TState::Idle || m_state == TState::Deaf || !m_seen) return std::nullopt;
    if (now - m_last <= std::chrono::milliseconds(IdleResetMs)) return std::nullopt;
    return Item();
  }

  // Letter classes of the wire.
  static bool IsReadLetter(char letter);
  static bool IsWriteLetter(char letter);
  // The memory letter and full address a wire letter and address byte stand for (page letters decoded,
  // 'X'/'Y' on the XRAM page).
  static void Decode(char letter, quint8 address, int xramPage, char* memoryLetter, int* fullAddress);

 private:
  // The device's answer at position pos of the handshake, with the request's fault applied.
  void Answer(TOutput& out, int pos, quint8 byte);
  bool FaultAt(SimFault::Kind kind, int pos) const;
  TOutput Idle(quint8 byte, const std::function<std::optional<SimFault>()>& takeFault);
  SimRadi2Item Item() const;

  SimRadi2Memory* m_memory;
  bool m_viaAdapter;
  TState m_state = TState::Idle;
  TimePoint m_last{};
  bool m_seen = false;
  std::optional<SimFault> m_fault;
  bool m_wUsed = false;  // the 'w' of the wecho fault has been given
  char m_letter = 0;
  quint8 m_address = 0;
  quint8 m_value = 0;  // read: the value sent (as on the wire); write: the value received
};
