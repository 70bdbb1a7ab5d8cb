#pragma once
// Data-block transfer by K9 (read) and K10 (write) telegrams, in chunks of
// the block's telegram size, without I/O: the owner sends each telegram the
// transfer hands out (on a TCComJob or a TCComChain step, as it likes) and
// hands the reply back; the transfer answers the next telegram with its
// delay, or the end.
//
// A read asks [07][91][block][offset][count] with count the telegram size
// or what remains of the block, collects the data bytes of every reply and
// goes on from offset + data bytes. A write sends [7+n][A1][block][offset][n]
// with the bytes of the data from offset (zero bytes beyond its end); the
// third byte of the reply is the count the device took, the next chunk
// starts from offset + taken, and when the device took fewer than were sent
// the next chunk waits (sent - taken) x CComBlockWaitPerByteMs (the delay of
// the next telegram: the protocol's due time is the timer).
//
// Progress guard: nothing starts without a size 1..65535 and a telegram
// size of at least 1, or with a size above the caller's expected size; a
// taken count is clamped to 0..sent; CComBlockMaxStalls replies in a row that
// bring no progress (no data, nothing taken) end the transfer with an error.
// A reply that is not a data telegram of the right shape ends it too; a
// refusal (CCOM_NACK) is reported apart, since the windows then ask for access.

#include <QByteArray>
#include <QString>

#include "bus/chipcomservices.h"

// Wait per byte the device did not take of a block-write chunk.
inline constexpr int CComBlockWaitPerByteMs = 10;
// Replies without progress in a row that end a transfer.
inline constexpr int CComBlockMaxStalls = 3;
// Delay of the chunk after a reply that was taken whole (the next goes at once).
inline constexpr int CComBlockNextDelayMs = 0;

// The block's layout as K9_0_BLOCK_INFO ([len][size hi][size lo][telegram
// size][access level]) or K10_0_BLOCK_INFO (the same, and [programming mode]
// when the device sends it) answers it.
struct TCComBlockLayout {
  quint16 Size = 0;
  quint8 TelSize = 0;
  quint8 Level = 0;
  quint8 ProgMode = 0;  // K10_0, when answered
};
TCComParsed<TCComBlockLayout> ParseK9InfoReply(const QByteArray& reply);
TCComParsed<TCComBlockLayout> ParseK10InfoReply(const QByteArray& reply);

enum class TCComBlockEnd {
  None,        // still running
  Done,        // the whole block went
  Refused,     // the device answered CCOM_NACK
  BadReply,    // a reply that is no data telegram of the expected shape
  NoProgress,  // CComBlockMaxStalls replies in a row brought nothing
  BadLayout,   // size or telegram size unusable, or above the expected size (nothing sent)
};

// What the owner does next.
struct TCComBlockStep {
  bool Send = false;   // send Telegram, due DelayMs ahead
  QByteArray Telegram;  // complete, CRC included
  int DelayMs = 0;
  TCComBlockEnd End = TCComBlockEnd::None;  // when Send is false: how the transfer ended
  QString Error;                            // the end's reason in words (empty for Done)
};

class TCComBlockTransfer {
 public:
  // A read of block with layout (K9_0's); expectedSize > 0 refuses a larger block.
  TCComBlockStep StartRead(quint16 block, const TCComBlockLayout& layout, int expectedSize = 0);
  // A write of data into block with layout (K10_0's); data shorter than the
  // size is padded with zero bytes, longer is cut at the size.
  TCComBlockStep StartWrite(quint16 block, const TCComBlockLayout& layout, const QByteArray& data,
                            int expectedSize = 0);
  // The reply to the telegram handed out last.
  TCComBlockStep Take(const QByteArray& reply);
  // Drops a running transfer (nothing more is handed out).
  void Stop() { m_running = false; }

  bool Running() const { return m_running; }
  bool Writing() const { return m_write; }
  quint16 Block() const { return m_block; }
  int Size() const { return m_size; }
  // Where the telegram handed out last starts, and how many bytes it reads or writes.
  int Offset() const { return m_offset; }
  int Count() const { return m_count; }
  // Read: the bytes collected so far.
  const QByteArray& Collected() const { return m_collected; }
  // Telegrams handed out since the start.
  int Telegrams() const { return m_telegrams; }

 private:
  TCComBlockStep start(quint16 block, const TCComBlockLayout& layout, int expectedSize);
  TCComBlockStep next(int delayMs);
  TCComBlockStep end(TCComBlockEnd how, const QString& error);
  TCComBlockStep stalled();

  bool m_running = false;
  bool m_write = false;
  quint16 m_block = 0;
  int m_size = 0;
  int m_telSize = 0;
  int m_offset = 0;
  int m_count = 0;
  int m_stalls = 0;
  int m_telegrams = 0;
  QByteArray m_data;
  QByteArray m_collected;
};
