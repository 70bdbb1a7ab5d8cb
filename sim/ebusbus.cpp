/*
 * Simulates an eBUS line on a pseudo-terminal, with a SYN generator, a device that answers as
 * slave and as master, and faults to order. One thread runs the bus: it lets due timers act,
 * writes the bytes whose time has come, sleeps in poll and feeds what the PC sent into a state
 * machine. Bytes are not written at once but queued with the time they would leave a 2400 Bd line.
 * Memory writes are acknowledged later by a telegram of the device's own, which has to arbitrate
 * for the bus like any other master. The public methods change the same state under one mutex and
 * wake the thread when a deadline may have moved.
 */
#include "sim/ebusbus.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "sim/eepromdevice.h"
#include "sim/radi2memory.h"
#include "sim/simcrc.h"
#include "sim/simpty.h"

// ---- framing --------------------------------------------------------------------------------------------

namespace simebus {

// Takes the byte as it stands on the wire, so both halves of an escaped pair go through it one
// after the other.
static quint8 StepCrc(quint8 crc, quint8 byte) { return simcrc::Step(crc, byte, simcrc::kTelegramPoly); }

quint8 Crc(const QByteArray& bytes) {
  return simcrc::Crc8(bytes.constData(), static_cast<int>(bytes.size()), simcrc::kTelegramPoly);
}

// The two reserved symbols become pairs: kEscape is sent as kEscape 00, kSyn as kEscape 01. A bare
// kSyn on the line can therefore only be a real SYN.
static void AppendEscaped(QByteArray& out, quint8 symbol) {
  if (symbol == kEscape || symbol == kSyn) {
    out.append(char(kEscape));
    out.append(char(symbol == kEscape ? 0x00 : 0x01));
  } else {
    out.append(char(symbol));
  }
}

QByteArray Framed(const QByteArray& symbols) {
  QByteArray out;
  for (char c : symbols) AppendEscaped(out, quint8(c));
  // The CRC runs over the escaped bytes in out, not over the plain symbols, and is then escaped
  // itself. ParsePc counts the same way on the receiving side.
  AppendEscaped(out, Crc(out));
  return out;
}

// The check byte inside a memory command's data. It uses another polynomial than the telegram CRC
// and covers unescaped bytes.
quint8 PayloadCrc(const QByteArray& bytes) {
  return simcrc::Crc8(bytes.constData(), static_cast<int>(bytes.size()), simcrc::kPayloadPoly);
}

// Both halves of the address must be one of 0, 1, 3, 7 and F: 0x10 is a master, 0x08 is not
// because of its low half.
bool IsMasterAddress(quint8 address) {
  auto master = [](int n) { return n == 0x0 || n == 0x1 || n == 0x3 || n == 0x7 || n == 0xF; };
  return master(address & 0x0F) && master(address >> 4);
}

}  // namespace simebus

namespace {

using BusClock = std::chrono::steady_clock;
using BusTimePoint = BusClock::time_point;
using Ms = std::chrono::milliseconds;

// 10 bits at 2400 Bd.
constexpr std::chrono::nanoseconds kByteTime(4'166'667);
// The generator takes over again this long after the PC's last SYN.
constexpr Ms kPcGeneratorHold(1000);

// LostSyn and Foreign take effect as soon as they are injected. The other kinds wait in
// Private::Faults until the step they disturb takes them with TakeFault.
enum class TFaultKind {
  Nack,
  BadCrc,
  Short,
  Status,
  NoAck,
  AckData,
  ForeignAck,
  Foreign,
  LostSyn,
  Disconnect,
  Collide
};

// One row of the fault syntax. InjectFault compares Name with lower-cased text, refuses an
// argument or a count the row does not take, and uses DefaultArg when the argument is left out.
struct TBusFaultName {
  const char* Name;
  TFaultKind Kind;
  bool TakesArg;
  bool TakesCount;
  int DefaultArg;
  const char* Help;
};

constexpr TBusFaultName kBusFaults[] = {
    {"nack", TFaultKind::Nack, false, true, 0,
     "nack[:n]            the device refuses the next n telegrams (NACK)"},
    {"badcrc", TFaultKind::BadCrc, false, true, 0,
     "badcrc[:n]          the next n slave answers with a wrong CRC"},
    {"short", TFaultKind::Short, false, true, 0,
     "short[:n]           the next n memory reads one value short"},
    {"status", TFaultKind::Status, true, true, 1,
     "status[=V][:n]      the next n memory reads answered with status V (1)"},
    {"noack", TFaultKind::NoAck, false, true, 0, "noack[:n]           no 50 02 after the next n writes"},
    {"ackdata", TFaultKind::AckData, true, true, 1, "ackdata[=V][:n]     the next n 50 02 carry V (1)"},
    {"foreignack", TFaultKind::ForeignAck, true, true, 0x10,
     "foreignack[=QQ][:n] the next n 50 02 come from master QQ (0x10)"},
    {"foreign", TFaultKind::Foreign, true, true, 0x10,
     "foreign[=QQ][:n]    master QQ (0x10) takes the next n SYNs before the PC can arbitrate"},
    {"lostsyn", TFaultKind::LostSyn, true, false, 3000, "lostsyn[=MS]        no SYN for MS ms (3000)"},
    {"disconnect", TFaultKind::Disconnect, true, false, 0,
     "disconnect[=MS]     the port vanishes at the next telegram to the device; back after MS ms"},
    {"collide", TFaultKind::Collide, false, true, 0,
     "collide[:n]         the PC's next n address bytes are lost in a SYN of the generator"},
};

// Arg is shared by all pending faults of a kind, so a later injection also changes the value of
// those still waiting.
struct TFault {
  int Count = 0;
  int Arg = 0;
};

// A telegram a simulated master wants to send.
struct TOwnTelegram {
  QByteArray Symbols;  // QQ ZZ PB SB NN data
  BusTimePoint Due{};  // not before
  bool Early = false;  // starts right after the SYN, before any other master could
  // Sendings after a NACK; the telegram is given up after one repeat.
  int Repeats = 0;
};

}  // namespace

