#pragma once
// The device's side of the ChipCom wire format, coded here on its own so that the simulator checks the
// program against an independent implementation.
//
// Telegram: [L][service or first data byte][data ...][CRC-8], L = number of bytes after the length byte
// (the CRC included). The CRC is the simulator's CRC-8 with polynomial 0x9B (sim/simcrc.h).

#include <QByteArray>
#include <QtGlobal>

namespace simwire {

// Single-byte answers of the device.
constexpr quint8 kAck = 0x81;
constexpr quint8 kNak = 0x82;
constexpr quint8 kBusy = 0x9E;
constexpr quint8 kWrongVersion = 0x9F;
constexpr quint8 kAccessDenied = 0xA0;
constexpr quint8 kNotReady = 0x00;
constexpr quint8 kOtherProtocol = 0x3F;  // '?': the ready character of the other serial protocol

// The longest request telegram a device takes: a block write of 32 data bytes (K10.1 in the telegram size of
// the FSoE configuration blocks) has the length byte 39, a read of 15 info numbers 32. A first byte above it
// cannot open a telegram (it is a letter of the other serial protocol, 'A' or later).
constexpr int kMaxLengthByte = 39;

quint8 Crc8(const QByteArray& bytes);
quint8 Crc8(const char* data, int size);

// bytes + their CRC.
QByteArray WithCrc(const QByteArray& bytes);
// True when bytes has at least two bytes and its last byte is the CRC of the ones before.
bool CrcOk(const QByteArray& telegram);

// A reply telegram carrying data: [data.size() + 1][data][CRC]. With invertedCrc the CRC is complemented,
// which is how a device says that it does not support a service.
QByteArray ReplyTelegram(const QByteArray& data, bool invertedCrc = false);

// "81 0A FF" (upper-case hex, blank separated), for messages and test diagnostics.
QByteArray Hex(const QByteArray& bytes);

}  // namespace simwire
