#pragma once
// The network parameter tool without its window: the network name in a data
// block (K9 read, K10 write) and the IP address, subnet mask and gateway in
// the info numbers 4206..4211 (K5 read, K6 write), with the write's mode
// step, the block-CRC confirmation of K8 block 0x0C and programming mode off.
// The window copies its controls into the fields before each press and shows
// the fields after Changed.
//
// Four buffers, as the device expects them apart: the block job (K9/K10), the
// info job (K5/K6 and the check cell 4205), the confirmation (K8 services)
// and the mode step (K2). One job at a time: while Busy() the presses do
// nothing. Every way a job fails ends it the same way: programming mode off
// when the job reached it, then the message, the busy flag cleared and the
// hourglass given back. A refused block telegram asks for access, and a
// grant starts that block read or write again; a refused grant ends the job
// with "No Access", as does a level still too low after a grant.
//
// Addresses are four decimal octets 0..255 ("a.b.c.d"), stored as a + 256 b
// and c + 256 d; the network name must fit the block's size in 8-bit
// characters. Bad input is refused before anything is sent.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <optional>

#include "bus/ccomblocks.h"
#include "tools/ccom/ccomtoolcore.h"

// The network info numbers: IP 4206/4207, subnet 4208/4209, gateway 4210/4211.
inline constexpr quint16 NetFirstInfoNr = 4206;
inline constexpr int NetInfoNrs = 6;
// The check cell of K8 block 0x0C, which holds the network settings.
inline constexpr quint16 NetCellInfoNr = 4205;
inline constexpr quint8 NetConfirmBlock = 0x0C;
// Waits of the tool.
inline constexpr int NetInfoDelayMs = 100;        // K9.0, K10.0, the first K9.1
inline constexpr int NetAutoK10DelayMs = 500;     // K10.0 after creation
inline constexpr int NetBlockWriteDelayMs = 200;  // the first K10.1
inline constexpr int NetReadDelayMs = 10;         // K5 reads, the first K6 write
inline constexpr int NetWriteNextDelayMs = 100;   // the next K6 write
inline constexpr int NetSettleMs = 1200;          // after the block write and after the K6 writes
inline constexpr int NetCellDelayMs = 10;

// "a.b.c.d" with four decimal octets 0..255 as the two 16-bit values
// a + 256 b and c + 256 d; nullopt otherwise.
std::optional<std::array<quint16, 2>> NetPackAddress(const QString& text);
// The two values as "a.b.c.d".
QString NetUnpackAddress(quint16 low, quint16 high);

class TNetworkCore : public TCComToolCore {
  Q_OBJECT
 public:
  // requester: the window that asks for access and gets WM_ACCESS_RESULT
  // (its hourglass, too); access may be null (nobody asks).
  TNetworkCore(QObject* requester, IAccessRequests* access, QObject* parent = nullptr);
  ~TNetworkCore() override;

  // ---- the controls (the window copies them in before a press) ----
  QString Name, IpAdr, SubNetAdr, GatewayAdr;  // EdtName, EdtIPAdr, EdtSubNetAdr, EdtGatewayAdr
  QString Id = QStringLiteral("1");             // EGrpID "ID"
  bool AutoK5K6 = true;                         // ChkBxAutoK5_6

  // ---- what the window shows ----
  QString K9Size, K9TelSize, K9Level;              // EGrpK9_0
  QString K10Size, K10TelSize, K10Level, K10Mode;  // EGrpK10_0
  QString NameHint;                                // EdtName's hint: the block as read
  std::array<QString, NetInfoNrs> InfoValues;      // EgrpInfonr "4206".."4211"

  // ---- presses ----
  void Created();          // FormCreate: K9.0 now, K10.0 NetAutoK10DelayMs later (or right after K9.0)
  void K9Click();          // BtnK9_0
  void K10Click();         // BtnK10_0
  void ReadClick();        // "&Read"
  void WriteClick();       // "&Write" (BtnGetMode)
  void ProgModeClick(bool on);  // the hidden ProgMode buttons
  void BlockWriteClick();  // BtnWriteNetwork
  void K5ReadClick();      // BtnK5Read
  void K6WriteClick();     // BtnK6Write

  TCComJob* BlockJob() const { return m_block; }
  TCComJob* InfoJob() const { return m_info; }

  int SettleMs = NetSettleMs;

 protected:
  void stopWork() override;
  void modeReady() override;
  void accessAnswered(bool granted) override;

 private:
  enum TTask {
    Idle,
    K9Info,
    K10Info,
    ReadName,
    ReadAddresses,
    WriteMode,     // the mode step (and a wait for access)
    WriteName,
    WriteSettle,   // the waits of NetSettleMs
    WriteAddresses,
    Confirming,
    WriteCell,
    ProgModeOnly,  // a hidden ProgMode button
  };
  void begin(TTask task);
  bool startBlock(const TCComBlockStep& step, int firstDelayMs);
  void blockStep(const TCComBlockStep& step);
  void onBlock(TCComOutcome outcome, const QByteArray& request, const QByteArray& reply);
  void onInfo(TCComOutcome outcome, const QByteArray& request, const QByteArray& reply);
  void onConfirm(const TCComConfirmResult& result);
  std::optional<quint16> blockNumber();
  // The addresses into values; the message naming the first bad one, or empty.
  QString checkAddresses(std::array<quint16, NetInfoNrs>* values);
  bool checkName(const TCComBlockLayout& layout, QByteArray* bytes);
  void readNext(quint16 from);
  void writeNext(int delayMs);
  // The wait of SettleMs, then the K6 writes (or the confirmation).
  void settle(bool confirm);
  void startConfirm();
  void startCopy();
  void k10AfterK9();
  bool startInfo(const QByteArray& telegram, qint32 replyKind, int delayMs);

  TCComJob* m_block = nullptr;
  TCComJob* m_info = nullptr;
  QTimer m_autoTimer;   // AutoTimer
  QTimer m_settle;      // the settle waits
  TCComBlockTransfer m_transfer;
  TTask m_task = Idle;
  bool m_k10Pending = false;
  bool m_copyRunning = false;     // the 0x8006 step of the confirmation
  quint16 m_blockNr = 1;
  QByteArray m_nameBytes;
  std::array<quint16, NetInfoNrs> m_values{};
  std::array<quint16, NetInfoNrs> m_lastRead{};
  bool m_haveRead = false;
  QList<quint16> m_toWrite;
  bool m_confirmAfterSettle = false;
};
