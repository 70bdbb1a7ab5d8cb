#pragma once
// The RAdi2 protocol of the older devices: every exchange item travels as a
// byte handshake - command letter, address, value - in which the device
// echoes each byte before the next one goes out, closed by an
// acknowledgement:
//   read   PC L, dev L;  PC A, dev A;  PC A, dev v;  PC v, dev 06
//   write  PC L, dev L;  PC A, dev A;  PC V, dev V;  PC 06 (15 when the echo
//          differs), then one more byte of the device
// The handshake is a state machine on the received bytes, one byte at a
// time, whatever the chunking. While no handshake runs, a passive listener
// follows the telegrams of other bus masters; their traffic suspends the
// protocol's own transfer until the bus has been quiet for 500 ms.
//
// Over the wireless adapter the adapter runs the handshake and the protocol
// exchanges framed requests with it; in network mode each item goes to the
// main window as a five-byte text telegram, and the main window hands the
// answer back through ItemAnswered.
//
// A wired transfer dropped in the middle of an item (RemoveService of the
// current buffer, or the buffer destroyed) leaves the device answering its
// last byte. The next item waits until the line is quiet (Settling), so that
// no command letter meets a device that is still sending or still inside the
// dropped handshake: a read is taken to its end on the protocol's own copy
// (its answer dropped), which leaves the device idle; any other item, and a
// read whose device answers out of the handshake, waits until the answer
// came, or its reply time-out passed, and then 500 ms went by without a
// byte. A failed item does not wait: it ended by its own time-out.
//
// The protocol works on its own copy of the item in transfer (page-coded
// letter, address byte, value): the buffer's items are never page-coded,
// and bytes that arrive after a failure or removal never touch a released
// buffer. An item ends in bounded time: the wired handshake fails 10 s after
// the item's first byte at the latest, frames and network telegrams are
// repeated after their reply time-out and then fail.
//
// Bytes that carry the device PIN (R/W items in the six-byte cell from
// EEA_Password of the current device description) are marked with LParam 1
// on WM_TERMINAL_TX / WM_TERMINAL_RX and shown as "**" in the protocol's own
// log lines; the wire carries them unchanged.

#include <QByteArray>
#include <QString>
#include <functional>

#include "bus/protserial.h"

class QEventLoop;
class QTimer;

// Transfer states of the byte handshake (TxState).
enum TSComState : quint8 {
  tsFree = 0,    // no handshake running
  tsCmd = 1,     // command letter sent, waiting for its echo
  tsAdr = 2,     // address sent, waiting for its echo
  tsDat = 3,     // value (read: the address again) sent, waiting for the echo or the value
  tsAck = 4,     // waiting for the end of the handshake
  tsReady = 5,   // blocking exchange complete
  tsRetry = 6,   // not used by the handshake
  tsSync = 7,    // resynchronising with '#' until the device answers '?'
  tsFremd = 8,   // suspended: foreign traffic or an unexpected byte
  TermXchg = 9,  // not used by the handshake
  tsError = 10,  // the blocking exchange gave up
};

// Bytes of the handshake.
enum : quint8 {
  scAck = 0x06,
  scNak = 0x15,
  scSync = '#',            // sync request of the PC
  scReady = '?',           // the device's answer to '#'
  scWait = 'w',            // taken instead of the echo of a read letter's command or address
  scRefused = 0xF0,        // the device refuses the command
  scOtherProtocol = 0x82,  // a ChipCom refusal: the device speaks the other serial protocol
  scForeignSync = 0xAA,    // sync byte of another bus master
};

// The name the terminal shows for a transfer state ("tsFree" .. "tsError");
// the number as text for any other value.
QString SComStateName(int state);
// True for the read letters A C D E G H K M Q R T X.
bool SComIsReadLetter(char letter);
// Page coding for the wire: an 'R' or 'W' item at 256..2047 gets the letter
// of its 256-byte EEPROM page; every address is reduced to its low byte.
void SComEncodePage(char& letter, quint16& address);
// The other way: adds a page letter's offset and turns it into 'R' or 'W'.
// True when the letter was neither 'R' nor 'W' to begin with.
bool SComDecodePage(char& letter, quint16& address);
// The wireless adapter's text for a status code; "unknown response error"
// above 9.
QString SComAdapterStatusText(int status);

