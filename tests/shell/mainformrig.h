#pragma once
// What the main-window tests share: a working directory with a Tyn.Ini
// fixture, the device simulator on pseudo-terminals behind COM numbers of the
// port map, the main window started there with its start-up timer under the
// test's control, and a user who drives the serial set-up dialog. Compiled
// once into the shell-level rig library (varnik_testrigs_shell).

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
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

constexpr int DevicePort = 7;
constexpr int AdapterPort = 8;

bool WriteText(const QString& path, const QByteArray& text);

QByteArray ReadText(const QString& path);

// A value of the file as the program would read it; "<none>" when the key is missing.
QString IniValue(const QString& path, const QString& section, const QString& key);

// A working directory with Tyn.Ini and the simulator, the port map and the
// link settings fresh.
class TWorkDirRig {
 public:
  TWorkDirRig();
  ~TWorkDirRig();

  QString Dir() const { return m_dir.path(); }
  QString IniPath() const { return m_dir.filePath(QStringLiteral("Tyn.Ini")); }
  QString Link() const { return m_dir.filePath(QStringLiteral("sim-port")); }
  QString AdapterLink() const { return Link() + QStringLiteral("-bt"); }

  // The simulated device's quiet time within a handshake (a test on a loaded machine may lengthen it).
  int SimIdleResetMs = SimOptions().IdleResetMs;
  // The simulated device's time to answer each byte (ms; a slow device).
  int SimTurnaroundMs = 0;
  // ChipCom: a built-in device profile the simulator serves ("hld500"; empty: the default device).
  QString SimDeviceProfile;
  // Starts the simulator (a ChipCom device unless told otherwise) with a link in the directory;
  // eepromDevice: the profile of an EEPROM device it serves (sim/data/eeprom/).
  bool StartSim(SimDeviceKind device = SimDeviceKind::ChipCom, bool adapter = false,
                const QString& eepromDevice = QString());

  // The main window shows its Language menu ([Language] SelectLang=1 in the Tyn.Ini WriteIni writes).
  bool LanguageMenu = false;
  // Tyn.Ini: the given [Interface] lines, the language set up (no choice at
  // start; English unless told), the ports of the simulator in [Ports].
  void WriteIni(const QByteArray& interfaceLines, const QByteArray& more = QByteArray(), int lang = 2);

  std::unique_ptr<Simulator> Sim;

 private:
  QTemporaryDir m_dir;
};

class TMainFormRig : public TWorkDirRig {
 public:
  ~TMainFormRig();

  // The main window started in the directory; Timer1 is stopped so that the
  // test runs each of its steps with Tick().
  TMainForm& Start();
  // One step of the start-up and status timer.
  void Tick();
  // The steps up to the first status refresh: splash, connection.
  void TicksToStatus();

  // The main window in English on the simulated device of profile (a ChipCom device profile, or an EEPROM
  // device's over RAdi2 with its symbol file, and a VTK 5xx's name files), 1024 x 700 and shown, once its
  // start-up scan found the device; null, with error saying why where it is known, when a step failed.
  TMainForm* StartScanned(const QString& profile, bool radi2, QString* error, int waitMs = 20000);

  TSComTerminal* Terminal() const;
  bool TerminalHas(const QString& part) const;

  std::unique_ptr<TMainForm> Form;
};

// The user at the next serial set-up dialog: types location into the port
// box, sets the wireless box, clicks Connect and then Close.
class TSetupUser : public QObject {
 public:
  TSetupUser(const QString& location, bool wireless);
  int Dialogs = 0;
  bool WasOpenAfterConnect = false;
  int LevelBaudEnabled = -1;

 private:
  void look();

  QString m_location;
  bool m_wireless;
  QTimer m_timer;
  QPointer<TComStpDlg> m_last;
};
