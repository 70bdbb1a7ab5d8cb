#include "shell/mainform.h"

#include <QAbstractEventDispatcher>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QToolBar>

#include "bus/btport.h"
#include "bus/busprot.h"
#include "bus/portmap.h"
#include "bus/portsettings.h"
#include "bus/protchipcom.h"
#include "bus/protebus.h"
#include "bus/protscom.h"
#include "bus/setupdlg.h"
#include "bus/terminal.h"
#include "core/busdevice.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/strtools.h"
#include "core/ticks.h"
#include "core/windowhandles.h"
#include "core/workdir.h"
#include "core/xchgbyte.h"
#include "shell/aboutbox.h"
#include "shell/accessleveldlg.h"
#include "shell/accessroad.h"
#include "shell/dispatch.h"
#include "shell/langdlg.h"
#include "shell/langtables.h"
#include "shell/mainscanhost.h"
#include "shell/mainwindowservices.h"
#include "shell/netlink.h"
#include "shell/printing.h"
#include "shell/reportdlg.h"
#include "shell/reportlines.h"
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
constexpr int EBusStartWaitMs = 1000;
constexpr int AdapterTestWaitMs = 300;
constexpr int AdapterCommandWaitMs = 500;
constexpr int TriggerStepMs = 900;
constexpr const char* TerminalFormName = "frmSComTerminal";
constexpr const char* DataLoggerFormName = "frmDataLogger";

QString Str(const char* text) { return QString::fromLatin1(text); }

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
QString TimeOfDay() {
  QString format = QLocale::system().timeFormat(QLocale::LongFormat);
  format.remove(QLatin1Char('t'));
  return QTime::currentTime().toString(format.trimmed());
}

QString LogTime() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); }

bool IsSerialProtocol(const TBusProtocol* p) {
  if (!p) return false;
  const QString name = p->Name.toUpper();
  return name == QLatin1String("SCOM") || name == QLatin1String("CCOM");
}

TPortSettings& SettingsOf(bool chipCom) { return chipCom ? CComSettings : SComSettings; }

// Opens the port of a serial protocol with its settings record.
void OpenSerial(TBusProtocol* p, const TPortSettings& settings) {
  if (auto* chip = qobject_cast<TChipComProtocol*>(p))
    chip->OpenPort(true, settings);
  else if (auto* scom = qobject_cast<TSComProtocol*>(p))
    scom->OpenPort(true, settings);
}

// eBusSettings from the [Interface] keys the eBUS protocol uses.
void ReadEBusSettings(const TTynSettings& s, bool all) {
  eBusSettings.Port = s.Port;
  eBusSettings.PCAddress = s.PC_Adr;
  if (!all) return;
  eBusSettings.ConnectionType = s.ConnectionType;
  eBusSettings.StopCounter = s.StopCntr;
}

}  // namespace

// ---------------------------------------------------------------------------

QString MainTitle(const QString& productName) { return productName + QStringLiteral(" 3.9.4f"); }

QString OfflineTitle(const QString& productName) {
  return MainTitle(productName) + QStringLiteral(" Offline-Mode");
}

int StatusMessagePanelWidth(int desktopWidth) { return desktopWidth > 325 ? desktopWidth - 325 : 0; }

bool KeepAliveGateOpen(bool pollTimerActive, const TXChgBytes* inTransfer, const TXChgBytes* queueHead,
                       qint64 now) {
  if (!pollTimerActive) return false;
  const qint64 quietFrom = now + KeepAliveQuietMs;
  if (inTransfer) return inTransfer->DueTick >= quietFrom;
  return !queueHead || queueHead->DueTick >= quietFrom;
}

int SwapPortNumber(const QString& portText) {
  QString rest = portText.mid(3);
  if (rest.startsWith(QLatin1Char(' '))) rest.remove(0, 1);
  if (rest.isEmpty() || rest.size() > 3) return 0;
  for (const QChar c : std::as_const(rest))
    if (!c.isDigit() || c.unicode() > 0x7F) return 0;
  const int n = rest.toInt();
  return n >= 1 && n <= TPortMap::MaxPort ? n : 0;
}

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

