#include "shell/mainform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

#include "bus/busprot.h"
#include "bus/setupdlg.h"
#include "bus/terminal.h"
#include "core/busdevice.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/ticks.h"
#include "core/windowhandles.h"
#include "core/workdir.h"
#include "shell/aboutbox.h"
#include "shell/accessleveldlg.h"
#include "shell/accessroad.h"
#include "shell/dispatch.h"
#include "shell/langdlg.h"
#include "shell/langtables.h"
#include "shell/linkcontroller.h"
#include "shell/mainlinkhost.h"
#include "shell/mainscanhost.h"
#include "shell/programstyle.h"
#include "shell/mainwindowservices.h"
#include "shell/netlink.h"
#include "shell/printing.h"
#include "shell/reportdlg.h"
#include "shell/scancontroller.h"
#include "shell/splashwin.h"
#include "shell/toolmenus.h"
#include "shell/tynini.h"
#include "shell/windowregistry.h"

QPointer<TMainForm> MainForm;

namespace {

constexpr int SplashStepMs = 200;
constexpr int ConnectStepMs = 500;
constexpr int StatusStepMs = 1000;
constexpr int QuitStepMs = 100;
constexpr int CloseChildWaitMs = 100;
constexpr const char* TerminalFormName = "frmSComTerminal";
constexpr const char* DataLoggerObjectName = "frmDataLogger";

QString MainFormText(const char* text) { return QString::fromLatin1(text); }

QString DefaultLogo() { return TTynSettings().Logo; }

int DesktopWidth() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->virtualGeometry().width() : 0;
}

QSize ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : QSize(1024, 768);
}

// The locale's time of day, without a time zone.
QString TimeOfDay(const QTime& time = QTime::currentTime()) {
  QString format = QLocale::system().timeFormat(QLocale::LongFormat);
  format.remove(QLatin1Char('t'));
  return time.toString(format.trimmed());
}

}  // namespace

// ---------------------------------------------------------------------------

QString MainTitle(const QString& productName) { return productName + QStringLiteral(" 3.9.4f"); }

QString OfflineTitle(const QString& productName) {
  return MainTitle(productName) + QStringLiteral(" Offline-Mode");
}

int StatusMessagePanelWidth(int desktopWidth) { return desktopWidth > 325 ? desktopWidth - 325 : 0; }

QRect TerminalFrameGeometry(const QSize& screen, const QSize& client) {
  const int width = std::min(screen.width() / 100 * 95, client.width());
  const int height = std::min(screen.height() / 6, client.height());
  return {0, std::max(0, client.height() - height - 5), std::max(0, width), std::max(0, height)};
}

// ---------------------------------------------------------------------------

