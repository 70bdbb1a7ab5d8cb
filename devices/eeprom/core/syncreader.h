#pragma once
// Single reads and writes outside the queue (the Opt460L bit at creation, the two values
// of a calibration) over the active protocol's TelXchg, which blocks while it
// pumps window messages. So anything may happen during a read: the window may
// be closing and the protocol may be gone; both are checked before every call.
//
// A negative answer is a failure; a failed read is tried again up to Retries
// times while the deadline allows. One read at a time: a read asked for while
// another runs (from a handler the pump ran) fails at once.

#include <QtGlobal>
#include <functional>
#include <optional>

class TSyncReader {
 public:
  // Tests may shorten them.
  static inline int Retries = 2;
  static inline int DeadlineMs = 5000;

  // closing answers true once the window is closing: no further call then.
  explicit TSyncReader(std::function<bool()> closing = {}) : m_closing(std::move(closing)) {}

  // The byte at addr of the memory of cmd ('D', 'R', 'X', ...); nothing on failure.
  std::optional<quint8> Read(char cmd, quint16 addr) { return Exchange(cmd, addr, 0); }
  // One item of any letter carrying value (a write: 'W', 'S', 'Y', ...); the
  // byte the device answered, nothing on failure. Tried again like a read:
  // writing a byte twice leaves what writing it once leaves.
  std::optional<quint8> Exchange(char cmd, quint16 addr, quint8 value);
  bool Busy() const { return m_busy; }
  // Calls TelXchg made by the last Read or Exchange (tests).
  int Calls() const { return m_calls; }

 private:
  std::function<bool()> m_closing;
  bool m_busy = false;
  int m_calls = 0;
};
