/*
 * Runs the program's bus link: it creates the active protocol object (SCom, CCom or eBUS), opens,
 * swaps and frees it, and slips its own telegrams in between the protocol's. Control comes from
 * Start, the menus and two timers, but chiefly from Idle, which is called when the event loop is
 * about to sleep and drives the protocol's run(). Adapter commands share the serial port with the
 * protocol, so they wait in m_pending while a buffer is in transfer. Dialogs and waits let other
 * events run, so the code after them checks closing() and the protocol again. BeginClose detaches
 * the controller's own buffer; Close then saves the settings and frees the protocol.
 */
#include "shell/linkcontroller.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <algorithm>

#include "bus/btport.h"
#include "bus/busprot.h"
#include "bus/portmap.h"
#include "bus/protchipcom.h"
#include "bus/protebus.h"
#include "bus/protscom.h"
#include "bus/terminal.h"
#include "core/busdevice.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/strtools.h"
#include "core/ticks.h"
#include "core/xchgbyte.h"

namespace {

constexpr int EBusStartWaitMs = 1000;
constexpr int AdapterTestWaitMs = 300;
constexpr int AdapterCommandWaitMs = 500;
// Length of one unit of the value that the trigger telegram reads back; eBusTriggerDone multiplies
// by it to get the pause before the next telegram.
constexpr int TriggerStepMs = 900;
// Holds only until setKeepAliveTimer first switches the timer on and sets KeepAliveIntervalMs.
constexpr int KeepAliveDesignMs = 30000;

QString LogTime() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); }

bool IsSerialProtocol(const TBusProtocol* p) {
  if (!p) return false;
  const QString name = p->Name.toUpper();
  return name == QLatin1String("SCOM") || name == QLatin1String("CCOM");
}

// The comparison is exact, so callers pass text already in upper case: "CCOM" matches, "CCom" as
// stored in ProtocolText would not.
bool IsSerialText(const QString& kind) {
  return kind == QLatin1String("SCOM") || kind == QLatin1String("CCOM");
}

// Opens the port of a serial protocol with its settings record.
void OpenSerial(TBusProtocol* p, const TPortSettings& settings) {
  // The cast picks the class that has its own OpenPort; a null pointer or any other protocol
  // matches neither branch and nothing is opened.
  if (auto* chip = qobject_cast<TChipComProtocol*>(p))
    chip->OpenPort(true, settings);
  else if (auto* scom = qobject_cast<TSComProtocol*>(p))
    scom->OpenPort(true, settings);
}

// The eBUS settings from the [Interface] keys: the port and the PC's address;
// all: the connection type and the stop counter too.
void TakeEBusSettings(TeBusSettings& settings, const TTynSettings& s, bool all) {
  // Start passes all = true. The eBUS menu passes false, so a connection type and stop counter
  // already in the settings record survive a new protocol object.
  settings.Port = s.Port;
  settings.PCAddress = s.PC_Adr;
  if (!all) return;
  settings.ConnectionType = s.ConnectionType;
  settings.StopCounter = s.StopCntr;
}

}  // namespace

// ---------------------------------------------------------------------------

bool KeepAliveGateOpen(bool pollTimerActive, const TXChgBytes* inTransfer, const TXChgBytes* queueHead,
                       qint64 now) {
  // Without polling the gate is shut. Otherwise the buffer in transfer decides alone, and the
  // queue head counts only when there is none; with neither, the gate is open. A buffer due
  // exactly at now + KeepAliveQuietMs still leaves it open, one due a millisecond earlier shuts
  // it.
  if (!pollTimerActive) return false;
  const qint64 quietFrom = now + KeepAliveQuietMs;
  if (inTransfer) return inTransfer->DueTick >= quietFrom;
  return !queueHead || queueHead->DueTick >= quietFrom;
}

