#pragma once
// The protected write of an info-number window: one per TInfoWindowCore, on
// its job table. A write job that Start takes is pending until the sequence
// ends it; the sequence runs once for every job pending at its start:
//
//  0. Gate: the core's identity gate; an identity that differs ends the jobs.
//     Then the device's Com-Access byte (comaccess.h): held by another
//     client, the user is asked; Cancel shows who holds it and ends the jobs.
//  1. Mode: K2_1_GET_MODE. A level below the highest required level of the
//     pending writes sends the first of them down the access road (the
//     others end); programming mode on with enough level goes straight on.
//  2. Programming mode on, ProgOnDelayMs later, acknowledged.
//  3. The writes: each pending job writes its changed numbers on its own
//     buffer, the first AckPauseMs + FirstWriteDelayMs after the
//     acknowledgement (FirstWriteDelayMs when it was on already), each
//     next one WriteStaggerMs later.
//  4. The confirmation, per written job with a block: the block's checksum
//     (0x8004, polled while busy), its check value (BlockConfirmValue) into
//     the block's cell, then the copy service (0x8006) when the block has one.
//  5. Programming mode off; "Programming-Mode OFF Error!" when it is not
//     acknowledged.
//
// Every way out once programming mode went on ends the same way: the
// failure's message (a refused or silent write is shown by the core's
// failure table), programming mode off sent once, every pending job ended.
// The control telegrams run on one telegram chain (bus/chipcomchain.h), which
// bounds busy polls and the whole run and switches programming mode off on
// every failure. Nothing of the block is confirmed after a failed write, so
// the device does not take a half-written block.
//
// Everything runs in the user-interface thread.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/blockconfirm.h"
#include "devices/infonumber/infodata.h"

class TCComChain;
struct TCComChainResult;
class TInfoWindowCore;

// How a job's block is confirmed after its write.
struct TWriteBlockSpec {
  int Job = 0;
  quint8 Block = 0;
  quint16 Cell = 0;      // the info number that takes the check value
  bool Copy = false;     // 0x8006 on the same block afterwards
  int ChecksumDelayMs = -1;  // the checksum start's delay; -1: the spec's ConfirmDelayMs
};

struct TWriteSequenceSpec {
  QList<TWriteBlockSpec> Blocks;  // jobs without a row are written without confirmation
  int DefaultGateDelayMs = 50;    // the identity gate after Start
  QHash<int, int> GateDelayMs;    // ... by job, where it differs
  int ModeDelayMs = 50;
  int ProgOnDelayMs = 100;
  int AckPauseMs = 0;         // after programming mode on is acknowledged, before the first write
  int FirstWriteDelayMs = 10;
  int WriteStaggerMs = 10;
  int ConfirmDelayMs = 10;
  int ChecksumPollMs = 100;
  int CopyPollMs = 500;
  int RefusalRetries = 0;     // refusals of the checksum service tried again before one gives up
  bool OneByteCrc = true;     // the device reports an 8-bit checksum (else by its length byte)
  int TimeLimitMs = 120000;   // one control run (mode .. on, or the whole confirmation)
};

// The spec of a model's write sequence.

TWriteSequenceSpec WriteSequenceSpec(TInfoModel model, int gen = 0);

class TWriteSequence : public QObject {
  Q_OBJECT
 public:
  // How long a block service may stay busy before the sequence gives up
  // (its polls are counted against it); tests may shorten it.
  static inline int BusyDeadlineMs = 60000;

  TWriteSequence(TInfoWindowCore* core, TWriteSequenceSpec spec, QObject* parent = nullptr);
  ~TWriteSequence() override;

  // Takes the write of job (its list's changed numbers). False when the job
  // is not idle, the protocol is not ready or a sequence is past its mode
  // step; the job is then not pending.
  bool Start(int job);
  bool Active() const { return m_phase != Idle; }
  const TWriteSequenceSpec& Spec() const { return m_spec; }

 signals:
  // Once per sequence, after every pending job has ended.
  void Finished(bool ok);

 private:
  enum TPhase { Idle, Gate, Mode, Writing, Confirming, Aborting };
  bool beginMode();
  void onGatePassed(int job);
  void onMode(const QByteArray& reply);
  void startWrites(int pauseMs);
  void onWriteComplete(int job);
  void onJobEnded(int job, bool ok);
  void confirmNext();
  void onChecksum(const QByteArray& request, const QByteArray& reply);
  void onCell(const QByteArray& reply);
  void onCopy(const QByteArray& reply);
  void onChainEnded(const TCComChainResult& result);
  void abort(const QString& text);
  void finish(bool ok, const QStringList& texts);
  int highestLevel() const;
  const TWriteBlockSpec* blockOf(int job) const;

  TInfoWindowCore* m_core;
  TWriteSequenceSpec m_spec;
  std::unique_ptr<TCComChain> m_chain;
  TPhase m_phase = Idle;
  QList<int> m_pending;   // in start order
  QList<int> m_written;   // jobs whose numbers are all written
  QList<int> m_toConfirm;
  int m_refusals = 0;
  bool m_accessRoad = false;
  bool m_ending = false;
};
