#pragma once
// The main window: an MDI frame that holds every device and tool window as a
// child, starts the program from Tyn.Ini, owns the one active bus protocol,
// drives it from the application's idle turn, shows the status bar and shuts
// everything down in order.
//
// Start-up runs in the constructor (FormCreate). Timer1 then walks through
// its intervals: 200 ms splash, 500 ms automatic connection, 1000 ms status
// refresh for the rest of the run (100 ms only when Tyn.Ini could not be
// made: that tick closes the program). Tests may stop Timer1 and call
// Timer1Timer themselves: each call does the step of the current interval.
//
// The idle handler runs whenever the event loop has nothing left to do and is
// about to sleep, so it never spins: a buffer that becomes due later is
// started by the protocol's own action timer at its due tick.
//
// The wireless adapter's commands (keep-alive test, "Adapter Aus", "Debug
// ON/Off") talk to the adapter port directly around a wait that keeps window
// messages flowing. They start only while no buffer is in transfer (else on
// a later idle turn), and while one runs the protocol dispatches nothing, so
// neither side reads the other's answer; buffers queued meanwhile go out
// right after it.

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <memory>

#include "core/sinks.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;
class TBTPort;
class TBusProtocol;
class TfrmSplashWin;
class TTynIni;
class TWinMessage;
class TXChgBytes;
class TDeviceDispatch;
class TMainFormScanHost;
class TNetLink;
class TScanController;
class TAccessRoad;
class TMainWindowServices;
class TPrintService;
struct TPortSettings;

// ---- rules of the main window that need no window -------------------------

// The window title: the product name ([Statusbar] Name) and the version.
QString MainTitle(const QString& productName);
// The title while no protocol is open.
QString OfflineTitle(const QString& productName);
// Width of the status message panel on a desktop of this width: the width
// less 325, never below 0.
int StatusMessagePanelWidth(int desktopWidth);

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

class TMainForm : public QMainWindow, public IStatusSink {
  Q_OBJECT
 public:
  // Runs the start-up (FormCreate) in workDir, the program's working
  // directory, where Tyn.Ini and every other program file are looked for.
  explicit TMainForm(const QString& workDir, QWidget* parent = nullptr);
  ~TMainForm() override;

  // ---- services of the main window ----
  // The MDI child whose form name (object name) equals name, letter case
  // ignored, comes to the front, restored when minimised: true. False when
  // there is none.
  bool FindFormByName(const QString& name);
  // The MDI child of that form name; null when none.
  QWidget* FindForm(const QString& name) const;
  // Adds widget as an MDI child and shows it.
  void AddChild(QWidget* widget);
  // Status panel 3, the message panel.
  void SetStatusText(const QString& text) override;
  void SetPanelText(int panel, const QString& text) override;
  QString PanelText(int panel) const;
  int PanelWidth(int panel) const;
  // The texts of the active language and the logo of Tyn.Ini in panel 0.
  void UpdateStrings();
  // The idle turn: the active protocol dispatches, the keep-alive gate is set.
  void AppIdle();

  // ---- start-up and status timer ----
  void Timer1Timer();

  // ---- menus ----
  void mnuFileExitClick();
  void mnuAboutClick();
  // The bus scan (Scan); BusScanClicked tells of every click.
  void mnuBusscanClick();
  // Clicks Bus scan as the menu would, also while the status refresh has not
  // yet enabled it for a protocol that is open now.
  void ClickBusScan();
  // Stop Scan (F9, an item of no menu) and "&Find Adr".
  void mnuStopScanClick();
  void mnuFindAdrClick();
  // WM_OPEN_DEVICE_WINDOW: the window of the current device; WM_START_BUS_SCAN: a Bus scan click.
  void WMOpenDeviceWindow();
  void WMStartBusScan();
  void mnuRADI2stpClick();
  void mnuChipComClick();
  void mnueBUSstpClick();
  void mnuFenkStpClick();
  void mnuTerminalClick();
  void mnuNextClick();
  void mnuPreviousClick();
  void mnuCloseClick();
  void mnuBTClick();  // "Adapter Aus"
  void mnuDebugON_OFFClick();
  void mnueBusTriggerClick();
  void mnuSpracheClick(int language);  // language 1..8
  // The network links: Options > Interface > TCP/IP; the tool button "UDP
  // Connect/Disconnect" (down: connect, up: disconnect); Development >
  // Netzwerk > "Connect" (presses the button), "Abbruch", "Falsche Adr".
  void mnuTCP_IPClick();
  void TbUDPConnectClick(bool down);
  void mnuIPConnectClick();
  void mnuAbortUDPClick();
  void mnuFalscheAdrClick();

