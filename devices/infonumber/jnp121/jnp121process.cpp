/*
 * Turns one process image into the texts, LED states and visibilities of a page without touching
 * the device or a widget. The image's fields are optional, and a text field without a value
 * becomes an empty text, not a zero. The firmware record looked up from the generation decides the
 * layout, the fan-speed row and how the status byte is split. Each call fills a new view, so
 * nothing carries over from the image before.
 */
#include "devices/infonumber/jnp121/jnp121process.h"

#include "devices/infonumber/jnp121/jnp121firmware.h"
#include "devices/infonumber/core/processleds.h"

using namespace Qt::StringLiterals;

namespace {

using JnpField = TProcessField;

// One decimal is kept even for whole results: a raw 47 with unit 0.5 gives "23.5", a raw 46 gives
// "23.0". A missing value stays distinct from a measured "0.0".
QString ScaledText(const std::optional<int>& value, double unit) {
  return value ? QString::number(*value * unit, 'f', 1) : QString();
}

QString WholeText(const std::optional<int>& value, int unit = 1) {
  return value ? QString::number(*value * unit) : QString();
}

// The mode LEDs by operating mode 1..4.
const char* const kModeLeds[] = {"LEDAutoOperation", "LEDManualOperation", "LEDVentilieren", "LEDAutoVentilieren"};

}  // namespace

int JnpProcessLayout(int generation) { return JnpFirmwareOf(generation).FwLevel2 ? 2 : 1; }

QString JnpDisplayDigit(int byte, QChar blank) { return byte == 255 ? QString(blank) : QString(QChar(byte)); }

TProcessView JnpProcessDisplay(const TProcessImage& image, const TProcessLayout& layout, const TProcessTexts& texts,
                               const TProcessInputs& in) {
  TProcessView v;
  if (image.Length <= JnpShortestShownReply) return v;
  const TJnpFirmware fw = JnpFirmwareOf(in.Gen);
  // Both guards are needed: the field may be missing, and calling a text function that was not
  // bound would throw.
  const auto code = [](const std::function<QString(quint32)>& text, const std::optional<int>& value) {
    return value && text ? text(quint32(*value)) : QString();
  };
  v.Texts[u"EdtFCodeStr"_s] = code(texts.FaultText, image[JnpField::FaultCode]);
  v.Texts[u"EdtWCodeStr"_s] = code(texts.WarningText, image[JnpField::WarningCode]);
  v.Texts[u"EGrpInlets:0"_s] = ScaledText(image[JnpField::FlameCurrent], 0.1);
  v.Texts[u"EGrpInlets:1"_s] = ScaledText(image[JnpField::Temp1], 0.1);
  v.Texts[u"EGrpInlets:2"_s] = WholeText(image[JnpField::Input10V]);
  v.Texts[u"EGrpInlets:3"_s] = WholeText(image[JnpField::Input20mA]);
  v.Texts[u"EGrpOutlets:0"_s] = ScaledText(image[JnpField::Power], 0.5);
  v.Texts[u"EGrpOutlets:1"_s] = ScaledText(image[JnpField::FanPwm], 0.5);
  if (fw.FwLevel1) v.Texts[u"EGrpOutlets:2"_s] = WholeText(image[JnpField::FanSpeed], 60);

  ShowProcessLeds(image, layout, &v);

  // Status: bit 7 clear is "device off"; the colour bits only from generation 2 on, 55 excepted.
  const bool colours = fw.FwGeneration >= 2 && fw.FwGeneration != 55;
  // Visibility follows the firmware alone. The LEDs start dark, so they stay dark when the reply
  // has no status byte.
  for (const char* led : {"LEDGreen", "LEDRed", "LEDYellow"}) {
    v.Controls.Visible[QString::fromLatin1(led)] = colours;
    v.Leds[QString::fromLatin1(led)] = false;
  }
  int mode = 0;
  if (const std::optional<int> status = image[JnpField::DeviceStatus]) {
    v.Controls.Visible[u"LblDeviceOFF"_s] = !(*status & 0x80);
    if (colours) {
      // The shift binds before the mask, so bits 5 and 6 give the colour. With 0xC3, bit 7 is set
      // (not off), the colour is 6 & 3 = 2 (red) and the low four bits give mode 3.
      const int colour = *status >> 5 & 3;
      v.Leds[u"LEDGreen"_s] = colour == 1;
      v.Leds[u"LEDRed"_s] = colour == 2;
      v.Leds[u"LEDYellow"_s] = colour == 3;
      mode = *status & 0x0F;
    } else {
      // Without colour bits the mode takes all seven lower bits, so 0x43 is mode 67 here and
      // lights no mode LED.
      mode = *status & 0x7F;
    }
  }
  for (int m = 1; m <= 4; ++m) v.Leds[QString::fromLatin1(kModeLeds[m - 1])] = mode == m;

  const std::optional<int> letter = image[JnpField::Tens], units = image[JnpField::Ones];
  v.Texts[u"LEDBuchstabe"_s] = letter ? JnpDisplayDigit(*letter, u'C') : QString();
  v.Texts[u"LEDEiner"_s] = units ? JnpDisplayDigit(*units, u']') : QString();

  // Emptied first, so a step that no status text begins with shows blank.
  v.Texts[u"EdtGFA"_s] = QString();
  if (const std::optional<int> step = image[JnpField::Step]) {
    const QString number = QString::number(*step);
    for (const QString& text : texts.StatusTexts)
      if (text.startsWith(number)) {
        v.Texts[u"EdtGFA"_s] = text;
        break;
      }
  }

  // "RawDataK1": the first 18 data bytes as decimals, row by row.
  if (in.RawData)
    for (const std::optional<int>& byte : image.Rest) v.RawRows << WholeText(byte);
  return v;
}

TProcessView JnpProcessBlank(const TProcessLayout& layout) {
  return ProcessBlankWithGroups(layout);
}