TMainForm::TMainForm(const QString& workDir, QWidget* parent) : QMainWindow(parent), m_workDir(workDir) {
  setObjectName(QStringLiteral("MainForm"));
  // Every window's texts join the lookup before the first caption is set.
  LoadLangTables();
  resize(1024, 700);

  MdiArea = new QMdiArea(this);
  MdiArea->setObjectName(QStringLiteral("MdiArea"));
  setCentralWidget(MdiArea);

  Timer1 = new QTimer(this);
  Timer1->setInterval(SplashStepMs);
  connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
  TimerKM351 = new QTimer(this);
  TimerKM351->setInterval(30000);
  connect(TimerKM351, &QTimer::timeout, this, &TMainForm::TimerKM351Timer);
  // Its timeout does nothing itself: the idle turn that follows starts the buffer.
  m_wakeTimer = new QTimer(this);
  m_wakeTimer->setSingleShot(true);
  m_wakeTimer->setTimerType(Qt::PreciseTimer);
  connect(m_wakeTimer, &QTimer::timeout, this, [] {});

  BuildMenus();
  BuildStatusBar();
  ScanHost = std::make_unique<TMainFormScanHost>(*this);
  Scan = std::make_unique<TScanController>(ScanHost.get());
  NetLink = std::make_unique<TNetLink>();
  NetLink->Panel0Idle = DefaultLogo();
  connect(NetLink.get(), &TNetLink::UdpDropped, this, [this] {
    const QSignalBlocker quiet(TbUDPConnect);
    TbUDPConnect->setChecked(false);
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
  if (m_idleConnection) disconnect(m_idleConnection);
  // The children go while the services their contexts lend still exist.
  qDeleteAll(MdiArea->subWindowList());
  Timer1->stop();
  TimerKM351->stop();
  // The scan's buffers leave the protocol before it goes, and a scan still
  // running ends: the device table outlives this window.
  if (Scan) Scan->EndScan();
  // The link leaves network mode on the protocol, so it goes first.
  NetLink.reset();
  Dispatch.reset();
  Scan.reset();
  ScanHost.reset();
  // A protocol this window still owns goes before the window's own parts do:
  // closing it reports to the buffers' windows.
  if (ActiveProtocol && ActiveProtocol->parent() == this) {
    TBusProtocol* p = ActiveProtocol;
    ActiveProtocol = nullptr;
    delete p;
  }
  TriggerBuffer.reset();
  if (m_splash) delete m_splash.data();
  if (&StatusSink() == this) SetStatusSink(nullptr);
  SetPromptParent(nullptr);
}

// ---- building the window ------------------------------------------------------

void TMainForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("mnuTyn"));

  mnuFile = bar->addMenu(QString());
  mnuFile->setObjectName(QStringLiteral("mnuFile"));
  mnuFileOpen = mnuFile->addMenu(QString());
  mnuFileOpen->setObjectName(QStringLiteral("mnuFileOpen"));
  for (const TViewerItem& viewer : ViewerItems()) {
    const QString name = QString::fromLatin1(viewer.ItemName);
    QAction* item = mnuFileOpen->addAction(QString::fromUtf8(viewer.Caption), this, [this, name] {
      if (const TViewerItem* found = FindViewerItem(name)) Printing->OpenViewerItem(MdiArea, *found, this);
    });
    item->setObjectName(name);
    item->setVisible(!viewer.ShownByKey);
  }
  mnuPrint = mnuFile->addAction(QString(), this, &TMainForm::mnuPrintClick);
  mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
  mnuPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  mnuPrinterSetup = mnuFile->addAction(QString(), this, &TMainForm::mnuPrinterSetupClick);
  mnuPrinterSetup->setObjectName(QStringLiteral("mnuPrinterSetup"));
  mnuFileExit = mnuFile->addAction(QString(), this, &TMainForm::mnuFileExitClick);
  mnuFileExit->setObjectName(QStringLiteral("mnuFileExit"));
  mnuVTKForm = new QMenu(this);
  mnuVTKForm->setObjectName(QStringLiteral("mnuVTKForm"));
  mnuFile->insertMenu(mnuFileExit, mnuVTKForm);
  mnuVTKForm->menuAction()->setVisible(false);
  for (const TOfflineItem& offline : OfflineItems()) {
    if (!offline.Name) {
      mnuVTKForm->addSeparator();
      continue;
    }
    const QString name = QString::fromLatin1(offline.Name);
    QAction* item = mnuVTKForm->addAction(QString::fromLatin1(offline.Caption), this, [this, name] {
      if (Dispatch) Dispatch->OpenOfflineItem(name);
    });
    item->setObjectName(name);
    item->setVisible(offline.Shown);
  }

  mnuLook = bar->addMenu(QString());
  mnuLook->setObjectName(QStringLiteral("mnuLook"));
  connect(mnuLook, &QMenu::aboutToShow, this, [this] {
    // Cascade and Arrange Icons, then one item per child window.
    mnuLook->clear();
    mnuLook->addAction(mnuCascade);
    mnuLook->addAction(mnuArrangeIcons);
    const QList<QMdiSubWindow*> children = MdiArea->subWindowList();
    if (!children.isEmpty()) mnuLook->addSeparator();
    for (QMdiSubWindow* child : children) {
      QAction* item = mnuLook->addAction(child->windowTitle());
      item->setCheckable(true);
      item->setChecked(child == MdiArea->activeSubWindow());
      const QPointer<QMdiSubWindow> target(child);
      connect(item, &QAction::triggered, this, [this, target] {
        if (target) MdiArea->setActiveSubWindow(target);
      });
    }
  });
  mnuCascade = new QAction(this);
  mnuCascade->setObjectName(QStringLiteral("mnuCascade"));
  connect(mnuCascade, &QAction::triggered, MdiArea, &QMdiArea::cascadeSubWindows);
  mnuArrangeIcons = new QAction(this);
  mnuArrangeIcons->setObjectName(QStringLiteral("mnuArrangeIcons"));
  connect(mnuArrangeIcons, &QAction::triggered, this, [this] {
    // Minimised children side by side along the bottom edge.
    int x = 0;
    for (QMdiSubWindow* child : MdiArea->subWindowList()) {
      if (!child->isMinimized()) continue;
      child->move(x, MdiArea->viewport()->height() - child->height());
      x += child->width();
    }
  });
  mnuLook->addAction(mnuCascade);
  mnuLook->addAction(mnuArrangeIcons);

  mnuExtras = bar->addMenu(QString());
  mnuExtras->setObjectName(QStringLiteral("mnuExtras"));
  mnuBusscan = mnuExtras->addAction(QString(), this, &TMainForm::mnuBusscanClick);
  mnuBusscan->setObjectName(QStringLiteral("mnuBusscan"));
  mnuBusscan->setShortcut(QKeySequence(Qt::Key_F3));
  mnuTerminal = mnuExtras->addAction(QString(), this, &TMainForm::mnuTerminalClick);
  mnuTerminal->setObjectName(QStringLiteral("mnuTerminal"));
  mnuFindAdr = mnuExtras->addAction(QString(), this, &TMainForm::mnuFindAdrClick);
  mnuFindAdr->setObjectName(QStringLiteral("mnuFindAdr"));
  mnuFindAdr->setVisible(false);
  mnuStopScan = new QAction(QStringLiteral("Stop Scan"), this);
  mnuStopScan->setObjectName(QStringLiteral("mnuStopScan"));
  mnuStopScan->setShortcut(QKeySequence(Qt::Key_F9));
  connect(mnuStopScan, &QAction::triggered, this, &TMainForm::mnuStopScanClick);
  addAction(mnuStopScan);
  mnuBusGraphic = mnuExtras->addAction(QString(), this, &TMainForm::mnuBusGraphicClick);
  mnuBusGraphic->setObjectName(QStringLiteral("mnuBusGraphic"));
  mnuBusGraphic->setShortcut(QKeySequence(Qt::Key_F4));
  mnuBusGraphic->setVisible(false);

  // The tool-window items of Extras, Development and Service functions: each
  // menu takes the items of the table that name it. Answers the last one added.
  const auto addToolItems = [this](QMenu* menu, const char* menuName) {
    QAction* added = nullptr;
    for (const TToolItem& tool : ToolItems()) {
      if (qstrcmp(tool.Menu, menuName) != 0) continue;
      const QString english = QString::fromUtf8(tool.EnglishCaption);
      const QString caption = english.isEmpty() ? QString::fromUtf8(tool.Caption) : english;
      const QString formName = QString::fromLatin1(tool.FormName);
      added = menu->addAction(caption, this, [this, formName, caption] {
        OpenToolWindow(MdiArea, TWindowRegistry::Instance(), WindowServices->Services(), formName, caption);
      });
      added->setObjectName(QStringLiteral("mnuTool_") + formName);
      if (*tool.Shortcut) added->setShortcut(QKeySequence(QString::fromLatin1(tool.Shortcut)));
    }
    return added;
  };
  mnuSonderzugriff = addToolItems(mnuExtras, "Extras");
  mnuSonderzugriff->setObjectName(QStringLiteral("mnuSonderzugriff"));
  mnuSonderzugriff->setEnabled(false);

  mnuOptions = mnuExtras->addMenu(QString());
  mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
  mnuInterface = mnuOptions->addMenu(QString());
  mnuInterface->setObjectName(QStringLiteral("mnuInterface"));
  mnueBUSstp = mnuInterface->addAction(QStringLiteral("eBUS"), this, &TMainForm::mnueBUSstpClick);
  mnueBUSstp->setObjectName(QStringLiteral("mnueBUSstp"));
  mnuFenkStp = mnuInterface->addAction(QStringLiteral("Fenk"), this, &TMainForm::mnuFenkStpClick);
  mnuFenkStp->setObjectName(QStringLiteral("mnuFenkStp"));
  mnuRADI2stp = mnuInterface->addAction(QStringLiteral("RAdi2"), this, &TMainForm::mnuRADI2stpClick);
  mnuRADI2stp->setObjectName(QStringLiteral("mnuRADI2stp"));
  mnuChipCom = mnuInterface->addAction(QStringLiteral("ChipCom"), this, &TMainForm::mnuChipComClick);
  mnuChipCom->setObjectName(QStringLiteral("mnuChipCom"));
  mnuTCP_IP = mnuInterface->addAction(QStringLiteral("TCP/IP"), this, &TMainForm::mnuTCP_IPClick);
  mnuTCP_IP->setObjectName(QStringLiteral("mnuTCP_IP"));

  mnuPasswordVTK = mnuOptions->addAction(QString(), this, &TMainForm::mnuPasswordVTKClick);
  mnuPasswordVTK->setObjectName(QStringLiteral("mnuPasswordVTK"));
  mnuPasswordVTK->setVisible(false);
  mnuAccessLevelVTK = mnuOptions->addAction(QString(), this, &TMainForm::mnuAccessLevelVTKClick);
  mnuAccessLevelVTK->setObjectName(QStringLiteral("mnuAccessLevelVTK"));

  mnuLanguage = mnuOptions->addMenu(QString());
  mnuLanguage->setObjectName(QStringLiteral("mnuLanguage"));
  auto* languages = new QActionGroup(this);
  languages->setExclusive(true);
  static const char* const names[] = {"mnuDeutsch", "mnuEnglisch", "mnuUSA", "mnufra",
                                      "mnuspa",     "mnuita",      "mnuCsy", "mnuJap"};
  for (int tag = 1; tag <= 8; ++tag) {
    QAction* item = mnuLanguage->addAction(QString());
    item->setObjectName(Str(names[tag - 1]));
    item->setCheckable(true);
    item->setData(tag);
    item->setVisible(tag <= 6);  // Czech and Japanese have no texts of the main window
    languages->addAction(item);
    connect(item, &QAction::triggered, this, [this, tag] { mnuSpracheClick(tag); });
    mnuLanguageItems.append(item);
  }

  mnuInfo = bar->addMenu(QString());
  mnuInfo->setObjectName(QStringLiteral("mnuInfo"));
  mnuAbout = mnuInfo->addAction(QString(), this, &TMainForm::mnuAboutClick);
  mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
  mnuHomepage = mnuInfo->addAction(QString(), this, &TMainForm::mnuHomepageClick);
  mnuHomepage->setObjectName(QStringLiteral("mnuHomepage"));
  mnuHomepage->setVisible(false);
  mnuInfoVarnik = mnuInfo->addAction(QString(), this, &TMainForm::mnuInfoVarnikClick);
  mnuInfoVarnik->setObjectName(QStringLiteral("mnuInfoVarnik"));
  mnuInfoVarnik->setVisible(false);

  // Items of a hidden menu: they act through their keys only.
  mnuNext = new QAction(QStringLiteral("Next"), this);
  mnuNext->setShortcut(QKeySequence(Qt::Key_F6));
  connect(mnuNext, &QAction::triggered, this, &TMainForm::mnuNextClick);
  mnuPrevious = new QAction(QStringLiteral("Previous"), this);
  mnuPrevious->setShortcut(QKeySequence(Qt::Key_F5));
  connect(mnuPrevious, &QAction::triggered, this, &TMainForm::mnuPreviousClick);
  mnuClose = new QAction(QStringLiteral("Close"), this);
  mnuClose->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(mnuClose, &QAction::triggered, this, &TMainForm::mnuCloseClick);
  mnuClipboard = new QAction(QStringLiteral("Clipboard"), this);
  mnuClipboard->setShortcut(QKeySequence(Qt::Key_F7));
  connect(mnuClipboard, &QAction::triggered, this, &TMainForm::mnuClipboardClick);
  mnuSaveBitmap = new QAction(QStringLiteral("SaveBitmap"), this);
  mnuSaveBitmap->setShortcut(QKeySequence(Qt::Key_F8));
  connect(mnuSaveBitmap, &QAction::triggered, this, &TMainForm::mnuSaveBitmapClick);
  addAction(mnuNext);
  addAction(mnuPrevious);
  addAction(mnuClose);
  addAction(mnuClipboard);
  addAction(mnuSaveBitmap);

  mnuServiceFkt = bar->addMenu(QString());
  mnuServiceFkt->setObjectName(QStringLiteral("mnuServiceFkt"));
  addToolItems(mnuServiceFkt, "Service functions");
  mnuProfibusMaster =
      mnuServiceFkt->addAction(QStringLiteral("&ProfibusMaster"), this, &TMainForm::mnuProfibusMasterClick);
  mnuProfibusMaster->setObjectName(QStringLiteral("mnuProfibusMaster"));
  mnuVariante =
      mnuServiceFkt->addAction(QString::fromUtf8("Variante ändern"), this, &TMainForm::mnuVarianteClick);
  mnuVariante->setObjectName(QStringLiteral("mnuVariante"));

  mnuEntwicklung = bar->addMenu(QString());
  mnuEntwicklung->setObjectName(QStringLiteral("mnuEntwicklung"));
  mnuBT = mnuEntwicklung->addMenu(QStringLiteral("TBH300-Funktionen"));
  mnuBT->setObjectName(QStringLiteral("mnuBT"));
  mnuAdapterAus = mnuBT->addAction(QStringLiteral("Adapter Aus"), this, &TMainForm::mnuBTClick);
  mnuAdapterAus->setObjectName(QStringLiteral("mnuAdapterAus"));
  mnuDebugON_OFF = mnuBT->addAction(QStringLiteral("Debug ON/Off"));
  mnuDebugON_OFF->setObjectName(QStringLiteral("mnuDebugON_OFF"));
  mnuDebugON_OFF->setCheckable(true);
  mnuDebugON_OFF->setChecked(true);
  connect(mnuDebugON_OFF, &QAction::triggered, this, [this](bool checked) {
    // Qt has toggled the tick already: the command follows the tick before the click.
    RequestAdapterCommand(AdapterDebug, checked ? AdapterDebugOffCommand() : AdapterDebugOnCommand());
  });
  mnueBusTrigger = mnuEntwicklung->addAction(QStringLiteral("eBus-Trigger"));
  mnueBusTrigger->setObjectName(QStringLiteral("mnueBusTrigger"));
  mnueBusTrigger->setCheckable(true);
  connect(mnueBusTrigger, &QAction::triggered, this, [this](bool checked) {
    if (checked) TimerKM351->start();
  });
  mnuNetzwerk = mnuEntwicklung->addMenu(QStringLiteral("Netzwerk"));
  mnuNetzwerk->setObjectName(QStringLiteral("mnuNetzwerk"));
  addToolItems(mnuEntwicklung, "Development");
  addToolItems(mnuNetzwerk, "Development > Netzwerk");
  mnuIPConnect = mnuNetzwerk->addAction(QStringLiteral("Connect"), this, &TMainForm::mnuIPConnectClick);
  mnuIPConnect->setObjectName(QStringLiteral("mnuIPConnect"));
  mnuAbortUDP = mnuNetzwerk->addAction(QStringLiteral("Abbruch"), this, &TMainForm::mnuAbortUDPClick);
  mnuAbortUDP->setObjectName(QStringLiteral("mnuAbortUDP"));
  mnuFalscheAdr = mnuNetzwerk->addAction(QStringLiteral("Falsche Adr"), this, &TMainForm::mnuFalscheAdrClick);
  mnuFalscheAdr->setObjectName(QStringLiteral("mnuFalscheAdr"));
  mnuFalscheAdr->setCheckable(true);
  // Items of the menu that do nothing.
  for (const char* caption : {"QY-Regler", "&KLS", "&Analyse KLS", "RQ40-Dauerversuch"})
    mnuEntwicklung->addAction(Str(caption));

  ToolBarTyn = addToolBar(QStringLiteral("ToolBarTyn"));
  ToolBarTyn->setObjectName(QStringLiteral("ToolBarTyn"));
  ToolBarTyn->setMovable(false);
  const QList<QPair<QString, QAction*>> buttons = {{QStringLiteral("RAdi2"), mnuRADI2stp},
                                                   {QStringLiteral("eBUS"), mnueBUSstp},
                                                   {QStringLiteral("Fenk"), mnuFenkStp},
                                                   {QStringLiteral("CCom"), mnuChipCom}};
  for (const auto& [caption, item] : buttons) {
    QAction* button = ToolBarTyn->addAction(caption);
    button->setObjectName(QStringLiteral("Tb") + caption);
    QAction* target = item;
    connect(button, &QAction::triggered, target, &QAction::trigger);
  }
  TblAccesslevel = ToolBarTyn->addAction(QStringLiteral("Access level"));
  TblAccesslevel->setObjectName(QStringLiteral("TblAccesslevel"));
  connect(TblAccesslevel, &QAction::triggered, this, &TMainForm::TblAccesslevelClick);
  TbUDPConnect = ToolBarTyn->addAction(QStringLiteral("UDP Connect/Disconnect"));
  TbUDPConnect->setObjectName(QStringLiteral("TbUDPConnect"));
  TbUDPConnect->setCheckable(true);
  connect(TbUDPConnect, &QAction::triggered, this, &TMainForm::TbUDPConnectClick);
}

