#pragma once
// ChipCom telegrams by service: one builder per request a window sends, and
// the parsers of the replies it gets back. The service bytes are named in
// core/chipcomcodes.h; nothing else in the program writes a ChipCom request
// byte by byte.
//
// Builders answer the whole telegram, length byte first and the CRC-8 of
// ChipComAppendCrc last, ready for TXChgBytes_CCom::Request. A request the
// layout cannot carry (no number, more than 15, a block write beyond one
// length byte, a type that is no K8 type) gives an empty telegram, which no
// protocol sends.
//
// Parsers take a raw buffer's Reply as the protocol stored it: a whole data
// telegram (length byte and CRC included), the single byte CCOM_ACK or
// CCOM_NACK, or nothing. They look at the length byte before any field: a
// reply that is shorter or longer than its length byte says, has a wrong
// CRC, or holds fewer data bytes than the service answers with is a failure
// with its reason, never a value.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <span>

#include "core/chipcomcodes.h"

// ---- Requests ---------------------------------------------------------------------------------------

// One number and value of a write by info number.
struct TCComInfoValue {
  quint16 Number = 0;
  quint16 Value = 0;
};

// The codes of the block services (K8_SERVICE [06][84][code hi][code lo][block][0 start | 1 poll]).
inline constexpr quint16 CComBlockPass = 0x8003;      // the block's CRC within the device-wide pass
inline constexpr quint16 CComBlockChecksum = 0x8004;  // compute the block's CRC
inline constexpr quint16 CComBlockCopy = 0x8006;      // the same block service on the plug-in module
inline constexpr quint16 CComBlockChecksum16 = 0x8014;  // the block's CRC with 16 bits (VTK 5xx devices)
inline constexpr quint16 CComMacService = 0x8010;       // the MAC-address service
// K8_SERVICE_82 [06][82][36][22][00][00]: the checksum of data block 3.
inline constexpr quint16 CComParameterChecksum = 0x3622;

// K1_0_PROCESS_IMAGE [04][40][01][00].
QByteArray CComProcessImage();
// K1_1_PROCESS_IMAGE [04][41][device code][layout].
QByteArray CComProcessImage(quint8 deviceCode, quint8 layout);
// K2_0_PROG_MODE [03][10][FF] (on) or [03][10][00] (off).
QByteArray CComProgMode(bool on);
// K2_1_GET_MODE [02][11].
QByteArray CComGetMode();
// K2_2_REQUEST_ACCESS [06][12][level][00][code hi][code lo].
QByteArray CComRequestAccess(quint8 level, quint16 code);
// K2_3_ACCESS_RESPONSE [04][13][answer hi][answer lo].
QByteArray CComAccessResponse(quint16 answer);
// K5_READ of 1..15 numbers.
QByteArray CComRead(std::span<const quint16> numbers);
// K6_WRITE of 1..15 numbers.
QByteArray CComWrite(std::span<const TCComInfoValue> values);
// A K8 telegram [4+n][type][code hi][code lo][data 1..n]; type is K8_COMMAND,
// K8_SERVICE_82, K8_SERVICE or K8_MANUAL.
QByteArray CComK8(quint8 type, quint16 code, QByteArrayView data = {});
// A block service: K8_SERVICE [06][84][code hi][code lo][block][00] to start
// it, [..][01] to ask whether it is done.
QByteArray CComBlockService(quint16 code, quint8 block, bool poll);
// K9_0_BLOCK_INFO [04][90][block hi][block lo].
QByteArray CComBlockInfoRead(quint16 block);
// K9_1_BLOCK_READ [07][91][block hi][block lo][offset hi][offset lo][count].
QByteArray CComBlockRead(quint16 block, quint16 offset, quint8 count);
// K10_0_BLOCK_INFO [04][A0][block hi][block lo].
QByteArray CComBlockInfoWrite(quint16 block);
// K10_1_BLOCK_WRITE [7+n][A1][block hi][block lo][offset hi][offset lo][n][data 1..n], n = 1..248.
QByteArray CComBlockWrite(quint16 block, quint16 offset, QByteArrayView data);

// K15_2_PHYSICAL_READ of count (1..CComK15MaxRead) bytes of memory area
// (0..CComK15Areas - 1) at address (0..CComK15MaxAddress); K15_0_LOGICAL_READ
// when area is negative.
QByteArray CComK15Read(int area, int count, quint32 address);
// K15_3_PHYSICAL_WRITE of 1..CComK15MaxWrite bytes into area at address;
// K15_1_LOGICAL_WRITE (exactly one byte) when area is negative.
QByteArray CComK15Write(int area, quint32 address, QByteArrayView data);

// The service byte of a request (byte 1); 0 for a telegram shorter than two bytes.
quint8 CComService(const QByteArray& telegram);
// True when telegram is K2_0_PROG_MODE on (or off) with or without its CRC.
bool CComIsProgMode(const QByteArray& telegram, bool on);

// ---- Replies ----------------------------------------------------------------------------------------

