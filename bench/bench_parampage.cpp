// Benchmarks of the parameter tab: the VTK 570 plausibility check with every question asked and answered
// Yes, on the bare control set (us, mean); and a full parameter read and a write of every parameter
// against the simulated VTK 570 at 19200 Bd (ms each).
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextStream>

#include "bench/benchrig.h"
#include "bench/silentprompts.h"
#include "core/windowhandles.h"
#include "devices/infonumber/vtk570hld500/infomodels.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "devices/infonumber/core/paramform.h"
#include "devices/infonumber/core/parampage.h"
#include "devices/infonumber/core/paramrules.h"

namespace {

// Every rule of the table that a setting can make ask, asked at once.
void benchPlausibility(QTextStream& out) {
  constexpr int kRuns = 200;
  QWidget parent;
  TPageLayout layout;
  QStringList errors;
  layout.Load(TInfoModel::VTK570, &errors);
  // The control set must outlive the form, which keeps working on it through the pointer passed
  // here, and the rules in turn work on the form.
  const TControlSet controls = BuildControlSet(layout, &parent, 2, 0);
  TParamControls form(&controls, QStringLiteral("VTK 570 W C0 F1 Fw02"), 2, 0);
  std::unique_ptr<TParamRules> rules = MakeParamRules(TInfoModel::VTK570, form);
  TSilentPrompts prompts;
  qint64 total = 0;
  int asked = 0;
  for (int run = 0; run < kRuns; ++run) {
    // Each run goes back to the standard parameters before the settings below are made, so
    // whatever the Yes answers of the run before changed doesn't carry over and every check starts
    // from the same state.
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
    // Emptied before each check, so the size taken afterwards counts the questions of this run
    // alone; the figure printed at the end is that of the last run.
    prompts.Texts.clear();
    // The timer starts after the settings are made, so the mean covers the check and its answered
    // prompts but not the preparation.
    QElapsedTimer timer;
    timer.start();
    rules->CheckParameterPlausibility();
    total += timer.nsecsElapsed();
    asked = int(prompts.Texts.size());
  }
  // Integer division throughout: a total of 50,000,000 ns over 200 runs is 250,000 ns each,
  // printed as 250 us, with any fraction of a microsecond dropped.
  out << "BENCH param_plausibility_vtk570_all_yes " << total / kRuns / 1000 << " us\n";
  out << "BENCH param_plausibility_vtk570_questions " << asked << " questions\n";
}

void benchReadWrite(QTextStream& out) {
  TSilentPrompts prompts;  // the kept-value notice and "Transfer all data?" answered OK / Yes
  TVtk570BenchRig rig(23);
  // An empty string means the rig has started; otherwise the text is the reason and goes into the
  // failure line. No window exists yet at that point, so there is none to close.
  const QString failed = rig.Start();
  if (!failed.isEmpty()) {
    out << "BENCH param_read_vtk570_19200bd failed: " << failed << "\n";
    return;
  }
  // Declared after the rig whose context it uses, so it is destroyed first.
  TfrmVTK500 window(rig.Context());
  const auto idle = [&] { return TVtk570BenchRig::Released(window); };
  // The window has to release the line after opening before the read is clicked, or its opening
  // traffic would be counted in the read time.
  if (!BenchWaitUntil(idle, 20000)) {
    out << "BENCH param_read_vtk570_19200bd failed: the window did not open\n";
  } else {
    rig.Sim().SetAccessLevel(10);
    QElapsedTimer timer;
    timer.start();
    window.ParameterPage().BtnParasReadClick();
    // Waits for the page to be marked as read and for the line to be released; an idle line alone
    // doesn't show that the read took place.
    const bool read = BenchWaitUntil([&] { return window.PageRead[1] && idle(); }, 30000);
    const qint64 readMs = timer.elapsed();
    qobject_cast<QCheckBox*>(window.Control(QStringLiteral("chkbxDefaultparas")))->setChecked(false);
    bool ok = false;
    QObject::connect(&window.Writes(), &TWriteSequence::Finished, [&](bool result) { ok = result; });
    timer.restart();
    window.ParameterPage().BtnParasWriteClick();
    // The wait ends on success, or as soon as the write sequence is inactive and the line
    // released, so a write that stops early doesn't use up the 60 seconds. The final "&& ok" turns
    // that second ending into a failure.
    const bool written = BenchWaitUntil([&] { return ok || (!window.Writes().Active() && idle()); }, 60000) && ok;
    const qint64 writeMs = timer.elapsed();
    // Read and write are judged separately, so one can report a time while the other reports a
    // failure.
    if (read)
      out << "BENCH param_read_vtk570_19200bd " << readMs << " ms\n";
    else
      out << "BENCH param_read_vtk570_19200bd failed\n";
    if (written)
      out << "BENCH param_write_all_vtk570_19200bd " << writeMs << " ms\n";
    else
      out << "BENCH param_write_all_vtk570_19200bd failed\n";
  }
  // Reached on both paths once the window exists, including the one where it did not open in time.
  window.FormClose();
}

}  // namespace

void benchParamPage(QTextStream& out) {
  benchPlausibility(out);
  benchReadWrite(out);
}
