/*
 * Builds a simulated device with its protocol and hosts the device windows a test opens on it. The
 * constructor saves the program-wide state, puts the rig's own objects in its place and creates
 * one simulator, which it does not start yet. Start then runs that simulator, maps the port to its
 * link and opens the protocol. Scan or EnterDevice fills the device table, and OpenDeviceWindow
 * works from the current entry there. The recording main window, report road and status bar keep
 * what arrives meanwhile, and the destructor takes everything down before it restores the saved
 * state.
 */
#include "tests/support/devicewindowrig.h"

int DeviceWindowRig::ScanWaitMs = 30000;

// Sets just the fields an info-number device needs; the rest keep the defaults of TRigProfile, so
// the line runs at 19200 baud without echo.
TRigProfile ChipComDevice(const QString& device, int fw, const QList<QPair<quint16, quint16>>& values,
                          bool shortStatus) {
  TRigProfile p;
  p.ShortBlockStatus = shortStatus;
  p.DeviceProfile = device;
  p.Firmware = fw;
  p.Values = values;
  return p;
}

// ---- TRigReports, TRigStatus ---------------------------------------------------------------------

QStringList& TRigReports::Lines() { return m_lines; }

// The collected lines are copied into Saved before the list is emptied, so the next report starts
// with none. A null window is allowed and gives an empty caption.
void TRigReports::SaveReport(QWidget* window, int captionWidth) {
  Saved.append({window ? window->windowTitle() : QString(), captionWidth, m_lines});
  m_lines.clear();  // as the dialog empties the list when it closes
}

void TRigStatus::SetStatusText(const QString& text) { Texts.append(text); }
void TRigStatus::SetPanelText(int panel, const QString& text) { Panels.append({panel, text}); }

// ---- TRigMain --------------------------------------------------------------------------------------

TRigMain::TRigMain(TAccessRoad& access, TRigReports& reports) : m_access(access), m_reports(reports) {}

QString TRigMain::ProtocolText() const { return Protocol; }
// The root "PC" remains after a reset, so HasBusTree is true from here on even when no device has
// been added.
void TRigMain::ResetBusTree() { Tree = QStringList{QStringLiteral("PC")}; }
void TRigMain::AddDeviceNode(const QString& name) { Tree.append(name); }
bool TRigMain::HasBusTree() const { return !Tree.isEmpty(); }
void TRigMain::ShowScanProgress(int, int) {}
void TRigMain::HideScanProgress() {}
void TRigMain::SetPanel3(const QString& text) { Panel3 = text; }
void TRigMain::SetBusyCursor(bool busy) { Busy = busy; }
void TRigMain::SetOfflineMenuEnabled(bool) {}
void TRigMain::SetPasswordMenuVisible(bool) {}
void TRigMain::CloseOfflineWindows() {}
QList<TOpenWindow> TRigMain::OpenWindows() const { return {}; }
void TRigMain::CloseStaleWindow(int, const QString&) {}
void TRigMain::ClickBusScan() {}
void TRigMain::OtherProtocol(TWinMessage&) {}

// Each window message is recorded before it is handled, so messages sent from within a handler
// come after it in Messages. Window messages without a handler here are recorded too and count as
// handled; other events go to QObject.
bool TRigMain::event(QEvent* e) {
  if (TWinMessage* m = AsWinMessage(e)) {
    Messages.append(m->Msg);
    if (m->Msg == WM_ACCESS_REQUEST) m_access.HandleAccessRequest(*m);
    if (m->Msg == WM_SEND_NET_TELEGRAM && SendNetTelegram) SendNetTelegram();
    if (m->Msg == WM_SAVE_REPORT) m_reports.SaveReport(qobject_cast<QWidget*>(m->LObject.data()), int(m->WParam));
    return true;
  }
  return QObject::event(e);
}

// ---- DeviceWindowRig -------------------------------------------------------------------------------