void TMainForm::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("sbarTyn"));
  bar->setSizeGripEnabled(false);
  static const char* const designTexts[] = {"logo", "Protocol", "Port", "Status", "clock"};
  const int widths[] = {150, 50, 50, StatusMessagePanelWidth(DesktopWidth()), 50};
  for (int i = 0; i < 5; ++i) {
    auto* panel = new QLabel(Str(designTexts[i]), bar);
    panel->setObjectName(QStringLiteral("Panel%1").arg(i));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedWidth(widths[i]);
    if (i == 4) panel->setAlignment(Qt::AlignCenter);
    bar->addWidget(panel);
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

  // 3. Tyn.Ini (a missing file reads as the defaults).
  TTynIni tyn(m_workDir);
  TPortMap::Load(tyn.Ini());
  SetPanelText(0, tyn.Settings.Logo);
  m_productName = tyn.Settings.Name;
  setWindowTitle(MainTitle(m_productName));

  // 4. Language: the installer's choice, the first start's choice, then the
  // active language. The choice is saved at once, which creates a missing file.
  mnuLanguage->menuAction()->setVisible(tyn.Settings.SelectLang);
  const int lang = StartLanguage(tyn, [this] { return ChooseStartLangIndex(this); });
  mnuLanguageItems[lang - 1]->setChecked(true);
  UpdateStrings();

  // 5. The protocol to start.
  ProtocolText = TTynIni::ValidProtocolText(tyn.Settings.Protocol);
  SetPanelText(1, ProtocolText);
  InstFlag = tyn.Settings.Inst;
  mnuFindAdr->setVisible(tyn.Settings.HWPara);
  mnuVTKForm->menuAction()->setVisible(tyn.Settings.PWPara);
  mnuPasswordVTK->setVisible(tyn.Settings.PWPara);
  for (const TViewerItem& viewer : ViewerItems()) {
    if (!viewer.ShownByKey) continue;
    const bool shown = QLatin1String(viewer.ShownByKey) == QLatin1String("PWPara") ? tyn.Settings.PWPara
                                                                                   : tyn.Settings.HWPara;
    if (auto* item = mnuFileOpen->findChild<QAction*>(QString::fromLatin1(viewer.ItemName)))
      item->setVisible(shown);
  }
  mnuBusGraphic->setVisible(tyn.Settings.DL);
  // The link items are named by Tyn.Ini and keep that name in every language.
  mnuHomepage->setText(tyn.Settings.Home);
  mnuHomepage->setVisible(!tyn.Settings.Home.isEmpty());
  mnuInfoVarnik->setText(tyn.Settings.Mail);
  mnuInfoVarnik->setVisible(!tyn.Settings.Mail.isEmpty());

  // 6. Create it; the serial ones open their port now when set up.
  const QString kind = ProtocolText.toUpper();
  if (kind == QLatin1String("SCOM") || kind == QLatin1String("CCOM")) {
    const bool chipCom = kind == QLatin1String("CCOM");
    CreateSerialProtocol(chipCom);
    TPortSettings& settings = SettingsOf(chipCom);
    settings = tyn.SerialSettings();
    PortCheck(settings);
    if (InstFlag && ActiveProtocol) OpenSerial(ActiveProtocol, settings);
    if (!chipCom && !InstFlag) {
      mnuBusscan->setText(LangText(QStringLiteral("mnuBusscanScan"), QStringLiteral("Scan")));
    }
  } else if (kind == QLatin1String("EBUS")) {
    TriggerBuffer = std::make_unique<TXChgBytes>(this);
    TriggerBuffer->Wnd = this;
    ReadEBusSettings(tyn.Settings, true);
  }

  // 8. Without Tyn.Ini the program cannot keep anything: it says so and quits.
  if (!TTynIni::Locate(m_workDir).isEmpty()) {
    MainWindowHandle = this;
    m_idleConnection = connect(QAbstractEventDispatcher::instance(QThread::currentThread()),
                               &QAbstractEventDispatcher::aboutToBlock, this, &TMainForm::AppIdle);
    Timer1->setInterval(SplashStepMs);
    Timer1->start();
  } else {
    ShowMessage(LangText(QStringLiteral("strcIniFileNotFound"),
                         QStringLiteral("Ini-file not found. Quit program now.")));
    Timer1->setInterval(QuitStepMs);
    Timer1->start();
  }
}

