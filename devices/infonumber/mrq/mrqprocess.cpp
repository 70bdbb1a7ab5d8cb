/*
 * Translates one process image into a view of LED states and texts, without touching a widget.
 * MrqProcessDisplay starts from an empty view, lets the layout set the LEDs and then adds the
 * texts by control name; MrqProcessBlank builds the blanked counterpart from the layout alone.
 */
#include "devices/infonumber/mrq/mrqprocess.h"
#include "devices/infonumber/core/processleds.h"

using namespace Qt::StringLiterals;

namespace {

using MrqField = TProcessField;

// The flame signals' rows.
const QString FlameRow1 = u"EGrpValues:0"_s;
const QString FlameRow2 = u"EGrpValues:1"_s;

QString FlameText(const std::optional<int>& tenths) {
  // 123 tenths give "12.3"; an absent byte gives an empty text.
  return tenths ? QString::number(*tenths / 10.0, 'f', 1) : QString();
}

}  // namespace

TProcessView MrqProcessDisplay(const TProcessImage& image, const TProcessLayout& layout, const TProcessTexts& texts,
                               const TProcessInputs&) {
  TProcessView v;
  // The length includes the checksum byte: 15 passes as 14 image bytes, while 14 leaves 13 and
  // returns the empty view.
  if (image.Length - 1 < MrqImageBytes) return v;
  ShowProcessLeds(image, layout, &v);
  v.Texts[FlameRow1] = FlameText(image[MrqField::Flame1]);
  v.Texts[FlameRow2] = FlameText(image[MrqField::Flame2]);
  const auto code = [](const std::function<QString(quint32)>& text, const std::optional<int>& byte) {
    return byte && text ? text(quint32(*byte)) : QString();
  };
  v.Texts[u"EdtFCodeStr"_s] = code(texts.FaultText, image[MrqField::FaultCode]);
  v.Texts[u"EdtWCodeStr"_s] = code(texts.WarningText, image[MrqField::WarningCode]);
  v.Texts[u"LEDZehner"_s] = ProcessCharacter(image[MrqField::Tens]);
  v.Texts[u"LEDEiner"_s] = ProcessCharacter(image[MrqField::Ones]);
  if (image.Has(MrqField::StatusKey) && image.Has(MrqField::StatusDigit)) {
    // Both bytes are dereferenced here, so the Has checks must come first.
    const QString key = ProcessStatusKey(*image[MrqField::StatusKey], *image[MrqField::StatusDigit]);
    for (const QString& text : texts.StatusTexts)
      if (text.startsWith(key)) {
        v.Texts[u"EdtGFA"_s] = text;
        break;
      }
  }
  return v;
}

TProcessView MrqProcessBlank(const TProcessLayout& layout) {
  return ProcessBlankWithGroups(layout);
}