DeviceWindowRig::DeviceWindowRig(const TRigProfile& profile) : m_profile(profile) {
  // The saving must come before the assignments below, or the destructor would put back the rig's
  // own values. The two window handles are kept in QPointers, so a window destroyed in the
  // meantime comes back as null.
  m_savedWorkDir = WorkDir;
  m_savedMain = MainWindowHandle.data();
  m_savedCCom = CComWindowHandle.data();
  m_savedBusDevice = CurrentBusDevice;
  m_savedCCom_settings = CComSettings;
  m_savedSCom_settings = SComSettings;
  m_savedEBus_settings = eBusSettings;
  m_savedStatus = &StatusSink();
  WorkDir = m_dir.path();
  ResetDeviceTable();

  const QString link = m_dir.filePath(QStringLiteral("device"));
  // Exactly one of m_ebus and m_sim is created, and the accessors below choose by which one is
  // set.
  if (profile.Device == TRigDevice::EBus) {
    SimEBusOptions options;
    options.LinkPath = link;
    options.ProfilePath = profile.ProfilePath;
    options.EepromDevice = profile.EepromDevice;
    m_ebus = std::make_unique<SimEBusBus>(options);
    m_main.Protocol = QStringLiteral("eBUS");
  } else {
    SimOptions options;
    options.Device = profile.Device == TRigDevice::Radi2 ? SimDeviceKind::Radi2 : SimDeviceKind::ChipCom;
    options.Echo = profile.Echo;
    options.Baud = profile.Baud;
    options.LinkPath = link;
    options.ProfilePath = profile.ProfilePath;
    options.EepromDevice = profile.EepromDevice;
    options.DeviceProfile = profile.DeviceProfile;
    options.Firmware = profile.Firmware;
    options.Values = profile.Values;
    options.ShortBlockStatus = profile.ShortBlockStatus;
    options.Scripts = profile.Scripts;
    options.IdleResetMs = profile.IdleResetMs;
    options.TurnaroundMs = profile.TurnaroundMs;
    m_sim = std::make_unique<Simulator>(options);
    m_main.Protocol = profile.Device == TRigDevice::Radi2 ? QStringLiteral("SCom") : QStringLiteral("CCom");
  }

  m_area.resize(800, 600);
  MainWindowHandle = &m_main;
  SetStatusSink(&Status);
  Access.SetDeviceEntry([] {
    // Entry 1 is the first device; without one the access road gets an empty entry.
    const TDeviceEntry* first = DeviceTable().Entry(1);
    return first ? TAccessDeviceEntry{first->FormName, first->TypeName} : TAccessDeviceEntry{};
  });
  Access.SetChildOrder([this] {
    QList<QObject*> children;
    // The access road gets the forms inside the sub-windows, not their frames; a frame without a
    // form is skipped.
    for (QMdiSubWindow* child : m_area.subWindowList())
      if (child->widget()) children.append(child->widget());
    return children;
  });
  // Nobody answers a dialog the test did not plan: it is counted and closed.
  Access.SetAccessRunner([this](AccessLevelSession* s) {
    ++AccessDialogs;
    s->Close();
  });
  Access.SetPinRunner([this](PinChangeSession* s, TPinDialogKind) {
    ++PinDialogs;
    s->Close();
  });
}

DeviceWindowRig::~DeviceWindowRig() {
  // The windows go first, while everything they were lent still exists.
  qDeleteAll(m_area.subWindowList());
  m_scan.reset();
  if (m_protocol) {
    // Cleared only while it still points to the rig's protocol, so another one made active since
    // then stays. The QPointer is null if the protocol has already been deleted.
    if (ActiveProtocol == m_protocol) ActiveProtocol = nullptr;
    delete m_protocol.data();
  }
  m_idle.reset();
  if (m_ebus) {
    // The driver library is released only after the eBUS protocol that uses it has been deleted.
    eBusFreeLibrary();
    eBusSetLibraryDirectory(QString());
  }
  TPortMap::Remove(Port);
  InvalidatePortPresence();
  CComSettings = m_savedCCom_settings;
  SComSettings = m_savedSCom_settings;
  eBusSettings = m_savedEBus_settings;
  ResetDeviceTable();
  CurrentBusDevice = m_savedBusDevice;
  MainWindowHandle = m_savedMain;
  CComWindowHandle = m_savedCCom;
  SetStatusSink(m_savedStatus);
  WorkDir = m_savedWorkDir;
  // The members are destroyed after this body, so events still queued for m_main or m_area are
  // delivered while both exist.
  QCoreApplication::sendPostedEvents();
}