// What a raw buffer's reply holds.
struct TCComReply {
  enum TKind {
    Empty,     // nothing was stored (an acknowledgement to a data request, or no reply yet)
    Ack,       // the single byte CCOM_ACK
    Nak,       // the single byte CCOM_NACK
    Status,    // another single byte (Status)
    Telegram,  // a well-formed data telegram (Data)
    Invalid,   // a telegram that does not hold together (Error)
  };
  TKind Kind = Empty;
  quint8 Byte = 0;  // Ack, Nak, Status: the byte
  QByteArray Data;  // Telegram: the bytes between the length byte and the CRC
  QString Error;    // Invalid: why
};
TCComReply ParseCComReply(const QByteArray& reply);
// The reply is the single byte CCOM_ACK (CCOM_NACK).
inline bool IsCComAck(const QByteArray& reply) { return ParseCComReply(reply).Kind == TCComReply::Ack; }
inline bool IsCComNak(const QByteArray& reply) { return ParseCComReply(reply).Kind == TCComReply::Nak; }
// The request without its CRC as "06 84 80 04 01 00", as the invalid-answer messages name it.
QString CComRequestHex(const QByteArray& request);

// The outcome of a service's reply parser: the value, or why there is none.
enum class TCComFault {
  None,
  Refused,     // the device answered CCOM_NACK
  Short,       // no data telegram, or fewer data bytes than the service answers with
  Malformed,   // the length byte does not fit the telegram, or the CRC is wrong
  Unexpected,  // well-formed, but a value the service does not answer with
};
template <typename T>
struct TCComParsed {
  T Value{};
  TCComFault Fault = TCComFault::None;
  QString Error;  // empty exactly when Fault is None
  bool Ok() const { return Fault == TCComFault::None; }
};

// K2_1_GET_MODE: [len][programming mode FF/00][access level] (more data bytes are ignored).
struct TCComMode {
  bool ProgrammingMode = false;
  quint8 Level = 0;
};
TCComParsed<TCComMode> ParseGetModeReply(const QByteArray& reply);
// The challenge of K2_2_REQUEST_ACCESS: [len][challenge hi][challenge lo].
TCComParsed<quint16> ParseChallengeReply(const QByteArray& reply);
// The 16-bit result of a K8 telegram: data bytes 1 and 2, high byte first.
TCComParsed<quint16> ParseK8Result(const QByteArray& reply);
// A block service's answer [len][status][crc ...], the one reading every
// caller uses (the write sequence, the block pass, the service commands and
// the tools):
//  - CCOM_NACK: Refused;
//  - fewer than 3 bytes stored (nothing, another single byte, two bytes):
//    Short;
//  - status (byte 1) 1: busy, whatever follows;
//  - status 0: done. A service that reports a CRC (CComBlockServiceReportsCrc)
//    carries it at byte 2 when the length byte is 3 and at bytes 2 and 3,
//    high first, when it is 4 or more; done with length byte 2 it carries
//    none, the check value cannot be derived, and the answer is Short. The
//    copy and the MAC-address services are done without a CRC;
//  - any other status: Unexpected.
// A telegram whose length byte does not fit the stored reply, or whose CRC is
// wrong, is Malformed.
struct TCComBlockState {
  bool Busy = false;
  bool HasChecksum = false;  // done with the block's CRC
  quint16 Checksum = 0;
  bool Wide = false;  // the CRC has 16 bits (length byte 4 or more)
};
// Whether the done answer of the block service code carries the block's CRC.
bool CComBlockServiceReportsCrc(quint16 code);
TCComParsed<TCComBlockState> ParseBlockServiceReply(const QByteArray& reply, quint16 code);
// The check value a done answer asks for (BlockConfirmValue at the answer's
// width). oneByte: a device family that reports one byte at byte 2 whatever
// the length byte says (the value then has a zero high byte). 0 without a CRC.
quint16 CComBlockCheckValue(const TCComBlockState& state, bool oneByte);
// K5_READ of count numbers: exactly count values, high byte first.
TCComParsed<QList<quint16>> ParseReadReply(const QByteArray& reply, int count);
// A K15 reply: [len][data x (len - 2)][status] to a read, [len][status] to a
// write; Data is empty for a write. At least the status byte, else Short.
struct TCComK15Reply {
  QByteArray Data;
  quint8 Status = 0;
};
TCComParsed<TCComK15Reply> ParseK15Reply(const QByteArray& reply, bool read);
// K9_0_BLOCK_INFO / K10_0_BLOCK_INFO: data bytes 2 and 3 are the block size
// and the piece size; the reply holds at least four data bytes.
struct TCComBlockInfo {
  quint8 Size = 0;
  quint8 PieceSize = 0;
};
TCComParsed<TCComBlockInfo> ParseBlockInfoReply(const QByteArray& reply);
// K9_1_BLOCK_READ of count bytes: exactly count data bytes.
TCComParsed<QByteArray> ParseBlockReadReply(const QByteArray& reply, int count);
