/*
 * Computes what the process page shows from one device image, without touching a control: the
 * result is a view object with LED states, texts, combo items and raw rows keyed by control name.
 * ProcessDisplay handles both models and both views and leans on small helpers for list items,
 * digits and temperatures. The lookups for code texts are passed in, and ProcessBlank builds the
 * view for a page without data. Values the image lacks come out as empty texts, item -1 or dark
 * LEDs.
 */
#include "devices/infonumber/vtk570hld500/processpicture.h"

#include "core/formatfixed.h"

namespace {

using PictureField = TProcessField;

QString PictureText(const char* text) { return QString::fromLatin1(text); }

// The item a value selects in a list: 255 the last one; -1 when the list has none.
int PictureItemOf(const QStringList& items, int value, bool lastFor255) {
  // With 12 items 255 gives item 11; with an empty list the subtraction itself gives -1.
  if (lastFor255 && value == 255) return int(items.size()) - 1;
  return value >= 0 && value < items.size() ? value : -1;
}

QString PictureItemText(const QStringList& items, int index) {
  return index >= 0 ? items.at(index) : QString();
}

// The low byte is taken as a character code, so 0x38 shows "8"; a missing value shows nothing.
QString PictureChar(std::optional<int> v) { return v ? QString(QChar(char16_t(*v & 0xFF))) : QString(); }

// Floor division and remainder (remainder 0..9 for 10).
int FloorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

// Rounds a half up for positive values: 2957 gives d = 225 and so 23. C++ division cuts toward
// zero and the remainder of a negative d is never positive, so 2717 (d = -15) gives -1.
int TemperatureFromRaw(int raw) {
  const int d = raw - 2732;  // tenths of a degree, exact
  return d / 10 + (d % 10 >= 5 ? 1 : 0);
}

// Rounds to the nearest degree and a half to the even one: 2757 (d = 25) gives 2, 2767 (d = 35)
// gives 4. Floor division keeps the remainder in 0 to 9 below zero as well, so the same three
// tests serve negative values.
int LimitFromRaw(int raw) {
  const int d = raw - 2732;
  const int q = FloorDiv(d, 10);
  const int r = d - 10 * q;
  if (r > 5) return q + 1;
  if (r < 5) return q;
  return q % 2 == 0 ? q : q + 1;
}

// Picks the sensor by the P20 mode: 0 none, 2 the first, 3 one of the two by their mean, anything
// else the second. Without "H1" in the caption or below generation 2 there is no display at all.
int HldTemperature(const QString& caption, int gen, int p20Mode, int p24, int p25, std::optional<int> rawTemp1,
                   std::optional<int> rawTemp2) {
  if (!caption.contains(PictureText("H1")) || gen < 2) return NoTemperature;
  std::optional<int> t;
  const auto temp = [](std::optional<int> raw) -> std::optional<int> {
    return raw ? std::optional<int>(TemperatureFromRaw(*raw)) : std::nullopt;
  };
  switch (p20Mode) {
    case 0:
      return NoTemperature;
    case 2:
      t = temp(rawTemp1);
      break;
    case 3: {
      const std::optional<int> t1 = temp(rawTemp1), t2 = temp(rawTemp2);
      // The mean needs both sensors, so one missing value blanks the display.
      if (!t1 || !t2) return NoTemperature;
      const int mean = (*t1 + *t2) / 2;
      const int middle = p24 + (p25 - p24) / 2;
      // Below the middle of P24 and P25 the second sensor counts, from the middle on the first.
      // With P24 = 100, P25 = 200 and readings of 120 and 140 the mean 130 is under 150, so 140 is
      // shown.
      t = mean < middle ? t2 : t1;
      break;
    }
    default:
      t = temp(rawTemp2);
      break;
  }
  // Zero and negative readings also count as no temperature.
  return t && *t > 0 ? *t : NoTemperature;
}

// The order of the blocks matters. Digits are written first, then blanked by the blink phase, then
// replaced in programming mode; the manual controls need the operating flag worked out before
// them.
TProcessView ProcessDisplay(const TProcessImage& image, const TProcessLayout& layout, const TProcessTexts& texts,
                            const TProcessInputs& in) {
  TProcessView v;
  const bool vtk = in.Model == TInfoModel::VTK570;
  const bool picture = !in.RawData;
  const auto bit = [&](PictureField field, int b) {
    const std::optional<int> value = image[field];
    return value && ((*value >> b) & 1);
  };
  const std::optional<int> mode = image[PictureField::Mode], step = image[PictureField::Step];

  // Picture LEDs (the HLD 500 draws them in the picture view only, the VTK 570 too).
  if (picture)
    for (const TProcessLed& led : layout.Leds) v.Leds[led.Led] = bit(led.Field, led.Bit);
  // In manual mode some LEDs show the input boxes instead of the device's inputs.
  if (picture && mode && *mode > 2) {
    // These entries overwrite what the loop above took from the image. The bus LEDs for start,
    // ventilation and reset follow the same boxes as their plain counterparts.
    QList<std::pair<const char*, const char*>> shown{
        {"LEDStart", "ChkBxHbStart"}, {"LEDVentilieren", "ChkBxHBVentilieren"}, {"LEDReset", "ChkBxHBFE"}};
    if (!vtk && in.Gen >= 3)
      shown << std::pair{"LEDBusOpen", "ChkBxHBOpen"} << std::pair{"LEDBusClose", "ChkBxHBClose"}
            << std::pair{"LEDBusSPS", "ChkBxHBSPS"} << std::pair{"LEDBusStart", "ChkBxHbStart"}
            << std::pair{"LEDBusVentilieren", "ChkBxHBVentilieren"} << std::pair{"LEDBusReset", "ChkBxHBFE"};
    for (const auto& [led, box] : shown) v.Leds[PictureText(led)] = in.InputBoxes.value(PictureText(box));
  }
  // Raw-data view: groups and rows (the HLD 500 fills them in both views).
  if (!vtk || !picture) {
    // A group shows a number, so a missing field counts as 0 here, while a missing row below stays
    // empty but keeps its place in the list.
    for (const TProcessGroup& g : layout.Groups) v.Groups[g.Group] = quint32(image[g.Field].value_or(0));
    for (const std::optional<int>& b : image.Rest) v.RawRows << (b ? QString::number(*b) : QString());
    for (const TProcessRow& r : layout.Rows) {
      const std::optional<int> value = image[r.Field];
      if (!value)
        v.RawRows << QString();
      else if (r.Field == PictureField::FlameCurrent)
        v.RawRows << FormatFixed(*value / 1000.0, 4, 2);
      else
        v.RawRows << QString::number(*value);
    }
  }

  // Fault and warning texts: the VTK 570 and the HLD 500 below generation 3 by the fault lookup.
  const auto codeText = [&](PictureField field) {
    const std::optional<int> code = image[field];
    if (!code) return QString();
    const auto& lookup = vtk || in.Gen < 3 ? texts.FaultText : texts.WarningText;
    // Without a lookup the plain decimal code is shown.
    return lookup ? lookup(quint32(*code)) : QString::number(*code);
  };
  // The lookups may move a combo, so their order shows. The fault comes first; on the VTK 570 both
  // codes use the same combo, and a listed warning therefore has the last word on its selection.
  const QString fault = codeText(PictureField::FaultCode), warning = codeText(PictureField::WarningCode);
  v.Texts[PictureText("EdtFCodeStr")] = fault;
  v.Texts[PictureText("EdtWCodeStr")] = warning;
  if (vtk || picture) {
    v.Texts[PictureText("EdtFCodeStr2")] = fault;
    v.Texts[PictureText("EdtWCodeStr2")] = warning;
  }

  // Manual step and mode.
  const int stepItem = step ? PictureItemOf(texts.ManualSteps, *step, true) : -1;
  // The mode has no special 255; a number beyond the list gives -1 and an empty text.
  const int modeItem = mode ? PictureItemOf(texts.ManualModes, *mode, false) : -1;
  v.Combos[PictureText("CbbxHB_Step")] = stepItem;
  v.Combos[PictureText("CbbxHB_Modus")] = modeItem;
  v.Texts[PictureText("EdtHB_Step")] = PictureItemText(texts.ManualSteps, stepItem);
  v.Texts[PictureText("EdtHB_Modus")] = PictureItemText(texts.ManualModes, modeItem);

  // Digits and blinking: the VTK 570 blinks the picture's pair, the HLD 500 the raw view's.
  const QString tens = PictureChar(image[PictureField::Tens]), ones = PictureChar(image[PictureField::Ones]);
  v.Texts[PictureText("LEDZehner")] = tens;
  v.Texts[PictureText("LEDEiner")] = ones;
  if (vtk || picture) {
    v.Texts[PictureText("LEDZehner2")] = tens;
    v.Texts[PictureText("LEDEiner2")] = ones;
  }
  // Turns over at each call while the display mode is 2, so the caller has to hand the last phase
  // back in for the digits to blink. A missing display mode means no blinking.
  v.BlinkPhase = image[PictureField::DisplayMode] == 2 ? !in.BlinkPhase : false;
  if (v.BlinkPhase) {
    v.Texts[vtk ? PictureText("LEDZehner2") : PictureText("LEDZehner")] = QString();
    v.Texts[vtk ? PictureText("LEDEiner2") : PictureText("LEDEiner")] = QString();
  }

  // Remaining time in 0.1 s.
  const std::optional<int> remaining = image[PictureField::RemainingTime];
  const QString remainingText = remaining ? FormatFixed(*remaining / 10.0, 4, 1) : QString();
  v.Texts[PictureText("EdtRestlaufzeit")] = remainingText;
  if (vtk) v.Texts[PictureText("EdtRestlaufzeitGfa")] = remainingText;

  // Device status; programming mode shows a backslash and a slash as the digits.
  const std::optional<int> device = image[PictureField::DeviceStatus];
  const int deviceItem = device ? PictureItemOf(texts.DeviceStatus, *device, false) : -1;
  v.Combos[PictureText("CbbxGeraeteStatus")] = deviceItem;
  v.Texts[PictureText("EdtGeraeteStatus")] = PictureItemText(texts.DeviceStatus, deviceItem);
  if (vtk || picture)
    v.Texts[PictureText("EdtGeraeteStatus2")] = PictureItemText(texts.DeviceStatus, deviceItem);
  // Comes after the blanking so that the slashes win over it. The HLD 500 keeps its digits in the
  // first pair and changes the second alone, and that just in the picture view.
  if (deviceItem == 6 || deviceItem == 8) {
    if (vtk) {
      v.Texts[PictureText("LEDZehner")] = PictureText("\\");
      v.Texts[PictureText("LEDEiner")] = PictureText("/");
    }
    if (vtk || picture) {
      v.Texts[PictureText("LEDZehner2")] = PictureText("\\");
      v.Texts[PictureText("LEDEiner2")] = PictureText("/");
    }
  }

  // Operating status and the flags it sets.
  const std::optional<int> operating = image[PictureField::OperatingStatus];
  const int operatingItem = operating ? PictureItemOf(texts.OperatingStatus, *operating, false) : -1;
  v.Combos[PictureText("cbBxBetriebsStatus")] = operatingItem;
  v.Texts[PictureText("EdtBetriebsStatus")] = PictureItemText(texts.OperatingStatus, operatingItem);
  if (vtk || picture)
    v.Texts[PictureText("EdtBetriebsStatus2")] = PictureItemText(texts.OperatingStatus, operatingItem);
  const bool running = operatingItem == 5 || operatingItem == 11 || operatingItem == 15;
  // The two models fill the flags differently: item 5 sets flag 24 on the VTK 570 but flag 23 on
  // the HLD 500, and item 11 sets both on the VTK 570.
  v.OperatingFlag23 = vtk ? operatingItem == 11 : running;
  v.OperatingFlag24 = vtk && running;

  // The manual controls.
  if (mode && step) {
    // Works on a copy of the caller's inputs; what the image and the window know better is written
    // over it.
    TManualInputs m = in.Manual;
    m.Model = in.Model;
    m.Gen = in.Gen;
    m.Caption = in.Caption;
    m.Mode = *mode;
    m.Step = *step;
    m.OperatingFlag = v.OperatingFlag23;
    v.Controls = ManualControls(m);
  }

  // VTK 570: the flame current in 1/1000 µA.
  if (vtk) {
    const std::optional<int> flame = image[PictureField::FlameCurrent];
    v.Texts[PictureText("EdtFlamecurrent")] = flame ? QString::number(*flame / 1000) : QString();
    // The pair is the whole part and the first decimal: 12345 gives 12 and 3.
    if (flame) v.FlamePilot = std::pair{*flame / 1000, (*flame % 1000) / 100};
  }
  // HLD 500 picture: the temperature display and its two LEDs.
  if (!vtk && picture) {
    v.Temperature = HldTemperature(in.Caption, in.Gen, in.P20Mode, in.P24, in.P25, image[PictureField::Temp1],
                                   image[PictureField::Temp2]);
    // Mode 3 lights both LEDs, mode 1 the first and mode 2 the second.
    v.Leds[PictureText("LEDSTW")] = in.P20Mode == 1 || in.P20Mode == 3;
    v.Leds[PictureText("LEDSTB")] = in.P20Mode == 2 || in.P20Mode == 3;
  }
  return v;
}

// Puts all LEDs out first, then works through the layout's list of blank actions. An action other
// than "off", "zero" and "space" empties the control's text.
TProcessView ProcessBlank(const TProcessLayout& layout) {
  TProcessView v;
  for (const TProcessLed& led : layout.Leds) v.Leds[led.Led] = false;
  for (const TProcessBlank& b : layout.Blank) {
    if (b.Action == QLatin1String("off"))
      v.Leds[b.Control] = false;
    else if (b.Action == QLatin1String("zero"))
      v.Temperature = 0;
    else
      v.Texts[b.Control] = b.Action == QLatin1String("space") ? PictureText(" ") : QString();
  }
  return v;
}
