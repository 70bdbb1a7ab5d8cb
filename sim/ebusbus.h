#pragma once
// A simulated eBUS: the two-wire bus itself, served on a raw pseudo-terminal the way a plain bus adapter
// hands it to a PC, with one slave device on it. It codes the eBUS framing on its own, so that a test that
// talks to it checks the program's driver against an independent implementation.
//
// The line runs at 2400 Bd: every byte takes 10 bit times, on a monotonic schedule. Every byte the PC
// writes goes over the line and comes back to it (the bus echo); the bus's own bytes (SYN, the device's
// answers and telegrams) reach the PC once.
//
// The bus: a SYN generator sends 0xAA whenever the line has been quiet for the SYN period. It stays off
// while the PC generates SYN itself (a SYN of the PC on the idle bus), and takes over again a second after
// the PC's last one; a telegram stalled for TelegramTimeoutMs is ended by a SYN of the generator. After a
// SYN, simulated masters that want the bus wait ArbitrationWindowMs for the PC's address byte; when it comes,
// the two addresses arbitrate bit by bit from the least significant bit (wired AND: a 0 wins), the winner's
// byte comes back and the loser waits for the next SYN. A PC byte that arrives while a simulated master
// sends is lost in its bytes and not echoed.
//
// The device: a slave address (default 0x08; a bus scan walks 0x08, 0xF8, 0x18, 0x38, 0x78) and its
// master address, the slave address - 5. Its memory is a RAdi2 memory image (sim/radi2memory.h; the
// built-in profile unless ProfilePath names another).
//   50 00 to the slave address: the payload [CRC-8 0x5C][06 page]?[command address]... is decoded; the
//         answer is [status][values] with status 0, or [1] for a wrong payload CRC and [2] for a payload it
//         cannot read (unknown memory class, address outside the memory).
//   50 01 to the master address: ACK, then the values are written (S W Y P Z; 05 page changes the page),
//         and AckDelayMs later the device sends its own master telegram 50 02 [status] to the master that
//         wrote.
//   Other commands to the slave address: the raw answer set for PB SB (07 04: the ten ident characters of
//         the memory image; 09 03: empty), any other an empty answer.
//   A master part with a wrong CRC is refused with NACK; a slave answer refused with NACK is sent once more.
//
// Threading: Start() spawns a thread that owns the pseudo-terminal, the line schedule and the bus state.
// Every public member may be called from any thread.

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class SimRadi2Memory;
class SimEepromDevice;

// The framing, coded here for the simulator alone.
namespace simebus {
constexpr quint8 kSyn = 0xAA;
constexpr quint8 kEscape = 0xA9;
constexpr quint8 kAck = 0x00;
constexpr quint8 kNack = 0xFF;
constexpr quint8 kBroadcast = 0xFE;

// The simulator's CRC-8 (sim/simcrc.h) with polynomial 0x9B, over bytes as they are: the same CRC as the
// ChipCom telegrams'.
quint8 Crc(const QByteArray& bytes);
// The wire form of a telegram part: A9 -> A9 00, AA -> A9 01, then the CRC of the escaped bytes, escaped.
QByteArray Framed(const QByteArray& symbols);
// The simulator's CRC-8 with polynomial 0x5C that leads the payload of the memory services.
quint8 PayloadCrc(const QByteArray& bytes);
bool IsMasterAddress(quint8 address);
}  // namespace simebus

struct SimEBusOptions {
  quint8 SlaveAddress = 0x08;    // the device; its master address is this - 5
  int SynPeriodMs = 40;          // quiet time after which the generator sends SYN; 0: the bus has none
  int ArbitrationWindowMs = 20;  // how long simulated masters wait for the PC's address after a SYN
  int TelegramTimeoutMs = 250;   // a telegram stalled this long is ended by the generator
  int AckDelayMs = 100;          // from a write (50 01) to the device's 50 02, below 5000
  QString LinkPath;              // when set, a symlink to the bus port is kept here
  QString ProfilePath;           // memory profile; empty: the built-in one
  QString EepromDevice;          // a device model by profile name (sim/eepromdevice.h), in place of ProfilePath
};

// One telegram as it went over the bus.
struct SimEBusTelegram {
  QByteArray Master;   // QQ ZZ PB SB NN data, unescaped
  bool FromPc = true;  // false: sent by the device or an injected master
  bool CrcOk = true;   // the master part's CRC was right
  int Reply = -1;      // the receiver's 0x00 (ACK) or 0xFF (NACK); -1 none
  QByteArray Answer;   // a slave's NN data, as last sent
  int SynsBefore = 0;  // SYNs on the bus since the telegram before (its closing SYN included)
  quint8 Source() const { return At(0); }
  quint8 Target() const { return At(1); }
  quint8 PB() const { return At(2); }
  quint8 SB() const { return At(3); }
  QByteArray Data() const { return Master.mid(5); }
  quint8 At(int i) const { return i < Master.size() ? quint8(Master[i]) : 0; }
};