class TSComProtocol : public TSerialLinkProtocol {
  Q_OBJECT
 public:
  // The wired port at 2400 Bd and the wireless port with its defaults; opens
  // neither.
  explicit TSComProtocol(QObject* owner = nullptr);
  ~TSComProtocol() override;
  // Tests that are not about time-outs wait this long for every answer of the
  // device (reply time-out, blocking reads) so that a slow machine does not
  // make the protocol repeat bytes; 0 restores the protocol's own times.
  static void SetReplyWaitForTest(int ms);

  // Starts the due buffers, except while closing, inside TelXchg or while
  // the line settles after a dropped transfer.
  void Dispatch() override;
  void StartService() override;
  // Action 1: 1000 ms reply time-out (2000 ms in network mode; resets
  // ByteRetries); 2: 150 ms; 3: 500 ms sync character; 4: 500 ms resume;
  // 5: the queue head when no buffer is current. Nothing is armed inside
  // TelXchg: the exchange re-arms dispatching when it ends.
  void TimeOutStart(qint32 action, char ch) override;
  void TimeOut() override;
  // Opens the port of SComSettings.
  bool Open() override;
  // "SCom (Com<port> <baud>Baud)" while open, else "SCom - Offline".
  QString GetStatusText() const override;
  // "eingeplant: Action=<n> Char=<c>" while the action timer runs, else
  // "keine Einplanung !".
  QString GetTimerText() const override;
  // The current buffer: dropped without a message, the handshake left in
  // tsSync; in the middle of a wired item the line settles first. Then
  // dispatching is re-armed when no buffer is current.
  void RemoveService(TXChgBytes* buffer) override;
  // One blocking exchange outside the queue, pumping window messages while it
  // waits. Answers the byte (a write: the value written) or -1 for every
  // failure, also when an exchange is already running. A buffer in transfer
  // is put back at the head of the queue so that its item starts again; a
  // given buffer is current during the exchange and gets the answer in item
  // 0 with WM_XCHG_ITEM_DONE. The letter ':' is an adapter command: the
  // address byte alone is sent and one byte read.
  qint32 TelXchg(char cmd, quint16 addr, TXChgBytes* buffer, quint8 value) override;
  void ShowSetup() override;
  void ShowSetupLevel(int level) override;
  void EndOfService() override;
  // Fails the current buffer; stops the action timer, so no byte is repeated
  // afterwards. The transfer state is kept.
  void FailService() override;

  // Sends the current item: the first byte of its handshake, its adapter
  // frame or its network telegram. fresh: a new item (its counters start
  // over); otherwise the same item once more.
  void SendItem(bool fresh = true);
  // One byte of the handshake: written, shown in the terminal, its echo
  // expected with HwEcho; arm: the reply time-out runs. A port that has gone
  // from the system is dropped and the protocol closed.
  void SendByte(quint8 byte, bool arm);
  // Writes one byte (errors ignored) and shows it in the terminal; no echo
  // handling, no time-out. secret: a PIN byte, marked for the terminal.
  void WriteByte(quint8 byte, bool secret = false);
  // The wired port's receive event: every waiting byte, one at a time.
  void ReceiveChars() override;
  // One received byte in the current state.
  void ReceiveByte(quint8 byte);
  // One handshake step for the received byte; true when it completed the
  // item.
  bool Handshake(quint8 byte);
  // The passive listener, fed with the bytes received while no handshake
  // runs; tick is the time the byte came (TickCount).
  void Listen(quint8 byte, qint64 tick);
  // Foreign traffic or an unexpected byte: the transfer waits until the bus
  // has been quiet for 500 ms.
  void Suspend();
  // After 500 ms of quiet: the interrupted item starts again from its letter.
  void Resume();
  // Every 30 ms while the wireless adapter is in use: its reply frames.
  void PollWireless() override;
  // The current item has its answer: the item is decoded, the answer stored
  // (WM_XCHG_ITEM_DONE), and the next item sent or the buffer finished. The
  // main window calls it with the first byte of a network reply.
  void ItemAnswered(quint8 value);
  // Waits, pumping window messages, up to 1.75 s for a byte (two with HwEcho,
  // the first being the adapter's echo); answers it, or -2 when it did not
  // come. Shown in the terminal either way.
  qint32 ReadByteBlocking(bool secret = false);

