#pragma once
// The ChipCom protocol: framed telegrams [length][service][data][CRC-8] to
// the info-number devices, over the wired serial port, the wireless adapter
// (0xFF-headed frames) or, in network mode, through the main window.
//
// Two kinds of buffer travel over it. A TXChgBytes_CCom carries one whole
// request telegram that its window built (and finished with
// ChipComAppendCrc); the answer lands in its Reply. An ordinary byte buffer
// is packed into memory read (0x2n) and write (0x3n) telegrams, run by run.
//
// Answers: ACK 0x81, NAK 0x82, busy 0x9E, wrong telegram version 0x9F,
// access not allowed 0xA0, not ready 0x00, '?' (the device speaks RAdi2), or
// a data telegram (an inverted CRC means "service not supported"). No answer
// in time, NAK and "not ready" repeat the telegram up to RetryLimit times.
//
// Access telegrams carry PINs and keys: every log line shows those bytes as
// "**"; the wire carries them as the device expects.

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

#include "bus/protserial.h"
#include "core/chipcomcodes.h"

// The memory page of an item for the memory telegrams: 0..255, or one of
// these when the letter has no page (the item is passed over) or the page
// cannot be formed (no device description for 'O', or beyond 0xFF).
constexpr int PageNone = -1;
constexpr int PageInvalid = -2;
int ChipComPage(char cmd, quint16 addr);

// The single-byte answers of a ChipCom device besides CCOM_ACK, CCOM_NACK,
// CCOM_BUSY, CCOM_WRONG_TEL_VERSION and CCOM_ACCESS_NOT_ALLOWED.
enum : quint8 {
  ccNotReady = 0x00,
  ccOtherProtocol = '?',
};

class TChipComProtocol : public TSerialLinkProtocol {
  Q_OBJECT
 public:
  // Makes the wired port (2400 Bd) and the wireless port with their defaults;
  // opens neither. Sets the Echo flag of CComSettings.
  explicit TChipComProtocol(QObject* owner = nullptr);
  ~TChipComProtocol() override;

  void StartService() override;
  void TimeOutStart(qint32 action, char ch) override;
  void TimeOut() override;
  // Opens the port of CComSettings.
  bool Open() override;
  QString GetStatusText() const override;
  QString GetTimerText() const override;
  void RemoveService(TXChgBytes* buffer) override;
  // ChipCom has no blocking exchange: -1 at once, nothing sent, the queue
  // untouched.
  qint32 TelXchg(char cmd, quint16 addr, TXChgBytes* buffer, quint8 value) override;
  void ShowSetup() override;
  void ShowSetupLevel(int level) override;
  void EndOfService() override;
  void FailService() override;

  // Evaluates RxText for the current buffer. The main window calls it with
  // a network reply in RxText.
  void HandleReply();
  // Finishes the current buffer as rejected: WM_XCHG_REJECTED sent.
  void Reject();
  // The next telegram of the current buffer, sent.
  void BuildTelegram();
  // Sends TxTelegram over the port in use; logName starts the log line.
  void SendTelegram(const QString& logName);
  // The wired port's receive event: every waiting byte, one at a time.
  void ReceiveChars() override;
  // Every 30 ms while the wireless adapter is in use: its frames.
  void PollWireless() override;

  // A hex dump of bytes for the log, with the secret bytes of TxTelegram
  // wherever they stand in bytes shown as "**".
  QString LogHex(const QByteArray& bytes) const;
  // A reply in the log: the values its request asked for as secrets masked.
  QString LogReplyHex(const QByteArray& reply) const;

  // ---- fields ----
  QByteArray RxText;      // bytes received for the current request, echo removed
  QByteArray TxTelegram;  // the telegram being sent, CRC included
  QString HexLog;         // printable form of every byte received (terminal)
  qint32 RetryCount = 0;
  qint32 RetryLimit = 5;
  qint32 BusyCount = 0;
  qint32 InvCrcCount = 0;
  qint32 BusyLimit = 15;
  qint32 InvCrcLimit = 5;
  qint32 ReplyMode = 0;    // -1 an ACK; 1 a data telegram (raw); n the n bytes of a memory read
  qint32 LastPacked = -1;  // last item packed into the memory telegram in flight
  bool EchoPending = false;

 protected:
  void CurrentBufferDestroyed() override;
  void LinkReset() override;
  void LinkClosed() override;

 private:
  void resetCounters();
  // A complete answer that does not fit the request: repeat, then fail.
  void badReply();
  void handleAdapterMessage(const QByteArray& message);
  void evaluateHeldReply();

  QByteArray m_btRx;             // adapter bytes not yet taken as frames
  int m_rxSinceSend = 0;         // bytes received since the last send (echo positions)
  std::vector<bool> m_txSecret;  // positions of TxTelegram never to be logged
  int m_holdReplies = 0;         // while above 0 bytes are collected, not evaluated
};

// Makes the ChipCom protocol the active one (replacing a protocol of another
// name), sets CComSettings to COM1 and opens it; answers Open.
bool OpenChipComProt();

// Shows the ChipCom set-up dialog for the protocol (level -1: as it is; 4:
// every control enabled). The dialog installs itself here.
using TCComSetupDialog = std::function<void(TChipComProtocol* protocol, int level)>;
void SetCComSetupDialog(TCComSetupDialog dialog);