void TMainForm::PortCheck(const TPortSettings& settings) {
  // The wireless adapter is never opened unasked; a wired port must be one
  // the system (or the port map) lists and still there.
  if (settings.Bluetooth) InstFlag = false;
  if (!InstFlag) return;
  const QString location = TPortMap::Location(settings.Port);
  InstFlag = !location.isEmpty() && PortPresent(location);
}

void TMainForm::CreateSerialProtocol(bool chipCom) {
  TBusProtocol* p = nullptr;
  if (chipCom)
    p = new TChipComProtocol(this);
  else
    p = new TSComProtocol(this);
  ActiveProtocol = p;
}

void TMainForm::UpdateStrings() {
  const auto caption = [](QAction* item, const char* key, const char* english) {
    if (item) item->setText(LangText(Str(key), QString::fromUtf8(english)));
  };
  caption(mnuFile->menuAction(), "mnuFile", "&File");
  caption(mnuFileOpen->menuAction(), "mnuFileOpen", "&Open");
  caption(mnuPrint, "mnuPrint", "&Print");
  caption(mnuPrinterSetup, "mnuPrinterSetup", "P&rinter settings");
  caption(mnuFileExit, "mnuFileExit", "E&xit");
  caption(mnuBusGraphic, "mnuBusGraphic", "Datalogger");
  caption(mnuSonderzugriff, "mnuSonderzugriff", "Extra access");
  caption(mnuServiceFkt->menuAction(), "mnuServiceFkt", "Service functions");
  caption(mnuLook->menuAction(), "mnuLook", "&Window");
  caption(mnuCascade, "mnuCascade", "&Cascade");
  caption(mnuArrangeIcons, "mnuArrangeIcons", "&Arrange Icons");
  caption(mnuExtras->menuAction(), "mnuExtras", "E&xtras");
  if (InstFlag || ProtocolText.toUpper() != QLatin1String("SCOM") || !ActiveProtocol)
    caption(mnuBusscan, "mnuBusscan", "Bus scan");
  caption(mnuTerminal, "mnuTerminal", "&Terminal");
  caption(mnuFindAdr, "mnuFindAdr", "&Find Adr");
  caption(mnuVTKForm->menuAction(), "mnuVTKForm", "Device models");
  caption(mnuOptions->menuAction(), "mnuOptions", "&Options");
  caption(mnuInterface->menuAction(), "mnuInterface", "&Interface");
  caption(mnuLanguage->menuAction(), "mnuLanguage", "&Language");
  caption(mnuPasswordVTK, "mnuPasswordVTK", "Change PIN");
  caption(mnuAccessLevelVTK, "mnuAccessLevelVTK", "Access level");
  caption(mnuInfo->menuAction(), "mnuInfo", "&Info");
  caption(mnuAbout, "mnuAbout", "&About");
  caption(mnuEntwicklung->menuAction(), "mnuEntwicklung", "&Development");
  static const char* const english[] = {"German",  "English", "&USA",         "French",
                                        "Spanish", "Italian", "&Tschechisch", "Japanese"};
  for (int i = 0; i < mnuLanguageItems.size(); ++i)
    caption(mnuLanguageItems[i], mnuLanguageItems[i]->objectName().toLatin1().constData(), english[i]);

  if (!m_workDir.isEmpty()) SetPanelText(0, TTynIni(m_workDir).Settings.Logo);
}