class SimEBusBus::Private {
 public:
  // Window holds a simulated master back so that the PC can arbitrate. PcTelegram collects the
  // PC's master part, and PcTail ignores whatever follows until a SYN. SlaveWaitAck waits for the
  // PC's verdict on a slave answer, SimWaitAck for its verdict on a simulated master's telegram.
  enum class TState { Idle, Window, PcTelegram, PcTail, SlaveWaitAck, SimWaitAck };

  explicit Private(const SimEBusOptions& o) : Options(o), Slave(o.SlaveAddress) {}

  SimEBusOptions Options;
  // Guards the state below. The thread holds it except while it sleeps in poll, so a public method
  // sees the bus between two steps.
  mutable std::mutex Mutex;
  mutable std::condition_variable LogChanged;
  std::thread Thread;
  // An eventfd polled beside the port; writing to it ends the thread's sleep early.
  int WakeFd = -1;
  bool Running = false;
  bool StopFlag = false;
  QString Error;

  SimPty Pty;
  // Set only for a link this object placed, so Unplug removes no other.
  bool LinkPlaced = false;
  SimRadi2Memory Memory;
  std::unique_ptr<SimEepromDevice> Eeprom;  // after the memory it hooks, so it goes first

  // The device.
  quint8 Slave = 0x08;
  int AckDelayMs = 100;
  // Keyed by PB << 8 | SB.
  std::map<quint16, QByteArray> RawAnswers;
  // Data words of 09 02 by slave << 16 | address; each slave named here answers.
  std::map<quint32, quint16> DataWords;
  bool AnswersData(quint8 slave) const {
    // Keys sort by slave first, so the first key at or above slave << 16 belongs to this slave if
    // it has any word at all.
    auto it = DataWords.lower_bound(quint32(slave) << 16);
    return it != DataWords.end() && (it->first >> 16) == slave;
  }

  // Faults.
  std::map<TFaultKind, TFault> Faults;
  BusTimePoint SynLostUntil{};
  std::optional<BusTimePoint> UnplugAt;
  int UnplugFor = 0;  // ms until the port comes back; 0: stays away
  std::optional<BusTimePoint> ReopenAt;

  // The line.
  std::deque<std::pair<BusTimePoint, quint8>> Out;
  // When the last queued byte will be through; the next one starts there at the earliest.
  BusTimePoint LineFree{};
  BusTimePoint LastActivity{};
  BusTimePoint SimTxUntil{};  // the bus's own bytes (not echoes) are on the line until then

  // The bus.
  TState State = TState::Idle;
  BusTimePoint LastSyn{};  // when the last SYN was through the line
  BusTimePoint WindowEnd{};
  BusTimePoint ReplyAfter{};  // a reply to the last telegram cannot come before this
  QByteArray Symbols;         // the PC's master part so far
  quint8 RxCrc = 0;
  // The index in Symbols where the CRC is due; -1 until the length byte has been read.
  int CrcAt = -1;
  // The last raw byte was kEscape and its second half is still to come.
  bool Escape = false;
  QByteArray AnswerSymbols;  // the slave answer being sent (for its repeat)
  int AnswerRepeats = 0;
  int LogIndex = -1;  // the telegram of the log the current exchange belongs to
  std::deque<TOwnTelegram> Masters;
  TOwnTelegram Current;  // the simulated master's telegram waiting for its ACK
  // 0 switches the generator off.
  int SynPeriodMs = 40;
  // The PC sends SYNs itself until then, and the simulated generator keeps quiet.
  BusTimePoint PcGeneratesUntil{};
  int PcSyns = 0;
  int SynsSinceTelegram = 0;
  QList<SimEBusTelegram> Log;

  // ---- helpers (lock held) ----
  void Wake() const {
    if (WakeFd >= 0) {
      const uint64_t one = 1;
      [[maybe_unused]] ssize_t n = ::write(WakeFd, &one, sizeof one);
    }
  }
  // eBUS pairs a slave address with the master address five below it: 0x08 belongs to 0x03.
  quint8 Master() const { return quint8(Slave - 5); }

  // Uses up one pending fault of the kind and tells whether there was one. Ask only where the
  // fault would really act, since asking spends it. Without a fault arg stays as it was.
  bool TakeFault(TFaultKind kind, int* arg = nullptr) {
    auto it = Faults.find(kind);
    if (it == Faults.end() || it->second.Count <= 0) return false;
    if (arg) *arg = it->second.Arg;
    if (--it->second.Count == 0) Faults.erase(it);
    return true;
  }

  // A byte of the bus itself (echo: the PC's byte coming back).
  void Emit(quint8 byte, BusTimePoint now, bool echo = false) {
    // On an idle line two bytes emitted at time t become due at about t + 4.17 ms and t + 8.33 ms;
    // on a busy one they line up behind the bytes already queued.
    LineFree = std::max(now, LineFree) + kByteTime;
    LastActivity = LineFree;
    // An echo must not count here, or OnPcByte would take the PC's next byte for a collision and
    // drop it.
    if (!echo) SimTxUntil = LineFree;
    Out.emplace_back(LineFree, byte);
  }
  void Emit(const QByteArray& bytes, BusTimePoint now) {
    for (char c : bytes) Emit(quint8(c), now);
  }
  void Echo(quint8 byte, BusTimePoint now) { Emit(byte, now, true); }

  void Flush(BusTimePoint now) {
    QByteArray due;
    while (!Out.empty() && Out.front().first <= now) {
      due.append(char(Out.front().second));
      // Bytes leave the queue whether or not they can be written, so a closed port does not get
      // old bytes after it reopens.
      Out.pop_front();
    }
    if (due.isEmpty() || !Pty.IsOpen()) return;
    // Nobody reading: the bytes are lost, as on a bus without a listener.
    [[maybe_unused]] ssize_t n = ::write(Pty.Master(), due.constData(), size_t(due.size()));
  }

