#pragma once
// Exchange buffers: every request a window sends to a device travels as one.
// A buffer is a list of exchange items; each item names one byte of one
// memory class of the device (command letter + address), carries the byte to
// write or receives the byte read, and co-owns the bus address of the device
// it belongs to. Two descendants carry one whole telegram instead of byte
// items: TXChgBytes_CCom (info-number telegram) and TXChgBytes_eBus (raw eBUS
// request).
//
// Everything here runs in the user-interface thread.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// The four-byte bus address of a device description. Bytes[1] is the
// device's eBUS master address, Bytes[2] its eBUS slave (bus) address.
// Sorting compares Bytes[2] of the linked records.
struct TBusAddr {
  quint8 Bytes[4] = {0, 3, 8, 0};
};
using TBusAddrPtr = std::shared_ptr<TBusAddr>;

// Command letters; the letter selects the memory class of the device.
constexpr char xcReadEeprom = 'R';
constexpr char xcWriteEeprom = 'W';
constexpr char xcReadRam = 'D';
constexpr char xcWriteRam = 'S';
constexpr char xcReadXram = 'X';
constexpr char xcWriteXram = 'Y';
constexpr char xcReadSfr = 'G';
constexpr char xcWriteSfr = 'P';
constexpr char xcReadCode = 'C';
constexpr char xcReadCcCode = 'H';
constexpr char xcWriteCcCode = 'I';
constexpr char xcXramRelative = 'O';
constexpr char xcAdapter = ':';

// The order in which SortItems arranges the letters: all reads before all
// writes. Letters not in it are dropped by sorting.
inline constexpr char XChgCmdOrder[] = "RDXCGWSYP";

// One exchange item.
struct TXChgByte {
  TXChgByte() = default;
  TXChgByte(char cmd, quint16 addr, quint8 value, TBusAddrPtr link = nullptr)
      : Cmd(cmd), Addr(addr), Value(value), Link(std::move(link)) {}
  static std::unique_ptr<TXChgByte> Create(char cmd, quint16 addr, quint8 value, TBusAddrPtr link = nullptr) {
    return std::make_unique<TXChgByte>(cmd, addr, value, std::move(link));
  }

  char Cmd = 0;      // command letter
  quint16 Addr = 0;  // address within the memory class of the letter
  quint8 Value = 0;  // byte to write, or the byte read once answered
  TBusAddrPtr Link;  // bus address of the device; null = tied to no device
};

enum TXChgState : quint8 { xsIdle = 0, xsQueued = 1, xsBusy = 2 };

class TXChgBytes;
// Called by every buffer's destructor (a buffer cancelled in transfer is idle
// but still current), so that the protocol layer can unlink one it holds. The
// buffer is half destroyed by then: the hook may only compare and unlink the
// pointer, never call into it.
using TXChgUnlinkHook = std::function<void(TXChgBytes*)>;
// Installs the hook (an empty function removes it); answers the previous one.
TXChgUnlinkHook SetXChgUnlinkHook(TXChgUnlinkHook hook);

// The range message for index, as shown by XChgBytes and the reporting getters.
QString XChgRangeMessage(qint64 index);

class TXChgBytes : public QObject {
  Q_OBJECT
 public:
  // An empty idle buffer. owner is only remembered (no QObject parent):
  // the window keeps and frees its buffers itself. Wnd is set by the caller.
  explicit TXChgBytes(QObject* owner = nullptr);
  ~TXChgBytes() override;

  // --- the list's own operations; the buffer owns its items ---
  // Appends item (null is ignored and answers -1); answers its index.
  int Add(std::unique_ptr<TXChgByte> item);
  // Appends a new item with these fields; answers its index.
  int Add(char cmd, quint16 addr, quint8 value = 0, TBusAddrPtr link = nullptr);
  int Count() const { return int(m_items.size()); }
  // Releases every item.
  void Clear();
  // Releases item i; false (and nothing changed) when i is out of range.
  bool Delete(int i);
  // Item i without any message; null when out of range.
  TXChgByte* Items(int i) const;
  TXChgByte* operator[](int i) const { return Items(i); }

