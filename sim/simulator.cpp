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
#include <thread>
#include <vector>

#include "core/accesskeys.h"
#include "sim/chipcomdevice.h"
#include "sim/simfaults.h"
#include "sim/simprofile.h"
#include "sim/simpty.h"
#include "sim/simwire.h"

// Resources of a static library must be registered by name from outside any namespace.
static void InitSimResources() { Q_INIT_RESOURCE(sim); }

namespace {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Nanos = std::chrono::nanoseconds;

constexpr int kDevicePort = 0;
constexpr int kAdapterPort = 1;
// The wireless adapter talks to the PC at this rate; its frames are paced at it.
constexpr int kAdapterBaud = 19200;

Nanos ByteTime(int baud) { return Nanos(10'000'000'000LL / std::max(baud, 1)); }

// A partial request older than this is dropped before a new byte is taken, so that a stray byte cannot
// poison every later telegram.
Nanos ResyncGap(Nanos byteTime) { return std::max<Nanos>(std::chrono::milliseconds(50), byteTime * 4); }

struct TScheduled {
  enum Kind { Write, Unplug, Replug };
  TimePoint Due;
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
  TimePoint RxFree{};  // when the program's last byte has gone over the virtual line
  TimePoint LastRx{};  // when the last byte of Rx was taken
  TimePoint TxFree{};  // when the device's last answer byte has gone over the line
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

  // Owned by the simulator thread while it runs (by the caller before Start and after Stop).
  TPort Ports[2];
  std::vector<TScheduled> Schedule;
  quint64 NextSeq = 0;

  std::thread Thread;
  std::atomic<bool> Running{false};
  std::atomic<bool> StopFlag{false};
  int WakeFd = -1;
  std::mutex CmdMu;
  std::deque<std::function<void()>> Commands;

  bool PortEnabled(int port) const { return port == kDevicePort || Opt.Adapter; }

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

  void Enqueue(TimePoint due, int port, TScheduled::Kind what, const QByteArray& bytes = {}) {
    Schedule.push_back({due, NextSeq++, port, what, bytes});
  }

  // ---- ports -------------------------------------------------------------------------------------
  bool OpenPort(int port, QString* error) {
    TPort& p = Ports[port];
    if (!p.Pty.Open(error)) return false;
    p.Rx.clear();
    p.RxFree = p.TxFree = p.LastRx = Clock::now();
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
    if (!Faults.empty()) {
      fault = Faults.front();
      if (--Faults.front().Count <= 0) Faults.pop_front();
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
    if (simwire::CrcOk(request)) plan.Bytes = ToWire(Device->Handle(request));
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
        if (plan.Bytes.size() >= 3)
          plan.Bytes = simwire::ReplyTelegram(plan.Bytes.mid(1, plan.Bytes.size() - 3));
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
  TimePoint SendPaced(int port, TimePoint start, const QByteArray& bytes, Nanos byteNs, int splitGapMs) {
    QList<QByteArray> parts;
    if (splitGapMs >= 0 && bytes.size() > 1) {
      const qsizetype half = bytes.size() / 2;
      parts << bytes.left(half) << bytes.mid(half);
    } else {
      parts << bytes;
    }
    TimePoint t = start;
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

  void ScheduleUnplug(TimePoint at, int replugMs) {
    Enqueue(at, kDevicePort, TScheduled::Unplug);
    if (replugMs > 0) Enqueue(at + std::chrono::milliseconds(replugMs), kDevicePort, TScheduled::Replug);
  }

  // ---- wired line ----------------------------------------------------------------------------------
  void DeviceBytes(const QByteArray& bytes, TimePoint now) {
    TPort& p = Ports[kDevicePort];
    for (char c : bytes) {
      const TimePoint start = std::max(now, p.RxFree);
      const TimePoint done = start + ByteNs;
      p.RxFree = done;
      const bool quiet = done - p.LastRx > ResyncGap(ByteNs);
      p.LastRx = done;
      if (quiet) {
        p.Rx.clear();
        p.Skipping = false;
      }
      if (Opt.Echo) {
        char echo = c;
        if (p.Rx.size() == 1 && !p.Skipping && NextFaultGarblesEcho()) echo = static_cast<char>(c ^ 0xFF);
        Enqueue(done, kDevicePort, TScheduled::Write, QByteArray(1, echo));
      }
      if (p.Skipping) continue;
      p.Rx.append(c);
      const int length = static_cast<quint8>(p.Rx.at(0));
      if (length > simwire::kMaxLengthByte) {
        // A letter of the other serial protocol: this device does not speak it. The rest of that command
        // is ignored until the line has been quiet for a while.
        p.Rx.clear();
        p.Skipping = true;
        const TimePoint at = std::max(done + std::chrono::milliseconds(Opt.TurnaroundMs), p.TxFree);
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
  void Answer(int port, const QByteArray& request, TimePoint done, int frameType, quint16 id) {
    TPort& p = Ports[port];
    TPlan plan = Evaluate(port, request);
    const TimePoint turn = done + std::chrono::milliseconds(Opt.TurnaroundMs + plan.ExtraDelayMs);
    if (plan.Unplug) {
      ScheduleUnplug(turn, plan.ReplugMs);
      return;
    }
    if (port == kDevicePort) {
      if (plan.Bytes.isEmpty()) return;
      if (plan.LoseLastByte) plan.Bytes.chop(1);
      const TimePoint start = std::max(turn, p.TxFree);
      p.TxFree = SendPaced(port, start, plan.Bytes, ByteNs, plan.SplitGapMs);
      return;
    }
    QByteArray frame;
    TimePoint ready = turn;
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
    const TimePoint start = std::max(ready, p.TxFree);
    p.TxFree = SendPaced(port, start, frame, AdapterByteNs, plan.SplitGapMs);
  }

  // ---- wireless adapter ----------------------------------------------------------------------------
  void AdapterBytes(const QByteArray& bytes, TimePoint now) {
    TPort& p = Ports[kAdapterPort];
    if (!p.Rx.isEmpty() && now - p.LastRx > ResyncGap(AdapterByteNs)) p.Rx.clear();
    p.LastRx = now;
    p.Rx.append(bytes);
    while (!p.Rx.isEmpty()) {
      if (static_cast<quint8>(p.Rx.at(0)) != 0xFF) {
        p.Rx.remove(0, 1);
        continue;
      }
      if (p.Rx.size() < 3) return;
      const quint8 type = static_cast<quint8>(p.Rx.at(1));
      const int n = static_cast<quint8>(p.Rx.at(2));
      if (type == 0xF0 || type == 0xF1 || type == 0xF2 || type == 0xFF) {
        const QByteArray command = p.Rx.left(3);
        p.Rx.remove(0, 3);
        AdapterCommand(command, now);
        continue;
      }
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

  void AdapterCommand(const QByteArray& command, TimePoint now) {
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
    const TimePoint start = std::max(now + std::chrono::milliseconds(Opt.TurnaroundMs), p.TxFree);
    p.TxFree = SendPaced(kAdapterPort, start, answer, AdapterByteNs, -1);
  }

  // ---- the loop ------------------------------------------------------------------------------------
  void FireDue(TimePoint now) {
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

      TimePoint now = Clock::now();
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
      if (!Schedule.empty()) {
        const TimePoint next =
            std::min_element(Schedule.begin(), Schedule.end(), [](const auto& a, const auto& b) {
              return a.Due < b.Due;
            })->Due;
        const Nanos wait =
            std::max<Nanos>(Nanos(0), std::min<Nanos>(next - Clock::now(), std::chrono::seconds(1)));
        timeout.tv_sec = static_cast<time_t>(wait.count() / 1'000'000'000);
        timeout.tv_nsec = static_cast<long>(wait.count() % 1'000'000'000);
      }
      const int ready = ppoll(fds, static_cast<nfds_t>(count), &timeout, nullptr);
      if (ready <= 0) continue;
      now = Clock::now();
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
          DeviceBytes(bytes, now);
        else
          AdapterBytes(bytes, now);
      }
    }
  }
};

// ---- Simulator ---------------------------------------------------------------------------------------

Simulator::Simulator(const SimOptions& options) : d(std::make_unique<Private>(options)) {
  InitSimResources();
  d->ByteNs = ByteTime(options.Baud);
  SimProfile profile;
  const QString path = options.ProfilePath.isEmpty() ? SimProfile::DefaultPath() : options.ProfilePath;
  if (!profile.Load(path, &d->ProfileError)) profile = SimProfile();
  d->Device = std::make_unique<SimChipComState>(profile);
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
  const std::optional<SimFault> fault = SimFault::Parse(spec);
  if (!fault) return false;
  std::lock_guard<std::mutex> lock(d->Mu);
  d->Faults.push_back(*fault);
  return true;
}

void Simulator::ClearFaults() {
  std::lock_guard<std::mutex> lock(d->Mu);
  d->Faults.clear();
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
void Simulator::SetBlockBusyPolls(int polls) {
  SIM_LOCKED;
  d->Device->BlockBusyPolls = std::max(polls, 0);
}
int Simulator::BlockBusyPolls() const {
  SIM_LOCKED;
  return d->Device->BlockBusyPolls;
}
quint16 Simulator::BlockChecksumOf(quint8 block) const {
  SIM_LOCKED;
  return d->Device->BlockChecksumOf(block);
}
QList<SimBlockService> Simulator::BlockServices() const {
  SIM_LOCKED;
  return d->Device->BlockServices;
}
QList<SimCheckCellWrite> Simulator::CheckCellWrites() const {
  SIM_LOCKED;
  return d->Device->CheckCellWrites;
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
