#pragma once
// What the main-window tests share: a working directory with a Tyn.Ini
// fixture, the device simulator on pseudo-terminals behind COM numbers of the
// port map, the main window started there with its start-up timer under the
// test's control, and a user who drives the serial set-up dialog.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "bus/busprot.h"
#include "bus/linksettings.h"
#include "bus/portmap.h"
#include "bus/portsettings.h"
#include "bus/setupdlg.h"
#include "bus/terminal.h"
#include "core/func.h"
#include "core/inifile.h"
#include "core/xchgbyte.h"
#include "shell/devicetable.h"
#include "shell/langdlg.h"
#include "shell/linkcontroller.h"
#include "shell/mainform.h"
#include "shell/tynini.h"
#include "sim/simulator.h"

// Runs the event loop as the program does (so the idle turn runs whenever it
// is about to sleep) until done() holds or timeoutMs passed; answers done().
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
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

constexpr int DevicePort = 7;
constexpr int AdapterPort = 8;

inline bool WriteText(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

inline QByteArray ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A value of the file as the program would read it; "<none>" when the key is missing.
inline QString IniValue(const QString& path, const QString& section, const QString& key) {
  TIniFile ini(path);
  return ini.ValueExists(section, key) ? ini.ReadString(section, key) : QStringLiteral("<none>");
}

// A working directory with Tyn.Ini and the simulator, the port map and the
// link settings fresh.
class TWorkDirRig {
 public:
  TWorkDirRig() {
    TPortMap::Clear();
    InvalidatePortPresence();
    LinkSettings() = TLinkSettings();
    DeviceTable().Reset();
    DeviceTable().ScanActive = false;
  }
  ~TWorkDirRig() {
    delete ActiveProtocol;
    ActiveProtocol = nullptr;
    SetStartLangChooser({});
    TPortMap::Clear();
  }

  QString Dir() const { return m_dir.path(); }
  QString IniPath() const { return m_dir.filePath(QStringLiteral("Tyn.Ini")); }
  QString Link() const { return m_dir.filePath(QStringLiteral("sim-port")); }
  QString AdapterLink() const { return Link() + QStringLiteral("-bt"); }

  // The simulated device's quiet time within a handshake (a test on a loaded machine may lengthen it).
  int SimIdleResetMs = SimOptions().IdleResetMs;
  // ChipCom: a built-in device profile the simulator serves ("hld500"; empty: the default device).
  QString SimDeviceProfile;
  // Starts the simulator (a ChipCom device unless told otherwise) with a link in the directory;
  // eepromDevice: the profile of an EEPROM device it serves (sim/data/eeprom/).
  bool StartSim(SimDeviceKind device = SimDeviceKind::ChipCom, bool adapter = false,
                const QString& eepromDevice = QString()) {
    SimOptions options;
    options.Device = device;
    options.Adapter = adapter;
    options.EepromDevice = eepromDevice;
    options.Baud = 19200;
    options.LinkPath = Link();
    options.IdleResetMs = SimIdleResetMs;
    options.DeviceProfile = SimDeviceProfile;
    Sim = std::make_unique<Simulator>(options);
    QString error;
    if (!Sim->Start(&error)) {
      qWarning() << "simulator:" << error;
      return false;
    }
    return true;
  }

  // Tyn.Ini: the given [Interface] lines, the language set up (no choice at
  // start; English unless told), the ports of the simulator in [Ports].
  void WriteIni(const QByteArray& interfaceLines, const QByteArray& more = QByteArray(), int lang = 2) {
    QByteArray text = "[Statusbar]\r\nLogo=XX\r\nName=TestLab\r\n[Interface]\r\n" + interfaceLines +
                      "[Language]\r\nInstLang=1\r\nLang=" + QByteArray::number(lang) +
                      "\r\n[Ports]\r\nCOM7=" + Link().toUtf8() + "\r\nCOM8=" + AdapterLink().toUtf8() +
                      "\r\n" + more;
    QVERIFY(WriteText(IniPath(), text));
  }

  std::unique_ptr<Simulator> Sim;

 private:
  QTemporaryDir m_dir;
};

class TMainFormRig : public TWorkDirRig {
 public:
  ~TMainFormRig() { Form.reset(); }

  // The main window started in the directory; Timer1 is stopped so that the
  // test runs each of its steps with Tick().
  TMainForm& Start() {
    Form = std::make_unique<TMainForm>(Dir());
    Form->Timer1->stop();
    return *Form;
  }
  // One step of the start-up and status timer.
  void Tick() { Form->Timer1Timer(); }
  // The steps up to the first status refresh: splash, connection.
  void TicksToStatus() {
    Tick();
    Tick();
  }

  TSComTerminal* Terminal() const {
    return qobject_cast<TSComTerminal*>(Form->FindForm(QStringLiteral("frmSComTerminal")));
  }
  bool TerminalHas(const QString& part) const {
    if (TSComTerminal* t = Terminal())
      for (const QString& line : t->Lines().Lines)
        if (line.contains(part)) return true;
    return false;
  }

  std::unique_ptr<TMainForm> Form;
};

// The user at the next serial set-up dialog: types location into the port
// box, sets the wireless box, clicks Connect and then Close.
class TSetupUser : public QObject {
 public:
  TSetupUser(const QString& location, bool wireless) : m_location(location), m_wireless(wireless) {
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &TSetupUser::look);
    m_timer.start();
  }
  int Dialogs = 0;
  bool WasOpenAfterConnect = false;
  int LevelBaudEnabled = -1;

 private:
  void look() {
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

  QString m_location;
  bool m_wireless;
  QTimer m_timer;
  QPointer<TComStpDlg> m_last;
};
