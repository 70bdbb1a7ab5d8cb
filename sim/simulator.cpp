#include "sim/simulator.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "core/accesskeys.h"
#include "sim/chipcomdevice.h"
#include "sim/radi2device.h"
#include "sim/eepromdevice.h"
#include "sim/radi2memory.h"
#include "sim/simfaults.h"
#include "sim/simprofile.h"
#include "sim/simpty.h"
#include "sim/simwire.h"
#include "sim/editorlab.h"
#include "sim/vtk370orders.h"

// Resources of a static library must be registered by name from outside any namespace.

namespace {

using SimClock = std::chrono::steady_clock;
using SimTimePoint = SimClock::time_point;
using Nanos = std::chrono::nanoseconds;

constexpr int kDevicePort = 0;
constexpr int kAdapterPort = 1;
// The wireless adapter talks to the PC at this rate; its frames are paced at it.
constexpr int kAdapterBaud = 19200;
// How long the adapter waits for each byte of the RAdi2 device before it gives up the handshake.
constexpr int kAdapterByteWaitMs = 50;
// What the records of a long-running simulator may grow to; the oldest entries go first.
constexpr qsizetype kMaxReceivedBytes = 1 << 20;
constexpr qsizetype kMaxRadi2Items = 100'000;

// Generators that put bytes on the RAdi2 line by themselves.
enum TGenerator { GenSync, GenTraffic, GenStream, GenGarbage, GenCount };

bool IsAdapterFault(SimFault::Kind kind) {
  return kind == SimFault::WrongId || kind == SimFault::AdapterMessage || kind == SimFault::AdapterStatus;
}

Nanos ByteTime(int baud) { return Nanos(10'000'000'000LL / std::max(baud, 1)); }

// A partial request older than this is dropped before a new byte is taken, so that a stray byte cannot
// poison every later telegram.
Nanos ResyncGap(Nanos byteTime) { return std::max<Nanos>(std::chrono::milliseconds(50), byteTime * 4); }

struct TScheduled {
  enum Kind { Write, Unplug, Replug };
  SimTimePoint Due;
  quint64 Seq = 0;
  int Port = kDevicePort;
  Kind What = Write;
  QByteArray Bytes;
};

struct TPort {
  SimPty Pty;
  QString Link;
  bool LinkPlaced = false;  // the link is ours to remove
  bool Skipping = false;    // dropping the rest of a letter's command until the line is quiet
  QByteArray Rx;
  SimTimePoint RxFree{};  // when the program's last byte has gone over the virtual line
  SimTimePoint LastRx{};  // when the last byte of Rx was taken
  SimTimePoint TxFree{};  // when the device's last answer byte has gone over the line
};

// How the answer of one request leaves the device: its bytes and what an injected fault does to them.
struct TPlan {
  QByteArray Bytes;  // the answer as the device gives it (may be empty: silence)
  int ExtraDelayMs = 0;
  int SplitGapMs = -1;  // >= 0: the answer goes out in two parts with this gap
  bool LoseLastByte = false;
  bool WrongId = false;
  int AdapterCode = -1;  // >= 0: the adapter answers with its own message instead
  bool Unplug = false;
  int ReplugMs = 0;
};

QByteArray ToWire(const SimReply& r) {
  switch (r.Type) {
    case SimReply::None:
      return {};
    case SimReply::Status:
      return QByteArray(1, static_cast<char>(r.StatusByte));
    case SimReply::Telegram:
      return simwire::ReplyTelegram(r.Data);
    case SimReply::InvertedCrc:
      return simwire::ReplyTelegram(r.Data, true);
  }
  return {};
}

// A single status byte as a telegram carrying it, for the faults that damage a telegram's CRC.
QByteArray AsTelegram(const QByteArray& answer) {
  if (answer.size() == 1) return simwire::ReplyTelegram(answer);
  return answer;
}

}  // namespace

class Simulator::Private {
 public:
  explicit Private(const SimOptions& o) : Opt(o) {}

  SimOptions Opt;
  Nanos ByteNs{};
  Nanos AdapterByteNs{ByteTime(kAdapterBaud)};

  // Guarded by Mu: everything the API reads or changes.
  mutable std::mutex Mu;
  mutable std::condition_variable RequestSeen;
  std::unique_ptr<SimChipComState> Device;
  QString ProfileError;
  QString LastError;
  std::deque<SimFault> Faults;
  QList<QByteArray> Requests;
  QList<QByteArray> AdapterCommands;
  QString AdapterIdent;
  int AdapterVersion = 2;
  QString Paths[2];
  bool Connected = false;
  bool Present = true;
  QByteArray Received;
  // Bytes on the wired device line, each direction counted once: what the program wrote, and what the
  // device put on it besides the echo (which runs in the program's own bit times).
  std::atomic<qint64> LineFromProgram{0};
  std::atomic<qint64> LineFromDevice{0};
  // RAdi2: the memory both handshake instances serve, and what they took.
  std::unique_ptr<SimRadi2Memory> Radi2Mem = std::make_unique<SimRadi2Memory>();
  std::unique_ptr<SimEepromDevice> Eeprom;  // after the memory it hooks, so it goes first
  std::shared_ptr<SimCommandScripts> Scripts;  // on the device's hooks
  std::shared_ptr<SimVtk370Orders> Orders;     // on the device's hooks (VTK 370)
  std::shared_ptr<SimEditorLab> Lab;           // on the device's hooks (the editor's laboratory device)
  std::unique_ptr<SimRadi2Device> Radi2Wired;
  std::unique_ptr<SimRadi2Device> Radi2Behind;  // the adapter's line to the device
  QList<SimRadi2Item> Radi2Items;
  SimRadi2Trouble Trouble;
  SimTimePoint AnswerUntil{};  // the wired device's answer to the last byte is through by then
  QByteArray TelegramsIntoAnswers;  // telegram bytes that reached the device while its answer was due
  int GenPeriodMs[GenCount] = {};
  char TrafficLetter = 'D';
  quint8 TrafficAddress = 0x30;
  QList<quint16> StreamValues;

  // Owned by the simulator thread while it runs (by the caller before Start and after Stop).
  TPort Ports[2];
  std::vector<TScheduled> Schedule;
  quint64 NextSeq = 0;
  bool GenArmed[GenCount] = {};
  SimTimePoint GenNext[GenCount]{};
  std::mt19937 GarbageRandom{0x6A7BA6Eu};

  std::thread Thread;
  std::atomic<bool> Running{false};
  std::atomic<bool> StopFlag{false};
  int WakeFd = -1;
  std::mutex CmdMu;
  std::deque<std::function<void()>> Commands;

  bool PortEnabled(int port) const { return port == kDevicePort || Opt.Adapter; }
  bool IsRadi2() const { return Opt.Device == SimDeviceKind::Radi2; }

  // Runs f on the simulator thread and waits for it; runs it at once when the thread is not running.
  void RunInLoop(const std::function<void()>& f) {
    if (!Running.load() || std::this_thread::get_id() == Thread.get_id()) {
      f();
      return;
    }
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    {
      std::lock_guard<std::mutex> lock(CmdMu);
      Commands.push_back([f, done] {
        f();
        done->set_value();
      });
    }
    Wake();
    finished.wait();
  }

  void Wake() {
    if (WakeFd < 0) return;
    const quint64 one = 1;
    [[maybe_unused]] ssize_t n = ::write(WakeFd, &one, sizeof one);
  }

  void Enqueue(SimTimePoint due, int port, TScheduled::Kind what, const QByteArray& bytes = {}) {
    Schedule.push_back({due, NextSeq++, port, what, bytes});
  }

  // ---- ports -------------------------------------------------------------------------------------
  bool OpenPort(int port, QString* error) {
    TPort& p = Ports[port];
    if (!p.Pty.Open(error)) return false;
    p.Rx.clear();
    p.RxFree = p.TxFree = p.LastRx = SimClock::now();
    if (!p.Link.isEmpty()) {
      if (!SimPlaceLink(p.Link, p.Pty.Path(), error)) {
        p.Pty.Close();
        return false;
      }
      p.LinkPlaced = true;
    }
    std::lock_guard<std::mutex> lock(Mu);
    Paths[port] = p.Pty.Path();
    return true;
  }

  void ClosePort(int port) {
    TPort& p = Ports[port];
    p.Pty.Close();
    p.Rx.clear();
    if (p.LinkPlaced) SimRemoveLink(p.Link);
    p.LinkPlaced = false;
    DropWrites(port);
    std::lock_guard<std::mutex> lock(Mu);
    Paths[port].clear();
  }

  void Unplug() {
    for (int port = 0; port < 2; ++port)
      if (PortEnabled(port)) ClosePort(port);
    std::lock_guard<std::mutex> lock(Mu);
    Connected = false;
  }

  bool Replug(QString* error) {
    for (int port = 0; port < 2; ++port) {
      if (!PortEnabled(port) || Ports[port].Pty.IsOpen()) continue;
      if (!OpenPort(port, error)) {
        Unplug();
        return false;
      }
    }
    std::lock_guard<std::mutex> lock(Mu);
    Connected = true;
    return true;
  }

  // ---- the device ----------------------------------------------------------------------------------
  // Records the request, takes the fault in line for it and lets the device answer unless the fault
  // answers in its place.
  TPlan Evaluate(int port, const QByteArray& request) {
    std::lock_guard<std::mutex> lock(Mu);
    Requests.append(request);
    RequestSeen.notify_all();
    std::optional<SimFault> fault;
    // The first fault in line that applies: an aimed fault waits for a request that starts with its bytes.
    for (auto it = Faults.begin(); it != Faults.end(); ++it) {
      if (!it->Aims(request)) continue;
      // The busy fault waits for a block service.
      if (it->Type == SimFault::BlockBusy && (request.size() < 2 || quint8(request[1]) != 0x84)) continue;
      fault = *it;
      if (--it->Count <= 0) Faults.erase(it);
      break;
    }
    // The adapter's own faults mean nothing on the wired line.
    if (fault && port == kDevicePort &&
        (fault->Type == SimFault::WrongId || fault->Type == SimFault::AdapterMessage))
      fault.reset();
    TPlan plan;
    auto single = [&](quint8 b) { plan.Bytes = QByteArray(1, static_cast<char>(b)); };
    if (fault) {
      switch (fault->Type) {
        case SimFault::Silence:
          return plan;
        case SimFault::NotReady:
          single(simwire::kNotReady);
          return plan;
        case SimFault::Busy:
          single(simwire::kBusy);
          return plan;
        case SimFault::WrongVersion:
          single(simwire::kWrongVersion);
          return plan;
        case SimFault::Denied:
          single(simwire::kAccessDenied);
          return plan;
        case SimFault::Nak:
          single(simwire::kNak);
          return plan;
        case SimFault::AckOnly:
          single(simwire::kAck);
          return plan;
        case SimFault::OtherProtocol:
          single(simwire::kOtherProtocol);
          return plan;
        case SimFault::InvertedCrc:
          plan.Bytes = simwire::ReplyTelegram(request.mid(1, 1), true);
          return plan;
        case SimFault::AdapterMessage:
          plan.AdapterCode = fault->Arg;
          return plan;
        case SimFault::Disconnect:
          plan.Unplug = true;
          plan.ReplugMs = fault->Arg;
          return plan;
        default:
          break;
      }
    }
    // A telegram the device cannot read is not answered.
    if (simwire::CrcOk(request)) {
      // The data-block faults change what the device itself answers.
      using TBlock = SimChipComState::TBlockFault;
      if (fault) {
        switch (fault->Type) {
          case SimFault::BlockAccept:
            Device->BlockFault = {TBlock::Accept, fault->Arg};
            break;
          case SimFault::BlockTelSize:
            Device->BlockFault = {TBlock::TelSize, fault->Arg};
            break;
          case SimFault::BlockSize:
            Device->BlockFault = {TBlock::BlockSize, fault->Arg};
            break;
          case SimFault::BlockNoData:
            Device->BlockFault = {TBlock::NoData, 0};
            break;
          case SimFault::BlockBusy:
            Device->BlockFault = {TBlock::Busy, 0};
            break;
          default:
            break;
        }
      }
      plan.Bytes = ToWire(Device->Handle(request));
      Device->BlockFault = {};
    }
    if (!fault || plan.Bytes.isEmpty()) return plan;
    switch (fault->Type) {
      case SimFault::Late:
        plan.ExtraDelayMs = fault->Arg;
        break;
      case SimFault::LostByte:
        plan.LoseLastByte = true;
        break;
      case SimFault::BadCrc:
        plan.Bytes = AsTelegram(plan.Bytes);
        plan.Bytes.back() = static_cast<char>(plan.Bytes.back() ^ 0x01);
        break;
      case SimFault::Split:
        plan.SplitGapMs = fault->Arg;
        break;
      case SimFault::Short:
        // [len][data][crc]: the last Arg data bytes go (all of them when there are fewer).
        if (plan.Bytes.size() >= 3)
          plan.Bytes = simwire::ReplyTelegram(
              plan.Bytes.mid(1, std::max<qsizetype>(0, plan.Bytes.size() - 2 - std::max(1, fault->Arg))));
        break;
      case SimFault::WrongId:
        plan.WrongId = true;
        break;
      default:
        break;
    }
    return plan;
  }

  // Whether the fault in line for the next request garbles the echo.
  bool NextFaultGarblesEcho() {
    std::lock_guard<std::mutex> lock(Mu);
    return !Faults.empty() && Faults.front().Type == SimFault::GarbledEcho;
  }

  // Puts bytes on the line of port starting at start, one write per chunk, each when its last byte is
  // through; split plans go out in two parts. Answers when the last byte is through.
  SimTimePoint SendPaced(int port, SimTimePoint start, const QByteArray& bytes, Nanos byteNs,
                         int splitGapMs) {
    if (port == kDevicePort) LineFromDevice += bytes.size();
    QList<QByteArray> parts;
    if (splitGapMs >= 0 && bytes.size() > 1) {
      const qsizetype half = bytes.size() / 2;
      parts << bytes.left(half) << bytes.mid(half);
    } else {
      parts << bytes;
    }
    SimTimePoint t = start;
    for (int i = 0; i < parts.size(); ++i) {
      if (i > 0) t += std::chrono::milliseconds(splitGapMs);
      const QByteArray& part = parts[i];
      const qsizetype chunk = Opt.ChunkSize > 0 ? Opt.ChunkSize : part.size();
      for (qsizetype pos = 0; pos < part.size(); pos += chunk) {
        const QByteArray piece = part.mid(pos, chunk);
        t += byteNs * piece.size();
        Enqueue(t, port, TScheduled::Write, piece);
      }
    }
    return t;
  }

  void DropWrites(int port) {
    std::erase_if(Schedule,
                  [port](const TScheduled& s) { return s.What == TScheduled::Write && s.Port == port; });
  }

  void ScheduleUnplug(SimTimePoint at, int replugMs) {
    Enqueue(at, kDevicePort, TScheduled::Unplug);
    if (replugMs > 0) Enqueue(at + std::chrono::milliseconds(replugMs), kDevicePort, TScheduled::Replug);
  }

  // ---- wired line ----------------------------------------------------------------------------------
  void DeviceBytes(const QByteArray& bytes, SimTimePoint now) {
    TPort& p = Ports[kDevicePort];
    for (char c : bytes) {
      const SimTimePoint start = std::max(now, p.RxFree);
      const SimTimePoint done = start + ByteNs;
      p.RxFree = done;
      const bool quiet = done - p.LastRx > ResyncGap(ByteNs);
      p.LastRx = done;
      if (quiet) {
        p.Rx.clear();
        p.Skipping = false;
      }
      // An answer still due or on the line: the byte collides with it on the shared wire.
      const bool present = RecordReceived(c, start < p.TxFree);
      if (Opt.Echo) {
        char echo = c;
        if (present && p.Rx.size() == 1 && !p.Skipping && NextFaultGarblesEcho())
          echo = static_cast<char>(c ^ 0xFF);
        Enqueue(done, kDevicePort, TScheduled::Write, QByteArray(1, echo));
      }
      if (!present) {
        p.Rx.clear();
        continue;
      }
      if (p.Skipping) continue;
      p.Rx.append(c);
      const int length = static_cast<quint8>(p.Rx.at(0));
      if (length > simwire::kMaxLengthByte) {
        // A letter of the other serial protocol: this device does not speak it. The rest of that command
        // is ignored until the line has been quiet for a while.
        p.Rx.clear();
        p.Skipping = true;
        const SimTimePoint at = std::max(done + std::chrono::milliseconds(Opt.TurnaroundMs), p.TxFree);
        p.TxFree = SendPaced(kDevicePort, at, QByteArray(1, static_cast<char>(simwire::kNak)), ByteNs, -1);
        continue;
      }
      if (length < 2) {
        p.Rx.clear();  // no telegram is that short: drop the byte and look for the next length byte
        continue;
      }
      if (p.Rx.size() < length + 1) continue;
      const QByteArray request = p.Rx;
      p.Rx.clear();
      Answer(kDevicePort, request, done, 0x00, 0);
    }
  }

  // Sends the answer to request, which was through at done. For the adapter, frameType and id say how
  // the request came and how the answer is to be framed.
  void Answer(int port, const QByteArray& request, SimTimePoint done, int frameType, quint16 id) {
    TPort& p = Ports[port];
    TPlan plan = Evaluate(port, request);
    const SimTimePoint turn = done + std::chrono::milliseconds(Opt.TurnaroundMs + plan.ExtraDelayMs);
    if (plan.Unplug) {
      ScheduleUnplug(turn, plan.ReplugMs);
      return;
    }
    if (port == kDevicePort) {
      if (plan.Bytes.isEmpty()) return;
      if (plan.LoseLastByte) plan.Bytes.chop(1);
      const SimTimePoint start = std::max(turn, p.TxFree);
      p.TxFree = SendPaced(port, start, plan.Bytes, ByteNs, plan.SplitGapMs);
      return;
    }
    QByteArray frame;
    SimTimePoint ready = turn;
    if (plan.AdapterCode >= 0) {
      frame = QByteArray::fromRawData("\xFF", 1) + QByteArray(1, static_cast<char>(frameType)) + '\x01' +
              QByteArray(1, static_cast<char>(plan.AdapterCode));
    } else {
      if (plan.Bytes.isEmpty()) return;
      ready += ByteNs * plan.Bytes.size();  // the device's answer over its own line to the adapter
      if (plan.WrongId) id = static_cast<quint16>(id + 1);
      frame.append('\xFF');
      frame.append(static_cast<char>(frameType));
      if (frameType == 0x11) {
        frame.append(static_cast<char>(3 + plan.Bytes.size()));
        frame.append(static_cast<char>(id >> 8));
        frame.append(static_cast<char>(id & 0xFF));
      } else {
        frame.append(static_cast<char>(1 + plan.Bytes.size()));
      }
      frame.append('\0');  // adapter status: delivered
      frame.append(plan.Bytes);
      if (plan.LoseLastByte) frame.chop(1);
    }
    const SimTimePoint start = std::max(ready, p.TxFree);
    p.TxFree = SendPaced(port, start, frame, AdapterByteNs, plan.SplitGapMs);
  }

  // Records a byte the program wrote to the device port; answers whether a device is there to take it.
  bool RecordReceived(char c, bool intoAnswer) {
    std::lock_guard<std::mutex> lock(Mu);
    Received.append(c);
    if (intoAnswer && Present && TelegramsIntoAnswers.size() < kMaxReceivedBytes) TelegramsIntoAnswers.append(c);
    ++LineFromProgram;
    if (Received.size() > kMaxReceivedBytes) Received.remove(0, Received.size() - kMaxReceivedBytes / 2);
    return Present;
  }

  // ---- RAdi2 ---------------------------------------------------------------------------------------
  // The fault for a new request of one of the handshake instances (called with Mu held). The wired line
  // consumes the adapter's faults without effect; behind the adapter they were taken by the adapter.
  std::optional<SimFault> TakeRadi2Fault(bool wired) {
    while (!Faults.empty()) {
      const SimFault f = Faults.front();
      if (IsAdapterFault(f.Type) && !wired) return std::nullopt;
      if (--Faults.front().Count <= 0) Faults.pop_front();
      if (IsAdapterFault(f.Type) || f.Type == SimFault::GarbledEcho) return std::nullopt;
      return f;
    }
    return std::nullopt;
  }

  // Records what one handshake step did (called with Mu held).
  void RecordRadi2(const SimRadi2Device::TOutput& out) {
    if (out.StartedRequest) {
      Requests.append(QByteArray(1, *out.StartedRequest));
      RequestSeen.notify_all();
    }
    if (out.Abandoned && Trouble.Abandoned.size() < kMaxRadi2Items) Trouble.Abandoned.append(*out.Abandoned);
    if (out.Done && !out.Done->Acked && Trouble.Naks.size() < kMaxRadi2Items) Trouble.Naks.append(*out.Done);
    if (out.Done) {
      Radi2Items.append(*out.Done);
      if (Radi2Items.size() > kMaxRadi2Items) Radi2Items.remove(0, Radi2Items.size() - kMaxRadi2Items / 2);
      RequestSeen.notify_all();
    }
    if (out.GarbageMs > 0) {
      GenPeriodMs[GenGarbage] = out.GarbageMs;
      GenArmed[GenGarbage] = false;
    }
  }

  // Puts bytes on the wired line behind whatever the device is sending, paced at Baud.
  void LineWrite(const QByteArray& bytes, SimTimePoint now) {
    TPort& p = Ports[kDevicePort];
    if (!p.Pty.IsOpen() || bytes.isEmpty()) return;
    p.TxFree = SendPaced(kDevicePort, std::max(now, p.TxFree), bytes, ByteNs, -1);
  }

  QByteArray ForeignHandshakeBytes(char letter, quint8 address, quint8 value) const {
    QByteArray b;
    auto add = [&b](quint8 x) { b.append(static_cast<char>(x)); };
    if (letter == 'D') {
      for (quint8 x : {quint8('D'), quint8('D'), address, address, address, value, value, quint8(0x06)})
        add(x);
    } else if (letter == 'S') {
      for (quint8 x : {quint8('S'), quint8('S'), address, address, value, value, quint8(0x06)}) add(x);
      if (Opt.ValueAfterAck) add(value);
    }
    return b;
  }

  void Radi2DeviceBytes(const QByteArray& bytes, SimTimePoint now) {
    TPort& p = Ports[kDevicePort];
    for (char c : bytes) {
      const SimTimePoint start = std::max(now, p.RxFree);
      const SimTimePoint done = start + ByteNs;
      p.RxFree = done;
      p.LastRx = done;
      const quint8 b = static_cast<quint8>(c);
      SimRadi2Device::TOutput out;
      bool answered = false;
      {
        std::lock_guard<std::mutex> lock(Mu);
        Received.append(c);
        ++LineFromProgram;
        if (Received.size() > kMaxReceivedBytes) Received.remove(0, Received.size() - kMaxReceivedBytes / 2);
        const bool deviceTakes = Present && GenPeriodMs[GenGarbage] <= 0;
        if (deviceTakes && done < AnswerUntil && Trouble.WhileAnswering.size() < kMaxReceivedBytes)
          Trouble.WhileAnswering.append(c);
        if (Opt.Echo) {
          char echo = c;
          // The garbled-echo fault changes the echo of the letter that starts the next request.
          if (deviceTakes && Radi2Wired->State() == SimRadi2Device::TState::Idle &&
              (SimRadi2Device::IsReadLetter(c) || SimRadi2Device::IsWriteLetter(c)) && !Faults.empty() &&
              Faults.front().Type == SimFault::GarbledEcho) {
            echo = static_cast<char>(c ^ 0xFF);
            if (--Faults.front().Count <= 0) Faults.pop_front();
          }
          Enqueue(done, kDevicePort, TScheduled::Write, QByteArray(1, echo));
        }
        if (deviceTakes) {
          out = Radi2Wired->Feed(b, done, [this] { return TakeRadi2Fault(true); });
          RecordRadi2(out);
          answered = true;
        }
      }
      if (!answered) continue;
      const SimTimePoint turn = done + std::chrono::milliseconds(Opt.TurnaroundMs + out.DelayMs);
      if (out.Unplug) {
        ScheduleUnplug(turn, out.ReplugMs);
        return;
      }
      if (!out.Bytes.isEmpty()) {
        p.TxFree = SendPaced(kDevicePort, std::max(turn, p.TxFree), out.Bytes, ByteNs, -1);
        std::lock_guard<std::mutex> lock(Mu);
        AnswerUntil = p.TxFree;
      }
    }
  }

  // The adapter's handshake with the device behind it for one read or write frame. Answers the status
  // (0 done, 1..9 the step that failed) and the value read; *elapsed is the time it took.
  int AdapterHandshake(char letter, quint8 address, quint8 value, SimTimePoint start, quint8* readValue,
                       Nanos* elapsed, bool* unplug, int* replugMs) {
    Nanos t{0};
    const bool read = SimRadi2Device::IsReadLetter(letter);
    auto step = [&](quint8 b, bool wait) -> std::optional<quint8> {
      t += ByteNs;
      SimRadi2Device::TOutput out;
      {
        std::lock_guard<std::mutex> lock(Mu);
        if (!Present) {
          out = {};
        } else {
          out = Radi2Behind->Feed(b, start + t, [this] { return TakeRadi2Fault(false); });
          RecordRadi2(out);
        }
      }
      if (out.Unplug) {
        *unplug = true;
        *replugMs = out.ReplugMs;
      }
      if (out.Bytes.isEmpty()) {
        if (wait) t += std::chrono::milliseconds(kAdapterByteWaitMs);
        return std::nullopt;
      }
      t += std::chrono::milliseconds(Opt.TurnaroundMs + out.DelayMs) + ByteNs;
      return static_cast<quint8>(out.Bytes.at(0));
    };
    auto finish = [&](int status) {
      *elapsed = t;
      if (status != 0) {
        std::lock_guard<std::mutex> lock(Mu);
        Radi2Behind->Reset();
      }
      return status;
    };
    std::optional<quint8> r = step(static_cast<quint8>(letter), true);
    if (!r) return finish(1);
    if (!(read && *r == 'w') && *r != static_cast<quint8>(letter)) return finish(2);
    r = step(address, true);
    for (int tries = 0; r && read && *r == 'w' && tries < 3; ++tries) r = step(address, true);
    if (!r) return finish(3);
    if (*r != address) return finish(4);
    if (read) {
      r = step(address, true);
      if (!r) return finish(5);
      *readValue = *r;
      r = step(*readValue, true);
      if (!r) return finish(6);
      if (*r != 0x06) return finish(7);
      return finish(0);
    }
    r = step(value, true);
    if (!r) return finish(8);
    if (*r != value) return finish(9);
    step(0x06, false);  // the value the device then sends back is of no interest to the adapter
    return finish(0);
  }

  // One RAdi2 frame from the program: FF type N [id] letter address [value], or type 2's command byte.
  void Radi2Frame(const QByteArray& frame, SimTimePoint now) {
    const quint8 type = static_cast<quint8>(frame.at(1));
    const bool withId = type >= 2;
    quint16 id =
        withId
            ? static_cast<quint16>(static_cast<quint8>(frame.at(3)) << 8 | static_cast<quint8>(frame.at(4)))
            : 0;
    const int at = withId ? 5 : 3;
    int status = 0;
    bool wrongId = false;
    {
      std::lock_guard<std::mutex> lock(Mu);
      if (type == 2) AdapterCommands.append(frame);
      if (!Faults.empty() && IsAdapterFault(Faults.front().Type)) {
        const SimFault f = Faults.front();
        if (--Faults.front().Count <= 0) Faults.pop_front();
        if (f.Type == SimFault::WrongId)
          wrongId = true;
        else
          status = f.Arg;
      }
    }
    quint8 value = 0;
    Nanos elapsed{0};
    bool unplug = false;
    int replugMs = 0;
    if (type == 2) {
      value = static_cast<quint8>(frame.at(at));  // the adapter answers its command itself
    } else if (status == 0) {
      const char letter = frame.at(at);
      const quint8 address = static_cast<quint8>(frame.at(at + 1));
      const quint8 written = (type == 1 || type == 4) ? static_cast<quint8>(frame.at(at + 2)) : 0;
      status = AdapterHandshake(letter, address, written, now, &value, &elapsed, &unplug, &replugMs);
    }
    const SimTimePoint ready = now + elapsed + std::chrono::milliseconds(Opt.TurnaroundMs);
    if (unplug) {
      ScheduleUnplug(ready, replugMs);
      return;
    }
    if (wrongId) id = static_cast<quint16>(id + 1);
    const bool carriesValue = type == 0 || type == 2 || type == 3;
    QByteArray answer;
    if (withId) {
      answer.append(static_cast<char>(id >> 8));
      answer.append(static_cast<char>(id & 0xFF));
    }
    answer.append(static_cast<char>(status));
    if (carriesValue) answer.append(static_cast<char>(status == 0 ? value : 0));
    const QByteArray reply =
        QByteArray(1, '\xFF') + static_cast<char>(type) + static_cast<char>(answer.size()) + answer;
    TPort& p = Ports[kAdapterPort];
    p.TxFree = SendPaced(kAdapterPort, std::max(ready, p.TxFree), reply, AdapterByteNs, -1);
  }

  void Radi2AdapterBytes(const QByteArray& bytes, SimTimePoint now) {
    TPort& p = AdapterReceive(bytes, now);
    while (!p.Rx.isEmpty()) {
      quint8 type = 0;
      int n = 0;
      const AdapterHead head = TakeAdapterHead(p, now, type, n);
      if (head == AdapterHead::NeedMore) return;
      if (head == AdapterHead::Handled) continue;
      static constexpr int kLength[] = {2, 3, 3, 4, 5};  // N of the frame types 0..4
      if (type > 4 || n != kLength[type]) {
        p.Rx.remove(0, 1);  // not a frame this adapter knows: look for the next header
        continue;
      }
      if (p.Rx.size() < 3 + n) return;
      const QByteArray frame = p.Rx.left(3 + n);
      p.Rx.remove(0, 3 + n);
      Radi2Frame(frame, now);
    }
  }

  // ---- generators on the RAdi2 line ------------------------------------------------------------------
  void FireGenerator(int g, SimTimePoint now) {
    QByteArray bytes;
    {
      std::lock_guard<std::mutex> lock(Mu);
      switch (g) {
        case GenSync:
          bytes = QByteArray(1, '\xAA');
          break;
        case GenTraffic: {
          const int v = Radi2Mem->Read('D', TrafficAddress);  // a foreign 'S' writes back what is there
          bytes = ForeignHandshakeBytes(TrafficLetter, TrafficAddress, static_cast<quint8>(std::max(v, 0)));
          break;
        }
        case GenStream:
          bytes = QByteArray("\xFE\xFE", 2);
          for (quint16 v : StreamValues) {
            bytes.append(static_cast<char>(v & 0xFF));
            bytes.append(static_cast<char>(v >> 8));
          }
          break;
        case GenGarbage: {
          quint8 b = static_cast<quint8>(GarbageRandom() & 0xFF);
          if (b == simwire::kOtherProtocol) b = 0xC3;  // never the ready answer
          bytes = QByteArray(1, static_cast<char>(b));
          break;
        }
        default:
          break;
      }
    }
    LineWrite(bytes, now);
  }

  // Fires the generators that are due; answers when the next one is.
  std::optional<SimTimePoint> RunGenerators(SimTimePoint now) {
    int period[GenCount];
    {
      std::lock_guard<std::mutex> lock(Mu);
      std::copy(std::begin(GenPeriodMs), std::end(GenPeriodMs), period);
    }
    std::optional<SimTimePoint> next;
    for (int g = 0; g < GenCount; ++g) {
      if (period[g] <= 0) {
        GenArmed[g] = false;
        continue;
      }
      const auto ms = std::chrono::milliseconds(period[g]);
      if (!GenArmed[g]) {
        GenArmed[g] = true;
        GenNext[g] = g == GenGarbage ? now : now + ms;
      }
      if (now >= GenNext[g]) {
        FireGenerator(g, now);
        GenNext[g] += ms;
        if (GenNext[g] <= now) GenNext[g] = now + ms;
      }
      if (!next || GenNext[g] < *next) next = GenNext[g];
    }
    return next;
  }

  // ---- wireless adapter ----------------------------------------------------------------------------
  // Bytes from the program on the adapter's port: a pause longer than the
  // resync gap drops an unfinished frame.
  TPort& AdapterReceive(const QByteArray& bytes, SimTimePoint now) {
    TPort& p = Ports[kAdapterPort];
    if (!p.Rx.isEmpty() && now - p.LastRx > ResyncGap(AdapterByteNs)) p.Rx.clear();
    p.LastRx = now;
    p.Rx.append(bytes);
    return p;
  }

  enum class AdapterHead { NeedMore, Handled, Frame };

  // Looks at the front of the adapter's input: skips bytes before an FF
  // header and carries out adapter commands (Handled), waits for a whole
  // header (NeedMore), or gives the frame type and N of a frame (Frame).
  AdapterHead TakeAdapterHead(TPort& p, SimTimePoint now, quint8& type, int& n) {
    if (static_cast<quint8>(p.Rx.at(0)) != 0xFF) {
      p.Rx.remove(0, 1);
      return AdapterHead::Handled;
    }
    if (p.Rx.size() < 3) return AdapterHead::NeedMore;
    type = static_cast<quint8>(p.Rx.at(1));
    n = static_cast<quint8>(p.Rx.at(2));
    if (type == 0xF0 || type == 0xF1 || type == 0xF2 || type == 0xFF) {
      const QByteArray command = p.Rx.left(3);
      p.Rx.remove(0, 3);
      AdapterCommand(command, now);
      return AdapterHead::Handled;
    }
    return AdapterHead::Frame;
  }

  void AdapterBytes(const QByteArray& bytes, SimTimePoint now) {
    TPort& p = AdapterReceive(bytes, now);
    while (!p.Rx.isEmpty()) {
      quint8 type = 0;
      int n = 0;
      const AdapterHead head = TakeAdapterHead(p, now, type, n);
      if (head == AdapterHead::NeedMore) return;
      if (head == AdapterHead::Handled) continue;
      if (type == 0x10) {
        // FF 10 telegram: n is the telegram's own length byte.
        if (n < 2 || n > simwire::kMaxLengthByte) {
          p.Rx.remove(0, 1);
          continue;
        }
        if (p.Rx.size() < 2 + n + 1) return;
        const QByteArray request = p.Rx.mid(2, n + 1);
        p.Rx.remove(0, 2 + n + 1);
        Answer(kAdapterPort, request, now + ByteNs * request.size(), type, 0);
        continue;
      }
      if (type == 0x11) {
        // FF 11 N id-high id-low telegram: N counts the id and the telegram.
        if (n < 5 || n > simwire::kMaxLengthByte + 3) {
          p.Rx.remove(0, 1);
          continue;
        }
        if (p.Rx.size() < 3 + n) return;
        const quint16 id =
            static_cast<quint16>(static_cast<quint8>(p.Rx.at(3)) << 8 | static_cast<quint8>(p.Rx.at(4)));
        const QByteArray request = p.Rx.mid(5, n - 2);
        p.Rx.remove(0, 3 + n);
        Answer(kAdapterPort, request, now + ByteNs * request.size(), type, id);
        continue;
      }
      p.Rx.remove(0, 1);  // not a frame this adapter knows: look for the next header
    }
  }

  void AdapterCommand(const QByteArray& command, SimTimePoint now) {
    QByteArray answer;
    const quint8 type = static_cast<quint8>(command.at(1));
    {
      std::lock_guard<std::mutex> lock(Mu);
      AdapterCommands.append(command);
      if (type == 0xF0) {
        // FF F0 0B 00, six ident digits, three digits, the telegram version as a character.
        answer = QByteArray::fromHex("FFF00B00");
        answer.append(AdapterIdent.toLatin1().left(6).leftJustified(6, '0'));
        answer.append("100");
        answer.append(static_cast<char>('0' + AdapterVersion));
      } else {
        answer = QByteArray::fromHex("FF000100");
        answer[1] = static_cast<char>(type);
      }
    }
    TPort& p = Ports[kAdapterPort];
    const SimTimePoint start = std::max(now + std::chrono::milliseconds(Opt.TurnaroundMs), p.TxFree);
    p.TxFree = SendPaced(kAdapterPort, start, answer, AdapterByteNs, -1);
  }

  // ---- the loop ------------------------------------------------------------------------------------
  void FireDue(SimTimePoint now) {
    std::sort(Schedule.begin(), Schedule.end(), [](const TScheduled& a, const TScheduled& b) {
      return a.Due != b.Due ? a.Due < b.Due : a.Seq < b.Seq;
    });
    while (!Schedule.empty() && Schedule.front().Due <= now) {
      TScheduled s = std::move(Schedule.front());
      Schedule.erase(Schedule.begin());
      switch (s.What) {
        case TScheduled::Write: {
          const int fd = Ports[s.Port].Pty.Master();
          if (fd < 0) break;
          const ssize_t n = ::write(fd, s.Bytes.constData(), static_cast<size_t>(s.Bytes.size()));
          if (n != s.Bytes.size())
            qWarning("varnik-sim: %lld of %lld bytes written to %s", static_cast<long long>(n),
                     static_cast<long long>(s.Bytes.size()), qPrintable(Ports[s.Port].Pty.Path()));
          break;
        }
        case TScheduled::Unplug:
          Unplug();
          break;
        case TScheduled::Replug: {
          QString error;
          if (!Replug(&error)) qWarning("varnik-sim: reopening failed: %s", qPrintable(error));
          break;
        }
      }
    }
  }

  void Loop() {
    while (!StopFlag.load()) {
      std::deque<std::function<void()>> commands;
      {
        std::lock_guard<std::mutex> lock(CmdMu);
        commands.swap(Commands);
      }
      for (auto& c : commands) c();

      SimTimePoint now = SimClock::now();
      const std::optional<SimTimePoint> generatorDue = RunGenerators(now);
      FireDue(now);

      pollfd fds[3];
      int ports[3];
      int count = 0;
      fds[count] = {WakeFd, POLLIN, 0};
      ports[count++] = -1;
      for (int port = 0; port < 2; ++port) {
        if (!Ports[port].Pty.IsOpen()) continue;
        fds[count] = {Ports[port].Pty.Master(), POLLIN, 0};
        ports[count++] = port;
      }
      timespec timeout{1, 0};
      if (!Schedule.empty() || generatorDue) {
        SimTimePoint next = generatorDue ? *generatorDue : SimTimePoint::max();
        if (!Schedule.empty())
          next = std::min(
              next, std::min_element(Schedule.begin(), Schedule.end(), [](const auto& a, const auto& b) {
                      return a.Due < b.Due;
                    })->Due);
        const Nanos wait =
            std::max<Nanos>(Nanos(0), std::min<Nanos>(next - SimClock::now(), std::chrono::seconds(1)));
        timeout.tv_sec = static_cast<time_t>(wait.count() / 1'000'000'000);
        timeout.tv_nsec = static_cast<long>(wait.count() % 1'000'000'000);
      }
      const int ready = ppoll(fds, static_cast<nfds_t>(count), &timeout, nullptr);
      if (ready <= 0) continue;
      now = SimClock::now();
      for (int i = 0; i < count; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLERR | POLLHUP))) continue;
        if (ports[i] < 0) {
          quint64 value = 0;
          [[maybe_unused]] ssize_t n = ::read(WakeFd, &value, sizeof value);
          continue;
        }
        char buffer[4096];
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n <= 0) continue;
        const QByteArray bytes(buffer, static_cast<qsizetype>(n));
        if (ports[i] == kDevicePort)
          IsRadi2() ? Radi2DeviceBytes(bytes, now) : DeviceBytes(bytes, now);
        else
          IsRadi2() ? Radi2AdapterBytes(bytes, now) : AdapterBytes(bytes, now);
      }
    }
  }
};

