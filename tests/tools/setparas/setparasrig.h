/*
 * Sets up everything a loader test needs and takes it down again. The constructor only creates the
 * simulator; Start() fills the temporary folder, starts the simulator, opens the protocol on it
 * and then builds the tool core and the loader core. A test calls Load on Core, runs GoAndWait()
 * and compares the simulator's EEPROM bytes and wire items with what it expects. Start() changes
 * the global WorkDir, key file path and device table, and the destructor resets them, so two rigs
 * must not overlap.
 */
#pragma once
// The production loader's machine against a simulated RAdi2 burner control
// over a pseudo-terminal: WorkDir a temporary folder holding the device's
// symbol file, TestBox.ini and the type archive; the protocol open on the
// simulator and served by the idle run; the tool core and the loader core.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "bus/idlerun.h"
#include "bus/protscom.h"
#include "core/accesskeys.h"
#include "core/busdevice.h"
#include "core/workdir.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "sim/eepromdevice.h"
#include "sim/radi2memory.h"
#include "sim/simulator.h"
#include "tests/support/radi2simline.h"
#include "tests/support/radi2wire.h"
#include "tests/support/scriptedprompts.h"
#include "tests/tools/setparas/typearchivefixture.h"
#include "tools/common/toolcore.h"
#include "tools/setparas/setparascore.h"

// The type description of order 7460123 (a VTK 460) and two of its parameter sets.
inline TArchiveMembers SetParasMembers() {
  // The bytes \xC3\xBC are the UTF-8 form of ü. In 7460125.txt the fifth line, epSZB=x1, is
  // deliberately not an integer, and tests expect that line number, so inserting a line above it
  // breaks them.
  return {
      {QStringLiteral("7460123.txt"),
       QByteArray("[Typenschl\xC3\xBCssel]\r\nSDCOM_TSCHL1=VTK460 A2\r\n[HARDWARE]\r\nBUS=0\r\nKTV=0\r\n"
                  "[EPX]\r\nepSZA=60\r\nepIonNull=99\r\nepIonTst0=98\r\nepSK2Mode=3\r\nOPT_TH2=1\r\n"
                  "OPT_V2MTH2=0\r\nEEA_VARIANTE=5\r\nUNKNOWN_NAME=7\r\n")},
      {QStringLiteral("VTK_P12.pms"),
       QByteArray("[VTK_P12]\r\n1ELEKTRODEN\r\nepMinBrOff=20\r\nepFlaStab_HB=4\r\nOPT_RESTART=1\r\n")},
      {QStringLiteral("VTK_P13.pms"), QByteArray("[VTK_P13]\r\nOPT_FLSTBY=1\r\nepFlaStab=9\r\n")},
      {QStringLiteral("7460124.txt"),
       QByteArray("[Typenschl\xC3\xBCssel]\r\nSDCOM_TSCHL1=VTK480\r\n[EPX]\r\nepSZA=1\r\n")},
      {QStringLiteral("7460125.txt"),
       QByteArray("[Typenschl\xC3\xBCssel]\r\nSDCOM_TSCHL1=VTK460\r\n[EPX]\r\nepSZA=1\r\nepSZB=x1\r\n")},
  };
}

class TSetParasRig {
 public:
  static constexpr int Port = 15;
  static inline int GoWaitMs = 60000;

  explicit TSetParasRig(const QString& profile = QStringLiteral("vtk460-fw13"), int baud = 19200) : m_profile(profile) {
    Sim = std::make_unique<Simulator>(Radi2SimOptions(profile, Dir.filePath(QStringLiteral("link")), baud));
  }
  // Releases in reverse order of Start(): the loader core before the tool core it was built on,
  // then the protocol. Idle and Sim are members and outlive this body, so the simulator still
  // exists while the protocol is deleted. After a Start() that failed early the pointers are null
  // and the same steps do no harm.
  ~TSetParasRig() {
    Core.reset();
    Tool.reset();
    delete Prot;
    ActiveProtocol = nullptr;
    WorkDir = m_savedWorkDir;
    CurrentBusDevice.reset();
    DeviceTable().Reset();
    TAccessKeys::Instance().SetFilePath(QString());
  }

