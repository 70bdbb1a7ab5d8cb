#pragma once
// A device window as the program opens it, without the main window: the
// simulator on a pseudo-terminal playing one device (a ChipCom info-number
// device, a RAdi2 memory image, or an eBUS slave), the protocol open on it
// and served by the idle run, the real bus scan (or the entry a scan would
// make), scripted prompts, a window registry of the test's own and the
// services a window's context lends: the access road (its dialogs run by a
// scriptable runner), the report road and the status bar, each recording
// what reaches it. Windows open through the real dispatch, so the creator
// gets the context the program would give it.
//
// Every program-wide thing the rig touches it puts back when it goes: the
// active protocol and the port settings, the port map, the device table,
// the current device description, the working directory, the main and
// ChipCom window handles and the status sink.
//
// Compiled once into the shell-level rig library (varnik_testrigs_shell): a test
// that uses it links that, the shell and the simulator.

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "bus/ebus_dyn.h"
#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/portsettings.h"
#include "bus/protchipcom.h"
#include "bus/protebus.h"
#include "bus/protscom.h"
#include "core/busdevice.h"
#include "core/messages.h"
#include "core/sinks.h"
#include "core/windowhandles.h"
#include "core/workdir.h"
#include "shell/accessleveldlg.h"
#include "shell/accessroad.h"
#include "shell/devicetable.h"
#include "shell/dispatch.h"
#include "shell/identify.h"
#include "shell/pindlg.h"
#include "shell/scancontroller.h"
#include "shell/windowcontext.h"
#include "shell/windowregistry.h"
#include "sim/ebusbus.h"
#include "sim/eepromdevice.h"
#include "sim/radi2memory.h"
#include "sim/simulator.h"
#include "tests/support/radi2simline.h"
#include "tests/support/scriptedprompts.h"

// The device the simulator plays.
enum class TRigDevice { ChipCom, Radi2, EBus };

struct TRigProfile {
  TRigDevice Device = TRigDevice::ChipCom;
  // ChipCom: the info numbers; RAdi2 and eBUS: the memory image. Empty: the
  // simulator's built-in one.
  QString ProfilePath;
  bool Echo = false;      // ChipCom and RAdi2: the line echoes
  int Baud = 19200;       // ChipCom and RAdi2
  QString EBusDriverDir;  // eBUS: the folder of the driver library
  int EBusConnectionType = 1;  // eBUS: the adapter (1: active, so the PC sends)
  // RAdi2 and eBUS: a burner control with sealed EEPROM blocks by profile
  // name (sim/eepromdevice.h), in place of ProfilePath.
  QString EepromDevice;
  // RAdi2: what an RQ actuator's command scripts answer (varnik-sim --motor-stop-polls and friends).
  SimScriptOptions Scripts;
  // ChipCom: a built-in device profile ("vtk570", "hld500"), its firmware digits (-1: the profile's) and
  // values set over it (varnik-sim --device, --fw, --set).
  QString DeviceProfile;
  int Firmware = -1;
  QList<QPair<quint16, quint16>> Values;
  bool ShortBlockStatus = false;  // the block services' short status form
  // RAdi2: how long the device waits for the next byte of a handshake before it drops it.
  int IdleResetMs = SimOptions().IdleResetMs;
  // ChipCom and RAdi2: the device's time to answer (ms; a slow device).
  int TurnaroundMs = 0;
};

// A built-in ChipCom device profile at firmware fw with values set over it: what the info-number
// window tests start their simulated device from.
TRigProfile ChipComDevice(const QString& device, int fw, const QList<QPair<quint16, quint16>>& values,
                          bool shortStatus = false);

// The report road: keeps every report saved.
class TRigReports final : public IReportRoad {
 public:
  struct TSaved {
    QString Caption;  // the asking window's title
    int CaptionWidth = 0;
    QStringList Lines;
  };
  QStringList& Lines() override;
  void SaveReport(QWidget* window, int captionWidth) override;
  QList<TSaved> Saved;

 private:
  QStringList m_lines;
};

// The status bar: keeps every text.
class TRigStatus final : public IStatusSink {
 public:
  void SetStatusText(const QString& text) override;
  void SetPanelText(int panel, const QString& text) override;
  QStringList Texts;
  QList<std::pair<int, QString>> Panels;
};

// The recording main window of the scan (tree, panel, cursor) and of the
// window messages a device window or the protocol sends the main window.
class TRigMain final : public QObject, public IScanHost {
 public:
  TRigMain(TAccessRoad& access, TRigReports& reports);