  // Whether a SYN may be on the line at all. Generating also respects the PC's turn as generator;
  // the timeout and early masters in Tick need only this.
  bool SynAllowed(BusTimePoint now) const { return SynPeriodMs > 0 && now >= SynLostUntil; }
  bool Generating(BusTimePoint now) const { return SynAllowed(now) && now >= PcGeneratesUntil; }

  // Returns an index and not a pointer, because a later append can move the entries.
  int AddLog(SimEBusTelegram t) {
    t.SynsBefore = SynsSinceTelegram;
    SynsSinceTelegram = 0;
    Log.append(t);
    LogChanged.notify_all();
    return int(Log.size() - 1);
  }
  // Null when the current exchange has no entry, as after a SYN or after ClearTelegrams.
  SimEBusTelegram* Logged() { return LogIndex >= 0 && LogIndex < Log.size() ? &Log[LogIndex] : nullptr; }

  // ---- the bus ----
  void OnSyn(BusTimePoint now) {
    // A SYN ends whatever exchange was running, complete or not.
    State = TState::Idle;
    LogIndex = -1;
    // GeneratorSyn and the PC's echo have queued the SYN by now, so LineFree is the moment it
    // ends.
    LastSyn = std::max(now, LineFree);
    ++SynsSinceTelegram;
    // Only the front of the queue is looked at: a telegram that is not yet due holds back those
    // behind it.
    if (Masters.empty() || Masters.front().Due > now) return;
    if (Masters.front().Early) {
      StartOwn(false, now);
    } else {
      State = TState::Window;
      // Counted from the end of the SYN, so the PC has the whole window to send its address.
      WindowEnd = std::max(now, LineFree) + Ms(Options.ArbitrationWindowMs);
    }
  }

  void GeneratorSyn(BusTimePoint now) {
    // Queued before OnSyn, which takes the end of the SYN from LineFree.
    Emit(simebus::kSyn, now);
    OnSyn(now);
  }

  // Sends the first waiting master's telegram; its address is on the line already when arbitrated.
  void StartOwn(bool addressSent, BusTimePoint now) {
    // Kept after it leaves the queue, because a NACK in SimWaitAck puts it back for a repeat.
    Current = Masters.front();
    Masters.pop_front();
    const QByteArray wire = simebus::Framed(Current.Symbols);
    // A master address is never escaped, so the address already sent is exactly the first byte of
    // the frame.
    Emit(addressSent ? wire.mid(1) : wire, now);
    SimEBusTelegram t;
    t.Master = Current.Symbols;
    t.FromPc = false;
    LogIndex = AddLog(t);
    const quint8 target = quint8(Current.Symbols[1]);
    // Only a master acknowledges here. A telegram to another address, such as the broadcast 0xFE,
    // gets its closing SYN at once.
    if (simebus::IsMasterAddress(target)) {
      State = TState::SimWaitAck;
      ReplyAfter = LineFree;
    } else {
      // That SYN goes through OnSyn, which starts the next early master right away. With
      // "foreign:3" the three telegrams so follow each other, a SYN between them, without the PC
      // getting a turn.
      GeneratorSyn(now);
    }
  }

  // Prepares the parser only; the caller passes the address byte to ParsePc afterwards.
  void StartPcTelegram() {
    State = TState::PcTelegram;
    Symbols.clear();
    RxCrc = 0;
    CrcAt = -1;
    Escape = false;
  }

  // A master that comes to want the bus shortly after a SYN still arbitrates at it.
  bool ArbitratesNow(BusTimePoint now) const {
    // Early masters are left out because they start straight from a SYN and never share a window
    // with the PC.
    return !Masters.empty() && !Masters.front().Early && Masters.front().Due <= now &&
           now < LastSyn + Ms(Options.ArbitrationWindowMs);
  }

  // The bit that decides: the lowest one in which the two addresses differ; the master with 0 there wins.
  static quint8 ArbitrationWinner(quint8 a, quint8 b) {
    // 0x03 against 0x10: bit 0 is set in 0x03 and clear in 0x10, so 0x10 wins although it is the
    // larger number.
    for (int bit = 0; bit < 8; ++bit) {
      const int mask = 1 << bit;
      if ((a & mask) != (b & mask)) return (a & mask) ? b : a;
    }
    return a;
  }

  void OnPcByte(quint8 b, BusTimePoint now) {
    // While the bus sends bytes of its own, a byte of the PC collides with them and is lost; the PC sees
    // the bus's byte instead of its own.
    if (now < SimTxUntil) return;
    switch (State) {
      case TState::Idle:
      case TState::Window:
        if (b == simebus::kSyn) {
          Echo(b, now);
          ++PcSyns;
          // Each SYN of the PC extends its turn as generator by the full hold time.
          PcGeneratesUntil = now + kPcGeneratorHold;
          OnSyn(now);
          return;
        }
        // Only a byte that would open a telegram can be hit, since SYNs have been dealt with
        // above.
        if (TakeFault(TFaultKind::Collide)) {
          // The generator did not wait for the PC: its SYN is on the line instead of the PC's byte.
          GeneratorSyn(now);
          return;
        }
        // Two ways into arbitration: the window is open, or a telegram became due after the last
        // SYN and Tick has not opened the window yet.
        if (!Masters.empty() && (State == TState::Window || ArbitratesNow(now))) {
          const quint8 theirs = quint8(Masters.front().Symbols[0]);
          const quint8 winner = ArbitrationWinner(b, theirs);
          Echo(winner, now);
          // With equal addresses the winner equals b, so the PC goes first and the simulated
          // master stays queued.
          if (winner == b) {
            StartPcTelegram();
            ParsePc(b, now);
          } else {
            // The winning address went out as the echo, so the PC sees a foreign byte and knows it
            // has lost.
            StartOwn(true, now);
          }
          return;
        }
        Echo(b, now);
        StartPcTelegram();
        ParsePc(b, now);
        return;
      case TState::PcTelegram:
        Echo(b, now);
        ParsePc(b, now);
        return;
      case TState::PcTail:
        Echo(b, now);
        if (b == simebus::kSyn) OnSyn(now);
        return;
      case TState::SlaveWaitAck:
        if (now < ReplyAfter) return;  // cannot be a reply: lost on the line
        Echo(b, now);
        if (b == simebus::kSyn) {
          // Any SYN ends the exchange, with or without an acknowledgement before it.
          OnSyn(now);
        } else if (b == simebus::kNack && AnswerRepeats == 0) {
          // One repeat only: a second NACK falls through to PcTail like any other byte.
          ++AnswerRepeats;
          SendAnswer(now);
        } else {
          State = TState::PcTail;
        }
        return;
      case TState::SimWaitAck: {
        if (now < ReplyAfter) return;  // the PC's byte is lost in ours
        Echo(b, now);
        if (SimEBusTelegram* t = Logged()) t->Reply = b;
        if (b == simebus::kNack && Current.Repeats == 0) {
          ++Current.Repeats;
          Current.Due = now;
          // At the front and due at once, so the repeat is the first to compete after the SYN
          // below.
          Masters.push_front(Current);
        }
        GeneratorSyn(now);
        return;
      }
    }
  }