TMainForm::TMainForm(const QString& workDir, QWidget* parent) : QMainWindow(parent), m_workDir(workDir) {
  setObjectName(QStringLiteral("MainForm"));
  // Every window's texts join the lookup before the first caption is set.
  LoadLangTables();
  // Every window it opens is drawn in the program's look.
  UseProgramStyle();
  resize(1024, 700);

  MdiArea = new QMdiArea(this);
  MdiArea->setObjectName(QStringLiteral("MdiArea"));
  // A child window larger than the area (the EEPROM editor on a small screen)
  // must stay usable: the area scrolls to every part of every child. Qt's
  // area shows no bars unless asked.
  MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(MdiArea);

  Timer1 = new QTimer(this);
  Timer1->setInterval(SplashStepMs);
  connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);

  BuildMenus();
  BuildStatusBar();
  LinkHost = std::make_unique<TMainFormLinkHost>(*this);
  Link = std::make_unique<TLinkController>(LinkHost.get(), m_workDir, LinkSettings(), this);
  TimerKM351 = Link->KeepAliveTimer();
  ScanHost = std::make_unique<TMainFormScanHost>(*this);
  Scan = std::make_unique<TScanController>(ScanHost.get());
  NetLink = std::make_unique<TNetLink>();
  NetLink->Panel0Idle = DefaultLogo();
  connect(NetLink.get(), &TNetLink::UdpDropped, this, [this] {
    QAction* button = Item(QStringLiteral("TbUDPConnect"));
    const QSignalBlocker quiet(button);
    button->setChecked(false);
  });
  Printing = std::make_unique<TPrintService>();
  Access = std::make_unique<TAccessRoad>();
  Access->SetDeviceEntry([] {
    const TDeviceEntry* first = DeviceTable().Entry(1);
    return first ? TAccessDeviceEntry{first->FormName, first->TypeName} : TAccessDeviceEntry{};
  });
  Access->SetChildOrder([this] {
    QList<QObject*> children;
    for (QMdiSubWindow* child : MdiArea->subWindowList())
      if (child->widget()) children.append(child->widget());
    return children;
  });
  WindowServices = std::make_unique<TMainWindowServices>(this, Access.get(), this);
  Dispatch =
      std::make_unique<TDeviceDispatch>(MdiArea, TWindowRegistry::Instance(), WindowServices->Services());
  MainForm = this;
  InstallSerialSetupDialogs();
  SetStatusSink(this);
  SetPromptParent(this);
  FormCreate();
}

TMainForm::~TMainForm() {
  // The children go while the services their contexts lend still exist.
  qDeleteAll(MdiArea->subWindowList());
  Timer1->stop();
  // The scan's buffers leave the protocol before it goes, and a scan still
  // running ends: the device table outlives this window.
  if (Scan) Scan->EndScan();
  // The link leaves network mode on the protocol, so it goes first.
  NetLink.reset();
  Dispatch.reset();
  // A protocol the link made goes before the window's own parts do: closing
  // it reports to the buffers' windows.
  Link.reset();
  Scan.reset();
  ScanHost.reset();
  LinkHost.reset();
  if (m_splash) delete m_splash.data();
  if (&StatusSink() == this) SetStatusSink(nullptr);
  SetPromptParent(nullptr);
}

// ---- building the window ------------------------------------------------------

void TMainForm::BuildMenus() {
  menuBar()->setObjectName(QStringLiteral("mnuTyn"));
  m_menus.Build(*this, MainMenuRows() + TMenuTable::Instance().Rows());
  QMenu* look = Menu(QStringLiteral("mnuLook"));
  connect(look, &QMenu::aboutToShow, this, [this, look] {
    // Cascade and Arrange Icons, then one item per child window.
    look->clear();
    look->addAction(Item(QStringLiteral("mnuCascade")));
    look->addAction(Item(QStringLiteral("mnuArrangeIcons")));
    const QList<QMdiSubWindow*> children = MdiArea->subWindowList();
    if (!children.isEmpty()) look->addSeparator();
    for (QMdiSubWindow* child : children) {
      QAction* item = look->addAction(child->windowTitle());
      item->setCheckable(true);
      item->setChecked(child == MdiArea->activeSubWindow());
      const QPointer<QMdiSubWindow> target(child);
      connect(item, &QAction::triggered, this, [this, target] {
        if (target) MdiArea->setActiveSubWindow(target);
      });
    }
  });
}

QAction* TMainForm::Item(const QString& name) const { return m_menus.Item(name); }

QMenu* TMainForm::Menu(const QString& name) const { return m_menus.Menu(name); }

QAction* TMainForm::LanguageItem(int language) const {
  for (QAction* item : Menu(QStringLiteral("mnuLanguage"))->actions())
    if (item->data().toInt() == language) return item;
  return nullptr;
}

