#pragma once
// The process picture of the VTK 570 and HLD 500 windows: what an image of
// the device shows in the picture and the raw-data view (the manual
// controls by ManualControls of the core).

#include "devices/infonumber/core/processdisplay.h"

TProcessView ProcessDisplay(const TProcessImage& image, const TProcessLayout& layout, const TProcessTexts& texts,
                            const TProcessInputs& in);

// The HLD 500 temperature display's value (NoTemperature: none).
int HldTemperature(const QString& caption, int gen, int p20Mode, int p24, int p25, std::optional<int> rawTemp1,
                   std::optional<int> rawTemp2);
