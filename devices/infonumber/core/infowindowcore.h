#pragma once
// The widget-free core of an info-number device window. It owns one raw
// exchange buffer per role (and is their Wnd), runs the window's jobs on them
// and routes every protocol message to the job or handler of the buffer it
// names. What differs between windows is data (TInfoWindowConfig) and a few
// hooks; the core reaches its window only through IInfoWindowView.
//
//  - Jobs: one row per job (number, buffer role, list, level, the controls
//    that start each action). A job is Idle, Running(action) or
//    WaitingAccess(action, level); a job holds the window's busy cursor while
//    it runs. A list job reads its list two numbers at a time until it wraps
//    (next read ListReadDelayMs later) and writes the changed numbers (next
//    write the job's WriteDelayMs later); completion goes to a hook.
//  - Failures: the config's table maps role x event to a reaction. A refused
//    list telegram (0x82) shows "Error Infonumber: " + the number and ends the
//    job; a time-out never counts as an access refusal.
//  - Read gate: a gated read first reads the identity steps (each
//    GateStepDelayMs after the last) and goes on only when the identity
//    equals VariantIdentity (an empty one never does); otherwise
//    strcDifferentDevice and the job ends.
//  - Access: a job that needs access waits; the core asks the access road as
//    the requester, and WM_ACCESS_RESULT 1 resumes the first waiting job in
//    the resume order with its own action, 0 ends every waiting job. A run
//    that a grant started and that the device refuses again ends with the
//    transfer error instead of asking again.
//  - Poll: the process image is asked for while the process page is shown,
//    again RequeueMs after each reply; a watchdog restarts it.
//  - Close: from then on nothing is sent and late replies are dropped; the
//    buffers are taken out of the protocol and freed.
//
// Everything runs in the user-interface thread.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "core/chipcomcodes.h"
#include "core/xchgbyte.h"

class IAccessRequests;
class TViewListCCom;

// What the core needs of its window.
class IInfoWindowView {
 public:
  virtual ~IInfoWindowView() = default;
  virtual void EnableControl(const QString& name, bool enabled) = 0;
  virtual void ShowControl(const QString& name, bool visible) = 0;
  // A message box with text (already in the window's language).
  virtual void Message(const QString& text) = 0;
  // The index of the page shown (0: the process page).
  virtual int ActivePage() const = 0;
};

enum class TInfoAction { Read, Write, Clear };
enum class TInfoJobState { Idle, Running, WaitingAccess };
// The protocol's reports about a buffer, as the failure table names them.
enum class TInfoEvent { TimeOut, Refusal, Rejected, Busy, Denied, WrongVersion, OtherProtocol };
// How a window tests the protocol before it sends.
enum class TInfoProtocolTest {
  CComOpen,  // a protocol named "CCOM" (any case) that is open
  None,      // any protocol at all
};

// One buffer: its role name, the telegram it holds at creation (without CRC;
// empty: none) and its reply kind.
struct TInfoRoleSpec {
  QString Name;
  QByteArray Telegram;
  qint32 ReplyKind = ReplyKindData;
};

inline constexpr int NoList = -1;

struct TInfoJobSpec {
  int Job = 0;        // the job's number (also its place in the resume order)
  int Role = -1;      // its buffer
  int List = NoList;  // the list it reads and writes (SetList)
  int RequiredLevel = 0;
  // The controls that start each action; the resume clicks them.
  QString ReadEntry, WriteEntry, ClearEntry;
  int WriteDelayMs = 10;  // next write telegram after an answered one
  bool Gated = false;     // its reads go through the read gate
  int IdsPerWrite = -1;     // numbers per write telegram of its list; -1: the config's
  int ListReadDelayMs = -1; // next read telegram after an answered one; -1: the config's
};

