#include "ebusdriver/ebusengine.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "ebusdriver/ebuswire.h"

using namespace ebuswire;

static_assert(EBUS_ANSWER_SIZE > 255, "an answer of NN = 255 data bytes must fit");

namespace {
// One error code for the whole library, as the callers read it right after
// their call.
std::atomic<int32_t> gLastError{EBUS_OK};
}  // namespace

TeBusEngine& TeBusEngine::Instance() {
  static TeBusEngine engine;
  return engine;
}

TeBusEngine::~TeBusEngine() { StopThreads(); }

void TeBusEngine::SetError(int32_t code) const { gLastError = code; }
int32_t TeBusEngine::LastError() const { return gLastError; }

// ---- connection ----------------------------------------------------------------------------------------

bool TeBusEngine::SetPortLocation(uint8_t port, const char* location) {
  if (port == 0 || !location) {
    SetError(EBUS_ERR_ARGUMENT);
    return false;
  }
  const std::string path(location, strnlen(location, 4096));
  std::lock_guard lock(m_mutex);
  if (path.empty()) {
    m_locations.erase(port);
  } else {
    if (path[0] != '/' || path.find('\0') != std::string::npos) {
      SetError(EBUS_ERR_ARGUMENT);
      return false;
    }
    m_locations[port] = path;
  }
  SetError(EBUS_OK);
  return true;
}

void TeBusEngine::Connect(uint8_t port, int32_t kind) {
  StopThreads();
  std::string location;
  {
    std::lock_guard lock(m_mutex);
    const auto it = m_locations.find(port);
    if (it != m_locations.end()) location = it->second;
  }
  std::string why;
  if (location.empty() || !m_line.Open(location, &why)) {
    SetError(EBUS_ERR_PORT);
    return;
  }
  uint64_t generation = 0;
  {
    std::lock_guard lock(m_mutex);
    m_connected = true;
    m_kind = kind;
    m_configMode = false;
    generation = m_generation;
  }
  m_lockLeft = 0;
  m_busThread = std::thread(&TeBusEngine::BusLoop, this, generation);
  m_noteThread = std::thread(&TeBusEngine::NotifyLoop, this, generation);
  SetError(EBUS_OK);
}

void TeBusEngine::ConnectByDialog() {
  // The outside library offers a dialog of its own here; this one has none and
  // leaves the connection as it is.
  SetError(EBUS_ERR_NOT_SUPPORTED);
}

bool TeBusEngine::Disconnect() {
  StopThreads();
  SetError(EBUS_OK);
  return true;
}

bool TeBusEngine::IsConnected() {
  std::lock_guard lock(m_mutex);
  SetError(EBUS_OK);
  return m_connected;
}

int32_t TeBusEngine::ConnectionKind() {
  std::lock_guard lock(m_mutex);
  SetError(EBUS_OK);
  return m_connected ? m_kind : 0;
}

void TeBusEngine::StopThreads() {
  {
    std::lock_guard lock(m_mutex);
    ++m_generation;
  }
  m_line.Wake();
  m_noteCv.notify_all();
  if (m_busThread.joinable()) m_busThread.join();
  if (m_noteThread.joinable()) {
    // A callback that disconnects runs on the notifier thread itself.
    if (m_noteThread.get_id() == std::this_thread::get_id())
      m_noteThread.detach();
    else
      m_noteThread.join();
  }
  std::shared_ptr<TRequest> pending;
  {
    std::lock_guard lock(m_mutex);
    m_connected = false;
    m_kind = 0;
    m_configMode = false;
    m_notes.clear();
    pending = m_pending;
  }
  if (pending) Complete(pending, false, EBUS_ERR_NOT_CONNECTED);
  m_line.Close();
}

// ---- handles and received telegrams ---------------------------------------------------------------------

TeBusHandle TeBusEngine::AllocHandle(uint8_t pcAddress, TeBusDataCallback callback) {
  std::lock_guard lock(m_mutex);
  if (!m_connected) {
    SetError(EBUS_ERR_NOT_CONNECTED);
    return 0;
  }
  if (!IsMasterAddress(pcAddress)) {
    SetError(EBUS_ERR_ARGUMENT);
    return 0;
  }
  while (m_nextHandle <= 0 || m_handles.count(m_nextHandle))
    m_nextHandle = m_nextHandle <= 0 ? 1 : m_nextHandle + 1;
  const TeBusHandle handle = m_nextHandle++;
  m_handles[handle] = THandle{pcAddress, callback, {}};
  SetError(EBUS_OK);
  return handle;
}

