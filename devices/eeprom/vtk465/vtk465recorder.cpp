/*
 * Builds one fixed set of line-recorder settings on the first call and hands out that same
 * read-only object on each later one.
 */
#include "devices/eeprom/vtk465/vtk465recorder.h"

namespace Vtk465 {

// The static is initialised once, even if several threads make the first call together, and lasts
// until the program ends, so callers may keep the reference.
const TRecorderPolicy& RecorderPolicy() {
  static const TRecorderPolicy policy = [] {
    TRecorderPolicy p;
    p.Form = QStringLiteral("frmVTK465");
    p.ChannelFolder = QStringLiteral("vtk465");
    p.BackupName = QStringLiteral("Protocol465.tmp");
    TRecorderThreshold flame;
    flame.Current = 5;
    flame.Threshold = 15;
    flame.Title.Fixed = QStringLiteral("Abschaltschwelle");
    p.Thresholds = {flame};
    p.StartText.Fixed = QStringLiteral("S&tart");
    p.StopText.Fixed = QStringLiteral("S&top");
    p.OnText.Fixed = QStringLiteral("On");
    p.OffText.Fixed = QStringLiteral("Off");
    p.SavedAsText.Fixed = QStringLiteral("Saved as ");
    p.Backup = TRecorderBackup::DateTimeTabs;
    p.Export = TRecorderExport::Headed;
    p.Crosshair = TRecorderCrosshair::BoxText;
    p.BadTextPeriodMs = 1000;
    p.SwitchesLanguage = false;
    return p;
  }();
  return policy;
}

}  // namespace Vtk465