// What the core does about an event (bits).
enum TInfoReaction : unsigned {
  irWithdraw = 1u << 0,      // Cancel + RemoveService
  irEndJob = 1u << 1,        // the buffer's job ends (failed)
  irButtons = 1u << 2,       // the buttons hook runs
  irMessage = 1u << 3,       // the row's message
  irNumberMessage = 1u << 4, // "Error Infonumber: " + the refused number
  irRequeue = 1u << 5,       // queued again RequeueMs later, no cursor
  irStopPoll = 1u << 6,      // the process poll and its watchdog stop
  irClose = 1u << 7,         // the window closes itself after the handler
  irAccess = 1u << 8,        // a read or clear waits for access (the road is asked); a write takes
                             // the job rows instead
  irPutBackIdentity = 1u << 9,  // the identity buffer gets its first telegram back
  irKeep = 1u << 10,         // the job stays Running (the protocol repeats)
  irEndGated = 1u << 11,     // every job waiting at the read gate ends
  irAsksScan = 1u << 12,     // after the row's message, strcDifferentDevice ("Different device! Scan,please")
};

// Rows for every role without a row of its own: AnyJobRole for the roles of
// a job, AnyRole for the others.
inline constexpr int AnyJobRole = -1;
inline constexpr int AnyRole = -2;
struct TInfoFailureRow {
  int Role = AnyRole;
  TInfoEvent Event = TInfoEvent::TimeOut;
  unsigned Reaction = 0;
  QString MessageKey;       // language key (strc...), or empty
  QString MessageFallback;  // the text when the key is missing; a plain text when the key is empty
  int RequeueMs = 0;
};

// The process poll.
struct TInfoPollSpec {
  int ProcessRole = -1;  // -1: no poll
  QList<int> ValueRoles; // the slow polls (P40 ...), asked again ValueRequeueMs after a reply
  int RequeueMs = 150;
  int WatchdogMs = 2000;
  int RestartMs = 3000;
  int FailureRestartMs = 1000;
  int ValueRequeueMs = 5000;
  int MinLength = 25;
  int ComAccessByte = 22;
  // Showing the process page: the request and the slow polls due this many ms later (-1: the form's delay).
  int StartMs = -1;
  int ValueStartMs = -1;
  // Another page shown: the slow polls are withdrawn with the process buffer.
  bool WithdrawValuePolls = true;
  // A watchdog tick blanks the display and asks again (RestartMs later); false: it only blanks, at every
  // WatchdogMs, until a reply stops it.
  bool WatchdogRestarts = true;
  // Set: a reply it refuses is not shown and the image is asked for again RejectedRequeueMs later (a short,
  // refused or damaged image of a family that checks its images itself).
  std::function<bool(const QByteArray& reply)> Accept;
  int RejectedRequeueMs = 50;
  // A reply shorter than MinLength is not shown; true: the poll goes on all the same (else it stops until the
  // page starts it again).
  bool ShortRepliesKeepPolling = false;
};

// The identity chain a gated read runs first.
struct TInfoGateSpec {
  int Role = -1;  // -1: no gate
  QList<QList<quint16>> Steps;
  // Numbers whose high byte counts; every other one enters as 0x00 + low byte.
  QList<quint16> WideNumbers;
  int StepDelayMs = 100;
  int JobDelayMs = 100;
  // Another device: the jobs that waited at the gate stay blocked (their entries start nothing) until access
  // is refused (WM_ACCESS_RESULT 0) or the window is opened again; a grant does not run them.
  bool BlocksOnMismatch = false;
};

struct TInfoWindowConfig {
  QList<TInfoRoleSpec> Roles;
  QList<TInfoJobSpec> Jobs;
  QList<int> ResumeOrder;  // job numbers
  QList<TInfoFailureRow> Failures;
  TInfoProtocolTest ProtocolTest = TInfoProtocolTest::CComOpen;
  TInfoPollSpec Poll;
  TInfoGateSpec Gate;
  int ListReadDelayMs = 10;
  int IdsPerRead = 2;
  int IdsPerWrite = 2;

  int RoleIndex(const QString& name) const;
  const TInfoJobSpec* JobSpec(int job) const;
  const TInfoJobSpec* JobOfRole(int role) const;
};

// The busy cursor of one window, counted: the first holder sets it, the last
// one gives the normal cursor back.
class TInfoBusyCursor {
 public:
  ~TInfoBusyCursor() { Reset(); }
  void Acquire();
  void Release();
  void Reset();
  int Count() const { return m_count; }

 private:
  int m_count = 0;
};

// One buffer handed to the protocol.
struct TInfoStartRecord {
  int Role = -1;
  QByteArray Telegram;
  int DelayMs = 0;
};

