#pragma once
// The main window: an MDI frame that holds every device and tool window as a
// child, starts the program from Tyn.Ini, shows the status bar and shuts
// everything down in order. The life cycle of the link (the one active bus
// protocol) is the link controller's (shell/linkcontroller.h), the bus scan
// the scan controller's; the window lends both its services. Its menus and
// tool bar are built from the menu table (shell/menutable.h).
//
// Start-up runs in the constructor (FormCreate). Timer1 then walks through
// its intervals: 200 ms splash, 500 ms automatic connection, 1000 ms status
// refresh for the rest of the run (100 ms only when Tyn.Ini could not be
// made: that tick closes the program). Tests may stop Timer1 and call
// Timer1Timer themselves: each call does the step of the current interval.

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>

#include "core/sinks.h"
#include "shell/menutable.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;
class TfrmSplashWin;
class TWinMessage;
class TDeviceDispatch;
class TLinkController;
class TMainFormLinkHost;
class TMainFormScanHost;
class TNetLink;
class TScanController;
class TAccessRoad;
class TMainWindowServices;
class TPrintService;

// ---- rules of the main window that need no window -------------------------

// The window title: the product name ([Statusbar] Name) and the version.
QString MainTitle(const QString& productName);
// The title while no protocol is open.
QString OfflineTitle(const QString& productName);
// Width of the status message panel on a desktop of this width: the width
// less 325, never below 0.
int StatusMessagePanelWidth(int desktopWidth);
// The terminal window's frame in a client area (the MDI area) of this size on
// a screen of this size: along the bottom, 95 % of the screen's width and a
// sixth of its height, 5 pixels above the bottom edge, but never beyond the
// client area, so that a window smaller than the screen shows it whole.
QRect TerminalFrameGeometry(const QSize& screen, const QSize& client);

// The main window's own rows of the menu table, in menu order.
QList<TMenuRow> MainMenuRows();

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
  // The title, with " Offline-Mode" while offline.
  void SetTitleOffline(bool offline);
  // Bus scan, Extra access, the offline model menu and panel 0 as the link is open or not.
  void ShowLinkState(bool open);
  // True once closing has begun.
  bool Closing() const { return m_closing; }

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
  // The keep-alive tick.
  void TimerKM351Timer();

  // ---- the protocol swap (WM_XCHG_OTHER_PROTOCOL) ----
  void WMXChgOtherProtocol(TWinMessage& message);

  // ---- menus ----
  // An item (or a menu's own action) of the menu table by its name; null when none.
  QAction* Item(const QString& name) const;
  QMenu* Menu(const QString& name) const;
  // The item of a language (1..8).
  QAction* LanguageItem(int language) const;

  // ---- fields ----
  QMdiArea* MdiArea = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* TimerKM351 = nullptr;  // the link's keep-alive timer

  // The link with its view of this window.
  std::unique_ptr<TMainFormLinkHost> LinkHost;
  std::unique_ptr<TLinkController> Link;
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
  QString WorkDirectory() const { return m_workDir; }

 signals:
  void BusScanClicked();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  void FormCreate();
  void FormCloseQuery();
  void FormClose();
  void BuildMenus();
  void BuildStatusBar();
  void StatusRefresh();
  void ShowTime();
  // Panel 0's logo: shown at once unless the UDP link's status stands there,
  // and kept as what the panel shows when the link goes.
  void ShowLogo(const QString& logo);

  QString m_workDir;
  QString m_productName;
  TMenuSet m_menus;
  QLabel* m_panels[5] = {};
  QPointer<TfrmSplashWin> m_splash;
  bool m_firstStatusTick = true;
  bool m_closing = false;
  bool m_closed = false;
  int m_busScanClicks = 0;
};

// The main window once created; null before and after.
extern QPointer<TMainForm> MainForm;
