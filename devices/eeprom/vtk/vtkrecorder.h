#pragma once
// The line recorder of TfrmVTK: its channel table (data/vtk/recorder.txt) and
// its ways: the two flame currents with their thresholds (none for the KTV
// current), keyed button and readout texts, the backup "Protocol.tmp".

#include "devices/eeprom/recorder/recorderchannels.h"

namespace Vtk {

const TRecorderPolicy& RecorderPolicy();

}  // namespace Vtk