// Skips three characters and one optional space, then accepts one to three ASCII digits in
// 1..MaxPort; 0 means no usable number. "COM 12" gives 12, "COM7:" gives 0 because of the colon,
// and "COM1000" gives 0 because four digits are too many. The length limit also keeps toInt from
// overflowing.
int SwapPortNumber(const QString& portText) {
  QString rest = portText.mid(3);
  if (rest.startsWith(QLatin1Char(' '))) rest.remove(0, 1);
  if (rest.isEmpty() || rest.size() > 3) return 0;
  for (const QChar c : std::as_const(rest))
    if (!c.isDigit() || c.unicode() > 0x7F) return 0;
  const int n = rest.toInt();
  return n >= 1 && n <= TPortMap::MaxPort ? n : 0;
}

// The protocol keeps ownership of the port, so the pointer must not be kept across a wait or a
// close. Null for a protocol that is neither serial class, or one that holds no such port.
TBTPort* WirelessPort(TBusProtocol* protocol) {
  if (auto* chip = qobject_cast<TChipComProtocol*>(protocol)) return chip->BTPort.get();
  if (auto* scom = qobject_cast<TSComProtocol*>(protocol)) return scom->BTPort.get();
  return nullptr;
}

QByteArray AdapterTestCommand() { return QByteArray::fromHex("FFF000"); }
QByteArray AdapterOffCommand() { return QByteArray::fromHex("FFFF00"); }
QByteArray AdapterDebugOnCommand() { return QByteArray::fromHex("FFF100"); }
QByteArray AdapterDebugOffCommand() { return QByteArray::fromHex("FFF200"); }

// ---------------------------------------------------------------------------

TLinkController::TLinkController(ILinkHost* host, const QString& workDir, TLinkSettings& settings,
                                 QObject* protocolOwner)
    : m_host(host), m_workDir(workDir), m_settings(settings), m_protocolOwner(protocolOwner) {
  m_keepAlive = new QTimer(this);
  m_keepAlive->setInterval(KeepAliveDesignMs);
  connect(m_keepAlive, &QTimer::timeout, this, &TLinkController::KeepAliveTick);
  // Its timeout does nothing itself: the idle turn that follows starts the buffer.
  m_wakeTimer = new QTimer(this);
  // Idle restarts this timer for each new due time. The precise type matters because Qt's default
  // coarse timer may be 5 % off, which is half a second on a ten-second wait.
  m_wakeTimer->setSingleShot(true);
  m_wakeTimer->setTimerType(Qt::PreciseTimer);
  connect(m_wakeTimer, &QTimer::timeout, this, [] {});
}

TLinkController::~TLinkController() {
  if (m_idleConnection) disconnect(m_idleConnection);
  m_keepAlive->stop();
  // A protocol made here goes before the trigger buffer: closing it reports
  // to the buffers' windows.
  if (m_made && ActiveProtocol == m_made) {
    // ActiveProtocol is emptied before the delete, so that whatever the protocol's destruction
    // sets off finds no active protocol instead of a half-destroyed one. A protocol that was not
    // made here is left alone.
    TBusProtocol* p = ActiveProtocol;
    ActiveProtocol = nullptr;
    delete p;
  }
  m_triggerBuffer.reset();
}

bool TLinkController::closing() const { return m_host->Closing(); }

bool TLinkController::Offline() const { return !ActiveProtocol || !ActiveProtocol->IsOpen(); }

bool TLinkController::EBusActive() const {
  return ActiveProtocol && ActiveProtocol->Name.compare(QLatin1String("eBus"), Qt::CaseInsensitive) == 0;
}

// ---- start-up ----------------------------------------------------------------

void TLinkController::Start(const TTynIni& tyn) {
  // This copy is what the menus and the protocol swap later take their starting values from, so
  // they begin with the settings read at start-up.
  m_ini = tyn.Settings;
  // The port map has to be loaded before portCheck, which looks the port's location up in it.
  TPortMap::Load(tyn.Ini());
  ProtocolText = TTynIni::ValidProtocolText(m_ini.Protocol);
  InstFlag = m_ini.Inst;

  // The serial protocols open their port now when set up.
  const QString kind = ProtocolText.toUpper();
  // A serial protocol object is made in any case but opened only if InstFlag survives portCheck.
  // For eBUS only the trigger buffer and the settings are prepared; the protocol object comes with
  // AutoConnect or the menu.
  if (IsSerialText(kind)) {
    const bool chipCom = kind == QLatin1String("CCOM");
    createSerialProtocol(chipCom);
    TPortSettings& settings = m_settings.Serial(chipCom);
    settings = SerialSettingsOf(m_ini);
    portCheck(settings);
    if (InstFlag && ActiveProtocol) OpenSerial(ActiveProtocol, settings);
  } else if (kind == QLatin1String("EBUS")) {
    makeTriggerBuffer();
    TakeEBusSettings(m_settings.eBus, m_ini, true);
  }
}

