#pragma once
// What the UKN 2xx's process page shows for one image: the input, output and
// fault LEDs and the flame LED by the layout's rows, the flame signal and the
// potentiometer's switch-off threshold in µA with one decimal, the fault and
// warning texts, the two display digits, the device lamp and the program
// status. Pure: the texts come in with the page's code lists.
//
// The program-status key is byte 9's character followed by byte 10 (up to 9
// its digit, else its character); the last status text beginning with it is
// shown, and a key without a text leaves the shown status as it is. Byte 12
// (the CRC) is not examined. A reply shorter than a whole image shows nothing.

#include <functional>

#include "devices/infonumber/core/processdisplay.h"

class QWidget;

// The bytes of a whole image, the length byte and the CRC included.
inline constexpr int UknImageBytes = 13;

TProcessView UknProcessDisplay(const TProcessImage& image, const TProcessLayout& layout, const TProcessTexts& texts,
                               const TProcessInputs& in);
// What the watchdog blanks: every LED of the layout off, its LED groups dark and its blank list emptied.
TProcessView UknProcessBlank(const TProcessLayout& layout);

// FCodeToError: the text of the code's item in the unit's code table, "--" for 0, empty above 99.
QString UknFCodeToError(quint32 code, int language);
// The page's fault and warning texts (the items of the hidden CbBxFCode) and the status texts (cbBxStatus).
void UknProcessCodeTexts(TProcessTexts& texts, const std::function<QWidget*(const char*)>& control);
