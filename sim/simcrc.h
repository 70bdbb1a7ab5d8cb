#pragma once
// The one CRC-8 of the simulated devices: the ChipCom telegram CRC, the eBUS frame CRC and the eBUS
// memory payload CRC are the same algorithm with another polynomial. The register starts at 0, each byte
// is shifted in bit by bit, most significant bit first, and the polynomial is xored in whenever a 1 falls
// out of the top; no reflection, no trailing zero bits, no final xor. The simulator codes it here on its
// own, apart from the program's bus library, so that it checks the program rather than agreeing with it.

#include <QtGlobal>

namespace simcrc {

constexpr quint8 kTelegramPoly = 0x9B;  // ChipCom telegrams and eBUS frames
constexpr quint8 kPayloadPoly = 0x5C;   // the payload of the eBUS memory services

// The register after shifting byte into crc.
quint8 Step(quint8 crc, quint8 byte, quint8 poly);
quint8 Crc8(const char* data, int size, quint8 poly);

}  // namespace simcrc
