#pragma once
// The EEPROM editor's machine against the simulated laboratory device
// (editor-lab) over a pseudo-terminal: the RAdi2 protocol open on it and
// served by the idle run, the device's symbol file written into a temporary
// WorkDir and taken as the editor's description, the frame opened on it, the
// tool core and the editor core over them.

#include <QAbstractButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/protscom.h"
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
#include "tests/tools/editorfixtures.h"
#include "tools/common/toolcore.h"
#include "tools/editor/editorcore.h"

// The editor windows' tests type into a row and click a button as the user does.
namespace editorwindow {
inline void Type(QWidget* window, const QString& edit, const QString& text) {
  auto* e = window->findChild<QLineEdit*>(edit);
  QVERIFY2(e, qPrintable(edit));
  e->selectAll();
  QTest::keyClicks(e, text);
}

inline void Click(QWidget* window, const QString& button) {
  auto* b = window->findChild<QAbstractButton*>(button);
  QVERIFY2(b && b->isEnabled(), qPrintable(button));
  b->click();
}
}  // namespace editorwindow

class TEditorLabRig {
 public:
  static constexpr int Port = 14;
  static inline int JobWaitMs = 30000;
  static inline int HandshakeQuietMs = 1500;

  explicit TEditorLabRig(int baud = 19200, const QString& profile = QStringLiteral("editor-lab")) : m_profile(profile) {
    SimOptions options = Radi2SimOptions(profile, Dir.filePath(QStringLiteral("lab")), baud);
    // A loaded machine can hold the program between two bytes of a handshake
    // longer than the device's usual quiet time: the device would take the
    // next byte as a new letter and drop the item.
    options.IdleResetMs = HandshakeQuietMs;
    Sim = std::make_unique<Simulator>(options);
  }
  ~TEditorLabRig() {
    Editor.reset();
    Tool.reset();
    Frame.reset();
    delete Prot;
    ActiveProtocol = nullptr;
    WorkDir = m_savedWorkDir;
    CurrentBusDevice.reset();
    DeviceTable().Reset();
  }

  // online false: the protocol is made but not opened.
  bool Start(bool online = true) {
    QString error;
    WorkDir = Dir.path();
    DeviceTable().Reset();
    const QString path = WriteEditorLabSymbols(Dir.path(), m_profile);
    if (path.isEmpty()) return fail(QStringLiteral("no symbol file"));
    if (!Sim->Start(&error)) return fail(error);
    Prot = MakeRadi2SCom(Port, *Sim);
    Idle = std::make_unique<TIdleRun>();
    if (online && !Prot->Open()) return fail(QStringLiteral("protocol not open"));
    Device = TBusDevice::Create(QStringLiteral("Entwicklung"), path);
    Frame = std::make_unique<TEditorFrame>(DeviceTable(), WorkDir);
    if (!Frame->Open(Device)) return fail(QStringLiteral("frame inert"));
    Tool = std::make_unique<TToolCore>(TWindowContext::ForTool(QStringLiteral("frmEEpromDyn"), QString(), {}));
    Tool->Adopt(Frame->Device());
    Editor = std::make_unique<TEditorCore>(*Tool, *Frame);
    return true;
  }

  // Waits until no read of the page runs and the posted messages are through.
  bool WaitIdle(int pageIndex) {
    const bool ok = QTest::qWaitFor([&] { return !Editor->Busy(pageIndex); }, JobWaitMs);
    QCoreApplication::sendPostedEvents();
    return ok;
  }

  int Ee(const char* name) const { return Tool->Symbols.EepromAddress(QString::fromLatin1(name)).value_or(-1); }
  // The items the device took ("R16", "W16=3", ...).
  QStringList Wire() const { return Radi2Wire(*Sim); }

  ScriptedPrompts Prompts;
  QTemporaryDir Dir;
  std::unique_ptr<Simulator> Sim;
  TSComProtocol* Prot = nullptr;
  std::unique_ptr<TIdleRun> Idle;
  std::shared_ptr<TBusDevice> Device;
  std::unique_ptr<TEditorFrame> Frame;
  std::unique_ptr<TToolCore> Tool;
  std::unique_ptr<TEditorCore> Editor;

 private:
  bool fail(const QString& why) {
    qWarning("%s", qPrintable(why));
    return false;
  }
  QString m_profile;
  QString m_savedWorkDir = WorkDir;
};