  // Takes one raw byte of the PC's master part: checks it into the CRC, undoes the escaping, and
  // hands over to OnPcTelegram when the CRC symbol is complete.
  void ParsePc(quint8 raw, BusTimePoint now) {
    const bool crcField = Symbols.size() == CrcAt;
    // Before the unescaping, because the sender's CRC covers the raw bytes. The CRC field itself
    // stays out, even if it arrives as an escaped pair.
    if (!crcField) RxCrc = simebus::StepCrc(RxCrc, raw);
    quint8 s = raw;
    if (Escape) {
      Escape = false;
      // Only 00 and 01 may follow kEscape; with anything else the telegram is ignored up to the
      // next SYN.
      if (raw > 0x01) {
        State = TState::PcTail;
        return;
      }
      s = raw == 0x00 ? simebus::kEscape : simebus::kSyn;
    } else if (raw == simebus::kEscape) {
      Escape = true;
      return;
    }
    if (crcField) {
      OnPcTelegram(s == RxCrc, now);
      return;
    }
    Symbols.append(char(s));
    // A telegram must open with a master address; otherwise the bytes are skipped without an
    // answer or a log entry.
    if (Symbols.size() == 1 && !simebus::IsMasterAddress(s)) State = TState::PcTail;
    // The fifth symbol is NN. With NN = 3 the data fill indexes 5 to 7 and the CRC is due at 8.
    if (Symbols.size() == 5) CrcAt = 5 + quint8(Symbols[4]);
  }

  void OnPcTelegram(bool crcOk, BusTimePoint now) {
    // The default for every return below; only SendAnswer changes it, to wait for the PC's ACK.
    State = TState::PcTail;
    SimEBusTelegram t;
    t.Master = Symbols;
    t.CrcOk = crcOk;
    LogIndex = AddLog(t);
    const quint8 source = quint8(Symbols[0]), target = quint8(Symbols[1]);
    const quint8 pb = quint8(Symbols[2]), sb = quint8(Symbols[3]);
    const QByteArray data = Symbols.mid(5);
    const bool dataSlave = pb == 0x09 && sb == 0x02 && AnswersData(target);
    // Already logged at this point, so the log also shows telegrams to strangers and broadcasts,
    // with no reply.
    if (target != Slave && target != Master() && !dataSlave) return;  // nobody here answers

    int arg = 0;
    if (TakeFault(TFaultKind::Disconnect, &arg)) {
      // LineFree covers the echo of the telegram's last byte, so the PC still reads its own
      // telegram back before the port goes.
      UnplugAt = LineFree;  // once the echo is through
      UnplugFor = arg;
      return;
    }
    // A telegram with a wrong CRC is refused on its own account and does not use up a nack fault.
    if (!crcOk || TakeFault(TFaultKind::Nack)) {
      Emit(simebus::kNack, now);
      Log[LogIndex].Reply = simebus::kNack;
      return;
    }
    Emit(simebus::kAck, now);
    Log[LogIndex].Reply = simebus::kAck;
    // A master gives no answer part: the ACK is all it sends now, and the result of a write
    // follows as a separate 50 02 telegram.
    if (target == Master()) {
      if (pb == 0x50 && sb == 0x01) {
        quint8 status = WriteMemory(data);
        // Taken after WriteMemory, so the values are stored even though the confirmation never
        // comes.
        if (TakeFault(TFaultKind::NoAck)) return;
        if (TakeFault(TFaultKind::AckData, &arg)) status = quint8(arg);
        quint8 from = Master();
        if (TakeFault(TFaultKind::ForeignAck, &arg)) from = quint8(arg);
        TOwnTelegram ack;
        // QQ ZZ 50 02 01 status: the two leading zeros are placeholders for the sender and for the
        // PC's address, filled in below.
        ack.Symbols = QByteArray::fromRawData("\0\0\x50\x02\x01", 5) + char(status);
        ack.Symbols[0] = char(from);
        ack.Symbols[1] = char(source);
        // The earliest moment; the telegram still waits for a SYN and can lose the arbitration.
        ack.Due = now + Ms(AckDelayMs);
        Masters.push_back(ack);
      }
      return;
    }
    AnswerSymbols = dataSlave ? DataAnswer(target, data) : AnswerFor(pb, sb, data);
    AnswerRepeats = 0;
    SendAnswer(now);
  }

  // Sends AnswerSymbols, at first and again after a NACK. The badcrc fault is asked for each time,
  // so "badcrc:1" spoils the first sending and leaves the repeat right, while "badcrc:2" spoils
  // both.
  void SendAnswer(BusTimePoint now) {
    QByteArray wire = simebus::Framed(AnswerSymbols);
    if (TakeFault(TFaultKind::BadCrc)) {
      // A CRC that is wrong but still one plain byte on the wire.
      quint8 crc = quint8(wire.back());
      // A kEscape in the last place but one can only be the first half of an escaped CRC, so both
      // bytes go. 0x01 differs from either symbol that needs escaping.
      if (wire.size() >= 2 && quint8(wire[wire.size() - 2]) == simebus::kEscape) {
        wire.chop(2);
        crc = quint8(0x01);
      } else {
        wire.chop(1);
        crc = quint8(crc ^ 0x01);
        // The flipped value may have become a reserved symbol; changing a second bit moves it away
        // and still leaves it wrong.
        if (crc == simebus::kEscape || crc == simebus::kSyn) crc ^= 0x02;
      }
      wire.append(char(crc));
    }
    Emit(wire, now);
    if (SimEBusTelegram* t = Logged()) t->Answer = AnswerSymbols.mid(1);
    State = TState::SlaveWaitAck;
    // Bytes from the PC before the answer's end cannot refer to it and are dropped.
    ReplyAfter = LineFree;
  }

