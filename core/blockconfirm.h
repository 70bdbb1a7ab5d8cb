#pragma once
// The value a device expects in a data block's check cell once it has
// reported the checksum of that block. The device computes the block's
// checksum itself; the program answers with the derived value, written by
// info number into the cell, and the device accepts the block only when
// the two agree.
//
// PLACEHOLDER rule: the devices' real derivation is not available to this
// program. Until the device maker supplies it, the value is the checksum
// itself. The program's windows and the device simulator both call this
// function, so they agree; a real device may refuse the value until the
// real rule is put here.

#include <QtGlobal>

// The check-cell value for blockChecksum (an 8-bit checksum padded with a
// zero high byte, or a 16-bit one, as the device reported it).
quint16 BlockConfirmValue(quint16 blockChecksum);
