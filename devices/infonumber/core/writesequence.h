#pragma once
// The protected write of an info-number window: one per TInfoWindowCore, on
// its job table. A write job that Start takes is pending until the sequence
// ends it; the sequence runs once for every job pending at its start:
//
//  0. Gate: the gate policy (default: the core's identity gate); an
//     identity that differs ends the jobs. Then, unless the family skips it, the
//     device's Com-Access byte (comaccess.h): held by another client, the
//     user is asked; Cancel shows who holds it and ends the jobs.
//  1. Mode (the kit's TCComModeChain): K2_1_GET_MODE. A level below the
//     highest required level of the pending writes, a refusal or an
//     unusable answer sends the first of them down the access road (the
//     others end); programming mode on with enough level goes straight on.
//     A family without the mode query switches programming mode on at once.
//  2. Programming mode on, ProgOnDelayMs later; anything but the
//     acknowledgement goes down the access road as too low a level does;
//     no answer at all ends the jobs with the transfer error, and
//     programming mode off goes out all the same.
//  3. The writes: each pending job writes its changed numbers on its own
//     buffer, the first AckPauseMs + FirstWriteDelayMs after the
//     acknowledgement (FirstWriteDelayMs when it was on already), each
//     next one WriteStaggerMs later.
//  4. The confirmation, per written job with a block (the kit's
//     TCComBlockConfirm in the family's form): the block's CRC
//     (0x8004, polled while busy, refusals tried again RefusalRetries
//     times), its check value (BlockConfirmValue) into the block's cell,
//     then the copy service (0x8006, the same confirmation without a CRC,
//     polled every CopyPollMs) when the block has one.
//  5. Programming mode off, once, through the mode chain; "Programming-Mode
//     OFF Error!" when it is not acknowledged.
//
// Every way out once programming mode went on ends the same way: the
// failure's message (a refused or silent write is shown by the core's
// failure table), programming mode off sent once, every pending job ended.
// Nothing of the block is confirmed after a failed write, so the device does
// not take a half-written block.
//
// The access buffer also carries the access requests of other jobs (the
// release after a statistics clear, [06][12][00][00][00][00]); their reply
// comes here: acknowledged, the buttons are refreshed and the job that sent
// it ends (the model may keep the cursor for requests other than the
// release); anything else refreshes the buttons and sends that job down the
// access road.
//
// Everything runs in the user-interface thread.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "bus/ccomprogmode.h"
#include "core/blockconfirm.h"
#include "core/chipcomcodes.h"
#include "devices/infonumber/core/comaccess.h"
#include "devices/infonumber/core/infodata.h"

class TCComBlockConfirm;
class TCComChain;
struct TCComChainResult;
struct TCComConfirmResult;
class TInfoWindowCore;
enum class TInfoEvent;
class TWriteSequence;
class TXChgBytes_CCom;

// The gate a write passes before its mode step. It answers through the
// sequence: GatePassed(job) goes on, GateFailed(job, text) shows text and
// ends every pending job. A gate may also end the job itself (the core's
// identity gate does on a mismatch); the sequence sees that by the job's end.
class IWriteGate {
 public:
  virtual ~IWriteGate() = default;
  // Starts the gate for job, due in delayMs; false: nothing was sent.
  virtual bool Start(TWriteSequence& sequence, TInfoWindowCore& core, int job, int delayMs) = 0;
  // The sequence ends while the gate may still run: nothing more of it calls back.
  virtual void Abort() {}
};

// The info-number windows' gate: the core's identity chain and compare.
class TIdentityWriteGate final : public IWriteGate {
 public:
  bool Start(TWriteSequence& sequence, TInfoWindowCore& core, int job, int delayMs) override;
};

// How a job's block is confirmed after its write.
struct TWriteBlockSpec {
  int Job = 0;
  quint8 Block = 0;
  quint16 Cell = 0;      // the info number that takes the check value
  bool Copy = false;     // 0x8006 on the same block afterwards
  int ChecksumDelayMs = -1;  // the checksum start's delay; -1: the sequence's ConfirmDelayMs
  // How the CRC is asked: [06][Service][Code hi][Code lo][Block][00].
  quint8 Service = K8_SERVICE;
  quint16 Code = 0x8004;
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
  int RefusalRetryMs = 10;    // ... each that much after the refusal
  bool OneByteCrc = true;     // the device's CRC is byte 2 alone (else one or two bytes by the length byte)
  int TimeLimitMs = 120000;   // one control run (mode .. on, or the whole confirmation)
  // The policies a device family plugs in.
  std::shared_ptr<IWriteGate> Gate;  // null: the core's identity gate (none when the window has none)
  bool ComAccessCheck = true;        // the Com-Access byte is looked at after the gate
  TAccessTextForm AccessText = TAccessTextForm::Hinted;  // how a refused Com-Access names its holder
  bool ModeQuery = true;             // false: programming mode on without the mode query
  bool ConfirmWithStatus = true;     // the CRC reply leads with a busy/ready status (else the CRC alone)
  // An acknowledged access request other than the release keeps the job's cursor.
  bool CursorOnlyForRelease = false;
  // Jobs the device takes outside programming mode: found on with enough level it is switched off first,
  // found off they go on at once, and nothing switches it off at their end.
  QList<int> OutsideProgModeJobs;
  // A mode byte other than on counts as off.
  bool OtherModesOff = false;
  // A refused mode query asks for access (else it ends the jobs with the transfer error).
  bool RefusedModeAsksAccess = true;
  // Jobs whose refused (or access-denied) write telegram switches programming mode off and then waits for
  // access (else the refusal's message ends the write). Refused again in the run a grant started, the
  // transfer error ends the write: the device refuses whatever the level.
  QList<int> AccessOnRefusedWrite;
};