  // NN data of a data-word read 09 02 [address lo][address hi][02] at slave: the word low byte first
  // (0xFFFF for an address the table lacks); short cuts it to one byte.
  QByteArray DataAnswer(quint8 slave, const QByteArray& data) {
    // Fewer than two data bytes are read as address 0.
    const quint16 address = data.size() >= 2 ? quint16(quint8(data[0]) | quint8(data[1]) << 8) : 0;
    const auto it = DataWords.find(quint32(slave) << 16 | address);
    const quint16 word = it == DataWords.end() ? 0xFFFF : it->second;
    QByteArray answer;
    answer.append(char(word & 0xFF)).append(char(word >> 8));
    if (TakeFault(TFaultKind::Short)) answer.chop(1);
    return char(answer.size()) + answer;
  }

  // NN data of the slave's answer.
  QByteArray AnswerFor(quint8 pb, quint8 sb, const QByteArray& data) {
    QByteArray answer;
    if (pb == 0x50 && sb == 0x00) {
      answer = ReadMemory(data);
      if (TakeFault(TFaultKind::Short)) {
        // An answer holding only a status cannot lose a value, so it gets one byte too many
        // instead; either way the length is not the expected one.
        if (answer.size() > 1)
          answer.chop(1);
        else
          answer.append('\0');
      }
      int arg = 0;
      // ReadMemory returns at least the status byte, so index 0 exists.
      if (TakeFault(TFaultKind::Status, &arg)) answer[0] = char(arg);
    } else {
      answer = RawAnswers.count(quint16(pb << 8 | sb)) ? RawAnswers[quint16(pb << 8 | sb)] : QByteArray();
      // A raw answer set for 07 04 goes before the memory's identification. Another service
      // without a raw answer gets an empty one, NN = 0.
      if (pb == 0x07 && sb == 0x04 && !RawAnswers.count(0x0704)) answer = Memory.Ident();
    }
    // NN is a single byte.
    answer = answer.left(255);
    return char(answer.size()) + answer;
  }

  // The memory letter for the low half of a read command; 0 marks a code that is not understood.
  // Writes have letters and codes of their own in WriteLetter.
  static char ReadLetter(int code) {
    switch (code) {
      case 1:
        return 'D';
      case 2:
        return 'R';
      case 3:
        return 'X';
      case 4:
        return 'G';
      case 5:
        return 'C';
      default:
        return 0;
    }
  }
  static char WriteLetter(int code) {
    switch (code) {
      case 1:
        return 'S';
      case 2:
        return 'W';
      case 3:
        return 'Y';
      case 4:
        return 'P';
      case 6:
        return 'Z';
      default:
        return 0;
    }
  }

  // [status][values] of a memory read.
  QByteArray ReadMemory(const QByteArray& payload) const {
    if (payload.isEmpty() || quint8(payload[0]) != simebus::PayloadCrc(payload.mid(1)))
      return QByteArray(1, '\x01');
    // Starts with status 0 and collects the values behind it. Any later error returns the error
    // status alone, so no partial values go out.
    QByteArray values(1, '\0');
    int page = 0;
    for (int i = 1; i < payload.size(); i += 2) {
      if (i + 1 >= payload.size()) return QByteArray(1, '\x02');
      const quint8 command = quint8(payload[i]), operand = quint8(payload[i + 1]);
      // Sets the high address byte for the commands that follow; it applies until the next such
      // command or the end of the payload.
      if (command == 0x06) {
        page = operand;
        continue;
      }
      const char letter = ReadLetter(command & 0x0F);
      if (!letter) return QByteArray(1, '\x02');
      // The high half of the command is the number of values less one: 0x21 with operand 0x10 on
      // page 0 reads 'D' at 0x10, 0x11 and 0x12.
      for (int k = 0; k <= command >> 4; ++k) {
        const int v = Memory.Read(letter, page << 8 | (operand + k));
        if (v < 0) return QByteArray(1, '\x02');
        values.append(char(v));
      }
    }
    return values;
  }

  // The status of a memory write: 0 done, 1 wrong payload CRC, 2 not understood (nothing written then).
  quint8 WriteMemory(const QByteArray& payload) {
    if (payload.isEmpty() || quint8(payload[0]) != simebus::PayloadCrc(payload.mid(1))) return 1;
    struct TWrite {
      char Letter;
      int Address;
      quint8 Value;
    };
    // Gathered first and stored only when the whole payload has proved good, so that a refused
    // telegram changes nothing.
    QList<TWrite> writes;
    int page = 0;
    for (int i = 1; i < payload.size();) {
      if (i + 1 >= payload.size()) return 2;
      const quint8 command = quint8(payload[i]), operand = quint8(payload[i + 1]);
      i += 2;
      if (command == 0x05) {
        page = operand;
        continue;
      }
      const char letter = WriteLetter(command & 0x0F);
      // Command 0x11 with operand 0x20 takes the next two payload bytes and writes them to 'S'
      // 0x20 and 0x21.
      const int count = (command >> 4) + 1;
      if (!letter || i + count > payload.size()) return 2;
      for (int k = 0; k < count; ++k)
        writes.append({letter, page << 8 | (operand + k), quint8(payload[i + k])});
      i += count;
    }
    // A place that cannot be read counts as absent and refuses the whole telegram.
    for (const TWrite& w : writes)
      if (Memory.Read(w.Letter, w.Address) < 0) return 2;
    // In payload order, which matters to hooks that react to a sequence of writes, such as a
    // function code and its check byte.
    for (const TWrite& w : writes) Memory.Write(w.Letter, w.Address, w.Value);
    return 0;
  }

