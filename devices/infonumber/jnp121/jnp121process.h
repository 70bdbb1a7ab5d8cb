#pragma once
// What the JNP 121's process page shows for one image: fault and warning
// texts, the sensor temperature, burner power, fan PWM and flame signal with
// one decimal, the analogue inputs, the output and input LED groups and the
// flame LED, the status byte (device off, colour and operating mode), the two
// display digits, the program step and, from the firmware level that has it,
// the fan speed. Pure: the texts come in with the page's code lists.
//
// A reply of 17 bytes or fewer shows nothing; fields beyond a shorter reply
// show blank.

#include "devices/infonumber/core/processdisplay.h"

// Replies up to this many bytes are not shown.
inline constexpr int JnpShortestShownReply = 17;

// The process layout a generation reads: 2 (16-bit flame signal) with the
// second firmware level, else 1.
int JnpProcessLayout(int generation);
// A display digit: 255 shows the given blank character, any other byte its character.
QString JnpDisplayDigit(int byte, QChar blank);
TProcessView JnpProcessDisplay(const TProcessImage& image, const TProcessLayout& layout, const TProcessTexts& texts,
                               const TProcessInputs& in);
// What the watchdog blanks: the layout's LEDs and blank list, and both LED groups dark.
TProcessView JnpProcessBlank(const TProcessLayout& layout);
