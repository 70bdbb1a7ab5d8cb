#pragma once
// The LEDs an image drives by the layout's rows: each LED group as a mask of
// its lit LEDs (a row with a reply length only at that length) and each
// picture LED by its field's bit; an absent field lights nothing.

#include "devices/infonumber/core/processdisplay.h"

// What the watchdog blanks on a layout whose LED groups the image drives: the shared blank and every group dark.
inline TProcessView ProcessBlankWithGroups(const TProcessLayout& layout) {
  TProcessView v = ProcessBlank(layout);
  for (const TProcessGroupLed& g : layout.GroupLeds) v.Groups[g.Group] = 0;
  return v;
}

// A display digit sent as its character; empty when the image does not reach it.
inline QString ProcessCharacter(const std::optional<int>& byte) { return byte ? QString(QChar(*byte)) : QString(); }

// The status text's key: the key letter and the digit, a digit above 9 sent as its own character.
inline QString ProcessStatusKey(int key, int digit) {
  return QString(QChar(key)) + (digit <= 9 ? QString::number(digit) : QString(QChar(digit)));
}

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
