#pragma once
// The SPI test window without widgets. It works on the description of the
// device table's current entry, or on a symbol file chosen as the developer
// tools choose one (an empty or invalid choice closes the window).
//
// The poll (ProcessXChg) reads the rows of the window's table every PeriodMs
// once "Com starten" started it, never by itself; "Com stoppen", a failed
// poll (told as "Error during data transfer!") and closing end it. Each
// answer shows the row's number and its combo box's item; bus_err_u8 picks
// the bus error text at the end of each cycle. The commands write their byte
// with the variable's own write letter, once per click. The cold start and,
// under ChipCom, programming mode go out as raw telegrams whose answers are
// not evaluated, except that a "programming mode on" not acknowledged asks
// for access.

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "bus/ccomjob.h"
#include "core/viewlist.h"
#include "tools/common/toolcore.h"

class IAccessRequests;
class TProcessPoller;
class TWindowContext;

class TSpiCore : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* FormName = "frmSPI";
  // Tests may shorten them.
  static inline int PeriodMs = 200;
  static inline int CommandDelayMs = 10;
  static inline int RawDelayMs = 100;
  // K8_COMMAND code of the cold start.
  static constexpr quint16 ColdStartCode = 0x01C7;

  // requester: the window that asks for access and gets its result.
  TSpiCore(const TWindowContext& context, QObject* requester, QObject* parent = nullptr);
  ~TSpiCore() override;

  // No description: the window closes.
  bool Empty() const { return !m_device; }
  const std::shared_ptr<TBusDevice>& Device() const { return m_device; }
  QString Caption() const { return m_caption; }
  // The programming-mode pair is offered (ChipCom).
  bool ProgModeShown() const;

  bool StartCom();
  void StopCom();
  bool Running() const { return m_running; }
  // The command of a button of the table (BtnResetSpiError, ...).
  bool Command(const QString& button);
  // A command's write is under way (a click then sends nothing).
  bool CommandBusy() const { return m_tool->Engine.Busy(m_commandPage); }
  bool ColdStart();
  bool ProgMode(bool on);

  // Per row of the table: the edit's text and the combo box's item (-1: none).
  const QStringList& RowTexts() const { return m_texts; }
  const QList<int>& RowItems() const { return m_items; }
  int BusErrorItem() const { return m_busError; }

  TProcessPoller& Poller() { return *m_poller; }
  TCComJob& ColdStartJob() { return *m_coldStart; }
  TCComJob& ProgModeJob() { return *m_progMode; }
  TToolCore& Tool() { return *m_tool; }
  void Close();

 signals:
  void Changed();

 private:
  void choose(const TWindowContext& context);
  void onItem(int i);
  void onCycle();
  void onFailed();

  std::unique_ptr<TToolCore> m_tool;
  std::shared_ptr<TBusDevice> m_device;
  IAccessRequests* m_access = nullptr;
  QObject* m_requester = nullptr;
  QString m_caption;
  TViewList m_list;
  TProcessPoller* m_poller = nullptr;
  TCComJob* m_coldStart = nullptr;
  TCComJob* m_progMode = nullptr;
  int m_commandPage = -1;
  QStringList m_texts;
  QList<int> m_items;
  int m_busError = 0;
  bool m_running = false;
  bool m_closed = false;
};