class TInfoWindowCore : public QObject {
  Q_OBJECT
 public:
  TInfoWindowCore(const TInfoWindowConfig& config, IInfoWindowView* view, IAccessRequests* access,
                  QObject* parent = nullptr);
  ~TInfoWindowCore() override;

  const TInfoWindowConfig& Config() const { return m_config; }
  IInfoWindowView* View() const { return m_view; }

  // ---- buffers -------------------------------------------------------------------------------
  TXChgBytes_CCom* Buffer(int role) const;
  int RoleOf(const QObject* buffer) const;
  // Puts telegram (CRC appended here), empties the reply, sets the reply kind.
  void SetTelegram(int role, QByteArray telegram, qint32 replyKind = ReplyKindData);
  // The same with a whole telegram (CRC included), as the service builders make them.
  void SetRequest(int role, QByteArray request, qint32 replyKind = ReplyKindData);
  // True when the protocol passes the window's test.
  bool ProtocolReady() const;
  // Hands the role's buffer to the protocol due in delayMs; answers Send's
  // answer (false: nothing queued). Nothing is sent once closing.
  bool StartTransfer(int role, int delayMs);
  // Cancel + RemoveService.
  void Withdraw(int role);

  // ---- jobs ----------------------------------------------------------------------------------
  void SetList(int list, TViewListCCom* view);
  TViewListCCom* List(int list) const;
  TInfoJobState State(int job) const;
  TInfoAction Action(int job) const;
  // The job's run was started again by a grant of access (until the job ends).
  bool Granted(int job) const;
  bool Running(int job) const { return State(job) == TInfoJobState::Running; }
  // Running or waiting for access with a write: the write sequence counts it.
  bool PendingWrite(int job) const;
  bool AnyJobActive() const;
  // A list read: the first read telegram into the job's buffer, started
  // (through the gate when the job is gated and viaGate) after delayMs.
  // False: the job was busy or nothing could be queued; the job is then not
  // running.
  bool StartListRead(int job, int delayMs, bool viaGate = true);
  // A running job (a write) waits at the read gate, which starts after
  // delayMs unless it runs already; GatePassed takes it on once the identity
  // matches, a failure ends it. False: nothing could be queued.
  bool StartGate(int job, int delayMs);
  // The job starts (cursor taken) for action; false when it is not idle.
  bool BeginJob(int job, TInfoAction action);
  // The job ends; ok false for a failure. The completion hook runs.
  void EndJob(int job, bool ok);
  // The job waits for access to carry out action at level; the road is asked (on the next turn of the
  // event loop when deferred: a failure reaches the window inside the protocol's own call, and the access
  // dialog talks over that protocol).
  void WaitForAccess(int job, TInfoAction action, int level, bool deferred = false);
  // A telegram of job refused by the device: the job waits for access (as WaitForAccess). In a run a grant
  // started the device refuses whatever the level, and asking again would only loop: the job ends with the
  // transfer error instead.
  void AccessAfterRefusal(int job, TInfoAction action, int level, bool deferred = false);
  int WaitingLevel(int job) const;
  // The job was stopped by another device at the gate (TInfoGateSpec::BlocksOnMismatch).
  bool Blocked(int job) const;

  // ---- identity ------------------------------------------------------------------------------
  QByteArray VariantIdentity;
  QByteArray LastGateIdentity() const { return m_gateIdentity; }

  // ---- poll ----------------------------------------------------------------------------------
  // The process buffer due in delayMs, the slow polls in valueDelayMs (-1: delayMs too); no cursor.
  bool StartPoll(int delayMs, int valueDelayMs = -1);
  bool StopK1 = false;      // "Stop K1": the next reply stops the poll
  int ComAccess = 0;        // the Com-Access byte of the last image seen on another page
  QTimer& Watchdog() { return m_watchdog; }

  // ---- process time-out ----
  // The process time-out timer; the pages shown add their tick rules to its timeout.
  static inline int TimeoutProcessMs = 2000;
  QTimer TimeoutProcess;

  // ---- life ----------------------------------------------------------------------------------
  void Close();
  bool Closing() const { return m_closing; }
  int BusyCount() const { return m_cursor.Count(); }
  // The buffers handed to the protocol, oldest first (the last StartLogSize;
  // what Started reported, also before anyone could connect to it).
  static constexpr int StartLogSize = 512;
  const QList<TInfoStartRecord>& StartLog() const { return m_startLog; }