  // ---- documents, viewers, tools ----
  // File > Print (Ctrl+P): the active child; File > Printer settings.
  void mnuPrintClick();
  void mnuPrinterSetupClick();
  // The picture viewer (File > Open > Graphic).
  void mnuGraphicClick();
  // Functions: the active child's image on the clipboard (F7) or in a bitmap
  // file in the working directory (F8).
  void mnuClipboardClick();
  void mnuSaveBitmapClick();
  // Extras > Datalogger (F4); Service functions > "Variante ändern",
  // "&ProfibusMaster"; Info > home page and mail items.
  void mnuBusGraphicClick();
  void mnuVarianteClick();
  void mnuProfibusMasterClick();
  void mnuHomepageClick();
  void mnuInfoVarnikClick();

  // ---- services for device windows ----
  // WM_SAVE_REPORT: the report dialog for ReportLines, captioned with the
  // sending window's caption (the active child when the message names none);
  // WParam is the width of the report's row captions.
  void WMSaveReport(TWinMessage& message);
  // WM_PRINT_REPORT: prints ReportLines with the report dialog's caption.
  void WMPrintReport();
  // WM_OPEN_RQ40_MANUAL, WM_OPEN_FLAME_MONITOR: the window of that form name
  // comes to the front, or the window registry creates it.
  void WMOpenRQ40Manual();
  void WMOpenFlameMonitor();
  // WM_CLOSE_FLAME_MONITOR: closes an open flame monitor; none open, nothing.
  void WMCloseFlameMonitor();
  // WM_ACCESS_REQUEST: the access-level dialog for the asking window.
  void WMAccessRequest(const TWinMessage& message);
  // Extras > Options > Access level, its tool button, and Change PIN.
  void mnuAccessLevelVTKClick();
  void TblAccesslevelClick();
  void mnuPasswordVTKClick();

  // ---- timers ----
  void TimerKM351Timer();

  // ---- the protocol swap (WM_XCHG_OTHER_PROTOCOL) ----
  void WMXChgOtherProtocol(TWinMessage& message);

  // ---- fields ----
  QString ProtocolText;  // "SCom", "CCom", "eBus"/"eBUS", "Fenk"
  bool InstFlag = false;

  QMdiArea* MdiArea = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* TimerKM351 = nullptr;

  QMenu* mnuFile = nullptr;
  QMenu* mnuFileOpen = nullptr;  // the viewer items, by their item names
  QAction* mnuPrint = nullptr;
  QAction* mnuPrinterSetup = nullptr;
  QAction* mnuFileExit = nullptr;
  QMenu* mnuLook = nullptr;  // Window
  QAction* mnuCascade = nullptr;
  QAction* mnuArrangeIcons = nullptr;
  QMenu* mnuExtras = nullptr;
  QAction* mnuBusscan = nullptr;
  QAction* mnuTerminal = nullptr;
  QAction* mnuFindAdr = nullptr;   // "&Find Adr": [Dlgs] HWPara
  QAction* mnuStopScan = nullptr;  // acts through F9 only
  QAction* mnuBusGraphic = nullptr;     // Datalogger: [Extras] DL
  QAction* mnuSonderzugriff = nullptr;  // Extra access: enabled while a protocol is open
  QMenu* mnuServiceFkt = nullptr;
  QAction* mnuVariante = nullptr;
  QAction* mnuProfibusMaster = nullptr;
  QAction* mnuClipboard = nullptr;   // F7
  QAction* mnuSaveBitmap = nullptr;  // F8
  QMenu* mnuVTKForm = nullptr;     // offline model menu: [Dlgs] PWPara
  QMenu* mnuOptions = nullptr;
  QMenu* mnuInterface = nullptr;
  QAction* mnueBUSstp = nullptr;
  QAction* mnuFenkStp = nullptr;
  QAction* mnuRADI2stp = nullptr;
  QAction* mnuChipCom = nullptr;
  QAction* mnuTCP_IP = nullptr;
  QAction* mnuPasswordVTK = nullptr;     // Change PIN: [Dlgs] PWPara
  QAction* mnuAccessLevelVTK = nullptr;  // Access level
  QMenu* mnuLanguage = nullptr;
  QList<QAction*> mnuLanguageItems;  // Tag 1..8 at index 0..7
  QMenu* mnuInfo = nullptr;
  QAction* mnuAbout = nullptr;
  QAction* mnuHomepage = nullptr;   // [Web] Home
  QAction* mnuInfoVarnik = nullptr;  // [Web] Mail
  QAction* mnuNext = nullptr;      // F6
  QAction* mnuPrevious = nullptr;  // F5
  QAction* mnuClose = nullptr;     // Esc
  QMenu* mnuEntwicklung = nullptr;
  QMenu* mnuBT = nullptr;  // "TBH300-Funktionen"
  QAction* mnuAdapterAus = nullptr;
  QAction* mnuDebugON_OFF = nullptr;
  QAction* mnueBusTrigger = nullptr;
  QMenu* mnuNetzwerk = nullptr;
  QAction* mnuIPConnect = nullptr;
  QAction* mnuAbortUDP = nullptr;
  QAction* mnuFalscheAdr = nullptr;
  QToolBar* ToolBarTyn = nullptr;
  QAction* TbUDPConnect = nullptr;  // checkable: down while the UDP link is up
  QAction* TblAccesslevel = nullptr;