void TMainForm::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("sbarTyn"));
  bar->setSizeGripEnabled(false);
  static const char* const designTexts[] = {"logo", "Protocol", "Port", "Status", "clock"};
  const int widths[] = {150, 50, 50, StatusMessagePanelWidth(DesktopWidth()), 50};
  for (int i = 0; i < 5; ++i) {
    auto* panel = new QLabel(MainFormText(designTexts[i]), bar);
    panel->setObjectName(QStringLiteral("Panel%1").arg(i));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    if (i == 4) panel->setAlignment(Qt::AlignCenter);
    if (i == 3) {
      // The message panel fills the desktop's width less the others, as far
      // as the window has room: in a window narrower than the desktop it
      // gives way, so that the clock stays in sight.
      panel->setMinimumWidth(0);
      panel->setMaximumWidth(widths[i]);
      panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      bar->addWidget(panel, 1);
    } else {
      int width = widths[i];
      // The clock gets room for its longest time in this font.
      if (i == 4)
        width = std::max(width, panel->fontMetrics().horizontalAdvance(TimeOfDay(QTime(23, 59, 59))) +
                                    2 * panel->frameWidth() + 2 * panel->fontMetrics().averageCharWidth());
      panel->setFixedWidth(width);
      bar->addWidget(panel);
    }
    m_panels[i] = panel;
  }
}

// ---- start-up ---------------------------------------------------------------

void TMainForm::FormCreate() {
  // 1. Texts, device descriptions, the clock.
  UpdateStrings();
  ResetBusDevices();
  ShowTime();

  // 2. The working directory; the logo from its Tyn.Ini.
  WorkDir = m_workDir;
  UpdateStrings();

  // 3. Tyn.Ini (a missing file reads as the defaults), read once here.
  TTynIni tyn(m_workDir);
  ShowLogo(tyn.Settings.Logo);
  m_productName = tyn.Settings.Name;
  setWindowTitle(MainTitle(m_productName));

  // 4. Language (its menu is shown by [Language] SelectLang, step 7): the
  // installer's choice, the first start's choice, then the active language.
  // The choice is saved at once, which creates a missing file.
  const int lang = StartLanguage(tyn, [this] { return ChooseStartLangIndex(this); });
  LanguageItem(lang)->setChecked(true);
  UpdateStrings();

  // 5. and 6. The link: the protocol to start, created and, when set up, open.
  Link->Start(tyn);
  SetPanelText(1, Link->ProtocolText);
  // 7. The items that Tyn.Ini shows and names.
  m_menus.ApplyIni(tyn);
  if (Link->ProtocolText.toUpper() == QLatin1String("SCOM") && !Link->InstFlag)
    Item(QStringLiteral("mnuBusscan"))
        ->setText(LangText(QStringLiteral("mnuBusscanScan"), QStringLiteral("Scan")));

  // 8. Without Tyn.Ini the program cannot keep anything: it says so and quits.
  if (!TTynIni::Locate(m_workDir).isEmpty()) {
    MainWindowHandle = this;
    Link->RunIdleTurns();
    Timer1->setInterval(SplashStepMs);
    Timer1->start();
  } else {
    ShowMessage(LangText(QStringLiteral("strcIniFileNotFound"),
                         QStringLiteral("Ini-file not found. Quit program now.")));
    Timer1->setInterval(QuitStepMs);
    Timer1->start();
  }
}

void TMainForm::UpdateStrings() {
  // "Scan" stays the Bus scan item's caption until the RAdi2 interface is set up.
  QAction* busScan = Item(QStringLiteral("mnuBusscan"));
  const QString busScanCaption = busScan->text();
  m_menus.UpdateCaptions();
  const bool scanOnly =
      Link && Link->ProtocolText.toUpper() == QLatin1String("SCOM") && !Link->InstFlag && ActiveProtocol;
  if (scanOnly) busScan->setText(busScanCaption);

  if (!m_workDir.isEmpty()) ShowLogo(TTynIni(m_workDir).Settings.Logo);
}