// ---- Simulator ---------------------------------------------------------------------------------------

Simulator::Simulator(const SimOptions& options) : d(std::make_unique<Private>(options)) {
  EnsureSimResources();
  d->ByteNs = ByteTime(options.Baud);
  SimProfile profile;
  const bool chipcom = options.Device == SimDeviceKind::ChipCom;
  if (!SimProfile::Prepare(chipcom ? options.DeviceProfile : QString(), chipcom ? options.ProfilePath : QString(),
                           chipcom ? options.Firmware : -1, chipcom ? options.Values : QList<QPair<quint16, quint16>>(),
                           &profile, &d->ProfileError))
    profile = SimProfile();
  d->Device = std::make_unique<SimChipComState>(profile);
  if (chipcom && options.ShortBlockStatus) d->Device->ShortBlockStatus = true;
  if (!chipcom) {
    const QString memoryProfile =
        options.ProfilePath.isEmpty() ? SimRadi2Memory::DefaultProfilePath() : options.ProfilePath;
    if (!options.EepromDevice.isEmpty()) {
      // A device model lays its memory out itself; --profile does not apply.
      if (const std::optional<SimEepromProfile> p =
              SimEepromProfile::Named(options.EepromDevice, &d->ProfileError)) {
        d->Eeprom = std::make_unique<SimEepromDevice>(*d->Radi2Mem, *p);
        if (SimCommandScripts::AppliesTo(*p)) {
          d->Scripts = std::make_shared<SimCommandScripts>(*d->Radi2Mem, *d->Eeprom, options.Scripts);
          d->Eeprom->SetHooks(d->Scripts);
        } else if (SimEditorLab::AppliesTo(*p)) {
          d->Lab = std::make_shared<SimEditorLab>(*d->Radi2Mem, *d->Eeprom);
          d->Eeprom->SetHooks(d->Lab);
        } else if (SimVtk370Orders::AppliesTo(*p)) {
          d->Orders = std::make_shared<SimVtk370Orders>(*d->Radi2Mem, *d->Eeprom);
          d->Eeprom->SetHooks(d->Orders);
        }
      }
    } else {
      d->Radi2Mem->LoadProfile(memoryProfile, &d->ProfileError);
    }
  }
  d->Radi2Wired = std::make_unique<SimRadi2Device>(d->Radi2Mem.get(), false);
  d->Radi2Behind = std::make_unique<SimRadi2Device>(d->Radi2Mem.get(), true);
  for (SimRadi2Device* device : {d->Radi2Wired.get(), d->Radi2Behind.get()}) {
    device->IdleResetMs = options.IdleResetMs;
    device->ValueAfterAck = options.ValueAfterAck;
  }
  d->AdapterIdent = TAccessKeys::Instance().WirelessIdent();
  if (!options.LinkPath.isEmpty()) {
    d->Ports[kDevicePort].Link = options.LinkPath;
    if (options.Adapter) d->Ports[kAdapterPort].Link = options.LinkPath + QStringLiteral("-bt");
  }
}

