#pragma once
// The CRC-8 that ends every ChipCom telegram: a shift register that takes
// the data in most significant bit first and feeds back 0x9B, with no zero
// bits after the data and no final xor ("abc" gives 0xC3, "123456789"
// 0x1C). A library CRC-8 with polynomial 0x9B appends eight zero bits and
// gives other values.

#include <QByteArray>

class TBusProtocol;

// The CRC of data.
quint8 ChipComCrc(const QByteArray& data);
// Appends the CRC of text to text. The protocol is not used; windows pass
// ActiveProtocol, whatever protocol is active.
void ChipComAppendCrc(TBusProtocol* protocol, QByteArray& text);
// True when text has at least one byte and its last byte is the CRC of the
// bytes before it.
bool ChipComCheckCrc(const QByteArray& text);