  // ---- hooks (the window's) ------------------------------------------------------------------
  std::function<void()> Buttons;                                  // SetButtonsForAccessLevel
  std::function<void(int job, TInfoAction action, bool ok)> JobEnded;
  std::function<void(int job)> ListReadComplete;                  // before the job ends (ok)
  // Called from ListReadComplete: the job goes on with telegrams of its own
  // instead of ending with its list (the owner ends it).
  void ContinueAfterList(int job) { m_continued.append(job); }
  // A job's buffer failed: true when the job's owner took the event (the
  // failure table is then not consulted).
  std::function<bool(int role, TInfoEvent event)> JobFailure;
  // The last changed number is written; default: the job ends ok.
  std::function<void(int job)> ListWriteComplete;
  // A job resumed after a grant: the window clicks its entry. Default: a read
  // restarts its list read.
  std::function<void(int job, TInfoAction action)> Resume;
  // Access was refused (WM_ACCESS_RESULT 0): the jobs that waited for it, with their actions, after the core
  // ended them.
  std::function<void(const QList<QPair<int, TInfoAction>>& waited)> AccessRefused;
  std::function<void(int role, TXChgBytes_CCom& buffer)> RoleDone;
  // A buffer without a job or poll failed (after the failure table's reaction).
  std::function<void(int role, TInfoEvent event)> RoleFailed;
  std::function<void(int job)> GatePassed;  // a job that is no read passed the read gate  // roles without a job or poll
  std::function<void(const QByteArray& image)> ShowProcess;
  std::function<void()> BlankProcess;
  std::function<void(int role, int value)> PollValue;
  std::function<void()> CloseWindow;  // the window closes itself (posted)
  // The variant check off: the gate reads its first step only and passes whatever the identity.
  bool NoVariantCheck = false;

 public slots:
  // The watchdog fired (also called by tests).
  void WatchdogFired();

 signals:
  void Started(int role, const QByteArray& telegram, int delayMs);
  void GateFailed();

 protected:
  bool event(QEvent* e) override;

 private:
  struct TJob {
    TInfoJobState State = TInfoJobState::Idle;
    TInfoAction Action = TInfoAction::Read;
    int Level = 0;
    bool AtGate = false;
    bool Cursor = false;
    bool Blocked = false;
    bool Granted = false;
  };

  TJob* job(int number);
  const TJob* job(int number) const;
  void onDone(int role);
  void onFailed(int role, TInfoEvent event);
  void onAccessResult(qintptr wParam);
  void listReply(const TInfoJobSpec& spec, TXChgBytes_CCom& buffer);
  void gateReply(TXChgBytes_CCom& buffer);
  void processReply(TXChgBytes_CCom& buffer);
  void pollReply(int role, TXChgBytes_CCom& buffer);
  bool resend(int role, int delayMs);
  void startGate(int delayMs);
  bool enterGate(int job, int delayMs);
  void endGated(bool ok);
  void react(int role, TInfoEvent event, const TInfoFailureRow& row);
  void message(const TInfoFailureRow& row);
  void showText(const QString& key, const QString& fallback);
  QString refusedNumberText(const TXChgBytes_CCom& buffer) const;

  TInfoWindowConfig m_config;
  IInfoWindowView* m_view;
  QPointer<QObject> m_accessOwner;
  IAccessRequests* m_access;
  std::vector<std::unique_ptr<TXChgBytes_CCom>> m_buffers;
  QList<TViewListCCom*> m_lists;
  QHash<int, TJob> m_jobs;
  TInfoBusyCursor m_cursor;
  QTimer m_watchdog;
  bool m_closing = false;
  int m_gateStep = -1;  // -1: the gate is idle
  QByteArray m_gateIdentity;
  QList<QPointer<QObject>> m_superseded;
  QList<TInfoStartRecord> m_startLog;
  QList<int> m_continued;  // buffers whose failure message an other-protocol report replaces
};

// The identity bytes of numbers with values: per number 0x00 + low byte, or
// high + low byte for the wide ones.
QByteArray InfoIdentityBytes(const QList<quint16>& numbers, const QList<quint16>& values,
                             const QList<quint16>& wide);