void TeBusEngine::FreeHandle(TeBusHandle handle) {
  std::unique_lock lock(m_mutex);
  if (!m_handles.erase(handle)) {
    SetError(EBUS_ERR_HANDLE);
    return;
  }
  m_notes.erase(
      std::remove_if(m_notes.begin(), m_notes.end(), [handle](const TNote& n) { return n.Handle == handle; }),
      m_notes.end());
  // After this call the handle's callback is not running and will not run.
  if (m_noteThread.get_id() != std::this_thread::get_id())
    m_calledCv.wait(lock, [&] { return m_calling != handle; });
  SetError(EBUS_OK);
}

bool TeBusEngine::GetDataFromMaster(TeBusHandle handle, uint8_t* source, uint8_t* pb, uint8_t* sb,
                                    uint8_t* data, int32_t* length) {
  if (!source || !pb || !sb || !data || !length) {
    SetError(EBUS_ERR_ARGUMENT);
    return false;
  }
  std::lock_guard lock(m_mutex);
  const auto it = m_handles.find(handle);
  if (it == m_handles.end()) {
    SetError(EBUS_ERR_HANDLE);
    return false;
  }
  if (it->second.Received.empty()) {
    SetError(EBUS_ERR_NO_DATA);
    return false;
  }
  TTelegram t = std::move(it->second.Received.front());
  it->second.Received.pop_front();
  if (t.Data.size() > EBUS_ANSWER_SIZE) {
    SetError(EBUS_ERR_TOO_LONG);
    return false;
  }
  *source = t.Source;
  *pb = t.PB;
  *sb = t.SB;
  if (!t.Data.empty()) memcpy(data, t.Data.data(), t.Data.size());
  *length = int32_t(t.Data.size());
  SetError(EBUS_OK);
  return true;
}

void TeBusEngine::NotifyLoop(uint64_t generation) {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_noteCv.wait(lock, [&] { return m_generation != generation || !m_notes.empty(); });
    if (m_generation != generation) return;
    const TNote note = m_notes.front();
    m_notes.pop_front();
    m_calling = note.Handle;
    lock.unlock();
    note.Callback(note.Handle, note.Source, note.Length);
    lock.lock();
    m_calling = 0;
    m_calledCv.notify_all();
  }
}

// ---- sends ----------------------------------------------------------------------------------------------

bool TeBusEngine::SendMasterToSlave(TeBusHandle handle, uint8_t slave, uint8_t pb, uint8_t sb,
                                    const uint8_t* data, int32_t length, uint8_t* answer,
                                    int32_t* answerLength) {
  if (answerLength) *answerLength = 0;
  if (!answer || !answerLength || length < 0 || length > 255 || (length > 0 && !data) ||
      !IsSlaveAddress(slave)) {
    SetError(EBUS_ERR_ARGUMENT);
    return false;
  }
  auto r = std::make_shared<TRequest>();
  r->Type = TRequest::MasterSlave;
  {
    std::lock_guard lock(m_mutex);
    const auto it = m_handles.find(handle);
    if (it == m_handles.end()) {
      SetError(EBUS_ERR_HANDLE);
      return false;
    }
    r->Symbols = {it->second.Address, slave, pb, sb, uint8_t(length)};
  }
  r->Symbols.insert(r->Symbols.end(), data, data + length);
  if (!Submit(r)) return false;
  if (!r->Answer.empty()) memcpy(answer, r->Answer.data(), r->Answer.size());
  *answerLength = int32_t(r->Answer.size());
  return true;
}