  // ---- the port ----
  void Unplug() {
    Pty.Close();
    Out.clear();
    State = TState::Idle;
    if (LinkPlaced) {
      SimRemoveLink(Options.LinkPath);
      LinkPlaced = false;
    }
  }

  bool Plug(QString* error) {
    if (!Pty.Open(error)) return false;
    if (!Options.LinkPath.isEmpty()) {
      if (!SimPlaceLink(Options.LinkPath, Pty.Path(), error)) {
        // Without its link the port would be half set up, so it is closed again and the call
        // leaves nothing open.
        Pty.Close();
        return false;
      }
      LinkPlaced = true;
    }
    // The line starts idle now: the first generated SYN comes a full period later.
    LineFree = LastActivity = BusClock::now();
    State = TState::Idle;
    return true;
  }

  // ---- the thread ----
  void Run() {
    std::unique_lock lock(Mutex);
    while (!StopFlag) {
      const BusTimePoint now = BusClock::now();
      // Tick may queue bytes or move deadlines, so it runs before Flush and NextEvent.
      Tick(now);
      Flush(now);
      const BusTimePoint next = NextEvent(now);
      const int fd = Pty.IsOpen() ? Pty.Master() : -1;
      // Rounded up: cut down to whole milliseconds, the wait would end just before the deadline
      // and the loop would spin until it came.
      const auto wait = std::chrono::ceil<Ms>(next - now).count();
      // The sleep is the one time public methods can get the lock.
      lock.unlock();
      pollfd p[2] = {{WakeFd, POLLIN, 0}, {fd, POLLIN, 0}};
      ::poll(p, fd >= 0 ? 2 : 1, int(std::clamp<long long>(wait, 0, 100)));
      QByteArray got;
      if (p[0].revents & POLLIN) {
        // Reading resets the eventfd; otherwise every following poll would return at once.
        uint64_t v;
        [[maybe_unused]] ssize_t n = ::read(WakeFd, &v, sizeof v);
      }
      lock.lock();
      // The port can have been closed or replaced during the sleep, so the descriptor is compared
      // with the current one before it is read.
      if (fd >= 0 && fd == (Pty.IsOpen() ? Pty.Master() : -1) && (p[1].revents & POLLIN)) {
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) got = QByteArray(buffer, int(n));
      }
      const BusTimePoint at = BusClock::now();
      for (char c : got) {
        if (!Pty.IsOpen()) break;
        OnPcByte(quint8(c), at);
      }
    }
  }

  // Does what has become due: unplugging, replugging, the end of a window, the next SYN and the
  // timeout of an exchange.
  void Tick(BusTimePoint now) {
    if (UnplugAt && now >= *UnplugAt) {
      // Lets the last echo out first, since Unplug throws the queue away.
      Flush(now);
      Unplug();
      UnplugAt.reset();
      if (UnplugFor > 0) ReopenAt = now + Ms(UnplugFor);
    }
    if (ReopenAt && now >= *ReopenAt) {
      ReopenAt.reset();
      QString error;
      // Reopen may have been called in the meantime; an open port is left as it is.
      if (!Pty.IsOpen() && !Plug(&error)) Error = error;
    }
    if (!Pty.IsOpen()) return;
    switch (State) {
      // The PC let the window pass, so the waiting master starts unopposed. The queue can have
      // become empty because ClearFaults removed its telegram.
      case TState::Window:
        if (now >= WindowEnd && !Masters.empty())
          StartOwn(false, now);
        else if (Masters.empty())
          State = TState::Idle;
        break;
      case TState::Idle: {
        if (ArbitratesNow(now)) {
          State = TState::Window;
          // From the last SYN and not from now, so a telegram queued late does not lengthen the
          // PC's window.
          WindowEnd = LastSyn + Ms(Options.ArbitrationWindowMs);
          break;
        }
        // An early master gets its SYN even while the PC is the generator; it would otherwise
        // never start as long as the PC keeps the others quiet.
        const bool earlyWaiting = !Masters.empty() && Masters.front().Early && Masters.front().Due <= now;
        if ((Generating(now) || (earlyWaiting && SynAllowed(now))) && now >= LastActivity + Ms(SynPeriodMs))
          GeneratorSyn(now);  // an early master starts right after it
        break;
      }
      case TState::PcTelegram:
      case TState::PcTail:
      case TState::SlaveWaitAck:
      case TState::SimWaitAck:
        // Frees the bus when the PC stops in mid-telegram or never acknowledges. While SYNs are
        // lost or switched off the exchange stays open.
        if (now >= LastActivity + Ms(Options.TelegramTimeoutMs) && SynAllowed(now)) GeneratorSyn(now);
        break;
    }
  }

  // The next moment Tick or Flush may have work, at most 100 ms ahead. A new deadline in Tick
  // needs its counterpart here, or it is noticed late.
  BusTimePoint NextEvent(BusTimePoint now) const {
    BusTimePoint next = now + Ms(100);
    if (!Out.empty()) next = std::min(next, Out.front().first);
    if (ReopenAt) next = std::min(next, *ReopenAt);
    if (UnplugAt) next = std::min(next, *UnplugAt);
    if (State == TState::Window) next = std::min(next, WindowEnd);
    if (SynPeriodMs > 0 && State == TState::Idle) {
      // The latest of the three, because the generator waits until all of them have passed.
      next = std::min(next, std::max({LastActivity + Ms(SynPeriodMs), PcGeneratesUntil, SynLostUntil}));
    } else if (SynPeriodMs > 0) {
      next = std::min(next, std::max(LastActivity + Ms(Options.TelegramTimeoutMs), SynLostUntil));
    }
    return std::max(next, now);
  }
};

// ---- public -----------------------------------------------------------------------------------------------

SimEBusBus::SimEBusBus(const SimEBusOptions& options) : d(std::make_unique<Private>(options)) {
  d->AckDelayMs = std::clamp(options.AckDelayMs, 0, 4999);
  d->SynPeriodMs = std::max(options.SynPeriodMs, 0);
}