void TMainForm::mnuSpracheClick(int language) {
  QAction* item = LanguageItem(language);
  if (!item) return;
  TLangTexts::Instance().SetLanguage(language - 1);
  item->setChecked(true);
  UpdateStrings();
  if (QWidget* tree = FindForm(QStringLiteral("frmBusstruct"))) {
    const QString caption = LangText(QStringLiteral("strcBusstructCaptionVTK"), QStringLiteral("Devices..."));
    tree->setWindowTitle(caption);
    if (QWidget* frame = tree->parentWidget()) frame->setWindowTitle(caption);
  }
}

// ---- the start-up and status timer ----------------------------------------------

void TMainForm::Timer1Timer() {
  // A tick inside the waits of closing has nothing left to start.
  if (m_closing) return;
  switch (Timer1->interval()) {
    case QuitStepMs:
      Timer1->stop();
      close();
      return;
    case SplashStepMs: {
      if (!m_splash) {
        m_splash = new TfrmSplashWin(windowTitle(), PanelText(0), m_workDir);
        m_splash->show();
      }
      Timer1->setInterval(ConnectStepMs);
      setWindowTitle(MainTitle(m_productName));
      unsetCursor();
      SetPanelText(1, Link->ProtocolText);
      return;
    }
    case ConnectStepMs:
      Timer1->setInterval(StatusStepMs);
      Link->AutoConnect();
      if (m_closing) return;
      StatusRefresh();
      return;
    default:
      StatusRefresh();
  }
}

void TMainForm::StatusRefresh() {
  ShowTime();
  if (m_firstStatusTick) {
    m_firstStatusTick = false;
    mnuTerminalClick();
  }
  Link->StatusTick();
}

void TMainForm::ShowLinkState(bool open) {
  m_menus.ShowLinkState(open);
  if (open) ShowLogo(DefaultLogo());
}

void TMainForm::ShowLogo(const QString& logo) {
  // While the UDP link is up panel 0 names the module's host; the logo
  // comes back when the link goes.
  if (NetLink) NetLink->Panel0Idle = logo;
  if (!NetLink || !NetLink->UdpUp()) SetPanelText(0, logo);
}

void TMainForm::ShowTime() { SetPanelText(4, TimeOfDay()); }

void TMainForm::SetTitleOffline(bool offline) {
  // The title is made afresh each time, so the suffix is never added twice.
  setWindowTitle(offline ? OfflineTitle(m_productName) : MainTitle(m_productName));
}

void TMainForm::AppIdle() { Link->Idle(); }

// ---- the status bar --------------------------------------------------------------

void TMainForm::SetStatusText(const QString& text) { SetPanelText(3, text); }

void TMainForm::SetPanelText(int panel, const QString& text) {
  if (panel < 0 || panel > 4 || !m_panels[panel]) return;
  m_panels[panel]->setText(text);
}

QString TMainForm::PanelText(int panel) const {
  return panel >= 0 && panel <= 4 && m_panels[panel] ? m_panels[panel]->text() : QString();
}

int TMainForm::PanelWidth(int panel) const {
  return panel >= 0 && panel <= 4 && m_panels[panel] ? m_panels[panel]->width() : 0;
}

// ---- MDI children ---------------------------------------------------------------

QWidget* TMainForm::FindForm(const QString& name) const { return FindMdiForm(MdiArea, name); }

bool TMainForm::FindFormByName(const QString& name) { return BringMdiFormToFront(MdiArea, name); }

void TMainForm::AddChild(QWidget* widget) { AddMdiChild(MdiArea, widget); }

void TMainForm::mnuNextClick() {
  if (!MdiArea->subWindowList().isEmpty()) MdiArea->activateNextSubWindow();
}

void TMainForm::mnuPreviousClick() {
  if (!MdiArea->subWindowList().isEmpty()) MdiArea->activatePreviousSubWindow();
}