bool TeBusEngine::SendMasterToMaster(TeBusHandle handle, uint8_t master, uint8_t pb, uint8_t sb,
                                     const uint8_t* data, int32_t length) {
  if (length < 0 || length > 255 || (length > 0 && !data) || !IsMasterAddress(master)) {
    SetError(EBUS_ERR_ARGUMENT);
    return false;
  }
  auto r = std::make_shared<TRequest>();
  r->Type = TRequest::MasterMaster;
  {
    std::lock_guard lock(m_mutex);
    const auto it = m_handles.find(handle);
    if (it == m_handles.end()) {
      SetError(EBUS_ERR_HANDLE);
      return false;
    }
    if (it->second.Address == master) {
      SetError(EBUS_ERR_ARGUMENT);
      return false;
    }
    r->Symbols = {it->second.Address, master, pb, sb, uint8_t(length)};
  }
  r->Symbols.insert(r->Symbols.end(), data, data + length);
  return Submit(r);
}

bool TeBusEngine::SendBroadcast(TeBusHandle handle, uint8_t pb, uint8_t sb, const uint8_t* data,
                                int32_t length) {
  if (length < 0 || length > 255 || (length > 0 && !data)) {
    SetError(EBUS_ERR_ARGUMENT);
    return false;
  }
  auto r = std::make_shared<TRequest>();
  r->Type = TRequest::Broadcast;
  {
    std::lock_guard lock(m_mutex);
    const auto it = m_handles.find(handle);
    if (it == m_handles.end()) {
      SetError(EBUS_ERR_HANDLE);
      return false;
    }
    r->Symbols = {it->second.Address, kBroadcast, pb, sb, uint8_t(length)};
  }
  r->Symbols.insert(r->Symbols.end(), data, data + length);
  return Submit(r);
}

bool TeBusEngine::Submit(const std::shared_ptr<TRequest>& r) {
  std::lock_guard sending(m_sendMutex);
  std::unique_lock lock(m_mutex);
  if (!m_connected) {
    SetError(EBUS_ERR_NOT_CONNECTED);
    return false;
  }
  const auto now = Clock::now();
  r->Deadline = now + SendBound;
  r->SynDeadline = now + SynWait;
  m_pending = r;
  lock.unlock();
  m_line.Wake();
  lock.lock();
  // The bus thread keeps the bound itself; the extra second only guards
  // against a thread that stopped answering.
  if (!m_doneCv.wait_until(lock, r->Deadline + std::chrono::seconds(1), [&] { return r->Done; })) {
    if (m_pending == r) m_pending.reset();
    SetError(EBUS_ERR_TIMEOUT);
    return false;
  }
  SetError(r->Ok ? EBUS_OK : r->Error);
  return r->Ok;
}

void TeBusEngine::Complete(const std::shared_ptr<TRequest>& r, bool ok, int32_t error) {
  std::lock_guard lock(m_mutex);
  if (r->Done) return;
  r->Done = true;
  r->Ok = ok;
  r->Error = ok ? EBUS_OK : error;
  if (m_pending == r) m_pending.reset();
  m_doneCv.notify_all();
}

// ---- adapter --------------------------------------------------------------------------------------------

bool TeBusEngine::SetConfigMode(int32_t mode) {
  std::lock_guard lock(m_mutex);
  if (mode == 0) {
    m_configMode = false;
    SetError(EBUS_OK);
    return true;
  }
  if (!m_connected) {
    SetError(EBUS_ERR_NOT_CONNECTED);
    return false;
  }
  m_configMode = true;
  SetError(EBUS_OK);
  return true;
}

bool TeBusEngine::GetStopCounter(int32_t* counter) {
  std::lock_guard lock(m_mutex);
  if (!counter || !m_connected || !m_configMode) {
    SetError(!counter ? EBUS_ERR_ARGUMENT : !m_connected ? EBUS_ERR_NOT_CONNECTED : EBUS_ERR_CONFIG);
    return false;
  }
  *counter = m_stopCounter;
  SetError(EBUS_OK);
  return true;
}

bool TeBusEngine::SetStopCounter(int32_t counter) {
  std::lock_guard lock(m_mutex);
  if (!m_connected || !m_configMode || counter < 1 || counter > 25) {
    SetError(!m_connected ? EBUS_ERR_NOT_CONNECTED : EBUS_ERR_CONFIG);
    return false;
  }
  m_stopCounter = counter;
  SetError(EBUS_OK);
  return true;
}

void TeBusEngine::SetAutoSyn(bool on) {
  {
    std::lock_guard lock(m_mutex);
    m_autoSyn = on;
  }
  m_line.Wake();
  SetError(EBUS_OK);
}

