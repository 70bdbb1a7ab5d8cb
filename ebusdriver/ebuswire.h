#pragma once
// eBUS framing as the driver puts it on the wire and takes it off.
//
// A telegram part (QQ ZZ PB SB NN data of a master, NN data of a slave's
// answer) is sent with two bytes escaped: A9 as A9 00 and the SYN byte AA
// as A9 01, so that AA only ever marks the end of a telegram. The CRC-8
// (polynomial 0x9B, shifted in most significant bit first, no trailing zero
// bits, no final xor - the same register the ChipCom telegrams use) runs
// over the bytes as they go over the wire, escapes included, and is itself
// escaped when sent.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ebuswire {

constexpr uint8_t kSyn = 0xAA;
constexpr uint8_t kEscape = 0xA9;
constexpr uint8_t kAck = 0x00;
constexpr uint8_t kNack = 0xFF;
constexpr uint8_t kBroadcast = 0xFE;

uint8_t CrcStep(uint8_t crc, uint8_t byte);
uint8_t Crc(const uint8_t* bytes, size_t count);
inline uint8_t Crc(const std::vector<uint8_t>& bytes) { return Crc(bytes.data(), bytes.size()); }

// The wire bytes of one symbol (A9 -> A9 00, AA -> A9 01, others as they are).
void AppendEscaped(std::vector<uint8_t>& out, uint8_t symbol);
std::vector<uint8_t> Escaped(const std::vector<uint8_t>& symbols);
// The wire bytes of a telegram part: the escaped symbols, then their CRC
// (taken over the escaped bytes), escaped.
std::vector<uint8_t> Framed(const std::vector<uint8_t>& symbols);

// Master addresses have both nibbles out of 0, 1, 3, 7, F; 25 of them.
bool IsMasterAddress(uint8_t address);
// An address a master-to-slave telegram may go to: neither a master address
// nor the broadcast, escape or SYN byte.
bool IsSlaveAddress(uint8_t address);

// Turns wire bytes back into symbols, one byte at a time.
class TUnescaper {
 public:
  enum : int { kMore = -1, kBad = -2 };
  // The symbol completed by raw, kMore after an escape byte, kBad for an
  // escape followed by anything but 00 or 01.
  int Push(uint8_t raw);
  bool Pending() const { return m_escape; }
  void Reset() { m_escape = false; }

 private:
  bool m_escape = false;
};

}  // namespace ebuswire