class SimEBusBus {
 public:
  explicit SimEBusBus(const SimEBusOptions& options = {});
  ~SimEBusBus();  // stops the thread, closes the pseudo-terminal, removes the symlink
  SimEBusBus(const SimEBusBus&) = delete;
  SimEBusBus& operator=(const SimEBusBus&) = delete;

  // Loads the memory profile, opens the pseudo-terminal and starts the thread. False with a reason.
  bool Start(QString* error = nullptr);
  void Stop();
  bool IsRunning() const;
  QString DevicePort() const;  // the pty's slave path; empty before Start and while disconnected
  QString DeviceLink() const;  // LinkPath (empty without one)
  QString LastError() const;

  // Unplug: the pty closes, so the PC's port vanishes. Plug back: a new pty (the link follows it).
  void Disconnect();
  bool Reopen(QString* error = nullptr);
  bool IsConnected() const;

  // ---- the device ------------------------------------------------------------------------------------
  SimRadi2Memory& Memory();  // thread-safe itself
  SimEepromDevice* Eeprom();  // the device model of EepromDevice after Start; null otherwise
  quint8 SlaveAddress() const;
  quint8 MasterAddress() const;  // SlaveAddress() - 5
  void SetSlaveAddress(quint8 slave);
  void SetAckDelayMs(int ms);  // 0..4999
  // The answer to PB SB at the slave address (50 00 excepted, which reads the memory).
  void SetRawAnswer(quint8 pb, quint8 sb, const QByteArray& answer);
  // Data words read by 09 02 [address lo][address hi][02]: every slave address given a word here answers
  // (ACK, then the word low byte first; 0xFFFF for an address it has no word for), whatever the device's
  // own address. The faults nack and short apply (short: one byte).
  void SetDataWord(quint8 slave, quint16 address, quint16 word);

  // ---- the bus ---------------------------------------------------------------------------------------
  void SetSynPeriodMs(int ms);  // 0: no generator
  // False while the PC generates the SYN itself (and without a generator, or while SYN is lost).
  bool SynGeneratorActive() const;
  // SYNs the PC sent on the idle bus.
  int PcSynCount() const;
  // Another master that wants to send QQ ZZ PB SB data: it arbitrates at the next SYN (at the following
  // ones while it loses). A master telegram to a master address waits for that master's ACK; others end
  // with a SYN right after the CRC.
  void QueueMasterTelegram(quint8 qq, quint8 zz, quint8 pb, quint8 sb, const QByteArray& data = {});

  // ---- faults ----------------------------------------------------------------------------------------
  // NAME[:COUNT][=ARG]; the same name again adds to the count and takes the new ARG. False for an
  // unknown or malformed spec.
  //   nack[:n]            the device refuses the next n telegrams addressed to it with NACK
  //   badcrc[:n]          the next n slave answers go out with a wrong CRC
  //   short[:n]           the next n memory reads are answered one value short (09 02: one byte)
  //   status[=V][:n]      the next n memory reads are answered with status V (default 1)
  //   noack[:n]           no 50 02 after the next n writes
  //   ackdata[=V][:n]     the next n 50 02 carry V (default 1) instead of the write's status
  //   foreignack[=QQ][:n] the next n 50 02 come from master QQ (default 0x10) instead of the device
  //   foreign[=QQ][:n]    a master QQ (default 0x10) takes the next n SYNs before anyone can arbitrate and
  //                       sends a broadcast QQ FE 07 00 00
  //   lostsyn[=MS]        no SYN at all for MS ms (default 3000)
  //   disconnect[=MS]     at the next telegram to the device the pty closes; with MS it is back after MS
  //   clear               drops every fault
  bool InjectFault(const QString& spec);
  void ClearFaults();
  int PendingFaults() const;  // counts still to apply (lostsyn and a waiting reopen count one each)
  static QString FaultHelp();

  // ---- traffic ---------------------------------------------------------------------------------------
  QList<SimEBusTelegram> Telegrams() const;
  void ClearTelegrams();
  // Waits (processing no events) until Telegrams() holds at least n or timeoutMs passed.
  bool WaitForTelegrams(int n, int timeoutMs) const;

 private:
  class Private;
  std::unique_ptr<Private> d;
};
