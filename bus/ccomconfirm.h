#pragma once
// The block-CRC confirmation of a K8 block service: start
// [06][84][80][code][block][00], poll [..][01] while the device answers
// "busy" (status 1), and on status 0 the CRC the device reports, read by
// the kit's one reading of a block-service answer (ParseBlockServiceReply:
// one byte when the reply's length byte is 3, else two bytes high first;
// none for the services that report none), with the value its check cell
// expects (CComBlockCheckValue). The block byte is the K8 block (0x0C, 0xE1,
// ...), not the number of a K9/K10 data block.
//
// Every other answer ends the confirmation with its reason: a refusal
// (CCOM_NACK), a reply too short to carry a status (or a status 0 without
// the CRC its service reports), a status other than 0 and 1, busy beyond
// DeadlineMs, more than CComConfirmMaxMalformed replies that do not hold
// together, or a failed exchange. The owner turns the reason into its message.
//
// A device family may ask its CRC in another form; the options say how:
// the service type (K8_SERVICE_82 instead of K8_SERVICE), a reply without a
// status byte ([len][crc hi][crc lo], never busy, the width by the value),
// a CRC that is one byte at byte 2 whatever the length byte says, refusals
// tried again (the count resets on every other reply), and a bound on busy
// polls by count. The defaults are the tools' form.
//
// A service whose answers read otherwise (the FSoE check, whose start is
// answered in any form and whose polls say 03 01 and 03 00) brings its own
// reading (Reader). Every reply is reported as it comes (Replied), before it
// is read, so that a page can show it.
//
// The telegrams run on a TCComChain of the confirmation's own (the tool's
// service buffer). Everything runs in the user-interface thread.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "bus/chipcomchain.h"
#include "bus/chipcomservices.h"
#include "core/chipcomcodes.h"
#include "core/blockconfirm.h"

// The services the tools confirm with.
inline constexpr quint16 CComConfirmMacService = CComMacService;
// How long busy answers may go on.
inline constexpr int CComConfirmDeadlineMs = 60000;
// Replies that do not hold together before the confirmation gives up.
inline constexpr int CComConfirmMaxMalformed = 5;
// Poll intervals the tools use.
inline constexpr int CComConfirmPollMs = 100;
inline constexpr int CComConfirmCopyPollMs = 500;
inline constexpr int CComConfirmStartDelayMs = 10;

// One reply of a block service, classified.
struct TCComConfirmReading {
  enum TKind { Busy, Done, Refused, Short, OtherStatus, Malformed };
  TKind Kind = Malformed;
  int Status = -1;  // the status byte when there is one
  quint16 Crc = 0;
  TBlockCrcWidth Width = TBlockCrcWidth::Bits8;
  quint16 Value = 0;  // Done: BlockConfirmValue(Crc, Width)
};
// The reply of the block service code, by ParseBlockServiceReply.
// oneByteCrc: the check value is taken from byte 2 alone (a device that
// always counts one byte). withStatus false: the reply carries the CRC alone
// (two bytes, high first).
TCComConfirmReading CComReadConfirmReply(const QByteArray& reply, quint16 code, bool oneByteCrc = false,
                                         bool withStatus = true);

struct TCComConfirmResult {
  enum TEnd { Done, Refused, Short, OtherStatus, Deadline, Malformed, CommFailed };
  TEnd End = CommFailed;
  int Status = -1;
  quint16 Crc = 0;
  TBlockCrcWidth Width = TBlockCrcWidth::Bits8;
  quint16 Value = 0;  // Done: the check cell's value
  int Polls = 0;      // busy answers seen
  QString Error;      // CommFailed: the chain's words
  TCComChainError Chain = TCComChainError::None;  // CommFailed: the chain's error
  bool Ok() const { return End == Done; }
};

class TCComBlockConfirm : public QObject {
  Q_OBJECT
 public:
  explicit TCComBlockConfirm(QObject* owner, QObject* parent = nullptr);
  ~TCComBlockConfirm() override;

  // Starts the service code on block; polls every pollMs. False when it could
  // not be queued (Finished has been emitted with CommFailed).
  bool Start(quint16 code, quint8 block, int pollMs, int startDelayMs = CComConfirmStartDelayMs);
  // Drops a running confirmation; no Finished follows.
  void Abort();
  bool Running() const { return m_running; }
  TCComChain* Chain() const { return m_chain.get(); }

  int DeadlineMs = CComConfirmDeadlineMs;
  bool OneByteCrc = false;    // see CComReadConfirmReply
  bool WithStatus = true;     // ... and there
  quint8 Service = K8_SERVICE;  // K8_SERVICE_82 for the families that ask so
  int RefusalRetries = 0;     // refusals in a row sent again before the confirmation gives up
  int RetryDelayMs = CComConfirmStartDelayMs;
  int MaxPolls = -1;          // >= 0: a busy answer after that many polls ends it (Deadline)
  // When set, reads each reply in place of CComReadConfirmReply; start: the
  // reply answers the start (not a poll).
  std::function<TCComConfirmReading(const QByteArray& reply, bool start)> Reader;
  // The telegram of the running confirmation (its start, CRC included).
  const QByteArray& Request() const { return m_request; }

 signals:
  // Every reply of the running confirmation as it comes, before it is read
  // (the start's and each poll's; empty when the device only acknowledged).
  void Replied(const QByteArray& reply);
  void Finished(const TCComConfirmResult& result);

 private:
  void onReply(const QByteArray& reply);
  void onEnded(const TCComChainResult& result);
  bool poll();

  std::unique_ptr<TCComChain> m_chain;
  bool m_running = false;
  bool m_aborting = false;
  quint16 m_code = 0;
  quint8 m_block = 0;
  int m_pollMs = 0;
  int m_malformed = 0;
  int m_refusals = 0;
  QByteArray m_request;
  QElapsedTimer m_clock;
  TCComConfirmResult m_result;
  bool m_decided = false;
  bool m_atStart = false;  // the reply awaited answers the start
};