void TLinkController::RunIdleTurns() {
  // A second connection would run Idle twice per turn, as m_inIdle stops only nested calls, not
  // successive ones.
  if (m_idleConnection) return;
  m_idleConnection = connect(QAbstractEventDispatcher::instance(QThread::currentThread()),
                             &QAbstractEventDispatcher::aboutToBlock, this, &TLinkController::Idle);
}

void TLinkController::portCheck(const TPortSettings& settings) {
  // The wireless adapter is never opened unasked; a wired port must be one
  // the system (or the port map) lists and still there.
  if (settings.Bluetooth) InstFlag = false;
  // From here the flag can only be lowered: a false Inst stays false even when the port is
  // present.
  if (!InstFlag) return;
  const QString location = TPortMap::Location(settings.Port);
  InstFlag = !location.isEmpty() && PortPresent(location);
}

void TLinkController::createSerialProtocol(bool chipCom) {
  TBusProtocol* p = nullptr;
  if (chipCom)
    p = new TChipComProtocol(m_protocolOwner);
  else
    p = new TSComProtocol(m_protocolOwner);
  // Remembered so that the destructor can tell a protocol made by the controller from one set by
  // someone else.
  m_made = p;
  ActiveProtocol = p;
}

void TLinkController::makeTriggerBuffer() {
  if (m_triggerBuffer) return;
  m_triggerBuffer = std::make_unique<TXChgBytes>(this);
  // Makes the controller the receiver of the buffer's WM_XCHG_DONE message, which event() passes
  // on to eBusTriggerDone.
  m_triggerBuffer->Wnd = this;
}

void TLinkController::attachTerminal() {
  if (ActiveProtocol) m_host->AttachTerminal(ActiveProtocol);
}

void TLinkController::AutoConnect() {
  const QString kind = ProtocolText.toUpper();
  if (IsSerialText(kind)) {
    // Only an already open port needs its scan started here; in the other branch
    // SerialInterfaceMenu starts it once the port is open.
    if (ActiveProtocol && ActiveProtocol->IsOpen()) {
      m_host->ClickBusScan();
    } else {
      ShowMessage(LangText(QStringLiteral("strcConfigInterface"),
                           QStringLiteral("Please configure the interface...")));
      if (closing()) return;
      SerialInterfaceMenu(kind == QLatin1String("CCOM"));
      if (ActiveProtocol && ActiveProtocol->IsOpen()) InstFlag = true;
    }
    if (!closing() && ActiveProtocol && ActiveProtocol->IsOpen()) m_host->OpenTerminal();
  } else if (kind == QLatin1String("EBUS")) {
    const bool yes = AskYesNo(
        LangText(QStringLiteral("strcAdapterConnect"), QStringLiteral("Connect with eBUS adapter?")));
    if (closing()) return;
    if (!yes) {
      m_host->SetTitleOffline(true);
      return;
    }
    CloseActiveProtocol();
    ActiveProtocol = new TeBusProtocol(m_protocolOwner);
    m_made = ActiveProtocol;
    // The setup dialog and the wait below run other events. The QPointer turns null if the
    // protocol is deleted meanwhile, and the comparison with ActiveProtocol catches one that was
    // replaced.
    const QPointer<TBusProtocol> p = ActiveProtocol;
    p->ShowSetupLevel(4);
    if (closing() || !p || p != ActiveProtocol || !p->IsOpen()) return;
    if (InstFlag) {
      m_host->SetPanelText(3, QStringLiteral("Waiting for eBus..."));
      WaitMs(EBusStartWaitMs);
      // The wait let everything else run: the protocol may be gone or closed.
      if (closing() || !p || p != ActiveProtocol || !p->IsOpen()) return;
      m_host->ClickBusScan();
    } else {
      InstFlag = true;
      m_host->ClickBusScan();
      m_host->SetPanelText(1, QStringLiteral("eBUS"));
    }
  }
}