void TMainForm::mnuCloseClick() {
  QMdiSubWindow* child = MdiArea->activeSubWindow();
  if (!child) return;
  const QPointer<QMdiSubWindow> guard(child);
  QWidget* form = child->widget();
  if (form && form->objectName().compare(MainFormText(DataLoggerObjectName), Qt::CaseInsensitive) == 0) {
    if (!AskOkCancel(LangText(QStringLiteral("strcDL_Beenden"), QStringLiteral("Close DataLogger?")))) return;
  }
  if (guard) guard->close();
}

// ---- menus -----------------------------------------------------------------------

void TMainForm::mnuFileExitClick() { close(); }

void TMainForm::mnuAboutClick() {
  if (AboutBox) AboutBox->exec();
}

void TMainForm::mnuBusscanClick() {
  ++m_busScanClicks;
  emit BusScanClicked();
  if (Scan) Scan->BusScanClick();
}

void TMainForm::mnuStopScanClick() {
  if (Scan) Scan->StopScanClick();
}

void TMainForm::mnuFindAdrClick() {
  if (Scan) Scan->FindAdrClick();
}

void TMainForm::WMOpenDeviceWindow() {
  if (Dispatch) Dispatch->OpenDeviceWindow();
  unsetCursor();
}

void TMainForm::WMStartBusScan() { ClickBusScan(); }

// ---- the network links ---------------------------------------------------------------

void TMainForm::mnuTCP_IPClick() {
  if (NetLink) NetLink->TcpIpClick();
}

void TMainForm::TbUDPConnectClick(bool down) {
  bool stays = false;
  if (NetLink) {
    TTynIni tyn(m_workDir);
    stays = NetLink->TbUDPConnectClick(down, &tyn);
  }
  QAction* button = Item(QStringLiteral("TbUDPConnect"));
  const QSignalBlocker quiet(button);
  button->setChecked(stays);
}

// The menu item always connects, as the button pressed down does, also while
// a link is up (the button would go up and disconnect).
void TMainForm::mnuIPConnectClick() { TbUDPConnectClick(true); }

void TMainForm::mnuAbortUDPClick() {
  if (NetLink) NetLink->AbortUdpClick();
}

void TMainForm::mnuFalscheAdrClick() {
  if (NetLink) NetLink->FalscheAdrClick();
  Item(QStringLiteral("mnuFalscheAdr"))->setChecked(NetLink && NetLink->FalscheAdrChecked);
}

void TMainForm::ClickBusScan() {
  QAction* busScan = Item(QStringLiteral("mnuBusscan"));
  if (ActiveProtocol && ActiveProtocol->IsOpen()) busScan->setEnabled(true);
  busScan->trigger();
}

void TMainForm::mnuRADI2stpClick() { Link->SerialInterfaceMenu(false); }

void TMainForm::mnuChipComClick() { Link->SerialInterfaceMenu(true); }

void TMainForm::mnuFenkStpClick() {}

void TMainForm::mnueBUSstpClick() { Link->EBusInterfaceMenu(); }

void TMainForm::mnuTerminalClick() {
  if (FindFormByName(MainFormText(TerminalFormName))) return;
  auto* terminal = new TSComTerminal();
  terminal->setWindowTitle(QStringLiteral("Terminal"));
  terminal->setObjectName(MainFormText(TerminalFormName));
  AddChild(terminal);
  // Along the bottom of the MDI area, whose coordinates the frame takes;
  // laid out first, as the window may not have been shown yet.
  if (layout()) layout()->activate();
  if (QWidget* frame = terminal->parentWidget())
    frame->setGeometry(TerminalFrameGeometry(ScreenSize(), MdiArea->contentsRect().size()));
  terminal->PrepareMenus(4);
  if (ActiveProtocol) terminal->AttachProtocol(ActiveProtocol);
}

// ---- the link's items and messages ---------------------------------------------------

void TMainForm::WMXChgOtherProtocol(TWinMessage& message) {
  Q_UNUSED(message);
  Link->OtherProtocol();
}

void TMainForm::TimerKM351Timer() { Link->KeepAliveTick(); }