Simulator::~Simulator() { Stop(); }

bool Simulator::Start(QString* error) {
  auto fail = [&](const QString& why) {
    std::lock_guard<std::mutex> lock(d->Mu);
    d->LastError = why;
    if (error) *error = why;
    return false;
  };
  if (d->Running.load()) return true;
  if (!d->ProfileError.isEmpty()) return fail(d->ProfileError);
  if (d->Opt.Baud < 50 || d->Opt.Baud > 4'000'000)
    return fail(QStringLiteral("baud rate %1 out of range").arg(d->Opt.Baud));
  if (d->Opt.TurnaroundMs < 0 || d->Opt.ChunkSize < 0)
    return fail(QStringLiteral("negative turnaround or chunk size"));
  if (d->Opt.IdleResetMs < 1) return fail(QStringLiteral("the idle time must be at least 1 ms"));
  QString why;
  if (!d->Replug(&why)) return fail(why);
  d->WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (d->WakeFd < 0) {
    d->Unplug();
    return fail(QStringLiteral("eventfd failed"));
  }
  d->StopFlag = false;
  d->Running = true;
  d->Thread = std::thread([this] { d->Loop(); });
  return true;
}

void Simulator::Stop() {
  if (d->Running.load()) {
    d->StopFlag = true;
    d->Wake();
    d->Thread.join();
    d->Running = false;
  }
  d->Unplug();
  d->Schedule.clear();
  if (d->WakeFd >= 0) ::close(d->WakeFd);
  d->WakeFd = -1;
}

