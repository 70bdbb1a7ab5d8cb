#pragma once
// The life cycle of the active link: the one bus protocol (ActiveProtocol)
// from its creation at start-up to its close at shut-down, with the
// settings record it connects with.
//
// Tyn.Ini is read once, at start-up: Start takes the [Interface] keys and
// the port map from it and keeps what the file said (Ini), from which the
// interface menus and the protocol swap later take their defaults. The
// settings themselves live in one record (bus/linksettings.h): the
// protocols connect with it, the set-up dialogs edit a copy and hand it
// back, and Close writes the part of the protocol that ran to Tyn.Ini.
//
// The controller has no widgets. The main window lends it the status panels,
// the title, the menu items that follow the link, the bus scan and the
// terminal window through ILinkHost, as it lends the scan its services.
//
// The idle turn runs whenever the event loop has nothing left to do and is
// about to sleep, so it never spins: a buffer that becomes due later is
// started by the protocol's own action timer or by a wake timer at its due
// tick.
//
// The wireless adapter's commands (keep-alive test, "Adapter Aus", "Debug
// ON/Off") talk to the adapter port directly around a wait that keeps window
// messages flowing. They start only while no buffer is in transfer (else on
// a later idle turn), and while one runs the protocol dispatches nothing, so
// neither side reads the other's answer; buffers queued meanwhile go out
// right after it.

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "bus/linksettings.h"
#include "shell/tynini.h"

class QTimer;
class TBTPort;
class TBusProtocol;
class TXChgBytes;

// ---- rules of the link that need no protocol --------------------------------

// The keep-alive timer of the wireless adapter runs only while the adapter is
// polled and no telegram falls due within the next four minutes: the buffer in
// transfer when there is one, else the head of the queue (an empty queue
// counts as quiet).
constexpr qint64 KeepAliveQuietMs = 240000;
constexpr int KeepAliveIntervalMs = 60000;
bool KeepAliveGateOpen(bool pollTimerActive, const TXChgBytes* inTransfer, const TXChgBytes* queueHead,
                       qint64 now);

// The COM port number of a protocol's port text for the protocol swap: the
// digits after the first three characters ("COM") and an optional blank; 0
// when they are not a port number (1..255).
int SwapPortNumber(const QString& portText);

// The wireless adapter port of a serial protocol (SCom or ChipCom); null for
// any other protocol or when it has none.
TBTPort* WirelessPort(TBusProtocol* protocol);

// The adapter commands, three bytes each.
QByteArray AdapterTestCommand();      // FF F0 00
QByteArray AdapterOffCommand();       // FF FF 00
QByteArray AdapterDebugOnCommand();   // FF F1 00
QByteArray AdapterDebugOffCommand();  // FF F2 00

// ---------------------------------------------------------------------------

// What the link needs of the main window.
class ILinkHost {
 public:
  virtual ~ILinkHost() = default;
  // Status panels: 1 the protocol, 2 the port, 3 messages.
  virtual void SetPanelText(int panel, const QString& text) = 0;
  // The window title, with " Offline-Mode" while offline.
  virtual void SetTitleOffline(bool offline) = 0;
  // What follows the link on every status tick: Bus scan and Extra access
  // enabled while it is open, the offline model menu enabled while it is not.
  virtual void ShowLinkState(bool open) = 0;
  // Clicks Bus scan as the menu would, also while the status tick has not yet
  // enabled it for a protocol that is open now.
  virtual void ClickBusScan() = 0;
  // Opens the terminal window (a second request brings it forward).
  virtual void OpenTerminal() = 0;
  // The terminal window, when one is open, logs the protocol.
  virtual void AttachTerminal(TBusProtocol* protocol) = 0;
  // A running scan ends and its buffers leave the protocol.
  virtual void EndScan() = 0;
  // True once the window has begun to close: nothing new is started.
  virtual bool Closing() const = 0;
};

class TLinkController : public QObject {
  Q_OBJECT
 public:
  // Works in workDir (where Tyn.Ini lies) on the settings record; the
  // protocols it creates have protocolOwner as their owner (the window their
  // set-up dialogs belong to).
  TLinkController(ILinkHost* host, const QString& workDir, TLinkSettings& settings = LinkSettings(),
                  QObject* protocolOwner = nullptr);
  // A protocol the controller created goes with it.
  ~TLinkController() override;
  TLinkController(const TLinkController&) = delete;
  TLinkController& operator=(const TLinkController&) = delete;