void TMainForm::mnuSpracheClick(int language) {
  if (language < 1 || language > mnuLanguageItems.size()) return;
  TLangTexts::Instance().SetLanguage(language - 1);
  mnuLanguageItems[language - 1]->setChecked(true);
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
      SetPanelText(1, ProtocolText);
      return;
    }
    case ConnectStepMs:
      Timer1->setInterval(StatusStepMs);
      AutoConnect();
      if (m_closing) return;
      StatusRefresh();
      return;
    default:
      StatusRefresh();
  }
}

void TMainForm::AutoConnect() {
  const QString kind = ProtocolText.toUpper();
  if (kind == QLatin1String("SCOM") || kind == QLatin1String("CCOM")) {
    if (ActiveProtocol && ActiveProtocol->IsOpen()) {
      ClickBusScan();
    } else {
      ShowMessage(LangText(QStringLiteral("strcConfigInterface"),
                           QStringLiteral("Please configure the interface...")));
      if (m_closing) return;
      if (kind == QLatin1String("CCOM"))
        mnuChipComClick();
      else
        mnuRADI2stpClick();
      if (ActiveProtocol && ActiveProtocol->IsOpen()) InstFlag = true;
    }
    if (!m_closing && ActiveProtocol && ActiveProtocol->IsOpen()) mnuTerminalClick();
  } else if (kind == QLatin1String("EBUS")) {
    const bool yes = AskYesNo(
        LangText(QStringLiteral("strcAdapterConnect"), QStringLiteral("Connect with eBUS adapter?")));
    if (m_closing) return;
    if (!yes) {
      SetTitleOffline(true);
      return;
    }
    CloseActiveProtocol();
    ActiveProtocol = new TeBusProtocol(this);
    const QPointer<TBusProtocol> p = ActiveProtocol;
    p->ShowSetupLevel(4);
    if (m_closing || !p || p != ActiveProtocol || !p->IsOpen()) return;
    if (InstFlag) {
      SetStatusText(QStringLiteral("Waiting for eBus..."));
      WaitMs(EBusStartWaitMs);
      // The wait let everything else run: the protocol may be gone or closed.
      if (m_closing || !p || p != ActiveProtocol || !p->IsOpen()) return;
      ClickBusScan();
    } else {
      InstFlag = true;
      ClickBusScan();
      SetPanelText(1, QStringLiteral("eBUS"));
    }
  }
}