// The thread works on Private and must have ended before that is destroyed.
SimEBusBus::~SimEBusBus() { Stop(); }

bool SimEBusBus::Start(QString* error) {
  // Makes a second Start a restart. It comes before the lock because Stop takes the same mutex.
  Stop();
  std::unique_lock lock(d->Mutex);
  QString why;
  const QString profile =
      d->Options.ProfilePath.isEmpty() ? SimRadi2Memory::DefaultProfilePath() : d->Options.ProfilePath;
  bool loaded = false;
  if (!d->Options.EepromDevice.isEmpty()) {
    // A device model lays its memory out itself; the memory profile does not apply.
    d->Eeprom.reset();
    // The old device is gone before the new one is built, so two never hook the same memory at
    // once.
    if (const std::optional<SimEepromProfile> p = SimEepromProfile::Named(d->Options.EepromDevice, &why)) {
      d->Eeprom = std::make_unique<SimEepromDevice>(d->Memory, *p);
      loaded = true;
    }
  } else {
    loaded = d->Memory.LoadProfile(profile, &why);
  }
  if (!loaded || !d->Plug(&why)) {
    d->Error = why;
    if (error) *error = why;
    return false;
  }
  // Created before the thread, which polls it from its first round. That round begins only when
  // this method gives up the lock.
  d->WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  d->StopFlag = false;
  d->Running = true;
  d->Thread = std::thread([this] { d->Run(); });
  return true;
}

void SimEBusBus::Stop() {
  {
    std::lock_guard lock(d->Mutex);
    // Makes repeated calls and a call before Start harmless.
    if (!d->Running) return;
    d->StopFlag = true;
    d->Wake();
  }
  // Joined without the lock: the thread needs it to leave poll's round and see StopFlag.
  d->Thread.join();
  std::lock_guard lock(d->Mutex);
  d->Running = false;
  d->Unplug();
  d->ReopenAt.reset();
  d->UnplugAt.reset();
  // Only after the join, because the thread uses the descriptor without holding the lock.
  if (d->WakeFd >= 0) ::close(d->WakeFd);
  d->WakeFd = -1;
}

bool SimEBusBus::IsRunning() const {
  std::lock_guard lock(d->Mutex);
  return d->Running;
}

QString SimEBusBus::DevicePort() const {
  std::lock_guard lock(d->Mutex);
  return d->Pty.IsOpen() ? d->Pty.Path() : QString();
}

// Needs no lock, as the options do not change after construction.
QString SimEBusBus::DeviceLink() const { return d->Options.LinkPath; }

QString SimEBusBus::LastError() const {
  std::lock_guard lock(d->Mutex);
  return d->Error;
}

// Leaves a scheduled reopening in place, so after a timed disconnect fault the port still comes
// back by itself.
void SimEBusBus::Disconnect() {
  std::lock_guard lock(d->Mutex);
  d->Unplug();
  d->Wake();
}

bool SimEBusBus::Reopen(QString* error) {
  std::lock_guard lock(d->Mutex);
  // An open port counts as success and keeps its path.
  if (d->Pty.IsOpen()) return true;
  QString why;
  if (!d->Plug(&why)) {
    d->Error = why;
    if (error) *error = why;
    return false;
  }
  d->Wake();
  return true;
}

bool SimEBusBus::IsConnected() const {
  std::lock_guard lock(d->Mutex);
  return d->Pty.IsOpen();
}

SimRadi2Memory& SimEBusBus::Memory() { return d->Memory; }
// Null unless the options name a device model that Start could load. Start builds a new one, so
// the pointer does not outlast a restart.
SimEepromDevice* SimEBusBus::Eeprom() {
  std::lock_guard lock(d->Mutex);
  return d->Eeprom.get();
}

quint8 SimEBusBus::SlaveAddress() const {
  std::lock_guard lock(d->Mutex);
  return d->Slave;
}

quint8 SimEBusBus::MasterAddress() const {
  std::lock_guard lock(d->Mutex);
  return d->Master();
}

// Moves the device's master address too, since that is derived from the slave's.
void SimEBusBus::SetSlaveAddress(quint8 slave) {
  std::lock_guard lock(d->Mutex);
  d->Slave = slave;
}

// Applies to confirmations queued from now on; those already waiting keep their time.
void SimEBusBus::SetAckDelayMs(int ms) {
  std::lock_guard lock(d->Mutex);
  d->AckDelayMs = std::clamp(ms, 0, 4999);
}

// Has no effect for 50 00, which AnswerFor serves from the memory before it looks here.
void SimEBusBus::SetRawAnswer(quint8 pb, quint8 sb, const QByteArray& answer) {
  std::lock_guard lock(d->Mutex);
  d->RawAnswers[quint16(pb << 8 | sb)] = answer.left(255);
}

// One word is enough to make the slave answer 09 02 for every address; the others read 0xFFFF.
void SimEBusBus::SetDataWord(quint8 slave, quint16 address, quint16 word) {
  std::lock_guard lock(d->Mutex);
  d->DataWords[quint32(slave) << 16 | address] = word;
}

void SimEBusBus::SetSynPeriodMs(int ms) {
  std::lock_guard lock(d->Mutex);
  d->SynPeriodMs = std::max(ms, 0);
  d->Wake();
}

bool SimEBusBus::SynGeneratorActive() const {
  std::lock_guard lock(d->Mutex);
  return d->Generating(BusClock::now());
}

int SimEBusBus::PcSynCount() const {
  std::lock_guard lock(d->Mutex);
  return d->PcSyns;
}

// Data beyond 255 bytes are cut so that NN fits its byte. The telegram joins the end of the queue,
// due at once.
void SimEBusBus::QueueMasterTelegram(quint8 qq, quint8 zz, quint8 pb, quint8 sb, const QByteArray& data) {
  TOwnTelegram t;
  t.Symbols = QByteArray(1, char(qq)) + char(zz) + char(pb) + char(sb) + char(qMin(data.size(), 255)) +
              data.left(255);
  std::lock_guard lock(d->Mutex);
  t.Due = BusClock::now();
  d->Masters.push_back(t);
  d->Wake();
}

