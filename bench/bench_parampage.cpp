// Benchmarks of the parameter tab: the VTK 570 plausibility check with every question asked and answered
// Yes, on the bare control set (us, mean); and a full parameter read and a write of every parameter
// against the simulated VTK 570 at 19200 Bd (ms each).
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <functional>

#include "bench/silentprompts.h"
#include "bus/idlerun.h"
#include "bus/portmap.h"
#include "bus/protchipcom.h"
#include "core/windowhandles.h"
#include "devices/infonumber/infomodels.h"
#include "devices/infonumber/infowindows.h"
#include "devices/infonumber/paramform.h"
#include "devices/infonumber/parampage.h"
#include "devices/infonumber/paramrules.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "sim/simulator.h"

namespace {

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) {
    QEventLoop loop;
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

// Every rule of the table that a setting can make ask, asked at once.
void benchPlausibility(QTextStream& out) {
  constexpr int kRuns = 200;
  QWidget parent;
  TPageLayout layout;
  QStringList errors;
  layout.Load(TInfoModel::VTK570, &errors);
  const TControlSet controls = BuildControlSet(layout, &parent, 2, 0);
  TParamControls form(&controls, QStringLiteral("VTK 570 W C0 F1 Fw02"), 2, 0);
  std::unique_ptr<TParamRules> rules = MakeParamRules(TInfoModel::VTK570, form);
  TSilentPrompts prompts;
  qint64 total = 0;
  int asked = 0;
  for (int run = 0; run < kRuns; ++run) {
    rules->LoadStandardParameters();
    form.SetIndex(QStringLiteral("CbbxP04"), 1);
    form.SetText(QStringLiteral("EgrpP01"), 0, QStringLiteral("3"));
    form.SetIndex(QStringLiteral("CbbxP40"), 4);
    form.SetIndex(QStringLiteral("CbBxP33"), 1);
    form.SetIndex(QStringLiteral("CbbxP38"), 2);
    form.SetIndex(QStringLiteral("CbbxP41"), 2);
    form.SetText(QStringLiteral("EGrpP42"), 0, QStringLiteral("45"));
    form.SetIndex(QStringLiteral("CbbxP43"), 1);
    form.SetIndex(QStringLiteral("CbbxP51"), 2);
    form.SetIndex(QStringLiteral("CbbxP52"), 1);
    form.SetIndex(QStringLiteral("CbbxP10"), 0);
    form.SetIndex(QStringLiteral("CbbxP71"), 1);
    form.SetIndex(QStringLiteral("CbbxP75"), 2);
    form.SetIndex(QStringLiteral("CbbxP79"), 1);
    form.SetText(QStringLiteral("EgrpP93_97"), 3, QStringLiteral("5"));
    form.SetText(QStringLiteral("EgrpP93_97"), 4, QStringLiteral("7"));
    prompts.Texts.clear();
    QElapsedTimer timer;
    timer.start();
    rules->CheckParameterPlausibility();
    total += timer.nsecsElapsed();
    asked = int(prompts.Texts.size());
  }
  out << "BENCH param_plausibility_vtk570_all_yes " << total / kRuns / 1000 << " us\n";
  out << "BENCH param_plausibility_vtk570_questions " << asked << " questions\n";
}

void benchReadWrite(QTextStream& out) {
  QTemporaryDir dir;
  SimOptions options;
  options.Baud = 19200;
  options.LinkPath = dir.filePath(QStringLiteral("chipcom"));
  options.DeviceProfile = QStringLiteral("vtk570");
  options.Firmware = 2;
  Simulator sim(options);
  if (!sim.Start()) {
    out << "BENCH param_read_vtk570_19200bd failed: simulator\n";
    return;
  }
  constexpr int kPort = 23;
  TPortMap::SetLocation(kPort, sim.DeviceLink());
  auto* prot = new TChipComProtocol();
  ActiveProtocol = prot;
  CComSettings = TPortSettings();
  CComSettings.Port = kPort;
  CComSettings.Baudrate = 19200;
  CComSettings.Echo = false;
  TIdleRun idle;
  TSilentPrompts prompts;  // the kept-value notice and "Transfer all data?" answered OK / Yes
  if (!prot->Open()) {
    out << "BENCH param_read_vtk570_19200bd failed: protocol\n";
  } else {
    TDeviceTable table;
    const int index = table.AddDevice();
    table.Entry(index)->Name = QStringLiteral("VTK 570 Fw 02");
    table.Entry(index)->Ident = QStringLiteral("0102AA570A");
    table.Entry(index)->FormName = QStringLiteral("frmVTK500");
    TfrmVTK500 window(TWindowContext::ForDevice(table, index, QStringLiteral("frmVTK500"), {}));
    const auto idle = [&] { return window.Pages()->isEnabled() && !window.Core().AnyJobActive(); };
    if (!WaitFor(idle, 20000)) {
      out << "BENCH param_read_vtk570_19200bd failed: the window did not open\n";
    } else {
      sim.SetAccessLevel(10);
      QElapsedTimer timer;
      timer.start();
      window.ParameterPage().BtnParasReadClick();
      const bool read = WaitFor([&] { return window.PageRead[1] && idle(); }, 30000);
      const qint64 readMs = timer.elapsed();
      qobject_cast<QCheckBox*>(window.Control(QStringLiteral("chkbxDefaultparas")))->setChecked(false);
      bool ok = false;
      QObject::connect(&window.Writes(), &TWriteSequence::Finished, [&](bool result) { ok = result; });
      timer.restart();
      window.ParameterPage().BtnParasWriteClick();
      const bool written = WaitFor([&] { return ok || (!window.Writes().Active() && idle()); }, 60000) && ok;
      const qint64 writeMs = timer.elapsed();
      if (read)
        out << "BENCH param_read_vtk570_19200bd " << readMs << " ms\n";
      else
        out << "BENCH param_read_vtk570_19200bd failed\n";
      if (written)
        out << "BENCH param_write_all_vtk570_19200bd " << writeMs << " ms\n";
      else
        out << "BENCH param_write_all_vtk570_19200bd failed\n";
    }
    window.FormClose();
  }
  delete prot;
  ActiveProtocol = nullptr;
  TPortMap::Remove(kPort);
}

}  // namespace

void benchParamPage(QTextStream& out) {
  benchPlausibility(out);
  benchReadWrite(out);
}