void TMainForm::mnuBTClick() { Link->AdapterOff(); }

void TMainForm::mnuDebugON_OFFClick() { Item(QStringLiteral("mnuDebugON_OFF"))->trigger(); }

void TMainForm::mnueBusTriggerClick() { Item(QStringLiteral("mnueBusTrigger"))->trigger(); }

// ---- window messages --------------------------------------------------------------

bool TMainForm::event(QEvent* e) {
  if (TWinMessage* m = AsWinMessage(e)) {
    switch (m->Msg) {
      case WM_XCHG_OTHER_PROTOCOL:
        WMXChgOtherProtocol(*m);
        break;
      case WM_OPEN_DEVICE_WINDOW:
        WMOpenDeviceWindow();
        break;
      case WM_START_BUS_SCAN:
        WMStartBusScan();
        break;
      case WM_SEND_NET_TELEGRAM:
        if (NetLink) NetLink->SendNetTelegram();
        break;
      case WM_SAVE_REPORT:
        WMSaveReport(*m);
        break;
      case WM_PRINT_REPORT:
        WMPrintReport();
        break;
      case WM_OPEN_RQ40_MANUAL:
        WMOpenRQ40Manual();
        break;
      case WM_ACCESS_REQUEST:
        WMAccessRequest(*m);
        break;
      case WM_OPEN_FLAME_MONITOR:
        WMOpenFlameMonitor();
        break;
      case WM_CLOSE_FLAME_MONITOR:
        WMCloseFlameMonitor();
        break;
      default:
        break;
    }
    return true;
  }
  return QMainWindow::event(e);
}

// ---- services for device windows ---------------------------------------------------

namespace {
constexpr const char* RQ40ManualFormName = "frmRQ40HB";
constexpr const char* FlameMonitorFormName = "frmFlameMonitor";

// The form of the active MDI child (the child itself when it has none); null without one.
QWidget* ActiveForm(const QMdiArea* area) {
  QMdiSubWindow* active = area->activeSubWindow();
  return active ? (active->widget() ? active->widget() : active) : nullptr;
}

// The caption a window shows: its own, or that of the MDI frame around it.
QString ShownCaption(const QWidget* window) {
  if (!window) return QString();
  if (!window->windowTitle().isEmpty()) return window->windowTitle();
  const QWidget* frame = window->parentWidget();
  return frame ? frame->windowTitle() : QString();
}
}  // namespace

void TMainForm::WMSaveReport(TWinMessage& message) {
  // The window that asked names the report; a device window in the
  // background must not lend its name to another one's report.
  const QWidget* sender = qobject_cast<const QWidget*>(message.LObject.data());
  if (!sender) sender = ActiveForm(MdiArea);
  TfrmSaveVTKData dialog(this);
  dialog.LabelWidth = static_cast<int>(message.WParam);
  dialog.SetDeviceCaption(ShownCaption(sender));
  dialog.exec();
}

void TMainForm::WMPrintReport() {
  const TfrmSaveVTKData* dialog = TfrmSaveVTKData::Current();
  Printing->PrintReport(dialog ? dialog->windowTitle() : TfrmSaveVTKData::OwnCaption());
}

// ---- documents, viewers, tools ------------------------------------------------------

void TMainForm::mnuPrintClick() { Printing->PrintActiveChild(ActiveForm(MdiArea)); }

void TMainForm::mnuPrinterSetupClick() { Printing->PrinterSetup(); }

void TMainForm::mnuGraphicClick() { Printing->OpenGraphic(MdiArea, this); }

void TMainForm::mnuClipboardClick() { CopyWindowToClipboard(MdiArea->activeSubWindow()); }

void TMainForm::mnuSaveBitmapClick() {
  SaveWindowBitmap(MdiArea->activeSubWindow(), m_workDir, QTime::currentTime());
}