void TMainForm::StatusRefresh() {
  ShowTime();
  if (m_firstStatusTick) {
    m_firstStatusTick = false;
    mnuTerminalClick();
  }
  const bool open = ActiveProtocol && ActiveProtocol->IsOpen();
  if (!open) {
    SetTitleOffline(true);
    SetPanelText(1, QStringLiteral("Offline"));
    SetPanelText(2, QString());
    mnuBusscan->setEnabled(false);
    mnuSonderzugriff->setEnabled(false);
    if (mnuVTKForm->menuAction()->isVisible()) mnuVTKForm->menuAction()->setEnabled(true);
  } else {
    SetTitleOffline(false);
    mnuBusscan->setEnabled(true);
    mnuSonderzugriff->setEnabled(true);
    SetPanelText(2, ActiveProtocol->GetPortName());
    // While the UDP link is up panel 0 names the module's host.
    if (!NetLink || !NetLink->UdpUp()) SetPanelText(0, DefaultLogo());
  }
}

void TMainForm::ShowTime() { SetPanelText(4, TimeOfDay()); }

void TMainForm::SetTitleOffline(bool offline) {
  // The title is made afresh each time, so the suffix is never added twice.
  setWindowTitle(offline ? OfflineTitle(m_productName) : MainTitle(m_productName));
}

// ---- the idle turn -------------------------------------------------------------

void TMainForm::AppIdle() {
  // It keeps running while the children close: they may still send.
  if (m_inIdle) return;
  TBusProtocol* p = ActiveProtocol;
  if (!p) return;
  // An adapter command owns the port: nothing is dispatched until its answer is read.
  if (m_adapterBusy) return;
  m_inIdle = true;
  if (m_pending.Kind != AdapterNone && !p->actService && !m_pendingScheduled) {
    // The command runs a wait of its own: start it from the event loop, not
    // from inside the loop's idle notice.
    m_pendingScheduled = true;
    QTimer::singleShot(0, this, &TMainForm::StartPendingAdapterCommand);
  }
  if (p->IsOpen() && !m_pendingScheduled) {
    p->run();
    // Protocols that start buffers only from the idle turn need one when the
    // queue head falls due; until then the loop sleeps.
    if (ActiveProtocol == p && !p->actService && XChgQueue) {
      const qint64 dueIn = XChgQueue->DueTick - TickCount();
      if (dueIn > 0 && (!m_wakeTimer->isActive() || m_wakeTimer->remainingTime() > dueIn))
        m_wakeTimer->start(int(std::min<qint64>(dueIn, 24 * 3600 * 1000)));
    }
  }
  if (ActiveProtocol == p) {
    const bool triggerRuns = EBusActive() && mnueBusTrigger->isChecked();
    if (!triggerRuns) {
      const bool poll = p->PollTimer && p->PollTimer->isActive();
      SetKeepAliveTimer(KeepAliveGateOpen(poll, p->actService, XChgQueue, TickCount()));
    }
  }
  m_inIdle = false;
}

void TMainForm::SetKeepAliveTimer(bool on) {
  // Setting a running timer again would restart its minute: only a change
  // of state or interval touches it.
  if (!on) {
    if (TimerKM351->isActive()) TimerKM351->stop();
    return;
  }
  if (TimerKM351->interval() != KeepAliveIntervalMs) TimerKM351->setInterval(KeepAliveIntervalMs);
  if (!TimerKM351->isActive()) TimerKM351->start();
}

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
  if (form && form->objectName().compare(Str(DataLoggerFormName), Qt::CaseInsensitive) == 0) {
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
  const QSignalBlocker quiet(TbUDPConnect);
  TbUDPConnect->setChecked(stays);
}

void TMainForm::mnuIPConnectClick() { TbUDPConnect->trigger(); }

void TMainForm::mnuAbortUDPClick() {
  if (NetLink) NetLink->AbortUdpClick();
}

void TMainForm::mnuFalscheAdrClick() {
  if (NetLink) NetLink->FalscheAdrClick();
  mnuFalscheAdr->setChecked(NetLink && NetLink->FalscheAdrChecked);
}

void TMainForm::ClickBusScan() {
  if (ActiveProtocol && ActiveProtocol->IsOpen()) mnuBusscan->setEnabled(true);
  mnuBusscan->trigger();
}

void TMainForm::mnuRADI2stpClick() { SerialInterfaceMenu(false); }

void TMainForm::mnuChipComClick() { SerialInterfaceMenu(true); }

void TMainForm::mnuFenkStpClick() {}

void TMainForm::mnueBUSstpClick() {
  if (ActiveProtocol && !EBusActive()) CloseActiveProtocol();
  if (!ActiveProtocol) {
    ActiveProtocol = new TeBusProtocol(this);
    ReadEBusSettings(TTynIni(m_workDir).Settings, false);
  }
  const QPointer<TBusProtocol> p = ActiveProtocol;
  p->ShowSetupLevel(4);
  if (!p || p != ActiveProtocol || m_closing) return;
  if (p->IsOpen()) {
    SetPanelText(1, QStringLiteral("eBUS"));
    ProtocolText = QStringLiteral("eBUS");
    if (!TriggerBuffer) {
      TriggerBuffer = std::make_unique<TXChgBytes>(this);
      TriggerBuffer->Wnd = this;
    }
    AttachTerminal();
  }
  SetPanelText(2, p->GetPortName());
}

void TMainForm::SerialInterfaceMenu(bool chipCom) {
  const QString wanted = chipCom ? QStringLiteral("CCOM") : QStringLiteral("SCOM");
  if (ActiveProtocol && ActiveProtocol->Name.toUpper() != wanted) CloseActiveProtocol();
  if (!ActiveProtocol) {
    CreateSerialProtocol(chipCom);
    if (!ActiveProtocol) return;
    SettingsOf(chipCom) = TTynIni(m_workDir).SerialSettings();
  }
  const QPointer<TBusProtocol> p = ActiveProtocol;
  p->ShowSetupLevel(4);
  // The dialog ran its own event loop: the protocol may have gone meanwhile.
  if (!p || p != ActiveProtocol || m_closing) return;
  if (p->IsOpen()) {
    SetPanelText(1, chipCom ? QStringLiteral("CCom") : QStringLiteral("RAdi2"));
    ProtocolText = chipCom ? QStringLiteral("CCom") : QStringLiteral("SCom");
    AttachTerminal();
    ClickBusScan();
  }
  SetPanelText(2, p ? p->GetPortName() : QString());
}