  // Stops at the first step that fails, prints the reason and returns false. The files are written
  // before the simulator and the cores exist.
  bool Start(const TArchiveMembers& members = SetParasMembers()) {
    QString error;
    WorkDir = Dir.path();
    TAccessKeys::Instance().SetFilePath(QString());
    DeviceTable().Reset();
    const auto profile = SimEepromProfile::Named(m_profile, &error);
    if (!profile || WriteEepromSymbolFile(Dir.path(), *profile).isEmpty()) return fail(error);
    const QString zip = Dir.filePath(QStringLiteral("types.zip"));
    if (!WriteTypeArchive(zip, members, QStringLiteral("type_archive"))) return fail(QStringLiteral("archive"));
    QFile ini(Dir.filePath(QStringLiteral("TestBox.ini")));
    if (!ini.open(QIODevice::WriteOnly)) return fail(QStringLiteral("TestBox.ini"));
    ini.write("[DEVICE]\r\nID=7460123\r\nParaNo=12\r\n[Files]\r\nZipPath=" + zip.toUtf8() + "\r\n");
    ini.close();
    if (!Sim->Start(&error)) return fail(error);
    // A raw pointer owned by the rig; the destructor deletes it.
    Prot = MakeRadi2SCom(Port, *Sim);
    Idle = std::make_unique<TIdleRun>();
    if (!Prot->Open()) return fail(QStringLiteral("protocol not open"));
    Tool = std::make_unique<TToolCore>(TWindowContext::ForTool(QStringLiteral("frmSetParas"), QString(), {}),
                                       [this] { return Closing; });
    Core = std::make_unique<TSetParasCore>(*Tool);
    return true;
  }

  // Go started and waited for; true when it ended (either way).
  bool GoAndWait() {
    // The spy must exist before Go(): if Finished is emitted inside Go(), done.size() is already 1
    // and the wait is skipped, which would otherwise run into its timeout.
    QSignalSpy done(Core.get(), &TSetParasCore::Finished);
    if (!Core->Go()) return false;
    const bool ok = done.size() > 0 || done.wait(GoWaitMs);
    // Delivers events still queued at the end of the run, so the caller checks the settled state.
    QCoreApplication::sendPostedEvents();
    return ok;
  }

  // Reads the simulator's memory directly, not over the protocol, so checking a byte adds nothing
  // to Wire().
  quint8 Ee(int address) const { return Sim->Radi2Memory().Byte(SimRadi2Memory::Eeprom, address); }
  QByteArray EeBytes(int address, int count) const {
    return Sim->Radi2Memory().Bytes(SimRadi2Memory::Eeprom, address, count);
  }
  QStringList Wire() const { return Radi2Wire(*Sim); }
  int Writes() const {
    int n = 0;
    for (const QString& item : Wire()) n += item.startsWith(u'W') ? 1 : 0;
    return n;
  }

  ScriptedPrompts Prompts;
  QTemporaryDir Dir;
  std::unique_ptr<Simulator> Sim;
  TSComProtocol* Prot = nullptr;
  std::unique_ptr<TIdleRun> Idle;
  std::unique_ptr<TToolCore> Tool;
  std::unique_ptr<TSetParasCore> Core;
  // The tool core gets a callback that reads this flag at each call, so a test can change it after
  // Start().
  bool Closing = false;

 private:
  bool fail(const QString& why) {
    qWarning("%s", qPrintable(why));
    return false;
  }
  QString m_profile;
  // Taken when the rig is constructed, before Start() overwrites WorkDir.
  QString m_savedWorkDir = WorkDir;
};
