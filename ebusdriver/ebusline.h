#pragma once
// The serial line of the driver: 2400 Bd, 8 data bits, no parity, one stop
// bit, raw, over POSIX termios. A pseudo-terminal refuses some of these
// settings; the line takes it as it is then, since its bytes still flow.
//
// Only the bus thread reads and writes; Wake may be called from any thread
// and makes a waiting ReadByte return kWoken.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

class TeBusLine {
 public:
  using Clock = std::chrono::steady_clock;
  enum : int { kTimeout = -1, kWoken = -2, kGone = -3 };

  TeBusLine();
  ~TeBusLine();
  TeBusLine(const TeBusLine&) = delete;
  TeBusLine& operator=(const TeBusLine&) = delete;

  // Opens the terminal device at path; false with the reason in *why for
  // anything that is not a terminal or cannot be opened. Bytes that waited
  // on the line before are dropped.
  bool Open(const std::string& path, std::string* why);
  void Close();
  bool IsOpen() const { return m_fd >= 0; }

  // The next byte, or kTimeout when deadline passed, kWoken after Wake, kGone
  // when the device vanished (hang-up, read error).
  int ReadByte(Clock::time_point deadline);
  // Writes all bytes; false when the device refuses them or vanished.
  bool Write(const uint8_t* bytes, size_t count);
  bool WriteByte(uint8_t byte) { return Write(&byte, 1); }

  void Wake();

 private:
  int m_fd = -1;
  int m_wake[2] = {-1, -1};
  uint8_t m_buffer[256];
  size_t m_have = 0;
  size_t m_next = 0;
};