void TMainForm::CloseActiveProtocol() {
  TBusProtocol* p = ActiveProtocol;
  if (!p) return;
  // A scan on the protocol that goes ends with it; the next Bus scan starts afresh.
  if (Scan) Scan->EndScan();
  if (p->IsOpen()) p->Close();
  // Closing reports the buffer in transfer, whose handler may have replaced
  // the protocol already.
  if (ActiveProtocol != p) return;
  ActiveProtocol = nullptr;
  delete p;
}

void TMainForm::mnuTerminalClick() {
  if (FindFormByName(Str(TerminalFormName))) return;
  auto* terminal = new TSComTerminal();
  terminal->setWindowTitle(QStringLiteral("Terminal"));
  terminal->setObjectName(Str(TerminalFormName));
  AddChild(terminal);
  // Along the bottom of the frame, above the status bar (and the tool bar).
  const QSize screen = ScreenSize();
  const int width = screen.width() / 100 * 95;
  const int height = screen.height() / 6;
  // The frame's coordinates begin below the menu and tool bars.
  const int top = statusBar()->geometry().top() - height - 5 - MdiArea->geometry().top();
  if (QWidget* frame = terminal->parentWidget()) frame->setGeometry(0, std::max(0, top), width, height);
  terminal->PrepareMenus(4);
  if (ActiveProtocol) terminal->AttachProtocol(ActiveProtocol);
}

void TMainForm::AttachTerminal() {
  auto* terminal = qobject_cast<TSComTerminal*>(FindForm(Str(TerminalFormName)));
  if (!terminal || !ActiveProtocol) return;
  terminal->AttachProtocol(ActiveProtocol);
}

// ---- the protocol swap ---------------------------------------------------------------

void TMainForm::WMXChgOtherProtocol(TWinMessage& message) {
  Q_UNUSED(message);
  // The scan's buffers leave the protocol and the scan ends.
  if (Scan) Scan->EndScan();
  const int port = ActiveProtocol ? SwapPortNumber(ActiveProtocol->GetPortName()) : 0;
  ShowMessage(QStringLiteral("Different protocol"));
  if (m_closing) return;

  if (ActiveProtocol) {
    const QString kind = ProtocolText.toUpper();
    bool wireless = false;
    bool toChipCom = false;
    if (kind == QLatin1String("SCOM")) {
      ProtocolText = QStringLiteral("CCom");
      wireless = SComSettings.Bluetooth;
      toChipCom = true;
    } else if (kind == QLatin1String("CCOM")) {
      ProtocolText = QStringLiteral("SCom");
      wireless = CComSettings.Bluetooth;
    }
    CloseActiveProtocol();
    if (kind == QLatin1String("SCOM") || kind == QLatin1String("CCOM")) {
      const TPortSettings fromIni = TTynIni(m_workDir).SerialSettings();
      CreateSerialProtocol(toChipCom);
      TPortSettings& settings = SettingsOf(toChipCom);
      settings = fromIni;
      settings.Port = port != 0 ? quint8(port) : fromIni.Port;
      settings.Bluetooth = wireless;
      if (wireless) {
        SerialInterfaceMenu(toChipCom);
      } else if (ActiveProtocol) {
        OpenSerial(ActiveProtocol, settings);
        if (ActiveProtocol->IsOpen())
          SetPanelText(1, toChipCom ? QStringLiteral("CCom") : QStringLiteral("RAdi2"));
      }
    }
  }
  if (m_closing) return;
  if (ActiveProtocol && ActiveProtocol->IsOpen()) AttachTerminal();
  SetPanelText(2, ActiveProtocol ? ActiveProtocol->GetPortName() : QString());
  ClickBusScan();
}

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
      case WM_XCHG_DONE:
        if (TriggerBuffer && m->LObject == TriggerBuffer.get()) EBusTriggerDone(TriggerBuffer.get());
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
  if (mnuBusGraphic->isVisible())
    OpenDataLogger(MdiArea, TWindowRegistry::Instance(), WindowServices->Services());
}

void TMainForm::mnuVarianteClick() {
  const TDeviceEntry* first = DeviceTable().Entry(1);
  OpenReducedTestBench(MdiArea, TWindowRegistry::Instance(), WindowServices->Services(),
                       first ? first->TypeName : QString());
}

void TMainForm::mnuProfibusMasterClick() { StartProfibusMaster(m_workDir); }

void TMainForm::mnuHomepageClick() { OpenHomepageLink(mnuHomepage->text()); }

void TMainForm::mnuInfoVarnikClick() { OpenMailLink(mnuInfoVarnik->text()); }

void TMainForm::WMOpenRQ40Manual() {
  const QString name = Str(RQ40ManualFormName);
  if (!FindFormByName(name))
    TWindowRegistry::Instance().Create(
        MdiArea, TWindowContext::ForTool(name, QStringLiteral("RQ 40"), WindowServices->Services()));
}

void TMainForm::WMOpenFlameMonitor() {
  const QString name = Str(FlameMonitorFormName);
  if (!FindFormByName(name))
    TWindowRegistry::Instance().Create(MdiArea,
                                       TWindowContext::ForTool(name, QString(), WindowServices->Services()));
}