void TLinkController::StatusTick() {
  const bool open = !Offline();
  // The title is made afresh each time, so the suffix is never added twice.
  m_host->SetTitleOffline(!open);
  // Panel 1 is written only while offline. Once the link is open it keeps the text that a menu or
  // the swap put there, and just the port name is refreshed.
  if (!open) {
    m_host->SetPanelText(1, QStringLiteral("Offline"));
    m_host->SetPanelText(2, QString());
  } else {
    m_host->SetPanelText(2, ActiveProtocol->GetPortName());
  }
  m_host->ShowLinkState(open);
}

// ---- the idle turn -------------------------------------------------------------

void TLinkController::Idle() {
  // It keeps running while the children close: they may still send.
  if (m_inIdle) return;
  TBusProtocol* p = ActiveProtocol;
  if (!p) return;
  // An adapter command owns the port: nothing is dispatched until its answer is read.
  if (m_adapterBusy) return;
  // An event loop nested in this turn would announce idle again, and the flag turns that inner
  // call away. Every path from here must reach the reset at the end; a return in between would
  // stop all later idle turns.
  m_inIdle = true;
  if (m_pending.Kind != JobNone && !p->actService && !m_pendingScheduled) {
    // The command runs a wait of its own: start it from the event loop, not
    // from inside the loop's idle notice.
    m_pendingScheduled = true;
    QTimer::singleShot(0, this, &TLinkController::startPendingAdapterCommand);
  }
  // While a command is scheduled the protocol is not run, so no new buffer takes the port before
  // the command gets its turn.
  if (p->IsOpen() && !m_pendingScheduled) {
    p->run();
    // Protocols that start buffers only from the idle turn need one when the
    // queue head falls due; until then the loop sleeps.
    if (ActiveProtocol == p && !p->actService && XChgQueue) {
      // With the head due at tick 5000 and now 4200, dueIn is 800: a stopped timer or one with
      // 2000 ms left is set to 800, one with 300 ms left is kept, as waking early only costs an
      // extra turn. At 0 or below no timer is set. The cap of a day keeps the value within int.
      const qint64 dueIn = XChgQueue->DueTick - TickCount();
      if (dueIn > 0 && (!m_wakeTimer->isActive() || m_wakeTimer->remainingTime() > dueIn))
        m_wakeTimer->start(int(std::min<qint64>(dueIn, 24 * 3600 * 1000)));
    }
  }
  if (ActiveProtocol == p) {
    // While the eBUS trigger is ticked, SetEBusTrigger and runEBusTrigger start and stop the
    // keep-alive timer themselves; the gate below would undo that.
    const bool triggerRuns = EBusActive() && m_triggerTicked;
    if (!triggerRuns) {
      const bool poll = p->PollTimer && p->PollTimer->isActive();
      setKeepAliveTimer(KeepAliveGateOpen(poll, p->actService, XChgQueue, TickCount()));
    }
  }
  m_inIdle = false;
}

void TLinkController::setKeepAliveTimer(bool on) {
  // Setting a running timer again would restart its minute: only a change
  // of state or interval touches it.
  if (!on) {
    if (m_keepAlive->isActive()) m_keepAlive->stop();
    return;
  }
  if (m_keepAlive->interval() != KeepAliveIntervalMs) m_keepAlive->setInterval(KeepAliveIntervalMs);
  if (!m_keepAlive->isActive()) m_keepAlive->start();
}

// ---- the interface menus --------------------------------------------------------