// Reads one fault specification and arms it. Returns false, with nothing changed, for an unknown
// name, a malformed value or a part the fault does not take.
bool SimEBusBus::InjectFault(const QString& spec) {
  const QString text = spec.trimmed().toLower();
  if (text == QLatin1String("clear")) {
    // Before any lock is taken here, since ClearFaults locks the mutex itself.
    ClearFaults();
    return true;
  }
  if (SimEepromDevice::IsDeviceFault(spec)) {
    std::lock_guard lock(d->Mutex);
    return d->Eeprom && d->Eeprom->InjectFault(spec.trimmed());
  }
  // The count may stand on either side of the argument, "status:2=3" or "status=3:2", but not on
  // both.
  static const QRegularExpression re(
      QStringLiteral("^([a-z]+)(?::(\\d+))?(?:=((?:0x)?[0-9a-f]+))?(?::(\\d+))?$"));
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) return false;
  const QString count1 = m.captured(2), argText = m.captured(3), count2 = m.captured(4);
  if (!count1.isEmpty() && !count2.isEmpty()) return false;
  for (const TBusFaultName& f : kBusFaults) {
    if (m.captured(1) != QLatin1String(f.Name)) continue;
    int arg = f.DefaultArg;
    if (!argText.isEmpty()) {
      if (!f.TakesArg) return false;
      bool ok = false;
      // Digits without 0x are decimal: "foreign=16" means master 0x10, while "foreign=10" means
      // 0x0A, which is no master address and is refused.
      arg = argText.startsWith(QLatin1String("0x")) ? argText.mid(2).toInt(&ok, 16) : argText.toInt(&ok, 10);
      if (!ok) return false;
    }
    const QString countText = count1.isEmpty() ? count2 : count1;
    int count = 1;
    if (!countText.isEmpty()) {
      if (!f.TakesCount) return false;
      count = countText.toInt();
      // Also catches a number too large for int, for which toInt returns 0.
      if (count < 1) return false;
    }
    const bool byteArg = f.Kind == TFaultKind::Status || f.Kind == TFaultKind::AckData ||
                         f.Kind == TFaultKind::ForeignAck || f.Kind == TFaultKind::Foreign;
    if (byteArg && (arg < 0 || arg > 0xFF)) return false;
    if ((f.Kind == TFaultKind::ForeignAck || f.Kind == TFaultKind::Foreign) &&
        !simebus::IsMasterAddress(quint8(arg)))
      return false;
    std::lock_guard lock(d->Mutex);
    const BusTimePoint now = BusClock::now();
    switch (f.Kind) {
      case TFaultKind::LostSyn:
        // Counted from now; a second injection replaces the first and does not add to it.
        d->SynLostUntil = now + Ms(arg);
        break;
      case TFaultKind::Foreign:
        for (int i = 0; i < count; ++i) {
          TOwnTelegram t;
          // A broadcast to 0xFE without data. The length is given because the bytes contain zeros,
          // which would end a C string.
          t.Symbols = QByteArray(1, char(arg)) + QByteArray::fromRawData("\xFE\x07\x00\x00", 4);
          t.Due = now;
          t.Early = true;
          // Ahead of confirmations already waiting, so these are delayed by the foreign traffic.
          d->Masters.push_front(t);
        }
        break;
      default: {
        TFault& fault = d->Faults[f.Kind];
        // Repeated injections add up: "nack:2" and then "nack" refuse three telegrams.
        fault.Count += count;
        fault.Arg = arg;
      }
    }
    d->Wake();
    return true;
  }
  return false;
}

void SimEBusBus::ClearFaults() {
  std::lock_guard lock(d->Mutex);
  if (d->Eeprom) d->Eeprom->InjectFault(QStringLiteral("clear"));
  d->Faults.clear();
  d->SynLostUntil = {};
  // A port that is away at this moment therefore stays away until Reopen or a new Start.
  d->ReopenAt.reset();
  d->UnplugAt.reset();
  // Removes only the telegrams of the foreign fault; confirmations and queued telegrams are still
  // sent.
  d->Masters.erase(
      std::remove_if(d->Masters.begin(), d->Masters.end(), [](const TOwnTelegram& t) { return t.Early; }),
      d->Masters.end());
  d->Wake();
}

// Counts single occurrences still to come, with a running SYN loss and a pending unplug or replug
// as one each. Faults of the EEPROM device are not included.
int SimEBusBus::PendingFaults() const {
  std::lock_guard lock(d->Mutex);
  int n = 0;
  for (const auto& [kind, fault] : d->Faults) n += fault.Count;
  for (const TOwnTelegram& t : d->Masters) n += t.Early ? 1 : 0;
  if (BusClock::now() < d->SynLostUntil) ++n;
  if (d->ReopenAt || d->UnplugAt) ++n;
  return n;
}

QString SimEBusBus::FaultHelp() {
  QString text;
  for (const TBusFaultName& f : kBusFaults)
    text += QLatin1String("  ") + QLatin1String(f.Help) + QLatin1Char('\n');
  text += QLatin1String("  clear               drop every fault\n");
  return text;
}

QList<SimEBusTelegram> SimEBusBus::Telegrams() const {
  std::lock_guard lock(d->Mutex);
  return d->Log;
}

void SimEBusBus::ClearTelegrams() {
  std::lock_guard lock(d->Mutex);
  d->Log.clear();
  // Otherwise a reply to the exchange in progress could be entered in a later telegram's entry.
  d->LogIndex = -1;
}

// n is the size of the whole log since the last ClearTelegrams, not the number of new entries, so
// it returns at once if they are already there. False means the time ran out. The lock is released
// while waiting, so the bus goes on.
bool SimEBusBus::WaitForTelegrams(int n, int timeoutMs) const {
  std::unique_lock lock(d->Mutex);
  return d->LogChanged.wait_for(lock, Ms(timeoutMs), [&] { return d->Log.size() >= n; });
}