bool Simulator::IsRunning() const { return d->Running.load(); }

QString Simulator::DevicePort() const {
  std::lock_guard<std::mutex> lock(d->Mu);
  return d->Paths[kDevicePort];
}

QString Simulator::AdapterPort() const {
  std::lock_guard<std::mutex> lock(d->Mu);
  return d->Paths[kAdapterPort];
}

QString Simulator::DeviceLink() const { return d->Ports[kDevicePort].Link; }
QString Simulator::AdapterLink() const { return d->Ports[kAdapterPort].Link; }
const SimOptions& Simulator::Options() const { return d->Opt; }

QString Simulator::LastError() const {
  std::lock_guard<std::mutex> lock(d->Mu);
  return d->LastError;
}

bool Simulator::InjectFault(const QString& spec) {
  if (spec.trimmed().compare(QLatin1String("clear"), Qt::CaseInsensitive) == 0) {
    ClearFaults();
    return true;
  }
  if (SimEepromDevice::IsDeviceFault(spec)) return d->Eeprom && d->Eeprom->InjectFault(spec.trimmed());
  const std::optional<SimFault> fault = SimFault::Parse(spec);
  if (!fault) return false;
  std::lock_guard<std::mutex> lock(d->Mu);
  d->Faults.push_back(*fault);
  return true;
}