void TLinkController::SerialInterfaceMenu(bool chipCom) {
  const QString wanted = chipCom ? QStringLiteral("CCOM") : QStringLiteral("SCOM");
  // A protocol of the wanted kind is kept with its current settings; only a newly made one gets
  // those from start-up.
  if (ActiveProtocol && ActiveProtocol->Name.toUpper() != wanted) CloseActiveProtocol();
  if (!ActiveProtocol) {
    createSerialProtocol(chipCom);
    if (!ActiveProtocol) return;
    m_settings.Serial(chipCom) = SerialSettingsOf(m_ini);
  }
  const QPointer<TBusProtocol> p = ActiveProtocol;
  p->ShowSetupLevel(4);
  // The dialog ran its own event loop: the protocol may have gone meanwhile.
  if (!p || p != ActiveProtocol || closing()) return;
  if (p->IsOpen()) {
    m_host->SetPanelText(1, chipCom ? QStringLiteral("CCom") : QStringLiteral("RAdi2"));
    ProtocolText = chipCom ? QStringLiteral("CCom") : QStringLiteral("SCom");
    attachTerminal();
    m_host->ClickBusScan();
  }
  // p is tested again because the bus scan started above may have run code that closed the
  // protocol.
  m_host->SetPanelText(2, p ? p->GetPortName() : QString());
}

void TLinkController::EBusInterfaceMenu() {
  if (ActiveProtocol && !EBusActive()) CloseActiveProtocol();
  if (!ActiveProtocol) {
    ActiveProtocol = new TeBusProtocol(m_protocolOwner);
    m_made = ActiveProtocol;
    TakeEBusSettings(m_settings.eBus, m_ini, false);
  }
  const QPointer<TBusProtocol> p = ActiveProtocol;
  p->ShowSetupLevel(4);
  if (!p || p != ActiveProtocol || closing()) return;
  if (p->IsOpen()) {
    m_host->SetPanelText(1, QStringLiteral("eBUS"));
    ProtocolText = QStringLiteral("eBUS");
    // Needed here because a program started with a serial protocol has no trigger buffer yet; a
    // second call changes nothing.
    makeTriggerBuffer();
    attachTerminal();
  }
  m_host->SetPanelText(2, p->GetPortName());
}

void TLinkController::CloseActiveProtocol() {
  TBusProtocol* p = ActiveProtocol;
  if (!p) return;
  // A scan on the protocol that goes ends with it; the next Bus scan starts afresh.
  m_host->EndScan();
  if (p->IsOpen()) p->Close();
  // Closing reports the buffer in transfer, whose handler may have replaced
  // the protocol already.
  if (ActiveProtocol != p) return;
  // The pointer is cleared before the delete so that nothing reached from the destructor uses the
  // dying object.
  ActiveProtocol = nullptr;
  delete p;
}

// ---- the protocol swap ---------------------------------------------------------------

void TLinkController::OtherProtocol() {
  // The scan's buffers leave the protocol and the scan ends.
  m_host->EndScan();
  // The port name must be read now, as the protocol that knows it is freed below. A result of 0
  // makes the new protocol take the port from the start-up settings.
  const int port = ActiveProtocol ? SwapPortNumber(ActiveProtocol->GetPortName()) : 0;
  ShowMessage(QStringLiteral("Different protocol"));
  if (closing()) return;

  if (ActiveProtocol) {
    // The serial kinds change places: SCom on port 5 becomes CCom on port 5 with the old wireless
    // flag and everything else from the start-up settings. With eBUS the protocol is closed and
    // none replaces it, so the port panel ends up empty.
    const QString kind = ProtocolText.toUpper();
    bool wireless = false;
    bool toChipCom = false;
    if (kind == QLatin1String("SCOM")) {
      ProtocolText = QStringLiteral("CCom");
      wireless = m_settings.SCom.Bluetooth;
      toChipCom = true;
    } else if (kind == QLatin1String("CCOM")) {
      ProtocolText = QStringLiteral("SCom");
      wireless = m_settings.CCom.Bluetooth;
    }
    CloseActiveProtocol();
    if (IsSerialText(kind)) {
      const TPortSettings fromIni = SerialSettingsOf(m_ini);
      createSerialProtocol(toChipCom);
      TPortSettings& settings = m_settings.Serial(toChipCom);
      settings = fromIni;
      settings.Port = port != 0 ? quint8(port) : fromIni.Port;
      settings.Bluetooth = wireless;
      // A wireless adapter goes through the setup dialog instead of being opened directly, in
      // keeping with portCheck. The menu finds the protocol made above and so leaves its settings
      // as they are.
      if (wireless) {
        SerialInterfaceMenu(toChipCom);
      } else if (ActiveProtocol) {
        OpenSerial(ActiveProtocol, settings);
        if (ActiveProtocol->IsOpen())
          m_host->SetPanelText(1, toChipCom ? QStringLiteral("CCom") : QStringLiteral("RAdi2"));
      }
    }
  }
  if (closing()) return;
  if (ActiveProtocol && ActiveProtocol->IsOpen()) attachTerminal();
  m_host->SetPanelText(2, ActiveProtocol ? ActiveProtocol->GetPortName() : QString());
  m_host->ClickBusScan();
}

