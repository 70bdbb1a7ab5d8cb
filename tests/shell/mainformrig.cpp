#include "tests/shell/mainformrig.h"

#include "core/langtexts.h"
#include "sim/eepromdevice.h"
#include "sim/namefiles.h"

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  check.start(10);
  if (!done()) loop.exec();
  return done();
}

bool WriteText(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString IniValue(const QString& path, const QString& section, const QString& key) {
  TIniFile ini(path);
  return ini.ValueExists(section, key) ? ini.ReadString(section, key) : QStringLiteral("<none>");
}

// ---- TWorkDirRig -----------------------------------------------------------------------------------

TWorkDirRig::TWorkDirRig() {
  TPortMap::Clear();
  InvalidatePortPresence();
  LinkSettings() = TLinkSettings();
  DeviceTable().Reset();
  DeviceTable().ScanActive = false;
}

TWorkDirRig::~TWorkDirRig() {
  delete ActiveProtocol;
  ActiveProtocol = nullptr;
  SetStartLangChooser({});
  TPortMap::Clear();
}

bool TWorkDirRig::StartSim(SimDeviceKind device, bool adapter, const QString& eepromDevice) {
  SimOptions options;
  options.Device = device;
  options.Adapter = adapter;
  options.EepromDevice = eepromDevice;
  options.Baud = 19200;
  options.LinkPath = Link();
  options.IdleResetMs = SimIdleResetMs;
  options.TurnaroundMs = SimTurnaroundMs;
  options.DeviceProfile = SimDeviceProfile;
  Sim = std::make_unique<Simulator>(options);
  QString error;
  if (!Sim->Start(&error)) {
    qWarning() << "simulator:" << error;
    return false;
  }
  return true;
}

void TWorkDirRig::WriteIni(const QByteArray& interfaceLines, const QByteArray& more, int lang) {
  QByteArray text = "[Statusbar]\r\nLogo=XX\r\nName=TestLab\r\n[Interface]\r\n" + interfaceLines +
                    "[Language]\r\nInstLang=1\r\nLang=" + QByteArray::number(lang) +
                    (LanguageMenu ? "\r\nSelectLang=1" : "") + "\r\n[Ports]\r\nCOM7=" + Link().toUtf8() +
                    "\r\nCOM8=" + AdapterLink().toUtf8() + "\r\n" + more;
  QVERIFY(WriteText(IniPath(), text));
}

// ---- TMainFormRig ----------------------------------------------------------------------------------

TMainFormRig::~TMainFormRig() { Form.reset(); }

TMainForm* TMainFormRig::StartScanned(const QString& profile, bool radi2, QString* error, int waitMs) {
  if (radi2) {
    if (!StartSim(SimDeviceKind::Radi2, false, profile)) return nullptr;
    const std::optional<SimEepromProfile> p = SimEepromProfile::Named(profile, error);
    if (!p || WriteEepromSymbolFile(Dir(), *p).isEmpty()) return nullptr;
  } else {
    SimDeviceProfile = profile;
    if (!StartSim()) return nullptr;
    // The name files a VTK 5xx window asks for, as the simulator writes them.
    (void)WriteSimNameFiles(Dir(), profile, error);
    if (!error->isEmpty()) return nullptr;
  }
  WriteIni(radi2 ? "Protocol=SCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n"
                 : "Protocol=CCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n",
           QByteArray(), LangEnglish + 1);
  TMainForm& main = Start();
  main.resize(1024, 700);
  main.show();
  TicksToStatus();
  if (!WaitUntil([] { return DeviceTable().DeviceCount() == 1 && !DeviceTable().ScanActive; }, waitMs)) {
    *error = QStringLiteral("the scan did not find the device");
    return nullptr;
  }
  return &main;
}

TMainForm& TMainFormRig::Start() {
  Form = std::make_unique<TMainForm>(Dir());
  Form->Timer1->stop();
  return *Form;
}

void TMainFormRig::Tick() { Form->Timer1Timer(); }

void TMainFormRig::TicksToStatus() {
  Tick();
  Tick();
}

TSComTerminal* TMainFormRig::Terminal() const {
  return qobject_cast<TSComTerminal*>(Form->FindForm(QStringLiteral("frmSComTerminal")));
}

bool TMainFormRig::TerminalHas(const QString& part) const {
  if (TSComTerminal* t = Terminal())
    for (const QString& line : t->Lines().Lines)
      if (line.contains(part)) return true;
  return false;
}

// ---- TSetupUser ------------------------------------------------------------------------------------

TSetupUser::TSetupUser(const QString& location, bool wireless) : m_location(location), m_wireless(wireless) {
  m_timer.setInterval(10);
  connect(&m_timer, &QTimer::timeout, this, &TSetupUser::look);
  m_timer.start();
}

void TSetupUser::look() {
  auto* dialog = qobject_cast<TComStpDlg*>(QApplication::activeModalWidget());
  if (!dialog || dialog == m_last) return;
  m_last = dialog;
  ++Dialogs;
  LevelBaudEnabled = dialog->comboBaudRate->isEnabled() ? 1 : 0;
  dialog->CbBxComPort->setCurrentText(m_location);
  if (dialog->ChkBxBluetooth->isChecked() != m_wireless) dialog->ChkBxBluetooth->click();
  dialog->btnConnect->click();
  WasOpenAfterConnect = dialog->Protocol() && dialog->Protocol()->IsOpen();
  dialog->BtnClose->click();
}