void Simulator::ClearFaults() {
  if (d->Eeprom) d->Eeprom->InjectFault(QStringLiteral("clear"));
  std::lock_guard<std::mutex> lock(d->Mu);
  d->Faults.clear();
  d->GenPeriodMs[GenGarbage] = 0;
  for (SimRadi2Device* device : {d->Radi2Wired.get(), d->Radi2Behind.get()})
    if (device) device->EndSilence();
}

int Simulator::PendingFaults() const {
  std::lock_guard<std::mutex> lock(d->Mu);
  int n = 0;
  for (const SimFault& f : d->Faults) n += f.Count;
  return n;
}

void Simulator::Disconnect() {
  d->RunInLoop([this] { d->Unplug(); });
}

bool Simulator::Reopen(QString* error) {
  bool ok = false;
  QString why;
  d->RunInLoop([&] { ok = d->Replug(&why); });
  if (!ok && error) *error = why;
  return ok;
}

bool Simulator::IsConnected() const {
  std::lock_guard<std::mutex> lock(d->Mu);
  return d->Connected;
}

#define SIM_LOCKED std::lock_guard<std::mutex> lock(d->Mu)

int Simulator::AccessLevel() const {
  SIM_LOCKED;
  return d->Device->AccessLevel();
}
void Simulator::SetAccessLevel(int level) {
  SIM_LOCKED;
  d->Device->SetAccessLevel(level);
}
bool Simulator::ProgrammingMode() const {
  SIM_LOCKED;
  return d->Device->ProgrammingMode();
}
void Simulator::SetProgrammingMode(bool on) {
  SIM_LOCKED;
  d->Device->SetProgrammingMode(on);
}
quint16 Simulator::Pin() const {
  SIM_LOCKED;
  return d->Device->InfoValue(SimChipComState::kPinNumber);
}
quint16 Simulator::LastChallenge() const {
  SIM_LOCKED;
  return d->Device->LastChallenge();
}
bool Simulator::HasInfoNumber(quint16 number) const {
  SIM_LOCKED;
  return d->Device->HasInfoNumber(number);
}
quint16 Simulator::InfoValue(quint16 number) const {
  SIM_LOCKED;
  return d->Device->InfoValue(number);
}
void Simulator::SetInfoValue(quint16 number, quint16 value) {
  SIM_LOCKED;
  d->Device->SetInfoValue(number, value);
}
void Simulator::SetInfoWritable(quint16 number, int level, int block, bool anyMode) {
  SIM_LOCKED;
  d->Device->SetInfoWritable(number, level, block, anyMode);
}
int Simulator::WriteLevel(quint16 number) const {
  SIM_LOCKED;
  return d->Device->WriteLevel(number);
}
QList<SimInfoWrite> Simulator::InfoWrites() const {
  SIM_LOCKED;
  return d->Device->InfoWrites;
}
void Simulator::ClearInfoWrites() {
  SIM_LOCKED;
  d->Device->InfoWrites.clear();
}
void Simulator::SetComAccess(quint8 value) {
  SIM_LOCKED;
  d->Device->ComAccess = value;
}
void Simulator::SetProcessState(const SimProcessState& state) {
  SIM_LOCKED;
  d->Device->Process = state;
  // From now on the state rules the K1_1 images: the profile's fixed ones no longer lie over them.
  for (auto it = d->Device->ProcessImages.begin(); it != d->Device->ProcessImages.end();)
    it = (it.key() >> 16) == 0x41 ? d->Device->ProcessImages.erase(it) : std::next(it);
}
SimProcessState Simulator::ProcessState() const {
  SIM_LOCKED;
  return d->Device->Process;
}
quint8 Simulator::ComAccess() const {
  SIM_LOCKED;
  return d->Device->ComAccess;
}
void Simulator::SetBlockBusyPolls(int polls) {
  SIM_LOCKED;
  d->Device->BlockBusyPolls = std::max(polls, 0);
}
void Simulator::SetWideBlockCrc(bool on) {
  SIM_LOCKED;
  d->Device->WideBlockCrc = on;
}
void Simulator::SetShortBlockStatus(bool on) {
  SIM_LOCKED;
  d->Device->ShortBlockStatus = on;
}
void Simulator::AnswerBlockCrcQuery(quint8 service, quint16 code, quint8 block) {
  SIM_LOCKED;
  d->Device->AnswerBlockCrcQuery(service, code, block);
}
void Simulator::SetBlockServiceStatus(int status) {
  SIM_LOCKED;
  d->Device->BlockStatus = status;
}
int Simulator::BlockBusyPolls() const {
  SIM_LOCKED;
  return d->Device->BlockBusyPolls;
}
void Simulator::SetProcessImage(quint8 service, quint8 device, quint8 layout, const QByteArray& image) {
  SIM_LOCKED;
  d->Device->ProcessImages.insert(SimImageKey(service, device, layout), image);
}
QByteArray Simulator::ProcessImage(quint8 service, quint8 device, quint8 layout) const {
  SIM_LOCKED;
  return d->Device->ProcessImages.value(SimImageKey(service, device, layout));
}
quint16 Simulator::BlockChecksumOf(quint8 block) const {
  SIM_LOCKED;
  return d->Device->BlockChecksumOf(block);
}
void Simulator::SetDataBlock(quint16 block, const QByteArray& data, int telSize, int readLevel, int writeLevel) {
  SIM_LOCKED;
  SimDataBlock& b = d->Device->Blocks[block];
  b.Data = data;
  b.Piece = telSize;
  b.Access = readLevel;
  b.WriteLevel = writeLevel;
}
QByteArray Simulator::DataBlock(quint16 block) const {
  SIM_LOCKED;
  return d->Device->Blocks.value(block).Data;
}
QList<SimBlockWrite> Simulator::BlockWrites() const {
  SIM_LOCKED;
  return d->Device->BlockWrites;
}
void Simulator::ClearBlockWrites() {
  SIM_LOCKED;
  d->Device->BlockWrites.clear();
}
QList<SimBlockService> Simulator::BlockServices() const {
  SIM_LOCKED;
  return d->Device->BlockServices;
}
QList<SimCheckCellWrite> Simulator::CheckCellWrites() const {
  SIM_LOCKED;
  return d->Device->CheckCellWrites;
}
SimServiceCommandState Simulator::ServiceCommands() const {
  SIM_LOCKED;
  return d->Device->ServiceCommands;
}
QByteArray Simulator::K15Bytes(int area, quint32 address, int count) const {
  SIM_LOCKED;
  return d->Device->K15.Read(area, address, count);
}
bool Simulator::SetK15Bytes(int area, quint32 address, const QByteArray& bytes) {
  SIM_LOCKED;
  return d->Device->K15.Write(area, address, bytes);
}
QList<QByteArray> Simulator::K15Telegrams() const {
  SIM_LOCKED;
  return d->Device->K15.Telegrams;
}
void Simulator::SetFSoECheckBusy(int answers) {
  SIM_LOCKED;
  d->Device->FSoECheck.BusyAnswers = std::max(answers, 0);
}
void Simulator::SetFSoECheckStatus(int status) {
  SIM_LOCKED;
  d->Device->FSoECheck.EndStatus = std::clamp(status, 0, 255);
}
QList<QByteArray> Simulator::FSoECheckTelegrams() const {
  SIM_LOCKED;
  return d->Device->FSoECheck.Telegrams;
}
void Simulator::SetStatisticsClearBusy(int answers) {
  SIM_LOCKED;
  d->Device->StatisticsClears.BusyAnswers = std::max(answers, 0);
}
void Simulator::SetStatisticsClearStatus(int status) {
  SIM_LOCKED;
  d->Device->StatisticsClears.AnswerStatus = status >= 0 && status <= 255 ? status : -1;
}
QList<QByteArray> Simulator::StatisticsClearTelegrams() const {
  SIM_LOCKED;
  return d->Device->StatisticsClears.Telegrams;
}
int Simulator::StatisticsClearsDone() const {
  SIM_LOCKED;
  return d->Device->StatisticsClears.Done;
}
void Simulator::SetK8Recorder(bool on, const QByteArray& dataReply) {
  SIM_LOCKED;
  d->Device->K8Recording = on;
  d->Device->K8Answer = dataReply.isEmpty() ? SimReply::Ack() : SimReply::Of(dataReply);
}
QList<QByteArray> Simulator::K8Telegrams() const {
  SIM_LOCKED;
  return d->Device->K8Telegrams;
}
QByteArray Simulator::Memory(quint8 page, quint8 address, int count) const {
  SIM_LOCKED;
  QByteArray out;
  const int base = page << 8 | address;
  for (int i = 0; i < count; ++i) out.append(d->Device->Memory.at((base + i) & 0xFFFF));
  return out;
}
void Simulator::SetMemory(quint8 page, quint8 address, const QByteArray& bytes) {
  SIM_LOCKED;
  const int base = page << 8 | address;
  for (qsizetype i = 0; i < bytes.size(); ++i) d->Device->Memory[(base + i) & 0xFFFF] = bytes.at(i);
}
QList<QByteArray> Simulator::Requests() const {
  SIM_LOCKED;
  return d->Requests;
}
int Simulator::RequestCount() const {
  SIM_LOCKED;
  return static_cast<int>(d->Requests.size());
}
void Simulator::ClearRequests() {
  SIM_LOCKED;
  d->Requests.clear();
}
bool Simulator::WaitForRequests(int n, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(d->Mu);
  return d->RequestSeen.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return d->Requests.size() >= n; });
}
QString Simulator::AdapterIdent() const {
  SIM_LOCKED;
  return d->AdapterIdent;
}
void Simulator::SetAdapterIdent(const QString& sixDigits) {
  SIM_LOCKED;
  d->AdapterIdent = sixDigits;
}
int Simulator::AdapterVersion() const {
  SIM_LOCKED;
  return d->AdapterVersion;
}
void Simulator::SetAdapterVersion(int version) {
  SIM_LOCKED;
  d->AdapterVersion = std::clamp(version, 0, 9);
}
QList<QByteArray> Simulator::AdapterCommands() const {
  SIM_LOCKED;
  return d->AdapterCommands;
}
void Simulator::ClearAdapterCommands() {
  SIM_LOCKED;
  d->AdapterCommands.clear();
}
void Simulator::RegisterService(quint8 service, SimServiceHandler handler) {
  SIM_LOCKED;
  d->Device->RegisterService(service, std::move(handler));
}
void Simulator::RegisterServiceCode(quint8 service, quint16 code, SimServiceHandler handler) {
  SIM_LOCKED;
  d->Device->RegisterServiceCode(service, code, std::move(handler));
}