void TMainForm::mnuBusGraphicClick() {
  if (Item(QStringLiteral("mnuBusGraphic"))->isVisible())
    OpenDataLogger(MdiArea, TWindowRegistry::Instance(), WindowServices->Services());
}

void TMainForm::mnuVarianteClick() {
  const TDeviceEntry* first = DeviceTable().Entry(1);
  OpenReducedTestBench(MdiArea, TWindowRegistry::Instance(), WindowServices->Services(),
                       first ? first->TypeName : QString());
}

void TMainForm::mnuProfibusMasterClick() { StartProfibusMaster(m_workDir); }

void TMainForm::mnuHomepageClick() { OpenHomepageLink(Item(QStringLiteral("mnuHomepage"))->text()); }

void TMainForm::mnuInfoVarnikClick() { OpenMailLink(Item(QStringLiteral("mnuInfoVarnik"))->text()); }

void TMainForm::WMOpenRQ40Manual() {
  const QString name = MainFormText(RQ40ManualFormName);
  if (!FindFormByName(name))
    TWindowRegistry::Instance().Create(
        MdiArea, TWindowContext::ForTool(name, QStringLiteral("RQ 40"), WindowServices->Services()));
}

void TMainForm::WMOpenFlameMonitor() {
  const QString name = MainFormText(FlameMonitorFormName);
  if (!FindFormByName(name))
    TWindowRegistry::Instance().Create(MdiArea,
                                       TWindowContext::ForTool(name, QString(), WindowServices->Services()));
}

void TMainForm::WMCloseFlameMonitor() {
  const QString name = MainFormText(FlameMonitorFormName);
  if (!FindFormByName(name)) return;
  if (QWidget* monitor = FindForm(name)) {
    if (QWidget* frame = monitor->parentWidget())
      frame->close();
    else
      monitor->close();
  }
}

void TMainForm::WMAccessRequest(const TWinMessage& message) {
  if (Access) Access->HandleAccessRequest(message);
}

void TMainForm::mnuAccessLevelVTKClick() {
  if (Access) Access->AccessLevelMenu();
}

void TMainForm::TblAccesslevelClick() { Item(QStringLiteral("mnuAccessLevelVTK"))->trigger(); }

void TMainForm::mnuPasswordVTKClick() {
  if (Access) Access->ChangePinMenu();
}

void TMainForm::mouseMoveEvent(QMouseEvent* e) {
  unsetCursor();
  QMainWindow::mouseMoveEvent(e);
}

// ---- shut-down -----------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent* e) {
  if (m_closed) {
    e->accept();
    return;
  }
  if (m_closing) {
    // A second request while the children close: the first one finishes the job.
    e->ignore();
    return;
  }
  m_closing = true;
  FormCloseQuery();
  FormClose();
  m_closed = true;
  e->accept();
}

void TMainForm::FormCloseQuery() {
  // As many rounds as there were children when closing began; each round
  // closes the first child and lets it go before the next look.
  const int count = int(MdiArea->subWindowList().size());
  for (int i = 0; i < count; ++i) {
    const QList<QMdiSubWindow*> children = MdiArea->subWindowList();
    if (children.isEmpty()) break;
    MdiArea->setActiveSubWindow(children.first());
    if (QMdiSubWindow* active = MdiArea->activeSubWindow()) active->close();
    DelayMs(CloseChildWaitMs);
  }
}

void TMainForm::FormClose() {
  Timer1->stop();
  if (m_splash) m_splash->close();
  // The idle turns and the keep-alive stop; the own buffers leave the protocol.
  Link->BeginClose();
  // The network links go before the protocol they carry. The link's status
  // text in panel 0 gives way to the logo first: Tyn.Ini keeps the logo,
  // never the state of a link the next start does not have.
  if (NetLink && NetLink->UdpUp()) NetLink->DisconnectUdp();
  NetLink.reset();
  Link->Close(PanelText(0));
  ResetBusDevices();
}
