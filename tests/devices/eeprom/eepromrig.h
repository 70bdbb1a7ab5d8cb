#pragma once
// The EEPROM-image machine against the simulated VTK 460 over a
// pseudo-terminal: the simulator plays the device (--device vtk460-fw13), the
// RAdi2 protocol is open on it and served by the idle run, and the window's
// machine - symbols, bindings, form, images and job engine - is set up as the
// window sets it up, with the ident the scan would have read.

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/protscom.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "sim/radi2memory.h"
#include "sim/simulator.h"
#include "tests/devices/eeprom/eepromfixture.h"
#include "tests/support/radi2simline.h"
#include "tests/support/radi2wire.h"
#include "tests/support/scriptedprompts.h"

class TEepromRig : public TEepromFixture {
 public:
  static constexpr int Port = 13;
  static inline int JobWaitMs = 30000;

  explicit TEepromRig(int baud = 19200, int idleResetMs = GenerousHandshakeQuietMs) {
    SimOptions options = Radi2SimOptions(QStringLiteral("vtk460-fw13"), Dir.filePath(QStringLiteral("vtk")), baud);
    options.IdleResetMs = idleResetMs;
    Sim = std::make_unique<Simulator>(options);
  }
  ~TEepromRig() {
    Engine.reset();
    delete Prot;
    ActiveProtocol = nullptr;
  }

  bool Start() {
    QString error;
    if (!Setup()) return false;
    if (!Sim->Start(&error)) {
      qWarning("%s", qPrintable(error));
      return false;
    }
    Prot = MakeRadi2SCom(Port, *Sim);
    Idle = std::make_unique<TIdleRun>();
    if (!Prot->Open()) return false;
    Engine = std::make_unique<TEepromJobEngine>(Images, Bindings.ResolvedBlocks());
    Engine->SetExpectedIdent(QString::fromLatin1(Ident));
    Engine->SetLink(Symbols.Device()->BusAddr);
    const auto span = Bindings.SpanRange(QStringLiteral("params"), Symbols);
    if (!span) return false;
    TEepromPageSpec page{QStringLiteral("burner"), span->first, span->second, span->first, span->second, {0, 1}, {}};
    Burner = Engine->AddPage(page);
    QObject::connect(Engine.get(), &TEepromJobEngine::ItemAnswered, [this](int, char, int address) {
      Bindings.ShowAnswered(address, Images.DeviceImage, Form, TChangeSource::Read);
    });
    return true;
  }

  // The burner page's write as the window makes it: the form into the edit
  // image, both blocks sealed.
  std::function<bool()> Prepare() {
    return [this] {
      for (const QString& list : {QStringLiteral("ZBService"), QStringLiteral("ZBFailsafe"), QStringLiteral("ZBValues")})
        if (Bindings.FormToImage(list, Form, Images.EditImage, true)) return false;
      for (const TBlockSpec& b : Bindings.Blocks()) b.Seal(Images.EditImage);
      return true;
    };
  }

  // Waits until no job of the page runs any more (a write's verification and
  // re-read included) and the posted messages are through.
  bool WaitIdle(int page) {
    const bool ok = QTest::qWaitFor([&] { return !Engine->Busy(page); }, JobWaitMs);
    QCoreApplication::sendPostedEvents();
    return ok;
  }

  // The items the device took, as "C239" / "W76=12" / "S0=0" / "D97".
  QStringList Wire() const { return Radi2Wire(*Sim); }

  // Any prompt a test did not expect fails it (and no real box ever opens).
  ScriptedPrompts Prompts;
  std::unique_ptr<Simulator> Sim;
  TSComProtocol* Prot = nullptr;
  std::unique_ptr<TIdleRun> Idle;
  std::unique_ptr<TEepromJobEngine> Engine;
  int Burner = -1;
};
