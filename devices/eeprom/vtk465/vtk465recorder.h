#pragma once
// The line recorder of TfrmVTK465: its channel table (data/vtk465/recorder.txt)
// and where it differs from TfrmVTK's: one flame current whose threshold has a
// fixed title, fixed button and readout texts, a backup of its own
// ("Protocol465.tmp", so that both windows can record at once) with dates and
// tabs, a headed export, and no language switch.

#include "devices/eeprom/recorder/recorderchannels.h"

namespace Vtk465 {

const TRecorderPolicy& RecorderPolicy();

}  // namespace Vtk465