// The spec of a model's write sequence.

// The model's write policies at a firmware generation, from its family entry.
TWriteSequenceSpec WriteSequenceSpec(TInfoModel model, int gen = 0);

// The write of the coordinators and burner controls after the VTK 570/HLD 500: no Com-Access byte and no
// mode query, programming mode on 950 ms after the passed variant check (due a second after the write
// began), each block's CRC asked by the family's code and answered without a status, its check value
// written into the block's cell.
TWriteSequenceSpec CheckCellWriteSequenceSpec(const QList<TWriteBlockSpec>& blocks);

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

  // The gate policy's answers (see IWriteGate).
  void GatePassed(int job);
  void GateFailed(int job, const QString& text);
  // The code every block's CRC is asked by from the next confirmation on (a family whose user picks the
  // CRC's width).
  void SetBlockCode(quint16 code);
  // A job whose write step is a data-block transfer its owner runs instead of a list write (a device's
  // customer-name block): start(delayMs) sends the transfer's first telegram (false: nothing was queued);
  // the owner reports the end with BlockWriteEnded.
  void SetBlockWrite(int job, std::function<bool(int delayMs)> start);
  // The block transfer of job ended: ok goes on as a finished list write would; else text is shown and the
  // sequence ends as after any failed write (programming mode off once).
  void BlockWriteEnded(int job, bool ok, const QString& text = QString());
  // The level job needs from its next start on, in place of its row's (a device that names it per block).
  void SetJobLevel(int job, int level) { m_levels.insert(job, level); }

 signals:
  // Once per sequence, after every pending job has ended.
  void Finished(bool ok);

 private:
  enum TPhase { Idle, Gate, Mode, Writing, Confirming, Off };
  IWriteGate* gate() const;
  bool beginMode();
  void updateModeTable();
  void onModeReady();
  void onModeFailed(TCComModeChain::TFailure why, const QString& error);
  void offAfterSilence();
  void accessRoad();
  void startWrites(int pauseMs);
  void onWriteComplete(int job);
  void onJobEnded(int job, bool ok);
  void confirmNext();
  void onConfirmed(const TCComConfirmResult& result);
  void startBlockService(quint8 service, quint16 code, quint8 block, bool crc, int pollMs, int delayMs);
  void onCell(const QByteArray& reply);
  void onChainEnded(const TCComChainResult& result);
  void onAccessReply(TXChgBytes_CCom& buffer);
  bool onWriteRefused(int role, TInfoEvent event);
  void abort(const QString& text);
  void endWith(bool ok, const QStringList& texts);
  void onOff(bool acked);
  void finish(bool ok, const QStringList& texts);
  int highestLevel() const;
  const TWriteBlockSpec* blockOf(int job) const;

  TInfoWindowCore* m_core;
  TWriteSequenceSpec m_spec;
  TIdentityWriteGate m_identityGate;
  std::array<TCComModeRow, 4> m_modeTable;
  std::unique_ptr<TCComModeChain> m_mode;
  std::unique_ptr<TCComBlockConfirm> m_confirm;
  std::unique_ptr<TCComChain> m_chain;  // the check cell and the copy service
  TPhase m_phase = Idle;
  QList<int> m_pending;   // in start order
  QList<int> m_written;   // jobs whose numbers are all written
  QList<int> m_toConfirm;
  bool m_ending = false;
  bool m_starting = false;
  bool m_copying = false;  // the block service running is the copy (no CRC)
  bool m_endOk = false;
  bool m_offAfterSilence = false;  // off sent after an unanswered programming mode on
  int m_accessAfterOff = -1;       // the job whose refused write waits for access once off is answered
  QStringList m_endTexts;
  QHash<int, std::function<bool(int)>> m_blockWrites;
  QHash<int, int> m_levels;
};