// ---- the wireless adapter's commands ----------------------------------------------

void TLinkController::KeepAliveTick() {
  TBusProtocol* p = ActiveProtocol;
  if (!p) return;
  if (EBusActive()) {
    runEBusTrigger();
    return;
  }
  // Idle checks polling only when it sets the timer; polling may have stopped by the time of the
  // tick, so it is checked again.
  if (!IsSerialProtocol(p) || !p->PollTimer || !p->PollTimer->isActive()) return;
  requestAdapterCommand(JobTest, AdapterTestCommand());
}

void TLinkController::AdapterOff() { requestAdapterCommand(JobOff, AdapterOffCommand()); }

void TLinkController::AdapterDebug(bool on) {
  requestAdapterCommand(JobDebug, on ? AdapterDebugOnCommand() : AdapterDebugOffCommand());
}

void TLinkController::requestAdapterCommand(TAdapterKind kind, const QByteArray& command) {
  if (!IsSerialProtocol(ActiveProtocol)) return;
  // The port is shared with the protocol: a command waits for a moment when
  // no buffer is in transfer.
  if (m_adapterBusy || ActiveProtocol->actService) {
    // There is room for one waiting command: a later request replaces the earlier one. Idle picks
    // it up when the transfer has ended.
    m_pending = {kind, command};
    return;
  }
  runAdapterCommand({kind, command});
}

void TLinkController::startPendingAdapterCommand() {
  m_pendingScheduled = false;
  if (m_pending.Kind == JobNone || closing()) return;
  if (!IsSerialProtocol(ActiveProtocol)) {
    m_pending = {};
    return;
  }
  if (m_adapterBusy || ActiveProtocol->actService) return;  // still busy: a later idle turn
  // The slot is emptied before the command runs, because a request arriving during the command's
  // wait is stored there and clearing it afterwards would lose it.
  const TAdapterJob job = m_pending;
  m_pending = {};
  runAdapterCommand(job);
}

