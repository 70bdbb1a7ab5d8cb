#pragma once
// What the MRZ's process page shows for one image of the coordinator: bytes 1
// to 11 onto the eleven LED groups LEDGrpS7 .. LEDGrpS17 (bit n lights item
// n), then the slave address, the PNO number (high byte first), the program
// status as the item of cbBxStatus (0 to 7; another value selects none), the
// fault and warning texts and the two display digits; the picture LEDs mirror
// the LED groups. Pure: the texts come in with the page's code lists.
//
// An image is used only when it is not the refusal 0x82, holds at least
// MrzImageBytes bytes and its byte 20 is the CRC-8 of bytes 0 to 19; the
// layout (process_layouts.txt) gives bytes 1 to 19 as its one-byte rows.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <array>

#include "devices/infonumber/core/processdisplay.h"

// One picture LED and the signal it mirrors: bit Bit of LED group Group (0: LEDGrpS7 .. 10: LEDGrpS17).
struct TMrzPictureLed {
  QString Led;
  int Group = 0;
  int Bit = 0;
};
// The picture LEDs of the process picture and their signals.
const QList<TMrzPictureLed>& MrzPictureLeds();
// ShowPictureLeds: every picture LED as its group LED shows (masks: the eleven groups' masks).
QHash<QString, bool> MrzShowPictureLeds(const std::array<quint32, 11>& masks);
// ShowVariantInputs: the unit-9 LEDs only on an MRZ 700, the second-stage LEDs only on an MRZ 710.
QHash<QString, bool> MrzVariantLeds(bool is700, bool is710);

// The bytes of a whole image, its CRC included.
inline constexpr int MrzImageBytes = 21;
// The LED groups in the order of the image's bytes 1 to 11.
inline constexpr int MrzLedGroups = 11;

bool MrzImageUsable(const QByteArray& reply);
TProcessView MrzProcessDisplay(const TProcessImage& image, const TProcessLayout& layout, const TProcessTexts& texts,
                               const TProcessInputs& in);
// What the watchdog blanks: every LED group dark, the texts and digits empty, no status selected.
TProcessView MrzProcessBlank(const TProcessLayout& layout);