  QString Protocol;
  QStringList Tree;
  QString Panel3;
  bool Busy = false;
  QList<int> Messages;  // every window message it got, in order
  // WM_SEND_NET_TELEGRAM goes here when set (the network link a test connects).
  std::function<void()> SendNetTelegram;

  // ---- IScanHost ----
  QString ProtocolText() const override;
  void ResetBusTree() override;
  void AddDeviceNode(const QString& name) override;
  bool HasBusTree() const override;
  void ShowScanProgress(int, int) override;
  void HideScanProgress() override;
  void SetPanel3(const QString& text) override;
  void SetBusyCursor(bool busy) override;
  void SetOfflineMenuEnabled(bool) override;
  void SetPasswordMenuVisible(bool) override;
  void CloseOfflineWindows() override;
  QList<TOpenWindow> OpenWindows() const override;
  void CloseStaleWindow(int, const QString&) override;
  void ClickBusScan() override;
  void OtherProtocol(TWinMessage&) override;

 protected:
  bool event(QEvent* e) override;

 private:
  TAccessRoad& m_access;
  TRigReports& m_reports;
};

class DeviceWindowRig {
 public:
  // How long the scan may take; tests may shorten it. One object for the
  // program: the rig's code (in the rig library) reads what a test sets.
  static int ScanWaitMs;

  explicit DeviceWindowRig(const TRigProfile& profile = {});
  ~DeviceWindowRig();

  DeviceWindowRig(const DeviceWindowRig&) = delete;
  DeviceWindowRig& operator=(const DeviceWindowRig&) = delete;

  // ---- the device -----------------------------------------------------------------------------

  // ChipCom and RAdi2 (null for eBUS).
  Simulator* Sim() const { return m_sim.get(); }
  // eBUS (null otherwise).
  SimEBusBus* EBus() const { return m_ebus.get(); }
  // The EEPROM device model of TRigProfile::EepromDevice (after Start for eBUS); null otherwise.
  SimEepromDevice* Eeprom() const;
  // The memory image of a RAdi2 device or the eBUS slave (set it up before Start).
  SimRadi2Memory& Memory() const;
  // The working directory of the program (symbol files go here).
  QString WorkDirectory() const { return m_dir.path(); }

  // Starts the simulator and opens the protocol on it; false with a reason.
  bool Start(QString* error);

  // The real bus scan (ChipCom, RAdi2) until it has ended: true when it
  // entered a device. The eBUS scan enters none: use EnterDevice.
  bool Scan();

  // The entry a scan would make for a device, as the current one.
  TDeviceEntry& EnterDevice(const QString& name, const QString& formName, const QString& typeName,
                            const QString& ident, qint32 masterAdr = 0, qint32 slaveAdr = 0);

  // ---- the windows -----------------------------------------------------------------------------

  TWindowServices Services() { return {&Reports, &Access, &Status}; }
  QMdiArea& Area() { return m_area; }

  // The window of the current entry, opened as the main window opens it
  // (WM_OPEN_DEVICE_WINDOW); null when none opened.
  QMdiSubWindow* OpenDeviceWindow();
  // A tool window, opened as its menu item opens it.
  QMdiSubWindow* OpenToolWindow(const QString& formName, const QString& caption);

  // ---- what the test sets up and reads --------------------------------------------------------

  // Declared first: every prompt until the rig is gone is scripted.
  ScriptedPrompts Prompts;
  TWindowRegistry Registry;
  TRigReports Reports;
  TRigStatus Status;
  TAccessRoad Access;
  int AccessDialogs = 0;  // dialogs the default runners closed
  int PinDialogs = 0;

  // The main window as the scan and the messages to it saw it.
  const TRigMain& Main() const { return m_main; }
  TRigMain& Main() { return m_main; }

  // The COM number the protocol opens.
  static constexpr int Port = 13;

 private:
  static void ResetDeviceTable();

  TRigProfile m_profile;
  QTemporaryDir m_dir;
  TRigMain m_main{Access, Reports};
  QMdiArea m_area;
  std::unique_ptr<Simulator> m_sim;
  std::unique_ptr<SimEBusBus> m_ebus;
  std::unique_ptr<TIdleRun> m_idle;
  QPointer<TBusProtocol> m_protocol;
  std::unique_ptr<TScanController> m_scan;

  QString m_savedWorkDir;
  QPointer<QObject> m_savedMain;
  QPointer<QObject> m_savedCCom;
  std::shared_ptr<TBusDevice> m_savedBusDevice;
  TPortSettings m_savedCCom_settings;
  TPortSettings m_savedSCom_settings;
  TeBusSettings m_savedEBus_settings;
  IStatusSink* m_savedStatus = nullptr;
};