void TeBusEngine::SetAutoSynTime(int32_t ms) {
  if (ms < 30 || ms > 500) {
    SetError(EBUS_ERR_CONFIG);
    return;
  }
  {
    std::lock_guard lock(m_mutex);
    m_autoSynMs = ms;
  }
  m_line.Wake();
  SetError(EBUS_OK);
}

// ---- the bus thread -------------------------------------------------------------------------------------

bool TeBusEngine::Stopping(uint64_t generation) {
  std::lock_guard lock(m_mutex);
  return m_generation != generation;
}

int TeBusEngine::Next(Clock::time_point deadline) {
  for (;;) {
    const int b = m_line.ReadByte(deadline);
    if (b == TeBusLine::kGone) m_gone = true;
    if (b != TeBusLine::kWoken) return b;
    if (Stopping(m_busGeneration)) return TeBusLine::kWoken;
  }
}

void TeBusEngine::BusLoop(uint64_t generation) {
  m_busGeneration = generation;
  m_gone = false;
  m_lastByte = Clock::now();
  m_passive.Active = false;
  for (;;) {
    std::shared_ptr<TRequest> req;
    bool autoSyn = false;
    int autoSynMs = DefaultAutoSynMs;
    {
      std::lock_guard lock(m_mutex);
      if (m_generation != generation) return;
      req = m_pending;
      autoSyn = m_autoSyn && m_kind == EBUS_KIND_VXD;
      autoSynMs = m_autoSynMs;
    }
    auto now = Clock::now();
    if (req) {
      if (now >= req->Deadline) {
        Complete(req, false, req->LastFailure);
        continue;
      }
      if (now >= req->SynDeadline) {
        Complete(req, false, EBUS_ERR_NO_SYN);
        continue;
      }
    }
    auto wake = now + std::chrono::milliseconds(100);
    if (req) wake = std::min({wake, req->Deadline, req->SynDeadline});
    if (autoSyn) {
      const auto due = m_lastByte + std::chrono::milliseconds(autoSynMs);
      if (due <= now) {
        // The echo comes back as a SYN like any other and may start a telegram.
        if (!m_line.WriteByte(kSyn)) m_gone = true;
        m_lastByte = now;
        if (!m_gone) continue;
      }
      wake = std::min(wake, due);
    }
    const int b = m_gone ? TeBusLine::kGone : m_line.ReadByte(wake);
    if (b == TeBusLine::kGone) {
      Vanished(req);
      return;
    }
    if (b < 0) continue;  // time passed or woken: look at the state again
    m_lastByte = Clock::now();
    if (b != kSyn) {
      PassiveFeed(uint8_t(b));
      continue;
    }
    PassiveReset();
    if (req) req->SynDeadline = m_lastByte + SynWait;
    if (m_lockLeft > 0) {
      --m_lockLeft;
      continue;
    }
    if (!req) continue;
    switch (Transact(*req)) {
      case TOutcome::Lost:
        break;
      case TOutcome::Repeat:
        if (req->Repeats++ < 1) break;  // the telegram is repeated once, at the next SYN
        Complete(req, false, req->LastFailure);
        m_lockLeft = StopCounterNow();
        break;
      case TOutcome::Done:
        Complete(req, req->Ok, req->Error);
        m_lockLeft = StopCounterNow();
        break;
      case TOutcome::Abort:
        if (m_gone) {
          Vanished(req);
        } else {
          Complete(req, false, EBUS_ERR_NOT_CONNECTED);
        }
        return;
    }
  }
}

int TeBusEngine::StopCounterNow() {
  std::lock_guard lock(m_mutex);
  return m_stopCounter;
}

void TeBusEngine::Vanished(const std::shared_ptr<TRequest>& req) {
  m_line.Close();
  {
    std::lock_guard lock(m_mutex);
    m_connected = false;
    m_kind = 0;
    m_configMode = false;
  }
  std::shared_ptr<TRequest> pending;
  {
    std::lock_guard lock(m_mutex);
    pending = m_pending;
  }
  if (req) Complete(req, false, EBUS_ERR_PORT);
  if (pending) Complete(pending, false, EBUS_ERR_PORT);
}