void TMainForm::WMCloseFlameMonitor() {
  const QString name = Str(FlameMonitorFormName);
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

void TMainForm::TblAccesslevelClick() { mnuAccessLevelVTK->trigger(); }

void TMainForm::mnuPasswordVTKClick() {
  if (Access) Access->ChangePinMenu();
}

void TMainForm::mouseMoveEvent(QMouseEvent* e) {
  unsetCursor();
  QMainWindow::mouseMoveEvent(e);
}

// ---- the wireless adapter's commands ----------------------------------------------

void TMainForm::TimerKM351Timer() {
  TBusProtocol* p = ActiveProtocol;
  if (!p) return;
  if (EBusActive()) {
    RunEBusTrigger();
    return;
  }
  if (!IsSerialProtocol(p) || !p->PollTimer || !p->PollTimer->isActive()) return;
  RequestAdapterCommand(AdapterTest, AdapterTestCommand());
}

void TMainForm::mnuBTClick() { RequestAdapterCommand(AdapterOff, AdapterOffCommand()); }

void TMainForm::mnuDebugON_OFFClick() { mnuDebugON_OFF->trigger(); }

void TMainForm::mnueBusTriggerClick() { mnueBusTrigger->trigger(); }

void TMainForm::RequestAdapterCommand(TAdapterKind kind, const QByteArray& command) {
  if (!IsSerialProtocol(ActiveProtocol)) return;
  // The port is shared with the protocol: a command waits for a moment when
  // no buffer is in transfer.
  if (m_adapterBusy || ActiveProtocol->actService) {
    m_pending = {kind, command};
    return;
  }
  RunAdapterCommand({kind, command});
}

void TMainForm::StartPendingAdapterCommand() {
  m_pendingScheduled = false;
  if (m_pending.Kind == AdapterNone || m_closing) return;
  if (!IsSerialProtocol(ActiveProtocol)) {
    m_pending = {};
    return;
  }
  if (m_adapterBusy || ActiveProtocol->actService) return;  // still busy: a later idle turn
  const TAdapterJob job = m_pending;
  m_pending = {};
  RunAdapterCommand(job);
}

void TMainForm::RunAdapterCommand(const TAdapterJob& job) {
  const QPointer<TBusProtocol> p = ActiveProtocol;
  if (!p) return;
  const QString hex = BytesToHex(job.Command);
  QString sendLine;
  QString readPrefix;
  int waitMs = AdapterCommandWaitMs;
  switch (job.Kind) {
    case AdapterTest:
      sendLine = LogTime() + QStringLiteral(":Adapter Test SendStr: ") + hex;
      readPrefix = QStringLiteral("Adapter Test ReadStr: ");
      waitMs = AdapterTestWaitMs;
      break;
    case AdapterOff:
      sendLine = QStringLiteral("Adapter Ausschalten SendStr: ") + hex;
      readPrefix = QStringLiteral("Adapter Ausschalten ReadStr: ");
      break;
    case AdapterDebug:
      sendLine = (job.Command == AdapterDebugOnCommand() ? QStringLiteral("Adapter Debug ON SendStr: ")
                                                         : QStringLiteral("Adapter Debug OFF SendStr: ")) +
                 hex;
      readPrefix = QStringLiteral("Adapter Debug ReadStr: ");
      break;
    case AdapterNone:
      return;
  }
  if (TerminalLog().IsLogging()) TerminalLog().LogLine(sendLine);

  // Hold the protocol: no poll reads the answer, no telegram starts.
  m_adapterBusy = true;
  const bool polled = p->PollTimer->isActive();
  p->PollTimer->stop();
  const bool actionBlocked = p->ActionTimer->blockSignals(true);
  if (TBTPort* port = WirelessPort(p)) {
    port->Purge();
    port->Write(job.Command);
  }
  DelayMs(quint32(waitMs));
  if (p) {
    QByteArray answer;
    TBTPort* port = WirelessPort(p);
    if (port && port->Read(answer) == TBTPort::btOk && TerminalLog().IsLogging())
      TerminalLog().LogLine(readPrefix + BytesToHex(answer));
    p->ActionTimer->blockSignals(actionBlocked);
    if (polled && p->IsOpen()) p->PollTimer->start();
  }
  m_adapterBusy = false;
  // What was queued meanwhile goes out now.
  if (p && p == ActiveProtocol && !p->actService && XChgQueue && p->IsOpen())
    p->TimeOutStart(taDispatch, ' ');
}

// ---- the eBUS trigger ------------------------------------------------------------------

bool TMainForm::EBusActive() const {
  return ActiveProtocol && ActiveProtocol->Name.compare(QLatin1String("eBus"), Qt::CaseInsensitive) == 0;
}

void TMainForm::RunEBusTrigger() {
  if (!TriggerBuffer || !ActiveProtocol) return;
  std::shared_ptr<TBusDevice> device = CurrentBusDevice;
  if (!device) return;
  const int address = device->XramList.IndexValue(QStringLiteral("tCycl_talk_ebus"));
  if (address < 0) return;
  ActiveProtocol->RemoveService(TriggerBuffer.get());
  TriggerBuffer->Cancel();
  TriggerBuffer->Clear();
  TriggerBuffer->Add(xcReadXram, quint16(address), 0, device->BusAddr);
  TriggerBuffer->Wnd = this;
  TriggerBuffer->SetRange(0, 0);
  TriggerBuffer->Schedule(0);
  ActiveProtocol->Send(TriggerBuffer.get());
  TimerKM351->stop();
}

void TMainForm::EBusTriggerDone(TXChgBytes* buffer) {
  if (!mnueBusTrigger->isChecked() || !ActiveProtocol || m_closing) return;
  const int value = buffer->GetValue(0);
  buffer->Schedule(qint64(value < 0 ? 0 : value) * TriggerStepMs);
  ActiveProtocol->Send(buffer);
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
  TimerKM351->stop();
  if (m_splash) m_splash->close();
  if (m_idleConnection) disconnect(m_idleConnection);
  m_pending = {};

  // The own buffers leave the protocol before they go.
  if (Scan) Scan->EndScan();
  if (TriggerBuffer && ActiveProtocol) ActiveProtocol->RemoveService(TriggerBuffer.get());
  TriggerBuffer.reset();
  // The network links go before the protocol they carry.
  NetLink.reset();

  if (!TTynIni::Locate(m_workDir).isEmpty())
    WriteIniAtClose();
  else
    CloseActiveProtocol();
  ResetBusDevices();
}

void TMainForm::WriteIniAtClose() {
  SetStatusText(QStringLiteral("Write Inifile"));
  TTynIni tyn(m_workDir);
  TTynSettings& s = tyn.Settings;
  s.Logo = PanelText(0);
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
    const QString kind = ProtocolText.toUpper();
    if (kind == QLatin1String("SCOM") || kind == QLatin1String("CCOM")) {
      tyn.SetSerialSettings(kind == QLatin1String("CCOM") ? CComSettings : SComSettings);
      tyn.Write(TynSerialKeys);
      closeText = QStringLiteral("Protocol.Close");
    } else if (kind == QLatin1String("EBUS")) {
      s.Port = eBusSettings.Port;
      s.PC_Adr = eBusSettings.PCAddress;
      s.ConnectionType = eBusSettings.ConnectionType;
      s.StopCntr = eBusSettings.StopCounter;
      tyn.Write(TynEBusKeys);
      closeText = QStringLiteral("Protocol.Close (Unload eBUS32.dll)");
    }
  }
  TPortMap::Save(tyn.Ini());
  const bool saved = tyn.Save();

  // Whatever became of the file, the protocol is closed and freed.
  if (!closeText.isEmpty()) SetStatusText(closeText);
  if (ActiveProtocol && ActiveProtocol->IsOpen()) ActiveProtocol->Close();
  if (ActiveProtocol) SetStatusText(QStringLiteral("Protocol.Free"));
  CloseActiveProtocol();
  if (!saved)
    ShowError(QStringLiteral("Tyn.Ini could not be written: ") + tyn.FilePath() + QStringLiteral("\r\n") +
              tyn.ErrorString());
}
