#pragma once
// The RQX window's presets and operating-mode picture (adjustable page).
//
// The preset combo "CbBxParas" lists the sets of Paras.Ini in the working
// directory (Rq::TRqPresets), its texts from the window's own table, filled
// again at every language change; choosing one fills the mode, the positions
// and times, both outputs with their fault boxes. The window keeps no
// snapshot: the item stays shown until a read or a file load clears it.
//
// The picture "Image1" shows "OpMode<code>.jpg" of the chosen mode when the
// mode item changes; a missing picture of one of the first five modes that
// the user chose (in the combo or by a preset) is reported as a file that
// could not be opened; any other missing picture is passed over (the picture
// shown before stays): a read or a file does not stop at a box.

class TEepromWindow;

namespace Rqx {

// The combo and the picture (at creation).
void BuildPresets(TEepromWindow& window);
// The combo's items in the current language.
void PresetsLanguage(TEepromWindow& window);
// Applies the preset of the combo's item (what choosing it does).
void ApplyPreset(TEepromWindow& window, int item);
// The mode item changed (chosen: by the user): its picture when it differs
// from the last one asked for.
void ShowModePicture(TEepromWindow& window, bool chosen);

}  // namespace Rqx