TeBusEngine::TOutcome TeBusEngine::Fail(TRequest& r, int32_t error, bool releaseBus) {
  if (releaseBus && !m_line.WriteByte(kSyn)) {
    m_gone = true;
    return TOutcome::Abort;
  }
  r.Ok = false;
  r.Error = error;
  return TOutcome::Done;
}

TeBusEngine::TOutcome TeBusEngine::Transact(TRequest& r) {
  const uint8_t own = r.Symbols[0];
  const std::vector<uint8_t> wire = Framed(r.Symbols);
  auto byteDeadline = [] { return Clock::now() + ByteWait; };

  // Arbitration: the address goes out alone, and what comes back decides.
  // SYNs before it were on the line ahead of our byte. Its echo has one
  // deadline however many SYNs come: when only SYNs come back, our byte was
  // lost in one of them (a SYN generator that did not wait for us) and the
  // bus is tried again at a later SYN.
  if (!m_line.WriteByte(own)) {
    m_gone = true;
    return TOutcome::Abort;
  }
  const auto echoBy = byteDeadline();
  bool synSeen = false;
  int b;
  while ((b = Next(echoBy)) == kSyn) synSeen = true;
  if (b == TeBusLine::kGone || b == TeBusLine::kWoken) return TOutcome::Abort;
  if (b == TeBusLine::kTimeout && synSeen) {
    r.LastFailure = EBUS_ERR_COLLISION;
    PassiveReset();
    return TOutcome::Lost;
  }
  if (b == TeBusLine::kTimeout) return Fail(r, EBUS_ERR_NO_ANSWER, false);  // not even an echo
  if (b != own) {
    // Another master won; its telegram has begun with this byte.
    r.LastFailure = EBUS_ERR_ARBITRATION;
    PassiveReset();
    PassiveFeed(uint8_t(b));
    return TOutcome::Lost;
  }

  // The rest of the telegram, every byte checked as it comes back.
  if (!m_line.Write(wire.data() + 1, wire.size() - 1)) {
    m_gone = true;
    return TOutcome::Abort;
  }
  for (size_t i = 1; i < wire.size(); ++i) {
    b = Next(byteDeadline());
    if (b == TeBusLine::kGone || b == TeBusLine::kWoken) return TOutcome::Abort;
    if (b != wire[i]) {
      // Somebody else is on the line (or nobody answers at all): step back
      // without a SYN of our own, the bus gets one from its generator.
      r.LastFailure = b == TeBusLine::kTimeout ? EBUS_ERR_NO_ANSWER : EBUS_ERR_COLLISION;
      if (b == kSyn) PassiveReset();
      return TOutcome::Repeat;
    }
  }

  if (r.Type == TRequest::Broadcast) {
    r.Ok = true;
    return m_line.WriteByte(kSyn) ? TOutcome::Done : (m_gone = true, TOutcome::Abort);
  }

  // The receiver's acknowledgement.
  b = Next(byteDeadline());
  if (b == TeBusLine::kGone || b == TeBusLine::kWoken) return TOutcome::Abort;
  if (b == TeBusLine::kTimeout) return Fail(r, EBUS_ERR_NO_ANSWER, true);
  if (b == kSyn) {
    PassiveReset();
    return Fail(r, EBUS_ERR_NO_ANSWER, false);
  }
  if (b == kNack) {
    r.LastFailure = EBUS_ERR_NACK;
    if (!m_line.WriteByte(kSyn)) {
      m_gone = true;
      return TOutcome::Abort;
    }
    return TOutcome::Repeat;
  }
  if (b != kAck) return Fail(r, EBUS_ERR_COLLISION, true);

  if (r.Type == TRequest::MasterMaster) {
    r.Ok = true;
    return m_line.WriteByte(kSyn) ? TOutcome::Done : (m_gone = true, TOutcome::Abort);
  }

  // The slave's answer: NN data CRC; a wrong CRC is refused once and the
  // slave sends it again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    TUnescaper unescape;
    std::vector<uint8_t> symbols;
    uint8_t crc = 0;
    size_t crcAt = SIZE_MAX;
    bool good = false;
    for (;;) {
      b = Next(byteDeadline());
      if (b == TeBusLine::kGone || b == TeBusLine::kWoken) return TOutcome::Abort;
      if (b == TeBusLine::kTimeout) return Fail(r, EBUS_ERR_NO_ANSWER, true);
      if (b == kSyn) {
        PassiveReset();
        return Fail(r, EBUS_ERR_NO_ANSWER, false);
      }
      const bool crcField = symbols.size() == crcAt;
      if (!crcField) crc = CrcStep(crc, uint8_t(b));
      const int s = unescape.Push(uint8_t(b));
      if (s == TUnescaper::kMore) continue;
      if (s == TUnescaper::kBad) break;
      if (crcField) {
        good = s == crc;
        break;
      }
      symbols.push_back(uint8_t(s));
      if (symbols.size() == 1) crcAt = 1 + size_t(symbols[0]);
    }
    if (!good) {
      // Let the rest of a garbled answer pass before refusing it.
      while ((b = Next(Clock::now() + std::chrono::milliseconds(20))) >= 0 && b != kSyn) {
      }
      if (b == kSyn) {
        PassiveReset();
        return Fail(r, EBUS_ERR_CRC, false);
      }
      if (b == TeBusLine::kGone || b == TeBusLine::kWoken) return TOutcome::Abort;
      if (!m_line.WriteByte(kNack)) {
        m_gone = true;
        return TOutcome::Abort;
      }
      b = Next(byteDeadline());  // the echo of our NACK
      if (b == TeBusLine::kGone || b == TeBusLine::kWoken) return TOutcome::Abort;
      continue;
    }
    if (!m_line.WriteByte(kAck)) {
      m_gone = true;
      return TOutcome::Abort;
    }
    b = Next(byteDeadline());  // the echo of our ACK
    if (b == TeBusLine::kGone || b == TeBusLine::kWoken) return TOutcome::Abort;
    r.Answer.assign(symbols.begin() + 1, symbols.end());
    r.Ok = true;
    return m_line.WriteByte(kSyn) ? TOutcome::Done : (m_gone = true, TOutcome::Abort);
  }
  return Fail(r, EBUS_ERR_CRC, true);
}