  // ---- fields ----
  bool EchoSkip = false;  // the next received byte is that echo
  quint8 LastSent = 0;
  quint8 LastRx = 0;
  quint8 ValueByte = 0;  // value of the current item: to be written, or read
  quint8 TxState = tsFree;
  quint8 SavedState = 0;   // the state saved while suspended
  quint8 ListenState = 7;  // the passive listener (0 .. 9; 7 hunting)
  qint64 SyncTick = 0;     // tick of the last foreign 0xAA
  qint64 SyncAvg = 0;      // running average of their interval (ms)
  quint8 LsnCmd = 0;       // the foreign telegram the listener follows
  quint8 LsnAddr = 0;
  quint8 LsnValue = 0;
  quint8 LsnAck = 0;        // the acknowledgement the listener saw last
  quint16 ByteRetries = 0;  // repeats after reply time-outs
  quint16 NakCount = 0;     // NAK and sync repeats of the current item
  quint16 SyncCount = 0;    // consecutive bytes without sync
  qint32 BTErrors = 0;      // consecutive error statuses of the wireless adapter
  QByteArray TxFrame;       // the last frame sent to the wireless adapter
  QByteArray RxFrame;       // bytes received from it
  bool InTelXchg = false;   // a blocking exchange is running
  // A dropped transfer's line is settling: nothing is dispatched.
  bool Settling() const { return m_settling; }

 protected:
  void CurrentBufferDestroyed() override;
  void LinkReset() override;
  void LinkClosed() override;

 private:
  void sendByte(quint8 byte, bool arm, bool secret);
  void sendFrame();
  void sendNetTelegram();
  void handleFrame(const QByteArray& frame);
  void replyTimedOut();
  void itemBoundPassed();
  void resynchronise();
  // The current buffer goes: the line settles when an item was under way.
  void dropCurrent();
  // One byte of a dropped read that is taken to its end.
  void finishStep(quint8 byte);
  void lineQuiet();
  void endSettling();
  void syncFailed();
  void failOtherProtocol();
  // Bytes for a transfer that is no longer there: nothing is sent.
  void absorb(quint8 byte);
  bool rxSecret() const;
  QString frameHex(const QByteArray& frame, int secretAt) const;
  qint32 telXchgWired(char letter, quint8 address, quint8 value, bool secret, bool lineBusy);
  // Discards what comes in until the line has been quiet for a while.
  void settleLine();
  qint32 telXchgWireless(char letter, quint8 address, quint8 value, bool secret);
  bool wiredLineUp() const;

  // The protocol's own copy of the item in transfer.
  char m_itemLetter = 0;    // page-coded letter
  quint8 m_itemAddr = 0;    // address low byte
  quint8 m_sentLetter = 0;  // the command byte on the wire
  bool m_read = false;
  bool m_secret = false;  // a byte of the PIN cell
  bool m_lastSentSecret = false;
  quint16 m_telMsgId = 0;  // id of the blocking exchange's frame

  QTimer* m_itemBound = nullptr;  // the wired item's overall bound
  QTimer* m_quiet = nullptr;      // the settling line's quiet time
  bool m_settling = false;
  bool m_finishing = false;  // a dropped read is taken to its end
  QEventLoop* m_wake = nullptr;   // the wait of ReadByteBlocking
};

// Shows the RAdi2 set-up dialog for the protocol (level -1: as it is; 4:
// every control enabled). The dialog installs itself here.
using TSComSetupDialog = std::function<void(TSComProtocol* protocol, int level)>;
void SetSComSetupDialog(TSComSetupDialog dialog);
