#pragma once
// The pure layer of the statistics tab of the info-number windows: the
// warning rows learnt from the device's warning bitmap (data block 3), the
// decoding and navigation of the diagnosis records (data block 4), and the
// clear commands of the four statistics jobs with the classification of
// their replies. No I/O, no widgets: the window's jobs send what these hand
// out and show what they return.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "bus/ccomblocks.h"

// ---- Warning list (data block 3) -------------------------------------------------------------------

inline constexpr quint16 WarningListBlock = 3;
// The bitmap is read at most this far: 32 bytes carry codes 1..256, and only
// codes up to WarningMaxCode make rows, so a device that reports a larger
// block can neither flood the pages nor push warning ids into the counter ids
// that follow them (3458 on, 3758 on).
inline constexpr int WarningListMaxBytes = 32;
inline constexpr int WarningMaxCode = 255;
// Info number of warning code c: first id + c - 1 (maker and operator page).
inline constexpr int MakerWarningFirstId = 3201;
inline constexpr int OperatorWarningFirstId = 3501;
// Delay between the pieces of the warning list.
inline constexpr int WarningPieceDelayMs = 10;

// One supported warning: its code (1..255) and the info numbers of its
// counter rows.
struct TWarningRow {
  int Code = 0;
  quint16 MakerId = 0;
  quint16 OperatorId = 0;
  bool operator==(const TWarningRow&) const = default;
};

// The rows of a bitmap whose first byte is byteOffset within the block: bit b
// of byte i (from 0) set means code byteOffset*8 + i*8 + b + 1.
QList<TWarningRow> WarningRowsFromBitmap(QByteArrayView bitmap, int byteOffset = 0);

// The read of the warning list: K9_0_BLOCK_INFO's reply gives size and piece
// size, then the pieces go through a TCComBlockTransfer. Any refusal or
// unusable reply ends the read with "Error K9.0" (block info) or
// "Error K9.1" (a piece).
class TWarningListRead {
 public:
  // The reply to K9_0_BLOCK_INFO of block 3: the first piece, or the end with
  // Error set (a refusal, a short reply, size 0 or piece size 0).
  TCComBlockStep Start(const QByteArray& infoReply);
  // The reply to the piece handed out last: the next piece, Done, or the end
  // with Error set.
  TCComBlockStep Take(const QByteArray& pieceReply);
  bool Running() const { return m_transfer.Running(); }
  // The block size the device reported (all 16 bits) and the part read.
  int ReportedSize() const { return m_reportedSize; }
  int ReadSize() const { return m_transfer.Size(); }
  int PieceSize() const { return m_pieceSize; }
  const TCComBlockTransfer& Transfer() const { return m_transfer; }
  // The rows of the bitmap collected so far.
  QList<TWarningRow> Rows() const { return WarningRowsFromBitmap(m_transfer.Collected()); }

 private:
  TCComBlockTransfer m_transfer;
  int m_reportedSize = 0;
  int m_pieceSize = 0;
};

// ---- Diagnosis records (data block 4) --------------------------------------------------------------

inline constexpr quint16 DiagnosisBlock = 4;
inline constexpr int DiagnosisRecordBytes = 20;
inline constexpr int DiagnosisRecordCount = 10;
inline constexpr int DiagnosisReadDelayMs = 100;
inline constexpr int DiagnosisInputs1 = 8;
inline constexpr int DiagnosisInputs2 = 9;

// An input's state: low bit + 2 x high bit.
enum class TDiagnosisState : quint8 { DontCare = 0, Unknown = 1, Ok = 2, Error = 3 };
QColor DiagnosisStateColor(TDiagnosisState s);
QString DiagnosisStateText(TDiagnosisState s);

struct TDiagnosisEntry {
  quint8 Inputs1 = 0;   // eight input bits
  quint16 Inputs2 = 0;  // nine input bits
  std::array<TDiagnosisState, DiagnosisInputs1> States1{};
  std::array<TDiagnosisState, DiagnosisInputs2> States2{};
  quint32 OperatingHours = 0;
  quint16 ModuleFaultCode = 0;
  quint8 Code = 0;  // fault or warning code
  quint8 Step = 0;
};

// One record as the data bytes of its K9_1 reply: inputs 1 (byte 0), inputs 2
// (1-2, low first), low state bits (4; 5-6), high state bits (8; 9-10),
// operating hours (12-15, lowest first), module fault code (16-17, low first),
// code (18), step (19). Fewer than 20 bytes: no record.
std::optional<TDiagnosisEntry> DecodeDiagnosisEntry(QByteArrayView record);

// The K9_1 request of record index (offset index * 20, 20 bytes).
QByteArray DiagnosisRecordRequest(int index);

// ">" (forward) or "<" from the record shown (-1: none) over the history
// texts of the ten slots; a slot whose text holds "--" is empty. Show is
// false when the step lands on an empty slot (nothing is shown then).
struct TDiagnosisMove {
  int Index = -1;
  bool Show = false;
  bool operator==(const TDiagnosisMove&) const = default;
};
TDiagnosisMove MoveDiagnosis(int index, bool forward, const QStringList& historyTexts);

// ---- Clears ---------------------------------------------------------------------------------------

enum class TStatisticsClear { Maker, Operator, History, PowerModule };

// Delay of a clear after its button: the maker clear waits longer.
inline constexpr int MakerClearDelayMs = 1000;
inline constexpr int OtherClearDelayMs = 100;
// A busy device is asked again after this.
inline constexpr int ClearBusyPollMs = 500;
// The access is given back this long after a finished clear.
inline constexpr int AccessReleaseDelayMs = 50;

// The clear command ([06][type][code hi][code lo][00][00]) or its busy poll
// (last byte 01).
QByteArray StatisticsClearTelegram(TStatisticsClear which, bool poll = false);
int StatisticsClearDelayMs(TStatisticsClear which);
// The same command in the 8-byte form ([08][type][code hi][code lo][00][00][00][00]) that the devices answering
// with an acknowledgement take.
QByteArray StatisticsResetTelegram(TStatisticsClear which);
// K2_2_REQUEST_ACCESS with level 0 and code 0: the release after a clear.
QByteArray AccessReleaseTelegram();

enum class TClearOutcome {
  Done,     // status 0: rows emptied, access released
  Busy,     // status 1: poll again
  Refused,  // CCOM_NACK: the access road, the clear repeated after a grant
  Invalid,  // no status byte
  Failed,   // any other status
};
struct TClearReply {
  TClearOutcome Outcome = TClearOutcome::Invalid;
  QByteArray Next;  // Done: the release telegram, Busy: the poll
  int DelayMs = 0;  // when Next goes
  QString Error;    // Invalid, Failed: the message
};
TClearReply ClassifyClearReply(TStatisticsClear which, const QByteArray& reply);