QByteArray Simulator::ReceivedBytes() const {
  SIM_LOCKED;
  return d->Received;
}
void Simulator::ClearReceivedBytes() {
  SIM_LOCKED;
  d->Received.clear();
}
SimLineCount Simulator::LineCount() const { return {d->LineFromProgram.load(), d->LineFromDevice.load()}; }
void Simulator::ClearLineCount() {
  d->LineFromProgram = 0;
  d->LineFromDevice = 0;
}
void Simulator::SetDevicePresent(bool present) {
  SIM_LOCKED;
  d->Present = present;
}
bool Simulator::DevicePresent() const {
  SIM_LOCKED;
  return d->Present;
}
SimRadi2Memory& Simulator::Radi2Memory() const { return *d->Radi2Mem; }
SimEepromDevice* Simulator::Eeprom() const { return d->Eeprom.get(); }
QList<SimRadi2Item> Simulator::Radi2Items() const {
  SIM_LOCKED;
  return d->Radi2Items;
}
SimRadi2Trouble Simulator::Radi2Trouble() const {
  SIM_LOCKED;
  SimRadi2Trouble t = d->Trouble;
  if (d->Radi2Wired)
    if (const auto left = d->Radi2Wired->LeftAt(SimClock::now())) t.Abandoned.append(*left);
  return t;
}
void Simulator::ClearRadi2Trouble() {
  SIM_LOCKED;
  d->Trouble = {};
}
QByteArray Simulator::TelegramsIntoAnswers() const {
  SIM_LOCKED;
  return d->TelegramsIntoAnswers;
}
void Simulator::ClearRadi2Items() {
  SIM_LOCKED;
  d->Radi2Items.clear();
}
bool Simulator::WaitForRadi2Items(int n, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(d->Mu);
  return d->RequestSeen.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return d->Radi2Items.size() >= n; });
}
QStringList Simulator::Commands() const {
  return d->Scripts ? d->Scripts->Log() : d->Lab ? d->Lab->Log() : QStringList();
}
void Simulator::ClearCommands() {
  if (d->Scripts) d->Scripts->ClearLog();
  if (d->Lab) d->Lab->ClearLog();
}
bool Simulator::Radi2LineQuiet() const {
  bool quiet = false;
  d->RunInLoop([&] {
    int pending = 0;
    for (const auto& s : d->Schedule)
      if (s.What == TScheduled::Write && s.Port == kDevicePort) pending += int(s.Bytes.size());
    SIM_LOCKED;
    quiet = pending == 0 && (!d->Radi2Wired || d->Radi2Wired->QuietAt(SimClock::now()));
  });
  return quiet;
}
int Simulator::PendingLineBytes() const {
  int pending = 0;
  d->RunInLoop([&] {
    for (const auto& s : d->Schedule)
      if (s.What == TScheduled::Write && s.Port == kDevicePort) pending += int(s.Bytes.size());
  });
  return pending;
}
void Simulator::SetStream(int periodMs, const QList<quint16>& values) {
  d->RunInLoop([&] {
    SIM_LOCKED;
    d->StreamValues = values;
    d->GenPeriodMs[GenStream] = values.isEmpty() ? 0 : std::max(periodMs, 0);
    d->GenArmed[GenStream] = false;
  });
}
void Simulator::SetForeignSyncPeriod(int periodMs) {
  d->RunInLoop([&] {
    SIM_LOCKED;
    d->GenPeriodMs[GenSync] = std::max(periodMs, 0);
    d->GenArmed[GenSync] = false;
  });
}
void Simulator::InjectForeignHandshake(char letter, quint8 address, quint8 value) {
  d->RunInLoop([&] { d->LineWrite(d->ForeignHandshakeBytes(letter, address, value), SimClock::now()); });
}
void Simulator::SetForeignTraffic(int periodMs, char letter, quint8 address) {
  d->RunInLoop([&] {
    SIM_LOCKED;
    d->TrafficLetter = letter == 'S' ? 'S' : 'D';
    d->TrafficAddress = address;
    d->GenPeriodMs[GenTraffic] = std::max(periodMs, 0);
    d->GenArmed[GenTraffic] = false;
  });
}
void Simulator::InjectLineBytes(const QByteArray& bytes) {
  d->RunInLoop([&] { d->LineWrite(bytes, SimClock::now()); });
}

#undef SIM_LOCKED
