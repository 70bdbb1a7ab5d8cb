#pragma once
// The device-wide block-CRC pass of the info-number windows ("Init All") and
// its one-block form ("InitHW"), widget-free, on a telegram chain of its own.
//
// Programming mode on; then, block after block, the block's CRC (0x8003,
// polled while busy), its check value (BlockConfirmValue) into the block's
// cell, and the next block service by the cell just written or by the block
// just copied (0x8006), as the family's plan says (per generation and
// Copy2KLS); block 11 ends the pass (copied first with
// Copy2KLS), then programming mode off.
//
//  - A refused block service: the transfer error and off, or (as the family's
//    plan says) "Fast-Init abbrechen?": Yes gives up, No sends it again.
//  - A malformed reply (short, or a state neither 0 nor 1) is asked again, at
//    most MaxRepeats times; a busy service gives up at BusyDeadlineMs.
//  - Every way out once programming mode went on switches it off once.
//
// Everything runs in the user-interface thread.

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "devices/infonumber/core/infodata.h"

class TCComChain;
struct TCComChainResult;

// One step of the pass: a block service (code, block), or programming mode off (Code 0).
struct TPassStep {
  quint16 Code = 0;
  quint8 Block = 0;
  bool operator==(const TPassStep&) const = default;
};

// A family's pass: the check cell of each block, and what follows a written
// cell or a copied block (the first row that fits the generation wins, so
// the exceptions stand first).
struct TPassGens {
  int MinGen = 0;
  int MaxGen = 99;
};
struct TPassCell {
  quint8 Block;
  quint16 Cell;
};
struct TPassAfterCell {
  TPassGens When;
  quint16 Cell;
  TPassStep Unticked, Ticked;  // without and with Copy2KLS
};
struct TPassAfterCopy {
  TPassGens When;
  quint8 Block;
  TPassStep Next;
};
struct TBlockPassPlan {
  QList<TPassCell> Cells;
  QList<TPassAfterCell> AfterCell;
  QList<TPassAfterCopy> AfterCopy;
  // A refused block service asks "Fast-Init abbrechen?" (else the transfer error ends the pass).
  bool AsksOnRefusal = false;
  // The block's CRC stands in byte 2 alone (else as the length byte says).
  bool OneByteCrc = false;
};

struct TBlockPassSpec {
  TInfoModel Model{};
  int Gen = 0;
  bool Copy = false;    // chkBxCopy2KLS
  bool HwOnly = false;  // InitHW: block 1, its copy, off
};

// The check cell of a block; 0 when it has none.
quint16 PassCellOf(TInfoModel model, quint8 block);
// The next step after the cell was written; nullopt for a cell the pass does not know.
std::optional<TPassStep> PassNextAfterCell(const TBlockPassSpec& spec, quint16 cell);
// The next step after the block was copied; nullopt for a block the pass does not know.
std::optional<TPassStep> PassNextAfterCopy(const TBlockPassSpec& spec, quint8 block);

class TBlockPass : public QObject {
  Q_OBJECT
 public:
  static inline int StartDelayMs = 100;
  static inline int PollMs = 100;
  static inline int CellDelayMs = 10;
  static inline int RepeatDelayMs = 10;
  static constexpr int MaxRepeats = 5;
  // How long a block service may stay busy; tests may shorten it.
  static inline int BusyDeadlineMs = 60000;

  TBlockPass(QObject* owner, std::function<void(const QString&)> message, QObject* parent = nullptr);
  ~TBlockPass() override;

  bool Start(const TBlockPassSpec& spec);
  bool Running() const { return m_running; }

 signals:
  void Finished(bool ok);

 private:
  void step(const TPassStep& next, int delayMs);
  void onService(const QByteArray& request, const QByteArray& reply);
  void onCell(quint16 cell, const QByteArray& reply);
  void onEnded(const TCComChainResult& result);

  std::function<void(const QString&)> m_message;
  std::unique_ptr<TCComChain> m_chain;
  TBlockPassSpec m_spec;
  bool m_running = false;
  int m_repeats = 0;
};
