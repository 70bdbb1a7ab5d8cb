#pragma once
// The LEDs an image drives by the layout's rows: each LED group as a mask of
// its lit LEDs (a row with a reply length only at that length) and each
// picture LED by its field's bit; an absent field lights nothing.

#include "devices/infonumber/core/processdisplay.h"

inline void ShowProcessLeds(const TProcessImage& image, const TProcessLayout& layout, TProcessView* v) {
  for (const TProcessGroupLed& g : layout.GroupLeds) {
    quint32& mask = v->Groups[g.Group];
    const std::optional<int> byte = image[g.Field];
    if (byte && g.HoldsAt(image.Length) && (*byte >> g.Bit & 1)) mask |= 1u << g.Index;
  }
  for (const TProcessLed& led : layout.Leds) {
    const std::optional<int> byte = image[led.Field];
    v->Leds[led.Led] = byte && (*byte >> led.Bit & 1);
  }
}