// Starts the simulator and opens the protocol on it; false with a reason.
bool DeviceWindowRig::Start(QString* error) {
  const bool ebus = m_profile.Device == TRigDevice::EBus;
  if (ebus ? !m_ebus->Start(error) : !m_sim->Start(error)) return false;
  // The link is asked for once the simulator has started, and the port must be mapped before the
  // protocol opens it.
  TPortMap::SetLocation(Port, ebus ? m_ebus->DeviceLink() : m_sim->DeviceLink());
  InvalidatePortPresence();
  m_idle = std::make_unique<TIdleRun>();
  // A new protocol takes the settings' defaults: the rig's go in after it.
  TPortSettings serial;
  serial.Port = quint8(Port);
  serial.Baudrate = quint32(m_profile.Baud);
  serial.Echo = m_profile.Echo;
  switch (m_profile.Device) {
    case TRigDevice::ChipCom:
      m_protocol = new TChipComProtocol();
      CComSettings = serial;
      break;
    case TRigDevice::Radi2:
      m_protocol = new TSComProtocol();
      SComSettings = serial;
      break;
    case TRigDevice::EBus:
      eBusSetLibraryDirectory(m_profile.EBusDriverDir);
      m_protocol = new TeBusProtocol();
      eBusSettings = TeBusSettings();
      eBusSettings.Port = Port;
      eBusSettings.ConnectionType = m_profile.EBusConnectionType;
      break;
  }
  ActiveProtocol = m_protocol;
  // After a failed open the protocol stays active and owned by the rig until the destructor
  // deletes it.
  if (!m_protocol->Open()) {
    if (error) *error = QStringLiteral("the protocol did not open");
    return false;
  }
  return true;
}

// The real bus scan (ChipCom, RAdi2) until it has ended: true when it
// entered a device. The eBUS scan enters none: use EnterDevice.
bool DeviceWindowRig::Scan() {
  if (!m_scan) m_scan = std::make_unique<TScanController>(&m_main);
  m_scan->BusScanClick();
  // The wait keeps the event loop running so the scan can proceed. A scan that is not active after
  // the click passes at once, and the device count then decides; a timeout gives false.
  if (!QTest::qWaitFor([] { return !DeviceTable().ScanActive; }, ScanWaitMs)) return false;
  QCoreApplication::sendPostedEvents();
  return DeviceTable().DeviceCount() > 0;
}

// The entry a scan would make for a device, as the current one.
TDeviceEntry& DeviceWindowRig::EnterDevice(const QString& name, const QString& formName, const QString& typeName,
                                           const QString& ident, qint32 masterAdr, qint32 slaveAdr) {
  const int index = DeviceTable().AddDevice();
  TDeviceEntry& e = *DeviceTable().Entry(index);
  e.Name = name;
  e.FormName = formName;
  e.TypeName = typeName;
  e.Ident = ident;
  e.MasterAdr = masterAdr;
  e.SlaveAdr = slaveAdr;
  // Called last, so that it works on the fields as finally set.
  e.Limit();
  return e;
}


QMdiSubWindow* DeviceWindowRig::OpenDeviceWindow() {
  if (!m_area.isVisible()) m_area.show();
  TDeviceDispatch(&m_area, Registry, Services()).OpenDeviceWindow();
  const TDeviceEntry& e = DeviceTable().Current();
  // The dispatch result is not used: the form is looked up by the name made from the entry's form
  // name and ident. Its parent is the sub-window handed back.
  QWidget* form = FindMdiForm(&m_area, DeviceWindowForm(e.FormName, e.Ident));
  return form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
}
// A tool window, opened as its menu item opens it.
QMdiSubWindow* DeviceWindowRig::OpenToolWindow(const QString& formName, const QString& caption) {
  if (!m_area.isVisible()) m_area.show();
  // Tool windows go straight to the registry, so they need no entry in the device table.
  return Registry.Create(&m_area, TWindowContext::ForTool(formName, caption, Services()));
}


void DeviceWindowRig::ResetDeviceTable() {
  // Runs at both ends of the rig's life, so each rig starts with an empty table and leaves one
  // behind.
  DeviceTable().Reset();
  DeviceTable().ScanActive = false;
  DeviceTable().LastIdent.clear();
}


SimEepromDevice* DeviceWindowRig::Eeprom() const { return m_ebus ? m_ebus->Eeprom() : m_sim->Eeprom(); }

SimRadi2Memory& DeviceWindowRig::Memory() const { return m_ebus ? m_ebus->Memory() : m_sim->Radi2Memory(); }
