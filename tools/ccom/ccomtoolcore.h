#pragma once
// What the write tools on the ChipCom kit share (the network and MAC-address
// tools): one job at a time with its busy flag and hourglass, the mode step
// (TCComModeChain) and the block-CRC confirmation (TCComBlockConfirm), the
// access road, and one way out of every failure: programming mode off when
// the job reached it, then the message, then the busy flag cleared. A job
// that fails always says why: one that ends for want of access says "No
// Access", also after a grant that left the level too low (the dialog's "OK"
// must not be the last word the user sees of a write that was not done).
//
// A tool derives from it, runs its own jobs and timers, and calls beginJob,
// startMode, finishJob (programming mode off first when reached) or failJob.
// Everything runs in the user-interface thread.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "bus/ccomblocks.h"
#include "bus/ccomconfirm.h"
#include "bus/ccomjob.h"
#include "bus/ccomprogmode.h"

class IAccessRequests;

class TCComToolCore : public QObject {
  Q_OBJECT
 public:
  // requester: the window that asks for access and gets WM_ACCESS_RESULT
  // (its hourglass, too); access may be null (nobody asks: a refusal ends the
  // job). textKeys: the prefix of the tool's language keys ("frmNetwork.").
  TCComToolCore(QObject* requester, IAccessRequests* access, const QString& textKeys, QObject* parent = nullptr);
  ~TCComToolCore() override;

  bool Busy() const { return m_busy; }
  bool ReachedProgMode() const { return m_mode->ReachedProgMode(); }
  TCComModeChain* Mode() const { return m_mode; }
  TCComBlockConfirm* Confirm() const { return m_confirm; }
  // WM_ACCESS_RESULT to the window.
  void AccessResult(bool granted);
  // The window closes: nothing more is sent (programming mode off aside, when the job reached it).
  void Close();

 signals:
  void Changed();
  // A job ended (ok: as planned).
  void JobEnded(bool ok);

 protected:
  void beginJob();
  // The mode step of a write; modeReady follows, or the job fails.
  void startMode();
  // The job is through: programming mode off first when it reached it.
  void finishJob();
  // The job ends now (ok or not), busy cleared, hourglass back.
  void endJob(bool ok);
  // The job fails: its work stopped, programming mode off when reached, the
  // message (the transfer error when the caller has none), then the end.
  void failJob(const QString& message);
  void failComm();
  // A plain read or write that failed: the device's refusal is a transfer
  // error, anything else no communication.
  void failReply(TCComOutcome outcome);
  // The job's own refusal goes down the access road; accessAnswered follows.
  // A refusal after access was granted in the same job asks no more: the
  // device refuses whatever the level, so the job fails with the transfer
  // error instead of asking and restarting without end.
  void askAccess();
  // The access road for a refusal outside the job (accessAnswered follows), unbounded: the caller
  // bounds its own restarts.
  void requestAccess();
  // Starts telegram on job through the ChipCom gate; fails the job when it is shut.
  bool startOn(TCComJob& job, const QByteArray& telegram, qint32 replyKind, int delayMs);
  bool closed() const { return m_closed; }
  QString text(const char* key, const char* german) const;

  // Stops the tool's own jobs and timers (no outcome follows).
  virtual void stopWork() = 0;
  virtual void modeReady() = 0;
  // The answer to askAccess; a refusal ends the job by default.
  virtual void accessAnswered(bool granted);
  // The message of a job that failed for want of communication ("No
  // communication to device!" by default), and of a job that ended for want
  // of access: the access refused, or still too low after a grant ("No
  // Access", the tool's own language key).
  virtual QString commFailureText() const;
  virtual QString accessRefusedText() const;

  QPointer<QObject> m_requester;

 private:
  void onModeFailed(TCComModeChain::TFailure why, const QString& error);

  IAccessRequests* m_access = nullptr;
  QString m_textKeys;
  TCComModeChain* m_mode = nullptr;
  TCComBlockConfirm* m_confirm = nullptr;
  bool m_busy = false;
  bool m_inMode = false;
  bool m_switchingOff = false;
  bool m_failed = false;
  bool m_awaitingAccess = false;
  bool m_granted = false;
  bool m_hourglass = false;
  bool m_closed = false;
};

// The program's texts of the failures.
QString CComToolTransferError();  // "Error during data transfer!"
QString CComToolNoCommunication();  // "No communication to device!"
QString CComToolOutOfLimits();  // " Value out of limits!"
// The rounded value of text when it is a number within min..max.
std::optional<int> CComToolWholeNumber(const QString& text, int min, int max);
// The warning what + " Value out of limits!".
void CComToolWarnOutOfLimits(const QString& what);
// The block number of an "ID" row, 0..65535; else the out-of-limits warning naming "ID".
std::optional<quint16> CComToolBlockNumber(const QString& id);
// A block's layout from its "Size" (minSize..65535) and "Tel-Size" (1..255) rows; nullopt when either is no such number.
std::optional<TCComBlockLayout> CComToolBlockLayout(const QString& size, const QString& telSize, int minSize = 1);
