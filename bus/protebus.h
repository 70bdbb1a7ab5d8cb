#pragma once
// The eBUS protocol: devices on an eBUS two-wire heating bus, reached through
// the eBUS driver library (bus/ebus_dyn.h), which frames, arbitrates and
// answers on the bus. Over it the protocol reads device memory with the
// service 50 00 (master to slave, answered at once by the library call) and
// writes it with 50 01 (master to master, acknowledged later by the device's
// own master telegram 50 02 [00], which the library hands over through the
// data callback). Raw requests (TXChgBytes_eBus) go out as they are.
//
// Payload of the memory services (the library adds the eBUS framing):
//   [CRC-8, polynomial 0x5C, of what follows]
//   [page change: 06 page (read) / 05 page (write)]  when the high address byte changes
//   per run of items: [command][address low] (read) or [command][address low][values] (write)
// Command byte: low nibble the memory class (reads D 1, R 2, X 3, G 4, C 5;
// writes S 1, W 2, Y 3, P 4, Z 6), high nibble the number of further
// consecutive items. Letters without a code are passed over.
//
// Only the idle service dispatches (run): the action timer carries the
// write acknowledgement time-out (action 1, 5000 ms) and an idle tick after
// a finished buffer (action 2), never the queue (action 5).
//
// The library calls back from a thread of its own. The callback only posts
// the handle into the user-interface thread; there the telegram is fetched,
// and only while the library is loaded and a protocol still holds that
// handle.

#include <QByteArray>
#include <QString>
#include <vector>

#include "bus/busprot.h"
#include "bus/linksettings.h"
#include "ebusdriver/ebus32api.h"

// eBusSettings, the settings the protocol connects with, is part of the
// link settings record (bus/linksettings.h); the set-up dialog edits a copy.

// The data callback handed to the library with every handle.
extern "C" void EBUS_CALL eBusDataCallback(int32_t handle, int32_t source, int32_t length);

// How a read answer of the library is taken.
enum class TeBusReadAnswer { Valid, WrongLength, BadStatus };

class TeBusProtocol : public TBusProtocol {
  Q_OBJECT
 public:
  // Send attempts when the settings hold none in 1..25.
  static constexpr int DefaultRepeatCount = 3;
  static constexpr int MaxRepeatCount = 25;
  // The adapter's stop counter lies in 1..MaxStopCounter; others are not written.
  static constexpr int MaxStopCounter = 25;
  // Most answer bytes the library hands over.
  static constexpr int AnswerSize = EBUS_ANSWER_SIZE;
  // Payload limits (without the CRC): a read takes a further item only while
  // length + items packed + 2 stays below ReadLimit; a write is at most
  // WriteLimit bytes.
  static constexpr int ReadLimit = 16;
  static constexpr int WriteLimit = 7;

  // Does not load the library: Open does.
  explicit TeBusProtocol(QObject* owner = nullptr);
  // Closes: a current buffer fails, the handle is freed, the library unloaded.
  ~TeBusProtocol() override;

  // Nothing while a library send is in progress. A write buffer whose run was
  // acknowledged sends its next run; otherwise the due buffers are started.
  void Dispatch() override;
  void StartService() override;
  // Action 1: 5000 ms; action 2: 1000 ms; every other action stops the timer.
  void TimeOutStart(qint32 action, char ch) override;
  // Action 1: the write acknowledgement did not come.
  void TimeOut() override;
  // Loads the library and connects with eBusSettings; answers IsOpen. Open
  // while open answers true and changes nothing.
  bool Open() override;
  bool Close() override;
  bool IsOpen() const override { return Handle != 0; }
  // "COM" + eBusSettings.Port while open, else empty.
  QString GetPortName() const override;
  void run() override;
  QString GetStatusText() const override;
  QString GetTimerText() const override;
  void RemoveService(TXChgBytes* buffer) override;
  // A blocking read of one run of buffer's read items (from item 0); item 0
  // gets answer byte 1, which is answered. -1 without a buffer, with a buffer
  // that is queued or in transfer, when closed, when the send fails and when
  // the answer is shorter than 2 bytes or its status is not 0. The buffer in
  // transfer goes back to the head of the queue, to start over.
  qint32 TelXchg(char cmd, quint16 addr, TXChgBytes* buffer, quint8 value) override;
  void ShowSetup() override;
  void ShowSetupLevel(int level) override;
  void EndOfService() override;
  void FailService() override;

  // Disconnects and frees the handle while open (a refused disconnect keeps
  // it and stops); with flag a new handle is allocated on the library's
  // present connection.
  void Reconnect(bool flag);

  // Packs the next run of buffer's read (write) items after RunIndex up to
  // item last into Payload (without CRC); RunIndex := the last item taken
  // (passed-over letters included), RunLink := the run's device. A run holds
  // the items of one device only.
  void PackRead(const TXChgBytes& buffer, int last);
  void PackWrite(const TXChgBytes& buffer, int last);
  // Puts the CRC of Payload in front of it; PayloadLen := its length.
  void AppendCrc();
  // The CRC of data: polynomial 0x5C, bits shifted in most significant first.
  static quint8 PayloadCrc(const QByteArray& data);
  // How a read answer of length bytes (answer[0] the status) fits a run of
  // itemCount items.
  static TeBusReadAnswer CheckReadAnswer(const quint8* answer, int length, int itemCount);

  // Sends the runs of the current byte buffer (reads at once, writes one run
  // per acknowledgement).
  void SendRun();
  // Sends the packed write run; the acknowledgement time-out is armed.
  void SendWrite();
  // Sends the current raw buffer.
  void SendRaw();
  void SendMasterToSlave();

  // The library has a master telegram for handle: fetched and handled by the
  // protocol that holds the handle, while the library is loaded. Runs in the
  // user-interface thread (the data callback posts it there).
  static void DeliverCallback(TeBusHandle handle);

  // Test hook: the acknowledgement time-out (action 1) in ms; 0 restores 5000.
  static void SetAckTimeoutForTest(int ms);

  // ---- fields ----
  TeBusHandle Handle = 0;  // the library handle; 0 = not connected
  qint32 ConnKind = 0;     // connection kind answered by the library at connect
  quint8 PCAddress = 0;    // copy of eBusSettings.PCAddress taken at connect
  qint32 RunIndex = -1;    // last item packed into the run in flight
  TBusAddrPtr RunLink;     // bus address of the run's device
  qint32 ErrorCount = 0;   // raised on each failed send, lowered on success
  qint32 RepeatLimit = DefaultRepeatCount;
  QByteArray Payload;  // the packed payload, CRC first once AppendCrc ran
  qint32 PayloadLen = 0;
  bool LibBusy = false;  // a library send is in progress

  // Items of the run in flight, in payload order (passed-over ones left out).
  const std::vector<int>& RunItems() const { return m_runItems; }

 protected:
  void CurrentBufferDestroyed() override;

 private:
  // The library has a master telegram for this protocol's handle.
  void dataArrived();
  void ackArrived(quint8 source);
  void pack(const TXChgBytes& buffer, int last, bool read);
  void resetRunState();
  // Sends the run in Payload as a read; false when the buffer is over (done,
  // failed or no longer current).
  bool readRun(TXChgBytes* b, quint64 serial);
  int repeatCount() const;

  std::vector<int> m_runItems;
  int m_badAnswers = 0;       // read answers in a row that did not fit their run
  int m_ackTimeouts = 0;      // acknowledgement time-outs of the run in flight
  bool m_ackPending = false;  // a write run waits for the device's 50 02
};