void TLinkController::runAdapterCommand(const TAdapterJob& job) {
  const QPointer<TBusProtocol> p = ActiveProtocol;
  if (!p) return;
  const QString hex = BytesToHex(job.Command);
  QString sendLine;
  QString readPrefix;
  int waitMs = AdapterCommandWaitMs;
  switch (job.Kind) {
    case JobTest:
      sendLine = LogTime() + QStringLiteral(":Adapter Test SendStr: ") + hex;
      readPrefix = QStringLiteral("Adapter Test ReadStr: ");
      waitMs = AdapterTestWaitMs;
      break;
    case JobOff:
      sendLine = QStringLiteral("Adapter Ausschalten SendStr: ") + hex;
      readPrefix = QStringLiteral("Adapter Ausschalten ReadStr: ");
      break;
    case JobDebug:
      sendLine = (job.Command == AdapterDebugOnCommand() ? QStringLiteral("Adapter Debug ON SendStr: ")
                                                         : QStringLiteral("Adapter Debug OFF SendStr: ")) +
                 hex;
      readPrefix = QStringLiteral("Adapter Debug ReadStr: ");
      break;
    case JobNone:
      return;
  }
  if (TerminalLog().IsLogging()) TerminalLog().LogLine(sendLine);

  // Hold the protocol: no poll reads the answer, no telegram starts.
  m_adapterBusy = true;
  // Both former states are kept, the poll timer's and the action timer's signal block, so that the
  // end restores what was there instead of switching on something that was off.
  const bool polled = p->PollTimer->isActive();
  p->PollTimer->stop();
  const bool actionBlocked = p->ActionTimer->blockSignals(true);
  if (TBTPort* port = WirelessPort(p)) {
    // Purging comes before the write, so that old bytes are not taken for the answer and the
    // answer itself is not purged.
    port->Purge();
    port->Write(job.Command);
  }
  DelayMs(quint32(waitMs));
  if (p) {
    QByteArray answer;
    // The port is looked up anew, since it may have changed during the wait. Read stands before
    // the logging test on purpose: the answer must leave the port even when nothing is logged, or
    // the next poll would meet it.
    TBTPort* port = WirelessPort(p);
    if (port && port->Read(answer) == TBTPort::btOk && TerminalLog().IsLogging())
      TerminalLog().LogLine(readPrefix + BytesToHex(answer));
    p->ActionTimer->blockSignals(actionBlocked);
    if (polled && p->IsOpen()) p->PollTimer->start();
  }
  // Stands outside the test of p: if the protocol was deleted during the wait, a flag left set
  // would block Idle for good.
  m_adapterBusy = false;
  // What was queued meanwhile goes out now.
  if (p && p == ActiveProtocol && !p->actService && XChgQueue && p->IsOpen())
    p->TimeOutStart(taDispatch, ' ');
}

// ---- the eBUS trigger ------------------------------------------------------------------

void TLinkController::SetEBusTrigger(bool ticked) {
  // The first timer tick sends the trigger buffer and stops the timer; from then on each answer
  // schedules the next telegram. After unticking, eBusTriggerDone no longer resends.
  m_triggerTicked = ticked;
  if (ticked) m_keepAlive->start();
}

void TLinkController::runEBusTrigger() {
  if (!m_triggerBuffer || !ActiveProtocol) return;
  std::shared_ptr<TBusDevice> device = CurrentBusDevice;
  if (!device) return;
  const int address = device->XramList.IndexValue(QStringLiteral("tCycl_talk_ebus"));
  if (address < 0) return;
  // The buffer may still be queued or in transfer from an earlier round, so it leaves the protocol
  // before it is emptied and refilled.
  ActiveProtocol->RemoveService(m_triggerBuffer.get());
  m_triggerBuffer->Cancel();
  m_triggerBuffer->Clear();
  m_triggerBuffer->Add(xcReadXram, quint16(address), 0, device->BusAddr);
  m_triggerBuffer->Wnd = this;
  m_triggerBuffer->SetRange(0, 0);
  m_triggerBuffer->Schedule(0);
  ActiveProtocol->Send(m_triggerBuffer.get());
  // The answers now keep the cycle going; a running timer would restart it in the middle.
  m_keepAlive->stop();
}

void TLinkController::eBusTriggerDone(TXChgBytes* buffer) {
  if (!m_triggerTicked || !ActiveProtocol || closing()) return;
  const int value = buffer->GetValue(0);
  // The value read sets the pause: 20 gives 20 * 900 = 18000 ms, and a negative one counts as 0,
  // so the buffer is due at once. The product is formed in 64 bits because large values times 900
  // do not fit an int.
  buffer->Schedule(qint64(value < 0 ? 0 : value) * TriggerStepMs);
  ActiveProtocol->Send(buffer);
}

// All window messages end here, but only the completion of the own trigger buffer has an effect;
// other events go to QObject.
bool TLinkController::event(QEvent* e) {
  if (TWinMessage* m = AsWinMessage(e)) {
    if (m->Msg == WM_XCHG_DONE && m_triggerBuffer && m->LObject == m_triggerBuffer.get())
      eBusTriggerDone(m_triggerBuffer.get());
    return true;
  }
  return QObject::event(e);
}

