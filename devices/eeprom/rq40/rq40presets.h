#pragma once
// The RQ 40 window's presets and mode picture (mode page).
//
// The preset combo "CbBxParas" lists the sets of Paras.Ini in the working
// directory (Rq::TRqPresets); choosing one fills the mode, the positions and
// times, both relays and the warning boxes, and takes a snapshot of them. The
// combo names the preset only while the controls still match that snapshot:
// every mode, relay, comparison or warning change (by the user, a read or a
// file) compares them again, and a difference clears the selection.
//
// The mode picture "Image1" shows "OpMode<code>.jpg" of the chosen mode; a
// missing or broken picture keeps the one shown before.

#include <QString>

#include "devices/eeprom/rq/rqpresetcontrols.h"

class TEepromWindow;

namespace Rq40 {

using Rq::ModePicture;
using Rq::PresetCombo;

// The combo and the picture (Built); the list read from WorkDir.
void BuildPresets(TEepromWindow& window);
// Applies the preset of the combo's item (what choosing it does).
void ApplyPreset(TEepromWindow& window, int item);
// The controls compared with the applied preset; nothing before the first one.
void ComparePresetRecord(TEepromWindow& window);
// The combo loses its selection (a file is read).
void ClearPresetSelection(TEepromWindow& window);
// The mode changed: the picture of its code, when it loads.
void ShowModePicture(TEepromWindow& window);

}  // namespace Rq40