// ---- telegrams of other masters -------------------------------------------------------------------------

void TeBusEngine::PassiveReset() {
  m_passive.Active = true;
  m_passive.Symbols.clear();
  m_passive.Crc = 0;
  m_passive.CrcAt = SIZE_MAX;
  m_passive.Escape = false;
}

void TeBusEngine::PassiveFeed(uint8_t raw) {
  auto& p = m_passive;
  if (!p.Active) return;
  const bool crcField = p.Symbols.size() == p.CrcAt;
  if (!crcField) p.Crc = CrcStep(p.Crc, raw);
  int s = raw;
  if (p.Escape) {
    p.Escape = false;
    if (raw > 0x01) {
      p.Active = false;
      return;
    }
    s = raw == 0x00 ? kEscape : kSyn;
  } else if (raw == kEscape) {
    p.Escape = true;
    return;
  }
  if (crcField) {
    p.Active = false;  // whatever follows up to the next SYN is not ours to read
    Deliver(p.Symbols, uint8_t(s) == p.Crc);
    return;
  }
  p.Symbols.push_back(uint8_t(s));
  if (p.Symbols.size() == 1 && !IsMasterAddress(p.Symbols[0])) p.Active = false;
  if (p.Symbols.size() == 5) p.CrcAt = 5 + size_t(p.Symbols[4]);
}

void TeBusEngine::Deliver(const std::vector<uint8_t>& symbols, bool crcOk) {
  const uint8_t source = symbols[0], target = symbols[1];
  if (source == target || !IsMasterAddress(target)) return;
  bool ours = false;
  {
    std::lock_guard lock(m_mutex);
    for (auto& [handle, h] : m_handles) {
      if (h.Address != target) continue;
      ours = true;
      if (!crcOk) continue;
      if (h.Received.size() >= QueueLimit) h.Received.pop_front();
      h.Received.push_back(TTelegram{source, symbols[2], symbols[3], {symbols.begin() + 5, symbols.end()}});
      if (h.Callback) m_notes.push_back(TNote{h.Callback, handle, source, int32_t(symbols.size() - 5)});
    }
  }
  if (!ours) return;
  if (!m_line.WriteByte(crcOk ? kAck : kNack)) m_gone = true;
  if (crcOk) m_noteCv.notify_all();
}
