#pragma once
// The FSoE configuration editor without its window: the master (data block
// 21) and slave (data block 22) configurations of a ChipCom device, read by
// K9 and written by K10 block telegrams, each with its CRC in an info number
// (4237, 4356) that the device's block service 0x8006 confirms (K8 blocks
// 0x0E, 0x0F). The window copies its controls into the pages before each
// press and shows the pages after Changed.
//
// Each page has its own flag: its block infos, its read and its CRC read run
// on the page's own buffers, one at a time per page; while a page's flag is
// set, its presses do nothing. The writes are one job of the tool core: the
// pages pressed, master first, behind one mode step (the FSoE table; the mode
// is asked again after programming mode on), each page's K10.1 chunks, its
// CRC cell and its 0x8006 confirmation polled every 500 ms, then programming
// mode off once. A page pressed while the job runs joins it.
//
// A block a device reports with another size than its configuration's is
// refused before anything is sent, and every row is checked before the image
// changes. Every failure ends its job with "Error during data transfer!",
// programming mode off when the job reached it, the flags cleared and the
// hourglass given back. A refused block telegram asks for access; a grant
// resumes the job that waited (only that one), a refusal ends it with "No
// Access". A job refused again after a grant ends with the transfer error:
// a device that refuses whatever the level is not asked without end.

#include <QObject>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>

#include "bus/ccomblocks.h"
#include "tools/ccom/ccomtoolcore.h"
#include "tools/ccom/fsoeimage.h"

class TViewListCCom;

// Waits of the editor.
inline constexpr int FSoEInfoDelayMs = 100;      // K9.0, K10.0, the first K9.1/K10.1
inline constexpr int FSoEAutoK10DelayMs = 500;   // K10.0 after creation
inline constexpr int FSoECellDelayMs = 10;       // the CRC cell's K5 read and K6 write
inline constexpr int FSoEConfirmPollMs = 500;    // the 0x8006 polls

class TFSoECore : public TCComToolCore {
  Q_OBJECT
 public:
  TFSoECore(QObject* requester, IAccessRequests* access, QObject* parent = nullptr);
  ~TFSoECore() override;

  struct TPageFields {
    // ---- the controls (the window copies them in before a press) ----
    QString Id;             // EGrpID_M/_S "ID"
    TFSoEControls Controls;  // the configuration rows, the name and (master) the slave entry shown
    // ---- what the window shows ----
    QString CrcCell;  // "CRC (4237)" / "CRC (4356)"
    QString K9Size, K9TelSize, K9Level;
    QString K10Size, K10TelSize, K10Level, K10Mode;
  };
  std::array<TPageFields, FSoEPages> Pages;
  TPageFields& Page(TFSoEPage p) { return Pages[size_t(p)]; }
  const TFSoEImage& Image() const { return m_image; }
  // The page's flag: one of its own jobs runs, or the write job carries it.
  bool PageBusy(TFSoEPage p) const { return m_task[size_t(p)] != Idle; }

  // ---- presses ----
  void Created();  // K9.0 of both pages now, K10.0 AutoK10DelayMs later (or right after a late K9.0)
  void K9Click(TFSoEPage p);
  void K10Click(TFSoEPage p);
  void ReadClick(TFSoEPage p);          // "Auslesen"
  void PageClick(int step);             // "<" (-1), ">" (+1)
  void WriteClick(TFSoEPage p);         // "&Eintragen"
  void CrcReadClick(TFSoEPage p);       // "Auslesen" of group "Infonummer"
  void ResetClick(TFSoEPage p);         // "Reset"

  TCComJob* BlockJob(TFSoEPage p) const { return m_block[size_t(p)]; }
  TCComJob* CellJob(TFSoEPage p) const { return m_cell[size_t(p)]; }
  int AutoK10DelayMs = FSoEAutoK10DelayMs;

 protected:
  void stopWork() override;
  void modeReady() override;
  void accessAnswered(bool granted) override;
  QString commFailureText() const override;

 private:
  enum TTask { Idle, K9Info, K10Info, Reading, CrcReading, Writing };
  // What is done with each page in the write job.
  enum TWriteStep { WaitsInJob, Blocks, Cell, Confirming };

  std::optional<quint16> blockNumber(TFSoEPage p);
  std::optional<TCComBlockLayout> layout(TFSoEPage p, bool write, bool warn);
  void startInfo(TFSoEPage p, bool write);
  bool send(TFSoEPage p, const TCComBlockStep& step);
  void onBlock(TFSoEPage p, TCComOutcome outcome, const QByteArray& reply);
  void onCell(TFSoEPage p, TCComOutcome outcome);
  void onConfirm(const TCComConfirmResult& r);
  void readDone(TFSoEPage p);
  // A page's own job (not the write job) ends; failed with message when not empty.
  void endPage(TFSoEPage p, const QString& message = QString());
  void nextPage();
  void writeCell(TFSoEPage p);
  void joinJob(TFSoEPage p);

  TFSoEImage m_image;
  std::array<TCComJob*, FSoEPages> m_block{};
  std::array<TCComJob*, FSoEPages> m_cell{};
  std::array<std::unique_ptr<TViewListCCom>, FSoEPages> m_lists;
  std::array<TCComBlockTransfer, FSoEPages> m_transfer;
  std::array<TTask, FSoEPages> m_task{Idle, Idle};
  std::array<bool, FSoEPages> m_k10Pending{false, false};
  std::array<bool, FSoEPages> m_readGranted{false, false};  // the page's read was granted access
  std::array<quint16, FSoEPages> m_blockNr{FSoEMasterBlock, FSoESlaveBlock};
  std::array<QByteArray, FSoEPages> m_writeData;
  std::array<quint16, FSoEPages> m_crc{};
  QTimer m_autoTimer;
  // The write job.
  QList<TFSoEPage> m_queue;                // pages still to write, in order
  std::optional<TFSoEPage> m_current;      // the page being written
  TWriteStep m_step = WaitsInJob;
  bool m_inMode = false;                   // the job is in its mode step
  bool m_closing = false;                  // the job switches programming mode off
  QList<TFSoEPage> m_nextJob;              // pressed while the job was closing: the next job
  // Who waits for access: a page's read, or the write job.
  enum TWaiter { NoWaiter, ReadMaster, ReadSlave, WriteJob };
  TWaiter m_waiter = NoWaiter;
};
