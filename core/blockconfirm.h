#pragma once
// The value a device expects in a data block's check cell once it has
// reported the CRC of that block. The device computes the block's CRC
// itself; the program answers with the derived value, written by info number
// into the cell, and the device accepts the block only when the two agree.
//
// The value is the complement of the CRC within the CRC's width: an 8-bit
// CRC gives 0xFF - crc (high byte 0), a 16-bit one 0xFFFF - crc. The devices
// define this rule, not the program: a device family that derives its value
// otherwise refuses the block, and the rule then has to change here. The
// program's windows and the device simulator both call these functions, so
// the simulator cannot tell a wrong rule from a right one.

#include <QtGlobal>

// How wide the CRC is that a device reported.
enum class TBlockCrcWidth { Bits8, Bits16 };

// Where the reply says how wide its CRC is (a length byte of 3 carries one
// byte): only the low 8 bits of blockCrc count for Bits8.
quint16 BlockConfirmValue(quint16 blockCrc, TBlockCrcWidth width);

// Where the reply always carries two bytes: the width follows from the value,
// 8 bits when it fits into 8 bits, else 16.
quint16 BlockConfirmValue(quint16 blockCrc);
