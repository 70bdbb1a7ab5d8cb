#pragma once
// The driver behind the exported functions: one connection to one port, the
// handles of the program, and two threads while connected.
//
// The bus thread owns the line. It reads every byte on the bus, answers
// master telegrams addressed to a handle's master address with ACK (or NACK
// when their CRC is wrong), queues them for eBusGetDataFromMaster, runs the
// AutoSyn generator and sends the one telegram a caller waits for: at a SYN,
// after the stop counter's SYNs have passed, it arbitrates with the
// caller's master address, sends the rest, checks every echoed byte and
// takes the answer. The notifier thread calls the data callbacks, so that a
// callback never holds up the bus and may call back into the driver.
//
// A telegram that could not go out within SendBound fails with an error code;
// a telegram already on the bus then is finished first, and the caller waits
// a second longer at most before the send fails with EBUS_ERR_TIMEOUT.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ebusdriver/ebus32api.h"
#include "ebusdriver/ebusline.h"

class TeBusEngine {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds SendBound{3000};  // longest a send may take
  static constexpr std::chrono::milliseconds SynWait{1000};    // no SYN for this long: the bus is dead
  static constexpr std::chrono::milliseconds ByteWait{300};    // an echo, acknowledgement or answer byte
  static constexpr int DefaultAutoSynMs = 50;
  static constexpr int DefaultStopCounter = 1;
  static constexpr size_t QueueLimit = 64;  // received telegrams kept per handle
  static constexpr int32_t LibraryVersion = 100;
  static constexpr int32_t DriverVersion = 100;

  static TeBusEngine& Instance();
  ~TeBusEngine();

  int32_t LastError() const;

  bool SetPortLocation(uint8_t port, const char* location);
  void Connect(uint8_t port, int32_t kind);
  void ConnectByDialog();
  bool Disconnect();
  bool IsConnected();
  int32_t ConnectionKind();

  TeBusHandle AllocHandle(uint8_t pcAddress, TeBusDataCallback callback);
  void FreeHandle(TeBusHandle handle);

  bool SendMasterToSlave(TeBusHandle handle, uint8_t slave, uint8_t pb, uint8_t sb, const uint8_t* data,
                         int32_t length, uint8_t* answer, int32_t* answerLength);
  bool SendMasterToMaster(TeBusHandle handle, uint8_t master, uint8_t pb, uint8_t sb, const uint8_t* data,
                          int32_t length);
  bool SendBroadcast(TeBusHandle handle, uint8_t pb, uint8_t sb, const uint8_t* data, int32_t length);
  bool GetDataFromMaster(TeBusHandle handle, uint8_t* source, uint8_t* pb, uint8_t* sb, uint8_t* data,
                         int32_t* length);

  bool SetConfigMode(int32_t mode);
  bool GetStopCounter(int32_t* counter);
  bool SetStopCounter(int32_t counter);
  void SetAutoSyn(bool on);
  void SetAutoSynTime(int32_t ms);

 private:
  struct TTelegram {
    uint8_t Source = 0, PB = 0, SB = 0;
    std::vector<uint8_t> Data;
  };
  struct THandle {
    uint8_t Address = 0;
    TeBusDataCallback Callback = nullptr;
    std::deque<TTelegram> Received;
  };
  struct TNote {
    TeBusDataCallback Callback = nullptr;
    TeBusHandle Handle = 0;
    int32_t Source = 0, Length = 0;
  };
  struct TRequest {
    enum Kind { MasterSlave, MasterMaster, Broadcast } Type = MasterSlave;
    std::vector<uint8_t> Symbols;  // QQ ZZ PB SB NN data
    Clock::time_point Deadline, SynDeadline;
    int Repeats = 0;  // repeats taken after a NACK or a collision
    int32_t LastFailure = EBUS_ERR_TIMEOUT;
    bool Done = false, Ok = false;
    int32_t Error = 0;
    std::vector<uint8_t> Answer;
  };
  enum class TOutcome { Done, Lost, Repeat, Abort };

  TeBusEngine() = default;
  void SetError(int32_t code) const;
  bool Submit(const std::shared_ptr<TRequest>& request);
  // Ends both threads (a stop raises the generation they were started
  // with), fails a waiting send and closes the line.
  void StopThreads();
  void NotifyLoop(uint64_t generation);
  void Complete(const std::shared_ptr<TRequest>& r, bool ok, int32_t error);
  // Bus thread.
  void BusLoop(uint64_t generation);
  bool Stopping(uint64_t generation);
  int StopCounterNow();
  void Vanished(const std::shared_ptr<TRequest>& req);
  int Next(Clock::time_point deadline);  // a byte, or a TeBusLine code (kWoken only when stopping)
  TOutcome Transact(TRequest& r);
  TOutcome Fail(TRequest& r, int32_t error, bool releaseBus);
  void PassiveReset();
  void PassiveFeed(uint8_t raw);
  // A master telegram read off the bus; answered and queued when it is
  // addressed to a handle.
  void Deliver(const std::vector<uint8_t>& symbols, bool crcOk);

  mutable std::mutex m_mutex;
  std::condition_variable m_doneCv;    // a request completed
  std::condition_variable m_noteCv;    // notes to call, or stop
  std::condition_variable m_calledCv;  // a callback returned
  std::mutex m_sendMutex;              // one send at a time

  TeBusLine m_line;
  std::thread m_busThread, m_noteThread;
  uint64_t m_generation = 0;
  bool m_connected = false;
  int32_t m_kind = 0;
  bool m_configMode = false;
  int32_t m_stopCounter = DefaultStopCounter;
  bool m_autoSyn = false;
  int32_t m_autoSynMs = DefaultAutoSynMs;
  std::map<int, std::string> m_locations;
  std::map<TeBusHandle, THandle> m_handles;
  TeBusHandle m_nextHandle = 1;
  std::shared_ptr<TRequest> m_pending;
  std::deque<TNote> m_notes;
  TeBusHandle m_calling = 0;

  // Bus thread only.
  uint64_t m_busGeneration = 0;
  bool m_gone = false;  // the line vanished
  int m_lockLeft = 0;   // SYNs still to let pass before arbitrating
  Clock::time_point m_lastByte;
  struct {
    bool Active = false;
    std::vector<uint8_t> Symbols;
    uint8_t Crc = 0;
    size_t CrcAt = 0;  // number of symbols before the CRC, once NN is known
    bool Escape = false;
  } m_passive;
};