  // The main window's own exchange buffers.
  std::unique_ptr<TXChgBytes> TriggerBuffer;
  // The bus scan with its view of this window, and the device-window dispatch.
  std::unique_ptr<TMainFormScanHost> ScanHost;
  std::unique_ptr<TScanController> Scan;
  std::unique_ptr<TDeviceDispatch> Dispatch;
  // The TCP and UDP links that carry the serial protocol in network mode.
  std::unique_ptr<TNetLink> NetLink;
  // The access-level and PIN dialogs with the windows waiting for their outcome.
  std::unique_ptr<TAccessRoad> Access;
  // What the windows this window creates get from it (their contexts' services).
  std::unique_ptr<TMainWindowServices> WindowServices;
  // The printer, the viewers created last, printing of children and reports.
  std::unique_ptr<TPrintService> Printing;

  // How often Bus scan was clicked so far.
  int BusScanClicks() const { return m_busScanClicks; }
  // True while an adapter command talks to the adapter port.
  bool AdapterCommandRunning() const { return m_adapterBusy; }
  // True while an adapter command waits for the next idle turn.
  bool AdapterCommandPending() const { return m_pending.Kind != AdapterNone; }
  QString WorkDirectory() const { return m_workDir; }

 signals:
  void BusScanClicked();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  enum TAdapterKind { AdapterNone, AdapterTest, AdapterOff, AdapterDebug };
  struct TAdapterJob {
    TAdapterKind Kind = AdapterNone;
    QByteArray Command;
  };

  void FormCreate();
  void FormCloseQuery();
  void FormClose();
  void BuildMenus();
  void BuildStatusBar();
  void StatusRefresh();
  void AutoConnect();
  void PortCheck(const TPortSettings& settings);
  void CreateSerialProtocol(bool chipCom);
  void SerialInterfaceMenu(bool chipCom);
  void AttachTerminal();
  void CloseActiveProtocol();
  void WriteIniAtClose();
  void SetKeepAliveTimer(bool on);
  void RequestAdapterCommand(TAdapterKind kind, const QByteArray& command);
  void RunAdapterCommand(const TAdapterJob& job);
  void StartPendingAdapterCommand();
  void RunEBusTrigger();
  void EBusTriggerDone(TXChgBytes* buffer);
  bool EBusActive() const;
  void ShowTime();
  void SetTitleOffline(bool offline);

  QString m_workDir;
  QString m_productName;
  QLabel* m_panels[5] = {};
  QPointer<TfrmSplashWin> m_splash;
  QTimer* m_wakeTimer = nullptr;  // wakes the idle turn when the queue head falls due
  bool m_firstStatusTick = true;
  bool m_closing = false;
  bool m_closed = false;
  bool m_inIdle = false;
  bool m_adapterBusy = false;
  bool m_pendingScheduled = false;
  TAdapterJob m_pending;
  int m_busScanClicks = 0;
  QMetaObject::Connection m_idleConnection;
};

// The main window once created; null before and after.
extern QPointer<TMainForm> MainForm;