  // ---- start-up ----
  // Takes what Tyn.Ini says, read once at start: the port map, ProtocolText,
  // InstFlag and the settings of that protocol. SCom and ChipCom are created
  // now and open their port when the interface is set up and still there;
  // eBUS waits for the connection step; Fenk works offline.
  void Start(const TTynIni& tyn);
  // From now on the idle turns drive the protocol (until BeginClose).
  void RunIdleTurns();
  // The connection step: scans an open serial link or asks for its set-up;
  // asks "Connect with eBUS adapter?" for eBUS.
  void AutoConnect();
  // The status tick: title, panels 1 and 2 and the link's items follow
  // whether the protocol is open.
  void StatusTick();
  // The idle turn: the open protocol dispatches, the keep-alive gate is set.
  void Idle();

  // ---- the interface menus ----
  // RAdi2 (SCom) or ChipCom: the protocol of that kind with its set-up
  // dialog; when it opens, the terminal follows and a scan starts.
  void SerialInterfaceMenu(bool chipCom);
  // eBUS: its protocol with its set-up dialog; no scan follows.
  void EBusInterfaceMenu();
  // A device answered in the other serial protocol: that protocol on the
  // same port, then a new scan.
  void OtherProtocol();

  // ---- the adapter commands and the eBUS trigger ----
  // The keep-alive tick: the adapter test on an idle wireless link, or the
  // eBUS trigger's read.
  void KeepAliveTick();
  // "Adapter Aus".
  void AdapterOff();
  // "Debug ON/Off": on sends the debug-on command, else debug-off.
  void AdapterDebug(bool on);
  // "eBus-Trigger" ticked or not; ticked starts the keep-alive timer.
  void SetEBusTrigger(bool ticked);

  // ---- shut-down ----
  // The window closes: the idle turns and the keep-alive timer stop, a
  // waiting adapter command is dropped, the scan and the trigger leave the
  // protocol.
  void BeginClose();
  // When Tyn.Ini exists: writes logo (panel 0), the language, Inst, the
  // protocol and its settings and the port map back. The protocol is closed
  // and freed whether or not the file could be written; a file that could
  // not be written is named in a message.
  void Close(const QString& logo);
  // Closes and frees the active protocol; a running scan ends with it.
  void CloseActiveProtocol();

  // ---- state ----
  // "SCom", "CCom", "eBus"/"eBUS", "Fenk": chooses the scan and the keys written at close.
  QString ProtocolText;
  // The interface has been set up: it is opened at start.
  bool InstFlag = false;
  // No protocol, or one that is not open.
  bool Offline() const;
  bool EBusActive() const;
  // The record the protocols connect with.
  TLinkSettings& Settings() { return m_settings; }
  // What Tyn.Ini said at start.
  const TTynSettings& Ini() const { return m_ini; }
  // TimerKM351: the keep-alive timer.
  QTimer* KeepAliveTimer() const { return m_keepAlive; }
  // The eBUS trigger's buffer (made at start for eBUS and by the eBUS menu).
  TXChgBytes* TriggerBuffer() const { return m_triggerBuffer.get(); }
  bool EBusTriggerTicked() const { return m_triggerTicked; }
  // True while an adapter command talks to the adapter port.
  bool AdapterCommandRunning() const { return m_adapterBusy; }
  // True while an adapter command waits for a later idle turn.
  bool AdapterCommandPending() const { return m_pending.Kind != JobNone; }

 protected:
  bool event(QEvent* e) override;

 private:
  enum TAdapterKind { JobNone, JobTest, JobOff, JobDebug };
  struct TAdapterJob {
    TAdapterKind Kind = JobNone;
    QByteArray Command;
  };

  bool closing() const;
  void portCheck(const TPortSettings& settings);
  void createSerialProtocol(bool chipCom);
  void makeTriggerBuffer();
  void attachTerminal();
  void writeBack(const QString& logo);
  void setKeepAliveTimer(bool on);
  void requestAdapterCommand(TAdapterKind kind, const QByteArray& command);
  void runAdapterCommand(const TAdapterJob& job);
  void startPendingAdapterCommand();
  void runEBusTrigger();
  void eBusTriggerDone(TXChgBytes* buffer);

  ILinkHost* m_host;
  QString m_workDir;
  TLinkSettings& m_settings;
  QObject* m_protocolOwner;
  TTynSettings m_ini;
  QPointer<TBusProtocol> m_made;  // the protocol created last
  QTimer* m_keepAlive = nullptr;
  QTimer* m_wakeTimer = nullptr;  // wakes the idle turn when the queue head falls due
  std::unique_ptr<TXChgBytes> m_triggerBuffer;
  bool m_triggerTicked = false;
  bool m_inIdle = false;
  bool m_adapterBusy = false;
  bool m_pendingScheduled = false;
  TAdapterJob m_pending;
  QMetaObject::Connection m_idleConnection;
};
