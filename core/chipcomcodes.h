#pragma once
// The ChipCom info-number services and the device's single-byte answers, by
// name. Only the bytes live here, so that the data core (which builds the
// list telegrams of its view lists) and the bus layer spell them the same;
// the builders and reply parsers are bus/chipcomservices.h.
//
// A telegram is [length][service][data ...][CRC-8]: the length byte counts
// the bytes after it, the CRC included. In the layouts below "hi"/"lo" are
// the two bytes of a 16-bit number, high byte first, and the CRC is left out.

#include <QtGlobal>

// ---- Services (byte 1 of a request) -----------------------------------------------------------------

// Process image: [04][40][01][00], or [04][41][device code][layout] for the
// devices that have more than one layout; answered by the image.
inline constexpr quint8 K1_0_PROCESS_IMAGE = 0x40;
inline constexpr quint8 K1_1_PROCESS_IMAGE = 0x41;

// Programming mode: [03][10][FF] on, [03][10][00] off; answered CCOM_ACK.
inline constexpr quint8 K2_0_PROG_MODE = 0x10;
// Mode query: [02][11]; answered [len][programming mode FF/00][access level].
inline constexpr quint8 K2_1_GET_MODE = 0x11;
// Access request: [06][12][level][00][code hi][code lo] (the PIN or a level
// code); answered CCOM_ACK, CCOM_NACK or a two-byte challenge [len][hi][lo].
inline constexpr quint8 K2_2_REQUEST_ACCESS = 0x12;
// Answer to a challenge: [04][13][answer hi][answer lo]; answered CCOM_ACK.
inline constexpr quint8 K2_3_ACCESS_RESPONSE = 0x13;

// Read by info number, n = 1..15 numbers: [2+2n][K5_READ+n]{number hi, lo} x n;
// answered [len]{value hi, lo} x n.
inline constexpr quint8 K5_READ = 0x50;
// Write by info number: [2+4n][K6_WRITE+n]{number hi, lo, value hi, lo} x n;
// answered CCOM_ACK.
inline constexpr quint8 K6_WRITE = 0x60;
// The most numbers one read or write carries (0x50 + 16 would be a write).
inline constexpr int CComMaxIdsPerTelegram = 15;

// K8 telegrams, [len][type][code hi][code lo][data ...]; answered CCOM_ACK,
// CCOM_NACK or a data reply whose bytes 1 and 2 carry a 16-bit result.
inline constexpr quint8 K8_COMMAND = 0x80;
inline constexpr quint8 K8_SERVICE_82 = 0x82;
inline constexpr quint8 K8_SERVICE = 0x84;
inline constexpr quint8 K8_MANUAL = 0x8A;

// Data blocks, read: [04][90][block hi][block lo] (size of the block and of
// its pieces), [07][91][block hi][block lo][offset hi][offset lo][count].
inline constexpr quint8 K9_0_BLOCK_INFO = 0x90;
inline constexpr quint8 K9_1_BLOCK_READ = 0x91;
// Data blocks, write: [04][A0][block hi][block lo],
// [7+count][A1][block hi][block lo][offset hi][offset lo][count][data ...].
inline constexpr quint8 K10_0_BLOCK_INFO = 0xA0;
inline constexpr quint8 K10_1_BLOCK_WRITE = 0xA1;

// Memory by address, for the laboratory: up to 15 bytes read and up to 5
// written at a 24-bit address (A2 A1 A0, high byte first), either logical or
// physical in one memory area (SFR, RAM, ROM, EEPROM, flash):
//   [07][F0][00][count][A2][A1][A0]              -> [len][data x (len - 2)][status]
//   [n+7][F1][00][01][A2][A1][A0][data x n]      -> [len][status]
//   [07][F2][area][count][A2][A1][A0]            -> [len][data x (len - 2)][status]
//   [n+7][F3][area][n][A2][A1][A0][data x n]     -> [len][status]
inline constexpr quint8 K15_0_LOGICAL_READ = 0xF0;
inline constexpr quint8 K15_1_LOGICAL_WRITE = 0xF1;
inline constexpr quint8 K15_2_PHYSICAL_READ = 0xF2;
inline constexpr quint8 K15_3_PHYSICAL_WRITE = 0xF3;
inline constexpr int CComK15MaxRead = 15;
inline constexpr int CComK15MaxWrite = 5;
inline constexpr quint32 CComK15MaxAddress = 0xFFFFFF;
// The memory areas of the physical services, by their type byte.
inline constexpr int CComK15Areas = 5;  // 0 SFR, 1 RAM, 2 ROM, 3 EEPROM, 4 flash

// The argument of K2_0_PROG_MODE, and the first data byte of the K2_1_GET_MODE reply.
inline constexpr quint8 CComProgModeOn = 0xFF;
inline constexpr quint8 CComProgModeOff = 0x00;

// ---- Single-byte answers of the device ----------------------------------------------------------------

inline constexpr quint8 CCOM_ACK = 0x81;   // request carried out
inline constexpr quint8 CCOM_NACK = 0x82;  // request refused
inline constexpr quint8 CCOM_BUSY = 0x9E;  // busy: the protocol repeats the request
inline constexpr quint8 CCOM_WRONG_TEL_VERSION = 0x9F;
inline constexpr quint8 CCOM_ACCESS_NOT_ALLOWED = 0xA0;

// ---- Reply kinds of a raw buffer (TXChgBytes_CCom::ReplyKind) ------------------------------------------
// The protocol looks only at the sign. Negative: a single CCOM_ACK answering
// the request is stored as the reply. Zero or more: an acknowledgement
// finishes the buffer and leaves the reply as it was (emptied before the
// send), so only a data telegram (or a refusal) shows in it.

// Acknowledge expected: programming mode, writes, the challenge answer.
inline constexpr qint32 ReplyKindAck = -1;
// Data expected: what a freshly prepared buffer holds (InitRaw); mode query,
// block checksums, results of K8 services, challenges.
inline constexpr qint32 ReplyKindData = 9;
// Data expected, as the polls of a running block service set it (the state
// byte and, once ready, the checksum); to the protocol the same as ReplyKindData.
inline constexpr qint32 ReplyKindPoll = 3;