// ---- shut-down -----------------------------------------------------------------------

void TLinkController::BeginClose() {
  if (m_idleConnection) disconnect(m_idleConnection);
  m_keepAlive->stop();
  m_pending = {};
  // The own buffers leave the protocol before they go.
  m_host->EndScan();
  // The protocol must let go of the buffer before the reset frees it, or it would be left with a
  // dangling pointer. The protocol itself stays open until Close.
  if (m_triggerBuffer && ActiveProtocol) ActiveProtocol->RemoveService(m_triggerBuffer.get());
  m_triggerBuffer.reset();
}

void TLinkController::Close(const QString& logo) {
  // Without an ini file in the work directory nothing is written, and the protocol is just closed
  // and freed.
  if (!TTynIni::Locate(m_workDir).isEmpty())
    writeBack(logo);
  else
    CloseActiveProtocol();
}

void TLinkController::writeBack(const QString& logo) {
  m_host->SetPanelText(3, QStringLiteral("Write Inifile"));
  TTynIni tyn(m_workDir);
  TTynSettings& s = tyn.Settings;
  s.Logo = logo;
  // The file counts languages from 1, the program from 0: language 0 is stored as 1.
  s.Lang = TLangTexts::Instance().Language() + 1;
  tyn.Write({TTynKey::Logo, TTynKey::Lang});
  // Inst is written when it says something the file does not already say.
  const bool instInFile = tyn.Ini().ValueExists(QStringLiteral("Interface"), QStringLiteral("Inst"));
  s.Inst = InstFlag;
  if (instInFile || InstFlag) tyn.Write(TTynKey::Inst);

  QString closeText;
  if (TBusProtocol* p = ActiveProtocol) {
    // The active protocol's own name, so that the next start makes the same
    // one (an eBUS run starts eBUS again, with its keys).
    const QString name = p->Name.toUpper();
    if (name == QLatin1String("CCOM"))
      s.Protocol = QStringLiteral("CCom");
    else if (name == QLatin1String("EBUS"))
      s.Protocol = QStringLiteral("eBus");
    else
      s.Protocol = QStringLiteral("SCom");
    tyn.Write(TTynKey::Protocol);
    // The protocol name written above comes from the object, while the group of keys follows
    // ProtocolText, which the menus and the swap keep up to date.
    const QString kind = ProtocolText.toUpper();
    if (IsSerialText(kind)) {
      tyn.SetSerialSettings(m_settings.Serial(kind == QLatin1String("CCOM")));
      tyn.Write(TynSerialKeys);
      closeText = QStringLiteral("Protocol.Close");
    } else if (kind == QLatin1String("EBUS")) {
      const TeBusSettings& e = m_settings.eBus;
      s.Port = e.Port;
      s.PC_Adr = e.PCAddress;
      s.ConnectionType = e.ConnectionType;
      s.StopCntr = e.StopCounter;
      tyn.Write(TynEBusKeys);
      closeText = QStringLiteral("Protocol.Close (Unload eBUS32.dll)");
    }
  }
  TPortMap::Save(tyn.Ini());
  const bool saved = tyn.Save();

  // Whatever became of the file, the protocol is closed and freed.
  if (!closeText.isEmpty()) m_host->SetPanelText(3, closeText);
  // Closing separately lets the panel show each stage; CloseActiveProtocol then finds the port
  // closed and only has to free the object.
  if (ActiveProtocol && ActiveProtocol->IsOpen()) ActiveProtocol->Close();
  if (ActiveProtocol) m_host->SetPanelText(3, QStringLiteral("Protocol.Free"));
  CloseActiveProtocol();
  // The error is shown last, so that an open message box does not hold up the release of the port.
  if (!saved)
    ShowError(QStringLiteral("Tyn.Ini could not be written: ") + tyn.FilePath() + QStringLiteral("\r\n") +
              tyn.ErrorString());
}