  // --- exchange operations ---
  // Sets DueTick to now + delayMs (0 or less: due at once) and IsRead from the
  // first item's letter. False, and nothing changed, when the buffer is empty
  // or not idle.
  virtual bool Schedule(qint64 delayMs);
  // Sets an active buffer idle (true); false when it already was. Does not
  // take the buffer out of the protocol's queue.
  bool Cancel();
  // Selects items first..last counted from 1; first below 1 counts as 1, last
  // below 1 or above Count as Count. FirstIndex > LastIndex is an empty range.
  void SetRange(int first, int last);
  // Appends one item per address fromAddr..toAddr (none when toAddr <
  // fromAddr), then selects all items of the buffer.
  void AddRange(char cmd, quint16 fromAddr, quint16 toAddr, TBusAddrPtr link = nullptr);
  // Orders the items by XChgCmdOrder, within a letter by address where the
  // items may be compared; drops items with other letters. Keeps the range.
  void SortItems();
  // Stores an answered byte into item CurIndex, posts WM_XCHG_ITEM_DONE
  // (WParam = that index, LParam = this buffer) to Wnd and moves CurIndex on.
  // Does nothing when CurIndex has no item.
  void StoreReply(quint8 value);

  // Item i; null after the range message when i is out of range.
  TXChgByte* XChgBytes(int i) const;
  // Fields of item i; out of range: -1, -1, ' ', with the range message only
  // when report is true.
  int GetAddr(int i, bool report = false) const;
  int GetValue(int i, bool report = false) const;
  char GetCmd(int i, bool report = false) const;

  // page[Addr mod 256] := Value for every item.
  void CopyToPage(std::span<quint8, 256> page) const;
  // image[Addr] := Value for every item with letter exactly 'R' or 'W'. Items
  // whose address lies outside the image are skipped; the answer is false
  // when any was, and with report the range message names the first such
  // address (one message per call).
  bool CopyToImage(std::span<quint8> image, bool report = false) const;
  bool CopyToImage(QByteArray& image, bool report = false) const;

  // --- fields ---
  QPointer<QObject> Owner;  // null: the protocol finishes the buffer at once, sending nothing
  QPointer<QObject> Wnd;    // receiver of the result messages
  TXChgState State = xsIdle;
  qint64 DueTick = 0;          // TickCount from which on the buffer may be sent
  TXChgBytes* Next = nullptr;  // next buffer in the protocol's queue
  int FirstIndex = 0;          // first item to transfer (from 0)
  int LastIndex = -1;          // last item to transfer (from 0)
  int CurIndex = 0;            // item whose answer comes next; WParam of the results
  bool FailReported = false;   // the protocol reported this buffer's failure already
  bool IsRead = false;         // set by Schedule
  bool IsRaw = false;          // one whole telegram instead of byte items
  quint16 MsgId = 0;           // wireless-adapter message id of the telegram in flight

 private:
  void reportRange(qint64 index) const;

  std::vector<std::unique_ptr<TXChgByte>> m_items;
};

enum TEBusKind : quint8 { ebMasterMaster = 0, ebMasterSlave = 1, ebBroadcast = 2 };

// A raw eBUS request. Its items carry no data; the creator adds one 'R' item
// (address 0, value 0, no link) so that the buffer is not empty, sets IsRaw
// and Wnd, then Kind, the addresses, PB, SB, TxCount and TxData. The eBUS
// protocol fills RxCount and RxData.
class TXChgBytes_eBus : public TXChgBytes {
  Q_OBJECT
 public:
  explicit TXChgBytes_eBus(QObject* owner = nullptr) : TXChgBytes(owner) {}

  TEBusKind Kind = ebMasterMaster;
  quint8 DstMaster = 0;  // target master address (master-master)
  quint8 DstSlave = 0;   // target slave address (master-slave)
  quint32 Tag = 0;       // for the owner's own use; the protocol ignores it
  quint8 PB = 0;         // primary command
  quint8 SB = 0;         // secondary command
  quint8 TxCount = 0;    // number of data bytes to send
  qint32 RxCount = 0;    // number of data bytes received
  std::array<quint8, 256> TxData{};
  std::array<quint8, 260> RxData{};
};

// An info-number telegram buffer. Its items carry no data; InitRaw leaves
// one 'R' item so that the buffer is not empty.
class TXChgBytes_CCom : public TXChgBytes {
  Q_OBJECT
 public:
  explicit TXChgBytes_CCom(QObject* owner = nullptr) : TXChgBytes(owner) {}

  // Prepares the buffer for raw telegrams: Wnd := wnd, IsRaw := true,
  // ReplyKind := 9, and exactly one item 'R' 0 0 without link.
  void InitRaw(QObject* wnd);
  static void InitRaw(TXChgBytes_CCom* buffer, QObject* wnd) {
    if (buffer) buffer->InitRaw(wnd);
  }

  // Negative: a single acknowledge byte answering the request is stored as
  // Reply; 0 or more: it is not (a data telegram is stored either way).
  qint32 ReplyKind = 0;
  QByteArray Request;  // the request telegram with its CRC
  QByteArray Reply;    // the whole reply telegram, or the single byte 0x81 / 0x82
};
