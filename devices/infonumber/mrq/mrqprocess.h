#pragma once
// What the MRQ 7xx's process page shows for one image: the three LED groups
// as bit masks from the layout's group rows (one bit may drive two LEDs, and
// "Spülung" moves to the purge byte when the image is longer), the flame LEDs,
// both flame signals in µA with one decimal, the fault and warning texts, the
// two display digits, the device and manual-operation lamps and the program
// status. Pure: the texts come in with the page's code lists.
//
// The program-status key is byte 11's character followed by byte 12 (up to 9
// its digit, else its character); the first status text beginning with it is
// shown, and a key without a text leaves the shown status as it is. A reply
// shorter than a whole image shows nothing; absent fields show blank.

#include "devices/infonumber/core/processdisplay.h"

// The bytes of a whole image before its checksum.
inline constexpr int MrqImageBytes = 14;

TProcessView MrqProcessDisplay(const TProcessImage& image, const TProcessLayout& layout, const TProcessTexts& texts,
                               const TProcessInputs& in);
// What the watchdog blanks: every LED of the layout off, its LED groups dark and its blank list emptied
// (a "group:row" an edit-group row).
TProcessView MrqProcessBlank(const TProcessLayout& layout);
